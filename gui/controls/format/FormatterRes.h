// The resource records of the formatted fields and boxes: the formatter's record follows the
// Edit field of a field's record or the entries of a box's record, and the field's own record
// follows the formatter's.
#pragma once

#include "gui/base/ResourceData.h"
#include "gui/controls/CtlRes.h"
#include "tools/intl/Date.h"
#include "tools/intl/International.h"
#include "tools/intl/Time.h"

#include <initializer_list>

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

// A field's record behind the formatter's: a flag word, then for each set bit, lowest first, the
// value of the next target; reading stops at the first value that does not fit.
template <class Value, class Read>
void ReadFieldValues(gfx::ResourceReader& reader, std::initializer_list<Value*> targets, Read read)
{
    USHORT flags = 0;
    if (!reader.Word(flags))
        return;
    USHORT bit = 1;
    for (Value* target : targets)
    {
        if ((flags & bit) && !read(reader, *target))
            return;
        bit = static_cast<USHORT>(bit << 1);
    }
}
