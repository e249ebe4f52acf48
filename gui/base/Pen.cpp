/*
 * Holds line attributes in counted records shared between pens; a setter obtains a private record
 * first, so other holders do not see the change. Default pens share one static record with a count
 * of 0, while records made with new start at 1.
 */
#include "gui/base/Pen.h"

#include "gui/base/ResMgr.h"

#include "gui/base/ResourceData.h"
#include "gui/base/SharedRecord.h"

namespace
{
PenData* DefaultPen()
{
    static PenData data{0, PEN_SOLID, Color(COL_BLACK), 0};
    return &data;
}
} // namespace

Pen::Pen() : m_data(DefaultPen()) {}

Pen::Pen(const Pen& other) : m_data(gfx::ShareRecord(other.m_data)) {}

Pen::Pen(PenStyle style) : m_data(new PenData)
{
    m_data->style = style;
}

Pen::Pen(const Color& color, ULONG width, PenStyle style) : m_data(new PenData)
{
    m_data->color = color;
    m_data->width = width;
    m_data->style = style;
}

Pen::~Pen()
{
    gfx::ReleaseRecord(m_data);
}

Pen& Pen::operator=(const Pen& other)
{
    gfx::AssignRecord(m_data, other.m_data);
    return *this;
}

void Pen::SetColor(const Color& color)
{
    gfx::MakeRecordPrivate(m_data)->color = color;
}

void Pen::SetWidth(ULONG width)
{
    gfx::MakeRecordPrivate(m_data)->width = width;
}

void Pen::SetStyle(PenStyle style)
{
    gfx::MakeRecordPrivate(m_data)->style = style;
}

bool Pen::operator==(const Pen& other) const
{
    // Pens sharing a record are equal at once; separate records compare by value.
    if (m_data == other.m_data)
        return true;
    return m_data->color == other.m_data->color && m_data->width == other.m_data->width &&
           m_data->style == other.m_data->style;
}

BOOL Pen::ReadResourceData(const BYTE* data, ULONG size)
{
    gfx::ResourceReader reader(data, size);
    USHORT flags = 0, width = 0, style = 0;
    if (!reader.Word(flags) || !reader.Word(width) || !reader.Word(style))
        return FALSE;
    // The new record replaces m_data only after everything was read, so a failed read leaves the
    // pen as it was.
    PenData* fresh = new PenData;
    fresh->width = width;
    fresh->style = style;
    if ((flags & 0x0001) && !reader.EmbeddedColor(fresh->color))
    {
        delete fresh;
        return FALSE;
    }
    gfx::ReleaseRecord(m_data);
    m_data = fresh;
    return TRUE;
}

// Delegating to Pen() gives m_data a valid record first, which ReadResourceData can release on
// success and which stays when the data is too short.
Pen::Pen(const ResId& id) : Pen()
{
    ResRecordScope record(id, RSC_PEN);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    ReadResourceData(record.Own(), record.OwnSize());
}
