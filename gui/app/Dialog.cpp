/*
 * Creates the native frames of dialogs and tab pages, routes their messages into the library and
 * runs dialogs modally. Creation parks the window in windowUnderCreation while WinCreateDlg runs,
 * because WM_INITDLG arrives inside that call and needs the object to store its handles.
 * TabPageProc hands notifications to DlgProc of the holding dialog, which passes them to WndProc
 * of the client window. Execute picks between the system's modal loop, with other windows disabled
 * under modalCount, and a loop of its own that blocks the parent; EndDialog has to end the same
 * kind of loop that Execute started.
 */
#include "gui/app/Dialog.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/WindowImpl.h"

#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/WndProc.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <array>
#include <string>

namespace
{
bool IsModalType(SHORT type)
{
    return type == WINDOW_MODALDIALOG || (type >= 318 && type <= 323) || type == 371;
}

// From a window upwards, the first top-level system window.
SystemWindow* FrameParentOf(Window* window, bool mdiCounts)
{
    for (Window* w = window; w; w = w->GetParent())
        if (w->Impl().IsFrameWindow() && (mdiCounts || !(w->Impl().GetKind() & WINKIND_MDIWINDOW)))
            return static_cast<SystemWindow*>(w);
    return nullptr;
}

// A window can be enabled while a frame above it is not, so the whole parent chain is tested. The
// parent-modal loop uses this to drop keys meant for a blocked window.
bool DisabledOnTheWay(HWND hwnd)
{
    for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT))
        if (!WinIsWindowEnabled(h))
            return true;
    return false;
}

// The messages a library dialog handles as its client window does (WndProc's cases): its
// controls' notifications must reach the library, never the system's dialog processing.
bool IsClientMessage(ULONG msg)
{
    switch (msg)
    {
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CONTROLPOINTER:
    case WM_CLOSE:
    case WM_HELP:
        return true;
    default:
        return msg >= WM_USER + 100 && msg <= WM_USER + 199;
    }
}

constexpr SHORT kTabPageType = 369;
constexpr SHORT kTabControlType = 370;

// The in-memory template of a dialog frame: one WC_FRAME item, empty text, no controls. A tab
// page's frame is a plain disabled one (enabled once made) without border or title.
std::array<BYTE, 49> FrameTemplate(WinBits winBits, bool tabPage = false)
{
    // Layout: a 14 byte header, a 30 byte item, an empty string at 44 and four bytes of frame
    // flags at 45, 49 in total. Zero filling covers what is not set below, such as position and
    // size.
    std::array<BYTE, 49> t{};
    // Low byte first: 850 is 0x352, so put16(4, 850) stores 0x52 and then 0x03.
    auto put16 = [&](std::size_t at, ULONG v)
    {
        t[at] = static_cast<BYTE>(v);
        t[at + 1] = static_cast<BYTE>(v >> 8);
    };
    ULONG style = FS_NOBYTEALIGN | FS_DLGBORDER | FS_SCREENALIGN;
    ULONG fcf = FCF_DLGBORDER | FCF_NOBYTEALIGN | FCF_NOMOVEWITHOWNER | FCF_SCREENALIGN;
    if (winBits & WB_SYSTEMMODAL)
    {
        style |= FS_SYSMODAL;
        fcf |= FCF_SYSMODAL;
    }
    if (winBits & WB_MOVEABLE)
        fcf |= FCF_TITLEBAR | FCF_SYSMENU;
    // Replaces both values outright, so the system modal and moveable bits have no effect on a tab
    // page.
    if (tabPage)
    {
        style = WS_DISABLED | FS_SCREENALIGN | FS_NOMOVEWITHOWNER | FS_NOBYTEALIGN;
        fcf = FCF_NOBYTEALIGN;
    }
    put16(0, 49);
    put16(2, 0);
    put16(4, 850);
    put16(6, 14);
    put16(8, 1);
    put16(10, 0xFFFF);
    put16(12, 0);
    const std::size_t item = 14;
    put16(item + 0, 0);
    put16(item + 2, 0);
    put16(item + 4, 0); // class by number: WC_FRAME
    put16(item + 6, 1);
    put16(item + 8, 0);
    put16(item + 10, 44);
    put16(item + 12, style & 0xFFFF);
    put16(item + 14, style >> 16);
    put16(item + 24, 0);
    put16(item + 26, 0xFFFF);
    put16(item + 28, 45);
    t[44] = 0;
    for (int i = 0; i < 4; ++i)
        t[45 + i] = static_cast<BYTE>(fcf >> (8 * i));
    return t;
}
} // namespace

