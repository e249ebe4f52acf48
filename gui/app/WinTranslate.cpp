/*
 * Turns native PM messages into library events and calls the window's handlers. The input
 * functions build an event, offer it to the parent first and call the window's own handler if the
 * parent did not take it. A handler may delete its window, so the native handle is fetched
 * beforehand and StillThere is asked before the window is touched again. For mouse, command and
 * paint a state bit is cleared before the handler runs, and finding it set afterwards makes the
 * function return TRUE. Click series, focus window and activation live in the shared LUDATA, so
 * the order in which the functions update it matters.
 */
#include "gui/app/WinTranslate.h"

#include "gui/app/Application.h"
#include "gui/app/Embedding.h"
#include "gui/app/FloatFrame.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/MDI.h"
#include "gui/app/SysWin.h"
#include "gui/app/Timer.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/DeviceMaps.h"
#include "gui/base/LuData.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <cstdlib>

namespace
{
bool Down(LONG vkey)
{
    // The high bit says that the key is down; the low one is a toggle state and is ignored.
    return (WinGetKeyState(HWND_DESKTOP, vkey) & 0x8000) != 0;
}

Point EventPos(Window* window, MPARAM mp1)
{
    // The cast to SHORT brings the sign back: under capture the mouse can be left of or below the
    // window, and 0xFFFB has to read as -5.
    const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    const LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    // Without a window the position counts as a screen position and is flipped against the screen
    // height.
    const LONG h =
        window ? window->GetOutputSizePixel().Height() : WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    return Point(x, h - y - 1);
}

// A double click counts as a press of its button, and a message not listed is taken for the middle
// one.
USHORT ButtonOf(ULONG msg)
{
    switch (msg)
    {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
        return MOUSE_LEFT;
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
        return MOUSE_RIGHT;
    default:
        return MOUSE_MIDDLE;
    }
}

// The window is still in the tree of its native window (an event may delete it).
// A wrapped native control keeps its own data in the window pointer: it is asked instead.
bool StillThere(HWND hwnd, Window* window)
{
    // The window pointer is compared but not followed, because it may point to a deleted object.
    // The handle is tested first, and the message is sent just when the stored pointer does not
    // match.
    return WinIsWindow(GetLUData()->hab, hwnd) &&
           (WinQueryWindowPtr(hwnd, 0) == window ||
            PVOIDFROMMR(WinSendMsg(hwnd, WM_LU_GETWINDOW, nullptr, nullptr)) == window);
}

void SetMousePointer(Window* window)
{
    LUDATA& d = *GetLUData();
    // While the application waits, the wait pointer replaces the window's own.
    if (d.waitState & 1)
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    else
        WinSetPointer(HWND_DESKTOP, window->GetPointer().GetHandle());
}

// Focus frame minimized: the first work window from the focus window up.
void UpdateFocusFrameMinimized()
{
    LUDATA& d = *GetLUData();
    // Stays 0 if there is no focus window or no work window above it.
    d.input.focusFrameMinimized = 0;
    for (Window* w = d.input.focusWindow; w; w = w->GetParent())
        if (w->Impl().GetKind() & WINKIND_WORKWINDOW)
        {
            d.input.focusFrameMinimized = static_cast<WorkWindow*>(w)->IsMinimized() ? 1 : 0;
            return;
        }
}

LONG ActiveWindowTimeout(void*, void* timer)
{
    LUDATA& d = *GetLUData();
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    // An active window of another message queue belongs to someone else, so this application is no
    // longer active.
    if (d.appActive && active && WinQueryWindowULong(active, QWL_HMQ) != static_cast<ULONG>(d.hmq))
        d.appActive = 0;
    // The timer starts itself again as long as the application counts as active, so the question
    // is repeated until a foreign window is active.
    if (d.appActive)
        static_cast<Timer*>(timer)->Start();
    return 0;
}
} // namespace

