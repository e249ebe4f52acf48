/*
 * Runs the message queues: it fetches posted messages, input, timers and paints for the calling
 * thread, carries sends between threads, and sets up and tears down anchors and queues. One State
 * behind one mutex is shared by all threads; functions ending in Locked expect it held, and it is
 * released around window procedures and driver callbacks. WinGetMsg and WinPeekMsg serve waiting
 * sends first, then try RetrieveLocked, then wait or yield. Arrivals raise a queue's events
 * counter and notify its condition variable, which is how waiters notice them. A thread calls
 * WinInitialize, then WinCreateMsgQueue, before it can fetch messages.
 */
#include "os2/pm/WinQueue.h"

#include "os2/Clock.h"
#include "os2/DosThreads.h"
#include "os2/desktop/WinError.h"
#include "os2/pm/Display.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/PmServices.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace os2::pm
{
namespace
{
// Counts the sends from other threads being handled on this thread. It is a counter because a
// handler that sends out itself may serve another send while it waits. A send within one thread
// calls the procedure directly and does not count.
thread_local int t_inSend = 0;

ULONG NowMs()
{
    return ReadClock().msCount;
}

// Zero for both ends accepts every message. When first is above last the range wraps round: 10 to
// 5 accepts 0 to 5 and everything from 10 up.
bool RangeMatches(ULONG msg, ULONG first, ULONG last)
{
    if (first == 0 && last == 0)
        return true;
    if (first <= last)
        return msg >= first && msg <= last;
    return msg <= last || msg >= first;
}

// A filter covers the window and all its descendants. A message posted to the queue itself has no
// window, so it is found only without a filter.
bool WindowMatchesLocked(HWND hwnd, HWND filter)
{
    if (filter == 0)
        return true;
    return hwnd != 0 && (hwnd == filter || IsDescendantLocked(hwnd, filter));
}

// Takes the oldest match. The erase invalidates the iterator, so the loop must end right there.
bool TakeFrom(std::deque<QMSG>& list, HWND filter, ULONG first, ULONG last, bool remove, QMSG& out)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (RangeMatches(it->msg, first, last) && WindowMatchesLocked(it->hwnd, filter))
        {
            out = *it;
            if (remove)
                list.erase(it);
            return true;
        }
    return false;
}

// Paint messages are not stored but made up from the paintPending flags. The flag is not cleared
// here, so the same window is offered again until something else clears it.
bool TakePaintLocked(Queue* q, HWND filter, ULONG first, ULONG last, QMSG& out)
{
    if (!RangeMatches(WM_PAINT, first, last))
        return false;
    for (auto& w : Pm().windows)
        if (w && w->used && w->queue == q && w->paintPending && WindowMatchesLocked(w->self, filter) &&
            !(Pm().updateLocked &&
              (w->self == Pm().updateLocked || IsDescendantLocked(w->self, Pm().updateLocked))))
        {
            // A parent paints before its children, which draw over it.
            HWND target = w->self;
            // The walk goes all the way up and the last match wins, so the topmost waiting
            // ancestor in this queue and filter is the one painted.
            for (Window* p = FindWindowLocked(w->parent); p; p = FindWindowLocked(p->parent))
                if (p->queue == q && p->paintPending && WindowMatchesLocked(p->self, filter))
                    target = p->self;
            out = QMSG{target, WM_PAINT, nullptr, nullptr, NowMs(), q->lastPos, 0};
            return true;
        }
    return false;
}

// `activate`: a press taken from the input whose top-level window is to be activated first.
bool RetrieveLocked(Queue* q, HWND filter, ULONG first, ULONG last, bool remove, QMSG& out, HWND& activate)
{
    // Sources are tried in a fixed order: posted messages, input, due timers, paints. Painting
    // therefore waits until nothing else matches.
    activate = 0;
    BlinkCursorLocked(q);
    bool found = TakeFrom(q->posted, filter, first, last, remove, out);
    AddressKeysLocked(q);
    if (!found && TakeFrom(q->input, filter, first, last, remove, out))
    {
        found = true;
        // Only a removing call gets here, so a mere look at the input names no window to activate.
        if (remove)
            TakeInputLocked(out, activate);
    }
    found = found || TakeDueTimerLocked(q, filter, first, last, remove, out) ||
            TakePaintLocked(q, filter, first, last, out);
    // The time and position that WinQueryMsgTime and WinQueryMsgPos report move only when a
    // message is really taken.
    if (found && remove)
    {
        q->lastTime = out.time;
        q->lastPos = out.ptl;
    }
    return found;
}

// An anchor of 0 accepts whatever queue the thread has; any other must be the one the queue was
// created with.
Queue* CurrentQueueLocked(HAB hab)
{
    Queue* q = QueueOfThreadLocked(CurrentThreadId());
    return q && (hab == 0 || q->hab == hab) ? q : nullptr;
}

// The size limits posted messages only: with a size of 10 the eleventh waiting one is refused.
// Sent messages and input are not counted.
bool PostLocked(Queue* q, const QMSG& m, bool ignoreSize)
{
    if (!ignoreSize && q->posted.size() >= q->size)
        return false;
    q->posted.push_back(m);
    ++q->events;
    q->wake.notify_all();
    return true;
}

// Must be called with the lock held, and releases it while windows are destroyed. Afterwards q is
// freed and must not be used.
void DestroyQueueLocked(std::unique_lock<std::mutex>& lock, Queue* q)
{
    State& s = Pm();
    // Windows of the queue go first, each top-level one with its tree.
    for (;;)
    {
        HWND top = 0;
        // A window whose parent no longer exists counts as top-level too, so it is not left
        // behind. The search starts afresh each round because the slots may change while the lock
        // is released.
        for (auto& w : s.windows)
            if (w && w->used && w->queue == q && !w->destroying &&
                (w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT || !FindWindowLocked(w->parent)))
            {
                top = w->self;
                break;
            }
        if (!top)
            break;
        lock.unlock();
        WinDestroyWindow(top);
        lock.lock();
    }
    // Threads still waiting for an answer get a null result. They are notified under the lock
    // because the record lives on the sender's stack and may vanish as soon as the sender sees it
    // done.
    for (SentMessage* sm : q->sent)
    {
        sm->result = nullptr;
        sm->done = true;
        sm->wake->notify_all();
    }
    q->sent.clear();
    s.hooks.erase(
        std::remove_if(s.hooks.begin(), s.hooks.end(), [&](const Hook& h) { return h.hmq == q->hmq; }),
        s.hooks.end());
    // This frees the queue, so it comes after the hooks are removed, which still reads q->hmq.
    s.queues.erase(std::remove_if(s.queues.begin(), s.queues.end(),
                                  [&](const std::unique_ptr<Queue>& p) { return p.get() == q; }),
                   s.queues.end());
}

// Waits on the queue until `until` (or a wake-up); with a presenter in slices, showing the
// screen and taking X input between them. False when the time ran out.
bool WaitSliceLocked(std::unique_lock<std::mutex>& lock, Queue* q,
                     std::chrono::steady_clock::time_point until)
{
    if (!DisplayActive())
        return q->wake.wait_until(lock, until) == std::cv_status::no_timeout;
    // The lock is released while the display is polled, and a notification in that time would be
    // lost. Comparing the counter catches it.
    const ULONG before = q->events;
    for (;;)
    {
        lock.unlock();
        PollDisplay();
        lock.lock();
        if (q->events != before || !q->sent.empty())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return false;
        // Slices of at most 10 ms keep the display polled even if nothing wakes the queue.
        q->wake.wait_until(lock, std::min(until, now + std::chrono::milliseconds(10)));
    }
}

// Blocks until the queue may have something new. Returns false when the test driver decides
// that nothing can ever arrive.
bool WaitForWorkLocked(std::unique_lock<std::mutex>& lock, Queue* q)
{
    State& s = Pm();
    ULONG delay = 0;
    const bool hasTimer = NextTimerDelayLocked(q, delay);
    // Counted before the driver's step lets go of the lock: a post from another thread while
    // the step runs is then still seen as new.
    const ULONG before = q->events;
    if (s.driver.active)
    {
        // A step that did something returns at once, so that the caller looks at its queue again
        // before any time passes.
        if (s.driver.runStep)
        {
            // Copied under the lock, because the call is made without it and the State could
            // change meanwhile.
            auto step = s.driver.runStep;
            lock.unlock();
            const bool ran = step();
            lock.lock();
            if (ran)
                return true;
        }
        if (hasTimer && IsClockVirtual())
        {
            // Everything is idle: the virtual clock jumps to the next timer.
            lock.unlock();
            // At least 1 ms, so that a timer already due still moves the clock.
            AdvanceVirtualClock(std::max<ULONG>(delay, 1));
            lock.lock();
            return true;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.driver.graceMs);
        // Gives other threads the grace time to deliver something. The condition is checked again
        // on each wake-up, as a wake-up alone does not prove new work.
        while (q->events == before && q->sent.empty())
        {
            if (hasTimer && delay == 0)
                return true;
            if (!WaitSliceLocked(lock, q, deadline))
                break;
        }
        if (q->events != before || !q->sent.empty())
            return true;
        // The dump needs the lock, while the callback runs without it so that it may call back in.
        const std::string dump = DumpWindowTreeLocked();
        auto stuck = s.driver.stuck;
        lock.unlock();
        if (stuck)
            stuck(dump);
        lock.lock();
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // Without a driver, a timer bounds the wait: by its delay on the real clock, or by 2 ms on a
    // virtual one. With a display but no timer the long limit merely keeps the sliced polling
    // going.
    if (hasTimer)
        // The virtual clock moves from outside.
        WaitSliceLocked(lock, q,
                        now + std::chrono::milliseconds(IsClockVirtual() ? 2 : std::max<ULONG>(delay, 1)));
    else if (DisplayActive())
        WaitSliceLocked(lock, q, now + std::chrono::hours(24));
    else
        q->wake.wait(lock);
    // True also when the time simply ran out: the caller looks again and waits anew if there is
    // nothing.
    return true;
}
} // namespace

// False as well when the thread has no queue that fits the anchor.
bool WaitForQueueWork(HAB hab)
{
    std::unique_lock lock(Pm().mutex);
    Queue* q = CurrentQueueLocked(hab);
    return q && WaitForWorkLocked(lock, q);
}

State& Pm()
{
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static State* state = new State;
    return *state;
}

std::vector<std::unique_ptr<Window>>& WindowSlots()
{
    static std::vector<std::unique_ptr<Window>>& slots = Pm().windows;
    return slots;
}

HWND MakeHwnd(std::size_t slot, USHORT generation)
{
    // The top bit is always set, the generation fills the next 15 bits and the slot the low 16:
    // slot 5 with generation 2 gives 0x80020005. A reused slot with a new generation thus has a
    // new handle.
    return static_cast<HWND>(0x80000000u | (static_cast<ULONG>(generation & 0x7FFF) << 16) | (slot & 0xFFFF));
}

Queue* QueueOfThreadLocked(TID tid)
{
    for (auto& q : Pm().queues)
        if (q->tid == tid)
            return q.get();
    return nullptr;
}

Queue* FindQueueLocked(HMQ hmq)
{
    for (auto& q : Pm().queues)
        if (q->hmq == hmq)
            return q.get();
    return nullptr;
}

// A window is not its own descendant. The parent handle is compared before it is looked up, so the
// ancestor need not be a window that can be found.
bool IsDescendantLocked(HWND hwnd, HWND ancestor)
{
    for (Window* w = FindWindowLocked(hwnd); w; w = FindWindowLocked(w->parent))
        if (w->parent == ancestor)
            return true;
    return false;
}

// Callers release the lock first, since a procedure may call any function here that takes it. The
// spy sees the message before the procedure does.
MRESULT CallWindowProc(HWND hwnd, PFNWP proc, ULONG msg, MPARAM mp1, MPARAM mp2, bool sent)
{
    if (auto spy = Pm().driver.spy)
        spy(hwnd, msg, mp1, mp2, sent);
    return proc ? proc(hwnd, msg, mp1, mp2) : nullptr;
}

void NoteDefaultProc(HWND hwnd, ULONG msg)
{
    if (auto defaulted = Pm().driver.defaulted)
        defaulted(hwnd, msg);
}

void ServeSentMessages(Queue* q)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    // Kept apart because q may be freed during a handler; the handle can still be looked up
    // without touching it.
    const HMQ hmq = q->hmq;
    // A handler may destroy its own queue: it is looked up again after every call.
    while (FindQueueLocked(hmq) == q && !q->sent.empty())
    {
        SentMessage* sm = q->sent.front();
        // Taken off the list before the call, so that a nested round cannot serve it twice and the
        // destruction of the queue does not mark it done early.
        q->sent.pop_front();
        Window* w = FindWindowLocked(sm->hwnd);
        // A window that has gone has no procedure; its sender gets a null result instead of
        // waiting forever.
        PFNWP proc = w ? w->proc : nullptr;
        lock.unlock();
        MRESULT result = nullptr;
        if (proc)
        {
            ++t_inSend;
            result = CallWindowProc(sm->hwnd, proc, sm->msg, sm->mp1, sm->mp2, true);
            --t_inSend;
        }
        lock.lock();
        // The record is still there, even if the queue is not, because its sender does not return
        // before done is set.
        sm->result = result;
        sm->done = true;
        sm->wake->notify_all();
    }
}

