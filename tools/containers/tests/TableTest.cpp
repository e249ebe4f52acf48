/*
 * Checks the table against expected results: keys kept in unsigned order, duplicates refused,
 * lookup by key and by object, and a current position that walks and removals move. One test
 * replays a long random run of edits on a std::map and compares the answers step by step. Objects
 * are numbers cast to pointers and are not dereferenced; they start at 1 so that a null result can
 * mean "no entry".
 */
#include "tools/containers/Table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace
{

void* P(std::uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

std::vector<ULONG> KeysInWalkOrder(Table& t)
{
    std::vector<ULONG> keys;
    // The walk ends at the first null, so an entry holding a null object would cut it short.
    for (void* p = t.First(); p; p = t.Next())
        keys.push_back(t.GetCurKey());
    return keys;
}

TEST(TableTest, KeysAreUniqueAndWalkInUnsignedOrder)
{
    Table t;
    ULONG keys[] = {5, 0xFFFFFFFF, 0, 0x80000000, 17, 3};
    // The sum is formed in uintptr_t, so key 0xFFFFFFFF gets object 0x100000000 instead of
    // wrapping to null.
    for (ULONG k : keys)
        EXPECT_TRUE(t.Insert(k, P(std::uintptr_t(k) + 1)));
    // The refused duplicate must leave the first object, 17 + 1 = 18, in place.
    EXPECT_FALSE(t.Insert(17, P(99)));
    EXPECT_EQ(t.Get(17), P(18));
    EXPECT_EQ(t.Count(), 6u);
    EXPECT_EQ(KeysInWalkOrder(t), (std::vector<ULONG>{0, 3, 5, 17, 0x80000000, 0xFFFFFFFF}));
    EXPECT_EQ(t.Last(), P(0x100000000));
    EXPECT_EQ(t.GetCurKey(), 0xFFFFFFFFu);
    EXPECT_EQ(t.Prev(), P(0x80000001));
    EXPECT_EQ(t.First(), P(1));
    // Stepping back from the first entry gives null but leaves the position on key 0.
    EXPECT_EQ(t.Prev(), nullptr);
    EXPECT_EQ(t.GetCurKey(), 0u);
}

// More pairs than fit one block take the binary search over several blocks.
TEST(TableTest, AgreesWithAMapUnderRandomEdits)
{
    Table t(16, 16);
    std::map<ULONG, void*> model;
    // The fixed seed repeats the same edits in each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int step = 0; step < 30000; ++step)
    {
        // The largest product, 19999 * 214013 = 4280045987, still fits 32 bits, so the 20000
        // possible keys stay distinct and reach into the upper half, where a signed comparison
        // would misorder them.
        ULONG key = rng() % 20000 * 214013u;
        switch (rng() % 4)
        {
        case 0:
        case 1:
        {
            // emplace keeps the old value when the key exists, which is the behaviour expected of
            // Insert.
            bool fresh = model.emplace(key, P(step + 1)).second;
            ASSERT_EQ(t.Insert(key, P(step + 1)), fresh ? TRUE : FALSE);
            break;
        }
        case 2:
        {
            auto it = model.find(key);
            ASSERT_EQ(t.Remove(key), it == model.end() ? nullptr : it->second);
            if (it != model.end())
                model.erase(it);
            break;
        }
        default:
            ASSERT_EQ(t.IsKeyValid(key), model.count(key) ? TRUE : FALSE);
        }
    }
    ASSERT_EQ(t.Count(), model.size());
    std::vector<ULONG> want;
    // std::map iterates in ascending unsigned order, so want is the expected walk.
    for (auto& [k, v] : model)
    {
        want.push_back(k);
        ASSERT_EQ(t.Get(k), v);
    }
    EXPECT_EQ(KeysInWalkOrder(t), want);
}

TEST(TableTest, CurrentPositionRestsOnAKeyAfterRemovals)
{
    Table t;
    for (ULONG k = 1; k <= 40; ++k)
        t.Insert(k * 10, P(k));
    // Removes the last key, the first, one in the middle and then that one's successor (400, 10,
    // 200, 210). Which neighbour becomes current is left open.
    for (ULONG k : {40u, 1u, 20u, 21u})
    {
        t.Seek(k * 10);
        t.Remove(k * 10);
        ULONG key = t.GetCurKey();
        EXPECT_EQ(key % 10, 0u) << "after removing " << k * 10;
        EXPECT_EQ(t.GetCurObject(), t.Get(key));
    }
}

TEST(TableTest, LookupByObjectAndReplace)
{
    Table t;
    t.Insert(4, P(40));
    t.Insert(2, P(4)); // an object equal to a key is only found as an object
    t.Insert(9, P(90));
    EXPECT_EQ(t.GetKey(P(4)), 2u);
    EXPECT_EQ(t.GetKey(P(9)), TABLE_ENTRY_NOTFOUND);
    EXPECT_EQ(t.Seek(P(90)), P(90));
    EXPECT_EQ(t.GetCurKey(), 9u);
    EXPECT_EQ(t.Seek(ULONG(4)), P(40));
    // A Seek that finds nothing returns null and keeps the position on key 4.
    EXPECT_EQ(t.Seek(ULONG(5)), nullptr);
    EXPECT_EQ(t.GetCurKey(), 4u);
    EXPECT_EQ(t.Replace(4, P(41)), P(40));
    EXPECT_EQ(t.Replace(5, P(51)), nullptr);
    EXPECT_EQ(t.Get(4), P(41));
    t.Clear();
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.First(), nullptr);
}

} // namespace
