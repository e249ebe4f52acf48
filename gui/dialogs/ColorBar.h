// The colour dialog's small windows: a gradient bar of one component (or grey) that picks a
// value by a click, and a patch that shows a colour and reports clicks.
#pragma once

#include "gui/app/Window.h"
#include "gui/base/Color.h"
#include "tools/containers/Link.h"

inline constexpr USHORT COLORBAR_GREY = 3;

class ColorBar : public Window
{
public:
    ColorBar(Window* parent, USHORT component, USHORT steps);
    ~ColorBar() override;

    // Upper bars follow the colour; the bar's value becomes the colour's component.
    void SetColor(const Color& color);
    const Color& GetColor() const { return m_color; }
    void SetSteps(USHORT steps);
    USHORT GetSteps() const { return m_steps; }
    USHORT GetValue() const { return m_value; }
    USHORT GetComponent() const { return m_component; }
    void SetClickHdl(const Link& link) { m_clickHdl = link; }
    // The colour of step i (-1 and n the margins).
    Color StepColor(LONG step) const;

    void MouseButtonDown(const MouseEvent& event) override;
    void Paint(const Rectangle& rect) override;
    void Resize() override;

private:
    USHORT m_component;
    USHORT m_steps;
    Color m_color = Color(0, 0, 0);
    USHORT m_value = 0;
    Link m_clickHdl;
    LONG m_width = 0;
};

class ColorPatch : public Window
{
public:
    explicit ColorPatch(Window* parent) : Window(parent, WB_BORDER) {}
    ~ColorPatch() override;

    void SetClickHdl(const Link& link) { m_clickHdl = link; }
    void MouseButtonDown(const MouseEvent& event) override;

private:
    Link m_clickHdl;
};

// The component c (0 red, 1 green, 2 blue, 3 all three) of a colour, and set.
USHORT ColorComponent(const Color& color, USHORT component);
Color WithColorComponent(const Color& color, USHORT component, USHORT value);
