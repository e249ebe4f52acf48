// The base of everything the library draws on: windows, printers and virtual devices. This file
// holds the coordinate mapping state; the drawing state and operations join it in the output
// device code.
#pragma once

#include "gui/base/MapMode.h"
#include "gui/base/MapRes.h"
#include "gui/base/Polygon.h"
#include "gui/base/Region.h"
#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"

using DeviceKind = USHORT;
inline constexpr DeviceKind OUTDEV_DONTKNOW = 0;
inline constexpr DeviceKind OUTDEV_WINDOW = 1;
inline constexpr DeviceKind OUTDEV_PRINTER = 2;
inline constexpr DeviceKind OUTDEV_VIRDEV = 3;

class OutputDevice
{
public:
    OutputDevice();
    virtual ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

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
    // re-creating a focus window's text cursor. Each does nothing until that part exists.
    virtual void ImplRecordMapMode(const MapMode& mapMode);
    virtual void ImplMapModeChanged();

    DeviceKind m_outDevType = OUTDEV_DONTKNOW;

private:
    // Runs `convert` with the factors of `mapMode` in place of the device's.
    template <class T, class F>
    T ConvertWith(const MapMode& mapMode, const T& value, F convert) const;
    void ResFor(const MapMode* mapMode, MapRes& res) const;

    MapMode m_mapMode;
    mutable MapRes m_mapRes;
    mutable BOOL m_mapping = FALSE;
    DeviceResolution m_resolution;
};

// Positions and sizes from window resources, in unit `unit`, as screen pixels.
Point MapResPosToPixel(const Point& point, MapUnit unit);
Size MapResSizeToPixel(const Size& size, MapUnit unit);
