/*
 * Breaks a gradient into solid-colour polygons and hands them to a GradientPainter in painting
 * order. Linear and axial gradients become parallel bands that share their edges; the ring styles
 * work out an outermost box and a centre and leave the rest to PaintRings. On a window without a
 * raster operation the ring shapes are painted over one another; on other targets they become
 * rings with holes, which is what the hull and nesting helpers serve. The fill colour is state of
 * the painter, so SetFillColor must come before the polygon it is meant for.
 */
#include "gui/base/GradientDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{
LONG ClampComponent(std::int64_t v)
{
    return static_cast<LONG>(std::clamp<std::int64_t>(v, 0, 0xFFFF));
}

Color ToColor(const LONG rgb[3])
{
    return Color(static_cast<USHORT>(rgb[0]), static_cast<USHORT>(rgb[1]), static_cast<USHORT>(rgb[2]));
}

// Start and end colours scaled by their intensities, and the step between them over n steps.
struct Ramp
{
    LONG start[3];
    LONG end[3];
    LONG step[3];

    // n must not be 0; GradientStepCount gives at least 3. The division drops the remainder: black
    // to white over 25 steps gives 65535 / 25 = 2621, and 25 such steps reach 65525.
    Ramp(const Gradient& gradient, LONG n)
    {
        GradientIntensityColor(gradient.GetStartColor(), gradient.GetStartIntensity(), start);
        GradientIntensityColor(gradient.GetEndColor(), gradient.GetEndIntensity(), end);
        for (int c = 0; c < 3; ++c)
            step[c] = (end[c] - start[c]) / n;
    }
};

// sign is 1 to move toward the end colour and -1 to move back. The clamp keeps each component in
// the range that ToColor can cast.
void Advance(LONG colour[3], const LONG step[3], int sign)
{
    for (int c = 0; c < 3; ++c)
        colour[c] =
            ClampComponent(static_cast<std::int64_t>(colour[c]) + sign * static_cast<std::int64_t>(step[c]));
}

// The rectangle grown so that, turned by the angle about its centre, it still covers `rect`.
Rectangle CoveringRect(const Rectangle& rect, double theta)
{
    Rectangle r(rect.Left() - 1, rect.Top() - 1, rect.Right() + 1, rect.Bottom() + 1);
    const double w = r.GetWidth(), h = r.GetHeight();
    const double c = std::fabs(std::cos(theta)), s = std::fabs(std::sin(theta));
    // Each side takes half of the change in size. With w = 100 and h = 50 at 90 degrees, dx is
    // -24.5 cut to -24 and dy is 25.5 cut to 25, so the box becomes 52 by 100.
    const LONG dx = static_cast<LONG>((c * w + s * h - w) * 0.5 + 0.5);
    const LONG dy = static_cast<LONG>((c * h + s * w - h) * 0.5 + 0.5);
    r.Left() -= dx;
    r.Right() += dx;
    r.Top() -= dy;
    r.Bottom() += dy;
    return r;
}

double Theta(USHORT angle)
{
    return (angle % 3600) * std::numbers::pi / 1800.0;
}

// Clipping of the ring algorithms' shapes, when any.
struct ShapeClip
{
    bool active = false;
    Rectangle rect;

    // With metaFilePS set, shapes are cut to the gradient's rectangle. On a window they are cut to
    // the output, and only if the rectangle reaches past it. Elsewhere they pass unchanged.
    ShapeClip(const Rectangle& r, const GradientTarget& target)
    {
        if (target.metaFilePS)
        {
            active = true;
            rect = r;
        }
        else if (target.kind == OUTDEV_WINDOW)
        {
            rect = Rectangle(std::max<LONG>(r.Left(), 0), std::max<LONG>(r.Top(), 0),
                             std::min<LONG>(r.Right(), target.outputSize.Width()),
                             std::min<LONG>(r.Bottom(), target.outputSize.Height()));
            active = rect != r;
        }
    }
    Polygon Apply(const Polygon& p) const
    {
        if (!active)
            return p;
        // Clip changes the polygon it is called on, and PaintRings still needs the uncut shape as
        // the edge of the next ring.
        Polygon copy(p);
        copy.Clip(rect, TRUE);
        return copy;
    }
    PolyPolygon Apply(const PolyPolygon& p) const
    {
        if (!active)
            return p;
        PolyPolygon copy(p);
        copy.Clip(rect);
        return copy;
    }
};

