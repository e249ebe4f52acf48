// The raster engine behind the graphics calls: 24-bit RGB surfaces stored bottom row first, span
// regions for clipping and coverage, mixes and ROP3 codes bit by bit, and the scan conversion
// of lines, polygons and wide strokes.
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace os2::gpi
{
inline constexpr ULONG RGB_MASK = 0x00FFFFFF;

// Leaves pels a vector grows by unset, so that a surface whose every pel is written right after
// it is sized is not also cleared; Resize still fills.
template <class T> struct PelAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = PelAllocator<U>;
    };
    PelAllocator() = default;
    template <class U> PelAllocator(const PelAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

struct Surface
{
    LONG cx = 0;
    LONG cy = 0;
    std::vector<ULONG, PelAllocator<ULONG>> pixels; // row y (PM, from the bottom) at y * cx
    ULONG* Row(LONG y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cx); }
    const ULONG* Row(LONG y) const
    {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cx);
    }
    void Resize(LONG width, LONG height, ULONG fill);
    // The pels unset: for a caller that writes every one.
    void ResizeUnset(LONG width, LONG height);
};

// Pels [first, last) set to v: whole runs of 16, then one of 8 and one of 4, each as a few wide
// stores, and the last few one by one.
template <std::size_t N> inline void PutPels(ULONG* p, ULONG v)
{
    for (std::size_t k = 0; k < N; ++k)
        p[k] = v;
}

inline void FillPels(ULONG* first, ULONG* last, ULONG v)
{
    std::size_t n = static_cast<std::size_t>(last - first);
    for (; n >= 16; n -= 16, first += 16)
        PutPels<16>(first, v);
    if (n >= 8)
    {
        PutPels<8>(first, v);
        first += 8;
        n -= 8;
    }
    if (n >= 4)
    {
        PutPels<4>(first, v);
        first += 4;
        n -= 4;
    }
    for (; n > 0; --n)
        *first++ = v;
}

struct Span
{
    LONG x0; // inclusive
    LONG x1; // exclusive
};

