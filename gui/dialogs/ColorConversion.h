// The colour dialog's integer arithmetic, free of windows: RGB <-> HSB with the dialog's own
// constants, the scaling between 16-bit values and the fields and scroll bars, the gradient
// bars' steps and clicks, and the wheel's cells, marker and picks.
#pragma once

#include "tools/Types.h"

struct HsbValue
{
    USHORT hue = 0; // 1/65536 of a turn towards RGB; from RGB 182 per degree
    USHORT saturation = 0;
    USHORT brightness = 0;
    bool operator==(const HsbValue&) const = default;
};

struct RgbValue
{
    USHORT red = 0;
    USHORT green = 0;
    USHORT blue = 0;
    bool operator==(const RgbValue&) const = default;
};

HsbValue RgbToHsb(const RgbValue& rgb);
RgbValue HsbToRgb(const HsbValue& hsb);

// A 16-bit value (65535 full scale) shown on a field or scroll bar of `scale` units, rounded.
LONG ColorValueToScale(USHORT value, LONG scale);
// Back from `scale` units, rounded; limited to 0..65535.
USHORT ColorScaleToValue(LONG units, LONG scale);

// The component value of step i (-1 the left margin, n the right margin) of an n-step bar.
USHORT ColorBarStepValue(LONG step, LONG steps);
// Left edge and width of step i (0..n-1) on a bar `width` pixels wide (margins of 24 included).
inline constexpr LONG COLORBAR_MARGIN = 24;
LONG ColorBarStepX(LONG step, LONG steps, LONG width);
LONG ColorBarStepWidth(LONG steps, LONG width);
// The value of a click at x on a bar `width` pixels wide.
USHORT ColorBarClickValue(LONG x, LONG width);

struct ColorPixel
{
    LONG x = 0;
    LONG y = 0;
    bool operator==(const ColorPixel&) const = default;
};

// A wheel cell's four corners in pixels from Q14 points relative to the centre: the larger
// edges grow by one pixel so that neighbouring cells leave no gaps.
void ColorWheelCell(const LONG (&q14)[4][2], LONG centreX, LONG centreY, ColorPixel (&out)[4]);
// The marker of (hue, saturation) on a wheel of that radius and centre (screen y down).
ColorPixel ColorWheelMarker(USHORT hue, USHORT saturation, LONG radius, LONG centreX, LONG centreY);
// The hue and saturation picked at pixel (x, y); saturation is distance x 65536 / radius, limited.
void ColorWheelPick(LONG x, LONG y, LONG radius, LONG centreX, LONG centreY, USHORT& hue, USHORT& saturation);
