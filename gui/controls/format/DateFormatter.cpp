/*
 * Turns typed text into a date, writes dates back as text and keeps them inside the range.
 * TextToDate does the reading for the field and for list entries, GetDateText the writing in the
 * short or long form. m_curDate is what the field falls back to when its text cannot be read:
 * SetDate, SetUserDate and an accepted Reformat move it, while the spin steps leave it alone. The
 * setters for range, form and International end in ReformatAll, which a box overrides to cover its
 * list as well.
 */
#include "gui/controls/format/DateFormatter.h"

#include <string>
#include <string_view>

#include "gui/app/KeyEvent.h"
#include "gui/controls/format/FormatterContext.h"
#include "tools/text/StdString.h"

using tools::Std;

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading digits of a text, saturated far above any date part.
ULONG LeadingNumber(std::string_view text, std::size_t& end)
{
    ULONG value = 0;
    end = 0;
    while (end < text.size() && IsDigit(text[end]))
    {
        // Growth stops at seven digits, so a long run cannot overflow, yet end still moves past
        // all of it: 12345678 gives 1234567 with end at 8.
        if (value < 1000000)
            value = value * 10 + static_cast<ULONG>(text[end] - '0');
        ++end;
    }
    return value;
}

// Skips to the next run of digits, returns it and cuts everything up to its end from rest, so
// repeated calls walk through the text. With no digits left the result is 0, which TextToDate
// refuses as a day or month.
ULONG ReadNumber(std::string& rest)
{
    std::size_t first = 0;
    while (first < rest.size() && !IsDigit(rest[first]))
        ++first;
    rest.erase(0, first);
    std::size_t end = 0;
    const ULONG value = LeadingNumber(rest, end);
    rest.erase(0, end);
    return value;
}

// Looks for a month name anywhere in rest, byte for byte and from January on, trying the full name
// before the short one. Everything up to the end of the name is cut. Without a name the next
// number is taken as the month.
ULONG ReadMonth(std::string& rest, const International& international)
{
    for (USHORT month = 1; month <= 12; ++month)
        for (const String* name :
             {&international.GetMonthText(month), &international.GetAbbrevMonthText(month)})
        {
            const std::string text = Std(*name);
            // An empty name would be found at position 0 of any text and decide the month.
            if (text.empty())
                continue;
            const std::size_t at = rest.find(text);
            if (at != std::string::npos)
            {
                rest.erase(0, at + text.size());
                return month;
            }
        }
    return ReadNumber(rest);
}

ULONG PartNumber(std::string_view part)
{
    std::size_t end = 0;
    return LeadingNumber(part, end);
}

// Chooses the way TextToDate reads: with a letter the text may hold a month name, without one it
// is split at separators.
bool HasLetter(std::string_view text, const International& international)
{
    for (char c : text)
    {
        // Only bytes past ASCII need the language's character table.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
        // The cast is needed because char may be signed, and such bytes would then compare as
        // negative.
        if (static_cast<unsigned char>(c) >= 0x80 && international.IsAlpha(String(c)))
            return true;
    }
    return false;
}

USHORT DaysInMonth(USHORT month, USHORT year)
{
    return Date(1, month, year).GetDaysInMonth();
}
} // namespace

DateFormatter::DateFormatter() : m_international(FormatterAppInternational()) {}

DateFormatter::~DateFormatter() = default;

void DateFormatter::ReformatAll()
{
    Reformat();
}

void DateFormatter::SetMin(const Date& min)
{
    m_min = min;
    ReformatAll();
}

void DateFormatter::SetMax(const Date& max)
{
    m_max = max;
    ReformatAll();
}

void DateFormatter::SetLongFormat(unsigned char on)
{
    m_longFormat = on != 0;
    ReformatAll();
}

void DateFormatter::SetStrictFormat(unsigned char on)
{
    m_strictFormat = on != 0;
    ReformatAll();
}

