// The graphics stand-in's state: handles, the lock, bitmaps' colour copies, surfaces, colours,
// the model transform and window clipping.
#include "os2/gpi/GpiState.h"

#include "os2/pm/RectList.h"
#include "os2/pm/WinPaint.h"

#include <algorithm>

namespace os2::gpi
{
// Holds the graphics state behind every handle and gives drawing its pixels, colours and clipping.
// A call finds its PS with FindPs and its target with SurfaceOf; an indexed bitmap is drawn on
// through an RGB copy and noted in `drawn`, and FlushDrawn folds the copy back into the indexes
// when the outermost GpiGuard ends. Window PSs take their visible area from the window manager
// through RefreshWindowClip, which recomputes it only when the geometry epoch has moved.
State& G()
{
    // The state is never deleted, so it is still there for calls made while static objects are
    // being destroyed.
    static State* state = []
    {
        auto* s = new State;
        s->screen.Resize(SCREEN_WIDTH, SCREEN_HEIGHT, 0);
        return s;
    }();
    return *state;
}

LHANDLE NewHandle(LHANDLE tag)
{
    // The counter fills the low 28 bits under the tag: counter 5 with TAG_PS gives 0x20000005.
    return tag | (G().next++ & 0x0FFFFFFF);
}

Ps* FindPs(HPS hps)
{
    State& g = G();
    // The remembered pointer is not owned, so whoever removes that PS must reset `lastPs`, or this
    // returns a dangling pointer.
    if (hps == g.lastPs && hps != 0)
        return g.lastPsFound;
    Ps* ps = Find(g.pss, hps);
    if (ps)
    {
        g.lastPs = hps;
        g.lastPsFound = ps;
    }
    return ps;
}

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

Surface& RgbOf(Bitmap& b)
{
    if (Indexed(b) && !b.rgbValid)
    {
        b.surface.cx = b.index.cx;
        b.surface.cy = b.index.cy;
        b.surface.pixels.resize(b.index.pixels.size());
        // Code that writes indexes directly must clear `rgbValid`; otherwise the old copy stays
        // and SyncIndexed folds its colours back over the new indexes.
        for (std::size_t i = 0; i < b.index.pixels.size(); ++i)
            b.surface.pixels[i] = b.table[b.index.pixels[i]];
        b.rgbValid = true;
    }
    return b.surface;
}

ULONG NearestIndex(const Bitmap& b, ULONG rgb)
{
    rgb &= RGB_MASK;
    ULONG best = 0;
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
        // Ties keep the lower index. With a table of black and white, 0x808080 is 49152 from black
        // and 48387 from white, so white wins.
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
    if (!Indexed(b) || !b.rgbValid)
        return;
    ULONG lastRgb = 0xFFFFFFFF, lastIndex = 0;
    for (std::size_t i = 0; i < b.index.pixels.size(); ++i)
    {
        const ULONG rgb = b.surface.pixels[i];
        if (rgb == b.table[b.index.pixels[i]])
            continue;
        // A run of one colour costs a single table search.
        if (rgb != lastRgb)
        {
            lastRgb = rgb;
            lastIndex = NearestIndex(b, rgb);
        }
        b.index.pixels[i] = lastIndex;
        // The copy takes the table's colour too, so it agrees with the index and a second sync
        // finds nothing to do.
        b.surface.pixels[i] = b.table[lastIndex];
    }
}

Surface& IndexOf(Bitmap& b)
{
    SyncIndexed(b);
    return b.index;
}

void FlushDrawn()
{
    State& g = G();
    // Looked up again by handle, because a bitmap may have been deleted since it was drawn on.
    for (LHANDLE h : g.drawn)
        if (Bitmap* b = Find(g.bitmaps, h))
            SyncIndexed(*b);
    g.drawn.clear();
}

Bitmap* SelectedBitmap(Ps& ps)
{
    Dc* dc = Find(G().dcs, ps.hdc);
    if (!dc || dc->screen || dc->type != OD_MEMORY)
        return nullptr;
    return Find(G().bitmaps, ps.bitmap);
}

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
        if (Indexed(*b))
            G().drawn.insert(ps.bitmap);
        return &RgbOf(*b);
    }
    if (dc->type == OD_QUEUED || dc->type == OD_DIRECT)
    {
        // Merely asking for the surface marks the page as used, so the end escape puts it out even
        // if every pel was clipped away.
        dc->pageUsed = true;
        return &PageOf(*dc);
    }
    return nullptr;
}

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
    a.chr.sizfxCell = {MAKEFIXED(8, 0), MAKEFIXED(16, 0)};
    a.image.lColor = CLR_DEFAULT;
    a.image.lBackColor = CLR_DEFAULT;
    a.image.usMixMode = FM_OVERPAINT;
    a.image.usBackMixMode = BM_OVERPAINT;
    a.charBox = {MAKEFIXED(8, 0), MAKEFIXED(16, 0)};
}

