#include "os2/pm/WinFrame.h"

#include "os2/gpi/Gpi.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinTrack.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstring>

namespace os2::pm
{
namespace
{
struct Task
{
    HWND frame;
    std::string title;
};
std::vector<Task> g_tasks; // guarded by the window manager's lock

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

bool IsActiveFrame(HWND frame)
{
    return WinQueryActiveWindow(HWND_DESKTOP) == frame;
}

// Fills a window's update region with a colour and outlines its rectangle with another (-1:
// no outline); the rectangle's bounds in `whole`.
void PaintPlain(HWND hwnd, HPS hps, LONG fill, LONG outline)
{
    RECTL update{};
    hps = WinBeginPaint(hwnd, hps, &update);
    if (!hps)
        return;
    RECTL whole{};
    WinQueryWindowRect(hwnd, &whole);
    WinFillRect(hps, &whole, fill);
    if (outline != -1 && whole.xRight > whole.xLeft && whole.yTop > whole.yBottom)
    {
        const RECTL edges[4] = {{whole.xLeft, whole.yBottom, whole.xRight, whole.yBottom + 1},
                                {whole.xLeft, whole.yTop - 1, whole.xRight, whole.yTop},
                                {whole.xLeft, whole.yBottom, whole.xLeft + 1, whole.yTop},
                                {whole.xRight - 1, whole.yBottom, whole.xRight, whole.yTop}};
        for (const RECTL& e : edges)
            WinFillRect(hps, &e, outline);
    }
    WinEndPaint(hps);
}

// The frame draws its border around its controls, then has the client's part of what it
// repainted erased: WM_ERASEBACKGROUND (mp1 a PS of the client, mp2 the rectangle in client
// coordinates); TRUE fills it with SYSCLR_WINDOW.
void PaintFrame(HWND frame)
{
    RECTL update{};
    WinQueryUpdateRect(frame, &update);
    const HPS hps = WinGetClipPS(frame, 0, PSF_CLIPCHILDREN | PSF_CLIPSIBLINGS);
    PaintPlain(frame, hps, IsActiveFrame(frame) ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER, SYSCLR_WINDOWFRAME);
    WinReleasePS(hps);
    const HWND client = WinWindowFromID(frame, FID_CLIENT);
    SWP swp{};
    if (!client || !WinQueryWindowPos(client, &swp) || !(swp.fl & SWP_SHOW))
        return;
    RECTL erase{std::max(update.xLeft, swp.x) - swp.x, std::max(update.yBottom, swp.y) - swp.y,
                std::min(update.xRight, swp.x + swp.cx) - swp.x, std::min(update.yTop, swp.y + swp.cy) - swp.y};
    if (erase.xLeft >= erase.xRight || erase.yBottom >= erase.yTop)
        return;
    const HPS clientPs = WinGetClipPS(client, 0, PSF_CLIPCHILDREN | PSF_CLIPSIBLINGS);
    if (WinSendMsg(client, WM_ERASEBACKGROUND, MPFROMLONG(clientPs), MPFROMP(&erase)))
        WinFillRect(clientPs, &erase, SYSCLR_WINDOW);
    WinReleasePS(clientPs);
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
    if (n > 0)
        WinDrawText(hps, n, text, &whole, hilite ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT, 0,
                    DT_CENTER | DT_VCENTER);
    WinEndPaint(hps);
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg)
    {
    case WM_PAINT:
        // Plain until the menus draw their items.
        PaintPlain(hwnd, 0, SYSCLR_MENU, SYSCLR_WINDOWFRAME);
        return nullptr;
    case MM_QUERYITEMCOUNT:
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = FindWindowLocked(hwnd);
        return MRFROMLONG(w ? static_cast<ULONG>(w->items.size()) : 0);
    }
    case MM_ITEMIDFROMPOSITION:
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = FindWindowLocked(hwnd);
        const ULONG pos = SHORT1FROMMP(mp1);
        return MRFROMLONG(w && pos < w->items.size() ? w->items[pos].first : 0xFFFF); // MIT_ERROR
    }
    case MM_QUERYITEMTEXT:
    case MM_SETITEMTEXT:
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = FindWindowLocked(hwnd);
        if (!w)
            return nullptr;
        for (auto& [id, text] : w->items)
        {
            if (id != SHORT1FROMMP(mp1))
                continue;
            if (msg == MM_SETITEMTEXT)
            {
                text = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
                return MRFROMLONG(TRUE);
            }
            const ULONG room = SHORT2FROMMP(mp1);
            char* out = static_cast<char*>(PVOIDFROMMP(mp2));
            if (!out || room == 0)
                return MRFROMLONG(0);
            const std::size_t n = std::min<std::size_t>(text.size(), room - 1);
            std::memcpy(out, text.data(), n);
            out[n] = 0;
            return MRFROMLONG(static_cast<ULONG>(n));
        }
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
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
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void SetItems(HWND menu, std::vector<std::pair<USHORT, std::string>> items)
{
    std::lock_guard lock(Pm().mutex);
    if (Window* w = FindWindowLocked(menu))
        w->items = std::move(items);
}

HWND CreateControl(HWND frame, PCSZ cls, USHORT id, PCSZ text)
{
    return WinCreateWindow(frame, cls, text, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, id, nullptr, nullptr);
}
} // namespace

