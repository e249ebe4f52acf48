// OS/2 metafiles through the graphics interface: own actions recorded into a new OS/2 metafile,
// its bounds and page units, playback scaled into a rectangle, handles, the Sysdepen wrappers
// and the raw bytes in streams.
#include "gui/base/SysMetaFile.h"

#include "gui/base/GDIAction.h"
#include "gui/base/LuData.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMeta.h"
#include "tools/stream/LuStream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Options for GpiPlayMetaFile, indexed by the PMF_ constants. The two tables differ only in their
// fifth and sixth entries. QuerySysMetaFileBounds starts from this one and changes PMF_RESET and
// PMF_SUPPRESS between its two passes.
constexpr LONG BOUNDS_OPTIONS[PMF_COUNT] = {0, 1, 0, 3, 2, 2, 3, 2, 3};
constexpr LONG PLAY_OPTIONS[PMF_COUNT] = {0, 1, 0, 3, 1, 1, 3, 2, 3};
// The PS is tied to its device context on creation and works in pixels, which is why drawing is
// converted to pixels before it reaches such a PS.
constexpr ULONG PS_OPTIONS = GPIA_ASSOC | PU_PELS;

HAB AnchorBlock()
{
    const LUDATA* d = GetLUData();
    // 0 while there is no LU data yet.
    return d ? d->hab : 0;
}

// Opens a device context that records instead of drawing, with the display driver as its reference
// device. Closing it with DevCloseDC yields the metafile handle, so each caller must close it and
// then owns that handle.
HDC OpenMetaFileDC()
{
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = nullptr;
    dop.pszDriverName = "DISPLAY";
    // The 2 tells how many leading fields of dop are valid: the address and the driver name.
    return DevOpenDC(AnchorBlock(), OD_METAFILE, "*", 2, &dop, 0);
}

// Translates the page unit bits of a PS into a map unit. Arbitrary units are treated as tenths of
// a millimetre, and anything not listed, pixels included, becomes MAP_PIXEL.
ULONG MapUnitOf(ULONG flags)
{
    switch (flags & PS_UNITS)
    {
    case PU_LOMETRIC:
        return MAP_10TH_MM;
    case PU_HIMETRIC:
        return MAP_100TH_MM;
    case PU_LOENGLISH:
        return MAP_100TH_INCH;
    case PU_HIENGLISH:
        return MAP_1000TH_INCH;
    case PU_TWIPS:
        return MAP_TWIP;
    case PU_ARBITRARY:
        return MAP_10TH_MM;
    default:
        return MAP_PIXEL;
    }
}

// The 16.16 factor to: integer part and fraction.
FIXED Factor(LONG to, LONG from)
{
    // 64 bits keep the shifted remainder from overflowing. For 300 to 200 the whole part is 1 and
    // the fraction (100 << 16) / 200 = 32768, together 98304, or 1.5 in 16.16. `from` must not be
    // 0; PlaySysMetaFile rejects empty bounds before it calls this.
    const std::int64_t whole = to / from;
    const std::int64_t fraction = ((static_cast<std::int64_t>(to % from)) << 16) / from;
    return static_cast<FIXED>((whole << 16) + fraction);
}

Point NonNegative(Point p)
{
    return Point(std::max<LONG>(0, p.X()), std::max<LONG>(0, p.Y()));
}

LONG Length(const VirtualDevice& c, LONG value)
{
    // Converted as a Size because the value is an extent, not a position. The result can be
    // negative, so callers that need an unsigned width take its absolute value.
    return c.LogicToPixel(Size(value, 0)).Width();
}

