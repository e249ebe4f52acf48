/*
 * Does the arithmetic of rectangles whose edges all belong to them, converting between edges and
 * signed extents, moving, joining and intersecting. RECT_EMPTY in the right or bottom edge means
 * no extent in that direction, so it is tested before an edge is used as a coordinate. Right may
 * lie left of left, and bottom above top; operations that need ordered edges call Justify first.
 */
#include "tools/containers/Rectangle.h"

#include <algorithm>

namespace
{

// Edges are computed modulo 2^32 so that extreme arguments wrap instead of overflowing.
LONG Wrap(std::int64_t v)
{
    return static_cast<LONG>(static_cast<ULONG>(v));
}

// Start 10 with extent 5 gives 14, and with extent -5 gives 6, as the start itself is counted.
LONG EdgeFromExtent(LONG start, LONG extent)
{
    if (extent > 0)
        return Wrap(std::int64_t(start) + extent - 1);
    if (extent < 0)
        return Wrap(std::int64_t(start) + extent + 1);
    return RECT_EMPTY;
}

// Reverses EdgeFromExtent: 10 and 14 give 5, 10 and 6 give -5.
LONG ExtentFromEdges(LONG start, LONG end)
{
    if (end == RECT_EMPTY)
        return 0;
    std::int64_t n = std::int64_t(end) - start;
    return Wrap(n < 0 ? n - 1 : n + 1);
}

BOOL Between(LONG v, LONG a, LONG b)
{
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}

} // namespace

LONG Rectangle::GetWidth() const
{
    return ExtentFromEdges(m_left, m_right);
}

LONG Rectangle::GetHeight() const
{
    return ExtentFromEdges(m_top, m_bottom);
}

void Rectangle::SetPos(const Point& topLeft)
{
    // Moving by the difference carries the far edges along, so the size is kept.
    Move(Wrap(std::int64_t(topLeft.X()) - m_left), Wrap(std::int64_t(topLeft.Y()) - m_top));
}

void Rectangle::Move(LONG dx, LONG dy)
{
    m_left = Wrap(std::int64_t(m_left) + dx);
    m_top = Wrap(std::int64_t(m_top) + dy);
    if (m_right != RECT_EMPTY)
        m_right = Wrap(std::int64_t(m_right) + dx);
    if (m_bottom != RECT_EMPTY)
        m_bottom = Wrap(std::int64_t(m_bottom) + dy);
}

void Rectangle::SetSize(const Size& size)
{
    m_right = EdgeFromExtent(m_left, size.Width());
    m_bottom = EdgeFromExtent(m_top, size.Height());
}

Rectangle& Rectangle::Union(const Rectangle& other)
{
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
    {
        *this = other;
        return *this;
    }
    // All four values are compared because either rectangle may have swapped edges; the result is
    // ordered.
    LONG left = std::min({m_left, m_right, other.m_left, other.m_right});
    LONG right = std::max({m_left, m_right, other.m_left, other.m_right});
    LONG top = std::min({m_top, m_bottom, other.m_top, other.m_bottom});
    LONG bottom = std::max({m_top, m_bottom, other.m_top, other.m_bottom});
    *this = Rectangle(left, top, right, bottom);
    return *this;
}

Rectangle& Rectangle::Intersection(const Rectangle& other)
{
    if (IsEmpty())
        return *this;
    if (other.IsEmpty())
    {
        *this = Rectangle();
        return *this;
    }
    // The comparisons below need ordered edges, and other is const, so a copy is ordered.
    Rectangle ordered(other);
    ordered.Justify();
    Justify();
    m_left = std::max(m_left, ordered.m_left);
    m_top = std::max(m_top, ordered.m_top);
    m_right = std::min(m_right, ordered.m_right);
    m_bottom = std::min(m_bottom, ordered.m_bottom);
    // Columns 0..4 and 6..9 give left 6 and right 4, which means no overlap; 0..4 and 4..9 share
    // column 4.
    if (m_right < m_left || m_bottom < m_top)
        *this = Rectangle();
    return *this;
}

void Rectangle::Justify()
{
    if (m_right < m_left && m_right != RECT_EMPTY)
        std::swap(m_left, m_right);
    if (m_bottom < m_top && m_bottom != RECT_EMPTY)
        std::swap(m_top, m_bottom);
}

BOOL Rectangle::IsInside(const Point& point) const
{
    if (IsEmpty())
        return FALSE;
    return Between(point.X(), m_left, m_right) && Between(point.Y(), m_top, m_bottom);
}

BOOL Rectangle::IsInside(const Rectangle& other) const
{
    // An edge without extent falls back to the opposite one, so only the top left position counts
    // there.
    Point bottomRight(other.m_right == RECT_EMPTY ? other.m_left : other.m_right,
                      other.m_bottom == RECT_EMPTY ? other.m_top : other.m_bottom);
    return IsInside(other.TopLeft()) && IsInside(bottomRight);
}

BOOL Rectangle::IsOver(const Rectangle& other) const
{
    // Intersection changes its object, hence the copy.
    return !Rectangle(*this).Intersection(other).IsEmpty();
}
