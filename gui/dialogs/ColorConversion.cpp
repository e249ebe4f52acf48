/*
 * Converts colours between RGB and HSB and maps 16-bit values to dialog units, bar pixels and
 * wheel positions, in integers alone. The functions share no state, and the bar functions agree on
 * one layout: a margin at each end and the gradient between them. Each direction rounds or
 * truncates by itself, so a round trip need not give back the same value.
 */
#include "gui/dialogs/ColorConversion.h"

#include "gui/base/FixMath.h"

#include <algorithm>

HsbValue RgbToHsb(const RgbValue& rgb)
{
    const ULONG r = rgb.red, g = rgb.green, b = rgb.blue;
    const ULONG v = std::max({r, g, b});
    const ULONG m = std::min({r, g, b});
    HsbValue out;
    out.brightness = static_cast<USHORT>(v);
    // The product is at most 65535 * 65535, which still fits in 32 unsigned bits. Black has v = 0
    // and skips the division.
    const ULONG s = v ? (v - m) * 65535u / v : 0;
    out.saturation = static_cast<USHORT>(s);
    // Each component stretched so that the largest is exactly 65535 and the smallest 0.
    auto norm = [&](ULONG x) -> ULONG { return s ? ((x - m) * 65535u / v) * 65535u / s : 0; };
    const ULONG nr = norm(r), ng = norm(g), nb = norm(b);
    // The primaries lie 21840 = 120 * 182 apart, and the middle component shifts the hue by up to
    // 65535 / 6 = 10922. Orange (65535, 32768, 0) gives 32768 / 6 = 5461; greys match no branch
    // and keep hue 0.
    ULONG hue = 0;
    if (nr == 65535)
        hue = nb == 0 ? ng / 6 : 65520 - nb / 6;
    else if (ng == 65535)
        hue = nb == 0 ? 21840 - nr / 6 : 21840 + nb / 6;
    else if (nb == 65535)
        hue = nr == 0 ? 43680 - ng / 6 : 43680 + nr / 6;
    out.hue = static_cast<USHORT>(hue);
    return out;
}

RgbValue HsbToRgb(const HsbValue& hsb)
{
    // The pure value is 65500, not 65535: the wheel's full colours stay just under white.
    constexpr ULONG F = 65500;
    const ULONG h6 = 6u * hsb.hue;
    const ULONG up = h6 & 0xFFFF;
    // At hue 32768 up is 0 and down wraps to 0, so the sector starting there uses 65535 - up to
    // get full green.
    const ULONG down = (0x10000u - up) & 0xFFFF;
    ULONG x[3];
    if (h6 < 65536)
        x[0] = F, x[1] = h6, x[2] = 0;
    else if (3u * hsb.hue < 65536)
        x[0] = down, x[1] = F, x[2] = 0;
    else if (2u * hsb.hue < 65536)
        x[0] = 0, x[1] = F, x[2] = up;
    else if (h6 / 4 < 65536)
        x[0] = 0, x[1] = (65535u - up) & 0xFFFF, x[2] = F;
    else if (h6 / 5 < 65536)
        x[0] = up, x[1] = 0, x[2] = F;
    else
        x[0] = F, x[1] = 0, x[2] = down;
    const ULONG s = hsb.saturation, v = hsb.brightness;
    // Saturation blends each component towards white, then brightness scales it. With s = 0 the
    // factor is exactly 65536 and the result is v itself; hue 0 at full s and v gives red 65499.
    for (ULONG& c : x)
        c = (((c * s) >> 16) + 65536u - s) * v >> 16;
    return {static_cast<USHORT>(x[0]), static_cast<USHORT>(x[1]), static_cast<USHORT>(x[2])};
}

LONG ColorValueToScale(USHORT value, LONG scale)
{
    return static_cast<LONG>((static_cast<ULONG>(value) * static_cast<ULONG>(scale) + 32767u) / 65535u);
}

