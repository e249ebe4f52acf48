/*
 * These tests hold the font catalogue to FreeType: helpers load the same face file directly, work
 * out kerning and advances for the 256 codes of a code page and compare them with what a font
 * instance reports. The parameterised tests run twice, on the process's own catalogue and on one
 * made from a kept table; SetUp points g_catalog at the right one and the bodies reach it through
 * Catalog(). Where the fonts are not available those bodies skip. The weight and code page tests
 * are plain functions of tables and need no fonts. The last test takes pixel-by-pixel drawing as
 * the reference for drawing by runs and into a surface.
 */
#include "os2/fonts/FontCatalog.h"
#include "os2/fonts/CodePages.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <set>

using namespace os2::fonts;

namespace
{
// Not owned: it points at the process's catalogue or at the static one inside FromTable(). It is
// null until a fixture's SetUp has run, so only TEST_P bodies and what they call may use
// Catalog().
FontCatalog* g_catalog = nullptr;

FontCatalog& Catalog()
{
    return *g_catalog;
}

// A catalogue as a program after the first makes it, from the table the first kept.
FontCatalog& FromTable()
{
    // The lambda runs once, at the first call, and the catalogue it makes then serves the later
    // tests of the run, instances opened in it included.
    static const std::unique_ptr<FontCatalog> catalog = []
    {
        // A catalogue that did not come from a table is made to list each of its entries, so that
        // there is a table for the next one. `first` lives only as long as this if statement, so
        // it is gone before the second catalogue is made.
        if (auto first = FontCatalog::MakeAnother(); !first->FromTable())
            for (std::size_t i = 0; i < first->Entries().size(); ++i)
            {
                FONTMETRICS m{};
                // The metrics are thrown away; the call is made for the listing it causes.
                first->ListedMetrics(i, m);
            }
        return FontCatalog::MakeAnother();
    }();
    return *catalog;
}

// The catalogue's tests run on the process's own catalogue, which lists afresh, and on one made
// from the table a listing kept.
class Catalogue : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // Reset for each test, so that a "Listed" run never inherits the table's catalogue from an
        // earlier test.
        g_catalog = &FontCatalog::Instance();
        // Without fonts the pointer stays on the process's catalogue, and the body's REQUIRE_FONTS
        // skips instead of the assertion below failing.
        if (GetParam() && g_catalog->IsAvailable())
        {
            g_catalog = &FromTable();
            // Without this check a table that was not used would go unnoticed, and the second run
            // would merely repeat the first. A fatal failure here keeps the test body from
            // running.
            ASSERT_TRUE(g_catalog->FromTable());
        }
    }
};

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body; in a
// helper it would leave only the helper. The caller's semicolon ends the statement.
#define REQUIRE_FONTS()                                                                                      \
    if (!Catalog().IsAvailable())                                                                            \
    GTEST_SKIP() << "FreeType, fontconfig or the DejaVu faces are not installed"

std::vector<BYTE> AllCodes()
{
    // Code 0 is among them, so the result is passed on with its length and not as a terminated
    // string.
    std::vector<BYTE> codes(256);
    std::iota(codes.begin(), codes.end(), 0);
    return codes;
}

// Every pair of codes kerns as FreeType kerns the face at this em, and only the non-zero pairs
// are listed.
void ExpectKernedAsFreeTypeKerns(FT_Library library, const FontInstance& sized, LONG em, USHORT codePage)
{
    const char32_t* table = CodePageTable(codePage);
    const std::string& name = sized.Entry().face;
    FT_Face face = nullptr;
    // A fatal assertion leaves only this helper; the calling test goes on with its next row.
    ASSERT_EQ(FT_New_Face(library, sized.Entry().file.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(em), static_cast<FT_UInt>(em)), 0);
    std::size_t nonZero = 0;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
        {
            // A code without a character, or whose character has no glyph in the face, gets index
            // 0. FreeType is then not asked, k stays zero and the pair is expected not to kern.
            const FT_UInt ga = table[a] ? FT_Get_Char_Index(face, table[a]) : 0;
            const FT_UInt gb = table[b] ? FT_Get_Char_Index(face, table[b]) : 0;
            FT_Vector k{};
            if (ga && gb)
                FT_Get_Kerning(face, ga, gb, FT_KERNING_DEFAULT, &k);
            // FreeType answers in 64ths of a pixel, and adding 32 before the shift rounds to the
            // nearest pixel: -64 gives -32 >> 6 = -1, and 20 gives 52 >> 6 = 0.
            const LONG expected = static_cast<LONG>((k.x + 32) >> 6);
            nonZero += expected != 0;
            ASSERT_EQ(sized.KerningAmount(static_cast<BYTE>(a), static_cast<BYTE>(b)), expected)
                << name << " " << codePage << " " << em << ": " << a << "," << b;
        }
    // The loop compares amounts only, so it would not see a listed pair whose amount is zero or a
    // pair listed twice; the size of the list shows both.
    EXPECT_EQ(sized.KerningPairs().size(), nonZero) << name << " " << em;
    EXPECT_EQ(sized.Metrics().sKerningPairs, static_cast<SHORT>(nonZero)) << name << " " << em;
    FT_Done_Face(face);
}

