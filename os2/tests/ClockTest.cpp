/*
 * Checks the date, the millisecond count and DosSleep against a clock the tests set by hand, and
 * once against the host's clock. The clock is shared by the whole process, so each test holds a
 * ResetGuard before touching it. Make builds the time to set, while Now and MsCount read it back
 * through the Dos calls and record a failure if a call fails.
 */
#include "os2/Clock.h"
#include "os2/DosSystem.h"
#include "os2/Os2Errors.h"
#include "os2/testing/Os2Testing.h"

#include <chrono>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

namespace
{
// The weekday stays 0, so the weekdays the tests expect must be worked out by the clock from the
// date.
DATETIME Make(USHORT year, UCHAR month, UCHAR day, UCHAR h, UCHAR m, UCHAR s, UCHAR hs, SHORT tz)
{
    DATETIME dt{};
    dt.year = year;
    dt.month = month;
    dt.day = day;
    dt.hours = h;
    dt.minutes = m;
    dt.seconds = s;
    dt.hundredths = hs;
    dt.timezone = tz;
    return dt;
}

DATETIME Now()
{
    DATETIME dt{};
    EXPECT_EQ(DosGetDateTime(&dt), NO_ERROR);
    return dt;
}

ULONG MsCount()
{
    ULONG ms = 0;
    EXPECT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms), NO_ERROR);
    return ms;
}
} // namespace

TEST(Clock, VirtualClockMovesOnlyWhenTold)
{
    os2::testing::ResetGuard reset;
    os2::testing::SetClock(Make(1999, 12, 31, 23, 59, 59, 95, -60));
    os2::testing::SetMsCount(1000);
    DATETIME dt = Now();
    EXPECT_EQ(dt.year, 1999);
    EXPECT_EQ(dt.month, 12);
    EXPECT_EQ(dt.day, 31);
    EXPECT_EQ(dt.hours, 23);
    EXPECT_EQ(dt.minutes, 59);
    EXPECT_EQ(dt.seconds, 59);
    EXPECT_EQ(dt.hundredths, 95);
    EXPECT_EQ(dt.timezone, -60);
    EXPECT_EQ(dt.weekday, 5); // a Friday
    // Real time passes here, yet neither the count nor the hundredths may move.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(MsCount(), 1000u);
    EXPECT_EQ(Now().hundredths, 95);

    // 60 ms is 6 hundredths: 95 + 6 = 101 leaves 1 and carries through seconds, minutes, hours,
    // day and month into 2000.
    os2::testing::AdvanceClock(60);
    dt = Now();
    EXPECT_EQ(dt.year, 2000);
    EXPECT_EQ(dt.month, 1);
    EXPECT_EQ(dt.day, 1);
    EXPECT_EQ(dt.hours, 0);
    EXPECT_EQ(dt.hundredths, 1);
    EXPECT_EQ(dt.weekday, 6);
    EXPECT_EQ(MsCount(), 1060u);

    // DosSleep advances instead of sleeping.
    const auto before = std::chrono::steady_clock::now();
    // One hour in ms: the count goes from 1060 to 3601060, while the real time spent stays under
    // five seconds.
    EXPECT_EQ(DosSleep(3600000), NO_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(Now().hours, 1);
    EXPECT_EQ(MsCount(), 3601060u);
}

TEST(Clock, CounterWrapsAndDatesFollowTheCalendar)
{
    os2::testing::ResetGuard reset;
    os2::testing::SetMsCount(0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 passes 32 bits and leaves 0x10.
    os2::testing::AdvanceClock(0x20);
    EXPECT_EQ(MsCount(), 0x10u);

    // Weekdays count from 0 for Sunday. 2000 is a leap year and 2100 is not, so a wrong century
    // rule would shift the weekday of 1 March 2100.
    struct Case
    {
        USHORT year;
        UCHAR month, day, weekday;
    } cases[] = {{1970, 1, 1, 4}, {2000, 2, 29, 2}, {2100, 3, 1, 1}, {1980, 1, 1, 2}, {2024, 5, 6, 1}};
    for (const Case& c : cases)
    {
        os2::testing::SetClock(Make(c.year, c.month, c.day, 12, 0, 0, 0, 0));
        const DATETIME dt = Now();
        EXPECT_EQ(dt.year, c.year);
        EXPECT_EQ(dt.month, c.month);
        EXPECT_EQ(dt.day, c.day);
        EXPECT_EQ(dt.weekday, c.weekday) << c.year << "-" << int(c.month);
    }
}

TEST(Clock, AdvanceHookRunsAfterEveryMove)
{
    os2::testing::ResetGuard reset;
    // Static so that the lambda can count without a capture; set to 0 separately because the value
    // outlives a repeated run in the same process.
    static int calls = 0;
    calls = 0;
    os2::SetClockAdvanceHook([] { ++calls; });
    os2::testing::AdvanceClock(5);
    DosSleep(7);
    // The advance after the hook is removed must not count, which leaves two calls: one from
    // AdvanceClock and one from DosSleep.
    os2::SetClockAdvanceHook(nullptr);
    os2::testing::AdvanceClock(5);
    EXPECT_EQ(calls, 2);
}

TEST(Clock, RealClockFollowsTheHost)
{
    os2::testing::ResetGuard reset;
    EXPECT_FALSE(os2::IsClockVirtual());
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    const DATETIME dt = Now();
    EXPECT_EQ(dt.year, local.tm_year + 1900);
    // tm_gmtoff is seconds east of UTC, the timezone field minutes west: 3600 becomes -60.
    EXPECT_EQ(dt.timezone, static_cast<SHORT>(-local.tm_gmtoff / 60));
    const ULONG a = MsCount();
    DosSleep(20);
    const ULONG b = MsCount();
    // The unsigned difference stays right even if the counter wraps between the readings; the wide
    // upper bound leaves room for a busy host.
    EXPECT_GE(b - a, 15u);
    EXPECT_LT(b - a, 5000u);
}
