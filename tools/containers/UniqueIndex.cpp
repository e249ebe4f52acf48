/*
 * Manages numbered slots in a Container in which a null entry marks a free slot, and builds shared
 * identifiers on top of them. An index is the slot plus the start index, and the used count must
 * match the number of non-null slots, because insertion relies on it to know whether a free slot
 * exists. The identifier container stores one counted entry per slot and owns one reference to it,
 * while each handle owns another. An entry deletes itself when its last reference goes, so handles
 * can outlive the container.
 */
#include "tools/containers/UniqueIndex.h"

#include <algorithm>

UniqueIndex::UniqueIndex(ULONG startIndex, ULONG initSize, ULONG reSize)
    : m_slots(initSize), m_reSize(reSize), m_startIndex(startIndex)
{
}

ULONG UniqueIndex::Insert(void* object)
{
    if (!object)
        return UNIQUEINDEX_ENTRY_NOTFOUND;
    ULONG slots = m_slots.Count();
    if (m_usedCount >= slots)
    {
        // The largest index stays below the not-found value.
        ULONG limit = UNIQUEINDEX_ENTRY_NOTFOUND - m_startIndex;
        // Grows by at least one slot even when m_reSize is 0. If the limit leaves no room to grow,
        // the index range is used up and the insertion fails.
        ULONG grown = std::min<ULONG>(limit, slots + std::max<ULONG>(m_reSize, 1));
        if (grown <= slots)
            return UNIQUEINDEX_ENTRY_NOTFOUND;
        m_slots.SetSize(grown);
        slots = grown;
    }
    // The search starts behind the last slot handed out, so a freed index is not reused at once.
    // The modulo wraps the hint: after slot 15 of 16 it is 16 and becomes 0. If nothing is free
    // from there on, the second search covers the slots before it; one must be free because
    // m_usedCount is below slots.
    ULONG slot = m_slots.GetPos(nullptr, m_nextHint % slots);
    if (slot == CONTAINER_ENTRY_NOTFOUND)
        slot = m_slots.GetPos(nullptr, 0);
    m_slots.Replace(object, slot);
    ++m_usedCount;
    m_nextHint = slot + 1;
    return m_startIndex + slot;
}

ULONG UniqueIndex::Insert(ULONG index, void* object)
{
    if (!object || index < m_startIndex || index == UNIQUEINDEX_ENTRY_NOTFOUND)
        return UNIQUEINDEX_ENTRY_NOTFOUND;
    ULONG slot = index - m_startIndex;
    if (slot >= m_slots.Count())
    {
        ULONG limit = UNIQUEINDEX_ENTRY_NOTFOUND - m_startIndex;
        // The sum is taken in 64 bits because slot plus m_reSize can exceed a ULONG. Slot 20 with
        // m_reSize 16 gives 36 slots; with m_reSize 0 it gives 20, which still lacks slot 20, so
        // the next step adds one more.
        m_slots.SetSize(static_cast<ULONG>(std::min<std::uint64_t>(limit, std::uint64_t(slot) + m_reSize)));
        if (slot >= m_slots.Count())
            m_slots.SetSize(slot + 1);
    }
    else if (m_slots.GetObject(slot))
        return UNIQUEINDEX_ENTRY_NOTFOUND;
    m_slots.Replace(object, slot);
    ++m_usedCount;
    return index;
}

void* UniqueIndex::Remove(ULONG index)
{
    if (index < m_startIndex)
        return nullptr;
    // The slot stays in place as a free one, so the other indexes do not shift. The count drops
    // only if the slot held an object.
    void* object = m_slots.Replace(nullptr, index - m_startIndex);
    if (object)
        --m_usedCount;
    return object;
}

void* UniqueIndex::Replace(ULONG index, void* object)
{
    // A null object would free the slot and a free index would fill one, both without m_usedCount
    // following.
    if (!object || !Get(index))
        return nullptr;
    return m_slots.Replace(object, index - m_startIndex);
}

void UniqueIndex::Clear()
{
    m_slots.Clear();
    m_nextHint = 0;
    m_usedCount = 0;
}

