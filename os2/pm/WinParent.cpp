/*
 * Relinks a window from its old parent's child list to the front of the new one's, all under the
 * state lock, and paints only after letting the lock go.
 */
#include "os2/pm/WinParent.h"

#include "os2/desktop/WinError.h"
#include "os2/pm/Display.h"
#include "os2/pm/PmState.h"

#include <algorithm>

using namespace os2::pm;

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw)
{
    State& s = Pm();
    std::unique_lock lock(s.mutex);
    Window* w = FindWindowLocked(hwnd);
    std::vector<HWND>* to = ChildListLocked(hwndNewParent);
    if (!w || !to || hwndNewParent == hwnd || IsDescendantLocked(hwndNewParent, hwnd))
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // Already there: its place among the siblings stays as it is.
    if (w->parent == hwndNewParent)
        return TRUE;
    // Kept because the parent field is overwritten below, while the uncovered area belongs to the
    // old parent.
    const HWND oldParent = w->parent;
    if (std::vector<HWND>* from = ChildListLocked(oldParent))
        from->erase(std::remove(from->begin(), from->end(), hwnd), from->end());
    to->insert(to->begin(), hwnd);
    w->parent = hwndNewParent;
    TouchGeometryLocked();
    if (fRedraw && (w->style & WS_VISIBLE))
    {
        ExposeInParentLocked(oldParent, hwnd, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy});
        InvalidateLocked(w, nullptr, true);
    }
    lock.unlock();
    if (fRedraw)
        PaintDesktop();
    return TRUE;
}
