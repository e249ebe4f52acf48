/*
 * Tests the mutex semaphore calls: ownership and its count, waiting and time-outs, names, handles
 * and the size limit of the table. A semaphore belongs to a thread, so the tests that need a
 * stranger start a std::thread and join it before they look at its results. The table of
 * semaphores is shared by the whole process, which is why the tests close what they create: a
 * closed handle must stay invalid even after its slot is used again.
 */
#include "os2/DosSemaphores.h"
#include "os2/DosThreads.h"
#include "os2/Os2Errors.h"
#include "os2/testing/Os2Testing.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Who holds a semaphore and how many requests are still to be released; all three are 0 when
// nobody does.
struct Owner
{
    PID pid;
    TID tid;
    ULONG count;
};

// Reads the owner through DosQueryMutexSem. The zeroed start value means a failed query reads as
// unowned, besides failing the test.
Owner Query(HMTX h)
{
    Owner o{};
    EXPECT_EQ(DosQueryMutexSem(h, &o.pid, &o.tid, &o.count), NO_ERROR);
    return o;
}
} // namespace

TEST(DosMutexSem, OwnerRequestsAreCountedAndReleasedOneByOne)
{
    HMTX h = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &h, 0, FALSE), NO_ERROR);
    EXPECT_EQ(Query(h).tid, 0u);
    EXPECT_EQ(DosRequestMutexSem(h, SEM_INDEFINITE_WAIT), NO_ERROR);
    // The owner never waits for itself: a second request succeeds at once and raises the count to
    // 2, so two releases are due.
    EXPECT_EQ(DosRequestMutexSem(h, SEM_IMMEDIATE_RETURN), NO_ERROR);
    Owner o = Query(h);
    EXPECT_EQ(o.tid, os2::CurrentThreadId());
    EXPECT_EQ(o.pid, os2::CurrentProcessId());
    EXPECT_EQ(o.count, 2u);
    // An owned semaphore cannot be closed, even by its owner, and the refused close leaves the
    // handle usable for the releases below.
    EXPECT_EQ(DosCloseMutexSem(h), ERROR_SEM_BUSY);
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    EXPECT_EQ(Query(h).count, 1u);
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    o = Query(h);
    EXPECT_EQ(o.tid, 0u);
    EXPECT_EQ(o.pid, 0u);
    EXPECT_EQ(o.count, 0u);
    // The third release has no request to match it. The semaphore is free by now, so the caller is
    // no longer its owner.
    EXPECT_EQ(DosReleaseMutexSem(h), ERROR_NOT_OWNER);
    EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
    EXPECT_EQ(DosRequestMutexSem(h, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseMutexSem(h), ERROR_INVALID_HANDLE);
}

TEST(DosMutexSem, CreatedOwnedBelongsToTheCreator)
{
    HMTX h = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &h, 0, TRUE), NO_ERROR);
    EXPECT_EQ(Query(h).count, 1u);
    EXPECT_EQ(Query(h).tid, os2::CurrentThreadId());
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
}

TEST(DosMutexSem, OtherThreadsWaitTimeOutAndCannotRelease)
{
    HMTX h = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &h, 0, TRUE), NO_ERROR);
    APIRET release = 0, immediate = 0, timed = 0;
    // Joined at once, so the three results are complete before they are read. This thread owns h
    // throughout, so the request with no wait and the one of 20 ms must both run out.
    std::thread(
        [&]
        {
            release = DosReleaseMutexSem(h);
            immediate = DosRequestMutexSem(h, SEM_IMMEDIATE_RETURN);
            timed = DosRequestMutexSem(h, 20);
        })
        .join();
    EXPECT_EQ(release, ERROR_NOT_OWNER);
    // Pins the number behind the name as well.
    EXPECT_EQ(release, 288u);
    EXPECT_EQ(immediate, ERROR_TIMEOUT);
    EXPECT_EQ(timed, ERROR_TIMEOUT);

    std::atomic<bool> got{false};
    std::thread waiter(
        [&]
        {
            if (DosRequestMutexSem(h, SEM_INDEFINITE_WAIT) == NO_ERROR)
            {
                got = true;
                // Without this release the close at the end would find the semaphore owned by the
                // waiter and return ERROR_SEM_BUSY.
                DosReleaseMutexSem(h);
            }
        });
    // Gives the waiter time to fall asleep on h. The check after it does not depend on the timing:
    // while this thread owns h, the waiter cannot set got, started or not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got);
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
}

