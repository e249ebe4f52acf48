// Presentation spaces of windows: origin at the window's lower left on the screen, drawing cut
// to the window and its parents.
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiScreen.h"
#include "os2/gpi/tests/PlainWindows.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A fresh stand-in with a message queue and the plain window class.
class GpiWindows : public gpitest::PlainWindows
{
};

// The child's origin on the screen is the sum of both windows' offsets, 100 + 30 and 200 + 10. The
// box reaches past the child on each side, so the edges found by the probes come from the clipping
// and not from the box.
TEST_F(GpiWindows, WindowPSDrawsInsideTheWindow)
{
    const HWND parent = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, 100, 200, 50, 40, 0, HWND_TOP,
                                        1, nullptr, nullptr);
    const HWND child =
        WinCreateWindow(parent, "PLAIN", "", WS_VISIBLE, 30, 10, 40, 40, 0, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_NE(child, 0u);
    const HPS ps = WinGetPS(child);
    ASSERT_NE(ps, 0u);
    // In RGB mode a colour value is the colour itself and no table index, so 0xFF0000 can be
    // compared directly with what ProbeScreen returns.
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(ps, 0xFF0000);
    POINTL a{-10, -10}, b{100, 100};
    GpiMove(ps, &a);
    GpiBox(ps, DRO_FILL, &b, 0, 0);
    // The child covers x 130..169, y 210..249 on the screen; the parent stops at x 149, y 239.
    EXPECT_EQ(os2::testing::ProbeScreen(130, 210), 0xFF0000u);
    EXPECT_EQ(os2::testing::ProbeScreen(149, 239), 0xFF0000u);
    // Beyond them the desktop shows.
    const ULONG desktop = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0));
    // The first two points lie just past the parent's right and top edges though still inside the
    // child. The third lies inside the parent, left of the child: the parent has painted nothing,
    // so the desktop's colour is still there.
    EXPECT_EQ(os2::testing::ProbeScreen(150, 220), desktop);
    EXPECT_EQ(os2::testing::ProbeScreen(140, 240), desktop);
    EXPECT_EQ(os2::testing::ProbeScreen(129, 220), desktop);
    POINTL origin{0, 0};
    // GpiQueryPel takes window coordinates, so 0,0 here is the screen pel 130,210 probed above.
    EXPECT_EQ(GpiQueryPel(ps, &origin), 0xFF0000);
    EXPECT_TRUE(WinReleasePS(ps));
    EXPECT_EQ(WinGetPS(0x12345), 0u);
    // Destroying the parent takes the child with it, so the child needs no call of its own.
    WinDestroyWindow(parent);
}
// The target corner 5,5 in a window at 100,200 must come out at 105,205. Without the window's
// origin it would land at 5,5 on the screen, which the second probe rules out.
TEST_F(GpiWindows, TheFirstBlitOfAWindowPSLandsInTheWindow)
{
    const HWND window = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, 100, 200, 50, 40, 0, HWND_TOP,
                                        1, nullptr, nullptr);
    // A red 10 x 10 memory source.
    const HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    // A size of 0,0 asks for the device's default page. GPIA_ASSOC ties the PS to the memory DC at
    // once, which GpiSetBitmap below depends on.
    SIZEL size{0, 0};
    const HPS memory = GpiCreatePS(0, dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 info{};
    info.cbFix = sizeof info;
    info.cx = 10;
    info.cy = 10;
    info.cPlanes = 1;
    info.cBitCount = 24;
    const HBITMAP bitmap = GpiCreateBitmap(memory, &info, 0, nullptr, nullptr);
    // A memory DC has no pels of its own: the bitmap must be set before the box is drawn, or there
    // is nothing to draw on.
    GpiSetBitmap(memory, bitmap);
    GpiCreateLogColorTable(memory, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(memory, 0xFF0000);
    // Both corners belong to the box, so 0,0 to 9,9 covers 10 x 10 pels.
    POINTL a{0, 0}, b{9, 9};
    GpiMove(memory, &a);
    GpiBox(memory, DRO_FILL, &b, 0, 0);
    // The window PS's first call is the blit: it must take the window's origin first.
    const HPS ps = WinGetPS(window);
    // Target lower left, target upper right (exclusive), then source lower left. With three points
    // the blit copies without stretching, here to window pels 5..14 both ways.
    POINTL pts[3] = {{5, 5}, {15, 15}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(ps, memory, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(os2::testing::ProbeScreen(105, 205), 0xFF0000u);
    EXPECT_EQ(os2::testing::ProbeScreen(5, 5),
              static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)));
    WinReleasePS(ps);
    // A bitmap still set in a PS cannot be deleted, so it is taken out first; the PS goes before
    // the DC it is associated with.
    GpiSetBitmap(memory, 0);
    GpiDeleteBitmap(bitmap);
    GpiDestroyPS(memory);
    DevCloseDC(dc);
    WinDestroyWindow(window);
}

// A window's area as one rectangle or as several (a child over part of it), with and without
// a clip region: a fill shows in exactly the window's part left over, and a pel beyond it reads
// as no colour.
TEST_F(GpiWindows, FillsShowInTheWindowsUncoveredPartOnly)
{
    // The checks also demand that pels outside the expected part are not red, so they count on the
    // red of one pass having gone with its window before the next pass draws.
    for (const bool covered : {false, true})
        for (const bool clipped : {false, true})
        {
            const HWND window = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, 100, 200, 60, 40, 0,
                                                HWND_TOP, 1, nullptr, nullptr);
            // A child over the window's right half, below its top 10 rows, which a PS clipping the
            // children leaves out.
            const HWND over = covered ? WinCreateWindow(window, "PLAIN", "", WS_VISIBLE, 30, -10, 40, 40, 0,
                                                        HWND_TOP, 2, nullptr, nullptr)
                                      : 0;
            ASSERT_EQ(over != 0, covered);
            // The window is created without WS_CLIPCHILDREN, so cutting the child out has to be
            // asked for with the flag.
            const HPS ps = WinGetClipPS(window, 0, PSF_CLIPCHILDREN);
            GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
            HRGN rgn = 0, old = 0;
            if (clipped)
            {
                // The window's left 20 and bottom 20 pels, and beyond it.
                const RECTL rects[2] = {{-50, -50, 20, 100}, {-50, -50, 200, 20}};
                // The region is the union of the two rectangles, whose right and top edges are
                // exclusive: inside the window that leaves x < 20 or y < 20.
                rgn = GpiCreateRegion(ps, 2, rects);
                GpiSetClipRegion(ps, rgn, &old);
            }
            GpiSetColor(ps, 0xFF0000);
            POINTL a{-10, -10}, b{100, 100};
            GpiMove(ps, &a);
            GpiBox(ps, DRO_FILL, &b, 0, 0);
            // Works out in window coordinates whether a pel should be red, independently of the
            // drawing code. For example 50,10 is red with or without the clip region, since y <
            // 20, but not once the child covers it.
            const auto red = [&](LONG x, LONG y)
            {
                const bool inWindow = x >= 0 && x < 60 && y >= 0 && y < 40;
                // The child starts at y -10 and is 40 high, so it ends at row 29; its x range from
                // 30 on runs past the window's right edge.
                const bool underOver = covered && x >= 30 && y < 30;
                const bool inClip = !clipped || x < 20 || y < 20;
                return inWindow && !underOver && inClip;
            };
            // The points take in the window's corners, both sides of the child's and the region's
            // edges, and one pel past the right, left and top edges.
            for (const POINTL p :
                 {POINTL{0, 0}, POINTL{25, 35}, POINTL{35, 35}, POINTL{35, 10}, POINTL{59, 39},
                  POINTL{10, 30}, POINTL{50, 10}, POINTL{60, 20}, POINTL{-1, 5}, POINTL{5, 40}})
            {
                const ULONG screen = os2::testing::ProbeScreen(100 + p.x, 200 + p.y);
                const bool onWindow = p.x >= 0 && p.x < 60 && p.y >= 0 && p.y < 40;
                EXPECT_EQ(screen == 0xFF0000u, red(p.x, p.y))
                    << "covered " << covered << " clipped " << clipped << " at " << p.x << "," << p.y;
                // The clip region is left out of this on purpose: it limits drawing, not reading.
                // With it set, 25,35 is not painted, yet GpiQueryPel must return its colour and
                // not CLR_ERROR.
                const bool readable = onWindow && !(covered && p.x >= 30 && p.y < 30);
                EXPECT_EQ(GpiQueryPel(ps, &p), readable ? LONG(screen) : CLR_ERROR)
                    << "covered " << covered << " clipped " << clipped << " at " << p.x << "," << p.y;
            }
            if (clipped)
            {
                // The region must stop being the PS's clip region before it can be destroyed.
                GpiSetClipRegion(ps, 0, &old);
                GpiDestroyRegion(ps, rgn);
            }
            WinReleasePS(ps);
            WinDestroyWindow(window);
        }
}