void* UniqueIndex::Get(ULONG index) const
{
    return index < m_startIndex ? nullptr : m_slots.GetObject(index - m_startIndex);
}

ULONG UniqueIndex::GetIndex(const void* object) const
{
    // Null is not searched for, as it would match a free slot.
    ULONG slot = object ? m_slots.GetPos(object) : CONTAINER_ENTRY_NOTFOUND;
    return slot == CONTAINER_ENTRY_NOTFOUND ? UNIQUEINDEX_ENTRY_NOTFOUND : m_startIndex + slot;
}

ULONG UniqueIndex::GetCurIndex() const
{
    if (!m_slots.GetCurObject())
        return UNIQUEINDEX_ENTRY_NOTFOUND;
    return m_startIndex + m_slots.GetCurPos();
}

void* UniqueIndex::Seek(ULONG index)
{
    if (!Get(index))
        return nullptr;
    return m_slots.Seek(index - m_startIndex);
}

void* UniqueIndex::Step(bool forward)
{
    ULONG slots = m_slots.Count();
    ULONG start = m_slots.GetCurPos();
    if (start == CONTAINER_ENTRY_NOTFOUND)
        return nullptr;
    ULONG pos = start;
    // A null entry means a free slot, not the end, so the ends are detected by position. The
    // failed walk moves the cursor, which is why it is set back to start afterwards.
    while (forward ? pos + 1 < slots : pos > 0)
    {
        void* object = forward ? m_slots.Next() : m_slots.Prev();
        pos = forward ? pos + 1 : pos - 1;
        if (object)
            return object;
    }
    m_slots.Seek(start);
    return nullptr;
}

void* UniqueIndex::First()
{
    // If the first slot is free, Step goes on from there: with slots null, null, A the cursor ends
    // on slot 2.
    void* object = m_slots.First();
    return object ? object : Step(true);
}

void* UniqueIndex::Last()
{
    void* object = m_slots.Last();
    return object ? object : Step(false);
}

void* UniqueIndex::Next()
{
    return Step(true);
}

void* UniqueIndex::Prev()
{
    return Step(false);
}

// Holds an identifier and the number of references to it. The count starts at 1 for whoever
// creates the entry: the container in CreateId, the handle in CreateFreeId.
class UniqueIdEntry
{
public:
    explicit UniqueIdEntry(ULONG id) : m_id(id) {}

    void AddRef() { ++m_refCount; }
    // May delete the entry, so the caller must not touch it afterwards.
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }

    ULONG m_id;
    USHORT m_refCount = 1;
};

UniqueIdRef::UniqueIdRef(const UniqueIdRef& other) : m_entry(other.m_entry)
{
    if (m_entry)
        m_entry->AddRef();
}

UniqueIdRef& UniqueIdRef::operator=(const UniqueIdRef& other)
{
    // Counts the new entry before releasing the old one. On self-assignment of the sole handle the
    // count goes 1, 2, 1 instead of reaching 0 and deleting the entry still in use.
    if (other.m_entry)
        other.m_entry->AddRef();
    if (m_entry)
        m_entry->Release();
    m_entry = other.m_entry;
    return *this;
}

UniqueIdRef::~UniqueIdRef()
{
    if (m_entry)
        m_entry->Release();
}

ULONG UniqueIdRef::GetId() const
{
    return m_entry ? m_entry->m_id : 0;
}

USHORT UniqueIdRef::GetRefCount() const
{
    return m_entry ? m_entry->m_refCount : 0;
}

namespace
{

// Identifiers created since the last clean-up before CreateId releases the unused ones.
constexpr USHORT kCreatedBeforeCleanUp = 50;
// How far beyond its present slots CreateIdProt fills the index to reach a wanted identifier.
constexpr ULONG kProtReach = 0x10000;

} // namespace

UniqueIdContainer::UniqueIdContainer(ULONG startIndex, ULONG initSize, ULONG reSize)
    : UniqueIndex(startIndex, initSize, reSize)
{
}

