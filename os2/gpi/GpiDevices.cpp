// Device contexts and presentation spaces: memory, printer and screen contexts, window PSs,
// painting and WinFillRect.
#include "os2/gpi/Gpi.h"

#include "os2/desktop/WinError.h"
#include "os2/gpi/GpiMetaHooks.h"
#include "os2/gpi/GpiState.h"
#include "os2/pm/RectList.h"
#include "os2/pm/WinPaint.h"
#include "os2/pm/WinWindows.h"

#include <cstring>
#include <string>

namespace os2::gpi
{
namespace
{
// Enters a new PS with default attributes under a fresh handle; callers already hold the graphics
// lock. It stores hdc but leaves the DC's own ps field alone, so a caller that wants the two tied
// one to one, as GpiCreatePS does, must set that side itself.
HPS NewPs(HDC hdc)
{
    auto ps = std::make_unique<Ps>();
    ps->hdc = hdc;
    DefaultAttrs(ps->a);
    const HPS h = NewHandle(TAG_PS);
    G().pss[h] = std::move(ps);
    return h;
}

// Takes down the links that other objects hold to the PS before erasing it: the selected bitmap,
// the clip region, the DC and lastPs all name it by handle. An unknown hps does nothing here apart
// from the metafile hook.
void DestroyPsLocked(HPS hps)
{
    // Runs first, while the handle still finds its PS.
    meta::PsDestroyed(hps);
    Ps* ps = FindPs(hps);
    if (!ps)
        return;
    if (Bitmap* b = Find(G().bitmaps, ps->bitmap))
        b->selectedIn = 0;
    if (Region* r = Find(G().regions, ps->clipRgn))
        r->selectedIn = 0;
    // A screen PS carries the DC's handle without being entered in dc->ps, so the link is cleared
    // only when it names this PS.
    if (Dc* dc = Find(G().dcs, ps->hdc); dc && dc->ps == hps)
        dc->ps = 0;
    if (G().lastPs == hps)
        G().lastPs = 0;
    G().pss.erase(hps);
}

// Gives an empty string for null, because building a std::string from a null pointer is undefined.
std::string Str(PCSZ s)
{
    return s ? std::string(s) : std::string();
}
} // namespace
} // namespace os2::gpi

using namespace os2::gpi;

// lCount says how many leading fields of pdopData the caller filled in, and a field is read only
// when the count covers it. With lCount 4, for instance, reading stops after pszDataType, and the
// comment and queue processor fields keep their defaults.
HDC DevOpenDC(HAB, LONG lType, PCSZ pszToken, LONG lCount, const DEVOPENSTRUC* pdopData, HDC)
{
    GPI_LOCK;
    // Must come before the type check below, which refuses OD_METAFILE.
    if (lType == OD_METAFILE && pszToken && std::strcmp(pszToken, "*") == 0)
        return meta::OpenMetaDc(lCount, pdopData);
    if (lType != OD_MEMORY && lType != OD_INFO && lType != OD_QUEUED && lType != OD_DIRECT)
        return GpiFail(PMERR_INVALID_PARAMETERS, DEV_ERROR);
    // pdopData may be null only with a count of 0; a printer context then fails on lCount < 2
    // before the pointer is used.
    if (!pszToken || std::strcmp(pszToken, "*") != 0 || lCount < 0 || lCount > 9 || (lCount > 0 && !pdopData))
        return GpiFail(PMERR_INVALID_PARAMETERS, DEV_ERROR);
    auto dc = std::make_unique<Dc>();
    dc->type = lType;
    if (lType != OD_MEMORY)
    {
        // A printer context needs its queue (or output file) and driver.
        if (lCount < 2 || !pdopData->pszLogAddress || !pdopData->pszDriverName)
            return GpiFail(PMERR_INVALID_PARAMETERS, DEV_ERROR);
        DevOpenRecord& r = dc->record;
        r.type = lType;
        r.count = lCount;
        r.logAddress = Str(pdopData->pszLogAddress);
        r.driverName = Str(pdopData->pszDriverName);
        r.hasDriverData = lCount > 2 && pdopData->pdriv != nullptr;
        if (lCount > 3)
            r.dataType = Str(pdopData->pszDataType);
        if (lCount > 4)
        {
            // Str turns both a null and an empty comment into an empty string; this flag keeps
            // them apart.
            r.hasComment = pdopData->pszComment != nullptr;
            r.comment = Str(pdopData->pszComment);
        }
        if (lCount > 5)
            r.queueProcName = Str(pdopData->pszQueueProcName);
        if (lCount > 6)
            r.queueProcParams = Str(pdopData->pszQueueProcParams);
        SetUpPrinterDc(*dc, *pdopData, lCount);
    }
    const HDC h = NewHandle(TAG_DC);
    G().dcs[h] = std::move(dc);
    return h;
}

