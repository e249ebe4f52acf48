// OutputDevice drawing: pixels, lines, rectangles, ellipses, arcs, pies, polygons, inverted
// rectangles, copies between devices, bitmaps, and the read-back and colour queries.
#include "gui/base/OutputDevice.h"

#include "gui/base/BmpData.h"
#include "gui/base/DeviceMaps.h"
#include "gui/base/GDIAction.h"
#include "gui/base/PSCache.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinSysValues.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace
{
constexpr double PI = std::numbers::pi;

LONG Clamp(LONG v, LONG lo, LONG hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Full extent of a side, one more away from zero; 0 for an empty side.
LONG FullExtent(LONG from, LONG to)
{
    if (to == RECT_EMPTY)
        return 0;
    const LONG d = to - from;
    // Both end pixels count, so 0 to 9 gives 10, 9 to 0 gives -10, and equal ends give 1.
    return d >= 0 ? d + 1 : d - 1;
}

// The extent of the whole desktop, used as the clipping limit for window devices in place of the
// window's own size.
Size ScreenSize()
{
    return Size(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
}
} // namespace

// Library coordinates grow downwards while Presentation Manager counts y up from the bottom edge.
// The mapping must be applied first, because PmY works on device pixels.
POINTL OutputDevice::PmPoint(const Point& p) const
{
    const Point d = m_mapping ? LogicToPixel(p) : p;
    return POINTL{d.X(), PmY(d.Y())};
}

// Acquires a presentation space on first use, then refuses when the caller needs a pen and the pen
// is null. Methods that can also fill pass FALSE and test m_penNull themselves, so that a null pen
// still leaves the interior painted.
BOOL OutputDevice::ReadyToDraw(BOOL needsPen) const
{
    if (!m_ps && !AcquirePS())
        return FALSE;
    return !(needsPen && m_penNull);
}

// Opens the bracket for wide lines. GpiStrokePath paints the widened outline with the area
// attributes, not the line attributes, so the pen colour and a solid pattern are put there for the
// duration. The caller must keep the saved bundle and hand it to StrokeEnd, or later fills would
// use the pen colour.
void OutputDevice::StrokeBegin(AREABUNDLE& saved) const
{
    GpiQueryAttrs(m_ps, PRIM_AREA, ABB_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL, &saved);
    AREABUNDLE ab{};
    ab.lColor = static_cast<LONG>(m_penColor);
    ab.usBackMixMode = static_cast<USHORT>(m_bgMix);
    ab.usSymbol = PATSYM_SOLID;
    GpiSetAttrs(m_ps, PRIM_AREA, ABB_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL, 0, &ab);
    GpiBeginPath(m_ps, 1);
}

// Closes path 1, strokes it at the geometric line width, and only then puts the fill attributes
// back, since the stroke itself still needs the pen colour in the area bundle.
void OutputDevice::StrokeEnd(const AREABUNDLE& saved) const
{
    GpiEndPath(m_ps);
    GpiStrokePath(m_ps, 1, 0);
    GpiSetAttrs(m_ps, PRIM_AREA, ABB_COLOR | ABB_BACK_MIX_MODE | ABB_SYMBOL, 0, &saved);
}

void OutputDevice::DrawPixel(const Point& point, const Color& color)
{
    // Recording comes before ReadyToDraw here and in the other drawing methods, so an action can
    // be recorded even when no presentation space can be had.
    if (ImplRecord<GDIPixelAct>(point, color) || !ReadyToDraw(FALSE))
        return;
    // GpiSetPel paints in the current line colour, so the line colour is borrowed for one pel and
    // then set back from m_penColor. The pen's null state plays no part.
    LINEBUNDLE lb{};
    lb.lColor = static_cast<LONG>(ColorToRGB(color));
    GpiSetAttrs(m_ps, PRIM_LINE, LBB_COLOR, 0, &lb);
    const POINTL p = PmPoint(point);
    GpiSetPel(m_ps, &p);
    lb.lColor = static_cast<LONG>(m_penColor);
    GpiSetAttrs(m_ps, PRIM_LINE, LBB_COLOR, 0, &lb);
}

void OutputDevice::DrawPoint(const Point& point)
{
    if (ImplRecord<GDIPointAct>(point) || !ReadyToDraw(TRUE))
        return;
    const POINTL p = PmPoint(point);
    if (m_penWidth <= 1)
    {
        GpiSetPel(m_ps, &p);
        return;
    }
    // A wide pen needs a figure to stroke, so the point becomes a line from the position to itself
    // inside the path.
    AREABUNDLE saved{};
    StrokeBegin(saved);
    GpiMove(m_ps, &p);
    GpiLine(m_ps, &p);
    StrokeEnd(saved);
}

void OutputDevice::DrawLine(const Point& start, const Point& end)
{
    if (ImplRecord<GDILineAct>(start, end) || !ReadyToDraw(TRUE))
        return;
    POINTL a = PmPoint(start), b = PmPoint(end);
    if (m_penWidth <= 1)
    {
        // A vertical line has only its y values limited, and a horizontal one only its x values,
        // so the direction is unchanged. On a bitmap 100 pixels high, a vertical line from -20 to
        // 150 becomes 0 to 99. Slanted lines are left alone because moving one end would change
        // their slope.
        if (m_outDevType == OUTDEV_VIRDEV)
        {
            // Straight lines on a memory bitmap stay on it.
            if (a.x == b.x)
            {
                a.y = Clamp(a.y, 0, m_height - 1);
                b.y = Clamp(b.y, 0, m_height - 1);
            }
            else if (a.y == b.y)
            {
                a.x = Clamp(a.x, 0, m_width - 1);
                b.x = Clamp(b.x, 0, m_width - 1);
            }
        }
        GpiMove(m_ps, &a);
        GpiLine(m_ps, &b);
        // Sets the end pel explicitly. This is limited to overpainting, because touching a pel
        // twice under an inverting mix would turn it back.
        if (m_rasterOp == ROP_OVERPAINT)
            GpiSetPel(m_ps, &b);
        return;
    }
    AREABUNDLE saved{};
    StrokeBegin(saved);
    GpiMove(m_ps, &a);
    GpiLine(m_ps, &b);
    StrokeEnd(saved);
}

void OutputDevice::DrawRect(const Rectangle& rect, ULONG horzRound, ULONG vertRound)
{
    if (rect.IsEmpty() || ImplRecord<GDIRectAct>(rect, horzRound, vertRound) || !ReadyToDraw(FALSE))
        return;
    LONG rx = static_cast<LONG>(horzRound), ry = static_cast<LONG>(vertRound);
    if ((rx || ry) && m_mapping)
    {
        // The corner rounding is a distance, so it goes through the Size conversion, which ignores
        // any origin. The result may be negative under a mirrored mapping, hence the absolute
        // values that follow.
        const Size s = LogicToPixel(Size(rx, ry));
        rx = s.Width();
        ry = s.Height();
    }
    rx = std::abs(rx);
    ry = std::abs(ry);
    Rectangle r = m_mapping ? LogicToPixel(rect) : rect;
    if (m_mapping && m_outDevType != OUTDEV_PRINTER)
    {
        // Far-out corners come in to just beyond the visible area.
        const Size limit = m_outDevType == OUTDEV_WINDOW ? ScreenSize() : Size(m_width, m_height);
        // The margin grows with the pen so that an edge pulled inwards still lies outside the
        // visible area. With a pen width of 1 and a limit of 1024, m is 11 and a right edge at
        // 50000 becomes 1035.
        const LONG m = m_penWidth + 10;
        r.Left() = Clamp(r.Left(), -m, limit.Width() + m);
        r.Right() = Clamp(r.Right(), -m, limit.Width() + m);
        r.Top() = Clamp(r.Top(), -m, limit.Height() + m);
        r.Bottom() = Clamp(r.Bottom(), -m, limit.Height() + m);
    }
    const POINTL tl{r.Left(), PmY(r.Top())}, br{r.Right(), PmY(r.Bottom())};
    // The interior goes first so that the outline painted afterwards lies on top of it.
    if (m_fillBrush.GetStyle() != BRUSH_NULL)
    {
        GpiMove(m_ps, &tl);
        GpiBox(m_ps, DRO_FILL, &br, rx, ry);
    }
    if (m_penNull)
        return;
    if (m_penWidth <= 1)
    {
        GpiMove(m_ps, &tl);
        GpiBox(m_ps, DRO_OUTLINE, &br, rx, ry);
        return;
    }
    AREABUNDLE saved{};
    StrokeBegin(saved);
    GpiMove(m_ps, &tl);
    GpiBox(m_ps, DRO_OUTLINE, &br, rx, ry);
    StrokeEnd(saved);
}

// An ellipse is drawn as a box whose corner rounding spans the full width and height, so that the
// four rounded corners meet and no straight side remains. For a rectangle from 0 to 9 the rounding
// axis is 10.
void OutputDevice::DrawEllipse(const Rectangle& rect)
{
    if (rect.IsEmpty() || ImplRecord<GDIEllipseAct>(rect) || !ReadyToDraw(FALSE))
        return;
    const Rectangle r = m_mapping ? LogicToPixel(rect) : rect;
    const LONG rx = std::abs(FullExtent(r.Left(), r.Right())), ry = std::abs(FullExtent(r.Top(), r.Bottom()));
    const POINTL tl{r.Left(), PmY(r.Top())}, br{r.Right(), PmY(r.Bottom())};
    if (m_fillBrush.GetStyle() != BRUSH_NULL)
    {
        GpiMove(m_ps, &tl);
        GpiBox(m_ps, DRO_FILL, &br, rx, ry);
    }
    if (m_penNull)
        return;
    if (m_penWidth <= 1)
    {
        GpiMove(m_ps, &tl);
        GpiBox(m_ps, DRO_OUTLINE, &br, rx, ry);
        return;
    }
    AREABUNDLE saved{};
    StrokeBegin(saved);
    GpiMove(m_ps, &tl);
    GpiBox(m_ps, DRO_OUTLINE, &br, rx, ry);
    StrokeEnd(saved);
}

namespace
{
// Result of ArcOf, shared by DrawArc and DrawPie. The centre stays in downward-growing library
// pixels and is turned into a Presentation Manager position by the callers; p and q go into
// ARCPARAMS.
struct ArcGeometry
{
    LONG cx, cy; // library pixels
    LONG rx, ry;
    LONG start, sweep; // whole degrees
    LONG p, q;
};

// Centre, radii and the whole-degree angles of the start and end points; FALSE for a zero radius.
BOOL ArcOf(const Rectangle& r, const Point& s, const Point& e, double zero, ArcGeometry& g)
{
    const bool empty = r.IsEmpty();
    // For sides 0 to 10 the centre is 5, the full extent 11 and the radius 5. An empty rectangle
    // falls back to its corner instead of computing with the empty marker.
    g.cx = empty ? r.Left() : r.Left() + (r.Right() - r.Left()) / 2;
    g.cy = empty ? r.Top() : r.Top() + (r.Bottom() - r.Top()) / 2;
    const LONG w = FullExtent(r.Left(), r.Right()), h = FullExtent(r.Top(), r.Bottom());
    g.rx = std::abs(w) / 2;
    g.ry = std::abs(h) / 2;
    g.p = std::abs(w) / 2;
    g.q = std::abs(h) / 2;
    // This test must come before the angle computation, which divides by both radii.
    if (g.rx == 0 || g.ry == 0)
        return FALSE;
    // Dividing each offset by its radius turns the ellipse into a unit circle, so the angle fits
    // the one GpiPartialArc expects under the same arc parameters. Taking cy minus y makes angles
    // run counterclockwise from the right.
    auto angle = [&](const Point& pt)
    {
        const double dy = static_cast<double>(g.cy - pt.Y()) / g.ry;
        double dx = static_cast<double>(pt.X() - g.cx) / g.rx;
        if (dx == 0)
            dx = zero;
        double a = std::atan(dy / dx);
        // atan only covers -90 to 90 degrees. The left half gets 180 added and the lower right
        // quarter 360, which brings the result into the range from 0 to 360.
        if (dx < 0)
            a += PI;
        else if (dy < 0)
            a += 2 * PI;
        return a;
    };
    const double a0 = angle(s), a1 = angle(e);
    g.start = static_cast<LONG>(std::trunc(a0 * 360 / (2 * PI) + 0.5));
    // The added PI amounts to half a degree after the division, on top of the rounding half. With
    // both points at angle 0, start is 0 and end is 1, so the sweep is 1 rather than 0.
    const LONG end = static_cast<LONG>(std::trunc((a1 * 360 + PI) / (2 * PI) + 0.5));
    g.sweep = end - g.start;
    // Keeps the sweep counterclockwise when the end angle is smaller than the start. Start 90 and
    // end 1 give -89, which becomes 271.
    if (g.sweep < 0)
        g.sweep += 360;
    return TRUE;
}
} // namespace

void OutputDevice::DrawArc(const Rectangle& rect, const Point& start, const Point& end)
{
    if (rect.IsEmpty() || ImplRecord<GDIArcAct>(rect, start, end) || !ReadyToDraw(TRUE))
        return;
    const Rectangle r = m_mapping ? LogicToPixel(rect) : rect;
    const Point s = m_mapping ? LogicToPixel(start) : start, e = m_mapping ? LogicToPixel(end) : end;
    ArcGeometry g;
    if (!ArcOf(r, s, e, 0.00000001, g))
        return;
    ARCPARAMS ap{g.p, g.q, 0, 0};
    GpiSetArcParams(m_ps, &ap);
    // GpiPartialArc joins the current position to the start of the arc with a straight line.
    // Moving to the computed start point first keeps that line from showing. For a start of 0
    // degrees, centre x 50 and radius 20, the point is at x 70.
    const double rad = g.start * PI / 180.0;
    const POINTL first{g.cx + static_cast<LONG>(std::trunc(std::cos(rad) * g.rx + 0.5)),
                       PmY(g.cy - static_cast<LONG>(std::trunc(std::sin(rad) * g.ry + 0.5)))};
    const POINTL centre{g.cx, PmY(g.cy)};
    AREABUNDLE saved{};
    const bool wide = m_penWidth > 1;
    if (wide)
        StrokeBegin(saved);
    GpiMove(m_ps, &first);
    // The arc parameters already hold the radii, so the multiplier is 1. Angles are 16.16
    // fixed-point degrees, and the shift by 16 converts the whole degrees.
    GpiPartialArc(m_ps, &centre, MAKEFIXED(1, 0), g.start << 16, g.sweep << 16);
    if (wide)
        StrokeEnd(saved);
}

void OutputDevice::DrawPie(const Rectangle& rect, const Point& start, const Point& end)
{
    if (rect.IsEmpty() || ImplRecord<GDIPieAct>(rect, start, end) || !ReadyToDraw(FALSE))
        return;
    const Rectangle r = m_mapping ? LogicToPixel(rect) : rect;
    const Point s = m_mapping ? LogicToPixel(start) : start, e = m_mapping ? LogicToPixel(end) : end;
    ArcGeometry g;
    if (!ArcOf(r, s, e, 1e-6, g))
        return;
    ARCPARAMS ap{g.p, g.q, 0, 0};
    GpiSetArcParams(m_ps, &ap);
    const POINTL centre{g.cx, PmY(g.cy)};
    // Here the joining line of GpiPartialArc is wanted: starting at the centre, it draws the first
    // spoke, and the closing GpiLine draws the second. The same figure serves the fill, the thin
    // outline and the wide stroke.
    auto figure = [&]
    {
        GpiMove(m_ps, &centre);
        GpiPartialArc(m_ps, &centre, MAKEFIXED(1, 0), g.start << 16, g.sweep << 16);
        GpiLine(m_ps, &centre);
    };
    if (m_fillBrush.GetStyle() != BRUSH_NULL)
    {
        // The filled path leaves no outline, so the figure is issued again below for the pen.
        GpiBeginPath(m_ps, 1);
        figure();
        GpiEndPath(m_ps);
        GpiFillPath(m_ps, 1, 0);
    }
    if (m_penNull)
        return;
    if (m_penWidth <= 1)
    {
        figure();
        return;
    }
    AREABUNDLE saved{};
    StrokeBegin(saved);
    figure();
    StrokeEnd(saved);
}

void OutputDevice::InvertRect(const Rectangle& rect)
{
    if (rect.IsEmpty() || ImplRecord<GDIInvertRectAct>(rect) || !ReadyToDraw(FALSE))
        return;
    Rectangle r = m_mapping ? LogicToPixel(rect) : rect;
    // A mirrored mapping can swap the corners, and the conversion below relies on left being at
    // most right and top at most bottom.
    r.Justify();
    // The right and top edges of a RECTL are exclusive. At a device height of 100, the rectangle
    // (10,20) to (19,29) becomes x 10 to 20 and y 70 to 80, covering 10 by 10 pels.
    const RECTL pm{r.Left(), m_height - r.Bottom() - 1, r.Right() + 1, m_height - r.Top()};
    WinInvertRect(m_ps, &pm);
}

// Same inversion on the device as InvertRect, but recorded as its own kind of action, so a
// recording can tell the two apart.
void OutputDevice::HighlightRect(const Rectangle& rect)
{
    if (rect.IsEmpty() || ImplRecord<GDIHighlightRectAct>(rect) || !ReadyToDraw(FALSE))
        return;
    Rectangle r = m_mapping ? LogicToPixel(rect) : rect;
    r.Justify();
    const RECTL pm{r.Left(), m_height - r.Bottom() - 1, r.Right() + 1, m_height - r.Top()};
    WinInvertRect(m_ps, &pm);
}

namespace
{
// Converts with the overflow check on window devices; TRUE when a coordinate went past it.
template <class T, class F> BOOL ConvertChecked(DeviceKind kind, F convert, T& out)
{
    auto& globals = gfx::GetMapGlobals();
    // The limit is a global that the conversion reads and replaces with -1 as its overflow signal.
    // It must be read before it is reset, and the reset to 0 keeps the check from reaching later
    // conversions. Other device kinds never switch it on.
    if (kind == OUTDEV_WINDOW)
        globals.polygonLimit = 0x7FFF;
    out = convert();
    const BOOL overflow = globals.polygonLimit == -1;
    globals.polygonLimit = 0;
    return overflow;
}

void AppendPm(std::vector<POINTL>& pts, const Polygon& poly, LONG height)
{
    // The point order is kept and the figure is not closed; callers that need a closed outline
    // append the first point themselves.
    for (USHORT i = 0; i < poly.GetSize(); ++i)
        pts.push_back({poly.GetPoint(i).X(), height - poly.GetPoint(i).Y() - 1});
}

Rectangle OverflowRect(LONG penWidth)
{
    const Size s = ScreenSize();
    // With a pen width of 1 on a 1024 by 768 screen, the rectangle runs from (-11,-11) to
    // (1035,779), so edges made by clipping stay off screen.
    const LONG m = penWidth + 10;
    return Rectangle(-m, -m, s.Width() + m, s.Height() + m);
}
} // namespace

void OutputDevice::DrawPolyLine(const Polygon& polygon)
{
    if (ImplRecord<GDIPolyLineAct>(polygon) || polygon.GetSize() < 2 || !ReadyToDraw(TRUE))
        return;
    Polygon poly = polygon;
    if (m_mapping && ConvertChecked(
                         m_outDevType, [&] { return LogicToPixel(polygon); }, poly))
    {
        // Clipping is the costly path and runs only after an overflow. It can remove points, so
        // the count is tested again before pts[0] is used.
        poly.Clip(OverflowRect(m_penWidth), FALSE);
        if (poly.GetSize() < 2)
            return;
    }
    std::vector<POINTL> pts;
    AppendPm(pts, poly, m_height);
    AREABUNDLE saved{};
    const bool wide = m_penWidth > 1;
    if (wide)
        StrokeBegin(saved);
    GpiMove(m_ps, &pts[0]);
    GpiPolyLine(m_ps, static_cast<LONG>(pts.size()), pts.data());
    if (wide)
        StrokeEnd(saved);
}

void OutputDevice::DrawPolygon(const Polygon& polygon)
{
    if (ImplRecord<GDIPolygonAct>(polygon) || polygon.GetSize() < 2 || !ReadyToDraw(FALSE))
        return;
    Polygon poly = polygon;
    if (m_mapping && ConvertChecked(
                         m_outDevType, [&] { return LogicToPixel(polygon); }, poly))
    {
        poly.Clip(OverflowRect(m_penWidth), TRUE);
        if (poly.GetSize() < 2)
            return;
    }
    std::vector<POINTL> pts;
    AppendPm(pts, poly, m_height);
    // Repeats the first point so that the polyline and path variants end where they began.
    pts.push_back(pts[0]);
    const bool thinPen = !m_penNull && m_penWidth < 2;
    if (m_fillBrush.GetStyle() != BRUSH_NULL)
    {
        // With a metafile presentation space the interior is written as a filled path. GpiFillPath
        // draws no boundary, so a thin pen's outline has to follow as a separate polyline.
        if (m_metaFilePS)
        {
            GpiBeginPath(m_ps, 1);
            GpiMove(m_ps, &pts[0]);
            GpiPolyLine(m_ps, static_cast<LONG>(pts.size()), pts.data());
            GpiEndPath(m_ps);
            GpiFillPath(m_ps, 1, 0);
            if (thinPen)
            {
                GpiMove(m_ps, &pts[0]);
                GpiPolyLine(m_ps, static_cast<LONG>(pts.size()), pts.data());
            }
        }
        else
        {
            // GpiPolygons begins its first figure at the current position, so the move must
            // precede it. A thin pen's boundary is drawn in the same call.
            GpiMove(m_ps, &pts[0]);
            POLYGON pg{static_cast<ULONG>(pts.size()), pts.data()};
            GpiPolygons(m_ps, 1, &pg, thinPen ? POLYGON_BOUNDARY : 0, POLYGON_EXCL);
        }
    }
    else if (thinPen)
    {
        GpiMove(m_ps, &pts[0]);
        GpiPolyLine(m_ps, static_cast<LONG>(pts.size()), pts.data());
    }
    if (!m_penNull && m_penWidth >= 1)
    {
        AREABUNDLE saved{};
        StrokeBegin(saved);
        GpiMove(m_ps, &pts[0]);
        GpiPolyLine(m_ps, static_cast<LONG>(pts.size()), pts.data());
        StrokeEnd(saved);
    }
}

void OutputDevice::DrawPolyPolygon(const PolyPolygon& polyPolygon)
{
    if (ImplRecord<GDIPolyPolygonAct>(polyPolygon) || polyPolygon.Count() == 0 || !ReadyToDraw(FALSE))
        return;
    PolyPolygon pp = polyPolygon;
    if (m_mapping && ConvertChecked(
                         m_outDevType, [&] { return LogicToPixel(polyPolygon); }, pp))
        pp.Clip(OverflowRect(m_penWidth));
    std::vector<std::vector<POINTL>> figures;
    for (USHORT i = 0; i < pp.Count(); ++i)
    {
        // Clipping or the caller may leave a figure without points, and closing it through pts[0]
        // needs at least one.
        if (pp[i].GetSize() == 0)
            continue;
        std::vector<POINTL> pts;
        AppendPm(pts, pp[i], m_height);
        pts.push_back(pts[0]);
        figures.push_back(std::move(pts));
    }
    if (figures.empty())
        return;
    const bool thinPen = !m_penNull && m_penWidth < 2;
    // Emits each closed figure as its own subpath or outline, depending on whether a path is open
    // at the time.
    auto lines = [&]
    {
        for (auto& f : figures)
        {
            GpiMove(m_ps, &f[0]);
            GpiPolyLine(m_ps, static_cast<LONG>(f.size()), f.data());
        }
    };
    if (m_fillBrush.GetStyle() != BRUSH_NULL)
    {
        if (m_metaFilePS)
        {
            // All figures share one path, so overlapping ones are filled together and an inner
            // figure can form a hole; filling them one by one would cover it.
            GpiBeginPath(m_ps, 1);
            lines();
            GpiEndPath(m_ps);
            GpiFillPath(m_ps, 1, 0);
        }
        else
        {
            std::vector<POLYGON> pgs;
            // The POLYGON entries only point into the vectors in figures, which must stay alive
            // and unchanged until GpiPolygons returns.
            for (auto& f : figures)
                pgs.push_back({static_cast<ULONG>(f.size()), f.data()});
            GpiMove(m_ps, &figures[0][0]);
            GpiPolygons(m_ps, static_cast<ULONG>(pgs.size()), pgs.data(), thinPen ? POLYGON_BOUNDARY : 0,
                        POLYGON_EXCL);
        }
    }
    else if (thinPen)
        lines();
    if (!m_penNull && m_penWidth >= 1)
    {
        AREABUNDLE saved{};
        StrokeBegin(saved);
        lines();
        StrokeEnd(saved);
    }
}

void OutputDevice::DrawOutDev(const Point& destPoint, const Size& destSize, const Point& srcPoint,
                              const Size& srcSize, const OutputDevice& source)
{
    // The recording keeps the source's pixels as a scaled-bitmap action.
    if ((m_metaFile && ImplRecordAction(new (std::nothrow) GDIBitmapScaleAct(
                           destPoint, destSize, source.GetBitmap(srcPoint, srcSize)))) ||
        !ReadyToDraw(FALSE))
        return;
    // Acquiring the source's presentation space may go through the same cache that serves this
    // device. Marking this device as protected is meant to keep its own from being taken
    // meanwhile; m_ps is still tested again afterwards.
    PSCache* cache = GetPSCache();
    if (cache)
        cache->SetProtected(this);
    const BOOL sourceReady = source.AcquirePS();
    // Clears the protection only if it is still this device's, so that a mark set by another
    // device in between survives.
    if (cache && cache->GetProtected() == this)
        cache->SetProtected(nullptr);
    if (!sourceReady || !m_ps)
        return;
    const Point d = m_mapping ? LogicToPixel(destPoint) : destPoint;
    const Size ds = m_mapping ? LogicToPixel(destSize) : destSize;
    const Point s = source.m_mapping ? source.LogicToPixel(srcPoint) : srcPoint;
    const Size ss = source.m_mapping ? source.LogicToPixel(srcSize) : srcSize;
    // Both rectangles are given as lower left and upper right corners with exclusive upper edges.
    // At a height of 200, position (10,20) and size 50 by 30 become (10,150) and (60,180).
    POINTL pts[4] = {{d.X(), m_height - d.Y() - ds.Height()},
                     {d.X() + ds.Width(), m_height - d.Y()},
                     {s.X(), source.m_height - s.Y() - ss.Height()},
                     {s.X() + ss.Width(), source.m_height - s.Y()}};
    // Three points make GpiBitBlt copy pel for pel; the fourth is passed only when the sizes
    // differ and scaling is needed.
    const LONG n = (ds.Width() == ss.Width() && ds.Height() == ss.Height()) ? 3 : 4;
    GpiBitBlt(m_ps, source.m_ps, n, pts, m_blitOp, BBO_IGNORE);
}

namespace
{
// A printer's own copy of a bitmap for one draw: from its device-independent data, else in the
// printer's format; 0 when neither can be made (the bitmap itself serves then).
HBITMAP PrinterCopy(const Bitmap& bitmap, HPS ps)
{
    if (const auto* dib = static_cast<const BmpDataOS2*>(bitmap.ImplGetData()->dib))
    {
        Bitmap copy;
        if (BitmapFromBmpData(dib->colorTable, dib->pixelBlock, copy, ps))
        {
            // Gives up ownership so that the local Bitmap does not delete the handle when it goes
            // out of scope. The caller deletes it after drawing.
            copy.ImplGetData()->owns = 0;
            return copy.ImplGetData()->handle;
        }
    }
    return Bitmap::GetDeviceBitmap(bitmap.ImplGetData()->handle, GpiQueryDevice(ps));
}
} // namespace

void OutputDevice::DrawBitmap(const Point& point, const Bitmap& bitmap)
{
    if (!bitmap || ImplRecord<GDIBitmapAct>(point, bitmap) || !ReadyToDraw(FALSE))
        return;
    const HBITMAP own = m_outDevType == OUTDEV_PRINTER ? PrinterCopy(bitmap, m_ps) : 0;
    const HBITMAP hbm = own ? own : bitmap.ImplGetData()->handle;
    const Size size = bitmap.GetSizePixel();
    const USHORT bits = bitmap.GetBitCount();
    const LONG cx = size.Width(), cy = size.Height();
    const Point p = m_mapping ? LogicToPixel(point) : point;
    // Returning early leaks nothing, because a private copy exists only for printers and this
    // branch is for windows.
    if (m_outDevType == OUTDEV_WINDOW && bits <= 4 && m_rasterOp == ROP_OVERPAINT)
    {
        const POINTL at{p.X(), m_height - p.Y() - cy};
        WinDrawBitmap(m_ps, hbm, nullptr, &at, CLR_WHITE, CLR_BLACK, DBM_NORMAL);
        return;
    }
    IMAGEBUNDLE saved{};
    // One-bit bitmaps have no colours of their own here and take the image foreground and
    // background. Both are fixed to black and white for the copy and then restored, so the result
    // does not depend on earlier settings.
    if (bits == 1)
    {
        GpiQueryAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, &saved);
        IMAGEBUNDLE ib{};
        ib.lColor = 0x000000;
        ib.lBackColor = 0xFFFFFF;
        GpiSetAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &ib);
    }
    // GpiWCBitBlt takes an inclusive target rectangle but an exclusive source one, hence the -1 on
    // the target only. A 32 by 32 bitmap at (10,20) on a height of 200 goes to x 10 to 41 and y
    // 148 to 179, from source 0 to 32.
    POINTL pts[4] = {
        {p.X(), m_height - p.Y() - cy}, {p.X() + cx - 1, m_height - p.Y() - 1}, {0, 0}, {cx, cy}};
    GpiWCBitBlt(m_ps, hbm, 4, pts, m_blitOp, BBO_IGNORE);
    if (bits == 1)
        GpiSetAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &saved);
    if (own)
        GpiDeleteBitmap(own);
}

