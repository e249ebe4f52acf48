/*
 * Starts threads and waits for their end through a process-wide table instead of pthread_join.
 * DosCreateThread enters a record before the thread runs, ThreadMain sets the thread's number and
 * calls the function, and the EndMark destructor sets the record's ended flag and wakes the
 * waiters. DosWaitThread then removes the record, so an end is reported to one waiter. The table's
 * mutex guards the records; the numbers come from an atomic counter.
 */
#include "os2/DosThreads.h"

#include "os2/Os2Errors.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits.h>
#include <mutex>
#include <vector>

namespace
{
// Number 1 belongs to the process's first thread, so counting starts at 2.
std::atomic<TID> g_nextTid{2};
// The stand-in is linked at start-up, never loaded later, so the cheaper TLS model is safe.
__attribute__((tls_model("initial-exec"))) thread_local TID t_tid = 0;

struct ThreadRecord
{
    TID tid;
    bool ended;
};

struct ThreadTable
{
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<ThreadRecord> threads; // started by DosCreateThread and not yet waited for
};

ThreadTable& Table()
{
    static ThreadTable table;
    return table;
}

struct StartRecord
{
    TID tid;
    PFNTHREAD pfn;
    std::uintptr_t param;
};

// Marks the thread as ended also when it leaves through DosExit(EXIT_THREAD), which unwinds.
struct EndMark
{
    TID tid;
    ~EndMark()
    {
        ThreadTable& table = Table();
        std::lock_guard lock(table.mutex);
        for (ThreadRecord& r : table.threads)
            if (r.tid == tid)
                r.ended = true;
        table.ended.notify_all();
    }
};

void* ThreadMain(void* arg)
{
    // The record is copied and freed before pfn runs, because DosExit(EXIT_THREAD) unwinds past
    // anything placed after the call.
    const StartRecord start = *static_cast<StartRecord*>(arg);
    delete static_cast<StartRecord*>(arg);
    t_tid = start.tid;
    EndMark mark{start.tid};
    start.pfn(start.param);
    return nullptr;
}
} // namespace

namespace os2
{
TID CurrentThreadId()
{
    // On Linux the first thread's id equals the process id; another thread without a number, one
    // not started here, draws the next one.
    if (t_tid == 0)
        t_tid = ::gettid() == ::getpid() ? 1 : g_nextTid.fetch_add(1);
    return t_tid;
}

PID CurrentProcessId()
{
    return static_cast<PID>(::getpid());
}
} // namespace os2

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, std::uintptr_t param, ULONG flag, ULONG cbStack)
{
    if (!ptid || !pfn || (flag & ~STACK_COMMITTED) != 0)
        return ERROR_INVALID_PARAMETER;
    auto* start = new StartRecord{g_nextTid.fetch_add(1), pfn, param};
    ThreadTable& table = Table();
    {
        // The record must be in the table before pthread_create: a thread that ends at once would
        // otherwise find nothing to mark, and its waiter would block for good.
        std::lock_guard lock(table.mutex);
        table.threads.push_back({start->tid, false});
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    const std::size_t stack = std::max<std::size_t>(cbStack, 256 * 1024);
    pthread_attr_setstacksize(&attr, std::max<std::size_t>(stack, PTHREAD_STACK_MIN));
    pthread_t thread;
    // Once the thread runs it frees start, so the number is read beforehand.
    const TID tid = start->tid;
    const int rc = pthread_create(&thread, &attr, &ThreadMain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0)
    {
        delete start;
        std::lock_guard lock(table.mutex);
        std::erase_if(table.threads, [&](const ThreadRecord& r) { return r.tid == tid; });
        return ERROR_MAX_THRDS_REACHED;
    }
    *ptid = tid;
    return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option)
{
    if (!ptid || option > DCWW_NOWAIT)
        return ERROR_INVALID_PARAMETER;
    const TID wanted = *ptid;
    const TID self = os2::CurrentThreadId();
    if (wanted == self)
        return ERROR_INVALID_THREADID;
    auto matches = [&](const ThreadRecord& r) { return wanted == 0 ? r.tid != self : r.tid == wanted; };
    ThreadTable& table = Table();
    std::unique_lock lock(table.mutex);
    for (;;)
    {
        auto& threads = table.threads;
        auto known = std::find_if(threads.begin(), threads.end(), matches);
        // Checked again after each wake-up, since another waiter may have taken the record
        // meanwhile.
        if (known == threads.end())
            return ERROR_INVALID_THREADID;
        auto done = std::find_if(threads.begin(), threads.end(),
                                 [&](const ThreadRecord& r) { return r.ended && matches(r); });
        if (done != threads.end())
        {
            *ptid = done->tid;
            threads.erase(done);
            return NO_ERROR;
        }
        if (option == DCWW_NOWAIT)
            return ERROR_THREAD_NOT_TERMINATED;
        table.ended.wait(lock);
    }
}
