// Map modes, palettes, polygons, polypolygons and regions.
#include "gui/base/MapMode.h"
#include "gui/base/Palette.h"
#include "gui/base/Polygon.h"
#include "gui/base/Region.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Copies the points out one by one through GetPoint, so that a test can compare a whole outline,
// order included, with a single EXPECT_EQ.
std::vector<Point> Points(const Polygon& p)
{
    std::vector<Point> out;
    for (USHORT i = 0; i < p.GetSize(); ++i)
        out.push_back(p.GetPoint(i));
    return out;
}

// The count is narrowed to 16 bits, so a list of more than 65535 points would arrive with a wrong
// count.
Polygon Make(std::vector<Point> pts)
{
    return Polygon(static_cast<USHORT>(pts.size()), pts.data());
}

// Streams the polygon and copies out the bytes up to the end of data, since the buffer does not
// outlive the local stream. Read must be given the same compress value to undo it.
std::vector<BYTE> Write(const Polygon& p, USHORT compress)
{
    LuMemoryStream stream(64, 64);
    stream.SetCompressMode(compress);
    stream.SetNumberFormatInt(0xFFFF);
    stream << p;
    const BYTE* data = reinterpret_cast<const BYTE*>(stream.GetData());
    return std::vector<BYTE>(data, data + stream.GetEndOfData());
}

// Reads a polygon from bytes; the stream error comes back too.
Polygon Read(std::vector<BYTE> bytes, USHORT compress, ULONG& error)
{
    // `bytes` is taken by value, which gives the stream a writable buffer that lives as long as
    // the stream does.
    LuMemoryStream stream(reinterpret_cast<char*>(bytes.data()), static_cast<ULONG>(bytes.size()),
                          StreamRead);
    stream.SetCompressMode(compress);
    stream.SetNumberFormatInt(0xFFFF);
    Polygon p;
    stream >> p;
    // The polygon is returned whatever the error is, so a test can check the points that were read
    // before the failure.
    error = stream.GetError();
    return p;
}
} // namespace

TEST(MapMode, StaticDefaultsAndPrivateRecords)
{
    const MapMode a, b(MAP_PIXEL);
    // The pointers are compared, not the values: a default map mode and one built from MAP_PIXEL
    // alone share one record.
    EXPECT_EQ(a.ImplGetData(), b.ImplGetData());
    const MapMode built(MAP_PIXEL, Point(0, 0), Fraction(1, 1), Fraction(1, 1));
    EXPECT_NE(built.ImplGetData(), a.ImplGetData());
    // The records differ but hold the same values, so map modes compare by value. Palettes below
    // do not.
    EXPECT_EQ(built, a);
    EXPECT_TRUE(built.IsDefaultPixel());
    EXPECT_TRUE(a.IsDefaultPixel());
    EXPECT_FALSE(MapMode(MAP_POINT).IsDefaultPixel());
    // An unknown unit gives the pixel default.
    EXPECT_EQ(MapMode(40).ImplGetData(), a.ImplGetData());

    MapMode moved;
    // The setter has to detach from the shared default record first; otherwise the fresh MapMode()
    // on the next line would also report (5, 6).
    moved.SetOrigin(Point(5, 6));
    EXPECT_EQ(MapMode().GetOrigin(), Point(0, 0));
    EXPECT_EQ(moved.GetOrigin(), Point(5, 6));
    EXPECT_FALSE(moved.IsDefaultPixel());
    EXPECT_EQ(moved.GetMapUnit(), MAP_PIXEL);
}

TEST(MapMode, ResourceScalesAreReduced)
{
    // Seven 16-bit words, low byte first: the unit, the origin 1, 2, then the scales 2/4 and 3/9,
    // which must come back as 1/2 and 1/3. All 14 bytes are needed, so a length of 13 is refused.
    const std::vector<BYTE> words = {2, 0, 1, 0, 2, 0, 2, 0, 4, 0, 3, 0, 9, 0};
    MapMode m;
    ASSERT_TRUE(m.ReadResourceData(words.data(), static_cast<ULONG>(words.size())));
    EXPECT_EQ(m, MapMode(MAP_MM, Point(1, 2), Fraction(1, 2), Fraction(1, 3)));
    EXPECT_FALSE(m.ReadResourceData(words.data(), 13));
}