// Replays one action on `target` with its coordinates turned into pixels by `c`. The converter is
// never drawn on; it only carries the current map mode, which map mode actions change for the
// actions after them. The casts rely on GetType() matching the class of the action.
void ExportAction(MetaAction* action, VirtualDevice& target, VirtualDevice& c)
{
    switch (action->GetType())
    {
    case GDI_PIXEL_ACTION:
    {
        auto& a = *static_cast<GDIPixelAct*>(action);
        target.DrawPixel(c.LogicToPixel(a.GetPoint()), a.GetColor());
        break;
    }
    case GDI_POINT_ACTION:
        target.DrawPoint(c.LogicToPixel(static_cast<GDIPointAct*>(action)->GetPoint()));
        break;
    case GDI_LINE_ACTION:
    {
        auto& a = *static_cast<GDILineAct*>(action);
        target.DrawLine(c.LogicToPixel(a.GetStart()), c.LogicToPixel(a.GetEnd()));
        break;
    }
    case GDI_RECT_ACTION:
    {
        auto& a = *static_cast<GDIRectAct*>(action);
        // The corner radii are extents, so they are converted as a Size, apart from the rectangle.
        const Size r =
            c.LogicToPixel(Size(static_cast<LONG>(a.GetRoundX()), static_cast<LONG>(a.GetRoundY())));
        target.DrawRect(c.LogicToPixel(a.GetRect()), static_cast<ULONG>(r.Width()),
                        static_cast<ULONG>(r.Height()));
        break;
    }
    case GDI_ELLIPSE_ACTION:
        target.DrawEllipse(c.LogicToPixel(static_cast<GDIEllipseAct*>(action)->GetRect()));
        break;
    case GDI_INVERTRECT_ACTION:
        target.InvertRect(c.LogicToPixel(static_cast<GDIInvertRectAct*>(action)->GetRect()));
        break;
    case GDI_HIGHLIGHTRECT_ACTION:
        target.HighlightRect(c.LogicToPixel(static_cast<GDIHighlightRectAct*>(action)->GetRect()));
        break;
    case GDI_ARC_ACTION:
    {
        auto& a = *static_cast<GDIArcAct*>(action);
        target.DrawArc(c.LogicToPixel(a.GetRect()), c.LogicToPixel(a.GetStart()), c.LogicToPixel(a.GetEnd()));
        break;
    }
    case GDI_PIE_ACTION:
    {
        auto& a = *static_cast<GDIPieAct*>(action);
        target.DrawPie(c.LogicToPixel(a.GetRect()), c.LogicToPixel(a.GetStart()), c.LogicToPixel(a.GetEnd()));
        break;
    }
    case GDI_POLYLINE_ACTION:
        target.DrawPolyLine(c.LogicToPixel(static_cast<GDIPolyLineAct*>(action)->GetPolygon()));
        break;
    case GDI_POLYGON_ACTION:
        target.DrawPolygon(c.LogicToPixel(static_cast<GDIPolygonAct*>(action)->GetPolygon()));
        break;
    case GDI_POLYPOLYGON_ACTION:
        target.DrawPolyPolygon(c.LogicToPixel(static_cast<GDIPolyPolygonAct*>(action)->GetPolyPolygon()));
        break;
    case GDI_TEXT_ACTION:
    {
        auto& a = *static_cast<GDITextAct*>(action);
        // Text left of or above the origin starts at 0.
        target.DrawText(NonNegative(c.LogicToPixel(a.GetPoint())), a.GetText(), a.GetIndex(), a.GetLength());
        break;
    }
    case GDI_TEXTARRAY_ACTION:
    {
        auto& a = *static_cast<GDITextArrayAct*>(action);
        const USHORT n = a.GetDistanceCount();
        std::vector<LONG> distances(n);
        for (USHORT i = 0; i < n; ++i)
            distances[i] = Length(c, a.GetDistances()[i]);
        // With no distances a null pointer is passed instead of the data of an empty vector.
        target.DrawTextArray(c.LogicToPixel(a.GetPoint()), a.GetText(), n ? distances.data() : nullptr,
                             a.GetIndex(), a.GetLength());
        break;
    }
    case GDI_STRETCHTEXT_ACTION:
    {
        auto& a = *static_cast<GDIStretchTextAct*>(action);
        const LONG width = Length(c, static_cast<LONG>(a.GetWidth()));
        target.DrawStretchText(c.LogicToPixel(a.GetPoint()), static_cast<ULONG>(std::abs(width)), a.GetText(),
                               a.GetIndex(), a.GetLength());
        break;
    }
    case GDI_ICON_ACTION:
    {
        auto& a = *static_cast<GDIIconAct*>(action);
        target.DrawIcon(c.LogicToPixel(a.GetPoint()), a.GetIcon());
        break;
    }
    case GDI_BITMAP_ACTION:
    {
        auto& a = *static_cast<GDIBitmapAct*>(action);
        target.DrawBitmap(c.LogicToPixel(a.GetPoint()), a.GetBitmap());
        break;
    }
    case GDI_BITMAPSCALE_ACTION:
    {
        auto& a = *static_cast<GDIBitmapScaleAct*>(action);
        target.DrawBitmap(c.LogicToPixel(a.GetPoint()), c.LogicToPixel(a.GetSize()), a.GetBitmap());
        break;
    }
    case GDI_BITMAPSCALEPART_ACTION:
    {
        auto& a = *static_cast<GDIBitmapScalePartAct*>(action);
        target.DrawBitmap(c.LogicToPixel(a.GetDestPoint()), c.LogicToPixel(a.GetDestSize()), a.GetSrcPoint(),
                          a.GetSrcSize(), a.GetBitmap());
        break;
    }
    case GDI_PEN_ACTION:
    {
        Pen pen = static_cast<GDIPenAct*>(action)->GetPen();
        // Works on a copy of the pen, so the action in the metafile keeps its logical width.
        pen.SetWidth(static_cast<ULONG>(std::abs(Length(c, static_cast<LONG>(pen.GetWidth())))));
        target.SetPen(pen);
        break;
    }
    case GDI_FONT_ACTION:
    {
        Font font = static_cast<GDIFontAct*>(action)->GetFont();
        font.SetSize(c.LogicToPixel(font.GetSize()));
        target.SetFont(font);
        break;
    }
    case GDI_MAPMODE_ACTION:
    {
        // The coordinates that follow are in this map mode; the target stays in pixels.
        MapMode m = static_cast<GDIMapModeAct*>(action)->GetMapMode();
        m.SetOrigin(Point(0, 0));
        c.SetMapMode(m);
        break;
    }
    case GDI_CLIPREG_ACTION:
    {
        auto& a = *static_cast<GDIClipRegionAct*>(action);
        const Region& r = a.GetRegion();
        // Without a region, or with a null one, clipping on the target is switched off.
        if (!a.HasRegion() || r.GetType() == REGION_NULL)
            target.SetClipRegion();
        else if (r.GetType() == REGION_RECTANGLE)
            target.SetClipRegion(Region(c.LogicToPixel(*r.GetRectangle())));
        else
        {
            Region shape = r.GetType() == REGION_POLYGON ? Region(c.LogicToPixel(*r.GetPolygon()))
                                                         : Region(c.LogicToPixel(*r.GetPolyPolygon()));
            // A polygon region can carry a rectangle that limits it further. It is converted
            // separately and intersected, since the new shape was built from the points alone.
            if (const Rectangle* clip = r.GetClipRect())
                shape.Intersect(c.LogicToPixel(*clip));
            target.SetClipRegion(shape);
        }
        break;
    }
    case GDI_MOVECLIPREG_ACTION:
    {
        auto& a = *static_cast<GDIMoveClipRegionAct*>(action);
        const Size d = c.LogicToPixel(Size(a.GetDx(), a.GetDy()));
        target.MoveClipRegion(d.Width(), d.Height());
        break;
    }
    case GDI_INTERSECTCLIPREG_ACTION:
        target.IntersectClipRegion(
            c.LogicToPixel(static_cast<GDIIntersectClipRegionAct*>(action)->GetRect()));
        break;
    case GDI_GRADIENT_ACTION:
    {
        auto& a = *static_cast<GDIGradientAct*>(action);
        target.DrawGradient(c.LogicToPixel(a.GetRect()), a.GetGradient());
        break;
    }
    case GDI_PUSH_ACTION:
    case GDI_POP_ACTION:
        break;
    default:
        // Actions without a case above run on the target as they are. A new action type that holds
        // coordinates or sizes therefore needs its own case, or they would be taken as pixels.
        action->Execute(&target);
        break;
    }
}
} // namespace

