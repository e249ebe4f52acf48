/*
 * Checks a formatter that holds a decimal number as a whole LONG scaled by its digits, so 12,5 at
 * two digits is 1250. Text typed into a fake edit is parsed by Reformat, held to the limits and
 * written back in canonical form; a correction Link can veto that clamp. Other tests cover the
 * static parser, the scaling helpers and the tracking of changes against the last value set.
 */
#include "gui/controls/format/NumericFormatter.h"

#include <gtest/gtest.h>

#include "gui/controls/tests/FormatTestSupport.h"

namespace
{
// One parser input with its outcome. When parses is false, value is not used: the output must then
// keep what it held before.
struct TextCase
{
    const char* text;
    USHORT digits;
    bool parses;
    LONG value;
};

TEST(NumericFormatterTest, TextToLongTable)
{
    const International intl = CommaIntl();
    // Digits beyond the wanted count decide the rounding: 12,555 at two digits gives 1256 and
    // 12,554 gives 1255. In "1,2,9" the text is read as 1,29, which rounds to 13 tenths. The
    // lowest long is written as -2147483647 - 1 because 2147483648 alone does not fit a 32-bit
    // int.
    const TextCase cases[] = {
        {"  12,5  ", 2, true, 1250},
        {"12,555", 2, true, 1256},
        {"-12,555", 2, true, -1256},
        {"12,554", 2, true, 1255},
        {",5", 1, true, 5},
        {"1a2b3", 0, true, 123},
        {"1.234,5", 1, true, 12345}, // thousands separators drop out
        {"1,2,9", 1, true, 13},      // the first separator splits; later ones drop out
        {"0,05", 1, true, 1},        // half rounds away from zero
        {"-0,05", 1, true, -1},
        {"-", 0, false, 0},
        {"abc", 0, false, 0},
        {"", 0, false, 0},
        {"   ", 0, false, 0},
        {"2147483647", 0, true, 2147483647},
        {"-2147483648", 0, true, -2147483647 - 1},
        // Beyond 32 bits the value saturates instead of wrapping.
        {"4294967297", 0, true, 2147483647},
        {"-99999999999999999999999", 0, true, -2147483647 - 1},
        {"21474836,48", 2, true, 2147483647},
    };
    for (const TextCase& c : cases)
    {
        // 77 marks an untouched output; no row expects it as a parsed value.
        LONG value = 77;
        EXPECT_EQ(NumericFormatter::TextToLong(c.text, value, c.digits, intl, FALSE), c.parses ? TRUE : FALSE)
            << c.text;
        EXPECT_EQ(value, c.parses ? c.value : 77) << c.text;
    }
}

TEST(NumericFormatterTest, ReformatShowsCanonicalText)
{
    FakeEdit edit;
    NumericFormatter f;
    f.SetField(&edit);
    f.SetInternational(CommaIntl());
    f.SetDecimalDigits(2);
    // At two digits the limit is 10.000,00. "99999" would be 9999900 and is clamped to it, while
    // "-3" ends at the lower limit of 0.
    f.SetMax(1000000);
    // The rows build on each other: "xyz" shows the clamped value left by the row before it.
    const struct
    {
        const char* typed;
        const char* shown;
        LONG value;
    } cases[] = {
        {" 12,5 ", "12,50", 1250},
        {"1234", "1.234,00", 123400},
        {"-3", "0,00", 0},
        {"9999", "9.999,00", 999900},
        {"99999", "10.000,00", 1000000},
        // A text that does not parse shows the last value again.
        {"xyz", "10.000,00", 1000000},
    };
    for (const auto& c : cases)
    {
        edit.Type(c.typed);
        f.Reformat();
        EXPECT_EQ(edit.Text(), c.shown) << c.typed;
        EXPECT_EQ(f.GetValue(), c.value) << c.typed;
    }
}

// Returning 0 vetoes the correction, so the text stays as it was typed.
LONG Refuse(void*, void*)
{
    return 0;
}

// Returning 1 lets the correction go ahead. The corrected value is read here because it is 0 again
// after Reformat.
LONG Accept(void* seen, void* caller)
{
    *static_cast<LONG*>(seen) = static_cast<NumericFormatter*>(caller)->GetCorrectedValue();
    return 1;
}

TEST(NumericFormatterTest, CorrectionLinkOnClamp)
{
    FakeEdit edit;
    NumericFormatter f;
    f.SetField(&edit);
    f.SetMax(100);
    edit.Type("250");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "100");