// Closes a DC only when no PS is associated with it: the PS has to be destroyed or detached with
// GpiAssociate first. Screen DCs are refused here and go through CloseScreenDc.
LONG DevCloseDC(HDC hdc)
{
    GPI_LOCK;
    if (meta::IsMetaOrWindowDc(hdc))
        return meta::CloseMetaOrWindowDc(hdc);
    Dc* dc = Find(G().dcs, hdc);
    if (!dc)
        return GpiFail(PMERR_INV_HDC, 0);
    if (dc->screen || dc->ps)
        return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    // Needs the Dc object, so it runs before the erase frees it.
    AbortPrinterJob(*dc);
    G().dcs.erase(hdc);
    return DEV_OK;
}

// Writes the value of capability lStart + i to alArray[i]. An index without a case of its own
// yields 0 rather than an error, and a count of 0 succeeds even with a null array.
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray)
{
    GPI_LOCK;
    Dc* dc = Find(G().dcs, hdc);
    if (!dc)
        return GpiFail(PMERR_INV_HDC, FALSE);
    if (lStart < 0 || lCount < 0 || (lCount > 0 && !alArray))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    const bool printer = dc->type == OD_INFO || dc->type == OD_QUEUED || dc->type == OD_DIRECT;
    for (LONG i = 0; i < lCount; ++i)
    {
        LONG v = 0;
        switch (lStart + i)
        {
        case CAPS_TECHNOLOGY:
            v = printer ? CAPS_TECH_RASTER_PRINTER : CAPS_TECH_RASTER_DISPLAY;
            break;
        case CAPS_WIDTH:
            // A memory DC counts as a display here, so it reports the size of the screen, not of
            // its bitmap.
            v = printer ? dc->form.xPels : SCREEN_WIDTH;
            break;
        case CAPS_HEIGHT:
            v = printer ? dc->form.yPels : SCREEN_HEIGHT;
            break;
        case CAPS_VERTICAL_RESOLUTION:
        case CAPS_HORIZONTAL_RESOLUTION:
            v = PELS_PER_METRE;
            break;
        case CAPS_CHAR_HEIGHT:
            v = 16;
            break;
        case CAPS_CHAR_WIDTH:
            v = 8;
            break;
        case CAPS_COLORS:
        case CAPS_PHYS_COLORS:
            v = 16777216;
            break;
        case CAPS_COLOR_PLANES:
            v = 1;
            break;
        case CAPS_COLOR_BITCOUNT:
            v = 24;
            break;
        case CAPS_COLOR_TABLE_SUPPORT:
            v = 1;
            break;
        case CAPS_HORIZONTAL_FONT_RES:
        case CAPS_VERTICAL_FONT_RES:
            v = FONT_RES;
            break;
        default:
            break;
        }
        alArray[i] = v;
    }
    return TRUE;
}

// Without GPIA_ASSOC, hdc is ignored and the PS starts with no device until GpiAssociate gives it
// one. With the flag, the DC must exist and be free.
HPS GpiCreatePS(HAB, HDC hdc, const SIZEL* psizlSize, ULONG flOptions)
{
    GPI_LOCK;
    if (flOptions & GPIA_ASSOC)
    {
        Dc* dc = Find(G().dcs, hdc);
        if (!dc)
            return GpiFail(PMERR_INV_HDC, GPI_ERROR);
        if (dc->ps)
            return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
        const HPS h = NewPs(hdc);
        // Completes the two-way link: NewPs stored only the PS's side.
        dc->ps = h;
        meta::PsCreated(h, hdc, psizlSize, flOptions);
        return h;
    }
    const HPS h = NewPs(0);
    meta::PsCreated(h, 0, psizlSize, flOptions);
    return h;
}