// Positive when b lies to the left of the line from o to a, 0 when the three are in line: (0,0),
// (1,0), (0,1) gives 1.
std::int64_t Cross(const Point& o, const Point& a, const Point& b)
{
    return static_cast<std::int64_t>(a.X() - o.X()) * (b.Y() - o.Y()) -
           static_cast<std::int64_t>(a.Y() - o.Y()) * (b.X() - o.X());
}

// The convex hull of the points, counter-clockwise in the maths sense, without repeats.
Polygon ConvexHull(const Polygon& shape)
{
    std::vector<Point> points;
    for (USHORT i = 0; i < shape.GetSize(); ++i)
        points.push_back(shape.GetPoint(i));
    // The hull is built as two monotone chains, which need the points ordered by x, then y.
    // Sorting also brings equal points together, as std::unique requires.
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.X() != b.X() ? a.X() < b.X() : a.Y() < b.Y(); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return shape;
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points)
    {
        // The test for <= 0 also drops points in the middle of a straight edge, so only true
        // corners stay.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The way back runs from the last point but one to the first; lower keeps it from removing
    // points of the finished first chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The way back ends on the first point again, so the last entry is dropped. Points all in one
    // line leave too few corners for a hull.
    hull.resize(k - 1);
    return hull.size() < 3 ? shape : Polygon(static_cast<USHORT>(hull.size()), hull.data());
}

// A ring's inner shape made convex and strictly inside its outer one (convex as well). Turned
// shapes are polygons of rounded points a pixel apart, and a point rounded outward could poke
// through the shape before it: the pixel under it would then belong to two rings and be painted
// twice. Such a point moves a pixel at a time toward the centre.
Polygon NestInside(const Polygon& shape, const Polygon& outer, const Point& centre)
{
    const Polygon hull = ConvexHull(shape);
    const USHORT n = outer.GetSize();
    // The index may run past either end and wraps: with n = 4, -1 becomes 3. outer must be wound
    // as ConvexHull winds it, or left would mean outside.
    const auto strictlyLeft = [&](LONG i, const Point& p)
    {
        const USHORT a = static_cast<USHORT>(((i % n) + n) % n), b = static_cast<USHORT>((a + 1) % n);
        return Cross(outer.GetPoint(a), outer.GetPoint(b), p) > 0;
    };
    // The pulling loop below ends because a point at last reaches the centre, which must therefore
    // lie strictly inside outer. If it does not, the plain hull is returned.
    bool around = n >= 3;
    for (USHORT i = 0; i < n && around; ++i)
        around = strictlyLeft(i, centre);
    if (!around)
        return hull;
    // The outer corners by their angle about the centre, which rises along a convex outline that
    // holds the centre: a point is tested against the edge of its sector and the two beside it
    // (rounding of the angles can pick a neighbouring sector).
    std::vector<std::pair<double, USHORT>> corners(n);
    for (USHORT i = 0; i < n; ++i)
    {
        const Point& q = outer.GetPoint(i);
        corners[i] = {
            std::atan2(static_cast<double>(q.Y() - centre.Y()), static_cast<double>(q.X() - centre.X())), i};
    }
    std::sort(corners.begin(), corners.end());
    const auto inside = [&](const Point& p)
    {
        const double angle =
            std::atan2(static_cast<double>(p.Y() - centre.Y()), static_cast<double>(p.X() - centre.X()));
        // 0xFFFF puts a point on a corner's ray into the sector that begins there. For a point
        // before the first corner, (0 + n - 1) % n picks the last one.
        const auto at =
            std::upper_bound(corners.begin(), corners.end(), std::make_pair(angle, USHORT(0xFFFF)));
        const LONG from = corners[static_cast<std::size_t>(((at - corners.begin()) + n - 1) % n)].second;
        return strictlyLeft(from - 1, p) && strictlyLeft(from, p) && strictlyLeft(from + 1, p);
    };
    Polygon nested(hull);
    bool moved = false;
    for (USHORT i = 0; i < nested.GetSize(); ++i)
    {
        Point p = nested.GetPoint(i);
        while (!inside(p))
        {
            p.X() += p.X() < centre.X() ? 1 : p.X() > centre.X() ? -1 : 0;
            p.Y() += p.Y() < centre.Y() ? 1 : p.Y() > centre.Y() ? -1 : 0;
            moved = true;
        }
        nested.SetPoint(p, i);
    }
    // Pulled points can dent the outline, and the next ring needs a convex outer shape.
    return moved ? ConvexHull(nested) : nested;
}

