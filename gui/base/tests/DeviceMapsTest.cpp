// Colour and pattern maps, font metric maps, face-name substitution and the device font list.
#include "gui/base/DeviceMaps.h"
#include "os2/gpi/Gpi.h"
#include "os2/testing/GpiTesting.h"

#include <gtest/gtest.h>

namespace
{
TEST(DeviceMaps, ColoursBothWays)
{
    // Each 16-bit channel keeps only its high byte: 0x1234 gives 0x12, 0xABCD gives 0xAB, 0xFFFF
    // gives 0xFF, packed as red, green, blue.
    EXPECT_EQ(ColorToRGB(Color(0x1234, 0xABCD, 0xFFFF)), 0x12ABFFu);
    const Color c = RGBToColor(0x12ABFF);
    EXPECT_FALSE(c.IsNamed());
    // The way back repeats the byte in both halves, so 0xFF reaches the full 0xFFFF instead of
    // 0xFF00. The low byte of the first colour is lost: 0x1234 returns as 0x1212.
    EXPECT_EQ(c.GetRed(), 0x1212);
    EXPECT_EQ(c.GetGreen(), 0xABAB);
    EXPECT_EQ(c.GetBlue(), 0xFFFF);
    // A named colour gives its table row's value, whatever the row holds.
    EXPECT_EQ(ColorToRGB(Color(COL_WHITE)), ColorNameTableEntry(COL_WHITE).packed);
    ULONG fg = 0, bg = 0;
    GetBrushRGB(Brush(Color(0xFF00, 0, 0), Color(0, 0, 0xFF00), BRUSH_SOLID), fg, bg);
    EXPECT_EQ(fg, 0xFF0000u);
    EXPECT_EQ(bg, 0x0000FFu);
}

TEST(DeviceMaps, PatternTable)
{
    // The position is the numeric BrushStyle, so reordering the enumerators shifts every
    // expectation. Styles 0, 1 and 11 share pattern 16.
    const USHORT want[12] = {16, 16, 10, 9, 18, 19, 11, 13, 7, 5, 2, 16};
    for (BrushStyle s = 0; s < 12; ++s)
        EXPECT_EQ(BrushStyleToPattern(Brush(s)), want[s]) << s;
}

TEST(DeviceMaps, MetricMaps)
{
    // Pairs of weight class and expected weight. Classes 1 and 5 stay as they are, while 6, 7 and
    // 9 move up by one. 7000 gives the same 8 as 7, but 400, 0 and 10 fall back to 0.
    const std::pair<USHORT, FontWeight> weights[] = {{1, 1},    {5, 5},   {6, 7}, {7, 8}, {9, 10},
                                                     {7000, 8}, {400, 0}, {0, 0}, {10, 0}};
    for (auto [cls, w] : weights)
        EXPECT_EQ(WeightClassToWeight(cls), w) << cls;
    EXPECT_EQ(CodePageToCharSet(850), 4u);
    EXPECT_EQ(CodePageToCharSet(65400), 10u);
    EXPECT_EQ(CodePageToCharSet(1252), 0u);
    EXPECT_EQ(SlopeToItalic(-3), 2u);
    EXPECT_EQ(SlopeToItalic(0), 0u);
    // Zeroed first, so the family type set below is the only PANOSE byte that can influence the
    // result.
    FONTMETRICS m{};
    m.panose.bFamilyType = 3;
    EXPECT_EQ(PanoseToFamily(m), FAMILY_SCRIPT);
    m.panose.bFamilyType = 2;
    EXPECT_EQ(PanoseToFamily(m), FAMILY_DONTKNOW);
}

TEST(DeviceMaps, StyleNames)
{
    EXPECT_EQ(GetStyleName(String("Helvetica"), String("Helvetica"), 0), String());
    EXPECT_EQ(GetStyleName(String("Helvetica"), String("Helvetica Bold"), 0), String("Bold"));
    EXPECT_EQ(GetStyleName(String("Helvetica"), String("Helvetica B"), 0), String()); // rest too short
    // The family name is no prefix of the face name here, so nothing is cut off and the whole face
    // name becomes the style.
    EXPECT_EQ(GetStyleName(String("Times"), String("Courier Bold"), 0), String("Courier Bold"));
}

TEST(DeviceMaps, Substitutions)
{
    auto named = [](const char* name, FontPitch pitch, FontFamily family = FAMILY_DONTKNOW)
    {
        Font f;
        f.SetName(String(name));
        f.SetPitch(pitch);
        f.SetFamily(family);
        return GetSubstituteFaceName(f);
    };
    EXPECT_EQ(named("Arial Narrow", PITCH_VARIABLE), String("Helvetica"));
    // A shortened name matches as well as the longer "Arial Narrow", so the lookup does not need
    // the complete face name.
    EXPECT_EQ(named("Ari", PITCH_VARIABLE), String("Helvetica"));
    EXPECT_EQ(named("Courier New", PITCH_VARIABLE), String("Times New Roman"));
    EXPECT_EQ(named("Anything", PITCH_FIXED), String("Courier"));
    // Without a name the pitch alone picks between the two system faces.
    EXPECT_EQ(named("", PITCH_FIXED), String("System Monospaced"));
    EXPECT_EQ(named("", PITCH_VARIABLE), String("System Proportional"));
    // The system family outranks the unknown name: fixed pitch alone would have given Courier, as
    // for "Anything" above.
    EXPECT_EQ(named("X", PITCH_FIXED, FAMILY_SYSTEM), String("System Monospaced"));
    EXPECT_EQ(named("X", PITCH_VARIABLE, FAMILY_DECORATIVE), String("Symbol Set"));
    // An empty result is possible, so callers must cope with having no substitute.
    EXPECT_EQ(named("X", PITCH_VARIABLE, FAMILY_SCRIPT), String());
}

TEST(DeviceFontList, OrderDuplicatesDeviceFontsAndGenerations)
{
    using os2::testing::MakeFontMetrics;
    DeviceFontList list;
    // Added out of order: entries sort by family name, then by height. Helv Bold at 12 therefore
    // precedes Helv at 16 despite its heavier weight.
    list.AddFont(MakeFontMetrics("Times", "Times", 20, 9, 5, 0, FM_DEFN_GENERIC));
    list.AddFont(MakeFontMetrics("Helv", "Helv", 16, 7, 5, 0, FM_DEFN_GENERIC));
    list.AddFont(MakeFontMetrics("Helv", "Helv", 12, 6, 5, 0, FM_DEFN_GENERIC));
    list.AddFont(MakeFontMetrics("Helv", "Helv Bold", 12, 6, 7, 0, FM_DEFN_GENERIC));
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.Get(0)->familyName, String("Helv"));
    EXPECT_EQ(list.Get(0)->lineHeight, 12);
    EXPECT_EQ(list.Get(1)->faceName, String("Helv Bold"));
    EXPECT_EQ(list.Get(1)->styleName, String("Bold"));
    EXPECT_EQ(list.Get(2)->lineHeight, 16);
    EXPECT_EQ(list.Get(3)->familyName, String("Times"));
    // Compares the buffer addresses, not the text.
    EXPECT_EQ(list.Get(0)->familyName.GetStr(), list.Get(1)->familyName.GetStr()); // shared name
    // Equal keys: a second generic one is dropped, a device font replaces it.
    list.AddFont(MakeFontMetrics("Helv", "Helv", 16, 7, 5, 0, FM_DEFN_GENERIC));
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_FALSE(list.Get(2)->deviceFont);
    // The missing FM_DEFN_GENERIC flag makes this a device font. It takes over index 2, so the
    // count stays at 4.
    list.AddFont(MakeFontMetrics("Helv", "Helv", 16, 7, 5, 0, 0));
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_TRUE(list.Get(2)->deviceFont);
    // Outline fonts carry no sizes.
    list.AddFont(MakeFontMetrics("Zapf", "Zapf", 30, 12, 5, 0, FM_DEFN_OUTLINE));
    EXPECT_EQ(list.Get(4)->lineHeight, 0);
    EXPECT_EQ(list.FindByName(String("Times")), 3);
    EXPECT_EQ(list.FindByName(String("Zapf")), 4);
    // The search is case-sensitive and reports a miss as -1.
    EXPECT_EQ(list.FindByName(String("helv")), -1);