// Each code advances as its glyph's outline loaded and hinted for drawing, and the widest is
// the font's largest increment.
void ExpectAdvancesHintedAsDrawn(FT_Library library, const FontInstance& font, LONG em, USHORT codePage,
                                 bool emboldened, bool slanted)
{
    const std::string& name = font.Entry().face;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, font.Entry().file.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(em), static_cast<FT_UInt>(em)), 0);
    const char32_t* table = CodePageTable(codePage);
    LONG widest = 0;
    for (int c = 0; c < 256; ++c)
    {
        // Unlike in the kerning check, index 0 is still loaded here: a code without a character is
        // expected to advance by the face's missing-glyph shape.
        const FT_UInt glyph = table[c] ? FT_Get_Char_Index(face, table[c]) : 0;
        LONG expected = 0;
        // If the glyph fails to load, the expected advance stays 0.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
        {
            if (slanted)
                FT_GlyphSlot_Oblique(face->glyph);
            // Emboldening changes the advance held in the glyph slot, so it has to come before the
            // advance is read.
            if (emboldened)
                FT_GlyphSlot_Embolden(face->glyph);
            // Rounded to the nearest pixel from 64ths: 10.5 pixels are 672, and (672 + 32) >> 6 =
            // 11.
            expected = static_cast<LONG>((face->glyph->advance.x + 32) >> 6);
        }
        widest = std::max(widest, expected);
        ASSERT_EQ(font.Advance(static_cast<BYTE>(c)), expected)
            << name << " " << codePage << " " << em << ": " << c;
    }
    EXPECT_EQ(font.Metrics().lMaxCharInc, widest) << name;
    FT_Done_Face(face);
}
} // namespace

// Walks the whole entry list once per family and compares each entry's flags with its listed
// metrics, so a family with a face too many fails as surely as one with a face missing.
TEST_P(Catalogue, ListsPmFamiliesWithTheirKinds)
{
    REQUIRE_FONTS();
    // Bitmap families at fixed sizes, outline families with all four faces.
    struct Row
    {
        const char* family;
        bool outline;
        std::size_t faces;
    } rows[] = {{"System Proportional", false, 1},
                {"System Monospaced", false, 1},
                {"Helv", false, 6},
                {"Tms Rmn", false, 6},
                {"Helvetica", true, 4},
                {"Times New Roman", true, 4},
                {"Courier", true, 4},
                {"Symbol Set", true, 4},
                {"System VIO", false, 5}};
    for (const Row& r : rows)
    {
        std::size_t count = 0;
        std::set<LONG> sizes;
        for (std::size_t i = 0; i < Catalog().Entries().size(); ++i)
        {
            const CatalogEntry& e = Catalog().Entries()[i];
            if (e.family != r.family)
                continue;
            ++count;
            FONTMETRICS m{};
            ASSERT_TRUE(Catalog().ListedMetrics(i, m)) << e.face;
            EXPECT_STREQ(m.szFamilyname, r.family);
            EXPECT_STREQ(m.szFacename, e.face.c_str());
            EXPECT_EQ((m.fsDefn & FM_DEFN_OUTLINE) != 0, r.outline) << e.face;
            // A bitmap face exists at one size, so its smallest and largest point sizes are equal;
            // an outline face must show a range.
            EXPECT_EQ(m.sMinimumPointSize == m.sMaximumPointSize, !r.outline) << e.face;
            EXPECT_EQ((m.fsSelection & FM_SEL_BOLD) != 0, e.bold) << e.face;
            EXPECT_EQ((m.fsSelection & FM_SEL_ITALIC) != 0, e.italic) << e.face;
            EXPECT_EQ(m.sCharSlope != 0, e.italic) << e.face;
            EXPECT_EQ(m.usCodePage, std::string(r.family) == "Symbol Set" ? CP_SYMBOL : 850);
            // A set drops repeats, so six Helv faces reach a size of 6 below only if no two share
            // a nominal size.
            sizes.insert(m.sNominalPointSize);
        }
        EXPECT_EQ(count, r.faces) << r.family;
        if (!r.outline)
        {
            EXPECT_EQ(sizes.size(), r.faces) << r.family << ": each bitmap face is one size";
        }
    }
    // The lower-case name must still find the face, while an unknown name gives -1. FindStyle
    // likewise gives -1 for a bold this bitmap family does not list, not its regular face.
    EXPECT_GE(Catalog().FindFace("helvetica bold italic"), 0);
    EXPECT_EQ(Catalog().FindFace("Arial"), -1);
    EXPECT_EQ(Catalog().FindStyle("Tms Rmn", true, false), -1);
}

