/*
 * Checks calendar arithmetic on dates packed as year * 10000 + month * 100 + day, first against
 * rows of expected values and then at hand-picked edges. Subtracting two dates gives a count of
 * days, so the distance from kDayOne plus 1 is the day number on which the arithmetic checks rest.
 * Sums that leave the range stop at its ends instead of wrapping, and dates that fail IsValid
 * still have to give bounded results.
 */
#include "tools/intl/Date.h"

#include <gtest/gtest.h>

namespace
{
struct FixtureRow
{
    ULONG packed;
    LONG dayNumber;
    int weekday;
    int dayOfYear;
    int isoWeek;
    int sundayWeek; // -1: not computed
    int daysInMonth;
    int leap;
    // A signed count of days; moved is the packed date that adding it to packed must give.
    LONG offset;
    ULONG moved;
};

const FixtureRow kRows[] = {
#include "tools/intl/tests/DateFixture.inc"
};

const Date kDayOne(10101);
} // namespace

TEST(Date, AgreesWithAnIndependentCalendarOverYears1To9999)
{
    for (const FixtureRow& row : kRows)
    {
        const Date date(row.packed);
        SCOPED_TRACE(row.packed);
        // Only rows from 15 October 1582 on must be valid, yet the arithmetic below has to hold
        // for the earlier ones too.
        EXPECT_TRUE(date.GetYear() < 1582 || date.IsValid() || date.GetDate() < 15821015);
        EXPECT_EQ(date - kDayOne + 1, row.dayNumber);
        EXPECT_EQ(date.GetDayOfWeek(), row.weekday);
        EXPECT_EQ(date.GetDayOfYear(), row.dayOfYear);
        EXPECT_EQ(date.GetWeekOfYear(TRUE), row.isoWeek);
        if (row.sundayWeek >= 0)
        {
            EXPECT_EQ(date.GetWeekOfYear(FALSE), row.sundayWeek);
        }
        EXPECT_EQ(date.GetDaysInMonth(), row.daysInMonth);
        EXPECT_EQ(date.IsLeapYear(), static_cast<BOOL>(row.leap));
        EXPECT_EQ((date + row.offset).GetDate(), row.moved) << "offset " << row.offset;
        // Subtracting the negated offset must agree with adding it, which ties the two operators
        // together.
        EXPECT_EQ((date - (-row.offset)).GetDate(), row.moved) << "offset " << row.offset;
        // The day number walks back to the same date.
        EXPECT_EQ((kDayOne + (row.dayNumber - 1)).GetDate(), row.packed);
    }
}

TEST(Date, DayNumbersWeekdaysValidityAndWeeks)
{
    // The 1999 years before it hold 1999 * 365 + 499 - 19 + 4 = 730119 days, so this is day
    // 730120.
    EXPECT_EQ(Date(1, 1, 2000) - kDayOne + 1, 730120);
    EXPECT_EQ(Date(1, 1, 2000).GetDayOfWeek(), SATURDAY);
    EXPECT_EQ(Date(1, 2, 1900).GetDaysInMonth(), 28);
    EXPECT_EQ(Date(1, 2, 2000).GetDaysInMonth(), 29);
    const struct
    {
        ULONG packed;
        BOOL valid;
    } validity[] = {{15821014, FALSE}, {15821015, TRUE},  {20010229, FALSE}, {20000229, TRUE},
                    {20011301, FALSE}, {20010100, FALSE}, {20010431, FALSE}, {99991231, TRUE}};
    for (const auto& c : validity)
        EXPECT_EQ(Date(c.packed).IsValid(), c.valid) << c.packed;
    // ISO weeks belong to the year of their Thursday: 1 January 2005, a Saturday, is still in week
    // 53, while 29 December 2008, a Monday, already opens week 1.
    const struct
    {
        ULONG packed;
        USHORT week;
    } weeks[] = {{20050101, 53}, {20041231, 53}, {20081229, 1},
                 {20100104, 1},  {20091231, 53}, {20100103, 53}};
    for (const auto& c : weeks)
        EXPECT_EQ(Date(c.packed).GetWeekOfYear(TRUE), c.week) << c.packed;
    EXPECT_EQ((Date(1, 1, 100) - 1000000).GetDate(), 101u);
}

