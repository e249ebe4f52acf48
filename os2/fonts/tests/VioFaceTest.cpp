// "System VIO", the character-cell face of text windows, through the graphics calls: listed at
// each cell, picked by exact cell, drawn inside its cells.
#include "os2/fonts/FontCatalog.h"
#include "os2/gpi/Gpi.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/TextPsGTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

namespace
{
constexpr ULONG WHITE = 0xFFFFFF;
constexpr ULONG BLUE = 0x0000FF;
constexpr LONG CX = 160;
constexpr LONG CY = 40;

// The cells offered (width x height); 6 x 10 is the floating frame's title.
const std::set<std::pair<LONG, LONG>> CELLS = {{8, 8}, {6, 10}, {8, 12}, {8, 14}, {8, 16}};

// Builds a request by cell size. A zero width or height leaves that dimension open, which
// OnlyAListedCellMatches relies on.
FATTRS Vio(LONG width, LONG height)
{
    FATTRS a{};
    a.usRecordLength = sizeof(FATTRS);
    std::strcpy(a.szFacename, "System VIO");
    a.usCodePage = 850;
    a.lAveCharWidth = width;
    a.lMaxBaselineExt = height;
    a.fsFontUse = FATTR_FONTUSE_NOMIX;
    return a;
}

class VioFace : public os2::testing::TextPsTest
{
protected:
    VioFace() : TextPsTest(CX, CY) {}
};
} // namespace

TEST_F(VioFace, ListsEachCellWithItsMetrics)
{
    // Room for 16 fonts is more than CELLS needs, so the call returns 0 for none left over and req
    // comes back as the number written.
    LONG req = 16;
    FONTMETRICS fm[16];
    ASSERT_EQ(GpiQueryFonts(m_ps, QF_PUBLIC, "System VIO", &req, sizeof(FONTMETRICS), fm), 0);
    ASSERT_EQ(req, static_cast<LONG>(CELLS.size()));
    // Compared as a set, so the order in which the cells are listed does not matter.
    std::set<std::pair<LONG, LONG>> listed;
    for (LONG i = 0; i < req; ++i)
    {
        const FONTMETRICS& m = fm[i];
        listed.emplace(m.lAveCharWidth, m.lMaxBaselineExt);
        EXPECT_STREQ(m.szFamilyname, "System VIO");
        EXPECT_TRUE(m.fsType & FM_TYPE_FIXED);
        EXPECT_FALSE(m.fsDefn & FM_DEFN_OUTLINE);
        EXPECT_EQ(m.lMaxCharInc, m.lAveCharWidth);
        EXPECT_EQ(m.lEmInc, m.lAveCharWidth);
        EXPECT_EQ(m.lMaxAscender + m.lMaxDescender, m.lMaxBaselineExt);
        EXPECT_EQ(m.lInternalLeading, m.lMaxBaselineExt - m.lEmHeight);
        EXPECT_GT(m.lEmHeight, m.lMaxBaselineExt / 2);
        EXPECT_LE(m.lEmHeight, m.lMaxBaselineExt);
        EXPECT_EQ(m.lExternalLeading, 0);
        EXPECT_EQ(m.sMinimumPointSize, m.sMaximumPointSize);
    }
    EXPECT_EQ(listed, CELLS);
}