TEST(Palette, GrowShrinkAndIdentity)
{
    Palette p(2);
    p.SetColor(0, Color(COL_RED));
    p.SetColor(1, Color(COL_BLUE));
    // Growing keeps the old entries and fills the new ones with black; shrinking below keeps the
    // leading entries.
    p.SetEntryCount(4);
    ASSERT_EQ(p.GetEntryCount(), 4);
    EXPECT_EQ(p.GetColor(0), Color(COL_RED));
    EXPECT_EQ(p.GetColor(1), Color(COL_BLUE));
    EXPECT_EQ(p.GetColor(3), Color(0, 0, 0));
    p.SetEntryCount(1);
    EXPECT_EQ(p.GetEntryCount(), 1);
    EXPECT_EQ(p.GetColor(0), Color(COL_RED));

    Palette copy(p);
    EXPECT_EQ(copy, p);
    // Writes the colour that is already there. The copy still gets a record of its own, and
    // palettes are equal only while they share one, so the two now differ although their entries
    // match.
    copy.SetColor(0, Color(COL_RED));
    EXPECT_NE(copy, p);
    const Color red(COL_RED);
    EXPECT_NE(Palette(1, &red), Palette(1, &red));

    Palette empty(0), shrunk(3);
    shrunk.SetEntryCount(0);
    // A palette built with no entries and one shrunk to none must behave alike: SetColor is
    // ignored and adds nothing, and GetColor past the end gives black.
    for (Palette* e : {&empty, &shrunk})
    {
        EXPECT_EQ(e->GetEntryCount(), 0);
        e->SetColor(0, Color(COL_RED));
        EXPECT_EQ(e->GetEntryCount(), 0);
        EXPECT_EQ(e->GetColor(5), Color(0, 0, 0));
    }
    // A shared palette shrunk to nothing leaves the other holder its entries.
    Palette shared(2), holder(shared);
    shared.SetEntryCount(0);
    EXPECT_EQ(holder.GetEntryCount(), 2);
}

TEST(Polygon, ClippingTable)
{
    // Each row gives the points, the bound, whether they form a closed polygon, and the expected
    // points in order. In the last row the closing edge from (15, 5) back to (5, -5) meets x = 10
    // at y = 0, which adds (10, 0); the open row before it has no such edge.
    const struct
    {
        std::vector<Point> in;
        Rectangle clip;
        BOOL polygon;
        std::vector<Point> out;
    } cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, 0, 20, 20}, TRUE, {{5, 0}, {10, 0}, {10, 10}, {5, 10}}},
        {{{2, 2}, {8, 2}, {5, 8}}, {0, 0, 10, 10}, TRUE, {{2, 2}, {8, 2}, {5, 8}}},
        {{{2, 20}, {8, 20}, {5, 28}}, {0, 0, 10, 10}, TRUE, {}},
        // An open polyline is not closed across the bound; the same line closed is.
        {{{0, 5}, {20, 5}, {20, 8}, {0, 8}}, {0, 0, 10, 10}, FALSE, {{0, 5}, {10, 5}, {10, 8}, {0, 8}}},
        {{{5, -5}, {5, 5}, {15, 5}}, {0, 0, 10, 10}, FALSE, {{5, 0}, {5, 5}, {10, 5}}},
        {{{5, -5}, {5, 5}, {15, 5}, {5, -5}}, {0, 0, 10, 10}, FALSE, {{5, 0}, {5, 5}, {10, 5}, {10, 0}}},
    };
    for (const auto& c : cases)
    {
        Polygon p = Make(c.in);
        p.Clip(c.clip, c.polygon);
        EXPECT_EQ(Points(p), c.out);
    }
}

