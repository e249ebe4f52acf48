/*
 * Stores point lists, and lists of polygons, in counted records that are copied on write, and
 * builds, moves, rotates, clips and streams them. Polygon has one static empty record with a count
 * of 0 that is never counted or freed; PolyPolygon has none, and its counts start at 1.
 * MakePrivate gives a holder its own record before points or entries change in place. Clipping
 * instead sends the points through two ClipStage objects into a Collector, whose record replaces
 * the old one. Copying a PolyPolygon's list makes new Polygon objects that still share their
 * points.
 */
#include "gui/base/Polygon.h"

#include "tools/containers/BigInt.h"
#include "tools/error/ErrCode.h"
#include "tools/stream/LuStream.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
PolygonData* EmptyPolygon()
{
    static PolygonData data = []
    {
        PolygonData d;
        // The copy constructor takes refCount over, so the static record keeps the 0 that Release
        // and Share test for.
        d.refCount = 0;
        return d;
    }();
    return &data;
}

PolygonData* NewPolygon(USHORT n)
{
    auto* data = new PolygonData;
    data->count = n;
    data->points = n ? new Point[n] : nullptr;
    return data;
}

// Gives up one reference. A count of 0 marks the static record, which must be neither decremented
// nor deleted; a count of 1 means the caller was the last holder.
void Release(PolygonData* data)
{
    if (!data || data->refCount == 0)
        return;
    if (data->refCount == 1)
        delete data;
    else
        --data->refCount;
}

PolygonData* Share(PolygonData* data)
{
    if (data->refCount == 0)
        return data;
    if (data->refCount == 0xFFFF)
    {
        // The count cannot grow: the new holder gets its own copy.
        auto* copy = new PolygonData(*data);
        copy->refCount = 1;
        return copy;
    }
    ++data->refCount;
    return data;
}

// Converting a double outside the range of LONG is undefined, so the ends are handled first. The
// negated comparison is also true for NaN, which therefore gives the minimum.
LONG ClampToLong(double value)
{
    if (!(value >= static_cast<double>(std::numeric_limits<LONG>::min())))
        return std::numeric_limits<LONG>::min();
    if (value >= static_cast<double>(std::numeric_limits<LONG>::max()))
        return std::numeric_limits<LONG>::max();
    return static_cast<LONG>(value);
}

constexpr USHORT kMaxEllipsePoints = 65532; // the largest multiple of 4 a 16-bit count holds
constexpr USHORT kCompact = 0xFFFF;
constexpr ErrCode kBadFormat = 0x20D;

// A read stops at the stream's first error or at its end of data.
bool Stopped(const LuStream& stream)
{
    return stream.GetError() || stream.IsEof();
}

// Where segment L-P crosses the bound `bound` on the axis the stage clips (y for horizontal
// bounds, x for vertical ones): a quotient of 32-bit values truncates while the product fits,
// beyond that the exact product is divided with rounding.
LONG CrossingCoordinate(LONG bound, LONG fromA, LONG fromB, LONG toA, LONG toB)
{
    // a: the clipped axis, b: the other one. e = bound - from.a, da = to.a - from.a,
    // db = to.b - from.b; b = from.b + e * db / da.
    const std::int64_t e = static_cast<std::int64_t>(bound) - fromA;
    // The difference of two 32-bit values can need 33 bits, hence the 64-bit type. da is never 0
    // here: a crossing is asked for only between points with different codes, and these differ on
    // the clipped axis.
    const std::int64_t da = static_cast<std::int64_t>(toA) - fromA;
    const std::int64_t db = static_cast<std::int64_t>(toB) - fromB;
    const auto fits = [](std::int64_t v) { return v >= -0x7FFFFFFFLL - 1 && v <= 0x7FFFFFFFLL; };
    // The product is tested by division so that the test itself cannot overflow, and db != 0
    // guards that division. With bound 10, from (a 0, b 0) and to (a 20, b 7), e * db is 70 and 70
    // / 20 truncates to 3.
    if (fits(e) && fits(da) && fits(db) && db != 0 && std::llabs(e) <= 0x7FFFFFFFLL / std::llabs(db))
    {
        const LONG product = static_cast<LONG>(e * db);
        return static_cast<LONG>(fromB + product / static_cast<LONG>(da));
    }
    if (db == 0)
        return fromB;
    BigInt product = (BigInt(static_cast<LONG>(bound)) - BigInt(fromA)) * (BigInt(toB) - BigInt(fromB));
    const BigInt divisor = BigInt(toA) - BigInt(fromA);
    const BigInt zero(static_cast<LONG>(0));
    const BigInt one(static_cast<LONG>(1));
    const BigInt two(static_cast<LONG>(2));
    // Half the divisor is added with the sign of the product, one less when the quotient is
    // negative, so that a truncating division rounds to nearest with exact halves going up: 5 / 2
    // becomes (5 + 1) / 2 = 3, and -5 / 2 becomes (-5 - 0) / 2 = -2.
    if (product < zero)
        product = divisor < zero ? product + divisor / two : product - (divisor - one) / two;
    else
        product = divisor < zero ? product - (divisor + one) / two : product + divisor / two;
    const BigInt quotient = product / divisor;
    return static_cast<LONG>(BigInt(fromB) + quotient);
}