// A box wholly above or below the window, so far off that its rows on the screen lie beyond
// LONG (the window's origin added), leaves the window as it was.
TEST_F(GpiWindows, ABoxFarOffTheWindowPaintsNothing)
{
    struct Row
    {
        LONG windowY;
        LONG y0, y1;
    };
    // Where only one corner overflows, a wrapped sum would be worst. In the second row 200 +
    // INT32_MAX wraps to INT32_MIN + 199 while the other corner lands at 300, so the box would
    // seem to span the window's rows 200..239. The fourth row does the same downwards: -15 and
    // INT32_MAX - 4.
    const Row rows[] = {{200, INT32_MAX - 10, INT32_MAX},
                        {200, 100, INT32_MAX},
                        {-5, INT32_MIN, INT32_MIN + 2},
                        {-5, INT32_MIN, -10}};
    for (const Row& row : rows)
    {
        const HWND window = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, 100, row.windowY, 60, 40,
                                            0, HWND_TOP, 1, nullptr, nullptr);
        const HPS ps = WinGetPS(window);
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        GpiSetColor(ps, 0xFF0000);
        POINTL a{0, row.y0}, b{59, row.y1};
        GpiMove(ps, &a);
        // A box with nothing to show is still a success, not an error.
        EXPECT_EQ(GpiBox(ps, DRO_FILL, &b, 0, 0), GPI_OK);
        // A window at -5 shows only from screen row 0, so probing starts there; column 120 is 20
        // pels inside the window.
        for (LONG y = std::max<LONG>(0, row.windowY); y < row.windowY + 40; y += 3)
            ASSERT_NE(os2::testing::ProbeScreen(120, y), 0xFF0000u)
                << "box " << row.y0 << ".." << row.y1 << " in a window at " << row.windowY << ", screen row "
                << y;
        WinReleasePS(ps);
        WinDestroyWindow(window);
    }
}