TEST_P(Catalogue, MetricsAgreeWithTheInstalledFaces)
{
    REQUIRE_FONTS();
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // The faces behind them, their TrueType weights and what PM calls them.
    struct Row
    {
        const char* face;
        // Zero stands for the entry's own size, taken from emPixels below; the bitmap rows use it.
        LONG em;
        USHORT trueTypeWeight;
        USHORT pmWeight;
        bool fixed;
    } rows[] = {{"Helvetica", 16, 400, 5, false},
                {"Helvetica Bold", 20, 700, 7, false},
                {"Times New Roman Italic", 13, 400, 5, false},
                {"Courier", 16, 400, 5, true},
                {"Courier Bold Italic", 24, 700, 7, true},
                {"Helv", 0, 400, 5, false},
                {"System Monospaced", 0, 400, 5, true}};
    for (const Row& r : rows)
    {
        const int index = Catalog().FindFace(r.face);
        ASSERT_GE(index, 0) << r.face;
        const CatalogEntry& e = Catalog().Entries()[static_cast<std::size_t>(index)];
        const LONG em = r.em ? r.em : e.emPixels;
        auto font = Catalog().Open(static_cast<std::size_t>(index), em, em, 850);
        ASSERT_TRUE(font) << r.face;
        const FONTMETRICS& m = font->Metrics();

        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, e.file.c_str(), 0, &face), 0) << e.file;
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(em), static_cast<FT_UInt>(em)), 0);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        ASSERT_NE(os2, nullptr);
        // Checks the installed file itself first, so that a different face on the machine shows up
        // here and not as a wrong PM weight on the next line.
        EXPECT_EQ(os2->usWeightClass, r.trueTypeWeight) << r.face;
        EXPECT_EQ(m.usWeightClass, r.pmWeight) << r.face;
        EXPECT_EQ(m.usWidthClass, os2->usWidthClass) << r.face;
        EXPECT_EQ(m.panose.bFamilyType, os2->panose[0]) << r.face;
        EXPECT_EQ(m.panose.bProportion, os2->panose[3]) << r.face;
        EXPECT_EQ(FT_IS_FIXED_WIDTH(face) != 0, r.fixed) << r.face;
        EXPECT_EQ((m.fsType & FM_TYPE_FIXED) != 0, r.fixed) << r.face;
        // FreeType keeps these in 64ths of a pixel: an ascender of 960 is 15 pixels.
        EXPECT_EQ(m.lMaxAscender, face->size->metrics.ascender / 64) << r.face;
        // FreeType's descender is negative below the baseline and PM's is a positive depth, so
        // -256 becomes 4.
        EXPECT_EQ(m.lMaxDescender, -face->size->metrics.descender / 64) << r.face;
        EXPECT_EQ(m.lMaxBaselineExt, m.lMaxAscender + m.lMaxDescender) << r.face;
        // What the line height has beyond the em: an ascender of 15 and a descender of 4 at em 16
        // leave 3.
        EXPECT_EQ(m.lInternalLeading, m.lMaxBaselineExt - em) << r.face;
        EXPECT_EQ(m.lEmHeight, em);
        EXPECT_EQ(m.lEmInc, em);
        EXPECT_GT(m.lAveCharWidth, 0);
        EXPECT_GE(m.lMaxCharInc, m.lAveCharWidth);
        if (r.fixed)
        {
            // In a fixed-pitch face the average width has to be the advance of any one letter; W
            // stands for them.
            EXPECT_EQ(m.lAveCharWidth, font->Advance('W'));
        }
        // Absolute first and last codes: the display symbols start at 1, code page 850 ends at 255.
        EXPECT_EQ(m.sFirstChar, 1) << r.face;
        EXPECT_EQ(m.sLastChar, 255) << r.face;
        EXPECT_EQ(m.sKerningPairs, static_cast<SHORT>(font->KerningPairs().size()));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// The scale is not a plain division by 100: 350 gives 4, and 400 and 500 both give 5.
TEST(FontCatalog, WeightClassesFollowPmScale)
{
    struct Row
    {
        USHORT trueType;
        USHORT pm;
    } rows[] = {{100, 1}, {200, 2}, {300, 3}, {350, 4}, {400, 5},
                {500, 5}, {600, 6}, {700, 7}, {800, 8}, {900, 9}};
    for (const Row& r : rows)
        EXPECT_EQ(PmWeightClass(r.trueType), r.pm) << r.trueType;
}

