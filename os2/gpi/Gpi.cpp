/*
 * Implements the PM graphics calls in software: device contexts, presentation spaces, bitmaps and
 * regions sit in one State behind tagged handles, and drawing writes RGB pixels into surfaces. A
 * drawing call takes the graphics lock, finds its Ps, maps world points with ToDevice, forms a
 * coverage or pixel list and paints it through a Clip. Indexed bitmaps are drawn on through a
 * colour copy that is folded back when the outermost GpiGuard leaves, while Blit works on their
 * indexes. Window presentation spaces take their geometry from the window manager, whose mutex is
 * acquired after the graphics lock.
 */
#include "os2/gpi/Gpi.h"

#include "os2/gpi/GpiControl.h"
#include "os2/gpi/GpiMetaHooks.h"
#include "os2/gpi/GpiScreen.h"
#include "os2/gpi/Raster.h"
#include "os2/fonts/FontText.h"
#include "os2/desktop/WinError.h"
#include "os2/pm/PmState.h"
#include "os2/pm/RectList.h"
#include "os2/pm/WinWindows.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinSysNotify.h"
#include "os2/DosModules.h"
#include "os2/ModuleState.h"
#include "os2/WinPointers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <unordered_set>

namespace os2::gpi
{
namespace
{
// Handle tags keep the kinds apart and every handle within 32 bits (the library stores them so).
constexpr LHANDLE TAG_DC = 0x10000000;
constexpr LHANDLE TAG_PS = 0x20000000;
constexpr LHANDLE TAG_BMP = 0x30000000;
constexpr LHANDLE TAG_RGN = 0x40000000;

// 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded up.
constexpr LONG PELS_PER_METRE = 3780; // 96 dpi
constexpr LONG FONT_RES = 96;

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
    // Says whether `surface` agrees with `index`. Code that writes indexes directly clears it, and
    // RgbOf rebuilds the copy before colours are needed again.
    bool rgbValid = true;
    // The PS that holds this bitmap, 0 for none. GpiDeleteBitmap refuses while it is set, and
    // GpiSetBitmap refuses to select the bitmap into a second PS.
    HPS selectedIn = 0;
};

// An output target. A memory context has no pixels of its own and draws on the bitmap selected
// into its PS, a screen context draws on the shared screen, and a queued or direct printer context
// owns a page.
struct Dc
{
    LONG type = OD_MEMORY;
    bool screen = false;
    Surface page; // printer output contexts
    // The PS associated with this context; while it is set the context cannot be closed or
    // associated again. Presentation spaces made on the shared screen context do not enter
    // themselves here, so many of them can use it at once.
    HPS ps = 0;
    DevOpenRecord record;
};

// Spans are in PS coordinates; Clip moves them by the PS origin when it draws. A region selected
// into a PS must not be destroyed, which `selectedIn` records.
struct Region
{
    SpanRegion spans;
    HPS selectedIn = 0;
};

// The part of a PS that GpiSavePS copies and GpiRestorePS puts back. Whatever has to survive a
// restore, such as the current position, the path or the clipping, belongs in Ps instead.
struct Attrs
{
    LINEBUNDLE line{};
    AREABUNDLE area{};
    CHARBUNDLE chr{};
    IMAGEBUNDLE image{};
    // Colour numbers stand for RGB values. Resolve looks in `table` first, so entries there win
    // even in this mode.
    bool rgb = false;
    std::map<LONG, ULONG> table;
    ARCPARAMS arc{1, 1, 0, 0};
    bool mirrorX = false, mirrorY = false;
    LONG tx = 0, ty = 0;
    // Same value as chr.sizfxCell. Both are written together, in ApplyChar, GpiSetCharBox and
    // DefaultAttrs.
    SIZEF charBox{};
};

// A presentation space: the attributes in `a`, and beside them the state that belongs to the
// drawing in progress. Its handles to bitmaps, regions and contexts are mirrored by back
// references there, so a change on one side needs the matching change on the other.
struct Ps
{
    HDC hdc = 0;
    bool screenPs = false;  // from WinGetScreenPS, WinGetPS, WinGetClipPS or WinBeginPaint
    HWND window = 0;
    // Window PSs: the PSF_ clipping, and where drawing shows (surface coordinates) as of the
    // window manager's geometry epoch it was computed at (0: not yet).
    ULONG psf = 0;
    ULONG epoch = 0;
    SpanRegion visible;
    bool painting = false;    // between WinBeginPaint and WinEndPaint
    std::vector<RECTL> paint; // the update region the paint is cut to, window coordinates
    bool paintOwned = false;  // made by WinBeginPaint, released by WinEndPaint
    // Added to device coordinates on the way to the surface. For a window PS it is current only
    // after RefreshWindowClip.
    LONG orgX = 0, orgY = 0; // PS origin on the surface
    // The open upper limits leave the surface size to decide for a PS without a window, since Clip
    // takes the smaller of the two.
    LONG baseX0 = 0, baseY0 = 0, baseX1 = 0x7FFFFFFF, baseY1 = 0x7FFFFFFF; // window area on the surface
    HBITMAP bitmap = 0;
    Attrs a;
    std::vector<Attrs> saved;
    // In device coordinates, after the model transform and before the origin, so a later change of
    // the transform does not move it on the surface.
    POINTL cp{0, 0};
    // True when a line has already painted the pixel at `cp`. The next line then leaves that pixel
    // out, which matters for mixes such as exclusive-or.
    bool cpDrawn = false;
    // Pixels walked so far along the line type. It carries over from line to line, so dashes run
    // on round corners, and GpiMove restarts it.
    ULONG phase = 0;
    bool pathOpen = false;
    // A closed path bracket waits to be used. Filling, stroking, outlining or clipping with it
    // uses it up.
    bool pathReady = false;
    std::vector<SubPath> path;
    std::optional<SpanRegion> clipPath;
    HRGN clipRgn = 0;
    // Bitmaps serving as area patterns, by lcid. An id may be here or in logFonts, not in both.
    std::map<LONG, HBITMAP> sets;
    std::map<LONG, os2::fonts::LogicalFont> logFonts; // by lcid, sharing the ids with the sets
};

// Everything the calls share, guarded by `mutex`. The lock is recursive, and `depth` counts the
// guards so that the outermost one can be told from nested ones.
struct State
{
    std::recursive_mutex mutex;
    std::map<LHANDLE, std::unique_ptr<Dc>> dcs;
    std::map<LHANDLE, std::unique_ptr<Ps>> pss;
    std::map<LHANDLE, std::unique_ptr<Bitmap>> bitmaps;
    std::map<LHANDLE, std::unique_ptr<Region>> regions;
    LHANDLE next = 1;
    int depth = 0;                   // nesting of the graphics lock
    std::unordered_set<LHANDLE> drawn; // indexed bitmaps drawn on through their colour copy
    Surface screen;
    HDC screenDc = 0;
    // Fonts put in by AddPublicFont. While there are any, GpiQueryFonts lists these in place of
    // the installed ones.
    std::vector<FONTMETRICS> fonts;
};

// Raised whenever the screen may have changed. Being atomic, it can be read by ScreenVersion
// without waiting for the graphics lock.
std::atomic<ULONG> g_screenVersion{1};

// The object is created on first use and not deleted, so it still exists for calls made while
// static objects are being destroyed at exit.
State& G()
{
    static State* state = [] {
        auto* s = new State;
        s->screen.Resize(SCREEN_WIDTH, SCREEN_HEIGHT, 0);
        return s;
    }();
    return *state;
}

// One counter serves all kinds of handle. The mask keeps the count out of the tag bits: count 5
// with the PS tag gives 0x20000005. Since a tag is never 0, neither is a handle, and 0 can mean
// none.
LHANDLE NewHandle(LHANDLE tag)
{
    return tag | (G().next++ & 0x0FFFFFFF);
}

// Gives null for an unknown handle, 0 included, so callers can look up an unset handle without a
// test of their own. The map keeps ownership; the pointer stays good when other entries are added,
// and dies when its own entry is erased.
template <class T>
T* Find(std::map<LHANDLE, std::unique_ptr<T>>& map, LHANDLE h)
{
    auto it = map.find(h);
    return it == map.end() ? nullptr : it->second.get();
}

Ps* FindPs(HPS hps)
{
    return Find(G().pss, hps);
}

// Makes the shared screen context when first needed, and again when the remembered handle no
// longer finds one, as after Reset.
HDC ScreenDc()
{
    State& g = G();
    if (!g.screenDc || !Find(g.dcs, g.screenDc))
    {
        auto dc = std::make_unique<Dc>();
        dc->type = 0;
        dc->screen = true;
        g.screenDc = NewHandle(TAG_DC);
        g.dcs[g.screenDc] = std::move(dc);
    }
    return g.screenDc;
}

bool Indexed(const Bitmap& b)
{
    return b.bitCount <= 8;
}

// The colour copy of a bitmap (for indexed ones built from the indexes when stale).
Surface& RgbOf(Bitmap& b)
{
    if (Indexed(b) && !b.rgbValid)
    {
        b.surface.cx = b.index.cx;
        b.surface.cy = b.index.cy;
        // The copy always has one pixel per index, so the loops here and in SyncIndexed can use
        // the same subscript for both.
        b.surface.pixels.resize(b.index.pixels.size());
        for (std::size_t i = 0; i < b.index.pixels.size(); ++i)
            b.surface.pixels[i] = b.table[b.index.pixels[i]];
        b.rgbValid = true;
    }
    return b.surface;
}

// The table entry nearest to a colour: an exact match first, else the least squared distance.
ULONG NearestIndex(const Bitmap& b, ULONG rgb)
{
    // Drops the top byte, which would otherwise spoil the exact comparison with table entries.
    rgb &= RGB_MASK;
    ULONG best = 0;
    // A negative distance means that nothing has been compared yet, so the first entry is taken
    // whatever its distance.
    long long bestDist = -1;
    for (std::size_t i = 0; i < b.table.size(); ++i)
    {
        const ULONG c = b.table[i];
        if (c == rgb)
            return static_cast<ULONG>(i);
        const long long dr = static_cast<long long>((c >> 16) & 0xFF) - ((rgb >> 16) & 0xFF);
        const long long dg = static_cast<long long>((c >> 8) & 0xFF) - ((rgb >> 8) & 0xFF);
        const long long db = static_cast<long long>(c & 0xFF) - (rgb & 0xFF);
        const long long d = dr * dr + dg * dg + db * db;
        // Strictly smaller, so the earlier of two equally near entries wins. With a black and
        // white table, 0x808080 is 3 x 128² = 49152 from black and 3 x 127² = 48387 from white and
        // becomes index 1.
        if (bestDist < 0 || d < bestDist)
        {
            bestDist = d;
            best = static_cast<ULONG>(i);
        }
    }
    return best;
}

// Folds colours drawn on an indexed bitmap's copy back into its indexes; pixels left alone keep
// their index even where the table repeats a colour.
void SyncIndexed(Bitmap& b)
{
    // A stale copy holds no new drawing: its content is older than the indexes and must not be
    // folded into them.
    if (!Indexed(b) || !b.rgbValid)
        return;
    // Remembers the last colour looked up, since neighbouring pixels often share one and each
    // search walks the table. The start value lies outside the 24-bit colours, so the first pixel
    // is looked up.
    ULONG lastRgb = 0xFFFFFFFF, lastIndex = 0;
    for (std::size_t i = 0; i < b.index.pixels.size(); ++i)
    {
        const ULONG rgb = b.surface.pixels[i];
        if (rgb == b.table[b.index.pixels[i]])
            continue;
        if (rgb != lastRgb)
        {
            lastRgb = rgb;
            lastIndex = NearestIndex(b, rgb);
        }
        b.index.pixels[i] = lastIndex;
        // The copy takes the colour the table really has, so that it agrees with the index and the
        // next pass finds nothing to do for this pixel.
        b.surface.pixels[i] = b.table[lastIndex];
    }
}

// The indexes of an indexed bitmap with every colour drawing folded in.
Surface& IndexOf(Bitmap& b)
{
    SyncIndexed(b);
    return b.index;
}

// Goes by handle and not by pointer: a bitmap deleted since it was drawn on is simply not found
// any more.
void FlushDrawn()
{
    State& g = G();
    for (LHANDLE h : g.drawn)
        if (Bitmap* b = Find(g.bitmaps, h))
            SyncIndexed(*b);
    g.drawn.clear();
}

// The graphics lock; leaving its outermost level folds colour drawing on indexed bitmaps back.
class GpiGuard
{
public:
    GpiGuard()
    {
        G().mutex.lock();
        // Counted after the lock is taken, because the mutex is what protects the count.
        ++G().depth;
    }
    ~GpiGuard()
    {
        // The folding happens before the unlock, so no other thread sees indexes that lag behind
        // the colours.
        if (--G().depth == 0)
            FlushDrawn();
        G().mutex.unlock();
    }
    GpiGuard(const GpiGuard&) = delete;
    GpiGuard& operator=(const GpiGuard&) = delete;
};

// The bitmap selected into a memory PS, or null.
Bitmap* SelectedBitmap(Ps& ps)
{
    Dc* dc = Find(G().dcs, ps.hdc);
    // A screen context also has a type field, so the screen flag is tested as well as the type.
    if (!dc || dc->screen || dc->type != OD_MEMORY)
        return nullptr;
    return Find(G().bitmaps, ps.bitmap);
}

// The surface a PS draws on, in RGB. It is null without a context, for an information context, and
// for a memory context with no bitmap; callers then paint nothing, though many still do their
// other work.
Surface* SurfaceOf(Ps& ps)
{
    Dc* dc = Find(G().dcs, ps.hdc);
    if (!dc)
        return nullptr;
    if (dc->screen)
        return &G().screen;
    if (dc->type == OD_MEMORY)
    {
        Bitmap* b = Find(G().bitmaps, ps.bitmap);
        if (!b)
            return nullptr;
        // The caller may write to the copy, so the bitmap is noted for folding. Without this
        // entry, drawing on an indexed bitmap would not reach its indexes.
        if (Indexed(*b))
            G().drawn.insert(ps.bitmap);
        return &RgbOf(*b);
    }
    if (dc->type == OD_QUEUED || dc->type == OD_DIRECT)
        return &dc->page;
    return nullptr;
}

// The state of a new PS. GpiSetAttrs takes the values for its default mask from here too, so a
// change affects both.
void DefaultAttrs(Attrs& a)
{
    a = Attrs{};
    a.line.lColor = CLR_DEFAULT;
    a.line.lBackColor = CLR_DEFAULT;
    a.line.usMixMode = FM_OVERPAINT;
    a.line.usBackMixMode = BM_LEAVEALONE;
    a.line.fxWidth = MAKEFIXED(1, 0);
    a.line.usType = LINETYPE_SOLID;
    a.line.usEnd = LINEEND_FLAT;
    a.line.usJoin = LINEJOIN_BEVEL;
    a.area.lColor = CLR_DEFAULT;
    a.area.lBackColor = CLR_DEFAULT;
    a.area.usMixMode = FM_OVERPAINT;
    a.area.usBackMixMode = BM_LEAVEALONE;
    a.area.usSymbol = PATSYM_SOLID;
    a.chr = CHARBUNDLE{};
    a.chr.lColor = CLR_DEFAULT;
    a.chr.lBackColor = CLR_DEFAULT;
    a.chr.usMixMode = FM_OVERPAINT;
    a.chr.usBackMixMode = BM_LEAVEALONE;
    // The 8 x 16 box that GpiQueryDefCharBox reports; charBox below must hold the same.
    a.chr.sizfxCell = {MAKEFIXED(8, 0), MAKEFIXED(16, 0)};
    a.image.lColor = CLR_DEFAULT;
    a.image.lBackColor = CLR_DEFAULT;
    a.image.usMixMode = FM_OVERPAINT;
    // The image bundle starts with an overpainting background, unlike the line, area and character
    // bundles.
    a.image.usBackMixMode = BM_OVERPAINT;
    a.charBox = {MAKEFIXED(8, 0), MAKEFIXED(16, 0)};
}

// PM's sixteen default colour indexes.
constexpr ULONG DEFAULT_TABLE[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
                                     0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC};

// Declared ahead because Resolve needs it before the colour table is defined.
LONG* SysColors();

// Turns a colour number into RGB by the first rule that fits: system colour, special value, table
// entry, RGB mode, the sixteen defaults, and finally black. Index 2 is 0xFF0000 with no table, but
// 0x000002 in RGB mode. `back` chooses white in place of black where the default colour is meant.
ULONG Resolve(const Attrs& a, LONG c, bool back)
{
    // The system colours are negative numbers as well, so they have to be taken out before the
    // general test for negative values.
    if (c >= SYSCLR_SHADOWHILITEBGND && c <= SYSCLR_HELPHILITE)
        return static_cast<ULONG>(SysColors()[c - SYSCLR_SHADOWHILITEBGND]) & RGB_MASK;
    if (c == CLR_DEFAULT)
        return back ? 0xFFFFFF : 0x000000;
    if (c == CLR_WHITE)
        return 0xFFFFFF;
    if (c == CLR_BLACK)
        return 0x000000;
    // Other negative numbers act as the default colour. They must not get further, since
    // DEFAULT_TABLE is indexed with the number itself.
    if (c < 0)
        return back ? 0xFFFFFF : 0x000000;
    auto it = a.table.find(c);
    if (it != a.table.end())
        return it->second;
    if (a.rgb)
        return static_cast<ULONG>(c) & RGB_MASK;
    if (c < 16)
        return DEFAULT_TABLE[c];
    return 0;
}

// The PS's world point on its surface's pixel grid (model transform, then the PS origin).
POINTL ToDevice(const Ps& ps, POINTL p)
{
    POINTL d;
    // In 64 bits, then cut to 32: mirroring LONG_MIN or a translation must not overflow.
    auto map = [](LONG v, bool mirror, LONG t) {
        // Mirroring maps pixels to pixels, hence the extra -1. With a translation of 100, world 0
        // lands on 99 and world 99 on 0, so a strip of 100 pixels covers itself exactly.
        const long long r = (mirror ? -static_cast<long long>(v) - 1 : v) + t;
        return static_cast<LONG>(std::clamp<long long>(r, INT32_MIN, INT32_MAX));
    };
    d.x = map(p.x, ps.a.mirrorX, ps.a.tx);
    d.y = map(p.y, ps.a.mirrorY, ps.a.ty);
    return d;
}

// A window PS follows its window: origin and visible region are taken again from the window
// manager whenever its geometry changed; during a paint they are cut to the update region.
void RefreshWindowClip(Ps& ps)
{
    if (!ps.window)
        return;
    auto& pm = os2::pm::Pm();
    // Read before the geometry is fetched. If a window moves in between, the stored epoch is the
    // older one and the next drawing fetches again.
    const ULONG now = pm.geometryEpoch.load(std::memory_order_relaxed);
    // Setting ps.epoch to 0 asks for a new computation; WinBeginPaint and WinEndPaint do so when
    // the update region changes but the windows do not.
    if (ps.epoch == now)
        return;
    std::vector<RECTL> rects;
    POINTL origin{ps.orgX, ps.orgY};
    {
        // Held just for the query. The graphics lock is already taken at this point, so other code
        // must keep to that order of the two locks.
        std::lock_guard<std::mutex> lock(pm.mutex);
        if (!os2::pm::VisibleRectsLocked(ps.window, ps.psf, rects, origin))
            rects.clear();
    }
    // The update region is kept in window coordinates and is moved by the origin just fetched, so
    // it stays right when the window has moved since the paint began.
    if (ps.painting)
    {
        std::vector<RECTL> update;
        for (const RECTL& r : ps.paint)
            update.push_back(os2::pm::Offset(r, origin.x, origin.y));
        rects = os2::pm::IntersectLists(rects, update);
    }
    ps.orgX = origin.x;
    ps.orgY = origin.y;
    SpanRegion region;
    for (const RECTL& r : rects)
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            region.Add(y, r.xLeft, r.xRight);
    // Bounds fails for an empty region. An empty box makes a fully covered window reject its
    // drawing at the first comparison.
    if (!region.Bounds(ps.baseX0, ps.baseY0, ps.baseX1, ps.baseY1))
        ps.baseX0 = ps.baseY0 = ps.baseX1 = ps.baseY1 = 0;
    ps.visible = std::move(region);
    ps.epoch = now;
}

// Where a PS may paint, in surface coordinates: the window's visible region (or the surface),
// the clip region and the clip path.
class Clip
{
public:
    // The refresh has to come first, as it may change the base box read below and the PS origin.
    // Callers therefore construct the Clip before they add orgX and orgY to anything.
    Clip(Ps& ps, Surface& s) : m_ps(ps)
    {
        RefreshWindowClip(ps);
        // Counted when the clip is made, whether or not a pixel follows. The version may rise
        // without a visible change, but drawing through a Clip cannot go unnoticed.
        if (&s == &G().screen)
            g_screenVersion.fetch_add(1, std::memory_order_relaxed);
        m_x0 = std::max<LONG>(0, ps.baseX0);
        m_y0 = std::max<LONG>(0, ps.baseY0);
        m_x1 = std::min<LONG>(s.cx, ps.baseX1);
        m_y1 = std::min<LONG>(s.cy, ps.baseY1);
        Region* rgn = ps.clipRgn ? Find(G().regions, ps.clipRgn) : nullptr;
        if (rgn || ps.clipPath)
        {
            // Starts from what the window shows, or from the whole box without a window, and is
            // then narrowed by the clip region and the clip path. Both of those are in PS
            // coordinates and need the shift.
            SpanRegion r = ps.window ? ps.visible : SpanRegion::FromRect(m_x0, m_y0, m_x1, m_y1);
            if (rgn)
                r = r.Intersect(Shift(rgn->spans));
            if (ps.clipPath)
                r = r.Intersect(Shift(*ps.clipPath));
            m_region = std::move(r);
            m_use = &*m_region;
        }
        else if (ps.window)
            m_use = &ps.visible;
    }

