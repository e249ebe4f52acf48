// The drawing and attribute actions a GDIMetaFile holds. Each carries the values of one device
// call and makes that call again on the OutputDevice its Execute is given; the metafile moves,
// scales, copies and streams them by type.
#pragma once

#include "gui/base/Bitmap.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"
#include "gui/base/Font.h"
#include "gui/base/Gradient.h"
#include "gui/base/Icon.h"
#include "gui/base/MapMode.h"
#include "gui/base/Pen.h"
#include "gui/base/Polygon.h"
#include "gui/base/Region.h"
#include "tools/containers/MetaFile.h"
#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"
#include "tools/text/String.h"

#include <memory>

// A declaration is enough because GDIPlayAct holds the metafile by pointer and defines its
// destructor in the .cpp.
class GDIMetaFile;

// Each number ties an action object to its class. Since the metafile handles and streams actions
// by type, renumbering one would make stored data and type switches pick the wrong class.
inline constexpr USHORT GDI_PIXEL_ACTION = 1;
inline constexpr USHORT GDI_POINT_ACTION = 2;
inline constexpr USHORT GDI_LINE_ACTION = 3;
inline constexpr USHORT GDI_RECT_ACTION = 4;
inline constexpr USHORT GDI_ELLIPSE_ACTION = 5;
inline constexpr USHORT GDI_ARC_ACTION = 6;
inline constexpr USHORT GDI_PIE_ACTION = 7;
inline constexpr USHORT GDI_INVERTRECT_ACTION = 8;
inline constexpr USHORT GDI_HIGHLIGHTRECT_ACTION = 9;
inline constexpr USHORT GDI_POLYLINE_ACTION = 10;
inline constexpr USHORT GDI_POLYGON_ACTION = 11;
inline constexpr USHORT GDI_POLYPOLYGON_ACTION = 12;
inline constexpr USHORT GDI_TEXT_ACTION = 13;
inline constexpr USHORT GDI_TEXTARRAY_ACTION = 14;
inline constexpr USHORT GDI_STRETCHTEXT_ACTION = 15;
inline constexpr USHORT GDI_ICON_ACTION = 16;
inline constexpr USHORT GDI_BITMAP_ACTION = 17;
inline constexpr USHORT GDI_BITMAPSCALE_ACTION = 18;
inline constexpr USHORT GDI_PEN_ACTION = 19;
inline constexpr USHORT GDI_FONT_ACTION = 20;
inline constexpr USHORT GDI_BACKBRUSH_ACTION = 21;
inline constexpr USHORT GDI_FILLBRUSH_ACTION = 22;
inline constexpr USHORT GDI_MAPMODE_ACTION = 23;
inline constexpr USHORT GDI_CLIPREG_ACTION = 24;
inline constexpr USHORT GDI_RASTEROP_ACTION = 25;
inline constexpr USHORT GDI_PUSH_ACTION = 26;
inline constexpr USHORT GDI_POP_ACTION = 27;
inline constexpr USHORT GDI_MOVECLIPREG_ACTION = 28;
inline constexpr USHORT GDI_INTERSECTCLIPREG_ACTION = 29;
inline constexpr USHORT GDI_PLAY_ACTION = 30;
// The numbering skips 31, so the values are not one unbroken range and a loop or table over them
// must allow for the gap.
inline constexpr USHORT GDI_BITMAPSCALEPART_ACTION = 32;
inline constexpr USHORT GDI_GRADIENT_ACTION = 33;

using RasterOp = ULONG;

// Access for the metafile's copy, move, scale and stream code.
struct GDIActionAccess;

// Brings its own colour to the device call, unlike GDIPointAct, which passes a position alone.
class GDIPixelAct : public MetaAction
{
public:
    // Sets the type and leaves the values at their defaults. There are no setters, so only
    // GDIActionAccess can fill them in afterwards; the other default constructors work the same
    // way.
    GDIPixelAct() : MetaAction(GDI_PIXEL_ACTION) {}
    GDIPixelAct(const Point& point, const Color& color)
        : MetaAction(GDI_PIXEL_ACTION), m_point(point), m_color(color)
    {
    }
    const Point& GetPoint() const { return m_point; }
    const Color& GetColor() const { return m_color; }
    void Execute(void* output) override;

private:
    // Lets the metafile code change the point in place while everyone else sees a read-only
    // action.
    friend struct GDIActionAccess;
    Point m_point;
    Color m_color;
};