// Several rows take the same code through different pages, such as 0x9B, which is U+00A2 in 437
// and U+00F8 in 850, so a table returned for the wrong page is noticed.
TEST(FontCatalog, CodePagesMapToUnicode)
{
    struct Row
    {
        USHORT codePage;
        BYTE code;
        char32_t unicode;
    } rows[] = {{437, 0x9B, 0x00A2}, {850, 0x9B, 0x00F8}, {865, 0x9B, 0x00F8},      {860, 0x86, 0x00C1},
                {861, 0x8C, 0x00F0}, {863, 0x8D, 0x2017}, {850, 0xD5, 0x0131},      {437, 0x01, 0x263A},
                {850, 'A', U'A'},    {437, 0x7F, 0x2302}, {CP_SYMBOL, 'a', 0x03B1}, {CP_SYMBOL, 0xE5, 0x2211},
                {CP_SYMBOL, 0x90, 0}};
    for (const Row& r : rows)
    {
        const char32_t* table = CodePageTable(r.codePage);
        ASSERT_NE(table, nullptr) << r.codePage;
        EXPECT_EQ(table[r.code], r.unicode) << r.codePage << " code " << int(r.code);
    }
    // An unsupported page gives null and not some default table, so callers have to check before
    // indexing.
    EXPECT_EQ(CodePageTable(1252), nullptr);
    // Every PC code page covers all of 0x80-0xFF with distinct characters.
    for (USHORT cp : {437, 850, 860, 861, 863, 865})
    {
        const char32_t* t = CodePageTable(cp);
        // 128 codes yield 128 set members only if none repeats. The symbol page is not in this
        // loop because it has gaps: its 0x90 maps to 0.
        std::set<char32_t> seen(t + 128, t + 256);
        EXPECT_EQ(seen.size(), 128u) << cp;
        EXPECT_EQ(seen.count(0), 0u) << cp;
    }
}

TEST_P(Catalogue, DrawingAdvancesExactlyAsMeasured)
{
    REQUIRE_FONTS();
    const auto codes = AllCodes();
    for (const char* faceName : {"Helvetica", "Times New Roman Bold Italic", "Courier"})
    {
        const int index = Catalog().FindFace(faceName);
        ASSERT_GE(index, 0);
        for (LONG em : {11, 16, 27})
        {
            auto font = Catalog().Open(static_cast<std::size_t>(index), em, em, 850);
            ASSERT_TRUE(font);
            // The last argument leaves kerning out, so the measure must be exactly the sum of the
            // single advances.
            const LONG measured = font->MeasureString(codes.data(), codes.size(), false);
            LONG summed = 0;
            for (BYTE c : codes)
                summed += font->Advance(c);
            EXPECT_EQ(measured, summed);
            std::vector<ULONG> pixels(64 * 64, 0);
            TextSurface surface{pixels.data(), 64, 64, 64};
            // Far off the surface to the left: pixels are clipped, the pen still moves.
            const LONG end =
                font->DrawString(codes.data(), codes.size(), nullptr, -100000, 20, surface, 0xFFFFFF);
            // The returned pen position must count glyphs that were clipped away entirely;
            // stopping at the edge of the surface would give a smaller advance.
            EXPECT_EQ(end, -100000 + measured) << faceName << " " << em;
            // With increments the pen follows them, not the advances.
            std::vector<LONG> increments(codes.size(), 3);
            // With 256 increments of 3 from a start of 5, the pen ends at 5 + 768 = 773, whatever
            // the glyphs' own widths.
            EXPECT_EQ(
                font->DrawString(codes.data(), codes.size(), increments.data(), 5, 20, surface, 0xFFFFFF),
                5 + 3 * 256);
        }
    }
}

