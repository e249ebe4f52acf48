/*
 * Places windows, orders them among their siblings, finds them by point and records which parts
 * need repainting. A window's position is relative to its parent's lower left corner, and child
 * lists run from topmost to bottommost. WinSetWindowPos is the main path: it settles the new
 * place, changes the shared state under the mutex, sends the notifications with the mutex
 * released, then marks the uncovered or new areas. InvalidateLocked and ValidateLocked grow and
 * shrink each window's update list, which WinQueryUpdateRect reports as one box. Helpers ending in
 * Locked expect the caller to hold the mutex of Pm().
 */
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"

#include "os2/desktop/WinError.h"
#include "os2/gpi/GpiScreen.h"
#include "os2/pm/PmState.h"
#include "os2/pm/RectList.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cstring>

namespace os2::pm
{
namespace
{
RECTL WholeOf(const Window* w)
{
    return RECTL{0, 0, w->cx, w->cy};
}

// A window without a queue is passed over. The counter is raised before the notify, so a waiter
// that tests it after waking finds it changed.
void WakeForPaintLocked(Window* w)
{
    if (w->queue)
    {
        ++w->queue->events;
        w->queue->wake.notify_all();
    }
}

// Size of the area a child of `parent` lives in.
void ParentSizeLocked(HWND parent, LONG& cx, LONG& cy)
{
    if (Window* p = FindWindowLocked(parent))
    {
        cx = p->cx;
        cy = p->cy;
        return;
    }
    // A parent without a window record, such as the desktop, counts as the size of the screen.
    cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
}

// The point is in the parent's coordinates, like w->x and w->y. The right and top edges are
// outside: with x = 10 and cx = 5, columns 10 to 14 hit and 15 misses, so windows that touch do
// not both claim a point.
bool Contains(const Window* w, LONG x, LONG y)
{
    return x >= w->x && x < w->x + w->cx && y >= w->y && y < w->y + w->cy;
}

// Takes the first hit in the list, which is the topmost one. A hidden window is skipped together
// with its children, so the search goes on to what lies beneath.
HWND FromPointLocked(HWND parent, LONG x, LONG y, bool deep)
{
    std::vector<HWND>* list = ChildListLocked(parent);
    if (!list)
        return 0;
    for (HWND h : *list)
    {
        Window* c = FindWindowLocked(h);
        if (!c || !(c->style & WS_VISIBLE) || !Contains(c, x, y))
            continue;
        if (!deep)
            return h;
        // The child's origin is taken off before descending: for a child at (10, 20), the point
        // (15, 25) becomes (5, 5). When no grandchild is hit, the child itself is the answer.
        const HWND inner = FromPointLocked(h, x - c->x, y - c->y, true);
        return inner ? inner : h;
    }
    return 0;
}
} // namespace

// Marks r, in the parent's coordinates, for repainting in the parent and in its visible children
// other than `except`. Siblings that r does not touch drop out, because InvalidateLocked clips to
// the window.
void ExposeInParentLocked(HWND parent, HWND except, const RECTL& r)
{
    if (IsEmpty(r))
        return;
    // The desktop's own area is collected apart from the windows' update lists; WinSetWindowPos
    // calls PaintDesktop once it has released the lock.
    if (parent == HWND_DESKTOP)
        AddDisjoint(Pm().desktopExposed, r);
    if (Window* p = FindWindowLocked(parent))
    {
        // The parent is invalidated without its children, since the loop below has to leave out
        // `except` and the hidden ones.
        InvalidateLocked(p, &r, false);
        for (HWND h : p->children)
            if (Window* c = FindWindowLocked(h); c && h != except && (c->style & WS_VISIBLE))
            {
                RECTL mine{r.xLeft - c->x, r.yBottom - c->y, r.xRight - c->x, r.yTop - c->y};
                InvalidateLocked(c, &mine, true);
            }
        return;
    }
    if (std::vector<HWND>* list = ChildListLocked(parent))
        for (HWND h : *list)
            if (Window* c = FindWindowLocked(h); c && h != except && (c->style & WS_VISIBLE))
            {
                RECTL mine{r.xLeft - c->x, r.yBottom - c->y, r.xRight - c->x, r.yTop - c->y};
                InvalidateLocked(c, &mine, true);
            }
}

// Adds up the offsets along the parent chain. A handle without a window record gives (0, 0), which
// lets WinMapWindowPoints treat the desktop as the screen origin.
POINTL ScreenOriginLocked(HWND hwnd)
{
    POINTL origin{0, 0};
    for (Window* w = FindWindowLocked(hwnd); w; w = FindWindowLocked(w->parent))
    {
        origin.x += w->x;
        origin.y += w->y;
    }
    return origin;
}

// rect is in the window's own coordinates; null means all of it. Hidden windows are marked too, as
// visibility is not looked at here.
void InvalidateLocked(Window* w, const RECTL* rect, bool children)
{
    const RECTL whole = WholeOf(w);
    if (!rect)
    {
        // The whole window, even one of no size: a program asking for a repaint gets WM_PAINT.
        w->update.clear();
        if (!IsEmpty(whole))
            w->update.push_back(whole);
        w->paintPending = true;
        WakeForPaintLocked(w);
    }
    else
    {
        // A rectangle that lies wholly outside the window adds nothing and leaves paintPending as
        // it was.
        const RECTL r = Intersect(*rect, whole);
        if (!IsEmpty(r))
        {
            AddDisjoint(w->update, r); // kept disjoint
            w->paintPending = true;
            WakeForPaintLocked(w);
        }
    }
    if (children)
        for (HWND h : w->children)
            if (Window* c = FindWindowLocked(h))
            {
                if (!rect)
                {
                    InvalidateLocked(c, nullptr, true);
                    continue;
                }
                // Children get the unclipped rectangle moved into their own coordinates, and each
                // call clips it to its own window.
                const RECTL mine{rect->xLeft - c->x, rect->yBottom - c->y, rect->xRight - c->x,
                                 rect->yTop - c->y};
                if (!IsEmpty(Intersect(mine, WholeOf(c))))
                    InvalidateLocked(c, &mine, true);
            }
}

// The reverse of InvalidateLocked: cuts rect out of the update list. With {0, 0, 10, 10} pending,
// validating {0, 0, 10, 4} leaves {0, 4, 10, 10}.
void ValidateLocked(Window* w, const RECTL* rect, bool children)
{
    if (!rect)
        w->update.clear();
    else
    {
        std::vector<RECTL> rest;
        for (const RECTL& have : w->update)
            Subtract(have, *rect, rest);
        w->update.swap(rest);
    }
    // Pending is worked out again from what is left, so a window whose list ends up empty no
    // longer reports an update, including one of no size that was marked by a full invalidation.
    w->paintPending = !w->update.empty();
    if (children)
        for (HWND h : w->children)
            if (Window* c = FindWindowLocked(h))
            {
                if (!rect)
                {
                    ValidateLocked(c, nullptr, true);
                    continue;
                }
                const RECTL mine{rect->xLeft - c->x, rect->yBottom - c->y, rect->xRight - c->x,
                                 rect->yTop - c->y};
                ValidateLocked(c, &mine, true);
            }
}
} // namespace os2::pm