USHORT MouseCode(ULONG msg, USHORT kc, bool move)
{
    USHORT code = 0;
    // The modifiers come from the message itself, so they are those of the moment it was made.
    if (kc & KC_SHIFT)
        code |= KEY_SHIFT;
    if (kc & KC_CTRL)
        code |= KEY_MOD1;
    if (kc & KC_ALT)
        code |= KEY_MOD2;
    if (!move)
        return static_cast<USHORT>(code | ButtonOf(msg));
    // A move message names no button, so the key state is asked. One button is reported even if
    // several are down, the left before the right before the middle.
    if (Down(VK_BUTTON1))
        code |= MOUSE_LEFT;
    else if (Down(VK_BUTTON2))
        code |= MOUSE_RIGHT;
    else if (Down(VK_BUTTON3))
        code |= MOUSE_MIDDLE;
    return code;
}

USHORT MouseMode(USHORT code, bool move)
{
    const USHORT buttons = code & 0x0007;
    const bool shift = (code & KEY_SHIFT) != 0, ctrl = (code & KEY_MOD1) != 0;
    if (move)
    {
        // A plain move has neither button nor modifier; with Shift down and no button the mode is
        // 0.
        if (code == 0)
            return MOUSE_SIMPLEMOVE;
        if (buttons & MOUSE_LEFT)
            return ctrl ? MOUSE_DRAGCOPY : MOUSE_DRAGMOVE;
        return 0;
    }
    if (buttons != MOUSE_LEFT)
        return 0;
    // The other buttons are up (the code names only the message's own button).
    if (Down(VK_BUTTON2) || Down(VK_BUTTON3))
        return 0;
    // The left button alone gives select and simple click, with Ctrl select and multi-select, with
    // Shift select and range select. With both keys down just select remains.
    USHORT mode = MOUSE_SELECT;
    if (code == MOUSE_LEFT)
        mode |= MOUSE_SIMPLECLICK;
    if (ctrl && !shift)
        mode |= MOUSE_MULTISELECT;
    if (shift && !ctrl)
        mode |= MOUSE_RANGESELECT;
    return mode;
}

void SetFocusDeferred(HWND target)
{
    LUDATA& d = *GetLUData();
    // Without an application window there is nowhere to post to, so the focus is set at once.
    if (!d.appWindow)
    {
        WinSetFocus(HWND_DESKTOP, target);
        return;
    }
    const HWND app = d.appWindow->Impl().GetClientHandle();
    // One deferred focus at a time: the one still waiting for the same target is replaced.
    QMSG q;
    // Looks at the waiting request before removing it, so one for a different target stays in the
    // queue and ends the loop.
    while (WinPeekMsg(d.hab, &q, app, WM_LU_DEFERFOCUS, WM_LU_DEFERFOCUS, PM_NOREMOVE) &&
           HWNDFROMMP(q.mp1) == target)
        WinPeekMsg(d.hab, &q, app, WM_LU_DEFERFOCUS, WM_LU_DEFERFOCUS, PM_REMOVE);
    // The present focus travels along, which lets ApplyDeferredFocus notice that it moved in the
    // meantime.
    WinPostMsg(app, WM_LU_DEFERFOCUS, MPFROMHWND(target), MPFROMHWND(WinQueryFocus(HWND_DESKTOP)));
}

void ApplyDeferredFocus(HWND target, HWND focusWhenPosted)
{
    LUDATA& d = *GetLUData();
    // Whether applied or dropped, the focus change that deferred it is over.
    d.input.focusChangeRunning = 0;
    // If the focus has moved since the posting, that newer choice stands and the request is
    // dropped. The target may also have been destroyed while the message waited.
    if (WinQueryFocus(HWND_DESKTOP) == focusWhenPosted && WinIsWindow(d.hab, target))
        WinSetFocus(HWND_DESKTOP, target);
}

