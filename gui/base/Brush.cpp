/*
 * Keeps a brush's colours, style, bitmap and transparency flag in a record that copies share.
 * Setters go through MakeRecordPrivate before they write, so a change does not show in other
 * brushes. Default brushes point to one static record, and loading from a resource builds a
 * separate record that takes the current one's place only when it is complete.
 */
#include "gui/base/Brush.h"

#include "gui/base/ResMgr.h"

#include "gui/base/ResourceData.h"
#include "gui/base/SharedRecord.h"

namespace
{
BrushData* DefaultBrush()
{
    // Built on first use; its bitmap goes when the library is unloaded.
    static BrushData data = []
    {
        BrushData d;
        // This record is static and not made with new, so it must not reach a delete; its count is
        // set by hand for that reason.
        d.refCount = 0;
        return d;
    }();
    return &data;
}

} // namespace

Brush::Brush() : m_data(DefaultBrush()) {}

Brush::Brush(const Brush& other) : m_data(gfx::ShareRecord(other.m_data)) {}

Brush::Brush(BrushStyle style) : m_data(new BrushData)
{
    m_data->style = style;
}

Brush::Brush(const Color& color, BrushStyle style) : m_data(new BrushData)
{
    m_data->color = color;
    m_data->style = style;
    // The flag has no effect while the style is solid, but it makes a hatched brush of one colour
    // transparent. The constructor with a fill colour does not set it.
    m_data->transparent = 1;
}

Brush::Brush(const Color& color, const Color& fillColor, BrushStyle style) : m_data(new BrushData)
{
    m_data->color = color;
    m_data->fillColor = fillColor;
    m_data->style = style;
}

Brush::Brush(const Bitmap& bitmap) : m_data(new BrushData)
{
    m_data->bitmap = bitmap;
    m_data->style = BRUSH_BITMAP;
}

Brush::~Brush()
{
    gfx::ReleaseRecord(m_data);
}

Brush& Brush::operator=(const Brush& other)
{
    gfx::AssignRecord(m_data, other.m_data);
    return *this;
}

void Brush::SetColor(const Color& color)
{
    gfx::MakeRecordPrivate(m_data)->color = color;
}

void Brush::SetFillColor(const Color& color)
{
    gfx::MakeRecordPrivate(m_data)->fillColor = color;
}

void Brush::SetStyle(BrushStyle style)
{
    gfx::MakeRecordPrivate(m_data)->style = style;
}

void Brush::SetTransparent(BYTE transparent)
{
    gfx::MakeRecordPrivate(m_data)->transparent = transparent;
}

void Brush::SetBitmap(const Bitmap& bitmap)
{
    // One private record takes both changes, so the bitmap and the style that selects it stay
    // together.
    BrushData* data = gfx::MakeRecordPrivate(m_data);
    data->bitmap = bitmap;
    data->style = BRUSH_BITMAP;
}

BOOL Brush::IsTransparent() const
{
    // The style decides first: null is transparent and solid is not, whatever the flag says.
    if (m_data->style == BRUSH_NULL)
        return TRUE;
    if (m_data->style == BRUSH_SOLID)
        return FALSE;
    return m_data->transparent != 0;
}

BOOL Brush::IsHatched() const
{
    return m_data->style != BRUSH_NULL && m_data->style != BRUSH_SOLID && m_data->style != BRUSH_BITMAP;
}

bool Brush::operator==(const Brush& other) const
{
    if (m_data == other.m_data)
        return true;
    // Every field counts, even one the style does not use: two null brushes with different colours
    // are unequal.
    return m_data->color == other.m_data->color && m_data->fillColor == other.m_data->fillColor &&
           m_data->style == other.m_data->style && m_data->transparent == other.m_data->transparent &&
           m_data->bitmap == other.m_data->bitmap;
}

BOOL Brush::ReadResourceData(const BYTE* data, ULONG size)
{
    gfx::ResourceReader reader(data, size);
    USHORT flags = 0, style = 0, transparent = 0;
    if (!reader.Word(flags) || !reader.Word(style) || !reader.Word(transparent))
        return FALSE;
    auto* fresh = new BrushData;
    fresh->style = style;
    fresh->transparent = static_cast<BYTE>(transparent & 0xFF);
    bool ok = true;
    // The optional parts follow one another in the data in this order, so each must be read before
    // the next can be found, and a failure ends the sequence.
    if (flags & 0x0001)
        ok = reader.EmbeddedColor(fresh->color);
    if (ok && (flags & 0x0002))
        ok = reader.EmbeddedColor(fresh->fillColor);
    if (ok && (flags & 0x0004))
    {
        gfx::ResourceHeader header;
        const BYTE* own = nullptr;
        ULONG ownSize = 0;
        ok = reader.Embedded(header, own, ownSize);
        if (ok)
        {
            fresh->bitmap = Bitmap::FromResourceData(own, ownSize);
            // An embedded bitmap overrides the style word read above.
            fresh->style = BRUSH_BITMAP;
        }
    }
    if (!ok)
    {
        delete fresh;
        return FALSE;
    }
    // The old record is let go only after all parts were read; on failure the brush keeps it
    // unchanged.
    gfx::ReleaseRecord(m_data);
    m_data = fresh;
    return TRUE;
}

// Starting from the default record gives the brush a valid state whatever follows: a missing or
// too short resource leaves a default brush.
Brush::Brush(const ResId& id) : Brush()
{
    ResRecordScope record(id, RSC_BRUSH);
    if (!record.IsOpen())
    {
        ReportResourceError(RSC_ERROR_MISSING);
        return;
    }
    ReadResourceData(record.Own(), record.OwnSize());
}