// Raises the counter although nothing was delivered, so that waiters comparing it go and look
// again.
void WakeAllQueuesLocked()
{
    for (auto& q : Pm().queues)
    {
        ++q->events;
        q->wake.notify_all();
    }
}

bool PostToQueue(HMQ hmq, const QMSG& m, bool ignoreSize)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = FindQueueLocked(hmq);
    return q && PostLocked(q, m, ignoreSize);
}

BOOL InjectInput(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w || !w->queue)
        return FALSE;
    // Input goes in whatever the queue's size, and carries the last known position rather than a
    // new one.
    w->queue->input.push_back(QMSG{hwnd, msg, mp1, mp2, NowMs(), w->queue->lastPos, 0});
    ++w->queue->events;
    w->queue->wake.notify_all();
    return TRUE;
}

BOOL InjectChar(USHORT fs, USHORT ch, USHORT vk, UCHAR scan)
{
    return InjectKey(fs, 1, scan, ch, vk);
}

ULONG InjectShutdown()
{
    std::lock_guard lock(Pm().mutex);
    ULONG count = 0;
    for (auto& q : Pm().queues)
        if (!q->shutdownRefused)
        {
            // The size is ignored so that even a full queue gets its WM_QUIT. Queues that refused
            // shutdown for good are neither sent one nor counted.
            PostLocked(q.get(), QMSG{0, WM_QUIT, nullptr, nullptr, NowMs(), q->lastPos, 0}, true);
            ++count;
        }
    return count;
}