void OutputDevice::DrawIcon(const Point& point, const Icon& icon)
{
    if (ImplRecord<GDIIconAct>(point, icon) || !icon.GetHandle() || !ReadyToDraw(FALSE))
        return;
    const Point p = m_mapping ? LogicToPixel(point) : point;
    // WinDrawPointer wants the lower left corner, so the system icon height is taken off to make
    // the given point the top left.
    const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    WinDrawPointer(m_ps, p.X(), m_height - cy - p.Y(), icon.GetHandle(), DP_NORMAL);
}

void OutputDevice::DrawBitmap(const Point& point, const Size& size, const Bitmap& bitmap)
{
    // Recording happens in the two public overloads and not in DrawBitmapPart, so each call
    // records one action of the matching kind.
    if (!bitmap || ImplRecord<GDIBitmapScaleAct>(point, size, bitmap))
        return;
    DrawBitmapPart(point, size, Point(0, 0), bitmap.GetSizePixel(), bitmap);
}

void OutputDevice::DrawBitmap(const Point& destPoint, const Size& destSize, const Point& srcPoint,
                              const Size& srcSize, const Bitmap& bitmap)
{
    if (!bitmap || ImplRecord<GDIBitmapScalePartAct>(destPoint, destSize, srcPoint, srcSize, bitmap))
        return;
    DrawBitmapPart(destPoint, destSize, srcPoint, srcSize, bitmap);
}

