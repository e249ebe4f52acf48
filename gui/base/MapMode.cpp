/*
 * Implements the map mode as a handle on a shared record. Default modes point at static per-unit
 * records with count 0, explicit and loaded ones at heap records of their own, and copies share
 * the source's record. A setter first makes the record private, so its change stays with one
 * object.
 */
#include "gui/base/MapMode.h"

#include "gui/base/ResMgr.h"

#include "gui/base/ResourceData.h"
#include "gui/base/SharedRecord.h"

namespace
{
MapModeData* StaticMapMode(MapUnit unit)
{
    static MapModeData table[MAP_UNIT_COUNT];
    if (unit >= MAP_UNIT_COUNT)
        unit = MAP_PIXEL;
    MapModeData& data = table[unit];
    if (!data.initialised)
    {
        // A new MapModeData starts with count 1; 0 is the value IsStaticDefault tests.
        data.refCount = 0;
        data.unit = unit;
        data.initialised = 1;
    }
    return &data;
}
} // namespace

MapMode::MapMode() : m_data(StaticMapMode(MAP_PIXEL)) {}

MapMode::MapMode(MapUnit unit) : m_data(StaticMapMode(unit)) {}

MapMode::MapMode(MapUnit unit, const Point& origin, const Fraction& scaleX, const Fraction& scaleY)
    : m_data(new MapModeData)
{
    m_data->unit = unit;
    m_data->origin = origin;
    m_data->scaleX = scaleX;
    m_data->scaleY = scaleY;
}

MapMode::MapMode(const MapMode& other) : m_data(gfx::ShareRecord(other.m_data)) {}

MapMode::~MapMode()
{
    gfx::ReleaseRecord(m_data);
}

MapMode& MapMode::operator=(const MapMode& other)
{
    gfx::AssignRecord(m_data, other.m_data);
    return *this;
}

namespace
{
// A private copy takes unit, origin and scales; only the static records are marked initialised.
void MakePrivate(MapModeData*& data)
{
    gfx::MakeRecordPrivate(data)->initialised = 0;
}
} // namespace

void MapMode::SetMapUnit(MapUnit unit)
{
    // Must precede the write, or the other modes sharing this record would change too.
    MakePrivate(m_data);
    m_data->unit = unit;
}

void MapMode::SetOrigin(const Point& origin)
{
    MakePrivate(m_data);
    m_data->origin = origin;
}

void MapMode::SetScaleX(const Fraction& scale)
{
    MakePrivate(m_data);
    m_data->scaleX = scale;
}

void MapMode::SetScaleY(const Fraction& scale)
{
    MakePrivate(m_data);
    m_data->scaleY = scale;
}

bool MapMode::operator==(const MapMode& other) const
{
    if (m_data == other.m_data)
        return true;
    return m_data->unit == other.m_data->unit && m_data->origin.X() == other.m_data->origin.X() &&
           m_data->origin.Y() == other.m_data->origin.Y() && m_data->scaleX == other.m_data->scaleX &&
           m_data->scaleY == other.m_data->scaleY;
}

BOOL MapMode::IsDefaultPixel() const
{
    if (m_data == StaticMapMode(MAP_PIXEL))
        return TRUE;
    // Values are compared as well, since setters can bring a private record back to unit 10,
    // origin 0,0 and scales 1/1.
    const Fraction one(1, 1);
    return m_data->unit == MAP_PIXEL && m_data->origin.X() == 0 && m_data->origin.Y() == 0 &&
           m_data->scaleX == one && m_data->scaleY == one;
}

BOOL MapMode::ReadResourceData(const BYTE* data, ULONG size)
{
    gfx::ResourceReader reader(data, size);
    // The words are all read before the old record is touched, so short data returns FALSE with
    // the mode unchanged.
    SHORT w[7] = {};
    for (SHORT& word : w)
        if (!reader.Word(word))
            return FALSE;
    auto* fresh = new MapModeData;
    // The USHORT step prevents sign extension: a word of -1 gives 65535, not the largest ULONG.
    fresh->unit = static_cast<MapUnit>(static_cast<USHORT>(w[0]));
    fresh->origin = Point(w[1], w[2]);
    fresh->scaleX = Fraction(w[3], w[4]);
    fresh->scaleY = Fraction(w[5], w[6]);
    gfx::ReleaseRecord(m_data);
    m_data = fresh;
    return TRUE;
}

// Delegating first gives ReadResourceData a record to release, and short data then leaves the
// pixel default.
MapMode::MapMode(const ResId& id) : MapMode()
{
    ResRecordScope record(id, RSC_MAPMODE);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    ReadResourceData(record.Own(), record.OwnSize());
}
