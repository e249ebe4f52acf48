// The raster engine through the graphics calls: edge rules, mixes, ROP3 codes, line types,
// patterns, arcs, polygons, paths, clipping, blits and transforms, probed pixel by pixel.
#include "os2/gpi/Gpi.h"
#include "os2/gpi/Raster.h"
#include "os2/testing/GpiTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using os2::testing::CountPM;
using os2::testing::ProbePM;

// Colours as the calls take them, since SetUp puts the PS in RGB mode, and as the probes return
// them.
constexpr ULONG WHITE = 0xFFFFFF;
constexpr ULONG BLACK = 0x000000;
constexpr ULONG RED = 0xFF0000;

// Gives the bitmap no initial bits, so callers paint the pels they rely on. The caller also owns
// it and must take it out of its PS before deleting it.
HBITMAP MakeBitmap(LONG cx, LONG cy, USHORT bits = 24)
{
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = static_cast<ULONG>(cx);
    h.cy = static_cast<ULONG>(cy);
    h.cPlanes = 1;
    h.cBitCount = bits;
    return GpiCreateBitmap(0, &h, 0, nullptr, nullptr);
}

// A 64 x 64 memory surface in RGB mode, white.
class Raster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        m_dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
        SIZEL size{0, 0};
        m_ps = GpiCreatePS(0, m_dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
        m_bmp = MakeBitmap(64, 64);
        ASSERT_NE(m_ps, 0u);
        // The return value is the bitmap selected before; 0 says that the new PS held none.
        ASSERT_EQ(GpiSetBitmap(m_ps, m_bmp), 0u);
        ASSERT_TRUE(GpiCreateLogColorTable(m_ps, 0, LCOLF_RGB, 0, 0, nullptr));
        Clear(WHITE);
    }

    void TearDown() override { os2::testing::ResetGraphics(); }

    // Writes straight into the bitmap, past the PS, so a clip region, mix or pattern set by the
    // running test has no influence. The attributes of the PS stay as they are: after Clear a test
    // still has the colour it set before.
    void Clear(ULONG rgb)
    {
        for (LONG y = 0; y < 64; ++y)
            for (LONG x = 0; x < 64; ++x)
                os2::gpi::SetBitmapPixel(m_bmp, x, y, rgb);
    }

    // Sets the current position, from which Line, Box and the arc and polygon calls start.
    void Move(LONG x, LONG y)
    {
        POINTL p{x, y};
        GpiMove(m_ps, &p);
    }
    // Draws from the current position and leaves it at the end point, so successive calls make a
    // connected figure.
    void Line(LONG x, LONG y)
    {
        POINTL p{x, y};
        GpiLine(m_ps, &p);
    }
    // The two corners may come in either order, and both belong to the box. The values hr and vr
    // are the full axes of the ellipse that rounds the corners, not its radii; 0 leaves them
    // square.
    void Box(LONG control, LONG x0, LONG y0, LONG x1, LONG y1, LONG hr = 0, LONG vr = 0)
    {
        Move(x0, y0);
        POINTL p{x1, y1};
        GpiBox(m_ps, control, &p, hr, vr);
    }
    ULONG At(LONG x, LONG y) { return ProbePM(m_ps, x, y); }
    // Counts over the whole surface, so a pixel painted in the wrong place shows up as well as a
    // missing one.
    LONG Count(ULONG rgb) { return CountPM(m_ps, 0, 0, 64, 64, rgb); }

    HDC m_dc = 0;
    HPS m_ps = 0;
    HBITMAP m_bmp = 0;
};

TEST_F(Raster, LineDrawsBothEndsAndConnectedLinesEachPixelOnce)
{
    GpiSetColor(m_ps, RED);
    Move(2, 2);
    Line(10, 2);
    EXPECT_EQ(At(2, 2), RED);
    EXPECT_EQ(At(10, 2), RED);
    EXPECT_EQ(At(11, 2), WHITE);
    // Both ends count: 2 to 10 is 9 pixels.
    EXPECT_EQ(Count(RED), 9);

    // XOR: a pixel drawn twice would come back white.
    Clear(WHITE);
    // White over white gives black under XOR, and a second stroke would turn it white again. The
    // number of black pixels therefore tells whether a corner was drawn twice.
    GpiSetMix(m_ps, FM_XOR);
    GpiSetColor(m_ps, WHITE);
    Move(5, 5);
    Line(15, 5);
    Line(15, 15);
    Line(5, 15);
    EXPECT_EQ(Count(BLACK), 31); // three sides, each corner once
    Clear(WHITE);
    Move(20, 20);
    POINTL pts[] = {{30, 20}, {30, 30}, {20, 30}, {20, 20}};
    GpiPolyLine(m_ps, 4, pts);
    // A closed square with sides of 10 steps has 40 boundary pixels. The last line returns to the
    // starting pixel, which must not be drawn again.
    EXPECT_EQ(Count(BLACK), 40);
    EXPECT_EQ(At(20, 20), BLACK);
}

TEST_F(Raster, BoxIsInclusiveAndRounds)
{
    GpiSetColor(m_ps, RED);
    Box(DRO_FILL, 10, 10, 19, 14);
    EXPECT_EQ(Count(RED), 10 * 5);
    EXPECT_EQ(At(19, 14), RED);
    EXPECT_EQ(At(20, 14), WHITE);
    // Corners given the other way round cover the same pixels.
    Clear(WHITE);
    Box(DRO_FILL, 19, 14, 10, 10);
    EXPECT_EQ(Count(RED), 50);
    // Outline: the ring only.
    Clear(WHITE);
    Box(DRO_OUTLINE, 10, 10, 19, 14);
    // Two full rows of 10, and the 3 rows between them with a pixel at either end: 26.
    EXPECT_EQ(Count(RED), 2 * 10 + 2 * 3);
    EXPECT_EQ(At(12, 12), WHITE);
    // Rounded corners leave the corner pixels out; full rounding is an ellipse.
    Clear(WHITE);
    Box(DRO_FILL, 10, 10, 29, 29, 10, 10);
    EXPECT_EQ(At(10, 10), WHITE);
    // Axes of 10 make corners with a radius of 5, so the middle of an edge is still straight and
    // painted.
    EXPECT_EQ(At(20, 10), RED);
    EXPECT_EQ(At(10, 20), RED);
    Clear(WHITE);
    // The box is 21 pixels wide and high, the same as the axes, so nothing straight is left. The
    // point (2, 2) is about 11.3 from the centre (10, 10), outside the radius of 10.
    Box(DRO_FILL, 0, 0, 20, 20, 21, 21);
    EXPECT_EQ(At(10, 0), RED);
    EXPECT_EQ(At(10, 20), RED);
    EXPECT_EQ(At(2, 2), WHITE);
    EXPECT_EQ(At(10, 10), RED);
}

TEST_F(Raster, InvertRectAndRegionsExcludeTopRight)
{
    // A RECTL leaves out its right column and top row, unlike the corners of GpiBox: 10 to 20 is
    // 10 columns, 10 to 15 is 5 rows.
    RECTL r{10, 10, 20, 15};
    WinInvertRect(m_ps, &r);
    EXPECT_EQ(Count(BLACK), 10 * 5);
    EXPECT_EQ(At(19, 14), BLACK);
    EXPECT_EQ(At(20, 14), WHITE);
    EXPECT_EQ(At(19, 15), WHITE);

    Clear(WHITE);
    RECTL clipRect{5, 5, 8, 9};
    HRGN rgn = GpiCreateRegion(m_ps, 1, &clipRect);
    // Starts at a value other than 0, so the check below proves that the call wrote it.
    HRGN old = 1;
    EXPECT_EQ(GpiSetClipRegion(m_ps, rgn, &old), RGN_COMPLEX);
    EXPECT_EQ(old, 0u);
    EXPECT_FALSE(GpiDestroyRegion(m_ps, rgn)); // selected
    GpiSetColor(m_ps, RED);
    Box(DRO_FILL, 0, 0, 63, 63);
    // Columns 5 to 7 and rows 5 to 8 remain of the full fill, because regions leave out right and
    // top as well.
    EXPECT_EQ(Count(RED), 3 * 4);
    EXPECT_EQ(At(5, 5), RED);
    EXPECT_EQ(At(7, 8), RED);
    EXPECT_EQ(At(8, 8), WHITE);
    EXPECT_EQ(At(7, 9), WHITE);
    // An empty region clips everything.
    RECTL none{0, 0, 0, 0};
    HRGN empty = GpiCreateRegion(m_ps, 1, &none);
    // Selecting the empty region releases the first one, which can then be destroyed; a moment ago
    // the same call was refused.
    GpiSetClipRegion(m_ps, empty, &old);
    EXPECT_EQ(old, rgn);
    EXPECT_TRUE(GpiDestroyRegion(m_ps, rgn));
    Clear(WHITE);
    Box(DRO_FILL, 0, 0, 63, 63);
    EXPECT_EQ(Count(RED), 0);
    // Region 0 removes the clipping altogether. That differs from the empty region, which let
    // nothing through.
    GpiSetClipRegion(m_ps, 0, &old);
    Box(DRO_FILL, 0, 0, 63, 63);
    EXPECT_EQ(Count(RED), 64 * 64);
}

