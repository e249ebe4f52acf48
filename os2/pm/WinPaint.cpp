// Visible regions, the update region handed to painting, WinUpdateWindow and WinScrollWindow.
#include "os2/pm/WinPaint.h"
#include "os2/desktop/WinError.h"
#include "os2/gpi/GpiScreen.h"
#include "os2/pm/PmServices.h"
#include "os2/pm/PmState.h"
#include "os2/pm/RectList.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>

namespace os2::pm
{
namespace
{
// The origin is passed in because a window's x and y are relative to its parent; the caller has
// already worked out the position in the coordinates it needs.
RECTL RectOf(const Window* w, LONG originX, LONG originY)
{
    return RECTL{originX, originY, originX + w->cx, originY + w->cy};
}

// True for the window whose updating is locked and for those below it. A lock left by a window
// that no longer exists counts for nothing. The caller holds the mutex.
bool InLockedTreeLocked(HWND hwnd)
{
    const HWND locked = Pm().updateLocked;
    return locked && (locked == HWND_DESKTOP || FindWindowLocked(locked)) &&
           (hwnd == locked || IsDescendantLocked(hwnd, locked));
}

// Takes away the visible siblings above `hwnd` in its parent's list (screen coordinates).
void CutSiblingsAboveLocked(HWND hwnd, HWND parent, POINTL parentOrigin, std::vector<RECTL>& rects)
{
    const std::vector<HWND>* siblings = ChildListLocked(parent);
    if (!siblings)
        return;
    for (HWND h : *siblings)
    {
        // The list runs from the topmost window down, so what follows the window itself lies
        // beneath it and takes nothing away.
        if (h == hwnd)
            break;
        if (const Window* s = FindWindowLocked(h); s && (s->style & WS_VISIBLE))
            SubtractAll(rects, RectOf(s, parentOrigin.x + s->x, parentOrigin.y + s->y));
        if (rects.empty())
            return;
    }
}
} // namespace

ULONG DefaultClipFlagsLocked(const Window* w)
{
    ULONG psf = 0;
    if (w->style & WS_CLIPCHILDREN)
        psf |= PSF_CLIPCHILDREN;
    if (w->style & WS_CLIPSIBLINGS)
        psf |= PSF_CLIPSIBLINGS;
    return psf;
}

// Works inwards from the window's full rectangle, cutting away what covers it. The caller holds
// the mutex. True with an empty list means that the window exists but nothing of it shows; on
// false, origin is left as it was.
bool VisibleRectsLocked(HWND hwnd, ULONG psf, std::vector<RECTL>& out, POINTL& origin)
{
    out.clear();
    const Window* w = FindWindowLocked(hwnd);
    if (!w)
        return false;
    origin = ScreenOriginLocked(hwnd);
    // A window in a locked tree has no visible part, unless the caller asks to draw despite the
    // lock.
    if (!(psf & PSF_LOCKWINDOWUPDATE) && InLockedTreeLocked(hwnd))
        return true;
    out.push_back(RectOf(w, origin.x, origin.y));
    if (psf & PSF_CLIPCHILDREN)
        for (HWND h : w->children)
            if (const Window* c = FindWindowLocked(h); c && (c->style & WS_VISIBLE))
                SubtractAll(out, RectOf(c, origin.x + c->x, origin.y + c->y));
    // Up the tree: each level is cut to its own rectangle and, where it clips siblings, loses
    // the siblings above it. Windows on the desktop always clip each other.
    POINTL at = origin;
    // In each round, at is the screen origin of level. A window at 130, 90 on the screen with x =
    // 30 and y = 40 puts its parent's origin at 100, 50, which serves for the siblings here and
    // for the parent in the next round.
    for (const Window* level = w; level && !out.empty();)
    {
        // One hidden ancestor hides everything below it, and windows under HWND_OBJECT are never
        // on the screen.
        if (!(level->style & WS_VISIBLE) || level->parent == HWND_OBJECT)
        {
            out.clear();
            break;
        }
        ClipAll(out, RectOf(level, at.x, at.y));
        const POINTL parentAt{at.x - level->x, at.y - level->y};
        // The window itself follows the caller's flags, which may differ from its style; its
        // ancestors follow their own styles.
        const bool clipSiblings =
            level->parent == HWND_DESKTOP ||
            (level == w ? (psf & PSF_CLIPSIBLINGS) != 0 : (level->style & WS_CLIPSIBLINGS) != 0);
        if (clipSiblings)
            CutSiblingsAboveLocked(level->self, level->parent, parentAt, out);
        if (level->parent == HWND_DESKTOP)
            break;
        const Window* parent = FindWindowLocked(level->parent);
        if (!parent)
        {
            out.clear();
            break;
        }
        level = parent;
        at = parentAt;
    }
    // Windows may reach past the edge of the screen.
    ClipAll(out, RECTL{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                       WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)});
    return true;
}

