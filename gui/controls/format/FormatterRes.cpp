/*
 * Decodes the binary resource records that preset a formatter. Each ImplReadRecord starts from a
 * flag word and takes, lowest bit first, just the values whose bits are set, so a value's place
 * depends on the bits before it. Reading stops with FALSE at the first value that does not fit,
 * and what was stored before it stays. A free-standing formatter reads its record through
 * ReadOwnRecord in its constructor, while FormatterRecord moves a control's reader up to the
 * formatter's part. Limits come ahead of the value in the records that have both, because the
 * value is clamped to them.
 */
#include "gui/controls/format/FormatterRes.h"

#include <algorithm>

#include "gui/app/Window.h"
#include "gui/base/ResReaders.h"
#include "gui/controls/format/CurrencyFormatter.h"
#include "gui/controls/format/DateFormatter.h"
#include "gui/controls/format/LongCurrencyFormatter.h"
#include "gui/controls/format/MetricFormatter.h"
#include "gui/controls/format/PatternFormatter.h"
#include "gui/controls/format/TimeFormatter.h"

FormatterRecord::FormatterRecord(const ResId& id, SHORT type, BOOL box) : m_record(id, type)
{
    if (!m_record.IsOpen())
        return;
    gfx::ResourceReader& reader = m_record.Reader();
    USHORT maxLen = 0;
    if (!reader.Word(maxLen))
        return;
    if (box)
    {
        USHORT count = 0;
        if (!reader.Word(count))
            return;
        // The entries are read and dropped, since reading them is what moves the reader on to the
        // formatter's record.
        for (USHORT i = 0; i < count; ++i)
        {
            String entry;
            if (!reader.Text(entry))
                return;
        }
    }
    // Set last, so IsOpen answers TRUE only when all the parts ahead of the formatter's record
    // could be read.
    m_open = TRUE;
}

// Goes through the unsigned overload and keeps the bits, so 0xFFFFFFFF comes out as -1. On failure
// the target is untouched, which lets callers pass a member directly.
BOOL ReadResLong(gfx::ResourceReader& reader, LONG& value)
{
    ULONG number = 0;
    if (!ReadResLong(reader, number))
        return FALSE;
    value = static_cast<LONG>(number);
    return TRUE;
}

BOOL ReadResFlag(gfx::ResourceReader& reader, BOOL& value)
{
    // Taken before Word moves the reader on, because the flag is the byte that comes first in the
    // record, whatever number the word makes: bytes 01 00 give TRUE, 00 01 give FALSE.
    const BYTE* at = reader.Position();
    USHORT word = 0;
    if (!reader.Word(word))
        return FALSE;
    value = at[0] != 0;
    return TRUE;
}

namespace
{
// The nested record whole, for the reader of its type.
template <class Value, Value (*Read)(const ResId&)> BOOL ReadNested(gfx::ResourceReader& reader, Value& value)
{
    // Remembered before Embedded steps over the nested record: Read needs the record from its
    // header on, while the outer reader has to stand behind it for the next value.
    const BYTE* record = reader.Position();
    gfx::ResourceHeader header;
    const BYTE* own = nullptr;
    ULONG ownSize = 0;
    if (!reader.Embedded(header, own, ownSize))
        return FALSE;
    value = Read(ResId(record));
    return TRUE;
}
} // namespace

BOOL ReadResInternational(gfx::ResourceReader& reader, International& value)
{
    return ReadNested<International, &ResInternational>(reader, value);
}

BOOL ReadResDate(gfx::ResourceReader& reader, Date& value)
{
    return ReadNested<Date, &ResDate>(reader, value);
}

BOOL ReadResTime(gfx::ResourceReader& reader, Time& value)
{
    return ReadNested<Time, &ResTime>(reader, value);
}