// Refuses screen and window PSs, which WinReleasePS or WinEndPaint give back.
BOOL GpiDestroyPS(HPS hps)
{
    GPI_PS(FALSE);
    if (ps->screenPs)
        return GpiFail(PMERR_INV_HPS, FALSE);
    DestroyPsLocked(hps);
    return TRUE;
}

// An hdc of 0 detaches the PS. Attaching needs both sides free, so moving a PS to another DC takes
// two calls: first 0, then the new handle.
BOOL GpiAssociate(HPS hps, HDC hdc)
{
    GPI_PS(FALSE);
    if (hdc == 0)
    {
        if (Dc* dc = Find(G().dcs, ps->hdc); dc && dc->ps == hps)
            dc->ps = 0;
        ps->hdc = 0;
        return TRUE;
    }
    Dc* dc = Find(G().dcs, hdc);
    if (!dc)
        return GpiFail(PMERR_INV_HDC, FALSE);
    if (dc->ps || ps->hdc)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    dc->ps = hps;
    ps->hdc = hdc;
    return TRUE;
}

HDC GpiQueryDevice(HPS hps)
{
    GPI_PS(0);
    return ps->hdc;
}

// Pushes a copy of the attributes only; current position, path and clip path are kept outside them
// and are not saved. The id returned is the new depth of the stack, so the first save gives 1.
LONG GpiSavePS(HPS hps)
{
    GPI_PS(0);
    ps->saved.push_back(ps->a);
    return static_cast<LONG>(ps->saved.size());
}

// With three levels saved, -1 gives 3 - 1 + 1 = 3, the newest, and -3 gives 1, while -4 gives 0
// and is refused, as is an id of 0.
BOOL GpiRestorePS(HPS hps, LONG lPSid)
{
    GPI_PS(FALSE);
    const LONG n = static_cast<LONG>(ps->saved.size());
    // Negative: that many levels back; positive: the level of that id.
    const LONG level = lPSid < 0 ? n + lPSid + 1 : lPSid;
    if (n == 0 || level < 1 || level > n)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a = ps->saved[static_cast<std::size_t>(level - 1)];
    // Drops the restored level along with those above it, so restoring id 2 of three leaves one
    // level. The copy above has to be made first.
    ps->saved.resize(static_cast<std::size_t>(level - 1));
    return TRUE;
}

HPS WinGetScreenPS(HWND hwndDesktop)
{
    GPI_LOCK;
    if (hwndDesktop != HWND_DESKTOP)
        return GpiFail(PMERR_INVALID_HWND, 0);
    const HPS h = NewPs(ScreenDc());
    FindPs(h)->screenPs = true;
    return h;
}

namespace
{
// Setting screenPs makes WinReleasePS accept the PS and GpiDestroyPS refuse it; window and psf
// record what it is clipped to.
HPS NewWindowPs(HWND hwnd, ULONG psf)
{
    const HPS h = NewPs(ScreenDc());
    Ps* ps = FindPs(h);
    ps->screenPs = true;
    ps->window = hwnd;
    ps->psf = psf;
    return h;
}
} // namespace

HPS WinGetPS(HWND hwnd)
{
    if (hwnd == HWND_DESKTOP)
        return WinGetScreenPS(hwnd);
    GPI_LOCK;
    ULONG psf = 0;
    if (!os2::pm::QueryDefaultClipFlags(hwnd, psf))
        return GpiFail(PMERR_INVALID_HWND, 0);
    return NewWindowPs(hwnd, psf);
}

// The flags passed are used as they are, in place of the window's defaults that WinGetPS asks for.
HPS WinGetClipPS(HWND hwnd, HWND hwndClip, ULONG fl)
{
    // hwndClip names the sibling that PSF_CLIPUPWARDS and PSF_CLIPDOWNWARDS clip from: without
    // them it plays no part.
    if (fl & ~(PSF_LOCKWINDOWUPDATE | PSF_CLIPSIBLINGS | PSF_CLIPCHILDREN))
    {
        return GpiFail(PMERR_INVALID_PARAMETERS, 0);
    }
    if (hwnd == HWND_DESKTOP)
        return WinGetScreenPS(hwnd);
    GPI_LOCK;
    if (!WinIsWindow(0, hwnd))
        return GpiFail(PMERR_INVALID_HWND, 0);
    return NewWindowPs(hwnd, fl);
}

