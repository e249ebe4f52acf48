/*
 * Turns typed text into a time, holds it within limits and writes it back in the chosen format.
 * TextToTime does the reading and GetTimeText the writing; GetTime, Reformat and ReformatEntryText
 * build on them. The field's text is the primary value: m_curTime stands in when that text can't
 * be read, and m_savedTime is what IsTimeModified compares with. The setters for limits and format
 * end in Reformat. SpinTime moves the part at the caret and rewrites the text without changing
 * m_curTime.
 */
#include "gui/controls/format/TimeFormatter.h"

#include <cstdint>
#include <string>

#include "gui/app/KeyEvent.h"
#include "gui/controls/format/FormatterContext.h"
#include "tools/text/StdString.h"

using tools::Std;
using tools::Str;

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Leading blanks and a sign, then digits up to the first other character; saturated far past
// any time part.
std::int64_t SignedNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Once the value reaches 10^11, further digits are read but not added, so it stays below 10^12
    // and can't overflow.
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        if (value < 100000000000LL)
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

std::string Upper(const std::string& text, const International& international)
{
    return Std(international.Upper(Str(text)));
}

std::int64_t Magnitude(std::int64_t v)
{
    return v < 0 ? -v : v;
}
} // namespace

Time TimeFormatter::ClampedTime(std::int64_t hundredths)
{
    // The limit holds for both signs, since durations may be negative; sums are made in 64 bits
    // and cut here before they are packed.
    const std::int64_t limit = Time::ToHundredths(MaxPackedTime());
    if (hundredths > limit)
        hundredths = limit;
    if (hundredths < -limit)
        hundredths = -limit;
    return Time::FromHundredths(hundredths);
}

TimeFormatter::TimeFormatter() : m_international(FormatterAppInternational()) {}

TimeFormatter::~TimeFormatter() = default;

void TimeFormatter::ReformatAll()
{
    Reformat();
}

void TimeFormatter::SetMin(const Time& min)
{
    // The reformat applies the new limit to the text at once, so the correction Link may be called
    // from within this setter.
    m_min = min;
    ReformatAll();
}

void TimeFormatter::SetMax(const Time& max)
{
    m_max = max;
    ReformatAll();
}

void TimeFormatter::SetFormat(TimeFieldFormat format)
{
    m_format = format;
    ReformatAll();
}

void TimeFormatter::SetDuration(unsigned char on)
{
    m_duration = on != 0;
    ReformatAll();
}

void TimeFormatter::SetStrictFormat(unsigned char on)
{
    m_strictFormat = on != 0;
    ReformatAll();
}

void TimeFormatter::SetInternational(const International& international)
{
    m_international = international;
    ReformatAll();
}

Time TimeFormatter::Limit(const Time& time) const
{
    if (time > m_max)
        return m_max;
    if (time < m_min)
        return m_min;
    return time;
}

String TimeFormatter::GetStartText() const
{
    // A duration written as a time of day would lose its afternoon hours to the 12-hour form.
    const Time time = GetTime();
    return m_duration ? m_international.GetDuration(time, FALSE, FALSE)
                      : m_international.GetTime(time, FALSE, FALSE);
}

String TimeFormatter::GetTimeText(const Time& time) const
{
    if (m_format == TIMEF_SEC_CS)
    {
        // The whole time is counted in seconds, with two places behind the separator: 1 minute
        // 5.07 seconds is 6507 hundredths, giving 65 and 07.
        const std::int64_t hundredths = Magnitude(Time::ToHundredths(time));
        std::string text = std::to_string(hundredths / 100);
        text += m_international.GetTime100SecSep();
        if (hundredths % 100 < 10)
            text += '0';
        text += std::to_string(hundredths % 100);
        return Str(text);
    }
    const BOOL seconds = m_format != TIMEF_NONE;
    const BOOL hundredths = m_format == TIMEF_100TH_SEC;
    return m_duration ? m_international.GetDuration(time, seconds, hundredths)
                      : m_international.GetTime(time, seconds, hundredths);
}

void TimeFormatter::SetUserTime(const Time& time)
{
    // The saved time is left alone, so IsTimeModified can report the change; SetTime copies the
    // limited value afterwards.
    m_curTime = Limit(time);
    if (m_field)
        SetTextKeepingSelection(*m_field, GetTimeText(m_curTime));
    m_modified = FALSE;
}

void TimeFormatter::SetTime(const Time& time)
{
    SetUserTime(time);
    m_savedTime = m_curTime;
    m_emptyTime = FALSE;
}

Time TimeFormatter::GetTime() const
{
    if (!m_field)
        return Time(0);
    Time time(0);
    if (!TextToTime(m_field->GetFormatText(), time, m_format, m_duration, m_international))
        return m_curTime;
    return Limit(time);
}

