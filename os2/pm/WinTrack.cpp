#include "os2/pm/WinTrack.h"

#include "os2/gpi/Gpi.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <algorithm>
#include <cstring>

namespace
{
void InvertBox(HPS ps, LONG x0, LONG y0, LONG x1, LONG y1)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    POINTL a{x0, y0}, b{x1 - 1, y1 - 1};
    GpiMove(ps, &a);
    GpiBox(ps, DRO_FILL, &b, 0, 0);
}

// The rectangle's border band, inverted (drawing it twice takes it away).
void InvertFrame(HPS ps, const RECTL& r, LONG bx, LONG by)
{
    bx = std::max<LONG>(bx, 1);
    by = std::max<LONG>(by, 1);
    InvertBox(ps, r.xLeft, r.yBottom, r.xRight, r.yBottom + by);
    InvertBox(ps, r.xLeft, r.yTop - by, r.xRight, r.yTop);
    InvertBox(ps, r.xLeft, r.yBottom + by, r.xLeft + bx, r.yTop - by);
    InvertBox(ps, r.xRight - bx, r.yBottom + by, r.xRight, r.yTop - by);
}

RECTL Moved(const TRACKINFO& ti, const RECTL& start, LONG dx, LONG dy)
{
    RECTL r = start;
    const ULONG fs = ti.fs;
    if (fs & TF_LEFT)
        r.xLeft += dx;
    if (fs & TF_RIGHT)
        r.xRight += dx;
    if (fs & TF_BOTTOM)
        r.yBottom += dy;
    if (fs & TF_TOP)
        r.yTop += dy;
    if ((fs & TF_MOVE) != TF_MOVE)
    {
        // Sizing: the moving edge gives way to the limits.
        const LONG minX = ti.ptlMinTrackSize.x, minY = ti.ptlMinTrackSize.y;
        const LONG maxX = ti.ptlMaxTrackSize.x > 0 ? ti.ptlMaxTrackSize.x : 0x7FFF;
        const LONG maxY = ti.ptlMaxTrackSize.y > 0 ? ti.ptlMaxTrackSize.y : 0x7FFF;
        const LONG cx = std::clamp<LONG>(r.xRight - r.xLeft, minX, std::max(minX, maxX));
        const LONG cy = std::clamp<LONG>(r.yTop - r.yBottom, minY, std::max(minY, maxY));
        if (fs & TF_LEFT)
            r.xLeft = r.xRight - cx;
        else
            r.xRight = r.xLeft + cx;
        if (fs & TF_BOTTOM)
            r.yBottom = r.yTop - cy;
        else
            r.yTop = r.yBottom + cy;
    }
    if (fs & TF_ALLINBOUNDARY)
    {
        const RECTL& b = ti.rclBoundary;
        const LONG sx = std::min(0L, static_cast<long>(b.xRight - r.xRight)) + std::max(0L, static_cast<long>(b.xLeft - r.xLeft));
        const LONG sy = std::min(0L, static_cast<long>(b.yTop - r.yTop)) + std::max(0L, static_cast<long>(b.yBottom - r.yBottom));
        if ((fs & TF_MOVE) == TF_MOVE)
        {
            r.xLeft += sx;
            r.xRight += sx;
            r.yBottom += sy;
            r.yTop += sy;
        }
        else
        {
            r.xLeft = std::max(r.xLeft, b.xLeft);
            r.xRight = std::min(r.xRight, b.xRight);
            r.yBottom = std::max(r.yBottom, b.yBottom);
            r.yTop = std::min(r.yTop, b.yTop);
        }
    }
    return r;
}

LONG PointerFor(ULONG fs)
{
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
    default:
        return SPTR_SIZENESW;
    }
}

bool IsInput(ULONG msg)
{
    return (msg >= WM_MOUSEMOVE && msg <= 0x007F) || msg == WM_CHAR;
}
} // namespace

BOOL WinTrackRect(HWND, HPS hps, PTRACKINFO pti)
{
    if (!pti)
        return FALSE;
    const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    const RECTL start = pti->rclTrack;
    POINTL origin{};
    WinQueryPointerPos(HWND_DESKTOP, &origin);
    WinLockWindowUpdate(HWND_DESKTOP, HWND_DESKTOP);
    const HPS ps = hps ? hps : WinGetScreenPS(HWND_DESKTOP);
    AREABUNDLE ab{};
    ab.usMixMode = FM_INVERT;
    ab.usSymbol = PATSYM_SOLID;
    GpiSetAttrs(ps, PRIM_AREA, ABB_MIX_MODE | ABB_SYMBOL, 0, &ab);

    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, PointerFor(pti->fs), FALSE));
    RECTL shown = start;
    InvertFrame(ps, shown, pti->cxBorder, pti->cyBorder);
    BOOL result = FALSE;
    for (bool done = false; !done;)
    {
        QMSG q{};
        if (!WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
        {
            if (!os2::pm::WaitForQueueWork(hab))
                break;
            continue;
        }
        switch (q.msg)
        {
        case WM_QUIT:
            WinPostQueueMsg(WinQueryWindowULong(q.hwnd ? q.hwnd : HWND_DESKTOP, QWL_HMQ), WM_QUIT, q.mp1, q.mp2);
            done = true;
            break;
        case WM_MOUSEMOVE:
        case WM_BUTTON1UP:
        {
            POINTL at{};
            WinQueryPointerPos(HWND_DESKTOP, &at);
            const RECTL next = Moved(*pti, start, at.x - origin.x, at.y - origin.y);
            if (std::memcmp(&next, &shown, sizeof next) != 0)
            {
                InvertFrame(ps, shown, pti->cxBorder, pti->cyBorder);
                shown = next;
                InvertFrame(ps, shown, pti->cxBorder, pti->cyBorder);
            }
            if (q.msg == WM_BUTTON1UP)
            {
                result = TRUE;
                done = true;
            }
            break;
        }
        case WM_CHAR:
        {
            const USHORT flags = SHORT1FROMMP(q.mp1);
            const USHORT vk = SHORT2FROMMP(q.mp2);
            if ((flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP) && (vk == VK_ESC || vk == VK_ENTER || vk == VK_NEWLINE))
            {
                result = vk != VK_ESC;
                done = true;
            }
            break;
        }
        default:
            if (!IsInput(q.msg))
                WinDispatchMsg(hab, &q);
            break;
        }
    }
    InvertFrame(ps, shown, pti->cxBorder, pti->cyBorder);
    if (!hps)
        WinReleasePS(ps);
    WinLockWindowUpdate(HWND_DESKTOP, 0);
    pti->rclTrack = result ? shown : start;
    return result;
}