    // Calls f(row pointer, y, x0, x1) for the visible parts of [x0, x1) on row y (surface coordinates).
    template <class F>
    void ForSpan(Surface& s, LONG y, LONG x0, LONG x1, F&& f) const
    {
        // Cutting to the box first also keeps y and x inside the surface, which the row access
        // below depends on.
        if (y < m_y0 || y >= m_y1)
            return;
        x0 = std::max(x0, m_x0);
        x1 = std::min(x1, m_x1);
        if (x0 >= x1)
            return;
        // Nothing but the box limits this PS, so the span goes out in one piece.
        if (!m_use)
        {
            f(s.Row(y), y, x0, x1);
            return;
        }
        const auto* row = m_use->RowSpans(y);
        // A row without spans shows nothing.
        if (!row)
            return;
        // One request may be handed on in several pieces where other windows or the clipping
        // interrupt the row. The callback must therefore work from the x range it receives.
        for (const auto& sp : *row)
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

    bool Visible(LONG x, LONG y) const
    {
        if (x < m_x0 || x >= m_x1 || y < m_y0 || y >= m_y1)
            return false;
        // The box test above has already settled the case without a region.
        return !m_use || m_use->Contains(x, y);
    }

private:
    SpanRegion Shift(const SpanRegion& r) const
    {
        SpanRegion out;
        LONG x0, y0, x1, y1;
        if (!r.Bounds(x0, y0, x1, y1))
            return out;
        // Rows between the bounds are read directly, the upper bound being exclusive; each span
        // moves by the PS origin on both axes.
        for (LONG y = y0; y < y1; ++y)
            for (const auto& sp : *r.RowSpans(y))
                out.Add(y + m_ps.orgY, sp.x0 + m_ps.orgX, sp.x1 + m_ps.orgX);
        return out;
    }

    Ps& m_ps;
    LONG m_x0, m_y0, m_x1, m_y1;
    std::optional<SpanRegion> m_region;
    // May point into this object's own m_region or into the PS, so a Clip should stay where it was
    // made and must not outlive its PS.
    const SpanRegion* m_use = nullptr; // null: the whole box
};

// How areas are painted: colours, mixes and the pattern (a symbol or a bitmap tile).
struct AreaPaint
{
    ULONG fg = 0, bg = 0xFFFFFF;
    LONG mix = FM_OVERPAINT, backMix = BM_LEAVEALONE;
    const BYTE* bits = nullptr; // null: solid
    const Bitmap* tile = nullptr;
    // The pattern's origin in surface coordinates, so that neighbouring areas share one continuous
    // pattern.
    LONG refX = 0, refY = 0;
};

// Collects the area attributes in resolved form once per drawing call, so that the loops over
// pixels do not repeat the lookups.
AreaPaint AreaOf(Ps& ps)
{
    AreaPaint p;
    const AREABUNDLE& ab = ps.a.area;
    p.fg = Resolve(ps.a, ab.lColor, false);
    p.bg = Resolve(ps.a, ab.lBackColor, true);
    p.mix = ab.usMixMode;
    p.backMix = ab.usBackMixMode;
    p.refX = ab.ptlRefPoint.x + ps.orgX;
    p.refY = ab.ptlRefPoint.y + ps.orgY;
    if (ab.usSet != 0)
    {
        // PaintAreaSpan reads the tile's colour surface directly. RgbOf brings that copy up to
        // date here, as an indexed tile may hold a stale one.
        auto it = ps.sets.find(ab.usSet);
        if (it != ps.sets.end())
            if ((p.tile = Find(G().bitmaps, it->second)))
                RgbOf(*const_cast<Bitmap*>(p.tile));
    }
    // A symbol counts only when no bitmap tile was found. With `bits` left null the area is
    // painted solid.
    if (!p.tile && ab.usSymbol != PATSYM_SOLID && ab.usSymbol != PATSYM_DEFAULT)
        p.bits = PatternBits(ab.usSymbol);
    return p;
}

// The remainder of a negative value is negative in C++, but patterns must go on evenly on both
// sides of their origin: Mod(-1, 8) is 7, not -1.
LONG Mod(LONG v, LONG m)
{
    const LONG r = v % m;
    return r < 0 ? r + m : r;
}

// Paints the pixels from x0 up to but not including x1. The caller has already clipped the range;
// y and x are surface coordinates and also decide the phase of the pattern.
void PaintAreaSpan(ULONG* row, LONG y, LONG x0, LONG x1, const AreaPaint& p)
{
    if (p.tile)
    {
        const Surface& t = p.tile->surface;
        const ULONG* trow = t.Row(Mod(y - p.refY, t.cy));
        for (LONG x = x0; x < x1; ++x)
        {
            ULONG c = trow[Mod(x - p.refX, t.cx)];
            // A 1-bit tile lends its shape and not its colours: pixels whose colour is black take
            // the foreground, the others the background.
            if (p.tile->bitCount == 1)
                c = c == 0 ? p.fg : p.bg;
            row[x] = ApplyMix(p.mix, c, row[x]);
        }
        return;
    }
    if (!p.bits)
    {
        // Overpainting needs no old pixel, so the common solid case is a plain fill.
        if (p.mix == FM_OVERPAINT || p.mix == FM_DEFAULT)
            std::fill(row + x0, row + x1, p.fg);
        else
            for (LONG x = x0; x < x1; ++x)
                row[x] = ApplyMix(p.mix, p.fg, row[x]);
        return;
    }
    // The eight bytes run from the top row down while y grows upwards: the row at the reference
    // point uses byte 7 and the one above it byte 6.
    const BYTE bits = p.bits[7 - Mod(y - p.refY, 8)];
    for (LONG x = x0; x < x1; ++x)
    {
        // The lowest bit is the leftmost pixel of the pattern. A clear bit leaves the target alone
        // unless a background mix is set.
        if (bits & (1u << Mod(x - p.refX, 8)))
            row[x] = ApplyMix(p.mix, p.fg, row[x]);
        else if (p.backMix != BM_LEAVEALONE)
            row[x] = ApplyMix(p.backMix, p.bg, row[x]);
    }
}

// Paints a coverage in PS coordinates with the area attributes.
void PaintArea(Ps& ps, const SpanRegion& cover)
{
    // No surface is not an error here: the calling function goes on and updates its position or
    // path as usual.
    Surface* s = SurfaceOf(ps);
    if (!s)
        return;
    Clip clip(ps, *s);
    const AreaPaint p = AreaOf(ps);
    LONG x0, y0, x1, y1;
    if (!cover.Bounds(x0, y0, x1, y1))
        return;
    for (LONG y = y0; y < y1; ++y)
        for (const auto& sp : *cover.RowSpans(y))
            clip.ForSpan(*s, y + ps.orgY, sp.x0 + ps.orgX, sp.x1 + ps.orgX,
                         [&](ULONG* row, LONG yy, LONG a, LONG b) { PaintAreaSpan(row, yy, a, b, p); });
}

// Paints an inclusive rectangle in PS coordinates with the area attributes.
void PaintAreaRect(Ps& ps, LONG x0, LONG y0, LONG x1, LONG y1)
{
    Surface* s = SurfaceOf(ps);
    if (!s)
        return;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    Clip clip(ps, *s);
    const AreaPaint p = AreaOf(ps);
    // Computed in 64 bits and cut to the surface before narrowing, so corners anywhere in the
    // 32-bit range neither overflow nor make a long loop.
    const LONG top = std::min<long long>(static_cast<long long>(y1) + ps.orgY, s->cy - 1);
    // The corners are inclusive while ForSpan wants an exclusive right end, hence the + 1.
    const long long left = static_cast<long long>(x0) + ps.orgX, right = static_cast<long long>(x1) + ps.orgX + 1;
    const LONG a = static_cast<LONG>(std::clamp<long long>(left, 0, s->cx));
    const LONG b = static_cast<LONG>(std::clamp<long long>(right, 0, s->cx));
    for (LONG y = static_cast<LONG>(std::max<long long>(0, static_cast<long long>(y0) + ps.orgY)); y <= top; ++y)
        clip.ForSpan(*s, y, a, b, [&](ULONG* row, LONG yy, LONG l, LONG r) { PaintAreaSpan(row, yy, l, r, p); });
}

// Paints a list of line pixels (PS coordinates, each once) with the line attributes.
void PaintLinePixels(Ps& ps, const std::vector<POINTL>& pixels)
{
    Surface* s = SurfaceOf(ps);
    if (!s)
        return;
    Clip clip(ps, *s);
    const ULONG c = Resolve(ps.a, ps.a.line.lColor, false);
    const LONG mix = ps.a.line.usMixMode;
    for (const auto& p : pixels)
    {
        const long long lx = static_cast<long long>(p.x) + ps.orgX, ly = static_cast<long long>(p.y) + ps.orgY;
        // Tested in 64 bits before the cast, so a far-off point cannot wrap round onto the
        // surface.
        if (lx < 0 || ly < 0 || lx >= s->cx || ly >= s->cy)
            continue;
        const LONG x = static_cast<LONG>(lx), y = static_cast<LONG>(ly);
        if (clip.Visible(x, y))
            s->Row(y)[x] = ApplyMix(mix, c, s->Row(y)[x]);
    }
}

// A PS edge moved by the PS origin onto the surface and cut to [0, limit].
LONG OnSurface(LONG v, LONG origin, LONG limit)
{
    // For example, an edge at 30 with origin 10 gives 40, and one at -20 with origin 5 is cut to
    // 0. The limit itself is allowed, since the callers use the result as an exclusive end.
    return static_cast<LONG>(std::clamp<long long>(static_cast<long long>(v) + origin, 0, limit));
}

// A limit box around the surface for scan conversion, in PS coordinates.
void Limits(Ps& ps, LONG& x0, LONG& y0, LONG& x1, LONG& y1)
{
    Surface* s = SurfaceOf(ps);
    // Without a surface a box of one pixel stands in, so the calls still have sound limits to work
    // with.
    const LONG cx = s ? s->cx : 1, cy = s ? s->cy : 1;
    // Two pixels of margin on every side keep shapes that just touch the edge from being cut short
    // before they are clipped.
    x0 = -ps.orgX - 2;
    y0 = -ps.orgY - 2;
    x1 = cx - ps.orgX + 2;
    y1 = cy - ps.orgY + 2;
}

// Collects the pixels of connected lines, each pixel once, with the line type applied.
class LineTracer
{
public:
    // Collects first and paints later: call To for the connected pieces in order, then Paint once.
    // The phase of the line type lives in the PS, so it goes on from one tracer to the next unless
    // the caller resets it.
    explicit LineTracer(Ps& ps) : m_ps(ps), m_runs(LineTypeRuns(ps.a.line.usType)) {}

    void To(POINTL from, POINTL to, bool skipFirst)
    {
        // Nothing is collected and the phase stays where it was.
        if (m_ps.a.line.usType == LINETYPE_INVISIBLE)
            return;
        // Far-away coordinates: trace only the part near the surface.
        LONG lx0, ly0, lx1, ly1;
        Limits(m_ps, lx0, ly0, lx1, ly1);
        if (!ClipSegment(from, to, lx0 - 4, ly0 - 4, lx1 + 4, ly1 + 4, skipFirst))
            return;
        bool first = true;
        TraceLine(from.x, from.y, to.x, to.y, [&](LONG x, LONG y) {
            // The joint with the previous piece was plotted there already. It is left out of the
            // phase too, or a dash would be one pixel short at each corner.
            const bool skip = first && skipFirst;
            first = false;
            if (skip)
                return;
            const bool on = On();
            // Pixels in the gaps move the phase on as well, so this comes before the test whether
            // the pixel shows.
            ++m_ps.phase;
            if (!on)
                return;
            // x fills the upper 32 bits and y the lower. The cast through ULONG stops a negative y
            // from spreading its sign into the half that holds x.
            const unsigned long long key = (static_cast<unsigned long long>(static_cast<ULONG>(x)) << 32) | static_cast<ULONG>(y);
            // Where a figure crosses itself the pixel is kept once. Twice under an exclusive-or
            // mix would restore the old colour.
            if (m_seen.insert(key).second)
                m_pixels.push_back({x, y});
        });
    }