TEST(Polygon, CrossingBeyondThe32BitProductRoundsExactly)
{
    // Segments whose crossing product passes 2^31: the exact rational, rounded with exact halves
    // toward +infinity in the divisor's sign rule, against a 128-bit evaluation.
    const LONG big = 2000000000;
    // All three start at y = -2000000000 and end above zero, so each crosses the bound y = 0 once
    // and dy is positive. The last two run to the left, which makes t negative and covers the
    // other rounding branch.
    const struct
    {
        Point from, to;
    } segments[] = {{{-big, -big}, {big, big / 3}}, {{big, -big}, {-big, 7}}, {{3, -big}, {-big, big}}};
    for (const auto& s : segments)
    {
        Polygon p = Make({s.from, s.to});
        p.Clip(Rectangle(-big, 0, big, big), FALSE);
        ASSERT_GE(p.GetSize(), 1);
        const __int128 e = 0 - static_cast<__int128>(s.from.Y());
        // Widened before subtracting: in the first segment dx is 2000000000 + 2000000000 =
        // 4000000000, too much for a signed 32-bit value.
        const __int128 dx = static_cast<__int128>(s.to.X()) - s.from.X();
        const __int128 dy = static_cast<__int128>(s.to.Y()) - s.from.Y();
        __int128 t = e * dx;
        // Adds half the divisor before a division that truncates toward zero. With dy = 4, t = 6
        // becomes 8 and gives 2 for 1.5, while t = -6 becomes -7 and gives -1 for -1.5, so halves
        // go upward.
        if (t < 0)
            t = dy < 0 ? t + dy / 2 : t - (dy - 1) / 2;
        else
            t = dy < 0 ? t - (dy + 1) / 2 : t + dy / 2;
        // In the first segment 8 * 10^18 / 2666666666 is 3000000000.75, rounded to 3000000001, so
        // x is 1000000001. Plain truncation would be one less.
        const LONG expected = static_cast<LONG>(s.from.X() + t / dy);
        EXPECT_EQ(p.GetPoint(0), Point(expected, 0));
    }
    // Below the threshold the quotient truncates.
    Polygon small = Make({{0, -3}, {10, 4}});
    small.Clip(Rectangle(-100, 0, 100, 100), FALSE);
    EXPECT_EQ(small.GetPoint(0), Point(4, 0)); // 3 * 10 / 7 = 4.28
}

TEST(Polygon, CollectorStopsAtTheLargestCount)
{
    // A zigzag that crosses the bounds on every step collects more than its own points.
    std::vector<Point> zigzag;
    // Each of the 39999 steps runs between y = -100 and y = 100 and so meets both y = -10 and y =
    // 10. That makes 79998 crossings, more than a 16-bit count holds, so the result has to stop at
    // 65535 instead of wrapping.
    for (int i = 0; i < 40000; ++i)
        zigzag.push_back(Point(i * 3, (i % 2) ? 100 : -100));
    Polygon p(static_cast<USHORT>(zigzag.size()), zigzag.data());
    p.Clip(Rectangle(0, -10, 200000, 10), TRUE);
    EXPECT_EQ(p.GetSize(), 0xFFFF);
}

TEST(Polygon, EllipseCounts)
{
    // A point count of 0 lets the polygon choose one from its radii, 8 for the small circle and 76
    // for the larger; a zero radius gives no points. A requested count is rounded up to a multiple
    // of 4, so 5 becomes 8.
    EXPECT_EQ(Polygon(Point(0, 0), 2, 2, 0).GetSize(), 8);
    EXPECT_EQ(Polygon(Point(0, 0), 100, 0, 0).GetSize(), 0);
    EXPECT_EQ(Polygon(Point(0, 0), 50, 50, 0).GetSize(), 76);
    EXPECT_EQ(Polygon(Point(0, 0), 50, 50, 5).GetSize(), 8);
    // More than a 16-bit count can hold as a multiple of 4.
    EXPECT_EQ(Polygon(Point(0, 0), 50, 50, 65534).GetSize(), 65532);
    const Polygon e(Point(10, 20), 8, 4, 4);
    // With four points each quarter gets just one, and it lies on the horizontal axis: 10 + 8 = 18
    // or 10 - 8 = 2, with y = 20. The points therefore come in equal pairs.
    EXPECT_EQ(Points(e), (std::vector<Point>{{18, 20}, {2, 20}, {2, 20}, {18, 20}}));
}

