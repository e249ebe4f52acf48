/*
 * Checks how TimeFormatter turns typed text into a Time, writes it back in each field format, and
 * steps the part under the caret. Times are compared in packed form, hours * 1000000 + minutes *
 * 10000 + seconds * 100 + hundredths, so 9:30 is 9300000. The parsing table calls TextToTime
 * directly. The other tests attach a FakeEdit with SetField, set the locale, format and limits,
 * and then compare the text left in the edit.
 */
#include "gui/controls/format/TimeFormatter.h"

#include <gtest/gtest.h>

#include "gui/controls/format/FormatterContext.h"
#include "gui/controls/tests/FormatTestSupport.h"

namespace
{
// Fixes separators, leading zero and the AM and PM texts, so the results do not depend on the
// system's settings.
International TimeIntl()
{
    International intl;
    intl.SetTimeSep(':');
    intl.SetTime100SecSep(',');
    intl.SetTimeFormat(HOUR_24);
    intl.SetTimeLeadingZero(TRUE);
    intl.SetTimeAM("AM");
    intl.SetTimePM("PM");
    return intl;
}

// A 24-hour International writes its after-noon text behind every time; keep it empty there.
International Clock24()
{
    International intl = TimeIntl();
    intl.SetTimePM("");
    intl.SetTimeAM("");
    return intl;
}

TEST(TimeFormatterTest, TextToTimeTable)
{
    const International intl = TimeIntl();
    const struct
    {
        const char* text;
        // The format decides what a lone number means and what is kept: "75" with TIMEF_SEC_CS is
        // 75 seconds, or 1:15, packed as 11500. TIMEF_SEC drops hundredths, and TIMEF_NONE drops
        // seconds as well.
        TimeFieldFormat format;
        BOOL duration;
        bool parses;
        // Compared only when parses is true. A hundredths part of 100 still carries over, so
        // 12:30:15:100 becomes 12:30:16 or 12301600, while 101 is refused.
        LONG packed;
    } cases[] = {
        {"9.30", TIMEF_NONE, FALSE, true, 9300000},
        {"930", TIMEF_NONE, FALSE, false, 0},
        {"9:30 PM", TIMEF_NONE, FALSE, true, 21300000},
        {"9:30 pm", TIMEF_NONE, FALSE, true, 21300000},
        {"12:05 AM", TIMEF_NONE, FALSE, true, 50000},
        {"12:05 PM", TIMEF_NONE, FALSE, true, 12050000},
        {"75", TIMEF_SEC_CS, FALSE, true, 11500},
        {"1:02:03:04", TIMEF_SEC_CS, FALSE, true, 1020304},
        {"-1:30", TIMEF_NONE, TRUE, true, -1300000},
        {"-1:30", TIMEF_NONE, FALSE, true, 10000},
        {"1:-30", TIMEF_NONE, TRUE, true, -1300000},
        {"12:61", TIMEF_NONE, FALSE, false, 0},
        {"12:30:15:100", TIMEF_100TH_SEC, FALSE, true, 12301600},
        {"12:30:15:101", TIMEF_100TH_SEC, FALSE, false, 0},
        {"12:30:15:44", TIMEF_SEC, FALSE, true, 12301500},
        {"12:30:15", TIMEF_NONE, FALSE, true, 12300000},
        {"30:00", TIMEF_NONE, FALSE, true, 30000000}, // the maximum limits it later
        {"", TIMEF_NONE, FALSE, false, 0},
        // Beyond 2147 hours the packed form would overflow: the value stops at its maximum.
        {"3000:00", TIMEF_NONE, TRUE, true, 2147483647},
        {"-99999999999999:00", TIMEF_NONE, TRUE, true, -2147483647},
        {"5000000:00:00:00", TIMEF_SEC_CS, TRUE, true, 2147483647},
    };
    for (const auto& c : cases)
    {
        Time time(0);
        EXPECT_EQ(TimeFormatter::TextToTime(c.text, time, c.format, c.duration, intl),
                  c.parses ? TRUE : FALSE)
            << c.text;
        if (c.parses)
        {
            EXPECT_EQ(time.GetTime(), c.packed) << c.text;
        }
    }
}

TEST(TimeFormatterTest, ReformatWritesEachForm)
{
    const struct
    {
        TimeFieldFormat format;
        BOOL duration;
        const char* typed;
        // The total-seconds form folds hours and minutes in: 1:02:03:04 becomes 3600 + 120 + 3 =
        // 3723 seconds and 4 hundredths.
        const char* shown;
    } cases[] = {
        {TIMEF_NONE, FALSE, "9.30", "09:30"},
        {TIMEF_SEC, FALSE, "9:30:5", "09:30:05"},
        {TIMEF_100TH_SEC, FALSE, "9:30:5:7", "09:30:05,07"},
        {TIMEF_SEC_CS, FALSE, "75", "75,00"},
        {TIMEF_SEC_CS, FALSE, "1:02:03:04", "3723,04"},
        {TIMEF_NONE, TRUE, "-1:30", "-01:30"},
        {TIMEF_SEC_CS, TRUE, "-90", "90,00"}, // this form drops the sign
        {TIMEF_NONE, FALSE, "25:00", "23:59"},
    };
    for (const auto& c : cases)
    {
        FakeEdit edit;
        TimeFormatter f;
        f.SetField(&edit);
        f.SetInternational(Clock24());
        f.SetFormat(c.format);
        f.SetDuration(c.duration);
        // A duration may be negative, so the lower limit is moved to -23:59:59.99 in packed form.
        if (c.duration)
            f.SetMin(Time(-23595999));
        edit.Type(c.typed);
        f.Reformat();
        EXPECT_EQ(edit.Text(), c.shown) << c.typed;
    }
}

TEST(TimeFormatterTest, SpinHoursOfTimeAndDuration)
{
    FakeEdit edit;
    TimeFormatter f;
    f.SetField(&edit);
    f.SetInternational(Clock24());
    f.SetTime(Time(23, 30));
    EXPECT_EQ(edit.Text(), "23:30");
    // A caret at the start selects the hours. One hour more than 23:30 would be 24:30, beyond a
    // time of day, so the step stops at 23:59.
    edit.m_selection = {0, 0};
    f.SpinTime(TRUE);
    EXPECT_EQ(edit.Text(), "23:59");

    f.SetDuration(TRUE);
    // With the limit raised to 100 hours, the same step from 23:30 reaches 24:30.
    f.SetMax(Time(100, 0));
    f.SetTime(Time(23, 30));
    edit.m_selection = {0, 0};
    f.SpinTime(TRUE);
    EXPECT_EQ(edit.Text(), "24:30");
    // The caret behind the first separator steps the minutes, down past zero hours.
    f.SetMin(Time(-100000000));
    f.SetTime(Time(0, 0));
    edit.m_selection = {3, 3};
    f.SpinTime(FALSE);
    EXPECT_EQ(edit.Text(), "-00:01");

    // Seconds and hundredths of the total-seconds form.
    f.SetFormat(TIMEF_SEC_CS);
    f.SetTime(Time(0, 1, 15));
    EXPECT_EQ(edit.Text(), "75,00");
    // A caret inside "75" steps whole seconds; behind the comma, at 5, it steps hundredths.
    edit.m_selection = {1, 1};
    f.SpinTime(TRUE);
    EXPECT_EQ(edit.Text(), "76,00");
    edit.m_selection = {5, 5};
    f.SpinTime(TRUE);
    EXPECT_EQ(edit.Text(), "76,01");
    // The text is rewritten by the step, but the caret stays, so repeated steps act on the same
    // part.
    EXPECT_EQ(edit.m_selection.min, 5);
}

TEST(TimeFormatterTest, SpinStopsAtThePackedMaximum)
{
    FakeEdit edit;
    TimeFormatter f;
    f.SetField(&edit);
    f.SetInternational(Clock24());
    f.SetDuration(TRUE);
    f.SetMax(TimeFormatter::MaxPackedTime());
    // One hour more would be packed as 2148000000, above the 2147483647 a 32-bit LONG can hold.
    f.SetTime(Time(2147, 0));
    edit.m_selection = {0, 0};
    f.SpinTime(TRUE);
    // 2148 hours do not fit: the step stops at 2147:48:36.47, shown without its seconds.
    EXPECT_EQ(edit.Text(), "2147:48");
    EXPECT_EQ(f.GetTime(), Time(2147, 48));
}

// A fixed clock for the formatter, so that a result taken from the current time can be predicted.
DateTime Noon()
{
    return DateTime(Date(1, 1, 2000), Time(12, 0));
}

// Returning 0 from the correction handler refuses the correction.
LONG Refuse(void*, void*)
{
    return 0;
}

TEST(TimeFormatterTest, RefusedCorrectionKeepsTheText)
{
    // The clock is shared by all formatters, so the previous one is kept and put back at the end.
    const FormatterClock previous = SetFormatterClock(&Noon);
    FakeEdit edit;
    TimeFormatter f;
    f.SetField(&edit);
    f.SetInternational(Clock24());
    f.SetMax(Time(18, 0));
    f.SetCorrectionHdl(Link(nullptr, &Refuse));
    edit.Type("19:00");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "19:00");
    // The value offered is the clock's noon and not the maximum of 18:00.
    EXPECT_EQ(f.GetCorrectedTime(), Time(12, 0));
    SetFormatterClock(previous);
}
} // namespace
