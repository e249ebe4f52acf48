// The texts of dates, times, durations, numbers and amounts.
#include "tools/intl/International.h"
#include "tools/text/StdString.h"

#include <string>

using tools::Std;
using tools::Str;

namespace
{
// Decimal digits of a value, at least width of them.
std::string Digits(ULONG value, std::size_t width = 1)
{
    std::string digits = std::to_string(value);
    // Pads but never cuts: 7 at width 2 becomes 07, and 123 stays 123.
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

std::string Part(ULONG value, bool leadingZero)
{
    return Digits(value, leadingZero ? 2 : 1);
}

// Joins three parts in the order of a DateFormat.
std::string InOrder(DateFormat order, const std::string& day, const std::string& month,
                    const std::string& year)
{
    // The parts arrive with their separators attached, so nothing is put between them; an unknown
    // order falls back to DMY.
    switch (order)
    {
    case MDY:
        return month + day + year;
    case YMD:
        return year + month + day;
    case DMY:
    default:
        return day + month + year;
    }
}
} // namespace

String International::GetDate(const Date& date) const
{
    const FormatTable& f = Format();
    // The date is one decimal number made of year, month and day: 19960305 gives 19960305 / 10000
    // = 1996, 199603 % 100 = 3 and 19960305 % 100 = 5.
    const ULONG packed = date.GetDate();
    // Padding to four digits makes the erase below leave two for years up to 9999: 1996 becomes 96
    // and year 7 becomes 07.
    std::string year = Digits(packed / 10000, 4);
    if (!f.m_dateCentury)
        year.erase(0, 2);
    const std::string sep(1, f.m_dateSep);
    const std::string day = Part(packed % 100, f.m_dateDayLeadingZero);
    const std::string month = Part(packed / 100 % 100, f.m_dateMonthLeadingZero);
    switch (f.m_dateFormat)
    {
    case MDY:
        return Str(month + sep + day + sep + year);
    case YMD:
        return Str(year + sep + month + sep + day);
    case DMY:
    default:
        return Str(day + sep + month + sep + year);
    }
}

String International::GetLongDate(const Date& date) const
{
    const FormatTable& f = Format();
    const ULONG packed = date.GetDate();
    const USHORT monthNumber = static_cast<USHORT>(packed / 100 % 100);
    std::string text;
    if (f.m_longDateDayOfWeekFormat == DAYOFWEEK_SHORT || f.m_longDateDayOfWeekFormat == DAYOFWEEK_LONG)
    {
        const DayOfWeek day = date.GetDayOfWeek();
        text += Std(f.m_longDateDayOfWeekFormat == DAYOFWEEK_SHORT ? GetAbbrevDayText(day) : GetDayText(day));
        text += Std(f.m_longDateDayOfWeekSep);
    }
    // The separators are joined to day and month before InOrder arranges them, so each follows its
    // own part in every order.
    const std::string day = Part(packed % 100, f.m_longDateDayLeadingZero) + Std(f.m_longDateDaySep);
    std::string month;
    switch (f.m_longDateMonthFormat)
    {
    case MONTH_ZERO:
        month = Part(monthNumber, true);
        break;
    case MONTH_SHORT:
        month = Std(GetAbbrevMonthText(monthNumber));
        break;
    case MONTH_LONG:
        month = Std(GetMonthText(monthNumber));
        break;
    case MONTH_NORMAL:
    default:
        month = Part(monthNumber, false);
        break;
    }
    month += Std(f.m_longDateMonthSep);
    std::string year = Digits(packed / 10000, 4);
    if (!f.m_longDateCentury)
        year.erase(0, year.size() - 2);
    year += Std(f.m_longDateYearSep);
    return Str(text + InOrder(f.m_longDateFormat, day, month, year));
}

namespace
{
// Takes the hours apart from the time because the callers differ: GetTime passes an hour of the
// clock, GetDuration the full count. The two flags are independent, so hundredths without seconds
// follow the minutes directly.
std::string ClockText(const FormatTable& f, ULONG hours, const Time& time, BOOL seconds, BOOL hundredths)
{
    std::string text = Part(hours, f.m_timeLeadingZero);
    text += f.m_timeSep;
    text += Digits(time.GetMin(), 2);
    if (seconds)
    {
        text += f.m_timeSep;
        text += Digits(time.GetSec(), 2);
    }
    if (hundredths)
    {
        text += f.m_time100SecSep;
        text += Digits(time.Get100Sec(), 2);
    }
    return text;
}
} // namespace

String International::GetTime(const Time& time, BOOL seconds, BOOL hundredths) const
{
    const FormatTable& f = Format();
    // Reduces times of a day or more to the clock, so hour 25 shows as 1.
    const ULONG hour24 = time.GetHour() % 24;
    ULONG hour = hour24;
    if (f.m_timeFormat == HOUR_12)
    {
        // Maps 13 to 1, and both 0 and 12 to 12, since the remainder is 0 for those two.
        hour = hour24 % 12;
        if (hour == 0)
            hour = 12;
    }
    std::string text = ClockText(f, hour, time, seconds, hundredths);
    // The test uses hour24, because hour no longer tells morning from afternoon: 0:30 and 12:30
    // both have hour 12. The PM text also serves every time in the 24-hour format.
    if (f.m_timeFormat == HOUR_12 && hour24 < 12)
        text += Std(f.m_timeAM);
    else
        text += Std(f.m_timePM);
    return Str(text);
}

String International::GetDuration(const Time& time, BOOL seconds, BOOL hundredths) const
{
    std::string text = ClockText(Format(), time.GetHour(), time, seconds, hundredths);
    // The sign is taken from the whole value, because an hour part of 0 could not show it.
    if (time.GetTime() < 0)
        text.insert(0, 1, '-');
    return Str(text);
}

// Treats the value as fixed-point, with its last decimals digits as the fraction, so no
// floating-point rounding occurs: 1234567 with two decimals stands for 12345.67.
String International::FormatNumber(ULONG magnitude, bool negative, USHORT decimals) const
{
    const FormatTable& f = Format();
    const std::string digits = Digits(magnitude);
    std::string text = negative ? "-" : "";
    const std::size_t sign = text.size();
    std::size_t separatorAt = std::string::npos;
    if (digits.size() > decimals)
    {
        const std::size_t integerDigits = digits.size() - decimals;
        for (std::size_t i = 0; i < integerDigits; ++i)
        {
            // The number of integer digits still to come decides where a group starts. With 12345
            // the separator goes in at i = 2, where 5 - 2 = 3; i > 0 stops one from leading a
            // number such as 123.
            if (i > 0 && f.m_numThousandSepEnabled && (integerDigits - i) % 3 == 0)
                text += f.m_numThousandSep;
            text += digits[i];
        }
        if (decimals)
        {
            separatorAt = text.size();
            text += f.m_numDecimalSep;
            text.append(digits, integerDigits, std::string::npos);
        }
    }
    else
    {
        // The value has no integer digits here, so zeros fill the gap after the separator: 5 with
        // three decimals becomes .005, or 0.005 with the leading zero.
        if (f.m_numLeadingZero)
            text += '0';
        separatorAt = text.size();
        text += f.m_numDecimalSep;
        text.append(decimals - digits.size(), '0');
        text += digits;
    }
    // A fraction is dropped only if all of it is zero: 1200 with two decimals becomes 12, but 1250
    // stays 12.50.
    if (!f.m_numTrailingZeros && decimals && separatorAt != std::string::npos &&
        text.find_first_not_of('0', separatorAt + 1) == std::string::npos)
    {
        text.erase(separatorAt);
        // Zero without a leading zero was .00 and has now lost all its characters, so one digit is
        // put back.
        if (text.size() == sign)
            text += '0';
    }
    return Str(text);
}

String International::GetNum(LONG value, USHORT decimals) const
{
    // The magnitude of the most negative value is taken unsigned.
    const ULONG magnitude = value < 0 ? 0u - static_cast<ULONG>(value) : static_cast<ULONG>(value);
    return FormatNumber(magnitude, value < 0, decimals);
}

String International::GetCurr(LONG value, USHORT decimals) const
{
    const FormatTable& f = Format();
    const ULONG magnitude = value < 0 ? 0u - static_cast<ULONG>(value) : static_cast<ULONG>(value);
    // Formatted without a sign, since the place of the minus depends on m_currNegativeFormat and
    // is settled below.
    std::string number = Std(FormatNumber(magnitude, false, decimals));
    if (f.m_currZeroChar != '0' && decimals && number.size() >= decimals &&
        number.find_first_not_of('0', number.size() - decimals) == std::string::npos)
        number.replace(number.size() - decimals, decimals, decimals, f.m_currZeroChar);
    const std::string s = Std(f.m_currSymbol);
    const std::string& n = number;
    std::string text;
    if (value >= 0)
    {
        switch (f.m_currPositiveFormat)
        {
        case 0:
            text = s + n;
            break;
        case 1:
            text = n + s;
            break;
        case 2:
            text = s + " " + n;
            break;
        case 3:
            text = n + " " + s;
            break;
        default:
            text = n;
            break;
        }
        return Str(text);
    }
    switch (f.m_currNegativeFormat)
    {
    case 0:
        text = "(" + s + n + ")";
        break;
    case 1:
        text = "-" + s + n;
        break;
    case 2:
        text = s + "-" + n;
        break;
    case 3:
        text = s + n + "-";
        break;
    case 4:
        text = "(" + n + s + ")";
        break;
    case 5:
        text = "-" + n + s;
        break;
    case 6:
        text = n + "-" + s;
        break;
    case 7:
        text = n + s + "-";
        break;
    case 8:
        text = "-" + n + " " + s;
        break;
    case 9:
        text = "-" + s + " " + n;
        break;
    case 10:
        text = n + " " + s + "-";
        break;
    case 11:
        text = s + " -" + n;
        break;
    case 12:
        text = s + " " + n + "-";
        break;
    case 13:
        text = n + "- " + s;
        break;
    case 14:
        text = "(" + s + " " + n + ")";
        break;
    case 15:
        text = "(" + n + " " + s + ")";
        break;
    default:
        text = n;
        break;
    }
    return Str(text);
}
