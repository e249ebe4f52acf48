// The formatted fields driven by keys on the virtual clock: spin keys with wrap, Page Up and
// Page Down, the caret after a carry, a refused correction and the reformat on focus loss.
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/controls/format/DateField.h"
#include "gui/controls/format/FormattedBox.h"
#include "gui/controls/format/FormatterContext.h"
#include "gui/controls/format/NumericField.h"
#include "gui/controls/tests/FormatTestSupport.h"

#include <string>

using namespace ctltest;

namespace
{
// The date and time the formatters see as now. The year 1996 completes dates typed without one.
DateTime Fixed()
{
    return DateTime(Date(20, 6, 1996), Time(10, 30));
}

class FormattedFieldTest : public ControlTest
{
protected:
    // The old clock is kept, since it is a setting outside the fixture that TearDown has to put
    // back. m_other is a second control that can take the focus away from the field under test.
    void SetUp() override
    {
        ControlTest::SetUp();
        m_clock = SetFormatterClock(&Fixed);
        m_other = std::make_unique<Edit>(m_appWindow.get());
        m_other->SetPosSizePixel(Point(10, 200), Size(100, 20));
        m_other->Show();
    }
    void TearDown() override
    {
        // The edit is a child of m_appWindow, so it goes before the base class takes its windows
        // down.
        m_other.reset();
        SetFormatterClock(m_clock);
        ControlTest::TearDown();
    }
    // Gives the field the focus, so that the driver's keys reach it, and pumps to have the pending
    // events handled before the test goes on.
    template <class Field> void Place(Field& field)
    {
        field.SetPosSizePixel(Point(10, 50), Size(120, 20));
        field.Show();
        field.GrabFocus();
        Pump();
    }
    static std::string Text(const Window& w) { return tools::Std(w.GetText()); }