TEST_F(VioFace, ExactCellMatchesAndDrawsInsideItsCells)
{
    // The full block comes last, so its cell is number n - 1 when its ink is counted below.
    const char text[] = "W@Mg|\xDB";
    const LONG n = sizeof text - 1;
    // Each round takes a new id, because GpiCreateLogFont refuses one that already names a font in
    // this PS.
    LONG lcid = 1;
    for (const auto& [width, height] : CELLS)
    {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        FATTRS a = Vio(width, height);
        ASSERT_EQ(GpiCreateLogFont(m_ps, nullptr, lcid, &a), FONT_MATCH);
        ASSERT_TRUE(GpiSetCharSet(m_ps, lcid));
        FONTMETRICS m{};
        ASSERT_TRUE(GpiQueryFontMetrics(m_ps, sizeof m, &m));
        EXPECT_STREQ(m.szFacename, "System VIO");
        EXPECT_EQ(m.lAveCharWidth, width);
        EXPECT_EQ(m.lMaxBaselineExt, height);
        // One position per character and one for the end of the string.
        POINTL pos[n + 1];
        const POINTL start{0, 0};
        ASSERT_TRUE(GpiQueryCharStringPosAt(m_ps, &start, 0, n, text, nullptr, pos));
        for (LONG i = 0; i <= n; ++i)
            EXPECT_EQ(pos[i].x, i * width);

        // Ink of the full block (0xDB) fills most of its cell; no glyph leaves the row of cells.
        for (LONG y = 0; y < CY; ++y)
            for (LONG x = 0; x < CX; ++x)
                os2::gpi::SetBitmapPixel(m_bmp, x, y, WHITE);
        // The bitmap has just been whitened, so any blue pixel counted afterwards belongs to this
        // cell size and not to the round before.
        GpiSetColor(m_ps, BLUE);
        const LONG x0 = 10;
        const LONG bottom = 5;
        // The start point is on the baseline. Raising it by the descender puts the bottom of the
        // cells exactly at `bottom`.
        const POINTL at{x0, bottom + m.lMaxDescender};
        ASSERT_EQ(GpiCharStringPosAt(m_ps, &at, nullptr, 0, n, text, nullptr), GPI_OK);
        const LONG inside = os2::testing::CountPM(m_ps, x0, bottom, x0 + n * width, bottom + height, BLUE);
        EXPECT_GT(inside, 0);
        // The count over the whole bitmap equals the count inside the row of cells, so no pixel
        // fell outside.
        EXPECT_EQ(os2::testing::CountPM(m_ps, 0, 0, CX, CY, BLUE), inside);
        const LONG block =
            os2::testing::CountPM(m_ps, x0 + (n - 1) * width, bottom, x0 + n * width, bottom + height, BLUE);
        // At least half of the cell must be inked: for 8 x 16 that is 64 of 128 pixels.
        EXPECT_GE(block * 2, width * height);
        // Back to the default set, so the next round starts without the font just tested.
        GpiSetCharSet(m_ps, 0);
        ++lcid;
    }
}

TEST_F(VioFace, OnlyAListedCellMatches)
{
    // A width or height of 0 is a request that leaves it open. Rows that expect FONT_DEFAULT carry
    // 0 as the size they got, which selects the other check below.
    struct Row
    {
        LONG width;
        LONG height;
        LONG answer;
        LONG gotWidth; // 0: the default face
        LONG gotHeight;
    } rows[] = {
        {6, 0, FONT_MATCH, 6, 10},   // the width alone picks the one cell that wide
        {0, 14, FONT_MATCH, 8, 14},  // the height alone
        {6, 14, FONT_DEFAULT, 0, 0}, // each fits some cell, together none
        {7, 15, FONT_DEFAULT, 0, 0}, {8, 20, FONT_DEFAULT, 0, 0},
    };
    LONG lcid = 1;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height);
        FATTRS a = Vio(r.width, r.height);
        ASSERT_EQ(GpiCreateLogFont(m_ps, nullptr, lcid, &a), r.answer);
        // FONT_DEFAULT still creates the font under the id, so selecting it must succeed in those
        // rows too.
        ASSERT_TRUE(GpiSetCharSet(m_ps, lcid));
        FONTMETRICS m{};
        ASSERT_TRUE(GpiQueryFontMetrics(m_ps, sizeof m, &m));
        // For the default face only the name is checked, as its size is not part of what this test
        // fixes.
        if (r.gotWidth)
        {
            EXPECT_STREQ(m.szFacename, "System VIO");
            EXPECT_EQ(m.lAveCharWidth, r.gotWidth);
            EXPECT_EQ(m.lMaxBaselineExt, r.gotHeight);
        }
        else
            EXPECT_STRNE(m.szFacename, "System VIO");
        GpiSetCharSet(m_ps, 0);
        ++lcid;
    }
}