BOOL TranslateMouseMove(Window* window, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    d.input.lastInputTime = WinQueryMsgTime(d.hab);
    const USHORT code = MouseCode(WM_MOUSEMOVE, SHORT2FROMMP(mp2), true);
    const MouseEvent event(EventPos(window, mp1), 0, MouseMode(code, true), code);
    // Fetched before the handler runs, because the window may be gone afterwards and its handle is
    // what StillThere needs.
    const HWND hwnd = window->Impl().GetClientHandle();
    BOOL runDefault = FALSE;
    // If the parent takes the move, the handler is skipped and FALSE is returned, but the pointer
    // is still set.
    if (!window->Impl().OfferToParent(EVENT_MOUSEMOVE, &event))
    {
        window->Impl().SetState(WINSTATE_DEFMOUSEMOVE, FALSE);
        window->MouseMove(event);
        if (!StillThere(hwnd, window))
            return FALSE;
        runDefault = (window->Impl().GetState() & WINSTATE_DEFMOUSEMOVE) != 0;
    }
    // Comes after the handler, so a pointer chosen in MouseMove already shows for this move.
    SetMousePointer(window);
    return runDefault;
}

BOOL TranslateButtonDown(Window* window, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    const HWND hwnd = window->Impl().GetClientHandle();
    Window* top = window;
    // Climbs to the nearest frame window, or to the topmost parent if there is none.
    while (top->GetParent() && !top->Impl().IsFrameWindow())
        top = top->GetParent();
    // The frame is activated before the press is delivered, so the handler runs in an active
    // window.
    if (top->Impl().IsFrameWindow() && WinQueryActiveWindow(HWND_DESKTOP) != top->Impl().GetFrameHandle())
        WinSetActiveWindow(HWND_DESKTOP, top->Impl().GetFrameHandle());
    // Activation calls handlers of its own, which may have deleted the window.
    if (!StillThere(hwnd, window))
        return FALSE;
    const ULONG now = WinQueryMsgTime(d.hab);
    d.input.lastInputTime = now;
    const USHORT code = MouseCode(msg, SHORT2FROMMP(mp2), false);
    const Point pos = EventPos(window, mp1);
    const ULONG dblTime = static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK),
               cy = WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK);
    // A press continues the series if it comes soon enough after the last one, near enough to the
    // first one and with the same button and modifiers. With a limit of 500 ms, presses at 0, 300
    // and 600 count 1, 2 and 3.
    if (d.input.clickCount == 0 || now - d.input.lastPressTime > dblTime ||
        std::labs(pos.X() - d.input.lastPressX) > cx || std::labs(pos.Y() - d.input.lastPressY) > cy ||
        code != d.input.lastPressCode)
    {
        d.input.clickCount = 1;
        // The place is stored just at the start of a series, so small shifts cannot add up to a
        // long way.
        d.input.lastPressX = pos.X();
        d.input.lastPressY = pos.Y();
        d.input.lastPressCode = code;
    }
    else
        ++d.input.clickCount;
    // The time, unlike the place, is renewed at each press.
    d.input.lastPressTime = now;
    const MouseEvent event(pos, d.input.clickCount, MouseMode(code, false), code);
    if (window->Impl().OfferToParent(EVENT_MOUSEBUTTONDOWN, &event))
        return FALSE;
    window->Impl().SetState(WINSTATE_DEFBUTTONDOWN, FALSE);
    window->MouseButtonDown(event);
    // StillThere has to stand first: the state may be read only if the window still exists.
    return StillThere(hwnd, window) && (window->Impl().GetState() & WINSTATE_DEFBUTTONDOWN) != 0;
}

