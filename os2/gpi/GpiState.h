// The graphics stand-in's own state, shared by the files that implement os2/gpi/Gpi.h (not for
// other callers): device contexts, presentation spaces, bitmaps and regions by handle, the one
// graphics lock, and the surface, colour and clipping helpers every drawing call goes through.
#pragma once

#include "os2/desktop/WinError.h"
#include "os2/fonts/FontText.h"
#include "os2/gpi/GpiControl.h"
#include "os2/gpi/GpiDefs.h"
#include "os2/gpi/Raster.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace os2::gpi
{
// Handle tags keep the kinds apart and every handle within 32 bits (the library stores them so).
inline constexpr LHANDLE TAG_DC = 0x10000000;
inline constexpr LHANDLE TAG_PS = 0x20000000;
inline constexpr LHANDLE TAG_BMP = 0x30000000;
inline constexpr LHANDLE TAG_RGN = 0x40000000;

inline constexpr LONG PELS_PER_METRE = 3780; // 96 dpi
inline constexpr LONG FONT_RES = 96;

// 24-bit bitmaps keep RGB pixels in `surface`. Indexed bitmaps (1, 4, 8 bits) keep their indexes
// in `index` with a table of 2^bits colours; `surface` is then a copy through the table, built
// when something draws with colours and folded back into the indexes afterwards (SyncIndexed).
struct Bitmap
{
    Surface surface;
    Surface index;
    USHORT bitCount = 24;
    std::vector<ULONG> table;
    bool hasTable = false; // the table came with the bits (not the default one)
    bool rgbValid = true;
    HPS selectedIn = 0;
};

} // namespace os2::gpi
namespace os2::spl
{
class PrintJob;
} // namespace os2::spl
namespace os2::gpi
{

struct Dc
{
    LONG type = OD_MEMORY;
    bool screen = false;
    Surface page; // printer output contexts
    HPS ps = 0;
    DevOpenRecord record;
    // Printer contexts: the current form as the driver reports it, the driver data taken at
    // the open, and the document between its start and end escapes.
    HCINFO form{};
    LONG orientation = 0;
    std::vector<BYTE> driverData;
    std::shared_ptr<os2::spl::PrintJob> job;
    // The page is drawn in landscape through a quarter turn (the surface is then the form's
    // printable area turned) and turned back onto the form when it is output.
    bool rotated = false;
    // Something was drawn on the page, or a new frame started it: it is put out.
    bool pageUsed = false;
};

// Printer contexts: the form and driver data from the open, and their pages.
void SetUpPrinterDc(Dc& dc, const DEVOPENSTRUC& dop, LONG count);
void AbortPrinterJob(Dc& dc);
// Switches a printer page between drawn upright and drawn through the quarter turn.
void SetPageRotated(Dc& dc, bool rotated);
// A printer context's page, white and as large as its form (turned when rotated).
Surface& PageOf(Dc& dc);

struct Region
{
    SpanRegion spans;
    HPS selectedIn = 0;
};

struct Attrs
{
    LINEBUNDLE line{};
    AREABUNDLE area{};
    CHARBUNDLE chr{};
    IMAGEBUNDLE image{};
    bool rgb = false;
    std::map<LONG, ULONG> table;
    ARCPARAMS arc{1, 1, 0, 0};
    bool mirrorX = false, mirrorY = false;
    LONG tx = 0, ty = 0;
    SIZEF charBox{};
};

struct Ps
{
    HDC hdc = 0;
    bool screenPs = false; // from WinGetScreenPS, WinGetPS, WinGetClipPS or WinBeginPaint
    HWND window = 0;
    // Window PSs: the PSF_ clipping, and where drawing shows (surface coordinates) as of the
    // window manager's geometry epoch it was computed at (0: not yet).
    ULONG psf = 0;
    ULONG epoch = 0;
    SpanRegion visible;        // by rows; see VisibleRows
    bool visibleIsBox = false; // the window area is one rectangle: `visible` is left empty
    // Otherwise the area as the window manager's disjoint rectangles, when few enough (else
    // empty): fills go by them, and `visible` is made from them when something first needs rows.
    std::vector<RECTL> visibleRects;
    bool visibleRowsMade = true;
    bool painting = false;    // between WinBeginPaint and WinEndPaint
    std::vector<RECTL> paint; // the update region the paint is cut to, window coordinates
    bool paintOwned = false;  // made by WinBeginPaint, released by WinEndPaint
    LONG orgX = 0, orgY = 0;  // PS origin on the surface
    LONG baseX0 = 0, baseY0 = 0, baseX1 = 0x7FFFFFFF, baseY1 = 0x7FFFFFFF; // window area on the surface
    HBITMAP bitmap = 0;
    Attrs a;
    std::vector<Attrs> saved;
    POINTL cp{0, 0};
    bool cpDrawn = false;
    ULONG phase = 0;
    bool pathOpen = false;
    bool pathReady = false;
    std::vector<SubPath> path;
    std::optional<SpanRegion> clipPath;
    HRGN clipRgn = 0;
    std::map<LONG, HBITMAP> sets;
    std::map<LONG, os2::fonts::LogicalFont> logFonts; // by lcid, sharing the ids with the sets
    // The face the text calls opened last, for the set and pixel box noted with it; dropped
    // whenever a logical font comes or goes.
    std::shared_ptr<const os2::fonts::FontInstance> font;
    LONG fontSet = -1, fontBoxX = 0, fontBoxY = 0;
};

struct State
{
    std::recursive_mutex mutex;
    std::map<LHANDLE, std::unique_ptr<Dc>> dcs;
    std::map<LHANDLE, std::unique_ptr<Ps>> pss;
    // The PS FindPs found last: most calls come in runs on one PS. Cleared when it goes.
    HPS lastPs = 0;
    Ps* lastPsFound = nullptr;
    std::map<LHANDLE, std::unique_ptr<Bitmap>> bitmaps;
    std::map<LHANDLE, std::unique_ptr<Region>> regions;
    LHANDLE next = 1;
    int depth = 0;                     // nesting of the graphics lock
    std::unordered_set<LHANDLE> drawn; // indexed bitmaps drawn on through their colour copy
    Surface screen;
    HDC screenDc = 0;
    std::vector<FONTMETRICS> fonts;
};

inline std::atomic<ULONG> g_screenVersion{1};

State& G();
LHANDLE NewHandle(LHANDLE tag);

template <class T> T* Find(std::map<LHANDLE, std::unique_ptr<T>>& map, LHANDLE h)
{
    auto it = map.find(h);
    return it == map.end() ? nullptr : it->second.get();
}

Ps* FindPs(HPS hps);
// The screen's own device context, made on first use.
HDC ScreenDc();

inline bool Indexed(const Bitmap& b)
{
    return b.bitCount <= 8;
}

// The colour copy of a bitmap (for indexed ones built from the indexes when stale).
Surface& RgbOf(Bitmap& b);
// The table entry nearest to a colour: an exact match first, else the least squared distance.
ULONG NearestIndex(const Bitmap& b, ULONG rgb);
// The indexes of an indexed bitmap with every colour drawing folded in.
Surface& IndexOf(Bitmap& b);
void FlushDrawn();

// The graphics lock; leaving its outermost level folds colour drawing on indexed bitmaps back.
class GpiGuard
{
public:
    GpiGuard() : m_g(G())
    {
        m_g.mutex.lock();
        ++m_g.depth;
    }
    ~GpiGuard()
    {
        if (--m_g.depth == 0 && !m_g.drawn.empty())
            FlushDrawn();
        m_g.mutex.unlock();
    }
    GpiGuard(const GpiGuard&) = delete;
    GpiGuard& operator=(const GpiGuard&) = delete;

private:
    State& m_g;
};

#define GPI_LOCK GpiGuard gpiLock
// Records a failed call for WinGetLastError and gives back the call's error result.
template <class T> T GpiFail(USHORT error, T result)
{
    os2::SetLastWinError(error);
    return result;
}

#define GPI_PS(ret)                                                                                          \
    GPI_LOCK;                                                                                                \
    Ps* ps = FindPs(hps);                                                                                    \
    if (!ps)                                                                                                 \
        return GpiFail(PMERR_INV_HPS, ret);

// The bitmap selected into a memory PS, or null.
Bitmap* SelectedBitmap(Ps& ps);
// The pixels a PS draws on (an indexed bitmap's colour copy, marked as drawn), or null.
Surface* SurfaceOf(Ps& ps);
void DefaultAttrs(Attrs& a);

// PM's sixteen default colour indexes.
inline constexpr ULONG DEFAULT_TABLE[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                            0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                            0x008000, 0x008080, 0x808000, 0xCCCCCC};

// The system colours, indexes SYSCLR_SHADOWHILITEBGND .. SYSCLR_HELPHILITE (os2/gpi/GpiColours.cpp).
LONG* SysColors();
void ResetSysColors();
// A colour index, RGB value or system colour as RGB; `back` picks the background default.
ULONG Resolve(const Attrs& a, LONG c, bool back);
// The PS's world point on its surface's pixel grid (model transform, then the PS origin).
POINTL ToDevice(const Ps& ps, POINTL p);
// A window PS follows its window: origin and visible region are taken again from the window
// manager whenever its geometry changed; during a paint they are cut to the update region.
void RefreshWindowClip(Ps& ps);
// A window PS's visible area by rows (made from its rectangles on first use).
const SpanRegion& VisibleRows(Ps& ps);

// Where a PS may paint, in surface coordinates: the window's visible region (or the surface),
// the clip region and the clip path.
class Clip
{
public:
    Clip(Ps& ps, Surface& s) : m_ps(ps)
    {
        RefreshWindowClip(ps);
        if (&s == &G().screen)
            g_screenVersion.fetch_add(1, std::memory_order_relaxed);
        m_x0 = std::max<LONG>(0, ps.baseX0);
        m_y0 = std::max<LONG>(0, ps.baseY0);
        m_x1 = std::min<LONG>(s.cx, ps.baseX1);
        m_y1 = std::min<LONG>(s.cy, ps.baseY1);
        Region* rgn = ps.clipRgn ? Find(G().regions, ps.clipRgn) : nullptr;
        if (rgn || ps.clipPath)
        {
            SpanRegion r = ps.window && !ps.visibleIsBox ? VisibleRows(ps)
                                                         : SpanRegion::FromRect(m_x0, m_y0, m_x1, m_y1);
            if (rgn)
                r = r.Intersect(Shift(rgn->spans));
            if (ps.clipPath)
                r = r.Intersect(Shift(*ps.clipPath));
            m_region = std::move(r);
            m_use = &*m_region;
        }
        else if (ps.window && !ps.visibleIsBox)
        {
            if (ps.visibleRowsMade)
                m_use = &ps.visible;
            if (!ps.visibleRects.empty())
                m_rects = &ps.visibleRects;
        }
    }

