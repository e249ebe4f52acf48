/*
 * Stores each pair as two neighbouring Container entries, the key at an even position and its
 * object right behind it. SearchKey turns a key into its Container position, and the lookups,
 * removals and seeks by key build on it, while Insert computes a pair index and doubles it. The
 * pair count is kept beside the Container, so whatever adds or removes entries has to do so in
 * twos and adjust the count. The cursor is the Container's own: stepping moves it by two entries,
 * and PeekNext then yields the object behind the key.
 */
#include "tools/containers/Table.h"

#include <algorithm>
#include <cstdint>

namespace
{

// The key itself is the entry, not an address. Going through uintptr_t keeps integer and pointer
// the same size, and EntryKey reverses it without loss.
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

// Sizes are given in pairs but Container counts entries, hence the doubling. The cap keeps the
// cast from wrapping: 40000 pairs would need 80000 entries, which a USHORT would turn into 14464.
Table::Table(USHORT initSize, USHORT reSize)
    : Container(CONTAINER_MAXBLOCKSIZE, static_cast<USHORT>(std::min<ULONG>(2u * initSize, 0xFFFF)),
                static_cast<USHORT>(std::min<ULONG>(2u * reSize, 0xFFFF)))
{
}

ULONG Table::KeyAt(ULONG pair) const
{
    return EntryKey(GetObject(2 * pair));
}

ULONG Table::SearchKey(ULONG key, ULONG* insertPair) const
{
    // Preset for the two early misses, an empty table and a key below the first one: both insert
    // at pair 0.
    if (insertPair)
        *insertPair = 0;
    Run run;
    if (!FirstRun(run) || key < EntryKey(run.m_entries[0]))
        return TABLE_ENTRY_NOTFOUND;
    // Keys sit at even positions, and a pair may straddle two blocks. Every key before the block
    // whose last key is not below the wanted one is smaller, so the search narrows to that block.
    ULONG first = 0, last = 0;
    bool inRun = false;
    do
    {
        // Rounds inward to the even positions of the block. A block covering positions 5 to 8
        // starts with an object, so its keys are at 6 and 8.
        first = (run.m_start + 1) & ~ULONG(1);
        last = (run.m_start + run.m_count - 1) & ~ULONG(1);
        // A block with a single object in it has no key and gives first > last; testing that first
        // also keeps the index below from going out of range.
        inRun = first <= last && EntryKey(run.m_entries[last - run.m_start]) >= key;
    } while (!inRun && NextRun(run));
    if (!inRun)
    {
        if (insertPair)
            *insertPair = m_pairCount;
        return TABLE_ENTRY_NOTFOUND;
    }
    // Binary search over the keys of the block: the first one not below the wanted key.
    ULONG low = first / 2, high = last / 2;
    // The last key of the block is known not to be below the wanted one, so high is a valid answer
    // from the start. With keys 10, 20, 30 and 20 wanted, mid 1 sets high to 1, mid 0 sets low to
    // 1, and the result is position 2.
    while (low < high)
    {
        ULONG mid = low + (high - low) / 2;
        if (EntryKey(run.m_entries[2 * mid - run.m_start]) < key)
            low = mid + 1;
        else
            high = mid;
    }
    if (EntryKey(run.m_entries[2 * low - run.m_start]) == key)
        return 2 * low;
    if (insertPair)
        *insertPair = low;
    return TABLE_ENTRY_NOTFOUND;
}

// A key that is already present is refused and keeps its object; use Replace to change it.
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
        while (pair < m_pairCount && KeyAt(pair) < key)
            ++pair;
        if (pair < m_pairCount && KeyAt(pair) == key)
            return FALSE;
    }
    // The key alone shifts all later pairs to the wrong parity; inserting the object behind it
    // puts them back.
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
    // Removing the key moves its object down into the same position, so the second call uses pos
    // again.
    Container::Remove(pos);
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
    // A stored null object looks like a missing key here; IsKeyValid tells the two apart.
    ULONG pos = SearchKey(key);
    return pos == TABLE_ENTRY_NOTFOUND ? nullptr : GetObject(pos + 1);
}

ULONG Table::GetKey(const void* object) const
{
    // The match has to be at an odd position, since a key may have the same bits as the object and
    // pos - 1 is read as the key.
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
    // The last entry is an object, so one step back brings the cursor onto its key.
    Container::Last();
    Container::Prev();
    return PeekNext();
}

void* Table::Next()
{
    // At the last pair the cursor stays where it is. With three pairs there are six entries, and
    // from position 4 the next key would be at 6.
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
