#include "setup/script/KoHashTable.h"

#include <cstring>
#include <new>

namespace
{
// A key's byte counts as a signed 8-bit number widened to 16 bits without sign: 0x80-0xFF give
// 0xFF80-0xFFFF.
inline ULONG CharValue(char c)
{
    return static_cast<USHORT>(static_cast<SHORT>(static_cast<signed char>(c)));
}

constexpr ULONG kMaxSize = 0xFFFFFFFFu;

inline std::size_t UsedWords(ULONG size)
{
    return (static_cast<std::size_t>(size) + 63) / 64;
}
} // namespace

bool KoHashTable::Arrays::Allocate(ULONG size)
{
    // At most four in five index entries are taken, in a full table; with the usual maximum
    // load of 0.8 at most about two in three.
    std::size_t entries = 16;
    while (entries < static_cast<std::size_t>(size) + size / 4 + 1)
        entries *= 2;
    const std::size_t words = UsedWords(size);
    m_slots = static_cast<Slot*>(::operator new[](size * sizeof(Slot), std::nothrow));
    m_hashes = new (std::nothrow) ULONG[size];
    m_used = new (std::nothrow) unsigned long long[words];
    m_index = new (std::nothrow) IndexEntry[entries];
    if (m_slots == nullptr || m_hashes == nullptr || m_used == nullptr || m_index == nullptr)
    {
        Free(0, false);
        return false;
    }
    std::memset(m_used, 0, words * sizeof(unsigned long long));
    // The bits past the last slot count as used, so that a search for a free slot skips them.
    if (size % 64 != 0)
        m_used[words - 1] = ~0ull << (size % 64);
    std::memset(static_cast<void*>(m_index), 0xFF, entries * sizeof(IndexEntry));
    m_indexMask = entries - 1;
    return true;
}

void KoHashTable::Arrays::Free(ULONG size, bool destroyKeys)
{
    if (destroyKeys)
        for (ULONG i = 0; i < size; ++i)
            if ((m_used[i >> 6] >> (i & 63)) & 1)
                m_slots[i].Key().~String();
    ::operator delete[](m_slots);
    delete[] m_hashes;
    delete[] m_used;
    delete[] m_index;
    *this = Arrays();
}

KoHashTable::KoHashTable(ULONG size, bool notifyOnRemove, double maxLoad, double growth)
    : m_size(size == 0 ? 1 : size), m_maxLoad(maxLoad < 0.5 ? 0.5 : (maxLoad > 1.0 ? 1.0 : maxLoad)),
      m_growth(growth < 1.3 ? 1.3 : growth), m_notifyOnRemove(notifyOnRemove)
{
    if (!m_arrays.Allocate(m_size))
        throw std::bad_alloc();
    SetSize(m_size);
}

void KoHashTable::SetSize(ULONG size)
{
    m_size = size;
    m_remainder = KoRemainder(size);
    // The smallest count whose load passes the maximum (the load grows with the count), so
    // that an insert compares counts instead of dividing.
    unsigned long long count = static_cast<unsigned long long>(m_maxLoad * double(size));
    while (count > 0 && double(count - 1) / double(size) > m_maxLoad)
        --count;
    while (!(double(count) / double(size) > m_maxLoad))
        ++count;
    m_growAt = count;
}

KoHashTable::~KoHashTable()
{
    m_arrays.Free(m_size, true);
}

void KoHashTable::OnRemove(void*) {}

ULONG KoHashTable::Hash1(const String& key) const
{
    return Mod(ElfHash(key));
}

ULONG KoHashTable::ElfHash(const String& key)
{
    // The top four bits folded into bits 4-7 and cleared; without a branch, since they are
    // clear for every character of a short key.
    const auto step = [](ULONG h, char c)
    {
        h = (h << 4) + CharValue(c);
        return (h ^ ((h & 0xF0000000u) >> 24)) & 0x0FFFFFFFu;
    };
    const char* text = key.GetStr();
    const std::size_t n = key.Len();
    ULONG h = 0;
    std::size_t i = 0;
    // Four characters a round: identifiers are short, and the loop's own test would cost a
    // third of each character's work.
    for (; i + 4 <= n; i += 4)
        h = step(step(step(step(h, text[i]), text[i + 1]), text[i + 2]), text[i + 3]);
    for (; i < n; ++i)
        h = step(h, text[i]);
    return h;
}

