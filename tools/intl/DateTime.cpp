/*
 * Joins a date and a time of day into one moment that can be compared, moved and measured in
 * seconds. The value lives wholly in the two base objects, so they are assigned through qualified
 * calls. Moves by a Time pass through AddHundredths, which carries whole days into the date; moves
 * by a number of days touch the date alone.
 */
#include "tools/intl/DateTime.h"

#include "os2/DosSystem.h"

namespace
{
constexpr std::int64_t kDay = 24 * 360000; // hundredths
}

DateTime::DateTime()
{
    // One reading, so that the date and the time belong together.
    DATETIME now{};
    // The base classes' default constructors have already run; both their values are replaced from
    // this reading.
    DosGetDateTime(&now);
    Date::operator=(Date(now.day, now.month, now.year));
    Time::operator=(Time(now.hours, now.minutes, now.seconds, now.hundredths));
}

bool operator>(const DateTime& a, const DateTime& b)
{
    if (a.GetDate() != b.GetDate())
        return a.GetDate() > b.GetDate();
    return a.GetTime() > b.GetTime();
}

bool operator<(const DateTime& a, const DateTime& b)
{
    if (a.GetDate() != b.GetDate())
        return a.GetDate() < b.GetDate();
    return a.GetTime() < b.GetTime();
}

BOOL DateTime::IsBetween(const DateTime& from, const DateTime& to) const
{
    // Both ends belong to the range. When from is later than to, no moment fits.
    return *this >= from && *this <= to ? TRUE : FALSE;
}

ULONG DateTime::GetSecFromDateTime(const Date& date) const
{
    if (GetDatePart() < date)
        return 0;
    const ULONG days = static_cast<ULONG>(GetDatePart() - date);
    return days * 86400u + GetHour() * 3600u + GetMin() * 60u + GetSec();
}

void DateTime::MakeDateTimeFromSec(const Date& date, ULONG seconds)
{
    Date::operator=(date);
    // The days must be taken out before the remainder is split: 90061 seconds are one day and
    // 1:01:01.
    Date::operator+=(static_cast<LONG>(seconds / 86400));
    seconds %= 86400;
    Time::operator=(Time(seconds / 3600, seconds / 60 % 60, seconds % 60, 0));
}

void DateTime::AddHundredths(std::int64_t hundredths)
{
    // The sum is formed before either base changes. 23:00 plus 2:00 gives 9000000, which is one
    // day and 360000, so 1:00 on the next day.
    const std::int64_t x = Time::ToHundredths(*this) + hundredths;
    if (x >= 0)
    {
        Date::operator+=(static_cast<LONG>(x / kDay));
        Time::operator=(Time::FromHundredths(x % kDay));
        return;
    }
    // Back one day for every whole day of the magnitude, and one more for a part day, so that
    // an exact number of days lands on 0:00 and never on 24:00.
    const std::int64_t magnitude = -x;
    // 1:00 minus 2:00 gives a magnitude of 360000: one day back, and 8640000 - 360000 is 23:00.
    const std::int64_t part = magnitude % kDay;
    Date::operator-=(static_cast<LONG>(magnitude / kDay + (part ? 1 : 0)));
    Time::operator=(Time::FromHundredths(part ? kDay - part : 0));
}

DateTime& DateTime::operator+=(const Time& time)
{
    AddHundredths(Time::ToHundredths(time));
    return *this;
}

DateTime& DateTime::operator-=(const Time& time)
{
    AddHundredths(-Time::ToHundredths(time));
    return *this;
}

DateTime operator+(const DateTime& dateTime, LONG days)
{
    DateTime result = dateTime;
    result += days;
    return result;
}

DateTime operator-(const DateTime& dateTime, LONG days)
{
    DateTime result = dateTime;
    result -= days;
    return result;
}

DateTime operator+(const DateTime& dateTime, const Time& time)
{
    DateTime result = dateTime;
    result += time;
    return result;
}

DateTime operator-(const DateTime& dateTime, const Time& time)
{
    DateTime result = dateTime;
    result -= time;
    return result;
}
