#include "gui/controls/Edit.h"

#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

Edit::Edit(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_EDIT)) {}

Edit::~Edit() = default;

void Edit::Modify()
{
    m_modifyHdl.Call(this);
}

void Edit::SetMaxTextLen(USHORT len)
{
    m_maxTextLen = len;
    if (ImplGetKind() & WINKIND_MLE)
    {
        WinSendMsg(ImplGetClientHandle(), MLM_SETTEXTLIMIT, MPFROMLONG(len), nullptr);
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
    WinSendMsg(ImplGetClientHandle(), EM_SETTEXTLIMIT, MPFROMSHORT(limit), nullptr);
}

void Edit::SetReadOnly(BOOL readOnly)
{
    WinSendMsg(ImplGetClientHandle(), (ImplGetKind() & WINKIND_MLE) ? MLM_SETREADONLY : EM_SETREADONLY,
               MPFROMSHORT(readOnly ? 1 : 0), nullptr);
}

void Edit::SetSelection(USHORT from, USHORT to)
{
    if (ImplGetKind() & WINKIND_MLE)
        WinSendMsg(ImplGetClientHandle(), MLM_SETSEL, MPFROMLONG(from), MPFROMLONG(to));
    else
        WinSendMsg(ImplGetClientHandle(), EM_SETSEL, MPFROM2SHORT(from, to), nullptr);
}

MultiLineEdit::MultiLineEdit(Window* parent, const ResId& id) : Edit(parent, ControlResId(id, WINDOW_MULTILINEEDIT)) {}

MultiLineEdit::~MultiLineEdit() = default;