TEST_F(Raster, BitBltTargetExclusiveWCBitBltInclusive)
{
    HBITMAP src = MakeBitmap(4, 4);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 4; ++x)
            os2::gpi::SetBitmapPixel(src, x, y, RED);
    // The target corners are inclusive and the source corners exclusive, so 10 to 13 and 0 to 4
    // both mean 4 pixels and the copy is not scaled.
    POINTL wc[] = {{10, 10}, {13, 13}, {0, 0}, {4, 4}};
    GpiWCBitBlt(m_ps, src, 4, wc, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(Count(RED), 16);
    EXPECT_EQ(At(13, 13), RED);

    // Screen to memory with GpiBitBlt: exclusive upper right.
    Clear(WHITE);
    os2::gpi::FillScreen(RED);
    HPS screen = WinGetScreenPS(HWND_DESKTOP);
    // Target corners followed by the lower left of the source. Here the target's upper right is
    // left out: 20 to 24 by 20 to 23 is 4 by 3 pixels.
    POINTL bb[] = {{20, 20}, {24, 23}, {100, 100}};
    GpiBitBlt(m_ps, screen, 3, bb, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(Count(RED), 4 * 3);
    EXPECT_EQ(At(23, 22), RED);
    EXPECT_EQ(At(24, 22), WHITE);
    EXPECT_EQ(At(23, 23), WHITE);
    WinReleasePS(screen);
}

// Corners anywhere in the 32-bit plane: extents do not fit 32 bits, and only the 64 x 64 pixels
// the surface shows are visited (a loop over the target's rows takes seconds, or runs wild).
TEST_F(Raster, FarBlitsShowTheirScaledSourceQuickly)
{
    constexpr LONG MIN = INT32_MIN, MAX = INT32_MAX;
    // The column goes into the red byte and the row into the blue one, so a wrong pixel tells
    // which source pel it came from. Pel (2, 2), for instance, is 0x900090. None of the 16 colours
    // equals the white background or the red pattern.
    const auto colour = [](LONG x, LONG y)
    { return static_cast<ULONG>(0x300000 * (x + 1) | 0x30 * (y + 1)); };
    HBITMAP src = MakeBitmap(4, 4);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 4; ++x)
            os2::gpi::SetBitmapPixel(src, x, y, colour(x, y));
    // GpiBitBlt reads its source through a PS, so the bitmap is also selected into one; the other
    // calls take the bitmap handle itself.
    HDC srcDc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    HPS srcPs = GpiCreatePS(0, srcDc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    ASSERT_EQ(GpiSetBitmap(srcPs, src), 0u);
    // The colour of the area pattern, which ROP_PATCOPY paints.
    GpiSetColor(m_ps, RED);

    enum Call
    {
        WC,
        BITBLT,
        DRAWBITMAP,
        INVERT
    };
    // One far blit. The first two points are the target corners in each case; the number of points
    // tells GpiBitBlt whether it has a source and whether that is scaled. The field rop is not
    // used by DRAWBITMAP and INVERT.
    struct Case
    {
        const char* what;
        Call call;
        std::vector<POINTL> pts;
        LONG rop;
        std::function<ULONG(LONG, LONG)> expect;
    };
    // The expected pels come from the scale. From MIN to MAX is about 2^32, and the visible pixels
    // lie just past its middle, so x * 4 / 2^32 gives source column 2, and likewise row 2. From 0
    // to MAX the 64 visible rows all fall into source row 0, or row 3 when mirrored, while 64
    // columns over 4 pels give x / 16. The unscaled copy starts at MIN on both sides, so its
    // source pels land on the same coordinates.
    const Case cases[] = {
        {"to the top edge",
         WC,
         {{0, 0}, {63, MAX}, {0, 0}, {4, 4}},
         ROP_SRCCOPY,
         [&](LONG x, LONG) { return colour(x / 16, 0); }},
        {"over the plane",
         WC,
         {{MIN, MIN}, {MAX, MAX}, {0, 0}, {4, 4}},
         ROP_SRCCOPY,
         [&](LONG, LONG) { return colour(2, 2); }},
        {"mirrored from the top edge",
         WC,
         {{63, MAX}, {0, 0}, {0, 0}, {4, 4}},
         ROP_SRCCOPY,
         [&](LONG x, LONG) { return colour((63 - x) / 16, 3); }},
        {"copied across the plane",
         BITBLT,
         {{MIN, MIN}, {MAX, MAX}, {MIN, MIN}},
         ROP_SRCCOPY,
         [&](LONG x, LONG y) { return x < 4 && y < 4 ? colour(x, y) : WHITE; }},
        {"stretched over the plane",
         BITBLT,
         {{MIN, MIN}, {MAX, MAX}, {0, 0}, {4, 4}},
         ROP_SRCCOPY,
         [&](LONG, LONG) { return colour(2, 2); }},
        {"inverted stretch",
         BITBLT,
         {{MIN, MIN}, {MAX, MAX}, {0, 0}, {4, 4}},
         ROP_NOTSRCCOPY,
         [&](LONG, LONG) { return ~colour(2, 2) & 0xFFFFFF; }},
        {"pattern over the plane",
         BITBLT,
         {{MIN, MIN}, {MAX, MAX}},
         ROP_PATCOPY,
         [](LONG, LONG) { return RED; }},
        {"drawn bitmap stretched",
         DRAWBITMAP,
         {{MIN, MIN}, {MAX, MAX}},
         0,
         [&](LONG, LONG) { return colour(2, 2); }},
        {"inverted rectangle", INVERT, {{MIN, MIN}, {MAX, MAX}}, 0, [](LONG, LONG) { return BLACK; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Clear(WHITE);
        // The two target corners as a rectangle for the calls that want one. With DBM_STRETCH,
        // WinDrawBitmap reads its point argument as a RECTL, hence the cast there.
        const RECTL r{c.pts[0].x, c.pts[0].y, c.pts[1].x, c.pts[1].y};
        const auto start = std::chrono::steady_clock::now();
        switch (c.call)
        {
        case WC:
            EXPECT_EQ(GpiWCBitBlt(m_ps, src, 4, c.pts.data(), c.rop, BBO_IGNORE), GPI_OK);
            break;
        case BITBLT:
            EXPECT_EQ(
                GpiBitBlt(m_ps, srcPs, static_cast<LONG>(c.pts.size()), c.pts.data(), c.rop, BBO_IGNORE),
                GPI_OK);
            break;
        case DRAWBITMAP:
            EXPECT_TRUE(
                WinDrawBitmap(m_ps, src, nullptr, reinterpret_cast<const POINTL*>(&r), 0, 0, DBM_STRETCH));
            break;
        case INVERT:
            EXPECT_TRUE(WinInvertRect(m_ps, &r));
            break;
        }
        // Taken before the pixels are probed, so that only the call itself is timed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        // Counts the wrong pixels but prints just the first, as a bad scale can get all 4096
        // wrong.
        LONG wrong = 0;
        for (LONG y = 0; y < 64; ++y)
            for (LONG x = 0; x < 64; ++x)
                if (At(x, y) != c.expect(x, y) && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel " << x << "," << y << ": " << std::hex << At(x, y);
        EXPECT_EQ(wrong, 0);
    }
    // The PS goes before its context, which cannot be closed while a PS is associated.
    GpiDestroyPS(srcPs);
    DevCloseDC(srcDc);
}

TEST_F(Raster, StretchAndMirror)
{
    // A 2 x 1 source (red, black) stretched to 8 x 2, then mirrored through the model transform.
    HBITMAP src = MakeBitmap(2, 1);
    os2::gpi::SetBitmapPixel(src, 0, 0, RED);
    os2::gpi::SetBitmapPixel(src, 1, 0, BLACK);
    POINTL wc[] = {{0, 0}, {7, 1}, {0, 0}, {2, 1}};
    GpiWCBitBlt(m_ps, src, 4, wc, ROP_SRCCOPY, BBO_IGNORE);
    for (LONG x = 0; x < 8; ++x)
    {
        // Two source pels over 8 columns take 4 columns each, and the single source row is
        // repeated in both target rows.
        EXPECT_EQ(At(x, 0), x < 4 ? RED : BLACK) << x;
        EXPECT_EQ(At(x, 1), x < 4 ? RED : BLACK) << x;
    }
    EXPECT_EQ(At(8, 0), WHITE);

    // M11 = -1 maps pixel x to -x - 1: the library's negated corners land on 20..27, mirrored.
    MATRIXLF m{MAKEFIXED(-1, 0), 0, 0, 0, MAKEFIXED(1, 0), 0, 0, 0, 1};
    ASSERT_TRUE(GpiSetModelTransformMatrix(m_ps, 9, &m, TRANSFORM_REPLACE));
    // Under x to -x - 1 the corner -28 lands on 27 and -21 on 20. The source's left pel, red,
    // belongs to the first corner and so comes out on the right, in 24 to 27.
    POINTL mir[] = {{-27 - 1, 10}, {-20 - 1, 10}, {0, 0}, {2, 1}};
    GpiWCBitBlt(m_ps, src, 4, mir, ROP_SRCCOPY, BBO_IGNORE);
    // No elements together with TRANSFORM_REPLACE put the identity back.
    GpiSetModelTransformMatrix(m_ps, 0, nullptr, TRANSFORM_REPLACE);
    for (LONG x = 20; x < 28; ++x)
        EXPECT_EQ(At(x, 10), x < 24 ? BLACK : RED) << x;
    EXPECT_EQ(At(19, 10), WHITE);
    EXPECT_EQ(At(28, 10), WHITE);
    // Rotations are not offered.
    MATRIXLF rot{0, MAKEFIXED(1, 0), 0, MAKEFIXED(-1, 0), 0, 0, 0, 0, 1};
    EXPECT_FALSE(GpiSetModelTransformMatrix(m_ps, 9, &rot, TRANSFORM_REPLACE));
}

TEST_F(Raster, MixesOverColourPairs)
{
    // A mix code with the formula it stands for, where s is the drawing colour and d the pixel
    // already there.
    struct Case
    {
        LONG mix;
        ULONG (*f)(ULONG s, ULONG d);
    };
    const Case cases[] = {
        {FM_OR, [](ULONG s, ULONG d) { return s | d; }},
        {FM_OVERPAINT, [](ULONG s, ULONG) { return s; }},
        {FM_XOR, [](ULONG s, ULONG d) { return s ^ d; }},
        {FM_LEAVEALONE, [](ULONG, ULONG d) { return d; }},
        {FM_AND, [](ULONG s, ULONG d) { return s & d; }},
        {FM_SUBTRACT, [](ULONG s, ULONG d) { return ~s & d; }},
        {FM_MASKSRCNOT, [](ULONG s, ULONG d) { return s & ~d; }},
        {FM_ZERO, [](ULONG, ULONG) { return 0u; }},
        {FM_NOTMERGESRC, [](ULONG s, ULONG d) { return ~(s | d); }},
        {FM_NOTXORSRC, [](ULONG s, ULONG d) { return ~(s ^ d); }},
        {FM_INVERT, [](ULONG, ULONG d) { return ~d; }},
        {FM_MERGESRCNOT, [](ULONG s, ULONG d) { return s | ~d; }},
        {FM_NOTCOPYSRC, [](ULONG s, ULONG) { return ~s; }},
        {FM_MERGENOTSRC, [](ULONG s, ULONG d) { return ~s | d; }},
        {FM_NOTMASKSRC, [](ULONG s, ULONG d) { return ~(s & d); }},
        {FM_ONE, [](ULONG, ULONG) { return 0xFFFFFFu; }},
    };
    // The pairs bring all four combinations of a source and a target bit together, so two
    // different formulas cannot agree by chance.
    const ULONG pairs[][2] = {
        {0x123456, 0xABCDEF}, {0xFF00FF, 0x0F0F0F}, {0x000000, 0xFFFFFF}, {0x808080, 0x7F7F7F}};
    for (const auto& c : cases)
        for (const auto& pr : pairs)
        {
            // Put back for each mix, because GpiSetPel has just overwritten the pixel.
            os2::gpi::SetBitmapPixel(m_bmp, 1, 1, pr[1]);
            GpiSetColor(m_ps, static_cast<LONG>(pr[0]));
            GpiSetMix(m_ps, c.mix);
            POINTL p{1, 1};
            GpiSetPel(m_ps, &p);
            // The complements in the formulas also set the unused top byte, which is no part of a
            // colour.
            EXPECT_EQ(At(1, 1), c.f(pr[0], pr[1]) & 0xFFFFFF)
                << "mix " << c.mix << " s " << pr[0] << " d " << pr[1];
        }
}

TEST_F(Raster, All256Rop3CodesFollowTheirTruthTable)
{
    HBITMAP src = MakeBitmap(1, 1);
    // Chosen so that the eight combinations of a pattern, source and target bit all occur: the top
    // bytes 0x66, 0x3C and 0x0F alone contain them. Each bit of a ROP3 code thus decides at least
    // one bit of the result.
    const ULONG s = 0x3C5AA5, d = 0x0FF00F, p = 0x66CC33;
    os2::gpi::SetBitmapPixel(src, 0, 0, s);
    GpiSetColor(m_ps, static_cast<LONG>(p)); // the solid area pattern
    for (ULONG rop = 0; rop < 256; ++rop)
    {
        // Restored for each code, since the previous blit changed the target pel.
        os2::gpi::SetBitmapPixel(m_bmp, 5, 5, d);
        // One pel onto one pel: the target corners are inclusive and so coincide, the source
        // corners are exclusive and differ by 1.
        POINTL pts[] = {{5, 5}, {5, 5}, {0, 0}, {1, 1}};
        GpiWCBitBlt(m_ps, src, 4, pts, static_cast<LONG>(rop), BBO_IGNORE);
        ULONG want = 0;
        for (int bit = 0; bit < 24; ++bit)
        {
            // The three bits form a number from 0 to 7 that selects a bit of the code. With 0xCC,
            // bits 2, 3, 6 and 7 are set, precisely those where the source bit is 1, so the result
            // is a copy of the source.
            const ULONG idx = ((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1);
            want |= ((rop >> idx) & 1) << bit;
        }
        EXPECT_EQ(At(5, 5), want) << "rop " << rop;
    }
}

TEST_F(Raster, LineTypesAndPatterns)
{
    // Alternate: every second pixel; invisible: nothing; a new figure restarts the pattern.
    GpiSetColor(m_ps, RED);
    GpiSetLineType(m_ps, LINETYPE_ALTERNATE);
    Move(0, 0);
    Line(9, 0);
    // Pixels 0, 2, 4, 6 and 8 of the ten.
    EXPECT_EQ(CountPM(m_ps, 0, 0, 64, 1, RED), 5);
    EXPECT_EQ(At(0, 0), RED);
    EXPECT_EQ(At(1, 0), WHITE);
    GpiSetLineType(m_ps, LINETYPE_INVISIBLE);
    Move(0, 2);
    Line(9, 2);
    EXPECT_EQ(CountPM(m_ps, 0, 2, 64, 3, RED), 0);
    // Every type 1-9 draws a distinct pattern over 48 pixels (invisible: none, solid: all).
    std::vector<LONG> counts;
    for (LONG type = 1; type <= 9; ++type)
    {
        // Types 1 to 9 go on rows 11 to 19, one row each, so that they can be counted apart and
        // clear of the lines above.
        GpiSetLineType(m_ps, type);
        Move(0, 10 + type);
        Line(47, 10 + type);
        counts.push_back(CountPM(m_ps, 0, 10 + type, 64, 11 + type, RED));
    }
    // The index is the type less 1, so entry 6 is type 7 and entry 7 is type 8. The other types
    // must set some pixels but not the full 48.
    EXPECT_EQ(counts[6], 48); // solid
    EXPECT_EQ(counts[7], 0);  // invisible
    for (std::size_t i = 0; i < counts.size(); ++i)
    {
        if (i != 6 && i != 7)
        {
            EXPECT_TRUE(counts[i] > 0 && counts[i] < 48) << i + 1;
        }
    }

    // Pattern symbols: foreground where set, background by the back mix, left alone otherwise.
    Clear(WHITE);
    GpiSetPattern(m_ps, PATSYM_HALFTONE);
    GpiSetBackColor(m_ps, BLACK);
    GpiSetBackMix(m_ps, BM_LEAVEALONE);
    Box(DRO_FILL, 0, 0, 7, 7);
    // Halftone sets half of the 64 pixels. The other half keeps the white under BM_LEAVEALONE and
    // takes the back colour once the mix is BM_OVERPAINT.
    EXPECT_EQ(CountPM(m_ps, 0, 0, 8, 8, RED), 32);
    EXPECT_EQ(CountPM(m_ps, 0, 0, 8, 8, WHITE), 32);
    GpiSetBackMix(m_ps, BM_OVERPAINT);
    Box(DRO_FILL, 0, 0, 7, 7);
    EXPECT_EQ(CountPM(m_ps, 0, 0, 8, 8, BLACK), 32);
    GpiSetPattern(m_ps, PATSYM_HORIZ);
    Box(DRO_FILL, 8, 0, 15, 7);
    // The horizontal pattern sets one row in eight.
    EXPECT_EQ(CountPM(m_ps, 8, 0, 16, 8, RED), 8);

    // Set 13: a bitmap tile as pattern.
    HBITMAP tile = MakeBitmap(2, 2);
    os2::gpi::SetBitmapPixel(tile, 0, 0, 0x00FF00);
    os2::gpi::SetBitmapPixel(tile, 1, 1, 0x00FF00);
    os2::gpi::SetBitmapPixel(tile, 1, 0, 0x0000FF);
    os2::gpi::SetBitmapPixel(tile, 0, 1, 0x0000FF);
    // Gives the bitmap the id 13, under which GpiSetPatternSet then selects it. While it is the
    // current pattern set the id cannot be deleted.
    ASSERT_TRUE(GpiSetBitmapId(m_ps, tile, 13));
    ASSERT_TRUE(GpiSetPatternSet(m_ps, 13));
    EXPECT_FALSE(GpiDeleteSetId(m_ps, 13)); // in use
    Box(DRO_FILL, 0, 20, 3, 23);
    // The tile repeats from the origin of the surface and not from the box: (0, 20) takes tile pel
    // (0, 0), (1, 20) takes (1, 0) and (1, 21) takes (1, 1).
    EXPECT_EQ(At(0, 20), 0x00FF00u);
    EXPECT_EQ(At(1, 20), 0x0000FFu);
    EXPECT_EQ(At(1, 21), 0x00FF00u);
    // Back to the default set, which ends the use of id 13 and lets it be deleted.
    GpiSetPatternSet(m_ps, 0);
    EXPECT_TRUE(GpiDeleteSetId(m_ps, 13));
}

TEST_F(Raster, SelfCrossingPolygonAlternatesWindingFills)
{
    // A pentagram: the alternate rule leaves the centre empty, the winding rule fills it.
    POINTL star[] = {{32, 60}, {50, 4}, {4, 40}, {60, 40}, {14, 4}};
    GpiSetColor(m_ps, RED);
    // The polygon starts at the current position, so moving to the last point makes the figure
    // close exactly. The points visit every second corner of the pentagon, which makes the sides
    // cross.
    Move(star[4].x, star[4].y);
    POLYGON pg{5, star};
    GpiPolygons(m_ps, 1, &pg, POLYGON_ALTERNATE, POLYGON_EXCL);
    // The outline goes round the centre twice: an even number is outside for the alternate rule,
    // while any number but 0 is inside for the winding rule. The tip at (32, 50) is enclosed once
    // and is filled.
    EXPECT_EQ(At(32, 28), WHITE);
    EXPECT_EQ(At(32, 50), RED);
    Clear(WHITE);
    Move(star[4].x, star[4].y);
    GpiPolygons(m_ps, 1, &pg, POLYGON_WINDING, POLYGON_EXCL);
    EXPECT_EQ(At(32, 28), RED);

    // A square polygon: exclusive covers left and bottom only, inclusive the boundary too.
    Clear(WHITE);
    POINTL sq[] = {{20, 10}, {20, 20}, {10, 20}, {10, 10}};
    POLYGON ps{4, sq};
    Move(10, 10);
    GpiPolygons(m_ps, 1, &ps, 0, POLYGON_EXCL);
    // Without the right and top boundary 10 by 10 pixels remain; with it there are 11 by 11.
    EXPECT_EQ(Count(RED), 100);
    Clear(WHITE);
    Move(10, 10);
    GpiPolygons(m_ps, 1, &ps, 0, POLYGON_INCL);
    EXPECT_EQ(Count(RED), 121);
}

TEST_F(Raster, ArcsAndFullArcs)
{
    GpiSetColor(m_ps, RED);
    // Half axes of 10 across and 5 up, so with a multiplier of 1 the ellipse passes through 20 and
    // 40 on the row and 25 and 35 on the column of its centre.
    ARCPARAMS ap{10, 5, 0, 0};
    GpiSetArcParams(m_ps, &ap);
    Move(30, 30);
    GpiFullArc(m_ps, DRO_OUTLINE, MAKEFIXED(1, 0));
    EXPECT_EQ(At(40, 30), RED);
    EXPECT_EQ(At(20, 30), RED);
    EXPECT_EQ(At(30, 35), RED);
    EXPECT_EQ(At(30, 25), RED);
    EXPECT_EQ(At(30, 30), WHITE);
    // The full arc has left the current position at its centre, so no new Move is needed.
    GpiFullArc(m_ps, DRO_FILL, MAKEFIXED(1, 0));
    EXPECT_EQ(At(30, 30), RED);
    EXPECT_EQ(At(41, 30), WHITE);
    // A quarter arc from 0 to 90 degrees, preceded by the line from the current position.
    Clear(WHITE);
    ARCPARAMS circle{10, 10, 0, 0};
    GpiSetArcParams(m_ps, &circle);
    Move(30, 5);
    POINTL c{30, 30};
    // Centre, multiplier, start angle and sweep. The call first draws a line from (30, 5) to the
    // arc's start (40, 30), then follows the arc to (30, 40), where the current position remains.
    GpiPartialArc(m_ps, &c, MAKEFIXED(1, 0), MAKEFIXED(0, 0), MAKEFIXED(90, 0));
    EXPECT_EQ(At(30, 5), RED);  // start of the line
    EXPECT_EQ(At(40, 30), RED); // arc start
    EXPECT_EQ(At(30, 40), RED); // arc end
    EXPECT_EQ(At(20, 30), WHITE);
    POINTL cp;
    GpiQueryCurrentPosition(m_ps, &cp);
    EXPECT_EQ(cp.x, 30);
    EXPECT_EQ(cp.y, 40);
}

TEST_F(Raster, WideEndsAndJoins)
{
    // A geometric width of 2 covers 3 pixels; flat ends stop at the points, square ends go on by
    // half the width, round ends add a disc.
    struct Case
    {
        LONG end;
        LONG beyond; // pixels drawn past each end on the centre line
    };
    // Strokes the same line from 20 to 40 with the three kinds of end. With flat ends pixel 20 is
    // red and 19 white; with the other two 19 is red and 18 white.
    for (const Case c : {Case{LINEEND_FLAT, 0}, Case{LINEEND_SQUARE, 1}, Case{LINEEND_ROUND, 1}})
    {
        Clear(WHITE);
        GpiSetColor(m_ps, RED);
        GpiSetLineWidthGeom(m_ps, 2);
        GpiSetLineEnd(m_ps, c.end);
        // The geometric width acts when a path is stroked, so the line is first collected in path
        // 1 and not drawn directly.
        GpiBeginPath(m_ps, 1);
        Move(20, 20);
        Line(40, 20);
        GpiEndPath(m_ps);
        GpiStrokePath(m_ps, 1, 0);
        EXPECT_EQ(At(30, 19), RED) << c.end;
        EXPECT_EQ(At(30, 21), RED) << c.end;
        EXPECT_EQ(At(30, 22), WHITE) << c.end;
        EXPECT_EQ(At(20 - c.beyond, 20), RED) << c.end;
        EXPECT_EQ(At(19 - c.beyond, 20), WHITE) << c.end;
        EXPECT_EQ(At(40 + c.beyond, 20), RED) << c.end;
        // Round ends leave the far corners of a square end out.
        if (c.end == LINEEND_ROUND)
        {
            EXPECT_EQ(At(18, 18), WHITE);
        }
    }
    // Joins at a right angle with width 6: the mitre fills the outer corner, the bevel cuts it,
    // a round join lies between.
    LONG corner[3];
    const LONG joins[3] = {LINEJOIN_MITRE, LINEJOIN_ROUND, LINEJOIN_BEVEL};
    for (int i = 0; i < 3; ++i)
    {
        Clear(WHITE);
        GpiSetLineWidthGeom(m_ps, 6);
        GpiSetLineEnd(m_ps, LINEEND_FLAT);
        GpiSetLineJoin(m_ps, joins[i]);
        GpiBeginPath(m_ps, 1);
        Move(10, 30);
        Line(30, 30);
        Line(30, 10);
        GpiEndPath(m_ps);
        GpiStrokePath(m_ps, 1, 0);
        // Half the width is 3, so beyond the corner at (30, 30) the mitre fills columns and rows
        // 31 to 33, which makes 9. The counted square is larger than that and would reveal a mitre
        // that runs too far.
        corner[i] = CountPM(m_ps, 31, 31, 40, 40, RED);
    }
    EXPECT_EQ(corner[0], 9);
    EXPECT_GT(corner[0], corner[1]);
    EXPECT_GT(corner[1], corner[2]);
}

TEST_F(Raster, FilledAndClipPaths)
{
    GpiSetColor(m_ps, RED);
    GpiBeginPath(m_ps, 1);
    Move(10, 10);
    POINTL tri[] = {{30, 10}, {10, 30}};
    // Two lines are enough: filling closes the figure back to (10, 10). Its slanted side is x + y
    // = 40, so (12, 12) lies inside and (28, 28) outside.
    GpiPolyLine(m_ps, 2, tri);
    GpiEndPath(m_ps);
    // Filling uses the path up. That is why the second fill fails, and why the path is built again
    // before it serves for clipping.
    EXPECT_EQ(GpiFillPath(m_ps, 1, FPATH_ALTERNATE), GPI_OK);
    EXPECT_EQ(At(12, 12), RED);
    EXPECT_EQ(At(28, 28), WHITE);
    EXPECT_EQ(GpiFillPath(m_ps, 1, 0), GPI_ERROR); // the path is gone

    // The same triangle as clip path: a full fill only reaches inside it.
    Clear(WHITE);
    GpiBeginPath(m_ps, 1);
    Move(10, 10);
    GpiPolyLine(m_ps, 2, tri);
    GpiEndPath(m_ps);
    // SCP_AND narrows the present clipping by the path, and this too takes path 1.
    ASSERT_TRUE(GpiSetClipPath(m_ps, 1, SCP_AND | SCP_ALTERNATE));
    Box(DRO_FILL, 0, 0, 63, 63);
    EXPECT_EQ(At(12, 12), RED);
    EXPECT_EQ(At(28, 28), WHITE);
    EXPECT_EQ(At(5, 5), WHITE);
    // Path 0 with SCP_RESET lifts the clipping, as the last fill shows at a point outside the
    // triangle.
    GpiSetClipPath(m_ps, 0, SCP_RESET);
    Box(DRO_FILL, 0, 0, 63, 63);
    EXPECT_EQ(At(28, 28), RED);
}

TEST_F(Raster, OnePointShapesAndFarCoordinates)
{
    GpiSetColor(m_ps, RED);
    Move(7, 7);
    Line(7, 7);
    // A line that ends where it starts still paints its one pixel.
    EXPECT_EQ(Count(RED), 1);
    Box(DRO_FILL, 9, 9, 9, 9);
    EXPECT_EQ(At(9, 9), RED);
    EXPECT_EQ(Count(RED), 2);
    // Lines and polygons far outside the surface draw their visible part and end.
    Clear(WHITE);
    // The line is 4,000,000,000 long, more than a signed 32-bit number holds, so a difference of
    // its ends has to be formed in a wider type.
    Move(-2000000000, 32);
    Line(2000000000, 32);
    EXPECT_EQ(CountPM(m_ps, 0, 32, 64, 33, RED), 64);
    Clear(WHITE);
    POINTL big[] = {{1000000, -1000000}, {1000000, 1000000}, {-1000000, 1000000}};
    POLYGON pg{3, big};
    Move(-1000000, -1000000);
    GpiPolygons(m_ps, 1, &pg, 0, POLYGON_EXCL);
    // The surface lies wholly inside the square. Filling by rows must cut at the surface instead
    // of walking through two million rows.
    EXPECT_EQ(Count(RED), 64 * 64);
}

// Follows one bitmap between two PSs. It can be selected in only one of them, cannot be deleted
// meanwhile, and becomes free when that PS selects 0, which returns the old handle.
TEST(GpiDevices, BitmapInOnePsAtATime)
{
    os2::testing::ResetGraphics();
    HDC dc1 = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    HDC dc2 = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    HPS ps1 = GpiCreatePS(0, dc1, &size, PU_PELS | GPIA_ASSOC);
    HPS ps2 = GpiCreatePS(0, dc2, &size, PU_PELS | GPIA_ASSOC);
    EXPECT_EQ(GpiCreatePS(0, dc1, &size, PU_PELS | GPIA_ASSOC), 0u); // one PS per context
    HBITMAP bmp = MakeBitmap(8, 8);
    EXPECT_EQ(GpiSetBitmap(ps1, bmp), 0u);
    EXPECT_EQ(GpiSetBitmap(ps2, bmp), HBM_ERROR);
    EXPECT_FALSE(GpiDeleteBitmap(bmp));
    EXPECT_EQ(GpiSetBitmap(ps1, 0), bmp);
    EXPECT_EQ(GpiSetBitmap(ps2, bmp), 0u);
    EXPECT_EQ(GpiSetBitmap(ps2, 0), bmp);
    EXPECT_TRUE(GpiDeleteBitmap(bmp));
    // The failed close leaves the context as it was, so the same call succeeds after the PS has
    // been dissociated.
    EXPECT_EQ(DevCloseDC(dc1), 0); // still associated
    EXPECT_TRUE(GpiAssociate(ps1, 0));
    EXPECT_EQ(DevCloseDC(dc1), DEV_OK);
    GpiDestroyPS(ps1);
    GpiDestroyPS(ps2);
    DevCloseDC(dc2);
    // The screen PS is no memory PS.
    HPS screen = WinGetScreenPS(HWND_DESKTOP);
    // Refused even though 0 would only deselect: the screen PS holds no bitmap to begin with.
    EXPECT_EQ(GpiSetBitmap(screen, 0), HBM_ERROR);
    WinReleasePS(screen);
}

TEST(GpiDevices, CapsColoursAndSystemColours)
{
    os2::testing::ResetGraphics();
    HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    LONG caps[CAPS_ITEM_COUNT] = {};
    ASSERT_TRUE(DevQueryCaps(dc, 0, CAPS_ITEM_COUNT, caps));
    // In pels per metre: 96 per inch over 0.0254 m is 3779.5, rounded to 3780. It has to agree
    // with the font resolution of 96 below.
    EXPECT_EQ(caps[CAPS_HORIZONTAL_RESOLUTION], 3780);
    EXPECT_EQ(caps[CAPS_VERTICAL_RESOLUTION], 3780);
    EXPECT_EQ(caps[CAPS_VERTICAL_FONT_RES], 96);
    // 2 to the power of 24, in line with the 24 bits of a pel.
    EXPECT_EQ(caps[CAPS_COLORS], 16777216);
    EXPECT_EQ(caps[CAPS_COLOR_BITCOUNT], 24);
    EXPECT_EQ(caps[CAPS_WIDTH], 1024);
    EXPECT_EQ(caps[CAPS_HEIGHT], 768);
    SIZEL size{0, 0};
    HPS ps = GpiCreatePS(0, dc, &size, PU_PELS | GPIA_ASSOC);
    // Index mode first: PM's default table; then RGB.
    EXPECT_EQ(GpiQueryRGBColor(ps, 0, CLR_RED), 0xFF0000);
    EXPECT_EQ(GpiQueryRGBColor(ps, 0, CLR_BACKGROUND), 0xFFFFFF);
    LONG table[] = {0x123456};
    // Loads one entry at index 20 and leaves the mode at indexes. After the LCOLF_RGB call below,
    // the number passed is itself the colour.
    GpiCreateLogColorTable(ps, 0, LCOLF_CONSECRGB, 20, 1, table);
    EXPECT_EQ(GpiQueryRGBColor(ps, 0, 20), 0x123456);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    EXPECT_EQ(GpiQueryRGBColor(ps, 0, 0x00ABCDEF), 0xABCDEF);
    EXPECT_EQ(GpiQueryNearestColor(ps, 0, 0x00123457), 0x123457);
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0), 0xFFFFFF);
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0), 0x000000);
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0), 0xCCCCCC);
    // An index outside the range gives the error value and not some colour.
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, -51, 0), CLR_ERROR);
    LONG dark[] = {0x101010};
    WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, SYSCLR_WINDOW, 1, dark);
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0), 0x101010);
    GpiAssociate(ps, 0);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
    // System colours belong to no PS, so the reset has to restore them; otherwise the dark window
    // colour would carry over into later tests.
    os2::testing::ResetGraphics();
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0), 0xFFFFFF);
}

