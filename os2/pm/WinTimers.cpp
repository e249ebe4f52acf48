/*
 * Keeps timers as records in a message queue, each with a start and a timeout, and makes up a
 * WM_TIMER from them only when the queue is read. Starting a timer adds or restarts a record and
 * wakes the queue; NextTimerDelayLocked then gives the time until one falls due, and
 * TakeDueTimerLocked produces the message. Functions ending in Locked expect the caller to hold
 * Pm().mutex, which WinStartTimer and WinStopTimer take themselves.
 */
#include "os2/pm/WinTimers.h"
#include "os2/desktop/WinError.h"

#include "os2/Clock.h"
#include "os2/DosThreads.h"
#include "os2/pm/PmState.h"

#include <algorithm>

namespace os2::pm
{
namespace
{
bool IsDue(const Timer& t, ULONG now)
{
    // The unsigned difference survives the wrap: start 0xFFFFFFF0 and now 0x10 give 32 elapsed
    // milliseconds.
    return static_cast<ULONG>(now - t.start) >= t.timeout;
}

Queue* TimerQueueLocked(HWND hwnd)
{
    // A window's timer belongs to the window's queue, whichever thread asks; without a window the
    // caller's queue is used.
    if (hwnd)
    {
        Window* w = FindWindowLocked(hwnd);
        return w ? w->queue : nullptr;
    }
    return QueueOfThreadLocked(os2::CurrentThreadId());
}
} // namespace

bool TakeDueTimerLocked(Queue* q, HWND filter, ULONG first, ULONG last, bool remove, QMSG& out)
{
    if (q->timers.empty())
        return false;
    // 0,0 accepts every message. With first above last the range is turned inside out: what lies
    // strictly between them is refused.
    if (!(first == 0 && last == 0) &&
        !(first <= last ? (WM_TIMER >= first && WM_TIMER <= last) : (WM_TIMER <= last || WM_TIMER >= first)))
        return false;
    const ULONG now = ReadClock().msCount;
    Timer* best = nullptr;
    ULONG bestLate = 0;
    for (Timer& t : q->timers)
    {
        if (!IsDue(t, now))
            continue;
        // A window filter also accepts descendants, but never window-less timers.
        if (filter && !(t.hwnd && (t.hwnd == filter || IsDescendantLocked(t.hwnd, filter))))
            continue;
        const ULONG late = static_cast<ULONG>(now - t.start) - t.timeout;
        // The most overdue timer wins, so a short one cannot starve the others; on a tie the
        // earlier record stays.
        if (!best || late > bestLate)
        {
            best = &t;
            bestLate = late;
        }
    }
    if (!best)
        return false;
    out = QMSG{best->hwnd, WM_TIMER, MPFROMSHORT(static_cast<USHORT>(best->id)), nullptr, now, q->lastPos, 0};
    // Restarting from now merges missed periods: a 100 ms timer read after 350 ms gives one
    // message and is next due at 450. A peek without removal leaves it due.
    if (remove)
        best->start = now;
    return true;
}

bool NextTimerDelayLocked(const Queue* q, ULONG& delayMs)
{
    if (q->timers.empty())
        return false;
    const ULONG now = ReadClock().msCount;
    ULONG best = 0xFFFFFFFFu;
    for (const Timer& t : q->timers)
    {
        const ULONG elapsed = now - t.start;
        // A timer already due makes the delay 0. No window filter is applied here.
        best = std::min(best, elapsed >= t.timeout ? 0 : t.timeout - elapsed);
    }
    delayMs = best;
    return true;
}

void DropWindowTimersLocked(HWND hwnd)
{
    for (auto& q : Pm().queues)
        q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                       [&](const Timer& t) { return t.hwnd == hwnd; }),
                        q->timers.end());
}

void ResetTimersLocked()
{
    for (auto& q : Pm().queues)
        q->timers.clear();
}
} // namespace os2::pm

using namespace os2::pm;

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = TimerQueueLocked(hwnd);
    // A missing window and a calling thread without a queue both end as PMERR_INVALID_HWND. The id
    // limits hold only for window timers.
    if (!q || (hwnd && (idTimer == 0 || idTimer > TID_USERMAX)))
    {
        os2::SetLastWinError(!q ? PMERR_INVALID_HWND : PMERR_INVALID_PARAMETERS);
        return 0;
    }
    const ULONG now = os2::ReadClock().msCount;
    dtTimeout = dtTimeout ? dtTimeout : 1; // the clock's resolution is one millisecond
    ULONG id = idTimer;
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer && idTimer != 0; });
    if (it != q->timers.end())
    {
        it->timeout = dtTimeout;
        it->start = now;
    }
    else
    {
        if (!hwnd)
        {
            // Window-less ids come from above the range programs use for window timers.
            do
            {
                // The counter runs from 0x8000 to 0xFFF0 and round again, skipping ids still
                // running; it stays within the 16 bits that mp1 carries.
                id = q->nextTimerId;
                q->nextTimerId = q->nextTimerId >= 0xFFF0 ? 0x8000 : q->nextTimerId + 1;
            } while (std::any_of(q->timers.begin(), q->timers.end(),
                                 [&](const Timer& t) { return !t.hwnd && t.id == id; }));
        }
        q->timers.push_back(Timer{hwnd, id, dtTimeout, now});
    }
    // Wakes a waiting reader, whose wait may now be too long for the new timeout.
    ++q->events;
    q->wake.notify_all();
    return id;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = TimerQueueLocked(hwnd);
    if (!q)
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
    // A timer that is not running gives FALSE without setting an error.
    if (it == q->timers.end())
        return FALSE;
    q->timers.erase(it);
    return TRUE;
}