using namespace os2::pm;

namespace
{
// The windows of a tree whose class asks for WM_MOVE, each before its children.
void MoveNotifiedLocked(HWND hwnd, std::vector<HWND>& out)
{
    // Handles are gathered rather than pointers, because the messages go out after the lock is
    // released, when a handler may already have destroyed some of these windows.
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return;
    if (w->classStyle & CS_MOVENOTIFY)
        out.push_back(hwnd);
    for (HWND child : w->children)
        MoveNotifiedLocked(child, out);
}
} // namespace

// Restores the rule that an owned top-level window lies above its owner's top-level window. With
// the list [A, B] and B owned by A, B is taken out and put back before A, giving [B, A].
void os2::pm::KeepOwnedAboveLocked()
{
    std::vector<HWND>& list = Pm().desktopChildren;
    // Each pass moves one window; an ownership loop stops after as many passes as windows.
    for (std::size_t pass = 0; pass < list.size(); ++pass)
    {
        bool moved = false;
        for (std::size_t i = 0; i < list.size() && !moved; ++i)
        {
            Window* w = FindWindowLocked(list[i]);
            // A menu places itself when it opens: its hidden windows are left where they are.
            const HWND owner = w && w->owner && w->className != "#4" ? TopLevelLocked(w->owner) : 0;
            // Windows without an owner, and those whose owner sits inside their own tree, have
            // nothing to be kept above.
            if (!owner || owner == w->self)
                continue;
            const auto above = std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), owner);
            // The owner was not found among the windows above this one, so the order already
            // holds.
            if (above == list.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
            const HWND self = w->self;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // The owner is searched for again because the erase has shifted the list and made
            // earlier iterators invalid.
            list.insert(std::find(list.begin(), list.end(), owner), self);
            if (w->style & WS_VISIBLE)
                InvalidateLocked(w, nullptr, true);
            // Ends the scan, as the indexes no longer match; the next pass starts from the top.
            moved = true;
        }
        if (!moved)
            return;
        TouchGeometryLocked();
    }
}