class Collector;

// One stage of the rectangle clipper: bounds on one axis, then the next stage.
class ClipStage
{
public:
    // Neither pointer is owned. A stage with a next stage hands its points there; the last one,
    // with next null, hands them to the collector.
    ClipStage(bool yAxis, LONG lower, LONG upper, ClipStage* next, Collector* collector)
        : m_yAxis(yAxis), m_lower(lower), m_upper(upper), m_next(next), m_collector(collector)
    {
    }

    void Feed(const Point& p);
    void Finish();
    bool FirstEqualsLast() const
    {
        return m_received && m_first.X() == m_last.X() && m_first.Y() == m_last.Y();
    }

private:
    // Says on which side of the band a point lies, 0 meaning inside with both bounds included. The
    // two axes use different bits, and Bound maps a code back to the limit that was passed.
    int Code(const Point& p) const
    {
        const LONG v = m_yAxis ? p.Y() : p.X();
        if (v < m_lower)
            return m_yAxis ? 2 : 1;
        if (v > m_upper)
            return m_yAxis ? 8 : 4;
        return 0;
    }
    LONG Bound(int code) const { return (code == 2 || code == 1) ? m_lower : m_upper; }
    // Gives the point where the segment meets the bound named by code. The clipped coordinate is
    // set to the bound itself and only the other one is computed, so rounding cannot push the
    // result outside the band.
    Point Cross(const Point& from, const Point& to, int code) const
    {
        const LONG bound = Bound(code);
        if (m_yAxis)
        {
            if (to.X() == from.X())
                return Point(from.X(), bound);
            return Point(CrossingCoordinate(bound, from.Y(), from.X(), to.Y(), to.X()), bound);
        }
        if (to.Y() == from.Y())
            return Point(bound, from.Y());
        return Point(bound, CrossingCoordinate(bound, from.X(), from.Y(), to.X(), to.Y()));
    }
    void Pass(const Point& p);

    bool m_yAxis;
    LONG m_lower;
    LONG m_upper;
    ClipStage* m_next;
    Collector* m_collector;
    bool m_received = false;
    Point m_first;
    int m_firstCode = 0;
    Point m_last;
    int m_lastCode = 0;
};

// The end of the chain: a private record growing one point at a time, never past 65535 points.
class Collector
{
public:
    // The starting capacity is the size of the input, which is enough unless crossings add points.
    // The record begins with a count of 0 and a refCount of 1, ready to be handed to a Polygon.
    explicit Collector(USHORT capacity) : m_data(new PolygonData)
    {
        m_capacity = capacity;
        m_data->points = capacity ? new Point[capacity] : nullptr;
    }
    ~Collector() { delete m_data; }

    void Add(const Point& p)
    {
        // A point equal to its predecessor is dropped. This happens for instance when a segment
        // ends exactly on a bound and the crossing computed for it coincides with that end.
        if (m_data->count)
        {
            const Point& last = m_data->points[m_data->count - 1];
            if (last.X() == p.X() && last.Y() == p.Y())
                return;
        }
        // This test must come before the growth step: at 65535 points the capacity cannot be
        // raised any more and the 16-bit count would wrap to 0.
        if (m_data->count == 0xFFFF)
            return;
        if (m_data->count == m_capacity)
        {
            // Grows in doubling steps (the final shrink makes the record exact), so that a
            // clip which adds many crossings stays linear.
            const USHORT grown =
                static_cast<USHORT>(std::min<ULONG>(std::max<ULONG>(2UL * m_capacity, 16), 0xFFFF));
            auto* points = new Point[grown];
            std::copy(m_data->points, m_data->points + m_data->count, points);
            delete[] m_data->points;
            m_data->points = points;
            m_capacity = grown;
        }
        m_data->points[m_data->count++] = p;
    }

