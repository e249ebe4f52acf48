/*
 * Watches the messages of the thread while help modes are on, and turns mouse, key and menu events
 * into help requests. Both entry forms end in Filter, which hands the message to extended help
 * while that is active, else to the tip handling, and lets EndStep look for F1 and WM_HELP when
 * nothing was decided. A point on the screen travels as WM_LU_HELPATPOINT in native coordinates,
 * and HelpAtPoint turns it into a RequestHelp call. The modes live in LUDATA's helpState, and the
 * statics here mark what is in progress, so nested calls save and restore them.
 */
#include "gui/app/HelpFilter.h"

#include "gui/app/MessBox.h"
#include "gui/app/WindowImpl.h"

#include "gui/app/Application.h"
#include "gui/app/Help.h"
#include "gui/app/HelpTipWindow.h"
#include "gui/app/Menu.h"
#include "gui/app/MessBox.h"
#include "gui/app/Window.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinHelpMgr.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/Container.h"

#include <cstring>

namespace
{
HelpMenuRoutes g_menuRoutes;
MessBoxHelpHandler g_messBoxHelp = nullptr;
const QMSG* g_dispatching = nullptr; // the queued message WinDispatchMsg is delivering
// A depth and not a flag, since a message sent while one is being filtered can enter Filter again.
int g_busy = 0;
// Up just for the send in MouseMoveTip. WinSendMsg returns after the request was handled, so a
// ShowTip called on the way still sees it set.
bool g_following = false;

constexpr USHORT kMessageBoxHelpTopic = 0x7070;

// Null while there is no tip window. MouseMoveTip uses the result unchecked and relies on Filter
// having tested tipWindow.
HelpTipWindow* Tip()
{
    return static_cast<HelpTipWindow*>(GetLUData()->helpState.tipWindow);
}

// PM names its predefined window classes by number: "#4" is a menu, "#2" a combo box, "#1" a frame
// and "#9" a title bar. A null window matches no name.
bool ClassIs(HWND hwnd, const char* name)
{
    char buf[16] = {};
    return hwnd && WinQueryClassName(hwnd, sizeof buf, buf) > 0 && std::strcmp(buf, name) == 0;
}

LONG ScreenHeight()
{
    return WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
}

// A native screen point as the library counts it (from the top).
Point TopLeftBased(LONG x, LONG y)
{
    // On a screen 768 high, native y 0 (the bottom row) becomes 767, and 767 becomes 0.
    return Point(x, ScreenHeight() - y - 1);
}

Point MessagePos()
{
    // This is where the pointer was when the message last taken from the queue was posted, not
    // where it is now.
    POINTL p{};
    WinQueryMsgPos(GetLUData()->hab, &p);
    return TopLeftBased(p.x, p.y);
}

MPARAM PackScreenPoint(LONG x, LONG y)
{
    // Each coordinate is cut to 16 bits. HelpAtPoint casts the halves back to SHORT, so -5 goes as
    // 0xFFFB and comes out as -5.
    return MPFROM2SHORT(static_cast<USHORT>(x), static_cast<USHORT>(y));
}

void HideTip()
{
    // An empty text asks ShowTip to hide. Passing balloon as TRUE keeps the empty rectangle from
    // replacing the stored one.
    if (HelpTipWindow* tip = Tip())
        tip->ShowTip(Point(), String(), 0, TRUE, Rectangle(), 0);
}

bool AnyButtonDown()
{
    for (LONG button : {VK_BUTTON1, VK_BUTTON2, VK_BUTTON3})
        if (WinGetKeyState(HWND_DESKTOP, button) & 0x8000)
            return true;
    return false;
}

bool IsKeyPress(MPARAM mp1, MPARAM mp2, USHORT vk)
{
    // The second half of mp2 holds a virtual key just when KC_VIRTUALKEY is set, so the flag is
    // tested before the key.
    const USHORT flags = SHORT1FROMMP(mp1);
    return !(flags & KC_KEYUP) && (flags & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == vk;
}

bool IsButtonMessage(ULONG msg)
{
    // PM numbers the down, up and double-click messages of the three buttons in one run, so button
    // releases count here too.
    return msg >= WM_BUTTON1DOWN && msg <= WM_BUTTON3DBLCLK;
}

// The menu routes, with the help request marked as running around them.
void RouteMenuHelp(USHORT id, const HelpEvent& event)
{
    LUDATA& d = *GetLUData();
    // The old value is put back rather than 0, so that a request made inside another one leaves
    // the outer mark standing.
    const BYTE running = d.helpState.helpRequestRunning;
    d.helpState.helpRequestRunning = 1;
    // Ids below 1000 are not library items; they go straight to the application menu, as does an
    // item no library menu takes.
    const bool taken = id >= 1000 && g_menuRoutes.itemHelp && g_menuRoutes.itemHelp(id, event);
    if (!taken && g_menuRoutes.appMenuHelp)
        g_menuRoutes.appMenuHelp(event);
    d.helpState.helpRequestRunning = running;
}

// Sets decided when the returned value is final. If it is left false, Filter drops the value and
// asks EndStep.
BOOL ExtendedHelpFilter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool& decided)
{
    LUDATA& d = *GetLUData();
    decided = true;
    // After a click was taken, the next message to get here ends the mode and still goes on to its
    // window.
    if (d.helpState.extHelpEnding)
    {
        Help::EndExtHelp();
        return FALSE;
    }
    switch (msg)
    {
    case WM_MOUSEMOVE:
        if (d.helpState.helpPointer)
            WinSetPointer(HWND_DESKTOP, d.helpState.helpPointer);
        // Menus keep receiving mouse moves so that they can track the selection. For other windows
        // the move is consumed, so they cannot put their own pointer back.
        return !ClassIs(hwnd, "#4");
    case WM_BUTTON1DOWN:
    {
        // A click on a menu passes through; the choice then comes back as the WM_COMMAND below.
        if (ClassIs(hwnd, "#4"))
            return FALSE;
        d.helpState.extHelpEnding = 1;
        POINTL p{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
        // The parts of a combo box are its child windows, so a click on one of them asks the combo
        // box.
        const HWND target = ClassIs(parent, "#2") ? parent : hwnd;
        WinSendMsg(target, WM_LU_HELPATPOINT, MPFROMSHORT(HELPMODE_EXTENDED), PackScreenPoint(p.x, p.y));
        return TRUE;
    }
    case WM_COMMAND:
    {
        const BYTE ending = d.helpState.extHelpEnding;
        d.helpState.extHelpEnding = 1;
        // The chosen item is asked for help instead of being carried out: returning TRUE keeps the
        // command from the application.
        RouteMenuHelp(SHORT1FROMMP(mp1), HelpEvent(MessagePos(), HELPMODE_EXTENDED));
        d.helpState.extHelpEnding = ending;
        Help::EndExtHelp();
        return TRUE;
    }
    case WM_HELP:
        Help::EndExtHelp();
        return TRUE;
    // Esc and F1 end the mode. Other keys are consumed too, so typing does not reach the windows
    // meanwhile.
    case WM_CHAR:
        if (IsKeyPress(mp1, mp2, VK_ESC) || IsKeyPress(mp1, mp2, VK_F1))
            Help::EndExtHelp();
        return TRUE;
    case WM_ACTIVATE:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3DBLCLK:
        return TRUE;
    default:
        decided = false;
        return FALSE;
    }
}

// A menu balloon beside the selected item: on the side of the menu with more room, at the
// item's middle.
void MenuSelectBalloon(MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    const HWND menu = HWNDFROMMP(mp2);
    const USHORT id = SHORT1FROMMP(mp1);
    RECTL item{};
    if (!d.helpState.balloonHelpOn || !g_menuRoutes.balloonItemRect ||
        !g_menuRoutes.balloonItemRect(menu, id, item))
    {
        HideTip();
        return;
    }
    SWP swp{};
    WinQueryWindowPos(menu, &swp);
    RECTL menuRect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    // The position from WinQueryWindowPos is relative to the parent, so it needs mapping unless
    // the parent is the desktop.
    if (HWND parent = WinQueryWindow(menu, QW_PARENT); parent && parent != HWND_DESKTOP)
        WinMapWindowPoints(parent, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&menuRect), 2);
    const LONG screenW = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    USHORT placement;
    LONG x;
    // On a screen 1024 wide, a menu from 700 to 900 has 124 free on the right and 700 on the left,
    // so the balloon is anchored at 705 with placement 2. A menu from 100 to 300 gives 294 and
    // placement 1.
    if (screenW - menuRect.xRight < menuRect.xLeft)
    {
        placement = 2;
        x = menuRect.xLeft + 5;
    }
    else
    {
        placement = 1;
        x = menuRect.xRight - 1 - 5;
    }
    const LONG y = (item.yBottom + item.yTop) / 2;
    const Point at = TopLeftBased(x, y);
    // The lower half of the screen turns 1 or 2 into 3 or 4. In the numbering PlaceAndShow uses
    // for a preset, those are the balloons above their anchor.
    if (at.Y() >= ScreenHeight() / 2)
        placement = static_cast<USHORT>(placement + 2);
    d.helpState.tipDelay = 70;
    const USHORT saved = d.helpState.tipPlacement;
    d.helpState.tipPlacement = placement;
    RouteMenuHelp(id, HelpEvent(at, HELPMODE_BALLOON));
    d.helpState.tipPlacement = saved;
}

void MouseMoveTip(HWND hwnd, MPARAM mp1)
{
    LUDATA& d = *GetLUData();
    HelpTipWindow* tip = Tip();
    // Moves over the tip itself must not ask for help again, and while a menu is open its
    // selection drives the balloon.
    if (hwnd == tip->Impl().GetFrameHandle() || hwnd == tip->Impl().GetClientHandle() || HelpMenuIsOpen())
        return;
    // An open combo box list keeps the tip hidden. The handle is forgotten once the window is gone
    // or its list is closed.
    if (d.windows.showingComboBox)
    {
        if (WinIsWindow(d.hab, d.windows.showingComboBox) &&
            LONGFROMMR(WinSendMsg(d.windows.showingComboBox, CBM_ISLISTSHOWING, nullptr, nullptr)))
        {
            HideTip();
            return;
        }
        d.windows.showingComboBox = 0;
    }
    // A pressed button hides the tip unless a temporary balloon is on; menus get tips in balloon
    // help alone.
    if ((AnyButtonDown() && !d.helpState.tempBalloonState[0]) || ClassIs(hwnd, "#1") || ClassIs(hwnd, "#9") ||
        (ClassIs(hwnd, "#4") && !d.helpState.balloonHelpOn))
    {
        HideTip();
        return;
    }
    POINTL p{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    POINTL under = p;
    HWND target = WinWindowFromPoint(HWND_DESKTOP, &under, TRUE);
    if (!target)
    {
        const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
        target = ClassIs(parent, "#2") ? parent : hwnd;
    }
    // A new target brings back the long delay. Once a tip was placed, PlaceAndShow lowers it to
    // 70, so further tips within the same window come sooner.
    if (target != d.helpState.balloonTarget)
    {
        d.helpState.tipDelay = 800;
        d.helpState.balloonTarget = target;
    }
    const USHORT mode = static_cast<USHORT>((d.helpState.balloonHelpOn ? HELPMODE_BALLOON : 0) |
                                            (d.helpState.quickHelpOn ? HELPMODE_QUICK : 0));
    g_following = true;
    WinSendMsg(target, WM_LU_HELPATPOINT, MPFROMSHORT(mode), PackScreenPoint(p.x, p.y));
    g_following = false;
}

void TipFilter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    switch (msg)
    {
    case WM_INITMENU:
        ++d.menus.openMenuLevel;
        HideTip();
        break;
    case WM_MENUEND:
        // A menu opened before the filter was on ends without having been counted, hence the test
        // for zero.
        if (d.menus.openMenuLevel)
            --d.menus.openMenuLevel;
        break;
    case WM_MENUSELECT:
        MenuSelectBalloon(mp1, mp2);
        break;
    case WM_MOUSEMOVE:
        MouseMoveTip(hwnd, mp1);
        break;
    case WM_CHAR:
        // With a menu open, keys move its selection, and the balloon is left to WM_MENUSELECT.
        if (!HelpMenuIsOpen())
            HideTip();
        break;
    default:
        if (IsButtonMessage(msg) && !HelpMenuIsOpen())
            HideTip();
        break;
    }
}

BOOL EndStep(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    if (msg == WM_HELP)
        return d.helpState.contextHelpOn ? Help::StartContextHelp() : FALSE;
    if (msg == WM_CHAR && IsKeyPress(mp1, mp2, VK_F1))
    {
        const USHORT flags = SHORT1FROMMP(mp1);
        // Shift+F1 without Ctrl or Alt starts extended help. During a message box or an open menu
        // it falls through to context help, as F1 with other modifiers does.
        if ((flags & KC_SHIFT) && !(flags & (KC_CTRL | KC_ALT)) && !d.messBoxInExecution && !HelpMenuIsOpen())
            return Help::StartExtHelp();
        if (d.helpState.contextHelpOn)
            return Help::StartContextHelp();
    }
    return FALSE;
}

BOOL Filter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    if (!d.helpState.helpFilterOn)
        return FALSE;
    ++g_busy;
    BOOL result = FALSE;
    bool decided = false;
    if (d.helpState.extHelpActive)
        result = ExtendedHelpFilter(hwnd, msg, mp1, mp2, decided);
    else if (d.helpState.tipWindow)
        TipFilter(hwnd, msg, mp1, mp2);
    // The tip handling just observes and leaves decided false, so F1 works while tips are on.
    if (!decided)
        result = EndStep(msg, mp1, mp2);
    --g_busy;
    return result;
}
} // namespace