// Works in three stages: settle the target in swp, apply it under the lock, then notify and
// invalidate. The lock is released around each group of messages, so w must be looked up again
// after each of them.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    SWP swp{fl, cy, cx, y, x, hwndInsertBehind, hwnd, 0, 0};
    // Minimize, maximize and restore choose the place themselves.
    const bool wasMin = (w->style & WS_MINIMIZED) != 0;
    const bool wasMax = (w->style & WS_MAXIMIZED) != 0;
    // Starts as the present state, so a request for the state the window already has, or a restore
    // of a normal window, changes nothing here.
    ULONG newState = w->style & (WS_MINIMIZED | WS_MAXIMIZED);
    if ((fl & SWP_MINIMIZE) && !wasMin)
    {
        swp.x = 0;
        swp.y = 0;
        swp.cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON);
        swp.cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
        newState = WS_MINIMIZED;
    }
    else if ((fl & SWP_MAXIMIZE) && !wasMax)
    {
        swp.x = 0;
        swp.y = 0;
        ParentSizeLocked(w->parent, swp.cx, swp.cy);
        newState = WS_MAXIMIZED;
    }
    else if ((fl & SWP_RESTORE) && (wasMin || wasMax))
    {
        swp.x = w->restoreX;
        swp.y = w->restoreY;
        swp.cx = w->restoreCx;
        swp.cy = w->restoreCy;
        newState = 0;
    }
    // A change of state has to apply the place chosen above even if the caller passed neither
    // SWP_MOVE nor SWP_SIZE.
    if (newState != (w->style & (WS_MINIMIZED | WS_MAXIMIZED)))
        swp.fl |= SWP_MOVE | SWP_SIZE;
    lock.unlock();

    // The handler gets a pointer to swp and may change the place, order or flags; the steps after
    // it therefore read swp and not the parameters.
    if (!(swp.fl & SWP_NOADJUST))
        WinSendMsg(hwnd, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), nullptr);

    lock.lock();
    w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    // Where the window (with its children) shows before it goes: what a move carries along.
    const ULONG shownFlags = DefaultClipFlagsLocked(w) & ~PSF_CLIPCHILDREN;
    // Has to be taken before the position, order or visibility change below, since the old visible
    // area cannot be worked out afterwards.
    std::vector<RECTL> shownBefore;
    POINTL originBefore{};
    if ((swp.fl & SWP_MOVE) && (w->style & WS_VISIBLE) && !(swp.fl & SWP_NOREDRAW))
        VisibleRectsLocked(hwnd, shownFlags, shownBefore, originBefore);
    // The restore place is saved only when leaving the normal state. A window of 200 by 100 that
    // is minimized, then maximized, then restored comes back at 200 by 100, because the second
    // step does not overwrite it.
    if (!wasMin && !wasMax && newState)
    {
        w->restoreX = w->x;
        w->restoreY = w->y;
        w->restoreCx = w->cx;
        w->restoreCy = w->cy;
    }
    w->style = (w->style & ~(WS_MINIMIZED | WS_MAXIMIZED)) | newState;
    const RECTL oldRect{w->x, w->y, w->x + w->cx, w->y + w->cy};
    const LONG oldCx = w->cx, oldCy = w->cy;
    if (swp.fl & SWP_SIZE)
    {
        // Negative sizes become 0, so the rectangles built from cx and cy are never inverted.
        w->cx = std::max<LONG>(swp.cx, 0);
        w->cy = std::max<LONG>(swp.cy, 0);
    }
    if (swp.fl & SWP_MOVE)
    {
        w->x = swp.x;
        w->y = swp.y;
    }
    if (swp.fl & SWP_ZORDER)
    {
        std::vector<HWND>* siblings = ChildListLocked(w->parent);
        auto behind = swp.hwndInsertBehind;
        // The window may not be placed behind itself: it is erased first, so the search would
        // reach the end and the + 1 would step past it. A handle that is no sibling leaves the
        // order unchanged.
        const bool validBehind =
            siblings &&
            (behind == HWND_TOP || behind == HWND_BOTTOM ||
             (behind != hwnd && std::find(siblings->begin(), siblings->end(), behind) != siblings->end()));
        if (validBehind)
        {
            // Erase first, then insert relative to what remains: with [A, B, C], putting A behind
            // C gives [B, C], then [B, C, A].
            siblings->erase(std::remove(siblings->begin(), siblings->end(), hwnd), siblings->end());
            if (behind == HWND_TOP)
                siblings->insert(siblings->begin(), hwnd);
            else if (behind == HWND_BOTTOM)
                siblings->push_back(hwnd);
            else
                siblings->insert(std::find(siblings->begin(), siblings->end(), behind) + 1, hwnd);
            if (w->style & WS_VISIBLE)
                InvalidateLocked(w, nullptr, true);
            if (w->parent == HWND_DESKTOP)
                KeepOwnedAboveLocked();
        }
    }
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // SWP_SHOW wins when both flags are set.
    if (swp.fl & SWP_SHOW)
        w->style |= WS_VISIBLE;
    else if (swp.fl & SWP_HIDE)
        w->style &= ~WS_VISIBLE;
    const bool visible = (w->style & WS_VISIBLE) != 0;
    TouchGeometryLocked();
    // Compares real values rather than flags, so SWP_SIZE with an unchanged size sends no WM_SIZE
    // and causes no repaint.
    const bool sized = w->cx != oldCx || w->cy != oldCy;
    const bool moved = w->x != oldRect.xLeft || w->y != oldRect.yBottom;
    const RECTL newRect{w->x, w->y, w->x + w->cx, w->y + w->cy};
    const bool sizeRedraw = (w->classStyle & CS_SIZEREDRAW) != 0;
    // A move changes the screen place of the whole tree: every window of it that asks to be
    // told hears of it, the moved one first.
    std::vector<HWND> moveNotified;
    if (moved)
        MoveNotifiedLocked(hwnd, moveNotified);
    // A window moved whole takes its pixels along where both they and their new place show;
    // what shows now and got none it paints anew.
    std::vector<RECTL> carried, unpainted;
    POINTL shift{};
    // Pixels can be reused only if the size is unchanged and the window is visible both before and
    // after. A move implies SWP_MOVE, so shownBefore has been filled in this case.
    const bool carries = moved && !sized && wasVisible && visible && !(swp.fl & SWP_NOREDRAW);
    if (carries)
    {
        std::vector<RECTL> shownAfter;
        POINTL originAfter{};
        VisibleRectsLocked(hwnd, shownFlags, shownAfter, originAfter);
        shift = {originAfter.x - originBefore.x, originAfter.y - originBefore.y};
        // Moves the old visible area to the new place before comparing. For a move from x = 10 to
        // 30, columns 10 to 60 become 30 to 80; if something covers everything from 70 on, 30 to
        // 70 is carried.
        for (RECTL& r : shownBefore)
            r = Offset(r, shift.x, shift.y);
        carried = IntersectLists(shownBefore, shownAfter);
        unpainted = shownAfter;
        for (const RECTL& r : carried)
            SubtractAll(unpainted, r);
        // From screen to window coordinates, which InvalidateLocked expects.
        for (RECTL& r : unpainted)
            r = Offset(r, -originAfter.x, -originAfter.y);
    }
    const HWND parent = w->parent;
    lock.unlock();
    // Done ahead of the messages below, so that anything their handlers draw is not overwritten by
    // the old pixels.
    if (carries)
        os2::gpi::MoveScreenPixels(carried, shift.x, shift.y);

    // Classes with CS_SIZEREDRAW are repainted in full after a size change; others choose through
    // WM_CALCVALIDRECTS what may stay.
    ULONG keep = CVR_REDRAW;
    if (sized && !sizeRedraw)
    {
        RECTL rects[2] = {oldRect, newRect};
        keep = LONGFROMMR(WinSendMsg(hwnd, WM_CALCVALIDRECTS, MPFROMP(rects), MPFROMP(&swp)));
    }
    if (visible != wasVisible)
        WinSendMsg(hwnd, WM_SHOW, MPFROMLONG(visible ? TRUE : FALSE), nullptr);
    // The old size goes in the first parameter, the new one in the second. newRect was copied
    // under the lock, as w may not be read here.
    if (sized)
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
                   MPFROM2SHORT(static_cast<USHORT>(newRect.xRight - newRect.xLeft),
                                static_cast<USHORT>(newRect.yTop - newRect.yBottom)));
    for (HWND h : moveNotified)
        WinSendMsg(h, WM_MOVE, nullptr, nullptr);

    lock.lock();
    // A handler may have destroyed the window. The change itself was made, so the result is still
    // TRUE.
    w = FindWindowLocked(hwnd);
    if (!w || (swp.fl & SWP_NOREDRAW))
        return TRUE;
    if (visible && !wasVisible)
        InvalidateLocked(w, nullptr, true);
    else if (carries)
    {
        for (const RECTL& r : unpainted)
            InvalidateLocked(w, &r, true);
    }
    else if (visible && moved)
        InvalidateLocked(w, nullptr, true); // moved and sized: drawn anew
    else if (visible && sized)
    {
        if (keep & CVR_REDRAW)
            InvalidateLocked(w, nullptr, true);
        else
        {
            // The kept part is the old size aligned to the chosen edges; the rest is new.
            const LONG keptCx = std::min(oldCx, w->cx), keptCy = std::min(oldCy, w->cy);
            const LONG left = (keep & CVR_ALIGNRIGHT) ? w->cx - keptCx : 0;
            const LONG bottom = (keep & CVR_ALIGNTOP) ? w->cy - keptCy : 0;
            std::vector<RECTL> fresh;
            Subtract(WholeOf(w), RECTL{left, bottom, left + keptCx, bottom + keptCy}, fresh);
            for (const RECTL& r : fresh)
                InvalidateLocked(w, &r, true);
        }
    }
    // What the window no longer covers shows its parent and the siblings beneath.
    if (wasVisible && (moved || sized || !visible))
    {
        // In the parent's coordinates. A move from columns 0 to 100 to columns 30 to 130 at the
        // same height uncovers 0 to 30; a window that was hidden uncovers its whole old rectangle.
        std::vector<RECTL> uncovered;
        if (visible)
            Subtract(oldRect, newRect, uncovered);
        else
            uncovered.push_back(oldRect);
        for (const RECTL& r : uncovered)
            ExposeInParentLocked(parent, hwnd, r);
    }
    lock.unlock();
    PaintDesktop();
    if (wasVisible && !visible)
        PassActivationOn(hwnd);
    // A window that ends up hidden is not activated.
    if ((swp.fl & SWP_ACTIVATE) && visible)
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w || !pswp)
    {
        // A missing window is reported ahead of a null pswp.
        os2::SetLastWinError(w ? PMERR_INVALID_PARAMETERS : PMERR_INVALID_HWND);
        return FALSE;
    }
    ULONG fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    if (w->style & WS_MINIMIZED)
        fl |= SWP_MINIMIZE;
    if (w->style & WS_MAXIMIZED)
        fl |= SWP_MAXIMIZE;
    *pswp = SWP{fl, w->cy, w->cx, w->y, w->x, 0, hwnd, 0, 0};
    return TRUE;
}