BOOL TranslateButtonUp(Window* window, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    d.input.lastInputTime = WinQueryMsgTime(d.hab);
    const USHORT code = MouseCode(msg, SHORT2FROMMP(mp2), false);
    // The release carries the count of its press, so the release of a double click also reports 2.
    const MouseEvent event(EventPos(window, mp1), d.input.clickCount, MouseMode(code, false), code);
    if (window->Impl().OfferToParent(EVENT_MOUSEBUTTONUP, &event))
        return FALSE;
    const HWND hwnd = window->Impl().GetClientHandle();
    window->Impl().SetState(WINSTATE_DEFBUTTONUP, FALSE);
    window->MouseButtonUp(event);
    return StillThere(hwnd, window) && (window->Impl().GetState() & WINSTATE_DEFBUTTONUP) != 0;
}

BOOL TranslateCommand(Window* window, USHORT command, MPARAM mp1)
{
    LUDATA& d = *GetLUData();
    const CommandEvent event(EventPos(window, mp1), command, TRUE);
    if (window->Impl().OfferToParent(EVENT_COMMAND, &event))
        return FALSE;
    const HWND hwnd = window->Impl().GetClientHandle();
    window->Impl().SetState(WINSTATE_DEFCOMMAND, FALSE);
    // The flag is up just while the handler runs. It lies in LUDATA, not in the window, and can
    // therefore be cleared even if the handler deleted the window.
    if (command == COMMAND_CONTEXTMENU)
        d.input.contextCommandRunning = 1;
    window->Command(event);
    if (command == COMMAND_CONTEXTMENU)
        d.input.contextCommandRunning = 0;
    return StillThere(hwnd, window) && (window->Impl().GetState() & WINSTATE_DEFCOMMAND) != 0;
}

BOOL TranslateMove(Window* window)
{
    if (window->Impl().EventsSuppressed())
        return TRUE;
    const Point pos = window->GetPosPixel();
    // Nothing is reported if the place is the one last stored. During a layout the stored place is
    // left alone, so a later move message still finds the difference.
    if (pos == window->Impl().GetLastPos() || GetLUData()->windows.layoutRunning)
        return TRUE;
    // Stored before Move is called, so a repeated message for the same place from within the
    // handler ends above.
    window->Impl().SetLastPos(pos);
    window->Move();
    return TRUE;
}

BOOL TranslateSize(Window* window, MPARAM mp2)
{
    const LONG width = SHORT1FROMMP(mp2), height = SHORT2FROMMP(mp2);
    const Size old = window->GetOutputSizePixel();
    // Compared before SetOutputSize replaces the old size. Growth in one direction is enough: 100
    // by 80 to 90 by 90 counts as grown.
    const bool grew = width > old.Width() || height > old.Height();
    // The size is recorded even if events are suppressed; just the reactions to it are left out.
    window->Impl().SetOutputSize(width, height);
    if (window->Impl().EventsSuppressed())
        return TRUE;
    LUDATA& d = *GetLUData();
    if (window->Impl().GetKind() & WINKIND_WORKWINDOW)
    {
        UpdateFocusFrameMinimized();
        auto* work = static_cast<WorkWindow*>(window);
        // A minimized window leaves the mark as it was, so it still tells whether the window was
        // maximized before.
        if (work->IsMaximized())
            window->Impl().Maximized() = 1;
        else if (!work->IsMinimized())
            window->Impl().Maximized() = 0;
    }
    // The native cursor is placed from the bottom edge, so a change of height calls for a new one.
    if (window->GetCursor() && d.input.focusWindow == window && d.input.cursorState)
        Cursor::CreatePMCursor();
    const HWND hwnd = window->Impl().GetClientHandle();
    window->Impl().Grew() = grew ? 1 : 0;
    // While this bit is set, children moved by the handler are repainted through
    // ImplInvalidateInResize. It and the growth mark hold just for the duration of Resize.
    window->Impl().SetState(WINSTATE_INRESIZE, TRUE);
    window->Resize();
    if (StillThere(hwnd, window))
    {
        window->Impl().SetState(WINSTATE_INRESIZE, FALSE);
        window->Impl().Grew() = 0;
        if (window->Impl().GetKind() & WINKIND_WORKWINDOW)
            EbResizeNotice(window);
    }
    return TRUE;
}