// The colour is not recorded, so the result depends on the device's state when the action is
// played.
class GDIPointAct : public MetaAction
{
public:
    GDIPointAct() : MetaAction(GDI_POINT_ACTION) {}
    explicit GDIPointAct(const Point& point) : MetaAction(GDI_POINT_ACTION), m_point(point) {}
    const Point& GetPoint() const { return m_point; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_point;
};

// Holds both ends as positions, not a start and an offset, so moving the line means shifting both
// points by the same amount.
class GDILineAct : public MetaAction
{
public:
    GDILineAct() : MetaAction(GDI_LINE_ACTION) {}
    GDILineAct(const Point& start, const Point& end) : MetaAction(GDI_LINE_ACTION), m_start(start), m_end(end)
    {
    }
    const Point& GetStart() const { return m_start; }
    const Point& GetEnd() const { return m_end; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_start;
    Point m_end;
};

class GDIRectAct : public MetaAction
{
public:
    GDIRectAct() : MetaAction(GDI_RECT_ACTION) {}
    // The rounding values are required arguments; a default-built action has 0 for both.
    GDIRectAct(const Rectangle& rect, ULONG roundX, ULONG roundY)
        : MetaAction(GDI_RECT_ACTION), m_rect(rect), m_roundX(roundX), m_roundY(roundY)
    {
    }
    const Rectangle& GetRect() const { return m_rect; }
    ULONG GetRoundX() const { return m_roundX; }
    ULONG GetRoundY() const { return m_roundY; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Rectangle m_rect;
    // Extents, not coordinates: a move of the metafile concerns m_rect alone, while scaling also
    // concerns these two.
    ULONG m_roundX = 0;
    ULONG m_roundY = 0;
};

// Types 5, 8, 9 and 29 carry one rectangle.
class GDIRectangleAct : public MetaAction
{
public:
    const Rectangle& GetRect() const { return m_rect; }

protected:
    // Protected, so the type number comes from a derived class. That keeps number and class in
    // step, which code choosing a class by type relies on.
    explicit GDIRectangleAct(USHORT type) : MetaAction(type) {}
    GDIRectangleAct(USHORT type, const Rectangle& rect) : MetaAction(type), m_rect(rect) {}

private:
    // Friendship is not inherited. Because m_rect is private to this base, the grant must stand
    // here, and the derived classes need none of their own.
    friend struct GDIActionAccess;
    Rectangle m_rect;
};

// Adds no data to the base, only its type number and its device call; the same holds for the three
// classes below.
class GDIEllipseAct : public GDIRectangleAct
{
public:
    GDIEllipseAct() : GDIRectangleAct(GDI_ELLIPSE_ACTION) {}
    explicit GDIEllipseAct(const Rectangle& rect) : GDIRectangleAct(GDI_ELLIPSE_ACTION, rect) {}
    void Execute(void* output) override;
};

// Stores no colour or brush: the effect depends on what the device already shows when the action
// is played.
class GDIInvertRectAct : public GDIRectangleAct
{
public:
    GDIInvertRectAct() : GDIRectangleAct(GDI_INVERTRECT_ACTION) {}
    explicit GDIInvertRectAct(const Rectangle& rect) : GDIRectangleAct(GDI_INVERTRECT_ACTION, rect) {}
    void Execute(void* output) override;
};

// Kept apart from GDIInvertRectAct, although the data is the same, because it leads to a different
// device call.
class GDIHighlightRectAct : public GDIRectangleAct
{
public:
    GDIHighlightRectAct() : GDIRectangleAct(GDI_HIGHLIGHTRECT_ACTION) {}
    explicit GDIHighlightRectAct(const Rectangle& rect) : GDIRectangleAct(GDI_HIGHLIGHTRECT_ACTION, rect) {}
    void Execute(void* output) override;
};

// Combines its rectangle with the clipping in force, so the result depends on earlier clip
// actions. GDIClipRegionAct is the one that sets the region outright.
class GDIIntersectClipRegionAct : public GDIRectangleAct
{
public:
    GDIIntersectClipRegionAct() : GDIRectangleAct(GDI_INTERSECTCLIPREG_ACTION) {}
    explicit GDIIntersectClipRegionAct(const Rectangle& rect)
        : GDIRectangleAct(GDI_INTERSECTCLIPREG_ACTION, rect)
    {
    }
    void Execute(void* output) override;
};

// Types 6 and 7: a rectangle and two points on its ellipse.
class GDIArcPieAct : public MetaAction
{
public:
    const Rectangle& GetRect() const { return m_rect; }
    const Point& GetStart() const { return m_start; }
    const Point& GetEnd() const { return m_end; }

protected:
    explicit GDIArcPieAct(USHORT type) : MetaAction(type) {}
    // Start and end are not interchangeable: they are kept and passed on in this order, and
    // swapping them describes a different part of the ellipse.
    GDIArcPieAct(USHORT type, const Rectangle& rect, const Point& start, const Point& end)
        : MetaAction(type), m_rect(rect), m_start(start), m_end(end)
    {
    }

private:
    friend struct GDIActionAccess;
    Rectangle m_rect;
    // Absolute positions like m_rect, not offsets from it. All three must be moved and scaled
    // together, or the points no longer fit the ellipse.
    Point m_start;
    Point m_end;
};

// Shares its data layout with GDIPieAct; the type number alone tells the two apart once they are
// handled as GDIArcPieAct.
class GDIArcAct : public GDIArcPieAct
{
public:
    GDIArcAct() : GDIArcPieAct(GDI_ARC_ACTION) {}
    GDIArcAct(const Rectangle& rect, const Point& start, const Point& end)
        : GDIArcPieAct(GDI_ARC_ACTION, rect, start, end)
    {
    }
    void Execute(void* output) override;
};

// Takes the same three values as an arc but leads to DrawPie, so the shape is closed by the device
// and not by extra points stored here.
class GDIPieAct : public GDIArcPieAct
{
public:
    GDIPieAct() : GDIArcPieAct(GDI_PIE_ACTION) {}
    GDIPieAct(const Rectangle& rect, const Point& start, const Point& end)
        : GDIArcPieAct(GDI_PIE_ACTION, rect, start, end)
    {
    }
    void Execute(void* output) override;
};

// Types 10 and 11.
class GDIPolyAct : public MetaAction
{
public:
    const Polygon& GetPolygon() const { return m_polygon; }

protected:
    // As with the rectangle base, only derived classes can supply the type, so a GDIPolyAct is
    // never created with a number that does not fit its class.
    explicit GDIPolyAct(USHORT type) : MetaAction(type) {}
    GDIPolyAct(USHORT type, const Polygon& polygon) : MetaAction(type), m_polygon(polygon) {}

private:
    friend struct GDIActionAccess;
    // Holds the points for both the open and the closed form; which one is drawn follows from the
    // derived class.
    Polygon m_polygon;
};

// Leads to DrawPolyLine, so no closing edge is implied by the stored polygon.
class GDIPolyLineAct : public GDIPolyAct
{
public:
    GDIPolyLineAct() : GDIPolyAct(GDI_POLYLINE_ACTION) {}
    explicit GDIPolyLineAct(const Polygon& polygon) : GDIPolyAct(GDI_POLYLINE_ACTION, polygon) {}
    void Execute(void* output) override;
};

// The same polygon given to this class instead is drawn through DrawPolygon.
class GDIPolygonAct : public GDIPolyAct
{
public:
    GDIPolygonAct() : GDIPolyAct(GDI_POLYGON_ACTION) {}
    explicit GDIPolygonAct(const Polygon& polygon) : GDIPolyAct(GDI_POLYGON_ACTION, polygon) {}
    void Execute(void* output) override;
};

// Keeps several polygons in one action so that the device gets them in a single call. Splitting
// them into separate polygon actions could change how overlapping parts are filled.
class GDIPolyPolygonAct : public MetaAction
{
public:
    GDIPolyPolygonAct() : MetaAction(GDI_POLYPOLYGON_ACTION), m_polyPolygon(16, 16) {}
    explicit GDIPolyPolygonAct(const PolyPolygon& polyPolygon)
        : MetaAction(GDI_POLYPOLYGON_ACTION), m_polyPolygon(polyPolygon)
    {
    }
    const PolyPolygon& GetPolyPolygon() const { return m_polyPolygon; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    PolyPolygon m_polyPolygon;
};

// Keeps the full string along with the part to draw. Index and length go to the device unchanged,
// and no check against the string's length is made here.
class GDITextAct : public MetaAction
{
public:
    GDITextAct() : MetaAction(GDI_TEXT_ACTION) {}
    GDITextAct(const Point& point, const String& text, USHORT index, USHORT length)
        : MetaAction(GDI_TEXT_ACTION), m_point(point), m_text(text), m_index(index), m_length(length)
    {
    }
    const Point& GetPoint() const { return m_point; }
    const String& GetText() const { return m_text; }
    USHORT GetIndex() const { return m_index; }
    USHORT GetLength() const { return m_length; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_point;
    String m_text;
    // Counts characters within m_text, so neither this nor m_length is touched by moving or
    // scaling.
    USHORT m_index = 0;
    USHORT m_length = 0;
};

// Text with explicit character distances. Apart from the distance array the values are those of
// GDITextAct, and a null array is a valid state.
class GDITextArrayAct : public MetaAction
{
public:
    GDITextArrayAct() : MetaAction(GDI_TEXTARRAY_ACTION) {}
    // Keeps a copy of length - 1 distances when length > 1 and distances are given.
    GDITextArrayAct(const Point& point, const String& text, const LONG* distances, USHORT index,
                    USHORT length);
    // Frees the distance array, which belongs to this action alone.
    ~GDITextArrayAct() override;
    const Point& GetPoint() const { return m_point; }
    const String& GetText() const { return m_text; }
    USHORT GetIndex() const { return m_index; }
    USHORT GetLength() const { return m_length; }
    // The array stays owned by the action and ends with it. It can be null, so use
    // GetDistanceCount as the loop limit.
    const LONG* GetDistances() const { return m_distances; }
    // Entries in the distance array: length - 1, or 0 without an array.
    USHORT GetDistanceCount() const
    {
        // Length 5 with an array gives 4; length 1, or any length without an array, gives 0. The
        // cast is needed because the subtraction is done in int.
        return m_distances && m_length > 1 ? static_cast<USHORT>(m_length - 1) : 0;
    }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_point;
    String m_text;
    USHORT m_index = 0;
    USHORT m_length = 0;
    // When set, it must hold m_length - 1 entries, as GetDistanceCount derives the size from
    // m_length. Code that changes the length through GDIActionAccess has to replace the array as
    // well.
    LONG* m_distances = nullptr;
};

// Text fitted to a given width. The width is a single total for the drawn part, in contrast to the
// per-character distances of GDITextArrayAct.
class GDIStretchTextAct : public MetaAction
{
public:
    GDIStretchTextAct() : MetaAction(GDI_STRETCHTEXT_ACTION) {}
    GDIStretchTextAct(const Point& point, const String& text, USHORT index, USHORT length, ULONG width)
        : MetaAction(GDI_STRETCHTEXT_ACTION), m_point(point), m_text(text), m_index(index), m_length(length),
          m_width(width)
    {
    }
    const Point& GetPoint() const { return m_point; }
    const String& GetText() const { return m_text; }
    USHORT GetIndex() const { return m_index; }
    USHORT GetLength() const { return m_length; }
    ULONG GetWidth() const { return m_width; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_point;
    String m_text;
    USHORT m_index = 0;
    USHORT m_length = 0;
    // A horizontal extent, so scaling the action concerns it as well as m_point, while a move
    // leaves it alone.
    ULONG m_width = 0;
};

// The stream never stores the icon: one read back is the default icon.
class GDIIconAct : public MetaAction
{
public:
    GDIIconAct() : MetaAction(GDI_ICON_ACTION) {}
    // The icon given here is available for playback in memory; after a round trip through a stream
    // only the point is still the recorded one.
    GDIIconAct(const Point& point, const Icon& icon)
        : MetaAction(GDI_ICON_ACTION), m_point(point), m_icon(icon)
    {
    }
    const Point& GetPoint() const { return m_point; }
    const Icon& GetIcon() const { return m_icon; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_point;
    Icon m_icon;
};

// Has a position but no size, so a drawn size cannot be recorded here; GDIBitmapScaleAct is the
// form that carries one.
class GDIBitmapAct : public MetaAction
{
public:
    GDIBitmapAct() : MetaAction(GDI_BITMAP_ACTION) {}
    GDIBitmapAct(const Point& point, const Bitmap& bitmap)
        : MetaAction(GDI_BITMAP_ACTION), m_point(point), m_bitmap(bitmap)
    {
    }
    const Point& GetPoint() const { return m_point; }
    const Bitmap& GetBitmap() const { return m_bitmap; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_point;
    Bitmap m_bitmap;
};

// Draws the whole bitmap at a stated size. The bitmap itself stays as recorded, and only m_point
// and m_size say where and how large it appears.
class GDIBitmapScaleAct : public MetaAction
{
public:
    GDIBitmapScaleAct() : MetaAction(GDI_BITMAPSCALE_ACTION) {}
    GDIBitmapScaleAct(const Point& point, const Size& size, const Bitmap& bitmap)
        : MetaAction(GDI_BITMAPSCALE_ACTION), m_point(point), m_size(size), m_bitmap(bitmap)
    {
    }
    const Point& GetPoint() const { return m_point; }
    const Size& GetSize() const { return m_size; }
    const Bitmap& GetBitmap() const { return m_bitmap; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_point;
    Size m_size;
    Bitmap m_bitmap;
};

// Draws a part of the bitmap. The destination pair lies on the device and the source pair inside
// the bitmap, so moving or scaling the picture concerns the destination, not the source.
class GDIBitmapScalePartAct : public MetaAction
{
public:
    GDIBitmapScalePartAct() : MetaAction(GDI_BITMAPSCALEPART_ACTION) {}
    // Two Point and Size pairs in a row make it easy to swap them without a compiler error:
    // destination comes first.
    GDIBitmapScalePartAct(const Point& destPoint, const Size& destSize, const Point& srcPoint,
                          const Size& srcSize, const Bitmap& bitmap)
        : MetaAction(GDI_BITMAPSCALEPART_ACTION), m_destPoint(destPoint), m_destSize(destSize),
          m_srcPoint(srcPoint), m_srcSize(srcSize), m_bitmap(bitmap)
    {
    }
    const Point& GetDestPoint() const { return m_destPoint; }
    const Size& GetDestSize() const { return m_destSize; }
    const Point& GetSrcPoint() const { return m_srcPoint; }
    const Size& GetSrcSize() const { return m_srcSize; }
    const Bitmap& GetBitmap() const { return m_bitmap; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Point m_destPoint;
    Size m_destSize;
    // Measured within m_bitmap, so these two values only make sense together with that bitmap.
    Point m_srcPoint;
    Size m_srcSize;
    Bitmap m_bitmap;
};

// An attribute action: it draws nothing itself but sets the pen for the actions that follow it on
// the device.
class GDIPenAct : public MetaAction
{
public:
    GDIPenAct() : MetaAction(GDI_PEN_ACTION) {}
    explicit GDIPenAct(const Pen& pen) : MetaAction(GDI_PEN_ACTION), m_pen(pen) {}
    const Pen& GetPen() const { return m_pen; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Pen m_pen;
};

// Records a font change for later text actions, which do not carry a font themselves.
class GDIFontAct : public MetaAction
{
public:
    GDIFontAct() : MetaAction(GDI_FONT_ACTION) {}
    // Storing the Font shares its counted record. If the caller later changes its own Font, the
    // setter splits the record first, so the recorded values stay put.
    explicit GDIFontAct(const Font& font) : MetaAction(GDI_FONT_ACTION), m_font(font) {}
    const Font& GetFont() const { return m_font; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Font m_font;
};

// Types 21 and 22.
class GDIBrushAct : public MetaAction
{
public:
    // Serves both brush actions; the type number or the derived class tells which of the device's
    // two brushes is meant.
    const Brush& GetBrush() const { return m_brush; }

protected:
    // Protected for the same reason as in the other shared bases: type 21 or 22 must come from the
    // matching derived class.
    explicit GDIBrushAct(USHORT type) : MetaAction(type) {}
    GDIBrushAct(USHORT type, const Brush& brush) : MetaAction(type), m_brush(brush) {}

private:
    friend struct GDIActionAccess;
    Brush m_brush;
};

// Sets the device's background brush and leaves the fill brush alone.
class GDIBackBrushAct : public GDIBrushAct
{
public:
    GDIBackBrushAct() : GDIBrushAct(GDI_BACKBRUSH_ACTION) {}
    explicit GDIBackBrushAct(const Brush& brush) : GDIBrushAct(GDI_BACKBRUSH_ACTION, brush) {}
    void Execute(void* output) override;
};

// Sets the brush for filling shapes, so it has to precede the rectangles, ellipses and polygons it
// is meant for.
class GDIFillBrAct : public GDIBrushAct
{
public:
    GDIFillBrAct() : GDIBrushAct(GDI_FILLBRUSH_ACTION) {}
    explicit GDIFillBrAct(const Brush& brush) : GDIBrushAct(GDI_FILLBRUSH_ACTION, brush) {}
    void Execute(void* output) override;
};

// Changes how the device reads coordinates, so the same point in an action before and after it can
// land in different places. Its position among the actions therefore matters.
class GDIMapModeAct : public MetaAction
{
public:
    GDIMapModeAct() : MetaAction(GDI_MAPMODE_ACTION) {}
    explicit GDIMapModeAct(const MapMode& mapMode) : MetaAction(GDI_MAPMODE_ACTION), m_mapMode(mapMode) {}
    const MapMode& GetMapMode() const { return m_mapMode; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    MapMode m_mapMode;
};

class GDIClipRegionAct : public MetaAction
{
public:
    // Removes the clip region.
    GDIClipRegionAct() : MetaAction(GDI_CLIPREG_ACTION) {}
    // Marks the region as present even if it is empty, which keeps an empty clip region distinct
    // from having none.
    explicit GDIClipRegionAct(const Region& region)
        : MetaAction(GDI_CLIPREG_ACTION), m_region(region), m_hasRegion(1)
    {
    }
    const Region& GetRegion() const { return m_region; }
    BYTE HasRegion() const { return m_hasRegion; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Region m_region;
    // When 0, m_region is only a default value and must not be used; check HasRegion before
    // GetRegion.
    BYTE m_hasRegion = 0;
};

// Sets the raster operation for the drawing that follows. The value is a plain ULONG and is passed
// on without a range check.
class GDIRasterOpAct : public MetaAction
{
public:
    GDIRasterOpAct() : MetaAction(GDI_RASTEROP_ACTION) {}
    explicit GDIRasterOpAct(RasterOp op) : MetaAction(GDI_RASTEROP_ACTION), m_rasterOp(op) {}
    RasterOp GetRasterOp() const { return m_rasterOp; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    RasterOp m_rasterOp = 0;
};

// Carries no values, so unlike the other actions it needs no GDIActionAccess grant. Each one
// should be matched by a later GDIPopAct; removing just one of a pair leaves the device's calls
// unbalanced.
class GDIPushAct : public MetaAction
{
public:
    GDIPushAct() : MetaAction(GDI_PUSH_ACTION) {}
    void Execute(void* output) override;
};

// Undoes the matching push, so attribute actions recorded between the two belong to that bracket
// and should not be moved out of it.
class GDIPopAct : public MetaAction
{
public:
    GDIPopAct() : MetaAction(GDI_POP_ACTION) {}
    void Execute(void* output) override;
};

// Shifts the clip region the device has at that moment, so the result depends on the clip actions
// played before.
class GDIMoveClipRegionAct : public MetaAction
{
public:
    GDIMoveClipRegionAct() : MetaAction(GDI_MOVECLIPREG_ACTION) {}
    GDIMoveClipRegionAct(LONG dx, LONG dy) : MetaAction(GDI_MOVECLIPREG_ACTION), m_dx(dx), m_dy(dy) {}
    LONG GetDx() const { return m_dx; }
    LONG GetDy() const { return m_dy; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    // A distance, not a position: moving the whole metafile should leave it and m_dy alone, while
    // scaling applies to both.
    LONG m_dx = 0;
    LONG m_dy = 0;
};

// Nested play of a metafile that carries an OS/2 metafile; owns a copy of it.
class GDIPlayAct : public MetaAction
{
public:
    GDIPlayAct() : MetaAction(GDI_PLAY_ACTION) {}
    explicit GDIPlayAct(const GDIMetaFile& metaFile);
    // Position and size take effect only if neither extent is 0; otherwise the metafile plays as
    // if the constructor without them had been used.
    GDIPlayAct(const GDIMetaFile& metaFile, const Point& position, const Size& size);
    ~GDIPlayAct() override;
    // Null for a default-built action or after a failed copy, so check it before use. The action
    // keeps ownership.
    const GDIMetaFile* GetMetaFile() const { return m_metaFile; }
    const Point& GetPosition() const { return m_position; }
    const Size& GetSize() const { return m_size; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    // Allocated by the constructors and deleted by the destructor. Code that replaces it through
    // GDIActionAccess must free the old one and hand over a heap object.
    GDIMetaFile* m_metaFile = nullptr;
    Point m_position;
    Size m_size;
};

// Keeps the gradient together with the area it fills, so it does not depend on the device's fill
// brush being set by an earlier action.
class GDIGradientAct : public MetaAction
{
public:
    GDIGradientAct() : MetaAction(GDI_GRADIENT_ACTION) {}
    GDIGradientAct(const Rectangle& rect, const Gradient& gradient)
        : MetaAction(GDI_GRADIENT_ACTION), m_rect(rect), m_gradient(gradient)
    {
    }
    const Rectangle& GetRect() const { return m_rect; }
    const Gradient& GetGradient() const { return m_gradient; }
    void Execute(void* output) override;

private:
    friend struct GDIActionAccess;
    Rectangle m_rect;
    Gradient m_gradient;
};