// The count given to DevOpenDC says how many fields of the open data are valid. The same structure
// is passed with 4 and with 7, and only the second context may know of the comment.
TEST(GpiDevices, PrinterContextsKeepTheirOpenData)
{
    os2::testing::ResetGraphics();
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = "LPT1Q";
    dop.pszDriverName = "PSCRIPT";
    dop.pszDataType = "PM_Q_RAW";
    dop.pszComment = "Job";
    dop.pszQueueProcParams = "COP=2";
    HDC info = DevOpenDC(0, OD_INFO, "*", 4, &dop, 0);
    HDC queued = DevOpenDC(0, OD_QUEUED, "*", 7, &dop, 0);
    ASSERT_NE(info, 0u);
    ASSERT_NE(queued, 0u);
    os2::testing::DevOpenRecord rec;
    ASSERT_TRUE(os2::testing::QueryDevOpenRecord(info, rec));
    EXPECT_EQ(rec.type, OD_INFO);
    EXPECT_EQ(rec.logAddress, "LPT1Q");
    EXPECT_EQ(rec.dataType, "PM_Q_RAW");
    EXPECT_FALSE(rec.hasComment); // beyond the count
    ASSERT_TRUE(os2::testing::QueryDevOpenRecord(queued, rec));
    EXPECT_EQ(rec.comment, "Job");
    EXPECT_EQ(rec.queueProcParams, "COP=2");
    LONG caps[2] = {};
    // Fetches two consecutive items beginning with CAPS_HEIGHT; the second is the page width,
    // taken from the printer page and not from the screen.
    DevQueryCaps(queued, CAPS_HEIGHT, 2, caps);
    EXPECT_EQ(caps[1], os2::gpi::PAGE_WIDTH);
    DEVOPENSTRUC none{};
    // The count of 7 claims fields that are all empty, and a printer context is not opened on
    // those.
    EXPECT_EQ(DevOpenDC(0, OD_DIRECT, "*", 7, &none, 0), 0u);
    DevCloseDC(info);
    DevCloseDC(queued);
}