// Several threads asleep on one owner: each release hands over to the next, and the owner is
// still reported as itself while they wait.
TEST(DosMutexSem, EveryWaiterGetsItsTurn)
{
    HMTX h = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &h, 0, TRUE), NO_ERROR);
    const TID self = Query(h).tid;
    // Starts from an error code, so a thread that never stored its result cannot pass for a
    // success.
    std::vector<APIRET> results(3, ERROR_INVALID_PARAMETER);
    std::vector<std::thread> waiters;
    for (APIRET& result : results)
        waiters.emplace_back(
            [&]
            {
                // The limit turns a lost handover into ERROR_TIMEOUT in the results; an endless
                // wait would hang the joins instead.
                result = DosRequestMutexSem(h, 5000);
                if (result != NO_ERROR)
                    return;
                // Holds the semaphore for a moment, so that the remaining waiters really have to
                // wait for this one's release.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                DosReleaseMutexSem(h);
            });
    // Lets the three threads go to sleep first; the query must then still name this thread with a
    // count of 1, as waiting requests do not add to the owner's count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Owner o = Query(h);
    EXPECT_EQ(o.tid, self);
    EXPECT_EQ(o.count, 1u);
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(results, std::vector<APIRET>(3, NO_ERROR));
    EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
}

TEST(DosMutexSem, ExcludesConcurrentOwners)
{
    HMTX h = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &h, 0, FALSE), NO_ERROR);
    // Plain variables, guarded by the semaphore alone. Two threads inside at once could push worst
    // to 2 or lose an addition, and total would miss 4 * 2000 = 8000.
    int inside = 0, worst = 0;
    long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    DosRequestMutexSem(h, SEM_INDEFINITE_WAIT);
                    // The nested request makes the count 2. The first release below only lowers it
                    // to 1, so exclusion has to last until the second one.
                    DosRequestMutexSem(h, SEM_INDEFINITE_WAIT);
                    worst = std::max(worst, ++inside);
                    ++total;
                    --inside;
                    DosReleaseMutexSem(h);
                    DosReleaseMutexSem(h);
                }
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(worst, 1);
    EXPECT_EQ(total, 8000);
    EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
}