    f.SetCorrectionHdl(Link(nullptr, &Refuse));
    edit.Type("250");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "250");
    EXPECT_EQ(f.GetCorrectedValue(), 0);

    // Twenty digits are out of range, not a wrapped small number: the Link is asked.
    LONG seen = -1;
    f.SetCorrectionHdl(Link(&seen, &Accept));
    // This is 2^64 + 5. Wrapped to 64 bits it would be 5, which lies within the limits, and the
    // Link would never be asked.
    edit.Type("18446744073709551621");
    f.Reformat();
    EXPECT_EQ(seen, 100);
    EXPECT_EQ(edit.Text(), "100");
    EXPECT_EQ(f.GetCorrectedValue(), 0);

    // At the largest long limit a wider text is still beyond it.
    f.SetCorrectionHdl(Link(nullptr, &Refuse));
    // The parsed value saturates at 2147483647, which equals this limit, so comparing it with the
    // limit cannot reveal the overflow. The text stays only if the Link was still asked and
    // refused.
    f.SetMax(2147483647);
    edit.Type("2147483648");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "2147483648");
}

TEST(NumericFormatterTest, NormalizeAndDenormalize)
{
    NumericFormatter f;
    f.SetDecimalDigits(2);
    EXPECT_EQ(f.Denormalize(-149), 0);
    EXPECT_EQ(f.Denormalize(150), 2);
    // The exact quotient is 21474836.47. Adding half a unit in 32 bits before dividing would
    // overflow here.
    EXPECT_EQ(f.Denormalize(2147483647), 21474836);
    EXPECT_EQ(f.Normalize(12), 1200);
    EXPECT_EQ(f.Normalize(30000000), 2147483647);
    EXPECT_EQ(f.Normalize(-30000000), -2147483647 - 1);
    // The digits are capped, and the factor is then 10^9: 2 still fits a long as 2000000000, while
    // 3 saturates.
    f.SetDecimalDigits(40);
    EXPECT_EQ(f.GetDecimalDigits(), FORMAT_MAX_DIGITS);
    EXPECT_EQ(f.Normalize(3), 2147483647);
    EXPECT_EQ(f.Normalize(2), 2000000000);

    f.SetDecimalDigits(2);
    // 50 at two digits is 50/100, reduced to 1/2.
    const Fraction half = f.ConvertToFraction(50);
    EXPECT_EQ(half.GetNumerator(), 1);
    EXPECT_EQ(half.GetDenominator(), 2);
    // 3/8 is 37.5 hundredths, and the half is cut off, not rounded. A fraction with denominator 0
    // gives 0.
    EXPECT_EQ(f.ConvertToLong(Fraction(3, 8)), 37);
    EXPECT_EQ(f.ConvertToLong(Fraction(1, 0)), 0);
}

TEST(NumericFormatterTest, EmptyValueAndModification)
{
    FakeEdit edit;
    NumericFormatter f;
    f.SetField(&edit);
    f.SetValue(5);
    EXPECT_FALSE(f.IsValueModified());
    f.SetEmptyValue();
    EXPECT_EQ(edit.Text(), "");
    EXPECT_FALSE(f.IsValueModified());
    // The comparison is with the empty text just set, so typing 5 counts as a change although 5
    // was the value before that.
    edit.Type("5");
    EXPECT_TRUE(f.IsValueModified());
    f.SetValue(5);
    edit.Type("6");
    EXPECT_TRUE(f.IsValueModified());
    // Without a field the value is 0 and nothing is written.
    NumericFormatter lone;
    lone.SetValue(9);
    EXPECT_EQ(lone.GetValue(), 0);
}

TEST(NumericFormatterTest, UserValueKeepsSelectionWithFocus)
{
    FakeEdit edit;
    NumericFormatter f;
    f.SetField(&edit);
    f.SetInternational(CommaIntl());
    f.SetDecimalDigits(0);
    edit.Type("123");
    edit.m_focus = TRUE;
    edit.m_selection = {1, 2};
    // The text grows from "123" to "4.567", yet a field with the focus keeps its selection at the
    // same positions.
    f.SetUserValue(4567);
    EXPECT_EQ(edit.Text(), "4.567");
    EXPECT_EQ(edit.m_selection.min, 1);
    EXPECT_EQ(edit.m_selection.max, 2);
}
} // namespace