    void Paint() { PaintLinePixels(m_ps, m_pixels); }

private:
    // The run lengths alternate between drawn and gap, beginning with drawn. With runs of 3 and 2,
    // phase 7 is position 2 and drawn, while phase 8 is position 3 and falls in the gap.
    bool On() const
    {
        if (m_runs.empty())
            return true;
        ULONG total = 0;
        for (BYTE r : m_runs)
            total += r;
        ULONG pos = m_ps.phase % total;
        for (std::size_t i = 0; i < m_runs.size(); ++i)
        {
            if (pos < m_runs[i])
                return i % 2 == 0;
            pos -= m_runs[i];
        }
        return false;
    }

public:
    // Cuts a segment to a box and moves its ends in place; false means that nothing of it lies
    // inside. It is static and public because GpiPolygons uses it without a tracer.
    static bool ClipSegment(POINTL& a, POINTL& b, LONG x0, LONG y0, LONG x1, LONG y1, bool& skipFirst)
    {
        auto inside = [&](POINTL p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
        if (inside(a) && inside(b))
            return true;
        // Liang-Barsky on the limit box; the cut ends are drawn.
        double t0 = 0, t1 = 1;
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        // Narrows the range t0..t1 of the segment by one side of the box. A negative p means the
        // segment enters across that side, a positive p that it leaves.
        auto clipT = [&](double p, double q) {
            // Parallel to this side: it is either wholly on the inner side or wholly outside,
            // whatever t is.
            if (p == 0)
                return q >= 0;
            const double r = q / p;
            if (p < 0)
            {
                if (r > t1)
                    return false;
                t0 = std::max(t0, r);
            }
            else
            {
                if (r < t0)
                    return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!clipT(-dx, a.x - static_cast<double>(x0)) || !clipT(dx, static_cast<double>(x1) - a.x) ||
            !clipT(-dy, a.y - static_cast<double>(y0)) || !clipT(dy, static_cast<double>(y1) - a.y))
            return false;
        // From (-10, 0) to (30, 0) with the left side at 0, t0 is 10 / 40 = 0.25, so the new start
        // is -10 + 0.25 * 40 = 0.
        const POINTL na{static_cast<LONG>(std::lround(a.x + t0 * dx)), static_cast<LONG>(std::lround(a.y + t0 * dy))};
        const POINTL nb{static_cast<LONG>(std::lround(a.x + t1 * dx)), static_cast<LONG>(std::lround(a.y + t1 * dy))};
        // The new start is a point no earlier piece has plotted, so it must not be left out as a
        // joint.
        if (t0 > 0)
            skipFirst = false;
        a = na;
        b = nb;
        return true;
    }

private:
    Ps& m_ps;
    const std::vector<BYTE>& m_runs;
    std::vector<POINTL> m_pixels;
    std::unordered_set<unsigned long long> m_seen;
};

PointD D(POINTL p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

void PathPoint(Ps& ps, POINTL p, bool newFigure)
{
    // A figure begins either at a move or, when lines come first, at the current position. In the
    // second case two points are added, the position and p itself.
    if (newFigure || ps.path.empty())
    {
        ps.path.push_back({});
        ps.path.back().points.push_back(D(newFigure ? p : ps.cp));
        if (newFigure)
            return;
    }
    ps.path.back().points.push_back(D(p));
}

// Lines from the current position through device points.
void DrawLines(Ps& ps, const std::vector<POINTL>& pts)
{
    // Inside a path bracket nothing is painted. The points are recorded and the current position
    // moves along with them.
    if (ps.pathOpen)
    {
        for (const auto& p : pts)
            PathPoint(ps, p, false);
        if (!pts.empty())
            ps.cp = pts.back();
        return;
    }
    LineTracer tracer(ps);
    POINTL from = ps.cp;
    // A line that goes on from a painted one does not touch the shared pixel again, even when the
    // two come from separate calls.
    bool skip = ps.cpDrawn;
    for (const auto& p : pts)
    {
        tracer.To(from, p, skip);
        from = p;
        skip = true;
    }
    // Painted together at the end, so that a pixel met by several of the pieces is mixed once.
    tracer.Paint();
    if (!pts.empty())
    {
        ps.cp = pts.back();
        ps.cpDrawn = true;
    }
}

// The pixels of an inclusive box with elliptic corners of semi-axes rx, ry (0: square corners).
SpanRegion RoundBox(LONG x0, LONG y0, LONG x1, LONG y1, double rx, double ry, LONG limY0, LONG limY1)
{
    SpanRegion r;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Radii beyond half the box would make opposite corners overlap; at the limit the box becomes
    // an ellipse.
    rx = std::min(rx, (static_cast<double>(x1) - x0 + 1) / 2.0);
    ry = std::min(ry, (static_cast<double>(y1) - y0 + 1) / 2.0);
    const bool round = rx > 0 && ry > 0;
    // Pixels are unit squares around their centres, so the outline runs half a pixel outside the
    // outermost centres.
    const double left = x0 - 0.5, right = x1 + 0.5, bottom = y0 - 0.5, top = y1 + 0.5;
    // Only rows within the limits are formed, so a very tall box costs no more than the surface is
    // high.
    for (LONG y = std::max(y0, limY0); y <= std::min(y1, limY1); ++y)
    {
        double l = left, rr = right;
        if (round)
        {
            double dy = 0;
            // dy tells how far the row reaches into the curved zone at the bottom or top. Between
            // the two zones it stays 0 and the row has full width.
            if (y < bottom + ry)
                dy = bottom + ry - y;
            else if (y > top - ry)
                dy = y - (top - ry);
            if (dy > 0)
            {
                // From the ellipse equation: with radii of 5 and dy 3, q is 1 - 0.36 = 0.64 and
                // the half width is 4, so the row starts one pixel further in than the straight
                // side.
                const double q = 1.0 - (dy / ry) * (dy / ry);
                if (q < 0)
                    continue;
                const double half = rx * std::sqrt(q);
                l = left + rx - half;
                rr = right - rx + half;
            }
        }
        // Far-out boxes are cut to a range no surface reaches.
        const double a = std::max(std::ceil(l - 1e-9), std::max<double>(x0, -1073741824.0));
        // The tiny tolerance keeps a pixel whose centre lies exactly on the curve, where floating
        // point may fall just short. The comparison with x1 keeps the row inside the box.
        const double b = std::min(std::floor(rr + 1e-9), std::min<double>(x1, 1073741823.0));
        if (a <= b)
            r.Add(y, static_cast<LONG>(a), static_cast<LONG>(b) + 1);
    }
    return r;
}

// The boundary pixels of a coverage (those with a 4-neighbour outside) that land on the PS's
// surface: a shape far larger than the surface is walked only where it can be seen.
std::vector<POINTL> Boundary(Ps& ps, const SpanRegion& cover)
{
    std::vector<POINTL> out;
    const Surface* s = SurfaceOf(ps);
    LONG x0, y0, x1, y1;
    if (!s || !cover.Bounds(x0, y0, x1, y1))
        return out;
    // Cuts the range lo..hi of the shape to the part that lies on the surface, given in PS
    // coordinates. With origin 10 and size 160, the surface spans -10 to 150.
    const auto window = [](long long from, long long org, LONG size, LONG lo, LONG hi, LONG& a, LONG& b) {
        a = static_cast<LONG>(std::max<long long>(lo, from - org));
        b = static_cast<LONG>(std::min<long long>(hi, from - org + size));
    };
    LONG ya, yb;
    window(0, ps.orgY, s->cy, y0, y1, ya, yb);
    for (LONG y = ya; y < yb; ++y)
        for (const auto& sp : *cover.RowSpans(y))
        {
            LONG xa, xb;
            window(0, ps.orgX, s->cx, sp.x0, sp.x1, xa, xb);
            // The ends of a span have an outside neighbour to the left or right. Inner pixels are
            // on the boundary when the one above or below is not covered.
            for (LONG x = xa; x < xb; ++x)
                if (x == sp.x0 || x == sp.x1 - 1 || !cover.Contains(x, y - 1) || !cover.Contains(x, y + 1))
                    out.push_back({x, y});
        }
    return out;
}

SubPath EllipsePath(double cx, double cy, double a, double b, double startDeg, double sweepDeg, int minPoints)
{
    SubPath p;
    const double sweep = sweepDeg * std::numbers::pi / 180.0;
    const double start = startDeg * std::numbers::pi / 180.0;
    // About one step for every two pixels along the larger axis: a full circle of radius 10 gives
    // ceil(31.4) + 1 = 33 steps. The extra one keeps n above zero for a sweep of nothing, so the
    // division below holds.
    const int n = std::max(minPoints, static_cast<int>(std::ceil(std::fabs(sweep) * std::max(a, b) / 2.0)) + 1);
    // Both ends are included, so n steps make n + 1 points; for a full turn the last repeats the
    // first.
    for (int i = 0; i <= n; ++i)
    {
        const double t = start + sweep * i / n;
        p.points.push_back({cx + a * std::cos(t), cy + b * std::sin(t)});
    }
    return p;
}

POINTL Rounded(PointD p)
{
    return {static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
}

// A blit source: a surface of RGB pixels, or a bitmap (indexed ones give their indexes).
struct Source
{
    // Holds indexes, not colours, when `bitmap` is an indexed one. Blit tells the two apart by
    // looking at `bitmap`.
    const Surface* surface = nullptr;
    Bitmap* bitmap = nullptr;
    bool foreBack = false; // 1-bit pixels take the image colours whatever the table (WinDrawBitmap)
};

Source SourceOfBitmap(Bitmap* b)
{
    Source src;
    src.bitmap = b;
    // IndexOf folds in colours still waiting in the copy, so a blit reads what was drawn before in
    // the same call.
    src.surface = Indexed(*b) ? &IndexOf(*b) : &b->surface;
    return src;
}

// The surface may come out null here; Blit checks that before it reads a source.
Source SourceOfPs(Ps& ps)
{
    if (Bitmap* b = SelectedBitmap(ps))
        return SourceOfBitmap(b);
    Source src;
    src.surface = SurfaceOf(ps);
    return src;
}

bool UsesPattern(ULONG rop)
{
    // A raster operation is a truth table of eight bits, the high half for pattern 1 and the low
    // half for pattern 0. Equal halves mean that the pattern has no effect: 0xCC does not use it,
    // 0xF0 does.
    return ((rop >> 4) & 0x0F) != (rop & 0x0F);
}

bool UsesSource(ULONG rop)
{
    // In the same way this compares the entries for source 1 with those for source 0: 0xCC gives
    // 0x33 against 0x00 and uses the source, 0x55 gives 0x11 on both sides and does not.
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}

// The tables must match too, otherwise equal indexes would show different colours.
bool SameFormat(const Bitmap& a, const Bitmap& b)
{
    return a.bitCount == b.bitCount && a.table == b.table;
}

// The source pixel under the centre of target pixel v when tgtLen target pixels show srcLen
// source pixels: floor((2v + 1) * srcLen / (2 * tgtLen)), exact for any 32-bit corners.
long long SourceAt(long long v, long long srcLen, long long tgtLen)
{
    // Below 2^31 the factors stay under 2^32 and 2^31, so their product fits in 64 bits and the
    // wide division is spared. Showing 4 pixels in 2 picks columns 1 and 3; showing 2 in 4 picks
    // 0, 0, 1, 1.
    constexpr long long LIMIT = 1LL << 31;
    if (v < LIMIT && srcLen < LIMIT)
        return (2 * v + 1) * srcLen / (2 * tgtLen);
    return static_cast<long long>(static_cast<__int128>(2 * v + 1) * srcLen / (2 * static_cast<__int128>(tgtLen)));
}

// The blit core: target pixels tx0..tx1, ty0..ty1 (inclusive, surface coordinates) from the
// source rectangle [sx0, sx1) x [sy0, sy1), mirrored where asked. Corners may lie anywhere in the
// 32-bit plane, so extents and offsets are 64-bit, and only the part the surface shows is visited.
// On an indexed target the raster operation works on indexes: a source of the same format gives
// its own, colours their nearest. A 1-bit source shows its table; one without a table (or with
// `foreBack`) takes the image foreground colour for 0 and the background colour for 1.
// `halftone` keeps every other pixel.
void Blit(Ps& t, long long tx0, long long ty0, long long tx1, long long ty1, bool mx, bool my, const Source& src,
          long long sx0, long long sy0, long long sx1, long long sy1, ULONG rop, bool halftone = false)
{
    Bitmap* tb = SelectedBitmap(t);
    const bool tIndexed = tb && Indexed(*tb);
    // On an indexed target the index surface is used directly, after earlier colour drawing has
    // been folded in, since its values are about to be read and replaced.
    Surface* s = tIndexed ? &IndexOf(*tb) : SurfaceOf(t);
    if (!s)
        return;
    Clip clip(t, *s);
    const long long tw = tx1 - tx0 + 1, th = ty1 - ty0 + 1;
    const long long sw = sx1 - sx0, sh = sy1 - sy0;
    const bool needS = UsesSource(rop);
    // An empty target is nothing to do, and so is an empty or absent source, but only if the
    // operation reads one. Later divisions rely on the positive extents.
    if (tw <= 0 || th <= 0 || (needS && (!src.surface || sw <= 0 || sh <= 0)))
        return;
    LONG cx0, cy0, cx1, cy1;
    clip.Box(cx0, cy0, cx1, cy1);
    // Cut to the clip box while still in 64 bits; after that the values fit a LONG.
    const LONG xa = static_cast<LONG>(std::max<long long>(tx0, cx0));
    const LONG xb = static_cast<LONG>(std::min<long long>(tx1 + 1, cx1));
    const LONG ya = static_cast<LONG>(std::max<long long>(ty0, cy0));
    const LONG yb = static_cast<LONG>(std::min<long long>(ty1 + 1, cy1));
    if (xa >= xb || ya >= yb)
        return;
    const AreaPaint pat = AreaOf(t);
    const bool needP = UsesPattern(rop);
    const ULONG imgFg = Resolve(t.a, t.a.image.lColor, false);
    const ULONG imgBg = Resolve(t.a, t.a.image.lBackColor, true);
    const Bitmap* sb = needS ? src.bitmap : nullptr;
    const bool sIndexed = sb && Indexed(*sb);
    // Indexes pass straight through when both sides mean the same colours by them. Otherwise they
    // go through the source's table and back to the nearest target entry.
    const bool rawIndex = tIndexed && sIndexed && !src.foreBack && SameFormat(*sb, *tb);
    const bool sForeBack = sIndexed && sb->bitCount == 1 && (src.foreBack || !sb->hasTable);
    // Operations that invert set bits above the pixel's own width. For 4 bits the mask is 15,
    // which keeps the result a valid table index.
    const ULONG indexMask = tIndexed ? (1u << tb->bitCount) - 1 : RGB_MASK;
    // A copy of the source when it is the target surface, so that overlaps read the old pixels.
    Surface copy;
    const Surface* from = src.surface;
    if (needS && from == s)
    {
        copy = *s;
        from = &copy;
    }
    ULONG lastRgb = 0xFFFFFFFF, lastIndex = 0;
    // Turns a colour into what the target stores. The last answer is kept, because finding the
    // nearest entry walks the table.
    const auto toTarget = [&](ULONG rgb) -> ULONG {
        if (!tIndexed)
            return rgb;
        if (rgb != lastRgb)
        {
            lastRgb = rgb;
            lastIndex = NearestIndex(*tb, rgb);
        }
        return lastIndex;
    };
    const auto sourceValue = [&](ULONG v) -> ULONG {
        if (rawIndex)
            return v;
        if (sIndexed)
            v = sForeBack ? (v == 0 ? imgFg : imgBg) : sb->table[v];
        return toTarget(v);
    };
    // A straight copy: same size, no mirroring or halftone, and both sides store pixels alike, so
    // whole runs can be moved in one step.
    const bool plainCopy =
        rop == ROP_SRCCOPY && !mx && !my && tw == sw && th == sh && !halftone && (rawIndex || (!tIndexed && !sIndexed));
    // The source column of each visible target column (-1: outside the source).
    std::vector<LONG> columns;
    if (needS && !plainCopy)
    {
        // The horizontal mapping is the same for every row, so it is worked out once and the
        // divisions stay out of the inner loop.
        columns.resize(static_cast<std::size_t>(xb - xa));
        for (LONG x = xa; x < xb; ++x)
        {
            // A mirrored blit counts from the right edge: the target's last column then shows the
            // source's first.
            const long long sxx = sx0 + SourceAt(mx ? tx1 - x : x - tx0, sw, tw);
            columns[static_cast<std::size_t>(x - xa)] = sxx >= 0 && sxx < from->cx ? static_cast<LONG>(sxx) : -1;
        }
    }
    for (LONG y = ya; y < yb; ++y)
    {
        LONG syy = 0;
        if (needS)
        {
            const long long at = sy0 + SourceAt(my ? ty1 - y : y - ty0, sh, th);
            // A row outside the source leaves the target as it was, just as columns marked -1 do.
            if (at < 0 || at >= from->cy)
                continue;
            syy = static_cast<LONG>(at);
        }
        clip.ForSpan(*s, y, xa, xb, [&](ULONG* row, LONG yy, LONG a, LONG b) {
            if (plainCopy)
            {
                // sa is the source column under target column a and may be negative. With sa = -3,
                // lo is 0 and writing begins three pixels further right, leaving the first three
                // untouched.
                const long long sa = sx0 + (a - tx0), sb2 = sa + (b - a);
                const long long lo = std::max<long long>(0, sa), hi = std::min<long long>(from->cx, sb2);
                if (lo < hi)
                    std::memcpy(row + (a + (lo - sa)), from->Row(syy) + lo, static_cast<std::size_t>(hi - lo) * sizeof(ULONG));
                return;
            }
            for (LONG x = a; x < b; ++x)
            {
                // Keeps the pixels where x + y is even, a checkerboard fixed to the surface and
                // not to the blit.
                if (halftone && ((x + yy) & 1))
                    continue;
                ULONG sv = 0;
                if (needS)
                {
                    const LONG sxx = columns[static_cast<std::size_t>(x - xa)];
                    if (sxx < 0)
                        continue;
                    sv = sourceValue(from->Row(syy)[sxx]);
                }
                ULONG pv = 0;
                if (needP)
                {
                    if (pat.tile || !pat.bits)
                    {
                        ULONG tmp = tIndexed ? tb->table[row[x]] : row[x];
                        AreaPaint solid = pat;
                        // The area's own mix plays no part: the pattern goes plain into the raster
                        // operation, which does the combining.
                        solid.mix = FM_OVERPAINT;
                        solid.backMix = BM_OVERPAINT;
                        PaintAreaSpan(&tmp - x, yy, x, x + 1, solid);
                        pv = tmp;
                    }
                    else
                        pv = (pat.bits[7 - Mod(yy - pat.refY, 8)] & (1u << Mod(x - pat.refX, 8))) ? pat.fg : pat.bg;
                    // Pattern colours go through the target's table too, so that pattern, source
                    // and target are combined as the same kind of value.
                    pv = toTarget(pv);
                }
                row[x] = ApplyRop3(rop, pv, sv, row[x]) & indexMask;
            }
        });
    }
    // The indexes were changed directly, so the colour copy has to be rebuilt before it is next
    // used.
    if (tIndexed)
        tb->rgbValid = false;
}

// The inclusive device rectangle of two world corners, with the mirroring they imply.
void TargetRect(const Ps& ps, POINTL a, POINTL b, long long& x0, long long& y0, long long& x1, long long& y1,
                bool& mx, bool& my)
{
    const POINTL da = ToDevice(ps, a), db = ToDevice(ps, b);
    // Corners given in reverse, or reversed by the model transform, ask for a mirrored picture;
    // the rectangle itself comes out in order.
    mx = da.x > db.x;
    my = da.y > db.y;
    x0 = static_cast<long long>(std::min(da.x, db.x)) + ps.orgX;
    x1 = static_cast<long long>(std::max(da.x, db.x)) + ps.orgX;
    y0 = static_cast<long long>(std::min(da.y, db.y)) + ps.orgY;
    y1 = static_cast<long long>(std::max(da.y, db.y)) + ps.orgY;
}

// Makes a PS with default attributes on the given context, 0 for none. It does not set the
// context's own back reference; GpiCreatePS does that where the two are tied one to one.
HPS NewPs(HDC hdc)
{
    auto ps = std::make_unique<Ps>();
    ps->hdc = hdc;
    DefaultAttrs(ps->a);
    const HPS h = NewHandle(TAG_PS);
    G().pss[h] = std::move(ps);
    return h;
}

void DestroyPsLocked(HPS hps)
{
    // The metafile side is told first and for any handle, before the lookup here decides whether
    // there is anything to remove.
    meta::PsDestroyed(hps);
    Ps* ps = FindPs(hps);
    if (!ps)
        return;
    // The back references are cleared before the PS goes. Left behind, they would keep the bitmap
    // and the region from being deleted and the context from being closed.
    if (Bitmap* b = Find(G().bitmaps, ps->bitmap))
        b->selectedIn = 0;
    if (Region* r = Find(G().regions, ps->clipRgn))
        r->selectedIn = 0;
    // The shared screen context does not name this PS, so it is left alone.
    if (Dc* dc = Find(G().dcs, ps->hdc); dc && dc->ps == hps)
        dc->ps = 0;
    G().pss.erase(hps);
}

std::string Str(PCSZ s)
{
    return s ? std::string(s) : std::string();
}

// Copies the fields named in the mask from v to l. It works in both directions: GpiSetAttrs copies
// into the PS and GpiQueryAttrs out of it, leaving unnamed fields as they are.
void ApplyLine(LINEBUNDLE& l, ULONG mask, const LINEBUNDLE& v)
{
    if (mask & LBB_COLOR) l.lColor = v.lColor;
    if (mask & LBB_BACK_COLOR) l.lBackColor = v.lBackColor;
    if (mask & LBB_MIX_MODE) l.usMixMode = v.usMixMode;
    if (mask & LBB_BACK_MIX_MODE) l.usBackMixMode = v.usBackMixMode;
    if (mask & LBB_WIDTH) l.fxWidth = v.fxWidth;
    if (mask & LBB_GEOM_WIDTH) l.lGeomWidth = v.lGeomWidth;
    if (mask & LBB_TYPE) l.usType = v.usType;
    if (mask & LBB_END) l.usEnd = v.usEnd;
    if (mask & LBB_JOIN) l.usJoin = v.usJoin;
}

void ApplyArea(AREABUNDLE& a, ULONG mask, const AREABUNDLE& v)
{
    if (mask & ABB_COLOR) a.lColor = v.lColor;
    if (mask & ABB_BACK_COLOR) a.lBackColor = v.lBackColor;
    if (mask & ABB_MIX_MODE) a.usMixMode = v.usMixMode;
    if (mask & ABB_BACK_MIX_MODE) a.usBackMixMode = v.usBackMixMode;
    if (mask & ABB_SET) a.usSet = v.usSet;
    if (mask & ABB_SYMBOL) a.usSymbol = v.usSymbol;
    // The point is copied as given, in the same coordinates GpiSetPatternRefPoint stores.
    if (mask & ABB_REF_POINT) a.ptlRefPoint = v.ptlRefPoint;
}

// The four lowest mask bits stand for the same four fields in the character and image bundles, so
// one template serves both.
template <class B>
void ApplyCommon(B& b, ULONG mask, const B& v)
{
    if (mask & 1) b.lColor = v.lColor;
    if (mask & 2) b.lBackColor = v.lBackColor;
    if (mask & 4) b.usMixMode = v.usMixMode;
    if (mask & 8) b.usBackMixMode = v.usBackMixMode;
}

// The character bundle: the common fields, the font (lcid), the box (one with GpiSetCharBox)
// and the angle.
void ApplyChar(Attrs& a, ULONG mask, const CHARBUNDLE& v)
{
    ApplyCommon(a.chr, mask, v);
    if (mask & CBB_SET)
        a.chr.usSet = v.usSet;
    // Both copies of the box change together, since CurrentFont reads charBox.
    if (mask & CBB_BOX)
        a.chr.sizfxCell = a.charBox = v.sizfxCell;
    if (mask & CBB_ANGLE)
        a.chr.ptlAngle = v.ptlAngle;
}

// The whole figure of a path as polygons in PS coordinates, closed.
std::vector<SubPath> ClosedPath(const Ps& ps)
{
    // Works on a copy, so the path keeps the mark of which figures were closed by the caller.
    std::vector<SubPath> out = ps.path;
    for (auto& p : out)
        p.closed = true;
    return out;
}

// PM system colours, indexes SYSCLR_SHADOWHILITEBGND (-50) .. SYSCLR_HELPHILITE (-10).
constexpr LONG DEFAULT_SYSCOLORS[SYSCLR_CSYSCOLORS] = {
    0x808080, // -50 shadow highlight background
    0xFFFFFF, // -49 shadow highlight foreground
    0x808080, // -48 shadow text
    0xFFFFCC, // -47 entry field
    0x808080, // -46 disabled menu text
    0xFFFFFF, // -45 menu highlight
    0x808080, // -44 menu highlight background
    0xFFFFFF, // -43 page background
    0xCCCCCC, // -42 field background
    0xFFFFFF, // -41 button light
    0xCCCCCC, // -40 button middle
    0x808080, // -39 button dark
    0x000000, // -38 default button
    0x808080, // -37 title bottom
    0x808080, // -36 shadow
    0xFFFFFF, // -35 icon text
    0xCCCCCC, // -34 dialog background
    0xFFFFFF, // -33 highlight foreground
    0x808080, // -32 highlight background
    0xCCCCCC, // -31 inactive title text background
    0x000080, // -30 active title text background
    0x808080, // -29 inactive title text
    0xFFFFFF, // -28 active title text
    0x000000, // -27 output text
    0x000080, // -26 static text
    0xCCCCCC, // -25 scroll bar
    0x008080, // -24 desktop background
    0x000080, // -23 active title
    0xCCCCCC, // -22 inactive title
    0xCCCCCC, // -21 menu
    0xFFFFFF, // -20 window
    0x000000, // -19 window frame
    0x000000, // -18 menu text
    0x000000, // -17 window text
    0xFFFFFF, // -16 title text
    0xCCCCCC, // -15 active border
    0xCCCCCC, // -14 inactive border
    0xFFFFCC, // -13 application workspace
    0xFFFFFF, // -12 help background
    0x000080, // -11 help text
    0x008080, // -10 help highlight
};

LONG g_sysColors[SYSCLR_CSYSCOLORS];
// The colours are filled in at first use. Reset clears this flag, which brings the defaults back
// the next time they are asked for.
bool g_sysColorsSet = false;

// The installed fonts as GpiQueryFonts lists them.
const std::vector<FONTMETRICS>& InstalledFonts()
{
    // Built on the first call and kept for the life of the process. Entries for which the catalog
    // gives no metrics are left out, so positions here need not match catalog entries.
    static const std::vector<FONTMETRICS> fonts = [] {
        std::vector<FONTMETRICS> out;
        auto& catalog = os2::fonts::FontCatalog::Instance();
        for (std::size_t i = 0; i < catalog.Entries().size(); ++i)
        {
            FONTMETRICS m{};
            if (catalog.ListedMetrics(i, m))
                out.push_back(m);
        }
        return out;
    }();
    return fonts;
}

// Callers index the result with the colour number minus SYSCLR_SHADOWHILITEBGND and must check the
// range first.
LONG* SysColors()
{
    if (!g_sysColorsSet)
    {
        std::copy(std::begin(DEFAULT_SYSCOLORS), std::end(DEFAULT_SYSCOLORS), g_sysColors);
        g_sysColorsSet = true;
    }
    return g_sysColors;
}
} // namespace

bool QueryDevOpenRecord(HDC hdc, DevOpenRecord& record)
{
    GpiGuard lock;
    Dc* dc = Find(G().dcs, hdc);
    // Memory and screen contexts have no opening data worth reporting, so they are refused along
    // with unknown handles.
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
    // A copy in RGB also for indexed bitmaps, because SurfaceOf supplies the colour copy.
    pixels = s->pixels;
    return true;
}

void ReadScreen(LONG& cx, LONG& cy, std::vector<ULONG>& pixels)
{
    GpiGuard lock;
    cx = G().screen.cx;
    cy = G().screen.cy;
    pixels = G().screen.pixels;
}

ULONG ScreenPixel(LONG x, LONG y)
{
    GpiGuard lock;
    const Surface& s = G().screen;
    // The answer outside the screen has its top byte set, which no 24-bit colour has, so callers
    // can tell it from a pixel.
    if (x < 0 || y < 0 || x >= s.cx || y >= s.cy)
        return 0xFFFFFFFF;
    return s.Row(y)[x];
}

void FillScreen(ULONG rgb)
{
    GpiGuard lock;
    std::fill(G().screen.pixels.begin(), G().screen.pixels.end(), rgb & RGB_MASK);
    // This writes without a Clip, so the version has to be raised by hand.
    g_screenVersion.fetch_add(1, std::memory_order_relaxed);
}

// Moves screen content by (dx, dy). The rectangles say where it arrives, and the source is found
// by going back the same way.
void MoveScreenPixels(const std::vector<RECTL>& destinations, LONG dx, LONG dy)
{
    std::lock_guard<std::recursive_mutex> lock(G().mutex);
    Surface& s = G().screen;
    // All blocks are read before any is written, as one rectangle's target may be another's
    // source.
    std::vector<std::vector<ULONG>> blocks;
    std::vector<RECTL> rects;
    const RECTL screen{0, 0, s.cx, s.cy};
    // A target is used where it and its source are both on the screen. With dx = 10, columns 0 to
    // 9 would come from left of the screen and drop out.
    for (const RECTL& d : destinations)
    {
        // Both ends on the screen.
        const RECTL r = os2::pm::Intersect(os2::pm::Intersect(d, screen), os2::pm::Offset(screen, dx, dy));
        if (os2::pm::IsEmpty(r))
            continue;
        std::vector<ULONG> block;
        block.reserve(static_cast<std::size_t>(r.xRight - r.xLeft) * static_cast<std::size_t>(r.yTop - r.yBottom));
        for (LONG y = r.yBottom; y < r.yTop; ++y)
        {
            // r is the target, so the source lies at minus the offset.
            const ULONG* src = s.Row(y - dy) + (r.xLeft - dx);
            block.insert(block.end(), src, src + (r.xRight - r.xLeft));
        }
        blocks.push_back(std::move(block));
        rects.push_back(r);
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        const RECTL& r = rects[i];
        const std::size_t width = static_cast<std::size_t>(r.xRight - r.xLeft);
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            std::copy_n(blocks[i].data() + static_cast<std::size_t>(y - r.yBottom) * width, width, s.Row(y) + r.xLeft);
    }
    g_screenVersion.fetch_add(1, std::memory_order_relaxed);
}

void FillScreenRects(const std::vector<RECTL>& rects, LONG colour)
{
    std::lock_guard<std::recursive_mutex> lock(G().mutex);
    Surface& s = G().screen;
    // There is no PS here, so the colour is read with default attributes: system colours and the
    // sixteen default indexes work, a logical table does not exist.
    Attrs defaults;
    DefaultAttrs(defaults);
    const ULONG rgb = Resolve(defaults, colour, false);
    for (const RECTL& d : rects)
    {
        // A part beside the screen intersects to an inverted rectangle: nothing to fill.
        const RECTL r = os2::pm::Intersect(d, RECTL{0, 0, s.cx, s.cy});
        if (os2::pm::IsEmpty(r))
            continue;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            std::fill(s.Row(y) + r.xLeft, s.Row(y) + r.xRight, rgb);
    }
    g_screenVersion.fetch_add(1, std::memory_order_relaxed);
}

// A cheap way to see whether a new copy is worth taking, as it does not wait for drawing in
// progress.
ULONG ScreenVersion()
{
    return g_screenVersion.load(std::memory_order_relaxed);
}

ULONG CopyScreen(std::vector<ULONG>& pixels, LONG& cx, LONG& cy)
{
    std::lock_guard<std::recursive_mutex> lock(G().mutex);
    // Read under the same lock as the pixels. Drawing raises the version and paints while holding
    // that lock, so number and picture belong together.
    const ULONG version = g_screenVersion.load(std::memory_order_relaxed);
    cx = G().screen.cx;
    cy = G().screen.cy;
    pixels = G().screen.pixels;
    return version;
}

ULONG BitmapPixel(HBITMAP hbm, LONG x, LONG y)
{
    GpiGuard lock;
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!b)
        return 0xFFFFFFFF;
    // Going through IndexOf makes colour drawing still waiting in the copy visible to this query.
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
        // An indexed bitmap can hold its table's colours alone, so reading the pixel back may give
        // the nearest one and not the colour passed in.
        s.Row(y)[x] = NearestIndex(*b, rgb);
        // No drawing is lost by this, because IndexOf has folded the copy in just before.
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
    // -1 means no such bitmap, no index to report because it holds RGB, or a point outside.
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
    // From the first added font on, GpiQueryFonts stops listing the installed ones until
    // ClearPublicFonts or Reset.
    G().fonts.push_back(metrics);
}

void ClearPublicFonts()
{
    GpiGuard lock;
    G().fonts.clear();
}

// Puts the module back to its starting state. The handle counter is deliberately not part of it
// here: it runs on, so handles from before do not match objects made afterwards.
void Reset()
{
    GpiGuard lock;
    State& g = G();
    g.pss.clear();
    g.dcs.clear();
    g.bitmaps.clear();
    // Emptied with the bitmaps, so that the guard leaving this function has nothing to fold.
    g.drawn.clear();
    g.regions.clear();
    // ScreenDc makes a new shared context when the next one is needed.
    g.screenDc = 0;
    g.fonts.clear();
    std::fill(g.screen.pixels.begin(), g.screen.pixels.end(), 0);
    g_screenVersion.fetch_add(1, std::memory_order_relaxed);
    g_sysColorsSet = false;
}
} // namespace os2::gpi

using namespace os2::gpi;

#define GPI_LOCK GpiGuard gpiLock
// Opens a call on a PS: takes the lock for the rest of the function, expects a parameter called
// hps, defines ps, and returns `ret` for an unknown handle. It expands to several statements, so
// it cannot follow an unbraced if.
#define GPI_PS(ret)                                                                                                    \
    GPI_LOCK;                                                                                                          \
    Ps* ps = FindPs(hps);                                                                                              \
    if (!ps)                                                                                                           \
        return ret;

HDC DevOpenDC(HAB, LONG lType, PCSZ pszToken, LONG lCount, const DEVOPENSTRUC* pdopData, HDC)
{
    GPI_LOCK;
    // Metafile contexts are kept elsewhere and are split off before the checks for the types
    // handled here.
    if (lType == OD_METAFILE && pszToken && std::strcmp(pszToken, "*") == 0)
        return meta::OpenMetaDc(lCount, pdopData);
    if (lType != OD_MEMORY && lType != OD_INFO && lType != OD_QUEUED && lType != OD_DIRECT)
        return DEV_ERROR;
    if (!pszToken || std::strcmp(pszToken, "*") != 0 || lCount < 0 || lCount > 9 || (lCount > 0 && !pdopData))
        return DEV_ERROR;
    auto dc = std::make_unique<Dc>();
    dc->type = lType;
    if (lType != OD_MEMORY)
    {
        // A printer context needs its queue (or output file) and driver.
        if (lCount < 2 || !pdopData->pszLogAddress || !pdopData->pszDriverName)
            return DEV_ERROR;
        // lCount tells how many leading fields of the structure the caller filled. Each further
        // one is read only when the count covers it, so a short structure is not read past its
        // end.
        DevOpenRecord& r = dc->record;
        r.type = lType;
        r.count = lCount;
        // Copied into strings, since the caller's memory need not last as long as the context.
        r.logAddress = Str(pdopData->pszLogAddress);
        r.driverName = Str(pdopData->pszDriverName);
        r.hasDriverData = lCount > 2 && pdopData->pdriv != nullptr;
        if (lCount > 3)
            r.dataType = Str(pdopData->pszDataType);
        if (lCount > 4)
        {
            r.hasComment = pdopData->pszComment != nullptr;
            r.comment = Str(pdopData->pszComment);
        }
        if (lCount > 5)
            r.queueProcName = Str(pdopData->pszQueueProcName);
        if (lCount > 6)
            r.queueProcParams = Str(pdopData->pszQueueProcParams);
        // An information context gets no page. SurfaceOf then returns null for it, and drawing has
        // no effect.
        if (lType != OD_INFO)
            dc->page.Resize(PAGE_WIDTH, PAGE_HEIGHT, 0xFFFFFF);
    }
    const HDC h = NewHandle(TAG_DC);
    G().dcs[h] = std::move(dc);
    return h;
}

LONG DevCloseDC(HDC hdc)
{
    GPI_LOCK;
    if (meta::IsMetaOrWindowDc(hdc))
        return meta::CloseMetaOrWindowDc(hdc);
    Dc* dc = Find(G().dcs, hdc);
    // The screen context is not closed here, and a context with a PS has to be released from it
    // first.
    if (!dc || dc->screen || dc->ps)
        return 0;
    G().dcs.erase(hdc);
    return DEV_OK;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray)
{
    GPI_LOCK;
    Dc* dc = Find(G().dcs, hdc);
    if (!dc || lStart < 0 || lCount < 0 || (lCount > 0 && !alArray))
        return FALSE;
    // An information context describes the printer as well, so it answers with the page size and
    // not the screen's.
    const bool printer = dc->type == OD_INFO || dc->type == OD_QUEUED || dc->type == OD_DIRECT;
    for (LONG i = 0; i < lCount; ++i)
    {
        // Capabilities not listed below are answered with 0 and the call still succeeds.
        LONG v = 0;
        switch (lStart + i)
        {
        case CAPS_TECHNOLOGY: v = printer ? CAPS_TECH_RASTER_PRINTER : CAPS_TECH_RASTER_DISPLAY; break;
        case CAPS_WIDTH: v = printer ? PAGE_WIDTH : SCREEN_WIDTH; break;
        case CAPS_HEIGHT: v = printer ? PAGE_HEIGHT : SCREEN_HEIGHT; break;
        case CAPS_VERTICAL_RESOLUTION:
        case CAPS_HORIZONTAL_RESOLUTION: v = PELS_PER_METRE; break;
        case CAPS_CHAR_HEIGHT: v = 16; break;
        case CAPS_CHAR_WIDTH: v = 8; break;
        case CAPS_COLORS:
        // 2 to the power of 24, matching the 24 bits reported below.
        case CAPS_PHYS_COLORS: v = 16777216; break;
        case CAPS_COLOR_PLANES: v = 1; break;
        case CAPS_COLOR_BITCOUNT: v = 24; break;
        case CAPS_COLOR_TABLE_SUPPORT: v = 1; break;
        case CAPS_HORIZONTAL_FONT_RES:
        case CAPS_VERTICAL_FONT_RES: v = FONT_RES; break;
        default: break;
        }
        alArray[i] = v;
    }
    return TRUE;
}

HPS GpiCreatePS(HAB, HDC hdc, const SIZEL* psizlSize, ULONG flOptions)
{
    GPI_LOCK;
    // With GPIA_ASSOC the context must exist and be free, and both sides are linked at once.
    // Otherwise the PS starts without one and can be given one by GpiAssociate.
    if (flOptions & GPIA_ASSOC)
    {
        Dc* dc = Find(G().dcs, hdc);
        if (!dc || dc->ps)
            return GPI_ERROR;
        const HPS h = NewPs(hdc);
        dc->ps = h;
        meta::PsCreated(h, hdc, psizlSize, flOptions);
        return h;
    }
    const HPS h = NewPs(0);
    meta::PsCreated(h, 0, psizlSize, flOptions);
    return h;
}

BOOL GpiDestroyPS(HPS hps)
{
    GPI_PS(FALSE);
    // These come from the window calls, and WinReleasePS is the call that gives them back.
    if (ps->screenPs)
        return FALSE;
    DestroyPsLocked(hps);
    return TRUE;
}

BOOL GpiAssociate(HPS hps, HDC hdc)
{
    GPI_PS(FALSE);
    if (hdc == 0)
    {
        // The context's back reference is cleared only if it names this PS.
        if (Dc* dc = Find(G().dcs, ps->hdc); dc && dc->ps == hps)
            dc->ps = 0;
        ps->hdc = 0;
        return TRUE;
    }
    Dc* dc = Find(G().dcs, hdc);
    // Both sides must be free: moving a PS to another context takes a release with handle 0 first.
    if (!dc || dc->ps || ps->hdc)
        return FALSE;
    dc->ps = hps;
    ps->hdc = hdc;
    return TRUE;
}

HDC GpiQueryDevice(HPS hps)
{
    GPI_PS(0);
    return ps->hdc;
}

LONG GpiSavePS(HPS hps)
{
    GPI_PS(0);
    // Saves the attributes and returns the new depth, which is the id that GpiRestorePS accepts.
    ps->saved.push_back(ps->a);
    return static_cast<LONG>(ps->saved.size());
}

BOOL GpiRestorePS(HPS hps, LONG lPSid)
{
    GPI_PS(FALSE);
    const LONG n = static_cast<LONG>(ps->saved.size());
    // Negative: that many levels back; positive: the level of that id.
    const LONG level = lPSid < 0 ? n + lPSid + 1 : lPSid;
    if (n == 0 || level < 1 || level > n)
        return FALSE;
    // The chosen level and those above it are dropped. With three levels saved, -1 means 3 - 1 + 1
    // = 3, the latest; id 1 restores the oldest and empties the stack.
    ps->a = ps->saved[static_cast<std::size_t>(level - 1)];
    ps->saved.resize(static_cast<std::size_t>(level - 1));
    return TRUE;
}

HPS WinGetScreenPS(HWND hwndDesktop)
{
    GPI_LOCK;
    if (hwndDesktop != HWND_DESKTOP)
        return 0;
    // Made on the shared screen context, whose single PS slot stays unused, so several of these
    // may exist side by side.
    const HPS h = NewPs(ScreenDc());
    FindPs(h)->screenPs = true;
    return h;
}

namespace
{
// Makes a PS for a window. Its origin and visible area are not worked out here; RefreshWindowClip
// does that when the PS is first drawn with or read.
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
    {
        // The window manager's lock covers the lookup and the flags and is released before the PS
        // is made.
        auto& pm = os2::pm::Pm();
        std::lock_guard<std::mutex> lock(pm.mutex);
        const os2::pm::Window* w = os2::pm::FindWindowLocked(hwnd);
        if (!w)
            return 0;
        psf = os2::pm::DefaultClipFlagsLocked(w);
    }
    return NewWindowPs(hwnd, psf);
}

HPS WinGetClipPS(HWND hwnd, HWND hwndClip, ULONG fl)
{
    // hwndClip names the sibling that PSF_CLIPUPWARDS and PSF_CLIPDOWNWARDS clip from: without
    // them it plays no part.
    if (fl & ~(PSF_LOCKWINDOWUPDATE | PSF_CLIPSIBLINGS | PSF_CLIPCHILDREN))
    {
        os2::SetLastWinError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    if (hwnd == HWND_DESKTOP)
        return WinGetScreenPS(hwnd);
    GPI_LOCK;
    if (!WinIsWindow(0, hwnd))
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return 0;
    }
    return NewWindowPs(hwnd, fl);
}

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint)
{
    GPI_LOCK;
    // A PS passed in must exist and belong to this very window; otherwise the update region is not
    // touched.
    if (hps && (!FindPs(hps) || FindPs(hps)->window != hwnd))
        return 0;
    std::vector<RECTL> update;
    ULONG psf = 0;
    // Takes the update region over from the window manager, so the checks that can still refuse
    // the call have to come before it.
    if (!os2::pm::TakeUpdateRegion(hwnd, update, psf))
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return 0;
    }
    const HPS h = hps ? hps : NewWindowPs(hwnd, psf);
    Ps* ps = FindPs(h);
    // Remembers whether WinEndPaint has to destroy the PS or just put it back to normal.
    ps->paintOwned = hps == 0;
    ps->painting = true;
    ps->paint = std::move(update);
    // The windows may not have moved, so the epoch alone would not show that the clipping must now
    // include the update region.
    ps->epoch = 0;
    if (prclPaint)
        *prclPaint = os2::pm::BoundsOf(ps->paint);
    return h;
}

BOOL WinEndPaint(HPS hps)
{
    GPI_PS(FALSE);
    // A PS made by WinBeginPaint ends here; its handle is not valid afterwards.
    if (ps->paintOwned)
    {
        DestroyPsLocked(hps);
        return TRUE;
    }
    ps->painting = false;
    ps->paint.clear();
    // Makes the next drawing compute the visible area again, this time without the update region.
    ps->epoch = 0;
    return TRUE;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor)
{
    GPI_PS(FALSE);
    Surface* s = prcl ? SurfaceOf(*ps) : nullptr;
    if (!s)
        return FALSE;
    // Has to stand before the corners are computed, since it may refresh the PS origin they are
    // moved by.
    Clip clip(*ps, *s);
    const ULONG rgb = Resolve(ps->a, lColor, false);
    // The rectangle is moved by the origin and not by the model transform. Right and top are
    // exclusive, and reversed edges leave the loops nothing to do.
    const LONG x0 = OnSurface(prcl->xLeft, ps->orgX, s->cx);
    const LONG x1 = OnSurface(prcl->xRight, ps->orgX, s->cx);
    const LONG y0 = OnSurface(prcl->yBottom, ps->orgY, s->cy);
    const LONG y1 = OnSurface(prcl->yTop, ps->orgY, s->cy);
    for (LONG y = y0; y < y1; ++y)
        clip.ForSpan(*s, y, x0, x1, [&](ULONG* row, LONG, LONG a, LONG b) { std::fill(row + a, row + b, rgb); });
    return TRUE;
}

BOOL WinReleasePS(HPS hps)
{
    GPI_PS(FALSE);
    // The counterpart to GpiDestroyPS: it accepts exactly the presentation spaces which that call
    // refuses.
    if (!ps->screenPs)
        return FALSE;
    DestroyPsLocked(hps);
    return TRUE;
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, const LONG* alTable)
{
    GPI_PS(FALSE);
    if (lCount < 0 || (lCount > 0 && !alTable))
        return FALSE;
    // The reset is done before the format is looked at, so it can be combined with new entries in
    // one call.
    if (flOptions & LCOL_RESET)
    {
        ps->a.rgb = false;
        ps->a.table.clear();
    }
    switch (lFormat)
    {
    case LCOLF_RGB:
        ps->a.rgb = true;
        // Resolve prefers table entries to RGB numbers, so old entries would still capture small
        // values if they stayed.
        ps->a.table.clear();
        return TRUE;
    case LCOLF_CONSECRGB:
        // Entry i goes to index lStart + i: starting at 4, three values fill 4, 5 and 6. Other
        // entries are kept.
        for (LONG i = 0; i < lCount; ++i)
            ps->a.table[lStart + i] = static_cast<ULONG>(alTable[i]) & RGB_MASK;
        return TRUE;
    case LCOLF_INDRGB:
        // The data come as pairs of index and colour, so an odd count cannot be right.
        if (lCount % 2)
            return FALSE;
        for (LONG i = 0; i < lCount; i += 2)
            ps->a.table[alTable[i]] = static_cast<ULONG>(alTable[i + 1]) & RGB_MASK;
        return TRUE;
    case LCOLF_DEFAULT:
        return TRUE;
    default:
        return FALSE;
    }
}

LONG GpiQueryNearestColor(HPS hps, ULONG, LONG lRgbIn)
{
    GPI_PS(CLR_ERROR);
    // Every surface holds 24-bit RGB: each colour is its own nearest.
    return lRgbIn & static_cast<LONG>(RGB_MASK);
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex)
{
    // Answers with the colour that drawing in the foreground would use, special and system numbers
    // included.
    GPI_PS(CLR_ERROR);
    return static_cast<LONG>(Resolve(ps->a, lColorIndex, false));
}

LONG GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor)
{
    GPI_PS(CLR_ERROR);
    if (ps->a.rgb)
        return lRgbColor & static_cast<LONG>(RGB_MASK);
    // The PS's own table comes first, then the sixteen defaults. Where a colour appears more than
    // once, the lowest index is returned, as the map is in order.
    for (const auto& [index, rgb] : ps->a.table)
        if (rgb == (static_cast<ULONG>(lRgbColor) & RGB_MASK))
            return index;
    for (LONG i = 0; i < 16; ++i)
        if (DEFAULT_TABLE[i] == (static_cast<ULONG>(lRgbColor) & RGB_MASK))
            return i;
    return CLR_ERROR;
}

