// Point lists (polylines, polygons, ellipse approximations, clip shapes) and lists of them,
// shared copy on write. Equal only when they share one record.
#pragma once

#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"

class LuStream;

struct PolygonData
{
    Point* points = nullptr;
    USHORT count = 0;
    USHORT refCount = 1;

    PolygonData() = default;
    PolygonData(const PolygonData& other);
    PolygonData& operator=(const PolygonData&) = delete;
    ~PolygonData() { delete[] points; }
};

class Polygon
{
public:
    Polygon();
    // n zeroed points (n = 0: the static empty polygon).
    explicit Polygon(USHORT n);
    Polygon(USHORT n, const Point* points);
    Polygon(const Polygon& other);
    // Five points round the rectangle, back to the start; an empty rectangle gives no points.
    explicit Polygon(const Rectangle& rect);
    // An ellipse of `count` points (0: chosen from the radii), rounded up to a multiple of 4.
    Polygon(const Point& center, LONG radiusX, LONG radiusY, USHORT count = 0);
    ~Polygon();
    Polygon& operator=(const Polygon& other);

    // Out of range: nothing, and (0, 0) from GetPoint.
    void SetPoint(const Point& point, USHORT index);
    Point GetPoint(USHORT index) const;
    Point& operator[](USHORT index);
    const Point* GetPointArray() const { return m_data->points; }

    void SetSize(USHORT n);
    USHORT GetSize() const { return m_data->count; }
    // One point at (0, 0) remains.
    void Clear();
    void Move(LONG dx, LONG dy);
    // Counter-clockwise on the screen (y down), in tenths of a degree.
    void Rotate(const Point& center, USHORT angle);
    // Clips to the rectangle: as a closed polygon, or as a polyline (closed only when its ends
    // meet).
    void Clip(const Rectangle& rect, BOOL polygon = TRUE);
    Rectangle GetBoundRect() const;

    bool operator==(const Polygon& other) const { return m_data == other.m_data; }
    bool operator!=(const Polygon& other) const { return !(*this == other); }

    // A u16 count and the points as i32 pairs, or in the compact form (compression word 0xFFFF)
    // runs of 16-bit or 32-bit points.
    friend LuStream& operator<<(LuStream& stream, const Polygon& polygon);
    friend LuStream& operator>>(LuStream& stream, Polygon& polygon);

    const PolygonData* ImplGetData() const { return m_data; }
    // Takes a record with count 1 that this polygon now holds alone.
    void ImplSetData(PolygonData* data);

private:
    void MakePrivate();

    PolygonData* m_data;
};

inline constexpr USHORT POLYPOLY_MAXCOUNT = 0x3FF0; // 16368

struct PolyPolygonData
{
    Polygon** polygons = nullptr;
    USHORT count = 0;
    USHORT refCount = 1;
    USHORT size = 16; // capacity
    USHORT resize = 16;

    PolyPolygonData(USHORT initialSize, USHORT growSize);
    PolyPolygonData(const PolyPolygonData& other);
    PolyPolygonData& operator=(const PolyPolygonData&) = delete;
    ~PolyPolygonData();
};

class PolyPolygon
{
public:
    // Both sizes clamped to 1..16368.
    explicit PolyPolygon(USHORT initialSize = 16, USHORT growSize = 16);
    explicit PolyPolygon(const Polygon& polygon);
    // n polygons; polygon i takes counts[i] points from the array.
    PolyPolygon(USHORT n, const USHORT* counts, const Point* points);
    PolyPolygon(const PolyPolygon& other);
    ~PolyPolygon();
    PolyPolygon& operator=(const PolyPolygon& other);

    // position 0xFFFF appends; nothing once 16368 polygons are held.
    void Insert(const Polygon& polygon, USHORT position = 0xFFFF);
    // Out of range: nothing.
    void Remove(USHORT index);
    void Replace(const Polygon& polygon, USHORT index);
    // Out of range: an empty polygon (asserts in debug builds).
    const Polygon& GetObject(USHORT index) const;
    Polygon& operator[](USHORT index);
    void Clear();
    USHORT Count() const { return m_data->count; }
    void Move(LONG dx, LONG dy);
    void Rotate(const Point& center, USHORT angle);
    // Each polygon clipped as a polygon; then those left with 2 points or fewer are removed.
    void Clip(const Rectangle& rect);
    Rectangle GetBoundRect() const;

    bool operator==(const PolyPolygon& other) const { return m_data == other.m_data; }
    bool operator!=(const PolyPolygon& other) const { return !(*this == other); }

    friend LuStream& operator<<(LuStream& stream, const PolyPolygon& polyPolygon);
    friend LuStream& operator>>(LuStream& stream, PolyPolygon& polyPolygon);

    USHORT ImplGetCapacity() const { return m_data->size; }
    const PolyPolygonData* ImplGetData() const { return m_data; }

private:
    void MakePrivate();
    void Release();

    PolyPolygonData* m_data;
};
