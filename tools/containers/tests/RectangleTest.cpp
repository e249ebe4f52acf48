/*
 * Tests the integer geometry of Rectangle and Range, whose bounds are both inclusive. A rectangle
 * is empty when its right or bottom edge holds the marker RECT_EMPTY, and the tests check that
 * each operation respects that marker instead of treating it as a coordinate. Mirrored rectangles,
 * with edges in reverse order, are valid input and are put in order where an operation needs it.
 */
#include "tools/containers/Rectangle.h"

#include <gtest/gtest.h>

namespace
{

// The result Intersection gives when nothing is shared.
const Rectangle kEmpty(0, 0, RECT_EMPTY, RECT_EMPTY);

TEST(RectangleTest, SetSizeCountsBothEdges)
{
    // Since both edges count, left 5 and width 10 end at 5 + 10 - 1 = 14. A negative width runs
    // the other way, 10 - 3 + 1 = 8, and width 0 can only be expressed by the marker.
    struct Case
    {
        LONG left, width, right;
    } cases[] = {{0, 1, 0}, {5, 10, 14}, {10, 0, RECT_EMPTY}, {10, -3, 8}};
    for (const Case& c : cases)
    {
        Rectangle r(c.left, 0, 0, 0);
        r.SetSize(Size(c.width, 1));
        EXPECT_EQ(r.Right(), c.right) << c.left << " " << c.width;
        EXPECT_EQ(r.Bottom(), 0);
        EXPECT_EQ(r.GetWidth(), c.width);
    }
}

TEST(RectangleTest, UnionOrdersAndIgnoresEmptyOperands)
{
    // One empty extent is enough to make the own rectangle count as empty. It then takes over the
    // other one unchanged, even mirrored as in the last row.
    struct Case
    {
        Rectangle a, b, result;
    } cases[] = {
        {Rectangle(0, 0, 9, 9), Rectangle(20, 5, 30, 40), Rectangle(0, 0, 30, 40)},
        {Rectangle(9, 9, 0, 0), Rectangle(5, 5, 6, 6), Rectangle(0, 0, 9, 9)},
        {Rectangle(1, 2, 3, 4), kEmpty, Rectangle(1, 2, 3, 4)},
        {Rectangle(1, 2, RECT_EMPTY, 4), Rectangle(9, 8, 7, 6), Rectangle(9, 8, 7, 6)},
    };
    for (const Case& c : cases)
    {
        Rectangle r(c.a);
        EXPECT_EQ(r.Union(c.b), c.result);
    }
}

TEST(RectangleTest, IntersectionGivesTheEmptyMarkerWhenDisjoint)
{
    // Sharing the edge at 9 still overlaps and leaves a rectangle of width and height 1, whereas
    // one that starts at 10 is disjoint.
    struct Case
    {
        Rectangle a, b, result;
    } cases[] = {
        {Rectangle(0, 0, 9, 9), Rectangle(10, 0, 20, 9), kEmpty},
        {Rectangle(0, 0, 9, 9), Rectangle(9, 9, 20, 20), Rectangle(9, 9, 9, 9)},
        {Rectangle(9, 9, 0, 0), Rectangle(20, 20, 5, 5), Rectangle(5, 5, 9, 9)},
        {Rectangle(3, 4, 5, 6), kEmpty, kEmpty},
        // An empty own rectangle is left as it is.
        {Rectangle(3, 4, RECT_EMPTY, 6), Rectangle(0, 0, 9, 9), Rectangle(3, 4, RECT_EMPTY, 6)},
    };
    for (const Case& c : cases)
    {
        Rectangle r(c.a);
        EXPECT_EQ(r.Intersection(c.b), c.result);
    }
    EXPECT_TRUE(Rectangle(0, 0, 9, 9).IsOver(Rectangle(9, 9, 20, 20)));
    EXPECT_FALSE(Rectangle(0, 0, 9, 9).IsOver(Rectangle(10, 0, 20, 9)));
}

TEST(RectangleTest, JustifyLeavesTheEmptyMarkerAlone)
{
    Rectangle mirrored(9, 8, 1, 2);
    mirrored.Justify();
    EXPECT_EQ(mirrored, Rectangle(1, 2, 9, 8));
    // The marker is a negative number, so plain ordering would swap it into the left and top edges
    // and the rectangle would no longer be empty.
    Rectangle empty(5, 5, RECT_EMPTY, RECT_EMPTY);
    empty.Justify();
    EXPECT_EQ(empty, Rectangle(5, 5, RECT_EMPTY, RECT_EMPTY));
}

TEST(RectangleTest, IsInsideIncludesEdgesInEitherOrientation)
{
    // Both extents must be present: a width of ten does not help when the bottom edge is the
    // marker.
    struct Case
    {
        Rectangle r;
        Point p;
        BOOL inside;
    } cases[] = {
        {Rectangle(0, 0, 9, 9), Point(9, 9), TRUE},
        {Rectangle(0, 0, 9, 9), Point(0, 0), TRUE},
        {Rectangle(0, 0, 9, 9), Point(10, 9), FALSE},
        {Rectangle(9, 9, 0, 0), Point(3, 9), TRUE},
        {kEmpty, Point(0, 0), FALSE},
        {Rectangle(0, 0, 9, RECT_EMPTY), Point(0, 0), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.r.IsInside(c.p), c.inside) << c.p.X() << "," << c.p.Y();

    EXPECT_TRUE(Rectangle(0, 0, 9, 9).IsInside(Rectangle(2, 2, 9, 9)));
    EXPECT_FALSE(Rectangle(0, 0, 9, 9).IsInside(Rectangle(2, 2, 10, 9)));
    // An empty extent of the other rectangle counts as its top-left corner.
    EXPECT_TRUE(Rectangle(0, 0, 9, 9).IsInside(Rectangle(4, 4, RECT_EMPTY, RECT_EMPTY)));
}

TEST(RectangleTest, MoveKeepsEmptyExtentsAndWrapsAtTheLimits)
{
    Rectangle r(0, 0, RECT_EMPTY, 5);
    // Only the bottom edge moves along. Adding 10 to the marker would turn it into an ordinary
    // coordinate.
    r.Move(10, 1);
    EXPECT_EQ(r, Rectangle(10, 1, RECT_EMPTY, 6));
    r.SetPos(Point(0, 0));
    EXPECT_EQ(r, Rectangle(0, 0, RECT_EMPTY, 5));
    Rectangle far(2147483647, 0, 0, 0);
    // The right edge would be 2147483647 + 2 - 1, one above the largest LONG, and is expected to
    // wrap to the smallest.
    far.SetSize(Size(2, 1));
    EXPECT_EQ(far.Right(), LONG(-2147483647 - 1));
}

TEST(RangeTest, LenAndJustify)
{
    Range r(7, 3);
    r.Justify();
    EXPECT_EQ(r, Range(3, 7));
    // Counts both ends: 7 - 3 + 1.
    EXPECT_EQ(r.Len(), 5u);
    EXPECT_TRUE(r.IsInside(7));
    EXPECT_FALSE(r.IsInside(8));
}

} // namespace