LONG WinQuerySysColor(HWND, LONG clr, LONG)
{
    GPI_LOCK;
    if (clr < SYSCLR_SHADOWHILITEBGND || clr > SYSCLR_HELPHILITE)
        return CLR_ERROR;
    return SysColors()[clr - SYSCLR_SHADOWHILITEBGND];
}

BOOL WinSetSysColors(HWND, ULONG, ULONG flFormat, LONG clrFirst, ULONG cclr, const LONG* pclr)
{
    {
        // The inner block ends the lock before the windows are notified, so the message is not
        // posted while the graphics lock is held.
        GPI_LOCK;
        if (flFormat != static_cast<ULONG>(LCOLF_CONSECRGB) || (cclr > 0 && !pclr))
            return FALSE;
        for (ULONG i = 0; i < cclr; ++i)
        {
            const LONG c = clrFirst + static_cast<LONG>(i);
            if (c < SYSCLR_SHADOWHILITEBGND || c > SYSCLR_HELPHILITE)
                return FALSE;
            SysColors()[c - SYSCLR_SHADOWHILITEBGND] = pclr[i] & static_cast<LONG>(RGB_MASK);
        }
    }
    // The windows hear of it once the colours are in place.
    os2::pm::PostToTopLevelWindows(WM_SYSCOLORCHANGE, nullptr, nullptr);
    return TRUE;
}

BOOL GpiSetAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, ULONG flDefMask, const void* ppbunAttrs)
{
    GPI_PS(FALSE);
    if (flAttrMask && !ppbunAttrs)
        return FALSE;
    // A full default set is built so that any bundle can take the fields named in flDefMask from
    // it.
    Attrs defaults;
    DefaultAttrs(defaults);
    switch (lPrimType)
    {
    case PRIM_LINE:
        if (flAttrMask)
            ApplyLine(ps->a.line, flAttrMask, *static_cast<const LINEBUNDLE*>(ppbunAttrs));
        // The defaults are applied after the given values, so a field named in both masks ends up
        // with its default.
        ApplyLine(ps->a.line, flDefMask, defaults.line);
        return TRUE;
    case PRIM_AREA:
    {
        if (flAttrMask)
        {
            const auto& v = *static_cast<const AREABUNDLE*>(ppbunAttrs);
            // Checked before anything is copied, so a call with an unknown pattern set leaves the
            // bundle unchanged.
            if ((flAttrMask & ABB_SET) && v.usSet != 0 && !ps->sets.count(v.usSet))
                return FALSE;
            ApplyArea(ps->a.area, flAttrMask, v);
        }
        ApplyArea(ps->a.area, flDefMask, defaults.area);
        return TRUE;
    }
    case PRIM_CHAR:
        if (flAttrMask)
        {
            const auto& v = *static_cast<const CHARBUNDLE*>(ppbunAttrs);
            // A character set must be a logical font of this PS; 0 stands for the default font and
            // needs none.
            if ((flAttrMask & CBB_SET) && v.usSet != 0 && !ps->logFonts.count(v.usSet))
                return FALSE;
            ApplyChar(ps->a, flAttrMask, v);
        }
        ApplyChar(ps->a, flDefMask, defaults.chr);
        return TRUE;
    case PRIM_IMAGE:
        if (flAttrMask)
            ApplyCommon(ps->a.image, flAttrMask, *static_cast<const IMAGEBUNDLE*>(ppbunAttrs));
        ApplyCommon(ps->a.image, flDefMask, defaults.image);
        return TRUE;
    // Markers have no bundle here. The call is accepted without effect.
    case PRIM_MARKER:
        return TRUE;
    default:
        return FALSE;
    }
}

// Fills in the fields named in the mask and leaves the rest of the caller's bundle alone. It uses
// the same copying helpers as GpiSetAttrs, with source and target exchanged.
LONG GpiQueryAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, void* ppbunAttrs)
{
    GPI_PS(GPI_ALTERROR);
    if (!ppbunAttrs)
        return GPI_ALTERROR;
    switch (lPrimType)
    {
    case PRIM_LINE: ApplyLine(*static_cast<LINEBUNDLE*>(ppbunAttrs), flAttrMask, ps->a.line); return 0;
    case PRIM_AREA: ApplyArea(*static_cast<AREABUNDLE*>(ppbunAttrs), flAttrMask, ps->a.area); return 0;
    case PRIM_CHAR:
    {
        auto& out = *static_cast<CHARBUNDLE*>(ppbunAttrs);
        ApplyCommon(out, flAttrMask, ps->a.chr);
        if (flAttrMask & CBB_SET) out.usSet = ps->a.chr.usSet;
        if (flAttrMask & CBB_BOX) out.sizfxCell = ps->a.charBox;
        if (flAttrMask & CBB_ANGLE) out.ptlAngle = ps->a.chr.ptlAngle;
        return 0;
    }
    case PRIM_IMAGE: ApplyCommon(*static_cast<IMAGEBUNDLE*>(ppbunAttrs), flAttrMask, ps->a.image); return 0;
    default: return GPI_ALTERROR;
    }
}