// Shared worker for both scaled overloads; callers must have ruled out an empty bitmap, since its
// data is used unchecked. A negative destination size means a mirrored image.
void OutputDevice::DrawBitmapPart(const Point& destPoint, const Size& destSize, const Point& srcPoint,
                                  const Size& srcSize, const Bitmap& bitmap)
{
    if (!ReadyToDraw(FALSE))
        return;
    const HBITMAP own = m_outDevType == OUTDEV_PRINTER ? PrinterCopy(bitmap, m_ps) : 0;
    const HBITMAP hbm = own ? own : bitmap.ImplGetData()->handle;
    const Size full = bitmap.GetSizePixel();
    const USHORT bits = bitmap.GetBitCount();
    const LONG cy = full.Height();
    const Point p = m_mapping ? LogicToPixel(destPoint) : destPoint;
    const Size s = m_mapping ? LogicToPixel(destSize) : destSize;
    const LONG w = s.Width(), h = s.Height();
    LONG x1 = p.X(), x2 = p.X() + w - 1, y1 = m_height - p.Y() - h, y2 = m_height - p.Y() - 1;
    const bool mirrorX = w < 0, mirrorY = h < 0;
    if (mirrorX || mirrorY)
    {
        // Mirroring is done by a model transform that negates the axis. Six elements are passed,
        // and the rest of the matrix takes its identity values.
        MATRIXLF m{mirrorX ? MAKEFIXED(-1, 0) : MAKEFIXED(1, 0),
                   0,
                   0,
                   0,
                   mirrorY ? MAKEFIXED(-1, 0) : MAKEFIXED(1, 0),
                   0,
                   0,
                   0,
                   1};
        GpiSetModelTransformMatrix(m_ps, 6, &m, TRANSFORM_REPLACE);
        if (mirrorX)
        {
            // The corners are negated to cancel the transform, and the extra -2 restores the
            // inclusive width. With x 100 and w -50, x1 and x2 start as 100 and 49 and become -100
            // and -51, which is 50 pels in ascending order. The y values follow the same rule.
            x1 = -x1;
            x2 = -x2 - 2;
        }
        if (mirrorY)
        {
            y1 = -y1;
            y2 = -y2 - 2;
        }
    }
    IMAGEBUNDLE saved{};
    if (bits == 1)
    {
        GpiQueryAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, &saved);
        IMAGEBUNDLE ib{};
        ib.lColor = 0x000000;
        ib.lBackColor = 0xFFFFFF;
        GpiSetAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &ib);
    }
    // Bitmap rows count from the bottom, so the source part is flipped within the full bitmap
    // height. In a bitmap 64 high, the top 16 rows are 48 to 64.
    POINTL pts[4] = {{x1, y1},
                     {x2, y2},
                     {srcPoint.X(), cy - srcPoint.Y() - srcSize.Height()},
                     {srcPoint.X() + srcSize.Width(), cy - srcPoint.Y()}};
    GpiWCBitBlt(m_ps, hbm, 4, pts, m_blitOp, BBO_IGNORE);
    if (bits == 1)
        GpiSetAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &saved);
    // A count of 0 sets the identity matrix again. Without it, everything drawn later on this
    // presentation space would come out mirrored.
    if (mirrorX || mirrorY)
        GpiSetModelTransformMatrix(m_ps, 0, nullptr, TRANSFORM_REPLACE);
    if (own)
        GpiDeleteBitmap(own);
}

