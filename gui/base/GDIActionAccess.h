// Internal to the metafile code: the fields of every action, for copying, moving, scaling and
// streaming by type.
#pragma once

#include "gui/base/GDIAction.h"

// Hands out references to private action fields, so that code outside the action classes can
// change an action in place. Each accessor takes the class that holds the field, which is
// sometimes a base shared by several action types. The caller must first check GetType() and cast
// to that class, because nothing here tests the type. A write goes straight into the action, which
// several metafiles may hold at once; GDIMetaFile::GetActionForWrite is the way to get one for
// changing.
struct GDIActionAccess
{
    static Point& PixelPoint(GDIPixelAct& a) { return a.m_point; }
    static Color& PixelColor(GDIPixelAct& a) { return a.m_color; }
    static Point& PointPoint(GDIPointAct& a) { return a.m_point; }
    static Point& LineStart(GDILineAct& a) { return a.m_start; }
    static Point& LineEnd(GDILineAct& a) { return a.m_end; }
    static Rectangle& RectRect(GDIRectAct& a) { return a.m_rect; }
    static ULONG& RectRoundX(GDIRectAct& a) { return a.m_roundX; }
    static ULONG& RectRoundY(GDIRectAct& a) { return a.m_roundY; }
    // One accessor serves the ellipse, invert, highlight and clip intersection actions, which keep
    // their rectangle in this shared base.
    static Rectangle& Rect(GDIRectangleAct& a) { return a.m_rect; }
    static Rectangle& ArcRect(GDIArcPieAct& a) { return a.m_rect; }
    static Point& ArcStart(GDIArcPieAct& a) { return a.m_start; }
    static Point& ArcEnd(GDIArcPieAct& a) { return a.m_end; }
    static Polygon& Poly(GDIPolyAct& a) { return a.m_polygon; }
    static PolyPolygon& PolyPoly(GDIPolyPolygonAct& a) { return a.m_polyPolygon; }
    static Point& TextPoint(GDITextAct& a) { return a.m_point; }
    static String& TextText(GDITextAct& a) { return a.m_text; }
    static USHORT& TextIndex(GDITextAct& a) { return a.m_index; }
    static USHORT& TextLength(GDITextAct& a) { return a.m_length; }
    static Point& ArrayPoint(GDITextArrayAct& a) { return a.m_point; }
    static String& ArrayText(GDITextArrayAct& a) { return a.m_text; }
    static USHORT& ArrayIndex(GDITextArrayAct& a) { return a.m_index; }
    static USHORT& ArrayLength(GDITextArrayAct& a) { return a.m_length; }
    // A reference to the pointer itself, so the array can be replaced as well as edited. Loops
    // over it must stop at GetDistanceCount().
    static LONG*& ArrayDistances(GDITextArrayAct& a) { return a.m_distances; }
    static Point& StretchPoint(GDIStretchTextAct& a) { return a.m_point; }
    static String& StretchText(GDIStretchTextAct& a) { return a.m_text; }
    static USHORT& StretchIndex(GDIStretchTextAct& a) { return a.m_index; }
    static USHORT& StretchLength(GDIStretchTextAct& a) { return a.m_length; }
    // Unsigned, so a scaled width has to be clamped at 0 before it is stored.
    static ULONG& StretchWidth(GDIStretchTextAct& a) { return a.m_width; }
    static Point& IconPoint(GDIIconAct& a) { return a.m_point; }
    static Point& BitmapPoint(GDIBitmapAct& a) { return a.m_point; }
    static Bitmap& BitmapBitmap(GDIBitmapAct& a) { return a.m_bitmap; }
    static Point& ScalePoint(GDIBitmapScaleAct& a) { return a.m_point; }
    static Size& ScaleSize(GDIBitmapScaleAct& a) { return a.m_size; }
    static Bitmap& ScaleBitmap(GDIBitmapScaleAct& a) { return a.m_bitmap; }
    static Point& PartDestPoint(GDIBitmapScalePartAct& a) { return a.m_destPoint; }
    static Size& PartDestSize(GDIBitmapScalePartAct& a) { return a.m_destSize; }
    // Source coordinates count in bitmap pixels, which is why moving and scaling an action leave
    // them alone.
    static Point& PartSrcPoint(GDIBitmapScalePartAct& a) { return a.m_srcPoint; }
    static Size& PartSrcSize(GDIBitmapScalePartAct& a) { return a.m_srcSize; }
    static Bitmap& PartBitmap(GDIBitmapScalePartAct& a) { return a.m_bitmap; }
    static Pen& PenPen(GDIPenAct& a) { return a.m_pen; }
    static Font& FontFont(GDIFontAct& a) { return a.m_font; }
    static Brush& BrushBrush(GDIBrushAct& a) { return a.m_brush; }
    static MapMode& MapModeMapMode(GDIMapModeAct& a) { return a.m_mapMode; }
    static Region& ClipRegion(GDIClipRegionAct& a) { return a.m_region; }
    // Tells an action that sets a region from one that sets none, so it has to agree with what
    // ClipRegion holds.
    static BYTE& ClipHasRegion(GDIClipRegionAct& a) { return a.m_hasRegion; }
    static RasterOp& RasterOpOp(GDIRasterOpAct& a) { return a.m_rasterOp; }
    static LONG& MoveClipDx(GDIMoveClipRegionAct& a) { return a.m_dx; }
    static LONG& MoveClipDy(GDIMoveClipRegionAct& a) { return a.m_dy; }
    // May be null: cloning tests for that before it copies the metafile.
    static GDIMetaFile*& PlayMetaFile(GDIPlayAct& a) { return a.m_metaFile; }
    static Point& PlayPosition(GDIPlayAct& a) { return a.m_position; }
    static Size& PlaySize(GDIPlayAct& a) { return a.m_size; }
    static Rectangle& GradientRect(GDIGradientAct& a) { return a.m_rect; }
    static Gradient& GradientGradient(GDIGradientAct& a) { return a.m_gradient; }
};
