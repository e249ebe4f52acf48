/*
 * Builds strings, times, dates, international settings and string lists from resource records.
 * Each reader opens its record, keeps the default value if that fails, and walks the record's own
 * bytes through Fields. In time, date and international records a flag word comes first and only
 * the fields whose bit is set are stored, packed in bit order, so the order of the tests is the
 * record layout. Once one field is cut off by the end of the record, no later field is applied,
 * while those set before it stay.
 */
#include "gui/base/ResReaders.h"

#include "gui/base/ResourceData.h"

namespace
{
// Fields of a record's own part, in order, each read only inside it.
class Fields
{
public:
    Fields(const BYTE* data, ULONG size) : m_reader(data, size) {}

    USHORT Word()
    {
        // After a failed read this stays 0, so a flag word that could not be read selects no
        // fields.
        USHORT value = 0;
        // The first failure is kept and blocks every later read. Without that, a text lacking its
        // NUL, which leaves the reader where it was, would let the next Word take the text's bytes
        // as a number.
        m_ok = m_ok && m_reader.Word(value);
        return value;
    }
    LONG Long() // the high word first
    {
        // Two statements fix the order of the reads; inside one expression the compiler could
        // evaluate either Word first. Words 0x0001 and 0x0002 give 0x00010002, which is 65538.
        const USHORT high = Word();
        const USHORT low = Word();
        return static_cast<LONG>((static_cast<ULONG>(high) << 16) | low);
    }
    // Takes a whole word but tests only its low byte: 0x0001 is TRUE, 0x0100 is FALSE.
    BOOL Bool() { return (Word() & 0xFF) != 0; }
    String Text()
    {
        String value;
        m_ok = m_ok && m_reader.Text(value);
        return value;
    }
    bool Ok() const { return m_ok; }

private:
    gfx::ResourceReader m_reader;
    bool m_ok = true;
};
} // namespace

String ResString(const ResId& id)
{
    String result;
    ResRecordScope record(id, RSC_STRING);
    if (!record.IsOpen())
        return result;
    Fields fields(record.Own(), record.OwnSize());
    const String text = fields.Text();
    // A text without its NUL inside the record leaves the result as constructed.
    if (fields.Ok())
        result.InitStringRes(text.GetStr(), text.Len());
    return result;
}

Time ResTime(const ResId& id)
{
    Time time;
    ResRecordScope record(id, RSC_TIME);
    if (!record.IsOpen())
        return time;
    Fields fields(record.Own(), record.OwnSize());
    const USHORT flags = fields.Word();
    // A clear bit means that the word is absent, not zero. Flags 0x5 are followed by two words,
    // the hour and then the seconds; reading a minute between them would shift the seconds.
    if (flags & 0x1)
        if (const USHORT v = fields.Word(); fields.Ok())
            time.SetHour(v);
    if (flags & 0x2)
        if (const USHORT v = fields.Word(); fields.Ok())
            time.SetMin(v);
    if (flags & 0x4)
        if (const USHORT v = fields.Word(); fields.Ok())
            time.SetSec(v);
    if (flags & 0x8)
        if (const USHORT v = fields.Word(); fields.Ok())
            time.Set100Sec(v);
    return time;
}

Date ResDate(const ResId& id)
{
    Date date;
    ResRecordScope record(id, RSC_DATE);
    if (!record.IsOpen())
        return date;
    Fields fields(record.Own(), record.OwnSize());
    const USHORT flags = fields.Word();
    // Same scheme as in ResTime: year, month and day are each stored only with their bit, and a
    // part not stored keeps what the default Date holds.
    if (flags & 0x1)
        if (const USHORT v = fields.Word(); fields.Ok())
            date.SetYear(v);
    if (flags & 0x2)
        if (const USHORT v = fields.Word(); fields.Ok())
            date.SetMonth(v);
    if (flags & 0x4)
        if (const USHORT v = fields.Word(); fields.Ok())
            date.SetDay(v);
    return date;
}

