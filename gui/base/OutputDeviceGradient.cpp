// OutputDevice::DrawGradient: the gradient is recorded as one action and drawn as solid polygons
// through the device's own polygon operations.
#include "gui/base/OutputDevice.h"

#include "gui/base/GDIAction.h"
#include "gui/base/GradientDraw.h"

namespace
{
// Paints through the device: each step sets a solid fill brush and fills polygons in pixels.
class DevicePainter : public GradientPainter
{
public:
    explicit DevicePainter(OutputDevice& device) : m_device(device) {}
    void SetFillColor(const Color& color) override
    {
        m_brush.SetColor(color);
        m_device.SetFillInBrush(m_brush);
    }
    void FillPolygon(const Polygon& polygon) override { m_device.DrawPolygon(polygon); }
    void FillPolyPolygon(const PolyPolygon& polyPolygon) override { m_device.DrawPolyPolygon(polyPolygon); }

private:
    OutputDevice& m_device;
    Brush m_brush = Brush(Color(), BRUSH_SOLID);
};
} // namespace

void OutputDevice::DrawGradient(const Rectangle& rect, const Gradient& gradient)
{
    if (ImplRecord<GDIGradientAct>(rect, gradient))
        return;
    // The polygons and attribute changes below are the drawing, not part of the recording.
    GDIMetaFile* recording = m_metaFile;
    m_metaFile = nullptr;
    const BOOL hadClip = m_clip;
    Region savedClip;
    if (!m_metaFilePS)
    {
        if (hadClip)
            savedClip = GetClipRegion();
        IntersectClipRegion(rect);
    }
    const Rectangle pixels = m_mapping ? LogicToPixel(rect) : rect;
    if (!pixels.IsEmpty())
    {
        const Pen savedPen = m_pen;
        const Brush savedBrush = m_fillBrush;
        SetPen(Pen(PEN_NULL));
        const BOOL mapping = m_mapping;
        m_mapping = FALSE;
        const GradientTarget target{m_outDevType, m_rasterOp, m_metaFilePS, GetOutputSizePixel()};
        DevicePainter painter(*this);
        switch (gradient.GetStyle())
        {
        case GRADIENT_LINEAR:
        case GRADIENT_AXIAL:
            PaintLinearGradient(pixels, gradient, target, painter);
            break;
        case GRADIENT_RADIAL:
        case GRADIENT_ELLIPTICAL:
            PaintRadialGradient(pixels, gradient, target, painter);
            break;
        case GRADIENT_SQUARE:
        case GRADIENT_RECT:
            PaintRectGradient(pixels, gradient, target, painter);
            break;
        default:
            break;
        }
        m_mapping = mapping;
        SetFillInBrush(savedBrush);
        SetPen(savedPen);
    }
    if (!m_metaFilePS)
    {
        if (hadClip)
            SetClipRegion(savedClip);
        else
            SetClipRegion();
    }
    m_metaFile = recording;
}
