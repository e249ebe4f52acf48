// A date and a time of that day.
#pragma once

#include "tools/intl/Date.h"
#include "tools/intl/Time.h"

class DateTime : public Date, public Time
{
public:
    // Now, from the system clock.
    DateTime();
    DateTime(const Date& date, const Time& time) : Date(date), Time(time) {}

    const Date& GetDatePart() const { return *this; }
    const Time& GetTimePart() const { return *this; }

    // Dates first, as unsigned numbers, then times.
    friend bool operator>(const DateTime& a, const DateTime& b);
    friend bool operator<(const DateTime& a, const DateTime& b);
    friend bool operator>=(const DateTime& a, const DateTime& b) { return !(a < b); }
    friend bool operator<=(const DateTime& a, const DateTime& b) { return !(a > b); }
    friend bool operator==(const DateTime& a, const DateTime& b)
    {
        return a.GetDate() == b.GetDate() && a.GetTime() == b.GetTime();
    }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }

    BOOL IsBetween(const DateTime& from, const DateTime& to) const;

    // Whole seconds from 00:00 of the date; 0 when this is earlier than the date.
    ULONG GetSecFromDateTime(const Date& date) const;
    void MakeDateTimeFromSec(const Date& date, ULONG seconds);

    // Whole days carry into the date; the time stays within 0:00 to below 24:00.
    DateTime& operator+=(const Time& time);
    DateTime& operator-=(const Time& time);
    DateTime& operator+=(LONG days)
    {
        Date::operator+=(days);
        return *this;
    }
    DateTime& operator-=(LONG days)
    {
        Date::operator-=(days);
        return *this;
    }

    friend DateTime operator+(const DateTime& dateTime, LONG days);
    friend DateTime operator-(const DateTime& dateTime, LONG days);
    friend DateTime operator+(const DateTime& dateTime, const Time& time);
    friend DateTime operator-(const DateTime& dateTime, const Time& time);

private:
    void AddHundredths(std::int64_t hundredths);
};
