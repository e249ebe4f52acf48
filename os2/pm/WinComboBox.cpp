// "#2": an entry field "#6" (id CBID_EDIT) above a list "#7" (id CBID_LIST), both its
// children and owned by it. CBS_SIMPLE shows the list always; CBS_DROPDOWN and
// CBS_DROPDOWNLIST (whose entry is read-only) show it on CBM_SHOWLIST, Alt+Down, F4 or a
// click on the button at the entry's right, and hide it again when an item is chosen. The
// combo box's text is its entry's; list messages go to the list, entry messages to the entry.
// Its owner hears CBN_EFCHANGE for an edit, CBN_LBSELECT for a selection (the entry then
// shows the item), CBN_SHOWLIST when the list opens and CBN_ENTER for Return or a double click.
#include "os2/pm/ControlSupport.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinKeys.h"

#include <algorithm>
#include <string>

namespace os2::pm
{
namespace
{
constexpr LONG kButton = 16;

struct Combo
{
    bool showing = false;
};

LONG EntryHeight()
{
    return LineHeight() + 6;
}

bool DropDown(HWND hwnd)
{
    return (StyleOf(hwnd) & (CBS_DROPDOWN | CBS_DROPDOWNLIST)) != 0;
}

HWND Entry(HWND hwnd)
{
    return WinWindowFromID(hwnd, CBID_EDIT);
}

HWND ListOf(HWND hwnd)
{
    return WinWindowFromID(hwnd, CBID_LIST);
}

void Layout(HWND hwnd)
{
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    const LONG eh = std::min<LONG>(EntryHeight(), r.yTop);
    const LONG button = DropDown(hwnd) ? kButton : 0;
    WinSetWindowPos(Entry(hwnd), 0, 0, r.yTop - eh, std::max<LONG>(r.xRight - button, 0), eh,
                    SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
    WinSetWindowPos(ListOf(hwnd), 0, 0, 0, r.xRight, std::max<LONG>(r.yTop - eh, 0),
                    SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
}

void ShowList(HWND hwnd, Combo& c, bool show)
{
    if (!DropDown(hwnd) || c.showing == show)
        return;
    c.showing = show;
    WinShowWindow(ListOf(hwnd), show ? TRUE : FALSE);
    if (show)
        NotifyOwner(hwnd, CBN_SHOWLIST);
}

void TakeSelection(HWND hwnd)
{
    const HWND list = ListOf(hwnd);
    const SHORT sel = static_cast<SHORT>(SHORT1FROMMR(
        WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), nullptr)));
    if (sel < 0)
        return;
    char text[1024];
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(sel), sizeof text), MPFROMP(text));
    WinSetWindowText(Entry(hwnd), text);
    // The chosen text stands selected, so that typing replaces it.
    WinSendMsg(Entry(hwnd), EM_SETSEL,
               MPFROM2SHORT(0, static_cast<USHORT>(std::char_traits<char>::length(text))), nullptr);
}

void Move(HWND hwnd, LONG by)
{
    const HWND list = ListOf(hwnd);
    const LONG count = SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr));
    if (count == 0)
        return;
    const SHORT sel = static_cast<SHORT>(SHORT1FROMMR(
        WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), nullptr)));
    const LONG to = std::clamp<LONG>(sel < 0 ? 0 : sel + by, 0, count - 1);
    if (to != sel)
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(to)), MPFROMLONG(TRUE));
}

