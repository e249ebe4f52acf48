#include "os2/FileInfo.h"

#include "os2/Clock.h"

namespace os2
{
namespace
{
// The stand-in's own time zone: the virtual clock's fixed zone while that clock runs, the
// host's zone (with its daylight-saving rules) otherwise, as the clock itself reads it.
bool LocalFromHost(std::time_t when, std::tm& tm)
{
    if (IsClockVirtual())
    {
        const std::time_t local = when - static_cast<std::time_t>(ReadClock().minutesWest) * 60;
        return gmtime_r(&local, &tm) != nullptr;
    }
    return localtime_r(&when, &tm) != nullptr;
}

// tm_mday and tm_mon are normalised in place, so that the caller can tell an impossible date.
std::time_t HostFromLocal(std::tm& tm)
{
    if (IsClockVirtual())
    {
        const std::time_t local = timegm(&tm);
        if (local == static_cast<std::time_t>(-1))
            return local;
        return local + static_cast<std::time_t>(ReadClock().minutesWest) * 60;
    }
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
} // namespace

void PackFileTime(std::time_t when, FDATE& date, FTIME& time)
{
    std::tm tm{};
    if (!LocalFromHost(when, tm) || tm.tm_year < 80)
    {
        date = FDATE{1, 1, 0};
        time = FTIME{0, 0, 0};
        return;
    }
    if (tm.tm_year > 80 + 127)
    {
        date = FDATE{31, 12, 127};
        time = FTIME{29, 59, 23};
        return;
    }
    date.day = static_cast<USHORT>(tm.tm_mday);
    date.month = static_cast<USHORT>(tm.tm_mon + 1);
    date.year = static_cast<USHORT>(tm.tm_year - 80);
    time.hours = static_cast<USHORT>(tm.tm_hour);
    time.minutes = static_cast<USHORT>(tm.tm_min);
    time.twosecs = static_cast<USHORT>(tm.tm_sec / 2);
}

bool UnpackFileTime(FDATE date, FTIME time, std::time_t& when)
{
    if (date.day < 1 || date.month < 1 || date.month > 12 || time.hours > 23 || time.minutes > 59 ||
        time.twosecs > 29)
        return false;
    std::tm tm{};
    tm.tm_year = date.year + 80;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = time.hours;
    tm.tm_min = time.minutes;
    tm.tm_sec = time.twosecs * 2;
    when = HostFromLocal(tm);
    // 31 February moves on to March: such a date is no date.
    return when != static_cast<std::time_t>(-1) && tm.tm_mday == date.day && tm.tm_mon == date.month - 1;
}
} // namespace os2