TEST(GpiDevices, FontTable)
{
    os2::testing::ResetGraphics();
    os2::testing::AddPublicFont(os2::testing::MakeFontMetrics("Helv", "Helv", 16, 7, 5, 0, 0));
    os2::testing::AddPublicFont(os2::testing::MakeFontMetrics("Helv", "Helv Bold", 16, 8, 7, 0, 0));
    HPS ps = WinGetScreenPS(HWND_DESKTOP);
    LONG req = 0;
    // With room for 0 fonts the call only reports how many there are.
    EXPECT_EQ(GpiQueryFonts(ps, QF_PUBLIC, nullptr, &req, sizeof(FONTMETRICS), nullptr), 2);
    FONTMETRICS fm[2];
    // On input req is the room in the array, on output the number of fonts stored, so it is set
    // anew before each call. The result is the number that did not fit: two fonts into one place
    // leave 1.
    req = 1;
    EXPECT_EQ(GpiQueryFonts(ps, QF_PUBLIC, nullptr, &req, sizeof(FONTMETRICS), fm), 1);
    EXPECT_EQ(req, 1);
    req = 2;
    EXPECT_EQ(GpiQueryFonts(ps, QF_PUBLIC, "Helv Bold", &req, sizeof(FONTMETRICS), fm), 0);
    EXPECT_EQ(req, 1);
    // Weight 7 identifies the bold font; the plain one was added with 5.
    EXPECT_EQ(fm[0].usWeightClass, 7);
    WinReleasePS(ps);
}

