// Regions and clip regions.
#include "os2/gpi/Gpi.h"

#include "os2/gpi/GpiState.h"

#include <algorithm>

using namespace os2::gpi;

// Makes, destroys and selects regions kept by handle in the shared state. `selectedIn` ties a
// region to one PS at a time: selecting sets it and releases the region selected before, and a
// region still selected is refused for destruction, so the clip handle of its PS stays good.
HRGN GpiCreateRegion(HPS hps, LONG lCount, const RECTL* arclRectangles)
{
    GPI_PS(RGN_ERROR);
    if (lCount < 0 || (lCount > 0 && !arclRectangles))
        return GpiFail(PMERR_INVALID_PARAMETERS, RGN_ERROR);
    auto rgn = std::make_unique<Region>();
    rgn->spans = SpanRegion::FromRects(arclRectangles, static_cast<std::size_t>(lCount));
    const HRGN h = NewHandle(TAG_RGN);
    G().regions[h] = std::move(rgn);
    return h;
}

BOOL GpiDestroyRegion(HPS hps, HRGN hrgn)
{
    GPI_PS(FALSE);
    Region* r = Find(G().regions, hrgn);
    if (!r)
        return GpiFail(PMERR_INV_HRGN, FALSE);
    if (r->selectedIn)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    G().regions.erase(hrgn);
    return TRUE;
}

LONG GpiSetClipRegion(HPS hps, HRGN hrgn, HRGN* phrgnOld)
{
    GPI_PS(RGN_ERROR);
    Region* r = nullptr;
    if (hrgn)
    {
        r = Find(G().regions, hrgn);
        if (!r)
            return GpiFail(PMERR_INV_HRGN, RGN_ERROR);
        if (r->selectedIn && r->selectedIn != hps)
            return GpiFail(PMERR_INVALID_PARAMETERS, RGN_ERROR);
    }
    // The old mark goes before the new one is set; when the same region is selected again, the
    // later assignment restores it.
    if (Region* old = Find(G().regions, ps->clipRgn))
        old->selectedIn = 0;
    if (phrgnOld)
        *phrgnOld = ps->clipRgn;
    ps->clipRgn = hrgn;
    if (!r)
        return RGN_RECT;
    r->selectedIn = hps;
    LONG x0, y0, x1, y1;
    // An empty region is still selected, and clips everything away.
    if (!r->spans.Bounds(x0, y0, x1, y1))
        return RGN_NULL;
    return RGN_COMPLEX;
}