void PaintDesktop()
{
    std::vector<RECTL> rects;
    {
        std::lock_guard lock(Pm().mutex);
        State& s = Pm();
        if (s.desktopExposed.empty())
            return;
        // The swap empties the shared list under the lock, so an exposed part is painted once, and
        // parts exposed later collect in a fresh list.
        rects.swap(s.desktopExposed);
        // The fill goes straight to the screen, so the visible top-level windows must be cut out
        // first. Their positions are already screen coordinates.
        for (HWND h : s.desktopChildren)
            if (const Window* w = FindWindowLocked(h); w && (w->style & WS_VISIBLE))
                SubtractAll(rects, RectOf(w, w->x, w->y));
    }
    os2::gpi::FillScreenRects(rects, SYSCLR_BACKGROUND);
}

void PaintWholeDesktop()
{
    {
        std::lock_guard lock(Pm().mutex);
        State& s = Pm();
        s.desktopExposed.clear();
        s.desktopExposed.push_back(RECTL{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                                         WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)});
    }
    PaintDesktop();
}

ULONG GeometryEpoch()
{
    // Read without the mutex. Relaxed order is enough for a number that is only compared; the
    // geometry itself is read under the lock.
    return Pm().geometryEpoch.load(std::memory_order_relaxed);
}

bool QueryVisibleRects(HWND hwnd, ULONG psf, std::vector<RECTL>& out, POINTL& origin)
{
    std::lock_guard lock(Pm().mutex);
    return VisibleRectsLocked(hwnd, psf, out, origin);
}

bool QueryDefaultClipFlags(HWND hwnd, ULONG& psf)
{
    std::lock_guard lock(Pm().mutex);
    const Window* w = FindWindowLocked(hwnd);
    if (!w)
        return false;
    psf = DefaultClipFlagsLocked(w);
    return true;
}

// Region, clip flags and validation belong to one locked step. A part invalidated afterwards
// starts a new region and is not lost with this one.
bool TakeUpdateRegion(HWND hwnd, std::vector<RECTL>& rects, ULONG& psf)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwnd);
    if (!w)
        return false;
    rects = w->update;
    psf = DefaultClipFlagsLocked(w);
    w->update.clear();
    w->paintPending = false;
    return true;
}
} // namespace os2::pm

using namespace os2::pm;

BOOL WinUpdateWindow(HWND hwnd)
{
    // The windows are gathered under the lock but painted without it, since their procedures call
    // back into functions that take it.
    std::vector<HWND> pending;
    {
        std::lock_guard lock(Pm().mutex);
        std::vector<HWND> roots;
        if (hwnd == HWND_DESKTOP)
            roots = Pm().desktopChildren;
        else if (FindWindowLocked(hwnd))
            roots.push_back(hwnd);
        else
        {
            os2::SetLastWinError(PMERR_INVALID_HWND);
            return FALSE;
        }
        // Parents before their children, which draw over them.
        std::vector<HWND> stack(roots.rbegin(), roots.rend());
        while (!stack.empty())
        {
            const HWND h = stack.back();
            stack.pop_back();
            const Window* w = FindWindowLocked(h);
            // Skipping a window here skips its children as well, as they are never pushed.
            if (!w || InLockedTreeLocked(h))
                continue;
            if (w->paintPending)
                pending.push_back(h);
            stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
        }
    }
    for (HWND h : pending)
    {
        // Looked at again for each window, because an earlier WM_PAINT may have destroyed it,
        // painted it or locked its tree.
        bool still = false;
        {
            std::lock_guard lock(Pm().mutex);
            const Window* w = FindWindowLocked(h);
            still = w && w->paintPending && !InLockedTreeLocked(h);
        }
        if (still)
            WinSendMsg(h, WM_PAINT, nullptr, nullptr);
    }
    return TRUE;
}

LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                     HRGN hrgnUpdate, PRECTL prclUpdate, ULONG fs)
{
    // An update region handle and flags other than these two are refused before anything changes.
    if (hrgnUpdate != 0 || (fs & ~(SW_SCROLLCHILDREN | SW_INVALIDATERGN)))
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return RGN_ERROR;
    }
    std::vector<RECTL> moveOnScreen; // destinations, screen coordinates
    std::vector<RECTL> invalid;      // window coordinates
    std::vector<HWND> movedChildren;
    POINTL origin{};
    {
        std::lock_guard lock(Pm().mutex);
        Window* w = FindWindowLocked(hwnd);
        if (!w)
        {
            os2::SetLastWinError(PMERR_INVALID_HWND);
            return RGN_ERROR;
        }
        const RECTL whole{0, 0, w->cx, w->cy};
        const RECTL scroll = prclScroll ? Intersect(*prclScroll, whole) : whole;
        const RECTL clip = prclClip ? Intersect(*prclClip, whole) : whole;
        const RECTL area = Intersect(scroll, clip);
        // Children that do not move keep their pixels: they are not part of the source.
        ULONG psf = DefaultClipFlagsLocked(w) & ~PSF_CLIPCHILDREN;
        if (!(fs & SW_SCROLLCHILDREN))
            psf |= PSF_CLIPCHILDREN;
        std::vector<RECTL> visible;
        VisibleRectsLocked(hwnd, psf, visible, origin);
        // The scrolling is worked out in window coordinates. If the window is hidden or locked,
        // this list is empty: no pixels move and the whole area ends up invalid.
        for (RECTL& r : visible)
            r = Offset(r, -origin.x, -origin.y);
        std::vector<RECTL> source;
        if (!IsEmpty(area))
            source = IntersectLists(visible, {area});
        // A pixel is moved where both it and its destination show.
        std::vector<RECTL> dest;
        for (const RECTL& r : source)
            dest.push_back(Offset(r, dx, dy));
        // Cutting the destination by the visible part as well keeps pixels from being drawn over
        // windows that lie above.
        dest = IntersectLists(dest, IntersectLists(visible, {clip}));
        for (const RECTL& r : dest)
            moveOnScreen.push_back(Offset(r, origin.x, origin.y));
        // What should show new content and did not get it from the move.
        std::vector<RECTL> wanted;
        // Wanted is the old area and its shifted place, less what the move fills. A fully visible
        // 100 by 100 window scrolled by dy = 10 fills 0, 10, 100, 100 and leaves the strip 0, 0,
        // 100, 10.
        AddDisjoint(wanted, area);
        if (!IsEmpty(area))
            AddDisjoint(wanted, Intersect(Offset(area, dx, dy), clip));
        for (const RECTL& r : dest)
            SubtractAll(wanted, r);
        invalid = wanted;
        // Invalid parts inside the area travel with the pixels.
        if (!IsEmpty(area) && !w->update.empty())
        {
            std::vector<RECTL> inside = IntersectLists(w->update, {area});
            // The old parts are removed before the shifted ones go in: an invalid 0, 0, 10, 10
            // becomes 0, 10, 10, 20 for dy = 10. What leaves the clip rectangle is dropped.
            SubtractAll(w->update, area);
            for (const RECTL& r : inside)
                AddDisjoint(w->update, Intersect(Offset(r, dx, dy), clip));
            // The mark goes when the shift leaves nothing to paint. A window without width or
            // height keeps it, as its region can hold no area.
            w->paintPending = w->paintPending && (!w->update.empty() || w->cx == 0 || w->cy == 0);
        }
        if (fs & SW_SCROLLCHILDREN)
        {
            // Only the recorded positions change here; the children's pixels travel with the
            // parent's, since they were not clipped out above. A child that merely touches the
            // scroll rectangle moves as a whole.
            for (HWND h : w->children)
                if (Window* c = FindWindowLocked(h);
                    c && (!prclScroll ||
                          !IsEmpty(Intersect(scroll, RECTL{c->x, c->y, c->x + c->cx, c->y + c->cy}))))
                {
                    c->x += dx;
                    c->y += dy;
                    if (c->classStyle & CS_MOVENOTIFY)
                        movedChildren.push_back(h);
                }
            TouchGeometryLocked();
        }
        // Done after the old update region was shifted, or the new parts would be shifted with it.
        if (fs & SW_INVALIDATERGN)
            for (const RECTL& r : invalid)
                InvalidateLocked(w, &r, (fs & SW_SCROLLCHILDREN) != 0);
    }
    os2::gpi::MoveScreenPixels(moveOnScreen, dx, dy);
    // Sent without the lock and after the pixels have moved, so a child handling WM_MOVE finds
    // both its position and the screen up to date.
    for (HWND h : movedChildren)
        WinSendMsg(h, WM_MOVE, nullptr, nullptr);
    if (prclUpdate)
        *prclUpdate = BoundsOf(invalid);
    if (invalid.empty())
        return RGN_NULL;
    const RECTL box = BoundsOf(invalid);
    // The region may be held in several pieces and still form one rectangle, so areas are
    // compared, not counts. The strip of 100 by 10 fills its bounds; a scroll in both directions
    // leaves an L shape, which does not. The cast keeps the product from overflowing a LONG.
    return AreaCovered(invalid) == static_cast<long long>(box.xRight - box.xLeft) * (box.yTop - box.yBottom)
               ? RGN_RECT
               : RGN_COMPLEX;
}

namespace
{
// A presentation starts on a screen the desktop has painted whole, before the display shows it.
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_DESKTOP, &os2::pm::PaintWholeDesktop, nullptr, nullptr});
} // namespace