BOOL TranslateFocus(Window* window, BOOL gained)
{
    LUDATA& d = *GetLUData();
    if (gained)
    {
        // A window that already has the focus is not told twice.
        if (window->Impl().GetState() & WINSTATE_HASFOCUS)
            return TRUE;
        // Makes a GrabFocus called from the handlers below post its change instead of nesting it.
        d.input.focusChangeRunning = 1;
        if (window->Impl().GetState() & WINSTATE_DIALOGCONTROL)
        {
            // Just the outermost dialog control window passes the focus on; one nested in another
            // keeps it.
            const bool top = window->Impl().IsFrameWindow() || !window->GetParent() ||
                             !(window->GetParent()->Impl().GetState() & WINSTATE_DIALOGCONTROL);
            if (top)
                if (Window* first = GetFirstTabWindow(window))
                {
                    // With focusChangeRunning set the change is posted when there is an
                    // application window. The flag is left set on this way out, and
                    // ApplyDeferredFocus clears it.
                    first->GrabFocus();
                    return TRUE;
                }
        }
        // Set before the cursor and the handler, both of which work with the focus window.
        d.input.focusWindow = window;
        UpdateFocusFrameMinimized();
        if (window->GetCursor())
            Cursor::CreatePMCursor();
        window->Impl().SetState(WINSTATE_HASFOCUS, TRUE);
        if (!window->Impl().OfferToParent(EVENT_GETFOCUS, nullptr))
            window->GetFocus();
        d.input.focusChangeRunning = 0;
        return TRUE;
    }
    // GrabFocus may have cleared the bit and reported the loss already; then there is nothing left
    // to do.
    if (!(window->Impl().GetState() & WINSTATE_HASFOCUS))
        return TRUE;
    // The cursor is taken down while this is still the focus window. If another has taken over,
    // both the cursor and the entry are its own and stay.
    if (d.input.focusWindow == window)
        Cursor::DestroyPMCursor();
    if (d.input.focusWindow == window)
        d.input.focusWindow = nullptr;
    window->Impl().SetState(WINSTATE_HASFOCUS, FALSE);
    if (!window->Impl().OfferToParent(EVENT_LOSEFOCUS, nullptr))
        window->LoseFocus();
    return TRUE;
}

namespace
{
// The floating windows' title bars follow the application window's activation; a popup takes
// the mouse back when the application returns.
void TellFloatingWindows(BOOL active)
{
    LUDATA& d = *GetLUData();
    // Recorded before the messages go out, so a window asking during its message sees the new
    // state.
    d.windows.floatingWindowsActive = active ? 1 : 0;
    // The count is asked again on each pass, because a message may change the list, and empty
    // entries are skipped.
    if (d.windows.floatingWindows)
        for (ULONG i = 0; i < d.windows.floatingWindows->Count(); ++i)
            if (auto* w = static_cast<FloatingWindow*>(d.windows.floatingWindows->GetObject(i)))
                WinSendMsg(w->Impl().GetFrameHandle(), WM_FLOAT_ACTIVE, MPFROMSHORT(active ? TRUE : FALSE),
                           nullptr);
    // If some window already holds the mouse, the popup does not take it away.
    if (active && d.windows.popupFloatingWindow && !WinQueryCapture(HWND_DESKTOP))
        d.windows.popupFloatingWindow->CaptureMouse();
}
} // namespace

