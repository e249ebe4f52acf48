/*
 * Tests the text layer against the installed font catalog: resolving FATTRS requests to a
 * LogicalFont, measuring, positioning, boxing and drawing strings, copying kerning pairs, and
 * laying out one line of draw-text output. The tests get a logical font, open it at a cell size
 * with OpenLogicalFont, and compare the answers of separate functions with one another, so that
 * few expected numbers depend on the installed faces. Each test starts with REQUIRE_FONTS, because
 * nothing below it works without a catalog.
 */
#include "os2/fonts/FontText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

using namespace os2::fonts;

namespace
{
FATTRS Attrs(const char* face, USHORT selection = 0, LONG baselineExt = 0, USHORT codePage = 850)
{
    FATTRS a{};
    a.usRecordLength = sizeof(FATTRS);
    a.fsSelection = selection;
    // One byte less than the field is copied; the last byte stays zero from the initialisation, so
    // a long name is still terminated.
    std::strncpy(a.szFacename, face, sizeof a.szFacename - 1);
    a.usCodePage = codePage;
    a.lMaxBaselineExt = baselineExt;
    return a;
}

// The entry is used as an index without a check, so the font must come from a request that
// ResolveLogicalFont answered with a face.
const CatalogEntry& EntryOf(const LogicalFont& f)
{
    return FontCatalog::Instance().Entries()[static_cast<std::size_t>(f.entry)];
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and so has
// to expand inside the test body.
#define REQUIRE_FONTS()                                                                                      \
    if (!FontCatalog::Instance().IsAvailable())                                                              \
    GTEST_SKIP() << "FreeType, fontconfig or the DejaVu faces are not installed"
} // namespace

TEST(FontText, LogicalFontsResolveToFaces)
{
    REQUIRE_FONTS();
    FONTMETRICS helv12{};
    // Finds the Helv entry with a 16 pixel em and fills helv12 with its metrics on the way. The
    // answer is -1 when there is no such entry or it has no listed metrics.
    const int helv12Index = [&]
    {
        for (std::size_t i = 0; i < FontCatalog::Instance().Entries().size(); ++i)
        {
            const auto& e = FontCatalog::Instance().Entries()[i];
            if (e.face == "Helv" && e.emPixels == 16)
                return FontCatalog::Instance().ListedMetrics(i, helv12) ? static_cast<int>(i) : -1;
        }
        return -1;
    }();
    // The rows below request heights taken from helv12, so the test stops here when the entry was
    // not found.
    ASSERT_GE(helv12Index, 0);
    // Styles come out in two ways. Where the family has a styled face, the face name changes and
    // both flags stay false; Helv bold and Tms Rmn italic keep their base face and set a flag
    // instead. A style in the name adds to the selection: "times new roman italic" plus bold gives
    // the bold italic face, whatever the letter case.
    struct Row
    {
        FATTRS attrs;
        LONG answer;
        const char* face;
        bool emboldened;
        bool slanted;
    } rows[] = {
        {Attrs("Helvetica"), FONT_MATCH, "Helvetica", false, false},
        {Attrs("Helvetica", FATTR_SEL_BOLD | FATTR_SEL_ITALIC), FONT_MATCH, "Helvetica Bold Italic", false,
         false},
        {Attrs("times new roman italic", FATTR_SEL_BOLD), FONT_MATCH, "Times New Roman Bold Italic", false,
         false},
        {Attrs("Helv", FATTR_SEL_BOLD, helv12.lMaxBaselineExt), FONT_MATCH, "Helv", true, false},
        {Attrs("Tms Rmn", FATTR_SEL_ITALIC), FONT_MATCH, "Tms Rmn", false, true},
        {Attrs("Helv", 0, 999), FONT_DEFAULT, DEFAULT_FACE, false, false},
        {Attrs("Arial"), FONT_DEFAULT, DEFAULT_FACE, false, false},
        {Attrs(""), FONT_DEFAULT, DEFAULT_FACE, false, false},
    };
    for (const Row& r : rows)
    {
        LogicalFont f;
        ASSERT_EQ(ResolveLogicalFont(r.attrs, f), r.answer) << r.attrs.szFacename;
        EXPECT_EQ(EntryOf(f).face, r.face) << r.attrs.szFacename;
        EXPECT_EQ(f.emboldened, r.emboldened) << r.attrs.szFacename;
        EXPECT_EQ(f.slanted, r.slanted) << r.attrs.szFacename;
    }
    LogicalFont f;
    ASSERT_EQ(ResolveLogicalFont(Attrs("Helv", 0, helv12.lMaxBaselineExt), f), FONT_MATCH);
    // The exact height picks the very entry whose metrics supplied it, not merely some Helv size.
    EXPECT_EQ(f.entry, helv12Index);
    FATTRS shortRecord = Attrs("Helvetica");
    shortRecord.usRecordLength = 40;
    EXPECT_EQ(ResolveLogicalFont(shortRecord, f), GPI_ERROR);
    EXPECT_EQ(ResolveLogicalFont(Attrs("Helvetica", 0, 0, 1252), f), GPI_ERROR);
    // Code page 0 is accepted and replaced by the default one, unlike 1252 above, which is
    // refused.
    ASSERT_EQ(ResolveLogicalFont(Attrs("Symbol Set", FATTR_SEL_UNDERSCORE, 0, 0), f), FONT_MATCH);
    EXPECT_EQ(f.codePage, DEFAULT_CODE_PAGE);
    EXPECT_TRUE(f.underscore);
    // The default face is fixed pitch.
    auto def = OpenLogicalFont(DefaultLogicalFont(), 0, 0);
    ASSERT_TRUE(def);
    EXPECT_TRUE(def->Metrics().fsType & FM_TYPE_FIXED);
}

TEST(FontText, PositionsBoxesAndMeasuresAgree)
{
    REQUIRE_FONTS();
    LogicalFont lf;
    ASSERT_EQ(ResolveLogicalFont(Attrs("Times New Roman"), lf), FONT_MATCH);
    std::vector<BYTE> codes(256);
    // Makes codes[i] equal to i, so the string holds each of the 256 codes once.
    std::iota(codes.begin(), codes.end(), 0);
    for (LONG em : {10, 18, 33})
    {
        auto font = OpenLogicalFont(lf, em, em);
        ASSERT_TRUE(font);
        for (bool kerning : {false, true})
        {
            // There is one position before each character and one after the last, hence 257 for
            // 256 codes.
            const auto x = CharPositions(*font, codes.data(), codes.size(), nullptr, kerning);
            ASSERT_EQ(x.size(), 257u);
            EXPECT_EQ(x.front(), 0);
            EXPECT_EQ(x.back(), font->MeasureString(codes.data(), codes.size(), kerning));
            // The surface is far smaller than the string. DrawString must still return the full
            // pen position, start 7 plus the whole width, however much is cut off.
            std::vector<ULONG> pixels(16 * 16);
            TextSurface s{pixels.data(), 16, 16, 16};
            // DrawString gets no increments here, so its pen matches the unkerned positions alone.
            if (!kerning)
            {
                EXPECT_EQ(font->DrawString(codes.data(), codes.size(), nullptr, 7, 3, s, 1), 7 + x.back())
                    << em;
            }
            POINTL box[TXTBOX_COUNT];
            TextBox(*font, codes.data(), codes.size(), kerning, box);
            EXPECT_EQ(box[TXTBOX_CONCAT].x, x.back());
            EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, x.back()) << "an upright face does not reach over";
            EXPECT_EQ(box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y, font->Metrics().lMaxBaselineExt);
        }
        const LONG inc[] = {5, 0, 9};
        // Since codes[i] is i, the pointer addresses the string "abc". The increments 5, 0, 9 add
        // up to positions 0, 5, 5, 14 although kerning is asked for, so given increments replace
        // the font's own.
        EXPECT_EQ(CharPositions(*font, codes.data() + 'a', 3, inc, true), (std::vector<LONG>{0, 5, 5, 14}));
    }
    // An italic face's box reaches over at the top: "I" twice minus "II" is the slant.
    ASSERT_EQ(ResolveLogicalFont(Attrs("Helvetica", FATTR_SEL_ITALIC), lf), FONT_MATCH);
    auto italic = OpenLogicalFont(lf, 24, 24);
    const BYTE ii[] = "II";
    POINTL one[TXTBOX_COUNT], two[TXTBOX_COUNT];
    TextBox(*italic, ii, 1, false, one);
    TextBox(*italic, ii, 2, false, two);
    // With advance w and overhang s, one letter's box is w + s wide and two letters' 2w + s. Twice
    // the first minus the second leaves s: for w 7 and s 4, 22 - 18 = 4.
    const LONG slant = 2 * (one[TXTBOX_TOPRIGHT].x - one[TXTBOX_TOPLEFT].x) -
                       (two[TXTBOX_TOPRIGHT].x - two[TXTBOX_TOPLEFT].x);
    EXPECT_GT(slant, 0);
    EXPECT_LT(slant, italic->Metrics().lMaxAscender);
}

