// Drawing: areas and lines with their attributes, boxes, pels, arcs, polygons, WinInvertRect and
// paths.
#include "os2/gpi/Gpi.h"

#include "os2/gpi/GpiMetaHooks.h"
#include "os2/gpi/GpiState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace os2::gpi
{
// Works out once per drawing call what PaintAreaSpan needs for each pixel: resolved colours,
// mixes, pattern origin, and either a bitmap tile or 8 by 8 pattern bits. A tile wins over the
// symbol; with neither, the area is solid.
AreaPaint AreaOf(Ps& ps)
{
    AreaPaint p;
    const AREABUNDLE& ab = ps.a.area;
    p.fg = Resolve(ps.a, ab.lColor, false);
    p.bg = Resolve(ps.a, ab.lBackColor, true);
    p.mix = ab.usMixMode;
    p.backMix = ab.usBackMixMode;
    // Spans are painted in surface coordinates, so the reference point is shifted by the PS origin
    // as well; otherwise the pattern would slide against the drawing whenever the origin moved.
    p.refX = ab.ptlRefPoint.x + ps.orgX;
    p.refY = ab.ptlRefPoint.y + ps.orgY;
    if (ab.usSet != 0)
    {
        auto it = ps.sets.find(ab.usSet);
        // If the set or its bitmap cannot be found, tile stays null and the pattern symbol
        // decides.
        if (it != ps.sets.end())
            if ((p.tile = Find(G().bitmaps, it->second)))
                RgbOf(*const_cast<Bitmap*>(p.tile));
    }
    if (!p.tile && ab.usSymbol != PATSYM_SOLID && ab.usSymbol != PATSYM_DEFAULT)
        p.bits = PatternBits(ab.usSymbol);
    return p;
}

// Remainder that stays in 0 to m - 1 for a negative v, where % would keep the sign: -3 with m 8
// gives -3 + 8 = 5. Pixels left of or below the reference point depend on this. m must be
// positive.
LONG Mod(LONG v, LONG m)
{
    const LONG r = v % m;
    return r < 0 ? r + m : r;
}

// Paints pixels x0 up to but not including x1 of one surface row, where row points at the pixel
// with x 0. It does no clipping: the callers hand it spans that Clip has already cut.
void PaintAreaSpan(ULONG* row, LONG y, LONG x0, LONG x1, const AreaPaint& p)
{
    if (p.tile)
    {
        const Surface& t = p.tile->surface;
        const ULONG* trow = t.Row(Mod(y - p.refY, t.cy));
        for (LONG x = x0; x < x1; ++x)
        {
            ULONG c = trow[Mod(x - p.refX, t.cx)];
            // A monochrome tile takes its colours from the area attributes: a zero pixel becomes
            // the foreground, any other the background.
            if (p.tile->bitCount == 1)
                c = c == 0 ? p.fg : p.bg;
            row[x] = ApplyMix(p.mix, c, row[x]);
        }
        return;
    }
    if (!p.bits)
    {
        // Overpainting does not depend on what is there, so the span can be filled without reading
        // it.
        if (p.mix == FM_OVERPAINT || p.mix == FM_DEFAULT)
            FillPels(row + x0, row + x1, p.fg);
        else
            for (LONG x = x0; x < x1; ++x)
                row[x] = ApplyMix(p.mix, p.fg, row[x]);
        return;
    }
    // The pattern bytes run against y: the row at refY uses byte 7 and the row seven above it uses
    // byte 0.
    const BYTE bits = p.bits[7 - Mod(y - p.refY, 8)];
    for (LONG x = x0; x < x1; ++x)
    {
        // Bit 0 belongs to the pixel at refX and higher bits to the pixels to its right. Clear
        // bits are painted in the background colour unless the back mix leaves them alone.
        if (bits & (1u << Mod(x - p.refX, 8)))
            row[x] = ApplyMix(p.mix, p.fg, row[x]);
        else if (p.backMix != BM_LEAVEALONE)
            row[x] = ApplyMix(p.backMix, p.bg, row[x]);
    }
}

namespace
{
// Paints a coverage in PS coordinates with the area attributes.
void PaintArea(Ps& ps, const SpanRegion& cover)
{
    Surface* s = SurfaceOf(ps);
    if (!s)
        return;
    Clip clip(ps, *s);
    const AreaPaint p = AreaOf(ps);
    LONG x0, y0, x1, y1;
    // An empty coverage has no bounds, and nothing is painted.
    if (!cover.Bounds(x0, y0, x1, y1))
        return;
    for (LONG y = y0; y < y1; ++y)
        for (const auto& sp : *cover.RowSpans(y))
            clip.ForSpan(*s, y + ps.orgY, sp.x0 + ps.orgX, sp.x1 + ps.orgX,
                         [&](ULONG* row, LONG yy, LONG a, LONG b) { PaintAreaSpan(row, yy, a, b, p); });
}

// Out of line: inlined into a large caller the fill was left a loop of single stores.
[[gnu::noinline]] void FillPixels(ULONG* first, std::size_t count, ULONG colour)
{
    FillPels(first, first + count, colour);
}

// Paints an inclusive rectangle in PS coordinates with the area attributes.
void PaintAreaRect(Ps& ps, LONG x0, LONG y0, LONG x1, LONG y1)
{
    Surface* s = SurfaceOf(ps);
    if (!s)
        return;
    // The corners may come in either order; the clamping below needs the lower one first.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    Clip clip(ps, *s);
    const AreaPaint p = AreaOf(ps);
    // Rows clamped in 64 bits: with the origin added they may lie beyond LONG either way.
    const LONG top =
        static_cast<LONG>(std::clamp<long long>(static_cast<long long>(y1) + ps.orgY, -1, s->cy - 1));
    // The 1 is added because the rectangle includes its right edge while spans stop before theirs.
    // On a surface 640 wide with origin 0, x0 = -5 and x1 = 9 become a = 0 and b = 10.
    const long long left = static_cast<long long>(x0) + ps.orgX,
                    right = static_cast<long long>(x1) + ps.orgX + 1;
    const LONG a = static_cast<LONG>(std::clamp<long long>(left, 0, s->cx));
    const LONG b = static_cast<LONG>(std::clamp<long long>(right, 0, s->cx));
    // bottom is held to 0 to cy and top to -1 to cy - 1, so a rectangle wholly off the surface
    // gives an empty range of rows: below it 0 to 0, above it cy to cy.
    const LONG bottom =
        static_cast<LONG>(std::clamp<long long>(static_cast<long long>(y0) + ps.orgY, 0, s->cy));
    LONG bx0, by0, bx1, by1;
    clip.Box(bx0, by0, bx1, by1);
    const bool solid = !p.tile && !p.bits && (p.mix == FM_OVERPAINT || p.mix == FM_DEFAULT);
    // One continuous fill writes every pixel between its ends, so it needs a clip that is a single
    // box of full width and a rectangle that reaches both sides.
    if (clip.IsBox() && bx0 == 0 && bx1 == s->cx && a <= 0 && b >= s->cx && solid)
    {
        // Whole rows in one solid colour lie one after the other in memory: one fill.
        const LONG from = std::max(bottom, by0), to = std::min(top + 1, by1);
        // With no rows left, to - from could be negative and would become a huge count as a
        // size_t.
        if (from < to)
            FillPixels(s->Row(from), static_cast<std::size_t>(to - from) * static_cast<std::size_t>(s->cx),
                       p.fg);
        return;
    }
    if (solid)
        clip.ForRect(*s, bottom, top + 1, a, b,
                     [&](ULONG* row, LONG, LONG l, LONG r) { FillPels(row + l, row + r, p.fg); });
    else
        clip.ForRect(*s, bottom, top + 1, a, b,
                     [&](ULONG* row, LONG yy, LONG l, LONG r) { PaintAreaSpan(row, yy, l, r, p); });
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
        // Added in 64 bits, since coordinate plus origin may not fit a LONG; narrowed again only
        // after the range check.
        const long long lx = static_cast<long long>(p.x) + ps.orgX,
                        ly = static_cast<long long>(p.y) + ps.orgY;
        if (lx < 0 || ly < 0 || lx >= s->cx || ly >= s->cy)
            continue;
        const LONG x = static_cast<LONG>(lx), y = static_cast<LONG>(ly);
        if (clip.Visible(x, y))
            s->Row(y)[x] = ApplyMix(mix, c, s->Row(y)[x]);
    }
}

// A limit box around the surface for scan conversion, in PS coordinates.
void Limits(Ps& ps, LONG& x0, LONG& y0, LONG& x1, LONG& y1)
{
    Surface* s = SurfaceOf(ps);
    // Without a surface a box of one pixel stands in, so that callers still get an ordered,
    // non-empty range.
    const LONG cx = s ? s->cx : 1, cy = s ? s->cy : 1;
    // With origin 100 and a surface 640 wide, x runs from -102 to 542, which is -2 to 642 on the
    // surface. The margin matters to outlines: where a coverage is cut off at the limit, Boundary
    // would take the cut for an edge, and the margin keeps that edge out of sight.
    x0 = -ps.orgX - 2;
    y0 = -ps.orgY - 2;
    x1 = cx - ps.orgX + 2;
    y1 = cy - ps.orgY + 2;
}

// Collects the pixels of connected lines, each pixel once, with the line type applied.
class LineTracer
{
public:
    explicit LineTracer(Ps& ps) : m_ps(ps), m_runs(LineTypeRuns(ps.a.line.usType)) {}

    // Adds the pixels of one segment without painting them. skipFirst leaves out the start point
    // where the segment before has already ended on it. The dash position is kept in the PS, so
    // the line type runs on through joints and into the next call.
    void To(POINTL from, POINTL to, bool skipFirst)
    {
        if (m_ps.a.line.usType == LINETYPE_INVISIBLE)
            return;
        // Far-away coordinates: trace only the part near the surface.
        LONG lx0, ly0, lx1, ly1;
        // ClipSegment gets this box widened by 4 more on each side, and may change from, to and
        // skipFirst.
        Limits(m_ps, lx0, ly0, lx1, ly1);
        if (!ClipSegment(from, to, lx0 - 4, ly0 - 4, lx1 + 4, ly1 + 4, skipFirst))
            return;
        bool first = true;
        TraceLine(from.x, from.y, to.x, to.y,
                  [&](LONG x, LONG y)
                  {
                      // The shared point is dropped before phase moves, because the previous
                      // segment already counted it.
                      const bool skip = first && skipFirst;
                      first = false;
                      if (skip)
                          return;
                      const bool on = On();
                      // Gaps advance the phase as well; without that a dashed line would stop for
                      // good at its first gap.
                      ++m_ps.phase;
                      if (!on)
                          return;
                      // x goes in the upper 32 bits and y in the lower. The cast to ULONG keeps a
                      // negative y from spreading its sign bits over x.
                      const unsigned long long key =
                          (static_cast<unsigned long long>(static_cast<ULONG>(x)) << 32) |
                          static_cast<ULONG>(y);
                      // Lines that cross or retrace themselves keep each pixel once. Under a mix
                      // that inverts, painting a pixel twice would bring the old colour back.
                      if (m_seen.insert(key).second)
                          m_pixels.push_back({x, y});
                  });
    }

    void Paint() { PaintLinePixels(m_ps, m_pixels); }

private:
    // The runs alternate between on and off, starting with on, and repeat; an empty list means a
    // solid line. With runs of 3 and 1, phases 0 to 2 are on, phase 3 falls in the second run and
    // is off, and phase 4 wraps to 0. The runs must not add up to 0, since the sum is a divisor.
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
    // Cuts the segment a to b to the box, edges included, and returns false when it misses the
    // box. Static because GpiPolygons also uses it to cut polygon edges.
    static bool ClipSegment(POINTL& a, POINTL& b, LONG x0, LONG y0, LONG x1, LONG y1, bool& skipFirst)
    {
        auto inside = [&](POINTL p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
        if (inside(a) && inside(b))
            return true;
        // Liang-Barsky on the limit box; the cut ends are drawn.
        double t0 = 0, t1 = 1;
        // Taken in double because the difference of two far-apart LONGs can overflow.
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        // Handles one box edge: p is the movement towards the outside of that edge and q the room
        // left before it. Negative p means the segment enters there and raises t0; positive p
        // means it leaves and lowers t1. From x = -10 to 10 with x0 = 0, p is -20 and q is -10, so
        // t0 becomes 0.5 and the line starts at x = 0.
        auto clipT = [&](double p, double q)
        {
            // Parallel to this edge: the whole segment lies on one side of it.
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
        const POINTL na{static_cast<LONG>(std::lround(a.x + t0 * dx)),
                        static_cast<LONG>(std::lround(a.y + t0 * dy))};
        // Computed from the uncut a, which is why a and b are assigned only after both new ends
        // are known.
        const POINTL nb{static_cast<LONG>(std::lround(a.x + t1 * dx)),
                        static_cast<LONG>(std::lround(a.y + t1 * dy))};
        // The cut start is not the joint with the previous segment, so nothing has drawn it yet.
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

// Adds p to the open path. With newFigure it starts a figure at p; otherwise it extends the last
// one, and if the path is still empty the figure first gets the current position as its start.
void PathPoint(Ps& ps, POINTL p, bool newFigure)
{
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
    // While a path is open, lines are only collected and the current position moves on; nothing is
    // painted.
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
    // True when the line before was painted up to the current position. Each call has its own
    // tracer and cannot see that pixel, so without the flag two joined calls would paint it twice.
    bool skip = ps.cpDrawn;
    for (const auto& p : pts)
    {
        tracer.To(from, p, skip);
        from = p;
        skip = true;
    }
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
    // Radii are held to half the box, so opposite corners meet but do not overlap: x from 0 to 9
    // is 10 pixels wide, which allows at most 5.
    rx = std::min(rx, (static_cast<double>(x1) - x0 + 1) / 2.0);
    ry = std::min(ry, (static_cast<double>(y1) - y0 + 1) / 2.0);
    const bool round = rx > 0 && ry > 0;
    // The outline runs half a pixel outside the outermost pixel centres, so that the box includes
    // both its corners.
    const double left = x0 - 0.5, right = x1 + 0.5, bottom = y0 - 0.5, top = y1 + 0.5;
    // Only rows within the limits are built, so the cost does not grow with the height of the box.
    for (LONG y = std::max(y0, limY0); y <= std::min(y1, limY1); ++y)
    {
        double l = left, rr = right;
        if (round)
        {
            // Distance of the row from the centre line of the corner ellipse; it stays 0 between
            // the corners, where the row has full width.
            double dy = 0;
            if (y < bottom + ry)
                dy = bottom + ry - y;
            else if (y > top - ry)
                dy = y - (top - ry);
            if (dy > 0)
            {
                // The ellipse equation solved for the half width of the row. For a box from 0 to 9
                // with radii 5, row 0 has dy = 4.5 and q = 0.19, so half is about 2.18; l is about
                // 2.32 and rr about 6.68, and the row covers pixels 3 to 6.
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
        // The small tolerance keeps a pixel whose centre lies exactly on the outline from being
        // lost to rounding in the square root.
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
    // Intersects lo to hi with the part of the axis that the surface shows, in PS coordinates.
    // With origin 100 and size 640, a span from 0 to 1000 becomes 0 to 540. Where nothing shows, b
    // is not above a and the loops do not run.
    const auto window = [](long long from, long long org, LONG size, LONG lo, LONG hi, LONG& a, LONG& b)
    {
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
            // The span's ends have no neighbour beside them; other pixels need looking up only in
            // the rows above and below.
            for (LONG x = xa; x < xb; ++x)
                if (x == sp.x0 || x == sp.x1 - 1 || !cover.Contains(x, y - 1) || !cover.Contains(x, y + 1))
                    out.push_back({x, y});
        }
    return out;
}

// Gives n + 1 points from the start angle through the sweep, both ends included. The step count
// follows the arc length on the longer semi-axis, about one step for two pixels: 90 degrees at 100
// by 100 gives 78.5, rounded up to 79, plus 1, so 80 steps. A full circle therefore repeats its
// first point at the end.
SubPath EllipsePath(double cx, double cy, double a, double b, double startDeg, double sweepDeg, int minPoints)
{
    SubPath p;
    const double sweep = sweepDeg * std::numbers::pi / 180.0;
    const double start = startDeg * std::numbers::pi / 180.0;
    const int n =
        std::max(minPoints, static_cast<int>(std::ceil(std::fabs(sweep) * std::max(a, b) / 2.0)) + 1);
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

// The whole figure of a path as polygons in PS coordinates, closed.
std::vector<SubPath> ClosedPath(const Ps& ps)
{
    // Closed on a copy, so the PS's own figures keep their closed flags.
    std::vector<SubPath> out = ps.path;
    for (auto& p : out)
        p.closed = true;
    return out;
}
} // namespace
} // namespace os2::gpi

using namespace os2::gpi;

// Starts a new line: the next one draws its own first pixel and begins its line type afresh. In an
// open path it begins a new figure.
BOOL GpiMove(HPS hps, const POINTL* pptlPoint)
{
    // The recorder gets the arguments in the caller's coordinates, before ToDevice changes them.
    meta::RecMove(hps, pptlPoint);
    GPI_PS(FALSE);
    if (!pptlPoint)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->cp = ToDevice(*ps, *pptlPoint);
    ps->cpDrawn = false;
    ps->phase = 0;
    if (ps->pathOpen)
        PathPoint(*ps, ps->cp, true);
    return TRUE;
}

// The position is kept in device coordinates and is turned back here. On a mirrored axis with an
// offset of 100, device 30 comes back as -(30 - 100) - 1 = 69.
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint)
{
    GPI_PS(FALSE);
    if (!pptlPoint)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    // The transform is its own inverse.
    pptlPoint->x = ps->a.mirrorX ? -(ps->cp.x - ps->a.tx) - 1 : ps->cp.x - ps->a.tx;
    pptlPoint->y = ps->a.mirrorY ? -(ps->cp.y - ps->a.ty) - 1 : ps->cp.y - ps->a.ty;
    return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* pptlEndPoint)
{
    meta::RecLine(hps, pptlEndPoint);
    GPI_PS(GPI_ERROR);
    if (!pptlEndPoint)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    DrawLines(*ps, {ToDevice(*ps, *pptlEndPoint)});
    return GPI_OK;
}

LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints)
{
    meta::RecPolyLine(hps, lCount, aptlPoints);
    GPI_PS(GPI_ERROR);
    if (lCount < 0 || (lCount > 0 && !aptlPoints))
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    std::vector<POINTL> pts;
    for (LONG i = 0; i < lCount; ++i)
        pts.push_back(ToDevice(*ps, aptlPoints[i]));
    DrawLines(*ps, pts);
    return GPI_OK;
}

// Draws the box between the current position and the given point and leaves the current position
// where it was.
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound)
{
    meta::RecBox(hps, lControl, pptlPoint, lHRound, lVRound);
    GPI_PS(GPI_ERROR);
    if (!pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || lHRound < 0 || lVRound < 0)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    const POINTL a = ps->cp;
    const POINTL b = ToDevice(*ps, *pptlPoint);
    // In a path the box becomes a closed figure of its own with four corners.
    if (ps->pathOpen)
    {
        SubPath sp;
        sp.closed = true;
        const LONG x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y),
                   y1 = std::max(a.y, b.y);
        sp.points = {D({x0, y0}), D({x1, y0}), D({x1, y1}), D({x0, y1})};
        ps->path.push_back(sp);
        return GPI_OK;
    }
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    const bool square = lHRound == 0 || lVRound == 0;
    // A plain filled rectangle needs no coverage and goes straight to the clipped fill.
    if (square && lControl == DRO_FILL)
    {
        PaintAreaRect(*ps, a.x, a.y, b.x, b.y);
        return GPI_OK;
    }
    // lHRound and lVRound are the full axes of the corner ellipse, RoundBox takes semi-axes, hence
    // the halves.
    const SpanRegion cover = RoundBox(a.x, a.y, b.x, b.y, lHRound / 2.0, lVRound / 2.0, ly0, ly1);
    if (lControl & DRO_FILL)
        PaintArea(*ps, cover);
    if (lControl & DRO_OUTLINE)
    {
        if (lHRound == 0 || lVRound == 0)
        {
            // Square corners: the four sides as one closed line, so that line types run round it.
            LineTracer tracer(*ps);
            // The outline starts its line type at the first corner, and the saved phase is put
            // back so that the box does not shift the dashes of lines drawn after it.
            const ULONG savedPhase = ps->phase;
            ps->phase = 0;
            const POINTL c1{b.x, a.y}, c2{b.x, b.y}, c3{a.x, b.y};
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

// Uses the line colour and line mix; the current position does not move.
LONG GpiSetPel(HPS hps, const POINTL* pptlPoint)
{
    meta::RecSetPel(hps, pptlPoint);
    GPI_PS(GPI_ERROR);
    if (!pptlPoint)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    PaintLinePixels(*ps, {ToDevice(*ps, *pptlPoint)});
    return GPI_OK;
}

// Gives CLR_ERROR for a point that is off the surface or clipped away, since its pixel may belong
// to something else.
LONG GpiQueryPel(HPS hps, const POINTL* pptlPoint)
{
    GPI_PS(CLR_ERROR);
    Surface* s = SurfaceOf(*ps);
    if (!pptlPoint)
        return GpiFail(PMERR_INVALID_PARAMETERS, CLR_ERROR);
    if (!s)
        return CLR_ERROR;
    // Has to come before the base box and visible rows are read below.
    RefreshWindowClip(*ps);
    const POINTL d = ToDevice(*ps, *pptlPoint);
    const LONG x = d.x + ps->orgX, y = d.y + ps->orgY;
    if (x < 0 || y < 0 || x >= s->cx || y >= s->cy || x < ps->baseX0 || x >= ps->baseX1 || y < ps->baseY0 ||
        y >= ps->baseY1 || (ps->window && !ps->visibleIsBox && !VisibleRows(*ps).Contains(x, y)))
        return CLR_ERROR;
    const ULONG rgb = s->Row(y)[x];
    if (ps->a.rgb)
        return static_cast<LONG>(rgb);
    // Turns the pixel back into a colour index: the PS's own table is searched first, then the 16
    // defaults, and a colour in neither is returned as RGB. A colour held under several indexes
    // gives the first one found.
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
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->a.arc = *parcpArcParams;
    return TRUE;
}

// Draws a line from the current position to the start of the arc, then the arc itself, and leaves
// the current position at its end. Going through DrawLines makes it work in an open path too.
LONG GpiPartialArc(HPS hps, const POINTL* pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle,
                   FIXED fxSweepAngle)
{
    meta::RecPartialArc(hps, pptlCenter, fxMultiplier, fxStartAngle, fxSweepAngle);
    GPI_PS(GPI_ERROR);
    if (!pptlCenter || fxMultiplier < 0)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    const POINTL c = ToDevice(*ps, *pptlCenter);
    // FIXED has 16 fraction bits: 98304 / 65536 is a multiplier of 1.5, and the angles are scaled
    // back to degrees the same way.
    const double m = fxMultiplier / 65536.0;
    const double a = std::fabs(ps->a.arc.lP) * m, b = std::fabs(ps->a.arc.lQ) * m;
    const SubPath arc = EllipsePath(c.x, c.y, a, b, fxStartAngle / 65536.0, fxSweepAngle / 65536.0, 1);
    std::vector<POINTL> pts;
    for (const auto& p : arc.points)
    {
        const POINTL q = Rounded(p);
        // Neighbouring steps can round to the same pixel; the repeats are dropped.
        if (pts.empty() || pts.back().x != q.x || pts.back().y != q.y)
            pts.push_back(q);
    }
    DrawLines(*ps, pts);
    return GPI_OK;
}

// Draws the ellipse around the current position, which stays at the centre.
LONG GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier)
{
    meta::RecFullArc(hps, lControl, fxMultiplier);
    GPI_PS(GPI_ERROR);
    if (lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || fxMultiplier < 0)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    const double m = fxMultiplier / 65536.0;
    const double a = std::fabs(ps->a.arc.lP) * m, b = std::fabs(ps->a.arc.lQ) * m;
    const POINTL c = ps->cp;
    if (ps->pathOpen)
    {
        SubPath sp = EllipsePath(c.x, c.y, a, b, 0, 360, 16);
        // The last point repeats the first, and the closed flag already supplies that side.
        sp.points.pop_back();
        sp.closed = true;
        ps->path.push_back(sp);
        return GPI_OK;
    }
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    // The ellipse through the pixel centres at distance a and b from the centre.
    const LONG ra = static_cast<LONG>(std::lround(a)), rb = static_cast<LONG>(std::lround(b));
    // The box is 2 * ra + 1 pixels wide, so a radius of ra + 0.5 is exactly half of it: the
    // corners meet and the rounded box becomes an ellipse. For ra = 10 that is 21 pixels and 10.5.
    const SpanRegion cover = RoundBox(c.x - ra, c.y - rb, c.x + ra, c.y + rb, ra + 0.5, rb + 0.5, ly0, ly1);
    if (lControl & DRO_FILL)
        PaintArea(*ps, cover);
    if (lControl & DRO_OUTLINE)
        PaintLinePixels(*ps, Boundary(*ps, cover));
    return GPI_OK;
}

// Collects the polygons as closed figures, then either adds them to the open path or fills them
// together, so that overlaps follow the chosen fill rule, with the boundary drawn over the fill on
// request.
LONG GpiPolygons(HPS hps, ULONG ulCount, const POLYGON* paplgn, ULONG flOptions, ULONG flModel)
{
    meta::RecPolygons(hps, ulCount, paplgn, flOptions);
    GPI_PS(GPI_ERROR);
    if (ulCount > 0 && !paplgn)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    std::vector<SubPath> figures;
    POINTL start = ps->cp;
    for (ULONG i = 0; i < ulCount; ++i)
    {
        // Fails before anything is painted and before the current position moves.
        if (paplgn[i].ulPoints > 0 && !paplgn[i].aPointl)
            return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
        SubPath sp;
        sp.closed = true;
        // The first polygon starts at the current position.
        if (i == 0)
            sp.points.push_back(D(start));
        for (ULONG j = 0; j < paplgn[i].ulPoints; ++j)
            sp.points.push_back(D(ToDevice(*ps, paplgn[i].aPointl[j])));
        figures.push_back(std::move(sp));
    }
    // The current position ends at the last point given, not at the point where the figure closes.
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
    auto boundary = [&](LineTracer& tracer)
    {
        for (const auto& f : figures)
        {
            // A polygon after the first may have no points, and front() needs at least one.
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
            auto add = [&](POINTL p, POINTL q)
            {
                // Far-away edges (a metafile's 32-bit coordinates): only the part near the surface.
                bool cut = false;
                // cut only fills the skipFirst parameter; its value is not used, as adding a pixel
                // to the coverage twice does no harm.
                if (!LineTracer::ClipSegment(p, q, lx0 - 4, ly0 - 4, lx1 + 4, ly1 + 4, cut))
                    return;
                TraceLine(p.x, p.y, q.x, q.y,
                          [&](LONG x, LONG y)
                          {
                              // The segment was cut to a box 4 wider than the limits, so some
                              // traced rows may still lie outside them.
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
    PaintArea(*ps, cover);
    if (flOptions & POLYGON_BOUNDARY)
    {
        // As in GpiBox, the boundary has its own dash phase and leaves that of the current line as
        // it was.
        const ULONG savedPhase = ps->phase;
        ps->phase = 0;
        LineTracer tracer(*ps);
        boundary(tracer);
        tracer.Paint();
        ps->phase = savedPhase;
    }
    return GPI_OK;
}

// Right and top edges are exclusive, as in WinFillRect. Inverting the same rectangle twice
// restores it.
BOOL WinInvertRect(HPS hps, const RECTL* prclToInvert)
{
    GPI_PS(FALSE);
    if (!prclToInvert)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    Surface* s = SurfaceOf(*ps);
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
        clip.ForSpan(*s, y, x0, x1,
                     [](ULONG* row, LONG, LONG a, LONG b)
                     {
                         // The mask clears the bits above the colour, which the complement would
                         // otherwise set.
                         for (LONG x = a; x < b; ++x)
                             row[x] = ~row[x] & RGB_MASK;
                     });
    return TRUE;
}

// A path goes from open, where drawing calls collect figures, through GpiEndPath to ready, and is
// then used up by one fill, stroke, outline or clip call. Starting a path discards a ready one
// that was not used.
BOOL GpiBeginPath(HPS hps, LONG lPath)
{
    meta::RecBeginPath(hps, lPath);
    GPI_PS(FALSE);
    if (lPath != 1 || ps->pathOpen)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->pathOpen = true;
    ps->pathReady = false;
    ps->path.clear();
    return TRUE;
}

BOOL GpiEndPath(HPS hps)
{
    meta::RecEndPath(hps);
    GPI_PS(FALSE);
    if (!ps->pathOpen)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    ps->pathOpen = false;
    ps->pathReady = true;
    return TRUE;
}

// Figures left open are closed for the fill, and afterwards the path is gone.
LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions)
{
    meta::RecFillPath(hps, lPath);
    GPI_PS(GPI_ERROR);
    if (lPath != 1 || !ps->pathReady)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    const SpanRegion cover =
        ScanPolygons(ClosedPath(*ps), (lOptions & FPATH_WINDING) != 0, lx0, ly0, lx1, ly1);
    PaintArea(*ps, cover);
    ps->pathReady = false;
    ps->path.clear();
    return GPI_OK;
}

// Hands over the figures with their own closed flags rather than ClosedPath, so that an open
// figure is not given a closing side.
LONG GpiStrokePath(HPS hps, LONG lPath, ULONG)
{
    meta::RecOutlinePath(hps, lPath);
    GPI_PS(GPI_ERROR);
    if (lPath != 1 || !ps->pathReady)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    // Wide lines are areas: painted with the area attributes.
    const SpanRegion cover =
        StrokePaths(ps->path, ps->a.line.lGeomWidth, ps->a.line.usEnd, ps->a.line.usJoin, lx0, ly0, lx1, ly1);
    PaintArea(*ps, cover);
    ps->pathReady = false;
    ps->path.clear();
    return GPI_OK;
}

// Draws the figures as thin lines with the line attributes. One tracer serves them all, so pixels
// shared between figures are painted once and the line type carries on from figure to figure.
LONG GpiOutlinePath(HPS hps, LONG lPath, LONG)
{
    meta::RecOutlinePath(hps, lPath);
    GPI_PS(GPI_ERROR);
    if (lPath != 1 || !ps->pathReady)
        return GpiFail(PMERR_INVALID_PARAMETERS, GPI_ERROR);
    LineTracer tracer(*ps);
    for (const auto& f : ps->path)
    {
        for (std::size_t k = 1; k < f.points.size(); ++k)
            tracer.To(Rounded(f.points[k - 1]), Rounded(f.points[k]), k > 1);
        // The closing side of a closed figure is not among its points and is added here; a single
        // point has none.
        if (f.closed && f.points.size() > 1)
            tracer.To(Rounded(f.points.back()), Rounded(f.points.front()), true);
    }
    tracer.Paint();
    ps->pathReady = false;
    ps->path.clear();
    return GPI_OK;
}

// Path 0 removes the clip path and leaves a path under construction alone; path 1 uses up the
// ready path as a new clip.
BOOL GpiSetClipPath(HPS hps, LONG lPath, LONG lOptions)
{
    GPI_PS(FALSE);
    if (lPath == 0)
    {
        ps->clipPath.reset();
        return TRUE;
    }
    if (lPath != 1 || !ps->pathReady)
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    LONG lx0, ly0, lx1, ly1;
    Limits(*ps, lx0, ly0, lx1, ly1);
    SpanRegion r = ScanPolygons(ClosedPath(*ps), (lOptions & SCP_WINDING) != 0, lx0, ly0, lx1, ly1);
    // With SCP_AND the new area narrows the present clip; without it, or with no clip set, the new
    // area replaces what was there.
    if ((lOptions & SCP_AND) && ps->clipPath)
        r = r.Intersect(*ps->clipPath);
    ps->clipPath = std::move(r);
    ps->pathReady = false;
    ps->path.clear();
    return TRUE;
}
