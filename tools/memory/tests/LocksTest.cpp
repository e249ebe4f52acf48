/*
 * Exercises the counted locks and the switch that backs them with mutex semaphores: plain counting
 * first, then semaphore names, recursion, ownership across threads and shutdown. Counts,
 * semaphores and the switch belong to the whole process, so the fixture calls DeInitTools around
 * its tests to keep one from changing the next. Query looks at a semaphore directly, so the
 * expectations do not rest on the lock code's own view. The last test covers the application data
 * slots, whose first entry DeInitTools also clears.
 */
#include "tools/memory/Locks.h"

#include "os2/DosSemaphores.h"
#include "os2/DosThreads.h"
#include "os2/Os2Errors.h"
#include "os2/testing/Os2Testing.h"
#include "tools/memory/AppData.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
struct SemState
{
    TID owner;
    ULONG count;
};

// EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a value. After a
// failed query the caller goes on with s, which starts as zeros.
SemState Query(HMTX h)
{
    PID pid;
    SemState s{};
    EXPECT_EQ(DosQueryMutexSem(h, &pid, &s.owner, &s.count), NO_ERROR);
    return s;
}

// Every test starts and ends with the locks as a fresh process has them.
class Locks : public ::testing::Test
{
protected:
    void SetUp() override { DeInitTools(); }
    void TearDown() override { DeInitTools(); }
    os2::testing::ResetGuard m_reset;
};
} // namespace

TEST_F(Locks, CountWithoutThreadSafety)
{
    EXPECT_FALSE(IsMultiThreadEnabled());
    LockLU(1);
    LockLU(1);
    EXPECT_EQ(ImplGetLockCount(1), 2);
    EXPECT_EQ(ImplGetLockSemaphore(1), 0u);
    UnlockLU(1);
    UnlockLU(1);
    EXPECT_EQ(ImplGetLockCount(1), 0);
    LockLU(2);
    // Neither locking index 2 nor unlocking index -1 may touch the count of lock 1, which the
    // pairs above brought back to 0.
    UnlockLU(-1);
    EXPECT_EQ(ImplGetLockCount(1), 0);
}

TEST_F(Locks, SwitchIsCounted)
{
    EnableMultiThread(TRUE);
    EnableMultiThread(TRUE);
    EnableMultiThread(FALSE);
    EXPECT_TRUE(IsMultiThreadEnabled());
    const HMTX sem = ImplGetLockSemaphore(0);
    EXPECT_NE(sem, 0u);
    EnableMultiThread(FALSE);
    EXPECT_FALSE(IsMultiThreadEnabled());
    // One switch-off too many must be ignored. If it took the count to -1, the next TRUE would
    // only reach 0 and leave thread safety off.
    EnableMultiThread(FALSE);
    EXPECT_FALSE(IsMultiThreadEnabled());
    EnableMultiThread(TRUE);
    EXPECT_TRUE(IsMultiThreadEnabled());
    // The same handle comes back, so switching off keeps the semaphore for the next switch-on.
    EXPECT_EQ(ImplGetLockSemaphore(0), sem);
    EnableMultiThread(FALSE);
}

TEST_F(Locks, SemaphoresAreNamedFromTheMillisecondCount)
{
    os2::testing::SetMsCount(1234);
    EnableMultiThread(TRUE);
    HMTX h0 = 0, h1 = 0;
    // The expected names hold the digits backwards: 1234 gives 4321 for lock 0, and 5321 for lock
    // 1 is 1235 read the same way.
    ASSERT_EQ(DosOpenMutexSem("\\SEM32\\LumoraSems\\4321", &h0), NO_ERROR);
    ASSERT_EQ(DosOpenMutexSem("\\SEM32\\LumoraSems\\5321", &h1), NO_ERROR);
    EXPECT_EQ(h0, ImplGetLockSemaphore(0));
    EXPECT_EQ(h1, ImplGetLockSemaphore(1));
    DosCloseMutexSem(h0);
    DosCloseMutexSem(h1);
}

TEST_F(Locks, NameAlreadyTakenStillGivesASemaphore)
{
    // 77 reads the same in both directions, so the name created here is the one lock 0 would try
    // first.
    os2::testing::SetMsCount(77);
    HMTX squatter = 0;
    ASSERT_EQ(DosCreateMutexSem("\\SEM32\\LumoraSems\\77", &squatter, 0, FALSE), NO_ERROR);
    EnableMultiThread(TRUE);
    const HMTX sem = ImplGetLockSemaphore(0);
    ASSERT_NE(sem, 0u);
    EXPECT_NE(sem, squatter);
    LockLU(0);
    EXPECT_EQ(Query(sem).owner, os2::CurrentThreadId());
    UnlockLU(0);
    EnableMultiThread(FALSE);
    DosCloseMutexSem(squatter);
}