void DateFormatter::SetInternational(const International& international)
{
    m_international = international;
    ReformatAll();
}

String DateFormatter::GetDateText(const Date& date) const
{
    return m_longFormat ? m_international.GetLongDate(date) : m_international.GetDate(date);
}

Date DateFormatter::Limit(const Date& date) const
{
    if (date > m_max)
        return m_max;
    if (date < m_min)
        return m_min;
    return date;
}

// Leaves m_savedDate alone, so IsDateModified can still report the change; SetDate moves both.
void DateFormatter::SetUserDate(const Date& date)
{
    m_curDate = Limit(date);
    if (m_field)
        SetTextKeepingSelection(*m_field, GetDateText(m_curDate));
    m_modified = FALSE;
}

void DateFormatter::SetDate(const Date& date)
{
    SetUserDate(date);
    // Takes the limited date, not the argument, so a date cut to the range does not differ from
    // the saved one.
    m_savedDate = m_curDate;
    m_emptyDate = FALSE;
}

// Parses the text anew on each call, so typing that was not reformatted yet is seen. Unreadable
// text gives the current date, a missing field Date(0).
Date DateFormatter::GetDate() const
{
    if (!m_field)
        return Date(0);
    Date date(0);
    if (!TextToDate(m_field->GetFormatText(), date, m_longFormat, m_international))
        return m_curDate;
    return Limit(date);
}

BOOL DateFormatter::IsDateModified() const
{
    // After SetEmptyDate there is no date to compare with, so any text counts as a change.
    if (m_emptyDate)
        return m_field && m_field->GetFormatText().Len() != 0;
    return GetDate() != m_savedDate;
}

void DateFormatter::SetEmptyDate()
{
    if (!m_field)
        return;
    m_field->SetFormatText(String());
    m_emptyDate = TRUE;
}

// On FALSE the caller's date is left untouched; it is assigned only once the result has proved
// valid.
BOOL DateFormatter::TextToDate(const String& typed, Date& date, BOOL longFormat,
                               const International& international)
{
    const std::string_view text(typed.GetStr(), typed.Len());
    if (text.empty())
        return FALSE;
    const DateFormat order = longFormat ? international.GetLongDateFormat() : international.GetDateFormat();
    // The clock is read only when a year needs it.
    auto thisYear = [] { return static_cast<ULONG>(FormatterToday().GetYear()); };
    ULONG parts[3] = {0, 0, 0};
    if (HasLetter(text, international))
    {
        std::string rest(text);
        // The month's place among the three parts of the order.
        const int monthAt = order == DMY ? 1 : order == MDY ? 0 : 1;
        // Each read cuts what it used from rest, so the loop follows the order of the text. With
        // English names and DMY, "5 March 2024" gives 5, 3 and 2024.
        for (int i = 0; i < 3; ++i)
            parts[i] = i == monthAt ? ReadMonth(rest, international) : ReadNumber(rest);
    }
    else
    {
        // Every one of ",.;:-/" counts as the date separator.
        const char sep = international.GetDateSep();
        const std::string_view view(text);
        auto isSep = [sep](char c)
        { return c == sep || std::string_view(",.;:-/").find(c) != std::string_view::npos; };
        auto findSep = [&](std::size_t from)
        {
            for (std::size_t i = from; i < view.size(); ++i)
                if (isSep(view[i]))
                    return i;
            return std::string_view::npos;
        };
        // Without a separator there is no way to tell the parts apart, so plain digits such as
        // 050324 are refused.
        const std::size_t first = findSep(0);
        if (first == std::string_view::npos)
            return FALSE;
        const std::size_t second = findSep(first + 1);
        const ULONG head = PartNumber(view.substr(0, first));
        if (second == std::string_view::npos)
        {
            // Two parts: this year completes the date, last or (year first) first.
            const ULONG tail = PartNumber(view.substr(first + 1));
            if (order == YMD)
            {
                parts[0] = thisYear();
                parts[1] = head;
                parts[2] = tail;
            }
            else
            {
                parts[0] = head;
                parts[1] = tail;
                parts[2] = thisYear();
            }
        }
        else
        {
            parts[0] = head;
            parts[1] = PartNumber(view.substr(first + 1, second - first - 1));
            parts[2] = PartNumber(view.substr(second + 1));
        }
    }
    // Month, day, year is the starting assumption; the branches below reassign the parts for the
    // other two orders.
    ULONG day = parts[1];
    ULONG month = parts[0];
    ULONG year = parts[2];
    if (order == DMY)
    {
        day = parts[0];
        month = parts[1];
    }
    else if (order == YMD)
    {
        year = parts[0];
        month = parts[1];
        day = parts[2];
    }
    // Tested before the parts are packed into one number, where a month of 100 would carry into
    // the year. Days such as 30 February pass here and are left to IsValid.
    if (day == 0 || month == 0 || day > 31 || month > 12)
        return FALSE;
    // Typed in 2025, the year 24 becomes 24 + 2025 / 100 * 100 = 2024. The long form keeps the
    // year as typed.
    if (!longFormat && year < 100)
        year += thisYear() / 100 * 100;
    // Date takes the decimal form year, month, day: 5 March 2024 is 2024 * 10000 + 3 * 100 + 5 =
    // 20240305. The remainder keeps the year to four digits.
    const Date result((year % 10000) * 10000 + month * 100 + day);
    if (!result.IsValid())
        return FALSE;
    date = result;
    return TRUE;
}

