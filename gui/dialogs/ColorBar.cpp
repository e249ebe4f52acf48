/*
 * Draws a gradient in which one component runs over its range while the others stay as set, and
 * turns clicks into component values. Painting and clicking both rely on the helpers of
 * ColorConversion, which keep a margin at each end for the two extreme values. A click stores the
 * value and calls the handler but leaves m_color alone, so the gradient changes only when the
 * owner passes a new colour to SetColor.
 */
#include "gui/dialogs/ColorBar.h"

#include "gui/base/Brush.h"
#include "gui/base/Pen.h"
#include "gui/dialogs/ColorConversion.h"

// Grey (3) falls to the default and reads red, which stands for all three once WithColorComponent
// has made them equal.
USHORT ColorComponent(const Color& color, USHORT component)
{
    switch (component)
    {
    case 0:
        return color.GetRed();
    case 1:
        return color.GetGreen();
    case 2:
        return color.GetBlue();
    default:
        return color.GetRed();
    }
}

Color WithColorComponent(const Color& color, USHORT component, USHORT value)
{
    Color out(color.GetRed(), color.GetGreen(), color.GetBlue());
    if (component == 0 || component == COLORBAR_GREY)
        out.SetRed(value);
    if (component == 1 || component == COLORBAR_GREY)
        out.SetGreen(value);
    if (component == 2 || component == COLORBAR_GREY)
        out.SetBlue(value);
    return out;
}

ColorBar::ColorBar(Window* parent, USHORT component, USHORT steps)
    : Window(parent, WB_BORDER), m_component(component), m_steps(steps)
{
    // Without a pen the rectangles drawn in Paint carry no outline between the steps.
    SetPen(Pen(PEN_NULL));
    SetBackgroundBrush(Brush(BRUSH_NULL));
    m_width = GetOutputSizePixel().Width();
}

ColorBar::~ColorBar() = default;

void ColorBar::SetColor(const Color& color)
{
    m_color = Color(color.GetRed(), color.GetGreen(), color.GetBlue());
    m_value = ColorComponent(color, m_component);
    Invalidate();
}

void ColorBar::SetSteps(USHORT steps)
{
    m_steps = steps;
    Invalidate();
}

Color ColorBar::StepColor(LONG step) const
{
    return WithColorComponent(m_color, m_component, ColorBarStepValue(step, m_steps));
}

void ColorBar::Resize()
{
    m_width = GetOutputSizePixel().Width();
}

void ColorBar::Paint(const Rectangle&)
{
    const Size size = GetOutputSizePixel();
    const LONG n = m_steps;
    const LONG stepWidth = ColorBarStepWidth(n, size.Width());
    // Steps -1 and n are the margins, where ColorBarStepValue clamps to 0 and 65535; the right one
    // takes whatever width remains.
    for (LONG i = -1; i <= n; ++i)
    {
        LONG left = 0, width = COLORBAR_MARGIN;
        if (i == n)
        {
            left = ColorBarStepX(n, n, size.Width());
            width = size.Width() - left;
        }
        else if (i >= 0)
        {
            left = ColorBarStepX(i, n, size.Width());
            width = stepWidth;
        }
        SetFillInBrush(Brush(StepColor(i)));
        DrawRect(Rectangle(Point(left, 0), Size(width, size.Height())));
    }
}

void ColorBar::MouseButtonDown(const MouseEvent& event)
{
    m_width = GetOutputSizePixel().Width();
    m_value = ColorBarClickValue(event.GetPosPixel().X(), m_width);
    m_clickHdl.Call(this);
}

ColorPatch::~ColorPatch() = default;

void ColorPatch::MouseButtonDown(const MouseEvent&)
{
    m_clickHdl.Call(this);
}