PolyPolygon Ring(const Polygon& outer, const Polygon& inner)
{
    PolyPolygon ring(2, 16);
    ring.Insert(outer);
    ring.Insert(inner);
    return ring;
}

// The common part of the radial and rectangular algorithms: `r` is the outermost shape's box.
template <class MakeShape>
void PaintRings(const Rectangle& rect, Rectangle r, const Point& centre, const Gradient& gradient,
                const GradientTarget& target, GradientPainter& painter, MakeShape makeShape,
                bool rotateShapes = true)
{
    // Where painting simply replaces pixels, whole shapes can lie over each other from large to
    // small. A raster operation would combine with the shapes painted before, so there each ring
    // covers only its own pixels.
    const bool simple = target.kind == OUTDEV_WINDOW && target.rasterOp == 0;
    const ShapeClip clip(rect, target);
    const LONG m = std::min(r.GetWidth(), r.GetHeight());
    const USHORT n = GradientStepCount(m, gradient.GetSteps(), target.kind == OUTDEV_PRINTER);
    // Every side moves in by d per step, so the shorter dimension is used up after n steps: m =
    // 100 and n = 25 give d = 2.
    const double d = static_cast<double>(m) / n * 0.5;
    Ramp ramp(gradient, n);
    LONG colour[3] = {ramp.start[0], ramp.start[1], ramp.start[2]};
    painter.SetFillColor(ToColor(colour));

    Polygon inner(r);
    inner.Rotate(centre, gradient.GetAngle() % 3600);
    if (!simple)
        inner = ConvexHull(inner);
    // Polygons leave out the pixels on their right and top edges: the first shape reaches one
    // past the rectangle there so that it covers the rectangle's last column and first row.
    const Polygon whole(Rectangle(rect.Left(), rect.Top() - 1, rect.Right() + 1, rect.Bottom()));
    // Gives the area outside the outermost shape the start colour. The loop's first shape has the
    // same colour, as Advance runs only after a shape is painted.
    if (simple)
        painter.FillPolygon(clip.Apply(whole));
    else
        painter.FillPolyPolygon(clip.Apply(Ring(whole, inner)));

    // Kept as doubles so that fractions of d add up instead of being cut off at each step.
    double left = r.Left(), top = r.Top(), right = r.Right(), bottom = r.Bottom();
    for (USHORT i = 0; i < n; ++i)
    {
        painter.SetFillColor(ToColor(colour));
        left += d;
        top += d;
        right -= d;
        bottom -= d;
        r = Rectangle(static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                      static_cast<LONG>(bottom));
        if (r.GetWidth() < 2 || r.GetHeight() < 2)
            break;
        Polygon shape = makeShape(r);
        if (rotateShapes)
            shape.Rotate(centre, gradient.GetAngle() % 3600);
        if (!simple)
            shape = NestInside(shape, inner, centre);
        if (simple)
            painter.FillPolygon(clip.Apply(shape));
        else
            painter.FillPolyPolygon(clip.Apply(Ring(inner, shape)));
        inner = shape;
        Advance(colour, ramp.step, 1);
    }
    // The rings leave the inside of the last shape open, and this fills it. Overlaid shapes have
    // covered the middle already.
    if (!simple && inner.GetSize() && !inner.GetBoundRect().IsEmpty())
    {
        painter.SetFillColor(ToColor(colour));
        painter.FillPolygon(clip.Apply(inner));
    }
}

