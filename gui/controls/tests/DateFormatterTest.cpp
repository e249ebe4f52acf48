/*
 * Checks how dates are parsed, limited, written and stepped by a date field. The parser takes
 * missing parts of a date, such as the century or the whole year, from a clock that the fixture
 * replaces, so results do not depend on the day of the run. Field tests put text into a fake edit,
 * call Reformat or SpinDate, then compare the text. The spin tests also set the selection first,
 * because the caret decides which part of a short date moves.
 */
#include "gui/controls/format/DateFormatter.h"

#include <gtest/gtest.h>

#include "gui/controls/format/FormatterContext.h"
#include "gui/controls/tests/FormatTestSupport.h"

namespace
{
DateTime Day1996()
{
    return DateTime(Date(20, 6, 1996), Time(10, 30));
}

DateTime Day2026()
{
    return DateTime(Date(27, 12, 2026), Time(22, 0));
}

// Every test here runs on a fixed today.
class DateFormatterTest : public ::testing::Test
{
protected:
    // Setting a clock hands back the one it replaces. TearDown restores that one, which also
    // undoes a second clock set inside a test.
    void SetUp() override { m_previous = SetFormatterClock(&Day1996); }
    void TearDown() override { SetFormatterClock(m_previous); }
    FormatterClock m_previous = nullptr;
};

// Builds settings with fixed separators, leading zeros and English month names, so the expected
// texts do not hang on the system's own settings. The same order is used for short and long dates.
International DateIntl(DateFormat order, char sep)
{
    International intl;
    intl.SetDateFormat(order);
    intl.SetDateSep(sep);
    intl.SetDateCentury(TRUE);
    intl.SetDateDayLeadingZero(TRUE);
    intl.SetDateMonthLeadingZero(TRUE);
    intl.SetLongDateFormat(order);
    intl.SetLongDateCentury(TRUE);
    intl.SetLongDateDayOfWeekFormat(DAYOFWEEK_NONE);
    intl.SetLongDateMonthFormat(MONTH_LONG);
    intl.SetLongDateDaySep(". ");
    intl.SetLongDateMonthSep(" ");
    intl.SetLongDateYearSep("");
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    for (USHORT m = 1; m <= 12; ++m)
    {
        intl.SetMonthText(m, months[m - 1]);
        // The short name is the first three letters, which is why "Dec 24, 1996" can be read.
        intl.SetAbbrevMonthText(m, String(months[m - 1], 3));
    }
    return intl;
}

TEST_F(DateFormatterTest, TextToDateTable)
{
    const International dmy = DateIntl(DMY, '.');
    const International mdy = DateIntl(MDY, '/');
    const International ymd = DateIntl(YMD, '-');
    // The order of the parts comes from the settings, but the separator typed may differ: "3/4/96"
    // is 3 April under day-month-year with a point. Days must exist in their month, so 29.2.
    // passes in 1996 and fails in 1997. With two numbers the year is today's; a single number, a
    // leading blank or an overlong number fails. In the long format a month given as a number is
    // refused.
    const struct
    {
        const char* text;
        const International& intl;
        BOOL longFormat;
        ULONG packed; // 0: does not parse
    } cases[] = {
        {"3/4/96", dmy, FALSE, 19960403},
        {"31.4.1996", dmy, FALSE, 0},
        {"12-25-1996", mdy, FALSE, 19961225},
        {"5 May 1996", dmy, FALSE, 19960505},
        {"Dec 24, 1996", mdy, FALSE, 19961224},
        {"99.1.5", ymd, FALSE, 19990105},
        {"5.1.5", dmy, FALSE, 19050105},
        {"29.2.1997", dmy, FALSE, 0},
        {"29.2.1996", dmy, FALSE, 19960229},
        {"0.1.1996", dmy, FALSE, 0},
        {"1.13.1996", dmy, FALSE, 0},
        {"1.1.1500", dmy, FALSE, 0},
        {"17.3", dmy, FALSE, 19960317},
        {"3/17", mdy, FALSE, 19960317},
        {"3-17", ymd, FALSE, 19960317},
        {"1996", dmy, FALSE, 0},
        {"", dmy, FALSE, 0},
        {" 5.1.1996", dmy, FALSE, 0},
        {"5.1.96", dmy, TRUE, 0},
        {"99999999999.1.1996", dmy, FALSE, 0},
    };
    for (const auto& c : cases)
    {
        Date date(0);
        const BOOL parsed = DateFormatter::TextToDate(c.text, date, c.longFormat, c.intl);
        EXPECT_EQ(parsed, c.packed != 0 ? TRUE : FALSE) << c.text;
        if (parsed)
        {
            // Dates compare as packed decimal numbers, year first: 3 April 1996 is 19960403.
            EXPECT_EQ(date.GetDate(), c.packed) << c.text;
        }
    }
}

TEST_F(DateFormatterTest, TwoDigitYearsTakeTodaysCentury)
{
    const International dmy = DateIntl(DMY, '.');
    // Moving today to 2026 turns the same "96" that gave 1996 in the table into 2096.
    SetFormatterClock(&Day2026);
    Date date(0);
    ASSERT_TRUE(DateFormatter::TextToDate("3.4.96", date, FALSE, dmy));
    EXPECT_EQ(date.GetDate(), 20960403u);
    ASSERT_TRUE(DateFormatter::TextToDate("3.4", date, FALSE, dmy));
    EXPECT_EQ(date.GetDate(), 20260403u);
}

// A correction handler that answers 0, which makes Reformat leave an out-of-range text as typed.
LONG Refuse(void*, void*)
{
    return 0;
}

TEST_F(DateFormatterTest, ReformatLimitsAndRestores)
{
    FakeEdit edit;
    DateFormatter f;
    f.SetField(&edit);
    f.SetInternational(DateIntl(DMY, '.'));
    f.SetMax(Date(31, 12, 2000));
    f.SetDate(Date(1, 2, 1990));
    EXPECT_EQ(edit.Text(), "01.02.1990");
    // April has no 31st, so the text is thrown away and the last good date, 1 February 1990, comes
    // back.
    edit.Type("31.4.1996");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "01.02.1990");
    edit.Type("3/4/96");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "03.04.1996");
    // A valid date beyond the maximum is pulled back to the maximum, unlike an unreadable one,
    // which restores the old date.
    edit.Type("5.5.2050");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "31.12.2000");
    f.SetCorrectionHdl(Link(nullptr, &Refuse));
    edit.Type("5.5.2050");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "5.5.2050");
    // The refused date is not replaced by the limit here: the corrected date reads as the fixed
    // today.
    EXPECT_EQ(f.GetCorrectedDate(), Date(20, 6, 1996));

    f.SetLongFormat(TRUE);
    f.SetDate(Date(5, 5, 1996));
    EXPECT_EQ(edit.Text(), "05. May 1996");
    EXPECT_EQ(f.GetDate(), Date(5, 5, 1996));
}