BOOL NumericFormatter::ImplReadRecord(gfx::ResourceReader& reader)
{
    USHORT flags = 0;
    if (!reader.Word(flags))
        return FALSE;
    if ((flags & 0x0001) && !ReadResLong(reader, m_min))
        return FALSE;
    if ((flags & 0x0002) && !ReadResLong(reader, m_max))
        return FALSE;
    if ((flags & 0x0004) && !ReadResFlag(reader, m_strictFormat))
        return FALSE;
    if (flags & 0x0008)
    {
        if (!ReadResInternational(reader, m_international))
            return FALSE;
        // Only a preset: an explicit digit count under 0x0010 is read later and replaces it.
        SetDigitsRaw(m_international.GetNumDigits());
    }
    if (flags & 0x0010)
    {
        USHORT digits = 0;
        if (!reader.Word(digits))
            return FALSE;
        SetDigitsRaw(digits);
    }
    if (flags & 0x0020)
    {
        LONG value = 0;
        if (!ReadResLong(reader, value))
            return FALSE;
        // Current and saved value start out equal. With limits 0 and 100, a stored 250 makes both
        // 100.
        m_curValue = m_savedValue = Clamp(value, m_min, m_max);
    }
    return TRUE;
}

// The numeric record comes first, then a second flag word with bits of its own: 0x0001 announces
// the minimum in the first word but the unit in the second.
BOOL MetricFormatter::ImplReadRecord(gfx::ResourceReader& reader)
{
    if (!NumericFormatter::ImplReadRecord(reader))
        return FALSE;
    USHORT flags = 0;
    if (!reader.Word(flags))
        return FALSE;
    if (flags & 0x0001)
    {
        SHORT unit = 0;
        if (!reader.Word(unit))
            return FALSE;
        m_unit = static_cast<FieldUnit>(unit);
    }
    return !(flags & 0x0002) || reader.Text(m_customUnitText);
}

// The flag bits mean the same as in the numeric record. Numbers are stored in 32 bits and widened
// to BigInt, so a record cannot state a limit or value outside the range of a LONG.
BOOL LongCurrencyFormatter::ImplReadRecord(gfx::ResourceReader& reader)
{
    USHORT flags = 0;
    if (!reader.Word(flags))
        return FALSE;
    LONG number = 0;
    if (flags & 0x0001)
    {
        if (!ReadResLong(reader, number))
            return FALSE;
        m_min = BigInt(number);
    }
    if (flags & 0x0002)
    {
        if (!ReadResLong(reader, number))
            return FALSE;
        m_max = BigInt(number);
    }
    if ((flags & 0x0004) && !ReadResFlag(reader, m_strictFormat))
        return FALSE;
    if (flags & 0x0008)
    {
        if (!ReadResInternational(reader, m_international))
            return FALSE;
        // The member is written directly, not through SetDecimalDigits, so the cap has to be
        // applied here and again for the explicit count below.
        m_decimalDigits = std::min<USHORT>(m_international.GetCurrDigits(), FORMAT_MAX_DIGITS);
    }
    if (flags & 0x0010)
    {
        USHORT digits = 0;
        if (!reader.Word(digits))
            return FALSE;
        m_decimalDigits = std::min<USHORT>(digits, FORMAT_MAX_DIGITS);
    }
    if (flags & 0x0020)
    {
        if (!ReadResLong(reader, number))
            return FALSE;
        BigInt value(number);
        if (value < m_min)
            value = m_min;
        else if (value > m_max)
            value = m_max;
        m_curValue = m_savedValue = value;
    }
    return TRUE;
}

BOOL PatternFormatter::ImplReadRecord(gfx::ResourceReader& reader)
{
    USHORT flags = 0;
    if (!reader.Word(flags))
        return FALSE;
    if ((flags & 0x0001) && !ReadResFlag(reader, m_strictFormat))
        return FALSE;
    // Starting from the masks in force lets a record that brings one mask keep the other. As these
    // are copies, a text that cannot be read leaves both members as they were.
    String editMask = m_editMask, literalMask = m_literalMask;
    if ((flags & 0x0002) && !reader.Text(editMask))
        return FALSE;
    if ((flags & 0x0004) && !reader.Text(literalMask))
        return FALSE;
    if (flags & 0x0006)
        SetMask(editMask, literalMask);
    return TRUE;
}

BOOL DateFormatter::ImplReadRecord(gfx::ResourceReader& reader)
{
    USHORT flags = 0;
    if (!reader.Word(flags))
        return FALSE;
    if ((flags & 0x0001) && !ReadResDate(reader, m_min))
        return FALSE;
    if ((flags & 0x0002) && !ReadResDate(reader, m_max))
        return FALSE;
    if ((flags & 0x0004) && !ReadResFlag(reader, m_longFormat))
        return FALSE;
    if ((flags & 0x0008) && !ReadResFlag(reader, m_strictFormat))
        return FALSE;
    if ((flags & 0x0010) && !ReadResInternational(reader, m_international))
        return FALSE;
    if (flags & 0x0020)
    {
        Date value(0);
        if (!ReadResDate(reader, value))
            return FALSE;
        // The upper limit is tested first, so a date beyond it becomes m_max even if the limits
        // are crossed.
        m_curDate = m_savedDate = value > m_max ? m_max : value < m_min ? m_min : value;
    }
    return TRUE;
}

