// Test support for the stand-in: a fresh root per test, the clock, the code page, injected
// memory shortage, recorded effects, and the reset of all of that.
#pragma once

#include "os2/DosSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace os2::testing
{
// Makes a new empty root under the host's temporary directory, switches the stand-in to it and
// removes it again on destruction (switching back to the environment's root, in a test program
// the run's own).
class FreshRoot
{
public:
    FreshRoot();
    ~FreshRoot();
    FreshRoot(const FreshRoot&) = delete;
    FreshRoot& operator=(const FreshRoot&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Back to the host clock, code page 850, pop-ups on, no recorded beeps, no injected failures,
// the host's environment and machine values (os2/testing/MachineTesting.h).
void Reset();

// Switches to the virtual clock at the given local date and time (the weekday is ignored; the
// time zone is dt.timezone, minutes west). The millisecond counter keeps its value.
void SetClock(const DATETIME& dt);
// Switches to the virtual clock and sets the millisecond counter (QSV_MS_COUNT).
void SetMsCount(ULONG msCount);
// Moves the virtual clock (switching to it first when needed).
void AdvanceClock(ULONG ms);
void UseRealClock();

// Process code page of DosQueryCp and DosMapCase.
void SetCodePage(ULONG codePage);

// The next `count` DosAllocMem/DosAllocSharedMem calls fail with ERROR_NOT_ENOUGH_MEMORY.
void FailNextAllocations(ULONG count);

// Kills the process (SIGKILL) inside the DosWrite that brings the bytes written to files from
// now on to `bytes`, after storing exactly that many; 0 turns it off.
void EndProcessAfterWrittenBytes(std::uint64_t bytes);

std::vector<BeepRecord> Beeps();
bool HardErrorPopupsEnabled();

// Resets the stand-in state for the life of a test.
class ResetGuard
{
public:
    ResetGuard() { Reset(); }
    ~ResetGuard() { Reset(); }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;
};
} // namespace os2::testing