    // Cuts the array to exactly count points; when nothing was collected the array pointer becomes
    // null, as in other records without points.
    void Shrink()
    {
        if (m_capacity == m_data->count)
            return;
        Point* points = m_data->count ? new Point[m_data->count] : nullptr;
        std::copy(m_data->points, m_data->points + m_data->count, points);
        delete[] m_data->points;
        m_data->points = points;
        m_capacity = m_data->count;
    }

    // Passes ownership to the caller. The null left behind makes the destructor's delete harmless,
    // but Add and Shrink must not be called afterwards.
    PolygonData* Take()
    {
        PolygonData* data = m_data;
        m_data = nullptr;
        return data;
    }

private:
    PolygonData* m_data;
    USHORT m_capacity = 0;
};

void ClipStage::Pass(const Point& p)
{
    if (m_next)
        m_next->Feed(p);
    else
        m_collector->Add(p);
}

// Handles the segment from the last point to p, in the manner of Sutherland-Hodgman clipping
// against two parallel bounds at once. An inside point is passed on, and each bound the segment
// passes adds a crossing. The first point has no segment yet; it is remembered so that Finish can
// close the outline.
void ClipStage::Feed(const Point& p)
{
    const int code = Code(p);
    if (!m_received)
    {
        m_received = true;
        m_first = p;
        m_firstCode = code;
        m_last = p;
        m_lastCode = code;
        if (code == 0)
            Pass(p);
        return;
    }
    if (p.X() == m_last.X() && p.Y() == m_last.Y())
        return;
    if (code != 0)
    {
        if (m_lastCode == 0)
            Pass(Cross(m_last, p, code));
        else if (m_lastCode != code)
        {
            // Both ends lie outside on opposite sides, so the segment runs through the whole band
            // and gives two crossings, first the one on the side it comes from. With a band of 0
            // to 10, going from -5 to 15 gives a point at 0, then one at 10. Ends on the same side
            // give nothing.
            Pass(Cross(m_last, p, m_lastCode));
            Pass(Cross(m_last, p, code));
        }
    }
    else
    {
        // Coming back inside, the entry crossing has to precede p to keep the outline in order.
        if (m_lastCode != 0)
            Pass(Cross(m_last, p, m_lastCode));
        Pass(p);
    }
    m_last = p;
    m_lastCode = code;
}

// Closes the outline by running the edge from the last point back to the first. Feed must not be
// called for further input after this.
void ClipStage::Finish()
{
    if (!m_received)
        return;
    // With equal codes the closing edge crosses no bound: both ends are inside, or both are
    // outside on the same side, so there is nothing to add.
    if (m_firstCode != m_lastCode)
        Feed(m_first);
    // The next stage closes only now, because the feed above may still have sent it points.
    if (m_next)
        m_next->Finish();
}
} // namespace

// Copies the points and also refCount, so whoever makes a copy for a new holder has to set the
// count to 1, as Share and MakePrivate do.
PolygonData::PolygonData(const PolygonData& other) : count(other.count), refCount(other.refCount)
{
    if (count)
    {
        points = new Point[count];
        std::copy(other.points, other.points + count, points);
    }
}

Polygon::Polygon() : m_data(EmptyPolygon()) {}

Polygon::Polygon(USHORT n) : m_data(n ? NewPolygon(n) : EmptyPolygon()) {}

Polygon::Polygon(USHORT n, const Point* points) : m_data(EmptyPolygon())
{
    if (n && points)
    {
        m_data = NewPolygon(n);
        std::copy(points, points + n, m_data->points);
    }
}

Polygon::Polygon(const Polygon& other) : m_data(Share(other.m_data)) {}

// Builds a closed outline of five points, the last repeating the first. An empty rectangle leaves
// the static empty record.
Polygon::Polygon(const Rectangle& rect) : m_data(EmptyPolygon())
{
    if (rect.IsEmpty())
        return;
    m_data = NewPolygon(5);
    m_data->points[0] = Point(rect.Left(), rect.Top());
    m_data->points[1] = Point(rect.Right(), rect.Top());
    m_data->points[2] = Point(rect.Right(), rect.Bottom());
    m_data->points[3] = Point(rect.Left(), rect.Bottom());
    m_data->points[4] = Point(rect.Left(), rect.Top());
}

