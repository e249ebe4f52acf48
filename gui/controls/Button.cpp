/*
 * Implements the push, radio, check and three-state buttons as thin wrappers around native PM
 * controls. Check states are set and read by messages to the control, which holds the real state.
 * Constructors that take a resource id let the base class build the control and then read the
 * extra words for the starting state. A click goes to the handler if one is set; without one, OK
 * and Cancel end or close the parent, and Help sends a help request to the window with the focus.
 */
#include "gui/controls/Button.h"

#include "gui/app/Application.h"
#include "gui/app/Dialog.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/controls/CtlRes.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <string>

Button::~Button() = default;

void Button::Click()
{
    m_clickHdl.Call(this);
}

PushButton::PushButton(Window* parent, const ResId& id) : Button(parent, ControlResId(id, WINDOW_PUSHBUTTON))
{
}

PushButton::PushButton(SHORT type, Window* parent, WinBits winBits) : Button(type, parent, winBits) {}

PushButton::~PushButton() = default;

namespace
{
// A button made without a text shows the system's own ("OK", "Cancel", "~Help"); the window
// keeps that text as its own, so that GetText reports what shows.
void TakeNativeText(Window& button)
{
    const HWND hwnd = button.Impl().GetClientHandle();
    // A text that the caller or the resource gave wins over the system's own. This runs from the
    // derived constructors, after the base class has made the control that it asks.
    if (!hwnd || button.GetText().Len())
        return;
    const LONG len = WinQueryWindowTextLength(hwnd);
    if (len <= 0)
        return;
    // The length leaves out the terminating zero, but the buffer size passed to WinQueryWindowText
    // counts it, hence the one extra byte.
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    WinQueryWindowText(hwnd, len + 1, text.data());
    button.SetText(String(text.c_str()));
}
} // namespace

OKButton::OKButton(Window* parent, WinBits winBits) : PushButton(WINDOW_OKBUTTON, parent, winBits)
{
    TakeNativeText(*this);
}

OKButton::OKButton(Window* parent, const ResId& id) : PushButton(parent, ControlResId(id, WINDOW_OKBUTTON))
{
    TakeNativeText(*this);
}

OKButton::~OKButton() = default;

namespace
{
// The standard reaction of OK and Cancel without a handler: a modal dialog ends with the
// answer, a closeable frame window closes.
void EndParent(Window* parent, BOOL ok)
{
    if (!parent)
        return;
    // The modal dialog is tested first, because it has to end with an answer and not merely close.
    // A parent that is neither a modal dialog nor a closeable frame is left alone.
    if (parent->Impl().GetKind() & WINKIND_MODALDIALOG)
        static_cast<ModalDialog*>(parent)->EndDialog(ok ? TRUE : FALSE);
    else if (parent->Impl().IsFrameWindow() && static_cast<SystemWindow*>(parent)->IsCloseable())
        static_cast<SystemWindow*>(parent)->Close();
}
} // namespace

void OKButton::Click()
{
    if (GetClickHdl().IsSet())
        Button::Click();
    else
        EndParent(GetParent(), TRUE);
}

CancelButton::CancelButton(Window* parent, WinBits winBits) : PushButton(WINDOW_CANCELBUTTON, parent, winBits)
{
    TakeNativeText(*this);
}

CancelButton::CancelButton(Window* parent, const ResId& id)
    : PushButton(parent, ControlResId(id, WINDOW_CANCELBUTTON))
{
    TakeNativeText(*this);
}

CancelButton::~CancelButton() = default;

void CancelButton::Click()
{
    if (GetClickHdl().IsSet())
        Button::Click();
    else
        EndParent(GetParent(), FALSE);
}

HelpButton::HelpButton(Window* parent, WinBits winBits) : PushButton(WINDOW_HELPBUTTON, parent, winBits)
{
    TakeNativeText(*this);
}

HelpButton::HelpButton(Window* parent, const ResId& id)
    : PushButton(parent, ControlResId(id, WINDOW_HELPBUTTON))
{
    TakeNativeText(*this);
}

HelpButton::~HelpButton() = default;