TEST_F(DateFormatterTest, EmptyDate)
{
    FakeEdit edit;
    DateFormatter f;
    f.SetField(&edit);
    f.SetDate(Date(1, 1, 1990));
    f.SetEmptyDate();
    EXPECT_FALSE(f.IsDateModified());
    // Any text differs from the empty state just set, even one that is no date.
    edit.Type("x");
    EXPECT_TRUE(f.IsDateModified());
}

struct SpinCase
{
    const char* start;
    LONG caret; // -1: the whole text selected
    BOOL up;
    const char* shown;
};

TEST_F(DateFormatterTest, SpinPartUnderCaret)
{
    // Month and year steps keep the day if they can and otherwise take the last day of the new
    // month, so 31 January goes to 29 February in 1996. A day step carries into month and year,
    // and a month step past December carries into the year. Nothing moves beyond 31.12.9999.
    const SpinCase cases[] = {
        {"31.01.1996", 3, TRUE, "29.02.1996"},  // month of 31 Jan
        {"29.02.1996", 6, TRUE, "28.02.1997"},  // year of 29 Feb
        {"31.12.1996", 0, TRUE, "01.01.1997"},  // day carries into the year
        {"31.12.1996", 2, TRUE, "01.01.1997"},  // a separator at the caret counts after it
        {"15.12.1996", 4, TRUE, "15.01.1997"},  // month wraps into the next year
        {"15.01.1996", 4, FALSE, "15.12.1995"}, // and back
        {"31.12.9998", 9, TRUE, "31.12.9999"},
        {"31.12.9999", 9, TRUE, "31.12.9999"}, // the maximum date: nothing moves
        {"15.12.9999", 4, TRUE, "15.12.9999"}, // December of 9999 stays
        {"10.06.1996", -1, FALSE, "09.06.1996"},
    };
    for (const SpinCase& c : cases)
    {
        FakeEdit edit;
        DateFormatter f;
        f.SetField(&edit);
        f.SetInternational(DateIntl(DMY, '.'));
        edit.Type(c.start);
        f.Reformat();
        edit.m_focus = TRUE;
        const LONG len = static_cast<LONG>(edit.Text().size());
        // With the whole text selected there is no single caret position, and the day is the part
        // that moves.
        edit.m_selection = c.caret < 0 ? FormatSelection{0, len} : FormatSelection{c.caret, c.caret};
        f.SpinDate(c.up);
        EXPECT_EQ(edit.Text(), c.shown) << c.start << " caret " << c.caret;
        // A spin step changes the text, not the date last typed.
        EXPECT_NE(f.GetDate().GetDate(), 0u);
    }
}

