// The logical coordinate system of an output device: a unit, the logical origin and separate
// X and Y scales; shared copy on write, with one static default record per unit.
#pragma once

#include "tools/containers/Fraction.h"
#include "tools/containers/Pair.h"

class ResId;

using MapUnit = ULONG;
inline constexpr MapUnit MAP_100TH_MM = 0;
inline constexpr MapUnit MAP_10TH_MM = 1;
inline constexpr MapUnit MAP_MM = 2;
inline constexpr MapUnit MAP_CM = 3;
inline constexpr MapUnit MAP_1000TH_INCH = 4;
inline constexpr MapUnit MAP_100TH_INCH = 5;
inline constexpr MapUnit MAP_10TH_INCH = 6;
inline constexpr MapUnit MAP_INCH = 7;
inline constexpr MapUnit MAP_POINT = 8;
inline constexpr MapUnit MAP_TWIP = 9;
inline constexpr MapUnit MAP_PIXEL = 10;
inline constexpr MapUnit MAP_SYSFONT = 11;
inline constexpr MapUnit MAP_APPFONT = 12;
inline constexpr MapUnit MAP_RELATIVE = 13;
inline constexpr MapUnit MAP_UNIT_COUNT = 14;

struct MapModeData
{
    USHORT refCount = 1;
    MapUnit unit = MAP_PIXEL;
    Point origin;
    Fraction scaleX = Fraction(1, 1);
    Fraction scaleY = Fraction(1, 1);
    BYTE initialised = 0; // static default records only
};

class MapMode
{
public:
    // The static pixel default.
    MapMode();
    // That unit's static default; a unit above 13 gives the pixel default.
    MapMode(MapUnit unit);
    MapMode(MapUnit unit, const Point& origin, const Fraction& scaleX, const Fraction& scaleY);
    MapMode(const MapMode& other);
    // From its resource record; a missing one is reported (again) and leaves the default.
    explicit MapMode(const ResId& id);
    ~MapMode();
    MapMode& operator=(const MapMode& other);

    void SetMapUnit(MapUnit unit);
    void SetOrigin(const Point& origin);
    void SetScaleX(const Fraction& scale);
    void SetScaleY(const Fraction& scale);
    MapUnit GetMapUnit() const { return m_data->unit; }
    const Point& GetOrigin() const { return m_data->origin; }
    const Fraction& GetScaleX() const { return m_data->scaleX; }
    const Fraction& GetScaleY() const { return m_data->scaleY; }

    bool operator==(const MapMode& other) const;
    bool operator!=(const MapMode& other) const { return !(*this == other); }

    // The static pixel default, or equal to it: mapping then takes its fast path.
    BOOL IsDefaultPixel() const;
    // One of the static per-unit default records.
    BOOL IsStaticDefault() const { return m_data->refCount == 0; }

    // The map mode resource record's data after its header: seven signed words, unit, origin x
    // and y, X scale numerator and denominator, Y scale numerator and denominator.
    BOOL ReadResourceData(const BYTE* data, ULONG size);

    const MapModeData* ImplGetData() const { return m_data; }

private:
    MapModeData* m_data;
};