// Points the device at another PS and output size. ConvertGDIToSysMetaFile uses it twice: to send
// the drawing of a virtual device into the metafile, and to give the device its own PS back before
// the metafile PS is destroyed.
void OutputDevice::ImplSetMetaFilePS(HPS ps, const Size& size, BOOL on)
{
    m_ps = ps;
    m_width = size.Width();
    m_height = size.Height();
    m_metaFilePS = on ? 1 : 0;
    // Region and path state kept for the previous PS does not apply to the new one.
    m_regionInPS = m_pathInPS = 0;
    if (!ps)
        return;
    // Switches the PS to RGB colour values before pen, brush and font are selected, since their
    // colours are given to it in that form.
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    SelectPen(TRUE);
    SelectFillBrush(TRUE);
    SelectFont(TRUE);
    SelectClipRegion();
    GpiSetMix(ps, m_fgMix);
}

BOOL DeleteSysMetaFile(const GDIMetaFile*, ULONG handle)
{
    return GpiDeleteMetaFile(handle);
}

ULONG CopySysMetaFile(const GDIMetaFile*, ULONG handle)
{
    // The copy is a metafile of its own and has to be deleted separately.
    return static_cast<ULONG>(GpiCopyMetaFile(handle));
}

// Plays the metafile twice on a desktop PS with display off: the first pass finds its page units,
// the second collects the bounds. Both results go into the metafile's shared data, which
// PlaySysMetaFile and ReadSysMetaFile use. FALSE only means that there is no OS/2 metafile; if no
// PS can be made, the bounds come out empty and the map unit is left alone.
BOOL QuerySysMetaFileBounds(const GDIMetaFile& metaFile)
{
    SysMetaFileData* data = metaFile.ImplGetSysMetaFile();
    if (!data)
        return FALSE;
    const HDC dc = WinOpenWindowDC(HWND_DESKTOP);
    SIZEL zero{0, 0};
    const HPS ps = dc ? GpiCreatePS(AnchorBlock(), dc, &zero, PS_OPTIONS) : 0;
    RECTL boundary{0, 0, 0, 0};
    if (ps)
    {
        LONG options[PMF_COUNT];
        std::copy(BOUNDS_OPTIONS, BOUNDS_OPTIONS + PMF_COUNT, options);
        LONG segments = 0;
        char description[20];
        GpiSetDrawControl(ps, DCTL_DISPLAY, DCTL_OFF);
        GpiPlayMetaFile(ps, data->handle, PMF_COUNT, options, &segments, sizeof description, description);
        // Has to follow the first pass, which may change the page units of the PS.
        data->mapUnit = MapUnitOf(GpiQueryPS(ps, nullptr));
        // The second pass must keep the units found by the first and run the drawing orders, so
        // that they add to the boundary.
        options[PMF_RESET] = options[PMF_SUPPRESS] = 1;
        GpiSetDrawControl(ps, DCTL_BOUNDARY, DCTL_ON);
        // Starts from an empty boundary, so that only the second pass counts.
        GpiResetBoundaryData(ps);
        GpiPlayMetaFile(ps, data->handle, PMF_COUNT, options, &segments, sizeof description, description);
        GpiQueryBoundaryData(ps, &boundary);
        GpiSetDrawControl(ps, DCTL_BOUNDARY, DCTL_OFF);
        GpiSetDrawControl(ps, DCTL_DISPLAY, DCTL_ON);
        // The PS is detached before it is destroyed and before its device context is closed.
        GpiAssociate(ps, 0);
        GpiDestroyPS(ps);
    }
    if (dc)
        DevCloseDC(dc);
    // yBottom goes into the top of the Rectangle because y grows upwards in the PS. Bottom() -
    // Top() is then the positive height that PlaySysMetaFile expects.
    data->bounds = boundary.xLeft < boundary.xRight
                       ? Rectangle(boundary.xLeft, boundary.yBottom, boundary.xRight, boundary.yTop)
                       : Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY);
    return TRUE;
}

