#include "tools/memory/Heap.h"

#include "os2/testing/Os2Testing.h"
#include "tools/memory/HeapPools.h"
#include "tools/memory/Locks.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
HeapPools::Census CheckProcessHeap()
{
    LockLU(0);
    const HeapPools::Census c = ImplGetHeapPools().Check();
    UnlockLU(0);
    return c;
}

int g_handlerCalls = 0;
void CountingHandler()
{
    ++g_handlerCalls;
}
void GivingUpHandler()
{
    ++g_handlerCalls;
    set_new_handler(nullptr);
}

class NewHandler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_handlerCalls = 0;
        m_saved = set_new_handler(nullptr);
    }
    void TearDown() override { set_new_handler(m_saved); }

    os2::testing::ResetGuard m_reset;
    LuNewHandler m_saved = nullptr;
};
} // namespace

TEST(Heap, RequestsAroundTheThreshold)
{
    struct Case
    {
        ULONG request;
        bool system;
        ULONG block;
    } cases[] = {{0, false, 32},      {8, false, 32},        {9, false, 32},   {12, false, 32},
                 {1000, false, 1008}, {12223, false, 12240}, {12224, true, 0}, {100000, true, 0}};
    for (const Case& c : cases)
    {
        char* p = static_cast<char*>(ImplHeapAlloc(c.request));
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(ImplIsSystemBlock(p), c.system) << c.request;
        if (!c.system)
        {
            // A free block whose slack is below the smallest block is handed out whole.
            EXPECT_GE(HeapPools::BlockSizeOf(p), c.block) << c.request;
            EXPECT_LT(HeapPools::BlockSizeOf(p), c.block + HeapPools::kMinBlock) << c.request;
            EXPECT_TRUE(HeapPools::IsInUse(p));
        }
        std::memset(p, 0x5A, c.request);
        ImplHeapFree(p);
    }
    ImplHeapFree(nullptr);
    EXPECT_TRUE(CheckProcessHeap().sound);
}

TEST(Heap, UsableSizeCoversTheRequestAndMayAllBeWritten)
{
    // The heap's own blocks: the whole pool block behind its tag, the rest of the last page of a
    // block of its own.
    struct Case
    {
        ULONG request;
        ULONG systemUsable; // 0: a pool block
    } cases[] = {{0, 0},     {24, 0},        {25, 0},        {1000, 0},
                 {12223, 0}, {12224, 12272}, {16368, 16368}, {16369, 20464}};
    std::vector<char*> blocks;
    for (const Case& c : cases)
    {
        char* p = static_cast<char*>(ImplHeapAlloc(c.request));
        ASSERT_NE(p, nullptr);
        const ULONG usable = ImplHeapUsableSize(p);
        if (c.systemUsable)
            EXPECT_EQ(usable, c.systemUsable) << c.request;
        else
            EXPECT_EQ(usable, HeapPools::BlockSizeOf(p) - HeapPools::kTagSize) << c.request;
        EXPECT_GE(usable, c.request);
        std::memset(p, 0xA5, usable);
        blocks.push_back(p);
    }
    EXPECT_TRUE(CheckProcessHeap().sound);
    for (char* p : blocks)
        ImplHeapFree(p);

    // Whatever serves LuMemAlloc in this build.
    EXPECT_EQ(LuMemUsableSize(nullptr), 0u);
    for (ULONG n : {0u, 1u, 100u, 5000u, 12224u, 70000u})
    {
        char* p = static_cast<char*>(LuMemAlloc(n, 0));
        ASSERT_NE(p, nullptr);
        const ULONG usable = LuMemUsableSize(p);
        EXPECT_GE(usable, n);
        std::memset(p, 0x5A, usable);
        LuMemFree(p);
    }
}

TEST(Heap, BlocksOfTheirOwnOnAReleasedBlocksPagesLookAsOnFreshOnes)
{
    // A released block of its own may serve a later, shorter one: that block still reports the
    // usable size of its own request, and its header is its own.
    struct Case
    {
        ULONG released, request, usable;
    } const cases[] = {
        {73712, 40000, 40944}, {73712, 73000, 73712}, {200000, 110000, 110576}, {20000, 12224, 12272}};
    for (const Case& c : cases)
    {
        char* before = static_cast<char*>(ImplHeapAlloc(c.released));
        ASSERT_NE(before, nullptr);
        std::memset(before, 0xA5, ImplHeapUsableSize(before));
        ImplHeapFree(before);
        char* p = static_cast<char*>(ImplHeapAlloc(c.request));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(ImplIsSystemBlock(p)) << c.request;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(ImplHeapUsableSize(p), c.usable) << c.released << " " << c.request;
        std::memset(p, 0x5A, ImplHeapUsableSize(p));
        ImplHeapFree(p);
    }
    EXPECT_TRUE(CheckProcessHeap().sound);
}