    // Calls f(row pointer, y, x0, x1) for the visible parts of [x0, x1) on row y (surface coordinates).
    template <class F> void ForSpan(Surface& s, LONG y, LONG x0, LONG x1, F&& f) const
    {
        if (y < m_y0 || y >= m_y1)
            return;
        x0 = std::max(x0, m_x0);
        x1 = std::min(x1, m_x1);
        if (x0 >= x1)
            return;
        if (IsBox())
        {
            f(s.Row(y), y, x0, x1);
            return;
        }
        const auto* row = Rows()->RowSpans(y);
        if (!row)
            return;
        for (const auto& sp : *row)
        {
            const LONG a = std::max(x0, sp.x0);
            const LONG b = std::min(x1, sp.x1);
            if (a < b)
                f(s.Row(y), y, a, b);
        }
    }

    // ForSpan over rows [y0, y1), each visible pel once but not in row order: the box is cut
    // once, and a region made of a few rectangles is visited by rectangle, else by its rows.
    template <class F> void ForRect(Surface& s, LONG y0, LONG y1, LONG x0, LONG x1, F&& f) const
    {
        y0 = std::max(y0, m_y0);
        y1 = std::min(y1, m_y1);
        x0 = std::max(x0, m_x0);
        x1 = std::min(x1, m_x1);
        if (x0 >= x1)
            return;
        if (IsBox())
        {
            for (LONG y = y0; y < y1; ++y)
                f(s.Row(y), y, x0, x1);
            return;
        }
        if (m_rects)
        {
            for (const RECTL& r : *m_rects)
            {
                const LONG a = std::max(x0, r.xLeft), b = std::min(x1, r.xRight);
                if (a < b)
                    for (LONG y = std::max(y0, r.yBottom), top = std::min(y1, r.yTop); y < top; ++y)
                        f(s.Row(y), y, a, b);
            }
            return;
        }
        y0 = std::max(y0, m_use->Bottom());
        y1 = std::min(y1, m_use->Top());
        for (LONG y = y0; y < y1; ++y)
            for (const auto& sp : *m_use->RowSpans(y))
            {
                const LONG a = std::max(x0, sp.x0);
                const LONG b = std::min(x1, sp.x1);
                if (a < b)
                    f(s.Row(y), y, a, b);
            }
    }

