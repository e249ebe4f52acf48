// The base of everything the library draws on: windows, printers and virtual devices: the
// coordinate mapping, the drawing attributes, the presentation space it draws through, and the
// drawing operations.
#pragma once

#include "gui/base/Bitmap.h"
#include "gui/base/Brush.h"
#include "gui/base/Font.h"
#include "gui/base/Icon.h"
#include "gui/base/MapMode.h"
#include "gui/base/MapRes.h"
#include "gui/base/Palette.h"
#include "gui/base/Pen.h"
#include "gui/base/Polygon.h"
#include "gui/base/Region.h"
#include "os2/gpi/GpiDefs.h"
#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"

#include <memory>
#include <new>
#include <vector>

using DeviceKind = USHORT;
inline constexpr DeviceKind OUTDEV_DONTKNOW = 0;
inline constexpr DeviceKind OUTDEV_WINDOW = 1;
inline constexpr DeviceKind OUTDEV_PRINTER = 2;
inline constexpr DeviceKind OUTDEV_VIRDEV = 3;

using RasterOp = ULONG;
inline constexpr RasterOp ROP_OVERPAINT = 0;
inline constexpr RasterOp ROP_INVERT = 1;
inline constexpr RasterOp ROP_AND = 2;
inline constexpr RasterOp ROP_OR = 3;
inline constexpr RasterOp ROP_XOR = 4;
inline constexpr RasterOp ROP_NOTXOR = 5;

class Container;
class DeviceFontList;
class FontInfo;
class FontMetric;
struct RealizedFont;
class RealizedFontList;
class GDIMetaFile;
class Gradient;
class MetaAction;

// What a printer device reads of its printer and job when it opens its device context. The
// printing code implements it; the device never owns it.
class PrinterDeviceData
{
public:
    virtual ~PrinterDeviceData() = default;
    virtual String GetQueueName() const = 0;
    virtual String GetDriverName() const = 0;
    virtual BOOL IsPrintingToFile() const = 0;
    virtual String GetPrintFileName() const = 0;
    virtual USHORT GetCopyCount() const = 0;
    virtual BOOL IsPrinting() const = 0;
    // 0: pages go straight to the device.
    virtual ULONG GetPageQueueSize() const = 0;
    // This printer plays the queued pages in the print thread.
    virtual BOOL IsPlayingQueuedPages() const = 0;
    // The driver data inside the job setup's system record (from byte 164), or null.
    virtual const void* GetDriverData() const = 0;
    // The application window's title; FALSE without an application window.
    virtual BOOL GetApplicationTitle(String& title) const = 0;
};

class OutputDevice
{
public:
    OutputDevice();
    virtual ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    virtual Size GetOutputSizePixel() const { return Size(m_width, m_height); }

    // The resource record's data after its header (type 286): a flag word, then by bits 0x01 to
    // 0x10 an embedded pen, background brush, fill brush, font and map mode, each applied through
    // its setter. FALSE, with nothing applied, when the data is short or a record is damaged.
    BOOL ReadResourceData(const BYTE* data, ULONG size);

    void SetPen(const Pen& pen);
    const Pen& GetPen() const { return m_pen; }
    void SetFont(const Font& font);
    const Font& GetFont() const { return m_font; }
    void SetFillInBrush(const Brush& brush);
    const Brush& GetFillInBrush() const { return m_fillBrush; }
    void SetBackgroundBrush(const Brush& brush);
    const Brush& GetBackgroundBrush() const { return m_backgroundBrush; }
    void SetRasterOp(RasterOp rasterOp);
    RasterOp GetRasterOp() const { return m_rasterOp; }

    void SetClipRegion();
    void SetClipRegion(const Region& region);
    void MoveClipRegion(LONG dx, LONG dy);
    void IntersectClipRegion(const Rectangle& rect);
    Region GetClipRegion() const;
    BOOL IsClipRegion() const { return m_clip; }

    void Push();
    void Pop();

