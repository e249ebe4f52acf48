// The integer conversion factors of a map mode, and what they are computed from: the device's
// resolution and the font-unit metrics.
#pragma once

#include "gui/base/MapMode.h"
#include "tools/Types.h"

#include <cstdint>

// Pixels per inch of a device, and its font resolution.
struct DeviceResolution
{
    LONG x = 96;
    LONG y = 96;
    LONG fontX = 96;
    LONG fontY = 96;
};

// pixel = (logical + origin) x pixels per inch x numerator / denominator, per axis. Below the
// logic threshold (the absolute value of logical + origin) the 32-bit path is exact, likewise the
// pixel threshold for pixels converted back.
struct MapRes
{
    LONG originX = 0;
    LONG originY = 0;
    LONG numX = 1;
    LONG numY = 1;
    LONG denomX = 1;
    LONG denomY = 1;
    LONG logicThresholdX = 0;
    LONG logicThresholdY = 0;
    LONG pixelThresholdX = 0;
    LONG pixelThresholdY = 0;
};

namespace gfx
{
// The process-wide figures the mapping reads: the font units and the cache of the resource
// units. They belong to the library's global record; the application sets the application-font
// figures, the system layer the screen resolution.
struct MapGlobals
{
    LONG appFontWidth = 0;
    LONG appFontHeight = 0;
    LONG sysFontWidth = 0;
    LONG sysFontHeight = 0;
    MapRes resCache;
    MapUnit resCacheUnit = MAP_PIXEL;
    DeviceResolution screen;
    // The range check of polygon conversions: while positive, a converted coordinate outside
    // -limit - 1 .. limit sets it to -1.
    LONG polygonLimit = 0;
};
MapGlobals& GetMapGlobals();

// Measures the system font's character cell ("x" in the desktop's font) into the system-font
// figures.
void MeasureSystemFontUnits();

// Inches per unit as A / B for units 0-10 (a pixel counts as 1/1 here).
LONG UnitInchNumerator(MapUnit unit);
LONG UnitInchDenominator(MapUnit unit);

// t / d rounded: exact halves toward positive infinity.
LONG RoundedDivide(std::int64_t t, std::int64_t d);
} // namespace gfx