// So with a blit: target corners near the ends of LONG lie beyond it on the screen.
TEST_F(GpiWindows, ABlitFarOffTheWindowTouchesNothing)
{
    struct Row
    {
        LONG windowX, windowY;
        POINTL from, to;
    };
    // The first two rows push x past the ends of LONG, the last two y. With the window at -5,
    // INT32_MIN becomes a sum 5 below LONG's range, which would wrap to INT32_MAX - 4.
    const Row rows[] = {{100, 200, {INT32_MAX - 10, 0}, {INT32_MAX, 10}},
                        {-5, 200, {INT32_MIN, 0}, {INT32_MIN + 2, 10}},
                        {100, 200, {0, INT32_MAX - 10}, {10, INT32_MAX}},
                        {100, -5, {0, INT32_MIN}, {10, INT32_MIN + 2}}};
    for (const Row& row : rows)
    {
        const HWND window = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, row.windowX, row.windowY,
                                            60, 40, 0, HWND_TOP, 1, nullptr, nullptr);
        const HPS ps = WinGetPS(window);
        std::vector<ULONG> before;
        // For a window at -5 the samples start at 0 and run a few pels past its far edge; those
        // must not change either, so they do no harm.
        for (LONG y = 0; y < 40; y += 3)
            for (LONG x = 0; x < 60; x += 3)
                before.push_back(os2::testing::ProbeScreen(std::max<LONG>(0, row.windowX) + x,
                                                           std::max<LONG>(0, row.windowY) + y));
        const POINTL corners[2] = {row.from, row.to};
        // ROP_DSTINVERT needs no source, hence the 0 and only two points. Inverting changes a pel
        // whatever its colour, so a stray write cannot go unnoticed by matching what was there.
        GpiBitBlt(ps, 0, 2, corners, ROP_DSTINVERT, 0);
        std::vector<ULONG> after;
        for (LONG y = 0; y < 40; y += 3)
            for (LONG x = 0; x < 60; x += 3)
                after.push_back(os2::testing::ProbeScreen(std::max<LONG>(0, row.windowX) + x,
                                                          std::max<LONG>(0, row.windowY) + y));
        EXPECT_EQ(after, before) << "from " << row.from.x << "," << row.from.y << " in a window at "
                                 << row.windowX << "," << row.windowY;
        WinReleasePS(ps);
        WinDestroyWindow(window);
    }
}