// A picture of the primitives for a look with the eyes (written where OS2_SCREENSHOT_DIR says).
TEST(GpiDevices, Screenshot)
{
    os2::testing::ResetGraphics();
    HPS ps = WinGetScreenPS(HWND_DESKTOP);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(ps, 0xFFFFFF);
    POINTL p{0, 0};
    GpiMove(ps, &p);
    p = {1023, 767};
    // Clears the 1024 by 768 screen to white before the drawing begins.
    GpiBox(ps, DRO_FILL, &p, 0, 0);
    GpiSetColor(ps, 0xC00000);
    p = {40, 40};
    GpiMove(ps, &p);
    p = {240, 200};
    // Full axes of 60 round the corners with a radius of 30.
    GpiBox(ps, DRO_OUTLINEFILL, &p, 60, 60);
    GpiSetColor(ps, 0x0000C0);
    GpiSetPattern(ps, PATSYM_DIAGHATCH);
    POINTL star[] = {{400, 380}, {490, 100}, {260, 280}, {540, 280}, {310, 100}};
    GpiMove(ps, &star[4]);
    POLYGON pg{5, star};
    GpiPolygons(ps, 1, &pg, POLYGON_BOUNDARY, POLYGON_EXCL);
    GpiSetPattern(ps, PATSYM_SOLID);
    GpiSetColor(ps, 0x008000);
    // The wide zigzag needs a path, because the geometric width applies to stroking; the lines
    // drawn later directly are thin.
    GpiSetLineWidthGeom(ps, 16);
    GpiSetLineJoin(ps, LINEJOIN_ROUND);
    GpiSetLineEnd(ps, LINEEND_ROUND);
    GpiBeginPath(ps, 1);
    p = {600, 100};
    GpiMove(ps, &p);
    POINTL zig[] = {{700, 300}, {800, 100}, {900, 300}};
    GpiPolyLine(ps, 3, zig);
    GpiEndPath(ps);
    GpiStrokePath(ps, 1, 0);
    ARCPARAMS ap{120, 60, 0, 0};
    GpiSetArcParams(ps, &ap);
    GpiSetColor(ps, 0x000000);
    GpiSetLineType(ps, LINETYPE_DASHDOT);
    p = {300, 550};
    GpiMove(ps, &p);
    GpiFullArc(ps, DRO_OUTLINE, MAKEFIXED(1, 0));
    p = {600, 450};
    GpiMove(ps, &p);
    // One line for each type on its own row, from 470 up to 630.
    for (LONG t = 1; t <= 9; ++t)
    {
        GpiSetLineType(ps, t);
        p = {600, 450 + t * 20};
        GpiMove(ps, &p);
        p = {950, 450 + t * 20};
        GpiLine(ps, &p);
    }
    const char* dir = std::getenv("OS2_SCREENSHOT_DIR");
    const std::string path = std::string(dir ? dir : ::testing::TempDir().c_str()) + "/gpi-primitives.png";
    // Checks only that the picture was saved. No test looks at its contents.
    EXPECT_TRUE(os2::testing::SaveScreenshotPng(path));
    WinReleasePS(ps);
}
} // namespace

