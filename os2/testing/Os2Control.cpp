/*
 * Lets tests set the library's clock, code page and injected failures, read back recorded effects,
 * and reset it all at once. The functions mainly hand over to their os2 counterparts; SetClock
 * first turns a civil date and time into milliseconds since 1970-01-01.
 */
#include "os2/Clock.h"
#include "os2/DosFile.h"
#include "os2/DosMemory.h"
#include "os2/DosNls.h"
#include "os2/ExtSystem.h"
#include "os2/ModuleState.h"
#include "os2/desktop/FileIcon.h"
#include "os2/desktop/PublicFonts.h"
#include "os2/desktop/WinShutdown.h"
#include "os2/gpi/GpiFontAction.h"
#include "os2/testing/MultimediaTesting.h"
#include "os2/testing/Os2Testing.h"

namespace os2::testing
{
namespace
{
// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d)
{
    // January and February count as months of the year before, which puts the leap day at the
    // year's end. So 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, and 4 *
    // 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted by 399 to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
} // namespace

void Reset()
{
    os2::UseRealClock();
    os2::ResetProcessCodePage();
    os2::FailNextAllocations(0);
    os2::EndProcessAfterWrittenBytes(0);
    os2::ResetSystemState();
    os2::ResetSystemOverrides();
    os2::ResetShutdownRequests();
    os2::ResetFileIcons();
    os2::ResetPublicFontLoads();
    os2::ResetFontActions();
    RemoveFakeMultimedia();
    os2::ResetCodeModules();
    os2::SetProgramPath(std::string());
}

void SetClock(const DATETIME& dt)
{
    const std::int64_t days = DaysFromCivil(dt.year, dt.month, dt.day);
    // A time of 01:02:03.45 adds 3723 * 1000 + 450 = 3723450 ms to the days.
    const std::int64_t ms =
        days * 86400000 + ((dt.hours * 60 + dt.minutes) * 60 + dt.seconds) * 1000 + dt.hundredths * 10;
    os2::SetVirtualWallTime(ms, dt.timezone);
}

void SetMsCount(ULONG msCount)
{
    os2::SetVirtualMsCount(msCount);
}

void AdvanceClock(ULONG ms)
{
    os2::AdvanceVirtualClock(ms);
}

void EndProcessAfterWrittenBytes(std::uint64_t bytes)
{
    // The os2:: is needed: unqualified, the name would find this wrapper, which would call itself.
    // The same holds for the wrappers below that share a library name.
    os2::EndProcessAfterWrittenBytes(bytes);
}

void UseRealClock()
{
    os2::UseRealClock();
}

void SetCodePage(ULONG codePage)
{
    os2::SetProcessCodePage(codePage);
}

void FailNextAllocations(ULONG count)
{
    os2::FailNextAllocations(count);
}

std::vector<BeepRecord> Beeps()
{
    std::vector<BeepRecord> beeps;
    for (ULONG i = 0, n = os2::BeepCount(); i < n; ++i)
        beeps.push_back(os2::BeepAt(i));
    return beeps;
}

bool HardErrorPopupsEnabled()
{
    return os2::HardErrorPopupsEnabled();
}
} // namespace os2::testing