UniqueIdContainer::UniqueIdContainer(const UniqueIdContainer& other)
    : UniqueIndex(other), m_createdCount(other.m_createdCount)
{
    // Both containers now point at the same entries, so the copy needs a reference of its own to
    // each.
    AddRefAll();
}

UniqueIdContainer& UniqueIdContainer::operator=(const UniqueIdContainer& other)
{
    if (this != &other)
    {
        // The old entries must be released while their pointers are still in the slots. Entries
        // shared with the other container survive through its reference.
        Clear(TRUE);
        UniqueIndex::operator=(other);
        m_createdCount = other.m_createdCount;
        AddRefAll();
    }
    return *this;
}

UniqueIdContainer::~UniqueIdContainer()
{
    Clear(TRUE);
}

void UniqueIdContainer::AddRefAll()
{
    ULONG slots = GetSlotCount();
    for (ULONG slot = 0; slot < slots; ++slot)
    {
        if (auto* entry = static_cast<UniqueIdEntry*>(Get(GetStartIndex() + slot)))
            entry->AddRef();
    }
}

UniqueIdRef UniqueIdContainer::CreateId()
{
    // After 51 identifiers the next call first drops those without a handle, so their indexes can
    // be handed out again.
    if (m_createdCount > kCreatedBeforeCleanUp)
    {
        Clear(FALSE);
        m_createdCount = 0;
    }
    // The identifier is the index, known only after the insertion, so the entry starts with 0 as a
    // placeholder.
    auto* entry = new UniqueIdEntry(0);
    ULONG id = UniqueIndex::Insert(entry);
    if (id == UNIQUEINDEX_ENTRY_NOTFOUND)
    {
        delete entry;
        return UniqueIdRef();
    }
    ++m_createdCount;
    entry->m_id = id;
    // The initial reference belongs to the container; this one is for the handle, which adopts it
    // without counting.
    entry->AddRef();
    return UniqueIdRef(entry);
}

UniqueIdRef UniqueIdContainer::CreateFreeId(ULONG id)
{
    // The entry is not put in any slot, so its single reference belongs to the handle and it goes
    // away with the last copy.
    return UniqueIdRef(new UniqueIdEntry(id));
}

UniqueIdRef UniqueIdContainer::CreateIdProt(ULONG id)
{
    if (auto* entry = static_cast<UniqueIdEntry*>(Get(id)))
    {
        entry->AddRef();
        return UniqueIdRef(entry);
    }
    // An identifier that the index can never hand out, or only after filling a vast number of
    // slots, is protected already: it gets a handle of its own.
    if (id < GetStartIndex() || id - GetStartIndex() >= GetSlotCount() + kProtReach)
        return CreateFreeId(id);
    // Takes free slots one after another until the wanted one comes up. If slots 0 to 2 are used,
    // the search stands at 3 and 5 is wanted, 3 and 4 are filled on the way. Those entries have
    // only the container's reference, so Clear(FALSE) can release them later.
    for (;;)
    {
        auto* entry = new UniqueIdEntry(0);
        ULONG got = UniqueIndex::Insert(entry);
        if (got == UNIQUEINDEX_ENTRY_NOTFOUND)
        {
            delete entry;
            return CreateFreeId(id);
        }
        entry->m_id = got;
        if (got == id)
        {
            entry->AddRef();
            return UniqueIdRef(entry);
        }
    }
}

void UniqueIdContainer::Clear(BOOL all)
{
    // The test comes before the decrement, so an empty index is skipped and slot 0 is still
    // visited.
    for (ULONG slot = GetSlotCount(); slot-- > 0;)
    {
        ULONG index = GetStartIndex() + slot;
        auto* entry = static_cast<UniqueIdEntry*>(Get(index));
        if (entry && (all || entry->m_refCount == 1))
        {
            // The slot is emptied first because Release may delete the entry. With all set, an
            // entry that still has handles lives on outside the index, and its number can be given
            // out again.
            UniqueIndex::Remove(index);
            entry->Release();
        }
    }
}