// A solid fill across whole rows is one fill of memory; every other fill goes span by span. Both
// must paint exactly the rows of the box that lie on the surface.
TEST_F(Raster, WholeRowFillsPaintExactlyTheBoxesRows)
{
    // A box that is wider than the surface, so its rows are whole rows, and the rows that must be
    // painted after cutting by the surface or the clip region.
    struct Case
    {
        const char* what;
        LONG y0, y1;   // the box's rows, inclusive
        LONG mix;      // FM_OVERPAINT takes the one fill
        bool clip;     // a clip region of rows 10 to 49
        LONG from, to; // rows painted, inclusive
    };
    const Case cases[] = {
        {"every row", 0, 63, FM_OVERPAINT, false, 0, 63},
        {"some rows", 5, 20, FM_OVERPAINT, false, 5, 20},
        {"below and above the surface", -100, 100000, FM_OVERPAINT, false, 0, 63},
        {"cut by a clip rectangle", 0, 63, FM_OVERPAINT, true, 10, 49},
        {"a mix that reads the target", 5, 20, FM_XOR, false, 5, 20},
    };
    for (const Case& c : cases)
    {
        Clear(WHITE);
        GpiSetMix(m_ps, c.mix);
        // XOR with white turns the white surface black. A mix that reads the target must not be
        // done by storing one colour, and a plain store would leave white here.
        GpiSetColor(m_ps, c.mix == FM_XOR ? WHITE : RED);
        const ULONG painted = c.mix == FM_XOR ? BLACK : RED;
        HRGN rgn = 0, old = 0;
        if (c.clip)
        {
            // Spans the full width, so the clipped fill still consists of whole rows. The top edge
            // 50 is exclusive, which makes row 49 the last.
            RECTL r{0, 10, 64, 50};
            rgn = GpiCreateRegion(m_ps, 1, &r);
            GpiSetClipRegion(m_ps, rgn, &old);
        }
        // Reaches 10 pixels beyond the surface on the left and far beyond on the right; a fill
        // that wrote the row unclipped would run into its neighbours.
        Box(DRO_FILL, -10, c.y0, 1000, c.y1);
        if (c.clip)
        {
            // Deselected first, since a region in use cannot be destroyed; the probes then read an
            // unclipped surface.
            GpiSetClipRegion(m_ps, 0, &old);
            GpiDestroyRegion(m_ps, rgn);
        }
        // Two counts that are exact only together: the first shows that nothing is painted
        // elsewhere, the second that the right rows are full. For rows 5 to 20 both must give 16 *
        // 64 = 1024.
        EXPECT_EQ(Count(painted), (c.to - c.from + 1) * 64) << c.what;
        EXPECT_EQ(CountPM(m_ps, 0, c.from, 64, c.to + 1, painted), (c.to - c.from + 1) * 64) << c.what;
    }
}

