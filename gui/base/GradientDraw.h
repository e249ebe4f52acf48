// The three gradient algorithms as sequences of solid fills: linear bands (styles 0 and 1),
// radial or elliptical rings (2 and 3) and square or rectangular rings (4 and 5). The device's
// DrawGradient hands them a painter that sets its fill brush and draws polygons in pixels.
#pragma once

#include "gui/base/Color.h"
#include "gui/base/Gradient.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/Polygon.h"
#include "tools/containers/Rectangle.h"

class GradientPainter
{
public:
    virtual ~GradientPainter() = default;
    virtual void SetFillColor(const Color& color) = 0;
    virtual void FillPolygon(const Polygon& polygon) = 0;
    // Alternate filling: the area between the polygons.
    virtual void FillPolyPolygon(const PolyPolygon& polyPolygon) = 0;
};

// What the algorithms need to know of the device they paint on.
struct GradientTarget
{
    DeviceKind kind = OUTDEV_WINDOW;
    ULONG rasterOp = 0;
    BOOL metaFilePS = FALSE;
    Size outputSize;
};

// Steps for a size in pixels: the gradient's own count, else one from the size; at least 3.
USHORT GradientStepCount(LONG size, USHORT steps, BOOL printer);

// A colour's components times an intensity in percent, cut to 0 .. 0xFFFF.
void GradientIntensityColor(const Color& color, USHORT intensity, LONG rgb[3]);

// The rectangle is in pixels and not empty.
void PaintLinearGradient(const Rectangle& rect, const Gradient& gradient, const GradientTarget& target,
                         GradientPainter& painter);
void PaintRadialGradient(const Rectangle& rect, const Gradient& gradient, const GradientTarget& target,
                         GradientPainter& painter);
void PaintRectGradient(const Rectangle& rect, const Gradient& gradient, const GradientTarget& target,
                       GradientPainter& painter);