void DateFormatter::Reformat()
{
    if (!m_field)
        return;
    Date date(0);
    if (!TextToDate(m_field->GetFormatText(), date, m_longFormat, m_international))
    {
        // Going through SetDate also makes the fallback the saved date and ends the empty state.
        SetDate(m_curDate);
        return;
    }
    Date limited(date);
    // A refused correction leaves the typed text, the current date and the modified flag as they
    // are.
    if (!LimitWithCorrection(date, limited))
        return;
    m_field->SetFormatText(GetDateText(limited));
    m_modified = FALSE;
    // The shown text may have lost the century; the current date is the date itself.
    m_curDate = limited;
}

// TRUE lets the key through. Only the strict short form is filtered, to digits and the separator;
// key codes 768 to 1535 pass whatever their character is.
BOOL DateFormatter::FilterDateKey(const KeyEvent& event) const
{
    if (!m_strictFormat || m_longFormat)
        return TRUE;
    const USHORT code = event.GetKeyCode().GetCode();
    if (code >= 768 && code <= 1535)
        return TRUE;
    const char c = event.GetCharCode();
    return IsDigit(c) || (c != 0 && c == m_international.GetDateSep());
}

// SetUserDate moves m_curDate, so it is put back afterwards. Text that becomes unreadable after a
// spin step thus falls back to the date from before the step.
void DateFormatter::WriteKeepingCurrent(const Date& date)
{
    const Date current = m_curDate;
    SetUserDate(date);
    m_curDate = current;
}

void DateFormatter::ApplyDate(const Date& date)
{
    if (!m_field)
        return;
    WriteForSpin(*m_field, [&] { WriteKeepingCurrent(date); });
}