TEST(Polygon, RotationAndMovesKeepSharingWhenNothingChanges)
{
    Polygon p = Make({{1, 0}});
    Polygon copy(p);
    // Angles are in tenths of a degree, so 3600 is a full turn. It must count as no change, like
    // the zero angle and the zero move, and leave the record shared with `copy`.
    p.Rotate(Point(0, 0), 3600);
    p.Rotate(Point(0, 0), 0);
    p.Move(0, 0);
    EXPECT_EQ(p, copy);
    p.Rotate(Point(0, 0), 900);
    EXPECT_NE(p, copy);
    // A quarter turn takes (1, 0) to (0, -1): with y pointing down this is counterclockwise on the
    // screen.
    EXPECT_EQ(p.GetPoint(0), Point(0, -1));
    p.Move(2, 3);
    EXPECT_EQ(p.GetPoint(0), Point(2, 2));

    Polygon cleared = Make({{4, 4}, {5, 5}});
    // Clearing leaves one point at the origin, not an empty polygon.
    cleared.Clear();
    EXPECT_EQ(Points(cleared), std::vector<Point>{Point(0, 0)});
    // The fifth point closes the outline of the rectangle; an empty rectangle gives no points at
    // all.
    EXPECT_EQ(Polygon(Rectangle(1, 2, 3, 4)).GetSize(), 5);
    EXPECT_EQ(Polygon(Rectangle()).GetSize(), 0);
    EXPECT_EQ(Make({{3, 9}, {-2, 4}}).GetBoundRect(), Rectangle(-2, 4, 3, 9));
    EXPECT_EQ(Polygon().GetBoundRect(), Rectangle());
    EXPECT_EQ(Polygon().GetPoint(3), Point(0, 0));
}