    // The box every drawing is cut to (surface coordinates, right and top exclusive; may be empty).
    void Box(LONG& x0, LONG& y0, LONG& x1, LONG& y1) const
    {
        x0 = m_x0;
        y0 = m_y0;
        x1 = m_x1;
        y1 = m_y1;
    }

    // Whether the box is cut by nothing but its edges (no region or window shape).
    bool IsBox() const { return m_use == nullptr && m_rects == nullptr; }

    bool Visible(LONG x, LONG y) const
    {
        if (x < m_x0 || x >= m_x1 || y < m_y0 || y >= m_y1)
            return false;
        return IsBox() || Rows()->Contains(x, y);
    }

private:
    // The region by rows, made on first use when only the window's rectangles are there yet.
    const SpanRegion* Rows() const
    {
        if (!m_use)
            m_use = &VisibleRows(m_ps);
        return m_use;
    }

    SpanRegion Shift(const SpanRegion& r) const
    {
        SpanRegion out;
        LONG x0, y0, x1, y1;
        if (!r.Bounds(x0, y0, x1, y1))
            return out;
        for (LONG y = y0; y < y1; ++y)
            for (const auto& sp : *r.RowSpans(y))
                out.Add(y + m_ps.orgY, sp.x0 + m_ps.orgX, sp.x1 + m_ps.orgX);
        return out;
    }

