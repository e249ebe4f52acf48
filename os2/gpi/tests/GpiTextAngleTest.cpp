// Text along a character angle: quarter turns move every upright pixel exactly, other angles
// keep the glyphs inside their turned box; positions, the end position and the text box follow
// the baseline's direction.
#include "os2/fonts/FontCatalog.h"
#include "os2/gpi/Gpi.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/TextPsGTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Each drawing of "Tg_" starts at the middle of a white square surface and comes back as the set
// of its inked pixels, measured from that start point. An upright drawing gives the reference
// pixels and advance, and turned drawings are held against it. Quarter turns must match the turned
// reference exactly, and the end position, text box and queried positions with it; a turn of about
// 30 degrees is judged by pixel count and nearness.
constexpr LONG SIDE = 200;
constexpr ULONG WHITE = 0xFFFFFF;
using Pixels = std::set<std::pair<LONG, LONG>>;

class GpiTextAngle : public os2::testing::TextPsTest
{
protected:
    GpiTextAngle() : TextPsTest(SIDE, SIDE) {}
    void SetUp() override
    {
        TextPsTest::SetUp();
        // A skip or a fatal failure in the base set-up returns only from that function, so this
        // one must stop by itself before it uses the PS.
        if (!Running())
            return;
        FATTRS a{};
        a.usRecordLength = sizeof a;
        std::strcpy(a.szFacename, "Helvetica");
        a.usCodePage = 850;
        a.fsFontUse = FATTR_FONTUSE_OUTLINE;
        ASSERT_NE(GpiCreateLogFont(m_ps, nullptr, 1, &a), GPI_ERROR);
        GpiSetCharSet(m_ps, 1);
        const SIZEF box{MAKEFIXED(24, 0), MAKEFIXED(24, 0)};
        GpiSetCharBox(m_ps, &box);
        GpiSetColor(m_ps, 0);
    }

    // The pixels "Tg_" leaves when drawn from the middle along the angle.
    Pixels Draw(LONG ax, LONG ay, POINTL* end = nullptr)
    {
        const POINTL all[2] = {{0, 0}, {SIDE, SIDE}};
        // Wipes the last drawing to white; without it the ink of earlier angles would be gathered
        // too.
        GpiBitBlt(m_ps, 0, 2, all, ROP_ONE, 0);
        const GRADIENTL angle{ax, ay};
        EXPECT_TRUE(GpiSetCharAngle(m_ps, &angle));
        const POINTL start{SIDE / 2, SIDE / 2};
        GpiCharStringPosAt(m_ps, &start, nullptr, CHS_LEAVEPOS, 3, "Tg_", nullptr);
        if (end)
            GpiQueryCurrentPosition(m_ps, end);
        LONG cx = 0, cy = 0;
        std::vector<ULONG> pixels;
        EXPECT_TRUE(os2::gpi::ReadSurface(m_ps, cx, cy, pixels));
        // Taking the start point as the origin lets a turn be a plain matrix product: surface
        // pixel (110, 95) is kept as (10, -5).
        Pixels ink;
        for (LONG y = 0; y < cy; ++y)
            for (LONG x = 0; x < cx; ++x)
                if ((pixels[static_cast<std::size_t>(y * cx + x)] & 0xFFFFFF) != WHITE)
                    ink.insert({x - SIDE / 2, y - SIDE / 2});
        return ink;
    }
};

