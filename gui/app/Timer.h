// Timers and idle handlers. All Timers share one system timer, armed to the nearest expiry
// (1 to 65533 ms); idle handlers run from a repeating 350 ms timer while no message waits.
#pragma once

#include "tools/containers/Link.h"

#include <vector>

class Timer
{
public:
    Timer() = default;
    Timer(const Timer& other);
    Timer& operator=(const Timer& other);
    virtual ~Timer();

    void SetTimeout(ULONG ms);
    ULONG GetTimeout() const { return m_timeout; }
    BOOL IsActive() const { return m_active; }
    void SetTimeoutHdl(const Link& link) { m_timeoutHdl = link; }
    const Link& GetTimeoutHdl() const { return m_timeoutHdl; }

    void Start();
    void Stop();
    virtual LONG Timeout();

protected:
    friend class TimerManager;
    ULONG m_timeout = 1;
    BOOL m_active = FALSE;
    BOOL m_repeating = FALSE;
    Link m_timeoutHdl;
};

// A timer that restarts itself after each timeout (the library's own timers).
class AutoTimer : public Timer
{
public:
    AutoTimer() { m_repeating = TRUE; }
};

class TimerManager
{
public:
    TimerManager() = default;
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;
    ~TimerManager();

    void Register(Timer* timer);
    void Unregister(Timer* timer);
    // The system timer's WM_TIMER.
    void Timeout();
    // Re-arms the system timer when ms is shorter than its interval.
    void ArmShorter(ULONG ms)
    {
        if (ms < m_currentInterval)
            Arm(ms);
    }

    USHORT GetSysTimerId() const { return m_sysTimerId; }
    ULONG GetCurrentInterval() const { return m_currentInterval; }

    static constexpr ULONG kNone = 0xFFFFFFFF;
    static constexpr ULONG kMaxInterval = 65533;
    static constexpr USHORT kWindowTimerId = 10;

private:
    struct Entry
    {
        Timer* timer;
        ULONG start;
        BOOL isNew;
        BOOL removed;
    };
    void Arm(ULONG interval);
    void StopSystemTimer();

    std::vector<Entry> m_entries;
    ULONG m_currentInterval = kNone;
    USHORT m_sysTimerId = 0;
    HWND m_sysTimerWindow = 0;
    BOOL m_dispatching = FALSE;
};

class IdleScheduler
{
public:
    IdleScheduler();
    IdleScheduler(const IdleScheduler&) = delete;
    IdleScheduler& operator=(const IdleScheduler&) = delete;

    BOOL Insert(const Link& handler, USHORT priority);
    void Remove(const Link& handler);
    // After key, mouse and paint messages: the next pass comes a full period later.
    void RestartTimer();
    BOOL IsTimerActive() const { return m_timer.IsActive(); }
    // Priorities in calling order.
    std::vector<USHORT> Priorities() const;

    static constexpr ULONG kPeriod = 350;

private:
    struct Entry
    {
        USHORT priority;
        USHORT countdown;
        Link handler;
    };
    LONG Pass(Timer*);
    BOOL MessageWaiting() const;

    std::vector<Entry> m_entries;
    USHORT m_resume = 0;
    AutoTimer m_timer;
    BOOL m_running = FALSE;
};
