// Text so far off a window that its pen, with the window's origin or the increments added, lies
// beyond the ends of LONG: nothing shows in the window, and a glyph whose true place is on it is
// drawn there as it would be drawn alone.
#include "os2/fonts/FontCatalog.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/tests/PlainWindows.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr LONG CX = 60;
constexpr LONG CY = 40;
constexpr ULONG RED = 0xFF0000;
constexpr ULONG GREEN = 0x00FF00;

class GpiTextFar : public gpitest::PlainWindows
{
protected:
    void SetUp() override
    {
        if (!os2::fonts::FontCatalog::Instance().IsAvailable())
            GTEST_SKIP() << "FreeType, fontconfig or the DejaVu faces are not installed";
        PlainWindows::SetUp();
    }

    // A window at (x, y) on the screen, cleared to white, and its PS drawing in RGB.
    HPS OpenWindow(LONG x, LONG y)
    {
        m_window = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, x, y, CX, CY, 0, HWND_TOP, 1,
                                   nullptr, nullptr);
        m_x = x, m_y = y;
        const HPS ps = WinGetPS(m_window);
        GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        RECTL all{0, 0, CX, CY};
        WinFillRect(ps, &all, 0xFFFFFF);
        GpiSetColor(ps, RED);
        GpiSetBackColor(ps, GREEN);
        return ps;
    }
    void CloseWindow(HPS ps)
    {
        WinReleasePS(ps);
        WinDestroyWindow(m_window);
    }
    // The window's pels, row by row from the bottom.
    std::vector<ULONG> Pels() const
    {
        std::vector<ULONG> out;
        for (LONG y = 0; y < CY; ++y)
            for (LONG x = 0; x < CX; ++x)
                out.push_back(os2::testing::ProbeScreen(m_x + x, m_y + y));
        return out;
    }

    HWND m_window = 0;
    LONG m_x = 0, m_y = 0;
};
} // namespace

// Start points and increments near both ends of LONG, with the cells, underscore and strikeout
// painted too: the window stays as it was.
TEST_F(GpiTextFar, CharStringsFarOffPaintNothing)
{
    struct Row
    {
        LONG windowX, windowY;
        POINTL start;
        std::vector<LONG> increments; // empty: the font's advances
    };
    const Row rows[] = {
        {100, 200, {INT32_MAX - 5, 10}, {}},
        {100, 200, {INT32_MAX - 100, 10}, {50, 50, 50}},
        {100, 200, {200, 10}, {INT32_MAX, INT32_MAX, 7}},
        {-5, 200, {INT32_MIN + 2, 10}, {}},
        {-5, 200, {INT32_MIN + 100, 10}, {-50, -50, -50}},
        {-5, 200, {80, 10}, {INT32_MIN, INT32_MIN, -7}},
        {100, 200, {10, INT32_MAX - 3}, {}},
        {100, 200, {10, INT32_MAX}, {INT32_MAX, 1, 1}},
        {100, -5, {10, INT32_MIN + 3}, {}},
        {100, -5, {10, INT32_MIN}, {INT32_MIN, -1, -1}},
    };
    for (const Row& row : rows)
        for (const ULONG options : {0u, ULONG{CHS_UNDERSCORE | CHS_STRIKEOUT | CHS_LEAVEPOS}})
        {
            const HPS ps = OpenWindow(row.windowX, row.windowY);
            GpiSetBackMix(ps, BM_OVERPAINT);
            const std::vector<ULONG> before = Pels();
            const ULONG vector = row.increments.empty() ? 0 : CHS_VECTOR;
            EXPECT_EQ(GpiCharStringPosAt(ps, &row.start, nullptr, options | vector, 3, "AgW",
                                         vector ? row.increments.data() : nullptr),
                      GPI_OK);
            EXPECT_EQ(Pels(), before) << "start " << row.start.x << "," << row.start.y << " in a window at "
                                      << row.windowX << "," << row.windowY << ", options " << options;
            POINTL cp{};
            ASSERT_TRUE(GpiQueryCurrentPosition(ps, &cp));
            if (!(options & CHS_LEAVEPOS))
            {
                EXPECT_TRUE(cp.x == row.start.x && cp.y == row.start.y);
            }
            CloseWindow(ps);
        }
}

