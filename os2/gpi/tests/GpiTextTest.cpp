// Text through the graphics calls: logical fonts, metrics, drawing with mixes and the current
// position, measuring without drawing, text boxes, kerning pairs and WinDrawText, probed pixel
// by pixel.
#include "os2/fonts/FontCatalog.h"
#include "os2/gpi/Gpi.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/TextPsGTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace
{
using os2::testing::CountPM;
using os2::testing::ProbePM;

// Text is drawn on a small white surface and checked by counting or probing pixels of a given
// colour, with the expected places and sizes taken from the font's own metrics and position
// queries. UseFont puts a logical font under set id 1 and selects it with a character box. Before
// the id can serve another font, a test must select a different set and delete it. Tests that call
// no UseFont start with the PS's default font.
constexpr ULONG WHITE = 0xFFFFFF;
constexpr ULONG BLUE = 0x0000FF;
constexpr LONG CX = 320;
constexpr LONG CY = 64;

// The record starts zeroed and the copy stops one byte short, so a face name that is too long is
// cut but still ends in a zero.
FATTRS Attrs(const char* face, USHORT selection = 0)
{
    FATTRS a{};
    a.usRecordLength = sizeof(FATTRS);
    a.fsSelection = selection;
    std::strncpy(a.szFacename, face, sizeof a.szFacename - 1);
    a.usCodePage = 850;
    return a;
}

class GpiText : public os2::testing::TextPsTest
{
protected:
    GpiText() : TextPsTest(CX, CY) {}
    void SetUp() override
    {
        TextPsTest::SetUp();
        if (!Running())
            return;
        Clear(WHITE);
    }

    // Writes to the bitmap itself, so the colours, mixes and character set of the PS neither
    // affect it nor change.
    void Clear(ULONG rgb)
    {
        for (LONG y = 0; y < CY; ++y)
            for (LONG x = 0; x < CX; ++x)
                os2::gpi::SetBitmapPixel(m_bmp, x, y, rgb);
    }
    // Id 1 must be free, as creating a font under a taken id fails. The asserts leave only this
    // helper on failure; the calling test goes on.
    void UseFont(const char* face, LONG em, USHORT selection = 0)
    {
        FATTRS a = Attrs(face, selection);
        ASSERT_EQ(GpiCreateLogFont(m_ps, nullptr, 1, &a), FONT_MATCH) << face;
        ASSERT_TRUE(GpiSetCharSet(m_ps, 1));
        SIZEF box{MAKEFIXED(em, 0), MAKEFIXED(em, 0)};
        ASSERT_TRUE(GpiSetCharBox(m_ps, &box));
    }
    LONG Count(ULONG rgb) { return CountPM(m_ps, 0, 0, CX, CY, rgb); }
};
} // namespace

TEST_F(GpiText, FreshPsDrawsWithTheFixedDefaultFont)
{
    FONTMETRICS m{};
    ASSERT_TRUE(GpiQueryFontMetrics(m_ps, sizeof m, &m));
    EXPECT_STREQ(m.szFacename, "System Monospaced");
    EXPECT_TRUE(m.fsType & FM_TYPE_FIXED);
    EXPECT_FALSE(m.fsDefn & FM_DEFN_OUTLINE);
    EXPECT_EQ(GpiQueryCharSet(m_ps), 0);
    POINTL pos[4];
    POINTL start{3, 9};
    ASSERT_TRUE(GpiQueryCharStringPosAt(m_ps, &start, 0, 3, "iWm", nullptr, pos));
    // The advances of "i" and "m" must agree, as the font has a fixed pitch.
    EXPECT_EQ(pos[1].x - pos[0].x, pos[3].x - pos[2].x);
    EXPECT_EQ(pos[0].x, 3);
    EXPECT_EQ(pos[3].y, 9);
    // A part of a record is copied, no more.
    FONTMETRICS partial{};
    // The filler shows how far the copy went: 32 bytes cover the family name, and the first byte
    // of the face name after it must keep its 0x5A.
    std::memset(&partial, 0x5A, sizeof partial);
    ASSERT_TRUE(GpiQueryFontMetrics(m_ps, 32, &partial));
    EXPECT_STREQ(partial.szFamilyname, "System Monospaced");
    EXPECT_EQ(partial.szFacename[0], 0x5A);
}