// A run of pels filled in wide stores sets exactly the run, whatever its length and start.
TEST(SpanRegions, FilledRunsSetEveryPelOfTheRunOnly)
{
    // Starts 0 to 3 shift the run by 0 to 12 bytes, so it begins at different alignments for a
    // store of up to 16 bytes. The lengths include the empty run and the leftovers after several
    // wide stores.
    for (std::size_t start = 0; start < 4; ++start)
        for (std::size_t length = 0; length <= 70; ++length)
        {
            // The pels before the run and 8 more behind it keep their old value, so a store that
            // reaches beyond either end is seen.
            std::vector<ULONG> pels(start + length + 8, 0x123456), want = pels;
            // The end pointer is exclusive: start 2 with length 5 fills pels 2 to 6.
            os2::gpi::FillPels(pels.data() + start, pels.data() + start + length, 0xABCDEF);
            std::fill(want.begin() + static_cast<std::ptrdiff_t>(start),
                      want.begin() + static_cast<std::ptrdiff_t>(start + length), 0xABCDEF);
            EXPECT_EQ(pels, want) << "from " << start << ", " << length << " long";
        }
}

// A region made of many rectangles at once holds exactly the pels that adding the rectangles'
// rows one by one gives: overlapping, touching and nested spans merge, empty rectangles add
// nothing, far rows are left out.
TEST(SpanRegions, RectanglesAtOnceAsRowByRow)
{
    using os2::gpi::SpanRegion;
    // A set of rectangles and a text that names it in failures. Edges follow RECTL, so right and
    // top are left out.
    struct Case
    {
        const char* what;
        std::vector<RECTL> rects;
    };
    const Case cases[] = {
        {"none", {}},
        {"only empty ones", {{5, 5, 5, 9}, {3, 7, 9, 7}, {9, 9, 2, 2}}},
        {"apart on the same rows", {{30, 0, 40, 10}, {0, 0, 10, 10}, {15, 5, 20, 8}}},
        {"touching and overlapping", {{0, 0, 10, 10}, {10, 0, 20, 5}, {5, 3, 12, 12}, {18, -4, 30, 2}}},
        {"nested and repeated", {{0, 0, 50, 50}, {10, 10, 20, 20}, {0, 0, 50, 50}}},
        {"rows between left empty", {{0, 0, 4, 2}, {0, 8, 4, 9}}},
        {"a window less its children",
         {{0, 0, 100, 10}, {0, 10, 10, 40}, {60, 10, 100, 40}, {0, 40, 100, 50}, {30, 20, 40, 30}}},
        {"far rows", {{0, -70000, 3, -65530}, {1, 65534, 2, 70000}}},
        {"many apart, then one over them",
         {{0, 0, 2, 3}, {4, 0, 6, 3}, {8, 0, 10, 3}, {12, 0, 14, 3}, {16, 1, 18, 2}, {1, 1, 13, 2}}},
        {"bands of many spans, stacked",
         {{0, 0, 100, 4},
          {0, 4, 5, 20},
          {10, 4, 15, 20},
          {20, 4, 25, 12},
          {30, 8, 35, 20},
          {40, 4, 45, 20},
          {0, 20, 100, 24}}},
        {"top down, edges shared", {{0, 40, 10, 50}, {0, 20, 30, 40}, {5, 0, 8, 30}, {2, 30, 9, 40}}},
    };
    for (const Case& c : cases)
    {
        // The reference result, built with the simple operation. Rows are limited to -65536 up to
        // 65535 as FromRects must do too: of the case from -70000 to -65530 only the rows -65536
        // to -65531 remain.
        SpanRegion byRows;
        for (const RECTL& r : c.rects)
            for (LONG y = std::max<LONG>(r.yBottom, -65536); y < std::min<LONG>(r.yTop, 65536); ++y)
                byRows.Add(y, r.xLeft, r.xRight);
        const SpanRegion atOnce = SpanRegion::FromRects(c.rects.data(), c.rects.size());
        EXPECT_EQ(atOnce.IsEmpty(), byRows.IsEmpty()) << c.what;
        // Both start at zero, so the comparison is still defined if Bounds writes nothing for an
        // empty region.
        LONG a[4] = {}, b[4] = {};
        EXPECT_EQ(atOnce.Bounds(a[0], a[1], a[2], a[3]), byRows.Bounds(b[0], b[1], b[2], b[3])) << c.what;
        EXPECT_TRUE(std::equal(a, a + 4, b)) << c.what;
        // Its bounds from the rectangles alone; the box is left alone for an empty result.
        RECTL box{-1, -1, -1, -1};
        EXPECT_EQ(SpanRegion::BoundsOf(c.rects.data(), c.rects.size(), box), !byRows.IsEmpty()) << c.what;
        // Brought into the order left, bottom, right, top in which Bounds fills its four values.
        const LONG fromBox[4] = {box.xLeft, box.yBottom, box.xRight, box.yTop};
        const LONG none[4] = {-1, -1, -1, -1};
        EXPECT_TRUE(std::equal(fromBox, fromBox + 4, byRows.IsEmpty() ? none : b)) << c.what;
        // Goes one row beyond the region at either side, so that a row which should have no spans
        // is compared too.
        for (LONG y = std::min(atOnce.Bottom(), byRows.Bottom()) - 1;
             y <= std::max(atOnce.Top(), byRows.Top()); ++y)
        {
            const auto* got = atOnce.RowSpans(y);
            const auto* want = byRows.RowSpans(y);
            // RowSpans may return null for a row with nothing in it, which counts as an empty
            // list. Comparing spans and not just pels also checks merging: 0 to 10 next to 10 to
            // 20 must come out as one span.
            std::vector<std::pair<LONG, LONG>> g, w;
            for (const auto* row : {got, want})
                if (row)
                    for (const auto& s : *row)
                        (row == got ? g : w).emplace_back(s.x0, s.x1);
            EXPECT_EQ(g, w) << c.what << " row " << y;
        }
        // And both hold exactly the rectangles' pels.
        for (LONG y = -6; y < 60; ++y)
            for (LONG x = -6; x < 110; ++x)
            {
                // Tests the pel against each rectangle directly, independent of both ways of
                // building. Two regions with the same mistake would agree with one another but not
                // with this.
                bool inside = false;
                for (const RECTL& r : c.rects)
                    inside = inside || (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop);
                ASSERT_EQ(atOnce.Contains(x, y), inside) << c.what << " at " << x << "," << y;
                ASSERT_EQ(byRows.Contains(x, y), inside) << c.what << " at " << x << "," << y;
            }
    }
}

