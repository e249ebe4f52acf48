/*
 * Paints a pair of arrow buttons and runs the control made of them. A press marks one arrow as
 * pressed and captured: captured lasts until the release and says which arrow the action belongs
 * to, while pressed follows the pointer in and out of it. Steps come from the repeat timer through
 * Step and from the release, and both end in Up or Down, which call the handlers.
 */
#include "gui/controls/SpinButton.h"

#include "gui/app/KeyCode.h"
#include "gui/app/KeyEvent.h"
#include "gui/controls/LookDraw.h"

namespace
{
LONG RectWidth(const Rectangle& r)
{
    // Both edges belong to the rectangle, so 0..14 is 15 wide; an empty one is caught first, as
    // its edges give no usable width.
    return r.IsEmpty() ? 0 : r.Right() - r.Left() + 1;
}
LONG RectHeight(const Rectangle& r)
{
    return r.IsEmpty() ? 0 : r.Bottom() - r.Top() + 1;
}
} // namespace

void DrawSpinButtons(OutputDevice* device, const Rectangle& upper, const Rectangle& lower, bool upperPressed,
                     bool lowerPressed, bool upperEnabled, bool lowerEnabled, bool horizontal)
{
    USHORT style = BUTTON_DRAW_SQUARE | BUTTON_DRAW_VARIANT;
    USHORT symbolStyle = 0;
    // The device need not be a window; the cast then gives null and the plain look is used.
    const auto* window = dynamic_cast<const Window*>(device);
    if (window && window->IsLULook())
    {
        style |= BUTTON_DRAW_LULOOK;
        symbolStyle |= SYMBOL_DRAW_LOOK;
    }
    const SymbolType first = horizontal ? SYMBOL_ARROW_LEFT : SYMBOL_ARROW_UP;
    const SymbolType second = horizontal ? SYMBOL_ARROW_RIGHT : SYMBOL_ARROW_DOWN;
    if (upperPressed)
        style |= BUTTON_DRAW_PRESSED;
    Rectangle u = LuDrawButton(device, upper, style);
    if (lowerPressed)
        style |= BUTTON_DRAW_PRESSED;
    Rectangle l = LuDrawButton(device, lower, style);
    // Both symbols the same size: the wider (higher) area gives up its first column (row).
    const LONG uw = RectWidth(u), lw = RectWidth(l);
    // Evens out a difference of exactly one, such as 11 against 10, which an even control height
    // produces; larger differences stay.
    if (uw - lw == 1)
        ++u.Left();
    else if (lw - uw == 1)
        ++l.Left();
    const LONG uh = RectHeight(u), lh = RectHeight(l);
    if (uh - lh == 1)
        ++u.Top();
    else if (lh - uh == 1)
        ++l.Top();
    // Either state gives up one column and one row, at opposite edges, so the symbol keeps its
    // size and moves by a pixel when pressed.
    auto shift = [](Rectangle& r, bool pressed)
    {
        if (r.IsEmpty())
            return;
        if (pressed)
            --r.Right(), --r.Bottom();
        else
            ++r.Left(), ++r.Top();
    };
    shift(u, upperPressed);
    shift(l, lowerPressed);
    // Symbols need a Control to draw on; other devices get the button faces alone.
    if (auto* control = dynamic_cast<Control*>(device))
    {
        DrawButtonSymbol(control, u, first,
                         static_cast<USHORT>(symbolStyle | (upperEnabled ? 0 : SYMBOL_DRAW_DISABLED)));
        DrawButtonSymbol(control, l, second,
                         static_cast<USHORT>(symbolStyle | (lowerEnabled ? 0 : SYMBOL_DRAW_DISABLED)));
    }
}

LONG SpinRepeatTimer::Timeout()
{
    // The interval itself tells the stage, so no separate flag is needed.
    if (GetTimeout() == FIRST)
    {
        SetTimeout(NEXT);
        Start();
        return 0;
    }
    return m_stepHdl.Call(this);
}

void SpinRepeatTimer::Rewind()
{
    // Without this the next press would begin at the short interval and step after 60 ms.
    Stop();
    SetTimeout(FIRST);
}

SpinButton::SpinButton(Window* parent, WinBits winBits)
    : Control(WINDOW_SPINBUTTON, parent, winBits), m_repeat((winBits & 0x4000) != 0)
{
    m_timer.SetStepHdl(Link::Create<&SpinButton::Step>(this));
}