BOOL GpiSetColor(HPS hps, LONG lColor)
{
    GPI_PS(FALSE);
    // One colour for the four bundles; GpiSetAttrs is the way to give them different ones.
    ps->a.line.lColor = ps->a.area.lColor = ps->a.chr.lColor = ps->a.image.lColor = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps)
{
    GPI_PS(CLR_ERROR);
    // Reports the line colour, which stands for the others as long as they were set together.
    return ps->a.line.lColor;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor)
{
    GPI_PS(FALSE);
    ps->a.line.lBackColor = ps->a.area.lBackColor = ps->a.chr.lBackColor = ps->a.image.lBackColor = lColor;
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps)
{
    GPI_PS(CLR_ERROR);
    return ps->a.area.lBackColor;
}

BOOL GpiSetMix(HPS hps, LONG lMixMode)
{
    GPI_PS(FALSE);
    if (!IsKnownMix(lMixMode))
        return FALSE;
    // The default is stored as the mode it means, so queries return a real mode.
    const USHORT m = static_cast<USHORT>(lMixMode == FM_DEFAULT ? FM_OVERPAINT : lMixMode);
    ps->a.line.usMixMode = ps->a.area.usMixMode = ps->a.chr.usMixMode = ps->a.image.usMixMode = m;
    return TRUE;
}

LONG GpiQueryMix(HPS hps)
{
    GPI_PS(FM_ERROR);
    return ps->a.line.usMixMode;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode)
{
    GPI_PS(FALSE);
    if (!IsKnownMix(lMixMode))
        return FALSE;
    const USHORT m = static_cast<USHORT>(lMixMode == BM_DEFAULT ? BM_LEAVEALONE : lMixMode);
    // The image bundle is left out and keeps the background mix it has.
    ps->a.line.usBackMixMode = ps->a.area.usBackMixMode = ps->a.chr.usBackMixMode = m;
    return TRUE;
}

LONG GpiQueryBackMix(HPS hps)
{
    GPI_PS(FM_ERROR);
    return ps->a.area.usBackMixMode;
}

BOOL GpiSetLineType(HPS hps, LONG lLineType)
{
    GPI_PS(FALSE);
    if (lLineType < 0 || lLineType > LINETYPE_ALTERNATE)
        return FALSE;
    // Likewise stored as the solid type. LineTracer compares with the stored value and never meets
    // the default from this call.
    ps->a.line.usType = static_cast<USHORT>(lLineType == LINETYPE_DEFAULT ? LINETYPE_SOLID : lLineType);
    return TRUE;
}

LONG GpiQueryLineType(HPS hps)
{
    GPI_PS(0);
    return ps->a.line.usType;
}

BOOL GpiSetLineWidthGeom(HPS hps, LONG lLineWidth)
{
    GPI_PS(FALSE);
    if (lLineWidth < 0)
        return FALSE;
    // Used by GpiStrokePath; plain lines stay one pixel wide whatever this says.
    ps->a.line.lGeomWidth = lLineWidth;
    return TRUE;
}

BOOL GpiSetLineEnd(HPS hps, LONG lLineEnd)
{
    GPI_PS(FALSE);
    if (lLineEnd < 0 || lLineEnd > LINEEND_ROUND)
        return FALSE;
    ps->a.line.usEnd = static_cast<USHORT>(lLineEnd == LINEEND_DEFAULT ? LINEEND_FLAT : lLineEnd);
    return TRUE;
}

BOOL GpiSetLineJoin(HPS hps, LONG lLineJoin)
{
    GPI_PS(FALSE);
    if (lLineJoin < 0 || lLineJoin > LINEJOIN_MITRE)
        return FALSE;
    ps->a.line.usJoin = static_cast<USHORT>(lLineJoin == LINEJOIN_DEFAULT ? LINEJOIN_BEVEL : lLineJoin);
    return TRUE;
}

BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol)
{
    GPI_PS(FALSE);
    // The blank symbol lies outside the run of numbered patterns and is admitted separately.
    if ((lPatternSymbol < 0 || lPatternSymbol > PATSYM_DIAGHATCH) && lPatternSymbol != PATSYM_BLANK)
        return FALSE;
    ps->a.area.usSymbol = static_cast<USHORT>(lPatternSymbol == PATSYM_DEFAULT ? PATSYM_SOLID : lPatternSymbol);
    return TRUE;
}

LONG GpiQueryPattern(HPS hps)
{
    GPI_PS(0);
    return ps->a.area.usSymbol;
}

BOOL GpiSetPatternSet(HPS hps, LONG lSet)
{
    GPI_PS(FALSE);
    // Selecting set 0 goes back to the built-in symbols and is always possible.
    if (lSet != 0 && !ps->sets.count(lSet))
        return FALSE;
    ps->a.area.usSet = static_cast<USHORT>(lSet);
    return TRUE;
}

LONG GpiQueryPatternSet(HPS hps)
{
    GPI_PS(GPI_ALTERROR);
    return ps->a.area.usSet;
}

BOOL GpiSetPatternRefPoint(HPS hps, const POINTL* pptlRefPoint)
{
    GPI_PS(FALSE);
    if (!pptlRefPoint)
        return FALSE;
    ps->a.area.ptlRefPoint = *pptlRefPoint;
    return TRUE;
}

BOOL GpiSetBitmapId(HPS hps, HBITMAP hbm, LONG lLcid)
{
    GPI_PS(FALSE);
    // Pattern bitmaps and fonts share the ids 1 to 254, so an id taken by either is refused. The
    // bitmap stays the caller's and is just referred to by its handle.
    if (lLcid < 1 || lLcid > 254 || !Find(G().bitmaps, hbm) || ps->sets.count(lLcid) || ps->logFonts.count(lLcid))
        return FALSE;
    ps->sets[lLcid] = hbm;
    return TRUE;
}

BOOL GpiDeleteSetId(HPS hps, LONG lLcid)
{
    GPI_PS(FALSE);
    // A set in use cannot go.
    if (ps->logFonts.count(lLcid))
    {
        // Deleting the selected font would leave the characters with an id that leads nowhere, so
        // another set has to be selected first.
        if (ps->a.chr.usSet == lLcid)
            return FALSE;
        ps->logFonts.erase(lLcid);
        return TRUE;
    }
    if (!ps->sets.count(lLcid) || ps->a.area.usSet == lLcid)
        return FALSE;
    ps->sets.erase(lLcid);
    return TRUE;
}

// Takes over the parts ToDevice can carry out: mirroring on either axis and a translation. lCount
// says how many leading elements were given, row by row; those left out count as the identity.
BOOL GpiSetModelTransformMatrix(HPS hps, LONG lCount, const MATRIXLF* pmatlfArray, LONG lOptions)
{
    GPI_PS(FALSE);
    if (lOptions != TRANSFORM_REPLACE)
        return FALSE;
    // No elements means the identity transform.
    if (lCount == 0)
    {
        ps->a.mirrorX = ps->a.mirrorY = false;
        ps->a.tx = ps->a.ty = 0;
        return TRUE;
    }
    if (!pmatlfArray || lCount < 4)
        return FALSE;
    constexpr FIXED one = MAKEFIXED(1, 0);
    const MATRIXLF& m = *pmatlfArray;
    auto unit = [](FIXED f) { return f == one || f == -one; };
    // Scaling, shear and rotation are refused, and nothing has been changed by then.
    if (!unit(m.fxM11) || (lCount >= 5 && !unit(m.fxM22)) || m.fxM12 != 0 || m.lM13 != 0 || m.fxM21 != 0)
        return FALSE;
    ps->a.mirrorX = m.fxM11 < 0;
    ps->a.mirrorY = lCount >= 5 && m.fxM22 < 0;
    // The translation sits in elements 7 and 8, hence these counts.
    ps->a.tx = lCount >= 7 ? m.lM31 : 0;
    ps->a.ty = lCount >= 8 ? m.lM32 : 0;
    return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL* pptlPoint)
{
    // The recording hook gets the raw arguments before this function checks the handle or the
    // point.
    meta::RecMove(hps, pptlPoint);
    GPI_PS(FALSE);
    if (!pptlPoint)
        return FALSE;
    ps->cp = ToDevice(*ps, *pptlPoint);
    // The pixel at the new position has not been painted, so the next line draws its first pixel.
    ps->cpDrawn = false;
    ps->phase = 0;
    // Within a path a move starts a new figure.
    if (ps->pathOpen)
        PathPoint(*ps, ps->cp, true);
    return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint)
{
    GPI_PS(FALSE);
    if (!pptlPoint)
        return FALSE;
    // The transform is its own inverse.
    pptlPoint->x = ps->a.mirrorX ? -(ps->cp.x - ps->a.tx) - 1 : ps->cp.x - ps->a.tx;
    // Undoes -v - 1 + t: with a translation of 100, world 10 was stored as 89, and -(89 - 100) - 1
    // is 10 again.
    pptlPoint->y = ps->a.mirrorY ? -(ps->cp.y - ps->a.ty) - 1 : ps->cp.y - ps->a.ty;
    return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* pptlEndPoint)
{
    meta::RecLine(hps, pptlEndPoint);
    GPI_PS(GPI_ERROR);
    if (!pptlEndPoint)
        return GPI_ERROR;
    DrawLines(*ps, {ToDevice(*ps, *pptlEndPoint)});
    return GPI_OK;
}

LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints)
{
    meta::RecPolyLine(hps, lCount, aptlPoints);
    GPI_PS(GPI_ERROR);
    if (lCount < 0 || (lCount > 0 && !aptlPoints))
        return GPI_ERROR;
    std::vector<POINTL> pts;
    // Points are mapped up front, so the line runs through device coordinates from the current
    // position on.
    for (LONG i = 0; i < lCount; ++i)
        pts.push_back(ToDevice(*ps, aptlPoints[i]));
    DrawLines(*ps, pts);
    return GPI_OK;
}

LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound)
{
    meta::RecBox(hps, lControl, pptlPoint, lHRound, lVRound);
    GPI_PS(GPI_ERROR);
    if (!pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || lHRound < 0 || lVRound < 0)
        return GPI_ERROR;
    // The current position is one corner and the point the opposite one. The position itself stays
    // where it is.
    const POINTL a = ps->cp;
    const POINTL b = ToDevice(*ps, *pptlPoint);
    if (ps->pathOpen)
    {
        SubPath sp;
        sp.closed = true;
        // The corners are sorted first, so a box has the same sense of winding whichever corners
        // were given.
        const LONG x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        sp.points = {D({x0, y0}), D({x1, y0}), D({x1, y1}), D({x0, y1})};
        ps->path.push_back(sp);
        return GPI_OK;
    }
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    const bool square = lHRound == 0 || lVRound == 0;
    // A plain filled rectangle needs no coverage and is painted straight from its corners.
    if (square && lControl == DRO_FILL)
    {
        PaintAreaRect(*ps, a.x, a.y, b.x, b.y);
        return GPI_OK;
    }
    // The rounding values are full axes, while RoundBox takes semi-axes.
    const SpanRegion cover = RoundBox(a.x, a.y, b.x, b.y, lHRound / 2.0, lVRound / 2.0, ly0, ly1);
    if (lControl & DRO_FILL)
        PaintArea(*ps, cover);
    if (lControl & DRO_OUTLINE)
    {
        if (lHRound == 0 || lVRound == 0)
        {
            // Square corners: the four sides as one closed line, so that line types run round it.
            LineTracer tracer(*ps);
            // The box starts the line type afresh and leaves no trace in the phase, so a line
            // continued afterwards goes on as if the box had not been drawn.
            const ULONG savedPhase = ps->phase;
            ps->phase = 0;
            const POINTL c1{b.x, a.y}, c2{b.x, b.y}, c3{a.x, b.y};
            // Only the first side draws its starting corner; the other sides leave out the corner
            // they share. The last one comes back to the start, which the tracer has seen already.
            tracer.To(a, c1, false);
            tracer.To(c1, c2, true);
            tracer.To(c2, c3, true);
            tracer.To(c3, a, true);
            tracer.Paint();
            ps->phase = savedPhase;
        }
        else
            PaintLinePixels(*ps, Boundary(*ps, cover));
    }
    return GPI_OK;
}

LONG GpiSetPel(HPS hps, const POINTL* pptlPoint)
{
    meta::RecSetPel(hps, pptlPoint);
    GPI_PS(GPI_ERROR);
    if (!pptlPoint)
        return GPI_ERROR;
    // A single pixel in the line colour and mix. The current position does not move.
    PaintLinePixels(*ps, {ToDevice(*ps, *pptlPoint)});
    return GPI_OK;
}

LONG GpiQueryPel(HPS hps, const POINTL* pptlPoint)
{
    GPI_PS(CLR_ERROR);
    Surface* s = SurfaceOf(*ps);
    if (!s || !pptlPoint)
        return CLR_ERROR;
    // No Clip is made for reading, so the window's origin and visible area are brought up to date
    // here.
    RefreshWindowClip(*ps);
    const POINTL d = ToDevice(*ps, *pptlPoint);
    // A point that is covered or outside gives CLR_ERROR, since the pixel there belongs to
    // something else.
    const LONG x = d.x + ps->orgX, y = d.y + ps->orgY;
    if (x < 0 || y < 0 || x >= s->cx || y >= s->cy || x < ps->baseX0 || x >= ps->baseX1 || y < ps->baseY0 ||
        y >= ps->baseY1 || (ps->window && !ps->visible.Contains(x, y)))
        return CLR_ERROR;
    const ULONG rgb = s->Row(y)[x];
    // In RGB mode the colour is the answer. Otherwise an index is sought, in the PS's table and
    // then the defaults, and the RGB value serves when there is none.
    if (ps->a.rgb)
        return static_cast<LONG>(rgb);
    for (const auto& [index, value] : ps->a.table)
        if (value == rgb)
            return index;
    for (LONG i = 0; i < 16; ++i)
        if (DEFAULT_TABLE[i] == rgb)
            return i;
    return static_cast<LONG>(rgb);
}

BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* parcpArcParams)
{
    meta::RecArcParams(hps, parcpArcParams);
    GPI_PS(FALSE);
    if (!parcpArcParams)
        return FALSE;
    ps->a.arc = *parcpArcParams;
    return TRUE;
}

LONG GpiPartialArc(HPS hps, const POINTL* pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle, FIXED fxSweepAngle)
{
    meta::RecPartialArc(hps, pptlCenter, fxMultiplier, fxStartAngle, fxSweepAngle);
    GPI_PS(GPI_ERROR);
    if (!pptlCenter || fxMultiplier < 0)
        return GPI_ERROR;
    const POINTL c = ToDevice(*ps, *pptlCenter);
    // FIXED numbers carry 16 fraction bits, so 65536 is 1.0; the angles below are degrees in the
    // same form.
    const double m = fxMultiplier / 65536.0;
    const double a = std::fabs(ps->a.arc.lP) * m, b = std::fabs(ps->a.arc.lQ) * m;
    const SubPath arc = EllipsePath(c.x, c.y, a, b, fxStartAngle / 65536.0, fxSweepAngle / 65536.0, 1);
    std::vector<POINTL> pts;
    for (const auto& p : arc.points)
    {
        const POINTL q = Rounded(p);
        // Neighbouring points of a small arc often round to the same pixel; repeats are dropped.
        if (pts.empty() || pts.back().x != q.x || pts.back().y != q.y)
            pts.push_back(q);
    }
    // The line starts at the current position, so a straight piece joins it to the start of the
    // arc.
    DrawLines(*ps, pts);
    return GPI_OK;
}

LONG GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier)
{
    meta::RecFullArc(hps, lControl, fxMultiplier);
    GPI_PS(GPI_ERROR);
    if (lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || fxMultiplier < 0)
        return GPI_ERROR;
    const double m = fxMultiplier / 65536.0;
    const double a = std::fabs(ps->a.arc.lP) * m, b = std::fabs(ps->a.arc.lQ) * m;
    const POINTL c = ps->cp;
    if (ps->pathOpen)
    {
        SubPath sp = EllipsePath(c.x, c.y, a, b, 0, 360, 16);
        // The last point repeats the first after a full turn, and a closed figure supplies that
        // edge itself.
        sp.points.pop_back();
        sp.closed = true;
        ps->path.push_back(sp);
        return GPI_OK;
    }
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    // The ellipse through the pixel centres at distance a and b from the centre.
    const LONG ra = static_cast<LONG>(std::lround(a)), rb = static_cast<LONG>(std::lround(b));
    // The box holds whole pixels and its outline lies half a pixel outside, so the radii grow by a
    // half as well. With a = 5 the box is 11 pixels wide and its half width is 5.5.
    const SpanRegion cover = RoundBox(c.x - ra, c.y - rb, c.x + ra, c.y + rb, ra + 0.5, rb + 0.5, ly0, ly1);
    if (lControl & DRO_FILL)
        PaintArea(*ps, cover);
    if (lControl & DRO_OUTLINE)
        PaintLinePixels(*ps, Boundary(*ps, cover));
    return GPI_OK;
}

LONG GpiPolygons(HPS hps, ULONG ulCount, const POLYGON* paplgn, ULONG flOptions, ULONG flModel)
{
    meta::RecPolygons(hps, ulCount, paplgn, flOptions);
    GPI_PS(GPI_ERROR);
    if (ulCount > 0 && !paplgn)
        return GPI_ERROR;
    std::vector<SubPath> figures;
    // Saved before the position is changed further down, as the first polygon begins there.
    POINTL start = ps->cp;
    for (ULONG i = 0; i < ulCount; ++i)
    {
        // Such an error returns before anything is painted or the position moves.
        if (paplgn[i].ulPoints > 0 && !paplgn[i].aPointl)
            return GPI_ERROR;
        SubPath sp;
        sp.closed = true;
        // The first polygon starts at the current position.
        if (i == 0)
            sp.points.push_back(D(start));
        for (ULONG j = 0; j < paplgn[i].ulPoints; ++j)
            sp.points.push_back(D(ToDevice(*ps, paplgn[i].aPointl[j])));
        figures.push_back(std::move(sp));
    }
    // The current position follows the last point of the last polygon, also inside a path.
    if (!figures.empty() && !figures.back().points.empty())
        ps->cp = Rounded(figures.back().points.back());
    if (ps->pathOpen)
    {
        ps->path.insert(ps->path.end(), figures.begin(), figures.end());
        return GPI_OK;
    }
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    SpanRegion cover = ScanPolygons(figures, (flOptions & POLYGON_WINDING) != 0, lx0, ly0, lx1, ly1);
    // Traces the outlines of the figures with the current line type. Joints are skipped within a
    // figure, while each figure begins with its own first pixel.
    auto boundary = [&](LineTracer& tracer) {
        for (const auto& f : figures)
        {
            if (f.points.empty())
                continue;
            const POINTL first = Rounded(f.points.front());
            POINTL prev = first;
            bool skip = false;
            for (std::size_t k = 1; k < f.points.size(); ++k)
            {
                const POINTL p = Rounded(f.points[k]);
                tracer.To(prev, p, skip);
                prev = p;
                skip = true;
            }
            // Closes the figure; without this edge the outline would stay open, since the points
            // do not repeat the first.
            tracer.To(prev, first, skip);
        }
    };
    if (!(flModel & POLYGON_EXCL))
    {
        // Inclusive: the boundary pixels belong to the area as well.
        for (const auto& f : figures)
        {
            if (f.points.empty())
                continue;
            const POINTL first = Rounded(f.points.front());
            POINTL prev = first;
            auto add = [&](POINTL p, POINTL q) {
                // Far-away edges (a metafile's 32-bit coordinates): only the part near the surface.
                bool cut = false;
                // `cut` receives the tracer's note about the starting pixel, which is of no use
                // here, because adding a pixel to the coverage twice does no harm.
                if (!LineTracer::ClipSegment(p, q, lx0 - 4, ly0 - 4, lx1 + 4, ly1 + 4, cut))
                    return;
                TraceLine(p.x, p.y, q.x, q.y, [&](LONG x, LONG y) {
                    // Rows outside the limits cannot show and are kept out of the coverage.
                    if (y >= ly0 && y < ly1)
                        cover.Add(y, x, x + 1);
                });
            };
            for (std::size_t k = 1; k < f.points.size(); ++k)
            {
                const POINTL p = Rounded(f.points[k]);
                add(prev, p);
                prev = p;
            }
            add(prev, first);
        }
    }
    // The fill goes first, so that the boundary lies on top of it.
    PaintArea(*ps, cover);
    if (flOptions & POLYGON_BOUNDARY)
    {
        // As for a box, the outline runs its own phase and the one of the PS is restored.
        const ULONG savedPhase = ps->phase;
        ps->phase = 0;
        LineTracer tracer(*ps);
        boundary(tracer);
        tracer.Paint();
        ps->phase = savedPhase;
    }
    return GPI_OK;
}

BOOL WinInvertRect(HPS hps, const RECTL* prclToInvert)
{
    GPI_PS(FALSE);
    if (!prclToInvert)
        return FALSE;
    Surface* s = SurfaceOf(*ps);
    // Without a surface there is nothing to invert, and that counts as success.
    if (!s)
        return TRUE;
    Clip clip(*ps, *s);
    const RECTL& r = *prclToInvert;
    // Cut to the surface first, so that the cost follows what shows.
    const LONG x0 = OnSurface(r.xLeft, ps->orgX, s->cx);
    const LONG x1 = OnSurface(r.xRight, ps->orgX, s->cx);
    const LONG y0 = OnSurface(r.yBottom, ps->orgY, s->cy);
    const LONG y1 = OnSurface(r.yTop, ps->orgY, s->cy);
    for (LONG y = y0; y < y1; ++y)
        clip.ForSpan(*s, y, x0, x1, [](ULONG* row, LONG, LONG a, LONG b) {
            for (LONG x = a; x < b; ++x)
                row[x] = ~row[x] & RGB_MASK;
        });
    return TRUE;
}