    // Filling from a PS; a printer skips generic bitmap fonts; a new generation refills.
    os2::testing::ResetGraphics();
    os2::testing::AddPublicFont(MakeFontMetrics("Helv", "Helv", 16, 7, 5, 0, FM_DEFN_GENERIC));
    os2::testing::AddPublicFont(
        MakeFontMetrics("Courier", "Courier", 16, 8, 5, 0, FM_DEFN_OUTLINE | FM_DEFN_GENERIC));
    HPS ps = WinGetScreenPS(HWND_DESKTOP);
    DeviceFontList screen, printer;
    screen.Fill(ps, 1);
    printer.Fill(ps, 2);
    EXPECT_EQ(screen.Count(), 2u);
    // Both public fonts are generic, but Courier is also an outline font and so stays in the
    // printer list.
    EXPECT_EQ(printer.Count(), 1u);
    EXPECT_EQ(screen.GetGeneration(), GetSystemFontGeneration());
    os2::testing::AddPublicFont(MakeFontMetrics("Tms Rmn", "Tms Rmn", 16, 8, 5, 0, 0));
    // The list still carries the current generation, so this call returns without picking up the
    // font just added.
    screen.Fill(ps, 1);
    EXPECT_EQ(screen.Count(), 2u); // still this generation
    RaiseSystemFontGeneration();
    screen.Fill(ps, 1);
    EXPECT_EQ(screen.Count(), 3u);
    WinReleasePS(ps);
    os2::testing::ResetGraphics();
}
} // namespace