// Compares frame handles along the list of system windows. A window whose frame handle is not
// stored yet, as before WM_INITDLG, is not found.
Window* GetDialogOfFrame(HWND frame)
{
    for (Window* w = GetLUData()->windows.firstSystemWindow; w;
         w = static_cast<SystemWindow*>(w)->ImplGetNext())
        if (w->Impl().GetFrameHandle() == frame && (w->Impl().GetKind() & (WINKIND_DIALOG | WINKIND_TABPAGE)))
            return w;
    return nullptr;
}

// --- native window ---------------------------------------------------------------------------

// A tab page: a native dialog inside its parent's frame, holding the page's controls itself.
void CreateTabPageWindow(Window* window, Window* parent, WinBits winBits)
{
    LUDATA& d = *GetLUData();
    const HWND pmParent = parent ? parent->Impl().GetFrameHandle() : HWND_DESKTOP;
    // The kind must be in place before creation: TabPageProc reads it back in WM_INITDLG and
    // stores it again together with the handles.
    window->Impl().SetNativeHandles(0, 0, WINKIND_TABPAGE);
    if (parent && parent->GetType() != kTabControlType)
    {
        window->Impl().SetState(WINSTATE_DIALOGCONTROL, TRUE);
        parent->Impl().SetState(WINSTATE_DIALOGCONTROL, TRUE);
    }
    std::array<BYTE, 49> tmpl = FrameTemplate(winBits, true);
    // Saved and restored rather than cleared, so that a creation started inside another one leaves
    // the outer window in place.
    Window* previous = d.windows.windowUnderCreation;
    d.windows.windowUnderCreation = window;
    const HWND page =
        WinCreateDlg(pmParent, pmParent, &TabPageProc, reinterpret_cast<PDLGTEMPLATE>(tmpl.data()), nullptr);
    d.windows.windowUnderCreation = previous;
    if (!page)
    {
        if (d.application)
            d.application->Exception(EXC_SYSOBJNOTCREATED);
        return;
    }
    // A page has no separate client window, so one handle serves as both frame and client.
    window->Impl().SetNativeHandles(page, page, WINKIND_TABPAGE);
    WinEnableWindow(page, TRUE);
    // The page's background: the stand-in paints dialog frames in the dialog colour already.
    if (parent && (parent->Impl().GetKind() & WINKIND_DIALOG))
        if (const HWND client = WinWindowFromID(parent->Impl().GetFrameHandle(), FID_CLIENT))
            WinSetWindowPos(client, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
}

void Window::CreateDialogWindow(Window* window, Window* parent, WinBits winBits, SHORT type)
{
    LUDATA& d = *GetLUData();
    if (type == kTabPageType)
    {
        CreateTabPageWindow(window, parent, winBits);
        return;
    }
    ULONG kind = WINKIND_DIALOG | WINKIND_SYSWINDOW;
    if (type == WINDOW_DIALOG || type == WINDOW_MODELESSDIALOG)
        kind |= WINKIND_MODELESSDIALOG;
    if (IsModalType(type))
    {
        // A modal dialog without a parent adopts the default one; both the parent pointer and the
        // child link are set by hand here.
        if (!parent && d.defModalParent)
        {
            parent = d.defModalParent;
            window->m_parent = parent;
            parent->ImplAppendChild(window);
        }
        kind |= WINKIND_MODALDIALOG;
        if (type >= 318 && type <= 323)
            kind |= WINKIND_STDDIALOG;
        if (type == 318 || type == 319 || type == 323)
            window->m_lastChildType = 326;
    }
    // DlgProc writes this kind back during WM_INITDLG, so it has to be complete before
    // WinCreateDlg.
    window->m_kind = kind;
    if (winBits & WB_DIALOGCONTROL)
        window->m_state |= WINSTATE_DIALOGCONTROL;
    // Each step up overwrites the owner, and the walk stops at the nearest frame window. A
    // floating window hands ownership to the application window, and without a parent the desktop
    // owns the dialog.
    HWND owner = HWND_DESKTOP;
    for (Window* w = parent; w; w = w->m_parent)
    {
        if (w->m_kind & WINKIND_FLOATINGWINDOW)
            owner = d.appWindow ? d.appWindow->m_hwnd : HWND_DESKTOP;
        else
            owner = w->m_hwnd;
        if (w->Impl().IsFrameWindow())
            break;
    }
    std::array<BYTE, 49> tmpl = FrameTemplate(winBits);
    Window* previous = d.windows.windowUnderCreation;
    d.windows.windowUnderCreation = window;
    const HWND frame =
        WinCreateDlg(HWND_DESKTOP, owner, &DlgProc, reinterpret_cast<PDLGTEMPLATE>(tmpl.data()), nullptr);
    d.windows.windowUnderCreation = previous;
    window->m_frame = frame;
    if (!frame)
    {
        if (d.application)
            d.application->Exception(EXC_SYSOBJNOTCREATED);
        return;
    }
    if (type == WINDOW_MODELESSDIALOG)
        d.modelessDialog = window;
}

// The hook comes first and can end the message with its own result, then the help filter. Whatever
// the cases below do not return goes on to WinDefDlgProc.
MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    if (d.input.wndProcHook)
    {
        MRESULT result = nullptr;
        if (d.input.wndProcHook(hwnd, msg, mp1, mp2, &result))
            return result;
    }
    if (d.helpState.helpFilterOn && HelpModeFilter(hwnd, msg, mp1, mp2))
        return MRFROMLONG(1);
    switch (msg)
    {
    case WM_CALCVALIDRECTS:
        return MRFROMLONG(CVR_ALIGNLEFT | CVR_ALIGNTOP);
    case WM_INITDLG:
    {
        Window* window = d.windows.windowUnderCreation;
        // The client is made with no size and the id FID_CLIENT. That id matters: later cases find
        // the client by it, and HoldingDialog takes a parent for a dialog because it has such a
        // child.
        const HWND client = WinCreateWindow(hwnd, "LUWORK", "", WS_VISIBLE | WS_GROUP, 0, 0, 0, 0, hwnd,
                                            HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (window)
            window->Impl().SetNativeHandles(hwnd, client, window->Impl().GetKind());
        if (!client && d.application)
            d.application->Exception(EXC_SYSOBJNOTCREATED);
        break;
    }
    case WM_TRANSLATEACCEL:
        if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WndProc(client, msg, mp1, mp2);
        break;
    case WM_CHAR:
    {
        Window* dialog = GetDialogOfFrame(hwnd);
        if (dialog && UsesDialogNavigation(dialog) && HandleDialogKey(dialog, SHORT1FROMMP(mp1), mp1, mp2))
            return MRFROMLONG(TRUE);
        break;
    }
    default:
        if (IsClientMessage(msg))
            if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT))
                return WndProc(client, msg, mp1, mp2);
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The dialog holding a tab page: the page's parent when that is a dialog frame, else the
// parent of the page's owner (the notebook's dialog).
HWND HoldingDialog(HWND page, bool& parentIsDialog)
{
    const HWND parent = WinQueryWindow(page, QW_PARENT);
    parentIsDialog = parent && WinWindowFromID(parent, FID_CLIENT) != 0;
    if (parentIsDialog)
        return parent;
    const HWND owner = WinQueryWindow(page, QW_OWNER);
    return owner ? WinQueryWindow(owner, QW_PARENT) : 0;
}

MRESULT TabPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    if (d.input.wndProcHook)
    {
        MRESULT result = nullptr;
        if (d.input.wndProcHook(hwnd, msg, mp1, mp2, &result))
            return result;
    }
    if (d.helpState.helpFilterOn && HelpModeFilter(hwnd, msg, mp1, mp2))
        return MRFROMLONG(1);
    bool parentIsDialog = false;
    switch (msg)
    {
    case WM_CALCVALIDRECTS:
        return MRFROMLONG(CVR_ALIGNLEFT | CVR_ALIGNTOP);
    case WM_INITDLG:
        if (Window* window = d.windows.windowUnderCreation)
            window->Impl().SetNativeHandles(hwnd, hwnd, window->Impl().GetKind());
        break;
    case WM_COMMAND:
    case WM_HELP:
    case WM_CLOSE:
    case WM_CONTROL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_TRANSLATEACCEL:
    case WM_USER + 100:
        // DlgProc is called directly with the dialog's handle, so its hook and help filter checks
        // run again, now for the dialog.
        if (const HWND dialog = HoldingDialog(hwnd, parentIsDialog))
            return DlgProc(dialog, msg, mp1, mp2);
        break;
    case WM_CHAR:
    {
        const HWND dialog = HoldingDialog(hwnd, parentIsDialog);
        const USHORT flags = SHORT1FROMMP(mp1);
        const USHORT vk = SHORT2FROMMP(mp2);
        // Enter and Esc concern the whole dialog and go there even from a notebook page. Tab in a
        // notebook page stays with the page, since there parentIsDialog is false; in a page placed
        // straight in a dialog it goes to the dialog.
        const bool dialogKey =
            (flags & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_ESC);
        if (dialog && (dialogKey || parentIsDialog))
            return DlgProc(dialog, msg, mp1, mp2);
        break;
    }
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// --- modal disabling -------------------------------------------------------------------------

void DisableOtherWindows(Window* dialog)
{
    LUDATA& d = *GetLUData();
    // Only the outermost call disables. With two nested dialogs the count goes 1, 2, then back to
    // 1 and 0 through EnableOtherWindows, which acts at 0.
    if (++d.modalCount != 1)
        return;
    for (Window* w = d.windows.firstSystemWindow; w; w = static_cast<SystemWindow*>(w)->ImplGetNext())
    {
        if ((w->Impl().GetKind() & (WINKIND_MDIWINDOW | WINKIND_MODALDIALOG)) || w == dialog ||
            w == d.helpState.tipWindow)
            continue;
        // Windows already hidden or disabled are passed over without a mark, since
        // EnableOtherWindows enables whatever carries it.
        if (!(w->Impl().GetState() & WINSTATE_VISIBLE) || !w->IsEnabled())
            continue;
        bool isParent = false;
        // The dialog's ancestors stay enabled, or the application window when it has no parent. A
        // floating window is disabled even if it is an ancestor.
        if (!(w->Impl().GetKind() & WINKIND_FLOATINGWINDOW))
        {
            if (dialog && dialog->GetParent())
            {
                for (Window* p = dialog->GetParent(); p; p = p->GetParent())
                    isParent = isParent || p == w;
            }
            else
                isParent = w == d.appWindow;
        }
        if (isParent)
            continue;
        w->Enable(FALSE);
        w->Impl().SetState(WINSTATE_MODALDISABLED, TRUE);
    }
}

void EnableOtherWindows()
{
    LUDATA& d = *GetLUData();
    // A call without a matching disable returns here instead of wrapping the count below zero.
    if (d.modalCount == 0 || --d.modalCount != 0)
        return;
    for (Window* w = d.windows.firstSystemWindow; w; w = static_cast<SystemWindow*>(w)->ImplGetNext())
        if (w->Impl().GetState() & WINSTATE_MODALDISABLED)
            w->Enable(TRUE);
}

// --- Dialog ----------------------------------------------------------------------------------

Dialog::Dialog(SHORT type, Window* parent, WinBits winBits) : SystemWindow(type, parent, winBits)
{
    ImplSetActive(TRUE);
}

Dialog::Dialog(Window* parent, const ResId& id) : SystemWindow(parent, WithClassType(id, WINDOW_DIALOG))
{
    ImplSetActive(TRUE);
    // The controls already exist after the base constructor. The first child of type 327 and the
    // first of type 328 become the buttons that DialogCancelRequest looks for; later ones of the
    // same type are ignored.
    for (USHORT i = 0; i < GetChildCount(); ++i)
    {
        Window* child = GetChild(i);
        if (child->GetType() == 327 && !m_okButton)
            m_okButton = child;
        else if (child->GetType() == 328 && !m_cancelButton)
            m_cancelButton = child;
    }
}

Dialog::~Dialog()
{
    LUDATA& d = *GetLUData();
    if (d.modelessDialog == this)
        d.modelessDialog = nullptr;
}

void Dialog::CenterOverParent()
{
    if (!(Impl().GetState() & WINSTATE_POSNOTSET))
        return;
    LUDATA& d = *GetLUData();
    const LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    Point origin(0, 0);
    Size area(screenCx, screenCy);
    // An MDI window serves as reference for a parent-modal dialog; for others the search passes on
    // to the frame above it.
    const bool mdiCounts =
        (Impl().GetKind() & WINKIND_MODALDIALOG) && static_cast<ModalDialog*>(this)->IsParentModal();
    Window* reference = FrameParentOf(GetParent(), mdiCounts);
    if (!reference)
        reference = d.appWindow;
    if (reference && reference->IsVisible() &&
        !((reference->Impl().GetKind() & WINKIND_WORKWINDOW) &&
          static_cast<WorkWindow*>(reference)->IsMinimized()))
    {
        if (reference->Impl().GetKind() & WINKIND_MDIWINDOW)
        {
            origin = reference->OutputToScreenPixel(Point(0, 0));
            area = reference->GetOutputSizePixel();
        }
        else
        {
            origin = reference->GetPosPixel();
            area = reference->GetSizePixel();
        }
    }
    const Size size = GetSizePixel();
    // With a parent at 100, 80 of 600 by 400 and a dialog of 300 by 200, x is 250 and y is 180;
    // the last step turns x into 248.
    LONG x = origin.X() + (area.Width() - size.Width()) / 2;
    LONG y = origin.Y() + (area.Height() - size.Height()) / 2;
    if (x + size.Width() > screenCx)
        x = screenCx - size.Width();
    if (y + size.Height() > screenCy)
        y = screenCy - size.Height();
    // Tested after the right and bottom edges, so a dialog larger than the screen starts at 0 and
    // keeps its top left corner in view. It also leaves x non-negative for the rounding down to a
    // multiple of 8.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    x -= x % 8;
    SetPosPixel(Point(x, y));
}

void Dialog::SetInitialFocus()
{
    const HWND frame = Impl().GetFrameHandle();
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (focus && WinQueryWindow(focus, QW_PARENT) == frame &&
        (WinQueryWindowULong(focus, QWL_STYLE) & WS_TABSTOP))
        return;
    HWND target = 0;
    if (UsesDialogNavigation(this))
    {
        if (Window* first = GetFirstTabWindow(this))
            target = first->Impl().GetInnerChild() ? first->Impl().GetInnerChild()->Impl().GetClientHandle()
                                                   : first->Impl().GetClientHandle();
    }
    else
    {
        target = WinEnumDlgItem(frame, 0, EDI_FIRSTTABITEM);
        char className[8] = {};
        // Class #40 is the notebook. The focus should land on the first tab stop of its top page;
        // if the page, its window or such a control is absent, the notebook itself gets it.
        if (target && WinQueryClassName(target, sizeof className, className) &&
            std::string(className) == "#40")
        {
            const ULONG page =
                LONGFROMMR(WinSendMsg(target, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_TOP, BKA_MAJOR)));
            const HWND pageWindow =
                page ? static_cast<HWND>(
                           LONGFROMMR(WinSendMsg(target, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), nullptr)))
                     : 0;
            const HWND inner = pageWindow ? WinEnumDlgItem(pageWindow, 0, EDI_FIRSTTABITEM) : 0;
            if (inner && (WinQueryWindowULong(inner, QWL_STYLE) & WS_TABSTOP))
                target = inner;
        }
    }
    if (target)
        WinSetFocus(HWND_DESKTOP, target);
}

