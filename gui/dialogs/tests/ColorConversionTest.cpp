/*
 * Checks the integer colour arithmetic behind the colour dialog against fixed tables and against a
 * floating-point model of the same formulas. The tables pin named colours, rounding and limits;
 * the lattice test then compares both conversion directions with the model over 4096 triples, and
 * the round trip bounds what is lost between them. The other tests cover scaling for fields and
 * scroll bars, the steps and clicks of a gradient bar, and the geometry of the wheel.
 */
#include "gui/dialogs/ColorConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// A double-precision model of the integer formulas: every division truncated, as stated.
double Div(double a, double b)
{
    // Floor equals truncation here because the callers pass no negative operand. The products stay
    // below 2^32, which a double holds exactly, so no integer width or sign affects the model.
    return std::floor(a / b);
}

HsbValue ModelRgbToHsb(double r, double g, double b)
{
    const double v = std::max({r, g, b}), m = std::min({r, g, b});
    // Black has v = 0, so the guard avoids 0/0. For a non-grey colour v - m is at least 1 and v at
    // most 65535, so s is at least 1 and n can divide by it.
    const double s = v > 0 ? Div((v - m) * 65535, v) : 0;
    // Stretches a channel so that the smallest becomes 0 and the largest exactly 65535: for the
    // largest the inner division gives s itself, and s * 65535 / s has no remainder. The equality
    // tests below rely on this.
    auto n = [&](double x) { return s > 0 ? Div(Div((x - m) * 65535, v) * 65535, s) : 0; };
    const double nr = n(r), ng = n(g), nb = n(b);
    double h = 0;
    // Red is tested first, so ties with red are settled here: yellow gives 65535 / 6 = 10922 and
    // magenta 65520 - 10922 = 54598. A grey has three zeros, matches no branch and keeps hue 0.
    if (nr == 65535)
        h = nb == 0 ? Div(ng, 6) : 65520 - Div(nb, 6);
    else if (ng == 65535)
        h = nb == 0 ? 21840 - Div(nr, 6) : 21840 + Div(nb, 6);
    else if (nb == 65535)
        h = nr == 0 ? 43680 - Div(ng, 6) : 43680 + Div(nr, 6);
    return {static_cast<USHORT>(h), static_cast<USHORT>(s), static_cast<USHORT>(v)};
}

RgbValue ModelHsbToRgb(double h, double s, double v)
{
    const double F = 65500, h6 = 6 * h;
    // Wraps into 0..65535 as unsigned 16-bit arithmetic does, negative values included: hue 10923
    // has h6 = 65538, and mod(-65538) is 65534.
    auto mod = [](double a) { return a - 65536 * std::floor(a / 65536); };
    double x[3];
    if (h6 < 65536)
        x[0] = F, x[1] = h6, x[2] = 0;
    else if (3 * h < 65536)
        x[0] = mod(-h6), x[1] = F, x[2] = 0;
    else if (2 * h < 65536)
        x[0] = 0, x[1] = F, x[2] = mod(h6);
    else if (Div(h6, 4) < 65536)
        x[0] = 0, x[1] = mod(65535 - h6), x[2] = F;
    else if (Div(h6, 5) < 65536)
        x[0] = mod(h6), x[1] = 0, x[2] = F;
    else
        x[0] = F, x[1] = 0, x[2] = mod(-h6);
    // Saturation mixes the channel towards 65536, then brightness scales it. At s = 0 the channel
    // drops out and the result is exactly v. With s and v at 65535 the peak 65500 becomes 65499 +
    // 1 = 65500 and then 65499, so pure red does not reach 65535.
    for (double& c : x)
        c = Div((Div(c * s, 65536) + 65536 - s) * v, 65536);
    return {static_cast<USHORT>(x[0]), static_cast<USHORT>(x[1]), static_cast<USHORT>(x[2])};
}

// 16 levels per channel: 0, 4369, ..., 65535.
USHORT Level(int i)
{
    return static_cast<USHORT>(i * 4369);
}
} // namespace

TEST(ColorConversionTest, RgbToHsbNamedColours)
{
    const struct
    {
        RgbValue rgb;
        HsbValue hsb;
    } cases[] = {
        {{65535, 0, 0}, {0, 65535, 65535}},
        {{0, 65535, 0}, {21840, 65535, 65535}}, // 120 degrees at 182 a degree
        {{0, 0, 65535}, {43680, 65535, 65535}},
        {{65535, 65535, 0}, {10922, 65535, 65535}},
        {{65535, 0, 65535}, {54598, 65535, 65535}},
        {{0, 0, 0}, {0, 0, 0}},
        {{30000, 30000, 30000}, {0, 0, 30000}}, // any grey: hue and saturation 0
        {{65535, 65535, 65535}, {0, 0, 65535}},
        {{65535, 32768, 32768}, {0, 32767, 65535}},
    };
    for (const auto& c : cases)
    {
        const HsbValue got = RgbToHsb(c.rgb);
        EXPECT_EQ(got, c.hsb) << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue << " -> " << got.hue
                              << "," << got.saturation << "," << got.brightness;
    }
}