// The result is in the window's own coordinates, so its lower left corner is (0, 0) wherever the
// window lies.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest)
{
    if (!prclDest)
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    std::lock_guard lock(Pm().mutex);
    if (hwnd == HWND_DESKTOP)
    {
        *prclDest = {0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                     WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
        return TRUE;
    }
    Window* w = FindWindowLocked(hwnd);
    if (!w)
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    *prclDest = WholeOf(w);
    return TRUE;
}

// Goes through the screen: adds the origin of the source and takes off that of the target. With
// origins (100, 50) and (30, 20), the point (5, 5) becomes (75, 35). Both handles are checked
// first, so a failed call leaves the points untouched.
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt)
{
    if (cwpt < 0 || (cwpt > 0 && !prgptl))
        return FALSE;
    std::lock_guard lock(Pm().mutex);
    const auto known = [](HWND h) { return h == HWND_DESKTOP || h == HWND_OBJECT || FindWindowLocked(h); };
    if (!known(hwndFrom) || !known(hwndTo))
        return FALSE;
    const POINTL from = ScreenOriginLocked(hwndFrom);
    const POINTL to = ScreenOriginLocked(hwndTo);
    for (LONG i = 0; i < cwpt; ++i)
    {
        prgptl[i].x += from.x - to.x;
        prgptl[i].y += from.y - to.y;
    }
    return TRUE;
}

