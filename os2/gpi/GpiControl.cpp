// Inspection and set-up of the graphics stand-in for test support (os2/gpi/GpiControl.h).
#include "os2/gpi/GpiControl.h"

#include "os2/gpi/GpiState.h"

#include <algorithm>

namespace os2::gpi
{
bool QueryDevOpenRecord(HDC hdc, DevOpenRecord& record)
{
    GpiGuard lock;
    Dc* dc = Find(G().dcs, hdc);
    // Memory and metafile contexts are refused just like unknown handles. On refusal record is
    // left as the caller passed it, so its contents mean something only after a true result.
    if (!dc || (dc->type != OD_INFO && dc->type != OD_QUEUED && dc->type != OD_DIRECT))
        return false;
    record = dc->record;
    return true;
}

bool ReadSurface(HPS hps, LONG& cx, LONG& cy, std::vector<ULONG>& pixels)
{
    GpiGuard lock;
    Ps* ps = FindPs(hps);
    Surface* s = ps ? SurfaceOf(*ps) : nullptr;
    if (!s)
        return false;
    cx = s->cx;
    cy = s->cy;
    // The pixels are copied while the lock is held, so the caller can look at them afterwards
    // without racing a drawing thread.
    pixels.assign(s->pixels.begin(), s->pixels.end());
    return true;
}

void ReadScreen(LONG& cx, LONG& cy, std::vector<ULONG>& pixels)
{
    GpiGuard lock;
    cx = G().screen.cx;
    cy = G().screen.cy;
    pixels.assign(G().screen.pixels.begin(), G().screen.pixels.end());
}

ULONG ScreenPixel(LONG x, LONG y)
{
    GpiGuard lock;
    const Surface& s = G().screen;
    if (x < 0 || y < 0 || x >= s.cx || y >= s.cy)
        return 0xFFFFFFFF;
    return s.Row(y)[x];
}

void FillScreen(ULONG rgb)
{
    GpiGuard lock;
    // Masking keeps stored pels within 24 bits, so none of them can equal the 0xFFFFFFFF that
    // ScreenPixel returns for outside.
    std::fill(G().screen.pixels.begin(), G().screen.pixels.end(), rgb & RGB_MASK);
    g_screenVersion.fetch_add(1, std::memory_order_relaxed);
}

ULONG BitmapPixel(HBITMAP hbm, LONG x, LONG y)
{
    GpiGuard lock;
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!b)
        return 0xFFFFFFFF;
    // For an indexed bitmap this surface holds table indexes instead of colours, which is why the
    // return below goes through the table once more.
    const Surface& s = Indexed(*b) ? IndexOf(*b) : b->surface;
    if (x < 0 || y < 0 || x >= s.cx || y >= s.cy)
        return 0xFFFFFFFF;
    return Indexed(*b) ? b->table[s.Row(y)[x]] : s.Row(y)[x];
}

bool SetBitmapPixel(HBITMAP hbm, LONG x, LONG y, ULONG rgb)
{
    GpiGuard lock;
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!b)
        return false;
    Surface& s = Indexed(*b) ? IndexOf(*b) : b->surface;
    if (x < 0 || y < 0 || x >= s.cx || y >= s.cy)
        return false;
    if (Indexed(*b))
    {
        s.Row(y)[x] = NearestIndex(*b, rgb);
        // Only the index pel was written, so the bitmap's RGB form no longer agrees with it and is
        // marked stale.
        b->rgbValid = false;
    }
    else
        s.Row(y)[x] = rgb & RGB_MASK;
    return true;
}

LONG BitmapIndex(HBITMAP hbm, LONG x, LONG y)
{
    GpiGuard lock;
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!b || !Indexed(*b))
        return -1;
    const Surface& s = IndexOf(*b);
    if (x < 0 || y < 0 || x >= s.cx || y >= s.cy)
        return -1;
    return static_cast<LONG>(s.Row(y)[x]);
}

void AddPublicFont(const FONTMETRICS& metrics)
{
    GpiGuard lock;
    G().fonts.push_back(metrics);
}

void ClearPublicFonts()
{
    GpiGuard lock;
    G().fonts.clear();
}

void Reset()
{
    GpiGuard lock;
    State& g = G();
    g.pss.clear();
    g.lastPs = 0;
    g.dcs.clear();
    g.bitmaps.clear();
    g.drawn.clear();
    g.regions.clear();
    g.screenDc = 0;
    g.fonts.clear();
    std::fill(g.screen.pixels.begin(), g.screen.pixels.end(), 0);
    g_screenVersion.fetch_add(1, std::memory_order_relaxed);
    // This only clears a flag; the default colours are copied back by the next SysColors call. It
    // runs under the lock because WinQuerySysColor and WinSetSysColors use the same array under
    // it.
    ResetSysColors();
}
} // namespace os2::gpi