TEST_F(GpiText, QueryFontsListsTheInstalledFontsUnlessTestFontsStandIn)
{
    LONG req = 0;
    // With room for no records, the answer is the number of fonts left out, which here is all of
    // them.
    const LONG total = GpiQueryFonts(m_ps, QF_PUBLIC, nullptr, &req, sizeof(FONTMETRICS), nullptr);
    EXPECT_EQ(total, static_cast<LONG>(os2::fonts::FontCatalog::Instance().Entries().size()));
    // The count goes in as the room in the array and comes back as the number of records filled;
    // the return value is how many matches did not fit.
    req = 4;
    FONTMETRICS fm[4];
    EXPECT_EQ(GpiQueryFonts(m_ps, QF_PUBLIC, "Courier Bold", &req, sizeof(FONTMETRICS), fm), 0);
    ASSERT_EQ(req, 1);
    EXPECT_EQ(fm[0].usWeightClass, 7);
    EXPECT_TRUE(fm[0].fsDefn & FM_DEFN_OUTLINE);
    req = 8;
    FONTMETRICS helv[8];
    EXPECT_EQ(GpiQueryFonts(m_ps, QF_PUBLIC, "Helv", &req, sizeof(FONTMETRICS), helv), 0);
    // Fewer than the 8 records offered, so nothing is left over and only these 6 may be read.
    EXPECT_EQ(req, 6);
    for (LONG i = 0; i < req; ++i)
        EXPECT_FALSE(helv[i].fsDefn & FM_DEFN_OUTLINE);
    // One added test font hides the installed ones, so the total drops to 1. This comes last
    // because the queries above need the installed list.
    os2::testing::AddPublicFont(os2::testing::MakeFontMetrics("Zapf", "Zapf", 16, 7, 5, 0, 0));
    req = 0;
    EXPECT_EQ(GpiQueryFonts(m_ps, QF_PUBLIC, nullptr, &req, sizeof(FONTMETRICS), nullptr), 1);
}

TEST_F(GpiText, LogicalFontsAndLcids)
{
    FATTRS a = Attrs("Times New Roman", FATTR_SEL_ITALIC);
    // Ids 0 and 255 are refused for a logical font; 0 is also what a fresh PS reports as its own
    // set.
    EXPECT_EQ(GpiCreateLogFont(m_ps, nullptr, 0, &a), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(m_ps, nullptr, 255, &a), GPI_ERROR);
    EXPECT_EQ(GpiCreateLogFont(m_ps, nullptr, 2, &a), FONT_MATCH);
    EXPECT_EQ(GpiCreateLogFont(m_ps, nullptr, 2, &a), GPI_ERROR) << "the lcid is taken";
    FATTRS unknown = Attrs("Arial");
    // A face that is not found still takes the id, with a default font behind it. That is why id 3
    // can be deleted further down.
    EXPECT_EQ(GpiCreateLogFont(m_ps, nullptr, 3, &unknown), FONT_DEFAULT);
    // No font was made under id 4, so it cannot be selected.
    EXPECT_FALSE(GpiSetCharSet(m_ps, 4));
    ASSERT_TRUE(GpiSetCharSet(m_ps, 2));
    SIZEF box{MAKEFIXED(30, 0), MAKEFIXED(30, 0)};
    ASSERT_TRUE(GpiSetCharBox(m_ps, &box));
    FONTMETRICS m{};
    ASSERT_TRUE(GpiQueryFontMetrics(m_ps, sizeof m, &m));
    EXPECT_STREQ(m.szFacename, "Times New Roman Italic");
    EXPECT_EQ(m.lEmHeight, 30);
    EXPECT_EQ(m.lMaxBaselineExt, m.lMaxAscender + m.lMaxDescender);
    // The character bundle selects and reports the same font and box.
    CHARBUNDLE cb{};
    ASSERT_EQ(GpiQueryAttrs(m_ps, PRIM_CHAR, CBB_SET | CBB_BOX, &cb), 0);
    EXPECT_EQ(cb.usSet, 2);
    EXPECT_EQ(cb.sizfxCell.cy, MAKEFIXED(30, 0));
    // The bundle must refuse an id without a font, just as the direct call does.
    cb.usSet = 9;
    EXPECT_FALSE(GpiSetAttrs(m_ps, PRIM_CHAR, CBB_SET, 0, &cb));
    // A font in use cannot be deleted; its lcid is not free for a bitmap set.
    EXPECT_FALSE(GpiDeleteSetId(m_ps, 2));
    // Id 3 is not selected, so it can go, and creating a font under it again shows that the id is
    // free.
    EXPECT_TRUE(GpiDeleteSetId(m_ps, 3));
    EXPECT_EQ(GpiCreateLogFont(m_ps, nullptr, 3, &unknown), FONT_DEFAULT);
}

