/*
 * Gives each International a handle on a counted record that holds one language table and one
 * format table, both copied from process-wide lists when the record is built. Copies of an object
 * share the record; a setter first detaches its object through MakeUnique, so the change stays
 * invisible to the other owners. Getters read the record directly, and the character rules call
 * the function stored in the language table or a built-in one. The static methods work on the
 * process lists instead, so they affect records built later and leave existing ones as they are.
 */
#include "tools/intl/International.h"

#include "tools/intl/CaseMapping.h"
#include "tools/intl/Collation.h"
#include "tools/intl/IntlLists.h"
#include "tools/intl/NationalSettings.h"

using namespace tools::detail;

namespace
{
// The table found for an identifier, else for its neutral language, else the system entry's.
template <typename Table, typename FindFn> Table FoundTable(USHORT id, FindFn find)
{
    // The search runs from the exact identifier to the more general ones. For 2057 it tries 2057,
    // then 9, then 0, and if even that entry has no table a default-constructed one is used.
    const Table* table = find(id);
    if (!table)
        table = find(International::GetNeutralLanguage(id));
    if (!table)
        table = find(0);
    Table copy = table ? *table : Table();
    // The copy carries the requested identifier even when a fallback supplied the values.
    // GetLanguage and GetFormatLanguage therefore return what the caller asked for, and the
    // character functions receive that identifier too.
    copy.m_language = id;
    return copy;
}
} // namespace

// The pointer starts as null because Init calls Release, which must find either a record or null.
International::International() : m_data(nullptr)
{
    Init(0, 0);
}

International::International(USHORT language) : m_data(nullptr)
{
    Init(language, language);
}

International::International(USHORT language, USHORT formatLanguage) : m_data(nullptr)
{
    Init(language, formatLanguage);
}

International::International(const International& other) : m_data(Share(other.m_data)) {}

International& International::operator=(const International& other)
{
    // Objects on the same record, including an object assigned to itself, need no work and leave
    // the count alone.
    if (m_data != other.m_data)
    {
        // The new record is obtained before the old one is given up, so if allocating a copy
        // throws, this object still holds its old record.
        Data* shared = Share(other.m_data);
        Release();
        m_data = shared;
    }
    return *this;
}

International::~International()
{
    Release();
}

void International::Init(USHORT language, USHORT formatLanguage)
{
    // The new record is filled before the old one is released. Other owners of the old record keep
    // it unchanged.
    Data* data = new Data;
    data->m_language = FoundTable<LanguageTable>(language, &FindLanguageTable);
    data->m_format = FoundTable<FormatTable>(formatLanguage, &FindFormatTable);
    Release();
    m_data = data;
}

// Returns a record on which the caller owns one share: the same one with its count raised, or a
// fresh copy. The record passed in must not be null.
International::Data* International::Share(Data* data)
{
    // A record whose count is at its limit is not shared further.
    if (data->m_refCount == 0xFFFF)
    {
        // The count is a USHORT, so one more owner would wrap it to 0 and the next Release would
        // delete a record still in use. The copy starts with a count of 0, which means a single
        // owner.
        Data* copy = new Data;
        copy->m_language = data->m_language;
        copy->m_format = data->m_format;
        return copy;
    }
    ++data->m_refCount;
    return data;
}

void International::Release()
{
    if (!m_data)
        return;
    // The count leaves out the first owner: with three owners it is 2, two releases bring it to 0,
    // and the third deletes the record.
    if (m_data->m_refCount > 0)
        --m_data->m_refCount;
    else
        delete m_data;
    m_data = nullptr;
}

void International::MakeUnique()
{
    // A count of 0 means that this object is the sole owner, so the record can be changed in
    // place.
    if (m_data->m_refCount == 0)
        return;
    Data* copy = new Data;
    copy->m_language = m_data->m_language;
    copy->m_format = m_data->m_format;
    // Here the count is above 0, so Release only lowers it and the old record lives on with its
    // other owners. A text argument that refers into that record is therefore still valid when the
    // setter assigns it.
    Release();
    m_data = copy;
}

FormatTable& International::MutableFormat()
{
    // Detaching must come before the reference is taken, because MakeUnique may replace m_data.
    // Getter references obtained earlier may still point into the record left behind.
    MakeUnique();
    return m_data->m_format;
}

LanguageTable& International::MutableLanguage()
{
    MakeUnique();
    return m_data->m_language;
}

// Texts.

void International::SetDayText(DayOfWeek day, const String& text)
{
    // The range is checked before MutableLanguage is called, so an ignored value does not cause a
    // copy of the record either.
    if (day <= SUNDAY)
        MutableLanguage().m_dayText[day] = text;
}

