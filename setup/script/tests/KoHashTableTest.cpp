/*
 * Checks KoHashTable from three sides: fixed cases with exact hashes, sizes and return values; a
 * random run against std::map, which knows what the table must hold; and a random run against
 * PlainTable, which also knows the slot each key lies in. Value and Key turn a number into a
 * distinct pointer and a distinct name, so both sides of a comparison are built from the same
 * number. Keys that share a slot are searched for with the table's own Hash1 rather than written
 * down. The random generators have fixed seeds, so a failing step comes back on the next run.
 */
#include "setup/script/KoHashTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// Distinct non-null values for the table; the table never dereferences them.
void* Value(int i)
{
    // Only the addresses serve, one per number, so equal pointers mean equal numbers. i must stay
    // below 100000; the largest key range used here is 6000.
    static char values[100000];
    return &values[i];
}

String Key(int i)
{
    std::string name = "key";
    name += std::to_string(i);
    return String(name.c_str());
}

// Fills a table with keys key0..key<n-1> and reports the size after each insert.
std::vector<ULONG> SizesWhileFilling(KoHashTable& table, int n)
{
    std::vector<ULONG> sizes;
    for (int i = 0; i < n; ++i)
    {
        // Callers pass an empty table that can take all n keys, so a false return is a failure.
        // EXPECT lets the loop go on, and the result has n entries even then.
        EXPECT_TRUE(table.Insert(Key(i), Value(i))) << i;
        sizes.push_back(table.GetSize());
    }
    return sizes;
}

// Two keys that the table's first hash sends to the same slot.
std::pair<String, String> CollidingKeys(const KoHashTable& table)
{
    // Maps each slot to the first key seen there. The loop needs no bound: Hash1 yields only as
    // many slots as the table has, so a table of 50 gives a pair after 51 keys at the latest. The
    // pair collides only while the table keeps its size, since the hash is a remainder by it.
    std::map<ULONG, String> seen;
    for (int i = 0;; ++i)
    {
        String key = Key(i);
        auto [it, fresh] = seen.emplace(table.Hash1(key), key);
        if (!fresh)
            return {it->second, key};
    }
}
} // namespace