TEST_F(GpiText, LeavePosEndsWhereTheQueriedAdvancesSum)
{
    // Holds each code from 0 to 255 once. The zero is an ordinary character here, since the calls
    // are given a length.
    std::vector<char> codes(256);
    std::iota(codes.begin(), codes.end(), 0);
    for (const char* face : {"Helvetica", "Times New Roman Bold", "Courier"})
        for (LONG em : {9, 16, 25})
        {
            UseFont(face, em);
            // All 256 codes in two calls, the second starting where the first left the position.
            LONG x = 5;
            for (int half = 0; half < 2; ++half)
            {
                const char* part = codes.data() + half * 128;
                POINTL start{x, 20};
                // One more than the 128 characters, for the position after the last.
                POINTL pos[129];
                ASSERT_TRUE(GpiQueryCharStringPosAt(m_ps, &start, 0, 128, part, nullptr, pos));
                // The differences add up to the last position minus the first, so the drawing call
                // must advance by exactly what the query reports.
                LONG summed = 0;
                for (int i = 0; i < 128; ++i)
                    summed += pos[i + 1].x - pos[i].x;
                ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, CHS_LEAVEPOS, 128, part, nullptr),
                          GPI_OK);
                POINTL cp{};
                ASSERT_TRUE(GpiQueryCurrentPosition(m_ps, &cp));
                EXPECT_EQ(cp.x, x + summed) << face << " " << em;
                EXPECT_EQ(cp.y, 20);
                x = cp.x;
            }
            // Without CHS_LEAVEPOS the position stays at the start.
            POINTL start{7, 30};
            ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, 0, 256, codes.data(), nullptr), GPI_OK);
            POINTL cp{};
            ASSERT_TRUE(GpiQueryCurrentPosition(m_ps, &cp));
            EXPECT_EQ(cp.x, 7);
            // Frees id 1 for the next round: the set has to be out of use before it can be
            // deleted.
            ASSERT_TRUE(GpiSetCharSet(m_ps, 0));
            ASSERT_TRUE(GpiDeleteSetId(m_ps, 1));
        }
    POINTL start{0, 0};
    // A string of 513 characters must be refused, while the 256 above were accepted.
    std::vector<char> many(513, 'a');
    EXPECT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, 0, 513, many.data(), nullptr), GPI_ERROR);
}

TEST_F(GpiText, GlyphPixelsAreForegroundOrUntouched)
{
    UseFont("Helvetica", 24);
    const ULONG background = 0x20A040;
    Clear(background);
    ASSERT_TRUE(GpiSetColor(m_ps, BLUE));
    POINTL start{4, 20};
    // The last two codes lie beyond ASCII. The length used below leaves out the closing zero.
    const char text[] = "Quartz gj \x81\x9B";
    ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, 0, sizeof text - 1, text, nullptr), GPI_OK);
    const LONG inked = Count(BLUE);
    EXPECT_GT(inked, 100);
    // Ink and untouched background together fill the surface, so no blended shade may appear at
    // the glyph edges.
    EXPECT_EQ(inked + Count(background), CX * CY);
    // The same text with increments of 20 spreads out: the same ink, further right.
    Clear(background);
    // Twelve characters at steps of 20 from x = 4 put the last one at 224, well inside the 320
    // columns, so no ink is lost at the right edge.
    std::vector<LONG> inc(sizeof text - 1, 20);
    ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, CHS_VECTOR, sizeof text - 1, text, inc.data()),
              GPI_OK);
    EXPECT_EQ(Count(BLUE), inked);
    // XOR twice leaves the surface as it was.
    Clear(WHITE);
    ASSERT_TRUE(GpiSetMix(m_ps, FM_XOR));
    ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, 0, sizeof text - 1, text, nullptr), GPI_OK);
    // Blue over white gives 0xFFFF00. An equal count means that no pixel was mixed twice within
    // one drawing, which would have turned it white again.
    EXPECT_EQ(Count(WHITE ^ BLUE), inked);
    ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, 0, sizeof text - 1, text, nullptr), GPI_OK);
    EXPECT_EQ(Count(WHITE), CX * CY);
}