BOOL GpiBeginPath(HPS hps, LONG lPath)
{
    meta::RecBeginPath(hps, lPath);
    GPI_PS(FALSE);
    // The one path has id 1, and a bracket cannot be opened inside another.
    if (lPath != 1 || ps->pathOpen)
        return FALSE;
    ps->pathOpen = true;
    // A finished path that was not used is dropped.
    ps->pathReady = false;
    ps->path.clear();
    return TRUE;
}

BOOL GpiEndPath(HPS hps)
{
    meta::RecEndPath(hps);
    GPI_PS(FALSE);
    if (!ps->pathOpen)
        return FALSE;
    // From here on lines are painted again, and the recorded figures wait for one of the calls
    // that use them.
    ps->pathOpen = false;
    ps->pathReady = true;
    return TRUE;
}

LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions)
{
    meta::RecFillPath(hps, lPath);
    GPI_PS(GPI_ERROR);
    if (lPath != 1 || !ps->pathReady)
        return GPI_ERROR;
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    // Filling treats every figure as closed, so an open one gets its missing edge for the fill.
    const SpanRegion cover = ScanPolygons(ClosedPath(*ps), (lOptions & FPATH_WINDING) != 0, lx0, ly0, lx1, ly1);
    PaintArea(*ps, cover);
    // The path is used up: a second fill needs a new bracket.
    ps->pathReady = false;
    ps->path.clear();
    return GPI_OK;
}

LONG GpiStrokePath(HPS hps, LONG lPath, ULONG)
{
    meta::RecOutlinePath(hps, lPath);
    GPI_PS(GPI_ERROR);
    if (lPath != 1 || !ps->pathReady)
        return GPI_ERROR;
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    // Wide lines are areas: painted with the area attributes.
    const SpanRegion cover =
        StrokePaths(ps->path, ps->a.line.lGeomWidth, ps->a.line.usEnd, ps->a.line.usJoin, lx0, ly0, lx1, ly1);
    PaintArea(*ps, cover);
    // Used up, as with filling. The figures went in with their own closed marks, so line ends
    // apply to open ones.
    ps->pathReady = false;
    ps->path.clear();
    return GPI_OK;
}

LONG GpiOutlinePath(HPS hps, LONG lPath, LONG)
{
    meta::RecOutlinePath(hps, lPath);
    GPI_PS(GPI_ERROR);
    if (lPath != 1 || !ps->pathReady)
        return GPI_ERROR;
    LineTracer tracer(*ps);
    for (const auto& f : ps->path)
    {
        // From the second edge on the joint is left out. Points are rounded here and not earlier,
        // so curves keep their precision in the path.
        for (std::size_t k = 1; k < f.points.size(); ++k)
            tracer.To(Rounded(f.points[k - 1]), Rounded(f.points[k]), k > 1);
        // A figure of one point has no edge that could lead back.
        if (f.closed && f.points.size() > 1)
            tracer.To(Rounded(f.points.back()), Rounded(f.points.front()), true);
    }
    tracer.Paint();
    ps->pathReady = false;
    ps->path.clear();
    return GPI_OK;
}

BOOL GpiSetClipPath(HPS hps, LONG lPath, LONG lOptions)
{
    GPI_PS(FALSE);
    if (lPath == 0)
    {
        // Path 0 removes the clip path and leaves the clip region in force.
        ps->clipPath.reset();
        return TRUE;
    }
    if (lPath != 1 || !ps->pathReady)
        return FALSE;
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    // Kept in PS coordinates, and Clip adds the origin at drawing time, so the clip follows a
    // window that moves.
    SpanRegion r = ScanPolygons(ClosedPath(*ps), (lOptions & SCP_WINDING) != 0, lx0, ly0, lx1, ly1);
    // SCP_AND narrows the clip path already there; without it the new one takes its place.
    if ((lOptions & SCP_AND) && ps->clipPath)
        r = r.Intersect(*ps->clipPath);
    ps->clipPath = std::move(r);
    ps->pathReady = false;
    ps->path.clear();
    return TRUE;
}

HRGN GpiCreateRegion(HPS hps, LONG lCount, const RECTL* arclRectangles)
{
    GPI_PS(RGN_ERROR);
    if (lCount < 0 || (lCount > 0 && !arclRectangles))
        return RGN_ERROR;
    auto rgn = std::make_unique<Region>();
    for (LONG i = 0; i < lCount; ++i)
    {
        const RECTL& r = arclRectangles[i];
        // Far-out rectangles are cut to a range no surface exceeds.
        const LONG y0 = std::max<LONG>(r.yBottom, -65536), y1 = std::min<LONG>(r.yTop, 65536);
        // Top is exclusive, so a rectangle whose edges are equal or reversed adds no row.
        for (LONG y = y0; y < y1; ++y)
            rgn->spans.Add(y, r.xLeft, r.xRight);
    }
    const HRGN h = NewHandle(TAG_RGN);
    G().regions[h] = std::move(rgn);
    return h;
}

BOOL GpiDestroyRegion(HPS hps, HRGN hrgn)
{
    GPI_PS(FALSE);
    Region* r = Find(G().regions, hrgn);
    // A selected region is still looked up for each drawing, so it has to be deselected first.
    if (!r || r->selectedIn)
        return FALSE;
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
        // One PS at a time; selecting the region again where it already is does no harm.
        if (!r || (r->selectedIn && r->selectedIn != hps))
            return RGN_ERROR;
    }
    // The old region is freed before the new one is marked. The other way round, selecting the
    // same region twice would leave it unmarked.
    if (Region* old = Find(G().regions, ps->clipRgn))
        old->selectedIn = 0;
    if (phrgnOld)
        *phrgnOld = ps->clipRgn;
    ps->clipRgn = hrgn;
    // With no region the clipping is the plain rectangle of the PS.
    if (!r)
        return RGN_RECT;
    r->selectedIn = hps;
    LONG x0, y0, x1, y1;
    // An empty region is accepted and then hides all drawing.
    if (!r->spans.Bounds(x0, y0, x1, y1))
        return RGN_NULL;
    return RGN_COMPLEX;
}

namespace
{
// The colours of indexed bitmaps without a table of their own: black is all zeros and white all
// ones in every format; 4 bits in VGA order; 8 bits the VGA colours at both ends around a colour
// cube and a grey ramp.
constexpr ULONG VGA_TABLE[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

std::vector<ULONG> DefaultBitmapTable(USHORT bits)
{
    if (bits == 1)
        return {0x000000, 0xFFFFFF};
    if (bits == 4)
        return std::vector<ULONG>(std::begin(VGA_TABLE), std::end(VGA_TABLE));
    // Layout of the 256 entries: 0 to 7 and 248 to 255 are the VGA colours, 8 to 223 the 6 x 6 x 6
    // cube, and 224 to 247 the greys.
    std::vector<ULONG> t(256, 0);
    for (int i = 0; i < 8; ++i)
    {
        t[static_cast<std::size_t>(i)] = VGA_TABLE[i];
        t[static_cast<std::size_t>(248 + i)] = VGA_TABLE[8 + i];
    }
    constexpr ULONG levels[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
    std::size_t at = 8;
    for (ULONG r : levels)
        for (ULONG g : levels)
            for (ULONG b : levels)
                t[at++] = r << 16 | g << 8 | b;
    for (ULONG i = 0; at < 248; ++i)
    {
        // Twenty-four greys from 8 in steps of 10, so the last is 8 + 23 * 10 = 238.
        const ULONG v = 8 + i * 10;
        t[at++] = v << 16 | v << 8 | v;
    }
    return t;
}

// The largest bitmap the stand-in makes (pixels), so that no header sizes a runaway allocation.
constexpr unsigned long long MAX_BITMAP_PIXELS = 1ull << 26;

// A new bitmap of the given format (1, 4, 8, 24; 16 and 32 stored as 24), cleared to index 0 or
// black; null for a size or format it cannot hold.
std::unique_ptr<Bitmap> NewBitmap(ULONG cx, ULONG cy, USHORT bits)
{
    // The product is taken in 64 bits, and both sides are limited, so later size computations in
    // LONG stay in range.
    if (cx == 0 || cy == 0 || cx > 32767 || cy > 32767 ||
        static_cast<unsigned long long>(cx) * cy > MAX_BITMAP_PIXELS)
        return nullptr;
    if (bits == 16 || bits == 32)
        bits = 24;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return nullptr;
    auto b = std::make_unique<Bitmap>();
    b->bitCount = bits;
    if (bits <= 8)
    {
        b->index.Resize(static_cast<LONG>(cx), static_cast<LONG>(cy), 0);
        b->table = DefaultBitmapTable(bits);
        // An indexed bitmap starts without a colour copy; RgbOf makes it when something first
        // draws with colours.
        b->rgbValid = false;
    }
    else
        b->surface.Resize(static_cast<LONG>(cx), static_cast<LONG>(cy), 0);
    return b;
}

// The colour table that follows an info header: its entries as RGB values (2^bits of them).
std::vector<ULONG> InfoTable(const BITMAPINFO2* info, USHORT bits)
{
    // As long as the format can address, with black where the file gives fewer entries, so any
    // index from the pixels finds an entry.
    std::vector<ULONG> t(std::size_t{1} << bits, 0);
    // The table begins right after the header, wherever the header's own length says it ends. The
    // caller must have that memory.
    const auto* e = reinterpret_cast<const RGB2*>(reinterpret_cast<const BYTE*>(info) + info->cbFix);
    std::size_t n = t.size();
    // The count of used colours is read only from headers long enough to contain it; 0 or a larger
    // number means a full table.
    if (info->cbFix >= 40 && info->cclrUsed && info->cclrUsed < n)
        n = info->cclrUsed;
    for (std::size_t i = 0; i < n; ++i)
        t[i] = static_cast<ULONG>(e[i].bRed) << 16 | static_cast<ULONG>(e[i].bGreen) << 8 | e[i].bBlue;
    return t;
}

// Fills a bitmap from rows bottom up, 4-byte aligned, in the info's format (1, 4, 8, 16 as
// 5-5-5, 24 and 32 as BGRx); indexed data of the bitmap's own format keeps its indexes and
// table, anything else arrives by colour. FALSE for a format or compression it cannot read.
bool LoadBits(Bitmap& b, const BYTE* bits, const BITMAPINFO2* info)
{
    if (!bits || !info || info->cbFix < 16)
        return false;
    const ULONG from = info->cBitCount;
    if (from != 1 && from != 4 && from != 8 && from != 16 && from != 24 && from != 32)
        return false;
    // A 16-byte header ends before the compression field, so the field is read from 20 bytes on.
    if (info->cbFix >= 20 && info->ulCompression != 0)
        return false;
    // The size comes from the bitmap and not from the info, so the data must cover cy rows at that
    // width.
    const LONG cx = Indexed(b) ? b.index.cx : b.surface.cx;
    const LONG cy = Indexed(b) ? b.index.cy : b.surface.cy;
    // Rows are padded to whole 32-bit units: 10 pixels at 4 bits are 40 bits, which take (40 + 31)
    // / 32 = 2 units or 8 bytes.
    const std::size_t stride = (static_cast<std::size_t>(cx) * from + 31) / 32 * 4;
    std::vector<ULONG> table;
    if (from <= 8)
        table = InfoTable(info, static_cast<USHORT>(from));
    const bool keepIndex = Indexed(b) && from == b.bitCount;
    if (keepIndex)
    {
        // The incoming table replaces the default one. Marking it as the bitmap's own makes Blit
        // show these colours for a 1-bit source and not the image attributes.
        b.table = table;
        b.hasTable = true;
    }
    Surface& out = Indexed(b) ? b.index : b.surface;
    ULONG lastRgb = 0xFFFFFFFF, lastIndex = 0;
    for (LONG y = 0; y < cy; ++y)
    {
        const BYTE* row = bits + static_cast<std::size_t>(y) * stride;
        ULONG* o = out.Row(y);
        // Same depth and one byte per index, so no unpacking is needed.
        if (keepIndex && from == 8)
        {
            for (LONG x = 0; x < cx; ++x)
                o[x] = row[x];
            continue;
        }
        if (!Indexed(b) && from == 24)
        {
            for (LONG x = 0; x < cx; ++x, row += 3)
                o[x] = static_cast<ULONG>(row[2]) << 16 | static_cast<ULONG>(row[1]) << 8 | row[0];
            continue;
        }
        for (LONG x = 0; x < cx; ++x)
        {
            const std::size_t ux = static_cast<std::size_t>(x);
            ULONG index = 0, rgb = 0;
            if (from <= 8)
            {
                const std::size_t bitPos = ux * from;
                // The leftmost pixel is in the highest bits. At 4 bits, pixel 0 is shifted down by
                // 4 and pixel 1 by 0.
                index = (row[bitPos / 8] >> (8 - from - bitPos % 8)) & ((1u << from) - 1);
                rgb = table[index];
            }
            else if (from == 16)
            {
                const ULONG v = static_cast<ULONG>(row[ux * 2]) | static_cast<ULONG>(row[ux * 2 + 1]) << 8;
                // Widens 5 bits to 8 by repeating the top bits below, so the ends stay exact: 31
                // becomes 255, 0 stays 0, and 16 becomes 132.
                const auto five = [](ULONG c) { return (c << 3) | (c >> 2); };
                rgb = five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
            }
            else
            {
                const BYTE* p = row + ux * (from / 8);
                rgb = static_cast<ULONG>(p[2]) << 16 | static_cast<ULONG>(p[1]) << 8 | p[0];
            }
            if (keepIndex)
                o[x] = index;
            else if (Indexed(b))
            {
                // Runs of one colour are common, so the table is searched once per change of
                // colour.
                if (rgb != lastRgb)
                {
                    lastRgb = rgb;
                    lastIndex = NearestIndex(b, rgb);
                }
                o[x] = lastIndex;
            }
            else
                o[x] = rgb;
        }
    }
    // The indexes are new, so an indexed bitmap's copy is stale; a 24-bit bitmap has just its
    // surface, which is current.
    b.rgbValid = !Indexed(b);
    return true;
}

HBITMAP AddBitmap(std::unique_ptr<Bitmap> b)
{
    const HBITMAP h = NewHandle(TAG_BMP);
    G().bitmaps[h] = std::move(b);
    return h;
}
} // namespace

HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions, const BYTE* pbInitData,
                        const BITMAPINFO2* pbmiInfoTable)
{
    GPI_LOCK;
    (void)hps;
    if (!pbmpNew || pbmpNew->cbFix < 16)
        return 0;
    auto b = NewBitmap(pbmpNew->cx, pbmpNew->cy, pbmpNew->cBitCount);
    if (!b)
        return 0;
    // When the bits cannot be read the new bitmap is freed on return and no handle was given out.
    if ((flOptions & CBM_INIT) && !LoadBits(*b, pbInitData, pbmiInfoTable))
        return 0;
    return AddBitmap(std::move(b));
}

LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, BITMAPINFO2* pbmiInfoTable)
{
    GPI_PS(GPI_ALTERROR);
    Bitmap* b = SelectedBitmap(*ps);
    if (!b || !pbBuffer || !pbmiInfoTable || pbmiInfoTable->cbFix < 16 || lScanStart < 0 || lScans < 0)
        return GPI_ALTERROR;
    const ULONG want = pbmiInfoTable->cBitCount;
    // Rows come in the bitmap's own format or in 24 bits; no other conversion is offered.
    if (want != b->bitCount && want != 24)
        return GPI_ALTERROR;
    const Surface& src = Indexed(*b) ? IndexOf(*b) : b->surface;
    if (lScanStart > src.cy)
        return GPI_ALTERROR;
    // Fewer rows than asked for are delivered at the end of the bitmap. Starting exactly at its
    // height gives 0.
    const LONG n = std::min<LONG>(lScans, src.cy - lScanStart);
    const std::size_t stride = (static_cast<std::size_t>(src.cx) * want + 31) / 32 * 4;
    if (want <= 8)
    {
        // The colour table is written behind the caller's header, so there must be room for a full
        // table of 4-byte entries at that place.
        auto* e = reinterpret_cast<RGB2*>(reinterpret_cast<BYTE*>(pbmiInfoTable) + pbmiInfoTable->cbFix);
        for (std::size_t i = 0; i < b->table.size(); ++i)
            e[i] = {static_cast<BYTE>(b->table[i]), static_cast<BYTE>(b->table[i] >> 8),
                    static_cast<BYTE>(b->table[i] >> 16), 0};
    }
    for (LONG y = 0; y < n; ++y)
    {
        BYTE* row = pbBuffer + static_cast<std::size_t>(y) * stride;
        // Pixels below are combined into the bytes with OR, and the padding at the row's end
        // should not carry old memory.
        std::memset(row, 0, stride);
        const ULONG* in = src.Row(lScanStart + y);
        for (LONG x = 0; x < src.cx; ++x)
        {
            const std::size_t ux = static_cast<std::size_t>(x);
            if (want == 24)
            {
                const ULONG rgb = Indexed(*b) ? b->table[in[x]] : in[x];
                row[ux * 3] = static_cast<BYTE>(rgb);
                row[ux * 3 + 1] = static_cast<BYTE>(rgb >> 8);
                row[ux * 3 + 2] = static_cast<BYTE>(rgb >> 16);
            }
            else
            {
                const std::size_t bitPos = ux * want;
                // The reverse of the unpacking in LoadBits: the first pixel goes into the highest
                // bits of the byte.
                row[bitPos / 8] |= static_cast<BYTE>(in[x] << (8 - want - bitPos % 8));
            }
        }
    }
    return n;
}

BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray)
{
    GPI_PS(FALSE);
    if (lCount < 0 || (lCount > 0 && !alArray))
        return FALSE;
    // The display's own format first.
    constexpr LONG formats[8] = {1, 24, 1, 1, 1, 4, 1, 8};
    // The list holds pairs of planes and bits per pixel. At most its eight values are written,
    // whatever larger count was passed.
    std::copy(formats, formats + std::min<LONG>(lCount, 8), alArray);
    return TRUE;
}

BOOL GpiDeleteBitmap(HBITMAP hbm)
{
    GPI_LOCK;
    Bitmap* b = Find(G().bitmaps, hbm);
    // A bitmap selected into a PS is still the target of its drawing and has to be deselected
    // first.
    if (!b || b->selectedIn)
        return FALSE;
    // Pattern ids that name this bitmap are removed in every PS, so that none refers to a handle
    // that is gone.
    for (auto& [h, ps] : G().pss)
        for (auto it = ps->sets.begin(); it != ps->sets.end();)
            it = it->second == hbm ? ps->sets.erase(it) : std::next(it);
    G().bitmaps.erase(hbm);
    return TRUE;
}

HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm)
{
    GPI_PS(HBM_ERROR);
    Dc* dc = Find(G().dcs, ps->hdc);
    // Only memory contexts draw on a bitmap.
    if (!dc || dc->type != OD_MEMORY || dc->screen)
        return HBM_ERROR;
    Bitmap* b = nullptr;
    if (hbm)
    {
        b = Find(G().bitmaps, hbm);
        // A bitmap lives in one PS at a time.
        if (!b || (b->selectedIn && b->selectedIn != hps))
            return HBM_ERROR;
    }
    // Released before the new one is marked, so selecting the same bitmap again leaves it marked.
    // The old handle is returned, 0 if there was none.
    const HBITMAP old = ps->bitmap;
    if (Bitmap* ob = Find(G().bitmaps, old))
        ob->selectedIn = 0;
    ps->bitmap = hbm;
    if (b)
        b->selectedIn = hps;
    return old;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmpData)
{
    GPI_LOCK;
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!b || !pbmpData || pbmpData->cbFix < 16)
        return FALSE;
    // The caller's cbFix says how much room there is; that many bytes are written, and never more
    // than the full header.
    const ULONG cb = std::min<ULONG>(pbmpData->cbFix, sizeof(BITMAPINFOHEADER2));
    // The index surface gives the size of an indexed bitmap, since its colour copy may not have
    // been built yet.
    const Surface& s = Indexed(*b) ? b->index : b->surface;
    BITMAPINFOHEADER2 h{};
    h.cbFix = cb;
    h.cx = static_cast<ULONG>(s.cx);
    h.cy = static_cast<ULONG>(s.cy);
    h.cPlanes = 1;
    h.cBitCount = b->bitCount;
    std::memcpy(pbmpData, &h, cb);
    return TRUE;
}

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop, ULONG)
{
    GPI_LOCK;
    Ps* t = FindPs(hpsTarget);
    if (!t || !aptlPoints || lCount < 2 || lCount > 4 || lRop < 0 || lRop > 0xFF)
        return GPI_ERROR;
    const ULONG rop = static_cast<ULONG>(lRop);
    Source src;
    Ps* s = nullptr;
    // Operations that ignore the source may be called without a source PS and with just the two
    // target points.
    if (UsesSource(rop))
    {
        s = FindPs(hpsSource);
        if (!s || lCount < 3)
            return GPI_ERROR;
        src = SourceOfPs(*s);
    }
    if (aptlPoints[1].x <= aptlPoints[0].x || aptlPoints[1].y <= aptlPoints[0].y)
        return GPI_OK;
    // The upper right target corner is exclusive.
    long long x0, y0, x1, y1;
    bool mx, my;
    // Made inclusive before the transform, because mirroring maps whole pixels.
    TargetRect(*t, aptlPoints[0], {aptlPoints[1].x - 1, aptlPoints[1].y - 1}, x0, y0, x1, y1, mx, my);
    long long sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
    if (s)
    {
        sx0 = static_cast<long long>(aptlPoints[2].x) + s->orgX;
        sy0 = static_cast<long long>(aptlPoints[2].y) + s->orgY;
        if (lCount == 4)
        {
            sx1 = static_cast<long long>(aptlPoints[3].x) + s->orgX;
            sy1 = static_cast<long long>(aptlPoints[3].y) + s->orgY;
        }
        else
        {
            // With three points the source has the target's size. A fourth point gives the source
            // its own corner, and the picture is stretched or squeezed to fit.
            sx1 = sx0 + (static_cast<long long>(aptlPoints[1].x) - aptlPoints[0].x);
            sy1 = sy0 + (static_cast<long long>(aptlPoints[1].y) - aptlPoints[0].y);
        }
    }
    Blit(*t, x0, y0, x1, y1, mx, my, src, sx0, sy0, sx1, sy1, rop);
    return GPI_OK;
}

LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptlPoints, LONG lRop, ULONG)
{
    meta::RecBitmap(hpsTarget, hbmSource, lCount, aptlPoints);
    GPI_LOCK;
    Ps* t = FindPs(hpsTarget);
    Bitmap* b = Find(G().bitmaps, hbmSource);
    if (!t || !b || !aptlPoints || lCount != 4 || lRop < 0 || lRop > 0xFF)
        return GPI_ERROR;
    long long x0, y0, x1, y1;
    bool mx, my;
    // Here the target corners are both inclusive, unlike GpiBitBlt, while the source's upper right
    // stays exclusive. The corners (0, 0) and (9, 9) make a target of 10 pixels.
    TargetRect(*t, aptlPoints[0], aptlPoints[1], x0, y0, x1, y1, mx, my);
    const Source src = SourceOfBitmap(b);
    Blit(*t, x0, y0, x1, y1, mx, my, src, aptlPoints[2].x, aptlPoints[2].y, aptlPoints[3].x, aptlPoints[3].y,
         static_cast<ULONG>(lRop));
    return GPI_OK;
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG clrFore, LONG clrBack,
                   ULONG fl)
{
    GPI_LOCK;
    Ps* t = FindPs(hpsDst);
    Bitmap* b = Find(G().bitmaps, hbm);
    if (!t || !b || !pptlDst)
        return FALSE;
    // Just the size is needed, and the index surface has it even when the colour copy is stale.
    const Surface& bs = Indexed(*b) ? b->index : b->surface;
    RECTL src{0, 0, bs.cx, bs.cy};
    if (pwrcSrc)
        src = *pwrcSrc;
    long long x0 = pptlDst->x, y0 = pptlDst->y;
    // Inclusive end: a source 32 pixels wide drawn at 10 ends at 41.
    long long x1 = x0 + (static_cast<long long>(src.xRight) - src.xLeft) - 1;
    long long y1 = y0 + (static_cast<long long>(src.yTop) - src.yBottom) - 1;
    if (fl & DBM_STRETCH)
    {
        // With DBM_STRETCH the caller passes a whole rectangle through the point parameter, with
        // exclusive right and top.
        const RECTL& dst = *reinterpret_cast<const RECTL*>(pptlDst);
        x0 = dst.xLeft;
        y0 = dst.yBottom;
        x1 = dst.xRight - 1;
        y1 = dst.yTop - 1;
    }
    if (x1 < x0 || y1 < y0)
        return TRUE;
    // 1 bits take the foreground colour, 0 bits the background colour (or the image attributes).
    const Attrs saved = t->a;
    Source from = SourceOfBitmap(b);
    if (b->bitCount == 1)
    {
        from.foreBack = true;
        if (!(fl & DBM_IMAGEATTRS))
        {
            // Blit gives 0 bits the image foreground and 1 bits the background, the reverse of
            // this call's rule, so the two colours go in crosswise.
            t->a.image.lColor = clrBack;
            t->a.image.lBackColor = clrFore;
        }
        else
            std::swap(t->a.image.lColor, t->a.image.lBackColor);
    }
    Blit(*t, x0 + t->orgX, y0 + t->orgY, x1 + t->orgX, y1 + t->orgY, false, false, from, src.xLeft, src.yBottom,
         src.xRight, src.yTop, (fl & DBM_INVERT) ? ROP_NOTSRCCOPY : ROP_SRCCOPY, (fl & DBM_HALFTONE) != 0);
    // The colours were lent to the blit alone, and the PS gets its own attributes back.
    t->a = saved;
    return TRUE;
}

LONG GpiDrawBits(HPS hps, const void* pBits, const BITMAPINFO2* pbmiInfoTable, LONG lCount, const POINTL* aptlPoints,
                 LONG lRop, ULONG flOptions)
{
    GPI_PS(GPI_ERROR);
    (void)flOptions;
    if (!pBits || !pbmiInfoTable || pbmiInfoTable->cbFix < 16 || !aptlPoints || lCount != 4 || lRop < 0 ||
        lRop > 0xFF)
        return GPI_ERROR;
    // The bits become a temporary bitmap without a handle, which is freed when the call returns.
    auto b = NewBitmap(pbmiInfoTable->cx, pbmiInfoTable->cy, pbmiInfoTable->cBitCount);
    if (!b || !LoadBits(*b, static_cast<const BYTE*>(pBits), pbmiInfoTable))
        return GPI_ERROR;
    long long x0, y0, x1, y1;
    bool mx, my;
    TargetRect(*ps, aptlPoints[0], aptlPoints[1], x0, y0, x1, y1, mx, my);
    // Same corner rules as GpiWCBitBlt: inclusive in the target, exclusive at the source's upper
    // right.
    Blit(*ps, x0, y0, x1, y1, mx, my, SourceOfBitmap(b.get()), aptlPoints[2].x, aptlPoints[2].y, aptlPoints[3].x,
         aptlPoints[3].y, static_cast<ULONG>(lRop));
    return GPI_OK;
}

namespace
{
USHORT Le16(const BYTE* p)
{
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}

// Put together byte by byte, so the data need no alignment and the host's byte order does not
// matter.
ULONG Le32(const BYTE* p)
{
    return static_cast<ULONG>(p[0]) | static_cast<ULONG>(p[1]) << 8 | static_cast<ULONG>(p[2]) << 16 |
           static_cast<ULONG>(p[3]) << 24;
}

// A bitmap from a bitmap file (a leading array header is passed over; the pel offset counts
// from the record's start); null for anything unsound. Nothing is read outside the bytes.
std::unique_ptr<Bitmap> BitmapFromFile(const std::vector<BYTE>& d)
{
    std::size_t at = 0;
    if (d.size() >= 2 && d[0] == 'B' && d[1] == 'A')
        at = 14;
    // Room for the 14-byte file header and the smallest info header, checked before any field is
    // read.
    if (d.size() < at + 14 + 12 || d[at] != 'B' || d[at + 1] != 'M')
        return nullptr;
    const ULONG offBits = Le32(&d[at + 10]);
    const BYTE* h = &d[at + 14];
    const ULONG cbFix = Le32(h);
    // Room for a 64-byte header and 256 entries.
    std::vector<BYTE> infoBytes(64 + 256 * 4, 0);
    // Both kinds of header are rewritten into one 64-byte form with the table directly behind it,
    // which is what LoadBits and InfoTable expect.
    auto* info = reinterpret_cast<BITMAPINFO2*>(infoBytes.data());
    info->cbFix = 64;
    std::size_t tableAt = 0, entry = 0, entries = 0;
    // The short header has 16-bit sizes and table entries of three bytes; the longer ones have
    // 32-bit sizes and four bytes per entry.
    if (cbFix == 12)
    {
        info->cx = Le16(h + 4);
        info->cy = Le16(h + 6);
        info->cBitCount = Le16(h + 10);
        tableAt = at + 14 + 12;
        entry = 3;
    }
    else
    {
        // The length is checked against the data first, so the fields read below it are present.
        if (cbFix < 16 || cbFix > 64 || d.size() < at + 14 + cbFix)
            return nullptr;
        info->cx = Le32(h + 4);
        info->cy = Le32(h + 8);
        info->cBitCount = Le16(h + 14);
        if (cbFix >= 20 && Le32(h + 16) != 0)
            return nullptr; // compressed records are not loaded
        if (cbFix >= 36)
            entries = Le32(h + 32);
        tableAt = at + 14 + cbFix;
        entry = 4;
    }
    const ULONG bits = info->cBitCount;
    if (bits <= 8)
    {
        const std::size_t full = std::size_t{1} << bits;
        // 0 stands for a full table, and a count larger than the format can address is cut to it.
        entries = entries == 0 || entries > full ? full : entries;
        if (d.size() < tableAt + entries * entry)
            return nullptr;
        // Blue, green and red come first in both kinds of entry, so three bytes are enough; the
        // fourth stays zero.
        for (std::size_t i = 0; i < entries; ++i)
            std::memcpy(&info->argbColor[i], &d[tableAt + i * entry], 3);
    }
    auto b = NewBitmap(info->cx, info->cy, static_cast<USHORT>(bits));
    if (!b)
        return nullptr;
    const unsigned long long stride = (static_cast<unsigned long long>(info->cx) * bits + 31) / 32 * 4;
    // The offset is compared before it is subtracted, so the remaining length cannot wrap.
    // NewBitmap has already limited the size, which keeps the product small.
    if (offBits > d.size() || stride * info->cy > d.size() - offBits || !LoadBits(*b, d.data() + offBits, info))
        return nullptr;
    return b;
}

// A copy scaled to cx x cy by nearest pels.
std::unique_ptr<Bitmap> Scaled(Bitmap& from, ULONG cx, ULONG cy)
{
    auto b = NewBitmap(cx, cy, from.bitCount);
    if (!b)
        return nullptr;
    // With the same table the copied indexes keep their colours.
    b->table = from.table;
    b->hasTable = from.hasTable;
    const Surface& src = Indexed(from) ? IndexOf(from) : from.surface;
    Surface& dst = Indexed(*b) ? b->index : b->surface;
    // Source position is target position times source size over target size, rounded down:
    // shrinking 4 columns to 2 takes 0 and 2. The product is formed in 64 bits.
    for (LONG y = 0; y < dst.cy; ++y)
        for (LONG x = 0; x < dst.cx; ++x)
            dst.Row(y)[x] = src.Row(static_cast<LONG>(static_cast<long long>(y) * src.cy / dst.cy))
                                [static_cast<LONG>(static_cast<long long>(x) * src.cx / dst.cx)];
    b->rgbValid = !Indexed(*b);
    return b;
}

// A pointer as pels: colour, and the AND and XOR masks (AND 1 and XOR 0 keep the target, AND 1
// and XOR 1 invert it).
struct PointerPels
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> rgb;
    std::vector<BYTE> andMask, xorMask;
};

// The system icons: a framed window for the application icon, discs of their colours for the
// message icons.
bool SystemIconPels(LONG id, PointerPels& p)
{
    // False lets WinDrawPointer go on and try a loaded pointer.
    if (id < SPTR_APPICON || id > SPTR_ICONWARNING)
        return false;
    p.cx = p.cy = 32;
    p.rgb.assign(32 * 32, 0);
    // Starts fully transparent; a pixel becomes opaque when its AND mask is cleared at the end of
    // the loop.
    p.andMask.assign(32 * 32, 1);
    p.xorMask.assign(32 * 32, 0);
    ULONG fill = 0;
    switch (id)
    {
    case SPTR_ICONINFORMATION: fill = 0x0000FF; break;
    case SPTR_ICONQUESTION: fill = 0x00FF00; break;
    case SPTR_ICONERROR: fill = 0xFF0000; break;
    case SPTR_ICONWARNING: fill = 0xFFFF00; break;
    default: break;
    }
    for (LONG y = 0; y < 32; ++y)
        for (LONG x = 0; x < 32; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y * 32 + x);
            if (id == SPTR_APPICON)
            {
                if (x < 2 || y < 2 || x > 29 || y > 29)
                    continue;
                // A one-pixel frame, and from row 24 up a solid band, which is at the top because
                // y grows upwards.
                const bool frame = x == 2 || y == 2 || x == 29 || y == 29 || y >= 24;
                p.rgb[i] = frame ? 0x000080 : 0xFFFFFF;
            }
            else
            {
                // Doubled distances from the centre at 15.5 avoid fractions. The disc has a
                // doubled radius of 30, that is 15 pixels, and beyond 26 comes a black rim of two
                // pixels.
                const LONG dx = 2 * x - 31, dy = 2 * y - 31;
                const LONG r2 = dx * dx + dy * dy;
                if (r2 > 30 * 30)
                    continue;
                p.rgb[i] = r2 > 26 * 26 ? 0x000000 : fill;
            }
            p.andMask[i] = 0;
        }
    return true;
}

// A loaded colour pointer record (checked when it was loaded).
bool LoadedPointerPels(const std::vector<BYTE>& d, PointerPels& p)
{
    std::size_t at = d.size() >= 2 && d[0] == 'B' && d[1] == 'A' ? 14 : 0;
    const BYTE* m = &d[at];
    const ULONG maskBits = Le32(m + 10);
    // The mask bitmap holds two masks one above the other, so its height is twice the pointer's.
    const LONG cx = Le16(m + 18), cy = Le16(m + 20) / 2;
    // The colour record follows the mask's file header of 14 bytes, its info header of 12, and a
    // table of two entries of 3 bytes.
    const std::size_t next = at + 14 + 12 + 6;
    const BYTE* c = &d[next];
    const ULONG colourBits = Le32(c + 10);
    const USHORT bits = Le16(c + 24);
    p.cx = cx;
    p.cy = cy;
    const std::size_t n = static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy);
    p.rgb.assign(n, 0);
    p.andMask.assign(n, 0);
    p.xorMask.assign(n, 0);
    // Both bitmaps pad their rows to 4 bytes, each by its own depth.
    const std::size_t maskStride = (static_cast<std::size_t>(cx) + 31) / 32 * 4;
    const std::size_t stride = (static_cast<std::size_t>(cx) * bits + 31) / 32 * 4;
    const std::size_t tableAt = next + 14 + 12;
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x);
            const auto bit = [&](LONG row) {
                return (d[maskBits + static_cast<std::size_t>(row) * maskStride + static_cast<std::size_t>(x) / 8] >>
                        (7 - x % 8)) & 1;
            };
            // The XOR mask is the lower half, the AND mask the upper.
            p.xorMask[i] = static_cast<BYTE>(bit(y));
            p.andMask[i] = static_cast<BYTE>(bit(y + cy));
            const BYTE* row = &d[colourBits + static_cast<std::size_t>(y) * stride];
            if (bits == 24)
                p.rgb[i] = static_cast<ULONG>(row[x * 3 + 2]) << 16 | static_cast<ULONG>(row[x * 3 + 1]) << 8 | row[x * 3];
            else
            {
                const std::size_t bitPos = static_cast<std::size_t>(x) * bits;
                // Unpacked from the high bits down, as in LoadBits.
                const ULONG index = (row[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                const BYTE* e = &d[tableAt + index * 3];
                p.rgb[i] = static_cast<ULONG>(e[2]) << 16 | static_cast<ULONG>(e[1]) << 8 | e[0];
            }
        }
    return true;
}
} // namespace

HBITMAP GpiLoadBitmap(HPS hps, HMODULE hModule, ULONG ulId, LONG lWidth, LONG lHeight)
{
    GPI_PS(0);
    (void)ps;
    std::vector<BYTE> bytes;
    // Resource ids are 16 bits wide, so larger values are refused before the cast could turn them
    // into another id.
    if (ulId > 0xFFFF || lWidth < 0 || lHeight < 0 ||
        !os2::ResourceBytes(hModule, RT_BITMAP, static_cast<USHORT>(ulId), bytes))
        return 0;
    auto b = BitmapFromFile(bytes);
    if (!b)
        return 0;
    const Surface& s = Indexed(*b) ? b->index : b->surface;
    // A width or height of 0 keeps the bitmap's own. When neither differs, no scaled copy is made.
    if ((lWidth && lWidth != s.cx) || (lHeight && lHeight != s.cy))
    {
        b = Scaled(*b, static_cast<ULONG>(lWidth ? lWidth : s.cx), static_cast<ULONG>(lHeight ? lHeight : s.cy));
        if (!b)
            return 0;
    }
    return AddBitmap(std::move(b));
}

BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs)
{
    GPI_PS(FALSE);
    PointerPels p;
    std::vector<BYTE> record;
    // System pointers are tried first. The record of a loaded one is decoded only if it could be
    // fetched.
    if (!SystemIconPels(os2::SysPointerId(hptr), p) &&
        !(os2::QueryLoadedPointerRecord(hptr, record) && LoadedPointerPels(record, p)))
        return FALSE;
    Surface* s = SurfaceOf(*ps);
    if (!s)
        return TRUE;
    // Made before the target is computed, since the origin may be refreshed by it.
    Clip clip(*ps, *s);
    const POINTL d = ToDevice(*ps, {x, y});
    for (LONG row = 0; row < p.cy; ++row)
        clip.ForSpan(*s, d.y + ps->orgY + row, d.x + ps->orgX, d.x + ps->orgX + p.cx,
                     [&](ULONG* out, LONG yy, LONG a, LONG b) {
                         for (LONG xx = a; xx < b; ++xx)
                         {
                             if ((fs & DP_HALFTONED) && ((xx + yy) & 1))
                                 continue;
                             // Goes back from the surface column to the pointer's own column,
                             // because clipping may have cut off the left part.
                             const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(p.cx) +
                                                   static_cast<std::size_t>(xx - (d.x + ps->orgX));
                             // An AND bit of 1 keeps the screen, or inverts it when the XOR bit is
                             // set as well; 0 takes the pointer's colour.
                             if (p.andMask[i])
                             {
                                 if (p.xorMask[i])
                                     out[xx] = ~out[xx] & RGB_MASK;
                                 continue;
                             }
                             out[xx] = (fs & DP_INVERTED) ? ~p.rgb[i] & RGB_MASK : p.rgb[i];
                         }
                     });
    return TRUE;
}

LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   FONTMETRICS* afmMetrics)
{
    GPI_PS(GPI_ALTERROR);
    if (!plReqFonts || *plReqFonts < 0 || lMetricsLength < 0 || (*plReqFonts > 0 && lMetricsLength > 0 && !afmMetrics))
        return GPI_ALTERROR;
    std::vector<const FONTMETRICS*> match;
    // Added fonts replace the installed ones completely; the two lists are not merged.
    const std::vector<FONTMETRICS>& table = G().fonts.empty() ? InstalledFonts() : G().fonts;
    if (flOptions & QF_PUBLIC)
        for (const auto& f : table)
            if (!pszFacename || std::strcmp(f.szFacename, pszFacename) == 0)
                match.push_back(&f);
    const LONG total = static_cast<LONG>(match.size());
    const LONG n = std::min(*plReqFonts, total);
    // Records are placed lMetricsLength apart, so a caller with a shorter structure gets the
    // leading part of each and one with a longer structure keeps its extra bytes.
    const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(lMetricsLength), sizeof(FONTMETRICS));
    for (LONG i = 0; i < n && len > 0; ++i)
        std::memcpy(reinterpret_cast<BYTE*>(afmMetrics) + static_cast<std::size_t>(i) * static_cast<std::size_t>(lMetricsLength),
                    match[static_cast<std::size_t>(i)], len);
    *plReqFonts = n;
    // The number of matches that did not fit: of 5 fonts with room for 2, two are written and 3
    // returned. Asking with a count of 0 therefore tells how many there are.
    return total - n;
}

BOOL GpiQueryDefCharBox(HPS hps, PSIZEL psizlSize)
{
    GPI_PS(FALSE);
    if (!psizlSize)
        return FALSE;
    *psizlSize = {8, 16};
    return TRUE;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox)
{
    GPI_PS(FALSE);
    if (!psizfxBox)
        return FALSE;
    // The font itself is not opened here; CurrentFont does that from the box when text is next
    // measured or drawn.
    ps->a.charBox = ps->a.chr.sizfxCell = *psizfxBox;
    return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, SIZEF* psizfxSize)
{
    GPI_PS(FALSE);
    if (!psizfxSize)
        return FALSE;
    *psizfxSize = ps->a.charBox;
    return TRUE;
}

BOOL GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle)
{
    GPI_PS(FALSE);
    // A zero vector has no direction. Its length does not matter otherwise, as TurnOf scales it to
    // one.
    if (!pgradlAngle || (pgradlAngle->x == 0 && pgradlAngle->y == 0))
        return FALSE;
    ps->a.chr.ptlAngle = {pgradlAngle->x, pgradlAngle->y};
    return TRUE;
}

BOOL GpiQueryCharAngle(HPS hps, GRADIENTL* pgradlAngle)
{
    GPI_PS(FALSE);
    if (!pgradlAngle)
        return FALSE;
    *pgradlAngle = {ps->a.chr.ptlAngle.x, ps->a.chr.ptlAngle.y};
    return TRUE;
}

namespace
{
using os2::fonts::FontInstance;
using os2::fonts::LogicalFont;

// The most characters one string call takes.
constexpr LONG MAX_STRING = 512;

LONG FixedToPixels(FIXED v)
{
    // Sizes ignore the sign, and the magnitude is rounded to the nearest pixel: 13.5 becomes 14
    // and -8 becomes 8. The 64-bit step lets the smallest FIXED be negated.
    const long long a = v < 0 ? -static_cast<long long>(v) : v;
    return static_cast<LONG>((a + 0x8000) >> 16);
}

const LogicalFont& CurrentLogicalFont(const Ps& ps)
{
    // Used for set 0 and made once. The reference for any other set points into the PS and holds
    // until that font is deleted.
    static const LogicalFont fallback = os2::fonts::DefaultLogicalFont();
    auto it = ps.logFonts.find(ps.a.chr.usSet);
    return it == ps.logFonts.end() ? fallback : it->second;
}

// The face the PS draws with: its character set at its character box.
std::shared_ptr<const FontInstance> CurrentFont(const Ps& ps)
{
    // Looked up again for each call, so a change of set or box takes effect with the next string.
    return os2::fonts::OpenLogicalFont(CurrentLogicalFont(ps), FixedToPixels(ps.a.charBox.cx),
                                       FixedToPixels(ps.a.charBox.cy));
}

// How text pixels reach the surface. One value is filled in per string and passed by pointer
// through the font's drawing callback; variants for background or ink are copies with some fields
// changed.
struct TextPaint
{
    Surface* s;
    const Clip* clip;
    ULONG colour;
    LONG mix;
    bool halftone;
    bool limited;
    LONG x0, y0, x1, y1; // extra limit (surface coordinates, exclusive)
    // While turned text is laid out upright, its pixels are collected here instead.
    std::vector<POINTL>* collect = nullptr;

