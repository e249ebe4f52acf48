// The native control rows of the child creator, the subclass procedure of wrapped native
// controls and the translation of their notifications into the controls' events.
#include "gui/app/Application.h"
#include "gui/app/ControlHooks.h"

#include "gui/app/Dialog.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/PSCache.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiDefs.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/UniqueIndex.h"
#include "tools/intl/International.h"
#include <cstring>

#include <cstring>
#include <string>

namespace
{
// Holds a copy of the registered table, not a pointer to it. With nothing registered every member
// is null, so callers test the member they need before calling through it.
ControlHooks g_hooks;

constexpr LONG kDefaultWidth = 60;
constexpr LONG kDefaultHeight = 20;

constexpr ULONG WINKIND_RADIOBUTTON = 0x00000400;
constexpr ULONG WINKIND_CHECKBOX = 0x00000800;
constexpr ULONG WINKIND_TRISTATEBOX = 0x00001000;
constexpr ULONG WINKIND_MULTILISTBOX = 0x00040000;

// Type 332 stands outside the run 326 to 329, so it is tested separately; 330 and 331 are not push
// types here, although ContinuesRun accepts them as predecessors.
bool IsPushType(SHORT type)
{
    return (type >= 326 && type <= 329) || type == 332;
}

// The recipe for one native control. The caller puts its own window style into style before the
// lookup; the rows add bits to it, while className and kind are overwritten.
struct NativeRow
{
    PCSZ className = nullptr;
    ULONG kind = 0;
    ULONG style = 0;
    bool border = false; // 0x0001 makes a border window
};

// Alignment is decided by the first match: 0x0400 (right) beats 0x0200 (centre), and type 354 is
// right-aligned unless 0x0100 is set. So 354 with no bits gets ES_RIGHT, 354 with 0x0200 gets
// ES_CENTER, and 354 with 0x0100 gets neither.
bool EntryRow(WinBits bits, SHORT type, NativeRow& row)
{
    row.className = WC_ENTRYFIELD;
    row.kind = WINKIND_ENTRYFIELD | WINKIND_CONTROL;
    row.style |= WS_GROUP | WS_TABSTOP | ES_AUTOSCROLL;
    if (bits & 0x0400)
        row.style |= ES_RIGHT;
    else if (bits & 0x0200)
        row.style |= ES_CENTER;
    else if (type == 354 && !(bits & 0x0100))
        row.style |= ES_RIGHT;
    if (bits & WB_BORDER)
        row.style |= ES_MARGIN;
    if (bits & 0x0040)
        row.style |= ES_UNREADABLE;
    if (bits & 0x0080)
        row.style |= ES_READONLY;
    return true;
}

// Maps a control type and its bits to window class, kind and style. An unknown type returns false
// with the row untouched. The kind chosen here matters later too: ControlProc and
// TranslateControlMessage branch on it, so a changed kind changes message handling as well.
bool RowOf(WinBits bits, SHORT type, NativeRow& row)
{
    switch (type)
    {
    case 326:
    case 327:
    case 328:
    case 329:
    case 332:
        row.className = WC_BUTTON;
        row.kind = WINKIND_PMBUTTON | WINKIND_CONTROL;
        row.style |= BS_PUSHBUTTON;
        if (bits & 0x0100)
        {
            row.style |= BS_DEFAULT;
            row.kind |= WINKIND_DEFBUTTON;
        }
        // BS_NOPOINTERFOCUS keeps a mouse click from moving the focus to the button, so the
        // control the user was working in keeps it.
        if (type == 329 || type == 332)
            row.style |= BS_NOPOINTERFOCUS;
        return true;
    case 334:
        row.className = WC_BUTTON;
        row.kind = WINKIND_RADIOBUTTON | WINKIND_PMBUTTON | WINKIND_CONTROL;
        row.style |= BS_AUTORADIOBUTTON;
        return true;
    case 335:
        row.className = WC_BUTTON;
        row.kind = WINKIND_CHECKBOX | WINKIND_PMBUTTON | WINKIND_CONTROL;
        row.style |= BS_AUTOCHECKBOX;
        return true;
    case 336:
        row.className = WC_BUTTON;
        row.kind = WINKIND_TRISTATEBOX | WINKIND_PMBUTTON | WINKIND_CONTROL;
        // Unlike the two auto styles above, BS_3STATE does not change its own check state on a
        // click; the new state has to be set by code.
        row.style |= BS_3STATE;
        return true;
    case 337:
        return EntryRow(bits, type, row);
    case 338:
        row.className = WC_MLE;
        // An MLE carries WINKIND_ENTRYFIELD as well, so code that treats the two differently must
        // test WINKIND_MLE first or exclude it.
        row.kind = WINKIND_MLE | WINKIND_ENTRYFIELD | WINKIND_CONTROL;
        row.style |= WS_GROUP | WS_TABSTOP;
        if (bits & WB_BORDER)
            row.style |= MLS_BORDER;
        if (bits & 0x0080)
            row.style |= MLS_READONLY | MLS_IGNORETAB;
        if (bits & 0x4000)
            row.style |= MLS_IGNORETAB;
        // Scrolling sideways and word wrap exclude each other: without 0x1000 the text wraps at
        // the window edge.
        row.style |= (bits & 0x1000) ? MLS_HSCROLL : MLS_WORDWRAP;
        if (bits & 0x2000)
            row.style |= MLS_VSCROLL;
        return true;
    case 339:
    case 359:
    case 360:
    case 361:
    case 362:
    case 363:
    case 364:
    case 376:
        row.className = WC_COMBOBOX;
        row.kind = WINKIND_COMBOBOX | WINKIND_CONTROL | ((bits & 0x0800) ? WINKIND_DROPDOWN : 0);
        row.style |= WS_GROUP | WS_TABSTOP | ((bits & 0x0800) ? CBS_DROPDOWN : CBS_SIMPLE);
        if (bits & (0x1000 | 0x4000))
            row.style |= 0x0008;
        return true;
    case 340:
        // With 0x0800 the native window is a combination box, but the kind stays WINKIND_LISTBOX
        // plus WINKIND_DROPDOWN, without WINKIND_COMBOBOX. The combination box branches of
        // ControlProc therefore skip it, and the list box branches must exclude WINKIND_DROPDOWN
        // where they mean a plain list.
        row.className = (bits & 0x0800) ? WC_COMBOBOX : WC_LISTBOX;
        row.kind = WINKIND_LISTBOX | WINKIND_CONTROL | ((bits & 0x0800) ? WINKIND_DROPDOWN : 0);
        row.style |= WS_GROUP | WS_TABSTOP | 0x0004;
        if (bits & (0x1000 | 0x4000))
            row.style |= LS_HORZSCROLL;
        return true;
    case 341:
        row.className = WC_LISTBOX;
        row.kind = WINKIND_MULTILISTBOX | WINKIND_LISTBOX | WINKIND_CONTROL;
        row.style |=
            WS_GROUP | WS_TABSTOP | LS_NOADJUSTPOS | ((bits & 0x0200) ? LS_EXTENDEDSEL : LS_MULTIPLESEL);
        if (bits & (0x1000 | 0x4000))
            row.style |= LS_HORZSCROLL;
        return true;
    case 342:
        row.className = WC_STATIC;
        row.kind = WINKIND_FIXEDTEXT | WINKIND_STATIC | WINKIND_CONTROL;
        row.style |= SS_TEXT | DT_MNEMONIC;
        if (bits & 0x0400)
            row.style |= DT_RIGHT;
        else if (bits & 0x0200)
            row.style |= DT_CENTER;
        if (bits & 0x0040)
            row.style |= DT_WORDBREAK;
        // The border is no style of the static control; CreateControlWindow builds a separate
        // window around it.
        row.border = (bits & WB_BORDER) != 0;
        return true;
    case 347:
        row.className = WC_STATIC;
        row.kind = WINKIND_STATIC | WINKIND_CONTROL;
        row.style |= SS_GROUPBOX | DT_MNEMONIC | WS_GROUP;
        return true;
    case 348:
        row.className = WC_SCROLLBAR;
        row.kind = WINKIND_SCROLLBAR | WINKIND_CONTROL;
        row.style |= (bits & 0x1000) ? SBS_HORZ : SBS_VERT;
        return true;
    case 352:
    case 353:
    case 354:
    case 355:
    case 356:
    case 357:
    case 358:
    case 375:
        return EntryRow(bits, type, row);
    case 370:
        row.className = WC_NOTEBOOK;
        row.kind = WINKIND_CONTROL;
        row.style |= WS_TABSTOP | BKS_MAJORTABRIGHT | BKS_SPIRALBIND | BKS_TABBEDDIALOG;
        return true;
    default:
        return false;
    }
}

// The grouping of native buttons: a run of buttons of the same family shares one group.
bool ContinuesRun(SHORT type, SHORT previous)
{
    if (IsPushType(type))
        return previous >= 325 && previous <= 332;
    if (type == 334)
        return previous == 334;
    if (type == 335 || type == 336)
        return previous == 326 || previous == 335 || previous == 336;
    return true;
}

// Turns a window id back into its object, which works because controls are created with their
// index number as id. Without an index, or for an id below its first number, the result is null.
Window* IndexedWindow(USHORT id)
{
    LUDATA& d = *GetLUData();
    return d.windows.windowIndex && id >= d.windows.windowIndex->GetStartIndex()
               ? static_cast<Window*>(d.windows.windowIndex->Get(id))
               : nullptr;
}

// The id alone proves nothing, since an unrelated window may bear the same number; the handle must
// match too. Null means that the window has no library object, or no longer has one.
Window* ControlOf(HWND hwnd)
{
    Window* w = IndexedWindow(WinQueryWindowUShort(hwnd, QWS_ID));
    return w && w->Impl().GetClientHandle() == hwnd ? w : nullptr;
}

bool IsMouseMessage(ULONG msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
}

// Double clicks count as presses, so ControlProc sends them to TranslateButtonDown and not to
// TranslateButtonUp.
bool IsButtonDown(ULONG msg)
{
    return msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN ||
           msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
}

// Looks at the direct parent alone: a control nested one level deeper, in a plain window inside a
// dialog, does not count.
bool InDialog(const Window* window)
{
    const Window* parent = window->GetParent();
    return parent && (parent->Impl().GetKind() & (WINKIND_DIALOG | WINKIND_TABPAGE));
}
} // namespace

