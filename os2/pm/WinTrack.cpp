/*
 * Runs the modal loop that drags or sizes a rectangle, and also moves windows between parents and
 * records flashing. Tracking reads the thread's queue itself, turns pointer and arrow key input
 * into an offset from the starting rectangle, lets Tracked apply limits and boundary, and redraws
 * an inverted band when the result differs. Capture, mix, pointer and update lock are set up
 * before the loop and put back after it, so every way out of the loop must reach that tail.
 * Pm().mutex is not held while the loop runs.
 */
#include "os2/pm/WinTrack.h"

#include "os2/DosThreads.h"
#include "os2/desktop/WinError.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/Display.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace os2::pm
{
namespace
{
// The present state and the number of times it went from off to on; stopping keeps the entry, so
// the count survives.
struct Flash
{
    bool on = false;
    ULONG count = 0;
};
// Handles never repeat (slot and generation), so entries of destroyed windows stay harmless.
std::map<HWND, Flash> g_flash; // guarded by the window manager's lock

// Holds one dimension of the rectangle to the limits, moving the edge that is tracked.
void Limit(LONG& low, LONG& high, LONG minSize, LONG maxSize, bool lowTracked, bool highTracked)
{
    const LONG size = high - low;
    LONG wanted = size;
    // A limit of 0 or less means none. The maximum is applied last, so it wins over a larger
    // minimum.
    if (minSize > 0 && wanted < minSize)
        wanted = minSize;
    if (maxSize > 0 && wanted > maxSize)
        wanted = maxSize;
    if (wanted == size)
        return;
    // The opposite edge stays put: 90..100 with a minimum of 30 becomes 70..100 when the low edge
    // is tracked, otherwise 90..120. A dimension with no tracked edge is held to the limits as
    // well, by its high edge.
    if (lowTracked && !highTracked)
        low = high - wanted;
    else
        high = low + wanted;
}

// The tracked rectangle for a pointer offset from where tracking began.
RECTL Tracked(const TRACKINFO& ti, const RECTL& start, LONG dx, LONG dy)
{
    RECTL r = start;
    const bool left = (ti.fs & TF_LEFT) != 0, right = (ti.fs & TF_RIGHT) != 0;
    const bool bottom = (ti.fs & TF_BOTTOM) != 0, top = (ti.fs & TF_TOP) != 0;
    if (left)
        r.xLeft += dx;
    if (right)
        r.xRight += dx;
    if (bottom)
        r.yBottom += dy;
    if (top)
        r.yTop += dy;
    // All four edges together are a move, which keeps the size, so the size limits are left out.
    const bool moving = left && right && bottom && top;
    if (!moving)
    {
        Limit(r.xLeft, r.xRight, ti.ptlMinTrackSize.x, ti.ptlMaxTrackSize.x, left, right);
        Limit(r.yBottom, r.yTop, ti.ptlMinTrackSize.y, ti.ptlMaxTrackSize.y, bottom, top);
    }
    if (ti.fs & TF_ALLINBOUNDARY)
    {
        const RECTL& b = ti.rclBoundary;
        if (moving)
        {
            // Shifts the whole rectangle back inside: 90..120 in a boundary of 0..100 moves by -20
            // to 70..100. One wider than the boundary is lined up with its left edge, and a taller
            // one with its bottom.
            const LONG sx = std::max(b.xLeft - r.xLeft, std::min<LONG>(0, b.xRight - r.xRight));
            const LONG sy = std::max(b.yBottom - r.yBottom, std::min<LONG>(0, b.yTop - r.yTop));
            r.xLeft += sx;
            r.xRight += sx;
            r.yBottom += sy;
            r.yTop += sy;
        }
        else
        {
            // Sizing cuts the edges off instead of shifting them. It comes after the limits, so
            // the boundary wins over the minimum size.
            r.xLeft = std::max(r.xLeft, b.xLeft);
            r.xRight = std::min(r.xRight, b.xRight);
            r.yBottom = std::max(r.yBottom, b.yBottom);
            r.yTop = std::min(r.yTop, b.yTop);
        }
    }
    return r;
}

POINTL InTrackWindow(HWND hwndTrack, POINTL screen)
{
    WinMapWindowPoints(HWND_DESKTOP, hwndTrack, &screen, 1);
    return screen;
}

bool IsButtonUp(ULONG msg)
{
    return msg == WM_BUTTON1UP || msg == WM_BUTTON2UP || msg == WM_BUTTON3UP;
}

// The pointer that shows what is tracked.
LONG PointerFor(ULONG fs)
{
    // The mask drops other flags such as TF_ALLINBOUNDARY, which would keep the cases from
    // matching.
    switch (fs & TF_MOVE)
    {
    case TF_MOVE:
        return SPTR_MOVE;
    case TF_LEFT:
    case TF_RIGHT:
        return SPTR_SIZEWE;
    case TF_TOP:
    case TF_BOTTOM:
        return SPTR_SIZENS;
    case TF_LEFT | TF_TOP:
    case TF_RIGHT | TF_BOTTOM:
        return SPTR_SIZENWSE;
    // Left with bottom and right with top end here, as does any combination not named above.
    default:
        return SPTR_SIZENESW;
    }
}

// The tracked rectangle's border band inverted on the screen (drawing it twice takes it away).
void InvertFrame(HPS ps, HWND hwndTrack, const RECTL& tracked, LONG bx, LONG by)
{
    POINTL c[2] = {{tracked.xLeft, tracked.yBottom}, {tracked.xRight, tracked.yTop}};
    WinMapWindowPoints(hwndTrack, HWND_DESKTOP, c, 2);
    const RECTL r{c[0].x, c[0].y, c[1].x, c[1].y};
    // An empty or inverted rectangle draws nothing, and since that holds for both drawings, the
    // pairing stays intact.
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom)
        return;
    // At least 1 thick, at most half the rectangle: a width of 10 allows 5. The upper limit is
    // never below 1 here, as std::clamp requires.
    bx = std::clamp<LONG>(bx, 1, (r.xRight - r.xLeft + 1) / 2);
    by = std::clamp<LONG>(by, 1, (r.yTop - r.yBottom + 1) / 2);
    auto box = [ps](LONG x0, LONG y0, LONG x1, LONG y1)
    {
        if (x1 <= x0 || y1 <= y0)
            return;
        // GpiBox includes its far corner, while these rectangles exclude their right and top
        // edges, hence the -1.
        POINTL a{x0, y0}, b{x1 - 1, y1 - 1};
        GpiMove(ps, &a);
        GpiBox(ps, DRO_FILL, &b, 0, 0);
    };
    // The corners belong to the bottom and top strips alone; inverting them again with the sides
    // would make them vanish.
    box(r.xLeft, r.yBottom, r.xRight, r.yBottom + by);
    box(r.xLeft, r.yTop - by, r.xRight, r.yTop);
    box(r.xLeft, r.yBottom + by, r.xLeft + bx, r.yTop - by);
    box(r.xRight - bx, r.yBottom + by, r.xRight, r.yTop - by);
}
} // namespace

