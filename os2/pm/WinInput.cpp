/*
 * Turns mouse input into queued messages and keeps the key, capture, focus and activation state in
 * Pm(). InjectMouse finds the window for a screen point and appends the message to its queue;
 * TakeInputLocked updates the keys from a message being taken, adds gesture messages and names a
 * window to activate. WinSetActiveWindow picks where the focus goes, and WinFocusChange records
 * the change and sends the messages for it. Functions ending in Locked need the Pm() mutex held;
 * it is released around sent messages, since a window procedure may call back in here.
 */
#include "os2/pm/WinInput.h"
#include "os2/desktop/WinError.h"

#include "os2/Clock.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace os2::pm
{
namespace
{
bool IsPress(ULONG msg)
{
    return msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN;
}

bool IsDouble(ULONG msg)
{
    return msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
}

bool IsRelease(ULONG msg)
{
    return msg == WM_BUTTON1UP || msg == WM_BUTTON2UP || msg == WM_BUTTON3UP;
}

USHORT ButtonOf(ULONG msg)
{
    // Each button has three consecutive messages: down, up, double click. A double click of button
    // 2 has offset 5, and 5 / 3 = 1 gives the key after VK_BUTTON1.
    return static_cast<USHORT>(VK_BUTTON1 + (msg - WM_BUTTON1DOWN) / 3);
}

// Bit 15 is the down state, bit 0 a toggle that flips only when the key goes from up to down. From
// 0 a press gives 0x8001, a repeat leaves that, a release gives 0x0001 and the next press 0x8000.
void Press(USHORT& key)
{
    if (!(key & 0x8000))
        key ^= 1;
    key |= 0x8000;
}

// Makes the modifier keys follow the flags of the message being taken. A flag set over many
// messages flips the toggle once, as Press finds the key already down.
void SetModifiersLocked(USHORT kc)
{
    USHORT* keys = Pm().keys;
    const std::pair<USHORT, USHORT> mods[] = {{KC_SHIFT, VK_SHIFT}, {KC_CTRL, VK_CTRL}, {KC_ALT, VK_ALT}};
    for (auto [flag, vk] : mods)
    {
        if (kc & flag)
            Press(keys[vk]);
        else
            keys[vk] &= static_cast<USHORT>(~0x8000);
    }
}

// Windows at a screen point, the one a click reaches first at the front: each window's
// children (top of the z-order first) before the window itself.
void CollectAtLocked(HWND parent, LONG x, LONG y, std::vector<HWND>& out)
{
    std::vector<HWND>* list = ChildListLocked(parent);
    if (!list)
        return;
    for (HWND h : *list)
    {
        Window* c = FindWindowLocked(h);
        if (!c || !(c->style & WS_VISIBLE) || x < c->x || y < c->y || x >= c->x + c->cx || y >= c->y + c->cy)
            continue;
        // Positions are relative to the parent, so the point is shifted before going deeper: x 25
        // is 15 inside a child at x 10. A hidden window, or one the point misses, drops out with
        // everything inside it.
        CollectAtLocked(h, x - c->x, y - c->y, out);
        out.push_back(h);
    }
}

// Goes through SHORT so that a point left of or below the window keeps its sign in 16 bits: -5
// becomes 0xFFFB, which reads as -5 again as a SHORT.
MPARAM PackPoint(LONG x, LONG y)
{
    return MPFROM2SHORT(static_cast<USHORT>(static_cast<SHORT>(x)),
                        static_cast<USHORT>(static_cast<SHORT>(y)));
}

HWND SavedFocusLocked(HWND top)
{
    for (auto& [t, f] : Pm().savedFocus)
        if (t == top)
            return f;
    return 0;
}

void SaveFocusLocked(HWND top, HWND focus)
{
    auto& saved = Pm().savedFocus;
    for (auto& entry : saved)
        if (entry.first == top)
        {
            entry.second = focus;
            return;
        }
    saved.emplace_back(top, focus);
}

// Context menus and drags start from the mouse messages as they are taken: the message named
// by system value SV_CONTEXTMENU is followed by WM_CONTEXTMENU, a move with button 2 held
// beyond the double-click distance of its press by WM_BEGINDRAG (once per press).
void QueueGesturesLocked(const QMSG& m)
{
    State& s = Pm();
    Window* w = FindWindowLocked(m.hwnd);
    if (!w || !w->queue)
        return;
    ULONG follow = 0;
    if (m.msg == WM_BUTTON2DOWN || m.msg == WM_BUTTON2DBLCLK)
    {
        s.dragWindow = m.hwnd;
        s.dragStart = m.ptl;
    }
    else if (m.msg == WM_BUTTON2UP)
        s.dragWindow = 0;
    else if (m.msg == WM_MOUSEMOVE && s.dragWindow == m.hwnd &&
             (std::labs(m.ptl.x - s.dragStart.x) > WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK) ||
              std::labs(m.ptl.y - s.dragStart.y) > WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK)))
    {
        s.dragWindow = 0;
        follow = WM_BEGINDRAG;
    }
    // Tested last, so WM_CONTEXTMENU wins if one message would cause both.
    if (m.msg == static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_CONTEXTMENU)))
        follow = WM_CONTEXTMENU;
    if (!follow)
        return;
    // First in line, so that it comes straight after the message that caused it.
    w->queue->input.push_front(QMSG{m.hwnd, follow, m.mp1, MPFROM2SHORT(FALSE, 0), m.time, m.ptl, 0});
    ++w->queue->events;
}
} // namespace

