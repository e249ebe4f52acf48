/*
 * An entry field with arrows made of two windows: the outer one owns the arrows, timer and
 * handlers, and an inner SpinField without arrows holds the text area. The inner one points back
 * through m_spinOwner and passes keys, modifications and focus changes to the outer, so users of
 * the control deal with a single window. The flags track the arrow being held and which window is
 * handing on the focus.
 */
#include "gui/controls/SpinField.h"

#include "gui/app/KeyCode.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/WindowImpl.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinWindows.h"

namespace
{
constexpr LONG kArrowWidth = 15;
}

Window* CreateSpinFieldInner(Window* outer, WinBits winBits)
{
    // WB_SPIN is what makes a field an outer one, so it must be off here or the inner field would
    // be set up with arrows of its own.
    auto* inner = new SpinField(outer, static_cast<WinBits>(winBits & ~WB_SPIN));
    inner->Show();
    return inner;
}

SpinField::SpinField(SHORT type, Window* parent, WinBits winBits) : Edit(type, parent, winBits)
{
    if (winBits & WB_SPIN)
    {
        SetFlag(FLAG_REPEAT, (winBits & 0x4000) != 0);
        ImplInitOuter();
    }
}

SpinField::SpinField(Window* parent, const ResId& id) : Edit(parent, ControlResId(id, WINDOW_SPINFIELD))
{
    if (GetStyle() & WB_SPIN)
    {
        SetFlag(FLAG_REPEAT, (GetStyle() & 0x4000) != 0);
        ImplInitOuter();
    }
    Resize();
}

void SpinField::ImplInitOuter()
{
    // Without an inner field FLAG_ARROWS stays off and the window acts as a plain edit; code that
    // relies on the arrows also uses the inner field.
    if (!GetInnerField())
        return;
    SetFlag(FLAG_ARROWS, true);
    m_timer.SetStepHdl(Link::Create<&SpinField::Step>(this));
    GetInnerField()->m_spinOwner = this;
}

SpinField::~SpinField()
{
    // The timer's handler points to this object, so it stops first. The outer window owns the
    // inner one and deletes it.
    m_timer.Stop();
    if (HasArrows())
        delete GetInnerField();
}

SpinField* SpinField::GetInnerField() const
{
    return static_cast<SpinField*>(Impl().GetInnerChild());
}

LONG SpinField::Up()
{
    return m_upHdl.IsSet() ? m_upHdl.Call(this) : 0;
}

LONG SpinField::Down()
{
    return m_downHdl.IsSet() ? m_downHdl.Call(this) : 0;
}

LONG SpinField::First()
{
    return m_firstHdl.IsSet() ? m_firstHdl.Call(this) : 0;
}

LONG SpinField::Last()
{
    return m_lastHdl.IsSet() ? m_lastHdl.Call(this) : 0;
}

LONG SpinField::Step(void*)
{
    return Flag(FLAG_UPPERCAPTURED) ? Up() : Down();
}

void SpinField::ArrowChanged(const Rectangle& rect)
{
    Invalidate(rect);
    Update();
}

void SpinField::Resize()
{
    if (!HasArrows())
        return;
    const Size size = GetOutputSizePixel();
    const LONG w = size.Width(), h = size.Height();
    // At width 100 the arrows take columns 85..99 and the inner field the 85 before them. Height
    // 20 splits into rows 0..9 and 10..19; at height 21 both arrows share row 10, so they stay
    // equally high.
    m_upperRect = Rectangle(w - kArrowWidth, 0, w - 1, (h & 1) ? h / 2 : h / 2 - 1);
    m_lowerRect = Rectangle(w - kArrowWidth, h / 2, w - 1, h - 1);
    WinSetWindowPos(GetInnerField()->Impl().GetFrameHandle(), 0, 0, 0, w - kArrowWidth, h,
                    SWP_MOVE | SWP_SIZE);
    Invalidate();
}

void SpinField::Paint(const Rectangle& rect)
{
    if (HasArrows())
    {
        const bool enabled = IsEnabled() != 0;
        DrawSpinButtons(this, m_upperRect, m_lowerRect, Flag(FLAG_UPPERPRESSED), Flag(FLAG_LOWERPRESSED),
                        enabled, enabled, false);
    }
    Window::Paint(rect);
}

void SpinField::MouseButtonDown(const MouseEvent& event)
{
    if (!HasFocus())
        GrabFocus();
    const Point& pos = event.GetPosPixel();
    // A read-only field ignores its arrows, and the click goes on to Window.
    if (HasArrows() && !IsReadOnly())
    {
        const bool upper = m_upperRect.IsInside(pos) != 0;
        const bool lower = !upper && m_lowerRect.IsInside(pos);
        if (upper || lower)
        {
            SetFlag(upper ? FLAG_UPPERPRESSED : FLAG_LOWERPRESSED, true);
            SetFlag(upper ? FLAG_UPPERCAPTURED : FLAG_LOWERCAPTURED, true);
            Invalidate(upper ? m_upperRect : m_lowerRect);
            Update();
            CaptureMouse();
            if (Flag(FLAG_REPEAT))
                m_timer.Start();
            return;
        }
    }
    Window::MouseButtonDown(event);
}

