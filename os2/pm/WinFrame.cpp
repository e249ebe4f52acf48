#include "os2/pm/WinFrame.h"
#include "os2/pm/PmServices.h"

#include "os2/gpi/Gpi.h"
#include "os2/pm/ControlSupport.h"
#include "os2/pm/PmState.h"
#include "os2/pm/RectList.h"
#include "os2/pm/WinAccel.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinPaint.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinTrack.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace os2::pm
{
namespace
{
struct Task
{
    HWND frame;
    std::string title;
    HSWITCH handle = 0;
    ULONG visibility = 0;
};
std::vector<Task> g_tasks; // guarded by the window manager's lock
HSWITCH g_nextSwitch = 1;
// Attributes (MIA_) of "#4" items by window and item id; handles never repeat.

LONG Sys(LONG index)
{
    return WinQuerySysValue(HWND_DESKTOP, index);
}

// Width of the border of a frame with these creation flags.
POINTL BorderOf(ULONG fcf)
{
    if (fcf & FCF_SIZEBORDER)
        return {Sys(SV_CXSIZEBORDER), Sys(SV_CYSIZEBORDER)};
    if (fcf & FCF_DLGBORDER)
        return {Sys(SV_CXDLGFRAME), Sys(SV_CYDLGFRAME)};
    if (fcf & FCF_BORDER)
        return {Sys(SV_CXBORDER), Sys(SV_CYBORDER)};
    return {0, 0};
}

ULONG FlagsOf(HWND frame)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(frame);
    return w ? w->frameFlags : 0;
}

// Height taken above the client: title bar and menu.
LONG TopBandOf(HWND frame, ULONG fcf)
{
    LONG band = 0;
    if (fcf & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX))
        band += Sys(SV_CYTITLEBAR);
    if (WinWindowFromID(frame, FID_MENU))
        band += Sys(SV_CYMENU);
    return band;
}

void Place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy)
{
    if (hwnd)
        WinSetWindowPos(hwnd, 0, x, y, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0),
                        SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
}

ULONG FormatFrame(HWND frame)
{
    const ULONG fcf = FlagsOf(frame);
    RECTL r{};
    WinQueryWindowRect(frame, &r);
    const POINTL b = BorderOf(fcf);
    const LONG left = b.x, right = r.xRight - b.x, top = r.yTop - b.y, bottom = b.y;
    const LONG title = Sys(SV_CYTITLEBAR);
    ULONG count = 0;
    LONG barTop = top;
    if (fcf & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX))
    {
        const HWND sys = WinWindowFromID(frame, FID_SYSMENU);
        const HWND minmax = WinWindowFromID(frame, FID_MINMAX);
        const LONG sysCx = sys ? title : 0;
        LONG mmCx = 0;
        if (minmax)
            mmCx =
                Sys(SV_CXMINMAXBUTTON) * (((fcf & FCF_MINBUTTON) ? 1 : 0) + ((fcf & FCF_MAXBUTTON) ? 1 : 0));
        Place(sys, left, top - title, sysCx, title);
        Place(minmax, right - mmCx, top - title, mmCx, title);
        Place(WinWindowFromID(frame, FID_TITLEBAR), left + sysCx, top - title, right - left - sysCx - mmCx,
              title);
        count += (sys ? 1 : 0) + (minmax ? 1 : 0) + (WinWindowFromID(frame, FID_TITLEBAR) ? 1 : 0);
        barTop -= title;
    }
    if (const HWND menu = WinWindowFromID(frame, FID_MENU))
    {
        Place(menu, left, barTop - Sys(SV_CYMENU), right - left, Sys(SV_CYMENU));
        barTop -= Sys(SV_CYMENU);
        ++count;
    }
    if (const HWND client = WinWindowFromID(frame, FID_CLIENT))
    {
        Place(client, left, bottom, right - left, barTop - bottom);
        ++count;
    }
    return count;
}

bool IsInnerFrame(HWND frame)
{
    std::lock_guard lock(Pm().mutex);
    return InnerFrameLocked(frame) == frame;
}