HWND TopLevelLocked(HWND hwnd)
{
    for (Window* w = FindWindowLocked(hwnd); w; w = FindWindowLocked(w->parent))
        if (w->parent == HWND_DESKTOP)
            return w->self;
    return 0;
}

// Climbs to the nearest frame, hwnd included, that has another window as its parent. The search
// stops at the top-level window, so a frame on the desktop gives 0, as does one directly under
// HWND_OBJECT.
HWND InnerFrameLocked(HWND hwnd)
{
    for (Window* w = FindWindowLocked(hwnd); w && w->parent != HWND_DESKTOP; w = FindWindowLocked(w->parent))
        if (w->className == "#1")
        {
            const Window* parent = FindWindowLocked(w->parent);
            return parent && parent->self != HWND_OBJECT ? w->self : 0;
        }
    return 0;
}

// A window counts as inside itself; an outer of 0 gives false.
bool InsideLocked(HWND hwnd, HWND outer)
{
    for (Window* w = FindWindowLocked(hwnd); w && outer; w = FindWindowLocked(w->parent))
        if (w->self == outer)
            return true;
    return false;
}

namespace
{
// A visible sibling lies above hwnd in the z-order.
bool CoveredBySiblingLocked(HWND hwnd)
{
    const Window* w = FindWindowLocked(hwnd);
    const std::vector<HWND>* siblings = w ? ChildListLocked(w->parent) : nullptr;
    if (!siblings)
        return false;
    // The list runs from the top down, so reaching hwnd first means no visible sibling is above
    // it. Whether the two overlap is not looked at.
    for (HWND h : *siblings)
    {
        if (h == hwnd)
            return false;
        if (const Window* s = FindWindowLocked(h); s && (s->style & WS_VISIBLE))
            return true;
    }
    return false;
}
} // namespace

// Only names the window in activate; the activation itself must wait until the mutex is released,
// because it sends messages.
bool TakeInputLocked(const QMSG& m, HWND& activate)
{
    State& s = Pm();
    activate = 0;
    if (m.msg >= WM_MOUSEFIRST && m.msg <= WM_MOUSELAST)
    {
        QueueGesturesLocked(m);
        SetModifiersLocked(SHORT2FROMMP(m.mp2));
        if (IsPress(m.msg) || IsDouble(m.msg))
        {
            Press(s.keys[ButtonOf(m.msg)]);
            // A press in a frame inside another window (a document) activates that frame.
            const HWND top = TopLevelLocked(m.hwnd);
            const HWND inner = InnerFrameLocked(m.hwnd);
            if (inner && !InsideLocked(s.focus, inner))
                activate = inner;
            else if (top && top != s.active)
                activate = top;
        }
        else if (IsRelease(m.msg))
            s.keys[ButtonOf(m.msg - 1)] &= static_cast<USHORT>(~0x8000);
    }
    else if (m.msg == WM_CHAR)
    {
        const USHORT flags = SHORT1FROMMP(m.mp1);
        // Done before the key itself, so that for a modifier key its own KC_KEYUP decides the
        // final state.
        SetModifiersLocked(flags);
        if (flags & KC_VIRTUALKEY)
        {
            USHORT& key = s.keys[SHORT2FROMMP(m.mp2) & 0xFF];
            if (flags & KC_KEYUP)
                key &= static_cast<USHORT>(~0x8000);
            else
                Press(key);
        }
    }
    return activate != 0;
}