// A window whose children cut its visible area into rectangles is filled rectangle by
// rectangle, and its rows are made only for what needs them: WinFillRect, GpiBox with every mix
// and a pattern, lines and blits leave the same pels as the row-by-row way a clip region takes,
// for holes, children over the edges and overlapping ones, and during a paint cut to an update
// region.
TEST_F(GpiWindows, FillsOfAWindowCutIntoRectanglesMatchTheRowByRowWay)
{
    struct Shape
    {
        const char* what;
        std::vector<RECTL> children; // x, y, cx, cy in the window
        std::vector<RECTL> update;   // invalidated before a paint; none: no paint
    };
    const Shape shapes[] = {
        {"a hole", {{20, 15, 30, 20}}, {}},
        {"over the edges", {{-10, 40, 50, 40}, {60, -5, 40, 30}}, {}},
        {"overlapping children", {{10, 10, 30, 30}, {25, 20, 30, 30}, {70, 0, 10, 60}}, {}},
        {"a paint of two areas", {{20, 15, 30, 20}}, {{0, 0, 40, 30}, {20, 10, 70, 50}}},
    };
    // The value is printed as the kind in failure messages: 1 is a box, 2 a line, 3 a blit.
    enum Kind
    {
        kFill,
        kBox,
        kLine,
        kBlit
    };
    struct Fill
    {
        Kind kind;
        // Exclusive at right and top for fills and blits; for boxes and lines the fields are
        // simply the points handed to GpiMove, GpiBox and GpiLine.
        RECTL rect;
        LONG mix, pattern; // a blit's raster operation in `mix`
    };
    std::vector<Fill> fills = {{kFill, {5, 5, 70, 50}, 0, 0},
                               {kFill, {-20, -20, 200, 200}, 0, 0},
                               {kFill, {30, -5, 31, 65}, 0, 0},
                               {kBox, {-3, 8, 44, 70}, FM_OVERPAINT, PATSYM_HALFTONE},
                               {kBox, {-3, 8, 44, 70}, FM_XOR, PATSYM_DIAG1},
                               {kLine, {-5, 2, 85, 57}, FM_XOR, 0},
                               {kBlit, {15, 5, 75, 55}, ROP_SRCCOPY, 0},
                               {kBlit, {-10, 30, 50, 90}, ROP_SRCINVERT, 0}};
    // FM_LEAVEALONE lies within this range, and the check against `before` below treats it as the
    // one mix that must change nothing.
    for (LONG mix = FM_DEFAULT; mix <= FM_ONE; ++mix)
        if (mix != 3)
            fills.push_back(Fill{kBox, {2, -4, 90, 45}, mix, PATSYM_SOLID});
    // A source for the blits, every pel its own colour.
    HDC memDc = 0;
    HBITMAP memBmp = 0;
    const HPS mem = os2::testing::OpenMemoryPs(40, 40, memDc, memBmp);
    ASSERT_NE(mem, 0u);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x)
        {
            const RECTL pel{x, y, x + 1, y + 1};
            // Pel 1,1 gets 0x061105 + 0x010D0B = 0x071E10. The copy check near the end of this
            // test recomputes the same formula, so the two must change together.
            WinFillRect(mem, &pel, LONG(x * 0x061105 + y * 0x010D0B) & 0xFFFFFF);
        }
    const LONG left = 100, bottom = 200, cx = 80, cy = 60;
    // Every screen pel around the window in a colour of its own.
    const auto seed = []
    {
        const HPS screen = WinGetScreenPS(HWND_DESKTOP);
        GpiCreateLogColorTable(screen, 0, LCOLF_RGB, 0, 0, nullptr);
        for (LONG y = 190; y < 270; y += 2)
            for (LONG x = 90; x < 190; x += 3)
            {
                // One colour serves a cell 3 wide and 2 high. The last column of cells starts at
                // 189 and so reaches past the box that `shot` reads, leaving no pel of it
                // unseeded.
                const RECTL cell{x, y, x + 3, y + 2};
                WinFillRect(screen, &cell, LONG(x * 0x030507 + y * 0x0B0301) & 0xFFFFFF);
            }
        WinReleasePS(screen);
    };
    const auto shot = []
    {
        // Pels go in row by row from the bottom, 100 to a row, so index 1015 is screen pel
        // 105,200. The loops below turn an index back into a position by the same rule.
        std::vector<ULONG> pels;
        for (LONG y = 190; y < 270; ++y)
            for (LONG x = 90; x < 190; ++x)
                pels.push_back(os2::testing::ProbeScreen(x, y));
        return pels;
    };
    for (const Shape& shape : shapes)
        for (const Fill& fill : fills)
        {
            std::vector<ULONG> result[2], before;
            // Both runs are alike but for the clip region; `byRows` also picks the slot in
            // `result`.
            for (const bool byRows : {false, true})
            {
                const HWND window = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, left, bottom, cx,
                                                    cy, 0, HWND_TOP, 1, nullptr, nullptr);
                // These rectangles hold position and size, not corners, so xRight and yTop are
                // passed as width and height.
                for (const RECTL& c : shape.children)
                    WinCreateWindow(window, "PLAIN", "", WS_VISIBLE, c.xLeft, c.yBottom, c.xRight, c.yTop, 0,
                                    HWND_TOP, 2, nullptr, nullptr);
                // Seeding comes after the windows exist, so creating them cannot disturb it. Both
                // runs start from the same colours, which lets `before` from the second run serve
                // the first as well.
                seed();
                before = shot();
                HPS ps = 0;
                if (shape.update.empty())
                    ps = WinGetClipPS(window, 0, PSF_CLIPCHILDREN);
                else
                {
                    // A newly shown window is invalid as a whole. Validating it first leaves just
                    // the shape's rectangles in the update region, and WinBeginPaint then cuts its
                    // PS to them.
                    WinValidateRect(window, nullptr, FALSE);
                    for (const RECTL& r : shape.update)
                        WinInvalidateRect(window, &r, FALSE);
                    ps = WinBeginPaint(window, 0, nullptr);
                }
                ASSERT_NE(ps, 0u) << shape.what;
                GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
                HRGN rgn = 0, old = 0;
                if (byRows)
                {
                    // Far larger than the window, so it cuts nothing away: its only effect is that
                    // the PS has a clip region.
                    const RECTL all{-1000, -1000, 1000, 1000};
                    rgn = GpiCreateRegion(ps, 1, &all);
                    GpiSetClipRegion(ps, rgn, &old);
                }
                if (fill.kind == kBox)
                {
                    GpiSetColor(ps, 0x3C96E1);
                    GpiSetBackColor(ps, 0x102030);
                    GpiSetMix(ps, fill.mix);
                    // With this background mix the pattern's unset pels are painted in the back
                    // colour, so both parts of a pattern are compared.
                    GpiSetBackMix(ps, BM_OVERPAINT);
                    GpiSetPattern(ps, fill.pattern);
                    POINTL a{fill.rect.xLeft, fill.rect.yBottom}, b{fill.rect.xRight, fill.rect.yTop};
                    GpiMove(ps, &a);
                    GpiBox(ps, DRO_FILL, &b, 0, 0);
                }
                else if (fill.kind == kLine)
                {
                    GpiSetColor(ps, 0x3C96E1);
                    GpiSetMix(ps, fill.mix);
                    // The second line starts where the first ended and runs down x 85, beyond the
                    // window's 80 columns but inside the probed box, so anything it drew there
                    // would be caught.
                    POINTL a{fill.rect.xLeft, fill.rect.yBottom}, b{fill.rect.xRight, fill.rect.yTop},
                        c{fill.rect.xRight, fill.rect.yBottom};
                    GpiMove(ps, &a);
                    GpiLine(ps, &b);
                    GpiLine(ps, &c);
                }
                else if (fill.kind == kBlit)
                {
                    // The targets are larger than the 40 x 40 source, 60 x 50 and 60 x 60, so
                    // these blits also ask for pels the source does not have.
                    POINTL pts[] = {
                        {fill.rect.xLeft, fill.rect.yBottom}, {fill.rect.xRight, fill.rect.yTop}, {0, 0}};
                    GpiBitBlt(ps, mem, 3, pts, fill.mix, BBO_IGNORE);
                }
                else
                    WinFillRect(ps, &fill.rect, 0x3C96E1);
                if (rgn)
                {
                    GpiSetClipRegion(ps, 0, &old);
                    GpiDestroyRegion(ps, rgn);
                }
                // A PS from WinBeginPaint has to be given back with WinEndPaint, which ends the
                // paint.
                if (shape.update.empty())
                    WinReleasePS(ps);
                else
                    WinEndPaint(ps);
                result[byRows] = shot();
                WinDestroyWindow(window);
            }
            const std::string what =
                std::string(shape.what) +
                (fill.kind == kFill ? ", fill " : ", kind " + std::to_string(fill.kind) + " mix ") +
                std::to_string(fill.mix) + " pattern " + std::to_string(fill.pattern);
            LONG differ = 0;
            for (std::size_t i = 0; i < result[0].size(); ++i)
                if (result[0][i] != result[1][i] && differ++ < 3)
                    ADD_FAILURE() << what << ": at " << 90 + LONG(i % 100) << "," << 190 + LONG(i / 100)
                                  << " " << std::hex << result[0][i] << " not " << result[1][i];
            EXPECT_EQ(differ, 0) << what;
            // Holds both ways: FM_LEAVEALONE must change nothing, and each other case must change
            // something, so two runs that both drew nothing do not pass.
            EXPECT_EQ(result[0] == before, fill.mix == FM_LEAVEALONE) << what << ": what shows changed";
            // And on their own: only what shows changed; a fill and a copy cover all of it in their
            // rectangle. (The paint's PS takes the window's own clipping, which leaves the children in.)
            const auto shows = [&](LONG x, LONG y)
            {
                bool in = x >= 0 && x < cx && y >= 0 && y < cy;
                for (const RECTL& c : shape.update.empty() ? shape.children : std::vector<RECTL>{})
                    in = in && !(x >= c.xLeft && x < c.xLeft + c.xRight && y >= c.yBottom &&
                                 y < c.yBottom + c.yTop);
                // Without a paint there is no update region to limit the drawing, so the whole
                // uncovered area counts.
                bool updated = shape.update.empty();
                for (const RECTL& u : shape.update)
                    updated = updated || (x >= u.xLeft && x < u.xRight && y >= u.yBottom && y < u.yTop);
                return in && updated;
            };
            LONG wrong = 0;
            for (std::size_t i = 0; i < result[0].size(); ++i)
            {
                // From index to window coordinates: index 1015 is screen pel 105,200 and so window
                // pel 5,0.
                const LONG x = 90 + LONG(i % 100) - left, y = 190 + LONG(i / 100) - bottom;
                const RECTL& r = fill.rect;
                const bool inRect = x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
                // For boxes, lines and the inverting blit this is the whole check: a pel may
                // change only where the window shows. Plain fills and copies get an exact colour
                // below.
                bool ok = result[0][i] == before[i] || shows(x, y);
                if (fill.kind == kFill && inRect && shows(x, y))
                    ok = result[0][i] == 0x3C96E1;
                // Position in the source. From 40 on the source has no pel, so the colour there is
                // not checked, only that both runs agree.
                const LONG sx = x - r.xLeft, sy = y - r.yBottom;
                if (fill.kind == kBlit && fill.mix == ROP_SRCCOPY && inRect && shows(x, y) && sx < 40 &&
                    sy < 40)
                    ok = result[0][i] == (ULONG(sx * 0x061105 + sy * 0x010D0B) & 0xFFFFFF);
                if (!ok && wrong++ < 3)
                    ADD_FAILURE() << what << ": at " << x << "," << y << " " << std::hex << result[0][i];
            }
            EXPECT_EQ(wrong, 0) << what;
        }
    GpiSetBitmap(mem, 0);
    GpiDeleteBitmap(memBmp);
    GpiDestroyPS(mem);
    DevCloseDC(memDc);
}
} // namespace

