// The one clock of the stand-in: DosGetDateTime, QSV_MS_COUNT, DosSleep, the time-outs of
// semaphore and file-lock waits and (later) timers read it. It is the host's clock, or under test a virtual
// clock that moves only when told.
#pragma once

#include "os2/Os2Types.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>

namespace os2
{
struct ClockReading
{
    std::int64_t localMs; // local wall time, milliseconds since 1970-01-01 00:00 local
    SHORT minutesWest;    // time zone: minutes west of UTC
    ULONG msCount;        // milliseconds since boot, wrapping at 2^32
};

ClockReading ReadClock();
bool IsClockVirtual();

// Real clock: sleeps. Virtual clock: advances by ms at once (0 only yields).
void ClockSleep(ULONG ms);

// A wait of at most `ms` for `ready` on the stand-in's clock. Host clock: a timed wait on the
// condition. Virtual clock: the wait jumps the clock to its own end at once (as ClockSleep
// does), with the lock let go meanwhile, then looks once more.
template <typename Lock, typename Ready>
bool ClockWaitFor(std::condition_variable& cv, Lock& lock, ULONG ms, Ready ready)
{
    if (!IsClockVirtual())
        return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
    if (ready())
        return true;
    lock.unlock();
    ClockSleep(ms);
    lock.lock();
    return ready();
}

// Virtual clock controls (os2/testing forwards to these). Setting the wall time switches to the
// virtual clock and leaves the millisecond counter where it is; advancing moves both.
void SetVirtualWallTime(std::int64_t localMs, SHORT minutesWest);
void SetVirtualMsCount(ULONG msCount);
void AdvanceVirtualClock(ULONG ms);
void UseRealClock();

// Called (outside the clock's lock) after the virtual clock moved, so that timers can fire.
// One hook; nullptr removes it.
void SetClockAdvanceHook(void (*hook)());
} // namespace os2