ULONG ShutdownCancelCount(HMQ hmq)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = FindQueueLocked(hmq);
    return q ? q->shutdownCancels : 0;
}
} // namespace os2::pm

using namespace os2::pm;

HAB WinInitialize(ULONG)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    const TID tid = os2::CurrentThreadId();
    // A second call on the same thread gets the same anchor back.
    for (const Anchor& a : s.anchors)
        if (a.tid == tid)
            return a.hab;
    const HAB hab = 0x40000000u | s.nextHandle++;
    s.anchors.push_back({hab, tid});
    // The first anchor brings the window manager up. Its hooks run without the lock so that they
    // may call in here.
    if (s.anchors.size() == 1)
    {
        lock.unlock();
        RunFirstAnchorHooks();
    }
    return hab;
}

BOOL WinTerminate(HAB hab)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    const TID tid = os2::CurrentThreadId();
    auto it = std::find_if(s.anchors.begin(), s.anchors.end(),
                           [&](const Anchor& a) { return a.hab == hab && a.tid == tid; });
    if (it == s.anchors.end())
        return FALSE;
    // The queue goes while the anchor is still listed, as window procedures run during its
    // destruction.
    if (Queue* q = QueueOfThreadLocked(tid))
        DestroyQueueLocked(lock, q);
    s.hooks.erase(std::remove_if(s.hooks.begin(), s.hooks.end(), [&](const Hook& h) { return h.hab == hab; }),
                  s.hooks.end());
    // Searched for again, because the lock was released while the queue went and other threads may
    // have changed the list.
    s.anchors.erase(
        std::find_if(s.anchors.begin(), s.anchors.end(), [&](const Anchor& a) { return a.hab == hab; }));
    if (s.anchors.empty())
    {
        // The last anchor takes the whole window manager back to its start. Slots keep their
        // generations, so that no handle from before becomes valid again.
        s.freeSlots.clear();
        // Counts down and stops before slot 2, so slots 0 to 2 are never freed: with 6 slots it
        // adds 5, 4 and 3. The Window objects themselves stay in place.
        for (std::size_t slot = s.windows.size(); slot-- > 3;)
        {
            if (s.windows[slot])
            {
                s.windows[slot]->used = false;
                s.windows[slot]->children.clear();
            }
            s.freeSlots.push_back(slot);
        }
        s.classes.clear();
        s.hooks.clear();
        s.desktopChildren.clear();
        s.desktopExposed.clear();
        s.objectChildren.clear();
        ResetInputLocked();
        s.updateLocked = 0;
        TouchGeometryLocked();
        ResetTimersLocked();
        lock.unlock();
        RunLastAnchorHooks();
    }
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg)
{
    State& s = Pm();
    std::lock_guard lock(s.mutex);
    const TID tid = os2::CurrentThreadId();
    if (!std::any_of(s.anchors.begin(), s.anchors.end(),
                     [&](const Anchor& a) { return a.hab == hab && a.tid == tid; }))
        return 0;
    // A thread has at most one queue, which QueueOfThreadLocked relies on.
    if (QueueOfThreadLocked(tid))
        return 0;
    auto q = std::make_unique<Queue>();
    q->hmq = 0x20000000u | s.nextHandle++;
    q->hab = hab;
    q->tid = tid;
    // Zero or a negative size means 10 messages.
    q->size = cmsg > 0 ? static_cast<ULONG>(cmsg) : 10;
    // Read before the move, which leaves q empty.
    const HMQ hmq = q->hmq;
    s.queues.push_back(std::move(q));
    return hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    Queue* q = FindQueueLocked(hmq);
    // Only the thread that owns the queue may destroy it.
    if (!q || q->tid != os2::CurrentThreadId())
        return FALSE;
    DestroyQueueLocked(lock, q);
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w || !w->queue)
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // A full queue also gives FALSE, but without an error code being set here.
    return PostLocked(w->queue, QMSG{hwnd, msg, mp1, mp2, NowMs(), w->queue->lastPos, 0}, false) ? TRUE
                                                                                                 : FALSE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = FindQueueLocked(hmq);
    if (!q)
    {
        os2::SetLastWinError(PMERR_INVALID_HMQ);
        return FALSE;
    }
    return PostLocked(q, QMSG{0, msg, mp1, mp2, NowMs(), q->lastPos, 0}, false) ? TRUE : FALSE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w || !w->queue)
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return nullptr;
    }
    Queue* target = w->queue;
    const TID tid = os2::CurrentThreadId();
    // Within one thread the procedure is called directly, ahead of everything queued.
    if (target->tid == tid)
    {
        PFNWP proc = w->proc;
        lock.unlock();
        return CallWindowProc(hwnd, proc, msg, mp1, mp2, true);
    }
    // Null for a thread without a queue, which may still send: it then waits on a condition
    // variable of its own.
    Queue* me = QueueOfThreadLocked(tid);
    std::condition_variable ownWake;
    SentMessage sm;
    sm.hwnd = hwnd;
    sm.msg = msg;
    sm.mp1 = mp1;
    sm.mp2 = mp2;
    sm.sender = me;
    // With a queue its own wake is used, so that the answer and any send arriving for this thread
    // both end the wait.
    sm.wake = me ? &me->wake : &ownWake;
    // The target holds a pointer into this stack frame, so the function may return only once the
    // message is done or off the list again.
    target->sent.push_back(&sm);
    ++target->events;
    target->wake.notify_all();
    const auto begin = std::chrono::steady_clock::now();
    while (!sm.done)
    {
        // A thread waiting for its answer still serves what is sent to its own windows, so that a
        // window that sends back does not deadlock.
        if (me && !me->sent.empty())
        {
            lock.unlock();
            ServeSentMessages(me);
            lock.lock();
            continue;
        }
        if (!s.driver.active)
        {
            sm.wake->wait(lock);
            continue;
        }
        // Under the test driver a send that its owner never takes up ends as stuck. Once taken
        // up it is waited for however long the handler runs: the record lives on this stack.
        sm.wake->wait_for(lock, std::chrono::milliseconds(50));
        if (sm.done)
            break;
        const auto waited = std::chrono::steady_clock::now() - begin;
        // The limit is ten times the grace time: a graceMs of 200 allows two seconds.
        if (waited <= std::chrono::milliseconds(10 * static_cast<ULONG>(s.driver.graceMs)))
            continue;
        // The target queue still exists while the message is not done: its destruction marks
        // every queued send done, and a send being handled is finished before that.
        Window* owning = FindWindowLocked(hwnd);
        Queue* owner = owning ? owning->queue : nullptr;
        auto queued = owner ? std::find(owner->sent.begin(), owner->sent.end(), &sm)
                            : std::deque<SentMessage*>::iterator{};
        // Still on the list means no one has begun to handle it. It is taken off before returning,
        // so that the target never touches the dead record. If it is not there, a handler is
        // running and the wait goes on.
        if (owner && queued != owner->sent.end())
        {
            owner->sent.erase(queued);
            const std::string dump = DumpWindowTreeLocked();
            auto stuck = s.driver.stuck;
            lock.unlock();
            if (stuck)
                stuck(dump);
            return nullptr;
        }
    }
    return sm.result;
}