void International::SetAbbrevDayText(DayOfWeek day, const String& text)
{
    if (day <= SUNDAY)
        MutableLanguage().m_abbrevDayText[day] = text;
}

void International::SetMonthText(USHORT month, const String& text)
{
    // Months count from 1 and the array from 0, so month 12 is stored at index 11.
    if (month >= 1 && month <= 12)
        MutableLanguage().m_monthText[month - 1] = text;
}

void International::SetAbbrevMonthText(USHORT month, const String& text)
{
    if (month >= 1 && month <= 12)
        MutableLanguage().m_abbrevMonthText[month - 1] = text;
}

void International::SetButtonText(ButtonText button, const String& text)
{
    if (button <= BUTTON_MORE)
        MutableLanguage().m_buttonText[button] = text;
}

void International::SetButtonHelpText(ButtonText button, const String& text)
{
    if (button <= BUTTON_MORE)
        MutableLanguage().m_buttonHelpText[button] = text;
}

namespace
{
const String& EmptyText()
{
    // The getters return references, so the empty text has to outlive the call; one static object
    // serves them all.
    static const String empty;
    return empty;
}
} // namespace

const String& International::GetDayText(DayOfWeek day) const
{
    // The reference points into the record and holds only while that record exists and its text is
    // not set again.
    return day <= SUNDAY ? m_data->m_language.m_dayText[day] : EmptyText();
}

const String& International::GetAbbrevDayText(DayOfWeek day) const
{
    return day <= SUNDAY ? m_data->m_language.m_abbrevDayText[day] : EmptyText();
}

const String& International::GetMonthText(USHORT month) const
{
    return month >= 1 && month <= 12 ? m_data->m_language.m_monthText[month - 1] : EmptyText();
}

const String& International::GetAbbrevMonthText(USHORT month) const
{
    return month >= 1 && month <= 12 ? m_data->m_language.m_abbrevMonthText[month - 1] : EmptyText();
}

const String& International::GetButtonText(ButtonText button) const
{
    return button <= BUTTON_MORE ? m_data->m_language.m_buttonText[button] : EmptyText();
}

const String& International::GetButtonHelpText(ButtonText button) const
{
    return button <= BUTTON_MORE ? m_data->m_language.m_buttonHelpText[button] : EmptyText();
}

// Format setters.

void International::SetDateFormat(DateFormat format)
{
    // This setter and the format setters after it store the value unchecked, and they detach a
    // shared record even when the value is the same as before.
    MutableFormat().m_dateFormat = format;
}
void International::SetDateSep(char sep)
{
    MutableFormat().m_dateSep = sep;
}
void International::SetDateDayLeadingZero(BOOL on)
{
    MutableFormat().m_dateDayLeadingZero = on;
}
void International::SetDateMonthLeadingZero(BOOL on)
{
    MutableFormat().m_dateMonthLeadingZero = on;
}
void International::SetDateCentury(BOOL on)
{
    MutableFormat().m_dateCentury = on;
}
void International::SetLongDateFormat(DateFormat format)
{
    MutableFormat().m_longDateFormat = format;
}
void International::SetLongDateDayOfWeekFormat(DayOfWeekFormat format)
{
    MutableFormat().m_longDateDayOfWeekFormat = format;
}
void International::SetLongDateDayLeadingZero(BOOL on)
{
    MutableFormat().m_longDateDayLeadingZero = on;
}
void International::SetLongDateDayOfWeekSep(const String& text)
{
    MutableFormat().m_longDateDayOfWeekSep = text;
}
void International::SetLongDateDaySep(const String& text)
{
    MutableFormat().m_longDateDaySep = text;
}
void International::SetLongDateMonthSep(const String& text)
{
    MutableFormat().m_longDateMonthSep = text;
}
void International::SetLongDateYearSep(const String& text)
{
    MutableFormat().m_longDateYearSep = text;
}
void International::SetLongDateMonthFormat(MonthFormat format)
{
    MutableFormat().m_longDateMonthFormat = format;
}
void International::SetLongDateCentury(BOOL on)
{
    MutableFormat().m_longDateCentury = on;
}
void International::SetTimeFormat(TimeFormat format)
{
    MutableFormat().m_timeFormat = format;
}
void International::SetTimeSep(char sep)
{
    MutableFormat().m_timeSep = sep;
}
void International::SetTime100SecSep(char sep)
{
    MutableFormat().m_time100SecSep = sep;
}
void International::SetTimeLeadingZero(BOOL on)
{
    MutableFormat().m_timeLeadingZero = on;
}
void International::SetTimeAM(const String& text)
{
    MutableFormat().m_timeAM = text;
}
void International::SetTimePM(const String& text)
{
    MutableFormat().m_timePM = text;
}
void International::SetNumThousandSep(char sep)
{
    MutableFormat().m_numThousandSep = sep;
}
void International::EnableNumThousandSep(BOOL on)
{
    // The switch is stored apart from the character, so turning the separator off and on again
    // keeps the one chosen with SetNumThousandSep.
    MutableFormat().m_numThousandSepEnabled = on;
}
void International::SetNumDecimalSep(char sep)
{
    MutableFormat().m_numDecimalSep = sep;
}
void International::SetNumLeadingZero(BOOL on)
{
    MutableFormat().m_numLeadingZero = on;
}
void International::SetNumDigits(USHORT digits)
{
    MutableFormat().m_numDigits = digits;
}
void International::SetNumTrailingZeros(BOOL on)
{
    MutableFormat().m_numTrailingZeros = on;
}
void International::SetCurrPositiveFormat(USHORT format)
{
    MutableFormat().m_currPositiveFormat = format;
}
void International::SetCurrNegativeFormat(USHORT format)
{
    MutableFormat().m_currNegativeFormat = format;
}
void International::SetCurrSymbol(const String& text)
{
    MutableFormat().m_currSymbol = text;
}
void International::SetCurrBankSymbol(const String& text)
{
    MutableFormat().m_currBankSymbol = text;
}
void International::SetCurrDigits(USHORT digits)
{
    MutableFormat().m_currDigits = digits;
}
void International::SetCurrZeroChar(char c)
{
    MutableFormat().m_currZeroChar = c;
}
void International::SetListSep(char sep)
{
    MutableFormat().m_listSep = sep;
}
void International::SetMeasurementSystem(MeasurementSystem system)
{
    MutableFormat().m_measurementSystem = system;
}