TEST_F(GpiText, BackgroundClipAndUnderscore)
{
    UseFont("Courier", 16);
    FONTMETRICS m{};
    ASSERT_TRUE(GpiQueryFontMetrics(m_ps, sizeof m, &m));
    ASSERT_TRUE(GpiSetColor(m_ps, BLUE));
    ASSERT_TRUE(GpiSetBackColor(m_ps, 0xFF0000));
    ASSERT_TRUE(GpiSetBackMix(m_ps, BM_OVERPAINT));
    POINTL start{10, 20};
    ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, 0, 4, "abcd", nullptr), GPI_OK);
    // Holds because the face has a fixed pitch: each cell is as wide as the average.
    const LONG width = 4 * m.lAveCharWidth;
    // The cells take the background: everything of the box is text or background.
    EXPECT_EQ(CountPM(m_ps, 10, 20 - m.lMaxDescender, 10 + width, 20 + m.lMaxAscender, BLUE) +
                  CountPM(m_ps, 10, 20 - m.lMaxDescender, 10 + width, 20 + m.lMaxAscender, 0xFF0000),
              width * m.lMaxBaselineExt);
    // The rest of the surface is still white, so the background did not spill past the cells.
    EXPECT_EQ(Count(WHITE) + width * m.lMaxBaselineExt, CX * CY);
    // Clipped to a rectangle: no ink outside it.
    Clear(WHITE);
    // With the background mix still on, the cells would be filled as well; now only the strokes
    // leave a mark.
    ASSERT_TRUE(GpiSetBackMix(m_ps, BM_LEAVEALONE));
    // As wide as the first cell, so three of the four letters fall outside.
    RECTL clip{10, 0, 10 + m.lAveCharWidth, CY};
    ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, &clip, CHS_CLIP, 4, "HHHH", nullptr), GPI_OK);
    EXPECT_GT(Count(BLUE), 0);
    EXPECT_EQ(CountPM(m_ps, 10, 0, 10 + m.lAveCharWidth, CY, BLUE), Count(BLUE));
    // The underscore is a solid bar under the whole string.
    Clear(WHITE);
    // Spaces leave no ink of their own, so each blue pixel belongs to the bar.
    ASSERT_EQ(GpiCharStringPosAt(m_ps, &start, nullptr, CHS_UNDERSCORE, 4, "    ", nullptr), GPI_OK);
    EXPECT_EQ(Count(BLUE), width * m.lUnderscoreSize);
    // The position is counted down from the baseline at 20.
    EXPECT_EQ(ProbePM(m_ps, 10, 20 - m.lUnderscorePosition), BLUE);
}

TEST_F(GpiText, TextBoxAndKerningPairs)
{
    UseFont("Times New Roman", 24);
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(m_ps, 5, "Hello", TXTBOX_COUNT, box));
    POINTL start{0, 0};
    POINTL pos[6];
    ASSERT_TRUE(GpiQueryCharStringPosAt(m_ps, &start, 0, 5, "Hello", nullptr, pos));
    // The concatenation point is where a following string would start, so it must equal the
    // position after the fifth character.
    EXPECT_EQ(box[TXTBOX_CONCAT].x, pos[5].x);
    FONTMETRICS m{};
    ASSERT_TRUE(GpiQueryFontMetrics(m_ps, sizeof m, &m));
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, m.lMaxAscender);
    // The box is measured from the baseline, so its bottom edge is negative.
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -m.lMaxDescender);
    // The checks below read the first pair and need at least one.
    if (m.sKerningPairs <= 0)
        GTEST_SKIP() << "the installed face has no kerning pairs";
    std::vector<KERNINGPAIRS> pairs(static_cast<std::size_t>(m.sKerningPairs));
    EXPECT_EQ(GpiQueryKerningPairs(m_ps, m.sKerningPairs, pairs.data()), m.sKerningPairs);
    // With kerning asked in the logical font the positions take the pair's amount.
    const KERNINGPAIRS p = pairs.front();
    // The pair's codes are narrowed to bytes so that they can be drawn as text.
    const char two[] = {static_cast<char>(p.sFirstChar), static_cast<char>(p.sSecondChar)};
    POINTL plain[3];
    ASSERT_TRUE(GpiQueryCharStringPosAt(m_ps, &start, 0, 2, two, nullptr, plain));
    FATTRS kerned = Attrs("Times New Roman");
    kerned.fsType = FATTR_TYPE_KERNING;
    ASSERT_EQ(GpiCreateLogFont(m_ps, nullptr, 2, &kerned), FONT_MATCH);
    // The character box belongs to the PS and not to the font, so both measurements are made at
    // 24.
    ASSERT_TRUE(GpiSetCharSet(m_ps, 2));
    POINTL withKerning[3];
    ASSERT_TRUE(GpiQueryCharStringPosAt(m_ps, &start, 0, 2, two, nullptr, withKerning));
    // Only the second character's start is compared. With an advance of 15 and an amount of -2 it
    // would move from 15 to 13.
    EXPECT_EQ(withKerning[1].x, plain[1].x + p.lKerningAmount);
    // A negative count is an error, not a request for the number of pairs.
    EXPECT_EQ(GpiQueryKerningPairs(m_ps, -1, pairs.data()), GPI_ALTERROR);
}