TEST_P(Catalogue, GlyphPixelsAreForegroundOrUntouched)
{
    REQUIRE_FONTS();
    const ULONG background = 0x123456;
    const ULONG foreground = 0xABCDEF;
    for (const char* faceName : {"Helvetica", "Tms Rmn", "Courier Italic"})
    {
        const int index = Catalog().FindFace(faceName);
        ASSERT_GE(index, 0);
        auto font = Catalog().Open(static_cast<std::size_t>(index), 20, 20, 850);
        ASSERT_TRUE(font);
        const LONG cx = 200;
        const LONG cy = 40;
        std::vector<ULONG> pixels(static_cast<std::size_t>(cx * cy), background);
        TextSurface surface{pixels.data(), cx, cy, cx};
        const BYTE text[] = "Qgj@\x81\x9B";
        // Rows count upwards from 0 at the bottom, so a baseline at the descender's depth leaves
        // just enough room for the deepest descender.
        const LONG baseline = font->Metrics().lMaxDescender;
        // The colour is passed with its top byte set, yet the pixels are compared with the plain
        // 0xABCDEF below: that byte must not reach the surface. The length leaves out the
        // literal's terminator.
        font->DrawString(text, sizeof text - 1, nullptr, 2, baseline, surface, 0xFF000000 | foreground);
        std::size_t inked = 0;
        // Both start outside the surface on the wrong side, so the first inked pixel sets them.
        LONG top = -1;
        LONG bottom = cy;
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x)
            {
                const ULONG p = pixels[static_cast<std::size_t>(y * cx + x)];
                ASSERT_TRUE(p == background || p == foreground) << faceName << " at " << x << "," << y;
                if (p == foreground)
                {
                    ++inked;
                    top = std::max(top, y);
                    bottom = std::min(bottom, y);
                }
            }
        // Keeps the checks from passing on a blank surface, where each pixel would be background.
        EXPECT_GT(inked, 40u) << faceName;
        // Ink stays within the font's ascender and descender around the baseline.
        EXPECT_LT(top, baseline + font->Metrics().lMaxAscender) << faceName;
        EXPECT_GE(bottom, 0) << faceName;
        EXPECT_LT(bottom, baseline) << faceName << ": descenders of g and j go below the baseline";
    }
}

TEST_P(Catalogue, CodePageSelectsTheGlyph)
{
    REQUIRE_FONTS();
    const int index = Catalog().FindFace("Helvetica");
    ASSERT_GE(index, 0);
    auto cp850 = Catalog().Open(static_cast<std::size_t>(index), 16, 16, 850);
    auto cp437 = Catalog().Open(static_cast<std::size_t>(index), 16, 16, 437);
    ASSERT_TRUE(cp850 && cp437);
    // 0x9B is o-slash in 850 and the cent sign in 437; 0xD5 is the dotless i in 850.
    auto ink = [](const FontInstance& f, BYTE code)
    {
        // Each call draws into a fresh zeroed buffer at the same place, so two results are equal
        // exactly when the glyph shapes are.
        std::vector<ULONG> pixels(32 * 32, 0);
        TextSurface s{pixels.data(), 32, 32, 32};
        f.DrawString(&code, 1, nullptr, 4, 8, s, 1);
        return pixels;
    };
    EXPECT_NE(ink(*cp850, 0x9B), ink(*cp437, 0x9B));
    EXPECT_EQ(ink(*cp850, 'A'), ink(*cp437, 'A'));
    EXPECT_LT(cp850->Advance(0xD5), cp850->Advance('m'));
    EXPECT_EQ(Catalog().Open(static_cast<std::size_t>(index), 16, 16, 1252), nullptr);
    // Same request, same instance.
    EXPECT_EQ(Catalog().Open(static_cast<std::size_t>(index), 16, 16, 850), cp850);
}

TEST_P(Catalogue, SynthesisedBoldAndItalicOnARegularFace)
{
    REQUIRE_FONTS();
    const int index = Catalog().FindFace("Helv");
    ASSERT_GE(index, 0);
    auto plain = Catalog().Open(static_cast<std::size_t>(index), 0, 0, 850);
    auto bold = Catalog().Open(static_cast<std::size_t>(index), 0, 0, 850, true, false);
    auto italic = Catalog().Open(static_cast<std::size_t>(index), 0, 0, 850, false, true);
    ASSERT_TRUE(plain && bold && italic);
    EXPECT_NE(plain, bold);
    EXPECT_EQ(bold->Metrics().usWeightClass, 7);
    EXPECT_TRUE(bold->Metrics().fsSelection & FM_SEL_BOLD);
    // Integers, so this means at least as wide as the plain letter; bold may not narrow it.
    EXPECT_GT(bold->Advance('m'), plain->Advance('m') - 1);
    EXPECT_NE(italic->Metrics().sCharSlope, 0);
    EXPECT_TRUE(italic->Metrics().fsSelection & FM_SEL_ITALIC);
    // A bitmap face keeps its one size whatever is asked.
    EXPECT_EQ(Catalog().Open(static_cast<std::size_t>(index), 40, 40, 850), plain);
}

