/*
 * Checks how amounts of money are read from text and written back, with a point between thousands
 * and a comma before the decimals. Values are whole numbers in the smallest unit, so 12,00 with
 * two decimals is held as 1200. The first tests call the parser directly or feed it the text
 * written for an amount; the field tests type into a fake edit, call Reformat and compare the text
 * and value that result. The tests at the end use big integers for amounts that a LONG cannot
 * hold.
 */
#include "gui/controls/format/CurrencyFormatter.h"
#include "gui/controls/format/LongCurrencyFormatter.h"

#include <gtest/gtest.h>

#include "gui/controls/tests/FormatTestSupport.h"

namespace
{
// "1.234,50 DM", negative with a trailing minus: "1.234,50 DM-".
International MarkIntl(USHORT negativeFormat = 10)
{
    International intl = CommaIntl();
    intl.SetCurrSymbol("DM");
    intl.SetCurrDigits(2);
    intl.SetCurrPositiveFormat(3);
    intl.SetCurrNegativeFormat(negativeFormat);
    intl.SetCurrZeroChar('0');
    return intl;
}

TEST(CurrencyFormatterTest, CurrencyModeSigns)
{
    const International trailing = MarkIntl(10);
    const International leading = MarkIntl(1);
    // A minus at the end counts only if the negative format puts it there: "5-" gives -500 with
    // format 10 but 500 with format 1. A minus in front counts with both. A bracket left open is
    // ignored. Surplus decimals are rounded, so 1.234,565 becomes 123457 and 1,2345 becomes 123.
    const struct
    {
        const char* text;
        const International& intl;
        bool parses;
        LONG value;
    } cases[] = {
        {"12", trailing, true, 1200}, {"(5)", trailing, true, -500},
        {"5-", trailing, true, -500}, {"5 DM-", trailing, true, -500},
        {"5-", leading, true, 500},   {"-5", leading, true, -500},
        {"-5", trailing, true, -500}, {"DM -1.234,565", leading, true, -123457},
        {"(5", trailing, true, 500},  {"-", trailing, false, 0},
        {"DM", trailing, false, 0},   {"1,2345", trailing, true, 123},
    };
    for (const auto& c : cases)
    {
        // The 77 is a marker: a text that does not parse must leave the caller's value as it was.
        LONG value = 77;
        EXPECT_EQ(NumericFormatter::TextToLong(c.text, value, 2, c.intl, TRUE), c.parses ? TRUE : FALSE)
            << c.text;
        EXPECT_EQ(value, c.parses ? c.value : 77) << c.text;
    }
}

TEST(CurrencyFormatterTest, EveryNegativeFormatReadsBackNegative)
{
    for (USHORT format = 0; format <= 15; ++format)
    {
        const International intl = MarkIntl(format);
        const String shown = intl.GetCurr(-123450, 2);
        LONG value = 0;
        EXPECT_TRUE(NumericFormatter::TextToLong(shown, value, 2, intl, TRUE));
        EXPECT_EQ(value, -123450) << "format " << format << ": " << tools::Std(shown);
    }
}

TEST(CurrencyFormatterTest, ReformatWritesTheAmount)
{
    FakeEdit edit;
    CurrencyFormatter f;
    f.SetField(&edit);
    // The minimum is lowered to -1.000.000,00 so that the negative rows below are not clamped.
    f.SetMin(-100000000);
    f.SetInternational(MarkIntl(10));
    EXPECT_EQ(f.GetDecimalDigits(), 2);
    // The rows share one field, so their order matters: "nothing" does not parse, and the field
    // goes back to the 0,01 left by the row before it, which is 0,005 rounded up.
    const struct
    {
        const char* typed;
        const char* shown;
        LONG value;
    } cases[] = {
        {"12", "12,00 DM", 1200}, {"(5)", "5,00 DM-", -500}, {"1234,5-", "1.234,50 DM-", -123450},
        {"0,005", "0,01 DM", 1},  {"nothing", "0,01 DM", 1},
    };
    for (const auto& c : cases)
    {
        edit.Type(c.typed);
        f.Reformat();
        EXPECT_EQ(edit.Text(), c.shown) << c.typed;
        EXPECT_EQ(f.GetValue(), c.value) << c.typed;
    }
    // With three decimals 1,2345 rounds up to 1,235, and the value counts thousandths: 1235.
    f.SetDecimalDigits(3);
    edit.Type("1,2345");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "1,235 DM");
    EXPECT_EQ(f.GetValue(), 1235);
}

TEST(LongCurrencyFormatterTest, AmountsBeyondALong)
{
    International intl = MarkIntl(10);
    const struct
    {
        const char* value;
        const char* text;
    } cases[] = {
        {"12345678901234", "123.456.789.012,34 DM"},
        {"-12345678901234", "123.456.789.012,34 DM-"},
        {"5000000000", "50.000.000,00 DM"},
        {"123456789012345678901234567", "1.234.567.890.123.456.789.012.345,67 DM"},
        {"1234", "12,34 DM"},
        {"-111111111100", "1.111.111.111,00 DM-"}, // no fraction: the sign stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(tools::Std(GetLongCurr(intl, BigInt(String(c.value)), 2)), c.text) << c.value;
}

TEST(LongCurrencyFormatterTest, SpliceWithoutLeadingZero)
{
    // Without the leading zero the fraction 0,05 is written ",05": the integer part goes before
    // the separator, not over the fraction's 0.
    International intl = MarkIntl(10);
    intl.SetNumLeadingZero(FALSE);
    EXPECT_EQ(tools::Std(GetLongCurr(intl, BigInt(String("500000000005")), 2)), "5.000.000.000,05 DM");
    intl.EnableNumThousandSep(FALSE);
    EXPECT_EQ(tools::Std(GetLongCurr(intl, BigInt(String("-500000000005")), 2)), "5000000000,05 DM-");
}

TEST(LongCurrencyFormatterTest, FieldKeepsTwentyDigits)
{
    FakeEdit edit;
    LongCurrencyFormatter f;
    f.SetField(&edit);
    f.SetInternational(MarkIntl(10));
    // Twenty typed digits become 22 once two decimals are added, so this 24-digit maximum leaves
    // them unclamped.
    f.SetMax(BigInt(String("999999999999999999999999")));
    edit.Type("12345678901234567890");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "12.345.678.901.234.567.890,00 DM");
    EXPECT_EQ(tools::Std(static_cast<String>(f.GetValue())), "1234567890123456789000");

    // Far beyond 2^128 the text is out of range and clamped, never wrapped.
    edit.Type(std::string(60, '9').c_str());
    f.Reformat();
    EXPECT_EQ(f.GetValue(), f.GetMax());

    f.SetDecimalDigits(2);
    // Denormalize drops the decimals with rounding, so 150, meaning 1,50, becomes 2. Normalize
    // goes the other way and multiplies by 100.
    EXPECT_EQ(f.Denormalize(BigInt(static_cast<LONG>(150))), BigInt(static_cast<LONG>(2)));
    EXPECT_EQ(f.Normalize(BigInt(String("100000000000"))), BigInt(String("10000000000000")));
}
} // namespace