BOOL PlaySysMetaFile(const GDIMetaFile& metaFile, OutputDevice* device, const Point& position,
                     const Size& size)
{
    const SysMetaFileData* data = metaFile.ImplGetSysMetaFile();
    if (!data || !device)
        return FALSE;
    const Rectangle& b = data->bounds;
    const LONG w = b.Right() - b.Left(), h = b.Bottom() - b.Top();
    // Bounds of no width or height (or never filled) give no scale: nothing is drawn.
    if (b.Right() == RECT_EMPTY || b.Bottom() == RECT_EMPTY || w <= 0 || h <= 0)
        return FALSE;
    // From here on position and size are in device pixels, like the PS they are used with.
    Point p = device->LogicToPixel(position);
    const Size s = device->LogicToPixel(size);
    HDC windowDc = 0;
    HPS ps = 0;
    LONG saved = 0;
    // A window gets a temporary PS of its own, so nothing has to be restored afterwards. Other
    // devices play into the PS they already have, which is saved first and put back at the end.
    if (device->GetOutDevType() == OUTDEV_WINDOW && device->ImplGetHWND())
    {
        windowDc = WinOpenWindowDC(device->ImplGetHWND());
        SIZEL zero{0, 0};
        ps = windowDc ? GpiCreatePS(AnchorBlock(), windowDc, &zero, PS_OPTIONS) : 0;
        if (!ps)
        {
            if (windowDc)
                DevCloseDC(windowDc);
            return FALSE;
        }
    }
    else
    {
        ps = Sysdepen::GethPS(*device);
        if (!ps)
            return FALSE;
        saved = GpiSavePS(ps);
        if (device->GetOutDevType() != OUTDEV_PRINTER && device->IsClipRegion())
        {
            HRGN old = 0;
            // Setting no region hands back the one in use. It can be destroyed only once it is no
            // longer selected.
            GpiSetClipRegion(ps, 0, &old);
            if (old)
                GpiDestroyRegion(ps, old);
        }
    }
    // Device y counts from the top, PS y from the bottom, and the PS needs the lower edge. With an
    // output height of 400, a rectangle at y 50 with height 100 gives 400 - 100 - 50 = 250.
    p.Y() = device->GetOutputSizePixel().Height() - s.Height() - p.Y();
    const POINTL centre{b.Left() + w / 2, b.Top() + h / 2};
    const FIXED factors[2] = {Factor(s.Width(), w), Factor(s.Height(), h)};
    // The identity matrix: 0x10000 is 1.0 in 16.16, while the last element is a plain integer.
    MATRIXLF m{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 1};
    GpiScale(ps, &m, TRANSFORM_REPLACE, factors, &centre);
    // Scaling leaves the centre of the bounds in place, so the shift carries it to the centre of
    // the target rectangle. For bounds 0 to 200 drawn 300 wide at x 10, the factor is 1.5 and the
    // shift 150 + 10 - 100 = 60; the left edge goes from 0 to -50 and then to 10.
    const POINTL shift{s.Width() / 2 + p.X() - centre.x, s.Height() / 2 + p.Y() - centre.y};
    // TRANSFORM_ADD joins the shift to the scaling already in m; TRANSFORM_REPLACE would lose it.
    GpiTranslate(ps, &m, TRANSFORM_ADD, &shift);
    GpiSetDefaultViewMatrix(ps, 9, &m, TRANSFORM_REPLACE);
    LONG options[PMF_COUNT];
    std::copy(PLAY_OPTIONS, PLAY_OPTIONS + PMF_COUNT, options);
    LONG segments = 0;
    char description[20];
    GpiPlayMetaFile(ps, data->handle, PMF_COUNT, options, &segments, sizeof description, description);
    if (windowDc)
    {
        GpiAssociate(ps, 0);
        GpiDestroyPS(ps);
        DevCloseDC(windowDc);
    }
    else
    {
        const MATRIXLF identity{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 1};
        GpiSetDefaultViewMatrix(ps, 9, &identity, TRANSFORM_REPLACE);
        GpiRestorePS(ps, saved);
        // The clip region taken off the PS goes back.
        device->SelectClipRegion();
    }
    return TRUE;
}