BOOL TranslateActivate(Window* window, BOOL active)
{
    if (window->Impl().EventsSuppressed())
        return TRUE;
    LUDATA& d = *GetLUData();
    if (window->Impl().IsFrameWindow())
    {
        auto* sys = static_cast<SystemWindow*>(window);
        auto* const mdi =
            (window->Impl().GetKind() & WINKIND_MDIWINDOW) ? dynamic_cast<MDIWindow*>(window) : nullptr;
        const bool inActivation = mdi && mdi->ImplIsInActivation();
        const USHORT work = (window->Impl().GetKind() & WINKIND_WORKWINDOW) ? 1 : 0;
        if (active && mdi && d.mdi.deferredMdiDeactivation)
        {
            const HWND deferred = d.mdi.deferredMdiDeactivation;
            // Cleared before sending, so an activation coming out of this message does not send it
            // again.
            d.mdi.deferredMdiDeactivation = 0;
            WinSendMsg(deferred, WM_ACTIVATE, MPFROMSHORT(FALSE), nullptr);
        }
        sys->ImplSetActive(active);
        if (!active)
        {
            if (!inActivation)
            {
                // An MDI window marked as deactivated is not told a second time; the mark is taken
                // off when it is activated again. Other frame windows are told on each
                // deactivation.
                if (!mdi || !mdi->ImplIsDeactivated())
                    sys->Deactivate();
                if (mdi)
                    mdi->ImplSetDeactivated(TRUE);
                if (work)
                    EbActivationNotice(window, EB_KIND_FRAME, 0);
            }
        }
        else if (mdi && d.mdi.activeMdiWindow != window)
        {
            if (!inActivation)
                MdiActivate(mdi, TRUE);
        }
        else if (!inActivation)
        {
            if (mdi)
                mdi->ImplSetDeactivated(FALSE);
            sys->Activate();
            if (work)
                EbActivationNotice(window, EB_KIND_FRAME, 1);
        }
    }
    if (window == d.appWindow)
    {
        d.appWindowActive = active ? 1 : 0;
        TellFloatingWindows(active);
    }
    // Losing one window's activation does not yet mean leaving the application, as another of its
    // windows may be next. So appActive stays set here, and a check is posted for when the change
    // has settled.
    if (active && !d.appActive)
        d.appActive = 1;
    else if (!active && d.appActive && d.appWindow)
        WinPostMsg(d.appWindow->Impl().GetClientHandle(), WM_LU_CHECKACTIVE, nullptr, nullptr);
    return TRUE;
}

void CheckApplicationActive()
{
    LUDATA& d = *GetLUData();
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    // No window is active at this moment, so nothing can be decided yet; the timer, if there is
    // one, asks again later.
    if (!active)
    {
        if (d.activeWindowTimer)
        {
            d.activeWindowTimer->SetTimeoutHdl(Link(d.activeWindowTimer.get(), &ActiveWindowTimeout));
            d.activeWindowTimer->Start();
        }
    }
    else if (WinQueryWindowULong(active, QWL_HMQ) != static_cast<ULONG>(d.hmq))
        d.appActive = 0;
}

bool ErasesWholly(const Window* window)
{
    LUDATA& d = *GetLUData();
    // The main window of an MDI application is filled in full whatever its brush says, matching
    // the first case in EraseBackground.
    if (d.mdiApp && window == d.appWindow)
        return true;
    const Brush& brush = window->GetBackgroundBrush();
    // A null or transparent brush leaves some of the old pixels visible, so it does not count.
    return brush.GetStyle() != BRUSH_NULL && !brush.IsTransparent();
}