bool IsActiveFrame(HWND frame)
{
    if (IsInnerFrame(frame))
        return (WinQueryWindowUShort(frame, QWS_FLAGS) & FF_ACTIVE) != 0;
    return WinQueryActiveWindow(HWND_DESKTOP) == frame;
}

// A frame inside another window is active while the focus is inside it; a menu or object window
// taking the focus leaves it as it was, as for top-level windows.
void FollowFocus(HWND frame, HWND other, bool gaining)
{
    if (!gaining)
    {
        std::lock_guard lock(Pm().mutex);
        if (InsideLocked(other, frame))
            return;
        if (const Window* w = FindWindowLocked(other); w && (w->className == "#4" || !TopLevelLocked(other)))
            return;
    }
    const USHORT flags = WinQueryWindowUShort(frame, QWS_FLAGS);
    if (((flags & FF_ACTIVE) != 0) == gaining)
        return;
    WinSetWindowUShort(frame, QWS_FLAGS,
                       static_cast<USHORT>(gaining ? flags | FF_ACTIVE : flags & ~FF_ACTIVE));
    if (gaining)
    {
        WinSendMsg(frame, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(frame));
        WinSendMsg(frame, WM_SETSELECTION, MPFROMSHORT(TRUE), nullptr);
    }
    else
    {
        WinSendMsg(frame, WM_SETSELECTION, MPFROMSHORT(FALSE), nullptr);
        WinSendMsg(frame, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(frame));
    }
}

// Fills the frame's update region, less its visible children, with a colour and outlines its
// rectangle with another. The parts to fill are worked out here, as a space clipping the
// children would cut them: the space drawing them is cut by no update region and mostly by no
// other window either, and so needs no region of its own.
void PaintBorder(HWND frame, const std::vector<RECTL>& update, const std::vector<RECTL>& children, LONG fill,
                 LONG outline)
{
    RECTL whole{};
    WinQueryWindowRect(frame, &whole);
    auto parts = [&](const RECTL& r)
    {
        std::vector<RECTL> out = IntersectLists(update, {r});
        for (const RECTL& c : children)
            SubtractAll(out, c);
        return out;
    };
    const HPS hps = WinGetClipPS(frame, 0, PSF_CLIPSIBLINGS);
    if (!hps)
        return;
    for (const RECTL& r : parts(whole))
        WinFillRect(hps, &r, fill);
    if (!IsEmpty(whole))
    {
        const RECTL edges[4] = {{whole.xLeft, whole.yBottom, whole.xRight, whole.yBottom + 1},
                                {whole.xLeft, whole.yTop - 1, whole.xRight, whole.yTop},
                                {whole.xLeft, whole.yBottom, whole.xLeft + 1, whole.yTop},
                                {whole.xRight - 1, whole.yBottom, whole.xRight, whole.yTop}};
        for (const RECTL& e : edges)
            for (const RECTL& r : parts(e))
                WinFillRect(hps, &r, outline);
    }
    WinReleasePS(hps);
}

// The frame draws its border around its controls, then has the client's part of what it
// repainted erased: WM_ERASEBACKGROUND (mp1 a PS of the client, mp2 the rectangle in client
// coordinates, one for each rectangle of the frame's update region); TRUE fills it with
// SYSCLR_WINDOW, and the client is to paint there again.
void PaintFrame(HWND frame)
{
    // The update region is taken as the parts to paint in one step: an invalidation from another
    // thread comes before it, and is painted, or after it, and stays for the next paint.
    std::vector<RECTL> parts, children;
    ULONG psf = 0;
    if (!TakeUpdateRegion(frame, parts, psf))
        return;
    {
        std::lock_guard lock(Pm().mutex);
        if (const Window* w = FindWindowLocked(frame))
            for (HWND h : w->children)
                if (const Window* c = FindWindowLocked(h); c && (c->style & WS_VISIBLE))
                    children.push_back(RECTL{c->x, c->y, c->x + c->cx, c->y + c->cy});
    }
    PaintBorder(frame, parts, children, IsActiveFrame(frame) ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER,
                SYSCLR_WINDOWFRAME);
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    SWP swp{};
    if (!client || !WinQueryWindowPos(client, &swp) || !(swp.fl & SWP_SHOW))
        return;
    for (const RECTL& part : parts)
    {
        RECTL erase{std::max(part.xLeft, swp.x) - swp.x, std::max(part.yBottom, swp.y) - swp.y,
                    std::min(part.xRight, swp.x + swp.cx) - swp.x,
                    std::min(part.yTop, swp.y + swp.cy) - swp.y};
        if (erase.xLeft >= erase.xRight || erase.yBottom >= erase.yTop)
            continue;
        const HPS clientPs = WinGetClipPS(client, 0, PSF_CLIPCHILDREN | PSF_CLIPSIBLINGS);
        if (WinSendMsg(client, WM_ERASEBACKGROUND, MPFROMLONG(clientPs), MPFROMP(&erase)))
            WinFillRect(clientPs, &erase, SYSCLR_WINDOW);
        WinReleasePS(clientPs);
        WinInvalidateRect(client, &erase, TRUE);
    }
}

