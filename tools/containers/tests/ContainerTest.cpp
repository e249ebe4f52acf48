/*
 * Exercises Container, an indexed list of untyped pointers that also keeps a current entry.
 * Objects are small integers cast to pointers, so a failed comparison shows which entry turned up
 * and nothing has to be allocated. One test runs random edits against a std::vector as reference;
 * the others pin down rules the random run doesn't cover, such as size normalisation, walking,
 * searching and resizing. Small block sizes are used on purpose, because they make the list split
 * its storage after a few inserts.
 */
#include "tools/containers/Container.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

// The result is only an identity and must not be dereferenced. Numbering starts at 1 in the tests,
// since P(0) would be null, which Container also returns for a missing entry.
void* P(std::uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

// Reads by index rather than with First and Next, so the current entry of the container under test
// stays where it is.
std::vector<void*> Contents(const Container& c)
{
    std::vector<void*> v;
    for (ULONG i = 0; i < c.Count(); ++i)
        v.push_back(c.GetObject(i));
    return v;
}

TEST(ContainerTest, ConstructorNormalisesItsSizes)
{
    // In each row the wanted block and initial sizes are multiples of the wanted resize step, and
    // neither of the other two exceeds the block. For example 100/50/30 becomes 90/30/30, while
    // block 5 with step 3 goes up to 6, as 3 would be below the 4 that even a request for 0 gets.
    struct Case
    {
        USHORT block, init, re;
        USHORT wantBlock, wantInit, wantRe;
    } cases[] = {
        {1024, 16, 16, 1024, 16, 16}, {0, 0, 0, 4, 2, 2},
        {3, 1, 1, 4, 2, 2},           {20000, 5, 30000, 16368, 16368, 16368},
        {100, 50, 30, 90, 30, 30},    {100, 200, 10, 100, 100, 10},
        {5, 4, 3, 6, 3, 3},
    };
    for (const Case& c : cases)
    {
        Container con(c.block, c.init, c.re);
        EXPECT_EQ(con.GetBlockSize(), c.wantBlock) << c.block << "/" << c.init << "/" << c.re;
        EXPECT_EQ(con.GetInitSize(), c.wantInit) << c.block << "/" << c.init << "/" << c.re;
        EXPECT_EQ(con.GetReSize(), c.wantRe) << c.block << "/" << c.init << "/" << c.re;
    }
}

// Random inserts, removals and replacements against a vector, for block sizes that split often.
TEST(ContainerTest, AgreesWithAVectorUnderRandomEdits)
{
    struct Params
    {
        USHORT block, init, re;
    } params[] = {{4, 2, 2}, {8, 4, 4}, {1024, 16, 16}, {16, 16, 16}};
    // The fixed seed repeats the same edits in every run, so a failure can be reproduced.
    std::mt19937 rng(13);
    for (const Params& p : params)
    {
        Container c(p.block, p.init, p.re);
        std::vector<void*> model;
        std::uintptr_t next = 1;
        for (int step = 0; step < 6000; ++step)
        {
            int op = rng() % 10;
            // Half the steps insert and three in ten remove, so the list gains about 0.2 entries a
            // step and ends near 1200. An empty model forces an insert, because the other branches
            // take a remainder by its size.
            if (op < 5 || model.empty())
            {
                // Positions run up to one past the append position: with 3 entries, 3 and 4 both
                // append, which the model imitates by clamping to its size.
                ULONG pos = rng() % (model.size() + 2);
                void* obj = P(next++);
                void* cur = c.GetCurObject();
                c.Insert(obj, pos);
                model.insert(model.begin() + std::min<size_t>(pos, model.size()), obj);
                if (cur)
                {
                    ASSERT_EQ(c.GetCurObject(), cur) << "insert moved the current entry";
                }
            }
            else if (op < 8)
            {
                ULONG pos = rng() % model.size();
                // Compared before the model erases its entry, since Remove hands back the pointer
                // that was stored there.
                ASSERT_EQ(c.Remove(pos), model[pos]);
                model.erase(model.begin() + pos);
            }
            else if (op < 9)
            {
                ULONG pos = rng() % model.size();
                void* obj = P(next++);
                ASSERT_EQ(c.Replace(obj, pos), model[pos]);
                model[pos] = obj;
            }
            else
            {
                ULONG pos = rng() % model.size();
                ASSERT_EQ(c.Seek(pos), model[pos]);
                ASSERT_EQ(c.GetCurPos(), pos);
            }
            ASSERT_EQ(c.Count(), model.size());
            if (!model.empty())
            {
                // Whatever the edit did, the current position has to name an existing entry as
                // long as there is one.
                ASSERT_LT(c.GetCurPos(), c.Count());
            }
        }
        EXPECT_EQ(Contents(c), model);
        // Each pointer was handed out once by next, so a search has exactly one right answer.
        // Sampling every 37th keeps the number of searches low.
        for (size_t i = 0; i < model.size(); i += 37)
            EXPECT_EQ(c.GetPos(model[i]), i);
        EXPECT_EQ(c.GetPos(P(next)), CONTAINER_ENTRY_NOTFOUND);

        Container copy(c);
        EXPECT_TRUE(copy == c);
        EXPECT_EQ(copy.GetCurPos(), c.GetCurPos());
        // P(next) was never inserted. If the copy shared its entries with c, the replacement would
        // show in both and they would still compare equal.
        copy.Replace(P(next), 0);
        EXPECT_FALSE(copy == c);
        copy = c;
        EXPECT_TRUE(copy == c);
    }
}

TEST(ContainerTest, InsertAtTheCurrentPositionKeepsTheCurrentEntry)
{
    for (USHORT block : {USHORT(4), USHORT(1024)})
    {
        Container c(block, 4, 4);
        // A position beyond the count appends, so 0xFFFFFFFF means "at the end" here and in the
        // tests below.
        for (std::uintptr_t i = 1; i <= 4; ++i)
            c.Insert(P(i), 0xFFFFFFFF);
        // With block size 4 the block is full now, so the next inserts split it.
        for (ULONG pos : {1u, 3u})
        {
            // With pos 1 the current entry is P(2). P(101) takes position 1 and P(2) moves to 2,
            // so the current position has to grow by one to stay on the same object.
            c.Seek(pos);
            void* cur = c.GetCurObject();
            c.Insert(P(100 + pos));
            EXPECT_EQ(c.GetCurObject(), cur);
            EXPECT_EQ(c.GetCurPos(), pos + 1);
            EXPECT_EQ(c.GetObject(pos), P(100 + pos));
        }
    }
    Container empty(16, 16, 16);
    // With no current entry to keep, the inserted object becomes the current one.
    empty.Insert(P(7));
    EXPECT_EQ(empty.GetCurObject(), P(7));
    EXPECT_EQ(empty.GetCurPos(), 0u);
}

TEST(ContainerTest, RemovingTheLastEntryLeavesAnEmptyContainer)
{
    Container c(16, 16, 16);
    c.Insert(P(1));
    EXPECT_EQ(c.Remove(), P(1));
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_EQ(c.First(), nullptr);
    // Removing from an empty container is allowed and gives null.
    EXPECT_EQ(c.Remove(), nullptr);
    EXPECT_EQ(c.GetCurPos(), CONTAINER_ENTRY_NOTFOUND);
    c.Insert(P(2));
    EXPECT_EQ(c.First(), P(2));
}

TEST(ContainerTest, WalkStopsAtTheEnds)
{
    Container c(4, 2, 2);
    // Nine entries need at least three blocks of four, so the walk crosses block borders both
    // ways.
    for (std::uintptr_t i = 1; i <= 9; ++i)
        c.Insert(P(i), 0xFFFFFFFF);
    std::vector<void*> forward;
    // Null ends the loop, which works only because no null was stored.
    for (void* p = c.First(); p; p = c.Next())
        forward.push_back(p);
    EXPECT_EQ(forward, Contents(c));
    EXPECT_EQ(c.GetCurPos(), 8u);
    EXPECT_EQ(c.Next(), nullptr);
    EXPECT_EQ(c.GetCurPos(), 8u);
    std::vector<void*> backward;
    for (void* p = c.Last(); p; p = c.Prev())
        backward.push_back(p);
    EXPECT_EQ(backward.size(), 9u);
    EXPECT_EQ(backward.front(), P(9));
    EXPECT_EQ(c.GetCurPos(), 0u);
    // Position 9 is one past the last entry. A failed Seek must not disturb the current position.
    EXPECT_EQ(c.Seek(9), nullptr);
    EXPECT_EQ(c.GetCurPos(), 0u);
}

TEST(ContainerTest, RemovingTheCurrentEntryMovesToAFollowingOrPrecedingEntry)
{
    Container c(1024, 16, 16);
    for (std::uintptr_t i = 1; i <= 5; ++i)
        c.Insert(P(i), 0xFFFFFFFF);
    c.Seek(2);
    // The successor P(4) slides into position 2 and becomes current. Further down, removing the
    // last entry has no successor, so the current entry falls back to the one before.
    EXPECT_EQ(c.Remove(), P(3));
    EXPECT_EQ(c.GetCurObject(), P(4));
    c.Last();
    EXPECT_EQ(c.Remove(), P(5));
    EXPECT_EQ(c.GetCurObject(), P(4));
    c.Seek(3);
    // P(4) moves down one position as the first entry goes, yet remains the current entry.
    c.Remove(0);
    EXPECT_EQ(c.GetCurObject(), P(4));
}

TEST(ContainerTest, SetSizeTruncatesAndExtendsWithNulls)
{
    Container c(16, 16, 16);
    for (std::uintptr_t i = 1; i <= 100; ++i)
        c.Insert(P(i), 0xFFFFFFFF);
    c.Seek(50);
    // The current position 50 is cut off, so it is pulled back to the new last entry, 9.
    c.SetSize(10);
    EXPECT_EQ(c.Count(), 10u);
    EXPECT_EQ(c.GetCurPos(), 9u);
    EXPECT_EQ(c.GetCurObject(), P(10));
    c.SetSize(40);
    EXPECT_EQ(c.Count(), 40u);
    EXPECT_EQ(c.GetObject(9), P(10));
    EXPECT_EQ(c.GetObject(10), nullptr);
    EXPECT_EQ(c.GetObject(39), nullptr);
    // GetObject gives null both for a null entry and for a bad index. GetObjectPtr tells them
    // apart: slot 39 exists, slot 40 does not.
    EXPECT_NE(c.GetObjectPtr(39), nullptr);
    EXPECT_EQ(c.GetObjectPtr(40), nullptr);
    c.Insert(P(500), 0xFFFFFFFF);
    EXPECT_EQ(c.GetObject(40), P(500));
    c.SetSize(0);
    EXPECT_EQ(c.Count(), 0u);

    Container fresh(16, 16, 16);
    fresh.SetSize(20);
    EXPECT_EQ(fresh.Count(), 20u);
    EXPECT_EQ(fresh.GetCurPos(), 0u);

    // The ULONG cast selects the constructor that takes an entry count. 40000 is above the largest
    // block size seen in the first test, 16368, so the entries are spread over several blocks.
    Container big(ULONG(40000));
    EXPECT_EQ(big.Count(), 40000u);
    EXPECT_EQ(big.GetObject(39999), nullptr);
    EXPECT_EQ(big.GetCurPos(), 0u);
    big.Replace(P(1), 39999);
    EXPECT_EQ(big.GetPos(P(1)), 39999u);
}

TEST(ContainerTest, SearchesInBothDirectionsAcrossBlocks)
{
    // Blocks of uneven counts: splits and removals leave 4, 1, 3 ... entries per block.
    Container c(4, 2, 2);
    // Every third object goes to position i / 2 and the rest are appended; each of the five values
    // occurs six times.
    for (std::uintptr_t i = 0; i < 30; ++i)
        c.Insert(P(i % 5 + 1), i % 3 ? 0xFFFFFFFF : i / 2);
    // The list shrinks during the loop: positions 0 to 20 remove six entries, and 24 and 28 then
    // lie past the end and change nothing, leaving 24.
    for (ULONG i = 0; i < 30; i += 4)
        c.Remove(i);
    std::vector<void*> model = Contents(c);
    for (ULONG start = 0; start < model.size(); ++start)
    {
        for (std::uintptr_t n = 1; n <= 5; ++n)
        {
            ULONG fwd = CONTAINER_ENTRY_NOTFOUND, bwd = CONTAINER_ENTRY_NOTFOUND;
            for (ULONG i = start; i < model.size() && fwd == CONTAINER_ENTRY_NOTFOUND; ++i)
            {
                if (model[i] == P(n))
                    fwd = i;
            }
            // The index is signed because it has to drop below 0 to end the loop. Both scans
            // include the start position itself.
            for (LONG i = LONG(start); i >= 0 && bwd == CONTAINER_ENTRY_NOTFOUND; --i)
            {
                if (model[i] == P(n))
                    bwd = ULONG(i);
            }
            EXPECT_EQ(c.GetPos(P(n), start, TRUE), fwd);
            EXPECT_EQ(c.GetPos(P(n), start, FALSE), bwd);
        }
    }
    // A start equal to the count finds nothing even backwards; it is not clamped to the last
    // entry.
    EXPECT_EQ(c.GetPos(P(1), ULONG(model.size()), FALSE), CONTAINER_ENTRY_NOTFOUND);
    EXPECT_EQ(c.GetPos(P(1), ULONG(model.size()), TRUE), CONTAINER_ENTRY_NOTFOUND);
}

TEST(ContainerTest, InsertBeforeAnObjectAndOutOfRangeOperations)
{
    Container c(16, 16, 16);
    c.Insert(P(1), 0xFFFFFFFF);
    c.Insert(P(3), 0xFFFFFFFF);
    // A pointer as second argument selects the overload that inserts before that object. P(42) is
    // not in the list, so P(9) is not inserted at all.
    c.Insert(P(2), P(3));
    c.Insert(P(9), P(42));
    EXPECT_EQ(Contents(c), (std::vector<void*>{P(1), P(2), P(3)}));
    EXPECT_EQ(c.Remove(3), nullptr);
    EXPECT_EQ(c.Replace(P(5), 3), nullptr);
    EXPECT_EQ(c.GetObject(3), nullptr);
    EXPECT_EQ(c.Count(), 3u);
}

} // namespace