TEST(ColorConversionTest, HsbToRgbUsesTheReducedFullValue)
{
    // The last row traced: h6 = 393210 reaches the final branch, where blue is -393210 wrapped to
    // 6. Saturation leaves it at 5 + 1 = 6 and half brightness makes it 3.
    const struct
    {
        HsbValue hsb;
        RgbValue rgb;
    } cases[] = {
        {{0, 65535, 65535}, {65499, 0, 0}}, // not 65535
        {{0, 0, 65535}, {65535, 65535, 65535}},
        {{0, 65535, 0}, {0, 0, 0}},
        {{21845, 65535, 65535}, {1, 65499, 0}}, // 120 degrees: red has not quite fallen to 0
        {{43690, 65535, 65535}, {0, 2, 65499}},
        {{10923, 65535, 65535}, {65533, 65499, 0}}, // just past 60 degrees: red starts to fall
        {{10922, 65535, 65535}, {65499, 65531, 0}},
        {{32768, 65535, 65535}, {0, 65534, 65499}}, // 2h = 65536 falls to the fourth row
        {{65535, 65535, 32768}, {32750, 0, 3}},     // half brightness, just short of a full turn
    };
    for (const auto& c : cases)
    {
        const RgbValue got = HsbToRgb(c.hsb);
        EXPECT_EQ(got, c.rgb) << c.hsb.hue << " -> " << got.red << "," << got.green << "," << got.blue;
        EXPECT_EQ(got, ModelHsbToRgb(c.hsb.hue, c.hsb.saturation, c.hsb.brightness)) << c.hsb.hue;
    }
}

TEST(ColorConversionTest, LatticeMatchesTheDoubleModel)
{
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            for (int k = 0; k < 16; ++k)
            {
                const RgbValue rgb{Level(i), Level(j), Level(k)};
                ASSERT_EQ(RgbToHsb(rgb), ModelRgbToHsb(rgb.red, rgb.green, rgb.blue)) << i << j << k;
                const HsbValue hsb{Level(i), Level(j), Level(k)};
                ASSERT_EQ(HsbToRgb(hsb), ModelHsbToRgb(hsb.hue, hsb.saturation, hsb.brightness))
                    << i << j << k;
            }
}

TEST(ColorConversionTest, RoundTripIsCloseButNotExact)
{
    // The page therefore keeps the HSB the user set instead of deriving it from the colour.
    const RgbValue start{65535, 0, 0};
    const RgbValue back = HsbToRgb(RgbToHsb(start));
    EXPECT_NE(back, start);
    int worst = 0;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            for (int k = 0; k < 16; ++k)
            {
                const RgbValue rgb{Level(i), Level(j), Level(k)};
                const RgbValue again = HsbToRgb(RgbToHsb(rgb));
                worst = std::max({worst, std::abs(again.red - rgb.red), std::abs(again.green - rgb.green),
                                  std::abs(again.blue - rgb.blue)});
            }
    EXPECT_LT(worst, 200);
}

TEST(ColorConversionTest, FieldsAndScrollBarsScale)
{
    // 500 * 65535 / 1000 is 32767.5 and rounds up to 32768. Units below 0 or above the scale are
    // limited to the ends.
    const struct
    {
        LONG units, scale;
        USHORT value;
    } toValue[] = {
        {500, 1000, 32768}, // a red field of 50.0
        {1000, 1000, 65535},   {0, 1000, 0},         {3600, 3600, 65535}, {0, 3600, 0},
        {10000, 10000, 65535}, {5000, 10000, 32768}, {-5, 1000, 0},       {1200, 1000, 65535},
    };
    for (const auto& c : toValue)
        EXPECT_EQ(ColorScaleToValue(c.units, c.scale), c.value) << c.units << "/" << c.scale;
    const struct
    {
        USHORT value;
        LONG scale, units;
    } toScale[] = {
        {32768, 1000, 500}, {65535, 1000, 1000}, {0, 10000, 0}, {65535, 3600, 3600}, {21840, 3600, 1200},
    };
    for (const auto& c : toScale)
        EXPECT_EQ(ColorValueToScale(c.value, c.scale), c.units) << c.value << "/" << c.scale;
}

