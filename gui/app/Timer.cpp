/*
 * Runs many software timers from one Presentation Manager timer and calls idle handlers while the
 * message queue is empty. A started timer enters the list of the TimerManager held in the library
 * data; the list keeps plain pointers, so a timer's destructor stops it first. A system tick goes
 * to TimerManager::Timeout, which fires the due entries and then arms the system timer for the
 * nearest remaining expiry. IdleScheduler is a client of the same machinery: its repeating timer
 * calls Pass, which gives way when a message waits.
 */
#include "gui/app/Timer.h"

#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/LuOwned.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinTimers.h"

#include <algorithm>

namespace
{
// Only Start passes true. Stop and SetTimeout accept null, so they never create a manager just to
// find it empty.
TimerManager* Manager(bool create)
{
    LUDATA* d = GetLUData();
    if (!d)
        return nullptr;
    if (!d->timerManager && create)
        d->timerManager.reset(new TimerManager);
    return d->timerManager.get();
}
} // namespace

Timer::Timer(const Timer& other) : m_timeout(other.m_timeout), m_timeoutHdl(other.m_timeoutHdl)
{
    // The copy registers under its own address and waits a full timeout from now.
    if (other.m_active)
        Start();
}

Timer& Timer::operator=(const Timer& other)
{
    if (this == &other)
        return *this;
    Stop();
    m_timeout = other.m_timeout;
    m_timeoutHdl = other.m_timeoutHdl;
    if (other.m_active)
        Start();
    return *this;
}

Timer::~Timer()
{
    Stop();
}

void Timer::SetTimeout(ULONG ms)
{
    m_timeout = ms;
    // Only a shorter interval re-arms at once; a longer one is taken up when the next tick
    // recomputes the nearest expiry.
    if (m_active)
        if (TimerManager* m = Manager(false))
            m->ArmShorter(ms);
}

void Timer::Start()
{
    if (TimerManager* m = Manager(true))
    {
        m->Register(this);
        m_active = TRUE;
    }
}

void Timer::Stop()
{
    if (!m_active)
        return;
    m_active = FALSE;
    if (TimerManager* m = Manager(false))
        m->Unregister(this);
}

LONG Timer::Timeout()
{
    return m_timeoutHdl.Call(this);
}

TimerManager::~TimerManager()
{
    // Timers may outlive the manager. With m_active cleared, their later Stop returns early.
    for (Entry& e : m_entries)
        e.timer->m_active = FALSE;
    m_entries.clear();
    StopSystemTimer();
}

void TimerManager::Register(Timer* timer)
{
    const ULONG now = GetSystemTicks();
    for (Entry& e : m_entries)
        if (e.timer == timer)
        {
            // Starting a listed timer again restarts its period, and clearing the mark revives an
            // entry stopped earlier in the same dispatch.
            e.start = now;
            e.isNew = m_dispatching;
            e.removed = FALSE;
            return;
        }
    m_entries.push_back({timer, now, m_dispatching, FALSE});
    if (timer->m_timeout < m_currentInterval)
        Arm(timer->m_timeout);
}

void TimerManager::Unregister(Timer* timer)
{
    auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.timer == timer; });
    if (it == m_entries.end())
        return;
    if (m_dispatching)
    {
        // Erasing here would shift the entries under the index loop in Timeout, which sweeps
        // marked ones afterwards.
        it->removed = TRUE;
        return;
    }
    m_entries.erase(it);
    if (m_entries.empty())
        StopSystemTimer();
}

void TimerManager::Arm(ULONG interval)
{
    interval = std::clamp<ULONG>(interval, 1, kMaxInterval);
    if (interval == m_currentInterval)
        return;
    m_currentInterval = interval;
    LUDATA* d = GetLUData();
    // The old timer must be stopped with the window and id it was started with, so both are kept.
    if (m_sysTimerId)
        WinStopTimer(d->hab, m_sysTimerWindow, m_sysTimerId);
    const HWND window = d->appWindow ? d->appWindow->Impl().GetClientHandle() : 0;
    if (window)
    {
        m_sysTimerWindow = window;
        m_sysTimerId = static_cast<USHORT>(WinStartTimer(d->hab, window, kWindowTimerId, interval));
    }
    else
    {
        m_sysTimerWindow = 0;
        m_sysTimerId = static_cast<USHORT>(WinStartTimer(d->hab, 0, 0, interval));
    }
}

void TimerManager::StopSystemTimer()
{
    if (m_sysTimerId)
        if (LUDATA* d = GetLUData())
            WinStopTimer(d->hab, m_sysTimerWindow, m_sysTimerId);
    m_sysTimerId = 0;
    m_sysTimerWindow = 0;
    m_currentInterval = kMaxInterval;
}