BOOL WinInSendMsg(HAB)
{
    return t_inSend > 0 ? TRUE : FALSE;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast)
{
    if (!pqmsg)
        return FALSE;
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    for (;;)
    {
        // Looked up again each round, since the queue may have been destroyed while the lock was
        // released.
        Queue* q = CurrentQueueLocked(hab);
        if (!q)
        {
            *pqmsg = QMSG{};
            return FALSE;
        }
        // Sent messages are served here whatever the filter says, and are never returned to the
        // caller.
        if (!q->sent.empty())
        {
            lock.unlock();
            ServeSentMessages(q);
            lock.lock();
            continue;
        }
        HWND activate = 0;
        if (RetrieveLocked(q, hwndFilter, msgFirst, msgLast, true, *pqmsg, activate))
        {
            lock.unlock();
            // Activation comes before the return, so the window's activation is requested before
            // the program handles the press.
            if (activate)
                WinSetActiveWindow(HWND_DESKTOP, activate);
            TranslateTakenKey(*pqmsg);
            return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
        }
        if (!WaitForWorkLocked(lock, q))
        {
            // Nothing can ever arrive: end the loop as a WM_QUIT would.
            *pqmsg = QMSG{0, WM_QUIT, nullptr, nullptr, NowMs(), q->lastPos, 0};
            return FALSE;
        }
    }
}