void RegisterFrameClasses()
{
    WinRegisterClass(0, WC_FRAME, &WinDefFrameProc, CS_FRAME | CS_MOVENOTIFY, 4);
    WinRegisterClass(0, WC_MENU, &MenuProc, 0, 4);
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
    switch (msg)
    {
    case WM_PAINT:
        PaintFrame(hwnd);
        return nullptr;
    case WM_ACTIVATE:
        if (const HWND title = WinWindowFromID(hwnd, FID_TITLEBAR))
            WinSendMsg(title, TBM_SETHILITE, MPFROMSHORT(SHORT1FROMMP(mp1)), nullptr);
        // The border shows the activation.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_SIZE:
        WinSendMsg(hwnd, WM_FORMATFRAME, nullptr, nullptr);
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
        case SC_SIZE:
            WinSendMsg(hwnd, WM_TRACKFRAME,
                       MPFROMSHORT(SHORT1FROMMP(mp1) == SC_MOVE ? TF_MOVE : TF_RIGHT | TF_BOTTOM), nullptr);
            break;
        default:
            break;
        }
        return nullptr;
    case WM_QUERYTRACKINFO:
    {
        TRACKINFO* ti = static_cast<TRACKINFO*>(PVOIDFROMMP(mp2));
        if (!ti)
            return MRFROMLONG(FALSE);
        *ti = TRACKINFO{};
        ti->fs = SHORT1FROMMP(mp1);
        ti->cxBorder = ti->cyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
        ti->cxGrid = ti->cyGrid = ti->cxKeyboard = ti->cyKeyboard = 1;
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        POINTL corners[2] = {{swp.x, swp.y}, {swp.x + swp.cx, swp.y + swp.cy}};
        const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
        WinMapWindowPoints(parent, HWND_DESKTOP, corners, 2);
        ti->rclTrack = RECTL{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        SWP area{};
        WinQueryWindowPos(parent, &area);
        POINTL bounds[2] = {{0, 0}, {area.cx, area.cy}};
        WinMapWindowPoints(parent, HWND_DESKTOP, bounds, 2);
        ti->rclBoundary = RECTL{bounds[0].x, bounds[0].y, bounds[1].x, bounds[1].y};
        ti->ptlMinTrackSize = POINTL{2 * ti->cxBorder + 1, 2 * ti->cyBorder + 1};
        ti->ptlMaxTrackSize = POINTL{WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
        return MRFROMLONG(TRUE);
    }
    case WM_TRACKFRAME:
    {
        TRACKINFO ti{};
        if (!WinSendMsg(hwnd, WM_QUERYTRACKINFO, MPFROMSHORT(SHORT1FROMMP(mp1)), MPFROMP(&ti)))
            return MRFROMLONG(FALSE);
        if (!WinTrackRect(HWND_DESKTOP, 0, &ti))
            return MRFROMLONG(FALSE);
        POINTL corners[2] = {{ti.rclTrack.xLeft, ti.rclTrack.yBottom}, {ti.rclTrack.xRight, ti.rclTrack.yTop}};
        WinMapWindowPoints(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT), corners, 2);
        WinSetWindowPos(hwnd, 0, corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y,
                        SWP_MOVE | SWP_SIZE);
        return MRFROMLONG(TRUE);
    }
    case WM_TRANSLATEACCEL:
        // The frame's accelerator table would translate here; frames get tables with the menus.
        return MRFROMLONG(FALSE);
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
        const HWND sys = CreateControl(frame, WC_MENU, FID_SYSMENU, "");
        SetItems(sys, {{SC_RESTORE, "~Restore\tAlt+F5"},
                       {SC_MOVE, "~Move\tAlt+F7"},
                       {SC_SIZE, "~Size\tAlt+F8"},
                       {SC_MINIMIZE, "Mi~nimize\tAlt+F9"},
                       {SC_MAXIMIZE, "Ma~ximize\tAlt+F10"},
                       {SC_CLOSE, "~Close\tAlt+F4"},
                       {SC_TASKMANAGER, "~Window list\tCtrl+Esc"}});
    }
    if (fcf & FCF_TITLEBAR)
        CreateControl(frame, WC_TITLEBAR, FID_TITLEBAR, pszTitle ? pszTitle : "");
    if (fcf & FCF_MINMAX)
    {
        const HWND mm = CreateControl(frame, WC_MENU, FID_MINMAX, "");
        std::vector<std::pair<USHORT, std::string>> items;
        if (fcf & FCF_MINBUTTON)
            items.emplace_back(SC_MINIMIZE, "");
        if (fcf & FCF_MAXBUTTON)
            items.emplace_back(SC_MAXIMIZE, "");
        SetItems(mm, std::move(items));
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
        g_tasks.push_back({frame, pszTitle ? pszTitle : ""});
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