// The cancel request of a dialog (DID_CANCEL from a push button, WM_CLOSE).
void DialogCancelRequest(Window* window)
{
    auto* dialog = static_cast<Dialog*>(window);
    // Clicking a button runs its handler, so the dialog cancels as if the user had pressed it. The
    // OK button stands in when there is no cancel button, and Close is reached only with neither
    // and a closeable dialog.
    Window* button =
        dialog->ImplGetCancelButton() ? dialog->ImplGetCancelButton() : dialog->ImplGetOKButton();
    if (button)
    {
        WinSendMsg(button->Impl().GetClientHandle(), BM_CLICK, MPFROMLONG(TRUE), nullptr);
        return;
    }
    if (dialog->IsCloseable())
        dialog->Close();
}

// --- ModelessDialog --------------------------------------------------------------------------

ModelessDialog::ModelessDialog(Window* parent, WinBits winBits)
    : Dialog(WINDOW_MODELESSDIALOG, parent, winBits)
{
}

ModelessDialog::ModelessDialog(Window* parent, const ResId& id)
    : Dialog(parent, WithClassType(id, WINDOW_MODELESSDIALOG))
{
    // A dialog built from a resource shows itself; the other constructor leaves Show to its
    // caller, as CreditsDialog does.
    if (!(GetStyle() & WB_HIDE))
        Show();
}