TEST_P(Catalogue, KerningPairsAddToTheMeasure)
{
    REQUIRE_FONTS();
    const int index = Catalog().FindFace("Times New Roman");
    ASSERT_GE(index, 0);
    auto font = Catalog().Open(static_cast<std::size_t>(index), 24, 24, 850);
    ASSERT_TRUE(font);
    const auto& pairs = font->KerningPairs();
    if (pairs.empty())
        GTEST_SKIP() << "the installed face has no kerning table";
    // Strictly rising values of first * 256 + second prove both the order and that no pair is
    // listed twice.
    for (std::size_t i = 1; i < pairs.size(); ++i)
        ASSERT_LT(pairs[i - 1].first * 256 + pairs[i - 1].second, pairs[i].first * 256 + pairs[i].second);
    const KerningPair& p = pairs.front();
    EXPECT_NE(p.amount, 0);
    EXPECT_EQ(font->KerningAmount(p.first, p.second), p.amount);
    // Three codes make two neighbouring pairs, the listed one and its reverse. The reverse may not
    // kern, in which case its amount adds 0 below.
    const BYTE text[] = {p.first, p.second, p.first};
    EXPECT_EQ(font->MeasureString(text, 3, true),
              font->MeasureString(text, 3, false) + p.amount + font->KerningAmount(p.second, p.first));
    EXPECT_EQ(font->Metrics().sKerningPairs, static_cast<SHORT>(pairs.size()));
    EXPECT_TRUE(font->Metrics().fsType & FM_TYPE_KERNING);

    // Every pair, listed or not, as FreeType kerns the face at this size (a second size reuses
    // what the first found); a code page whose codes share glyphs too.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    struct Row
    {
        const char* face;
        USHORT codePage;
        bool emboldened = false;
        bool slanted = false;
    };
    for (const Row& row : {Row{"Times New Roman", 850}, Row{"Helvetica Bold", 850}, Row{"Helvetica", 437},
                           Row{"Symbol Set", CP_SYMBOL}})
    {
        const int entry = Catalog().FindFace(row.face);
        ASSERT_GE(entry, 0) << row.face;
        for (LONG em : {24, 13})
        {
            auto sized = Catalog().Open(static_cast<std::size_t>(entry), em, em, row.codePage);
            ASSERT_TRUE(sized) << row.face;
            ExpectKernedAsFreeTypeKerns(library, *sized, em, row.codePage);
        }
    }
    // A synthesised style takes the amounts of a plain instance held at its em and code page, and
    // only those: one at another em or code page is open first.
    for (const Row& row : {Row{"Helvetica", 850, true}, Row{"Helvetica", 437, false, true},
                           Row{"Times New Roman", 850, true, true}})
    {
        const auto entry = static_cast<std::size_t>(Catalog().FindFace(row.face));
        // The three plain instances stay held while the styled ones are opened. This one has the
        // right em but the wrong code page, so taking its amounts would show up as wrong kerning.
        const auto other = Catalog().Open(entry, 24, 24, row.codePage == 850 ? 437 : 850);
        const auto plain = Catalog().Open(entry, 24, 24, row.codePage);
        const auto small = Catalog().Open(entry, 13, 13, row.codePage);
        ASSERT_TRUE(other && plain && small) << row.face;
        // 24 and 13 have a plain instance held above; for 19 none is opened here, so that styled
        // font has no plain one from this loop to take amounts from.
        for (LONG em : {24, 13, 19})
        {
            auto styled = Catalog().Open(entry, em, em, row.codePage, row.emboldened, row.slanted);
            ASSERT_TRUE(styled) << row.face;
            ExpectKernedAsFreeTypeKerns(library, *styled, em, row.codePage);
        }
    }
    FT_Done_FreeType(library);
}

TEST_P(Catalogue, AdvancesAreEachGlyphHintedAsDrawn)
{
    REQUIRE_FONTS();
    // Faces sharing a file and size (across code pages) and their synthesised styles, each
    // against the glyph's outline loaded and hinted as for drawing.
    struct Row
    {
        const char* face;
        // On a bitmap face this has to be the entry's own size: Open keeps that size whatever is
        // asked, while the helper loads the face at this em.
        LONG em;
        USHORT codePage;
        bool emboldened;
        bool slanted;
    };
    const Row rows[] = {
        {"Helvetica", 16, 850, false, false},
        {"Helvetica", 16, 437, false, false},
        {"Symbol Set", 16, CP_SYMBOL, false, false},
        {"Helvetica", 16, 850, true, false},
        {"Times New Roman", 13, 850, false, true},
        {"Courier", 20, 865, true, true},
        // Synthesised bold on the bitmap faces (their first size), as dialogs ask for it.
        {"Helv", 11, 850, true, false},
        {"Tms Rmn", 11, 850, true, true},
        {"System Monospaced", 13, 850, true, false},
    };
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const Row& row : rows)
    {
        const int entry = Catalog().FindFace(row.face);
        ASSERT_GE(entry, 0) << row.face;
        auto font = Catalog().Open(static_cast<std::size_t>(entry), row.em, row.em, row.codePage,
                                   row.emboldened, row.slanted);
        ASSERT_TRUE(font) << row.face;
        ExpectAdvancesHintedAsDrawn(library, *font, row.em, row.codePage, row.emboldened, row.slanted);
    }
    FT_Done_FreeType(library);
}