// Approximates an ellipse by a closed polygon with a multiple of 4 points. A count of 0 derives
// the number from the radii; a given count is raised to at least 4 and rounded up to the next
// multiple of 4. A zero radius gives the empty polygon.
Polygon::Polygon(const Point& center, LONG radiusX, LONG radiusY, USHORT count) : m_data(EmptyPolygon())
{
    if (radiusX == 0 || radiusY == 0)
        return;
    ULONG n = count;
    if (n == 0)
    {
        const double rx = radiusX, ry = radiusY;
        if (radiusX >= 4 || radiusY >= 4)
        {
            const double sum = rx + ry;
            // The number grows with the logarithm of the radii: for 10 and 10, ln(20) * 16 is
            // 47.9, truncated to 47 and rounded up to 48 below. The test of sum keeps the
            // logarithm from zero or negative input, possible when one radius is negative.
            n = sum >= 1.0 ? static_cast<ULONG>(std::trunc(std::log(sum) * 16.0)) : 4;
        }
        else
        {
            // Small ellipses take four points per unit of the larger radius, so radii 3 and 2 give
            // 12 points.
            const LONG larger = std::max(radiusX, radiusY);
            n = larger > 0 ? static_cast<ULONG>(larger) * 4 : 4;
        }
    }
    n = std::max<ULONG>(n, 4);
    // ULONG arithmetic lets 65535 round up to 65536 without wrapping before the cap brings it down
    // to 65532.
    n = std::min<ULONG>((n + 3) & ~3UL, kMaxEllipsePoints);
    m_data = NewPolygon(static_cast<USHORT>(n));
    const ULONG quarter = n / 4, half = n / 2;
    const double step = (M_PI / 2.0) / static_cast<double>(quarter);
    double angle = 0.0;
    Point* p = m_data->points;
    // Computes one quarter and mirrors each offset into the other three. With n = 8, i = 0 fills
    // entries 0, 3, 4 and 7, and i = 1 fills 1, 2, 5 and 6, so no entry is left out. At angle 0
    // the y offset is 0, which makes the first and last points coincide and closes the outline.
    for (ULONG i = 0; i < quarter; ++i)
    {
        const LONG x = ClampToLong(std::trunc(std::cos(angle) * radiusX));
        // The sine is negated because y grows downwards, so the points run from the right end over
        // the top to the left.
        const LONG y = ClampToLong(std::trunc(-(std::sin(angle) * radiusY)));
        p[i] = Point(center.X() + x, center.Y() + y);
        p[half - i - 1] = Point(center.X() - x, center.Y() + y);
        p[half + i] = Point(center.X() - x, center.Y() - y);
        p[n - i - 1] = Point(center.X() + x, center.Y() - y);
        angle += step;
    }
}

Polygon::~Polygon()
{
    Release(m_data);
}

Polygon& Polygon::operator=(const Polygon& other)
{
    // The new record is shared before the old one is released; in a self-assignment by the only
    // holder the other order would delete the record about to be kept.
    PolygonData* kept = Share(other.m_data);
    Release(m_data);
    m_data = kept;
    return *this;
}

// Takes over the caller's reference to data without counting it again. Null selects the static
// empty record.
void Polygon::ImplSetData(PolygonData* data)
{
    Release(m_data);
    m_data = data ? data : EmptyPolygon();
}

void Polygon::MakePrivate()
{
    if (m_data->refCount == 1)
        return;
    auto* copy = new PolygonData(*m_data);
    copy->refCount = 1;
    // The static record's 0 must not be decremented, as it would wrap to 65535 and look like a
    // counted record.
    if (m_data->refCount)
        --m_data->refCount;
    m_data = copy;
}

void Polygon::SetPoint(const Point& point, USHORT index)
{
    // The index is tested before MakePrivate, so a call that changes nothing costs no copy.
    if (index >= m_data->count)
        return;
    MakePrivate();
    m_data->points[index] = point;
}

Point Polygon::GetPoint(USHORT index) const
{
    if (index >= m_data->count)
        return Point(0, 0);
    return m_data->points[index];
}

Point& Polygon::operator[](USHORT index)
{
    assert(index < m_data->count);
    if (index >= m_data->count)
    {
        static Point scratch;
        // The shared scratch point is reset on each such call, so a value written through an
        // earlier reference does not come back.
        scratch = Point(0, 0);
        return scratch;
    }
    // The caller may write through the reference, so the record is made private even when the
    // access only reads. SetSize replaces the array and ends the reference.
    MakePrivate();
    return m_data->points[index];
}

