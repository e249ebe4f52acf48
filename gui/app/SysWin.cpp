/*
 * Manages top-level windows and the native frames around them. Each SystemWindow links itself into
 * the library's window list for its lifetime, and WorkWindow adds icon, minimum size and minimized
 * or maximized state, which it asks of the native frame instead of storing. WorkWinFrameProc sees
 * frame messages before the saved or default frame procedure, finds the library window through the
 * frame's client, and answers or adjusts a few of them. FrameProc serves a simpler frame that
 * draws a thin border around a single child.
 */
#include "gui/app/SysWin.h"

#include "gui/app/Application.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/SysChange.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/ResourceData.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinTrack.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>

namespace
{
// The user may not track a work window's frame smaller than its minimum output size with the
// borders, the title bar and (the application window's) menu bar around it.
void RaiseMinTrackSize(WorkWindow* window, TRACKINFO* info)
{
    const Size& min = window->GetMinOutputSizePixel();
    // A minimum of 0 by 0 means that none was set.
    if (!info || (min.Width() == 0 && min.Height() == 0))
        return;
    const bool sizeable = (window->Impl().GetState() & WINSTATE_SIZEABLE) != 0;
    const LONG bx = WinQuerySysValue(HWND_DESKTOP, sizeable ? SV_CXSIZEBORDER : SV_CXBORDER);
    const LONG by = WinQuerySysValue(HWND_DESKTOP, sizeable ? SV_CYSIZEBORDER : SV_CYBORDER);
    LONG cy = min.Height() + 2 * by + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    if (window == GetLUData()->appWindow && GetLUData()->appMenu)
        cy += WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    // The larger value wins, so the system's own minimum is not lowered. A minimum of 200 by 100
    // with borders of 4 and a title bar of 20 gives 208 by 128, plus the menu height where there
    // is one.
    info->ptlMinTrackSize.x = std::max(info->ptlMinTrackSize.x, min.Width() + 2 * bx);
    info->ptlMinTrackSize.y = std::max(info->ptlMinTrackSize.y, cy);
}

// The library window whose frame this is (through the frame's client).
Window* WindowOfFrame(HWND frame)
{
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    // Null while the frame has no client or the client has no window attached, so callers must
    // test it.
    return client ? static_cast<Window*>(WinQueryWindowPtr(client, 0)) : nullptr;
}
} // namespace

// --- system window -------------------------------------------------------------------------

SystemWindow::SystemWindow(SHORT type, Window* parent, WinBits winBits) : Window(type, parent, winBits)
{
    ImplInitSystem();
}

SystemWindow::SystemWindow(Window* parent, const ResId& id)
    : Window(parent, WithClassType(id, WINDOW_SYSWINDOW))
{
    ImplInitSystem();
}

void SystemWindow::ImplInitSystem()
{
    LUDATA& d = *GetLUData();
    // New windows go to the head, so the list runs from newest to oldest.
    m_next = static_cast<SystemWindow*>(d.windows.firstSystemWindow);
    d.windows.firstSystemWindow = this;
    // Without WB_CLOSEABLE the system menu's close item is greyed, provided the frame has such a
    // menu.
    if (GetStyle() & WB_CLOSEABLE)
        m_closeable = 1;
    else if (const HWND sysMenu = WinWindowFromID(Impl().GetFrameHandle(), FID_SYSMENU))
        WinSendMsg(sysMenu, MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE),
                   MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
}

SystemWindow::~SystemWindow()
{
    LUDATA& d = *GetLUData();
    // Walks the links, not the windows, so the head and a middle entry are taken out the same way.
    for (SystemWindow** link = reinterpret_cast<SystemWindow**>(&d.windows.firstSystemWindow); *link;
         link = &(*link)->m_next)
        if (*link == this)
        {
            *link = m_next;
            break;
        }
}

void SystemWindow::Activate() {}

void SystemWindow::Deactivate() {}

BOOL SystemWindow::Close()
{
    // Closing just hides the window; the object lives on until its owner deletes it. For the
    // application window it also ends the program.
    Hide();
    if (this == GetLUData()->appWindow)
        Application::Quit();
    return TRUE;
}

// --- work window ---------------------------------------------------------------------------

WorkWindow::WorkWindow(SHORT type, Window* parent, WinBits winBits) : SystemWindow(type, parent, winBits)
{
    SetIcon(m_icon);
}

WorkWindow::WorkWindow(Window* parent, WinBits winBits) : WorkWindow(WINDOW_WORKWINDOW, parent, winBits) {}