TEST_P(Catalogue, TheFirstListingOpensEachEntryAsOpeningItAloneWould)
{
    REQUIRE_FONTS();
    // The first listing opens every entry at once, on several threads; each listed instance must
    // be the one opening the entry alone makes.
    std::vector<FONTMETRICS> listed(Catalog().Entries().size());
    // Each entry is listed before any is opened in this test, so the instances compared below are
    // asked for only after the listing.
    for (std::size_t i = 0; i < listed.size(); ++i)
        ASSERT_TRUE(Catalog().ListedMetrics(i, listed[i])) << Catalog().Entries()[i].face;
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        const CatalogEntry& e = Catalog().Entries()[i];
        if (e.cellWidth > 0)
            continue;
        auto font = Catalog().Open(i, e.emPixels, e.emPixels, e.codePage);
        ASSERT_TRUE(font) << e.face;
        // Compares raw bytes, so the unused tails of the name arrays and any padding must match as
        // well as the fields.
        EXPECT_EQ(std::memcmp(&font->Metrics(), &listed[i], sizeof(FONTMETRICS)), 0) << e.face;
        ExpectAdvancesHintedAsDrawn(library, *font, e.emPixels, e.codePage, false, false);
        if (!e.italic)
            ExpectKernedAsFreeTypeKerns(library, *font, e.emPixels, e.codePage);
        // A synthesised bold starts from the listed advances.
        if (!e.bold)
        {
            // The styled font is made after its plain one has passed, so a failure here points at
            // the emboldening and not at the advances it starts from.
            auto bold = Catalog().Open(i, e.emPixels, e.emPixels, e.codePage, true, false);
            ASSERT_TRUE(bold) << e.face;
            ExpectAdvancesHintedAsDrawn(library, *bold, e.emPixels, e.codePage, true, false);
        }
    }
    FT_Done_FreeType(library);
}

// The parameter picks the catalogue in SetUp; the lambda turns false and true into the endings
// "Listed" and "FromTable" of the test names.
INSTANTIATE_TEST_SUITE_P(FontCatalog, Catalogue, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "FromTable" : "Listed"); });

namespace
{
using Pels = std::vector<std::pair<LONG, LONG>>;

// The pixels are a list and not a set, so comparing two drawings also compares their order and how
// often overlapping glyphs hit a pixel.
struct Drawn
{
    Pels pels;
    LONG end = 0;
};

// The reference drawing. The callback captures nothing and gets the list through the context
// pointer; the pen starts at (4, 10), as in ByRuns, so the results can be compared directly.
Drawn PelByPel(const FontInstance& f, const std::vector<BYTE>& s, const LONG* inc, const ClipBox& box,
               bool hollow)
{
    Drawn d;
    d.end = f.DrawString(
        s.data(), s.size(), inc, 4, 10, box,
        [](void* c, LONG x, LONG y) {
            static_cast<Pels*>(c)->push_back({x, y});
        },
        &d.pels, hollow);
    return d;
}

// Draws the same text by runs and spreads each run into single pixels, which makes the result
// comparable with PelByPel's.
Drawn ByRuns(const FontInstance& f, const std::vector<BYTE>& s, const LONG* inc, const ClipBox& box,
             bool hollow)
{
    struct Sink
    {
        Pels pels;
        bool sound = true;
        ClipBox box;
    } sink{{}, true, box};
    Drawn d;
    d.end = f.DrawRuns(
        s.data(), s.size(), inc, 4, 10, box,
        [](void* c, LONG y, LONG x0, LONG x1)
        {
            auto* k = static_cast<Sink*>(c);
            // Once false it stays false, so one bad run among many is still reported after the
            // drawing. Runs are half-open, as the box is: x0 = 3 and x1 = 6 cover 3, 4 and 5.
            k->sound =
                k->sound && x0 < x1 && x0 >= k->box.x0 && x1 <= k->box.x1 && y >= k->box.y0 && y < k->box.y1;
            for (LONG x = x0; x < x1; ++x)
                k->pels.push_back({x, y});
        },
        &sink, hollow);
    EXPECT_TRUE(sink.sound) << "a run that is empty or leaves the clip box";
    d.pels = std::move(sink.pels);
    return d;
}
} // namespace

