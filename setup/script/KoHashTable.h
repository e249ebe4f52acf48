// The installer's map from String keys to pointers: open addressing with two hash functions and
// linear probing, tombstones for removed keys, growth by a factor past a maximum load.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <cstddef>
#include <new>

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
        return static_cast<ULONG>((static_cast<unsigned __int128>(low) * m_divisor) >> 64);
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

    // A key's hashes as Prefetch computed them, for an Insert of the same key (the second
    // hash is the one for that size of the table).
    struct KeyHashes
    {
        ULONG m_hash = 0;
        ULONG m_size = 0;
        ULONG m_second = 0;
    };

    // False when the table is full or the key is present; the table never owns the value.
    // hashes: what Prefetch gave for the key, which spares computing them again.
    bool Insert(const String& key, void* value, const KeyHashes* hashes = nullptr);
    void* Find(const String& key) const;
    // The removed value, or null when the key is absent.
    void* Remove(const String& key);

    // Brings the places an Insert of the key will look at towards the processor's cache, so that
    // a caller who knows a key some time before inserting it does not wait for them then; the
    // hashes it gives spare that Insert computing them again.
    KeyHashes Prefetch(const String& key) const;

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

    // A slot in use has its bit set in the used map; the rules' empty and deleted slots are
    // both free, since lookups go through the index. The key lives in the slot only while the
    // slot is in use, so that a new array costs no construction and growth moves keys without
    // touching their texts.
    struct Slot
    {
        void* m_value;
        alignas(String) unsigned char m_key[sizeof(String)];
        String& Key() { return *std::launder(reinterpret_cast<String*>(m_key)); }
        const String& Key() const { return *std::launder(reinterpret_cast<const String*>(m_key)); }
    };
    static ULONG ElfHash(const String& key);

    // Beside the slots, an index finds a key's slot directly: the probe sequence only decides
    // where a key goes, which makes the slot order, and a crowded sequence (short keys of one
    // pattern gather in runs) is walked only to its first free slot, on a bitmap of the used
    // slots.
    struct IndexEntry
    {
        ULONG m_hash;
        ULONG m_slot; // kNoSlot: the entry is free
    };
    static constexpr ULONG kNoSlot = 0xFFFFFFFFu;
    // Everything that depends on the size, allocated together so that growth either gets all of
    // it or keeps the old table.
    struct Arrays
    {
        Slot* m_slots = nullptr;
        // The key's hash before it is taken modulo the size, by slot, kept for growth.
        ULONG* m_hashes = nullptr;
        unsigned long long* m_used = nullptr;
        IndexEntry* m_index = nullptr;
        std::size_t m_indexMask = 0;
        bool Allocate(ULONG size);
        // Releases the arrays; the keys of the used slots first when destroyKeys is set.
        void Free(ULONG size, bool destroyKeys);
    };

    // The slot holding the key, or m_size when the key is absent.
    ULONG Lookup(const String& key) const { return Lookup(key, ElfHash(key)); }
    ULONG Lookup(const String& key, ULONG hash) const;
    // The index entry of the key, or the free entry where it would go.
    std::size_t IndexPosition(const String& key, ULONG hash) const;
    std::size_t IndexStart(ULONG hash) const
    {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & m_arrays.m_indexMask;
    }
    void IndexErase(std::size_t position);
    // The first slot not in use of the key's probe sequence; the table is not full. second is
    // the key's second hash when it is known, else kNoSlot.
    ULONG FreeSlot(const String& key, ULONG hash, ULONG second = kNoSlot) const;
    bool IsUsed(ULONG i) const { return (m_arrays.m_used[i >> 6] >> (i & 63)) & 1; }
    // Fills the slot and the index entry at position (free, on the key's search path).
    void Store(ULONG slot, const String& key, ULONG hash, void* value, std::size_t position);
    void Grow();

    ULONG Mod(ULONG value) const { return m_remainder(value); }
    void SetSize(ULONG size);

    ULONG m_size;
    KoRemainder m_remainder;
    ULONG m_count = 0;
    Arrays m_arrays;
    double m_maxLoad;
    // The count from which the load is past m_maxLoad.
    unsigned long long m_growAt = 0;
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
