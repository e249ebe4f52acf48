/*
 * Reads a control's own resource fields by opening its record, passing over the window part and
 * then reading in sequence.
 */
#include "gui/controls/CtlRes.h"

#include "gui/app/Window.h"
#include "gui/base/ResourceData.h"

BOOL ReadControlWords(const ResId& id, SHORT type, USHORT* words, USHORT count)
{
    ControlRecord record(id, type);
    if (!record.IsOpen())
        return FALSE;
    // Words read before a failure stay written, so the caller must go by the result.
    for (USHORT i = 0; i < count; ++i)
        if (!record.Reader().Word(words[i]))
            return FALSE;
    return TRUE;
}

ControlRecord::ControlRecord(const ResId& id, SHORT type)
    : m_scope(id, static_cast<USHORT>(type)),
      m_reader(m_scope.Own(), m_scope.IsOpen() ? m_scope.OwnSize() : 0)
{
    // The window part must be parsed first, because that moves the reader to the own fields.
    m_open = m_scope.IsOpen() && ParseWindowFields(m_reader, m_fields);
}

gfx::ResourceReader ControlRecord::Children() const
{
    if (!m_open)
        return gfx::ResourceReader(nullptr, 0);
    // The header before the own fields gives the whole record's size.
    const BYTE* own = m_scope.Own();
    // The size is stored low byte first: 0x34, 0x01 gives 308. Comparing before subtracting keeps
    // the unsigned difference from wrapping.
    const ULONG total = static_cast<ULONG>(own[-4]) | (static_cast<ULONG>(own[-3]) << 8);
    const ULONG before = gfx::kResourceHeaderSize + m_scope.OwnSize();
    return total > before ? gfx::ResourceReader(own + m_scope.OwnSize(), total - before)
                          : gfx::ResourceReader(nullptr, 0);
}

BOOL ControlRecord::Nested(USHORT type, const BYTE*& own, ULONG& size)
{
    gfx::ResourceHeader header;
    return m_open && m_reader.Embedded(header, own, size) && header.type == type;
}