void ForgetWindowInputLocked(HWND hwnd)
{
    State& s = Pm();
    if (s.capture == hwnd)
        s.capture = 0;
    if (s.cursorWindow == hwnd)
        s.cursorWindow = 0;
    if (s.dragWindow == hwnd)
        s.dragWindow = 0;
    if (s.active == hwnd)
        s.active = 0;
    // The window may be a frame with a saved focus or the saved focus of some frame, so both sides
    // are matched.
    auto& saved = s.savedFocus;
    saved.erase(std::remove_if(saved.begin(), saved.end(),
                               [&](const std::pair<HWND, HWND>& e)
                               { return e.first == hwnd || e.second == hwnd; }),
                saved.end());
}

void ResetInputLocked()
{
    State& s = Pm();
    s.focus = s.active = s.capture = s.cursorWindow = s.dragWindow = 0;
    std::fill(std::begin(s.keys), std::end(s.keys), USHORT{0});
    s.lastDownMsg = s.lastDownTime = 0;
    s.lastDownPos = {};
    s.lastDownWasDouble = false;
    std::fill(std::begin(s.alarms), std::end(s.alarms), ULONG{0});
    s.savedFocus.clear();
}

BOOL InjectMouse(LONG x, LONG y, ULONG msg, USHORT kc)
{
    // Double clicks are refused because they are made here, from two presses.
    if (msg < WM_MOUSEFIRST || msg > WM_MOUSELAST || IsDouble(msg))
        return FALSE;
    SetPointerPosOnly(x, y);
    const LONG dblTime = WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME);
    const LONG dblCx = WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK);
    const LONG dblCy = WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK);
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    const ULONG now = os2::ReadClock().msCount;
    if (IsPress(msg))
    {
        // Three presses 100 ms apart within the limits give down, double, down: lastDownWasDouble
        // makes the press after a double click start anew. lastDownMsg keeps the plain press,
        // taken before msg += 2, so that the next press can be compared with it.
        const bool dbl = s.lastDownMsg == msg && !s.lastDownWasDouble &&
                         static_cast<LONG>(now - s.lastDownTime) <= dblTime &&
                         std::labs(x - s.lastDownPos.x) <= dblCx && std::labs(y - s.lastDownPos.y) <= dblCy;
        s.lastDownMsg = msg;
        s.lastDownTime = now;
        s.lastDownPos = {x, y};
        s.lastDownWasDouble = dbl;
        if (dbl)
            msg += 2;
    }
    // A capturing window gets the message without a hit test, as HT_NORMAL, wherever the pointer
    // is. A capture handle whose window is gone counts as none.
    HWND target = FindWindowLocked(s.capture) ? s.capture : 0;
    LONG hit = HT_NORMAL;
    if (!target)
    {
        std::vector<HWND> candidates;
        CollectAtLocked(HWND_DESKTOP, x, y, candidates);
        for (HWND h : candidates)
        {
            const POINTL o = ScreenOriginLocked(h);
            lock.unlock();
            hit = static_cast<LONG>(
                LONGFROMMR(WinSendMsg(h, WM_HITTEST, PackPoint(x - o.x, y - o.y), nullptr)));
            lock.lock();
            // HT_TRANSPARENT passes the point on to the next candidate. If every one does so,
            // target stays 0 and the message is dropped.
            if (hit == HT_TRANSPARENT)
                continue;
            target = h;
            break;
        }
    }
    // Looked up again, since the window may have been destroyed during the hit test.
    Window* w = FindWindowLocked(target);
    if (!w || !w->queue || hit == HT_ERROR || hit == HT_DISCARD)
        return FALSE;
    const POINTL o = ScreenOriginLocked(target);
    // The hit code goes in the low half of mp2 and the key flags in the high half, where
    // TakeInputLocked reads them. The point in the message's ptl stays in screen coordinates,
    // which the drag distance is measured in.
    w->queue->input.push_back(QMSG{target, msg, PackPoint(x - o.x, y - o.y),
                                   MPFROM2SHORT(static_cast<USHORT>(static_cast<SHORT>(hit)), kc), now,
                                   POINTL{x, y}, 0});
    ++w->queue->events;
    w->queue->wake.notify_all();
    return TRUE;
}

