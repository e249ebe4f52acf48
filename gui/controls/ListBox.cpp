#include "gui/controls/ListBox.h"

#include "gui/app/WindowImpl.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <string>

namespace
{
// The program's own changes must not look like the user's: the control's events are held.
class Quiet
{
public:
    explicit Quiet(Window* window) : m_window(window), m_held(window->Impl().GetState() & WINSTATE_INCREATE)
    {
        m_window->Impl().SetState(WINSTATE_INCREATE, TRUE);
    }
    ~Quiet() { m_window->Impl().SetState(WINSTATE_INCREATE, m_held != 0); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    Window* m_window;
    ULONG m_held;
};

USHORT Insert(HWND list, const String& text, USHORT pos)
{
    const SHORT at = pos == LISTBOX_APPEND ? LIT_END : static_cast<SHORT>(pos);
    const SHORT r = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(at), MPFROMP(text.GetStr()))));
    return r < 0 ? LISTBOX_ENTRY_NOTFOUND : static_cast<USHORT>(r);
}

USHORT Count(HWND list)
{
    return SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
}

String Entry(HWND list, USHORT pos)
{
    const LONG len = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(pos), nullptr)));
    if (len < 0)
        return String();
    std::string buffer(static_cast<std::size_t>(len) + 1, '\0');
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(pos, len + 1), MPFROMP(buffer.data()));
    return String(buffer.c_str());
}

USHORT Selection(HWND list)
{
    const SHORT r = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
    return r < 0 ? LISTBOX_ENTRY_NOTFOUND : static_cast<USHORT>(r);
}
} // namespace

ListBox::ListBox(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_LISTBOX)) {}

ListBox::~ListBox() = default;

void ListBox::Select()
{
    m_selectHdl.Call(this);
}

void ListBox::DoubleClick()
{
    m_doubleClickHdl.Call(this);
}

HWND ListBox::ImplListHandle() const
{
    return Impl().GetClientHandle();
}

USHORT ListBox::InsertEntry(const String& text, USHORT pos)
{
    Quiet quiet(this);
    return Insert(ImplListHandle(), text, pos);
}

void ListBox::RemoveEntry(USHORT pos)
{
    Quiet quiet(this);
    WinSendMsg(ImplListHandle(), LM_DELETEITEM, MPFROMSHORT(pos), nullptr);
}

void ListBox::Clear()
{
    Quiet quiet(this);
    WinSendMsg(ImplListHandle(), LM_DELETEALL, nullptr, nullptr);
}

USHORT ListBox::GetEntryCount() const
{
    return Count(ImplListHandle());
}

String ListBox::GetEntry(USHORT pos) const
{
    return Entry(ImplListHandle(), pos);
}

USHORT ListBox::GetEntryPos(const String& text) const
{
    const USHORT n = GetEntryCount();
    for (USHORT i = 0; i < n; ++i)
        if (GetEntry(i) == text)
            return i;
    return LISTBOX_ENTRY_NOTFOUND;
}

void ListBox::SelectEntryPos(USHORT pos, BOOL select)
{
    Quiet quiet(this);
    WinSendMsg(ImplListHandle(), LM_SELECTITEM, MPFROMSHORT(pos), MPFROMSHORT(select ? TRUE : FALSE));
}

USHORT ListBox::GetSelectEntryPos() const
{
    return Selection(ImplListHandle());
}

String ListBox::GetSelectEntry() const
{
    const USHORT pos = GetSelectEntryPos();
    return pos == LISTBOX_ENTRY_NOTFOUND ? String() : GetEntry(pos);
}

void ListBox::SetNoSelection()
{
    const USHORT pos = GetSelectEntryPos();
    if (pos != LISTBOX_ENTRY_NOTFOUND)
        SelectEntryPos(pos, FALSE);
}

ComboBox::ComboBox(Window* parent, const ResId& id) : Control(parent, ControlResId(id, WINDOW_COMBOBOX)) {}

ComboBox::~ComboBox() = default;

void ComboBox::Select()
{
    m_selectHdl.Call(this);
}

void ComboBox::DoubleClick()
{
    m_doubleClickHdl.Call(this);
}

void ComboBox::Modify()
{
    m_modifyHdl.Call(this);
}

USHORT ComboBox::InsertEntry(const String& text, USHORT pos)
{
    Quiet quiet(this);
    return Insert(Impl().GetClientHandle(), text, pos);
}

USHORT ComboBox::GetEntryCount() const
{
    return Count(Impl().GetClientHandle());
}

String ComboBox::GetEntry(USHORT pos) const
{
    return Entry(Impl().GetClientHandle(), pos);
}

void ComboBox::SelectEntryPos(USHORT pos, BOOL select)
{
    Quiet quiet(this);
    WinSendMsg(Impl().GetClientHandle(), LM_SELECTITEM, MPFROMSHORT(pos), MPFROMSHORT(select ? TRUE : FALSE));
}

USHORT ComboBox::GetSelectEntryPos() const
{
    return Selection(Impl().GetClientHandle());
}
