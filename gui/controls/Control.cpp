/*
 * Gives controls their common construction, passes focus changes to the handlers before the
 * window's own handling, and keeps one focus rectangle per control. Inverting the same rectangle
 * twice removes it, so m_focusRect and m_focusShown must match what is on screen. ShowFocus and
 * HideFocus therefore draw and erase through InvertFocusRect.
 */
#include "gui/controls/Control.h"

#include "gui/app/WindowImpl.h"
#include "gui/base/System.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinWindows.h"

const ResId& ControlResId(const ResId& id, SHORT type)
{
    return WithClassType(id, static_cast<USHORT>(type));
}

Control::Control(Window* parent, WinBits winBits) : Window(WINDOW_CONTROL, parent, winBits) {}

Control::Control(Window* parent, const ResId& id) : Window(parent, ControlResId(id, WINDOW_CONTROL))
{
    ImplShowFromRes();
}

Control::Control(SHORT type, Window* parent, WinBits winBits) : Window(type, parent, winBits) {}

Control::~Control() = default;

void Control::ImplShowFromRes()
{
    // An image button shows itself once it has read its own fields.
    if (GetType() != WINDOW_IMAGEBUTTON && Impl().WasResRead() && !(GetStyle() & WB_HIDE))
        Show();
}

void Control::GetFocus()
{
    m_getFocusHdl.Call(this);
    Window::GetFocus();
}

void Control::LoseFocus()
{
    m_loseFocusHdl.Call(this);
    Window::LoseFocus();
}

void Control::InvertFocusRect(HPS ps)
{
    if (!m_focusShown || !ps)
        return;
    const Rectangle px = LogicToPixel(m_focusRect);
    // Presentation Manager counts rows from the bottom, so they are flipped: with a height of 100,
    // row 10 becomes 89.
    const LONG h = GetOutputSizePixel().Height();
    DrawInvertBox(ps, POINTL{px.Left(), h - px.Top() - 1}, POINTL{px.Right(), h - px.Bottom() - 1});
}

void Control::ShowFocus(const Rectangle& rect)
{
    if (Impl().GetState() & WINSTATE_INPAINT)
    {
        m_focusRect = rect;
        m_focusShown = 1;
        return;
    }
    if (m_focusShown && m_focusRect == rect)
        return;
    const HPS ps = WinGetPS(Impl().GetClientHandle());
    // The old rectangle must be inverted away before m_focusRect is overwritten.
    if (m_focusShown)
        InvertFocusRect(ps);
    m_focusRect = rect;
    m_focusShown = 1;
    InvertFocusRect(ps);
    if (ps)
        WinReleasePS(ps);
}

void Control::HideFocus()
{
    if (!m_focusShown)
        return;
    if (!(Impl().GetState() & WINSTATE_INPAINT))
    {
        const HPS ps = WinGetPS(Impl().GetClientHandle());
        InvertFocusRect(ps);
        if (ps)
            WinReleasePS(ps);
    }
    // Cleared last, because InvertFocusRect draws nothing once the flag is 0.
    m_focusShown = 0;
}