    Ps& m_ps;
    LONG m_x0, m_y0, m_x1, m_y1;
    std::optional<SpanRegion> m_region;
    mutable const SpanRegion* m_use = nullptr;   // null: the whole box, or rows not made yet
    const std::vector<RECTL>* m_rects = nullptr; // the window's area as disjoint rectangles
};

// How areas are painted: colours, mixes and the pattern (a symbol or a bitmap tile).
struct AreaPaint
{
    ULONG fg = 0, bg = 0xFFFFFF;
    LONG mix = FM_OVERPAINT, backMix = BM_LEAVEALONE;
    const BYTE* bits = nullptr; // null: solid
    const Bitmap* tile = nullptr;
    LONG refX = 0, refY = 0;
};

AreaPaint AreaOf(Ps& ps);
// v mod m, never negative.
LONG Mod(LONG v, LONG m);
// Paints [x0, x1) of a row with the area attributes (pattern, mixes).
void PaintAreaSpan(ULONG* row, LONG y, LONG x0, LONG x1, const AreaPaint& p);

// A PS edge moved by the PS origin onto the surface and cut to [0, limit].
inline LONG OnSurface(LONG v, LONG origin, LONG limit)
{
    return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(v) + origin, 0, limit));
}

// Little-endian fields of bitmap and pointer records.
inline USHORT Le16(const BYTE* p)
{
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}

inline ULONG Le32(const BYTE* p)
{
    return static_cast<ULONG>(p[0]) | static_cast<ULONG>(p[1]) << 8 | static_cast<ULONG>(p[2]) << 16 |
           static_cast<ULONG>(p[3]) << 24;
}
} // namespace os2::gpi