// The title bar: its colour by the highlight, the text centred.
void PaintTitleBar(HWND hwnd)
{
    const bool hilite = WinQueryWindowULong(hwnd, 0) != 0;
    RECTL update{};
    const HPS hps = WinBeginPaint(hwnd, 0, &update);
    if (!hps)
        return;
    RECTL whole{};
    WinQueryWindowRect(hwnd, &whole);
    WinFillRect(hps, &whole, hilite ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE);
    char text[256];
    const LONG n = WinQueryWindowText(hwnd, sizeof text, text);
    const bool systemFace = SelectSystemFace(hps);
    if (n > 0)
        WinDrawText(hps, n, text, &whole, hilite ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT, 0,
                    DT_CENTER | DT_VCENTER);
    if (systemFace)
        ReleaseSystemFace(hps);
    WinEndPaint(hps);
}

MRESULT TitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The highlight lives in the first window word.
    if (msg == TBM_SETHILITE)
    {
        const bool changed = (WinQueryWindowULong(hwnd, 0) != 0) != (SHORT1FROMMP(mp1) != 0);
        const BOOL done = WinSetWindowULong(hwnd, 0, SHORT1FROMMP(mp1));
        if (changed)
            WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(done);
    }
    if (msg == WM_PAINT)
    {
        PaintTitleBar(hwnd);
        return nullptr;
    }
    if (msg == TBM_QUERYHILITE)
        return MRFROMLONG(WinQueryWindowULong(hwnd, 0));
    // Dragging the title bar moves its frame.
    if (msg == WM_BUTTON1DOWN)
    {
        const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        if (frame && !(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED))
            WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void AddItem(HWND menu, USHORT id, USHORT style, PCSZ text, HWND sub = 0)
{
    MENUITEM mi{MIT_END, style, 0, id, sub, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}

HWND CreateControl(HWND frame, PCSZ cls, USHORT id, PCSZ text)
{
    return WinCreateWindow(frame, cls, text, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, id, nullptr, nullptr);
}

// The border now lies where the client was or where nothing was drawn yet: the frame draws it
// again, leaving the client's pixels alone.
void InvalidateBorder(HWND frame)
{
    RECTL whole{};
    WinQueryWindowRect(frame, &whole);
    SWP c{};
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    if (!client || !WinQueryWindowPos(client, &c))
    {
        WinInvalidateRect(frame, nullptr, FALSE);
        return;
    }
    const RECTL strips[4] = {{0, 0, whole.xRight, c.y},
                             {0, c.y + c.cy, whole.xRight, whole.yTop},
                             {0, c.y, c.x, c.y + c.cy},
                             {c.x + c.cx, c.y, whole.xRight, c.y + c.cy}};
    for (const RECTL& r : strips)
        if (r.xLeft < r.xRight && r.yBottom < r.yTop)
            WinInvalidateRect(frame, &r, FALSE);
}

// The smallest frame that still holds its border, its frame controls and a title bar's height.
POINTL MinTrackSize(HWND frame, ULONG fcf)
{
    const POINTL b = BorderOf(fcf);
    LONG cx = 2 * b.x + Sys(SV_CYTITLEBAR);
    if (WinWindowFromID(frame, FID_SYSMENU))
        cx += Sys(SV_CYTITLEBAR);
    cx += Sys(SV_CXMINMAXBUTTON) * (((fcf & FCF_MINBUTTON) ? 1 : 0) + ((fcf & FCF_MAXBUTTON) ? 1 : 0));
    return {cx, 2 * b.y + TopBandOf(frame, fcf)};
}

BOOL QueryTrackInfo(HWND frame, ULONG fs, TRACKINFO* ti)
{
    if (!ti)
        return FALSE;
    const ULONG fcf = FlagsOf(frame);
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    const POINTL b = BorderOf(fcf);
    RECTL parent{};
    WinQueryWindowRect(WinQueryWindow(frame, QW_PARENT), &parent);
    ti->cxBorder = b.x;
    ti->cyBorder = b.y;
    ti->cxGrid = ti->cyGrid = 1;
    ti->cxKeyboard = ti->cyKeyboard = 8;
    ti->rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    ti->rclBoundary = parent;
    ti->ptlMinTrackSize = MinTrackSize(frame, fcf);
    ti->ptlMaxTrackSize = {0x7FFF, 0x7FFF};
    ti->fs = fs;
    return TRUE;
}

// Asks the frame (its subclass may raise the limits) and tracks; the frame goes where tracking
// ended unless it was cancelled.
BOOL TrackFrame(HWND frame, ULONG fs)
{
    if (!(fs & TF_MOVE))
        return FALSE;
    TRACKINFO ti;
    if (!LONGFROMMR(WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(fs), MPFROMP(&ti))))
        return FALSE;
    const RECTL before = ti.rclTrack;
    if (!WinTrackRect(WinQueryWindow(frame, QW_PARENT), 0, &ti))
        return FALSE;
    const RECTL& r = ti.rclTrack;
    if (r.xLeft != before.xLeft || r.yBottom != before.yBottom || r.xRight != before.xRight ||
        r.yTop != before.yTop)
        WinSetWindowPos(frame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                        SWP_MOVE | SWP_SIZE);
    return TRUE;
}

// The edges (TF_ flags) of a size border a frame point lies on; 0 inside or without one.
ULONG BorderEdges(HWND frame, LONG x, LONG y)
{
    const ULONG fcf = FlagsOf(frame);
    if (!(fcf & FCF_SIZEBORDER) || (WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED)))
        return 0;
    RECTL r{};
    WinQueryWindowRect(frame, &r);
    const POINTL b = BorderOf(fcf);
    ULONG edges = 0;
    if (x < b.x)
        edges |= TF_LEFT;
    else if (x >= r.xRight - b.x)
        edges |= TF_RIGHT;
    if (y < b.y)
        edges |= TF_BOTTOM;
    else if (y >= r.yTop - b.y)
        edges |= TF_TOP;
    return edges;
}
} // namespace