WorkWindow::WorkWindow(Window* parent, const ResId& id)
    : SystemWindow(parent, WithClassType(id, WINDOW_WORKWINDOW))
{
    SetIcon(m_icon);
    // The icon and show state are read just when the base class found the window's resource.
    if (!Impl().WasResRead())
        return;
    USHORT flags = 0, showState = 0;
    {
        // The work window's own fields follow the window part of the same record.
        ResRecordScope record(id, WINDOW_WORKWINDOW);
        if (!record.IsOpen())
            return;
        gfx::ResourceReader reader(record.Own(), record.OwnSize());
        WindowResFields fields;
        // The window fields are parsed again merely to move the reader past them. Bit 0 of flags
        // says that an icon resource follows.
        if (ParseWindowFields(reader, fields) && reader.Word(flags) && reader.Word(showState) &&
            (flags & 0x0001))
        {
            // Kept before Embedded moves the reader on, because the icon is built from the start
            // of its own record.
            const BYTE* at = reader.Position();
            gfx::ResourceHeader header;
            const BYTE* own = nullptr;
            ULONG ownSize = 0;
            if (reader.Embedded(header, own, ownSize))
                SetIcon(Icon(ResId(at, record.GetResMgr())));
        }
    }
    // Applied after the record is closed and before the window is first shown.
    if (showState == 1)
        Minimize();
    else if (showState == 2)
        Maximize();
    // Windows of another type are not shown here, whatever their style.
    if (GetType() == WINDOW_WORKWINDOW && !(GetStyle() & WB_HIDE))
        Show();
}

void WorkWindow::SetIcon(const Icon& icon)
{
    // The member is set first and keeps the handle alive for as long as the frame uses it.
    m_icon = icon;
    WinSendMsg(Impl().GetFrameHandle(), WM_SETICON, MPFROMLONG(m_icon.GetHandle()), nullptr);
}

WorkWindow::~WorkWindow()
{
    // Takes the icon off the frame before m_icon is destroyed and may release the handle.
    if (Impl().GetFrameHandle())
        WinSendMsg(Impl().GetFrameHandle(), WM_SETICON, nullptr, nullptr);
}

void WorkWindow::ImplSetFrameState(ULONG flag)
{
    // The size and move messages sent during the change may clear these two bits; they are put
    // back at the end, so a window not yet placed still counts as unplaced.
    const ULONG kept = m_state & (WINSTATE_POSNOTSET | WINSTATE_SIZENOTSET);
    // An unplaced, hidden document window ignores the size messages of the state change: its
    // first Show places and sizes it.
    const bool hold = (Impl().GetKind() & WINKIND_MDIWINDOW) && !IsVisible() &&
                      kept == (WINSTATE_POSNOTSET | WINSTATE_SIZENOTSET) && !(m_state & WINSTATE_INCREATE);
    if (hold)
        m_state |= WINSTATE_INCREATE;
    WinSetWindowPos(Impl().GetFrameHandle(), 0, 0, 0, 0, 0, flag);
    if (hold)
        m_state &= ~WINSTATE_INCREATE;
    m_state = (m_state & ~(WINSTATE_POSNOTSET | WINSTATE_SIZENOTSET)) | kept;
}

void WorkWindow::Minimize()
{
    // Asked before the change, while the frame can still tell that it was maximized.
    if (IsMaximized())
        m_state |= WINSTATE_WASMAXIMIZED;
    else
        m_state &= ~WINSTATE_WASMAXIMIZED;
    ImplSetFrameState(SWP_MINIMIZE);
}

void WorkWindow::Maximize()
{
    ImplSetFrameState(SWP_MAXIMIZE);
}

void WorkWindow::Restore()
{
    ImplSetFrameState(SWP_RESTORE);
}

BOOL WorkWindow::IsMinimized() const
{
    SWP swp{};
    // Asking the frame also covers changes the user made through its title bar or system menu.
    WinQueryWindowPos(Impl().GetFrameHandle(), &swp);
    return (swp.fl & SWP_MINIMIZE) != 0;
}

BOOL WorkWindow::IsMaximized() const
{
    SWP swp{};
    WinQueryWindowPos(Impl().GetFrameHandle(), &swp);
    return (swp.fl & SWP_MAXIMIZE) != 0;
}

