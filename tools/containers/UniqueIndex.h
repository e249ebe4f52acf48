// Numbered slots for objects: UniqueIndex hands out the index of a free slot (start index + slot),
// and UniqueIdContainer builds reference-counted identifiers on it.
#pragma once

#include "tools/containers/Container.h"

inline constexpr ULONG UNIQUEINDEX_ENTRY_NOTFOUND = CONTAINER_ENTRY_NOTFOUND;

class UniqueIndex
{
public:
    explicit UniqueIndex(ULONG startIndex = 0, ULONG initSize = 16, ULONG reSize = 16);

    ULONG Insert(void* object);
    // Refuses (UNIQUEINDEX_ENTRY_NOTFOUND) an index below the start index or of a used slot.
    ULONG Insert(ULONG index, void* object);
    void* Remove(ULONG index);
    void* Replace(ULONG index, void* object);
    void Clear();

    ULONG Count() const { return m_usedCount; }
    ULONG GetSlotCount() const { return m_slots.Count(); }
    ULONG GetStartIndex() const { return m_startIndex; }

    void* Get(ULONG index) const;
    BOOL IsIndexValid(ULONG index) const { return Get(index) != nullptr; }
    ULONG GetIndex(const void* object) const;
    ULONG GetCurIndex() const;

    void* Seek(ULONG index);
    template <class T>
    requires std::is_pointer_v<T>
    void* Seek(T object) { return Seek(GetIndex(object)); }
    void* First();
    void* Last();
    void* Next();
    void* Prev();

    bool operator==(const UniqueIndex& other) const
    {
        return m_startIndex == other.m_startIndex && m_usedCount == other.m_usedCount &&
               m_slots == other.m_slots;
    }
    bool operator!=(const UniqueIndex& other) const { return !(*this == other); }

private:
    // Walks from the current slot in one direction to the next used one; stays put when there is none.
    void* Step(bool forward);

    Container m_slots;
    ULONG m_reSize;
    ULONG m_startIndex;
    ULONG m_nextHint = 0;
    ULONG m_usedCount = 0;
};

class UniqueIdEntry;

// A counted handle on an identifier; an empty handle has identifier 0 and is not valid.
class UniqueIdRef
{
public:
    UniqueIdRef() = default;
    UniqueIdRef(const UniqueIdRef& other);
    UniqueIdRef& operator=(const UniqueIdRef& other);
    ~UniqueIdRef();

    BOOL IsValid() const { return m_entry != nullptr; }
    ULONG GetId() const;
    USHORT GetRefCount() const;

    bool operator==(const UniqueIdRef& other) const { return GetId() == other.GetId(); }

private:
    friend class UniqueIdContainer;
    // Adopts a reference that the caller has already counted.
    explicit UniqueIdRef(UniqueIdEntry* entry) : m_entry(entry) {}

    UniqueIdEntry* m_entry = nullptr;
};

class UniqueIdContainer : private UniqueIndex
{
public:
    explicit UniqueIdContainer(ULONG startIndex, ULONG initSize = 16, ULONG reSize = 16);
    UniqueIdContainer(const UniqueIdContainer& other);
    UniqueIdContainer& operator=(const UniqueIdContainer& other);
    ~UniqueIdContainer();

    UniqueIdRef CreateId();
    // A handle on an identifier that the container does not hold.
    static UniqueIdRef CreateFreeId(ULONG id);
    UniqueIdRef CreateIdProt(ULONG id);
    // Releases every entry (TRUE) or those that only the container still holds (FALSE).
    void Clear(BOOL all);

    using UniqueIndex::Count;
    using UniqueIndex::GetStartIndex;
    BOOL IsIndexValid(ULONG id) const { return UniqueIndex::IsIndexValid(id); }

private:
    void AddRefAll();

    USHORT m_createdCount = 0;
};