void RegisterFrameClasses()
{
    WinRegisterClass(0, WC_FRAME, &WinDefFrameProc, CS_FRAME | CS_MOVENOTIFY, 4);
    RegisterMenuClass();
    WinRegisterClass(0, WC_TITLEBAR, &TitleBarProc, 0, 4);
}

std::vector<std::string> TaskListTitles()
{
    std::lock_guard lock(Pm().mutex);
    std::vector<std::string> out;
    g_tasks.erase(std::remove_if(g_tasks.begin(), g_tasks.end(),
                                 [](const Task& t) { return !FindWindowLocked(t.frame); }),
                  g_tasks.end());
    for (const Task& t : g_tasks)
        out.push_back(t.title);
    return out;
}
} // namespace os2::pm

using namespace os2::pm;

namespace
{
bool IsFrameWindow(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    const Window* w = FindWindowLocked(hwnd);
    return w && w->className == WC_FRAME;
}
} // namespace

MRESULT WinDefFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    NoteDefaultProc(hwnd, msg);
    switch (msg)
    {
    case WM_PAINT:
        PaintFrame(hwnd);
        return nullptr;
    case WM_ACTIVATE:
        if (const HWND title = WinWindowFromID(hwnd, FID_TITLEBAR))
            WinSendMsg(title, TBM_SETHILITE, MPFROMSHORT(SHORT1FROMMP(mp1)), nullptr);
        // The border shows the activation; the client's pixels stay.
        InvalidateBorder(hwnd);
        return nullptr;
    case WM_SIZE:
        WinSendMsg(hwnd, WM_FORMATFRAME, nullptr, nullptr);
        InvalidateBorder(hwnd);
        return nullptr;
    case WM_FORMATFRAME:
        return MRFROMLONG(FormatFrame(hwnd));
    case WM_UPDATEFRAME:
        FormatFrame(hwnd);
        return MRFROMLONG(TRUE);
    case WM_QUERYFRAMECTLCOUNT:
    {
        ULONG n = 0;
        for (USHORT id : {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU, FID_CLIENT})
            n += WinWindowFromID(hwnd, id) ? 1 : 0;
        return MRFROMLONG(n);
    }
    case WM_CALCFRAMERECT:
    {
        RECTL* r = static_cast<RECTL*>(PVOIDFROMMP(mp1));
        if (!r)
            return MRFROMLONG(FALSE);
        const ULONG fcf = FlagsOf(hwnd);
        const POINTL b = BorderOf(fcf);
        const LONG band = TopBandOf(hwnd, fcf);
        const LONG sign = SHORT1FROMMP(mp2) ? 1 : -1; // TRUE: frame to client
        r->xLeft += sign * b.x;
        r->xRight -= sign * b.x;
        r->yBottom += sign * b.y;
        r->yTop -= sign * (b.y + band);
        return MRFROMLONG(TRUE);
    }
    case WM_FOCUSCHANGE:
        if (IsInnerFrame(hwnd))
            FollowFocus(hwnd, HWNDFROMMP(mp1), SHORT1FROMMP(mp2) != 0);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
        // The focus given to a frame goes on to its client.
        if (SHORT1FROMMP(mp2))
            if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT))
                WinSetFocus(HWND_DESKTOP, client);
        return nullptr;
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1))
        {
        case SC_MINIMIZE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
            break;
        case SC_RESTORE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE);
            break;
        case SC_CLOSE:
        {
            const HWND client = WinWindowFromID(hwnd, FID_CLIENT);
            WinPostMsg(client ? client : hwnd, WM_CLOSE, nullptr, nullptr);
            break;
        }
        case SC_APPMENU:
            if (const HWND bar = WinWindowFromID(hwnd, FID_MENU))
                WinSendMsg(bar, MM_STARTMENUMODE, MPFROMSHORT(FALSE), nullptr);
            break;
        case SC_SYSMENU:
            if (const HWND sys = WinWindowFromID(hwnd, FID_SYSMENU))
                WinSendMsg(sys, MM_STARTMENUMODE, MPFROMSHORT(TRUE), nullptr);
            break;
        case SC_NEXT:
        {
            // The next visible sibling frame comes to the top; this one goes to the bottom.
            HWND next = WinQueryWindow(hwnd, QW_NEXT);
            while (next && !(WinIsWindowVisible(next) && IsFrameWindow(next)))
                next = WinQueryWindow(next, QW_NEXT);
            if (next)
            {
                WinSetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
                WinSetWindowPos(next, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
            }
            break;
        }
        case SC_MOVE:
            WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), nullptr);
            break;
        case SC_SIZE:
            // From the keyboard: the lower right corner follows the arrow keys.
            if (FlagsOf(hwnd) & FCF_SIZEBORDER)
                WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_RIGHT | TF_BOTTOM), nullptr);
            break;
        default:
            break;
        }
        return nullptr;
    case WM_QUERYTRACKINFO:
        return MRFROMLONG(QueryTrackInfo(hwnd, SHORT1FROMMP(mp1), static_cast<TRACKINFO*>(PVOIDFROMMP(mp2))));
    case WM_TRACKFRAME:
        return MRFROMLONG(TrackFrame(hwnd, SHORT1FROMMP(mp1)));
    case WM_BUTTON1DOWN:
        // A press on a size border drags the edges it lies on.
        if (const ULONG edges = BorderEdges(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)),
                                            static_cast<SHORT>(SHORT2FROMMP(mp1))))
            WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(edges), nullptr);
        return MRFROMLONG(TRUE);
    case WM_TRANSLATEACCEL:
        // The frame's own table first, then the system table.
        return MRFROMLONG(TranslateFrameAccel(hwnd, static_cast<QMSG*>(PVOIDFROMMP(mp1))) ? TRUE : FALSE);
    case WM_CHAR:
    {
        // Alt and a mnemonic of the menu bar open that menu.
        const USHORT fs = SHORT1FROMMP(mp1);
        if (!(fs & (KC_KEYUP | KC_VIRTUALKEY | KC_CTRL)) && (fs & KC_ALT) && SHORT1FROMMP(mp2))
            if (const HWND bar = WinWindowFromID(hwnd, FID_MENU);
                bar && StartMenuAtMnemonic(bar, SHORT1FROMMP(mp2)))
                return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_COMMAND:
    case WM_HELP:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_NEXTMENU:
        // What the frame's menus tell it is the client's business.
        if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WinSendMsg(client, msg, mp1, mp2);
        return msg == WM_MENUSELECT ? MRFROMLONG(TRUE) : nullptr;
    case WM_SETICON:
    {
        std::lock_guard lock(Pm().mutex);
        if (Window* w = FindWindowLocked(hwnd))
            w->icon = static_cast<HPOINTER>(LONGFROMMP(mp1));
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYICON:
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = FindWindowLocked(hwnd);
        return MRFROMLONG(w ? static_cast<ULONG>(w->icon) : 0);
    }
    case WM_CLOSE:
        if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WinSendMsg(client, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_DDE_INITIATE:
        // A program's frame takes part in a conversation through its client.
        if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WinSendMsg(client, msg, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE, ULONG, PHWND phwndClient)
{
    if (phwndClient)
        *phwndClient = 0;
    const ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    // Shown (when asked) only once it is complete.
    const HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle ? pszTitle : "", flStyle & ~WS_VISIBLE,
                                       0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    if (!frame)
        return 0;
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = FindWindowLocked(frame);
        w->frameFlags = fcf;
        // The border kind shows in the frame's style, as FS_SIZEBORDER, FS_DLGBORDER, FS_BORDER.
        w->style |= ((fcf & FCF_SIZEBORDER) ? 0x0008 : 0) | ((fcf & FCF_DLGBORDER) ? 0x0004 : 0) |
                    ((fcf & FCF_BORDER) ? 0x0100 : 0);
    }
    if (fcf & FCF_SYSMENU)
    {
        // A one-item bar whose pull-down holds the system commands.
        const HWND sys = CreateControl(frame, WC_MENU, FID_SYSMENU, "");
        const HWND pull = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", 0, 0, 0, 0, 0, sys, HWND_TOP, SC_SYSMENU,
                                          nullptr, nullptr);
        for (const auto& [id, text] : {std::pair<USHORT, PCSZ>{SC_RESTORE, "~Restore\tAlt+F5"},
                                       {SC_MOVE, "~Move\tAlt+F7"},
                                       {SC_SIZE, "~Size\tAlt+F8"},
                                       {SC_MINIMIZE, "Mi~nimize\tAlt+F9"},
                                       {SC_MAXIMIZE, "Ma~ximize\tAlt+F10"},
                                       {SC_CLOSE, "~Close\tAlt+F4"},
                                       {SC_TASKMANAGER, "~Window list\tCtrl+Esc"}})
            AddItem(pull, id, MIS_TEXT | MIS_SYSCOMMAND, text);
        AddItem(sys, SC_SYSMENU, MIS_SUBMENU | MIS_SYSCOMMAND, "", pull);
    }
    if (fcf & FCF_TITLEBAR)
        CreateControl(frame, WC_TITLEBAR, FID_TITLEBAR, pszTitle ? pszTitle : "");
    if (fcf & FCF_MINMAX)
    {
        const HWND mm = CreateControl(frame, WC_MENU, FID_MINMAX, "");
        if (fcf & FCF_MINBUTTON)
            AddItem(mm, SC_MINIMIZE, MIS_TEXT | MIS_SYSCOMMAND, "");
        if (fcf & FCF_MAXBUTTON)
            AddItem(mm, SC_MAXIMIZE, MIS_TEXT | MIS_SYSCOMMAND, "");
    }
    HWND client = 0;
    if (pszClientClass && *pszClientClass)
    {
        // Shown with the frame, as the frame controls are, whatever the style asked.
        client = WinCreateWindow(frame, pszClientClass, "", styleClient | WS_VISIBLE, 0, 0, 0, 0, frame,
                                 HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (!client)
        {
            WinDestroyWindow(frame);
            return 0;
        }
    }
    if (fcf & FCF_TASKLIST)
    {
        std::lock_guard lock(Pm().mutex);
        g_tasks.push_back(
            {frame, std::string(pszTitle ? pszTitle : "").substr(0, MAXNAMEL), g_nextSwitch++, 0});
    }
    if (fcf & FCF_SHELLPOSITION)
    {
        SWP swp{};
        WinQueryTaskSizePos(0, 0, &swp);
        WinSetWindowPos(frame, 0, swp.x, swp.y, swp.cx, swp.cy, SWP_MOVE | SWP_SIZE);
    }
    if (flStyle & WS_VISIBLE)
        WinShowWindow(frame, TRUE);
    if (phwndClient)
        *phwndClient = client;
    return frame;
}

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient)
{
    if (!prcl || !WinIsWindow(0, hwndFrame))
        return FALSE;
    return LONGFROMMR(WinSendMsg(hwndFrame, WM_CALCFRAMERECT, MPFROMP(prcl), MPFROMSHORT(fClient ? 1 : 0))) !=
           0;
}

