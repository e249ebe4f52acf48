// An area: a rectangle, a polygon or a polypolygon, with an optional clip rectangle. The null
// region holds no record.
#pragma once

#include "gui/base/Polygon.h"

using RegionType = ULONG;
inline constexpr RegionType REGION_NULL = 0;
inline constexpr RegionType REGION_RECTANGLE = 1;
inline constexpr RegionType REGION_POLYGON = 2;
inline constexpr RegionType REGION_POLYPOLYGON = 3;

struct RegionData
{
    USHORT refCount = 1;
    RegionType type = REGION_NULL;
    void* shape = nullptr; // Rectangle, Polygon or PolyPolygon by type
    BYTE clip = 0;
    Rectangle clipRect = Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY);

    RegionData() = default;
    RegionData(const RegionData& other);
    RegionData& operator=(const RegionData&) = delete;
    ~RegionData();
};

class Region
{
public:
    Region() = default;
    // Empty shapes give the null region.
    explicit Region(const Rectangle& rect);
    explicit Region(const Polygon& polygon);
    explicit Region(const PolyPolygon& polyPolygon);
    Region(const Region& other);
    ~Region();
    Region& operator=(const Region& other);

    BOOL IsEmpty() const { return m_data == nullptr; }
    RegionType GetType() const { return m_data ? m_data->type : REGION_NULL; }
    // The shape's bounds; the clip rectangle is not applied.
    Rectangle GetBoundRect() const;
    // Null for the other types.
    const Rectangle* GetRectangle() const;
    const Polygon* GetPolygon() const;
    const PolyPolygon* GetPolyPolygon() const;
    // The clip rectangle of a polygon or polypolygon region, or null.
    const Rectangle* GetClipRect() const;

    void Intersect(const Rectangle& rect);
    void Move(LONG dx, LONG dy);

    bool operator==(const Region& other) const;
    bool operator!=(const Region& other) const { return !(*this == other); }

private:
    void MakePrivate();

    RegionData* m_data = nullptr;
};