ModelessDialog::~ModelessDialog() = default;

// --- ModalDialog -----------------------------------------------------------------------------

ModalDialog::ModalDialog(SHORT type, Window* parent, WinBits winBits) : Dialog(type, parent, winBits)
{
    // Copied at construction, so a later change of the global setting does not reach this dialog.
    // It is a wish: Execute still decides whether it can be met.
    m_parentModal = GetLUData()->parentModal;
}

ModalDialog::ModalDialog(Window* parent, WinBits winBits) : ModalDialog(WINDOW_MODALDIALOG, parent, winBits)
{
}

ModalDialog::ModalDialog(Window* parent, const ResId& id)
    : Dialog(parent, WithClassType(id, WINDOW_MODALDIALOG))
{
    m_parentModal = GetLUData()->parentModal;
}

ModalDialog::~ModalDialog() = default;

BOOL ModalDialog::Close()
{
    EndDialog(0);
    return TRUE;
}

SHORT ModalDialog::Execute()
{
    LUDATA& d = *GetLUData();
    const HWND frame = Impl().GetFrameHandle();
    if (!frame)
        return 0;
    // Dismissing a dialog leaves its mark in these two words. Putting them back at the end lets
    // the same dialog be executed again.
    const USHORT savedFlags = WinQueryWindowUShort(frame, QWS_FLAGS);
    const USHORT savedResult = WinQueryWindowUShort(frame, QWS_RESULT);
    if (const HWND title = WinWindowFromID(frame, FID_TITLEBAR))
        WinSendMsg(title, TBM_SETHILITE, MPFROMSHORT(TRUE), nullptr);
    const USHORT waitCount = Application::SuspendWaitPointer();
    m_inExecute = 1;
    SHORT result = 0;
    SystemWindow* frameParent = FrameParentOf(GetParent(), true);
    bool parentModal = false;
    // Parent-modal operation needs either an MDI parent, with no MDI window already running such a
    // dialog, or a modal dialog that is itself running parent-modal. Otherwise DisableOtherWindows
    // blocks the application's other windows.
    if (m_parentModal && frameParent)
    {
        if (frameParent->Impl().GetKind() & WINKIND_MDIWINDOW)
        {
            parentModal = true;
            for (Window* w = d.windows.firstSystemWindow; w; w = static_cast<SystemWindow*>(w)->ImplGetNext())
                if ((w->Impl().GetKind() & WINKIND_MDIWINDOW) &&
                    static_cast<SystemWindow*>(w)->ImplGetRunningModal())
                    parentModal = false;
        }
        else if ((frameParent->Impl().GetKind() & WINKIND_MODALDIALOG) &&
                 static_cast<ModalDialog*>(frameParent)->m_parentModal &&
                 static_cast<ModalDialog*>(frameParent)->m_inExecute)
            parentModal = true;
    }
    if (parentModal)
        result = ImplExecuteParentModal(frameParent);
    else
    {
        // EndDialog chooses its way out by this flag, so it must be cleared here to reach
        // WinDismissDlg.
        m_parentModal = 0;
        DisableOtherWindows(this);
        Impl().SetState(WINSTATE_VISIBLE, TRUE);
        CenterOverParent();
        SetInitialFocus();
        result = static_cast<SHORT>(WinProcessDlg(frame));
        EnableOtherWindows();
    }
    if (WinIsWindow(d.hab, frame))
    {
        WinSetWindowUShort(frame, QWS_FLAGS, savedFlags);
        WinSetWindowUShort(frame, QWS_RESULT, savedResult);
    }
    Impl().SetState(WINSTATE_VISIBLE, FALSE);
    Application::ResumeWaitPointer(waitCount);
    m_inExecute = 0;
    return result;
}

