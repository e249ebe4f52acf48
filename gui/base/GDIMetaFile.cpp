/*
 * Keeps a list of drawing actions, or a counted handle to a system metafile, and records, replays,
 * moves and scales it. A recording file sits in a doubly linked chain that starts at its output
 * device, and an action added to one file is passed on to those behind it with one more reference
 * each. Because actions are shared this way, Move and Scale fetch each one through
 * GetActionForWrite, which swaps in a private clone first. The helpers in the unnamed namespace do
 * the work by type: CloneAction copies, MoveAction shifts and ScaleAction multiplies by a fraction
 * per axis.
 */
#include "gui/base/GDIMetaFile.h"

#include "gui/base/GDIActionAccess.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/SysMetaFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

using A = GDIActionAccess;

namespace
{
// Needs low <= high, as std::clamp is undefined otherwise. It works in 64 bits so that a product
// too big for the target type is clamped before the narrowing cast, not wrapped by it.
std::int64_t Saturate(std::int64_t v, std::int64_t low, std::int64_t high)
{
    return std::clamp(v, low, high);
}

// Rectangles keep their empty marker: scaling it would turn an empty rectangle into a drawn one.
LONG ScaleEdge(LONG v, const Fraction& f)
{
    return v == RECT_EMPTY ? v : GDIScaleValue(v, f.GetNumerator(), f.GetDenominator());
}

Point ScalePoint(const Point& p, const Fraction& x, const Fraction& y)
{
    return Point(GDIScaleValue(p.X(), x.GetNumerator(), x.GetDenominator()),
                 GDIScaleValue(p.Y(), y.GetNumerator(), y.GetDenominator()));
}

// A zero width or height stays zero, which matters where zero carries a meaning, as in the play
// action recorded without a size.
Size ScaleSize(const Size& s, const Fraction& x, const Fraction& y)
{
    return Size(GDIScaleValue(s.Width(), x.GetNumerator(), x.GetDenominator()),
                GDIScaleValue(s.Height(), y.GetNumerator(), y.GetDenominator()));
}

// Scales the four edges on their own instead of a corner plus a size, so two rectangles that share
// an edge value still share it afterwards. At 1/2, edges 1 and 4 become 0 and 2, since each
// division drops its remainder.
Rectangle ScaleRect(const Rectangle& r, const Fraction& x, const Fraction& y)
{
    return Rectangle(ScaleEdge(r.Left(), x), ScaleEdge(r.Top(), y), ScaleEdge(r.Right(), x),
                     ScaleEdge(r.Bottom(), y));
}

// Changes the points in place; a caller that must keep the original passes a copy, as ScaleRegion
// does.
void ScalePolygon(Polygon& polygon, const Fraction& x, const Fraction& y)
{
    for (USHORT i = 0; i < polygon.GetSize(); ++i)
        polygon.SetPoint(ScalePoint(polygon.GetPoint(i), x, y), i);
}

void ScalePolyPolygon(PolyPolygon& polyPolygon, const Fraction& x, const Fraction& y)
{
    for (USHORT i = 0; i < polyPolygon.Count(); ++i)
        ScalePolygon(polyPolygon[i], x, y);
}

// Builds the region anew from the scaled shape, so shared region data stays untouched.
Region ScaleRegion(const Region& region, const Fraction& x, const Fraction& y)
{
    Region result;
    // The type decides which getter may be dereferenced, so each case reads only the shape that
    // matches it.
    switch (region.GetType())
    {
    case REGION_RECTANGLE:
        result = Region(ScaleRect(*region.GetRectangle(), x, y));
        break;
    case REGION_POLYGON:
    {
        // Works on a copy, because ScalePolygon writes into the object it is given.
        Polygon polygon(*region.GetPolygon());
        ScalePolygon(polygon, x, y);
        result = Region(polygon);
        break;
    }
    case REGION_POLYPOLYGON:
    {
        PolyPolygon polyPolygon(*region.GetPolyPolygon());
        ScalePolyPolygon(polyPolygon, x, y);
        result = Region(polyPolygon);
        break;
    }
    // Other region types have no shape to scale here and are returned as they are.
    default:
        return region;
    }
    if (const Rectangle* clip = region.GetClipRect())
        result.Intersect(*clip);
    return result;
}

// A clone with count 1 and the same values; null for a type without a clone rule or when memory
// runs out.
MetaAction* CloneAction(MetaAction* action)
{
    // The type number alone selects the cast, so it must match the real class of the object. Types
    // that share a base, such as ellipse and invert, are read through that base but rebuilt as
    // their own class, or the clone would replay as something else.
    switch (action->GetType())
    {
    case GDI_PIXEL_ACTION:
    {
        auto& a = *static_cast<GDIPixelAct*>(action);
        return new (std::nothrow) GDIPixelAct(a.GetPoint(), a.GetColor());
    }
    case GDI_POINT_ACTION:
        return new (std::nothrow) GDIPointAct(static_cast<GDIPointAct*>(action)->GetPoint());
    case GDI_LINE_ACTION:
    {
        auto& a = *static_cast<GDILineAct*>(action);
        return new (std::nothrow) GDILineAct(a.GetStart(), a.GetEnd());
    }
    case GDI_RECT_ACTION:
    {
        auto& a = *static_cast<GDIRectAct*>(action);
        return new (std::nothrow) GDIRectAct(a.GetRect(), a.GetRoundX(), a.GetRoundY());
    }
    case GDI_ELLIPSE_ACTION:
        return new (std::nothrow) GDIEllipseAct(static_cast<GDIRectangleAct*>(action)->GetRect());
    case GDI_INVERTRECT_ACTION:
        return new (std::nothrow) GDIInvertRectAct(static_cast<GDIRectangleAct*>(action)->GetRect());
    case GDI_HIGHLIGHTRECT_ACTION:
        return new (std::nothrow) GDIHighlightRectAct(static_cast<GDIRectangleAct*>(action)->GetRect());
    case GDI_INTERSECTCLIPREG_ACTION:
        return new (std::nothrow) GDIIntersectClipRegionAct(static_cast<GDIRectangleAct*>(action)->GetRect());
    case GDI_ARC_ACTION:
    case GDI_PIE_ACTION:
    {
        auto& a = *static_cast<GDIArcPieAct*>(action);
        // Arc and pie hold the same fields, so the type is tested again to build the right one.
        if (action->GetType() == GDI_ARC_ACTION)
            return new (std::nothrow) GDIArcAct(a.GetRect(), a.GetStart(), a.GetEnd());
        return new (std::nothrow) GDIPieAct(a.GetRect(), a.GetStart(), a.GetEnd());
    }
    case GDI_POLYLINE_ACTION:
        return new (std::nothrow) GDIPolyLineAct(static_cast<GDIPolyAct*>(action)->GetPolygon());
    case GDI_POLYGON_ACTION:
        return new (std::nothrow) GDIPolygonAct(static_cast<GDIPolyAct*>(action)->GetPolygon());
    case GDI_POLYPOLYGON_ACTION:
        return new (std::nothrow)
            GDIPolyPolygonAct(static_cast<GDIPolyPolygonAct*>(action)->GetPolyPolygon());
    case GDI_TEXT_ACTION:
    {
        auto& a = *static_cast<GDITextAct*>(action);
        return new (std::nothrow) GDITextAct(a.GetPoint(), a.GetText(), a.GetIndex(), a.GetLength());
    }
    case GDI_TEXTARRAY_ACTION:
    {
        auto& a = *static_cast<GDITextArrayAct*>(action);
        auto* clone = new (std::nothrow)
            GDITextArrayAct(a.GetPoint(), a.GetText(), a.GetDistances(), a.GetIndex(), a.GetLength());
        // The distance array is a separate allocation that can fail while the action itself
        // succeeds. Such a clone would have lost its spacing, so it is deleted and reported as a
        // failure. With a length of 0 or 1 a missing array is accepted.
        if (clone && a.GetDistances() && a.GetLength() > 1 && !clone->GetDistances())
        {
            delete clone;
            return nullptr;
        }
        return clone;
    }
    case GDI_STRETCHTEXT_ACTION:
    {
        auto& a = *static_cast<GDIStretchTextAct*>(action);
        return new (std::nothrow)
            GDIStretchTextAct(a.GetPoint(), a.GetText(), a.GetIndex(), a.GetLength(), a.GetWidth());
    }
    case GDI_ICON_ACTION:
        return new (std::nothrow) GDIIconAct(static_cast<GDIIconAct*>(action)->GetPoint(),
                                             static_cast<GDIIconAct*>(action)->GetIcon());
    case GDI_BITMAP_ACTION:
    {
        auto& a = *static_cast<GDIBitmapAct*>(action);
        return new (std::nothrow) GDIBitmapAct(a.GetPoint(), a.GetBitmap());
    }
    case GDI_BITMAPSCALE_ACTION:
    {
        auto& a = *static_cast<GDIBitmapScaleAct*>(action);
        return new (std::nothrow) GDIBitmapScaleAct(a.GetPoint(), a.GetSize(), a.GetBitmap());
    }
    case GDI_BITMAPSCALEPART_ACTION:
    {
        auto& a = *static_cast<GDIBitmapScalePartAct*>(action);
        return new (std::nothrow) GDIBitmapScalePartAct(a.GetDestPoint(), a.GetDestSize(), a.GetSrcPoint(),
                                                        a.GetSrcSize(), a.GetBitmap());
    }
    case GDI_PEN_ACTION:
        return new (std::nothrow) GDIPenAct(static_cast<GDIPenAct*>(action)->GetPen());
    case GDI_FONT_ACTION:
        return new (std::nothrow) GDIFontAct(static_cast<GDIFontAct*>(action)->GetFont());
    case GDI_BACKBRUSH_ACTION:
        return new (std::nothrow) GDIBackBrushAct(static_cast<GDIBrushAct*>(action)->GetBrush());
    case GDI_FILLBRUSH_ACTION:
        return new (std::nothrow) GDIFillBrAct(static_cast<GDIBrushAct*>(action)->GetBrush());
    case GDI_MAPMODE_ACTION:
        return new (std::nothrow) GDIMapModeAct(static_cast<GDIMapModeAct*>(action)->GetMapMode());
    case GDI_CLIPREG_ACTION:
    {
        auto& a = *static_cast<GDIClipRegionAct*>(action);
        // Keeps "no region" apart from a region that happens to be empty: the constructor without
        // arguments is used when the source has none.
        if (!a.HasRegion())
            return new (std::nothrow) GDIClipRegionAct();
        return new (std::nothrow) GDIClipRegionAct(a.GetRegion());
    }
    case GDI_RASTEROP_ACTION:
        return new (std::nothrow) GDIRasterOpAct(static_cast<GDIRasterOpAct*>(action)->GetRasterOp());
    case GDI_PUSH_ACTION:
        return new (std::nothrow) GDIPushAct();
    case GDI_POP_ACTION:
        return new (std::nothrow) GDIPopAct();
    case GDI_MOVECLIPREG_ACTION:
    {
        auto& a = *static_cast<GDIMoveClipRegionAct*>(action);
        return new (std::nothrow) GDIMoveClipRegionAct(a.GetDx(), a.GetDy());
    }
    case GDI_PLAY_ACTION:
    {
        auto& a = *static_cast<GDIPlayAct*>(action);
        // An action without a metafile is valid and clones to another one without.
        if (!a.GetMetaFile())
            return new (std::nothrow) GDIPlayAct();
        auto* clone = new (std::nothrow) GDIPlayAct(*a.GetMetaFile(), a.GetPosition(), a.GetSize());
        // The source had a metafile, so a null here means that copying it failed. Handing the
        // clone out would turn a real play action into an empty one.
        if (clone && !clone->GetMetaFile())
        {
            delete clone;
            return nullptr;
        }
        return clone;
    }
    case GDI_GRADIENT_ACTION:
    {
        auto& a = *static_cast<GDIGradientAct*>(action);
        return new (std::nothrow) GDIGradientAct(a.GetRect(), a.GetGradient());
    }
    default:
        return nullptr;
    }
}

// Shifts the position of an action in place and leaves sizes, radii and text distances alone.
// Types without a position fall through to the default and stay unchanged. The action must belong
// to this file alone, since other holders would see the shift too.
void MoveAction(MetaAction* action, LONG dx, LONG dy)
{
    switch (action->GetType())
    {
    case GDI_PIXEL_ACTION:
        A::PixelPoint(*static_cast<GDIPixelAct*>(action)).Move(dx, dy);
        break;
    case GDI_POINT_ACTION:
        A::PointPoint(*static_cast<GDIPointAct*>(action)).Move(dx, dy);
        break;
    case GDI_TEXT_ACTION:
        A::TextPoint(*static_cast<GDITextAct*>(action)).Move(dx, dy);
        break;
    case GDI_TEXTARRAY_ACTION:
        A::ArrayPoint(*static_cast<GDITextArrayAct*>(action)).Move(dx, dy);
        break;
    case GDI_STRETCHTEXT_ACTION:
        A::StretchPoint(*static_cast<GDIStretchTextAct*>(action)).Move(dx, dy);
        break;
    case GDI_ICON_ACTION:
        A::IconPoint(*static_cast<GDIIconAct*>(action)).Move(dx, dy);
        break;
    case GDI_BITMAP_ACTION:
        A::BitmapPoint(*static_cast<GDIBitmapAct*>(action)).Move(dx, dy);
        break;
    case GDI_BITMAPSCALE_ACTION:
        A::ScalePoint(*static_cast<GDIBitmapScaleAct*>(action)).Move(dx, dy);
        break;
    case GDI_BITMAPSCALEPART_ACTION:
        // Only the target moves; the source point selects pixels inside the bitmap and does not
        // depend on where it is drawn.
        A::PartDestPoint(*static_cast<GDIBitmapScalePartAct*>(action)).Move(dx, dy);
        break;
    case GDI_LINE_ACTION:
    {
        auto& a = *static_cast<GDILineAct*>(action);
        A::LineStart(a).Move(dx, dy);
        A::LineEnd(a).Move(dx, dy);
        break;
    }
    case GDI_RECT_ACTION:
        A::RectRect(*static_cast<GDIRectAct*>(action)).Move(dx, dy);
        break;
    case GDI_ELLIPSE_ACTION:
    case GDI_INVERTRECT_ACTION:
    case GDI_HIGHLIGHTRECT_ACTION:
    case GDI_INTERSECTCLIPREG_ACTION:
        A::Rect(*static_cast<GDIRectangleAct*>(action)).Move(dx, dy);
        break;
    case GDI_GRADIENT_ACTION:
        A::GradientRect(*static_cast<GDIGradientAct*>(action)).Move(dx, dy);
        break;
    // The start and end points are absolute positions like the rectangle, so all three move
    // together or the arc would change shape.
    case GDI_ARC_ACTION:
    case GDI_PIE_ACTION:
    {
        auto& a = *static_cast<GDIArcPieAct*>(action);
        A::ArcRect(a).Move(dx, dy);
        A::ArcStart(a).Move(dx, dy);
        A::ArcEnd(a).Move(dx, dy);
        break;
    }
    case GDI_POLYLINE_ACTION:
    case GDI_POLYGON_ACTION:
        A::Poly(*static_cast<GDIPolyAct*>(action)).Move(dx, dy);
        break;
    case GDI_POLYPOLYGON_ACTION:
        A::PolyPoly(*static_cast<GDIPolyPolygonAct*>(action)).Move(dx, dy);
        break;
    case GDI_CLIPREG_ACTION:
        A::ClipRegion(*static_cast<GDIClipRegionAct*>(action)).Move(dx, dy);
        break;
    case GDI_PLAY_ACTION:
        A::PlayPosition(*static_cast<GDIPlayAct*>(action)).Move(dx, dy);
        break;
    default:
        break;
    }
}

// Multiplies positions and sizes in place, x values by the first fraction and y values by the
// second. As with MoveAction, the caller passes an action that it may change. A value with only
// one dimension, such as a pen or text width, follows x.
void ScaleAction(MetaAction* action, const Fraction& x, const Fraction& y)
{
    switch (action->GetType())
    {
    case GDI_PIXEL_ACTION:
    {
        Point& p = A::PixelPoint(*static_cast<GDIPixelAct*>(action));
        p = ScalePoint(p, x, y);
        break;
    }
    case GDI_POINT_ACTION:
    {
        Point& p = A::PointPoint(*static_cast<GDIPointAct*>(action));
        p = ScalePoint(p, x, y);
        break;
    }
    case GDI_TEXT_ACTION:
    {
        Point& p = A::TextPoint(*static_cast<GDITextAct*>(action));
        p = ScalePoint(p, x, y);
        break;
    }
    case GDI_ICON_ACTION:
    {
        Point& p = A::IconPoint(*static_cast<GDIIconAct*>(action));
        p = ScalePoint(p, x, y);
        break;
    }
    // An unscaled bitmap has only a position to change; the variants with a size scale that as
    // well.
    case GDI_BITMAP_ACTION:
    {
        Point& p = A::BitmapPoint(*static_cast<GDIBitmapAct*>(action));
        p = ScalePoint(p, x, y);
        break;
    }
    case GDI_LINE_ACTION:
    {
        auto& a = *static_cast<GDILineAct*>(action);
        A::LineStart(a) = ScalePoint(a.GetStart(), x, y);
        A::LineEnd(a) = ScalePoint(a.GetEnd(), x, y);
        break;
    }
    case GDI_ELLIPSE_ACTION:
    case GDI_INVERTRECT_ACTION:
    case GDI_HIGHLIGHTRECT_ACTION:
    case GDI_INTERSECTCLIPREG_ACTION:
    {
        Rectangle& r = A::Rect(*static_cast<GDIRectangleAct*>(action));
        r = ScaleRect(r, x, y);
        break;
    }
    case GDI_GRADIENT_ACTION:
    {
        Rectangle& r = A::GradientRect(*static_cast<GDIGradientAct*>(action));
        r = ScaleRect(r, x, y);
        break;
    }
    case GDI_BITMAPSCALE_ACTION:
    {
        auto& a = *static_cast<GDIBitmapScaleAct*>(action);
        A::ScalePoint(a) = ScalePoint(a.GetPoint(), x, y);
        A::ScaleSize(a) = ScaleSize(a.GetSize(), x, y);
        break;
    }
    case GDI_BITMAPSCALEPART_ACTION:
    {
        // The source part stays in bitmap pixels.
        auto& a = *static_cast<GDIBitmapScalePartAct*>(action);
        A::PartDestPoint(a) = ScalePoint(a.GetDestPoint(), x, y);
        A::PartDestSize(a) = ScaleSize(a.GetDestSize(), x, y);
        break;
    }
    case GDI_RECT_ACTION:
    {
        auto& a = *static_cast<GDIRectAct*>(action);
        A::RectRect(a) = ScaleRect(a.GetRect(), x, y);
        // The radius is unsigned, so the product is formed in signed 64 bits and clamped before
        // the cast. A radius of 10 at 3/2 gives 15, while at -1/1 the result of -10 becomes 0 and
        // not a huge unsigned number.
        A::RectRoundX(a) =
            static_cast<ULONG>(Saturate(static_cast<std::int64_t>(a.GetRoundX()) * x.GetNumerator() /
                                            (x.GetDenominator() ? x.GetDenominator() : 1),
                                        0, std::numeric_limits<ULONG>::max()));
        A::RectRoundY(a) =
            static_cast<ULONG>(Saturate(static_cast<std::int64_t>(a.GetRoundY()) * y.GetNumerator() /
                                            (y.GetDenominator() ? y.GetDenominator() : 1),
                                        0, std::numeric_limits<ULONG>::max()));
        break;
    }
    case GDI_ARC_ACTION:
    case GDI_PIE_ACTION:
    {
        auto& a = *static_cast<GDIArcPieAct*>(action);
        A::ArcRect(a) = ScaleRect(a.GetRect(), x, y);
        A::ArcStart(a) = ScalePoint(a.GetStart(), x, y);
        A::ArcEnd(a) = ScalePoint(a.GetEnd(), x, y);
        break;
    }
    case GDI_POLYLINE_ACTION:
    case GDI_POLYGON_ACTION:
        ScalePolygon(A::Poly(*static_cast<GDIPolyAct*>(action)), x, y);
        break;
    case GDI_POLYPOLYGON_ACTION:
        ScalePolyPolygon(A::PolyPoly(*static_cast<GDIPolyPolygonAct*>(action)), x, y);
        break;
    case GDI_TEXTARRAY_ACTION:
    {
        auto& a = *static_cast<GDITextArrayAct*>(action);
        A::ArrayPoint(a) = ScalePoint(a.GetPoint(), x, y);
        LONG* distances = A::ArrayDistances(a);
        // Distances run along the text, so they take the x fraction. GetDistanceCount() bounds the
        // loop, not the text length.
        for (USHORT i = 0; i < a.GetDistanceCount(); ++i)
            distances[i] = GDIScaleValue(distances[i], x.GetNumerator(), x.GetDenominator());
        break;
    }
    case GDI_STRETCHTEXT_ACTION:
    {
        auto& a = *static_cast<GDIStretchTextAct*>(action);
        A::StretchPoint(a) = ScalePoint(a.GetPoint(), x, y);
        // Replaces a zero denominator by 1 to avoid dividing by zero.
        const std::int64_t den = x.GetDenominator() ? x.GetDenominator() : 1;
        A::StretchWidth(a) =
            static_cast<ULONG>(Saturate(static_cast<std::int64_t>(a.GetWidth()) * x.GetNumerator() / den, 0,
                                        std::numeric_limits<ULONG>::max()));
        break;
    }
    case GDI_PEN_ACTION:
    {
        Pen& pen = A::PenPen(*static_cast<GDIPenAct*>(action));
        const std::int64_t den = x.GetDenominator() ? x.GetDenominator() : 1;
        // A width of 0 stays 0 at any scale. A thin pen can also reach 0 when shrunk: width 1 at
        // 1/2 gives 0 in integer division.
        pen.SetWidth(
            static_cast<ULONG>(Saturate(static_cast<std::int64_t>(pen.GetWidth()) * x.GetNumerator() / den, 0,
                                        std::numeric_limits<ULONG>::max())));
        break;
    }
    case GDI_FONT_ACTION:
    {
        Font& font = A::FontFont(*static_cast<GDIFontAct*>(action));
        // Width and height follow their own axes, so uneven fractions change the proportions of
        // the letters. A font width of 0 remains 0.
        font.SetSize(ScaleSize(font.GetSize(), x, y));
        break;
    }
    case GDI_MAPMODE_ACTION:
    {
        MapMode& mapMode = A::MapModeMapMode(*static_cast<GDIMapModeAct*>(action));
        // Only the origin is scaled; the unit and the scale factors of the map mode stay as
        // recorded.
        mapMode.SetOrigin(ScalePoint(mapMode.GetOrigin(), x, y));
        break;
    }
    case GDI_CLIPREG_ACTION:
    {
        Region& region = A::ClipRegion(*static_cast<GDIClipRegionAct*>(action));
        region = ScaleRegion(region, x, y);
        break;
    }
    case GDI_MOVECLIPREG_ACTION:
    {
        auto& a = *static_cast<GDIMoveClipRegionAct*>(action);
        // These are offsets, not positions, which is why scaling changes them while moving leaves
        // them out.
        A::MoveClipDx(a) = GDIScaleValue(a.GetDx(), x.GetNumerator(), x.GetDenominator());
        A::MoveClipDy(a) = GDIScaleValue(a.GetDy(), y.GetNumerator(), y.GetDenominator());
        break;
    }
    case GDI_PLAY_ACTION:
    {
        auto& a = *static_cast<GDIPlayAct*>(action);
        A::PlayPosition(a) = ScalePoint(a.GetPosition(), x, y);
        // A size of 0 by 0 survives scaling, so an action recorded without a target size still has
        // none.
        A::PlaySize(a) = ScaleSize(a.GetSize(), x, y);
        break;
    }
    default:
        break;
    }
}
} // namespace