// A glyph that the increments bring back onto the window from beyond the end of LONG is drawn
// at its true place, as it is drawn alone there; the glyphs far off show nothing.
TEST_F(GpiTextFar, AGlyphBroughtBackDrawsAtItsTruePlace)
{
    struct Row
    {
        POINTL start;
        LONG increments[3];
        LONG trueX; // of the middle glyph
    };
    const Row rows[] = {
        {{INT32_MAX - 10, 12}, {INT32_MIN + 30, INT32_MAX, 1}, 19},
        {{INT32_MIN + 10, 12}, {INT32_MAX - 1, INT32_MIN, -1}, 8},
    };
    for (const Row& row : rows)
    {
        HPS ps = OpenWindow(100, 200);
        POINTL alone{row.trueX, row.start.y};
        const LONG step = 9;
        ASSERT_EQ(GpiCharStringPosAt(ps, &alone, nullptr, CHS_VECTOR, 1, "g", &step), GPI_OK);
        const std::vector<ULONG> expected = Pels();
        CloseWindow(ps);
        ASSERT_NE(expected, std::vector<ULONG>(expected.size(), 0xFFFFFF));

        ps = OpenWindow(100, 200);
        EXPECT_EQ(GpiCharStringPosAt(ps, &row.start, nullptr, CHS_VECTOR, 3, "AgW", row.increments), GPI_OK);
        EXPECT_EQ(Pels(), expected) << "start " << row.start.x;
        CloseWindow(ps);
    }
}

// Rectangles near both ends of LONG, every alignment that sums from their far edge, with the
// rectangle erased: the window stays as it was.
TEST_F(GpiTextFar, DrawTextFarOffPaintsNothing)
{
    struct Row
    {
        LONG windowX, windowY;
        RECTL rect;
        ULONG flags;
    };
    const Row rows[] = {
        {100, 200, {INT32_MAX - 20, 0, INT32_MAX, 30}, 0},
        {100, 200, {INT32_MAX - 20, 0, INT32_MAX, 30}, DT_CENTER | DT_VCENTER},
        {-5, 200, {INT32_MIN, 0, INT32_MIN + 5, 30}, DT_RIGHT},
        {100, 200, {INT32_MIN, INT32_MAX - 30, INT32_MAX, INT32_MAX}, DT_CENTER},
        {100, -5, {0, INT32_MIN, 50, INT32_MIN + 3}, DT_TOP | DT_EXTERNALLEADING},
        {100, -5, {0, INT32_MIN, 50, INT32_MIN}, DT_VCENTER},
        {100, 200, {0, INT32_MAX - 3, 50, INT32_MAX}, DT_BOTTOM},
        {100, 200, {INT32_MAX - 50, INT32_MIN, INT32_MAX, INT32_MAX}, DT_VCENTER},
    };
    for (const Row& row : rows)
    {
        const HPS ps = OpenWindow(row.windowX, row.windowY);
        const std::vector<ULONG> before = Pels();
        RECTL r = row.rect;
        EXPECT_EQ(WinDrawText(ps, -1, "A~gW", &r, RED, GREEN,
                              row.flags | DT_ERASERECT | DT_MNEMONIC | DT_UNDERSCORE | DT_STRIKEOUT),
                  4);
        EXPECT_EQ(Pels(), before) << "rectangle " << row.rect.xLeft << "," << row.rect.yBottom << " "
                                  << row.rect.xRight << "," << row.rect.yTop << " in a window at "
                                  << row.windowX << "," << row.windowY;
        CloseWindow(ps);
    }
}

// Turned text whose cell, underscore and strikeout run from the window to beyond the end of LONG
// paints the window as a cell running just past it does, without laying out the far pels.
TEST_F(GpiTextFar, TurnedCellsRunningFarOffPaintAsNearOnes)
{
    const GRADIENTL angles[] = {{0, 1}, {-1, 0}, {1, 1}, {-2, -3}};
    for (const GRADIENTL& angle : angles)
    {
        std::vector<ULONG> pels[2];
        const LONG firstSteps[2] = {1000, INT32_MAX};
        for (int far = 0; far < 2; ++far)
        {
            const HPS ps = OpenWindow(100, 200);
            GpiSetBackMix(ps, BM_OVERPAINT);
            ASSERT_TRUE(GpiSetCharAngle(ps, &angle));
            POINTL start{30, 20};
            const LONG steps[2] = {firstSteps[far], 5};
            EXPECT_EQ(GpiCharStringPosAt(ps, &start, nullptr, CHS_VECTOR | CHS_UNDERSCORE | CHS_STRIKEOUT, 2,
                                         "gA", steps),
                      GPI_OK);
            pels[far] = Pels();
            CloseWindow(ps);
        }
        EXPECT_EQ(pels[1], pels[0]) << "angle " << angle.x << "," << angle.y;
        EXPECT_NE(pels[0], std::vector<ULONG>(pels[0].size(), 0xFFFFFF));
    }
}