MRESULT ComboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CREATE)
    {
        CreateState<Combo>(hwnd);
        const ULONG style = static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2))->flStyle;
        const bool dropDown = (style & (CBS_DROPDOWN | CBS_DROPDOWNLIST)) != 0;
        WinCreateWindow(hwnd, WC_ENTRYFIELD, "",
                        WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN |
                            ((style & CBS_DROPDOWNLIST) ? ES_READONLY : 0),
                        0, 0, 0, 0, hwnd, HWND_TOP, CBID_EDIT, nullptr, nullptr);
        WinCreateWindow(hwnd, WC_LISTBOX, "", dropDown ? 0 : WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                        CBID_LIST, nullptr, nullptr);
        return nullptr;
    }
    Combo* c = StateOf<Combo>(hwnd);
    if (!c)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL)
        return WinSendMsg(ListOf(hwnd), msg, mp1, mp2);
    if (msg >= EM_QUERYCHANGED && msg <= EM_SETINSERTMODE)
        return WinSendMsg(Entry(hwnd), msg, mp1, mp2);
    switch (msg)
    {
    case WM_DESTROY:
        DestroyState<Combo>(hwnd);
        return nullptr;
    case WM_SIZE:
        Layout(hwnd);
        return nullptr;
    case WM_PAINT:
    {
        Painter p(hwnd);
        if (p.Ok() && DropDown(hwnd))
        {
            const RECTL whole = p.Whole();
            // The room of the hidden list shows the dialog behind it, not what the screen held.
            if (!c->showing && whole.yTop - EntryHeight() > whole.yBottom)
                p.Fill({whole.xLeft, whole.yBottom, whole.xRight, whole.yTop - EntryHeight()},
                       SYSCLR_DIALOGBACKGROUND);
            const RECTL button{whole.xRight - kButton, whole.yTop - EntryHeight(), whole.xRight, whole.yTop};
            p.Fill(button, SYSCLR_BUTTONMIDDLE);
            p.Outline(button, SYSCLR_BUTTONDARK);
            p.Fill({button.xLeft + 5, button.yBottom + 8, button.xRight - 5, button.yBottom + 12},
                   SYSCLR_WINDOWTEXT);
        }
        return nullptr;
    }
    case WM_HITTEST:
    {
        // Below the entry there is only the list, and only while it shows.
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        if (DropDown(hwnd) && !c->showing && static_cast<SHORT>(SHORT2FROMMP(mp1)) < r.yTop - EntryHeight())
            return MRFROMLONG(static_cast<ULONG>(HT_TRANSPARENT));
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN:
        WinSetFocus(HWND_DESKTOP, Entry(hwnd));
        ShowList(hwnd, *c, !c->showing);
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        SetControlPointer(hwnd);
        return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2))
            WinSetFocus(HWND_DESKTOP, Entry(hwnd));
        return nullptr;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == CBID_EDIT && SHORT2FROMMP(mp1) == EN_CHANGE)
            NotifyOwner(hwnd, CBN_EFCHANGE);
        else if (SHORT1FROMMP(mp1) == CBID_EDIT && SHORT2FROMMP(mp1) == EN_KILLFOCUS)
            ShowList(hwnd, *c, false);
        else if (SHORT1FROMMP(mp1) == CBID_LIST && SHORT2FROMMP(mp1) == LN_SELECT)
        {
            TakeSelection(hwnd);
            NotifyOwner(hwnd, CBN_LBSELECT);
        }
        else if (SHORT1FROMMP(mp1) == CBID_LIST && SHORT2FROMMP(mp1) == LN_ENTER)
        {
            ShowList(hwnd, *c, false);
            NotifyOwner(hwnd, CBN_ENTER);
        }
        return nullptr;
    case WM_CHAR:
    {
        const Key k = KeyOf(mp1, mp2);
        if (k.press && ((k.vk == VK_DOWN && (k.flags & KC_ALT)) || k.vk == VK_F1 + 3))
        {
            ShowList(hwnd, *c, !c->showing);
            return MRFROMLONG(TRUE);
        }
        if (k.press && (k.vk == VK_UP || k.vk == VK_DOWN))
        {
            Move(hwnd, k.vk == VK_UP ? -1 : 1);
            return MRFROMLONG(TRUE);
        }
        if (k.press && (k.vk == VK_NEWLINE || k.vk == VK_ENTER))
        {
            ShowList(hwnd, *c, false);
            NotifyOwner(hwnd, CBN_ENTER);
            return MRFROMLONG(TRUE);
        }
        if (k.press && k.vk == VK_ESC && c->showing)
        {
            ShowList(hwnd, *c, false);
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case CBM_SHOWLIST:
        ShowList(hwnd, *c, SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING:
        return MRFROMLONG(DropDown(hwnd) ? (c->showing ? TRUE : FALSE) : TRUE);
    case CBM_HILITE:
        return MRFROMLONG(TRUE);
    case WM_MATCHMNEMONIC:
        return MRFROMLONG(FALSE);
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

void RegisterComboBoxClass()
{
    WinRegisterClass(0, WC_COMBOBOX, &ComboProc, 0, 4);
}
} // namespace os2::pm
