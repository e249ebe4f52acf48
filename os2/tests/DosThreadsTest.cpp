/*
 * Tests starting, ending and waiting for threads. The thread functions report through the atomic
 * globals, which the tests read after DosWaitThread has returned. A thread can be waited for once,
 * by its id or as any thread with id 0.
 */
#include "os2/DosThreads.h"
#include "os2/DosSystem.h"
#include "os2/Os2Errors.h"

#include <atomic>

#include <gtest/gtest.h>

namespace
{
std::atomic<int> g_sum{0};
std::atomic<TID> g_seen{0};

void Add(std::uintptr_t arg)
{
    g_seen = os2::CurrentThreadId();
    g_sum += static_cast<int>(*reinterpret_cast<int*>(arg));
}

// The store after DosExit would show in g_sum if the call ever came back.
void EndEarly(std::uintptr_t)
{
    DosExit(EXIT_THREAD, 0);
    g_sum = -1000;
}

std::atomic<bool> g_go{false};
// Keeps its thread alive until g_go is set, so a test can query a thread that is certainly
// running.
void WaitForGo(std::uintptr_t)
{
    while (!g_go)
        DosSleep(1);
}
} // namespace

TEST(DosThreads, CreateAndWait)
{
    // Requires the tests to run on the main thread, whose id is 1.
    EXPECT_EQ(os2::CurrentThreadId(), 1u);
    int five = 5;
    TID tid = 0;
    // The thread gets the address of a local, which stays valid because the wait below comes
    // before the end of the test.
    ASSERT_EQ(DosCreateThread(&tid, &Add, reinterpret_cast<std::uintptr_t>(&five), 0, 8192), NO_ERROR);
    EXPECT_GT(tid, 1u);
    TID wait = tid;
    ASSERT_EQ(DosWaitThread(&wait, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(g_seen.load(), tid);
    EXPECT_EQ(g_sum.load(), 5);
    // A successful wait uses the id up, and a thread cannot wait for itself either.
    EXPECT_EQ(DosWaitThread(&wait, DCWW_WAIT), ERROR_INVALID_THREADID);
    TID self = 1;
    EXPECT_EQ(DosWaitThread(&self, DCWW_WAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosCreateThread(&tid, &Add, 0, CREATE_SUSPENDED, 8192), ERROR_INVALID_PARAMETER);
}

TEST(DosThreads, ExitThreadAndWaitForAny)
{
    g_sum = 0;
    TID a = 0, b = 0;
    ASSERT_EQ(DosCreateThread(&a, &EndEarly, 0, 0, 0), NO_ERROR);
    ASSERT_EQ(DosCreateThread(&b, &WaitForGo, 0, STACK_COMMITTED, 65536), NO_ERROR);
    TID any = 0;
    ASSERT_EQ(DosWaitThread(&any, DCWW_WAIT), NO_ERROR);
    // The other thread is held by g_go, so the one that ended early is the only possible answer.
    EXPECT_EQ(any, a);
    EXPECT_EQ(g_sum.load(), 0);
    TID stillRunning = b;
    EXPECT_EQ(DosWaitThread(&stillRunning, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    g_go = true;
    ASSERT_EQ(DosWaitThread(&stillRunning, DCWW_WAIT), NO_ERROR);
    any = 0;
    // Both threads have been waited for, so there is none left for id 0 to match.
    EXPECT_EQ(DosWaitThread(&any, DCWW_NOWAIT), ERROR_INVALID_THREADID);
}