TEST(Polygon, StreamFormsAndShortRuns)
{
    const Polygon p = Make({{1, 2}, {70000, 0}, {3, 4}});
    const auto compact = Write(p, 0xFFFF);
    // Each run is a width flag, a 16-bit count and its points. 70000 is 0x11170 and does not fit
    // 16 bits, so the middle point needs a 32-bit run of its own and splits its neighbours into
    // two short runs.
    const std::vector<BYTE> expected = {3, 0,                                  // count
                                        1, 1, 0, 1,    0,    2, 0,             // 16-bit run
                                        0, 1, 0, 0x70, 0x11, 1, 0, 0, 0, 0, 0, // 32-bit run
                                        1, 1, 0, 3,    0,    4, 0};
    EXPECT_EQ(compact, expected);
    ULONG error = 0;
    EXPECT_EQ(Points(Read(compact, 0xFFFF, error)), Points(p));
    EXPECT_EQ(error, 0u);
    const auto plain = Write(p, 0);
    EXPECT_EQ(plain.size(), 2u + 3 * 8);
    EXPECT_EQ(Points(Read(plain, 0, error)), Points(p));

    // Runs past the count stop at the count with the format error.
    const std::vector<BYTE> overlong = {2, 0, 1, 5, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    const Polygon cut = Read(overlong, 0xFFFF, error);
    EXPECT_EQ(Points(cut), (std::vector<Point>{{1, 2}, {3, 4}}));
    EXPECT_EQ(error, 0x20Du);
    // A run of nothing never ends the list on its own.
    Read({2, 0, 1, 0, 0}, 0xFFFF, error);
    EXPECT_EQ(error, 0x20Du);
}

TEST(PolyPolygon, GrowthLimitsAndClipping)
{
    PolyPolygon pp;
    for (int i = 0; i < 17; ++i)
        pp.Insert(Make({{i, i}}));
    // Room grows in blocks: 17 polygons take a capacity of 32.
    EXPECT_EQ(pp.ImplGetCapacity(), 32);
    EXPECT_EQ(pp.Count(), 17);
    pp.Insert(Make({{-1, -1}}), 0);
    EXPECT_EQ(pp.GetObject(0).GetPoint(0), Point(-1, -1));
    EXPECT_EQ(pp.GetObject(1).GetPoint(0), Point(0, 0));
    pp.Remove(0);
    EXPECT_EQ(pp.GetObject(0).GetPoint(0), Point(0, 0));

    PolyPolygon full(POLYPOLY_MAXCOUNT, POLYPOLY_MAXCOUNT);
    const Polygon one = Make({{1, 1}});
    // Inserts once more than the limit allows; the extra polygon is dropped and the count stays at
    // the maximum.
    for (int i = 0; i < POLYPOLY_MAXCOUNT + 1; ++i)
        full.Insert(one);
    EXPECT_EQ(full.Count(), POLYPOLY_MAXCOUNT);

    PolyPolygon shapes;
    shapes.Insert(Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    shapes.Insert(Make({{50, 50}, {60, 50}, {55, 60}}));
    PolyPolygon copy(shapes);
    // The triangle lies wholly outside the bound and is removed from the list, not kept as an
    // empty polygon. `copy` shared the list and must keep both shapes.
    shapes.Clip(Rectangle(0, 0, 20, 20));
    EXPECT_EQ(shapes.Count(), 1);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetBoundRect(), Rectangle(0, 0, 60, 60));
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(shapes.Count(), 1);
    EXPECT_EQ(PolyPolygon(Polygon()).ImplGetCapacity(), 16);
}

TEST(Region, NullShapesEqualityAndIntersection)
{
    EXPECT_TRUE(Region(Rectangle()).IsEmpty());
    EXPECT_TRUE(Region(Polygon()).IsEmpty());
    EXPECT_TRUE(Region(PolyPolygon()).IsEmpty());
    Region r(Rectangle(0, 0, 10, 10));
    r.Intersect(Rectangle(20, 20, 30, 30));
    EXPECT_TRUE(r.IsEmpty());
    Region kept(Rectangle(0, 0, 10, 10));
    kept.Intersect(Rectangle(5, 5, 30, 30));
    EXPECT_EQ(kept.GetBoundRect(), Rectangle(5, 5, 10, 10));

    const Polygon shape = Make({{0, 0}, {4, 0}, {0, 4}});
    EXPECT_EQ(Region(shape), Region(shape));
    // Regions made of polygons are equal when they share the polygon's record, so the same points
    // built anew compare unequal. Rectangular regions compare by their coordinates.
    EXPECT_NE(Region(shape), Region(Make({{0, 0}, {4, 0}, {0, 4}})));
    EXPECT_EQ(Region(Rectangle(1, 2, 3, 4)), Region(Rectangle(1, 2, 3, 4)));
    EXPECT_NE(Region(Rectangle(1, 2, 3, 4)), Region(shape));

    Region clipped(shape);
    Region before(clipped);
    // A region made of a polygon is not cut. It stores the bound as a clip rectangle beside the
    // shape, and must do so in its own record, since `before` shared the old one.
    clipped.Intersect(Rectangle(1, 1, 2, 2));
    ASSERT_NE(clipped.GetClipRect(), nullptr);
    EXPECT_EQ(before.GetClipRect(), nullptr);
    clipped.Intersect(Rectangle(0, 0, 1, 1));
    // A second Intersect narrows the stored clip: (1, 1, 2, 2) and (0, 0, 1, 1) share just the
    // pixel (1, 1), as the edges are inclusive. The bounding rectangle still describes the whole
    // shape.
    EXPECT_EQ(*clipped.GetClipRect(), Rectangle(1, 1, 1, 1));
    EXPECT_EQ(clipped.GetBoundRect(), Rectangle(0, 0, 4, 4));
    clipped.Move(1, 1);
    EXPECT_EQ(clipped.GetBoundRect(), Rectangle(1, 1, 5, 5));
    // Move shifts the shape but leaves the clip rectangle where it was.
    EXPECT_EQ(*clipped.GetClipRect(), Rectangle(1, 1, 1, 1));
}