void TimerManager::Timeout()
{
    const ULONG now = GetSystemTicks();
    if (m_dispatching)
        return;
    m_dispatching = TRUE;
    // Handlers may start and stop timers: entries are reached by index, new ones are skipped,
    // stopped ones only marked.
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        Entry& e = m_entries[i];
        if (e.isNew || e.removed)
            continue;
        // Due by the unsigned difference, so the counter's wrap does not fire anything early.
        if (static_cast<ULONG>(now - e.start) >= e.timer->m_timeout)
        {
            // Counting from now avoids a burst of catch-up calls: a 350 ms timer served at 400 is
            // next due at 750.
            e.start = now;
            Timer* timer = e.timer;
            // Stopped before the call, so the handler can start it again. The handler may also
            // grow the list, so e is not used after it.
            if (!timer->m_repeating)
                timer->Stop();
            timer->Timeout();
        }
    }
    ULONG smallest = 0xFFFFFFFF;
    for (auto it = m_entries.begin(); it != m_entries.end();)
    {
        // Tested before the timer pointer is followed, because the handler may have destroyed the
        // timer.
        if (it->removed)
        {
            it = m_entries.erase(it);
            continue;
        }
        it->isNew = FALSE;
        const ULONG elapsed = now - it->start;
        // With a timeout of 350 and 100 elapsed, 250 remain; an overdue entry gives 0, which Arm
        // raises to 1.
        smallest = std::min(smallest, elapsed >= it->timer->m_timeout ? 0 : it->timer->m_timeout - elapsed);
        ++it;
    }
    if (!m_entries.empty())
        Arm(smallest);
    else
        StopSystemTimer();
    m_dispatching = FALSE;
}

IdleScheduler::IdleScheduler()
{
    m_timer.SetTimeout(kPeriod);
    m_timer.SetTimeoutHdl(Link::Create<&IdleScheduler::Pass>(this));
}

BOOL IdleScheduler::Insert(const Link& handler, USHORT priority)
{
    if (priority == 0)
        return FALSE;
    for (const Entry& e : m_entries)
        if (e.handler == handler)
            return FALSE;
    std::size_t at = m_entries.size();
    for (std::size_t i = m_entries.size(); i-- > 0;)
        if (m_entries[i].priority >= priority)
        {
            at = i;
            break;
        }
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), Entry{priority, priority, handler});
    if (!m_timer.IsActive())
        m_timer.Start();
    return TRUE;
}

void IdleScheduler::Remove(const Link& handler)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->handler == handler)
        {
            m_entries.erase(it);
            m_resume = 0;
            if (m_entries.empty())
                m_timer.Stop();
            return;
        }
}

void IdleScheduler::RestartTimer()
{
    // Start on an active timer only resets its start time.
    if (m_timer.IsActive())
        m_timer.Start();
}

std::vector<USHORT> IdleScheduler::Priorities() const
{
    std::vector<USHORT> out;
    for (const Entry& e : m_entries)
        out.push_back(e.priority);
    return out;
}

BOOL IdleScheduler::MessageWaiting() const
{
    LUDATA* d = GetLUData();
    QMSG q;
    return WinPeekMsg(d ? d->hab : 0, &q, 0, 0, 0, PM_NOREMOVE);
}

LONG IdleScheduler::Pass(Timer*)
{
    if (m_running)
        return 0;
    if (MessageWaiting())
    {
        RestartTimer();
        return 0;
    }
    m_running = TRUE;
    // A priority of 3 means a call on every third pass. A count already at 0 stays there until the
    // entry is reached, even if a message cuts the pass short.
    for (Entry& e : m_entries)
        if (e.countdown)
            --e.countdown;
    LUDATA* d = GetLUData();
    while (m_resume < m_entries.size())
    {
        if (MessageWaiting())
        {
            RestartTimer();
            m_running = FALSE;
            return 0;
        }
        Entry& e = m_entries[m_resume];
        if (e.countdown == 0)
        {
            // Reloading the count and advancing m_resume come before the call, and the link is
            // copied, because the handler may insert or remove entries. Remove sets m_resume to 0;
            // the reloaded counts keep handlers already served from running twice in the pass.
            e.countdown = e.priority;
            const Link handler = e.handler;
            ++m_resume;
            handler.Call(d ? d->application : nullptr);
        }
        else
            ++m_resume;
    }
    m_resume = 0;
    m_running = FALSE;
    return 0;
}

void LuDeleter::operator()(IdleScheduler* p) const
{
    delete p;
}

void LuDeleter::operator()(Timer* p) const
{
    delete p;
}

void LuDeleter::operator()(TimerManager* p) const
{
    delete p;
}