BOOL DateFormatter::SpinDate(BOOL up)
{
    if (!m_field)
        return FALSE;
    const Date date = GetDate();
    if (date == (up ? m_max : m_min))
        return FALSE;
    const std::string text = Std(m_field->GetFormatText());
    FormatSelection selection = m_field->GetFormatSelection();
    // A selection may run backwards; the caret test below needs its lower end in min.
    if (selection.min > selection.max)
        selection = {selection.max, selection.min};
    const bool whole = selection.min == 0 && selection.max >= static_cast<LONG>(text.size()) && !text.empty();

    enum class Part
    {
        None,
        Day,
        Month,
        Year
    };
    const DateFormat order =
        m_longFormat ? m_international.GetLongDateFormat() : m_international.GetDateFormat();
    bool fourDigits = m_longFormat ? m_international.IsLongDateCentury() : m_international.IsDateCentury();
    Part part = Part::Day;
    // With the whole text selected no part is singled out, so the day steps.
    if (whole)
        fourDigits = m_longFormat;
    else
    {
        int index = 1;
        if (!m_longFormat)
        {
            // The separators before the caret give the part: in "05.03.2024" a caret at 4 has one
            // before it, so index is 2, the month in DMY. With three or more before it no part is
            // chosen and the date stays.
            const std::size_t caret = static_cast<std::size_t>(selection.min);
            for (std::size_t i = 0; i < caret && i < text.size(); ++i)
                if (text[i] == m_international.GetDateSep())
                    ++index;
        }
        static const Part kOrder[3][3] = {{Part::Month, Part::Day, Part::Year},
                                          {Part::Day, Part::Month, Part::Year},
                                          {Part::Year, Part::Month, Part::Day}};
        part = index > 3 ? Part::None : kOrder[order == MDY ? 0 : order == YMD ? 2 : 1][index - 1];
    }

    USHORT day = date.GetDay();
    USHORT month = date.GetMonth();
    USHORT year = date.GetYear();
    // A year shown with two digits must not leave its century: 2099 stepped to 2100 would show 00,
    // which would be read back as 2000 while today lies in the 2000s.
    const bool yearAtTop = fourDigits ? year == 9999 : year % 100 == 99;
    const bool yearAtBottom = fourDigits ? year == 0 : year % 100 == 0;
    Date result = date;
    switch (part)
    {
    case Part::Day:
        // The Date operators carry into month and year themselves, so only the last day before the
        // year's edge has to be held back.
        if (up && !(month == 12 && day == 31 && yearAtTop))
            ++result;
        else if (!up && !(month == 1 && day == 1 && yearAtBottom))
            --result;
        break;
    case Part::Month:
        if (up)
        {
            if (month < 12)
                ++month;
            else if (!yearAtTop)
            {
                month = 1;
                ++year;
            }
        }
        else if (month > 1)
            --month;
        else if (!yearAtBottom)
        {
            month = 12;
            --year;
        }
        break;
    case Part::Year:
        if (up && !yearAtTop)
            ++year;
        else if (!up && !yearAtBottom)
            --year;
        break;
    case Part::None:
        break;
    }
    if (part == Part::Month || part == Part::Year)
    {
        const USHORT days = DaysInMonth(month, year);
        // The day is cut to the length of the new month: 31 January stepped up a month becomes 28
        // or 29 February, and 29 February 2024 stepped up a year becomes 28 February 2025.
        result = Date(day > days ? days : day, month, year);
    }
    // Writing limits the date too, but the return value has to compare the date that is really
    // shown.
    if (up && result > m_max)
        result = m_max;
    if (!up && result < m_min)
        result = m_min;
    ApplyDate(result);
    return result != date;
}

// Asks the Link only when the limit changed the date; without a Link the limited date is accepted.
// m_correctedDate holds the proposal just for the duration of the call and is set to today
// afterwards.
BOOL DateFormatter::LimitWithCorrection(const Date& date, Date& limited)
{
    limited = Limit(date);
    if (limited == date || !m_correctionHdl.IsSet())
        return TRUE;
    m_correctedDate = limited;
    const LONG accepted = m_correctionHdl.Call(this);
    m_correctedDate = FormatterToday();
    return accepted != 0;
}

// Works on the given text alone and leaves the field, the current date and the modified flag
// untouched.
BOOL DateFormatter::ReformatEntryText(const String& text, String& out)
{
    Date date(0);
    if (!TextToDate(text, date, m_longFormat, m_international))
        return FALSE;
    Date limited(date);
    if (!LimitWithCorrection(date, limited))
        return FALSE;
    out = GetDateText(limited);
    return TRUE;
}
