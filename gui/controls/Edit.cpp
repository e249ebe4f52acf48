#include "gui/controls/Edit.h"

#include "gui/app/WindowImpl.h"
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
    if (Impl().GetKind() & WINKIND_MLE)
        WinSendMsg(Impl().GetClientHandle(), MLM_SETTEXTLIMIT, MPFROMLONG(len), nullptr);
    else
        WinSendMsg(Impl().GetClientHandle(), EM_SETTEXTLIMIT, MPFROMSHORT(len), nullptr);
}

void Edit::SetReadOnly(BOOL readOnly)
{
    WinSendMsg(Impl().GetClientHandle(), (Impl().GetKind() & WINKIND_MLE) ? MLM_SETREADONLY : EM_SETREADONLY,
               MPFROMSHORT(readOnly ? 1 : 0), nullptr);
}

void Edit::SetSelection(USHORT from, USHORT to)
{
    if (Impl().GetKind() & WINKIND_MLE)
        WinSendMsg(Impl().GetClientHandle(), MLM_SETSEL, MPFROMLONG(from), MPFROMLONG(to));
    else
        WinSendMsg(Impl().GetClientHandle(), EM_SETSEL, MPFROM2SHORT(from, to), nullptr);
}

MultiLineEdit::MultiLineEdit(Window* parent, const ResId& id) : Edit(parent, ControlResId(id, WINDOW_MULTILINEEDIT)) {}

MultiLineEdit::~MultiLineEdit() = default;