void EraseBackground(Window* window, HPS ps, const RECTL& rect)
{
    if (!ErasesWholly(window))
        return;
    LUDATA& d = *GetLUData();
    if (d.mdiApp && window == d.appWindow)
    {
        WinFillRect(ps, &rect, SYSCLR_APPWORKSPACE);
        return;
    }
    const Brush& brush = window->GetBackgroundBrush();
    // The brush colours below are packed RGB values and need this table.
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    if (brush.GetStyle() == BRUSH_SOLID)
    {
        WinFillRect(ps, &rect, static_cast<LONG>(brush.GetColor().GetPackedRGB()));
        return;
    }
    AREABUNDLE saved{};
    // The paint handler draws in the same presentation space, so the area attributes are saved and
    // put back at the end.
    GpiQueryAttrs(ps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL, &saved);
    AREABUNDLE area{};
    area.lColor = static_cast<LONG>(brush.GetColor().GetPackedRGB());
    area.lBackColor = static_cast<LONG>(brush.GetFillColor().GetPackedRGB());
    // Overpainting gives the gaps of the pattern the fill colour instead of leaving the old
    // pixels.
    area.usBackMixMode = BM_OVERPAINT;
    area.usSymbol = static_cast<USHORT>(BrushStyleToPattern(brush));
    GpiSetAttrs(ps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL, 0, &area);
    POINTL corner{rect.xLeft, rect.yBottom};
    GpiMove(ps, &corner);
    // GpiBox includes its far corner while the rectangle excludes it: a right edge of 10 means
    // that 9 is the last column.
    POINTL opposite{rect.xRight - 1, rect.yTop - 1};
    GpiBox(ps, DRO_FILL, &opposite, 0, 0);
    GpiSetAttrs(ps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL, 0, &saved);
}

BOOL TranslatePaint(Window* window, HWND hwnd, void (*afterPaint)(Window*))
{
    Cursor* cursor = window->GetCursor();
    LUDATA& d = *GetLUData();
    // A cursor left on during painting would leave its traces in the new picture.
    const bool hideCursor =
        cursor && cursor->IsVisible() && d.input.focusWindow == window && d.input.cursorState;
    if (hideCursor)
        WinShowCursor(hwnd, FALSE);
    // The window's own presentation space is given up first; drawing goes through the one of this
    // paint.
    window->ReleasePS();
    HPS clip = 0;
    // Dialogs and tab pages are clipped against their siblings, windows that clip children against
    // those. For others clip stays 0 and PM supplies a presentation space itself.
    if (window->Impl().GetKind() & (WINKIND_DIALOG | WINKIND_TABPAGE))
        clip = WinGetClipPS(hwnd, 0, PSF_CLIPSIBLINGS);
    else if (window->Impl().GetState() & WINSTATE_CLIPCHILDREN)
        clip = WinGetClipPS(hwnd, 0, PSF_CLIPCHILDREN);
    RECTL update{};
    const HPS ps = WinBeginPaint(hwnd, clip, &update);
    // Undoes the two steps taken so far, so a failed start leaves neither a held presentation
    // space nor a hidden cursor.
    if (!ps)
    {
        if (clip)
            WinReleasePS(clip);
        if (hideCursor)
            WinShowCursor(hwnd, TRUE);
        return FALSE;
    }
    // Kept so that a paint running inside another gives the outer one its presentation space back.
    const HPS previous = window->GetForeignPS();
    window->SetForeignPS(ps);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    EraseBackground(window, ps, update);
    const LONG h = window->GetOutputSizePixel().Height();
    // The reverse of ImplToPmRect: with height 100, a native strip from 70 to 80 becomes top 20
    // and bottom 29, both included.
    const Rectangle pixel(update.xLeft, h - update.yTop, update.xRight - 1, h - update.yBottom - 1);
    window->Impl().SetState(WINSTATE_INPAINT, TRUE);
    window->Impl().SetState(WINSTATE_DEFPAINT, FALSE);
    window->Paint(window->PixelToLogic(pixel));
    const bool alive = StillThere(hwnd, window);
    if (alive)
    {
        window->Impl().SetState(WINSTATE_INPAINT, FALSE);
        if (afterPaint)
            afterPaint(window);
    }
    // The afterPaint call may delete the window as well, so the question is asked again.
    const bool stillAlive = alive && StillThere(hwnd, window);
    // Ending the paint and releasing the clip are done even if the window is gone, since both
    // belong to PM and not to the object.
    WinEndPaint(ps);
    if (clip)
        WinReleasePS(clip);
    if (!stillAlive)
        return FALSE;
    window->SetForeignPS(previous);
    if (hideCursor)
        WinShowCursor(hwnd, TRUE);
    return (window->Impl().GetState() & WINSTATE_DEFPAINT) != 0;
}