// --- frame procedures ----------------------------------------------------------------------

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (GetLUData()->helpState.helpFilterOn && HelpModeFilter(hwnd, msg, mp1, mp2))
        return MRFROMLONG(1);
    // The frame's topmost child is taken as its content.
    const HWND child = WinQueryWindow(hwnd, QW_TOP);
    switch (msg)
    {
    case WM_DESTROY:
        if (child)
            WinDestroyWindow(child);
        break;
    case WM_SHOW:
        if (child)
            WinShowWindow(child, SHORT1FROMMP(mp1));
        break;
    case WM_SIZE:
    {
        const LONG cx = SHORT1FROMMP(mp2), cy = SHORT2FROMMP(mp2);
        // Leaves the border free: a frame of 100 by 50 puts the child at 1, 2 with 97 by 47, so
        // columns 1 to 97 and rows 2 to 48 are its own.
        if (child)
            WinSetWindowPos(child, 0, 1, 2, cx - 3, cy - 3, SWP_MOVE | SWP_SIZE);
        // The border lies along the edges, so a new size needs the whole frame painted again.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    case WM_SETWINDOWPARAMS:
    case WM_QUERYWINDOWPARAMS:
    case WM_CHAR:
        // Text, parameter and key messages are the child's business; without a child the answer is
        // 0.
        return child ? WinSendMsg(child, msg, mp1, mp2) : nullptr;
    case WM_SETFOCUS:
        // The focus change is still in progress during this message, so handing it to the child is
        // put off.
        if (SHORT1FROMMP(mp2) && child)
            SetFocusDeferred(child);
        break;
    case WM_PAINT:
    {
        RECTL update{};
        const HPS ps = WinBeginPaint(hwnd, 0, &update);
        if (ps)
        {
            RECTL r{};
            WinQueryWindowRect(hwnd, &r);
            const LONG w = r.xRight, h = r.yTop;
            GpiSetColor(ps, SYSCLR_BUTTONDARK);
            POINTL p{0, 1};
            GpiMove(ps, &p);
            // For 100 by 50 the dark box runs from 0, 1 to 98, 49; the light lines then fill row 0
            // and column 99, giving an etched look.
            p = {w - 2, h - 1};
            GpiBox(ps, DRO_OUTLINE, &p, 0, 0);
            GpiSetColor(ps, SYSCLR_BUTTONLIGHT);
            p = {0, 0};
            GpiMove(ps, &p);
            p = {w - 1, 0};
            GpiLine(ps, &p);
            p = {w - 1, h - 1};
            // Continues from the corner where the previous line ended.
            GpiLine(ps, &p);
            WinEndPaint(ps);
        }
        return nullptr;
    }
    case WM_ERASEBACKGROUND:
        // Nothing is erased: the child covers the inside and WM_PAINT draws the border.
        return nullptr;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT WorkWinFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    const PFNWP saved = d.windows.savedWorkFrameProc ? d.windows.savedWorkFrameProc : &WinDefFrameProc;
    Window* window = WindowOfFrame(hwnd);
    const bool appFrame = window && window == d.appWindow;
    if (d.helpState.helpFilterOn && HelpModeFilter(hwnd, msg, mp1, mp2))
        return MRFROMLONG(1);
    // Just the application frame handles these; with several work windows open, each would
    // otherwise start its own broadcast.
    if (appFrame && HandleSystemChange(msg))
        return nullptr;
    switch (msg)
    {
    case WM_ACTIVATE:
        // A floating window taking the focus leaves the application frame active.
        if (appFrame && !SHORT1FROMMP(mp1) && d.input.focusToFloatingWindow)
        {
            // The flag serves for one deactivation, which is swallowed; the next one is handled
            // normally.
            d.input.focusToFloatingWindow = 0;
            return nullptr;
        }
        if (window)
            TranslateActivate(window, SHORT1FROMMP(mp1));
        break;
    case WM_SYSCOMMAND:
        if (appFrame && d.fullScreenMode)
        {
            const USHORT command = SHORT1FROMMP(mp1);
            // In full screen mode, size and position are fixed: these commands sound a note and
            // are dropped, while others such as closing go through.
            if (command == SC_SIZE || command == SC_MOVE || command == SC_MINIMIZE ||
                command == SC_MAXIMIZE || command == SC_RESTORE)
            {
                WinAlarm(HWND_DESKTOP, WA_NOTE);
                return nullptr;
            }
        }
        break;
    case WM_NEXTMENU:
        // The active document's system menu sits between the application's system menu and
        // its menu bar.
        if (appFrame && d.mdiApp && d.mdi.activeMdiWindow)
        {
            const HWND from = HWNDFROMMP(mp1);
            const BOOL backwards = SHORT1FROMMP(mp2);
            // Going forwards the step starts at the system menu, going backwards at the menu bar.
            // Other starting points, or a document without a system menu, get the frame's usual
            // answer.
            if ((!backwards && from == WinWindowFromID(hwnd, FID_SYSMENU)) ||
                (backwards && from == WinWindowFromID(hwnd, FID_MENU)))
                if (const HWND docMenu =
                        WinWindowFromID(d.mdi.activeMdiWindow->Impl().GetFrameHandle(), FID_SYSMENU))
                    return MRFROMLONG(docMenu);
        }
        break;
    case WM_HITTEST:
        if (window && window == d.helpState.tipWindow)
            return MRFROMLONG(HT_TRANSPARENT);
        break;
    case WM_QUERYTRACKINFO:
    {
        // The frame procedure has to fill in the structure first, or it would overwrite the raised
        // minimum.
        const MRESULT answer = saved(hwnd, msg, mp1, mp2);
        if (window && (window->Impl().GetKind() & WINKIND_WORKWINDOW) &&
            !(window->Impl().GetState() & WINSTATE_FROMRES))
            RaiseMinTrackSize(static_cast<WorkWindow*>(window), static_cast<TRACKINFO*>(PVOIDFROMMP(mp2)));
        return answer;
    }
    default:
        break;
    }
    return saved(hwnd, msg, mp1, mp2);
}
