/*
 * Pins down the packed decimal form of Time, signed digits HHMMSSCC, so that 13150 reads as
 * 00:01:31.50. The Time tests cover building, single parts, milliseconds and arithmetic, where
 * values may be negative or pass 24 hours. The DateTime tests cover how such arithmetic moves the
 * date, seconds counted from a base date, and ordering. The last test sets the simulated system
 * clock before it reads the current time, date and UTC offset.
 */
#include "tools/intl/Time.h"

#include "os2/testing/Os2Testing.h"
#include "tools/intl/DateTime.h"

#include <gtest/gtest.h>

TEST(Time, ConstructionCarriesAndKeepsHours)
{
    // 90 s and 150 hundredths make 91.50 s, which carries to 1 min 31.50 s.
    EXPECT_EQ(Time(0, 0, 90, 150).GetTime(), 13150);
    // Hours have no larger part to carry into, so 25 stays.
    EXPECT_EQ(Time(25, 0, 0, 0).GetTime(), 25000000);
    EXPECT_EQ(Time(1, 59, 59, 100).GetTime(), 2000000);
    EXPECT_EQ(Time(0, 125).GetTime(), 2050000);
}

TEST(Time, PartsKeepTheSign)
{
    Time t(-1234567); // -01:23:45.67
    EXPECT_EQ(t.GetHour(), 1);
    EXPECT_EQ(t.GetMin(), 23);
    EXPECT_EQ(t.GetSec(), 45);
    EXPECT_EQ(t.Get100Sec(), 67);
    t.SetHour(30);
    EXPECT_EQ(t.GetTime(), -30234567);
    // Unlike the constructor, a setter drops the excess instead of carrying it: 61 becomes 1 and
    // the hour stays 30.
    t.SetMin(61);
    EXPECT_EQ(t.GetTime(), -30014567);
    t.SetSec(75);
    EXPECT_EQ(t.GetTime(), -30011567);
    t.Set100Sec(199);
    EXPECT_EQ(t.GetTime(), -30011599);
}

TEST(Time, Milliseconds)
{
    Time t(0);
    t.MakeTimeFromMS(-1234);
    // Rounds toward zero: -123.4 hundredths become -123.
    EXPECT_EQ(t.GetTime(), -123);
    t.MakeTimeFromMS(9);
    EXPECT_EQ(t.GetTime(), 0);
    t.MakeTimeFromMS(3723450);
    EXPECT_EQ(t.GetTime(), 1020345);
    EXPECT_EQ(Time(1, 0).GetMSFromTime(), 3600000);
    EXPECT_EQ(Time(-1020345).GetMSFromTime(), -3723450);
    t.MakeTimeFromMS(INT32_MIN); // no overflow on the most negative value
    // Dropping the last digit of -2147483648 gives -2147483640, which is 8 above the minimum.
    EXPECT_EQ(t.GetMSFromTime(), INT32_MIN + 8);
}

TEST(Time, ArithmeticNormalisesAndMayGoNegative)
{
    EXPECT_EQ((Time(1, 30) + Time(0, 45)).GetTime(), 2150000);
    EXPECT_EQ((Time(0, 30) - Time(1, 0)).GetTime(), -300000);
    EXPECT_EQ((Time(-300000) - Time(-300000)).GetTime(), 0);
    Time t(0, 0, 59, 99);
    t += Time(0, 0, 0, 1);
    EXPECT_EQ(t.GetTime(), 10000);
    EXPECT_LT(Time(-1), Time(0));
}