SpinButton::SpinButton(Window* parent, const ResId& id)
    : Control(parent, ControlResId(id, WINDOW_SPINBUTTON)), m_repeat((GetStyle() & 0x4000) != 0)
{
    m_timer.SetStepHdl(Link::Create<&SpinButton::Step>(this));
    // Sets the arrow rectangles at once, since painting and hit tests depend on them.
    Resize();
}

SpinButton::~SpinButton()
{
    m_timer.Stop();
}

LONG SpinButton::Up()
{
    return m_upHdl.IsSet() ? m_upHdl.Call(this) : 0;
}

LONG SpinButton::Down()
{
    return m_downHdl.IsSet() ? m_downHdl.Call(this) : 0;
}

LONG SpinButton::Step(void*)
{
    return m_upperCaptured ? Up() : Down();
}

void SpinButton::Changed(const Rectangle& rect)
{
    Invalidate(rect);
    Update();
}

void SpinButton::Resize()
{
    const Size size = GetOutputSizePixel();
    const LONG w = size.Width(), h = size.Height();
    // Both arrows contain row h / 2: at height 20 the upper has rows 0..10 and the lower 10..19,
    // at height 21 both have 11 rows. MouseButtonDown tests the upper first, so the shared row
    // counts as upper.
    m_upperRect = Rectangle(0, 0, w - 1, h / 2);
    m_lowerRect = Rectangle(0, h / 2, w - 1, h - 1);
    Invalidate();
}

void SpinButton::Paint(const Rectangle&)
{
    const bool enabled = IsEnabled() != 0;
    DrawSpinButtons(this, m_upperRect, m_lowerRect, m_upperPressed, m_lowerPressed, enabled, enabled, false);
}

void SpinButton::MouseButtonDown(const MouseEvent& event)
{
    const Point& pos = event.GetPosPixel();
    if (m_upperRect.IsInside(pos))
    {
        m_upperPressed = m_upperCaptured = true;
        Invalidate(m_upperRect);
    }
    else if (m_lowerRect.IsInside(pos))
    {
        m_lowerPressed = m_lowerCaptured = true;
        Invalidate(m_lowerRect);
    }
    // Nothing steps yet; the first step comes from the timer or from the release.
    if (m_upperPressed || m_lowerPressed)
    {
        Update();
        CaptureMouse();
        if (m_repeat)
            m_timer.Start();
    }
}

void SpinButton::MouseMove(const MouseEvent& event)
{
    if (!event.IsLeft() || !(m_upperCaptured || m_lowerCaptured))
        return;
    const Rectangle& rect = m_upperCaptured ? m_upperRect : m_lowerRect;
    bool& pressed = m_upperCaptured ? m_upperPressed : m_lowerPressed;
    const bool inside = rect.IsInside(event.GetPosPixel()) != 0;
    if (pressed && !inside)
    {
        pressed = false;
        // Stopped but not rewound: if the repeat had already reached the short interval, it goes
        // on with that when the pointer returns.
        m_timer.Stop();
        Changed(rect);
    }
    else if (!pressed && inside)
    {
        pressed = true;
        if (m_repeat)
            m_timer.Start();
        Changed(rect);
    }
}

void SpinButton::MouseButtonUp(const MouseEvent&)
{
    ReleaseMouse();
    // Steps once more if the pointer is still on the arrow: a button held for 350 ms steps at 340
    // ms and again here. Released outside, it does not step.
    if (m_upperPressed)
    {
        m_upperPressed = false;
        Changed(m_upperRect);
        Up();
    }
    else if (m_lowerPressed)
    {
        m_lowerPressed = false;
        Changed(m_lowerRect);
        Down();
    }
    m_upperCaptured = m_lowerCaptured = false;
    if (m_repeat)
        m_timer.Rewind();
}

void SpinButton::KeyInput(const KeyEvent& event)
{
    // The mask drops the higher bits of the code, so an arrow key steps whatever they hold.
    const USHORT key = event.GetKeyCode().GetFullCode() & 0x0FFF;
    if (key == KEY_UP)
        Up();
    else if (key == KEY_DOWN)
        Down();
    else
        Window::KeyInput(event);
}