    FormatterClock m_clock = nullptr;
    std::unique_ptr<Edit> m_other;
};

TEST_F(FormattedFieldTest, NumericSpinKeysWrapAndKeepTheCaretAtTheEnd)
{
    NumericField field(m_appWindow.get(), WB_BORDER | WB_SPIN);
    field.SetInternational(DotIntl());
    field.SetDecimalDigits(0);
    field.SetMin(-5);
    field.SetMax(10);
    field.SetFirst(-5);
    field.SetLast(10);
    Place(field);
    field.SetValue(9);
    field.SetSelection(1, 1);
    // Each step starts from the result of the one before. From 9, Up gives 10, Up again wraps to
    // the first value -5 and Down wraps back to 10. Page Down then jumps to the first value and
    // Page Up to the last.
    const struct
    {
        USHORT vk;
        const char* shown;
    } steps[] = {{VK_UP, "10"}, {VK_UP, "-5"}, {VK_DOWN, "10"}, {VK_PAGEDOWN, "-5"}, {VK_PAGEUP, "10"}};
    for (const auto& s : steps)
    {
        driver.Key(s.vk);
        Pump();
        EXPECT_EQ(Text(field), s.shown);
    }
    // The caret was at the end of "9": after the carry to "10" it is still at the end.
    field.SetValue(9);
    field.SetSelection(1, 1);
    driver.Key(VK_UP);
    Pump();
    EXPECT_EQ(field.GetSelection().Min(), 2);
    EXPECT_EQ(field.GetSelection().Max(), 2);
    EXPECT_TRUE(field.IsModified());
}

// A correction handler that returns 0, which refuses the correction: the field then leaves the
// typed text as it is.
LONG Refuse(void*, void*)
{
    return 0;
}

TEST_F(FormattedFieldTest, FocusLossReformatsAndARefusalKeepsTheText)
{
    NumericField field(m_appWindow.get(), WB_BORDER);
    field.SetInternational(CommaIntl());
    field.SetDecimalDigits(2);
    // Values count in units of the last decimal, so with two digits 10000 is 100,00.
    field.SetMax(10000);
    Place(field);
    EXPECT_EQ(Text(field), "0,00");
    // Selects all four characters of "0,00", so that typing replaces them.
    field.SetSelection(0, 4);
    driver.Type("250");
    Pump();
    EXPECT_EQ(Text(field), "250");
    m_other->GrabFocus();
    Pump();
    // "250" is read as 250,00, that is 25000, and is cut to the maximum 10000. This happens on
    // focus loss only; while typing the text stayed "250".
    EXPECT_EQ(Text(field), "100,00");
    EXPECT_EQ(field.GetValue(), 10000);

    field.SetCorrectionHdl(Link(nullptr, &Refuse));
    field.GrabFocus();
    Pump();
    // 0xFFFF lies behind any text used here, so everything is selected and replaced.
    field.SetSelection(0, 0xFFFF);
    driver.Type("250");
    Pump();
    m_other->GrabFocus();
    Pump();
    EXPECT_EQ(Text(field), "250");
}

TEST_F(FormattedFieldTest, StrictNumericFieldDropsLetters)
{
    NumericField field(m_appWindow.get(), WB_BORDER);
    field.SetInternational(DotIntl());
    field.SetDecimalDigits(0);
    field.SetStrictFormat(TRUE);
    Place(field);
    field.SetSelection(0, 0xFFFF);
    driver.Type("1x2-");
    Pump();
    // The x is dropped, but the minus passes although it stands at the end: the filter looks at
    // single keys, not at the number as a whole. The focus is still here, so nothing has been
    // reformatted.
    EXPECT_EQ(Text(field), "12-");
}

TEST_F(FormattedFieldTest, DateFieldStepsThePartUnderTheCaret)
{
    International intl = DotIntl();
    intl.SetDateFormat(DMY);
    intl.SetDateSep('.');
    intl.SetDateCentury(TRUE);
    intl.SetDateDayLeadingZero(TRUE);
    intl.SetDateMonthLeadingZero(TRUE);
    DateField field(m_appWindow.get(), WB_BORDER | WB_SPIN);
    field.SetInternational(intl);
    Place(field);
    field.SetDate(Date(31, 1, 1996));
    // Position 3 in "31.01.1996" is the start of the month, so Up steps the month. February has no
    // 31st, and the day falls back to 29 because 1996 is a leap year.
    field.SetSelection(3, 3);
    driver.Key(VK_UP);
    Pump();
    EXPECT_EQ(Text(field), "29.02.1996");
    // A typed date with one separator takes this year, seen on focus loss.
    field.SetSelection(0, 0xFFFF);
    driver.Type("17.3");
    Pump();
    m_other->GrabFocus();
    Pump();
    // The missing year comes from Fixed, and the leading zero and the century from the settings
    // above.
    EXPECT_EQ(Text(field), "17.03.1996");
    EXPECT_EQ(field.GetDate(), Date(17, 3, 1996));
}

TEST_F(FormattedFieldTest, TimeAndLongCurrencyFields)
{
    International intl = DotIntl();
    intl.SetTimeSep(':');
    intl.SetTimeFormat(HOUR_24);
    intl.SetTimeLeadingZero(TRUE);
    intl.SetTimePM("");
    TimeField time(m_appWindow.get(), WB_BORDER);
    time.SetInternational(intl);
    Place(time);
    time.SetTime(Time(23, 30));
    // The caret is in the hours. One hour after 23:30 would pass the end of the day, so the field
    // stops at 23:59.
    time.SetSelection(0, 0);
    driver.Key(VK_UP);
    Pump();
    EXPECT_EQ(Text(time), "23:59");

    intl.SetCurrSymbol("$");
    intl.SetCurrPositiveFormat(0);
    intl.SetCurrDigits(2);
    LongCurrencyField money(m_appWindow.get(), WB_BORDER);
    money.SetInternational(intl);
    // The limit is far beyond a LONG, so it is built from a string. The amount typed below is too
    // large for a LONG as well.
    money.SetMax(BigInt(String("100000000000000000000000")));
    Place(money);
    money.SetSelection(0, 0xFFFF);
    driver.Type("12345678901234567890");
    Pump();
    m_other->GrabFocus();
    Pump();
    EXPECT_EQ(Text(money), "$12,345,678,901,234,567,890.00");
    // Up from the maximum shows the minimum.
    money.SetValue(money.GetMax());
    money.GrabFocus();
    Pump();
    driver.Key(VK_UP);
    Pump();
    EXPECT_EQ(Text(money), "$0.00");
}
} // namespace