// The face a PS measures with follows its character set and box, and a set id given a new logical
// font measures with the new one.
TEST_F(GpiText, TextBoxFollowsTheSetTheBoxAndAReplacedLogicalFont)
{
    // Returns a value, so the check inside has to be an EXPECT; the ASSERT macros work only in
    // functions that return void.
    auto width = [&]
    {
        POINTL box[TXTBOX_COUNT];
        EXPECT_TRUE(GpiQueryTextBox(m_ps, 8, "Mmmmiiii", TXTBOX_COUNT, box));
        return box[TXTBOX_CONCAT].x;
    };
    UseFont("Times New Roman", 24);
    const LONG times24 = width();
    SIZEF box{MAKEFIXED(48, 0), MAKEFIXED(48, 0)};
    ASSERT_TRUE(GpiSetCharBox(m_ps, &box));
    const LONG times48 = width();
    // Doubling the box should about double the width. Asking for more than one and a half times
    // leaves room for rounded advances: 100 must grow past 150.
    EXPECT_GT(times48, times24 * 3 / 2);
    // The set can go only while another is in use; nothing is measured in between.
    ASSERT_TRUE(GpiSetCharSet(m_ps, LCID_DEFAULT));
    ASSERT_TRUE(GpiDeleteSetId(m_ps, 1));
    FATTRS courier = Attrs("Courier");
    ASSERT_EQ(GpiCreateLogFont(m_ps, nullptr, 1, &courier), FONT_MATCH);
    ASSERT_TRUE(GpiSetCharSet(m_ps, 1));
    POINTL m[TXTBOX_COUNT], i[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(m_ps, 1, "M", TXTBOX_COUNT, m));
    ASSERT_TRUE(GpiQueryTextBox(m_ps, 1, "i", TXTBOX_COUNT, i));
    EXPECT_EQ(m[TXTBOX_CONCAT].x, i[TXTBOX_CONCAT].x) << "the fixed-pitch face now measures";
    // The box is still 48, so an unchanged width would mean that the deleted font is still being
    // measured.
    EXPECT_NE(width(), times48);
    // Going back to the default set must change the measuring font too, without any new logical
    // font.
    ASSERT_TRUE(GpiSetCharSet(m_ps, LCID_DEFAULT));
    EXPECT_NE(width(), times48);
}