// Unscaled blits of the usual codes from an RGB or an indexed source onto an RGB or an indexed
// target: each target pel inside the clip region whose source pel lies on the source (any pel,
// for the codes without a source) takes the code's result, every other pel stays as it was.
TEST_F(Raster, UnscaledBlitsCombineEachPelWithItsSource)
{
    // The code for ~s & d, by the truth table above: it needs the entries where the source bit is
    // 0 and the target bit 1, numbers 1 and 5, and bits 1 and 5 make 0x22.
    constexpr LONG kAndNot = 0x22;
    // The two overlap. Together they admit all rows left of column 30, and the full width in rows
    // 40 to 49, so the blit meets rows with different clip spans.
    const RECTL clipRects[2] = {{0, 0, 30, 64}, {0, 40, 64, 50}};
    struct Case
    {
        USHORT targetBits, sourceBits;
    };
    // Onto indexed targets the pels are black and white, whose indexes combine as their colours
    // do (8 bits onto 8 bits combine the indexes themselves).
    for (const Case c :
         {Case{24, 24}, Case{24, 8}, Case{24, 4}, Case{24, 1}, Case{4, 24}, Case{4, 1}, Case{8, 8}})
        for (const LONG rop :
             {ROP_SRCCOPY, ROP_SRCAND, ROP_SRCPAINT, ROP_SRCINVERT, kAndNot, ROP_ZERO, ROP_ONE})
        {
            // Decides the kind of pels: black and white for indexed targets, a colour that changes
            // with each step for 24 bits.
            const bool mono = c.targetBits <= 8;
            // A formula rather than a stored copy, so the old value of any target pel can be
            // computed again when the result is checked.
            const auto targetAt = [&](LONG x, LONG y) {
                return mono ? ((x / 3 + y) & 1 ? WHITE : BLACK)
                            : ULONG(x * 0x040B03 + y * 0x0A0107) & 0xFFFFFF;
            };
            const HBITMAP target = MakeBitmap(64, 64, c.targetBits);
            const HBITMAP src = MakeBitmap(20, 12, c.sourceBits);
            for (LONG y = 0; y < 12; ++y)
                for (LONG x = 0; x < 20; ++x)
                    os2::gpi::SetBitmapPixel(src, x, y,
                                             mono ? ((x + y / 2) & 1 ? WHITE : BLACK)
                                                  : ULONG(x * 0x0C1105 + y * 0x05200D) & 0xFFFFFF);
            // Replaces m_bmp in the PS for this round, so that At reads the new target.
            ASSERT_NE(GpiSetBitmap(m_ps, target), HBM_ERROR);
            // The blit and a margin of a few pels about it.
            const LONG x0 = 4, x1 = 46, y0 = 30, y1 = 58;
            for (LONG y = y0; y < y1; ++y)
                for (LONG x = x0; x < x1; ++x)
                    os2::gpi::SetBitmapPixel(target, x, y, targetAt(x, y));
            const HRGN rgn = GpiCreateRegion(m_ps, 2, clipRects);
            HRGN old = 0;
            GpiSetClipRegion(m_ps, rgn, &old);
            // 30 x 16 pels onto (10, 36); the source rectangle starts 4 left of and 2 below the
            // source's corner and ends beyond its top.
            POINTL pts[] = {{10, 36}, {39, 51}, {-4, -2}, {26, 14}};
            EXPECT_EQ(GpiWCBitBlt(m_ps, src, 4, pts, rop, BBO_IGNORE), GPI_OK);
            // Taken off before the region is destroyed and before the far blits, which are to be
            // stopped by their source position and not by clipping.
            GpiSetClipRegion(m_ps, 0, &old);
            GpiDestroyRegion(m_ps, rgn);
            // ROP_ZERO and ROP_ONE read no source, so where the source ends does not limit them.
            const bool sourced = rop != ROP_ZERO && rop != ROP_ONE;
            LONG wrong = 0;
            for (LONG y = y0; y < y1; ++y)
                for (LONG x = x0; x < x1; ++x)
                {
                    // Target column 10 corresponds to source column -4, so sx is x - 14: columns
                    // 14 to 33 have a source pel. In the same way sy is y - 38, which gives rows
                    // 38 to 49.
                    const LONG sx = x - 10 - 4, sy = y - 36 - 2;
                    const bool inBlit = x >= 10 && x <= 39 && y >= 36 && y <= 51;
                    const bool onSource = !sourced || (sx >= 0 && sx < 20 && sy >= 0 && sy < 12);
                    const bool inClip = x < 30 || (y >= 40 && y < 50);
                    const ULONG d = targetAt(x, y);
                    ULONG want = d;
                    if (inBlit && onSource && inClip)
                    {
                        // Read back from the bitmap and not computed, because a source with few
                        // bits may hold a nearby colour instead of the one it was given.
                        const ULONG s = sourced ? os2::gpi::BitmapPixel(src, sx, sy) : 0;
                        switch (rop)
                        {
                        case ROP_SRCCOPY:
                            want = s;
                            break;
                        case ROP_SRCAND:
                            want = s & d;
                            break;
                        case ROP_SRCPAINT:
                            want = s | d;
                            break;
                        case ROP_SRCINVERT:
                            want = s ^ d;
                            break;
                        case kAndNot:
                            // The complement also sets the top byte, so it is masked off.
                            want = ~s & d & 0xFFFFFF;
                            break;
                        default:
                            want = rop == ROP_ONE ? WHITE : BLACK;
                        }
                    }
                    // Counts each wrong pel but describes only the first three, to keep the output
                    // short when a whole combination fails.
                    if (At(x, y) != want && wrong++ < 3)
                        ADD_FAILURE()
                            << c.targetBits << " from " << c.sourceBits << " bits, rop " << rop << " at " << x
                            << "," << y << ": " << std::hex << At(x, y) << " not " << want;
                }
            EXPECT_EQ(wrong, 0) << c.targetBits << " from " << c.sourceBits << " bits, rop " << rop;
            // A source rectangle at the far ends of the coordinates lies off the source: the
            // target stays as it was.
            if (sourced)
            {
                // What the first blit left, compared with the state after two blits that must not
                // change anything.
                std::vector<ULONG> before;
                for (LONG y = y0; y < y1; ++y)
                    for (LONG x = x0; x < x1; ++x)
                        before.push_back(At(x, y));
                // INT32_MAX - 8 lets far + 8 end exactly at INT32_MAX, so the test itself does not
                // overflow.
                for (const LONG far : {LONG(INT32_MIN), LONG(INT32_MAX - 8)})
                {
                    // Eight by eight pels on both sides, the target inclusive and the source
                    // exclusive, so these blits are unscaled like the first.
                    POINTL off[] = {{10, 36}, {17, 43}, {far, 0}, {far + 8, 8}};
                    EXPECT_EQ(GpiWCBitBlt(m_ps, src, 4, off, rop, BBO_IGNORE), GPI_OK);
                }
                std::vector<ULONG> after;
                for (LONG y = y0; y < y1; ++y)
                    for (LONG x = x0; x < x1; ++x)
                        after.push_back(At(x, y));
                EXPECT_EQ(after, before) << c.targetBits << " from " << c.sourceBits << " bits, rop " << rop;
            }
            // The fixture's bitmap goes back into the PS first: the target could not be deleted
            // while it was selected. Doing this in each round keeps the bitmaps of the 49
            // combinations from piling up.
            GpiSetBitmap(m_ps, m_bmp);
            GpiDeleteBitmap(src);
            GpiDeleteBitmap(target);
        }
}