// Returns v * num / den, cut toward zero and clamped to the range of LONG: 7 at 3/2 gives 10, and
// -7 gives -10. A zero denominator returns v unchanged. It stands outside the unnamed namespace,
// so other source files can call it.
LONG GDIScaleValue(LONG v, LONG num, LONG den)
{
    if (den == 0)
        return v;
    // The cast comes before the multiplication; in plain LONG arithmetic a large coordinate could
    // overflow before the division brings it back into range.
    const std::int64_t r = static_cast<std::int64_t>(v) * num / den;
    return static_cast<LONG>(Saturate(r, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

GDIMetaFile::GDIMetaFile() = default;

// The system metafile is shared by raising its count, not duplicated. The chain pointers and the
// suspend slot are not taken from the source, because they describe the source's own place at the
// device; the copy gets its own by linking or registering itself below.
GDIMetaFile::GDIMetaFile(const GDIMetaFile& other)
    : MetaFile(other), m_prefSize(other.m_prefSize), m_mapMode(other.m_mapMode),
      m_sysMetaFile(other.m_sysMetaFile)
{
    if (m_sysMetaFile)
        ++m_sysMetaFile->refCount;
    // The base resumed recording like the source before this class could link itself in.
    if (IsRecord() && !IsPause())
        Linker(GetOutput(), TRUE);
    else if (IsRecord())
        SetSuspendedOn(static_cast<OutputDevice*>(GetOutput()));
}

GDIMetaFile& GDIMetaFile::operator=(const GDIMetaFile& other)
{
    if (this == &other)
        return *this;
    MetaFile::operator=(other);
    m_mapMode = other.m_mapMode;
    m_prefSize = other.m_prefSize;
    // The new reference is taken before the old one is dropped, so the count does not dip in
    // between when both files already share the same data.
    if (other.m_sysMetaFile)
        ++other.m_sysMetaFile->refCount;
    ReleaseSysMetaFile();
    m_sysMetaFile = other.m_sysMetaFile;
    return *this;
}

// Recording has to stop before the members go, and the suspend slot is cleared so that the
// device's list keeps no pointer to a dead object.
GDIMetaFile::~GDIMetaFile()
{
    if (IsRecord())
        Stop();
    SetSuspendedOn(nullptr);
    ReleaseSysMetaFile();
}

// Registers this file as paused on the device, or with null just withdraws it. File and device
// list share a small heap slot that holds the file pointer. Setting it to null marks the entry
// dead at once without searching the list; dead entries are swept out at the next registration on
// that device.
void GDIMetaFile::SetSuspendedOn(OutputDevice* device)
{
    // The base stops a paused recording without a word to this class, so an entry may outlive
    // the pause; the device checks each before it acts on it.
    if (m_suspendSlot)
    {
        *m_suspendSlot = nullptr;
        // Runs before the null test, so that each call ends the earlier registration and a file
        // has at most one live slot.
        m_suspendSlot.reset();
    }
    if (!device)
        return;
    auto& recorders = device->ImplSuspendedRecorders();
    // Drops entries whose file has withdrawn, and those whose file no longer counts as suspended
    // on this device. The pointer is tested first because a withdrawn slot holds null.
    std::erase_if(recorders, [device](const std::shared_ptr<GDIMetaFile*>& slot)
                  { return !*slot || !(*slot)->ImplIsSuspendedOn(device); });
    m_suspendSlot = std::make_shared<GDIMetaFile*>(this);
    recorders.push_back(m_suspendSlot);
}

// Gives up this file's share. The last holder deletes the system metafile behind the handle and
// then the counted data; the others only lower the count. Clearing the pointer makes a second call
// harmless.
void GDIMetaFile::ReleaseSysMetaFile()
{
    if (!m_sysMetaFile)
        return;
    if (m_sysMetaFile->refCount <= 1)
    {
        DeleteSysMetaFile(this, m_sysMetaFile->handle);
        delete m_sysMetaFile;
    }
    else
        --m_sysMetaFile->refCount;
    m_sysMetaFile = nullptr;
}

void GDIMetaFile::ImplSetSysMetaFile(ULONG handle)
{
    // Clearing first releases an earlier handle and drops the recorded actions, so the file does
    // not hold both kinds of content. It must come before the assignment, or it would release the
    // new data.
    Clear();
    m_sysMetaFile = new SysMetaFileData;
    m_sysMetaFile->handle = handle;
}

void GDIMetaFile::Clear()
{
    ReleaseSysMetaFile();
    MetaFile::Clear();
}

// Puts this file at the head of the device's chain or takes it out. With two files linked, a third
// goes in front: the device points to it, its next is the former head, and that head's previous
// points back to it.
void GDIMetaFile::Linker(void* output, BOOL link)
{
    auto* device = static_cast<OutputDevice*>(output);
    if (!device)
        return;
    // Unlinked while still recording: the recording pauses.
    SetSuspendedOn(!link && IsRecord() ? device : nullptr);
    if (link)
    {
        GDIMetaFile* head = device->ImplGetMetaFile();
        // Already linked: the head has no predecessor and is recognised by comparison, any later
        // file by its m_prev. Linking twice would make the chain point back into itself.
        if (head == this || m_prev)
            return;
        m_next = head;
        m_prev = nullptr;
        if (head)
            head->m_prev = this;
        device->ImplSetMetaFile(this);
        return;
    }
    // A file with no predecessor is either the head or not linked at all. The comparison keeps an
    // unlinked file from replacing the device's head with its own empty next pointer.
    if (m_prev)
        m_prev->m_next = m_next;
    else if (device->ImplGetMetaFile() == this)
        device->ImplSetMetaFile(m_next);
    if (m_next)
        m_next->m_prev = m_prev;
    // Both links must be reset, since m_prev is what marks a file as linked the next time.
    m_next = nullptr;
    m_prev = nullptr;
}

void GDIMetaFile::Record(OutputDevice* device)
{
    MetaFile::Record(device);
}

// Replays the actions up to end, or plays the system metafile as a whole, in which case end has no
// effect.
void GDIMetaFile::Play(OutputDevice* device, ULONG end)
{
    if (!device)
        return;
    if (!m_sysMetaFile)
    {
        MetaFile::Play(static_cast<void*>(device), end);
        return;
    }
    // When the device is itself being recorded, the system metafile is offered as one play action.
    // It is played directly only if the device does not accept that.
    if (device->ImplGetMetaFile() && device->ImplRecordAction(new (std::nothrow) GDIPlayAct(*this)))
        return;
    PlaySysMetaFile(*this, device, Point(0, 0), Size(0, 0));
}

// Fits the picture into a target rectangle by adjusting a copy of the preferred map mode, then
// replays the actions through it. Position and size are in the device's current logical units. The
// member map mode stays as it is, so the file can be played again at another size.
void GDIMetaFile::Play(OutputDevice* device, const Point& position, const Size& size, ULONG end)
{
    if (!device)
        return;
    if (m_sysMetaFile)
    {
        if (device->ImplGetMetaFile() &&
            device->ImplRecordAction(new (std::nothrow) GDIPlayAct(*this, position, size)))
            return;
        PlaySysMetaFile(*this, device, position, size);
        return;
    }
    MapMode mapMode(m_mapMode);
    // Both sizes are compared in pixels, because the device and the picture may use different
    // units.
    const Size dst = device->LogicToPixel(size);
    Size src = device->LogicToPixel(m_prefSize, mapMode);
    // An empty target draws nothing, and leaving here also happens before the device state is
    // pushed.
    if (dst.Width() == 0 || dst.Height() == 0)
        return;
    // A preferred size too small for a pixel takes the target's.
    if (src.Width() == 0)
        src.Width() = dst.Width();
    if (src.Height() == 0)
        src.Height() = dst.Height();
    // With a target 200 pixels wide and a source of 100, the fraction 200/100 doubles the x scale
    // the map mode already has. The zero checks above keep the divisor from being 0.
    mapMode.SetScaleX(Fraction(dst.Width(), src.Width()) * mapMode.GetScaleX());
    mapMode.SetScaleY(Fraction(dst.Height(), src.Height()) * mapMode.GetScaleY());
    // Goes through pixels to express the device position in the picture's units. The conversion
    // uses the scales just set, so it has to follow them.
    mapMode.SetOrigin(device->PixelToLogic(device->LogicToPixel(position), mapMode));
    // Everything from here to Pop changes only pushed state, so the caller's map mode and clip
    // region are not left altered.
    device->Push();
    device->SetClipRegion();
    if (device->ImplGetMetaFile() && device->GetOutDevType() != OUTDEV_PRINTER)
        device->SetRelativeMapMode(mapMode);
    else
        device->SetMapMode(mapMode);
    MetaFile::Play(static_cast<void*>(device), end);
    device->Pop();
}

// Sets each attribute of the device to the value it already has, so that the calls pass through
// the recording chain and the file gets a starting state. Returns FALSE when the file is not
// recording or has no output.
BOOL GDIMetaFile::SaveStatus()
{
    if (!IsRecord())
        return FALSE;
    auto* device = static_cast<OutputDevice*>(GetOutput());
    if (!device)
        return FALSE;
    const BOOL paused = IsPause();
    // A paused file is out of the chain, so it is linked just for these calls. Unlinking it
    // afterwards registers it as suspended again, because it is still recording.
    if (paused)
        Linker(device, TRUE);
    device->SetPen(device->GetPen());
    device->SetFont(device->GetFont());
    device->SetBackgroundBrush(device->GetBackgroundBrush());
    device->SetFillInBrush(device->GetFillInBrush());
    device->SetMapMode(device->GetMapMode());
    device->SetRasterOp(device->GetRasterOp());
    // "No clip region" needs the call without arguments; passing a region would set one.
    if (device->IsClipRegion())
        device->SetClipRegion(device->GetClipRegion());
    else
        device->SetClipRegion();
    if (paused)
        Linker(device, FALSE);
    return TRUE;
}

// Stores the action here and in the files behind this one. The caller's reference goes to this
// file, and each further file gets its own through AddRef before the action is added. Starting at
// the head of the chain therefore reaches all linked files.
void GDIMetaFile::AddGDIAction(MetaAction* action)
{
    AddAction(action);
    // With two more files behind this one, a new action ends with a count of 3, which later makes
    // GetActionForWrite clone it before a change.
    for (GDIMetaFile* next = m_next; next; next = next->m_next)
    {
        action->AddRef();
        next->AddAction(action);
    }
}

// Copy on write for one entry. An action held only here is returned directly; a shared one is
// cloned and the clone takes its place in the list. With force a clone is made even for an
// unshared action and is not put into the list. Returns null when there is no action at the index.
// Use the returned pointer afterwards, not one fetched earlier.
MetaAction* GDIMetaFile::GetActionForWrite(ULONG index, BOOL force)
{
    MetaAction* action = GetAction(index);
    if (!action)
        return nullptr;
    if (!force && action->GetRefCount() <= 1)
        return action;
    MetaAction* clone = CloneAction(action);
    if (!clone)
        return action;
    if (!force)
        ReplaceAction(clone, index);
    return clone;
}

void GDIMetaFile::Move(LONG dx, LONG dy)
{
    for (ULONG i = 0; i < GetActionCount(); ++i)
    {
        const USHORT type = GetAction(i)->GetType();
        // The range test depends on the numeric order of the action types: a type numbered between
        // pen and move clip region is skipped unless it is the clip region itself. Skipping comes
        // before GetActionForWrite, so that shared actions with no position are not cloned for
        // nothing.
        if ((type >= GDI_PEN_ACTION && type <= GDI_MOVECLIPREG_ACTION && type != GDI_CLIPREG_ACTION) ||
            type == 31)
            continue;
        MoveAction(GetActionForWrite(i, FALSE), dx, dy);
    }
}

void GDIMetaFile::Scale(const Fraction& scaleX, const Fraction& scaleY)
{
    for (ULONG i = 0; i < GetActionCount(); ++i)
    {
        const USHORT type = GetAction(i)->GetType();
        // These types hold nothing that scales. Pens, fonts, map modes and clip offsets are
        // skipped by Move but not here, as they carry sizes or distances.
        if (type == GDI_BACKBRUSH_ACTION || type == GDI_FILLBRUSH_ACTION || type == GDI_RASTEROP_ACTION ||
            type == GDI_PUSH_ACTION || type == GDI_POP_ACTION || type == 31)
            continue;
        ScaleAction(GetActionForWrite(i, FALSE), scaleX, scaleY);
    }
}