Window* CreateSpinInner(Window* outer, WinBits winBits)
{
    const auto create = GetControlHooks().createSpinInner;
    return create ? create(outer, winBits) : nullptr;
}

// Without a handler a paint is carried out here, yet the result is still FALSE, so the caller sees
// the message as not consumed.
BOOL LookControlMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (const auto look = GetControlHooks().lookMessage)
        return look(window, hwnd, msg, mp1, mp2);
    if (msg == WM_PAINT)
        TranslatePaint(window, hwnd);
    return FALSE;
}

// The table is copied, so the caller's may go away afterwards, and later edits to it have no
// effect until it is set again. Null clears the hooks.
void SetControlHooks(const ControlHooks* hooks)
{
    g_hooks = hooks ? *hooks : ControlHooks{};
}

const ControlHooks& GetControlHooks()
{
    return g_hooks;
}

// Builds the native window for a control object in a fixed order: look up the row, set kind and
// flags, create the border if wanted, enter the object in the index, create the control with that
// index as its id, store the handles, then subclass. The index comes first because the id must be
// known at creation; the handle is stored before subclassing because ControlProc recognises its
// window by it.
void Window::CreateControlWindow(Window* window, Window* parent, WinBits winBits, SHORT type, HWND pmParent,
                                 HWND owner, ULONG style)
{
    LUDATA& d = *GetLUData();
    NativeRow row;
    row.style = style;
    // An unsupported type is reported before the object is touched, so it keeps its former kind
    // and gets no handles.
    if (!RowOf(winBits, type, row))
    {
        if (d.application)
            d.application->Exception(EXC_SYSOBJNOTCREATED);
        return;
    }
    // The first button of a run opens a group with a tab stop, so that the arrow keys move within
    // the run and Tab leaves it. The previous type is read from the parent and not updated here,
    // so creation order decides the grouping.
    const SHORT previous = parent ? parent->m_lastChildType : WINDOW_NOTYPE;
    if ((IsPushType(type) || (type >= 334 && type <= 336)) && !ContinuesRun(type, previous))
        row.style |= WS_GROUP | WS_TABSTOP;
    if (IsPushType(type) && (winBits & 0x0100))
        window->m_extra |= WINEXTRA_DEFBUTTON;
    // Tells the parent that it has at least one drop-down child; the flag is set here and not
    // cleared.
    if (parent &&
        ((type == 339 || (type >= 359 && type <= 364) || type == 376 || type == 340) && (winBits & 0x0800)))
        parent->m_state |= WINSTATE_DROPDOWNCHILD;
    window->m_kind = row.kind;
    window->m_extra |= WINEXTRA_PMCONTROL;

    HWND controlParent = pmParent;
    LONG x = 0, y = 0, cx = kDefaultWidth, cy = kDefaultHeight;
    if (type == 348)
    {
        cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
        cy = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    }
    if (row.border)
    {
        const HWND border =
            WinCreateWindow(pmParent, "LUFRAME", "", style & (WS_GROUP | WS_TABSTOP), 0, 0, kDefaultWidth,
                            kDefaultHeight, pmParent, HWND_BOTTOM, 1, nullptr, nullptr);
        if (!border && d.application)
            d.application->Exception(EXC_SYSOBJNOTCREATED);
        window->m_frame = border;
        if (border)
        {
            // The control goes inside the border and is owned by it. From the 60 by 20 default it
            // becomes 57 by 17 at (1, 2), which leaves 1 unit at the left and top and 2 at the
            // right and bottom, as the origin is the lower left corner.
            controlParent = border;
            x = 1;
            y = 2;
            cx = kDefaultWidth - 3;
            cy = kDefaultHeight - 3;
        }
    }
    // The index number becomes the window id, and notifications name their control by that id.
    // Without an index the id is 0 and the control cannot be found again by IndexedWindow.
    const ULONG id = d.windows.windowIndex ? d.windows.windowIndex->Insert(window) : 0;
    const HWND control =
        WinCreateWindow(controlParent, row.className, "", row.style, x, y, cx, cy,
                        controlParent != pmParent ? controlParent : owner, HWND_BOTTOM, id, nullptr, nullptr);
    if (!control)
    {
        // The entry must not outlive the failed creation, or the index would lead to an object
        // without a native control.
        if (d.windows.windowIndex && id)
            d.windows.windowIndex->Remove(id);
        if (d.application)
            d.application->Exception(EXC_SYSOBJNOTCREATED);
        return;
    }
    window->m_hwnd = control;
    // m_frame is the outermost native window: the border where there is one, otherwise the control
    // itself.
    if (!window->m_frame)
        window->m_frame = control;
    window->m_prevProc = WinSubclassWindow(control, &ControlProc);
    // Only the z-order changes, as SWP_ZORDER ignores the zero position and size. The new control
    // was inserted at the bottom, so a dialog window sharing its parent would otherwise end up
    // above it.
    if (parent && (parent->m_kind & WINKIND_DIALOG))
        WinSetWindowPos(parent->m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    if ((type >= 327 && type <= 329) || type == 332)
    {
        const International& intl = Application::GetAppInternational();
        const ButtonText which = type == 327   ? BUTTON_OK
                                 : type == 328 ? BUTTON_CANCEL
                                 : type == 329 ? BUTTON_HELP
                                               : BUTTON_MORE;
        WinSetWindowText(control, intl.GetButtonText(which).GetStr());
        window->m_helpText = intl.GetButtonHelpText(which);
    }
    // A dialog still being built from its record registers its buttons once it is complete.
    if ((type == 327 || type == 328) && parent && (parent->m_kind & WINKIND_DIALOG) &&
        !(parent->m_state & WINSTATE_INCREATE))
    {
        // The cast relies on WINKIND_DIALOG being set for Dialog objects alone.
        auto* dialog = static_cast<Dialog*>(parent);
        if (type == 327)
            dialog->ImplSetOKButton(window);
        else
            dialog->ImplSetCancelButton(window);
    }
    if (type == 340 && (winBits & 0x0800))
        if (const HWND entry = WinWindowFromID(control, CBID_EDIT))
        {
            // The entry field is a native child with no object of its own, so its previous
            // procedure is kept once in the shared data and not per control. This holds as long as
            // these fields all start with the same procedure.
            const PFNWP saved = WinSubclassWindow(entry, &DDLBEditProc);
            if (!d.windows.savedComboEntryProc)
                d.windows.savedComboEntryProc = saved;
        }
    // Raises the entry field's small default limit of 32 characters. An MLE is excluded because it
    // shares the kind bit but is a different window class.
    if (row.kind & WINKIND_ENTRYFIELD && !(row.kind & WINKIND_MLE))
        WinSendMsg(control, EM_SETTEXTLIMIT, MPFROMSHORT(1024), nullptr);
}

// The control that a WM_CONTROL, WM_VSCROLL or WM_HSCROLL names by its id; the focus
// notifications are translated here, the rest by the controls.
void TranslateControlMessage(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The low half of mp1 is the sender's id. While the control's events are suppressed, focus
    // changes are dropped along with all the rest.
    Window* control = IndexedWindow(SHORT1FROMMP(mp1));
    if (!control || control->Impl().EventsSuppressed())
        return;
    if (msg == WM_CONTROL)
    {
        const USHORT code = SHORT2FROMMP(mp1);
        const ULONG kind = control->Impl().GetKind();
        int focus = 0; // 1 gained, 2 lost
        // MLE is tested first because its kind includes WINKIND_ENTRYFIELD. Drop-down lists are
        // left out: DDLBEditProc reports their focus, and ControlProc that of combination boxes.
        if (kind & WINKIND_MLE)
            focus = code == MLN_SETFOCUS ? 1 : code == MLN_KILLFOCUS ? 2 : 0;
        else if (kind & WINKIND_ENTRYFIELD)
            focus = code == EN_SETFOCUS ? 1 : code == EN_KILLFOCUS ? 2 : 0;
        else if ((kind & WINKIND_LISTBOX) && !(kind & WINKIND_DROPDOWN))
            focus = code == LN_SETFOCUS ? 1 : code == LN_KILLFOCUS ? 2 : 0;
        // A focus change ends here and does not reach the notify hook.
        if (focus)
        {
            TranslateFocus(control, focus == 1);
            return;
        }
    }
    if (g_hooks.notify)
        g_hooks.notify(control, msg, mp1, mp2);
}

BOOL OwnerItemMessage(ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT& result)
{
    Window* control = IndexedWindow(SHORT1FROMMP(mp1));
    return control && g_hooks.ownerItem && g_hooks.ownerItem(control, msg, mp2, result);
}

// WM_CONTROLPOINTER: the pointer of the control with that id (not of combo boxes), or 0.
HPOINTER ControlPointer(MPARAM mp1)
{
    Window* control = IndexedWindow(SHORT1FROMMP(mp1));
    if (!control || (control->Impl().GetKind() & WINKIND_COMBOBOX))
        return 0;
    return control->GetPointer().GetHandle();
}

Window* CreateControlFromRes(Window* parent, SHORT type, const ResId& id)
{
    return g_hooks.createFromRes ? g_hooks.createFromRes(parent, type, id) : nullptr;
}

namespace
{
// Tests each window before going down into its children. The owner must match as well as the
// class, since other drop-down boxes have lists of the same class.
HWND FindOwnedList(HWND parent, HWND box)
{
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    {
        char cls[8] = {};
        WinQueryClassName(h, sizeof cls, cls);
        if (std::strcmp(cls, "#7") == 0 && WinQueryWindow(h, QW_OWNER) == box)
            return h;
        if (const HWND inner = FindOwnedList(h, box))
            return inner;
    }
    return 0;
}

// A drop-down box whose list draws its entries (they carry images) draws its entry field too.
bool DrawsOwnEntry(HWND box)
{
    const HWND list = FindDropDownList(box);
    return list && (WinQueryWindowULong(list, QWL_STYLE) & LS_OWNERDRAW);
}

// The entry field of such a box: its selected entry drawn as the list draws it (in the selected
// colours while the box has the focus), else its text.
void DrawOwnEntry(Window* control, HWND entry, HPS hps)
{
    RECTL whole{};
    WinQueryWindowRect(entry, &whole);
    const HWND box = control->Impl().GetClientHandle();
    const bool focus = control->HasFocus() != 0;
    // The answer is read as a signed SHORT, so that "no selection" comes out as -1 and fails the
    // test below, while index 0 passes.
    const SHORT sel = SHORT1FROMMR(WinSendMsg(box, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    if (sel >= 0 && GetControlHooks().ownerItem)
    {
        OWNERITEM item{};
        // The item names the entry field as its window and rectangle, not the list, so the routine
        // that draws list entries draws into the field.
        item.hwnd = entry;
        item.hps = hps;
        item.fsState = focus ? 1 : 0;
        item.rclItem = whole;
        item.idItem = sel;
        item.hItem = reinterpret_cast<std::uintptr_t>(
            PVOIDFROMMR(WinSendMsg(box, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(sel)), nullptr)));
        MRESULT result = nullptr;
        if (GetControlHooks().ownerItem(control, WM_DRAWITEM, MPFROMP(&item), result))
            return;
    }
    WinFillRect(hps, &whole,
                WinQuerySysColor(HWND_DESKTOP, focus ? SYSCLR_HILITEBACKGROUND : SYSCLR_ENTRYFIELD, 0));
    char text[1024] = {};
    WinQueryWindowText(entry, sizeof text, text);
    if (text[0])
        WinDrawText(hps, -1, text, &whole,
                    WinQuerySysColor(HWND_DESKTOP, focus ? SYSCLR_HILITEFOREGROUND : SYSCLR_WINDOWTEXT, 0), 0,
                    DT_LEFT | DT_VCENTER | (control->IsEnabled() ? 0 : DT_HALFTONE));
}

// Messages during which the native field may draw its text, cursor or selection at once, without
// waiting for WM_PAINT. DDLBEditProc hides the field while it handles them and then draws the
// entry again.
bool PassesHidden(ULONG msg)
{
    switch (msg)
    {
    case WM_ENABLE:
    case WM_SETWINDOWPARAMS:
    case WM_SETFOCUS:
    case WM_SETSELECTION:
    case WM_FOCUSCHANGE:
    case EM_SETSEL:
    case EM_SETREADONLY:
    case EM_SETINSERTMODE:
        return true;
    default:
        return false;
    }
}
} // namespace

HWND FindDropDownList(HWND box)
{
    if (const HWND list = FindOwnedList(HWND_OBJECT, box))
        return list;
    return FindOwnedList(HWND_DESKTOP, box);
}

// The field's object is that of its parent, the drop-down box. Focus and key state are recorded
// first; the message then goes to the saved procedure, except for a paint of a self-drawn entry,
// which is answered here.
MRESULT DDLBEditProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    const PFNWP saved = d.windows.savedComboEntryProc;
    Window* control = ControlOf(WinQueryWindow(hwnd, QW_PARENT));
    if (control && msg == WM_SETFOCUS)
    {
        const HWND combo = control->Impl().GetClientHandle();
        // A gain is reported only when the control does not already have the focus and its list is
        // closed, so focus coming back within the same box raises no second event.
        if (!SHORT1FROMMP(mp2))
            TranslateFocus(control, FALSE);
        else if (!control->HasFocus() && !LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)))
            TranslateFocus(control, TRUE);
    }
    else if (control && msg == WM_CHAR)
    {
        if (CharFlags(mp1) & KC_KEYUP)
            control->Impl().CtlMarks() &= static_cast<BYTE>(~CTLMARK_KEYHELD);
        else
            control->Impl().CtlMarks() |= CTLMARK_KEYHELD;
    }
    // DrawsOwnEntry comes last in the test because it may walk the window tree of the whole
    // desktop; messages of other kinds never pay for that.
    if (control && (msg == WM_PAINT || PassesHidden(msg)) && DrawsOwnEntry(control->Impl().GetClientHandle()))
    {
        if (msg == WM_PAINT)
        {
            RECTL update{};
            if (const HPS hps = WinBeginPaint(hwnd, 0, &update))
            {
                DrawOwnEntry(control, hwnd, hps);
                WinEndPaint(hps);
            }
            return nullptr;
        }
        // The field must not paint its own text over the entry: it is hidden for the call.
        const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
        WinSetWindowULong(hwnd, QWL_STYLE, style & ~WS_VISIBLE);
        const MRESULT r = saved ? saved(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
        // The style is read again because the call may have changed other bits, such as read-only.
        // Only WS_VISIBLE is taken from the old value, so a field that was hidden before stays
        // hidden.
        WinSetWindowULong(hwnd, QWL_STYLE, WinQueryWindowULong(hwnd, QWL_STYLE) | (style & WS_VISIBLE));
        if (const HPS hps = WinGetPS(hwnd))
        {
            DrawOwnEntry(control, hwnd, hps);
            WinReleasePS(hps);
        }
        return r;
    }
    return saved ? saved(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Works in stages: the application's hook, the help filter, the library's own translation, then
// the native procedure. A case that breaks lets the native control see the message afterwards; a
// case that returns keeps it away.
MRESULT ControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    Window* window = ControlOf(hwnd);
    if (!window)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (d.input.wndProcHook)
    {
        MRESULT result = nullptr;
        if (d.input.wndProcHook(hwnd, msg, mp1, mp2, &result))
            return result;
    }
    if (d.helpState.helpFilterOn && HelpModeFilter(hwnd, msg, mp1, mp2))
        return MRFROMLONG(1);
    // Both are read before any event runs, because a handler may destroy the window; the final
    // call then needs no access to the object.
    const PFNWP previous = window->Impl().GetPrevProc();
    const ULONG kind = window->Impl().GetKind();
    BOOL runPrevious = TRUE;
    MRESULT result = nullptr;
    switch (msg)
    {
    case WM_DESTROY:
    {
        // The native control goes before its object (its parent window was destroyed).
        if (d.windows.windowIndex)
            d.windows.windowIndex->Remove(WinQueryWindowUShort(hwnd, QWS_ID));
        const MRESULT r = previous ? previous(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
        window->Impl().ClearNativeHandles();
        return r;
    }
    case WM_MOVE:
        TranslateMove(window);
        break;
    case WM_SIZE:
        TranslateSize(window, mp2);
        break;
    case WM_HITTEST:
        // Static text normally answers HT_TRANSPARENT, which passes the pointer to the window
        // behind; HT_NORMAL makes it receive mouse messages itself.
        if (((kind & WINKIND_LISTBOX) && !(kind & WINKIND_DROPDOWN)) || (kind & WINKIND_FIXEDTEXT))
            return MRFROMLONG(HT_NORMAL);
        break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        // A drop-down box's list asks the box, its owner, to measure and draw its entries.
        if ((kind & (WINKIND_LISTBOX | WINKIND_DROPDOWN)) && g_hooks.ownerItem)
        {
            MRESULT owned = nullptr;
            if (g_hooks.ownerItem(window, msg, mp2, owned))
                return owned;
        }
        break;
    case WM_SETFOCUS:
        // Native buttons send their owner no focus notification that TranslateControlMessage could
        // use, so their focus is taken from the message itself.
        if (kind & WINKIND_PMBUTTON)
            TranslateFocus(window, SHORT1FROMMP(mp2));
        break;
    case WM_CONTROL:
        // These come from the box's own parts. While the list is showing, focus moves between
        // field and list are not reported, as the control as a whole keeps the focus.
        if ((kind & WINKIND_COMBOBOX) && !window->Impl().EventsSuppressed() &&
            !LONGFROMMR(WinSendMsg(hwnd, CBM_ISLISTSHOWING, nullptr, nullptr)))
        {
            if (SHORT2FROMMP(mp1) == 1 && !d.input.focusChangeRunning)
                TranslateFocus(window, TRUE);
            else if (SHORT2FROMMP(mp1) == 2)
                TranslateFocus(window, FALSE);
        }
        break;
    case WM_MATCHMNEMONIC:
        // Zero means "no match", so a hidden or disabled button or label does not capture a
        // mnemonic that another control could answer.
        if ((kind & (WINKIND_PMBUTTON | WINKIND_STATIC)) && (!window->IsVisible() || !window->IsEnabled()))
            return nullptr;
        break;
    case WM_CHAR:
    {
        const USHORT flags = CharFlags(mp1);
        const USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : 0;
        const bool enter = vk == VK_NEWLINE || vk == VK_ENTER;
        if (kind & WINKIND_COMBOBOX)
        {
            if (flags & KC_KEYUP)
                window->Impl().CtlMarks() &=
                    static_cast<BYTE>(~(CTLMARK_SELECTPENDING | CTLMARK_TRAVELSELECT));
            else if (vk == VK_DOWN || vk == VK_UP)
                window->Impl().CtlMarks() |= CTLMARK_SELECTPENDING | CTLMARK_TRAVELSELECT;
            // The high bit of the key state means that button 1 is down. This runs after the marks
            // are set, so a held mouse button overrides an arrow key.
            if ((kind & WINKIND_DROPDOWN) && (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000))
                window->Impl().CtlMarks() &=
                    static_cast<BYTE>(~(CTLMARK_SELECTPENDING | CTLMARK_TRAVELSELECT));
            // The default procedure passes the key on to the owner, so Enter can reach the dialog
            // instead of being used up by the box.
            if (!(kind & WINKIND_DROPDOWN) && enter && InDialog(window))
                return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        else if (kind & WINKIND_LISTBOX)
        {
            const char c = static_cast<char>(CharCode(mp2) & 0xFF);
            // Marks keys that move the selection: arrows, and letters, which jump to an entry.
            // Typing "b" sets the mark, typing "7" does not; any key release clears it.
            if (flags & KC_KEYUP)
                window->Impl().CtlMarks() &= static_cast<BYTE>(~CTLMARK_TRAVELSELECT);
            else if (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT ||
                     ((flags & KC_CHAR) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))))
                window->Impl().CtlMarks() |= CTLMARK_TRAVELSELECT;
            if (!(kind & WINKIND_DROPDOWN) && enter && InDialog(window))
                return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        // A false result means that the key was consumed, so the native control never sees it.
        if (!HandleKeyInput(window, mp1, mp2))
            return MRFROMLONG(TRUE);
        break;
    }
    case BM_SETCHECK:
        if (!SHORT1FROMMP(mp1))
            window->Impl().CtlMarks() &= static_cast<BYTE>(~CTLMARK_RADIOCHECKED);
        break;
    case WM_CONTEXTMENU:
    case WM_BEGINDRAG:
        if (!TranslateCommand(window, msg == WM_CONTEXTMENU ? COMMAND_CONTEXTMENU : COMMAND_STARTDRAG, mp1))
            return MRFROMLONG(1);
        break;
    case WM_LU_GETWINDOW:
        return MRFROMP(window);
    default:
        if (IsMouseMessage(msg))
        {
            // Clicks on a simple box, or on a drop-down box whose list is open, go straight to the
            // native control; pointer moves are still translated.
            if ((kind & WINKIND_COMBOBOX) && msg != WM_MOUSEMOVE &&
                (!(kind & WINKIND_DROPDOWN) ||
                 LONGFROMMR(WinSendMsg(hwnd, CBM_ISLISTSHOWING, nullptr, nullptr))))
                break;
            if (msg == WM_MOUSEMOVE)
                runPrevious = TranslateMouseMove(window, mp1, mp2);
            else if (IsButtonDown(msg))
                runPrevious = TranslateButtonDown(window, msg, mp1, mp2);
            else
                runPrevious = TranslateButtonUp(window, msg, mp1, mp2);
            // The mouse handler may have destroyed the control, and then neither the object nor
            // the native procedure may be used any more.
            if (!WinIsWindow(d.hab, hwnd))
                return MRFROMLONG(1);
            result = MRFROMLONG(1);
        }
        break;
    }
    // Cached window presentation spaces are given back before the native procedure runs. Cases
    // that returned earlier do not reach this step.
    if (msg != WM_CREATE && msg != WM_DESTROY && msg != WM_SETWINDOWPARAMS && d.psCache &&
        d.psCache->HasWindowPSs())
        d.psCache->ReleaseWindowPSs();
    if (!runPrevious)
        return result;
    return previous ? previous(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}