Rectangle BoxAround(const Point& c, LONG width, LONG height)
{
    Rectangle r(Point(c.X() - width / 2, c.Y() - height / 2), Size(width, height));
    return r;
}
} // namespace

// With steps 0, a size of 49 gives 24 steps and 50 gives 12, while a printer size of 1200 gives
// 1200 / ((2 + 1) * 8) = 50. The lower limit also keeps callers from dividing by 0.
USHORT GradientStepCount(LONG size, USHORT steps, BOOL printer)
{
    LONG n = steps;
    if (!n)
    {
        const LONG s = std::max<LONG>(size, 0);
        if (printer)
            n = s / (((s >> 9) + 1) * 8);
        else
            n = s < 50 ? s / 2 : s / 4;
    }
    return static_cast<USHORT>(n < 4 ? 3 : std::min<LONG>(n, 0xFFFF));
}

void GradientIntensityColor(const Color& color, USHORT intensity, LONG rgb[3])
{
    const USHORT components[3] = {color.GetRed(), color.GetGreen(), color.GetBlue()};
    for (int c = 0; c < 3; ++c)
        rgb[c] = ClampComponent(static_cast<std::int64_t>(components[c]) * intensity / 100);
}

void PaintLinearGradient(const Rectangle& rect, const Gradient& gradient, const GradientTarget& target,
                         GradientPainter& painter)
{
    const bool axial = gradient.GetStyle() == GRADIENT_AXIAL;
    const USHORT angle = gradient.GetAngle() % 3600;
    const Rectangle r0 = CoveringRect(rect, Theta(gradient.GetAngle()));
    const Point centre = rect.IsEmpty() ? rect.TopLeft()
                                        : Point(rect.Left() + (rect.Right() - rect.Left()) / 2,
                                                rect.Top() + (rect.Bottom() - rect.Top()) / 2);
    LONG top = r0.Top();
    LONG bottom = r0.Bottom();
    // The percentage is of the covering box, not of the rectangle. An axial gradient splits it
    // between both ends: 20 percent of 200 is 40, so 20 at each.
    LONG border = static_cast<LONG>(static_cast<std::int64_t>(gradient.GetBorder()) * r0.GetHeight() / 100);
    if (axial)
    {
        border /= 2;
        bottom -= border;
    }
    top += border;
    // A border near 100 percent or above would leave no height; this keeps s at least 1.
    if (top >= bottom - 1)
        top = bottom - 1;

    const LONG s = bottom - top;
    LONG n = GradientStepCount(s, gradient.GetSteps(), target.kind == OUTDEV_PRINTER);
    // An odd count gives an axial gradient a single band in the middle.
    if (axial && n % 2 == 0)
        ++n;
    double y = top;
    const double dy = static_cast<double>(s) / n;

    Ramp ramp(gradient, n);
    LONG colour[3];
    // One band for the border at the top and n for the ramp; an axial gradient adds one for the
    // border at the bottom.
    LONG bands = n + 1;
    if (axial)
    {
        // The axial ramp runs from the end colour to the start colour and back, so each half has
        // about n / 2 steps and needs twice the step.
        for (int c = 0; c < 3; ++c)
        {
            ramp.step[c] *= 2;
            colour[c] = ramp.end[c];
        }
        bands = n + 2;
    }
    else
        std::copy(ramp.start, ramp.start + 3, colour);
    painter.SetFillColor(ToColor(colour));

    const Point a[4] = {Point(r0.Left(), r0.Top()), Point(r0.Right(), r0.Top()), Point(r0.Right(), top),
                        Point(r0.Left(), top)};
    Polygon band(4, a);
    band.Rotate(centre, angle);
    for (LONG i = 0; i < bands; ++i)
    {
        // Clips a copy, since the next band is built from the corners of the uncut one.
        if (target.metaFilePS)
        {
            Polygon clipped(band);
            clipped.Clip(rect, TRUE);
            painter.FillPolygon(clipped);
        }
        else
            painter.FillPolygon(band);
        y += dy;
        top = static_cast<LONG>(y);
        // When i is n, the next band is the axial one for the bottom border, which has to reach
        // the end of the box.
        const LONG edgeY = i == n ? r0.Bottom() : top;
        const Point e[2] = {Point(r0.Left(), edgeY), Point(r0.Right(), edgeY)};
        Polygon edge(2, e);
        edge.Rotate(centre, angle);
        // The new band takes over the two turned corners of the last one, so neighbours share
        // exactly the same rounded points and meet without a gap.
        const Point next[4] = {band.GetPoint(3), band.GetPoint(2), edge.GetPoint(1), edge.GetPoint(0)};
        band = Polygon(4, next);
        // With n = 5 the axial colour moves toward the start colour after bands 0 to 2 and back
        // after the later ones.
        if (!axial)
            Advance(colour, ramp.step, 1);
        else
            Advance(colour, ramp.step, i <= n / 2 ? -1 : 1);
        painter.SetFillColor(ToColor(colour));
    }
}