TEST(DosMutexSem, NamedRegistry)
{
    HMTX a = 0, b = 0, c = 0;
    ASSERT_EQ(DosCreateMutexSem("\\SEM32\\Test\\Registry", &a, 0, FALSE), NO_ERROR);
    // Names compare without regard to case, and the open below shows that slashes count as
    // backslashes.
    EXPECT_EQ(DosCreateMutexSem("\\sem32\\test\\REGISTRY", &b, 0, FALSE), ERROR_DUPLICATE_NAME);
    ASSERT_EQ(DosOpenMutexSem("/SEM32/TEST/registry", &b), NO_ERROR);
    EXPECT_EQ(b, a);
    // Without a name the open goes by the handle passed in: 0 names no semaphore and fails, while
    // the handle of a live one adds an open to it.
    ASSERT_EQ(DosOpenMutexSem(nullptr, &c), ERROR_INVALID_NAME);
    c = a;
    ASSERT_EQ(DosOpenMutexSem(nullptr, &c), NO_ERROR);
    // Three opens: the name stays until the last close.
    EXPECT_EQ(DosCloseMutexSem(a), NO_ERROR);
    // Two of the three opens are gone after this. The name is still found, and that open is paired
    // with its own close before the last one.
    EXPECT_EQ(DosCloseMutexSem(a), NO_ERROR);
    HMTX again = 0;
    EXPECT_EQ(DosOpenMutexSem("\\SEM32\\TEST\\REGISTRY", &again), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(again), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(a), NO_ERROR);
    again = 0;
    EXPECT_EQ(DosOpenMutexSem("\\SEM32\\TEST\\REGISTRY", &again), ERROR_SEM_NOT_FOUND);
    // The freed slot is reused under a new handle; the old one stays invalid.
    HMTX d = 0;
    ASSERT_EQ(DosCreateMutexSem("\\SEM32\\Test\\Registry", &d, 0, FALSE), NO_ERROR);
    EXPECT_NE(d, a);
    EXPECT_EQ(DosRequestMutexSem(a, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseMutexSem(d), NO_ERROR);
}

TEST(DosMutexSem, BadArguments)
{
    HMTX h = 0;
    EXPECT_EQ(DosCreateMutexSem("\\PIPE\\x", &h, 0, FALSE), ERROR_INVALID_NAME);
    EXPECT_EQ(DosCreateMutexSem("\\SEM32\\", &h, 0, FALSE), ERROR_INVALID_NAME);
    EXPECT_EQ(DosCreateMutexSem(std::string(300, 'x').insert(0, "\\SEM32\\").c_str(), &h, 0, FALSE),
              ERROR_INVALID_NAME);
    EXPECT_EQ(DosCreateMutexSem(nullptr, &h, 0x10, FALSE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCreateMutexSem(nullptr, nullptr, 0, FALSE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosRequestMutexSem(0, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosReleaseMutexSem(12345), ERROR_INVALID_HANDLE);
    PID pid;
    TID tid;
    ULONG count;
    EXPECT_EQ(DosQueryMutexSem(99, &pid, &tid, &count), ERROR_INVALID_HANDLE);
}

TEST(DosMutexSem, ATimeOutRunsOnTheVirtualClock)
{
    os2::testing::ResetGuard reset;
    HMTX h = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &h, 0, TRUE), NO_ERROR);
    // Puts the virtual clock at a known start, so the time that the wait adds can be read off
    // exactly.
    os2::testing::SetMsCount(5000);
    APIRET timed = 0;
    const auto start = std::chrono::steady_clock::now();
    // Runs on another thread because the owner's own request would succeed at once. The wait is an
    // hour of virtual time and must end within five real seconds.
    std::thread([&] { timed = DosRequestMutexSem(h, 3600000); }).join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(timed, ERROR_TIMEOUT);
    ULONG ms = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
    EXPECT_EQ(ms, 5000u + 3600000u); // the hour passed on the virtual clock only
    EXPECT_EQ(DosReleaseMutexSem(h), NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(h), NO_ERROR);
}

TEST(DosMutexSem, TheTableGrowsToItsLimitAndStaleHandlesAreRefused)
{
    std::vector<HMTX> made;
    HMTX h = 0;
    APIRET rc;
    // Fills the table until it refuses; rc keeps the code that ended the loop.
    while ((rc = DosCreateMutexSem(nullptr, &h, 0, FALSE)) == NO_ERROR)
        made.push_back(h);
    EXPECT_EQ(rc, ERROR_TOO_MANY_SEMAPHORES);
    EXPECT_GE(made.size(), 4000u); // what other tests of the process hold aside
    EXPECT_LE(made.size(), 4096u);
    // Every handle must still work after the table has grown, the early ones included.
    for (HMTX m : made)
    {
        ASSERT_EQ(DosRequestMutexSem(m, SEM_IMMEDIATE_RETURN), NO_ERROR);
        ASSERT_EQ(DosReleaseMutexSem(m), NO_ERROR);
    }
    // A slot freed and made again answers only to its new handle.
    const HMTX stale = made[made.size() / 2];
    ASSERT_EQ(DosCloseMutexSem(stale), NO_ERROR);
    HMTX again = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &again, 0, FALSE), NO_ERROR);
    EXPECT_NE(again, stale);
    // The table was full, so the new semaphore can only take the slot just freed. The low 16 bits
    // are equal and the handles differ, so the difference lies in the upper bits, and that is what
    // exposes the stale one.
    EXPECT_EQ(again & 0xFFFF, stale & 0xFFFF);
    EXPECT_EQ(DosRequestMutexSem(stale, SEM_IMMEDIATE_RETURN), ERROR_INVALID_HANDLE);
    // Puts the live handle in place of the stale one, so the loop below closes all of them and
    // leaves room for later tests in this process.
    made[made.size() / 2] = again;
    for (HMTX m : made)
        EXPECT_EQ(DosCloseMutexSem(m), NO_ERROR);
}
