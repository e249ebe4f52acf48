// The resource records of the formatted fields and boxes: the formatter's record follows the
// Edit field of a field's record or the entries of a box's record, and the field's own record
// follows the formatter's.
#pragma once

#include "gui/base/ResourceData.h"
#include "gui/controls/CtlRes.h"
#include "tools/intl/Date.h"
#include "tools/intl/International.h"
#include "tools/intl/Time.h"

// A field's or box's record opened at its formatter record.
class FormatterRecord
{
public:
    FormatterRecord(const ResId& id, SHORT type, BOOL box);
    BOOL IsOpen() const { return m_open; }
    gfx::ResourceReader& Reader() { return m_record.Reader(); }

private:
    ControlRecord m_record;
    BOOL m_open = FALSE;
};

// A 32-bit number, high word first.
BOOL ReadResLong(gfx::ResourceReader& reader, LONG& value);
// A word whose first byte is a flag.
BOOL ReadResFlag(gfx::ResourceReader& reader, BOOL& value);
// Nested records, each a whole record with its header.
BOOL ReadResInternational(gfx::ResourceReader& reader, International& value);
BOOL ReadResDate(gfx::ResourceReader& reader, Date& value);
BOOL ReadResTime(gfx::ResourceReader& reader, Time& value);