TEST(KoHashTable, HashesFollowTheElfAndSecondFunctions)
{
    KoHashTable table(2117, false, 0.8, 2.0);
    struct Case
    {
        // With 2117 slots "ab" gives 97 * 16 + 98 = 1650 for the first hash. The second starts
        // from that value: (1650 * 256 + 97) % 2117 = 1214, then (1214 * 256 + 98) % 2117 = 1800.
        const char* key;
        ULONG hash1, hash2;
    };
    // Bytes from 0x80 count as 0xFF80-0xFFFF; the long keys reach the ELF hash's top-nibble fold.
    const Case cases[] = {
        {"ab", 1650, 1800},        {"\xE4", 1998, 1172}, {"PREDEFINED_OSSYSTEMFONTDIR", 1428, 349},
        {"abcdefghij", 182, 1301}, {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        String key(c.key);
        EXPECT_EQ(table.Hash1(key), c.hash1) << c.key;
        EXPECT_EQ(table.Hash2(key, table.Hash1(key)), c.hash2) << c.key;
    }
    // 0xFFE4 is 65508, below 100000, so this size shows the sign-extended character value before a
    // remainder hides it; with 2117 slots the same key gives 1998.
    KoHashTable wide(100000, false, 0.8, 2.0);
    EXPECT_EQ(wide.Hash1(String("\xE4")), 0xFFE4u);
    // The probe steps by one slot and wraps from the last one, 2116, to 0.
    EXPECT_EQ(table.NextSlot(5), 6u);
    EXPECT_EQ(table.NextSlot(2116), 0u);
}

TEST(KoHashTable, InsertFindRemove)
{
    KoHashTable table(100, false, 0.8, 2.0);
    EXPECT_TRUE(table.Insert(String("Alpha"), Value(1)));
    // A refused insert must leave the first value in place, which the Find after it proves.
    EXPECT_FALSE(table.Insert(String("Alpha"), Value(2)));
    EXPECT_EQ(table.Find(String("Alpha")), Value(1));
    EXPECT_EQ(table.Find(String("alpha")), nullptr) << "keys are case-sensitive";
    EXPECT_EQ(table.GetCount(), 1u);

    EXPECT_EQ(table.Remove(String("Beta")), nullptr);
    EXPECT_EQ(table.Remove(String("Alpha")), Value(1));
    EXPECT_EQ(table.Find(String("Alpha")), nullptr);
    EXPECT_EQ(table.Remove(String("Alpha")), nullptr);
    EXPECT_EQ(table.GetCount(), 0u);
    // A removed key counts as absent, so it can be inserted again with another value.
    EXPECT_TRUE(table.Insert(String("Alpha"), Value(3)));
    EXPECT_EQ(table.Find(String("Alpha")), Value(3));
}

TEST(KoHashTable, RemovedSlotDoesNotEndTheProbe)
{
    KoHashTable table(50, false, 0.8, 2.0);
    // Both keys start at the same slot, so the second is pushed on to a further one. Two keys in
    // 50 slots stay far below the load limit; growth would move them and undo the collision.
    auto [first, second] = CollidingKeys(table);
    ASSERT_TRUE(table.Insert(first, Value(1)));
    ASSERT_TRUE(table.Insert(second, Value(2)));
    // The freed slot must be marked as removed, not as empty: a lookup of the second key starts
    // there and would otherwise stop before reaching it.
    EXPECT_EQ(table.Remove(first), Value(1));
    EXPECT_EQ(table.Find(second), Value(2));
    // The second key must not be inserted twice through the freed slot.
    EXPECT_FALSE(table.Insert(second, Value(3)));
    EXPECT_EQ(table.Remove(second), Value(2));
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(KoHashTable, GrowsPastTheMaximumLoad)
{
    KoHashTable table(100, false, 0.8, 2.0);
    // The load is tested before the new key is counted, and it must exceed the limit. Insert 81
    // finds 80 / 100 = 0.8 and passes; insert 82 finds 0.81 and doubles the table first.
    std::vector<ULONG> sizes = SizesWhileFilling(table, 82);
    EXPECT_EQ(sizes[80], 100u) << "81 keys fit";
    EXPECT_EQ(sizes[81], 200u) << "the insert made with 81 keys present grows";
    for (int i = 0; i < 82; ++i)
        EXPECT_EQ(table.Find(Key(i)), Value(i)) << i;
    EXPECT_EQ(table.GetCount(), 82u);
}

TEST(KoHashTable, LoadAndGrowthAreClamped)
{
    struct Case
    {
        double maxLoad, growth;
        int inserts;
        ULONG sizeAfter;
    };
    // The rows with 6 inserts prove the lower bound of the load: a limit of 0.3 taken as given
    // would grow the table at the 5th insert, with 4 of 10 slots used. In the rows with 10 inserts
    // the last one finds 9 / 10 above 0.8, and a factor of 1.1 would give 11 slots instead of 13.
    const Case cases[] = {
        {0.5, 2.0, 7, 20}, // 6 of 10 is past 0.5: the 7th insert grows
        {0.3, 2.0, 7, 20}, // as 0.5
        {0.5, 2.0, 6, 10},  {0.3, 2.0, 6, 10}, {0.8, 1.1, 10, 13}, // growth as 1.3
        {0.8, 1.3, 10, 13},
    };
    for (const Case& c : cases)
    {
        KoHashTable table(10, false, c.maxLoad, c.growth);
        SizesWhileFilling(table, c.inserts);
        EXPECT_EQ(table.GetSize(), c.sizeAfter) << c.maxLoad << " " << c.growth;
    }
}

TEST(KoHashTable, FullLoadNeverGrowsAndRefusesWhenFull)
{
    // The load cannot exceed 1.0, so a limit of 1.0 or more leaves nothing to trigger growth, and
    // a full table has to refuse the key.
    for (double maxLoad : {1.0, 1.7})
    {
        KoHashTable table(10, false, maxLoad, 2.0);
        SizesWhileFilling(table, 10);
        EXPECT_TRUE(table.IsFull());
        EXPECT_DOUBLE_EQ(table.GetLoad(), 1.0);
        EXPECT_FALSE(table.Insert(String("one more"), Value(99)));
        EXPECT_EQ(table.GetSize(), 10u);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(table.Find(Key(i)), Value(i));
        // No slot is empty here, so the lookup cannot rely on meeting one and needs a limit on its
        // steps.
        EXPECT_EQ(table.Find(String("absent")), nullptr) << "the probe of a full table ends";
    }
}

TEST(KoHashTable, SmallTablesGrow)
{
    // Size 0 gives one slot; growth from 1 to 3 slots by 1.3 would truncate to the same size.
    KoHashTable table(0, false, 0.8, 1.3);
    EXPECT_EQ(table.GetSize(), 1u);
    std::vector<ULONG> sizes = SizesWhileFilling(table, 6);
    // From the second insert on, the table is full each time and has to grow. Where the factor
    // truncates to the old size, one slot is added; from 4 slots the factor itself is enough, 5.2
    // becoming 5, and then 6.5 becoming 6.
    EXPECT_EQ(sizes, (std::vector<ULONG>{1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table.Find(Key(i)), Value(i));
}

TEST(KoHashTable, NotifiesOnRemoveWhenAsked)
{
    struct Notifying : KoHashTable
    {
        using KoHashTable::KoHashTable;
        std::vector<void*> removed;
        void OnRemove(void* value) override { removed.push_back(value); }
    };
    // The second constructor argument switches the notification on. Removing the absent "b" must
    // not call OnRemove in either table, so one entry is expected, not two.
    Notifying quiet(10, false, 0.8, 2.0), notifying(10, true, 0.8, 2.0);
    for (Notifying* table : {&quiet, &notifying})
    {
        table->Insert(String("a"), Value(1));
        table->Remove(String("a"));
        table->Remove(String("b"));
    }
    EXPECT_TRUE(quiet.removed.empty());
    EXPECT_EQ(notifying.removed, (std::vector<void*>{Value(1)}));
}

TEST(KoHashTable, BehavesAsAMapUnderMixedUse)
{
    // Seven slots against 300 possible keys force several growths in the course of the run, with
    // removed slots present.
    KoHashTable table(7, false, 0.8, 2.0);
    std::map<std::string, void*> model;
    std::mt19937 random(20261221);
    for (int step = 0; step < 20000; ++step)
    {
        int k = int(random() % 300);
        std::string name = "k";
        name += std::to_string(k);
        String key(name.c_str());
        switch (random() % 3)
        {
        case 0:
            // emplace leaves an existing entry alone and returns false, which is the rule Insert
            // has to follow.
            EXPECT_EQ(table.Insert(key, Value(k)), model.emplace(name, Value(k)).second);
            break;
        case 1:
        {
            auto it = model.find(name);
            EXPECT_EQ(table.Remove(key), it == model.end() ? nullptr : it->second);
            if (it != model.end())
                model.erase(it);
            break;
        }
        default:
        {
            auto it = model.find(name);
            EXPECT_EQ(table.Find(key), it == model.end() ? nullptr : it->second);
        }
        }
        ASSERT_EQ(table.GetCount(), model.size());
    }
}

namespace
{
// The table as its rules read, slot by slot: where each key lands decides the order of every
// walk over a table (the script's objects, the files the root module adopts).
class PlainTable
{
public:
    // Takes the limit and the factor as given, without the table's bounds, so a comparison is
    // valid only for values the table leaves unchanged, such as 0.5 to 1.0 and 2.0. The size must
    // not be 0, as the hashes divide by it.
    PlainTable(ULONG size, double maxLoad, double growth)
        : m_slots(size), m_maxLoad(maxLoad), m_growth(growth)
    {
    }

    bool Insert(const std::string& key, void* value)
    {
        // Growth comes before the test for duplicates, so even an insert that is then refused can
        // enlarge the table and reorder it.
        if (double(m_count) / double(m_slots.size()) > m_maxLoad)
        {
            // After the swap, old holds the previous slots and m_slots the new empty ones. Keys
            // are placed again in old slot order, which decides who gets a contested slot. Removed
            // marks are dropped on the way, and the count restarts because Place counts each key
            // again.
            std::vector<Slot> old(std::size_t(m_growth * double(m_slots.size())));
            old.swap(m_slots);
            m_count = 0;
            for (Slot& slot : old)
                if (slot.state == Used)
                    Place(slot.key, slot.value);
        }
        // Lookup returns the number of slots for an absent key, so any other result means a
        // duplicate.
        if (m_count >= m_slots.size() || Lookup(key) != m_slots.size())
            return false;
        Place(key, value);
        return true;
    }
    void* Find(const std::string& key) const
    {
        std::size_t i = Lookup(key);
        return i == m_slots.size() ? nullptr : m_slots[i].value;
    }
    void* Remove(const std::string& key)
    {
        std::size_t i = Lookup(key);
        if (i == m_slots.size())
            return nullptr;
        void* value = m_slots[i].value;
        // Deleted keeps the probe chain whole for keys that were pushed past this slot.
        m_slots[i] = Slot{nullptr, Deleted, {}};
        --m_count;
        return value;
    }
    // The values of the used slots with a value, in slot order.
    std::vector<void*> Walk() const
    {
        std::vector<void*> values;
        for (const Slot& slot : m_slots)
            if (slot.state == Used && slot.value != nullptr)
                values.push_back(slot.value);
        return values;
    }
    std::size_t Size() const { return m_slots.size(); }

private:
    // Empty ends a lookup, Deleted does not, yet Place may fill either of them.
    enum State
    {
        Empty,
        Used,
        Deleted
    };
    struct Slot
    {
        void* value = nullptr;
        State state = Empty;
        std::string key;
    };
    // Widens through signed types first, so 0xE4 becomes -28 and then 0xFFE4, whatever the sign of
    // plain char on the platform.
    static ULONG Char(char c) { return USHORT(SHORT(static_cast<signed char>(c))); }
    ULONG Hash1(const std::string& key) const
    {
        ULONG h = 0;
        for (char c : key)
        {
            h = (h << 4) + Char(c);
            // Bits 28 to 31 are folded into bits 4 to 7 and then cleared, so the next shift by
            // four does not lose them.
            if (ULONG g = h & 0xF0000000u)
                h = (h ^ (g >> 24)) ^ g;
        }
        return ULONG(h % m_slots.size());
    }
    ULONG Hash2(const std::string& key) const
    {
        ULONG h = Hash1(key);
        for (char c : key)
            h = ULONG((h * 256u + Char(c)) % m_slots.size());
        return h;
    }
    std::size_t Next(std::size_t i) const { return i + 1 == m_slots.size() ? 0 : i + 1; }
    std::size_t Lookup(const std::string& key) const
    {
        // Looks at the first hash's slot, then the second hash's, then at one slot after another
        // from there. With 13 slots, steps 1 to 13 go once round the ring, so the step limit
        // cannot cut off a key that is present.
        std::size_t i = Hash1(key);
        for (int step = 0;; ++step)
        {
            if (m_slots[i].state == Used && m_slots[i].key == key)
                return i;
            if (m_slots[i].state == Empty || step == int(m_slots.size()) + 1)
                return m_slots.size();
            i = step == 0 ? Hash2(key) : Next(i);
        }
    }
    void Place(const std::string& key, void* value)
    {
        // Needs an absent key and at least one slot not in use, or the loop would not end; Insert
        // checks both first. The first free slot on the probe path is taken, a removed one
        // included.
        std::size_t i = Hash1(key);
        if (m_slots[i].state == Used)
            for (i = Hash2(key); m_slots[i].state == Used;)
                i = Next(i);
        m_slots[i] = Slot{value, Used, key};
        ++m_count;
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    double m_maxLoad, m_growth;
};

std::vector<void*> Walk(KoHashTable& table)
{
    std::vector<void*> values;
    KoHashTableIterator it(table);
    // The iterator passes over null values, so null here can only mean the end.
    for (void* v = it.First(); v != nullptr; v = it.Next())
        values.push_back(v);
    return values;
}
} // namespace

TEST(KoHashTable, PlacesKeysInTheSlotsOfThePlainRules)
{
    // Crowded small tables (long probes, wrap-around, removed slots reused, growth) and a script-
    // sized one with identifiers of a generated script.
    struct Case
    {
        ULONG size;
        double maxLoad;
        int keys, steps;
        const char* prefix;
    };
    // Thirteen keys in 13 slots with a limit of 1.0 can fill the table without growth. The prefix
    // "\xE4" brings sign-extended characters into both hashes.
    const Case cases[] = {
        {7, 0.8, 40, 3000, "k"},   {13, 1.0, 13, 3000, "k"},       {5, 0.5, 30, 2000, "\xE4"},
        {64, 0.8, 200, 6000, "F"}, {2117, 0.8, 6000, 12000, "PI"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        KoHashTable table(c.size, false, c.maxLoad, 2.0);
        PlainTable plain(c.size, c.maxLoad, 2.0);
        std::mt19937 random(c.size);
        for (int step = 0; step < c.steps; ++step)
        {
            int k = int(random() % unsigned(c.keys));
            std::string name = c.prefix + std::to_string(k);
            String key(name.c_str());
            switch (random() % 4)
            {
            // Two of four choices insert, so tables fill up faster than removals empty them.
            case 0:
            case 1:
                ASSERT_EQ(table.Insert(key, Value(k)), plain.Insert(name, Value(k))) << step;
                break;
            case 2:
                ASSERT_EQ(table.Remove(key), plain.Remove(name)) << step;
                break;
            default:
                ASSERT_EQ(table.Find(key), plain.Find(name)) << step;
            }
            // Comparing the whole order is costly, so it is done at intervals and once more at the
            // last step.
            if (step % 97 == 0 || step + 1 == c.steps)
            {
                ASSERT_EQ(table.GetSize(), plain.Size()) << step;
                ASSERT_EQ(Walk(table), plain.Walk()) << step;
            }
        }
    }
}

TEST(KoHashTableIterator, WalksUsedSlotsInSlotOrder)
{
    KoHashTable table(2117, false, 0.8, 2.0);
    KoHashTableIterator empty(table);
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.Next(), nullptr);
    EXPECT_EQ(empty.Last(), nullptr);
    EXPECT_EQ(empty.Previous(), nullptr);

    // Keys whose first hash slots differ land in those slots.
    std::map<ULONG, void*> bySlot;
    // Only keys whose first slot is still free are inserted, so none is pushed on, and the map,
    // sorted by slot, is the expected order. About 40 keys in 2117 slots cause no growth.
    for (int i = 0; bySlot.size() < 40; ++i)
        if (bySlot.emplace(table.Hash1(Key(i)), Value(i)).second)
        {
            ASSERT_TRUE(table.Insert(Key(i), Value(i)));
        }
    // A null value and a removed key are skipped.
    ULONG nullSlot = table.Hash1(String("null value"));
    if (bySlot.find(nullSlot) == bySlot.end())
    {
        ASSERT_TRUE(table.Insert(String("null value"), nullptr));
    }
    auto removed = bySlot.begin();
    std::advance(removed, 7);
    // bySlot keeps values only, so the key's number is found again by comparing pointers.
    for (int i = 0;; ++i)
        if (Value(i) == removed->second)
        {
            ASSERT_EQ(table.Remove(Key(i)), Value(i));
            break;
        }
    bySlot.erase(removed);

    std::vector<void*> expected, forward, backward;
    for (auto& [slot, value] : bySlot)
        expected.push_back(value);
    KoHashTableIterator it(table);
    for (void* v = it.First(); v != nullptr; v = it.Next())
        forward.push_back(v);
    EXPECT_EQ(it.Next(), nullptr);
    // Values go in at the front, so the backward walk can be compared with the same expected
    // order.
    for (void* v = it.Last(); v != nullptr; v = it.Previous())
        backward.insert(backward.begin(), v);
    EXPECT_EQ(it.Previous(), nullptr);
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
}

TEST(KoHashTable, RemainderByReciprocalIsExact)
{
    // The table takes its remainders by a reciprocal; they must equal the plain ones for every
    // divisor and value, the extremes included.
    std::mt19937 random(17);
    std::vector<ULONG> divisors = {1u,          2u,          3u,          7u,         100u,
                                   2017u,       2117u,       65536u,      16777215u,  16777216u,
                                   0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFBu, 0xFFFFFFFFu};
    // Setting the lowest bit keeps a random divisor from being 0.
    for (int i = 0; i < 200; ++i)
        divisors.push_back(ULONG(random()) | 1u);
    for (ULONG divisor : divisors)
    {
        const KoRemainder remainder(divisor);
        // The remainder falls from divisor - 1 to 0 between the second and third of the values
        // around the divisor, where a reciprocal rounded the wrong way would show first.
        std::vector<ULONG> values = {0u, 1u, divisor - 1, divisor, divisor + 1, 0xFFFFFFFFu, 0xFFFFFFFEu};
        for (int i = 0; i < 2000; ++i)
            values.push_back(ULONG(random()));
        for (ULONG value : values)
            ASSERT_EQ(remainder(value), value % divisor) << value << " % " << divisor;
    }
}
