#include "setup/script/KoHashTable.h"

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
} // namespace

KoHashTable::KoHashTable(ULONG size, bool notifyOnRemove, double maxLoad, double growth)
    : m_size(size == 0 ? 1 : size), m_slots(new Slot[m_size]),
      m_maxLoad(maxLoad < 0.5 ? 0.5 : (maxLoad > 1.0 ? 1.0 : maxLoad)), m_growth(growth < 1.3 ? 1.3 : growth),
      m_notifyOnRemove(notifyOnRemove)
{
    SetSize(m_size);
}

void KoHashTable::SetSize(ULONG size)
{
    m_size = size;
    m_remainder = KoRemainder(size);
}

KoHashTable::~KoHashTable()
{
    delete[] m_slots;
}

void KoHashTable::OnRemove(void*) {}

ULONG KoHashTable::Hash1(const String& key) const
{
    return Mod(ElfHash(key));
}

ULONG KoHashTable::ElfHash(const String& key)
{
    const char* text = key.GetStr();
    ULONG h = 0;
    for (USHORT n = key.Len(), i = 0; i < n; ++i)
    {
        h = (h << 4) + CharValue(text[i]);
        ULONG g = h & 0xF0000000u;
        if (g != 0)
        {
            h ^= g >> 24;
            h ^= g;
        }
    }
    return h;
}

ULONG KoHashTable::Hash2(const String& key, ULONG seed) const
{
    const char* text = key.GetStr();
    ULONG h = seed;
    for (USHORT n = key.Len(), i = 0; i < n; ++i)
        h = Mod(h * 256u + CharValue(text[i]));
    return h;
}

ULONG KoHashTable::Lookup(const String& key, ULONG hash, ULONG* firstFree) const
{
    // The first slot not in use on the way is where Place would store the key: its probe
    // sequence is this one.
    ULONG freeSlot = m_size;
    auto holds = [&](ULONG i)
    {
        const Slot& slot = m_slots[i];
        if (slot.m_state != Used)
        {
            if (freeSlot == m_size)
                freeSlot = i;
            return false;
        }
        return slot.m_hash == hash && slot.m_key == key;
    };
    auto result = [&](ULONG i)
    {
        if (firstFree != nullptr)
            *firstFree = freeSlot;
        return i;
    };
    ULONG i = Mod(hash);
    if (holds(i))
        return result(i);
    if (m_slots[i].m_state == Empty)
        return result(m_size);

    i = Hash2(key, i);
    if (holds(i))
        return result(i);
    if (m_slots[i].m_state == Empty)
        return result(m_size);

    // A deleted slot does not end the probe: a key pushed past it may follow.
    for (ULONG probes = 0; probes < m_size; ++probes)
    {
        i = NextSlot(i);
        if (holds(i))
            return result(i);
        if (m_slots[i].m_state == Empty)
            break;
    }
    return result(m_size);
}

void KoHashTable::Place(const String& key, ULONG hash, void* value)
{
    ULONG h1 = Mod(hash);
    ULONG i = h1;
    if (m_slots[i].m_state == Used)
    {
        i = Hash2(key, h1);
        while (m_slots[i].m_state == Used)
            i = NextSlot(i);
    }
    Store(i, key, hash, value);
}

void KoHashTable::Store(ULONG i, const String& key, ULONG hash, void* value)
{
    Slot& slot = m_slots[i];
    slot.m_value = value;
    slot.m_state = Used;
    slot.m_hash = hash;
    slot.m_key = key;
    ++m_count;
}

bool KoHashTable::Insert(const String& key, void* value)
{
    Grow();
    if (IsFull())
        return false;
    const ULONG hash = ElfHash(key);
    ULONG freeSlot = m_size;
    if (Lookup(key, hash, &freeSlot) != m_size || freeSlot == m_size)
        return false;
    Store(freeSlot, key, hash, value);
    return true;
}

void* KoHashTable::Find(const String& key) const
{
    ULONG i = Lookup(key);
    return i == m_size ? nullptr : m_slots[i].m_value;
}

void* KoHashTable::Remove(const String& key)
{
    ULONG i = Lookup(key);
    if (i == m_size)
        return nullptr;
    Slot& slot = m_slots[i];
    void* value = slot.m_value;
    if (m_notifyOnRemove)
        OnRemove(value);
    slot.m_state = Deleted;
    slot.m_key = String();
    slot.m_value = nullptr;
    --m_count;
    return value;
}

void KoHashTable::Grow()
{
    if (!(GetLoad() > m_maxLoad))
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
    Slot* newSlots = new (std::nothrow) Slot[newSize];
    if (newSlots == nullptr)
        return;

    Slot* oldSlots = m_slots;
    ULONG oldSize = m_size;
    m_slots = newSlots;
    SetSize(newSize);
    m_count = 0;
    for (ULONG i = 0; i < oldSize; ++i)
        if (oldSlots[i].m_state == Used)
            Place(oldSlots[i].m_key, oldSlots[i].m_hash, oldSlots[i].m_value);
    delete[] oldSlots;
}

void* KoHashTableIterator::ScanForward()
{
    const ULONG size = m_table.m_size;
    for (; m_position < size; ++m_position)
    {
        const KoHashTable::Slot& slot = m_table.m_slots[m_position];
        if (slot.m_state == KoHashTable::Used && slot.m_value != nullptr)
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
        const KoHashTable::Slot& slot = m_table.m_slots[m_position];
        if (slot.m_state == KoHashTable::Used && slot.m_value != nullptr)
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