HWND WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren)
{
    if (!pptl)
        return 0;
    std::lock_guard lock(Pm().mutex);
    if (hwndParent != HWND_DESKTOP)
    {
        Window* p = FindWindowLocked(hwndParent);
        // The point is in the parent's coordinates; outside the parent the result is 0, while
        // inside it a miss on the children gives the parent itself.
        if (!p || pptl->x < 0 || pptl->y < 0 || pptl->x >= p->cx || pptl->y >= p->cy)
            return 0;
    }
    const HWND found = FromPointLocked(hwndParent, pptl->x, pptl->y, fChildren != 0);
    return found ? found : hwndParent;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w || !w->paintPending)
        return FALSE;
    if (prcl)
    {
        // A repaint can be pending with an empty list, for a window of no size; the result is then
        // TRUE with an empty rectangle.
        if (w->update.empty())
            *prcl = RECTL{0, 0, 0, 0};
        else
        {
            // The smallest box around all pieces: {0, 0, 2, 2} and {5, 5, 8, 9} give {0, 0, 8, 9},
            // which also takes in area that is not itself pending.
            RECTL box = w->update.front();
            for (const RECTL& r : w->update)
                box = RECTL{std::min(box.xLeft, r.xLeft), std::min(box.yBottom, r.yBottom),
                            std::max(box.xRight, r.xRight), std::max(box.yTop, r.yTop)};
            *prcl = box;
        }
    }
    return TRUE;
}