// Screen pixels moved by an offset land where each destination says and carry what lay the
// offset away before the move, whichever way the source overlaps them; nothing else changes.
TEST_F(GpiWindows, MovedScreenPixelsCarryWhatLayTheOffsetAway)
{
    const HPS screen = WinGetScreenPS(HWND_DESKTOP);
    ASSERT_NE(screen, 0u);
    GpiCreateLogColorTable(screen, 0, LCOLF_RGB, 0, 0, nullptr);
    // The box is wider than the area seeded below, 90..169 by 90..149, so writes outside that area
    // are noticed too.
    constexpr LONG x0 = 80, y0 = 80, x1 = 180, y1 = 160; // the box probed
    const auto probeBox = [&]
    {
        std::vector<ULONG> box;
        for (LONG y = y0; y < y1; ++y)
            for (LONG x = x0; x < x1; ++x)
                box.push_back(os2::testing::ProbeScreen(x, y));
        return box;
    };
    const struct
    {
        std::vector<RECTL> destinations;
        // A destination pel x,y takes what lay at x - dx, y - dy. In the last case the second
        // rectangle reads columns 120..149, of which 120..129 belong to the first: 135,110 must
        // carry the old 125,108, even if the first rectangle has already been written.
        LONG dx, dy;
    } moves[] = {
        {{{100, 100, 160, 140}}, 5, 3},  {{{100, 100, 160, 140}}, -5, -3},
        {{{100, 100, 160, 140}}, 5, -3}, {{{100, 100, 160, 140}}, -5, 3},
        {{{100, 100, 160, 140}}, 0, 4},  {{{100, 100, 160, 140}}, 0, -4},
        {{{100, 100, 160, 140}}, 6, 0},  {{{100, 100, 160, 140}}, -6, 0},
        {{{100, 100, 160, 140}}, 0, 0},  {{{100, 100, 130, 140}, {130, 100, 160, 140}}, 10, 2},
    };
    for (const auto& m : moves)
    {
        SCOPED_TRACE(testing::Message() << m.destinations.size() << " at " << m.dx << "," << m.dy);
        // Seeded anew for each move, as the one before has shifted the pels. Destinations and
        // their sources stay inside this area for the offsets used.
        for (LONG y = 90; y < 150; ++y)
            for (LONG x = 90; x < 170; ++x)
            {
                // Neighbouring pels differ in colour, so a move off by one pel shows up.
                GpiSetColor(screen, static_cast<LONG>((x * 7919 + y * 104729) & 0xFFFFFF));
                const POINTL p{x, y};
                GpiSetPel(screen, &p);
            }
        const std::vector<ULONG> before = probeBox();
        os2::gpi::MoveScreenPixels(m.destinations, m.dx, m.dy);
        const std::vector<ULONG> after = probeBox();
        // Indexes the box in the order `probeBox` filled it. Offsets of at most 10 keep x - dx and
        // y - dy within the box for destinations that start at 100, so no lookup leaves the
        // vector.
        const auto at = [&](const std::vector<ULONG>& box, LONG x, LONG y)
        { return box[static_cast<std::size_t>((y - y0) * (x1 - x0) + (x - x0))]; };
        LONG wrong = 0;
        for (LONG y = y0; y < y1; ++y)
            for (LONG x = x0; x < x1; ++x)
            {
                bool moved = false;
                for (const RECTL& d : m.destinations)
                    moved = moved || (x >= d.xLeft && x < d.xRight && y >= d.yBottom && y < d.yTop);
                // Moved pels are compared with the old picture at the offset, the others with
                // their own old colour; both come from `before`, so pels already overwritten by
                // the move cannot pass as right.
                wrong +=
                    at(after, x, y) != (moved ? at(before, x - m.dx, y - m.dy) : at(before, x, y)) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
    WinReleasePS(screen);
}
