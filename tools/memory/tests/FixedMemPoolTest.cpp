/*
 * Checks a pool of equal-sized elements through its public calls: how sizes are rounded, what
 * happens when it is full, which pointers Free ignores, and that growth keeps elements distinct.
 */
#include "tools/memory/FixedMemPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace
{

TEST(FixedMemPoolTest, ElementSizesAreRounded)
{
    struct Case
    {
        // Sizes above 2 go up to a multiple of 4, as 5 does to 8; 0xFFFF would become 0x10000, too
        // big for a USHORT, so 0xFFFC is expected.
        USHORT given, size;
    } cases[] = {{0, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {13, 16}, {0xFFFF, 0xFFFC}};
    for (const Case& c : cases)
        EXPECT_EQ(FixedMemPool(c.given, 1, 0).GetElementSize(), c.size) << c.given;
}

TEST(FixedMemPoolTest, APoolThatDoesNotGrowRunsOut)
{
    FixedMemPool pool(3, 8, 0);
    std::vector<BYTE*> got;
    for (int i = 0; i < 8; ++i)
    {
        auto* p = static_cast<BYTE*>(pool.Alloc());
        ASSERT_NE(p, nullptr);
        got.push_back(p);
    }
    EXPECT_EQ(pool.Alloc(), nullptr);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(got[i] - got[i - 1], 4);
    // The pool is full, so the freed element is the only one the next Alloc can return.
    pool.Free(got[5]);
    EXPECT_EQ(pool.Alloc(), got[5]);
}

TEST(FixedMemPoolTest, ForeignAndMisalignedPointersAreIgnored)
{
    FixedMemPool pool(8, 4, 0);
    auto* a = static_cast<BYTE*>(pool.Alloc());
    int outside = 0;
    pool.Free(&outside);
    pool.Free(a + 3);
    pool.Free(nullptr);
    // Three of the four elements are left; a further success would mean an ignored pointer had
    // entered the pool.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
}

TEST(FixedMemPoolTest, GrowingPoolsHandOutDistinctElementsAndRecycleBlocks)
{
    FixedMemPool pool(24, 4, 3);
    std::vector<void*> got;
    for (int i = 0; i < 40; ++i)
    {
        void* p = pool.Alloc();
        ASSERT_NE(p, nullptr);
        std::memset(p, i, 24);
        got.push_back(p);
    }
    EXPECT_EQ(std::set<void*>(got.begin(), got.end()).size(), got.size());
    // Freeing everything releases the later blocks (the sanitizer build checks the memory).
    for (void* p : got)
        pool.Free(p);
    std::set<void*> again;
    for (int i = 0; i < 10; ++i)
        again.insert(pool.Alloc());
    // One null among the ten results would still leave ten distinct values, hence the separate
    // check below.
    EXPECT_EQ(again.size(), 10u);
    EXPECT_EQ(again.count(nullptr), 0u);
}

} // namespace