void PaintRadialGradient(const Rectangle& rect, const Gradient& gradient, const GradientTarget& target,
                         GradientPainter& painter)
{
    const LONG w = rect.GetWidth(), h = rect.GetHeight();
    const Point centre(
        rect.Left() + static_cast<LONG>(static_cast<std::int64_t>(gradient.GetOfsX()) * w / 100),
        rect.Top() + static_cast<LONG>(static_cast<std::int64_t>(gradient.GetOfsY()) * h / 100));
    LONG width, height;
    // The circle's diameter is the rectangle's diagonal, 500 for 300 by 400, so a centred circle
    // without a border reaches the corners.
    if (gradient.GetStyle() == GRADIENT_RADIAL)
        width = height =
            static_cast<LONG>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h) + 0.5);
    else
    {
        // An ellipse with the rectangle's proportions passes through its corners when it is larger
        // by the square root of 2: 100 becomes 141.
        width = static_cast<LONG>(w * 1.4142 + 0.5);
        height = static_cast<LONG>(h * 1.4142 + 0.5);
    }
    width -= static_cast<LONG>(static_cast<std::int64_t>(gradient.GetBorder()) * width / 100);
    height -= static_cast<LONG>(static_cast<std::int64_t>(gradient.GetBorder()) * height / 100);
    // The ellipses share the gradient's centre: centred on each truncated box they would shift by
    // a pixel from step to step, and rings of shapes that are not nested paint pixels twice.
    PaintRings(
        rect, BoxAround(centre, width, height), centre, gradient, target, painter,
        [&](const Rectangle& r) { return Polygon(centre, r.GetWidth() / 2, r.GetHeight() / 2, 0); },
        gradient.GetStyle() != GRADIENT_RADIAL); // a circle turned about its centre only gathers rounding
}

void PaintRectGradient(const Rectangle& rect, const Gradient& gradient, const GradientTarget& target,
                       GradientPainter& painter)
{
    // Centre and size come from the box grown for the angle, so that centred shapes without a
    // border still cover the rectangle when turned.
    const Rectangle grown = CoveringRect(rect, Theta(gradient.GetAngle()));
    const LONG w = grown.GetWidth(), h = grown.GetHeight();
    const Point centre(
        grown.Left() + static_cast<LONG>(static_cast<std::int64_t>(gradient.GetOfsX()) * w / 100),
        grown.Top() + static_cast<LONG>(static_cast<std::int64_t>(gradient.GetOfsY()) * h / 100));
    LONG width = w, height = h;
    if (gradient.GetStyle() == GRADIENT_SQUARE)
        width = height = std::max(w, h);
    width -= static_cast<LONG>(static_cast<std::int64_t>(gradient.GetBorder()) * width / 100);
    height -= static_cast<LONG>(static_cast<std::int64_t>(gradient.GetBorder()) * height / 100);
    PaintRings(rect, BoxAround(centre, width, height), centre, gradient, target, painter,
               [](const Rectangle& r) { return Polygon(r); });
}