USHORT ModifierFlags()
{
    std::lock_guard lock(Pm().mutex);
    const USHORT* keys = Pm().keys;
    return static_cast<USHORT>(((keys[VK_SHIFT] & 0x8000) ? KC_SHIFT : 0) |
                               ((keys[VK_CTRL] & 0x8000) ? KC_CTRL : 0) |
                               ((keys[VK_ALT] & 0x8000) ? KC_ALT : 0));
}

ULONG AlarmCount(ULONG type)
{
    std::lock_guard lock(Pm().mutex);
    return type < 4 ? Pm().alarms[type] : 0;
}
} // namespace os2::pm

using namespace os2::pm;

namespace os2::pm
{
// Finds a successor when the active window is going or lies inside the window that goes; otherwise
// nothing changes. The choice is made under the mutex, the activation after it.
void PassActivationOn(HWND going)
{
    HWND next = 0;
    {
        std::lock_guard lock(Pm().mutex);
        State& s = Pm();
        const HWND active = FindWindowLocked(s.active) ? s.active : 0;
        if (!active || !InsideLocked(active, going))
            return;
        // Only a window of the same queue takes over: the program handing on activation never
        // waits on another program that may be waiting on it.
        const Window* goingWindow = FindWindowLocked(going);
        const Queue* queue = goingWindow ? goingWindow->queue : nullptr;
        auto eligible = [&](HWND h, bool needEnabled)
        {
            const Window* w = FindWindowLocked(h);
            return w && w->queue == queue && !w->destroying && (w->style & WS_VISIBLE) &&
                   !InsideLocked(h, going) && (!needEnabled || !(w->style & WS_DISABLED));
        };
        // The owner comes first, even while a modal loop still keeps it disabled.
        int hops = 0; // an owner chain may loop
        for (const Window* w = FindWindowLocked(active); w && !next && hops < 64;
             w = FindWindowLocked(w->owner), ++hops)
        {
            // An owner may be a child window, so its top-level window is the candidate. One that
            // is not eligible is passed over and the walk goes on to the next owner.
            const HWND top = TopLevelLocked(w->owner);
            if (top && top != active && eligible(top, false))
                next = top;
        }
        for (std::size_t i = 0; i < s.desktopChildren.size() && !next; ++i)
        {
            const HWND h = s.desktopChildren[i];
            const Window* w = FindWindowLocked(h);
            if (w && w->className == "#1" && eligible(h, true))
                next = h;
        }
    }
    if (next)
        WinSetActiveWindow(HWND_DESKTOP, next);
    else
        WinFocusChange(HWND_DESKTOP, 0, 0);
}
} // namespace os2::pm

// 0 and HWND_DESKTOP both end the capture.
BOOL WinSetCapture(HWND, HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    if (hwnd && hwnd != HWND_DESKTOP && !FindWindowLocked(hwnd))
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    Pm().capture = hwnd == HWND_DESKTOP ? 0 : hwnd;
    return TRUE;
}

HWND WinQueryCapture(HWND)
{
    std::lock_guard lock(Pm().mutex);
    return FindWindowLocked(Pm().capture) ? Pm().capture : 0;
}

// The stored 16 bits come back as a positive number, so a held key is tested with & 0x8000 and not
// by the sign: 0x8001 gives 32769.
LONG WinGetKeyState(HWND, LONG vkey)
{
    if (vkey < 0 || vkey > 0xFF)
        return 0;
    std::lock_guard lock(Pm().mutex);
    return Pm().keys[vkey];
}