void Polygon::SetSize(USHORT n)
{
    MakePrivate();
    // Size 0 keeps the private record with a null array instead of going back to the static one,
    // so code must test count and not the record's address.
    if (n == 0)
    {
        delete[] m_data->points;
        m_data->points = nullptr;
        m_data->count = 0;
        return;
    }
    auto* points = new Point[n];
    std::copy(m_data->points, m_data->points + std::min(n, m_data->count), points);
    delete[] m_data->points;
    m_data->points = points;
    m_data->count = n;
}

// Leaves a fresh record with one point, so the count afterwards is 1, unlike that of a default
// polygon.
void Polygon::Clear()
{
    Release(m_data);
    m_data = NewPolygon(1);
}

void Polygon::Move(LONG dx, LONG dy)
{
    if (dx == 0 && dy == 0)
        return;
    MakePrivate();
    for (USHORT i = 0; i < m_data->count; ++i)
        m_data->points[i] += Point(dx, dy);
}

void Polygon::Rotate(const Point& center, USHORT angle)
{
    // The angle is in tenths of a degree, so 3600 is a full turn and multiples of it return before
    // any copy is made.
    const USHORT t = angle % 3600;
    if (t == 0)
        return;
    MakePrivate();
    // The factor is pi / 1800, from tenths of a degree to radians.
    const double r = t * 0.001745329251994;
    const double s = std::sin(r), k = std::cos(r);
    for (USHORT i = 0; i < m_data->count; ++i)
    {
        Point& p = m_data->points[i];
        const double dx = static_cast<double>(p.X()) - center.X();
        const double dy = static_cast<double>(p.Y()) - center.Y();
        // Adding 0.5 before floor rounds to the nearest integer. With angle 900 a point 10 to the
        // right of the centre has dx = 10, dy = 0, and y becomes center.Y() - 10: positive angles
        // turn counterclockwise on a y axis that points down.
        const double x = center.X() + std::floor(dx * k + dy * s + 0.5);
        const double y = center.Y() - std::floor(dx * s - dy * k + 0.5);
        p = Point(ClampToLong(x), ClampToLong(y));
    }
}

void Polygon::Clip(const Rectangle& rect, BOOL polygon)
{
    // The chain is built from its end: points enter topBottom, go on to leftRight and end in the
    // collector. The source record is only read, so other holders keep the unclipped points.
    Collector collector(m_data->count);
    ClipStage leftRight(false, rect.Left(), rect.Right(), nullptr, &collector);
    ClipStage topBottom(true, rect.Top(), rect.Bottom(), &leftRight, &collector);
    for (USHORT i = 0; i < m_data->count; ++i)
        topBottom.Feed(m_data->points[i]);
    // An open line is not closed, or clipping would add an edge that was not drawn. A line that
    // ends on its own first point counts as closed even when polygon is FALSE; the second stage
    // may then still have to join the crossings where the outline left and came back.
    if (polygon || topBottom.FirstEqualsLast())
        topBottom.Finish();
    collector.Shrink();
    PolygonData* clipped = collector.Take();
    // The old record may be deleted here, so this has to wait until its points have been fed.
    Release(m_data);
    m_data = clipped;
}

Rectangle Polygon::GetBoundRect() const
{
    if (m_data->count == 0)
        return Rectangle();
    // Starting from the first point instead of 0 keeps the origin out of the result.
    LONG left = m_data->points[0].X(), right = left;
    LONG top = m_data->points[0].Y(), bottom = top;
    for (USHORT i = 1; i < m_data->count; ++i)
    {
        const Point& p = m_data->points[i];
        left = std::min(left, p.X());
        right = std::max(right, p.X());
        top = std::min(top, p.Y());
        bottom = std::max(bottom, p.Y());
    }
    return Rectangle(left, top, right, bottom);
}

LuStream& operator<<(LuStream& stream, const Polygon& polygon)
{
    const PolygonData* data = polygon.m_data;
    stream << data->count;
    // The compress mode is not written along, so the reader's stream must be set to the same mode
    // as the writer's.
    if (stream.GetCompressMode() != kCompact)
    {
        for (USHORT i = 0; i < data->count; ++i)
            stream << data->points[i].X() << data->points[i].Y();
        return stream;
    }
    const auto small = [](const Point& p)
    { return p.X() >= -32768 && p.X() <= 32767 && p.Y() >= -32768 && p.Y() <= 32767; };
    USHORT i = 0;
    // Writes runs of points that share one width: a kind byte (1 for 16-bit, 0 for full
    // coordinates), the run length, then the points. The points (1,2), (3,4), (70000,0) become
    // kind 1, length 2, four SHORTs, then kind 0, length 1, two LONGs. One coordinate outside the
    // 16-bit range makes the whole point wide.
    while (i < data->count)
    {
        const bool run16 = small(data->points[i]);
        USHORT end = i;
        while (end < data->count && small(data->points[end]) == run16)
            ++end;
        stream << static_cast<unsigned char>(run16 ? 1 : 0) << static_cast<USHORT>(end - i);
        for (; i < end; ++i)
        {
            const Point& p = data->points[i];
            if (run16)
                stream << static_cast<SHORT>(p.X()) << static_cast<SHORT>(p.Y());
            else
                stream << p.X() << p.Y();
        }
    }
    return stream;
}