TEST(DateTime, TimeArithmeticCarriesIntoTheDate)
{
    // 2000 is a leap year, so the day before 1 March is 29 February. The time must end between
    // 00:00 and 23:59:59.99: 12:00 - 36:00 is exactly -24:00 and borrows one day, not two.
    const struct
    {
        ULONG date;
        LONG time;
        bool add;
        LONG delta;
        ULONG wantDate;
        LONG wantTime;
    } cases[] = {
        {20000301, 1000000, false, 2000000, 20000229, 23000000}, // 01:00 - 02:00
        {20000301, 23000000, true, 30000000, 20000303, 5000000}, // 23:00 + 30:00
        {20000301, 0, false, 24000000, 20000229, 0},             // exactly one day back: 00:00
        {20000301, 0, false, 48000000, 20000228, 0},             // exactly two days back
        {20000301, 12000000, false, 36000000, 20000229, 0},      // 12:00 - 36:00
        {20000301, 12000000, false, 12000000, 20000301, 0},      // exactly 0 stays 0
        {20000301, 12000000, true, 12000000, 20000302, 0},       // 24:00 is the next day
        {20000301, 0, false, 1, 20000229, 23595999},
        {20001231, 23595999, true, 1, 20010101, 0},
    };
    for (const auto& c : cases)
    {
        DateTime dt(Date(c.date), Time(c.time));
        if (c.add)
            dt += Time(c.delta);
        else
            dt -= Time(c.delta);
        EXPECT_EQ(dt.GetDate(), c.wantDate) << c.date << " " << c.time;
        EXPECT_EQ(dt.GetTime(), c.wantTime) << c.date << " " << c.time;
    }
    const DateTime base(Date(20000301), Time(1, 0));
    EXPECT_EQ((base - Time(2, 0)).GetDate(), 20000229u);
    EXPECT_EQ((base + 3).GetDate(), 20000304u);
    EXPECT_EQ((base + 3).GetTime(), Time(1, 0).GetTime());
    EXPECT_EQ((base - 1).GetDate(), 20000229u);
}

TEST(DateTime, SecondsAndComparison)
{
    const Date base(19991231);
    DateTime dt(base, Time(0));
    // 90061 s are one day (86400 s) plus 3661 s, or 01:01:01.
    dt.MakeDateTimeFromSec(base, 90061);
    EXPECT_EQ(dt.GetDate(), 20000101u);
    EXPECT_EQ(dt.GetTime(), 1010100);
    EXPECT_EQ(dt.GetSecFromDateTime(base), 90061u);
    // A moment before the base date gives 0, not a wrapped unsigned number.
    EXPECT_EQ(DateTime(Date(19991230), Time(23, 0)).GetSecFromDateTime(base), 0u);
    EXPECT_EQ(DateTime(base, Time(-1010199)).GetSecFromDateTime(base), 3661u); // magnitude, no hundredths

    const DateTime a(Date(20000101), Time(12, 0)), b(Date(20000101), Time(13, 0)),
        c(Date(20000102), Time(1, 0));
    // b < c holds although 13:00 is later than 01:00, because the date decides first.
    EXPECT_TRUE(a < b && b < c && c > a && a <= a && a >= a);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(b.IsBetween(a, c));
    // Both bounds belong to the range.
    EXPECT_TRUE(a.IsBetween(a, a));
    EXPECT_FALSE(c.IsBetween(a, b));
}

TEST(Time, NowComesFromTheSystemClock)
{
    os2::testing::ResetGuard guard;
    DATETIME dt{};
    dt.year = 2000;
    dt.month = 2;
    dt.day = 29;
    dt.hours = 23;
    dt.minutes = 59;
    dt.seconds = 58;
    dt.hundredths = 50;
    dt.timezone = -90; // 90 minutes east of Greenwich
    os2::testing::SetClock(dt);
    EXPECT_EQ(Date().GetDate(), 20000229u);
    EXPECT_EQ(Time().GetTime(), 23595850);
    const DateTime now;
    EXPECT_EQ(now.GetDate(), 20000229u);
    EXPECT_EQ(now.GetTime(), 23595850);
    // The offset has the opposite sign to the timezone field: -90 minutes gives +01:30.
    EXPECT_EQ(Time::GetUTCOffset().GetTime(), 1300000);
    dt.timezone = 300; // west: local time is behind
    os2::testing::SetClock(dt);
    EXPECT_EQ(Time::GetUTCOffset().GetTime(), -5000000);
    dt.timezone = -1; // not set
    os2::testing::SetClock(dt);
    EXPECT_EQ(Time::GetUTCOffset().GetTime(), 0);

    os2::testing::SetMsCount(123456);
    EXPECT_EQ(Time::GetSystemTicks(), 123456u);
    // 23:59:58.50 plus 1500 ms is exactly midnight, and the tick count moves by the same 1500.
    os2::testing::AdvanceClock(1500);
    EXPECT_EQ(Time::GetSystemTicks(), 124956u);
    EXPECT_EQ(Time().GetTime(), 0); // 00:00:00.00 of the next day
    EXPECT_EQ(Date().GetDate(), 20000301u);
}