bool IsFlashing(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    auto it = g_flash.find(hwnd);
    return it != g_flash.end() && it->second.on;
}

ULONG FlashCount(HWND hwnd)
{
    std::lock_guard lock(Pm().mutex);
    auto it = g_flash.find(hwnd);
    return it == g_flash.end() ? 0 : it->second.count;
}
} // namespace os2::pm

using namespace os2::pm;

BOOL WinTrackRect(HWND hwndTrack, HPS hps, PTRACKINFO pti)
{
    if (!pti)
        return FALSE;
    HAB hab = 0;
    HMQ hmq = 0;
    {
        std::lock_guard lock(Pm().mutex);
        Queue* q = QueueOfThreadLocked(os2::CurrentThreadId());
        // A thread without a queue cannot track; the rectangle is untouched.
        if (!q)
            return FALSE;
        hab = q->hab;
        hmq = q->hmq;
    }
    // Each step is worked out from this copy, not from the last result, so what a limit held back
    // is not lost when the pointer returns.
    const RECTL start = pti->rclTrack;
    POINTL screen{};
    // The position of the last message read, normally the press that began tracking, rather than
    // where the pointer is by now.
    WinQueryMsgPos(hab, &screen);
    const POINTL origin = InTrackWindow(hwndTrack, screen);
    // The moves go on coming here wherever the pointer goes.
    const HWND captured = WinQueryCapture(HWND_DESKTOP);
    HWND ours = 0;
    // A capture somebody already holds is left alone; only one set here is released at the end.
    if (!captured)
    {
        POINTL p = screen;
        ours = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
        if (ours)
            WinSetCapture(HWND_DESKTOP, ours);
    }
    // The band shows inverted on the screen while no window repaints under it.
    const BOOL locked = WinLockWindowUpdate(HWND_DESKTOP, HWND_DESKTOP);
    const HPS ps = hps ? hps : WinGetScreenPS(HWND_DESKTOP);
    // The PS may be the caller's, so its mix is remembered. FM_INVERT is what lets a second
    // drawing erase the first.
    const LONG mix = GpiQueryMix(ps);
    GpiSetMix(ps, FM_INVERT);
    const HPOINTER pointer = WinQueryPointer(HWND_DESKTOP);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, PointerFor(pti->fs), FALSE));
    RECTL shown = start;
    InvertFrame(ps, hwndTrack, shown, pti->cxBorder, pti->cyBorder);
    auto show = [&](const RECTL& r)
    {
        // An unchanged rectangle is not redrawn, which avoids flicker while a limit holds it.
        if (r.xLeft == shown.xLeft && r.yBottom == shown.yBottom && r.xRight == shown.xRight &&
            r.yTop == shown.yTop)
            return;
        InvertFrame(ps, hwndTrack, shown, pti->cxBorder, pti->cyBorder);
        shown = r;
        InvertFrame(ps, hwndTrack, shown, pti->cxBorder, pti->cyBorder);
    };
    // The offset from the start: arrow keys add to it, while a mouse message sets it anew from the
    // pointer.
    LONG dx = 0, dy = 0;
    BOOL accepted = TRUE;
    for (;;)
    {
        QMSG q{};
        // An empty peek runs the next scripted step; only a presenter's user can still come.
        if (!WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
        {
            if (!DisplayActive())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (q.msg == WM_QUIT)
        {
            // The message goes back to the queue so that the program's own loop still ends;
            // tracking counts as cancelled.
            WinPostQueueMsg(hmq, WM_QUIT, q.mp1, q.mp2);
            accepted = FALSE;
            break;
        }
        if (q.msg == WM_MOUSEMOVE || IsButtonUp(q.msg))
        {
            // Mapped the same way as origin, so the difference is pure movement: 65 against 50
            // gives dx = 15.
            const POINTL at = InTrackWindow(hwndTrack, q.ptl);
            dx = at.x - origin.x;
            dy = at.y - origin.y;
            pti->rclTrack = Tracked(*pti, start, dx, dy);
            show(pti->rclTrack);
            // Checked after the update, so the point of release counts as the last position.
            if (IsButtonUp(q.msg))
                break;
            continue;
        }
        // Other mouse messages are swallowed, so no window reacts to presses or double clicks
        // during tracking.
        if (q.msg >= WM_MOUSEFIRST && q.msg <= WM_MOUSELAST)
            continue;
        if (q.msg == WM_CHAR)
        {
            const USHORT flags = SHORT1FROMMP(q.mp1);
            // Only presses of virtual keys act; all other WM_CHAR messages are dropped as well,
            // not dispatched.
            if (!(flags & KC_KEYUP) && (flags & KC_VIRTUALKEY))
            {
                const USHORT vkey = SHORT2FROMMP(q.mp2);
                // A step of 0 or less counts as 1, so the arrow keys still move something.
                const LONG stepX = pti->cxKeyboard > 0 ? pti->cxKeyboard : 1;
                const LONG stepY = pti->cyKeyboard > 0 ? pti->cyKeyboard : 1;
                if (vkey == VK_ESC)
                {
                    accepted = FALSE;
                    break;
                }
                if (vkey == VK_ENTER || vkey == VK_NEWLINE)
                    break;
                if (vkey == VK_LEFT || vkey == VK_RIGHT || vkey == VK_UP || vkey == VK_DOWN)
                {
                    dx += vkey == VK_LEFT ? -stepX : vkey == VK_RIGHT ? stepX : 0;
                    dy += vkey == VK_DOWN ? -stepY : vkey == VK_UP ? stepY : 0;
                    pti->rclTrack = Tracked(*pti, start, dx, dy);
                    show(pti->rclTrack);
                }
            }
            continue;
        }
        // Window procedures run here in the middle of tracking and may change the capture, which
        // is why it is checked again before release.
        WinDispatchMsg(hab, &q);
    }
    // Takes the band away, so it must come while FM_INVERT is still set and before the PS is
    // released or windows may repaint.
    InvertFrame(ps, hwndTrack, shown, pti->cxBorder, pti->cyBorder);
    GpiSetMix(ps, mix);
    if (!hps)
        WinReleasePS(ps);
    // Unlocks only if the lock above succeeded; one held by somebody else stays.
    if (locked)
        WinLockWindowUpdate(HWND_DESKTOP, 0);
    WinSetPointer(HWND_DESKTOP, pointer);
    if (ours && WinQueryCapture(HWND_DESKTOP) == ours)
        WinSetCapture(HWND_DESKTOP, 0);
    // The caller's rectangle was overwritten at each step, so a cancel has to put the start back.
    if (!accepted)
        pti->rclTrack = start;
    return accepted;
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    Window* w = FindWindowLocked(hwnd);
    std::vector<HWND>* to = ChildListLocked(hwndNewParent);
    // A window cannot go under itself or one of its own descendants, as that would close the tree
    // into a ring.
    if (!w || !to || hwndNewParent == hwnd || IsDescendantLocked(hwndNewParent, hwnd))
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // Already there: success, with its place among the siblings unchanged.
    if (w->parent == hwndNewParent)
        return TRUE;
    const HWND oldParent = w->parent;
    if (std::vector<HWND>* from = ChildListLocked(oldParent))
        from->erase(std::remove(from->begin(), from->end(), hwnd), from->end());
    // Enters at the front of the new list. Its x and y keep their numbers, which now count from
    // the new parent's corner.
    to->insert(to->begin(), hwnd);
    w->parent = hwndNewParent;
    TouchGeometryLocked();
    if (fRedraw && (w->style & WS_VISIBLE))
    {
        // What it covered in the old parent shows again; in the new one it paints itself.
        ExposeInParentLocked(oldParent, hwnd, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy});
        InvalidateLocked(w, nullptr, true);
    }
    // PaintDesktop is called with the lock released, unlike the Locked calls above.
    lock.unlock();
    if (fRedraw)
        PaintDesktop();
    return TRUE;
}

BOOL WinFlashWindow(HWND hwnd, BOOL fFlash)
{
    std::lock_guard lock(Pm().mutex);
    if (!FindWindowLocked(hwnd))
        return FALSE;
    Flash& f = g_flash[hwnd];
    // Only a change from off to on counts: TRUE, TRUE, FALSE, TRUE gives 2.
    if (fFlash && !f.on)
        ++f.count;
    f.on = fFlash != 0;
    return TRUE;
}