#ifdef LU_SANITIZED
TEST(Heap, SanitizerSeesAReleasedBlockUsed)
{
    // In sanitizer builds the sanitizer's allocator serves LuMemAlloc: no kept memory of the
    // heap or of the system hides a use after release, of a small block or a large one.
    for (ULONG n : {100u, 70000u})
    {
        EXPECT_DEATH(
            {
                auto* p = static_cast<volatile char*>(LuMemAlloc(n, 0));
                p[0] = 1;
                LuMemFree(const_cast<char*>(p));
                p[n / 2] = 2;
            },
            "heap-use-after-free");
    }
}
#endif

TEST(Heap, SizesThatCannotBeServedGiveNull)
{
    EXPECT_EQ(ImplHeapAlloc(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(ImplHeapAlloc(0xFFFFFFF0u), nullptr);
}

TEST(Heap, LuMemAllocServesEveryBuild)
{
    void* zero = LuMemAlloc(0, 0);
    ASSERT_NE(zero, nullptr);
    void* big = LuMemAlloc(50000, LU_MEM_NOHANDLER);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, 50000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big) % 16, 0u);
    LuMemFree(zero);
    LuMemFree(big);
    LuMemFree(nullptr);
}

TEST_F(NewHandler, IsStoredAndReturned)
{
    EXPECT_EQ(set_new_handler(&CountingHandler), nullptr);
    EXPECT_EQ(get_new_handler(), &CountingHandler);
    EXPECT_EQ(set_new_handler(&GivingUpHandler), &CountingHandler);
    EXPECT_EQ(get_new_handler(), &GivingUpHandler);
}

// The heap's own memory comes from the stand-in, whose shortage the tests can provoke; in the
// sanitizer build LuMemAlloc is served by the sanitizer instead.
#ifndef LU_SANITIZED
namespace
{
char* volatile g_kept = nullptr;

// Keeps a result in a volatile, so that the compiler cannot drop the allocation.
char* Keep(char* p)
{
    g_kept = p;
    return p;
}
} // namespace

TEST_F(NewHandler, IsCalledUntilTheRetrySucceeds)
{
    set_new_handler(&CountingHandler);
    os2::testing::FailNextAllocations(3);
    void* p = LuMemAlloc(20000, 0);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(g_handlerCalls, 3);
    LuMemFree(p);
}

TEST_F(NewHandler, NoHandlerFlagOrNoHandlerGivesNull)
{
    set_new_handler(&CountingHandler);
    os2::testing::FailNextAllocations(1);
    EXPECT_EQ(LuMemAlloc(20000, LU_MEM_NOHANDLER), nullptr);
    EXPECT_EQ(g_handlerCalls, 0);

    set_new_handler(nullptr);
    os2::testing::FailNextAllocations(1);
    EXPECT_EQ(LuMemAlloc(20000, 0), nullptr);

    set_new_handler(&GivingUpHandler);
    os2::testing::FailNextAllocations(5);
    EXPECT_EQ(LuMemAlloc(20000, 0), nullptr);
    EXPECT_EQ(g_handlerCalls, 1);
}

TEST_F(NewHandler, IsCalledOnceWhenAPoolBlockFindsNoNewPool)
{
    // Two of these blocks fill a pool: once one took a new pool and the next its rest, the one
    // after needs a new pool again, which the system refuses once. operator new takes a pool
    // block without the heap's own frame; refused, it goes to the handler before trying again.
    constexpr ULONG kRequest = 12000;
    std::vector<char*> held;
    held.reserve(1000);
    for (bool grew = false; !grew;)
    {
        ASSERT_LT(held.size(), 999u);
        const ULONG pools = ImplGetHeapPools().PoolCount();
        held.push_back(Keep(new char[kRequest]));
        grew = ImplGetHeapPools().PoolCount() > pools;
    }
    held.push_back(Keep(new char[kRequest]));
    set_new_handler(&CountingHandler);
    os2::testing::FailNextAllocations(1);
    char* p = Keep(new char[kRequest]);
    EXPECT_EQ(g_handlerCalls, 1);
    EXPECT_FALSE(ImplIsSystemBlock(p));
    delete[] p;
    for (char* q : held)
        delete[] q;
}

