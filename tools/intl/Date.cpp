#include "tools/intl/Date.h"

#include "os2/DosSystem.h"

#include <cstdint>

namespace
{
constexpr USHORT kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Day numbers: 0001-01-01 is day 1. The last date the arithmetic reaches is 9999-12-31.
constexpr std::int64_t kLastDay = 3652059;

bool IsLeap(USHORT year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

USHORT DaysInMonth(USHORT month, USHORT year)
{
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && IsLeap(year) ? 29 : kDaysInMonth[month - 1];
}

// Integer division truncates, as the packed day numbers of year 0 have always been computed.
std::int64_t DateToDays(USHORT day, USHORT month, USHORT year)
{
    const std::int64_t y = static_cast<std::int64_t>(year) - 1;
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    // Months beyond 12 count no more than the whole year.
    for (USHORT m = 1; m < month && m <= 12; ++m)
        days += DaysInMonth(m, year);
    return days + day;
}

std::int64_t DateToDays(const Date& date)
{
    return DateToDays(date.GetDay(), date.GetMonth(), date.GetYear());
}

// For day numbers 1 to kLastDay. The search starts no lower than year 1: the truncated day
// numbers of year 0 end on day 1 as well, and day 1 is 0001-01-01.
Date DaysToDate(std::int64_t days)
{
    USHORT year = static_cast<USHORT>(days < 365 ? 1 : days / 365);
    for (;;)
    {
        const std::int64_t rest = days - (DateToDays(1, 1, year) - 1);
        if (rest < 1)
            --year;
        else if (rest > (IsLeap(year) ? 366 : 365))
            ++year;
        else
        {
            USHORT month = 1;
            USHORT day = static_cast<USHORT>(rest);
            while (day > DaysInMonth(month, year))
                day = static_cast<USHORT>(day - DaysInMonth(month++, year));
            return Date(day, month, year);
        }
    }
}

Date ClampedDate(std::int64_t days)
{
    if (days > kLastDay)
        return Date(99991231);
    if (days <= 0)
        return Date(101);
    return DaysToDate(days);
}
} // namespace

Date::Date()
{
    DATETIME now{};
    DosGetDateTime(&now);
    *this = Date(now.day, now.month, now.year);
}

void Date::SetDay(USHORT day)
{
    m_date = m_date / 100 * 100 + day % 100;
}

void Date::SetMonth(USHORT month)
{
    m_date = m_date / 10000 * 10000 + (month % 100) * 100u + m_date % 100;
}

void Date::SetYear(USHORT year)
{
    m_date = (year % 10000) * 10000u + m_date % 10000;
}

DayOfWeek Date::GetDayOfWeek() const
{
    // Floor modulo: day numbers of year 0 are 0 or negative.
    const std::int64_t r = (DateToDays(*this) - 1) % 7;
    return static_cast<DayOfWeek>(r < 0 ? r + 7 : r);
}

USHORT Date::GetDayOfYear() const
{
    return static_cast<USHORT>(DateToDays(*this) - DateToDays(1, 1, GetYear()) + 1);
}

namespace
{
// Steps 1-3 of the week number: January 1st lies either in week 1 or in the previous year's
// last week (52 or 53).
USHORT WeekOfYearInYear(const Date& date, bool mondayFirst)
{
    const int dayOfYear = date.GetDayOfYear();
    int first = Date(1, 1, date.GetYear()).GetDayOfWeek();
    if (!mondayFirst)
        first = (first + 1) % 7;
    const int t = dayOfYear - 1 + first;
    if (first >= 4)
    {
        if (t < 7)
        {
            if (first == 4)
                return 53;
            if (first == 6)
                return 52;
            return IsLeap(static_cast<USHORT>(date.GetYear() - 1)) ? 53 : 52;
        }
        return static_cast<USHORT>(t / 7);
    }
    return static_cast<USHORT>(t / 7 + 1);
}
} // namespace

USHORT Date::GetWeekOfYear(BOOL mondayFirst) const
{
    const USHORT week = WeekOfYearInYear(*this, mondayFirst);
    if (week != 53)
        return week;
    // Week 53 may be the next year's week 1: its last day decides.
    int weekday = GetDayOfWeek();
    if (!mondayFirst)
        weekday = (weekday + 1) % 7;
    return WeekOfYearInYear(*this + (6 - weekday), mondayFirst);
}

USHORT Date::GetDaysInMonth() const
{
    return DaysInMonth(GetMonth(), GetYear());
}

BOOL Date::IsLeapYear() const
{
    return IsLeap(GetYear());
}

BOOL Date::IsValid() const
{
    const USHORT month = GetMonth();
    const USHORT day = GetDay();
    if (month < 1 || month > 12 || day < 1 || day > GetDaysInMonth())
        return FALSE;
    return m_date >= 15821015 ? TRUE : FALSE;
}

Date& Date::operator+=(LONG days)
{
    *this = ClampedDate(DateToDays(*this) + days);
    return *this;
}

Date& Date::operator-=(LONG days)
{
    *this = ClampedDate(DateToDays(*this) - days);
    return *this;
}

Date& Date::operator++()
{
    const std::int64_t days = DateToDays(*this);
    if (days < kLastDay)
        *this = DaysToDate(days + 1);
    return *this;
}

Date& Date::operator--()
{
    const std::int64_t days = DateToDays(*this);
    if (days > 1)
        *this = DaysToDate(days - 1);
    return *this;
}

Date Date::operator++(int)
{
    const Date old = *this;
    ++*this;
    return old;
}

Date Date::operator--(int)
{
    const Date old = *this;
    --*this;
    return old;
}

Date operator+(const Date& date, LONG days)
{
    Date result = date;
    result += days;
    return result;
}

Date operator-(const Date& date, LONG days)
{
    Date result = date;
    result -= days;
    return result;
}

LONG operator-(const Date& a, const Date& b)
{
    return static_cast<LONG>(DateToDays(a) - DateToDays(b));
}
