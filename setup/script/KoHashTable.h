// The installer's map from String keys to pointers: open addressing with two hash functions and
// linear probing, tombstones for removed keys, growth by a factor past a maximum load.
#pragma once

#include "tools/text/String.h"
#include "tools/Types.h"

// The remainder of a 32-bit value by a divisor, by multiplication with the divisor's 64-bit
// reciprocal, exact for every value and divisor: a key's second hash takes one per character.
class KoRemainder
{
public:
    explicit KoRemainder(ULONG divisor = 1) : m_divisor(divisor), m_reciprocal(~0ull / divisor + 1) {}
    ULONG operator()(ULONG value) const
    {
        const unsigned long long low = m_reciprocal * value;
        // The high half of the 128-bit product of low and the divisor.
        return static_cast<ULONG>(((low >> 32) * m_divisor + (((low & 0xFFFFFFFFull) * m_divisor) >> 32)) >> 32);
    }

private:
    unsigned long long m_divisor;
    unsigned long long m_reciprocal;
};

class KoHashTable
{
public:
    // A size of 0 gives one slot. maxLoad is kept within 0.5..1.0, growth at 1.3 or more.
    KoHashTable(ULONG size, bool notifyOnRemove, double maxLoad, double growth);
    virtual ~KoHashTable();

    KoHashTable(const KoHashTable&) = delete;
    KoHashTable& operator=(const KoHashTable&) = delete;

    // False when the table is full or the key is present; the table never owns the value.
    bool Insert(const String& key, void* value);
    void* Find(const String& key) const;
    // The removed value, or null when the key is absent.
    void* Remove(const String& key);

    bool IsFull() const { return m_count >= m_size; }
    double GetLoad() const { return double(m_count) / double(m_size); }
    ULONG GetSize() const { return m_size; }
    ULONG GetCount() const { return m_count; }

    ULONG Hash1(const String& key) const;
    ULONG Hash2(const String& key, ULONG seed) const;
    ULONG NextSlot(ULONG i) const { return i + 1 == m_size ? 0 : i + 1; }

protected:
    // Called by Remove with the removed value when the table was made with notifyOnRemove.
    virtual void OnRemove(void* value);

private:
    friend class KoHashTableIterator;

    enum SlotState : ULONG
    {
        Empty = 0,
        Used = 1,
        Deleted = 2
    };
    struct Slot
    {
        void* m_value = nullptr;
        SlotState m_state = Empty;
        // The key's hash before it is taken modulo the size: a probe compares a key only when
        // its hash is equal.
        ULONG m_hash = 0;
        String m_key;
    };
    static ULONG ElfHash(const String& key);

    // Index of the used slot holding the key, or m_size when the key is absent.
    ULONG Lookup(const String& key) const { return Lookup(key, ElfHash(key), nullptr); }
    // Also gives the first slot not in use of the key's probe sequence (m_size when none).
    ULONG Lookup(const String& key, ULONG hash, ULONG* firstFree) const;
    // Stores into the first free slot of the key's probe sequence; the caller made sure that
    // the table is not full and the key is absent.
    void Place(const String& key, ULONG hash, void* value);
    void Store(ULONG slot, const String& key, ULONG hash, void* value);
    void Grow();

    ULONG Mod(ULONG value) const { return m_remainder(value); }
    void SetSize(ULONG size);

    ULONG m_size;
    KoRemainder m_remainder;
    ULONG m_count = 0;
    Slot* m_slots;
    double m_maxLoad;
    double m_growth;
    bool m_notifyOnRemove;
};

// Walks the used slots of a table in slot order (not insertion order).
class KoHashTableIterator
{
public:
    explicit KoHashTableIterator(KoHashTable& table) : m_table(table) {}

    // Each gives the value of the first, next, last or previous used slot, or null when there
    // is none.
    void* First();
    void* Next();
    void* Last();
    void* Previous();

private:
    void* ScanForward();
    void* ScanBackward();

    KoHashTable& m_table;
    ULONG m_position = 0;
};