TEST(Date, ClampsAtTheLastDayWithoutJumping)
{
    // The last valid day is 9999-12-31, day 3652059; 9957-06-27 (day 3636532) moves on normally.
    EXPECT_EQ(Date(99991231) - kDayOne + 1, 3652059);
    EXPECT_EQ((Date(99570627) + 1).GetDate(), 99570628u);
    Date d(99570627);
    ++d;
    EXPECT_EQ(d.GetDate(), 99570628u);
    EXPECT_EQ((Date(99991230) + 1).GetDate(), 99991231u);
    EXPECT_EQ((Date(99991231) + 1).GetDate(), 99991231u);
    EXPECT_EQ((Date(99991231) + 0x7FFFFFFF).GetDate(), 99991231u);
    Date last(99991231);
    EXPECT_EQ((last++).GetDate(), 99991231u);
    EXPECT_EQ(last.GetDate(), 99991231u);
    // At the lower end: day 1 does not go back; further back clamps to year 0 January 1st.
    Date first(10101);
    --first;
    EXPECT_EQ(first.GetDate(), 10101u);
    EXPECT_EQ((Date(10101) - 1).GetDate(), 101u);
    EXPECT_EQ((Date(10101) - 0x7FFFFFFF).GetDate(), 101u);
    // The lowest LONG has no positive counterpart, so an implementation that negates the offset
    // would overflow here.
    EXPECT_EQ((Date(20000101) + static_cast<LONG>(0x80000000)).GetDate(), 101u);
    Date d2(20000301);
    EXPECT_EQ((d2--).GetDate(), 20000301u);
    EXPECT_EQ(d2.GetDate(), 20000229u);
}

TEST(Date, PartsAndOutOfRangeMonths)
{
    Date d(19970501);
    // Each part is cut to the width of its field, so 131 becomes day 31, 112 month 12 and 12005
    // year 2005, and nothing spills into the neighbouring part.
    d.SetDay(131);
    EXPECT_EQ(d.GetDate(), 19970531u);
    d.SetMonth(112);
    EXPECT_EQ(d.GetDate(), 19971231u);
    d.SetYear(12005);
    EXPECT_EQ(d.GetDate(), 20051231u);
    // Months beyond the table stay inside it.
    for (USHORT month : {0, 13, 99})
    {
        Date odd(15, month, 2000);
        EXPECT_EQ(odd.GetDaysInMonth(), 31);
        EXPECT_FALSE(odd.IsValid());
        // At most a whole leap year of 366 days plus day 15.
        EXPECT_LE(odd.GetDayOfYear(), 366 + 15);
        (void)odd.GetWeekOfYear(TRUE);
        (void)odd.GetDayOfWeek();
    }
    EXPECT_EQ(Date(15, 13, 2000) - Date(1, 1, 2001), 14); // a month 13 counts as the whole year
}

TEST(Date, YearZeroWeekdaysUseFloorModulo)
{
    // Day numbers of year 0 are 0 and below for most of the year; weekdays stay within Monday
    // to Sunday and run on day by day.
    EXPECT_EQ(Date(101) - kDayOne + 1, -364);
    // Day 1 is a Monday and lies 365 days later; -365 = -53 * 7 + 6, so this day is six days after
    // a Monday.
    EXPECT_EQ(Date(101).GetDayOfWeek(), SUNDAY);
    EXPECT_EQ(Date(102).GetDayOfWeek(), MONDAY);
    EXPECT_EQ(Date(103).GetDayOfWeek(), TUESDAY);
    EXPECT_EQ(Date(1107).GetDayOfWeek(), (Date(1106).GetDayOfWeek() + 1) % 7);
}

TEST(Date, DayOneIsTheFirstOfJanuaryOfYearOne)
{
    // Year 0's last day shares day number 1; moving onto day 1 gives 0001-01-01.
    EXPECT_EQ((Date(10102) - 1).GetDate(), 10101u);
    EXPECT_EQ((Date(101) + 365).GetDate(), 10101u);
    Date d(10102);
    --d;
    EXPECT_EQ(d.GetDate(), 10101u);
}