TEST_F(GpiText, DrawTextMnemonicBottomAndHalftone)
{
    FONTMETRICS m{};
    ASSERT_TRUE(GpiQueryFontMetrics(m_ps, sizeof m, &m));
    RECTL rect{0, 0, CX, CY};
    // The answer counts the tilde, which is taken from the string though not drawn: 5 for four
    // letters. The length -1 stands for a string that ends in a zero.
    EXPECT_EQ(WinDrawText(m_ps, -1, "~Oxen", &rect, BLUE, WHITE, DT_MNEMONIC | DT_BOTTOM), 5);
    const LONG full = Count(BLUE);
    // The mnemonic bar under the O.
    EXPECT_EQ(ProbePM(m_ps, 1, m.lMaxDescender - m.lUnderscorePosition), BLUE);
    EXPECT_EQ(ProbePM(m_ps, m.lAveCharWidth + 1, m.lMaxDescender - m.lUnderscorePosition), WHITE)
        << "only the mnemonic character is underlined";
    // No ink above the line that sits on the bottom.
    EXPECT_EQ(CountPM(m_ps, 0, m.lMaxBaselineExt, CX, CY, BLUE), 0);
    // Half tone paints only every other pixel of the same text.
    Clear(WHITE);
    EXPECT_EQ(WinDrawText(m_ps, -1, "~Oxen", &rect, BLUE, WHITE, DT_MNEMONIC | DT_BOTTOM | DT_HALFTONE), 5);
    const LONG half = Count(BLUE);
    EXPECT_GT(half, 0);
    EXPECT_LT(half, full);
    // Six cells in width take in the four drawn letters with some to spare. Pixels with an odd x +
    // y must have stayed white.
    for (LONG y = 0; y < m.lMaxBaselineExt; ++y)
        for (LONG x = 0; x < 6 * m.lAveCharWidth; ++x)
        {
            if ((x + y) & 1)
            {
                ASSERT_EQ(ProbePM(m_ps, x, y), WHITE) << x << "," << y;
            }
        }
    // The extent query draws nothing and answers the text's rectangle.
    Clear(WHITE);
    // A rectangle of its own, since the query overwrites it with the answer.
    RECTL q{0, 0, CX, CY};
    EXPECT_EQ(WinDrawText(m_ps, 4, "Open", &q, BLUE, WHITE, DT_QUERYEXTENT | DT_BOTTOM | DT_CENTER), 4);
    EXPECT_EQ(Count(BLUE), 0);
    EXPECT_EQ(q.xRight - q.xLeft, 4 * m.lAveCharWidth);
    EXPECT_EQ(q.yBottom, 0);
    EXPECT_EQ(q.yTop, m.lMaxBaselineExt);
    // Half of the spare width goes to the left: cells 8 wide make 32, and (320 - 32) / 2 = 144.
    EXPECT_EQ(q.xLeft, (CX - 4 * m.lAveCharWidth) / 2);
}

namespace
{
TEST_F(GpiText, OutlineEffectDrawsTheEdgeOfEachGlyph)
{
    // Draws the text with the given selection and returns which pixels are blue, row by row. It
    // runs twice, so it first moves off id 1 and deletes it; the first run has nothing to delete,
    // so that result is not checked.
    const auto ink = [&](USHORT selection)
    {
        Clear(WHITE);
        EXPECT_TRUE(GpiSetCharSet(m_ps, LCID_DEFAULT));
        GpiDeleteSetId(m_ps, 1);
        UseFont("Helvetica", 40, selection);
        EXPECT_TRUE(GpiSetColor(m_ps, BLUE));
        POINTL at{10, 14};
        EXPECT_EQ(GpiCharStringPosAt(m_ps, &at, nullptr, 0, 3, "H O", nullptr), GPI_OK);
        std::vector<bool> set(static_cast<std::size_t>(CX * CY));
        for (LONG y = 0; y < CY; ++y)
            for (LONG x = 0; x < CX; ++x)
                set[static_cast<std::size_t>(y * CX + x)] = ProbePM(m_ps, x, y) == BLUE;
        return set;
    };
    const std::vector<bool> solid = ink(0);
    const std::vector<bool> hollow = ink(FATTR_SEL_OUTLINE);
    // Anything outside the surface counts as not inked, so the neighbours of a border pixel can be
    // asked for without a bounds test at each use.
    const auto at = [](const std::vector<bool>& v, LONG x, LONG y)
    { return x >= 0 && x < CX && y >= 0 && y < CY && v[static_cast<std::size_t>(y * CX + x)]; };
    LONG edge = 0, inner = 0;
    for (LONG y = 0; y < CY; ++y)
        for (LONG x = 0; x < CX; ++x)
        {
            // A solid pixel is on the edge if at least one of its four direct neighbours is empty;
            // diagonal neighbours do not count. The hollow drawing must consist of exactly these
            // pixels.
            const bool onEdge = at(solid, x, y) && !(at(solid, x - 1, y) && at(solid, x + 1, y) &&
                                                     at(solid, x, y - 1) && at(solid, x, y + 1));
            EXPECT_EQ(at(hollow, x, y), onEdge) << x << "," << y;
            edge += onEdge;
            inner += at(solid, x, y) && !onEdge;
        }
    // Two blank drawings would agree at every pixel, so a fair number of both edge and inner
    // pixels is required.
    EXPECT_GT(edge, 40);
    EXPECT_GT(inner, 40);
}
} // namespace