LuStream& operator>>(LuStream& stream, Polygon& polygon)
{
    USHORT count = 0;
    stream >> count;
    // When not even the count could be read, the polygon keeps its old points.
    if (Stopped(stream))
        return stream;
    // A private record of that many points, reusing the old one when it is private.
    if (!(polygon.m_data->refCount == 1 && polygon.m_data->count == count))
    {
        Release(polygon.m_data);
        polygon.m_data = count ? NewPolygon(count) : EmptyPolygon();
    }
    // Writing straight into the array is allowed because a record with points is private at this
    // stage; with a count of 0 the loops below do not run.
    Point* points = polygon.m_data->points;
    if (stream.GetCompressMode() != kCompact)
    {
        for (USHORT i = 0; i < count && !Stopped(stream); ++i)
        {
            LONG x = 0, y = 0;
            stream >> x >> y;
            points[i] = Point(x, y);
        }
        return stream;
    }
    USHORT at = 0;
    while (at < count && !Stopped(stream))
    {
        unsigned char kind = 0;
        USHORT run = 0;
        stream >> kind >> run;
        if (Stopped(stream))
            break;
        // A run of nothing or past the count would never end the list: the read stops at the count.
        const bool bad = run == 0 || run > count - at;
        // A run is cut to the points still expected, which keeps the writes inside the array: a
        // length of 5 with 2 points left reads 2 and then reports the format error.
        const USHORT take = bad ? static_cast<USHORT>(count - at) : run;
        for (USHORT i = 0; i < take && !Stopped(stream); ++i, ++at)
        {
            if (kind)
            {
                SHORT x = 0, y = 0;
                stream >> x >> y;
                points[at] = Point(x, y);
            }
            else
            {
                LONG x = 0, y = 0;
                stream >> x >> y;
                points[at] = Point(x, y);
            }
        }
        if (bad)
        {
            // An error the stream already has is kept, since it came first.
            if (!stream.GetError())
                stream.SetError(kBadFormat);
            break;
        }
    }
    return stream;
}

// PolyPolygon.

namespace
{
// The lower limit of 1 matters for both uses: with a growth step of 0, Insert could not enlarge a
// full array.
USHORT ClampSize(USHORT size)
{
    return std::clamp<USHORT>(size, 1, POLYPOLY_MAXCOUNT);
}
} // namespace

PolyPolygonData::PolyPolygonData(USHORT initialSize, USHORT growSize)
    : size(ClampSize(initialSize)), resize(ClampSize(growSize))
{
}

// Unlike PolygonData, the copy starts with a count of 1. It gets its own Polygon objects, whose
// copy constructor shares the points until one side changes them.
PolyPolygonData::PolyPolygonData(const PolyPolygonData& other)
    : count(other.count), refCount(1), size(other.size), resize(other.resize)
{
    if (other.polygons)
    {
        // The array is allocated for size and not for count, because Insert relies on size being
        // its real capacity.
        polygons = new Polygon*[size];
        for (USHORT i = 0; i < count; ++i)
            polygons[i] = new Polygon(*other.polygons[i]);
    }
}

PolyPolygonData::~PolyPolygonData()
{
    for (USHORT i = 0; i < count; ++i)
        delete polygons[i];
    delete[] polygons;
}

PolyPolygon::PolyPolygon(USHORT initialSize, USHORT growSize)
    : m_data(new PolyPolygonData(initialSize, growSize))
{
}

// An empty polygon gives an empty list instead of a list with one empty entry.
PolyPolygon::PolyPolygon(const Polygon& polygon)
{
    if (polygon.GetSize())
    {
        m_data = new PolyPolygonData(1, 16);
        m_data->polygons = new Polygon*[1];
        m_data->polygons[0] = new Polygon(polygon);
        m_data->count = 1;
    }
    else
        m_data = new PolyPolygonData(16, 16);
}

