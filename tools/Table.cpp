/*
 * Keeps a map from 32-bit keys to object pointers inside the flat entry sequence of its Container
 * base. Pair p takes entry 2p for the key, stored as a pointer value, and entry 2p + 1 for the
 * object. Pairs stand in ascending key order without duplicates, which lets SearchKey halve the
 * range and hand entry positions to the other methods. The cursor rests on key entries, so
 * stepping moves by two entries, and m_pairCount must change together with the entries.
 */
#include "tools/Table.h"

#include <algorithm>
#include <cstdint>

namespace
{

// The key's number is kept in the pointer itself, which must never be dereferenced.
void* KeyEntry(ULONG key)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(key));
}

ULONG EntryKey(const void* entry)
{
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(entry));
}

// Tables up to this many pairs insert by a linear scan.
constexpr ULONG kLinearInsertPairs = 24;

} // namespace

// Sizes given in pairs are doubled into entries and capped: 40000 pairs would be 80000 entries and
// become 65535.
Table::Table(USHORT initSize, USHORT reSize)
    : Container(CONTAINER_MAXBLOCKSIZE, static_cast<USHORT>(std::min<ULONG>(2u * initSize, 0xFFFF)),
                static_cast<USHORT>(std::min<ULONG>(2u * reSize, 0xFFFF)))
{
}

// The probe remembers the run located last, so nearby pairs need no new LocateRun. It may be used
// only while the entries do not change.
ULONG Table::KeyAt(ULONG pair, Probe& probe) const
{
    ULONG pos = 2 * pair;
    if (!probe.m_entries || pos < probe.m_start || pos - probe.m_start >= probe.m_count)
        probe.m_entries = LocateRun(pos, probe.m_start, probe.m_count);
    return EntryKey(probe.m_entries[pos - probe.m_start]);
}

ULONG Table::SearchKey(ULONG key, ULONG* insertPair) const
{
    if (insertPair)
        *insertPair = 0;
    Probe cache;
    if (m_pairCount == 0 || key < KeyAt(0, cache))
        return TABLE_ENTRY_NOTFOUND;
    ULONG low = 0;
    ULONG high = m_pairCount;
    ULONG mid = 0;
    ULONG probe = 0;
    // Invariant: every pair before low has a smaller key, every pair from high on a larger one.
    while (low < high)
    {
        mid = low + (high - low) / 2;
        probe = KeyAt(mid, cache);
        if (probe == key)
            return 2 * mid;
        if (probe < key)
            low = mid + 1;
        else
            high = mid;
    }
    // The last probed pair decides the place: for 25 among 10, 20, 30 the probes are 20 and 30,
    // giving pair 2.
    if (insertPair)
        *insertPair = probe < key ? mid + 1 : mid;
    return TABLE_ENTRY_NOTFOUND;
}

BOOL Table::Insert(ULONG key, void* object)
{
    ULONG pair = 0;
    if (m_pairCount > kLinearInsertPairs)
    {
        if (SearchKey(key, &pair) != TABLE_ENTRY_NOTFOUND)
            return FALSE;
    }
    else
    {
        Probe cache;
        while (pair < m_pairCount && KeyAt(pair, cache) < key)
            ++pair;
        if (pair < m_pairCount && KeyAt(pair, cache) == key)
            return FALSE;
    }
    // The key must go in first, so that its object lands directly behind it.
    Container::Insert(KeyEntry(key), 2 * pair);
    Container::Insert(object, 2 * pair + 1);
    ++m_pairCount;
    return TRUE;
}

void Table::OntoKey()
{
    ULONG pos = GetCurPos();
    if (pos != CONTAINER_ENTRY_NOTFOUND && pos % 2)
        Container::Prev();
}

void* Table::Remove(ULONG key)
{
    ULONG pos = SearchKey(key);
    if (pos == TABLE_ENTRY_NOTFOUND)
        return nullptr;
    Container::Remove(pos);
    // Once the key is out, its object has moved up to the same position.
    void* object = Container::Remove(pos);
    --m_pairCount;
    OntoKey();
    return object;
}

void* Table::Replace(ULONG key, void* object)
{
    ULONG pos = SearchKey(key);
    return pos == TABLE_ENTRY_NOTFOUND ? nullptr : Container::Replace(object, pos + 1);
}

void Table::Clear()
{
    Container::Clear();
    m_pairCount = 0;
}

void* Table::Get(ULONG key) const
{
    ULONG pos = SearchKey(key);
    return pos == TABLE_ENTRY_NOTFOUND ? nullptr : GetObject(pos + 1);
}

// Looks from entry 1 in steps of 2, the object places; the key sits one entry before.
ULONG Table::GetKey(const void* object) const
{
    ULONG pos = FindEntry(object, 1, 2);
    return pos == CONTAINER_ENTRY_NOTFOUND ? TABLE_ENTRY_NOTFOUND : EntryKey(GetObject(pos - 1));
}

ULONG Table::GetCurKey() const
{
    return m_pairCount ? EntryKey(Container::GetCurObject()) : TABLE_ENTRY_NOTFOUND;
}

void* Table::Seek(ULONG key)
{
    ULONG pos = SearchKey(key);
    if (pos == TABLE_ENTRY_NOTFOUND)
        return nullptr;
    Container::Seek(pos);
    return PeekNext();
}

void* Table::SeekObject(const void* object)
{
    ULONG pos = FindEntry(object, 1, 2);
    if (pos == CONTAINER_ENTRY_NOTFOUND)
        return nullptr;
    Container::Seek(pos - 1);
    return PeekNext();
}

void* Table::First()
{
    if (!m_pairCount)
        return nullptr;
    Container::First();
    return PeekNext();
}

void* Table::Last()
{
    if (!m_pairCount)
        return nullptr;
    Container::Last();
    // The last entry is an object, so one step back reaches its key.
    Container::Prev();
    return PeekNext();
}

void* Table::Next()
{
    // On the last pair the cursor stays where it is.
    if (!m_pairCount || GetCurPos() + 2 >= Container::Count())
        return nullptr;
    Container::Next();
    Container::Next();
    return PeekNext();
}

void* Table::Prev()
{
    if (!m_pairCount || GetCurPos() < 2)
        return nullptr;
    Container::Prev();
    Container::Prev();
    return PeekNext();
}