BOOL TimeFormatter::ImplReadRecord(gfx::ResourceReader& reader)
{
    USHORT flags = 0;
    if (!reader.Word(flags))
        return FALSE;
    if ((flags & 0x0001) && !ReadResTime(reader, m_min))
        return FALSE;
    if ((flags & 0x0002) && !ReadResTime(reader, m_max))
        return FALSE;
    if (flags & 0x0004)
    {
        USHORT format = 0;
        if (!reader.Word(format))
            return FALSE;
        m_format = static_cast<TimeFieldFormat>(format);
    }
    if ((flags & 0x0008) && !ReadResFlag(reader, m_duration))
        return FALSE;
    if ((flags & 0x0010) && !ReadResFlag(reader, m_strictFormat))
        return FALSE;
    if ((flags & 0x0020) && !ReadResInternational(reader, m_international))
        return FALSE;
    if (flags & 0x0040)
    {
        Time value(0);
        if (!ReadResTime(reader, value))
            return FALSE;
        // With limits 8:00 and 18:00, a stored 20:00 becomes 18:00 in both members.
        m_curTime = m_savedTime = value > m_max ? m_max : value < m_min ? m_min : value;
    }
    return TRUE;
}

namespace
{
// A free-standing formatter's record holds only the formatter record.
template <class Read> void ReadOwnRecord(const ResId& id, Read read)
{
    // If the record does not open, read is not called and the formatter keeps its defaults. The
    // scope lives until read is done, as the reader works on the bytes it hands out.
    ResRecordScope scope(id, RSC_RESOURCE);
    if (!scope.IsOpen())
        return;
    gfx::ResourceReader reader(scope.Own(), scope.OwnSize());
    read(reader);
}
} // namespace

// The currency digits of the International replace whatever count the numeric part set, even an
// explicit one, and they are applied when that part was cut short too.
BOOL CurrencyFormatter::ImplReadRecord(gfx::ResourceReader& reader)
{
    const BOOL whole = NumericFormatter::ImplReadRecord(reader);
    SetDigitsRaw(GetInternational().GetCurrDigits());
    return whole;
}

// The default constructor runs first, so members the record does not mention hold their defaults.
// The result of the read is not passed on: a short record leaves a usable object with the values
// read so far.
NumericFormatter::NumericFormatter(const ResId& id) : NumericFormatter()
{
    ReadOwnRecord(id, [this](gfx::ResourceReader& reader) { ImplReadRecord(reader); });
}
// Delegates to its own default constructor; going through NumericFormatter's resource constructor
// would read the numeric part twice.
MetricFormatter::MetricFormatter(const ResId& id) : MetricFormatter()
{
    ReadOwnRecord(id, [this](gfx::ResourceReader& reader) { ImplReadRecord(reader); });
}
CurrencyFormatter::CurrencyFormatter(const ResId& id) : CurrencyFormatter()
{
    ReadOwnRecord(id, [this](gfx::ResourceReader& reader) { ImplReadRecord(reader); });
}
LongCurrencyFormatter::LongCurrencyFormatter(const ResId& id) : LongCurrencyFormatter()
{
    ReadOwnRecord(id, [this](gfx::ResourceReader& reader) { ImplReadRecord(reader); });
}
PatternFormatter::PatternFormatter(const ResId& id) : PatternFormatter()
{
    ReadOwnRecord(id, [this](gfx::ResourceReader& reader) { ImplReadRecord(reader); });
}
DateFormatter::DateFormatter(const ResId& id) : DateFormatter()
{
    ReadOwnRecord(id, [this](gfx::ResourceReader& reader) { ImplReadRecord(reader); });
}
TimeFormatter::TimeFormatter(const ResId& id) : TimeFormatter()
{
    ReadOwnRecord(id, [this](gfx::ResourceReader& reader) { ImplReadRecord(reader); });
}
