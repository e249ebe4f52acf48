/*
 * Reads time either from the host or from g_virtual, a clock that stands still until it is set or
 * advanced. Each setter takes g_mutex, enters virtual mode if needed, changes its values and, once
 * the lock is gone, runs the advance hook, which may thus read the clock itself. UseRealClock()
 * switches back without calling the hook.
 */
#include "os2/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace os2
{
namespace
{
struct VirtualClock
{
    bool active = false;
    std::int64_t localMs = 0;
    SHORT minutesWest = 0;
    ULONG msCount = 0;
};

std::mutex g_mutex;
VirtualClock g_virtual;
// Atomic because it is loaded and stored without g_mutex.
std::atomic<void (*)()> g_advanceHook{nullptr};

ClockReading ReadHostClock()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    timespec boot{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    ClockReading r;
    // tm_gmtoff counts seconds east of UTC: 3600 adds an hour here and gives minutesWest -60.
    r.localMs = (static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff) * 1000 + now.tv_nsec / 1000000;
    r.minutesWest = static_cast<SHORT>(-local.tm_gmtoff / 60);
    // CLOCK_BOOTTIME also counts time spent suspended; the cast keeps the low 32 bits, so the
    // count wraps after about 49.7 days.
    r.msCount = static_cast<ULONG>(static_cast<std::uint64_t>(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000);
    return r;
}

// Entering virtual mode starts from the host's reading, so that the counter keeps its meaning.
void EnterVirtualLocked()
{
    // A clock that is already virtual keeps its values, so setting the counter does not undo a
    // wall time set before.
    if (g_virtual.active)
        return;
    const ClockReading r = ReadHostClock();
    g_virtual = {true, r.localMs, r.minutesWest, r.msCount};
}

void RunAdvanceHook()
{
    if (auto hook = g_advanceHook.load())
        hook();
}
} // namespace

ClockReading ReadClock()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_virtual.active)
            return {g_virtual.localMs, g_virtual.minutesWest, g_virtual.msCount};
    }
    return ReadHostClock();
}

bool IsClockVirtual()
{
    std::lock_guard lock(g_mutex);
    return g_virtual.active;
}

void ClockSleep(ULONG ms)
{
    if (IsClockVirtual())
    {
        if (ms == 0)
            std::this_thread::yield();
        else
            AdvanceVirtualClock(ms);
        return;
    }
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetVirtualWallTime(std::int64_t localMs, SHORT minutesWest)
{
    {
        std::lock_guard lock(g_mutex);
        EnterVirtualLocked();
        g_virtual.localMs = localMs;
        g_virtual.minutesWest = minutesWest;
    }
    RunAdvanceHook();
}

void SetVirtualMsCount(ULONG msCount)
{
    {
        std::lock_guard lock(g_mutex);
        EnterVirtualLocked();
        g_virtual.msCount = msCount;
    }
    RunAdvanceHook();
}

void AdvanceVirtualClock(ULONG ms)
{
    {
        std::lock_guard lock(g_mutex);
        EnterVirtualLocked();
        g_virtual.localMs += ms;
        g_virtual.msCount += ms;
    }
    RunAdvanceHook();
}

void UseRealClock()
{
    std::lock_guard lock(g_mutex);
    g_virtual.active = false;
}

void SetClockAdvanceHook(void (*hook)())
{
    g_advanceHook.store(hook);
}
} // namespace os2