BOOL TimeFormatter::IsTimeModified() const
{
    // After SetEmptyTime there is no time to compare with, so any text at all counts as a change.
    if (m_emptyTime)
        return m_field && m_field->GetFormatText().Len() != 0;
    return GetTime() != m_savedTime;
}

void TimeFormatter::SetEmptyTime()
{
    if (!m_field)
        return;
    m_field->SetFormatText(String());
    m_emptyTime = TRUE;
}

// Reads up to three parts ending in a separator, then the rest as the last part. On FALSE, time is
// left untouched.
BOOL TimeFormatter::TextToTime(const String& typed, Time& time, TimeFieldFormat format, BOOL duration,
                               const International& international)
{
    std::string rest = Std(typed);
    if (rest.empty())
        return FALSE;
    const char sep = international.GetTimeSep();
    // In a duration "-" is a sign, so it can't also separate parts.
    const std::string separators = duration ? ",.;:/" : ",.;:/-";
    for (char& c : rest)
        if (separators.find(c) != std::string::npos)
            c = sep;

    bool negative = false;
    // The next part up to a separator, or false when none follows.
    auto nextPart = [&](std::int64_t& part)
    {
        // The sign is noted from the text because a zero part loses it: "-0:30" gives hours 0, yet
        // must become minus 30 minutes.
        if (!rest.empty() && rest.front() == '-')
            negative = true;
        const std::size_t at = rest.find(sep);
        if (at == std::string::npos)
            return false;
        part = SignedNumber(rest.substr(0, at));
        rest.erase(0, at + 1);
        return true;
    };

    std::int64_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    std::int64_t parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3 && nextPart(parts[count]))
        ++count;
    if (!rest.empty() && rest.front() == '-')
        negative = true;
    // The number ends at the first non-digit, while rest keeps its tail for the AM/PM search
    // below.
    const std::int64_t last = SignedNumber(rest);
    if (format == TIMEF_SEC_CS)
    {
        // Without enough parts the leading ones are missing: a single number is seconds, and two
        // are seconds and hundredths.
        switch (count)
        {
        case 0:
            seconds = last;
            break;
        case 1:
            seconds = parts[0];
            hundredths = last;
            break;
        case 2:
            minutes = parts[0];
            seconds = parts[1];
            hundredths = last;
            break;
        default:
            hours = parts[0];
            minutes = parts[1];
            seconds = parts[2];
            hundredths = last;
            break;
        }
        // A leading part may exceed 59 and is carried upward, so "125" becomes 2 minutes 5
        // seconds; otherwise the range test below would refuse it.
        if (count < 2)
        {
            minutes += seconds / 60;
            seconds %= 60;
        }
        if (count < 3)
        {
            hours += minutes / 60;
            minutes %= 60;
        }
    }
    else
    {
        // These formats fill from the hours down, so "8:30" is 8 hours 30 minutes, and a number
        // without a separator is refused.
        if (count == 0)
            return FALSE;
        hours = parts[0];
        if (count == 1)
            minutes = last;
        else
        {
            minutes = parts[1];
            if (count == 2)
                seconds = last;
            else
            {
                seconds = parts[2];
                hundredths = last;
            }
        }
    }
    // Checked before the format drops its unused parts, so "8:30:75" fails even when seconds
    // aren't shown.
    if (Magnitude(minutes) > 59 || Magnitude(seconds) > 59 || Magnitude(hundredths) > 100)
        return FALSE;
    if (format == TIMEF_NONE)
        seconds = hundredths = 0;
    else if (format == TIMEF_SEC)
        hundredths = 0;

    // One negative part makes the whole duration negative: "1:-30" is minus 1 hour 30 minutes.
    const bool anyNegative = negative || hours < 0 || minutes < 0 || seconds < 0 || hundredths < 0;
    if (!duration)
    {
        if (anyNegative)
            return FALSE;
        const std::string tail = Upper(rest, international);
        const std::string pm = Upper(Std(international.GetTimePM()), international);
        const std::string am = Upper(Std(international.GetTimeAM()), international);
        // "1:30 PM" becomes 13:30 and "12:30 AM" 0:30, while 12 PM stays 12. The empty test
        // matters because an empty marker would be found in every text.
        if (!pm.empty() && tail.find(pm) != std::string::npos && hours < 12)
            hours += 12;
        if (!am.empty() && tail.find(am) != std::string::npos && hours == 12)
            hours = 0;
    }
    std::int64_t total = Magnitude(hundredths) + Magnitude(seconds) * 100 + Magnitude(minutes) * 6000;
    // Hours far beyond the packed form would overflow the sum.
    const std::int64_t h = Magnitude(hours) > 10000000 ? 10000000 : Magnitude(hours);
    total += h * 360000;
    time = ClampedTime(duration && anyNegative ? -total : total);
    return TRUE;
}

