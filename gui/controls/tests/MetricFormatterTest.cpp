/*
 * Checks how lengths move between units, first through static conversion and word-parsing
 * functions, then through a formatter bound to a fake edit. In the bound tests text goes in
 * through the edit, Reformat parses it, turns a typed unit into the field's own and writes the
 * result back, and GetValue reads it. Values are whole numbers scaled by the decimal digits, so
 * 254 at one digit means 25.4.
 */
#include "gui/controls/format/MetricFormatter.h"

#include <gtest/gtest.h>

#include "gui/controls/tests/FormatTestSupport.h"

namespace
{
TEST(MetricFormatterTest, FieldUnitConversions)
{
    // Value, base and expected are all scaled by 10^digits: 10 at one digit is 1.0 inch, giving
    // 25.4 mm, stored as 254. The two rows of 7, with FUNIT_CUSTOM as source and FUNIT_PERCENT as
    // target, come back unchanged. So does a negative percentage: -5 stays -5, where 5% of 1000
    // would be 50.
    const struct
    {
        LONG value;
        LONG base;
        USHORT digits;
        FieldUnit in;
        FieldUnit out;
        LONG expected;
    } cases[] = {
        {1000, 0, 0, FUNIT_POINT, FUNIT_TWIP, 20000},
        {1000, 0, 0, FUNIT_TWIP, FUNIT_POINT, 50},
        {1, 0, 0, FUNIT_TWIP, FUNIT_POINT, 0},
        {3, 0, 0, FUNIT_INCH, FUNIT_CM, 8},
        {-3, 0, 0, FUNIT_INCH, FUNIT_CM, -8}, // half away from zero on both sides
        {10, 0, 1, FUNIT_INCH, FUNIT_MM, 254},
        {7, 0, 0, FUNIT_CUSTOM, FUNIT_MM, 7},
        {7, 0, 0, FUNIT_MM, FUNIT_PERCENT, 7},
        // Kilometre and twip by their exact ratio 7200000000 : 127.
        {1, 0, 0, FUNIT_KM, FUNIT_TWIP, 56692913},
        {127, 0, 0, FUNIT_KM, FUNIT_TWIP, 0}, // 7.2e9 twips do not fit a long
        {56692913, 0, 0, FUNIT_TWIP, FUNIT_KM, 1},
        {2000000000, 0, 0, FUNIT_TWIP, FUNIT_KM, 35},
        // Percent of the base value; with 8 digits the divisor 10^10 needs 64 bits.
        {5000, 1000, 2, FUNIT_PERCENT, FUNIT_CM, 500},
        {1000000000, 200000000, 8, FUNIT_PERCENT, FUNIT_MM, 20000000},
        {-5, 1000, 0, FUNIT_PERCENT, FUNIT_MM, -5},
        {2000000000, 0, 0, FUNIT_MILE, FUNIT_MM, 0}, // beyond a long gives 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(MetricFormatter::ConvertValue(c.value, c.base, c.digits, c.in, c.out), c.expected)
            << c.value << " " << c.in << "->" << c.out << " digits " << c.digits;
}

TEST(MetricFormatterTest, MapUnitConversions)
{
    // The digits apply to the field unit only; the map unit is a whole count. 21000 hundredths of
    // a millimetre are 210 mm, which is 21000 at two digits, 2100 at one and 210000 at three.
    EXPECT_EQ(MetricFormatter::ConvertValue(21000, 2, MAP_100TH_MM, FUNIT_MM), 21000);
    EXPECT_EQ(MetricFormatter::ConvertValue(21000, 1, MAP_100TH_MM, FUNIT_MM), 2100);
    EXPECT_EQ(MetricFormatter::ConvertValue(21000, 3, MAP_100TH_MM, FUNIT_MM), 210000);
    EXPECT_EQ(MetricFormatter::ConvertValue(2100, 1, FUNIT_MM, MAP_100TH_MM), 21000);
    // One inch is 25.4 mm, rounded to 25 because no digits are kept.
    EXPECT_EQ(MetricFormatter::ConvertValue(1000, 0, MAP_1000TH_INCH, FUNIT_MM), 25);
    EXPECT_EQ(MetricFormatter::ConvertValue(1440, 0, MAP_TWIP, FUNIT_INCH), 1);
    // Pixels and percentages have no fixed length, so the number comes back as it went in.
    EXPECT_EQ(MetricFormatter::ConvertValue(5, 0, MAP_PIXEL, FUNIT_MM), 5);
    EXPECT_EQ(MetricFormatter::ConvertValue(5, 0, FUNIT_PERCENT, MAP_MM), 5);
}

TEST(MetricFormatterTest, UnitWords)
{
    // The word keeps its typed case, while the unit lookup takes FEET as well as cm. Trailing
    // blanks are dropped, and an unknown word is still returned, with FUNIT_NONE as its unit.
    const struct
    {
        const char* text;
        const char* word;
        FieldUnit unit;
    } cases[] = {
        {"12 cm   ", "cm", FUNIT_CM},
        {"12,5\"", "\"", FUNIT_INCH},
        {"3 FEET", "FEET", FUNIT_FOOT},
        {"4 in 5", "in", FUNIT_INCH},
        {"1 twips", "twips", FUNIT_TWIP},
        {"50%", "%", FUNIT_PERCENT},
        {"7 parsecs", "parsecs", FUNIT_NONE},
        {"7", "", FUNIT_NONE},
        {"2 m", "m", FUNIT_M},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tools::Std(MetricFormatter::ExtractUnitWord(c.text)), c.word) << c.text;
        EXPECT_EQ(MetricFormatter::TextToUnit(c.text), c.unit) << c.text;
    }
}

TEST(MetricFormatterTest, TypedUnitsAreConverted)
{
    FakeEdit edit;
    MetricFormatter f;
    f.SetField(&edit);
    f.SetInternational(DotIntl());
    f.SetDecimalDigits(1);
    f.SetUnit(FUNIT_MM);
    // At one digit this is 10000.0 mm, far above the lengths typed below, so no row is clamped.
    f.SetMax(100000);
    // The rows share one formatter and depend on their order: "oops" holds no number, so it brings
    // back the 304.8mm of the row before it.
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"1 in", "25.4mm"}, {"2 cm", "20.0mm"}, {"3", "3.0mm"}, {"1'", "304.8mm"}, {"oops", "304.8mm"}};
    for (const auto& c : cases)
    {
        edit.Type(c.typed);
        f.Reformat();
        EXPECT_EQ(edit.Text(), c.shown) << c.typed;
    }
    EXPECT_EQ(f.GetValue(FUNIT_CM), 305); // 30.5 cm at the same digits
}