ULONG KoHashTable::Hash2(const String& key, ULONG seed) const
{
    const char* text = key.GetStr();
    ULONG h = seed;
    for (std::size_t n = key.Len(), i = 0; i < n; ++i)
        h = Mod(h * 256u + CharValue(text[i]));
    return h;
}

std::size_t KoHashTable::IndexPosition(const String& key, ULONG hash) const
{
    const IndexEntry* index = m_arrays.m_index;
    std::size_t i = IndexStart(hash);
    for (; index[i].m_slot != kNoSlot; i = (i + 1) & m_arrays.m_indexMask)
        if (index[i].m_hash == hash)
        {
            // The script's references mostly share their text with the key they name.
            const String& slotKey = m_arrays.m_slots[index[i].m_slot].Key();
            if (slotKey.GetStr() == key.GetStr() ||
                (slotKey.Len() == key.Len() && std::memcmp(slotKey.GetStr(), key.GetStr(), key.Len()) == 0))
                break;
        }
    return i;
}

ULONG KoHashTable::Lookup(const String& key, ULONG hash) const
{
    // A key present is always found by the probe of the rules: its sequence holds no empty slot
    // before it (slots go from used to deleted, never back to empty), and a full round of probes
    // covers every slot. So the index gives the same answer.
    const ULONG slot = m_arrays.m_index[IndexPosition(key, hash)].m_slot;
    return slot == kNoSlot ? m_size : slot;
}

void KoHashTable::IndexErase(std::size_t position)
{
    // Entries after the freed one that could not take their first place move back, so that no
    // search stops short of them.
    IndexEntry* index = m_arrays.m_index;
    const std::size_t mask = m_arrays.m_indexMask;
    std::size_t hole = position;
    for (std::size_t i = (hole + 1) & mask; index[i].m_slot != kNoSlot; i = (i + 1) & mask)
    {
        const std::size_t start = IndexStart(index[i].m_hash);
        // The entry stays when its first place lies cyclically in (hole, i].
        if (((i - start) & mask) >= ((i - hole) & mask))
        {
            index[hole] = index[i];
            hole = i;
        }
    }
    index[hole].m_slot = kNoSlot;
}

ULONG KoHashTable::FreeSlot(const String& key, ULONG hash, ULONG second) const
{
    ULONG i = Mod(hash);
    if (!IsUsed(i))
        return i;
    i = second != kNoSlot ? second : Hash2(key, i);
    // The first slot from i on, round to the start, whose bit is clear.
    const std::size_t words = UsedWords(m_size);
    std::size_t word = i >> 6;
    unsigned long long free = ~m_arrays.m_used[word] & (~0ull << (i & 63));
    while (free == 0)
    {
        word = word + 1 == words ? 0 : word + 1;
        free = ~m_arrays.m_used[word];
    }
    return static_cast<ULONG>(word * 64 + static_cast<std::size_t>(__builtin_ctzll(free)));
}

void KoHashTable::Store(ULONG i, const String& key, ULONG hash, void* value, std::size_t position)
{
    Slot& slot = m_arrays.m_slots[i];
    slot.m_value = value;
    new (slot.m_key) String(key);
    m_arrays.m_hashes[i] = hash;
    m_arrays.m_used[i >> 6] |= 1ull << (i & 63);
    m_arrays.m_index[position] = IndexEntry{hash, i};
    ++m_count;
}

KoHashTable::KeyHashes KoHashTable::Prefetch(const String& key) const
{
    const ULONG hash = ElfHash(key);
    const ULONG second = Hash2(key, Mod(hash));
    __builtin_prefetch(&m_arrays.m_index[IndexStart(hash)], 1);
    for (ULONG i : {Mod(hash), second})
    {
        __builtin_prefetch(&m_arrays.m_used[i >> 6], 1);
        __builtin_prefetch(&m_arrays.m_slots[i], 1);
        __builtin_prefetch(&m_arrays.m_hashes[i], 1);
    }
    return KeyHashes{hash, m_size, second};
}

bool KoHashTable::Insert(const String& key, void* value, const KeyHashes* hashes)
{
    Grow();
    if (IsFull())
        return false;
    const ULONG hash = hashes != nullptr ? hashes->m_hash : ElfHash(key);
    // The second hash holds for the size it was taken for only: growth may have come between.
    const ULONG second = hashes != nullptr && hashes->m_size == m_size ? hashes->m_second : kNoSlot;
    const std::size_t position = IndexPosition(key, hash);
    if (m_arrays.m_index[position].m_slot != kNoSlot)
        return false;
    Store(FreeSlot(key, hash, second), key, hash, value, position);
    return true;
}