BOOL HelpModeFilter(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Window, message and both parameters must match, so a different message sent by a handler
    // during the dispatch is still filtered.
    if (g_dispatching && g_dispatching->hwnd == hwnd && g_dispatching->msg == msg &&
        g_dispatching->mp1 == mp1 && g_dispatching->mp2 == mp2)
        return FALSE;
    return Filter(hwnd, msg, mp1, mp2);
}

BOOL HelpModeFilterQueued(const QMSG& qmsg)
{
    return Filter(qmsg.hwnd, qmsg.msg, qmsg.mp1, qmsg.mp2);
}

const QMSG* HelpFilterDispatching(const QMSG* qmsg)
{
    // The pointer alone is kept: the QMSG must stay valid until the caller hands the previous
    // value back.
    const QMSG* previous = g_dispatching;
    g_dispatching = qmsg;
    return previous;
}

void HelpAtPoint(Window* window, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    if (!window || window == d.helpState.tipWindow)
        return;
    const USHORT mode = SHORT1FROMMP(mp1);
    const HelpEvent event(
        TopLeftBased(static_cast<SHORT>(SHORT1FROMMP(mp2)), static_cast<SHORT>(SHORT2FROMMP(mp2))), mode);
    const BYTE running = d.helpState.helpRequestRunning;
    d.helpState.helpRequestRunning = 1;
    window->RequestHelp(event);
    d.helpState.helpRequestRunning = running;
    // Extended help answers one request and is then over.
    if (mode == HELPMODE_EXTENDED)
        Help::EndExtHelp();
}

