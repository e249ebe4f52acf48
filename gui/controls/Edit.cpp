/*
 * Wraps the native single-line and multi-line fields behind one interface: each call finds the
 * text window and sends the message that fits its kind. Positions passed in and out count a line
 * break as two characters and are converted for the multi-line field. Modifications go to the
 * modify handler and, when enabled, start a timer that leads to UpdateData.
 */
#include "gui/controls/Edit.h"

#include "gui/controls/CtlRes.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>

Edit::Edit(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_EDIT))
{
    // The combo box reads this field with its entries.
    USHORT maxLen = 0;
    // GetType is used because a derived class may have put its own type into the id. A stored 0
    // leaves the limit at EDIT_NOLIMIT.
    if (GetType() != WINDOW_COMBOBOX && ReadControlWords(id, GetType(), &maxLen, 1) && maxLen)
        SetMaxTextLen(maxLen);
}

Edit::~Edit()
{
    delete m_updateTimer;
}

void Edit::Modify()
{
    m_modifyHdl.Call(this);
    // Tested after the handler has run, so a handler that switches the delayed update off is
    // respected.
    if (m_updateTimer)
        m_updateTimer->Start();
}

void Edit::UpdateData()
{
    m_updateDataHdl.Call(this);
}

LONG Edit::UpdateDataTimeout(void*)
{
    UpdateData();
    return 0;
}

void Edit::EnableUpdateData(ULONG timeout)
{
    if (!timeout)
    {
        delete m_updateTimer;
        m_updateTimer = nullptr;
        return;
    }
    if (!m_updateTimer)
    {
        m_updateTimer = new Timer;
        m_updateTimer->SetTimeoutHdl(Link::Create<&Edit::UpdateDataTimeout>(this));
    }
    // An existing timer just gets the new interval. Nothing starts here; Modify does that.
    m_updateTimer->SetTimeout(timeout);
}

void Edit::SetMaxTextLen(USHORT len)
{
    // Keeps the caller's value: after EDIT_NOLIMIT, GetMaxTextLen returns 0xFFFF although a
    // single-line field is given 1024.
    m_maxTextLen = len;
    if (ImplIsMultiLine())
    {
        WinSendMsg(ImplTextHandle(), MLM_SETTEXTLIMIT, MPFROMLONG(len), nullptr);
        return;
    }
    // The entry field keeps what it holds when its limit shrinks, so the text is cut here.
    const USHORT limit = len == EDIT_NOLIMIT ? EDIT_DEFAULTLIMIT : len;
    String text = GetText();
    if (text.Len() > limit)
    {
        text.Erase(limit);
        SetText(text);
    }
    WinSendMsg(ImplTextHandle(), EM_SETTEXTLIMIT, MPFROMSHORT(limit), nullptr);
}

void Edit::SetReadOnly(BOOL readOnly)
{
    WinSendMsg(ImplTextHandle(), ImplIsMultiLine() ? MLM_SETREADONLY : EM_SETREADONLY,
               MPFROMSHORT(readOnly ? 1 : 0), nullptr);
}

BOOL Edit::IsReadOnly() const
{
    return LONGFROMMR(WinSendMsg(ImplTextHandle(), ImplIsMultiLine() ? MLM_QUERYREADONLY : EM_QUERYREADONLY,
                                 nullptr, nullptr)) != 0;
}

// The library counts a line break as two characters (CR LF, as the text reads), the multi-line
// field as one.
LONG Edit::ImplToFieldPos(LONG pos) const
{
    const LONG b = LONGFROMMR(WinSendMsg(ImplTextHandle(), MLM_LINEFROMCHAR, MPFROMLONG(pos), nullptr));
    const LONG c = LONGFROMMR(WinSendMsg(ImplTextHandle(), MLM_LINEFROMCHAR, MPFROMLONG(pos - b), nullptr));
    return pos - c;
}

LONG Edit::ImplFromFieldPos(LONG pos) const
{
    return pos + LONGFROMMR(WinSendMsg(ImplTextHandle(), MLM_LINEFROMCHAR, MPFROMLONG(pos), nullptr));
}

void Edit::SetSelection(const Selection& selection)
{
    LONG first = std::min(selection.Min(), selection.Max());
    LONG second = std::max(selection.Min(), selection.Max());
    const LONG len = GetText().Len();
    first = std::clamp<LONG>(first, 0, len + 1);
    second = std::clamp<LONG>(second, 0, len);
    if (ImplIsMultiLine())
        WinSendMsg(ImplTextHandle(), MLM_SETSEL, MPFROMLONG(ImplToFieldPos(first)),
                   MPFROMLONG(ImplToFieldPos(second)));
    else
        WinSendMsg(ImplTextHandle(), EM_SETSEL,
                   MPFROM2SHORT(static_cast<USHORT>(first), static_cast<USHORT>(second)), nullptr);
}

Selection Edit::GetSelection() const
{
    if (ImplIsMultiLine())
    {
        // Held unsigned so that shifting down the upper word brings in no sign bits; 0x00050002
        // gives 2 and 5.
        const ULONG r =
            LONGFROMMR(WinSendMsg(ImplTextHandle(), MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINMAXSEL), nullptr));
        return Selection(ImplFromFieldPos(static_cast<LONG>(r & 0xFFFF)),
                         ImplFromFieldPos(static_cast<LONG>(r >> 16)));
    }
    const ULONG r = LONGFROMMR(WinSendMsg(ImplTextHandle(), EM_QUERYSEL, nullptr, nullptr));
    return Selection(static_cast<LONG>(r & 0xFFFF), static_cast<LONG>(r >> 16));
}

void Edit::ReplaceSelected(const String& text)
{
    if (ImplIsMultiLine())
    {
        WinSendMsg(ImplTextHandle(), MLM_INSERT, MPFROMP(text.GetStr()), nullptr);
        return;
    }
    // Read before EM_CLEAR, which removes the selected text and with it the range. Replacing 1 to
    // 3 of "hello" with "X" leaves "hlo", then gives "hXlo".
    const Selection selection = GetSelection();
    WinSendMsg(ImplTextHandle(), EM_CLEAR, nullptr, nullptr);
    String whole = GetText();
    whole.Insert(text, static_cast<USHORT>(selection.Min()));
    SetText(whole);
}

void Edit::DeleteSelected()
{
    WinSendMsg(ImplTextHandle(), ImplIsMultiLine() ? MLM_CLEAR : EM_CLEAR, nullptr, nullptr);
}

String Edit::GetSelected() const
{
    const Selection selection = GetSelection();
    // Works on a copy, cutting the front and then the tail: for 1 to 3 of "hello" it becomes
    // "ello", then "el".
    String text = GetText();
    return String(
        text.Erase(0, static_cast<USHORT>(selection.Min())).Erase(static_cast<USHORT>(selection.Len())));
}

void Edit::Cut()
{
    WinSendMsg(ImplTextHandle(), ImplIsMultiLine() ? MLM_CUT : EM_CUT, nullptr, nullptr);
}

void Edit::Copy()
{
    WinSendMsg(ImplTextHandle(), ImplIsMultiLine() ? MLM_COPY : EM_COPY, nullptr, nullptr);
}

void Edit::Paste()
{
    WinSendMsg(ImplTextHandle(), ImplIsMultiLine() ? MLM_PASTE : EM_PASTE, nullptr, nullptr);
}

MultiLineEdit::MultiLineEdit(Window* parent, const ResId& id)
    : Edit(parent, ControlResId(id, WINDOW_MULTILINEEDIT))
{
}

MultiLineEdit::~MultiLineEdit() = default;
