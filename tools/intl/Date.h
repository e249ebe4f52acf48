// A calendar date packed as the decimal number YYYYMMDD (proleptic Gregorian calendar).
#pragma once

#include "tools/Types.h"

enum DayOfWeek
{
    MONDAY,
    TUESDAY,
    WEDNESDAY,
    THURSDAY,
    FRIDAY,
    SATURDAY,
    SUNDAY
};

class Date
{
public:
    // Today, from the system clock.
    Date();
    explicit Date(ULONG packed) : m_date(packed) {}
    Date(USHORT day, USHORT month, USHORT year)
        : m_date(static_cast<ULONG>(year % 10000) * 10000 + (month % 100) * 100 + day % 100)
    {
    }

    void SetDate(ULONG packed) { m_date = packed; }
    ULONG GetDate() const { return m_date; }

    // Each part is kept modulo its decimal width: day and month 100, year 10000.
    void SetDay(USHORT day);
    void SetMonth(USHORT month);
    void SetYear(USHORT year);
    USHORT GetDay() const { return static_cast<USHORT>(m_date % 100); }
    USHORT GetMonth() const { return static_cast<USHORT>(m_date / 100 % 100); }
    USHORT GetYear() const { return static_cast<USHORT>(m_date / 10000); }

    DayOfWeek GetDayOfWeek() const;
    USHORT GetDayOfYear() const;
    // TRUE: weeks start on Monday (the ISO 8601 week number); FALSE: on Sunday.
    USHORT GetWeekOfYear(BOOL mondayFirst = TRUE) const;
    // A month outside 1-12 has 31 days.
    USHORT GetDaysInMonth() const;
    BOOL IsLeapYear() const;
    // Month 1-12, day within the month, and not before the Gregorian reform (1582-10-15).
    BOOL IsValid() const;

    // Moves by days; results are clamped to year 0 January 1st (packed 101) and 9999-12-31.
    Date& operator+=(LONG days);
    Date& operator-=(LONG days);
    Date& operator++();
    Date& operator--();
    Date operator++(int);
    Date operator--(int);

    friend Date operator+(const Date& date, LONG days);
    friend Date operator-(const Date& date, LONG days);
    friend LONG operator-(const Date& a, const Date& b);

    friend bool operator==(const Date& a, const Date& b) { return a.m_date == b.m_date; }
    friend bool operator!=(const Date& a, const Date& b) { return a.m_date != b.m_date; }
    friend bool operator<(const Date& a, const Date& b) { return a.m_date < b.m_date; }
    friend bool operator>(const Date& a, const Date& b) { return a.m_date > b.m_date; }
    friend bool operator<=(const Date& a, const Date& b) { return a.m_date <= b.m_date; }
    friend bool operator>=(const Date& a, const Date& b) { return a.m_date >= b.m_date; }

private:
    ULONG m_date;
};