    void Plot(LONG x, LONG y) const
    {
        // Collected pixels skip all limits here. They are checked when PlotTurned plots them at
        // their final place.
        if (collect)
        {
            collect->push_back({x, y});
            return;
        }
        if (limited && (x < x0 || x >= x1 || y < y0 || y >= y1))
            return;
        if (halftone && ((x + y) & 1))
            return;
        if (clip->Visible(x, y))
            s->Row(y)[x] = ApplyMix(mix, colour, s->Row(y)[x]);
    }
    // Goes pixel by pixel through Plot, so rectangles obey the same limit, halftone and clipping
    // as the glyphs.
    void Fill(LONG ax, LONG ay, LONG bx, LONG by) const // inclusive
    {
        for (LONG y = ay; y <= by; ++y)
            for (LONG x = ax; x <= bx; ++x)
                Plot(x, y);
    }
};

// A world rectangle (exclusive top right) as a surface box.
void SurfaceBox(const Ps& ps, const RECTL& r, LONG& x0, LONG& y0, LONG& x1, LONG& y1)
{
    const POINTL a = ToDevice(ps, {r.xLeft, r.yBottom});
    // The corner is moved to the last pixel inside, mapped, and made exclusive again below.
    // Mapping the exclusive corner itself would shift a mirrored box by one pixel.
    const POINTL b = ToDevice(ps, {r.xRight - 1, r.yTop - 1});
    x0 = std::min(a.x, b.x) + ps.orgX;
    x1 = std::max(a.x, b.x) + ps.orgX + 1;
    y0 = std::min(a.y, b.y) + ps.orgY;
    y1 = std::max(a.y, b.y) + ps.orgY + 1;
}

// Draws a string with its baseline starting at the surface point; underscore and strikeout as
// the font's lines. Returns the pen advance.
LONG PaintString(const FontInstance& font, const BYTE* chars, std::size_t n, const LONG* inc, LONG sx, LONG sy,
                 const TextPaint& paint, bool underscore, bool strikeout, bool hollow)
{
    // Collected pixels may land anywhere once turned.
    const os2::fonts::ClipBox box = paint.collect ? os2::fonts::ClipBox{sx - 0x8000, sy - 0x8000, sx + 0x8000, sy + 0x8000}
                                                  : os2::fonts::ClipBox{0, 0, paint.s->cx, paint.s->cy};
    // The font calls back for each ink pixel. The paint passes as an untyped pointer, and the
    // callback gives it its type again.
    const LONG end = font.DrawString(chars, n, inc, sx, sy, box,
                                     [](void* c, LONG x, LONG y) { static_cast<const TextPaint*>(c)->Plot(x, y); },
                                     const_cast<TextPaint*>(&paint), hollow);
    const FONTMETRICS& m = font.Metrics();
    if (end > sx && underscore)
    {
        // The position counts downwards from the baseline and the line grows down from there:
        // position 2 and size 1 fill the single row sy - 2.
        const LONG top = sy - m.lUnderscorePosition;
        paint.Fill(sx, top - m.lUnderscoreSize + 1, end - 1, top);
    }
    if (end > sx && strikeout)
    {
        // The strikeout position counts upwards, and its thickness is added above it.
        const LONG bottom = sy + m.lStrikeoutPosition;
        paint.Fill(sx, bottom, end - 1, bottom + m.lStrikeoutSize - 1);
    }
    return end - sx;
}

// The character angle as a unit direction; upright is (1, 0).
struct Turn
{
    double c = 1, s = 0;
    bool upright = true;
    // Whole quarter turns map pixels exactly.
    int quarter = 0; // 0..3, or -1 for another angle
};

Turn TurnOf(const Ps& ps)
{
    Turn t;
    const POINTL a = ps.a.chr.ptlAngle;
    // The default angle (0, 0) from a cleared bundle counts as upright, like any vector pointing
    // right.
    if ((a.x > 0 && a.y == 0) || (a.x == 0 && a.y == 0))
        return t;
    const double len = std::hypot(static_cast<double>(a.x), static_cast<double>(a.y));
    t.c = a.x / len;
    t.s = a.y / len;
    t.upright = false;
    // Quarters count anticlockwise from the right: 1 is up, 2 is left, 3 is down. Everything else
    // is -1 and needs sampling.
    t.quarter = a.y == 0 ? 2 : a.x == 0 ? (a.y > 0 ? 1 : 3) : -1;
    return t;
}

// An offset (dx, dy) from the start turned by the angle, rounded.
POINTL Turned(const Turn& t, LONG dx, LONG dy)
{
    // Whole quarters use integers alone. One quarter turns (5, 0) into (0, 5), so a line of text
    // runs upwards.
    switch (t.quarter)
    {
    case 0: return {dx, dy};
    case 1: return {-dy, dx};
    case 2: return {-dx, -dy};
    case 3: return {dy, -dx};
    default: break;
    }
    return {static_cast<LONG>(std::lround(dx * t.c - dy * t.s)), static_cast<LONG>(std::lround(dx * t.s + dy * t.c))};
}

// Paints pixels laid out upright around (sx, sy) turned by the angle. Quarter turns move each
// pixel; other angles sample the upright pixels for each target pixel (nearest), so the glyphs
// keep no holes.
void PlotTurned(const Turn& t, const std::vector<POINTL>& pixels, LONG sx, LONG sy, const TextPaint& paint)
{
    if (pixels.empty())
        return;
    // A quarter turn maps pixels one to one, so moving them leaves no gaps.
    if (t.quarter >= 0)
    {
        for (const POINTL& p : pixels)
        {
            const POINTL d = Turned(t, p.x - sx, p.y - sy);
            paint.Plot(sx + d.x, sy + d.y);
        }
        return;
    }
    LONG minX = pixels[0].x, maxX = minX, minY = pixels[0].y, maxY = minY;
    for (const POINTL& p : pixels)
    {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const LONG w = maxX - minX + 1, h = maxY - minY + 1;
    // The collected pixels as a bitmap of their bounding box, so the loop below can ask quickly
    // whether an upright pixel was inked.
    std::vector<BYTE> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (const POINTL& p : pixels)
        mask[static_cast<std::size_t>(p.y - minY) * static_cast<std::size_t>(w) + static_cast<std::size_t>(p.x - minX)] = 1;
    LONG bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    bool first = true;
    // The turned corners enclose the turned text, so the loop visits only the box around them.
    // These are offsets from the start point.
    for (const POINTL corner : {POINTL{minX, minY}, POINTL{maxX, minY}, POINTL{minX, maxY}, POINTL{maxX, maxY}})
    {
        const POINTL d = Turned(t, corner.x - sx, corner.y - sy);
        bx0 = first ? d.x : std::min(bx0, d.x), bx1 = first ? d.x : std::max(bx1, d.x);
        by0 = first ? d.y : std::min(by0, d.y), by1 = first ? d.y : std::max(by1, d.y);
        first = false;
    }
    // One pixel more on each side, since the corners were rounded.
    for (LONG y = by0 - 1; y <= by1 + 1; ++y)
        for (LONG x = bx0 - 1; x <= bx1 + 1; ++x)
        {
            // Back to the upright layout: turn by the opposite angle.
            const LONG ux = sx + static_cast<LONG>(std::lround(x * t.c + y * t.s));
            const LONG uy = sy + static_cast<LONG>(std::lround(-x * t.s + y * t.c));
            // Most of the box around slanted text lies outside the upright area; the test also
            // keeps the mask access in range.
            if (ux < minX || ux > maxX || uy < minY || uy > maxY)
                continue;
            if (mask[static_cast<std::size_t>(uy - minY) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ux - minX)])
                paint.Plot(sx + x, sy + y);
        }
}
} // namespace

LONG GpiCreateLogFont(HPS hps, PCSZ, LONG lLcid, const FATTRS* pfat)
{
    GPI_PS(GPI_ERROR);
    // Ids in use are refused, so a font is replaced by deleting the old one first.
    if (!pfat || lLcid < 1 || lLcid > 254 || ps->logFonts.count(lLcid) || ps->sets.count(lLcid))
        return GPI_ERROR;
    LogicalFont font;
    // FONT_DEFAULT also stores a usable font under the id; the caller learns from the answer that
    // the request had no match.
    const LONG answer = os2::fonts::ResolveLogicalFont(*pfat, font);
    if (answer == GPI_ERROR)
        return GPI_ERROR;
    ps->logFonts[lLcid] = font;
    return answer;
}

BOOL GpiSetCharSet(HPS hps, LONG llcid)
{
    GPI_PS(FALSE);
    // Only fonts of this PS can be selected, and 0 returns to the default font.
    if (llcid != 0 && !ps->logFonts.count(llcid))
        return FALSE;
    ps->a.chr.usSet = static_cast<USHORT>(llcid);
    return TRUE;
}

LONG GpiQueryCharSet(HPS hps)
{
    GPI_PS(GPI_ERROR);
    return ps->a.chr.usSet;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics)
{
    GPI_PS(FALSE);
    if (lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics))
        return FALSE;
    auto font = CurrentFont(*ps);
    if (!font)
        return FALSE;
    // Copies the leading part for a shorter structure and stops at the end of the metrics for a
    // longer one.
    std::memcpy(pfmMetrics, &font->Metrics(),
                std::min<std::size_t>(static_cast<std::size_t>(lMetricsLength), sizeof(FONTMETRICS)));
    return TRUE;
}

LONG GpiCharStringPosAt(HPS hps, const POINTL* pptlStart, const RECTL* prclRect, ULONG flOptions, LONG lCount,
                        PCSZ pchString, const LONG* alAdx)
{
    meta::RecCharString(hps, pptlStart, lCount, pchString);
    GPI_PS(GPI_ERROR);
    // Increments are needed when CHS_VECTOR is set and there are characters, and a rectangle when
    // it is to be filled or clipped to.
    if (!pptlStart || lCount < 0 || lCount > MAX_STRING || (lCount > 0 && !pchString) ||
        ((flOptions & CHS_VECTOR) && lCount > 0 && !alAdx) || ((flOptions & (CHS_OPAQUE | CHS_CLIP)) && !prclRect))
        return GPI_ERROR;
    auto font = CurrentFont(*ps);
    if (!font)
        return GPI_ERROR;
    const auto* chars = reinterpret_cast<const BYTE*>(pchString);
    const std::size_t n = static_cast<std::size_t>(lCount);
    const LogicalFont& lf = CurrentLogicalFont(*ps);
    const LONG* inc = (flOptions & CHS_VECTOR) ? alAdx : nullptr;
    const auto offsets = os2::fonts::CharPositions(*font, chars, n, inc, lf.kerning);
    // The font draws with explicit steps made from the positions, so drawing and measuring agree
    // with kerning or given increments included. Positions 0, 5, 5, 14 give the steps 5, 0, 9.
    std::vector<LONG> steps(n);
    for (std::size_t i = 0; i < n; ++i)
        steps[i] = offsets[i + 1] - offsets[i];

    // Without a surface the drawing is left out, but the current position is still set below.
    if (Surface* s = SurfaceOf(*ps))
    {
        Clip clip(*ps, *s);
        const POINTL d = ToDevice(*ps, *pptlStart);
        const LONG sx = d.x + ps->orgX;
        const LONG sy = d.y + ps->orgY;
        TextPaint paint{s, &clip, Resolve(ps->a, ps->a.chr.lColor, false), ps->a.chr.usMixMode, false, false, 0, 0, 0, 0};
        if (paint.mix == FM_DEFAULT)
            paint.mix = FM_OVERPAINT;
        if (prclRect && (flOptions & (CHS_OPAQUE | CHS_CLIP)))
        {
            LONG x0, y0, x1, y1;
            SurfaceBox(*ps, *prclRect, x0, y0, x1, y1);
            if (flOptions & CHS_OPAQUE)
            {
                // The background rectangle is filled by a copy made before the clip limit is set,
                // in plain overpaint whatever the character mix is.
                TextPaint back = paint;
                back.colour = Resolve(ps->a, ps->a.chr.lBackColor, true);
                back.mix = FM_OVERPAINT;
                back.Fill(x0, y0, x1 - 1, y1 - 1);
            }
            if (flOptions & CHS_CLIP)
            {
                paint.limited = true;
                // Limits the text to the rectangle in addition to the clipping of the PS.
                paint.x0 = x0, paint.y0 = y0, paint.x1 = x1, paint.y1 = y1;
            }
        }
        const Turn turn = TurnOf(*ps);
        std::vector<POINTL> collected;
        const LONG backMix = ps->a.chr.usBackMixMode;
        // The cells are painted only for a background mix that does something, and only when the
        // string has a width.
        if (backMix != BM_LEAVEALONE && backMix != BM_DEFAULT && offsets.back() > 0)
        {
            // The character cells take the background first.
            TextPaint back = paint;
            back.colour = Resolve(ps->a, ps->a.chr.lBackColor, true);
            back.mix = backMix;
            const FONTMETRICS& m = font->Metrics();
            if (!turn.upright)
                back.collect = &collected;
            // The cells reach from the descender below the baseline to the ascender above it, over
            // the whole advance of the string.
            back.Fill(sx, sy - m.lMaxDescender, sx + offsets.back() - 1, sy + m.lMaxAscender - 1);
            if (!turn.upright)
            {
                // Plotting must go to the surface now; with the collector still set, the turned
                // pixels would land in the list being read.
                back.collect = nullptr;
                PlotTurned(turn, collected, sx, sy, back);
                // Emptied, because the ink is gathered in the same list and must not include the
                // background.
                collected.clear();
            }
        }
        TextPaint ink = paint;
        if (!turn.upright)
            ink.collect = &collected;
        // Underscore and strikeout come from the font or from the options, whichever asks for
        // them.
        PaintString(*font, chars, n, steps.data(), sx, sy, ink, lf.underscore || (flOptions & CHS_UNDERSCORE),
                    lf.strikeout || (flOptions & CHS_STRIKEOUT), lf.outlineEffect);
        if (!turn.upright)
            PlotTurned(turn, collected, sx, sy, paint);
    }
    // Without CHS_LEAVEPOS the current position stays at the start.
    const POINTL along = Turned(TurnOf(*ps), offsets.back(), 0);
    // The end lies along the character angle, so turned text is followed in its own direction.
    const POINTL endWorld{pptlStart->x + along.x, pptlStart->y + along.y};
    ps->cp = ToDevice(*ps, (flOptions & CHS_LEAVEPOS) ? endWorld : *pptlStart);
    // The position was set by text and not by a line, so the next line has to paint its first
    // pixel.
    ps->cpDrawn = false;
    return GPI_OK;
}

BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG flOptions, LONG lCount, PCSZ pchString,
                             const LONG* alXincrements, PPOINTL aptlPositions)
{
    GPI_PS(FALSE);
    if (!pptlStart || lCount < 0 || lCount > MAX_STRING || (lCount > 0 && !pchString) || !aptlPositions ||
        ((flOptions & CHS_VECTOR) && lCount > 0 && !alXincrements))
        return FALSE;
    auto font = CurrentFont(*ps);
    if (!font)
        return FALSE;
    // Same positions and the same angle as drawing uses, so the answers fall where
    // GpiCharStringPosAt puts the characters.
    const auto offsets =
        os2::fonts::CharPositions(*font, reinterpret_cast<const BYTE*>(pchString), static_cast<std::size_t>(lCount),
                                  (flOptions & CHS_VECTOR) ? alXincrements : nullptr, CurrentLogicalFont(*ps).kerning);
    const Turn turn = TurnOf(*ps);
    // Writes lCount + 1 points, the last being the end of the string, so the caller's array needs
    // that many.
    for (std::size_t i = 0; i < offsets.size(); ++i)
    {
        const POINTL d = Turned(turn, offsets[i], 0);
        aptlPositions[i] = {pptlStart->x + d.x, pptlStart->y + d.y};
    }
    return TRUE;
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints)
{
    GPI_PS(FALSE);
    if (lCount1 < 0 || lCount1 > MAX_STRING || (lCount1 > 0 && !pchString) || lCount2 < 0 ||
        (lCount2 > 0 && !aptlPoints))
        return FALSE;
    auto font = CurrentFont(*ps);
    if (!font)
        return FALSE;
    // Always computed in full and then cut to the number of points asked for.
    POINTL box[TXTBOX_COUNT];
    os2::fonts::TextBox(*font, reinterpret_cast<const BYTE*>(pchString), static_cast<std::size_t>(lCount1),
                        CurrentLogicalFont(*ps).kerning, box);
    const Turn turn = TurnOf(*ps);
    // The box is relative to the start of the string, so it turns about the origin.
    for (POINTL& p : box)
        p = Turned(turn, p.x, p.y);
    std::copy(box, box + std::min<LONG>(lCount2, TXTBOX_COUNT), aptlPoints);
    return TRUE;
}

LONG GpiQueryKerningPairs(HPS hps, LONG lCount, KERNINGPAIRS* akrnprData)
{
    GPI_PS(GPI_ALTERROR);
    if (lCount < 0 || (lCount > 0 && !akrnprData))
        return GPI_ALTERROR;
    auto font = CurrentFont(*ps);
    if (!font)
        return GPI_ALTERROR;
    // Asking for no pairs is valid and needs no buffer.
    if (lCount == 0)
        return 0;
    return os2::fonts::CopyKerningPairs(*font, lCount, akrnprData);
}

LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd)
{
    GPI_PS(0);
    if (!lpchText || !prcl)
        return 0;
    auto font = CurrentFont(*ps);
    if (!font)
        return 0;
    // One call handles one line. The result tells how many characters were used, so the caller can
    // go on with the rest of the text.
    const os2::fonts::DrawTextLine line = os2::fonts::LayoutDrawText(*font, lpchText, cchText, *prcl, flCmd);
    const FONTMETRICS& m = font->Metrics();
    // Asks for the extent alone: the rectangle is overwritten with the line's box and nothing is
    // drawn.
    if (flCmd & DT_QUERYEXTENT)
    {
        *prcl = {line.x, line.baseline - m.lMaxDescender, line.x + line.width, line.baseline + m.lMaxAscender};
        return line.consumed;
    }
    Surface* s = SurfaceOf(*ps);
    // The layout is still good without a surface, so the count is returned as usual.
    if (!s)
        return line.consumed;
    Clip clip(*ps, *s);
    TextPaint paint{s, &clip, Resolve(ps->a, clrFore, false), FM_OVERPAINT, (flCmd & DT_HALFTONE) != 0, true, 0, 0, 0, 0};
    // Text is kept inside the caller's rectangle. The limit is set after the Clip is made, when
    // the origin is current.
    SurfaceBox(*ps, *prcl, paint.x0, paint.y0, paint.x1, paint.y1);
    if (flCmd & DT_ERASERECT)
    {
        TextPaint back = paint;
        back.colour = Resolve(ps->a, clrBack, true);
        // The erased background stays solid even when the text itself is halftoned.
        back.halftone = false;
        back.Fill(paint.x0, paint.y0, paint.x1 - 1, paint.y1 - 1);
    }
    const POINTL d = ToDevice(*ps, {line.x, line.baseline});
    const LONG sx = d.x + ps->orgX;
    const LONG sy = d.y + ps->orgY;
    // The font's own underscore and strikeout count only when the text attributes are asked for;
    // the flags of this call work without that.
    const bool textAttrs = flCmd & DT_TEXTATTRS;
    const LogicalFont& lf = CurrentLogicalFont(*ps);
    PaintString(*font, line.chars.data(), line.chars.size(), nullptr, sx, sy, paint,
                (flCmd & DT_UNDERSCORE) || (textAttrs && lf.underscore), (flCmd & DT_STRIKEOUT) || (textAttrs && lf.strikeout),
                lf.outlineEffect);
    if (line.mnemonic >= 0)
    {
        // The mnemonic's line runs from its character's position to one pixel before the next.
        // Positions are taken without kerning, because the string was drawn without it too.
        const auto x = os2::fonts::CharPositions(*font, line.chars.data(), line.chars.size(), nullptr, false);
        const LONG top = sy - m.lUnderscorePosition;
        paint.Fill(sx + x[static_cast<std::size_t>(line.mnemonic)], top - m.lUnderscoreSize + 1,
                   sx + x[static_cast<std::size_t>(line.mnemonic) + 1] - 1, top);
    }
    return line.consumed;
}

namespace os2::gpi
{
// Lets other parts hold the graphics lock across several calls. Taking it directly does not count
// as a guard, so colour drawing is still folded back at the end of each call within.
std::recursive_mutex& GraphicsMutex()
{
    return G().mutex;
}

// A screen context apart from the shared one, so that a PS can be associated with it in the usual
// one-to-one way.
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

bool CloseScreenDc(HDC hdc)
{
    GPI_LOCK;
    Dc* dc = Find(G().dcs, hdc);
    // The shared context is refused, as the window presentation spaces draw through it.
    if (!dc || !dc->screen || dc->ps || hdc == G().screenDc)
        return false;
    G().dcs.erase(hdc);
    return true;
}

void BindWindowPs(HPS hps, HWND hwnd)
{
    GPI_LOCK;
    Ps* ps = FindPs(hps);
    // The desktop needs no binding: a PS on a screen context without a window already covers the
    // whole screen.
    if (!ps || hwnd == HWND_DESKTOP)
        return;
    auto& pm = os2::pm::Pm();
    std::lock_guard<std::mutex> lock(pm.mutex);
    // Clipped as a window PS, but made by GpiCreatePS and so destroyed by GpiDestroyPS.
    if (const os2::pm::Window* w = os2::pm::FindWindowLocked(hwnd))
    {
        // The origin and visible area follow at the first drawing, as for the other window
        // presentation spaces. For an unknown window the PS stays unbound.
        ps->window = hwnd;
        ps->psf = os2::pm::DefaultClipFlagsLocked(w);
    }
}
} // namespace os2::gpi