TEST_F(Locks, RecursiveLockLeavesTheSemaphoreFree)
{
    EnableMultiThread(TRUE);
    const HMTX sem = ImplGetLockSemaphore(1);
    LockLU(1);
    LockLU(1);
    // Each LockLU also requests the semaphore, so it needs as many releases; one too few would
    // leave other threads shut out.
    EXPECT_EQ(Query(sem).owner, os2::CurrentThreadId());
    EXPECT_EQ(Query(sem).count, 2u);
    UnlockLU(1);
    UnlockLU(1);
    EXPECT_EQ(Query(sem).owner, 0u);
    EXPECT_EQ(Query(sem).count, 0u);
    EnableMultiThread(FALSE);
}

TEST_F(Locks, SwitchingOnWhileHoldingMakesTheSwitcherOwner)
{
    LockLU(1);
    LockLU(1);
    EnableMultiThread(TRUE);
    const HMTX sem = ImplGetLockSemaphore(1);
    EXPECT_EQ(Query(sem).owner, os2::CurrentThreadId());
    EXPECT_EQ(Query(sem).count, 2u);

    APIRET release = 0, request = 0;
    // A second thread is needed because a mutex semaphore lets its owner request it again. The
    // immediate return keeps the request from blocking while this thread waits in join.
    std::thread(
        [&]
        {
            release = DosReleaseMutexSem(sem);
            request = DosRequestMutexSem(sem, SEM_IMMEDIATE_RETURN);
        })
        .join();
    EXPECT_EQ(release, ERROR_NOT_OWNER);
    EXPECT_EQ(request, ERROR_TIMEOUT);

    // Switching off releases the semaphore; the count stays.
    EnableMultiThread(FALSE);
    EXPECT_EQ(Query(sem).owner, 0u);
    EXPECT_EQ(ImplGetLockCount(1), 2);
    UnlockLU(1);
    UnlockLU(1);
}

TEST_F(Locks, ExcludeOtherThreads)
{
    EnableMultiThread(TRUE);
    // Plain integers on purpose: lock 1 alone orders the threads. A second thread inside would
    // raise worst to 2, and lost increments would leave total below 4 * 3000 = 12000.
    int inside = 0, worst = 0, total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 3000; ++i)
                {
                    LockLU(1);
                    LockLU(1);
                    worst = std::max(worst, ++inside);
                    ++total;
                    --inside;
                    UnlockLU(1);
                    UnlockLU(1);
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(worst, 1);
    EXPECT_EQ(total, 12000);
    EXPECT_EQ(ImplGetLockCount(1), 0);
    EnableMultiThread(FALSE);
}

TEST_F(Locks, DeInitToolsClosesTheSemaphores)
{
    EnableMultiThread(TRUE);
    // Stays held on purpose: with a semaphore behind it, a held lock does not stop the process at
    // shutdown, unlike in LocksDeathTest.
    LockLU(1);
    const HMTX sem = ImplGetLockSemaphore(1);
    DeInitTools();
    EXPECT_FALSE(IsMultiThreadEnabled());
    EXPECT_EQ(ImplGetLockSemaphore(1), 0u);
    EXPECT_EQ(DosRequestMutexSem(sem, 0), ERROR_INVALID_HANDLE);
    UnlockLU(1);
}

TEST(LocksDeathTest, LockHeldAtShutdownWithoutSemaphoreStopsTheProcess)
{
    // This style runs the statement in a newly executed copy of the test program, which does not
    // depend on threads started by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            DeInitTools();
            LockLU(1);
            DeInitTools();
        },
        "lock 1 is still held");
}

TEST(AppData, SlotsAndTheInternationalRecord)
{
    DeInitTools();
    void** first = GetAppData(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetAppData(30), first + 30);
    EXPECT_NE(GetAppData(LU_APPDATA_SLOTS - 1), nullptr);
    // Valid indexes end at LU_APPDATA_SLOTS - 1; the first one past them already gives null.
    EXPECT_EQ(GetAppData(LU_APPDATA_SLOTS), nullptr);
    EXPECT_EQ(GetAppData(0xFFFF), nullptr);

    EXPECT_EQ(*first, nullptr);
    // The record is created on first request and kept in slot 0, which was null just before; later
    // calls return the same one.
    IntlTableLists* lists = GetIntlTableLists();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->languageList, nullptr);
    EXPECT_EQ(lists->formatList, nullptr);
    EXPECT_EQ(GetIntlTableLists(), lists);
    EXPECT_EQ(*first, lists);
    DeInitTools();
    EXPECT_EQ(*first, nullptr);
}