// The value from GpiQueryPel is a colour index in terms of the current colour table, so it is
// translated to RGB before conversion. Without a presentation space the answer is black.
Color OutputDevice::GetPixel(const Point& point) const
{
    if (!m_ps && !AcquirePS())
        return Color(0, 0, 0);
    const POINTL p = PmPoint(point);
    const LONG index = GpiQueryPel(m_ps, &p);
    return RGBToColor(static_cast<ULONG>(GpiQueryRGBColor(m_ps, 0, index)));
}

// Copies a part of the device into a new bitmap through a temporary memory device context.
// Printers, a zero size and failures while setting up yield an empty Bitmap.
Bitmap OutputDevice::GetBitmap(const Point& point, const Size& size) const
{
    Bitmap result;
    if (m_outDevType == OUTDEV_PRINTER || (!m_ps && !AcquirePS()))
        return result;
    const Point p = m_mapping ? LogicToPixel(point) : point;
    Size s = m_mapping ? LogicToPixel(size) : size;
    const LONG w = std::abs(s.Width()), h = std::abs(s.Height());
    if (w == 0 || h == 0)
        return result;
    DEVOPENSTRUC dop{};
    dop.pszDriverName = "DISPLAY";
    const HDC dc = DevOpenDC(0, OD_MEMORY, "*", 2, &dop, 0);
    if (!dc)
        return result;
    SIZEL sz{w, h};
    const HPS ps = GpiCreatePS(0, dc, &sz, GPIA_ASSOC | GPIT_MICRO | PU_PELS);
    if (!ps)
    {
        DevCloseDC(dc);
        return result;
    }
    // The defaults of one plane and 24 bits remain if the query fails. Asking for two items from
    // CAPS_COLOR_PLANES on also delivers the bit count, so the new bitmap matches the memory
    // device's format.
    LONG caps[2] = {1, 24};
    DevQueryCaps(dc, CAPS_COLOR_PLANES, 2, caps);
    BITMAPINFOHEADER2 hdr{};
    hdr.cbFix = sizeof hdr;
    hdr.cx = static_cast<ULONG>(w);
    hdr.cy = static_cast<ULONG>(h);
    hdr.cPlanes = static_cast<USHORT>(caps[0]);
    hdr.cBitCount = static_cast<USHORT>(caps[1]);
    const HBITMAP hbm = GpiCreateBitmap(ps, &hdr, 0, nullptr, nullptr);
    if (hbm && GpiSetBitmap(ps, hbm) != HBM_ERROR)
    {
        POINTL pts[3] = {{0, 0}, {w, h}, {p.X(), m_height - p.Y() - h}};
        GpiBitBlt(ps, m_ps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
        // The bitmap must be deselected before its handle is handed over, as it would otherwise
        // still be tied to a presentation space about to be destroyed. With owns set to 1, the
        // result is responsible for the handle.
        GpiSetBitmap(ps, 0);
        auto* data = new BitmapData;
        data->handle = static_cast<ULONG>(hbm);
        data->owns = 1;
        result.ImplSetData(data);
    }
    else if (hbm)
        GpiDeleteBitmap(hbm);
    // Teardown runs in reverse order of creation: detach the device context, destroy the
    // presentation space, then close the context.
    GpiAssociate(ps, 0);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
    return result;
}

// Asks the device for the nearest colour it can show without dithering. With no presentation space
// the colour comes back unchanged.
Color OutputDevice::GetSolidColor(const Color& color) const
{
    if (!m_ps && !AcquirePS())
        return color;
    return RGBToColor(
        static_cast<ULONG>(GpiQueryNearestColor(m_ps, 0, static_cast<LONG>(ColorToRGB(color)))));
}

// The count comes from the device behind the presentation space; 0 means none could be acquired.
ULONG OutputDevice::GetColorCount() const
{
    if (!m_ps && !AcquirePS())
        return 0;
    LONG colors = 0;
    DevQueryCaps(GpiQueryDevice(m_ps), CAPS_COLORS, 1, &colors);
    return static_cast<ULONG>(colors);
}

Palette OutputDevice::GetDitherPalette()
{
    // A palette only for a screen of exactly 256 colours; this screen has 24-bit colour.
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    LONG colors = 0;
    if (ps)
    {
        DevQueryCaps(GpiQueryDevice(ps), CAPS_COLORS, 1, &colors);
        WinReleasePS(ps);
    }
    return Palette();
}