PolyPolygon::PolyPolygon(USHORT n, const USHORT* counts, const Point* points)
{
    n = std::min(n, POLYPOLY_MAXCOUNT);
    m_data = new PolyPolygonData(n ? n : 16, 16);
    if (!n || !counts || !points)
        return;
    m_data->polygons = new Polygon*[m_data->size];
    // The points of all polygons lie one after another: with counts 3 and 4, the first takes
    // points 0 to 2 and the second 3 to 6. A count of 0 still adds an entry, an empty polygon.
    for (USHORT i = 0; i < n; ++i)
    {
        m_data->polygons[i] = new Polygon(counts[i], points);
        points += counts[i];
    }
    m_data->count = n;
}

PolyPolygon::PolyPolygon(const PolyPolygon& other) : m_data(other.m_data)
{
    // The count grows no further than 0xFFFF: one more holder gets a private copy.
    if (m_data->refCount == 0xFFFF)
        m_data = new PolyPolygonData(*other.m_data);
    else
        ++m_data->refCount;
}

PolyPolygon::~PolyPolygon()
{
    Release();
}

void PolyPolygon::Release()
{
    if (m_data->refCount < 2)
        delete m_data;
    else
        --m_data->refCount;
}

PolyPolygon& PolyPolygon::operator=(const PolyPolygon& other)
{
    // The new record gets its extra reference before Release, so assigning a list to itself cannot
    // delete it.
    PolyPolygonData* kept = other.m_data;
    if (kept->refCount == 0xFFFF)
        kept = new PolyPolygonData(*other.m_data);
    else
        ++kept->refCount;
    Release();
    m_data = kept;
    return *this;
}

void PolyPolygon::MakePrivate()
{
    if (m_data->refCount == 1)
        return;
    auto* copy = new PolyPolygonData(*m_data);
    // The count is at least 2 here, so the remaining holders keep the old record alive.
    --m_data->refCount;
    m_data = copy;
}

// Puts a copy of the polygon at position; a position beyond the end appends. A full list of
// POLYPOLY_MAXCOUNT entries stays unchanged.
void PolyPolygon::Insert(const Polygon& polygon, USHORT position)
{
    if (m_data->count >= POLYPOLY_MAXCOUNT)
        return;
    MakePrivate();
    PolyPolygonData& d = *m_data;
    // The array is created on first use: until then size only states how large it will be, and
    // count is 0.
    if (!d.polygons)
        d.polygons = new Polygon*[d.size];
    position = std::min(position, d.count);
    // A full array grows by resize entries, for example from 16 to 32, and the copy leaves the gap
    // at position at once. With room left, the tail moves up by one, from the back because source
    // and target overlap.
    if (d.count == d.size)
    {
        const USHORT grown =
            static_cast<USHORT>(std::min<ULONG>(ULONG(d.size) + d.resize, POLYPOLY_MAXCOUNT));
        auto** polygons = new Polygon*[grown];
        std::copy(d.polygons, d.polygons + position, polygons);
        std::copy(d.polygons + position, d.polygons + d.count, polygons + position + 1);
        delete[] d.polygons;
        d.polygons = polygons;
        d.size = grown;
    }
    else
        std::copy_backward(d.polygons + position, d.polygons + d.count, d.polygons + d.count + 1);
    d.polygons[position] = new Polygon(polygon);
    ++d.count;
}

void PolyPolygon::Remove(USHORT index)
{
    if (index >= m_data->count)
        return;
    MakePrivate();
    PolyPolygonData& d = *m_data;
    delete d.polygons[index];
    // Closes the gap by moving the later pointers down. The capacity stays, and the stale last
    // pointer lies beyond count, where the destructor does not look.
    std::copy(d.polygons + index + 1, d.polygons + d.count, d.polygons + index);
    --d.count;
}

void PolyPolygon::Replace(const Polygon& polygon, USHORT index)
{
    if (index >= m_data->count)
        return;
    MakePrivate();
    delete m_data->polygons[index];
    m_data->polygons[index] = new Polygon(polygon);
}

const Polygon& PolyPolygon::GetObject(USHORT index) const
{
    assert(index < m_data->count);
    if (index >= m_data->count)
    {
        static const Polygon scratch;
        return scratch;
    }
    return *m_data->polygons[index];
}