// Character rules.

CharSet International::ResolveCharSet(CharSet charSet) const
{
    // Callers reject unconverted sets first, as IsUnconverted lets CHARSET_SYSTEM through to be
    // replaced here.
    return charSet == CHARSET_SYSTEM ? GetSystemCharSet() : charSet;
}

namespace
{
// Sets 0 and 10, and any value that names no set.
bool IsUnconverted(CharSet charSet)
{
    return charSet < CHARSET_ANSI || charSet > CHARSET_SYSTEM;
}
} // namespace

String International::Upper(const String& text, CharSet charSet) const
{
    // Works on a copy, so the caller's text stays as it is; ToUpper changes its argument in place.
    String result = text;
    ToUpper(result, charSet);
    return result;
}

String International::Lower(const String& text, CharSet charSet) const
{
    String result = text;
    ToLower(result, charSet);
    return result;
}

void International::ToUpper(String& text, CharSet charSet) const
{
    if (IsUnconverted(charSet))
        return;
    // A table may bring its own function; a null pointer selects the general one. Both get the
    // resolved set and the table's identifier.
    const LanguageTable& table = m_data->m_language;
    (table.m_toUpper ? table.m_toUpper : &ToUpperByLanguage)(text, ResolveCharSet(charSet), table.m_language);
}

void International::ToLower(String& text, CharSet charSet) const
{
    if (IsUnconverted(charSet))
        return;
    const LanguageTable& table = m_data->m_language;
    (table.m_toLower ? table.m_toLower : &ToLowerByLanguage)(text, ResolveCharSet(charSet), table.m_language);
}

// Shared path of the five class tests: own comes from the language table and may be null, in which
// case builtIn is called.
BOOL International::Test(IntlTestFn own, IntlTestFn builtIn, const String& text, CharSet charSet) const
{
    if (IsUnconverted(charSet))
        return FALSE;
    return (own ? own : builtIn)(text, ResolveCharSet(charSet), m_data->m_language.m_language);
}

BOOL International::IsUpper(const String& text, CharSet charSet) const
{
    return Test(m_data->m_language.m_isUpper, &IsUpperByLanguage, text, charSet);
}

BOOL International::IsLower(const String& text, CharSet charSet) const
{
    return Test(m_data->m_language.m_isLower, &IsLowerByLanguage, text, charSet);
}

BOOL International::IsAlpha(const String& text, CharSet charSet) const
{
    return Test(m_data->m_language.m_isAlpha, &IsAlphaByLanguage, text, charSet);
}

BOOL International::IsNumeric(const String& text, CharSet charSet) const
{
    return Test(m_data->m_language.m_isNumeric, &IsNumericByLanguage, text, charSet);
}

BOOL International::IsAlphaNumeric(const String& text, CharSet charSet) const
{
    return Test(m_data->m_language.m_isAlphaNumeric, &IsAlphaNumericByLanguage, text, charSet);
}

