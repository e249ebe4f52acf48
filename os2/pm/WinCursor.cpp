/*
 * Keeps the system-wide text cursor as a set of fields in the shared State and leaves the drawing
 * to the window that owns it. Creating, moving, showing and hiding only change those fields under
 * Pm().mutex. The owner asks CursorShowsNow while painting, which also records the phase it
 * reported. BlinkCursorLocked later compares that record with the clock and invalidates the cursor
 * rectangle when they differ, so the next paint can catch up.
 */
#include "os2/pm/WinCursor.h"

#include "os2/Clock.h"

#include "os2/pm/PmState.h"
#include "os2/pm/WinSysValues.h"

namespace os2::pm
{
namespace
{
bool PhaseOnLocked(const State& s)
{
    // Returning early at rate 0 also keeps the division below from dividing by zero.
    if (!(s.cursorFlags & CURSOR_FLASH) || s.cursorRate == 0)
        return true;
    // Even stretches of the clock are on: at rate 500, count 1200 gives 2 (on) and 1700 gives 3
    // (off).
    return (ReadClock().msCount / s.cursorRate) % 2 == 0;
}
} // namespace

void BlinkCursorLocked(const Queue* queue)
{
    State& s = Pm();
    Window* w = FindWindowLocked(s.cursorWindow);
    // Only the queue that owns the cursor's window may blink it; calls for other queues change
    // nothing.
    if (!w || w->queue != queue || s.cursorHideLevel != 0 || !(s.cursorFlags & CURSOR_FLASH))
        return;
    if (PhaseOnLocked(s) != s.cursorDrawnOn)
        InvalidateLocked(w, &s.cursorRect, false);
}

bool CursorShowsNow(HWND hwnd, RECTL& where)
{
    std::lock_guard lock(Pm().mutex);
    State& s = Pm();
    if (!hwnd || s.cursorWindow != hwnd || !FindWindowLocked(hwnd) || s.cursorHideLevel != 0)
        return false;
    s.cursorDrawnOn = PhaseOnLocked(s);
    where = s.cursorRect;
    return s.cursorDrawnOn;
}

bool CursorVisible()
{
    std::lock_guard lock(Pm().mutex);
    return FindWindowLocked(Pm().cursorWindow) && Pm().cursorHideLevel == 0;
}
} // namespace os2::pm

using namespace os2::pm;

BOOL WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip)
{
    const LONG defaultCx = WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
    const LONG rate = WinQuerySysValue(HWND_DESKTOP, SV_CURSORRATE);
    State& s = Pm();
    std::lock_guard lock(s.mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    if (fs & CURSOR_SETPOS)
    {
        if (s.cursorWindow != hwnd)
            return FALSE;
        // The size comes from the old rectangle, so cx, cy and fs are ignored on a move, and the
        // hide level stays as it was.
        const LONG width = s.cursorRect.xRight - s.cursorRect.xLeft;
        const LONG height = s.cursorRect.yTop - s.cursorRect.yBottom;
        s.cursorRect = RECTL{x, y, x + width, y + height};
        return TRUE;
    }
    if (cx == 0)
        cx = defaultCx;
    s.cursorWindow = hwnd;
    s.cursorRect = RECTL{x, y, x + cx, y + cy};
    s.cursorFlags = fs;
    s.cursorClip = prclClip ? *prclClip : RECTL{0, 0, w->cx, w->cy};
    // Creating over a cursor that already shows hides it again, so each creation needs its own
    // WinShowCursor(TRUE).
    s.cursorHideLevel = 1;
    s.cursorRate = rate > 0 ? static_cast<ULONG>(rate) : 0;
    s.cursorDrawnOn = false;
    return TRUE;
}

BOOL WinDestroyCursor(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    if (!hwnd || Pm().cursorWindow != hwnd)
        return FALSE;
    Pm().cursorWindow = 0;
    return TRUE;
}

BOOL WinShowCursor(HWND hwnd, BOOL fShow)
{
    std::lock_guard lock(Pm().mutex);
    State& s = Pm();
    if (!hwnd || s.cursorWindow != hwnd || !FindWindowLocked(hwnd))
        return FALSE;
    // The level stops at 0 and surplus shows are not saved up: two shows and then one hide leave
    // the cursor hidden.
    if (fShow)
        s.cursorHideLevel = s.cursorHideLevel > 0 ? s.cursorHideLevel - 1 : 0;
    else
        ++s.cursorHideLevel;
    return TRUE;
}

BOOL WinQueryCursorInfo(HWND, PCURSORINFO pCursorInfo)
{
    std::lock_guard lock(Pm().mutex);
    State& s = Pm();
    if (!pCursorInfo || !FindWindowLocked(s.cursorWindow))
        return FALSE;
    *pCursorInfo = CURSORINFO{s.cursorWindow,
                              s.cursorRect.xLeft,
                              s.cursorRect.yBottom,
                              s.cursorRect.xRight - s.cursorRect.xLeft,
                              s.cursorRect.yTop - s.cursorRect.yBottom,
                              s.cursorFlags,
                              s.cursorClip};
    return TRUE;
}