// Runs are the glyph pixels the plain pixel-by-pixel path gives, in its order (a mix that is
// not idempotent sees each pixel as often and in the same turn), whatever box cuts them.
TEST_P(Catalogue, RunsHoldThePixelsOfThePlainPathInItsOrder)
{
    REQUIRE_FONTS();
    struct Case
    {
        const char* face;
        LONG em; // 0: the face's own
        bool emboldened;
        bool slanted;
    };
    const Case cases[] = {{"Helvetica", 9, false, false},      {"Helvetica", 13, true, false},
                          {"Tms Rmn", 0, false, false},        {"Courier Italic", 27, false, false},
                          {"Times New Roman", 16, true, true}, {"System VIO", 0, false, false}};
    const std::vector<BYTE> text{'W', 'g', 'j', '@', 0x81, '|', 'i', 0xDB, ' ', 'm'};
    // Increments that step back make glyphs overlap.
    const std::vector<LONG> overlapping{5, -3, 7, 2, 6, -4, 9, 3, 1, 8};
    // Far beyond the ink on each side, so a box edge placed here cuts nothing.
    const LONG far = 1 << 20;
    for (const Case& c : cases)
    {
        const int index = Catalog().FindFace(c.face);
        ASSERT_GE(index, 0) << c.face;
        auto font = Catalog().Open(static_cast<std::size_t>(index), c.em, c.em, 850, c.emboldened, c.slanted);
        ASSERT_TRUE(font) << c.face;
        for (const LONG* inc : {static_cast<const LONG*>(nullptr), overlapping.data()})
            for (bool hollow : {false, true})
            {
                const ClipBox open{-far, -far, far, far};
                const Drawn whole = PelByPel(*font, text, inc, open, hollow);
                // Without ink the comparisons below would hold for empty lists and prove nothing.
                ASSERT_GT(whole.pels.size(), 40u) << c.face;
                // The bounds start inside out, so the first pixel sets all four. The upper ones
                // are exclusive: a lone pixel at column 7 gives x0 = 7 and x1 = 8.
                LONG x0 = far, y0 = far, x1 = -far, y1 = -far;
                for (const auto& [x, y] : whole.pels)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1),
                    y1 = std::max(y1, y + 1);
                // Every column and row of the ink as each edge of the box, a box of one pixel and
                // empty and far boxes.
                std::vector<ClipBox> boxes{
                    open,
                    {x0, y0, x1, y1},
                    {(x0 + x1) / 2, (y0 + y1) / 2, (x0 + x1) / 2 + 1, (y0 + y1) / 2 + 1},
                    {x0 + 3, y0, x0 + 3, y1},
                    {x1, y1, x1 + 40, y1 + 40}};
                // Each column serves once as the left edge and once as the right edge. Going on to
                // x1 itself adds the box that starts just past the ink, as x0 adds the one that
                // ends just before it; both must come out empty.
                for (LONG x = x0; x <= x1; ++x)
                    boxes.insert(boxes.end(), {{x, -far, far, far}, {-far, -far, x, far}});
                for (LONG y = y0; y <= y1; ++y)
                    boxes.insert(boxes.end(), {{-far, y, far, far}, {-far, -far, far, y}});
                for (const ClipBox& box : boxes)
                {
                    const Drawn plain = PelByPel(*font, text, inc, box, hollow);
                    const Drawn runs = ByRuns(*font, text, inc, box, hollow);
                    ASSERT_EQ(runs.pels, plain.pels) << c.face << " hollow " << hollow << " box " << box.x0
                                                     << "," << box.y0 << "-" << box.x1 << "," << box.y1;
                    // Clipping may remove pixels but must not move the pen, even for an empty box.
                    ASSERT_EQ(runs.end, plain.end) << c.face;
                    // The surface comparison covers solid glyphs only; the DrawString call below
                    // passes no hollow flag.
                    if (hollow)
                        continue;
                    // Filled into a surface smaller than the ink, cut to the box too.
                    constexpr LONG CX = 48, CY = 20;
                    // Both buffers start at 7, which differs from the drawn 0x123456, so a missing
                    // pixel and a stray one are both seen.
                    std::vector<ULONG> filled(CX * CY, 7), expected(CX * CY, 7);
                    TextSurface surface{filled.data(), CX, CY, CX};
                    ASSERT_EQ(
                        font->DrawString(text.data(), text.size(), inc, 4, 10, surface, 0xFF123456, &box),
                        plain.end);
                    // These pixels are already cut to the box, so only the surface's own bounds
                    // remain to be applied. Overlapping glyphs write the same colour again, which
                    // changes nothing.
                    for (const auto& [x, y] : plain.pels)
                        if (x >= 0 && x < CX && y >= 0 && y < CY)
                            expected[static_cast<std::size_t>(y * CX + x)] = 0x123456;
                    ASSERT_EQ(filled, expected)
                        << c.face << " box " << box.x0 << "," << box.y0 << "-" << box.x1 << "," << box.y1;
                }
            }
    }
}