    void DrawPixel(const Point& point, const Color& color);
    void DrawPoint(const Point& point);
    void DrawLine(const Point& start, const Point& end);
    void DrawRect(const Rectangle& rect, ULONG horzRound = 0, ULONG vertRound = 0);
    void DrawEllipse(const Rectangle& rect);
    void DrawArc(const Rectangle& rect, const Point& start, const Point& end);
    void DrawPie(const Rectangle& rect, const Point& start, const Point& end);
    void InvertRect(const Rectangle& rect);
    void HighlightRect(const Rectangle& rect);
    void DrawPolyLine(const Polygon& polygon);
    void DrawPolygon(const Polygon& polygon);
    void DrawPolyPolygon(const PolyPolygon& polyPolygon);
    void DrawOutDev(const Point& destPoint, const Size& destSize, const Point& srcPoint, const Size& srcSize,
                    const OutputDevice& source);
    void DrawBitmap(const Point& point, const Bitmap& bitmap);
    // Draws the icon's pointer at the system icon size; an icon without a pointer draws nothing.
    void DrawIcon(const Point& point, const Icon& icon);
    void DrawBitmap(const Point& point, const Size& size, const Bitmap& bitmap);
    void DrawBitmap(const Point& destPoint, const Size& destSize, const Point& srcPoint, const Size& srcSize,
                    const Bitmap& bitmap);
    // Fills the rectangle with the gradient as solid polygons; recorded as one action.
    void DrawGradient(const Rectangle& rect, const Gradient& gradient);
    // Text: index and length select the characters (0xFFFF: to the end); the distances of
    // DrawTextArray run from the start point to each following character.
    void DrawText(const Point& point, const String& text, USHORT index = 0, USHORT length = 0xFFFF);
    void DrawTextArray(const Point& point, const String& text, const LONG* distances, USHORT index = 0,
                       USHORT length = 0xFFFF);
    void DrawStretchText(const Point& point, ULONG width, const String& text, USHORT index = 0,
                         USHORT length = 0xFFFF);
    Size GetTextSize(const String& text, USHORT index = 0, USHORT length = 0xFFFF) const;
    // With an array: the end of each character.
    Size GetTextArray(const String& text, LONG* array, USHORT index = 0, USHORT length = 0xFFFF) const;
    Size GetStretchTextSize(const String& text, ULONG width, USHORT partIndex, USHORT partLength,
                            USHORT index = 0, USHORT length = 0xFFFF) const;
    // The index of the first character that does not fit, 0xFFFF when all fit.
    USHORT GetTextBreak(const String& text, LONG width, USHORT index = 0, USHORT length = 0xFFFF,
                        LONG extra = 0) const;
    // Also where a hyphenated line would break: the first character whose end passes the width
    // less the hyphen's.
    USHORT GetTextBreak(const String& text, LONG width, char hyphen, USHORT& hyphenIndex, USHORT index = 0,
                        USHORT length = 0xFFFF, LONG extra = 0) const;
    // FALSE, with nothing filled, without a presentation space.
    BOOL GetCharWidth(char first, char last, LONG* widths) const;
    FontMetric GetFontMetric() const;
    FontMetric GetFontMetric(const Font& font);
    USHORT GetDevFontCount() const;
    FontInfo GetDevFont(USHORT index) const;
    USHORT GetDevFontSizeCount(const Font& font) const;
    Size GetDevFontSize(const Font& font, USHORT index) const;

    Color GetPixel(const Point& point) const;
    Bitmap GetBitmap(const Point& point, const Size& size) const;
    Color GetSolidColor(const Color& color) const;
    ULONG GetColorCount() const;
    static Palette GetDitherPalette();