USHORT ColorScaleToValue(LONG units, LONG scale)
{
    if (scale <= 0 || units <= 0)
        return 0;
    if (units >= scale)
        return 65535;
    return static_cast<USHORT>((static_cast<ULONG>(units) * 65535u + static_cast<ULONG>(scale) / 2) /
                               static_cast<ULONG>(scale));
}

USHORT ColorBarStepValue(LONG step, LONG steps)
{
    if (steps <= 0)
        return 0;
    // Takes the middle of the step: with 16 steps, step 0 gives 32775 / 16 = 2048. Step -1 comes
    // out negative and step 16 at 67583, hence the clamp.
    const LONG value = (step * 65535 + steps / 2 + 32767) / steps;
    return static_cast<USHORT>(std::clamp<LONG>(value, 0, 65535));
}

LONG ColorBarStepWidth(LONG steps, LONG width)
{
    const LONG gradient = width - 2 * COLORBAR_MARGIN;
    return steps > 0 && gradient > 0 ? gradient / steps : 0;
}

LONG ColorBarStepX(LONG step, LONG steps, LONG width)
{
    const LONG gradient = width - 2 * COLORBAR_MARGIN;
    // Multiplying before dividing keeps rounding from adding up: at width 148 with 16 steps, step
    // 16 lands on 24 + 100 = 124, where summed widths of 6 would end at 120.
    return COLORBAR_MARGIN + (steps > 0 && gradient > 0 ? step * gradient / steps : 0);
}

USHORT ColorBarClickValue(LONG x, LONG width)
{
    const LONG gradient = width - 2 * COLORBAR_MARGIN;
    if (gradient <= 0)
        return x < COLORBAR_MARGIN ? 0 : 65535;
    const LONG value = (std::clamp<LONG>(x - COLORBAR_MARGIN, 0, gradient)) * 65535 / gradient;
    return static_cast<USHORT>(std::clamp<LONG>(value, 0, 65535));
}

void ColorWheelCell(const LONG (&q14)[4][2], LONG centreX, LONG centreY, ColorPixel (&out)[4])
{
    for (int i = 0; i < 4; ++i)
    {
        // Adding half of 1 << 14 rounds to the nearest pixel, halves upwards: 1.5 becomes 2 and
        // -1.5 becomes -1.
        out[i].x = ((q14[i][0] + 8192) >> 14) + centreX;
        out[i].y = ((q14[i][1] + 8192) >> 14) + centreY;
    }
    auto growX = [&](int a, int b)
    {
        if (out[a].x >= out[b].x)
            ++out[a].x;
        else
            ++out[b].x;
    };
    auto growY = [&](int a, int b)
    {
        if (out[a].y >= out[b].y)
            ++out[a].y;
        else
            ++out[b].y;
    };
    if (out[0].x != out[1].x)
    {
        growX(0, 3);
        growX(1, 2);
    }
    if (out[0].y != out[3].y)
    {
        growY(0, 2);
        growY(1, 3);
    }
}

ColorPixel ColorWheelMarker(USHORT hue, USHORT saturation, LONG radius, LONG centreX, LONG centreY)
{
    const LONG length = (radius * saturation + 32768) / 65536;
    SHORT dx = 0, dy = 0;
    FixPolarToCartesian(length << 14, hue, dx, dy);
    return {centreX + dx, centreY - dy};
}

void ColorWheelPick(LONG x, LONG y, LONG radius, LONG centreX, LONG centreY, USHORT& hue, USHORT& saturation)
{
    LONG length = 0;
    USHORT angle = 0;
    FixCartesianToPolar(static_cast<SHORT>(x - centreX), static_cast<SHORT>(centreY - y), length, angle);
    hue = angle;
    // The length is in Q14, so times 4 makes it 16-bit: 50 pixels at radius 100 give 819200 * 4 /
    // 100 = 32768. The rim itself gives 65536, which would wrap to 0 without the clamp below.
    const LONG s = radius > 0 ? length * 4 / radius : 65535;
    saturation = static_cast<USHORT>(std::clamp<LONG>(s, 0, 65535));
}