TEST_F(NewHandler, OperatorNewThrowsOnlyInItsThrowingForms)
{
    os2::testing::FailNextAllocations(1);
    EXPECT_EQ(Keep(new (std::nothrow) char[20000]), nullptr);
    os2::testing::FailNextAllocations(1);
    EXPECT_THROW(Keep(new char[20000]), std::bad_alloc);
    set_new_handler(&CountingHandler);
    os2::testing::FailNextAllocations(1);
    char* p = Keep(new char[20000]);
    EXPECT_EQ(g_handlerCalls, 1);
    EXPECT_TRUE(ImplIsSystemBlock(p));
    delete[] p;
}
#endif

namespace
{
// Random mixed lifetimes: each block is filled with a pattern of its own and checked before it
// is freed, so that overlapping blocks or a corrupted tag show.
struct Live
{
    unsigned char* p;
    ULONG size;
    unsigned char fill;
};

bool Intact(const Live& b)
{
    for (ULONG i = 0; i < b.size; ++i)
        if (b.p[i] != b.fill)
            return false;
    return true;
}

ULONG RandomSize(std::mt19937& rng)
{
    // Mostly small, sometimes up to 20000 (past the threshold).
    const ULONG kind = rng() % 16;
    if (kind < 10)
        return rng() % 65;
    if (kind < 14)
        return rng() % 1025;
    return rng() % 20001;
}

ULONG Churn(std::mt19937& rng, std::vector<Live>& live, int steps)
{
    ULONG damaged = 0;
    for (int step = 0; step < steps; ++step)
    {
        if (!live.empty() && (rng() % 100 < 48 || live.size() > 3000))
        {
            const std::size_t i = rng() % live.size();
            damaged += !Intact(live[i]);
            ImplHeapFree(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
        else
        {
            const ULONG size = RandomSize(rng);
            auto* p = static_cast<unsigned char*>(ImplHeapAlloc(size));
            if (!p)
                return damaged + 1000000;
            const auto fill = static_cast<unsigned char>(rng());
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        }
    }
    return damaged;
}
} // namespace

TEST(HeapStress, MixedLifetimesOnOneThread)
{
    std::mt19937 rng(12345);
    std::vector<Live> live;
    live.reserve(4000);
    EXPECT_EQ(Churn(rng, live, 200000), 0u);
    EXPECT_TRUE(CheckProcessHeap().sound);
    for (const Live& b : live)
    {
        EXPECT_TRUE(Intact(b));
        ImplHeapFree(b.p);
    }
    EXPECT_TRUE(CheckProcessHeap().sound);
}

TEST(HeapStress, ThreadsShareTheHeapWithThreadSafetyOn)
{
    EnableMultiThread(TRUE);
    constexpr int kThreads = 6;
    std::mutex handOver;
    std::vector<Live> shared; // blocks allocated on one thread and freed on another
    std::vector<ULONG> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 rng(1000 + t);
                std::vector<Live> live;
                for (int round = 0; round < 40; ++round)
                {
                    damaged[t] += Churn(rng, live, 1500);
                    std::lock_guard lock(handOver);
                    for (int i = 0; i < 20 && !live.empty(); ++i)
                    {
                        shared.push_back(live.back());
                        live.pop_back();
                    }
                    for (int i = 0; i < 20 && !shared.empty(); ++i)
                    {
                        live.push_back(shared.back());
                        shared.pop_back();
                    }
                }
                for (const Live& b : live)
                {
                    damaged[t] += !Intact(b);
                    ImplHeapFree(b.p);
                }
            });
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(damaged[t], 0u) << t;
    for (const Live& b : shared)
    {
        EXPECT_TRUE(Intact(b));
        ImplHeapFree(b.p);
    }
    EXPECT_TRUE(CheckProcessHeap().sound);
    EXPECT_EQ(ImplGetLockCount(0), 0);
    EnableMultiThread(FALSE);
}