    // The presentation space, acquired on demand; FALSE when none can be had.
    BOOL AcquirePS() const;
    void ReleasePS();
    HPS GetPS() const { return m_ps; }
    // A PS handed in from outside (a window's paint PS): used instead of acquiring, never released.
    void SetForeignPS(HPS ps)
    {
        // The PS taken from the previous foreign one is not ours to keep once it is taken back.
        if (m_ps && m_ps == m_foreignPS)
        {
            m_ps = 0;
            m_pending = 1;
        }
        m_foreignPS = ps;
    }
    HPS GetForeignPS() const { return m_foreignPS; }
    void SelectPen(BOOL recompute);
    void SelectFillBrush(BOOL recompute);
    void SelectFont(BOOL recompute);
    void SelectClipRegion();
    DeviceFontList* GetDeviceFontList();
    void FreeDevFontCache();
    // The printer's realised fonts or the screen's.
    RealizedFontList* GetRealizedFontList();
    // Matches the font when needed and, with `select` or on its first use, brings it into the
    // PS. The PS must be there.
    void RealizeFont(BOOL select);
    RealizedFont* ImplGetRealizedFont() const { return m_realizedFont; }
    // Text through an off-screen bitmap: rotated bitmap fonts, and control text with
    // `controlFlags` (DT_ flags for WinDrawText; 0: text output). PM point of the baseline.
    void DrawTextViaBitmap(const POINTL& point, const char* chars, USHORT count, const LONG* widths,
                           LONG width, LONG height, ULONG controlFlags = 0);
    static void QueryDeviceResolution(HPS ps, DeviceResolution& resolution);

    BOOL IsFontSet() const { return m_fontSet; }
    BOOL IsBackgroundSet() const { return m_backgroundSet; }
    BYTE GetFontState() const { return m_fontState; }
    LONG GetPenWidthPixel() const { return m_penWidth; }
    // The metafile PS mode of the OS/2 metafile export.
    void SetMetaFilePSMode(BOOL on) { m_metaFilePS = on ? 1 : 0; }
    // The OS/2 metafile export draws through `ps` (a PS on a metafile device context) with the
    // output size `size` in metafile PS mode; the old PS and size come back the same way.
    void ImplSetMetaFilePS(HPS ps, const Size& size, BOOL on);
    HWND ImplGetHWND() const { return ImplGetWindowHandle(); }
    // While a metafile records, operations only record and draw nothing.
    void SetRecordOnly(BOOL on) { m_recordOnly = on ? 1 : 0; }
    BOOL IsRecordOnly() const { return m_recordOnly; }
    // The head of the chain of metafiles recording this device; the metafiles link and unlink
    // themselves as their recording starts, pauses, resumes and stops.
    GDIMetaFile* ImplGetMetaFile() const { return m_metaFile; }
    void ImplSetMetaFile(GDIMetaFile* metaFile) { m_metaFile = metaFile; }
    // Metafiles whose recording of this device is paused: they are out of the chain, yet the
    // device must end their recording when it goes. A slot holds null once its metafile has
    // resumed or gone.
    std::vector<std::shared_ptr<GDIMetaFile*>>& ImplSuspendedRecorders() { return m_suspendedRecorders; }
    // Appends an action built by the caller (null when it could not be built) to the recording
    // chain, taking over its reference; TRUE when the device only records.
    BOOL ImplRecordAction(MetaAction* action) const;

    void SetMapMode(const MapMode& mapMode);
    // Applies the map mode on top of the current one.
    void SetRelativeMapMode(const MapMode& mapMode);
    const MapMode& GetMapMode() const { return m_mapMode; }

    Point LogicToPixel(const Point& point) const;
    Size LogicToPixel(const Size& size) const;
    Rectangle LogicToPixel(const Rectangle& rect) const;
    Polygon LogicToPixel(const Polygon& polygon) const;
    PolyPolygon LogicToPixel(const PolyPolygon& polyPolygon) const;
    Region LogicToPixel(const Region& region) const;
    Point LogicToPixel(const Point& point, const MapMode& mapMode) const;
    Size LogicToPixel(const Size& size, const MapMode& mapMode) const;
    Rectangle LogicToPixel(const Rectangle& rect, const MapMode& mapMode) const;
    Polygon LogicToPixel(const Polygon& polygon, const MapMode& mapMode) const;
    PolyPolygon LogicToPixel(const PolyPolygon& polyPolygon, const MapMode& mapMode) const;
    Region LogicToPixel(const Region& region, const MapMode& mapMode) const;

