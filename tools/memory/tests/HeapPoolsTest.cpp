#include "tools/memory/HeapPools.h"

#include "os2/testing/Os2Testing.h"
#include "tools/memory/tests/ReferencePools.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// A private set of pools, so that the placement rules can be checked without the rest of the
// process allocating beside the test.
class Pools : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (void* p : m_live)
            m_pools.Free(p);
        EXPECT_EQ(m_pools.PoolCount(), 0u);
    }

    void* Alloc(ULONG request)
    {
        void* p = m_pools.Alloc(HeapPools::BlockSize(request));
        EXPECT_NE(p, nullptr);
        m_live.push_back(p);
        return p;
    }

    void Free(void* p)
    {
        std::erase(m_live, p);
        m_pools.Free(p);
    }

    HeapPools::Census Census()
    {
        const HeapPools::Census c = m_pools.Check();
        EXPECT_TRUE(c.sound);
        return c;
    }

    static ULONG Size(void* p) { return HeapPools::BlockSizeOf(p); }

    HeapPools m_pools;
    std::vector<void*> m_live;
};
} // namespace

TEST(HeapPoolsSizes, BlockSizeRule)
{
    struct Case
    {
        ULONG request, block;
    } cases[] = {{0, 32}, {1, 32}, {24, 32}, {25, 48}, {40, 48}, {41, 64}, {100, 112}, {12223, 12240}};
    for (const Case& c : cases)
        EXPECT_EQ(HeapPools::BlockSize(c.request), c.block) << c.request;
}

TEST_F(Pools, NewPoolHoldsTheBlockAndOneFreeRest)
{
    char* p = static_cast<char*>(Alloc(0));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(Size(p), 32u);
    EXPECT_TRUE(HeapPools::IsInUse(p));
    EXPECT_EQ(m_pools.PoolCount(), 1u);
    HeapPools::Census c = Census();
    EXPECT_EQ(c.freeBlocks, 1u);
    EXPECT_EQ(c.freeBytes, HeapPools::kPoolSpan - 32);

    char* q = static_cast<char*>(Alloc(12223));
    EXPECT_EQ(Size(q), 12240u);
    EXPECT_EQ(q, p + 32);
    EXPECT_EQ(Census().freeBytes, HeapPools::kPoolSpan - 32 - 12240);

    // Freeing the only block in use of a pool gives the pool back.
    Free(p);
    Free(q);
    EXPECT_EQ(m_pools.PoolCount(), 0u);
    EXPECT_EQ(Census().freeBlocks, 0u);
}

TEST_F(Pools, SlackBelowTheSmallestBlockStaysInside)
{
    void* a = Alloc(56); // 64
    Alloc(0);            // keeps a apart from the rest of the pool
    Free(a);
    void* b = Alloc(40); // 48 asked, slack 16
    EXPECT_EQ(b, a);
    EXPECT_EQ(Size(b), 64u);
}

TEST_F(Pools, SlackOfTheSmallestBlockIsSplitOff)
{
    void* a = Alloc(72); // 80
    Alloc(0);
    Free(a);
    const ULONG freeBefore = Census().freeBlocks;
    void* b = Alloc(40); // 48 asked, slack 32
    EXPECT_EQ(b, a);
    EXPECT_EQ(Size(b), 48u);
    EXPECT_EQ(Census().freeBlocks, freeBefore);
    void* tail = Alloc(0);
    EXPECT_EQ(tail, static_cast<char*>(a) + 48);
    EXPECT_EQ(Size(tail), 32u);
}

TEST_F(Pools, SmallestRequestsTakeTheBestFit)
{
    // Free blocks of 128, 96 and 80 bytes, each between blocks in use; the list holds them
    // newest first (80, 96, 128), then the rest of the pool.
    void* b128 = Alloc(120);
    Alloc(0);
    void* b96 = Alloc(88);
    Alloc(0);
    void* b80 = Alloc(72);
    Alloc(0);
    Free(b128);
    Free(b96);
    Free(b80);
    void* p = Alloc(8);
    EXPECT_EQ(p, b80); // least slack
    EXPECT_EQ(Size(p), 32u);

    // A block whose slack is below the smallest block is taken whole at once.
    void* b48 = Alloc(40);
    Alloc(0);
    Free(b48);
    void* q = Alloc(24);
    EXPECT_EQ(q, b48);
    EXPECT_EQ(Size(q), 48u);
}

TEST_F(Pools, LargerRequestsTakeTheFirstFit)
{
    void* big = Alloc(200); // 208
    Alloc(0);
    void* exact = Alloc(40); // 48
    Alloc(0);
    Free(big);
    Free(exact);         // list: exact, big, rest
    void* p = Alloc(25); // 48: the exact block comes first
    EXPECT_EQ(p, exact);
    void* q = Alloc(30); // 48 again: first fit is the 208 block, split
    EXPECT_EQ(q, big);
    EXPECT_EQ(Size(q), 48u);
}

TEST_F(Pools, FreeingBetweenFreeNeighboursLeavesOneBlock)
{
    for (int order = 0; order < 2; ++order)
    {
        void* a = Alloc(40);
        void* b = Alloc(100);
        void* c = Alloc(200);
        void* guard = Alloc(0);
        const ULONG freeBefore = Census().freeBlocks;
        // Either list order of the two neighbours: the merged block ahead of or behind the
        // following block in the list.
        if (order == 0)
        {
            Free(c);
            Free(a);
        }
        else
        {
            Free(a);
            Free(c);
        }
        Free(b);
        const HeapPools::Census census = Census();
        EXPECT_EQ(census.freeBlocks, freeBefore + 1) << order;
        void* whole = Alloc(48 + 112 + 208 - 8);
        EXPECT_EQ(whole, a) << order;
        EXPECT_EQ(Size(whole), 368u);
        Free(whole);
        Free(guard);
    }
    EXPECT_EQ(m_pools.PoolCount(), 0u);
}