TEST(ColorConversionTest, BarStepsAndClicks)
{
    EXPECT_EQ(ColorBarStepValue(-1, 16), 0);
    EXPECT_EQ(ColorBarStepValue(16, 16), 65535);
    // A step takes the value at its middle: step 0 of 16 gives 32775 / 16 = 2048, about half of
    // 65535 / 16.
    EXPECT_EQ(ColorBarStepValue(0, 16), (8 + 32767) / 16);
    EXPECT_EQ(ColorBarStepValue(8, 16), (8 * 65535 + 8 + 32767) / 16);
    EXPECT_EQ(ColorBarStepValue(64, 64), 65535);
    // 16 steps over a 304-pixel gradient of a 352-pixel bar.
    EXPECT_EQ(ColorBarStepWidth(16, 352), 19);
    EXPECT_EQ(ColorBarStepX(0, 16, 352), 24);
    EXPECT_EQ(ColorBarStepX(15, 16, 352), 24 + 15 * 304 / 16);
    // The gradient runs from x = 24 to 328, and clicks in the margins take its nearer end. The
    // middle, 152 * 65535 / 304 = 32767.5, is truncated. A 40-pixel bar is narrower than its two
    // margins and must still give a value.
    const struct
    {
        LONG x, width;
        USHORT value;
    } clicks[] = {
        {24, 352, 0}, {328, 352, 65535}, {0, 352, 0}, {351, 352, 65535}, {176, 352, 32767}, {30, 40, 65535},
    };
    for (const auto& c : clicks)
        EXPECT_EQ(ColorBarClickValue(c.x, c.width), c.value) << c.x << " of " << c.width;
}

TEST(ColorConversionTest, WheelCellsGrowTheirLargerEdges)
{
    // In the last row corner 1 has x = 8192, half a pixel, which rounds to 101 and then grows to
    // 102 as the larger of its pair. Its y of -8193 lies just beyond -0.5 and rounds to 49.
    const struct
    {
        LONG q14[4][2];
        ColorPixel px[4];
    } cases[] = {
        // Corners 1, 2 differ in x and 1, 4 in y: the larger x of (1,4), (2,3) and larger y of
        // (1,3), (2,4) each grow by one.
        {{{0, 0}, {10 << 14, 0}, {10 << 14, 5 << 14}, {0, 5 << 14}},
         {{101, 50}, {111, 50}, {110, 56}, {100, 56}}},
        // A tie grows the pair's first corner.
        {{{0, 0}, {0, 3 << 14}, {0, 3 << 14}, {0, 0}}, {{100, 50}, {100, 53}, {100, 53}, {100, 50}}},
        {{{0, 0}, {4 << 14, 0}, {4 << 14, 0}, {0, 0}}, {{101, 50}, {105, 50}, {104, 50}, {100, 50}}},
        // Rounding of Q14 to pixels: 0.5 rounds up.
        {{{8192, -8193}, {8191, 0}, {0, 0}, {0, 0}}, {{102, 49}, {101, 51}, {100, 51}, {100, 50}}},
    };
    for (const auto& c : cases)
    {
        ColorPixel out[4];
        ColorWheelCell(c.q14, 100, 50, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.px[i]) << "corner " << i << ": " << out[i].x << "," << out[i].y;
    }
}

TEST(ColorConversionTest, WheelPicksAndMarkers)
{
    const LONG r = 50, cx = 60, cy = 55;
    const struct
    {
        LONG x, y;
        USHORT hue, saturation;
    } picks[] = {
        {60, 55, 0, 0},         // the centre
        {110, 55, 0, 65535},    // the rim to the right
        {60, 5, 16384, 65535},  // up is a quarter turn
        {35, 55, 32768, 32768}, // half way to the left
        {200, 55, 0, 65535},    // outside the disc: limited
        {60, 205, 49152, 65535},
    };
    for (const auto& c : picks)
    {
        // Saturation starts at 1 so that the 0 expected at the centre shows that the call wrote
        // it.
        USHORT hue = 1, sat = 1;
        ColorWheelPick(c.x, c.y, r, cx, cy, hue, sat);
        EXPECT_NEAR(hue, c.hue, 2) << c.x << "," << c.y;
        EXPECT_EQ(sat, c.saturation) << c.x << "," << c.y;
    }
    // The marker inverts the pick and gives the same points back: saturation 32768 is 25 of the 50
    // pixels to the left.
    EXPECT_EQ(ColorWheelMarker(0, 0, r, cx, cy), (ColorPixel{60, 55}));
    EXPECT_EQ(ColorWheelMarker(0, 65535, r, cx, cy), (ColorPixel{110, 55}));
    EXPECT_EQ(ColorWheelMarker(16384, 65535, r, cx, cy), (ColorPixel{60, 5}));
    EXPECT_EQ(ColorWheelMarker(32768, 32768, r, cx, cy), (ColorPixel{35, 55}));
}