International ResInternational(const ResId& id)
{
    International intl;
    ResRecordScope record(id, RSC_INTERNATIONAL);
    if (!record.IsOpen())
        return intl;
    Fields f(record.Own(), record.OwnSize());
    const USHORT flags = f.Word();
    USHORT language = 0, formatLanguage = 0;
    if (flags & 0x0001)
        language = f.Word();
    // The format language follows the language unless the record names its own: flag 0x0001 alone
    // with word 7 leads to Init(7, 7), and 0x0002 then replaces only the second argument.
    formatLanguage = language;
    if (flags & 0x0002)
        formatLanguage = f.Word();
    // A language word that was cut off reads as 0, so Init must not run with it.
    if (!f.Ok())
        return intl;
    // Runs before the setters, so that the single fields of the record have the last word.
    intl.Init(language, formatLanguage);
    // Each field goes to its setter only when it was read whole.
    auto word = [&f](auto set)
    {
        const USHORT v = f.Word();
        if (f.Ok())
            set(v);
    };
    auto flag = [&f](auto set)
    {
        const BOOL v = f.Bool();
        if (f.Ok())
            set(v);
    };
    auto text = [&f](auto set)
    {
        const String v = f.Text();
        if (f.Ok())
            set(v);
    };
    if (flags & 0x0004)
        word([&](USHORT v) { intl.SetDateFormat(static_cast<DateFormat>(v)); });
    if (flags & 0x0008)
        flag([&](BOOL v) { intl.SetDateDayLeadingZero(v); });
    if (flags & 0x0010)
        flag([&](BOOL v) { intl.SetDateMonthLeadingZero(v); });
    if (flags & 0x0020)
        flag([&](BOOL v) { intl.SetDateCentury(v); });
    if (flags & 0x0040)
        word([&](USHORT v) { intl.SetLongDateFormat(static_cast<DateFormat>(v)); });
    if (flags & 0x0080)
        word([&](USHORT v) { intl.SetLongDateDayOfWeekFormat(static_cast<DayOfWeekFormat>(v)); });
    if (flags & 0x0100)
        text([&](const String& v) { intl.SetLongDateDayOfWeekSep(v); });
    if (flags & 0x0200)
        flag([&](BOOL v) { intl.SetLongDateDayLeadingZero(v); });
    if (flags & 0x0400)
        text([&](const String& v) { intl.SetLongDateDaySep(v); });
    if (flags & 0x0800)
        word([&](USHORT v) { intl.SetLongDateMonthFormat(static_cast<MonthFormat>(v)); });
    if (flags & 0x1000)
        text([&](const String& v) { intl.SetLongDateMonthSep(v); });
    if (flags & 0x2000)
        flag([&](BOOL v) { intl.SetLongDateCentury(v); });
    if (flags & 0x4000)
        text([&](const String& v) { intl.SetLongDateYearSep(v); });
    if (flags & 0x8000)
        word([&](USHORT v) { intl.SetTimeFormat(static_cast<TimeFormat>(v)); });
    // The first word has used all 16 bits, so a second flag word follows the first group of
    // fields, and its bits start again at 0x0001. It is read whatever the first word held; a
    // record that ends here keeps the settings made so far.
    const USHORT more = f.Word();
    if (!f.Ok())
        return intl;
    if (more & 0x0001)
        flag([&](BOOL v) { intl.SetTimeLeadingZero(v); });
    if (more & 0x0002)
        text([&](const String& v) { intl.SetTimeAM(v); });
    if (more & 0x0004)
        text([&](const String& v) { intl.SetTimePM(v); });
    if (more & 0x0008)
        flag([&](BOOL v) { intl.SetNumLeadingZero(v); });
    if (more & 0x0010)
        word([&](USHORT v) { intl.SetNumDigits(v); });
    if (more & 0x0020)
        word([&](USHORT v) { intl.SetCurrPositiveFormat(v); });
    if (more & 0x0040)
        word([&](USHORT v) { intl.SetCurrNegativeFormat(v); });
    if (more & 0x0080)
        word([&](USHORT v) { intl.SetCurrDigits(v); });
    if (more & 0x0100)
        flag([&](BOOL v) { intl.SetNumTrailingZeros(v); });
    if (more & 0x0200)
        word([&](USHORT v) { intl.SetMeasurementSystem(static_cast<MeasurementSystem>(v)); });
    return intl;
}

// --- ResStringArray ------------------------------------------------------------------------

ResStringArray::ResStringArray(const ResId& id)
{
    ResRecordScope record(id, RSC_RESSTRINGARRAY, this);
    if (!record.IsOpen())
        return;
    Fields f(record.Own(), record.OwnSize());
    const USHORT count = f.Word();
    if (!f.Ok() || count == 0)
        return;
    // The slots are not initialised. Only those below m_count hold entries, and the accessors and
    // the destructor go no further.
    m_entries = new Entry*[count];
    while (m_count < count)
    {
        String text = f.Text();
        const LONG value = f.Long();
        if (!f.Ok())
            break; // a record that ends early keeps the entries read whole
        // m_count grows only with a whole entry, so Count() can be lower than the count in the
        // record.
        m_entries[m_count++] = new Entry{text, value};
    }
}

ResStringArray::~ResStringArray()
{
    for (USHORT i = 0; i < m_count; ++i)
        delete m_entries[i];
    delete[] m_entries;
}

const String& ResStringArray::GetString(USHORT index) const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const String empty;
    return index < m_count ? m_entries[index]->text : empty;
}

LONG ResStringArray::GetValue(USHORT index) const
{
    return index < m_count ? m_entries[index]->value : 0;
}

USHORT ResStringArray::FindIndex(LONG value) const
{
    for (USHORT i = 0; i < m_count; ++i)
        if (m_entries[i]->value == value)
            return i;
    // Cannot be mistaken for an index: the count is at most 65535, so the highest index is 65534.
    return 0xFFFF;
}