// Records the actions of a metafile into a new OS/2 metafile and returns its handle, which the
// caller owns, or 0. Two virtual devices share the work: `target` draws in pixels into the
// metafile PS, and `converter` turns logical coordinates into those pixels.
ULONG ConvertGDIToSysMetaFile(const GDIMetaFile& metaFile)
{
    const HDC dc = OpenMetaFileDC();
    if (!dc)
        return 0;
    auto target = std::make_unique<VirtualDevice>();
    auto converter = std::make_unique<VirtualDevice>();
    MapMode mapMode = metaFile.GetPrefMapMode();
    // Without its origin the map mode only scales. ExportAction drops the origin of later map
    // modes in the same way.
    mapMode.SetOrigin(Point(0, 0));
    converter->SetMapMode(mapMode);
    const Size size = converter->LogicToPixel(metaFile.GetPrefSize());
    // The preferred size may be negative, but the PS needs a positive page size.
    SIZEL sizel{std::abs(size.Width()), std::abs(size.Height())};
    const HPS ps = GpiCreatePS(AnchorBlock(), dc, &sizel, PS_OPTIONS);
    if (!ps)
    {
        DevCloseDC(dc);
        return 0;
    }
    GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    const HPS oldPs = target->GetPS();
    const Size oldSize = target->GetOutputSizePixel();
    target->ImplSetMetaFilePS(ps, Size(sizel.cx, sizel.cy), TRUE);
    for (ULONG i = 0; i < metaFile.GetActionCount(); ++i)
        ExportAction(metaFile.GetAction(i), *target, *converter);
    // The virtual device must have its own PS back before the metafile PS goes and before its
    // destructor runs.
    target->ImplSetMetaFilePS(oldPs, oldSize, FALSE);
    GpiAssociate(ps, 0);
    GpiDestroyPS(ps);
    // The metafile exists only once its device context is closed, and the PS has to be detached
    // before that.
    const LONG handle = DevCloseDC(dc);
    return handle == DEV_ERROR ? 0 : static_cast<ULONG>(handle);
}