USHORT International::Compare(const String& first, const String& second, CharSet charSet) const
{
    if (IsUnconverted(charSet))
    {
        // String::Compare answers 1 when its own text sorts after the other.
        const USHORT result = first.Compare(second);
        // The two conventions are opposite, so the answers are swapped: a first text that sorts
        // after the second gives 1 here and must be returned as 2.
        return result == 0 ? 0 : result == 1 ? 2 : 1;
    }
    const LanguageTable& table = m_data->m_language;
    return (table.m_compare ? table.m_compare : &CompareGeneral)(first, second, ResolveCharSet(charSet),
                                                                 table.m_language);
}

bool International::operator==(const International& other) const
{
    // Sharing a record settles the matter at once; separate records are equal when both tables
    // are.
    return m_data == other.m_data ||
           (m_data->m_language == other.m_data->m_language && m_data->m_format == other.m_data->m_format);
}

// Languages.

USHORT International::GetNeutralLanguage(USHORT language)
{
    // Such identifiers are their own neutral language. This also covers 1023, which has the bit
    // set.
    if (language & 0x200)
        return language;
    // The low ten bits are kept and the rest dropped: 2057 is 0x809 and gives 9, while 3079 is
    // 0xC07, gives 7 and ends as 1031.
    const USHORT primary = language & 0x3FF;
    if (primary == 4 || primary == 9 || primary == 20)
        return primary;
    if (primary == 22)
        return 2070;
    return static_cast<USHORT>(primary + 0x400);
}

USHORT International::GetRealLanguage(USHORT language)
{
    if (language == 0)
        language = GetSystemLanguage(0xFFFF);
    // Tested after the replacement above, so it covers both a caller's LANGUAGE_DONTKNOW and one
    // answered by the system.
    return language == LANGUAGE_DONTKNOW ? 1033 : language;
}

namespace
{
template <typename Table, typename Entry> const Table& Register(Entry* entry, const Table& table)
{
    if (!entry)
    {
        // No lists (out of memory): nothing is stored; the caller still gets the table's values.
        static Table unstored;
        // There is one such object for each kind of table, so the next call that ends here
        // overwrites what an earlier reference shows.
        unstored = table;
        return unstored;
    }
    // An existing table is overwritten in place, so references returned by earlier registrations
    // stay valid and show the new values.
    if (entry->table)
        *entry->table = table;
    else
        entry->table = new Table(table);
    // The values now come from the caller, so the entry is no longer marked as built in or as the
    // system's.
    entry->builtIn = false;
    entry->system = false;
    return *entry->table;
}

template <typename Entry> USHORT Count(Entry* head)
{
    USHORT count = 0;
    for (Entry* entry = head; entry; entry = entry->next)
        ++count;
    return count;
}

template <typename Entry> USHORT IdAt(Entry* head, USHORT index)
{
    // With index 1 the first entry is passed, the index drops to 0 and the second entry's
    // identifier is returned. Each call walks from the head.
    for (Entry* entry = head; entry; entry = entry->next, --index)
        if (index == 0)
            return entry->id;
    return LANGUAGE_DONTKNOW;
}

template <typename Entry> BOOL Has(Entry* head, USHORT id)
{
    for (Entry* entry = head; entry; entry = entry->next)
        if (entry->id == id)
            return TRUE;
    return FALSE;
}
} // namespace

const LanguageTable& International::RegisterLanguage(const LanguageTable& table)
{
    // The table's own m_language picks the entry. Objects built earlier keep their copies and do
    // not see the new table.
    return Register(LanguageEntryOf(table.m_language), table);
}

const FormatTable& International::RegisterFormat(const FormatTable& table)
{
    return Register(FormatEntryOf(table.m_language), table);
}

BOOL International::IsLanguageAvailable(USHORT language)
{
    // Only an exact match counts. An identifier can be missing here and still be accepted by the
    // constructors, which fall back to its neutral language.
    return Has(LanguageList(), language);
}

BOOL International::IsFormatAvailable(USHORT language)
{
    return Has(FormatList(), language);
}

USHORT International::GetAvailableLanguageCount()
{
    return Count(LanguageList());
}

USHORT International::GetAvailableFormatCount()
{
    return Count(FormatList());
}

USHORT International::GetAvailableLanguage(USHORT index)
{
    return IdAt(LanguageList(), index);
}

USHORT International::GetAvailableFormat(USHORT index)
{
    return IdAt(FormatList(), index);
}

void International::UpdateInternationalSystemTables()
{
    // Existing objects hold copies of the tables, so they need another Init to pick up changed
    // settings.
    UpdateSystemTables();
}