TEST(FontText, KerningPairsCopyAsPmRecords)
{
    REQUIRE_FONTS();
    LogicalFont lf;
    ASSERT_EQ(ResolveLogicalFont(Attrs("Times New Roman"), lf), FONT_MATCH);
    auto font = OpenLogicalFont(lf, 24, 24);
    ASSERT_TRUE(font);
    const auto& all = font->KerningPairs();
    if (all.size() < 3)
        GTEST_SKIP() << "the installed face has too few kerning pairs";
    // The records are preset to -1 and outnumber the pairs by four, so a write past the requested
    // count shows.
    std::vector<KERNINGPAIRS> records(all.size() + 4, KERNINGPAIRS{-1, -1, -1});
    EXPECT_EQ(CopyKerningPairs(*font, 2, records.data()), 2);
    EXPECT_EQ(records[2].sFirstChar, -1) << "nothing past the count asked";
    EXPECT_EQ(CopyKerningPairs(*font, static_cast<LONG>(all.size() + 4), records.data()),
              static_cast<LONG>(all.size()));
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        ASSERT_EQ(records[i].sFirstChar, all[i].first);
        ASSERT_EQ(records[i].sSecondChar, all[i].second);
        ASSERT_EQ(records[i].lKerningAmount, all[i].amount);
    }
}