BOOL HelpHook(HAB, ULONG mode, ULONG topic, ULONG subtopic, PRECTL position)
{
    LUDATA& d = *GetLUData();
    const USHORT m = static_cast<USHORT>(mode);
    // Mode and topic are compared by their low 16 bits, whatever the upper halves hold.
    if (m == HLPM_WINDOW && static_cast<USHORT>(topic) == kMessageBoxHelpTopic)
    {
        if (!d.messBoxInExecution)
            return FALSE;
        const BYTE running = d.helpState.helpRequestRunning;
        d.helpState.helpRequestRunning = 1;
        const HelpEvent event(MessagePos(), HELPMODE_CONTEXT);
        if (g_messBoxHelp)
            g_messBoxHelp(d.messBoxInExecution, event);
        else
            d.messBoxInExecution->RequestHelp(event);
        d.helpState.helpRequestRunning = running;
        return TRUE;
    }
    if (m == HLPM_MENU)
    {
        // A subtopic of 0xFFFF means no item, so the topic counts: topic 1200 with 0xFFFF gives
        // 1200, with 1205 it gives 1205.
        const USHORT id = static_cast<USHORT>(static_cast<USHORT>(subtopic) == 0xFFFF ? topic : subtopic);
        const BYTE running = d.helpState.helpRequestRunning;
        d.helpState.helpRequestRunning = 1;
        bool taken = false;
        // Without a rectangle there is no position for the item's event, and the application menu
        // is asked at the message's position.
        if (id >= 1000 && g_menuRoutes.itemHelp && position)
            taken = g_menuRoutes.itemHelp(
                id, HelpEvent(TopLeftBased(position->xLeft, position->yTop), HELPMODE_CONTEXT));
        if (!taken && g_menuRoutes.appMenuHelp)
            g_menuRoutes.appMenuHelp(HelpEvent(MessagePos(), HELPMODE_CONTEXT));
        d.helpState.helpRequestRunning = running;
        return TRUE;
    }
    return FALSE;
}

BOOL HelpMenuIsOpen()
{
    return IsMenuRunning();
}

BOOL HelpFilterBusy()
{
    return g_busy > 0;
}

BOOL HelpTipFollowsMouse()
{
    return g_following;
}

void SetHelpMenuRoutes(const HelpMenuRoutes& routes)
{
    g_menuRoutes = routes;
}

void SetMessBoxHelpHandler(MessBoxHelpHandler handler)
{
    // Null hands the requests back to the message box's own RequestHelp.
    g_messBoxHelp = handler;
}
