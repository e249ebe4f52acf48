// The resource forms of the tools library's classes. The tools library knows nothing of
// resources, so each of its classes' "constructor from a ResId" is a function here: it builds
// the value from its record (type 273, 288, 289, 290) through the ResId's ResMgr or the current
// one, and gives the default value when the record is missing (after the report).
#pragma once

#include "gui/base/ResMgr.h"
#include "tools/intl/Date.h"
#include "tools/intl/International.h"
#include "tools/intl/Time.h"
#include "tools/text/String.h"

String ResString(const ResId& id);
Time ResTime(const ResId& id);
Date ResDate(const ResId& id);
International ResInternational(const ResId& id);

// Strings with a 32-bit value each, from a record of type 374: a word count, then per entry the
// text and the value (high word first).
class ResStringArray : public Resource
{
public:
    explicit ResStringArray(const ResId& id);
    ~ResStringArray();
    ResStringArray(const ResStringArray&) = delete;
    ResStringArray& operator=(const ResStringArray&) = delete;

    USHORT Count() const { return m_count; }
    // Index out of range: an empty text and 0.
    const String& GetString(USHORT index) const;
    LONG GetValue(USHORT index) const;
    // The first entry with the value, else 0xFFFF.
    USHORT FindIndex(LONG value) const;

private:
    struct Entry
    {
        String text;
        LONG value;
    };
    Entry** m_entries = nullptr;
    USHORT m_count = 0;
};