TEST(MetricFormatterTest, PercentOfBaseValue)
{
    FakeEdit edit;
    MetricFormatter f;
    f.SetField(&edit);
    f.SetInternational(DotIntl());
    f.SetDecimalDigits(2);
    f.SetUnit(FUNIT_CM);
    // At two digits the base is 10.00 cm. 50% is read as 5000, and 5000 * 1000 / 10^4 gives 500,
    // shown as 5.00cm.
    f.SetBaseValue(1000);
    edit.Type("50%");
    f.Reformat();
    EXPECT_EQ(edit.Text(), "5.00cm");
    EXPECT_EQ(f.GetValue(), 500);
    EXPECT_EQ(f.GetValue(FUNIT_MM), 5000);
}

TEST(MetricFormatterTest, HundredthMillimetreAddsTwoDigits)
{
    MetricFormatter f;
    f.SetDecimalDigits(0);
    // The unit is not kept as such: it becomes millimetres with two digits, so one step of the
    // value is still 0.01 mm.
    f.SetUnit(FUNIT_100TH_MM);
    EXPECT_EQ(f.GetUnit(), FUNIT_MM);
    EXPECT_EQ(f.GetDecimalDigits(), 2);
}

// Copies the typed unit word into the string bound to the Link. It must ask during the call,
// because the word is empty again once Reformat has returned.
LONG NoteWord(void* seen, void* caller)
{
    *static_cast<std::string*>(seen) = tools::Std(static_cast<MetricFormatter*>(caller)->GetTypedUnitWord());
    return 1;
}

TEST(MetricFormatterTest, CustomUnitWordReachesTheLink)
{
    FakeEdit edit;
    MetricFormatter f;
    f.SetField(&edit);
    f.SetInternational(DotIntl());
    f.SetDecimalDigits(0);
    f.SetUnit(FUNIT_CUSTOM);
    // The text is appended as it stands, so the blank before px has to be part of it.
    f.SetCustomUnitText(" px");
    std::string seen;
    f.SetCustomUnitHdl(Link(&seen, &NoteWord));
    edit.Type("12 dots");
    f.Reformat();
    EXPECT_EQ(seen, "dots");
    EXPECT_EQ(edit.Text(), "12 px");
    EXPECT_EQ(tools::Std(f.GetTypedUnitWord()), "");
}

TEST(MetricFormatterTest, UnitArgumentsConvert)
{
    FakeEdit edit;
    MetricFormatter f;
    f.SetField(&edit);
    f.SetInternational(DotIntl());
    f.SetDecimalDigits(0);
    f.SetUnit(FUNIT_MM);
    f.SetMax(10, FUNIT_CM);
    EXPECT_EQ(f.GetMax(), 100);
    // 2 inches are 50.8 mm, which rounds to 51 without digits.
    f.SetValue(2, FUNIT_INCH);
    EXPECT_EQ(edit.Text(), "51mm");
    // 1 m is 1000 mm, above the limit of 100 mm that was given as 10 cm, so the value is clamped.
    f.SetValue(1, FUNIT_M);
    EXPECT_EQ(edit.Text(), "100mm");
    EXPECT_EQ(f.GetValue(FUNIT_CM), 10);
}
} // namespace