void* KoHashTable::Find(const String& key) const
{
    ULONG i = Lookup(key);
    return i == m_size ? nullptr : m_arrays.m_slots[i].m_value;
}

void* KoHashTable::Remove(const String& key)
{
    const std::size_t position = IndexPosition(key, ElfHash(key));
    const ULONG i = m_arrays.m_index[position].m_slot;
    if (i == kNoSlot)
        return nullptr;
    Slot& slot = m_arrays.m_slots[i];
    void* value = slot.m_value;
    if (m_notifyOnRemove)
        OnRemove(value);
    slot.Key().~String();
    slot.m_value = nullptr;
    m_arrays.m_used[i >> 6] &= ~(1ull << (i & 63));
    IndexErase(position);
    --m_count;
    return value;
}

void KoHashTable::Grow()
{
    if (m_count < m_growAt)
        return;
    double wanted = m_growth * double(m_size);
    ULONG newSize = wanted >= double(kMaxSize) ? kMaxSize : ULONG(wanted);
    // Truncation leaves small tables (1 to 3 slots with growth 1.3) at their size, which would
    // then refuse every insert once full: always grow by at least one slot.
    if (newSize <= m_size)
    {
        if (m_size == kMaxSize)
            return;
        newSize = m_size + 1;
    }
    Arrays fresh;
    if (!fresh.Allocate(newSize))
        return;

    Arrays old = m_arrays;
    const ULONG oldSize = m_size;
    m_arrays = fresh;
    SetSize(newSize);
    m_count = 0;
    // In slot order, each into the first free slot of its sequence in the new table. A key is
    // one pointer to its shared text: it moves by its bytes, and the old slot is then dropped
    // without its destructor.
    static_assert(sizeof(String) == sizeof(void*), "a key moves as the pointer to its text");
    for (ULONG i = 0; i < oldSize; ++i)
    {
        if (((old.m_used[i >> 6] >> (i & 63)) & 1) == 0)
            continue;
        const Slot& from = old.m_slots[i];
        const ULONG hash = old.m_hashes[i];
        // The keys are distinct: the first free entry is the key's.
        std::size_t position = IndexStart(hash);
        while (m_arrays.m_index[position].m_slot != kNoSlot)
            position = (position + 1) & m_arrays.m_indexMask;
        const ULONG to = FreeSlot(from.Key(), hash);
        Slot& slot = m_arrays.m_slots[to];
        slot.m_value = from.m_value;
        std::memcpy(slot.m_key, from.m_key, sizeof(String));
        m_arrays.m_hashes[to] = hash;
        m_arrays.m_used[to >> 6] |= 1ull << (to & 63);
        m_arrays.m_index[position] = IndexEntry{hash, to};
        ++m_count;
    }
    old.Free(oldSize, false);
}
void* KoHashTableIterator::ScanForward()
{
    const ULONG size = m_table.m_size;
    for (; m_position < size; ++m_position)
    {
        const KoHashTable::Slot& slot = m_table.m_arrays.m_slots[m_position];
        if (m_table.IsUsed(m_position) && slot.m_value != nullptr)
            return slot.m_value;
    }
    // Stay on the last slot so that Next keeps answering null.
    m_position = size - 1;
    return nullptr;
}

void* KoHashTableIterator::ScanBackward()
{
    for (;; --m_position)
    {
        const KoHashTable::Slot& slot = m_table.m_arrays.m_slots[m_position];
        if (m_table.IsUsed(m_position) && slot.m_value != nullptr)
            return slot.m_value;
        if (m_position == 0)
            return nullptr;
    }
}

void* KoHashTableIterator::First()
{
    m_position = 0;
    return ScanForward();
}

void* KoHashTableIterator::Next()
{
    if (m_position + 1 >= m_table.m_size)
        return nullptr;
    ++m_position;
    return ScanForward();
}

void* KoHashTableIterator::Last()
{
    m_position = m_table.m_size - 1;
    return ScanBackward();
}

void* KoHashTableIterator::Previous()
{
    if (m_position == 0)
        return nullptr;
    --m_position;
    return ScanBackward();
}