ULONG Sysdepen::GethMetaFile(const GDIMetaFile& metaFile)
{
    return metaFile.ImplGetSysMetaFile() ? metaFile.ImplGetSysMetaFile()->handle : 0;
}

void Sysdepen::SethMetaFile(GDIMetaFile& metaFile, ULONG handle)
{
    metaFile.ImplSetSysMetaFile(handle);
}

BOOL Sysdepen::IsSysMetaFile(const GDIMetaFile& metaFile)
{
    return metaFile.IsSysMetaFile();
}

void Sysdepen::ConvertToSysMetaFile(GDIMetaFile& metaFile)
{
    if (metaFile.IsSysMetaFile())
        return;
    const ULONG handle = ConvertGDIToSysMetaFile(metaFile);
    // If the conversion fails, the metafile keeps its actions unchanged.
    if (handle)
        metaFile.ImplSetSysMetaFile(handle);
}

void Sysdepen::ConvertToLUMetaFile(GDIMetaFile& metaFile)
{
    if (!metaFile.IsSysMetaFile())
        return;
    // Built in a separate object, so that a metafile which cannot be read completely leaves the
    // original as it was.
    GDIMetaFile converted;
    if (!ConvertSysMetaFileToGDI(metaFile.ImplGetSysMetaFile()->handle, converted))
        return;
    // The converted actions do not bring these along, and the assignment below replaces the whole
    // object.
    converted.SetPrefMapMode(metaFile.GetPrefMapMode());
    converted.SetPrefSize(metaFile.GetPrefSize());
    metaFile = converted;
}

