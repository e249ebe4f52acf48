/*
 * Holds an area as a reference-counted record that copied regions share, with the shape behind an
 * untyped pointer and a type tag saying what it really is. A null record pointer stands for the
 * empty region, so the constructors allocate nothing for an empty shape and the typed getters
 * return null for it. Changes go through MakePrivate before the shape is touched, which keeps
 * other regions on the same record unaffected. Intersecting narrows a rectangle directly, but for
 * the polygon types it gathers a separate clip rectangle and leaves the shape as it is.
 */
#include "gui/base/Region.h"

#include "gui/base/SharedRecord.h"

RegionData::RegionData(const RegionData& other)
    : refCount(other.refCount), type(other.type), clip(other.clip), clipRect(other.clipRect)
{
    // The shape is copied in depth because each record deletes its own. With REGION_NULL the
    // pointer keeps its null initializer.
    switch (type)
    {
    case REGION_RECTANGLE:
        shape = new Rectangle(*static_cast<const Rectangle*>(other.shape));
        break;
    case REGION_POLYGON:
        shape = new Polygon(*static_cast<const Polygon*>(other.shape));
        break;
    case REGION_POLYPOLYGON:
        shape = new PolyPolygon(*static_cast<const PolyPolygon*>(other.shape));
        break;
    default:
        break;
    }
}

RegionData::~RegionData()
{
    // The shape is a void pointer, so it must be cast back to its real type for the right
    // destructor to run. The tag and the pointer therefore have to be set together.
    switch (type)
    {
    case REGION_RECTANGLE:
        delete static_cast<Rectangle*>(shape);
        break;
    case REGION_POLYGON:
        delete static_cast<Polygon*>(shape);
        break;
    case REGION_POLYPOLYGON:
        delete static_cast<PolyPolygon*>(shape);
        break;
    default:
        break;
    }
}

Region::Region(const Rectangle& rect)
{
    if (rect.IsEmpty())
        return;
    m_data = new RegionData;
    m_data->type = REGION_RECTANGLE;
    m_data->shape = new Rectangle(rect);
}

Region::Region(const Polygon& polygon)
{
    if (!polygon.GetSize())
        return;
    m_data = new RegionData;
    m_data->type = REGION_POLYGON;
    m_data->shape = new Polygon(polygon);
}

Region::Region(const PolyPolygon& polyPolygon)
{
    if (!polyPolygon.Count())
        return;
    m_data = new RegionData;
    m_data->type = REGION_POLYPOLYGON;
    m_data->shape = new PolyPolygon(polyPolygon);
}

Region::Region(const Region& other) : m_data(gfx::ShareRecord(other.m_data)) {}

Region::~Region()
{
    gfx::ReleaseRecord(m_data);
}

Region& Region::operator=(const Region& other)
{
    gfx::AssignRecord(m_data, other.m_data);
    return *this;
}

void Region::MakePrivate()
{
    gfx::MakeRecordPrivate(m_data);
}

const Rectangle* Region::GetRectangle() const
{
    return GetType() == REGION_RECTANGLE ? static_cast<const Rectangle*>(m_data->shape) : nullptr;
}

const Polygon* Region::GetPolygon() const
{
    return GetType() == REGION_POLYGON ? static_cast<const Polygon*>(m_data->shape) : nullptr;
}

const PolyPolygon* Region::GetPolyPolygon() const
{
    return GetType() == REGION_POLYPOLYGON ? static_cast<const PolyPolygon*>(m_data->shape) : nullptr;
}

const Rectangle* Region::GetClipRect() const
{
    return m_data && m_data->clip ? &m_data->clipRect : nullptr;
}

Rectangle Region::GetBoundRect() const
{
    // Each getter is dereferenced without a null check, which holds because the case has already
    // matched the type the getter tests.
    switch (GetType())
    {
    case REGION_RECTANGLE:
        return *GetRectangle();
    case REGION_POLYGON:
        return GetPolygon()->GetBoundRect();
    case REGION_POLYPOLYGON:
        return GetPolyPolygon()->GetBoundRect();
    default:
        return Rectangle();
    }
}

void Region::Intersect(const Rectangle& rect)
{
    if (!m_data)
        return;
    MakePrivate();
    if (m_data->type == REGION_RECTANGLE)
    {
        // Fetched after MakePrivate, since a pointer taken earlier could belong to the record
        // other regions still use.
        auto* shape = static_cast<Rectangle*>(m_data->shape);
        shape->Intersection(rect);
        if (shape->IsEmpty())
        {
            gfx::ReleaseRecord(m_data);
            m_data = nullptr;
        }
        return;
    }
    // The first call stores the rectangle whole and later calls narrow it: 0 to 10 followed by 5
    // to 20 leaves 5 to 10. Unlike the rectangle case, an empty result does not turn the region
    // into the null region.
    if (m_data->clip)
        m_data->clipRect.Intersection(rect);
    else
    {
        m_data->clipRect = rect;
        m_data->clip = 1;
    }
}

void Region::Move(LONG dx, LONG dy)
{
    if (!m_data)
        return;
    MakePrivate();
    switch (m_data->type)
    {
    case REGION_RECTANGLE:
    {
        auto* r = static_cast<Rectangle*>(m_data->shape);
        r->Left() += dx;
        r->Top() += dy;
        // RECT_EMPTY marks an edge that is not set. Adding an offset would turn the mark into an
        // ordinary coordinate, so such an edge stays put.
        if (r->Right() != RECT_EMPTY)
            r->Right() += dx;
        if (r->Bottom() != RECT_EMPTY)
            r->Bottom() += dy;
        break;
    }
    case REGION_POLYGON:
        static_cast<Polygon*>(m_data->shape)->Move(dx, dy);
        break;
    case REGION_POLYPOLYGON:
        static_cast<PolyPolygon*>(m_data->shape)->Move(dx, dy);
        break;
    default:
        break;
    }
}

bool Region::operator==(const Region& other) const
{
    // Covers regions sharing a record and also two null regions. After the next test both records
    // exist and have the same type, so the getters below cannot return null.
    if (m_data == other.m_data)
        return true;
    if (!m_data || !other.m_data || m_data->type != other.m_data->type)
        return false;
    if (m_data->shape == other.m_data->shape)
        return true;
    switch (m_data->type)
    {
    case REGION_RECTANGLE:
        return *GetRectangle() == *other.GetRectangle();
    case REGION_POLYGON:
        return *GetPolygon() == *other.GetPolygon();
    case REGION_POLYPOLYGON:
        return *GetPolyPolygon() == *other.GetPolyPolygon();
    default:
        return false;
    }
}