void SpinField::MouseMove(const MouseEvent& event)
{
    if (event.IsLeft() && (Flag(FLAG_UPPERCAPTURED) || Flag(FLAG_LOWERCAPTURED)))
    {
        const bool upper = Flag(FLAG_UPPERCAPTURED);
        const Rectangle& rect = upper ? m_upperRect : m_lowerRect;
        const USHORT pressedFlag = upper ? FLAG_UPPERPRESSED : FLAG_LOWERPRESSED;
        const bool inside = rect.IsInside(event.GetPosPixel()) != 0;
        // Acts only when the pointer crosses the arrow's edge, so moving about within it neither
        // restarts the timer nor repaints.
        if (inside != Flag(pressedFlag))
        {
            SetFlag(pressedFlag, inside);
            if (inside && Flag(FLAG_REPEAT))
                m_timer.Start();
            else if (!inside)
                m_timer.Stop();
            ArrowChanged(rect);
        }
        return;
    }
    Window::MouseMove(event);
}

void SpinField::MouseButtonUp(const MouseEvent& event)
{
    ReleaseMouse();
    // The hold is over and the timer rewound before Up or Down runs, so a handler that takes long
    // gets no repeat steps in between.
    SetFlag(FLAG_UPPERCAPTURED | FLAG_LOWERCAPTURED, false);
    m_timer.Rewind();
    if (Flag(FLAG_UPPERPRESSED))
    {
        SetFlag(FLAG_UPPERPRESSED, false);
        ArrowChanged(m_upperRect);
        Up();
    }
    else if (Flag(FLAG_LOWERPRESSED))
    {
        SetFlag(FLAG_LOWERPRESSED, false);
        ArrowChanged(m_lowerRect);
        Down();
    }
    else
        Window::MouseButtonUp(event);
}

void SpinField::PassKeyOn(const KeyEvent& event)
{
    // The qualified call bypasses the inner field's own KeyInput, which would send the event
    // straight back to the outer window and recurse without end.
    if (HasArrows())
        GetInnerField()->Window::KeyInput(event);
    else
        Window::KeyInput(event);
}

void SpinField::KeyInput(const KeyEvent& event)
{
    // The keyboard focus sits in the inner field, but the handlers belong to the outer one, so the
    // key is decided there.
    if (m_spinOwner)
    {
        m_spinOwner->KeyInput(event);
        return;
    }
    const USHORT code = event.GetKeyCode().GetFullCode();
    // A code with any of the bits 0x7000 is not a spin key here, unlike in SpinButton, which
    // ignores the higher bits.
    if ((code & 0x7000) || IsReadOnly())
    {
        PassKeyOn(event);
        return;
    }
    switch (code & 0x0FFF)
    {
    case KEY_UP:
        Up();
        break;
    case KEY_DOWN:
        Down();
        break;
    // Page Up goes to Last and Page Down to First.
    case KEY_PAGEUP:
        Last();
        break;
    case KEY_PAGEDOWN:
        First();
        break;
    default:
        PassKeyOn(event);
        break;
    }
}

void SpinField::Modify()
{
    if (m_spinOwner)
        m_spinOwner->Modify();
    else
        Edit::Modify();
}

void SpinField::GetFocus()
{
    // The window that starts a transfer marks it, so the other's own notification is a no-op.
    if (Flag(FLAG_FORWARDING))
        return;
    if (HasArrows())
    {
        SpinField* inner = GetInnerField();
        // Clears a mark left by an earlier transfer, which would make the inner field take a later
        // focus change for one already handed on.
        SetFlag(FLAG_TRANSFERPENDING, false);
        // If the inner field got the focus first and is reporting it, grabbing it again is skipped
        // and just Control is told.
        if (!inner->Flag(FLAG_FORWARDING))
        {
            SetFlag(FLAG_FORWARDING, true);
            inner->GrabFocus();
            SetFlag(FLAG_FORWARDING, false);
            // When the inner field does not have the focus yet, its notification comes after
            // FLAG_FORWARDING is off; the pending mark lets it recognise the transfer and not call
            // back.
            SetFlag(FLAG_TRANSFERPENDING, !inner->HasFocus());
        }
        Control::GetFocus();
    }
    else if (m_spinOwner)
    {
        const bool handedOn = m_spinOwner->Flag(FLAG_TRANSFERPENDING);
        m_spinOwner->SetFlag(FLAG_TRANSFERPENDING, false);
        // Focus that reached the inner field directly, as by a click into the text, is reported
        // through the outer window, whose GetFocus sees FLAG_FORWARDING here.
        if (!m_spinOwner->Flag(FLAG_FORWARDING) && !handedOn)
        {
            SetFlag(FLAG_FORWARDING, true);
            m_spinOwner->GetFocus();
            SetFlag(FLAG_FORWARDING, false);
        }
        else
            Control::GetFocus();
    }
    else
        Control::GetFocus();
}

void SpinField::LoseFocus()
{
    // During a transfer the focus stays within the control, so the loss is not reported and the
    // selection is kept.
    if (Flag(FLAG_FORWARDING))
        return;
    SetSelection(0, 0);
    if (m_spinOwner)
        m_spinOwner->LoseFocus();
    else
        Control::LoseFocus();
}

void SpinField::Enable(BOOL enable)
{
    // The arrows are repainted when the state really changes, because Paint draws them from
    // IsEnabled.
    if ((IsEnabled() != 0) != (enable != 0) && HasArrows())
    {
        Invalidate(m_upperRect);
        Invalidate(m_lowerRect);
    }
    Window::Enable(enable);
}