ULONG Resolve(const Attrs& a, LONG c, bool back)
{
    // System colours are negative indexes, so they must be caught before the `c < 0` test below
    // turns them into a default.
    if (c >= SYSCLR_SHADOWHILITEBGND && c <= SYSCLR_HELPHILITE)
        return static_cast<ULONG>(SysColors()[c - SYSCLR_SHADOWHILITEBGND]) & RGB_MASK;
    if (c == CLR_DEFAULT)
        return back ? 0xFFFFFF : 0x000000;
    if (c == CLR_WHITE)
        return 0xFFFFFF;
    if (c == CLR_BLACK)
        return 0x000000;
    if (c < 0)
        return back ? 0xFFFFFF : 0x000000;
    // A table entry wins even in RGB mode. Without one, 0x102030 stands for itself in RGB mode and
    // is black otherwise.
    auto it = a.table.find(c);
    if (it != a.table.end())
        return it->second;
    if (a.rgb)
        return static_cast<ULONG>(c) & RGB_MASK;
    if (c < 16)
        return DEFAULT_TABLE[c];
    return 0;
}

POINTL ToDevice(const Ps& ps, POINTL p)
{
    POINTL d;
    // In 64 bits, then cut to 32: mirroring LONG_MIN or a translation must not overflow.
    auto map = [](LONG v, bool mirror, LONG t)
    {
        // Mirroring maps pel v to -v - 1, so with a translation of 100, pels 0 to 99 land on 99 to
        // 0.
        const long long r = (mirror ? -static_cast<long long>(v) - 1 : v) + t;
        return static_cast<LONG>(std::clamp<long long>(r, INT32_MIN, INT32_MAX));
    };
    d.x = map(p.x, ps.a.mirrorX, ps.a.tx);
    d.y = map(p.y, ps.a.mirrorY, ps.a.ty);
    return d;
}

void RefreshWindowClip(Ps& ps)
{
    if (!ps.window)
        return;
    const ULONG now = os2::pm::GeometryEpoch();
    if (ps.epoch == now)
        return;
    std::vector<RECTL> rects;
    POINTL origin{ps.orgX, ps.orgY};
    // When the window manager gives no area, the list is emptied and nothing of this PS shows.
    if (!os2::pm::QueryVisibleRects(ps.window, ps.psf, rects, origin))
        rects.clear();
    if (ps.painting)
    {
        std::vector<RECTL> update;
        // The update region is in window coordinates, so it is moved by the origin just queried,
        // not by the old `orgX` and `orgY`.
        for (const RECTL& r : ps.paint)
            update.push_back(os2::pm::Offset(r, origin.x, origin.y));
        rects = os2::pm::IntersectLists(rects, update);
    }
    ps.orgX = origin.x;
    ps.orgY = origin.y;
    ps.epoch = now;
    // Mostly the area is one rectangle (a control nothing lies over): its box is all a drawing
    // needs, and no region is made.
    ps.visibleRects.clear();
    ps.visibleRowsMade = true;
    if (rects.size() == 1 && rects[0].xLeft < rects[0].xRight && rects[0].yBottom < rects[0].yTop)
    {
        ps.visibleIsBox = true;
        ps.visible = SpanRegion();
        ps.baseX0 = rects[0].xLeft;
        ps.baseY0 = rects[0].yBottom;
        ps.baseX1 = rects[0].xRight;
        ps.baseY1 = rects[0].yTop;
        return;
    }
    ps.visibleIsBox = false;
    RECTL box{0, 0, 0, 0};
    SpanRegion::BoundsOf(rects.data(), rects.size(), box);
    ps.baseX0 = box.xLeft;
    ps.baseY0 = box.yBottom;
    ps.baseX1 = box.xRight;
    ps.baseY1 = box.yTop;
    // The window manager's rectangles are disjoint: while they are not too many to go through
    // for each fill, fills go by them and rows are made only for what needs them.
    constexpr std::size_t kFewRects = 256;
    if (rects.size() <= kFewRects)
        for (const RECTL& r : rects)
            if (r.xLeft < r.xRight && r.yBottom < r.yTop)
                ps.visibleRects.push_back(r);
    ps.visible = SpanRegion();
    // Reached with no usable rectangles or with more than 256: the rows are then made at once,
    // since Clip has no rectangle list to go by.
    if (ps.visibleRects.empty())
        ps.visible = SpanRegion::FromRects(rects.data(), rects.size());
    else
        ps.visibleRowsMade = false;
}

const SpanRegion& VisibleRows(Ps& ps)
{
    // Clip calls this only after RefreshWindowClip, which clears the flag whenever it leaves just
    // the rectangles.
    if (!ps.visibleRowsMade)
    {
        ps.visible = SpanRegion::FromRects(ps.visibleRects.data(), ps.visibleRects.size());
        ps.visibleRowsMade = true;
    }
    return ps.visible;
}
} // namespace os2::gpi