void TimeFormatter::Reformat()
{
    if (!m_field)
        return;
    Time time(0);
    if (!TextToTime(m_field->GetFormatText(), time, m_format, m_duration, m_international))
    {
        // An unreadable text, the empty one included, is replaced by the current time. SetTime
        // also makes that the saved time and ends the empty state.
        SetTime(m_curTime);
        return;
    }
    Time limited(time);
    // When the Link refuses, the typed text and the modified flag stay as they are.
    if (!LimitWithCorrection(time, limited))
        return;
    m_field->SetFormatText(GetTimeText(limited));
    m_modified = FALSE;
    // Reading the written text back drops what the format doesn't show: without seconds, a limit
    // of 17:30:45 leaves 17:30:00 as the current time.
    Time shown(0);
    m_curTime =
        TextToTime(m_field->GetFormatText(), shown, m_format, m_duration, m_international) ? shown : limited;
}

BOOL TimeFormatter::FilterTimeKey(const KeyEvent& event) const
{
    if (!m_strictFormat)
        return TRUE;
    const USHORT code = event.GetKeyCode().GetCode();
    if (code >= 768 && code <= 1535)
        return TRUE;
    const char c = event.GetCharCode();
    if (c == 0)
        return FALSE;
    if (IsDigit(c) || c == m_international.GetTimeSep())
        return TRUE;
    if ((m_format == TIMEF_100TH_SEC || m_format == TIMEF_SEC_CS) && c == m_international.GetTime100SecSep())
        return TRUE;
    return m_duration && c == '-';
}

void TimeFormatter::WriteKeepingCurrent(const Time& time)
{
    // SetUserTime overwrites m_curTime, so it is put back; a spin changes the text, not the value
    // used when a text can't be read.
    const Time current = m_curTime;
    SetUserTime(time);
    m_curTime = current;
}

void TimeFormatter::ApplyTime(const Time& time)
{
    if (!m_field)
        return;
    WriteForSpin(*m_field, [&] { WriteKeepingCurrent(time); });
}

BOOL TimeFormatter::SpinTime(BOOL up)
{
    if (!m_field)
        return FALSE;
    const Time time = GetTime();
    if (time == (up ? m_max : m_min))
        return FALSE;
    const std::string text = Std(m_field->GetFormatText());
    FormatSelection selection = m_field->GetFormatSelection();
    if (selection.min > selection.max)
        selection = {selection.max, selection.min};
    const std::size_t caret = static_cast<std::size_t>(selection.min < 0 ? 0 : selection.min);
    const char sep100 = m_international.GetTime100SecSep();
    std::int64_t unit = 0;
    if (m_format == TIMEF_SEC_CS)
    {
        // The caret must stand behind the separator to move hundredths; before it, or without one,
        // a step is a whole second.
        const std::size_t at = text.find(sep100);
        unit = at == std::string::npos || at >= caret ? 100 : 1;
    }
    else
    {
        // Separators left of the caret choose the part: in "12:30:15" a caret at 4 has passed one,
        // so index is 2 and the step 6000, one minute.
        int index = 1;
        for (std::size_t i = 0; i < caret && i < text.size(); ++i)
            if (text[i] == m_international.GetTimeSep() || text[i] == sep100)
                ++index;
        static const std::int64_t kUnits[4] = {360000, 6000, 100, 1};
        unit = index > 4 ? 0 : kUnits[index - 1];
    }
    std::int64_t sum = Time::ToHundredths(time) + (up ? unit : -unit);
    if (!m_duration)
    {
        const std::int64_t dayEnd = Time::ToHundredths(Time(23595999));
        // A time of day stops at the ends of the day instead of wrapping: 23:30 plus an hour gives
        // 23:59:59.99.
        sum = sum < 0 ? 0 : sum > dayEnd ? dayEnd : sum;
    }
    Time result = ClampedTime(sum);
    if (up && result > m_max)
        result = m_max;
    if (!up && result < m_min)
        result = m_min;
    ApplyTime(result);
    return result != time;
}

BOOL TimeFormatter::LimitWithCorrection(const Time& time, Time& limited)
{
    limited = Limit(time);
    if (limited == time || !m_correctionHdl.IsSet())
        return TRUE;
    // The handler can read the proposed time from m_correctedTime only during the call, as it is
    // overwritten right after. A result of 0 refuses the correction.
    m_correctedTime = limited;
    const LONG accepted = m_correctionHdl.Call(this);
    m_correctedTime = FormatterNow();
    return accepted != 0;
}

BOOL TimeFormatter::ReformatEntryText(const String& text, String& out)
{
    Time time(0);
    // Both FALSE returns leave out untouched, so the caller's entry can stay as it is.
    if (!TextToTime(text, time, m_format, m_duration, m_international))
        return FALSE;
    Time limited(time);
    if (!LimitWithCorrection(time, limited))
        return FALSE;
    out = GetTimeText(limited);
    return TRUE;
}