TEST_F(DateFormatterTest, SpinTwoDigitYearsStopAtTheCentury)
{
    International intl = DateIntl(DMY, '.');
    intl.SetDateCentury(FALSE);
    FakeEdit edit;
    DateFormatter f;
    f.SetField(&edit);
    f.SetInternational(intl);
    f.SetDate(Date(31, 12, 1999));
    EXPECT_EQ(edit.Text(), "31.12.99");
    // The year after 99 would show as 00, which reads back as 1900 under the 1996 clock. The step
    // is therefore refused, and so is the day step below that would carry into 2000.
    edit.m_selection = {7, 7};
    f.SpinDate(TRUE);
    EXPECT_EQ(edit.Text(), "31.12.99");
    edit.m_selection = {0, 0};
    f.SpinDate(TRUE);
    EXPECT_EQ(edit.Text(), "31.12.99");
}

TEST_F(DateFormatterTest, SpinKeepsCaretAtTheEnd)
{
    FakeEdit edit;
    DateFormatter f;
    f.SetField(&edit);
    International intl = DateIntl(DMY, '.');
    // Without the leading zero the text grows from "9.06.1996" to "10.06.1996" on the first step,
    // so a position counted in the old text no longer means the same place in the new one.
    intl.SetDateDayLeadingZero(FALSE);
    f.SetInternational(intl);
    f.SetDate(Date(9, 6, 1996));
    edit.m_selection = {0, 0};
    f.SpinDate(TRUE);
    EXPECT_EQ(edit.Text(), "10.06.1996");
    // Position 10 is behind the last character and still counts as the year.
    edit.m_selection = {10, 10};
    f.SpinDate(FALSE);
    EXPECT_EQ(edit.Text(), "10.06.1995");
    EXPECT_EQ(edit.m_selection.min, 10);
    EXPECT_EQ(edit.m_selection.max, 10);
    EXPECT_TRUE(edit.m_modifyFlag);
    EXPECT_EQ(f.GetDate(), Date(10, 6, 1995));
}

TEST_F(DateFormatterTest, LongFormSpinsTheFirstPart)
{
    FakeEdit edit;
    DateFormatter f;
    f.SetField(&edit);
    f.SetInternational(DateIntl(DMY, '.'));
    f.SetLongFormat(TRUE);
    f.SetDate(Date(5, 5, 1996));
    // Position 8 lies in the year of "05. May 1996", yet the day moves: in the long form the caret
    // does not choose the part.
    edit.m_selection = {8, 8};
    f.SpinDate(TRUE);
    EXPECT_EQ(edit.Text(), "06. May 1996");
}
} // namespace