// One row's spans. Most rows hold one or two, kept in place; more move to the heap.
class SpanRow
{
public:
    const Span* begin() const { return Data(); }
    const Span* end() const { return Data() + m_size; }
    Span* begin() { return Data(); }
    Span* end() { return Data() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Span& front() const { return Data()[0]; }
    const Span& back() const { return Data()[m_size - 1]; }
    const Span& operator[](std::size_t i) const { return Data()[i]; }
    Span& operator[](std::size_t i) { return Data()[i]; }
    void push_back(Span s)
    {
        if (m_size < kInPlace)
        {
            m_inPlace[m_size++] = s;
            return;
        }
        if (m_size == kInPlace)
            m_heap.assign(m_inPlace, m_inPlace + kInPlace);
        m_heap.push_back(s);
        ++m_size;
    }
    // Spans first to last (exclusive) become the one span s.
    void Replace(std::size_t first, std::size_t last, Span s);
    // Keeps the first n spans (n no more than there are).
    void Shorten(std::size_t n);

private:
    static constexpr std::size_t kInPlace = 2;
    const Span* Data() const { return m_size > kInPlace ? m_heap.data() : m_inPlace; }
    Span* Data() { return m_size > kInPlace ? m_heap.data() : m_inPlace; }
    // Back in place once few enough are left.
    void Settle();

    Span m_inPlace[kInPlace] = {};
    std::vector<Span> m_heap; // all the spans while there are more than kInPlace
    std::size_t m_size = 0;
};

// A set of pixels as sorted, disjoint spans per row.
class SpanRegion
{
public:
    static SpanRegion FromRect(LONG x0, LONG y0, LONG x1, LONG y1); // exclusive x1, y1
    // The union of the rectangles (exclusive right and top); rows beyond +-65536, which no
    // surface reaches, are left out.
    static SpanRegion FromRects(const RECTL* rects, std::size_t count);
    // The bounds FromRects's result has; false (box left alone) when it is empty.
    static bool BoundsOf(const RECTL* rects, std::size_t count, RECTL& box);
    bool IsEmpty() const;
    LONG Top() const { return m_y0 + static_cast<LONG>(m_rows.size()); } // exclusive
    LONG Bottom() const { return m_y0; }
    const SpanRow* RowSpans(LONG y) const
    {
        return y < m_y0 || y >= Top() ? nullptr : &m_rows[static_cast<std::size_t>(y - m_y0)];
    }
    // Adds the span, merging with what is there.
    void Add(LONG y, LONG x0, LONG x1);
    SpanRegion Intersect(const SpanRegion& other) const;
    bool Contains(LONG x, LONG y) const;
    // The bounding box; false when empty.
    bool Bounds(LONG& x0, LONG& y0, LONG& x1, LONG& y1) const;

private:
    LONG m_y0 = 0;
    std::vector<SpanRow> m_rows;
};

// Foreground and background mixes (FM_* / BM_*): the result for source s over destination d.
// Inline: text and patterns call it for every pel.
inline ULONG ApplyMix(LONG mix, ULONG s, ULONG d)
{
    ULONG r;
    switch (mix)
    {
    case FM_OR:
        r = s | d;
        break;
    case FM_XOR:
        r = s ^ d;
        break;
    case FM_LEAVEALONE:
        r = d;
        break;
    case FM_AND:
        r = s & d;
        break;
    case FM_SUBTRACT:
        r = ~s & d;
        break;
    case FM_MASKSRCNOT:
        r = s & ~d;
        break;
    case FM_ZERO:
        r = 0;
        break;
    case FM_NOTMERGESRC:
        r = ~(s | d);
        break;
    case FM_NOTXORSRC:
        r = ~(s ^ d);
        break;
    case FM_INVERT:
        r = ~d;
        break;
    case FM_MERGESRCNOT:
        r = s | ~d;
        break;
    case FM_NOTCOPYSRC:
        r = ~s;
        break;
    case FM_MERGENOTSRC:
        r = ~s | d;
        break;
    case FM_NOTMASKSRC:
        r = ~(s & d);
        break;
    case FM_ONE:
        r = ~0u;
        break;
    default:
        r = s;
        break; // FM_DEFAULT, FM_OVERPAINT
    }
    return r & RGB_MASK;
}
bool IsKnownMix(LONG mix);
// A ROP3 code over pattern p, source s and destination d.
ULONG ApplyRop3(ULONG rop, ULONG p, ULONG s, ULONG d);

// The 8 x 8 pattern of a symbol; bit x of row y (from the top of the cell) set = foreground.
const BYTE* PatternBits(LONG symbol);
// The on/off runs of a line type, starting with an on run; empty for solid lines.
const std::vector<BYTE>& LineTypeRuns(LONG lineType);

struct PointD
{
    double x;
    double y;
};

struct SubPath
{
    std::vector<PointD> points;
    bool closed = false;
};

// Pixels whose centre lies inside the figures, by the alternate or winding rule; x from the
// left edge inclusive to the right edge exclusive, rows likewise. Only rows and columns inside
// the limit box are produced.
SpanRegion ScanPolygons(const std::vector<SubPath>& paths, bool winding, LONG limX0, LONG limY0, LONG limX1,
                        LONG limY1);

// A geometric line of width `width` along each path, with its ends and joins.
SpanRegion StrokePaths(const std::vector<SubPath>& paths, double width, LONG end, LONG join, LONG limX0,
                       LONG limY0, LONG limX1, LONG limY1);

// The pixels of a line from a to b, both inclusive (Bresenham).
template <class F> void TraceLine(LONG x0, LONG y0, LONG x1, LONG y1, F&& plot)
{
    const long long dx = x1 >= x0 ? static_cast<long long>(x1) - x0 : static_cast<long long>(x0) - x1;
    const long long dy = y1 >= y0 ? static_cast<long long>(y1) - y0 : static_cast<long long>(y0) - y1;
    const LONG sx = x0 < x1 ? 1 : -1;
    const LONG sy = y0 < y1 ? 1 : -1;
    long long err = dx - dy;
    LONG x = x0;
    LONG y = y0;
    for (;;)
    {
        plot(x, y);
        if (x == x1 && y == y1)
            break;
        const long long e2 = 2 * err;
        if (e2 > -dy)
        {
            err -= dy;
            x += sx;
        }
        if (e2 < dx)
        {
            err += dx;
            y += sy;
        }
    }
}
} // namespace os2::gpi