namespace
{
TEST_F(FormattedFieldTest, BoxesReformatTheirEntries)
{
    NumericBox box(m_appWindow.get());
    box.SetInternational(DotIntl());
    box.SetDecimalDigits(1);
    box.InsertEntry("1");
    box.InsertEntry("2.5");
    box.InsertEntry("300");
    box.InsertEntry("none");
    // Set after the entries went in, so it has to reformat them. With one decimal 100 means 10.0,
    // which is why "300" becomes "10.0".
    box.SetMax(100);
    EXPECT_EQ(tools::Std(box.GetEntry(0)), "1.0");
    EXPECT_EQ(tools::Std(box.GetEntry(1)), "2.5");
    EXPECT_EQ(tools::Std(box.GetEntry(2)), "10.0");
    EXPECT_EQ(tools::Std(box.GetEntry(3)), "none"); // an entry that is no number keeps its text
    // The USHORT picks the overload that takes an entry position; GetValue without an argument
    // gives the box's own value.
    EXPECT_EQ(box.GetValue(USHORT{2}), 100);
    // 25 is 2.5 in tenths, the entry at position 1. In the same way RemoveValue(10) below takes
    // out "1.0".
    EXPECT_EQ(box.GetValuePos(25), 1);
    box.RemoveValue(10);
    EXPECT_EQ(box.GetEntryCount(), 3);

    International intl = DotIntl();
    intl.SetDateFormat(DMY);
    intl.SetDateSep('.');
    intl.SetDateCentury(TRUE);
    intl.SetDateDayLeadingZero(TRUE);
    intl.SetDateMonthLeadingZero(TRUE);
    DateBox dates(m_appWindow.get());
    dates.SetInternational(intl);
    dates.InsertEntry("3/4/96");
    // Without a year this is 9 September 1996 by the fixed clock, which is later than the maximum
    // and becomes 1 September.
    dates.InsertEntry("9.9");
    dates.SetMax(Date(1, 9, 1996));
    EXPECT_EQ(tools::Std(dates.GetEntry(0)), "03.04.1996");
    EXPECT_EQ(tools::Std(dates.GetEntry(1)), "01.09.1996");
    EXPECT_EQ(dates.GetDate(USHORT{0}), Date(3, 4, 1996));

    MetricBox lengths(m_appWindow.get());
    lengths.SetInternational(DotIntl());
    lengths.SetDecimalDigits(1);
    lengths.SetUnit(FUNIT_MM);
    lengths.SetMax(100000);
    lengths.InsertValue(20, FUNIT_CM); // 2.0 cm
    // 10 is 1.0 inch in tenths, and 1 inch is 25.4 mm. Read back in centimetres it is 2.54, so 25
    // in tenths.
    lengths.InsertValue(10, FUNIT_INCH);
    EXPECT_EQ(tools::Std(lengths.GetEntry(0)), "20.0mm");
    EXPECT_EQ(tools::Std(lengths.GetEntry(1)), "25.4mm");
    EXPECT_EQ(lengths.GetValue(USHORT{1}, FUNIT_CM), 25);
    EXPECT_EQ(lengths.GetValuePos(200, FUNIT_MM), 0);

    PatternBox codes(m_appWindow.get());
    codes.InsertEntry("1234");
    // The L marks the place of a literal, taken from the same position of the second mask. The
    // digits of "1234" fill the N places around it, giving "12-34".
    codes.SetMask("NNLNN", "  -  ");
    EXPECT_EQ(tools::Std(codes.GetEntry(0)), "12-34");
    // The plain digits still find the entry, although its text now has the dash.
    EXPECT_EQ(codes.GetStringPos("1234"), 0);
}
} // namespace