TEST_F(Pools, PoolsAreAddedAndReturned)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 7; ++i)
        blocks.push_back(Alloc(12000)); // two fit a pool
    EXPECT_EQ(m_pools.PoolCount(), 4u);
    Census();
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        Free(blocks[i]);
    Census();
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        Free(blocks[i]);
    EXPECT_EQ(m_pools.PoolCount(), 0u);
}

TEST_F(Pools, RefusedPoolGivesNull)
{
    os2::testing::ResetGuard reset;
    os2::testing::FailNextAllocations(1);
    EXPECT_EQ(m_pools.Alloc(32), nullptr);
    EXPECT_EQ(m_pools.PoolCount(), 0u);
    EXPECT_NE(Alloc(0), nullptr);
}

TEST_F(Pools, RefusedPoolBesideLivePoolsLeavesTheHeapAsItWas)
{
    // Each count of live pools in turn, so that a refusal meets both the heap's own table growing
    // and the new pool itself.
    os2::testing::ResetGuard reset;
    for (ULONG pools = 1; pools <= 6; ++pools)
    {
        Alloc(12000); // two fill a pool
        Alloc(12000);
        ASSERT_EQ(m_pools.PoolCount(), pools);
        const HeapPools::Census before = Census();
        os2::testing::FailNextAllocations(1);
        EXPECT_EQ(m_pools.Alloc(HeapPools::BlockSize(12000)), nullptr) << pools;
        EXPECT_EQ(m_pools.PoolCount(), pools);
        const HeapPools::Census after = Census();
        EXPECT_EQ(after.freeBlocks, before.freeBlocks) << pools;
        EXPECT_EQ(after.freeBytes, before.freeBytes) << pools;
    }
}

namespace
{
// Where a block lies: the ordinal of its pool (in order of creation) and its offset there.
template <class Impl> class Placement
{
public:
    std::pair<int, ULONG> Alloc(ULONG request, void*& p)
    {
        const ULONG poolsBefore = m_impl.PoolCount();
        p = m_impl.Alloc(HeapPools::BlockSize(request));
        const ULONG offset = HeapPools::PoolOffsetOf(p);
        char* base = static_cast<char*>(p) - HeapPools::kTagSize - offset;
        if (m_impl.PoolCount() > poolsBefore)
            m_ordinals[base] = m_next++;
        return {m_ordinals.at(base), offset};
    }

    // Whether the pool went back to the system.
    bool Free(void* p)
    {
        char* base = static_cast<char*>(p) - HeapPools::kTagSize - HeapPools::PoolOffsetOf(p);
        const ULONG poolsBefore = m_impl.PoolCount();
        m_impl.Free(p);
        if (m_impl.PoolCount() == poolsBefore)
            return false;
        m_ordinals.erase(base);
        return true;
    }

    Impl m_impl;

private:
    std::map<char*, int> m_ordinals;
    int m_next = 0;
};

// Random steps on both heaps, comparing every block's place; with renumberOften the order
// numbers are used up every 1000 steps, so that they are renumbered again and again. At most
// maxLive blocks are live: a few keep the heap to a pool or two, where the tree has one level
// above its places.
void CompareWithTheListWalk(int steps, bool renumberOften, std::size_t maxLive = 2500)
{
    auto fast = std::make_unique<Placement<HeapPools>>();
    auto model = std::make_unique<Placement<ReferencePools>>();
    std::mt19937 rng(7);
    std::vector<std::pair<void*, void*>> live;
    for (int step = 0; step < steps; ++step)
    {
        if (renumberOften && step % 1000 == 999)
            fast->m_impl.SkipOrdersForTests(0xFFFFFFFFu);
        if (!live.empty() && (rng() % 100 < 47 || live.size() > maxLive))
        {
            const std::size_t i = rng() % live.size();
            ASSERT_EQ(fast->Free(live[i].first), model->Free(live[i].second)) << step;
            live[i] = live.back();
            live.pop_back();
        }
        else
        {
            // Small sizes dominate, so that best fit and tight blocks come up often.
            const ULONG kind = rng() % 8;
            const ULONG request = kind < 3 ? rng() % 25 : kind < 6 ? rng() % 300 : rng() % 12224;
            void* a;
            void* b;
            const auto placeFast = fast->Alloc(request, a);
            const auto placeModel = model->Alloc(request, b);
            ASSERT_EQ(placeFast, placeModel) << "step " << step << " request " << request;
            live.emplace_back(a, b);
        }
        if (step % 5000 == 0 || ((renumberOften || maxLive < 100) && step % 1000 == 0))
        {
            ASSERT_TRUE(fast->m_impl.Check().sound) << step;
        }
    }
    for (auto [a, b] : live)
    {
        fast->Free(a);
        model->Free(b);
    }
    EXPECT_EQ(fast->m_impl.PoolCount(), 0u);
    EXPECT_EQ(model->m_impl.PoolCount(), 0u);
}
} // namespace

TEST(HeapPoolsModel, AgreesWithTheListWalkBlockForBlock)
{
    CompareWithTheListWalk(60000, false);
}

TEST(HeapPoolsModel, RenumberingKeepsTheListOrder)
{
    CompareWithTheListWalk(20000, true);
}

TEST(HeapPoolsModel, AFewLiveBlocksInOneOrTwoPoolsAgreeToo)
{
    CompareWithTheListWalk(40000, false, 40);
}