    Point PixelToLogic(const Point& point) const;
    Size PixelToLogic(const Size& size) const;
    Rectangle PixelToLogic(const Rectangle& rect) const;
    Polygon PixelToLogic(const Polygon& polygon) const;
    PolyPolygon PixelToLogic(const PolyPolygon& polyPolygon) const;
    Region PixelToLogic(const Region& region) const;
    Point PixelToLogic(const Point& point, const MapMode& mapMode) const;
    Size PixelToLogic(const Size& size, const MapMode& mapMode) const;
    Rectangle PixelToLogic(const Rectangle& rect, const MapMode& mapMode) const;
    Polygon PixelToLogic(const Polygon& polygon, const MapMode& mapMode) const;
    PolyPolygon PixelToLogic(const PolyPolygon& polyPolygon, const MapMode& mapMode) const;
    Region PixelToLogic(const Region& region, const MapMode& mapMode) const;

    // Null stands for the device's own map mode.
    Point LogicToLogic(const Point& point, const MapMode* source, const MapMode* target) const;
    Size LogicToLogic(const Size& size, const MapMode* source, const MapMode* target) const;
    Rectangle LogicToLogic(const Rectangle& rect, const MapMode* source, const MapMode* target) const;
    // Without a device a pixel counts as a point; only units 0-10 convert, others come back as
    // they are.
    static Point LogicToLogic(const Point& point, const MapMode& source, const MapMode& target);
    static Size LogicToLogic(const Size& size, const MapMode& source, const MapMode& target);
    static Rectangle LogicToLogic(const Rectangle& rect, const MapMode& source, const MapMode& target);
    static LONG LogicToLogic(LONG value, MapUnit source, MapUnit target);

    // The factors of `mapMode` on a device of resolution `resolution` (none: a pixel is a point);
    // a relative map mode starts from the factors already in `res`.
    static void ComputeMapResolution(const MapMode& mapMode, const DeviceResolution* resolution, MapRes& res);
    static void ComputeMapOverflowLimits(const DeviceResolution& resolution, MapRes& res);
    // v x a x b / (c x d), halves away from zero; 0 when any argument is 0.
    static LONG LogicToLogicCore(LONG v, LONG a, LONG b, LONG c, LONG d);
    // v x m / d with the same rounding.
    static LONG ScaleRounded(LONG v, LONG m, LONG d);

    BOOL IsMapModeEnabled() const { return m_mapping; }
    const MapRes& ImplGetMapRes() const { return m_mapRes; }
    const DeviceResolution& ImplGetResolution() const { return m_resolution; }
    // The device sets this when it gets its presentation space.
    void ImplSetResolution(const DeviceResolution& resolution);
    DeviceKind GetOutDevType() const { return m_outDevType; }

protected:
    // Steps of SetMapMode that belong to other parts of the device: recording the map mode into
    // the device's metafiles, re-selecting pen, font and clipping for the new mapping, and
    // re-creating a focus window's text cursor.
    virtual void ImplRecordMapMode(const MapMode& mapMode);
    virtual void ImplMapModeChanged();

    // The recording step of every operation: when metafiles record this device, an action `Act`
    // built from `args` is appended to each of them. TRUE when the operation stops here because
    // the device only records. The action is built only while something records.
    template <class Act, class... Args> BOOL ImplRecord(const Args&... args) const
    {
        if (!m_metaFile)
            return FALSE;
        return ImplRecordAction(new (std::nothrow) Act(args...));
    }
    // The window system's defaults are not the program's choice: it clears the background mark
    // after setting its brush and marks its font as set.
    void ImplClearBackgroundSet() { m_backgroundSet = 0; }
    void ImplSetFontSet() { m_fontSet = 1; }
    // The window a window device draws in (0 until the window system gives one).
    virtual HWND ImplGetWindowHandle() const { return 0; }
    // Window kinds that take font and colours as presentation parameters: filled by the window
    // system; no window is such a control yet.
    virtual BOOL ImplIsControlWindow() const { return FALSE; }