TEST_F(GpiTextAngle, QuarterTurnsMoveEveryPixel)
{
    POINTL end{};
    const Pixels upright = Draw(1, 0, &end);
    ASSERT_FALSE(upright.empty());
    const LONG advance = end.x - SIDE / 2;
    const struct
    {
        LONG ax, ay;
        // For the angle (0, 5) the row is 0, -1, 1, 0, so (3, 2) goes to (-2, 3). The vectors have
        // lengths 5, 3 and 1, as only their direction may count.
        int cx, sx, cy, sy; // turned (x, y) = (cx x + sx y, cy x + sy y)
    } turns[] = {{0, 5, 0, -1, 1, 0}, {-3, 0, -1, 0, 0, -1}, {0, -1, 0, 1, -1, 0}};
    for (const auto& t : turns)
    {
        Pixels want;
        for (const auto& [x, y] : upright)
            want.insert({t.cx * x + t.sx * y, t.cy * x + t.sy * y});
        EXPECT_EQ(Draw(t.ax, t.ay, &end), want) << t.ax << "," << t.ay;
        EXPECT_EQ(end.x - SIDE / 2, t.cx * advance) << t.ax << "," << t.ay;
        EXPECT_EQ(end.y - SIDE / 2, t.cy * advance) << t.ax << "," << t.ay;

        // Positions and the text box turn with the text.
        POINTL flat[TXTBOX_COUNT], box[TXTBOX_COUNT];
        // Draw left the PS at the turned angle, so the upright one is set again before the
        // reference box is measured.
        const GRADIENTL upAngle{1, 0};
        GpiSetCharAngle(m_ps, &upAngle);
        GpiQueryTextBox(m_ps, 3, "Tg_", TXTBOX_COUNT, flat);
        const GRADIENTL angle{t.ax, t.ay};
        GpiSetCharAngle(m_ps, &angle);
        GpiQueryTextBox(m_ps, 3, "Tg_", TXTBOX_COUNT, box);
        for (int i = 0; i < TXTBOX_COUNT; ++i)
        {
            EXPECT_EQ(box[i].x, t.cx * flat[i].x + t.sx * flat[i].y) << i;
            EXPECT_EQ(box[i].y, t.cy * flat[i].x + t.sy * flat[i].y) << i;
        }
        // Three characters give four positions; the last is where the string ends.
        POINTL pos[4];
        const POINTL origin{10, 20};
        GpiQueryCharStringPosAt(m_ps, &origin, 0, 3, "Tg_", nullptr, pos);
        EXPECT_EQ(pos[3].x - 10, t.cx * advance);
        EXPECT_EQ(pos[3].y - 20, t.cy * advance);
    }
}

TEST_F(GpiTextAngle, OtherAnglesKeepTheGlyphsWhole)
{
    POINTL end{};
    const Pixels upright = Draw(1, 0, &end);
    const LONG advance = end.x - SIDE / 2;
    const Pixels turned = Draw(1000, 577, &end); // 30 degrees
    const double c = std::cos(std::atan2(577.0, 1000.0)), s = std::sin(std::atan2(577.0, 1000.0));
    // An advance of 40 should end at (35, 20), from 34.6 and 19.99.
    EXPECT_EQ(end.x - SIDE / 2, std::lround(advance * c));
    EXPECT_EQ(end.y - SIDE / 2, std::lround(advance * s));
    // About as many pixels, each near an upright one turned.
    EXPECT_GT(turned.size(), upright.size() * 8 / 10);
    // The quotients are whole numbers and the bounds strict: 150 upright pixels allow 121 to 179
    // turned ones.
    EXPECT_LT(turned.size(), upright.size() * 12 / 10);
    for (const auto& [x, y] : turned)
    {
        // Turns the pixel back by the same angle: (0, 10) comes from about (5, 9).
        const LONG ux = std::lround(x * c + y * s), uy = std::lround(-x * s + y * c);
        bool near = false;
        // Rounding on the way there and back can shift a pixel, so one step in each direction is
        // allowed.
        for (LONG dy = -1; dy <= 1 && !near; ++dy)
            for (LONG dx = -1; dx <= 1 && !near; ++dx)
                near = upright.count({ux + dx, uy + dy}) != 0;
        EXPECT_TRUE(near) << x << "," << y;
    }
    // A zero vector has no direction and must be refused.
    const GRADIENTL none{0, 0};
    EXPECT_FALSE(GpiSetCharAngle(m_ps, &none));
}
} // namespace