Polygon& PolyPolygon::operator[](USHORT index)
{
    assert(index < m_data->count);
    if (index >= m_data->count)
    {
        static Polygon scratch;
        scratch = Polygon();
        return scratch;
    }
    MakePrivate();
    // Making the list private separates the Polygon objects only; the points may still be shared,
    // and the returned polygon separates them when it is changed.
    return *m_data->polygons[index];
}

void PolyPolygon::Clear()
{
    // A shared record is left to its other holders and replaced by an empty one, which avoids
    // copying polygons only to delete them.
    if (m_data->refCount > 1)
    {
        const USHORT grow = m_data->resize;
        --m_data->refCount;
        m_data = new PolyPolygonData(grow, grow);
        return;
    }
    PolyPolygonData& d = *m_data;
    for (USHORT i = 0; i < d.count; ++i)
        delete d.polygons[i];
    delete[] d.polygons;
    d.polygons = nullptr;
    d.count = 0;
    // The next array will be allocated with the growth step as its size, the same as in the shared
    // case above.
    d.size = d.resize;
}

void PolyPolygon::Move(LONG dx, LONG dy)
{
    if (dx == 0 && dy == 0)
        return;
    MakePrivate();
    for (USHORT i = 0; i < m_data->count; ++i)
        m_data->polygons[i]->Move(dx, dy);
}

void PolyPolygon::Rotate(const Point& center, USHORT angle)
{
    // Tested here as well as in Polygon::Rotate, so that a full turn does not copy the list.
    if (angle % 3600 == 0)
        return;
    MakePrivate();
    for (USHORT i = 0; i < m_data->count; ++i)
        m_data->polygons[i]->Rotate(center, angle);
}

void PolyPolygon::Clip(const Rectangle& rect)
{
    if (m_data->count == 0)
        return;
    MakePrivate();
    // Every entry is clipped as a closed outline, whatever its end points are.
    for (USHORT i = 0; i < m_data->count; ++i)
        m_data->polygons[i]->Clip(rect, TRUE);
    // Entries left with two points or fewer enclose no area and are dropped. Going backwards
    // matters: Remove shifts the later entries down, and a forward loop would skip the one after
    // each removal.
    for (USHORT i = m_data->count; i-- > 0;)
        if (m_data->polygons[i]->GetSize() <= 2)
            Remove(i);
}

Rectangle PolyPolygon::GetBoundRect() const
{
    // Marks whether a point was seen, so that the first one sets all four sides and the initial
    // zeros do not count. Empty polygons add nothing, and a list without points gives a default
    // Rectangle.
    bool any = false;
    LONG left = 0, top = 0, right = 0, bottom = 0;
    for (USHORT i = 0; i < m_data->count; ++i)
    {
        const Polygon& polygon = *m_data->polygons[i];
        for (USHORT j = 0; j < polygon.GetSize(); ++j)
        {
            const Point p = polygon.GetPoint(j);
            if (!any)
            {
                left = right = p.X();
                top = bottom = p.Y();
                any = true;
                continue;
            }
            left = std::min(left, p.X());
            right = std::max(right, p.X());
            top = std::min(top, p.Y());
            bottom = std::max(bottom, p.Y());
        }
    }
    return any ? Rectangle(left, top, right, bottom) : Rectangle();
}

LuStream& operator<<(LuStream& stream, const PolyPolygon& polyPolygon)
{
    const PolyPolygonData& d = *polyPolygon.m_data;
    stream << d.count;
    for (USHORT i = 0; i < d.count; ++i)
        stream << *d.polygons[i];
    return stream;
}

LuStream& operator>>(LuStream& stream, PolyPolygon& polyPolygon)
{
    USHORT count = 0;
    stream >> count;
    // The old list is given up even when reading the count failed, so each path below must install
    // a new record.
    polyPolygon.Release();
    if (Stopped(stream) || count == 0)
    {
        polyPolygon.m_data = new PolyPolygonData(16, 16);
        return stream;
    }
    count = std::min(count, POLYPOLY_MAXCOUNT);
    auto* data = new PolyPolygonData(count, 16);
    data->polygons = new Polygon*[data->size];
    polyPolygon.m_data = data;
    for (USHORT i = 0; i < count; ++i)
    {
        auto* polygon = new Polygon;
        stream >> *polygon;
        // count rises with each stored pointer, so after an early stop the record covers exactly
        // the entries that exist and its destructor deletes no unset pointer. The polygon whose
        // read was cut short is kept too.
        data->polygons[data->count++] = polygon;
        if (Stopped(stream))
            break;
    }
    return stream;
}
