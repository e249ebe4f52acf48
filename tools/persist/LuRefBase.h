// Intrusive reference count of the library's counted objects.
//
// A new object carries the mark 0x80000000: no reference was taken on it yet. The first AddRef
// clears the mark; a ReleaseRef that brings the count to 0 deletes the object through QueryDelete.
#pragma once

#include "tools/Types.h"

inline constexpr ULONG LUREF_UNREFERENCED = 0x80000000;
inline constexpr ULONG LUREF_DELETING = 0x40000000;

class LuRefBase
{
public:
    LuRefBase() : m_refCount(LUREF_UNREFERENCED) {}
    LuRefBase(const LuRefBase&) : m_refCount(LUREF_UNREFERENCED) {}
    LuRefBase& operator=(const LuRefBase&) { return *this; }

    virtual ~LuRefBase();
    // Sets the count to LUREF_DELETING, so that references taken and dropped while the object is
    // destroyed never reach 0 again, then deletes the object.
    virtual void QueryDelete();

    void AddRef()
    {
        if (m_refCount >= LUREF_UNREFERENCED)
            m_refCount -= LUREF_UNREFERENCED;
        ++m_refCount;
    }
    void ReleaseRef()
    {
        if (--m_refCount == 0)
            QueryDelete();
    }
    // Drops a temporary reference without deleting: the count returns to the never-referenced
    // state (1 becomes LUREF_UNREFERENCED), so that the first holder adopts the object. Only a
    // count that reaches exactly 0 deletes.
    void ReleaseRefKeepUnreferenced()
    {
        if (!(m_refCount & LUREF_UNREFERENCED))
            m_refCount |= LUREF_UNREFERENCED;
        if (--m_refCount == 0)
            QueryDelete();
    }
    ULONG GetRefCount() const { return m_refCount; }

protected:
    ULONG m_refCount;
};

// A counted object that calls a clean-up function with its argument when it is destroyed.
class LuCompatRefBase : public LuRefBase
{
public:
    using CleanUp = void (*)(void* argument);

    LuCompatRefBase(CleanUp cleanUp, void* argument) : m_cleanUp(cleanUp), m_argument(argument) {}
    ~LuCompatRefBase() override;

private:
    CleanUp m_cleanUp;
    void* m_argument;
};