BOOL WinQueryTaskSizePos(HAB, ULONG, PSWP pswp)
{
    if (!pswp)
        return FALSE;
    // Cascaded by the number of task entries, as a shell places new programs.
    const LONG n = static_cast<LONG>(TaskListTitles().size() % 8);
    const LONG cx = Sys(SV_CXSCREEN), cy = Sys(SV_CYSCREEN);
    *pswp = SWP{SWP_MOVE | SWP_SIZE, cy * 3 / 4, cx * 3 / 4, cy / 8 - 20 * n, cx / 16 + 20 * n, 0, 0, 0, 0};
    return TRUE;
}

namespace
{
// The live entry of a handle (lock held).
Task* FindTaskLocked(HSWITCH hsw)
{
    for (Task& t : g_tasks)
        if (t.handle == hsw && hsw)
            return FindWindowLocked(t.frame) ? &t : nullptr;
    return nullptr;
}
} // namespace

HSWITCH WinQuerySwitchHandle(HWND hwnd, ULONG)
{
    std::lock_guard lock(Pm().mutex);
    for (const Task& t : g_tasks)
        if (t.frame == hwnd && FindWindowLocked(hwnd))
            return t.handle;
    return 0;
}

ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl)
{
    std::lock_guard lock(Pm().mutex);
    const Task* t = FindTaskLocked(hsw);
    if (!t || !pswctl)
        return 1;
    *pswctl = SWCNTRL{};
    pswctl->hwnd = t->frame;
    pswctl->uchVisibility = t->visibility;
    std::memcpy(pswctl->szSwtitle, t->title.c_str(), t->title.size() + 1);
    return 0;
}

ULONG WinChangeSwitchEntry(HSWITCH hsw, const SWCNTRL* pswctl)
{
    std::lock_guard lock(Pm().mutex);
    Task* t = FindTaskLocked(hsw);
    if (!t || !pswctl)
        return 1;
    const std::size_t n = strnlen(pswctl->szSwtitle, sizeof pswctl->szSwtitle);
    t->title.assign(pswctl->szSwtitle, std::min<std::size_t>(n, MAXNAMEL));
    t->visibility = pswctl->uchVisibility;
    return 0;
}

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_FRAMES, &os2::pm::RegisterFrameClasses, nullptr, nullptr});
} // namespace