TEST(FontText, DrawTextLaysOutOneLine)
{
    REQUIRE_FONTS();
    auto font = OpenLogicalFont(DefaultLogicalFont(), 0, 0);
    ASSERT_TRUE(font);
    // The default face has a fixed pitch, so one advance serves as the unit for the expected
    // columns.
    const LONG cell = font->Advance('x');
    const FONTMETRICS& m = font->Metrics();
    const RECTL rect{10, 20, 10 + 20 * cell, 100};
    // The rectangle is 20 cells wide. "Save as" takes 7, so right alignment starts at cell 13;
    // "ab" centred starts at (20 - 2) / 2 = 9. "one two three four" fits with 18 characters while
    // " five" would make 23, and the 19 consumed include the space at the break. A single word of
    // 27 characters is not broken. Consumed counts source characters, tildes and line ends
    // included.
    struct Row
    {
        const char* text;
        ULONG flags;
        const char* drawn;
        LONG mnemonic;
        LONG consumed;
        LONG x;
        LONG baseline;
    } rows[] = {
        {"~File", DT_MNEMONIC | DT_BOTTOM, "File", 0, 5, 10, 20 + m.lMaxDescender},
        {"Sa~ve as", DT_MNEMONIC | DT_BOTTOM | DT_RIGHT, "Save as", 2, 8, 10 + 13 * cell,
         20 + m.lMaxDescender},
        {"a~~b", DT_MNEMONIC, "a~b", -1, 4, 10, 100 - m.lMaxAscender},
        {"a~~b", DT_LEFT, "a~~b", -1, 4, 10, 100 - m.lMaxAscender},
        {"ab\r\ncd", DT_CENTER | DT_VCENTER, "ab", -1, 4, 10 + 9 * cell,
         20 + (80 - m.lMaxBaselineExt) / 2 + m.lMaxDescender},
        {"one two three four five six", DT_WORDBREAK, "one two three four", -1, 19, 10, 100 - m.lMaxAscender},
        {"averyveryverylongwordindeed", DT_WORDBREAK, "averyveryverylongwordindeed", -1, 27, 10,
         100 - m.lMaxAscender},
    };
    for (const Row& r : rows)
    {
        const DrawTextLine line = LayoutDrawText(*font, r.text, -1, rect, r.flags);
        EXPECT_EQ(std::string(line.chars.begin(), line.chars.end()), r.drawn) << r.text;
        EXPECT_EQ(line.mnemonic, r.mnemonic) << r.text;
        EXPECT_EQ(line.consumed, r.consumed) << r.text;
        EXPECT_EQ(line.x, r.x) << r.text;
        EXPECT_EQ(line.baseline, r.baseline) << r.text;
        EXPECT_EQ(line.width, static_cast<LONG>(line.chars.size()) * cell) << r.text;
    }
    // An explicit count of 3 ends the text before the string's terminator.
    EXPECT_EQ(LayoutDrawText(*font, "abcdef", 3, rect, 0).consumed, 3);
    // A proportional face's line is as wide as its characters measure, broken or not.
    const int helvetica = FontCatalog::Instance().FindFace("Helvetica");
    ASSERT_GE(helvetica, 0);
    auto proportional = FontCatalog::Instance().Open(static_cast<std::size_t>(helvetica), 13, 13, 850);
    ASSERT_TRUE(proportional);
    // The fixed face's cell is just a measure of room here. Even with no room at all, the reported
    // width must match the characters that the line kept.
    for (const Row& r : rows)
        for (const LONG room : {LONG{0}, 3 * cell, 11 * cell, 40 * cell})
        {
            const DrawTextLine line =
                LayoutDrawText(*proportional, r.text, -1, {0, 0, room, 30}, r.flags | DT_WORDBREAK);
            EXPECT_EQ(line.width, proportional->MeasureString(line.chars.data(), line.chars.size(), false))
                << r.text << " in " << room;
        }
}