namespace
{
// True only while a driver step started by WinPeekMsg runs on this thread, so that the step can
// tell through IsPeekStep where it was called from.
thread_local bool g_peekStep = false;
} // namespace

bool os2::pm::IsPeekStep()
{
    return g_peekStep;
}

ULONG os2::pm::PeekYieldCount()
{
    std::lock_guard lock(Pm().mutex);
    return Pm().peekYields;
}

BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl)
{
    // Flags other than PM_REMOVE are refused.
    if (!pqmsg || (fl & ~PM_REMOVE))
        return FALSE;
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    bool stepTried = false;
    for (;;)
    {
        Queue* q = CurrentQueueLocked(hab);
        if (!q)
            return FALSE;
        if (!q->sent.empty())
        {
            lock.unlock();
            ServeSentMessages(q);
            lock.lock();
            continue;
        }
        HWND activate = 0;
        if (RetrieveLocked(q, hwndFilter, msgFirst, msgLast, fl & PM_REMOVE, *pqmsg, activate))
        {
            lock.unlock();
            if (activate)
                WinSetActiveWindow(HWND_DESKTOP, activate);
            if (fl & PM_REMOVE)
                TranslateTakenKey(*pqmsg);
            return TRUE;
        }
        // At most one step for each call, so that a peek cannot keep running the driver. If the
        // step did something, the queue is looked at once more.
        if (!stepTried && s.driver.active && s.driver.runStep)
        {
            stepTried = true;
            auto step = s.driver.runStep;
            lock.unlock();
            g_peekStep = true;
            const bool ran = step();
            g_peekStep = false;
            lock.lock();
            if (ran)
                continue;
        }
        // A loop polling here gives the processor to the other threads of the program that may
        // post to it; a program with one queue has none to wait for unless a driver works from
        // another thread, and a long job asking between its steps should not pay for a yield
        // each time.
        const bool othersMayPost = s.queues.size() > 1 || (s.driver.active && !s.driver.stepsOnly);
        if (othersMayPost)
            ++s.peekYields;
        // Polling and yielding happen without the lock; otherwise the other threads could not
        // post.
        lock.unlock();
        PollDisplay();
        if (othersMayPost)
            std::this_thread::yield();
        return FALSE;
    }
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg)
{
    // Messages without a window, such as those from WinPostQueueMsg, are dropped here.
    if (!pqmsg || pqmsg->hwnd == 0)
        return nullptr;
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    Window* w = FindWindowLocked(pqmsg->hwnd);
    // The window may have gone since the message was fetched, and a window of another thread is
    // not called from this one.
    if (!w || !w->queue || w->queue->tid != os2::CurrentThreadId())
        return nullptr;
    // Read at dispatch, so a procedure replaced after the message was posted is the one called.
    PFNWP proc = w->proc;
    lock.unlock();
    return CallWindowProc(pqmsg->hwnd, proc, pqmsg->msg, pqmsg->mp1, pqmsg->mp2, false);
}

ULONG WinQueryMsgTime(HAB hab)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = CurrentQueueLocked(hab);
    // Zero when the thread has no queue that fits the anchor.
    return q ? q->lastTime : 0;
}

BOOL WinQueryMsgPos(HAB hab, PPOINTL pptl)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = CurrentQueueLocked(hab);
    if (!q || !pptl)
        return FALSE;
    *pptl = q->lastPos;
    return TRUE;
}

BOOL WinCancelShutdown(HMQ hmq, BOOL fCancelAlways)
{
    std::lock_guard lock(Pm().mutex);
    Queue* q = FindQueueLocked(hmq);
    if (!q)
        return FALSE;
    // Each call counts, but only fCancelAlways makes InjectShutdown pass the queue over from then
    // on.
    ++q->shutdownCancels;
    if (fCancelAlways)
        q->shutdownRefused = true;
    return TRUE;
}