// One lock exists at a time, and a null hwndLock ends it. The first parameter is not used.
BOOL WinLockWindowUpdate(HWND, HWND hwndLock)
{
    State& s = Pm();
    std::lock_guard lock(s.mutex);
    Window* locked = FindWindowLocked(s.updateLocked);
    // The desktop locks every window (screen tracking draws over them meanwhile).
    const bool desktopLocked = s.updateLocked == HWND_DESKTOP;
    if (!hwndLock)
    {
        // Cleared before the repaint is requested; the locked window, or every top-level window
        // after a desktop lock, is then invalidated with its children.
        s.updateLocked = 0;
        TouchGeometryLocked();
        if (locked)
            InvalidateLocked(locked, nullptr, true);
        else if (desktopLocked)
            if (const std::vector<HWND>* top = ChildListLocked(HWND_DESKTOP))
                for (HWND h : *top)
                    if (Window* w = FindWindowLocked(h))
                        InvalidateLocked(w, nullptr, true);
        return TRUE;
    }
    // Another window is refused while a lock is held, but locking the same one again succeeds. A
    // lock on a window that no longer exists does not stand in the way.
    if ((hwndLock != HWND_DESKTOP && !FindWindowLocked(hwndLock)) ||
        ((locked || desktopLocked) && s.updateLocked != hwndLock))
        return FALSE;
    s.updateLocked = hwndLock;
    TouchGeometryLocked();
    return TRUE;
}