    DeviceKind m_outDevType = OUTDEV_DONTKNOW;
    LONG m_width = 0;
    LONG m_height = 0;
    HDC m_hdc = 0;                                // printer and virtual device
    HBITMAP m_bitmap = 0;                         // virtual device
    const PrinterDeviceData* m_printer = nullptr; // printer device

private:
    // Runs `convert` with the factors of `mapMode` in place of the device's.
    template <class T, class F> T ConvertWith(const MapMode& mapMode, const T& value, F convert) const;
    void ResFor(const MapMode* mapMode, MapRes& res) const;

    struct SavedState;
    BOOL ImplOpenPrinterDC() const;
    // y of a device pixel in PM's orientation.
    LONG PmY(LONG y) const { return m_height - y - 1; }
    POINTL PmPoint(const Point& p) const;
    void StrokeBegin(AREABUNDLE& saved) const;
    void StrokeEnd(const AREABUNDLE& saved) const;
    BOOL ReadyToDraw(BOOL needsPen) const;
    // Text internals (pixel widths or null for the font's own).
    BOOL ReadyToMeasure() const;
    void DrawTextEffects(const Point& point, const char* chars, USHORT count, const LONG* widths);
    void DrawCharString(POINTL point, const RECTL* rect, ULONG options, USHORT count, const char* chars,
                        const LONG* widths);
    void DrawTextDecoration(const POINTL& point, const char* chars, USHORT count, const LONG* widths);
    void BuildKerningTable();
    LONG GetKerningAmount(const char* chars, USHORT count, LONG* widths, BOOL cumulative) const;
    void CalcStretchWidths(LONG* widths, const char* chars, USHORT count, USHORT target) const;
    LONG GetTextWidthPixel(const char* chars, USHORT count, const LONG* widths) const;
    struct FontSizeList;
    // The drawing of both scaled bitmap forms, after their recording.
    void DrawBitmapPart(const Point& destPoint, const Size& destSize, const Point& srcPoint,
                        const Size& srcSize, const Bitmap& bitmap);

    MapMode m_mapMode;
    mutable MapRes m_mapRes;
    mutable BOOL m_mapping = FALSE;
    DeviceResolution m_resolution;

    Pen m_pen;
    Font m_font;
    Brush m_backgroundBrush;
    Brush m_fillBrush;
    Region m_clipRegion;
    RasterOp m_rasterOp = ROP_OVERPAINT;
    BYTE m_clip = 0;
    BYTE m_recordOnly = 0;
    Container* m_savedStates = nullptr;
    GDIMetaFile* m_metaFile = nullptr; // head of the recording chain
    std::vector<std::shared_ptr<GDIMetaFile*>> m_suspendedRecorders;
    mutable HPS m_ps = 0;
    HPS m_foreignPS = 0;
    LONG m_fgMix = FM_OVERPAINT;
    LONG m_bgMix = BM_OVERPAINT;
    LONG m_blitOp = ROP_SRCCOPY;
    ULONG m_penColor = 0;
    LONG m_lineType = LINETYPE_SOLID;
    ULONG m_brushColor = 0xFFFFFF;
    ULONG m_brushFillColor = 0xFFFFFF;
    USHORT m_pattern = PATSYM_SOLID;
    HBITMAP m_printerPattern = 0;
    ULONG m_fontColor = 0;
    ULONG m_fontFillColor = 0xFFFFFF;
    RealizedFont* m_realizedFont = nullptr;
    RealizedFontList* m_printerRealizedFonts = nullptr;
    LONG m_textOffsetX = 0;
    LONG m_textOffsetY = 0;
    Container* m_devFontCopy = nullptr;
    FontSizeList* m_fontSizes = nullptr;
    DeviceFontList* m_printerFonts = nullptr;
    LONG m_penWidth = 0;
    BYTE m_fontState = 3;
    mutable BYTE m_pending = 1;
    BYTE m_penNull = 0;
    BYTE m_brushTransparent = 0;
    BYTE m_fontSet = 0;
    BYTE m_backgroundSet = 0;
    BYTE m_metaFilePS = 0;
    BYTE m_regionInPS = 0;
    BYTE m_pathInPS = 0;
};

// Positions and sizes from window resources, in unit `unit`, as screen pixels.
Point MapResPosToPixel(const Point& point, MapUnit unit);
Size MapResSizeToPixel(const Size& size, MapUnit unit);