SHORT ModalDialog::ImplExecuteParentModal(SystemWindow* frameParent)
{
    LUDATA& d = *GetLUData();
    // Returned unchanged if the loop ends without EndDialog, as on WM_QUIT.
    m_result = 0;
    CenterOverParent();
    Show();
    SetInitialFocus();
    // Set before the handler is called and cleared before it is called again, so the handler sees
    // the current state both times.
    frameParent->ImplSetRunningModal(this);
    frameParent->GetModalStateHdl().Call(frameParent);
    const bool disableParent = !(frameParent->Impl().GetKind() & WINKIND_MDIWINDOW);
    // Remembered so that a parent that was disabled beforehand stays disabled afterwards.
    const bool parentWasEnabled = disableParent && frameParent->IsEnabled();
    if (disableParent)
        frameParent->Enable(FALSE);
    QMSG q{};
    // EndDialog ends the loop by clearing m_inExecute; the handle tests catch a window destroyed
    // while a message was handled.
    while (Impl().GetClientHandle() && WinIsWindow(d.hab, Impl().GetClientHandle()) && m_inExecute)
    {
        if (!WinGetMsg(d.hab, &q, 0, 0, 0))
            break;
        if (q.msg == WM_CHAR && (DisabledOnTheWay(q.hwnd) || PreTranslateKey(&q, FALSE)))
            continue;
        WinDispatchMsg(d.hab, &q);
    }
    // WM_QUIT, or the dialog went away under the loop: the application's loop ends too.
    if (m_inExecute)
        d.quitSeen = 1;
    frameParent->ImplSetRunningModal(nullptr);
    frameParent->GetModalStateHdl().Call(frameParent);
    if (parentWasEnabled)
        frameParent->Enable(TRUE);
    Hide();
    return m_result;
}