// Paints either through a PS the caller supplies, which must already belong to hwnd, or through a
// new one that WinEndPaint will destroy.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint)
{
    GPI_LOCK;
    // Checked before TakeUpdateRegion, so that a wrong hps fails without taking the window's
    // update region.
    if (hps && (!FindPs(hps) || FindPs(hps)->window != hwnd))
        return GpiFail(PMERR_INV_HPS, 0);
    std::vector<RECTL> update;
    ULONG psf = 0;
    if (!os2::pm::TakeUpdateRegion(hwnd, update, psf))
        return GpiFail(PMERR_INVALID_HWND, 0);
    const HPS h = hps ? hps : NewWindowPs(hwnd, psf);
    Ps* ps = FindPs(h);
    ps->paintOwned = hps == 0;
    ps->painting = true;
    ps->paint = std::move(update);
    ps->epoch = 0;
    // Read from ps->paint because update has just been moved from.
    if (prclPaint)
        *prclPaint = os2::pm::BoundsOf(ps->paint);
    return h;
}

// Destroys a PS that WinBeginPaint made; one the caller supplied lives on, without its paint
// region.
BOOL WinEndPaint(HPS hps)
{
    GPI_PS(FALSE);
    if (ps->paintOwned)
    {
        DestroyPsLocked(hps);
        return TRUE;
    }
    ps->painting = false;
    ps->paint.clear();
    ps->epoch = 0;
    return TRUE;
}

// Right and top edges are exclusive: a rectangle from 0 to 10 covers pixels 0 to 9. The rectangle
// does not go through ToDevice, so only the PS origin shifts it.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor)
{
    GPI_PS(FALSE);
    if (!prcl)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    Surface* s = SurfaceOf(*ps);
    if (!s)
        return FALSE;
    Clip clip(*ps, *s);
    const ULONG rgb = Resolve(ps->a, lColor, false);
    const LONG x0 = OnSurface(prcl->xLeft, ps->orgX, s->cx);
    const LONG x1 = OnSurface(prcl->xRight, ps->orgX, s->cx);
    const LONG y0 = OnSurface(prcl->yBottom, ps->orgY, s->cy);
    const LONG y1 = OnSurface(prcl->yTop, ps->orgY, s->cy);
    clip.ForRect(*s, y0, y1, x0, x1,
                 [&](ULONG* row, LONG, LONG a, LONG b) { FillPels(row + a, row + b, rgb); });
    return TRUE;
}

BOOL WinReleasePS(HPS hps)
{
    GPI_PS(FALSE);
    if (!ps->screenPs)
        return GpiFail(PMERR_INV_HPS, FALSE);
    DestroyPsLocked(hps);
    return TRUE;
}

namespace os2::gpi
{
std::recursive_mutex& GraphicsMutex()
{
    return G().mutex;
}

// The screen flag makes DevCloseDC refuse this DC, so CloseScreenDc is its counterpart.
HDC OpenScreenDc()
{
    GPI_LOCK;
    auto dc = std::make_unique<Dc>();
    dc->type = 0;
    dc->screen = true;
    const HDC h = NewHandle(TAG_DC);
    G().dcs[h] = std::move(dc);
    return h;
}

// Returns false for the shared screenDc, for a DC that is not a screen DC and for one that still
// has a PS.
bool CloseScreenDc(HDC hdc)
{
    GPI_LOCK;
    Dc* dc = Find(G().dcs, hdc);
    if (!dc || !dc->screen || dc->ps || hdc == G().screenDc)
        return false;
    G().dcs.erase(hdc);
    return true;
}

// After this, WinBeginPaint accepts the PS for hwnd. An unknown PS, the desktop or a window
// without clip flags leaves everything as it was.
void BindWindowPs(HPS hps, HWND hwnd)
{
    GPI_LOCK;
    Ps* ps = FindPs(hps);
    if (!ps || hwnd == HWND_DESKTOP)
        return;
    // Clipped as a window PS, but made by GpiCreatePS and so destroyed by GpiDestroyPS.
    ULONG psf = 0;
    if (os2::pm::QueryDefaultClipFlags(hwnd, psf))
    {
        ps->window = hwnd;
        ps->psf = psf;
    }
}
} // namespace os2::gpi
