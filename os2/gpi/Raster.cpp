/*
 * Turns geometric shapes into rows of pels: sized pel stores, sets of horizontal spans, bitwise
 * raster operations, fill patterns, and the filling of polygons and wide lines. A region keeps one
 * row object per y from its lowest row upwards, and Add keeps the spans of a row sorted, disjoint
 * and merged where they touch, which the other region methods rely on. Strokes are cut into small
 * polygons; each is scanned into a region of its own, and the results are united through Add.
 * Pattern and line type tables are static and handed out by pointer or reference.
 */
#include "os2/gpi/Raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace os2::gpi
{
void Surface::Resize(LONG width, LONG height, ULONG fill)
{
    cx = width;
    cy = height;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

// Clearing first means that no old pel is kept or moved when the vector grows, and that each pel
// is constructed afresh by the allocator's form without arguments, which leaves it unset.
void Surface::ResizeUnset(LONG width, LONG height)
{
    cx = width;
    cy = height;
    pixels.clear();
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

// With first == last nothing is removed and s is inserted before that position. The size before
// the change tells which storage holds the row, so it is tested before anything is altered.
void SpanRow::Replace(std::size_t first, std::size_t last, Span s)
{
    if (m_size > kInPlace)
    {
        m_heap.erase(m_heap.begin() + static_cast<std::ptrdiff_t>(first),
                     m_heap.begin() + static_cast<std::ptrdiff_t>(last));
        m_heap.insert(m_heap.begin() + static_cast<std::ptrdiff_t>(first), s);
        m_size = m_heap.size();
        Settle();
        return;
    }
    // One slot more than fits in place: inserting into a full row of two without removing any
    // gives three spans, which then go to the heap.
    Span all[kInPlace + 1];
    std::size_t n = 0;
    for (std::size_t i = 0; i < first; ++i)
        all[n++] = m_inPlace[i];
    all[n++] = s;
    for (std::size_t i = last; i < m_size; ++i)
        all[n++] = m_inPlace[i];
    if (n > kInPlace)
        m_heap.assign(all, all + n);
    else
        std::copy(all, all + n, m_inPlace);
    m_size = n;
}

// The heap is cut to n before m_size changes, because Settle copies whatever the heap holds and
// that must then be no more than fits in place.
void SpanRow::Shorten(std::size_t n)
{
    if (m_size > kInPlace)
        m_heap.resize(n);
    m_size = n;
    Settle();
}

void SpanRow::Settle()
{
    if (m_size > kInPlace || m_heap.empty())
        return;
    std::copy(m_heap.begin(), m_heap.end(), m_inPlace);
    // An empty heap is the mark of a row held in place. If old spans stayed here, a later Shorten
    // of the in-place row would reach Settle and copy them over the live ones.
    m_heap.clear();
}

// All rows are copies of one: (2, 5, 6, 8) gives m_y0 = 5 and three rows of [2, 6), so Top() is 8.
// A rectangle without width or height gives a region without rows.
SpanRegion SpanRegion::FromRect(LONG x0, LONG y0, LONG x1, LONG y1)
{
    SpanRegion r;
    if (x0 >= x1 || y0 >= y1)
        return r;
    r.m_y0 = y0;
    SpanRow row;
    row.push_back(Span{x0, x1});
    r.m_rows.assign(static_cast<std::size_t>(y1 - y0), row);
    return r;
}

namespace
{
// Clamping to this range bounds the rows a region built from rectangles can allocate to 131072,
// however large the coordinates are.
constexpr LONG kFar = 65536;

// A rectangle's rows as a region of rectangles holds them.
std::pair<LONG, LONG> RowsOf(const RECTL& r)
{
    return std::pair(std::max<LONG>(r.yBottom, -kFar), std::min<LONG>(r.yTop, kFar));
}
} // namespace

bool SpanRegion::BoundsOf(const RECTL* rects, std::size_t count, RECTL& box)
{
    LONG x0 = 0, y0 = kFar, x1 = 0, y1 = -kFar;
    for (std::size_t i = 0; i < count; ++i)
        if (const auto [bottom, top] = RowsOf(rects[i]); rects[i].xLeft < rects[i].xRight && bottom < top)
        {
            // True until the first rectangle with any area, as y0 and y1 start crossed over. That
            // rectangle must replace x0 and x1 instead of widening them: a single one from 10 to
            // 20 would otherwise give 0 to 20.
            const bool first = y0 > y1;
            x0 = first ? rects[i].xLeft : std::min(x0, rects[i].xLeft);
            x1 = first ? rects[i].xRight : std::max(x1, rects[i].xRight);
            y0 = std::min(y0, bottom);
            y1 = std::max(y1, top);
        }
    if (y0 >= y1)
        return false;
    box = RECTL{x0, y0, x1, y1};
    return true;
}

// Sweeps upwards over bands between edges. Rows 0 to 4 with x 0 to 10, and rows 2 to 6 with x 5 to
// 15, give edges 0, 2, 4, 6 and three bands: [0, 10), [0, 15) and [5, 15), two rows each.
SpanRegion SpanRegion::FromRects(const RECTL* rects, std::size_t count)
{
    SpanRegion out;
    RECTL box;
    if (!BoundsOf(rects, count, box))
        return out;
    const LONG y0 = box.yBottom, y1 = box.yTop;
    // Rows between two consecutive rectangle edges hold the same spans: each such band is
    // sorted and merged once and its rows copy it. The rectangles over a band are kept as the
    // sweep goes up, so the work stays within what filling each rectangle's rows would take.
    struct Piece
    {
        LONG bottom, top, x0, x1;
    };
    std::vector<Piece> pieces;
    std::vector<LONG> edges;
    for (std::size_t i = 0; i < count; ++i)
        if (const auto [bottom, top] = RowsOf(rects[i]); rects[i].xLeft < rects[i].xRight && bottom < top)
        {
            pieces.push_back(Piece{bottom, top, rects[i].xLeft, rects[i].xRight});
            edges.push_back(bottom);
            edges.push_back(top);
        }
    // Sorted by bottom, the pieces are taken up in one forward pass by the index next.
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.bottom < b.bottom; });
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    out.m_y0 = y0;
    out.m_rows.reserve(static_cast<std::size_t>(y1 - y0));
    std::vector<Piece> over;
    std::size_t next = 0;
    SpanRow band;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e)
    {
        const LONG from = edges[e], to = edges[e + 1];
        // A top is exclusive, so a rectangle ending at this edge is not part of the band above it.
        std::erase_if(over, [&](const Piece& p) { return p.top <= from; });
        // Equality is enough: each bottom is itself an edge below the last one, so the sweep stops
        // at it exactly.
        while (next < pieces.size() && pieces[next].bottom == from)
            over.push_back(pieces[next++]);
        band.Shorten(0);
        for (const Piece& p : over)
            band.push_back(Span{p.x0, p.x1});
        if (band.size() > 1)
        {
            std::sort(band.begin(), band.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
            std::size_t kept = 0;
            // Touching spans join as well as overlapping ones: [0, 5) and [5, 9) become [0, 9).
            // The max keeps the longer end when one span lies inside another, as [2, 4) in [0,
            // 10).
            for (std::size_t i = 1; i < band.size(); ++i)
                if (band[i].x0 <= band[kept].x1)
                    band[kept].x1 = std::max(band[kept].x1, band[i].x1);
                else
                    band[++kept] = band[i];
            band.Shorten(kept + 1);
        }
        // A band that no rectangle covers still adds its empty rows; without them the rows above
        // would slide down to the wrong y.
        out.m_rows.insert(out.m_rows.end(), static_cast<std::size_t>(to - from), band);
    }
    return out;
}

// The number of rows does not settle it, since a region can hold empty rows, such as those filling
// a gap between two added rows.
bool SpanRegion::IsEmpty() const
{
    for (const auto& row : m_rows)
        if (!row.empty())
            return false;
    return true;
}

void SpanRegion::Add(LONG y, LONG x0, LONG x1)
{
    if (x0 >= x1)
        return;
    if (m_rows.empty())
    {
        m_y0 = y;
        m_rows.resize(1);
    }
    else if (y < m_y0)
    {
        // Empty rows fill the gap below: adding y = 3 to a region that starts at 5 inserts two and
        // moves m_y0 to 3, so the old rows keep their y. This shifts every stored row, while
        // adding from the bottom up only appends.
        m_rows.insert(m_rows.begin(), static_cast<std::size_t>(m_y0 - y), SpanRow());
        m_y0 = y;
    }
    else if (y >= Top())
        m_rows.resize(static_cast<std::size_t>(y - m_y0 + 1));
    auto& row = m_rows[static_cast<std::size_t>(y - m_y0)];
    // Merge every span touching [x0, x1) into one.
    auto first = std::lower_bound(row.begin(), row.end(), x0, [](const Span& s, LONG v) { return s.x1 < v; });
    // The search stops at the first span that ends at x0 or later. Adding [3, 6) to [0, 3), [5,
    // 8), [12, 14) takes in the first two and leaves [0, 8), [12, 14). If nothing touches, first
    // equals last and Replace inserts the span in sorted place.
    auto last = first;
    while (last != row.end() && last->x0 <= x1)
    {
        x0 = std::min(x0, last->x0);
        x1 = std::max(x1, last->x1);
        ++last;
    }
    row.Replace(static_cast<std::size_t>(first - row.begin()), static_cast<std::size_t>(last - row.begin()),
                Span{x0, x1});
}

SpanRegion SpanRegion::Intersect(const SpanRegion& other) const
{
    SpanRegion r;
    const LONG y0 = std::max(m_y0, other.m_y0);
    const LONG y1 = std::min(Top(), other.Top());
    for (LONG y = y0; y < y1; ++y)
    {
        // RowSpans cannot return null here, as y lies within the rows of both regions; a region
        // without rows leaves the loop no y at all.
        const auto& a = *RowSpans(y);
        const auto& b = *other.RowSpans(y);
        std::size_t i = 0, j = 0;
        while (i < a.size() && j < b.size())
        {
            const LONG lo = std::max(a[i].x0, b[j].x0);
            const LONG hi = std::min(a[i].x1, b[j].x1);
            if (lo < hi)
                r.Add(y, lo, hi);
            // The span that ends first can meet nothing further in the other row, so only that
            // side moves on. [0, 4), [6, 10) against [2, 8) gives [2, 4), then [6, 8).
            if (a[i].x1 < b[j].x1)
                ++i;
            else
                ++j;
        }
    }
    return r;
}

bool SpanRegion::Contains(LONG x, LONG y) const
{
    const auto* row = RowSpans(y);
    if (!row)
        return false;
    for (const auto& s : *row)
        if (x >= s.x0 && x < s.x1)
            return true;
    return false;
}

// The outputs are left unset when the result is false. As spans are sorted, the first and last of
// each row are enough for the x range, and empty rows at the bottom or top do not count.
bool SpanRegion::Bounds(LONG& x0, LONG& y0, LONG& x1, LONG& y1) const
{
    bool any = false;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
    {
        if (m_rows[i].empty())
            continue;
        const LONG y = m_y0 + static_cast<LONG>(i);
        if (!any)
        {
            x0 = m_rows[i].front().x0;
            x1 = m_rows[i].back().x1;
            y0 = y;
            any = true;
        }
        x0 = std::min(x0, m_rows[i].front().x0);
        x1 = std::max(x1, m_rows[i].back().x1);
        y1 = y + 1;
    }
    return any;
}

// Mix 3 is refused along with numbers outside 0 to 17. ApplyMix makes no such check: a number
// without a case there copies the source.
bool IsKnownMix(LONG mix)
{
    return (mix >= 0 && mix <= 2) || (mix >= 4 && mix <= 17);
}

ULONG ApplyRop3(ULONG rop, ULONG p, ULONG s, ULONG d)
{
    // Only the low byte selects the operation. The cases are shortcuts giving what the general sum
    // below would: 0xCC has bits 2, 3, 6 and 7 set, exactly the indexes whose s bit is 1.
    switch (rop & 0xFF)
    {
    case 0xCC:
        return s & RGB_MASK;
    case 0xF0:
        return p & RGB_MASK;
    case 0x00:
        return 0;
    case 0xFF:
        return RGB_MASK;
    case 0x55:
        return ~d & RGB_MASK;
    case 0x66:
        return (s ^ d) & RGB_MASK;
    case 0x88:
        return s & d & RGB_MASK;
    case 0xEE:
        return (s | d) & RGB_MASK;
    default:
        break;
    }
    // Sum of the minterms whose bit is set: bit (p << 2 | s << 1 | d) of the code.
    ULONG r = 0;
    for (ULONG i = 0; i < 8; ++i)
    {
        if (!(rop & (1u << i)))
            continue;
        // Code 0x5A has bits 1, 3, 4 and 6 set: the first two add up to ~p & d, the others to p &
        // ~d, so the result is p ^ d. The complements also set the top byte, hence the final mask.
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & RGB_MASK;
}

namespace
{
using Cell = std::array<BYTE, 8>;

std::array<Cell, 65> BuildPatterns()
{
    std::array<Cell, 65> cells{};
    static const BYTE bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                     {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                     {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                     {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    // Asks on(x, y) for each of the 64 pels and packs a row with x as the bit number: pels 0 and 3
    // give 0x09.
    auto set = [&](LONG sym, auto on)
    {
        for (int y = 0; y < 8; ++y)
        {
            BYTE row = 0;
            for (int x = 0; x < 8; ++x)
                if (on(x, y))
                    row |= static_cast<BYTE>(1u << x);
            cells[static_cast<std::size_t>(sym)][static_cast<std::size_t>(y)] = row;
        }
    };
    auto solid = [](int, int) { return true; };
    set(PATSYM_DEFAULT, solid);
    // Dense 1 (nearly solid) to dense 8 (sparse) by an ordered dither.
    for (int n = 1; n <= 8; ++n)
    {
        // The matrix holds each number from 0 to 63 once, so the threshold is also the count of
        // pels set: 56 for n = 1, 35 for n = 4, 7 for n = 8.
        const int threshold = 64 * (9 - n) / 9;
        set(n, [&](int x, int y) { return bayer[y][x] < threshold; });
    }
    set(PATSYM_VERT, [](int x, int) { return x == 0; });
    set(PATSYM_HORIZ, [](int, int y) { return y == 0; });
    set(PATSYM_DIAG1, [](int x, int y) { return (x + y) % 8 == 7; });
    set(PATSYM_DIAG2, [](int x, int y) { return (x + y) % 8 >= 6; });
    set(PATSYM_DIAG3, [](int x, int y) { return x == y; });
    set(PATSYM_DIAG4, [](int x, int y) { return (x - y + 8) % 8 <= 1; });
    set(PATSYM_NOSHADE, [](int, int) { return false; });
    set(PATSYM_SOLID, solid);
    set(PATSYM_HALFTONE, [](int x, int y) { return (x + y) % 2 == 0; });
    set(PATSYM_HATCH, [](int x, int y) { return x == 0 || y == 0; });
    set(PATSYM_DIAGHATCH, [](int x, int y) { return x == y || (x + y) % 8 == 7; });
    set(PATSYM_BLANK, [](int, int) { return false; });
    return cells;
}
} // namespace

const BYTE* PatternBits(LONG symbol)
{
    static const std::array<Cell, 65> cells = BuildPatterns();
    // The symbol is used as an index, so it is brought into range first; unknown ones show as
    // solid.
    if ((symbol < 0 || symbol > PATSYM_DIAGHATCH) && symbol != PATSYM_BLANK)
        symbol = PATSYM_SOLID;
    return cells[static_cast<std::size_t>(symbol)].data();
}

const std::vector<BYTE>& LineTypeRuns(LONG lineType)
{
    // Invisible lines have an on run of length zero, which keeps the rule that the first run is an
    // on run.
    static const std::vector<BYTE> runs[10] = {
        {},                 // default: solid
        {1, 2},             // dot
        {4, 4},             // short dash
        {8, 3, 1, 3},       // dash dot
        {1, 2, 1, 6},       // double dot
        {12, 4},            // long dash
        {8, 3, 1, 3, 1, 3}, // dash double dot
        {},                 // solid
        {0, 1},             // invisible
        {1, 1},             // alternate
    };
    if (lineType < 0 || lineType > 9)
        lineType = 0;
    return runs[lineType];
}

namespace
{
// Kept with the lower end first (ya < yb); dir remembers whether the path ran up (1) or down (-1),
// for the winding rule.
struct Edge
{
    double xa, ya, xb, yb;
    int dir;
};

// The last point is joined back to the first whether or not the path is marked closed. The y range
// grows across calls, so one pair of variables serves all the paths.
void AddEdges(const SubPath& path, std::vector<Edge>& edges, double& minY, double& maxY)
{
    const auto& pts = path.points;
    const std::size_t n = pts.size();
    if (n < 2)
        return;
    for (std::size_t i = 0; i < n; ++i)
    {
        const PointD& a = pts[i];
        const PointD& b = pts[(i + 1) % n];
        minY = std::min(minY, a.y);
        maxY = std::max(maxY, a.y);
        // A horizontal edge crosses no row centre, and its zero height would be a divisor in
        // ScanPolygons.
        if (a.y == b.y)
            continue;
        if (a.y < b.y)
            edges.push_back({a.x, a.y, b.x, b.y, 1});
        else
            edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
}

// Clamps while still in double, because converting a double beyond the range of LONG is undefined.
LONG CeilToLong(double v, LONG lo, LONG hi)
{
    const double c = std::ceil(v);
    if (c < lo)
        return lo;
    if (c > hi)
        return hi;
    return static_cast<LONG>(c);
}
} // namespace

SpanRegion ScanPolygons(const std::vector<SubPath>& paths, bool winding, LONG limX0, LONG limY0, LONG limX1,
                        LONG limY1)
{
    SpanRegion out;
    std::vector<Edge> edges;
    double minY = 1e300, maxY = -1e300;
    for (const auto& p : paths)
        AddEdges(p, edges, minY, maxY);
    if (edges.empty())
        return out;
    // Rounding up picks rows by their centres: a figure from y = 1.2 to 4.0 covers rows 2 and 3.
    const LONG y0 = std::max(limY0, CeilToLong(minY, limY0, limY1));
    const LONG y1 = std::min(limY1, CeilToLong(maxY, limY0, limY1));
    std::vector<std::pair<double, int>> xs;
    for (LONG y = y0; y < y1; ++y)
    {
        const double yc = y;
        xs.clear();
        // The lower end counts and the upper does not, so a path rising through a vertex on a row
        // centre crosses that row once, not twice.
        for (const auto& e : edges)
            if (e.ya <= yc && yc < e.yb)
                xs.emplace_back(e.xa + (yc - e.ya) * (e.xb - e.xa) / (e.yb - e.ya), e.dir);
        std::sort(xs.begin(), xs.end());
        int count = 0;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        {
            // For crossings at 2, 4, 6, 8 with directions 1, 1, -1, -1, winding counts 1, 2, 1 and
            // fills [2, 8) once Add has joined the parts; the alternate rule fills [2, 4) and [6,
            // 8).
            count = winding ? count + xs[i].second : count + 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside)
                continue;
            // Both ends round up: crossings at 2.5 and 5.0 fill pels 3 and 4, and a figure
            // starting at 5.0 begins with pel 5, without gap or overlap. If both round to the same
            // pel, Add ignores the span.
            const LONG a = CeilToLong(xs[i].first, limX0, limX1);
            const LONG b = CeilToLong(xs[i + 1].first, limX0, limX1);
            out.Add(y, a, b);
        }
    }
    return out;
}

namespace
{
SubPath Circle(PointD c, double r)
{
    SubPath p;
    p.closed = true;
    // The corners grow with the radius so that the outline stays round: 48 for r = 10, and never
    // fewer than 16.
    const int n = std::max(16, static_cast<int>(std::ceil(r * 4.0)) + 8);
    for (int i = 0; i < n; ++i)
    {
        const double a = 2.0 * std::numbers::pi * i / n;
        p.points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return p;
}

void Merge(SpanRegion& into, const SpanRegion& piece)
{
    LONG x0, y0, x1, y1;
    if (!piece.Bounds(x0, y0, x1, y1))
        return;
    for (LONG y = y0; y < y1; ++y)
        for (const auto& s : *piece.RowSpans(y))
            into.Add(y, s.x0, s.x1);
}
} // namespace

SpanRegion StrokePaths(const std::vector<SubPath>& paths, double width, LONG end, LONG join, LONG limX0,
                       LONG limY0, LONG limX1, LONG limY1)
{
    // A geometric width w covers the pixels up to w / 2 from the line, centres included.
    const double r = width / 2.0 + 0.5;
    SpanRegion out;
    // Each piece is scanned alone, so pieces that overlap while running in opposite directions
    // cannot cancel each other's winding count.
    auto fill = [&](const SubPath& piece)
    { Merge(out, ScanPolygons({piece}, true, limX0, limY0, limX1, limY1)); };
    for (const auto& path : paths)
    {
        // Repeated points are dropped because a segment of no length has no direction, and its
        // length is a divisor below.
        std::vector<PointD> pts;
        for (const auto& p : path.points)
            if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y)
                pts.push_back(p);
        const bool closed = path.closed && pts.size() > 2;
        // A closed path that repeats its starting point would otherwise end in a segment of no
        // length: a square given as five points is left with four.
        if (closed && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
            pts.pop_back();
        if (pts.empty())
            continue;
        // A lone point has no direction, so it becomes a dot: a circle, or an upright square of
        // side 2r for the other end styles.
        if (pts.size() == 1)
        {
            if (end == LINEEND_ROUND)
                fill(Circle(pts[0], r));
            else
                fill({{{pts[0].x - r, pts[0].y - r},
                       {pts[0].x + r, pts[0].y - r},
                       {pts[0].x + r, pts[0].y + r},
                       {pts[0].x - r, pts[0].y + r}},
                      true});
            continue;
        }
        const std::size_t n = pts.size();
        const std::size_t segs = closed ? n : n - 1;
        for (std::size_t i = 0; i < segs; ++i)
        {
            const PointD a = pts[i];
            const PointD b = pts[(i + 1) % n];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            const double nx = -uy * r, ny = ux * r;
            // Pixel-centre inclusive ends: half a pixel beyond each point, more for square ends.
            double extA = 0.5, extB = 0.5;
            if (!closed && i == 0 && end == LINEEND_SQUARE)
                extA = r;
            if (!closed && i + 1 == segs && end == LINEEND_SQUARE)
                extB = r;
            // A line from x = 0 to 10 is widened to -0.5 and 10.5, which the scan rounds to pels 0
            // to 10, so both end pels are drawn.
            const PointD a2{a.x - ux * extA, a.y - uy * extA};
            const PointD b2{b.x + ux * extB, b.y + uy * extB};
            fill({{{a2.x + nx, a2.y + ny},
                   {b2.x + nx, b2.y + ny},
                   {b2.x - nx, b2.y - ny},
                   {a2.x - nx, a2.y - ny}},
                  true});
        }
        if (!closed && end == LINEEND_ROUND)
        {
            fill(Circle(pts.front(), r));
            fill(Circle(pts.back(), r));
        }
        // Joins at the inner vertices (every vertex of a closed figure).
        const std::size_t first = closed ? 0 : 1;
        const std::size_t last = closed ? n : n - 1;
        for (std::size_t i = first; i < last; ++i)
        {
            const PointD p = pts[i];
            const PointD prev = pts[(i + n - 1) % n];
            const PointD next = pts[(i + 1) % n];
            if (join == LINEJOIN_ROUND)
            {
                fill(Circle(p, r));
                continue;
            }
            const double l1 = std::hypot(p.x - prev.x, p.y - prev.y);
            const double l2 = std::hypot(next.x - p.x, next.y - p.y);
            const double n1x = -(p.y - prev.y) / l1 * r, n1y = (p.x - prev.x) / l1 * r;
            const double n2x = -(next.y - p.y) / l2 * r, n2y = (next.x - p.x) / l2 * r;
            // The wedge left open lies on the outer side of the bend; filling both sides works
            // without knowing which way the path turns.
            for (double side : {1.0, -1.0})
            {
                const PointD e1{p.x + side * n1x, p.y + side * n1y};
                const PointD e2{p.x + side * n2x, p.y + side * n2y};
                if (join == LINEJOIN_MITRE)
                {
                    // The meeting point of the two offset edges, within a limit of 10 widths.
                    const double d1x = (p.x - prev.x) / l1, d1y = (p.y - prev.y) / l1;
                    const double d2x = (next.x - p.x) / l2, d2y = (next.y - p.y) / l2;
                    const double den = d1x * d2y - d1y * d2x;
                    // The determinant is the sine of the turning angle. Near zero the offset edges
                    // are parallel and have no usable meeting point, so the plain triangle below
                    // is used.
                    if (std::fabs(den) > 1e-9)
                    {
                        // For p = (0, 0), a turn from direction (1, 0) to (0, 1) and r = 1, side
                        // -1 has e1 = (0, -1) and e2 = (1, 0); t is 1 and the corner m is (1, -1).
                        const double t = ((e2.x - e1.x) * d2y - (e2.y - e1.y) * d2x) / den;
                        const PointD m{e1.x + d1x * t, e1.y + d1y * t};
                        // A very sharp turn sends the corner far out; past the limit the join is
                        // cut off by the triangle instead.
                        if (std::hypot(m.x - p.x, m.y - p.y) <= 10.0 * r)
                        {
                            fill({{p, e1, m, e2}, true});
                            continue;
                        }
                    }
                }
                // Closes the gap with a straight edge from e1 to e2, for any join style other than
                // round and mitre and for mitres given up above.
                fill({{p, e1, e2}, true});
            }
        }
    }
    return out;
}
} // namespace os2::gpi