void ModalDialog::EndDialog(SHORT result)
{
    LUDATA& d = *GetLUData();
    if (!m_inExecute)
        return;
    if (!Impl().GetClientHandle())
    {
        // A message box: PM runs it; it ends on WM_CLOSE to its own window.
        m_result = result;
        // Walks the top-level windows from the front. The queue comparison excludes a window with
        // the same id that belongs to another message queue.
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            if (WinQueryWindowUShort(h, QWS_ID) == 0x7070 &&
                static_cast<HMQ>(WinQueryWindowULong(h, QWL_HMQ)) == d.hmq)
            {
                WinSendMsg(h, WM_CLOSE, nullptr, nullptr);
                break;
            }
        return;
    }
    if (d.windows.systemDialog == this && d.windows.systemDialogResult)
    {
        // A standard dialog over a system dialog: the system dialog closes on its cancel.
        *d.windows.systemDialogResult = result;
        WinSendMsg(Impl().GetClientHandle(), WM_COMMAND, MPFROMSHORT(DID_CANCEL),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return;
    }
    if (m_parentModal)
    {
        m_result = result;
        m_inExecute = 0;
        // The loop sees the end after its next message; one is on the way.
        WinPostQueueMsg(d.hmq, WM_NULL, nullptr, nullptr);
        return;
    }
    // The other windows must be enabled before the dialog vanishes, so that one of them can become
    // active. Execute calls EnableOtherWindows again after WinProcessDlg returns, so the count is
    // raised to balance it: 1 drops to 0, goes back to 1 and ends at 0.
    EnableOtherWindows();
    ++d.modalCount;
    // A result of -1 travels as 65535 and becomes -1 again by the cast in Execute.
    WinDismissDlg(Impl().GetFrameHandle(), static_cast<USHORT>(result));
}