// Reads `length` raw bytes, or everything up to the end of the stream for 0, into a new OS/2
// metafile. On failure the stream is back at its starting position and the metafile has not been
// touched.
BOOL ReadSysMetaFile(GDIMetaFile& metaFile, LuStream& stream, ULONG length)
{
    const ULONG start = stream.Tell();
    if (length == 0)
    {
        const ULONG end = stream.Seek(STREAM_SEEK_TO_END);
        stream.Seek(start);
        length = end - start;
    }
    std::vector<BYTE> buffer;
    try
    {
        buffer.resize(length);
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
    const ULONG got = length ? stream.Read(buffer.data(), length) : 0;
    // Opening and closing a metafile device context without drawing gives an empty metafile, which
    // then receives the bytes.
    const HDC dc = OpenMetaFileDC();
    const LONG handle = dc ? DevCloseDC(dc) : DEV_ERROR;
    if (handle == DEV_ERROR || got != length ||
        !GpiSetMetaFileBits(static_cast<HMF>(handle), 0, static_cast<LONG>(length), buffer.data()))
    {
        // The handle has not been passed on yet, so it must be deleted here.
        if (handle != DEV_ERROR)
            GpiDeleteMetaFile(static_cast<HMF>(handle));
        stream.Seek(start);
        return FALSE;
    }
    Sysdepen::SethMetaFile(metaFile, static_cast<ULONG>(handle));
    // Fills in the map unit and bounds read just below, so it has to come after the handle is set.
    QuerySysMetaFileBounds(metaFile);
    const SysMetaFileData* data = metaFile.ImplGetSysMetaFile();
    metaFile.SetPrefMapMode(MapMode(static_cast<MapUnit>(data->mapUnit)));
    const Rectangle& b = data->bounds;
    auto extent = [](LONG from, LONG to)
    {
        const LONG d = to - from;
        // Both edges belong to the extent: 0 to 99 gives 100, and 99 to 0 gives -100.
        return d >= 0 ? d + 1 : d - 1;
    };
    if (b.Right() == RECT_EMPTY || b.Bottom() == RECT_EMPTY)
        metaFile.SetPrefSize(Size(0, 0));
    else
        metaFile.SetPrefSize(Size(extent(b.Left(), b.Right()), extent(b.Top(), b.Bottom())));
    return TRUE;
}

// Writes only the bytes of the metafile, without a length. A reader must know the length from
// elsewhere, or the metafile must be the last thing in the stream.
BOOL WriteSysMetaFile(const GDIMetaFile& metaFile, LuStream& stream)
{
    const SysMetaFileData* data = metaFile.ImplGetSysMetaFile();
    if (!data)
        return FALSE;
    const LONG length = GpiQueryMetaFileLength(data->handle);
    // A negative length is the error result of the query.
    if (length < 0)
        return FALSE;
    std::vector<BYTE> buffer;
    try
    {
        buffer.resize(static_cast<std::size_t>(length));
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
    if (!GpiQueryMetaFileBits(data->handle, 0, length, buffer.data()))
        return FALSE;
    stream.Write(buffer.data(), static_cast<ULONG>(length));
    return TRUE;
}