void HelpButton::Click()
{
    if (GetClickHdl().IsSet())
    {
        Button::Click();
        return;
    }
    LUDATA* d = GetLUData();
    // Without a focus window nothing is sent. The message carries the id of the focused control,
    // so the help is for that control and not for this button.
    Window* focus = d->input.focusWindow;
    // Help for the button itself comes with the help component's events.
    if (focus && focus != this)
        WinSendMsg(focus->Impl().GetClientHandle(), WM_HELP,
                   MPFROMSHORT(WinQueryWindowUShort(focus->Impl().GetClientHandle(), QWS_ID)),
                   MPFROM2SHORT(1, 1));
}

RadioButton::RadioButton(Window* parent, const ResId& id)
    : Button(parent, ControlResId(id, WINDOW_RADIOBUTTON))
{
    USHORT checked = 0;
    if (ReadControlWords(id, WINDOW_RADIOBUTTON, &checked, 1) && checked)
        Check(TRUE);
}

RadioButton::~RadioButton() = default;

void RadioButton::Check(BOOL check)
{
    // Brought to exactly TRUE or FALSE, as the value is sent on to the control. The mark bit is
    // kept in step here, but IsChecked asks the control and not the bit.
    check = check ? TRUE : FALSE;
    WinSendMsg(Impl().GetClientHandle(), BM_SETCHECK, MPFROMSHORT(check), nullptr);
    if (check)
        m_ctlMarks |= CTLMARK_RADIOCHECKED;
    else
        m_ctlMarks &= static_cast<BYTE>(~CTLMARK_RADIOCHECKED);
}

BOOL RadioButton::IsChecked() const
{
    return LONGFROMMR(WinSendMsg(Impl().GetClientHandle(), BM_QUERYCHECK, nullptr, nullptr)) != 0;
}

CheckBox::CheckBox(Window* parent, const ResId& id) : Button(parent, ControlResId(id, WINDOW_CHECKBOX))
{
    USHORT checked = 0;
    if (ReadControlWords(id, WINDOW_CHECKBOX, &checked, 1) && checked)
        Check(TRUE);
}

CheckBox::~CheckBox() = default;

void CheckBox::Check(BOOL check)
{
    WinSendMsg(Impl().GetClientHandle(), BM_SETCHECK, MPFROMSHORT(check ? 1 : 0), nullptr);
}

BOOL CheckBox::IsChecked() const
{
    return LONGFROMMR(WinSendMsg(Impl().GetClientHandle(), BM_QUERYCHECK, nullptr, nullptr)) != 0;
}

TriStateBox::TriStateBox(Window* parent, const ResId& id)
    : Button(parent, ControlResId(id, WINDOW_TRISTATEBOX))
{
    USHORT words[2] = {};
    if (ReadControlWords(id, WINDOW_TRISTATEBOX, words, 2))
    {
        // The third state is switched off before the start state is set, so SetState can refuse
        // STATE_DONTKNOW for such a box. A stored state above 2 is taken as 1.
        if (words[1])
            EnableTriState(FALSE);
        if (words[0])
            SetState(static_cast<TriState>(words[0] > 2 ? 1 : words[0]));
    }
}

TriStateBox::~TriStateBox() = default;

void TriStateBox::SetState(TriState state)
{
    // Refused silently: the control keeps the state it had.
    if (state == STATE_DONTKNOW && !m_triStateEnabled)
        return;
    WinSendMsg(Impl().GetClientHandle(), BM_SETCHECK, MPFROMSHORT(state), nullptr);
}

TriState TriStateBox::GetState() const
{
    return static_cast<TriState>(
        LONGFROMMR(WinSendMsg(Impl().GetClientHandle(), BM_QUERYCHECK, nullptr, nullptr)));
}

void TriStateBox::EnableTriState(BOOL enable)
{
    // A box that is in the third state is unchecked first, so it isn't left in a state that
    // SetState would now refuse.
    if (!enable && GetState() == STATE_DONTKNOW)
        SetState(STATE_NOCHECK);
    m_triStateEnabled = enable ? 1 : 0;
}
