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
    ULONG GetRefCount() const { return m_refCount; }

protected:
    ULONG m_refCount;
};