// Changes the state first and sends the messages afterwards, so a window procedure called on the
// way already finds the new focus and active window. Setting the focus where it already is sends
// nothing. Of fl, only FC_NOBRINGTOTOP is acted on here; the low 16 bits go out with
// WM_FOCUSCHANGE.
BOOL WinFocusChange(HWND, HWND hwndNewFocus, ULONG fl)
{
    State& s = Pm();
    HWND old = 0, oldActive = 0, newActive = 0;
    std::vector<HWND> raise;
    {
        std::lock_guard lock(s.mutex);
        if (hwndNewFocus == HWND_DESKTOP)
            hwndNewFocus = 0;
        if (hwndNewFocus && !FindWindowLocked(hwndNewFocus))
        {
            os2::SetLastWinError(PMERR_INVALID_HWND);
            return FALSE;
        }
        old = FindWindowLocked(s.focus) ? s.focus : 0;
        if (old == hwndNewFocus)
            return TRUE;
        oldActive = FindWindowLocked(s.active) ? s.active : 0;
        newActive = hwndNewFocus ? TopLevelLocked(hwndNewFocus) : 0;
        // An object window and a menu take the focus without activation.
        if (hwndNewFocus && (!newActive || FindWindowLocked(newActive)->className == "#4"))
            newActive = oldActive;
        // Remembered for the top-level window and for each inner frame around the old focus, so
        // WinSetActiveWindow can return to it at either level.
        if (const HWND oldTop = TopLevelLocked(old))
            SaveFocusLocked(oldTop, old);
        for (HWND inner = InnerFrameLocked(old); inner;
             inner = InnerFrameLocked(FindWindowLocked(inner)->parent))
            SaveFocusLocked(inner, old);
        s.focus = hwndNewFocus;
        s.active = newActive;
        if (!(fl & FC_NOBRINGTOTOP))
        {
            // Outermost first, each only when something is above it among its siblings.
            if (newActive && newActive != oldActive)
                raise.push_back(newActive);
            // Collected from the inside out, without the frames that already held the old focus.
            // For B inside A on a newly active T the list is B, A, and reading it backwards makes
            // raise T, A, B.
            std::vector<HWND> inner;
            for (HWND f = InnerFrameLocked(hwndNewFocus); f;
                 f = InnerFrameLocked(FindWindowLocked(f)->parent))
                if (!InsideLocked(old, f))
                    inner.push_back(f);
            raise.insert(raise.end(), inner.rbegin(), inner.rend());
            std::erase_if(raise, [](HWND h) { return !CoveredBySiblingLocked(h); });
        }
    }
    const bool activation = oldActive != newActive;
    const MPARAM losing = MPFROM2SHORT(FALSE, static_cast<USHORT>(fl));
    const MPARAM gaining = MPFROM2SHORT(TRUE, static_cast<USHORT>(fl));
    // The losing side hears everything before the raise, the gaining side after it. WM_SETFOCUS
    // ends each half, after the activation messages.
    if (old)
        WinSendMsg(old, WM_FOCUSCHANGE, MPFROMHWND(hwndNewFocus), losing);
    if (activation && oldActive)
    {
        WinSendMsg(oldActive, WM_SETSELECTION, MPFROMSHORT(FALSE), nullptr);
        WinSendMsg(oldActive, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(oldActive));
    }
    if (old)
        WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwndNewFocus), MPFROMLONG(FALSE));
    // On top before it shows itself active, the parts it uncovers repainted as for any z-order change.
    for (HWND h : raise)
        WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    if (hwndNewFocus)
        WinSendMsg(hwndNewFocus, WM_FOCUSCHANGE, MPFROMHWND(old), gaining);
    if (activation && newActive)
    {
        WinSendMsg(newActive, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(newActive));
        WinSendMsg(newActive, WM_SETSELECTION, MPFROMSHORT(TRUE), nullptr);
    }
    if (hwndNewFocus)
        WinSendMsg(hwndNewFocus, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    return TRUE;
}

BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd)
{
    HWND target = 0;
    {
        std::lock_guard lock(Pm().mutex);
        const HWND top = TopLevelLocked(hwnd);
        if (!top)
        {
            os2::SetLastWinError(PMERR_INVALID_HWND);
            return FALSE;
        }
        // A frame inside another window is activated on its own (a document in its work area).
        const HWND scope = InnerFrameLocked(hwnd) == hwnd ? hwnd : top;
        const HWND focus = FindWindowLocked(Pm().focus) ? Pm().focus : 0;
        // An active top-level window is not enough: for a document the focus must be inside that
        // document too.
        if (Pm().active == top && InsideLocked(focus, scope))
            return TRUE;
        // A saved focus that is gone or has left the window fails InsideLocked, and the window
        // itself takes the focus.
        const HWND saved = SavedFocusLocked(scope);
        target = InsideLocked(saved, scope) ? saved : scope;
    }
    return WinFocusChange(hwndDesktop, target, 0);
}

HWND WinQueryActiveWindow(HWND)
{
    std::lock_guard lock(Pm().mutex);
    return FindWindowLocked(Pm().active) ? Pm().active : 0;
}

// Only counts the alarm under its type, for AlarmCount to read.
BOOL WinAlarm(HWND, ULONG rgfType)
{
    if (rgfType > WA_ERROR)
        return FALSE;
    std::lock_guard lock(Pm().mutex);
    ++Pm().alarms[rgfType];
    return TRUE;
}
