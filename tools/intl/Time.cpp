/*
 * Builds, splits and adds times held as packed decimal numbers. The setters and getters work on
 * the unsigned magnitude and treat the sign apart, so a negative duration has the same digits as
 * its positive twin. Sums and differences unpack both sides to signed hundredths of a second and
 * pack the result again, which also brings minutes and seconds back below 60.
 */
#include "tools/intl/Time.h"

#include "os2/DosSystem.h"

namespace
{
constexpr ULONG kHour = 1000000, kMinute = 10000, kSecond = 100;

ULONG Pack(ULONG hours, ULONG minutes, ULONG seconds, ULONG hundredths)
{
    // Unsigned arithmetic: an hour count too large for the packed form wraps instead of
    // overflowing.
    return hours * kHour + minutes * kMinute + seconds * kSecond + hundredths;
}
} // namespace

Time::Time()
{
    DATETIME now{};
    DosGetDateTime(&now);
    *this = Time(now.hours, now.minutes, now.seconds, now.hundredths);
}

Time Time::GetUTCOffset()
{
    // The system keeps minutes west of Greenwich, -1 when not set; the offset is east positive.
    DATETIME now{};
    DosGetDateTime(&now);
    if (now.timezone == -1)
        return Time(0);
    // A stored 210 gives -210 minutes and so -3:30, packed as -3300000. The division works on the
    // absolute value, and the sign is put back by subtracting from zero.
    const int east = -now.timezone;
    const ULONG minutes = static_cast<ULONG>(east < 0 ? -east : east);
    const Time offset(minutes / 60, minutes % 60, 0, 0);
    return east < 0 ? Time(0) - offset : offset;
}

ULONG Time::GetSystemTicks()
{
    ULONG ms = 0;
    // The same index as first and last asks for a single value. The count is 32 bits wide and
    // wraps after about 49.7 days, so intervals need an unsigned difference.
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
    return ms;
}

Time::Time(ULONG hours, ULONG minutes, ULONG seconds, ULONG hundredths)
{
    // The carry has to run from the smallest part upwards: 1:59:59 with 100 hundredths becomes 60
    // seconds, then 60 minutes, then 2:00:00, packed as 2000000.
    seconds += hundredths / 100;
    hundredths %= 100;
    minutes += seconds / 60;
    seconds %= 60;
    hours += minutes / 60;
    minutes %= 60;
    m_time = static_cast<LONG>(Pack(hours, minutes, seconds, hundredths));
}

ULONG Time::Magnitude() const
{
    // Negated as unsigned because the lowest LONG has no positive counterpart.
    return m_time < 0 ? 0u - static_cast<ULONG>(m_time) : static_cast<ULONG>(m_time);
}

void Time::SetMagnitude(ULONG magnitude, bool negative)
{
    // Zero has no sign: once a negative time reaches magnitude 0, later setters treat it as
    // positive.
    m_time = static_cast<LONG>(negative ? 0u - magnitude : magnitude);
}

void Time::SetHour(USHORT hours)
{
    SetMagnitude(Magnitude() % kHour + hours * kHour, m_time < 0);
}

void Time::SetMin(USHORT minutes)
{
    // Keeps the digits above and below the minutes: 12345678 with 5 minutes becomes 12055678. A
    // value over 59 is reduced without a carry into the hours, so 75 sets 15.
    const ULONG m = Magnitude();
    SetMagnitude(m / kHour * kHour + (minutes % 60) * kMinute + m % kMinute, m_time < 0);
}

void Time::SetSec(USHORT seconds)
{
    const ULONG m = Magnitude();
    SetMagnitude(m / kMinute * kMinute + (seconds % 60) * kSecond + m % kSecond, m_time < 0);
}

void Time::Set100Sec(USHORT hundredths)
{
    const ULONG m = Magnitude();
    SetMagnitude(m / kSecond * kSecond + hundredths % 100, m_time < 0);
}

USHORT Time::GetHour() const
{
    return static_cast<USHORT>(Magnitude() / kHour);
}

USHORT Time::GetMin() const
{
    // Takes two decimal digits, not a remainder of 60, so a raw packed 750000 reports 75 minutes.
    return static_cast<USHORT>(Magnitude() / kMinute % 100);
}

USHORT Time::GetSec() const
{
    return static_cast<USHORT>(Magnitude() / kSecond % 100);
}

USHORT Time::Get100Sec() const
{
    return static_cast<USHORT>(Magnitude() % 100);
}

LONG Time::GetMSFromTime() const
{
    const ULONG ms = GetHour() * 3600000u + GetMin() * 60000u + GetSec() * 1000u + Get100Sec() * 10u;
    return static_cast<LONG>(m_time < 0 ? 0u - ms : ms);
}

void Time::MakeTimeFromMS(LONG milliseconds)
{
    // Dividing the magnitude drops the odd milliseconds towards zero for both signs: -1239 becomes
    // -123 hundredths.
    const ULONG magnitude =
        milliseconds < 0 ? 0u - static_cast<ULONG>(milliseconds) : static_cast<ULONG>(milliseconds);
    *this = FromHundredths(milliseconds < 0 ? -static_cast<std::int64_t>(magnitude / 10) : magnitude / 10);
}

std::int64_t Time::ToHundredths(const Time& time)
{
    const std::int64_t h = static_cast<std::int64_t>(time.Get100Sec()) + time.GetSec() * 100 +
                           time.GetMin() * 6000 + static_cast<std::int64_t>(time.GetHour()) * 360000;
    return time.m_time < 0 ? -h : h;
}

Time Time::FromHundredths(std::int64_t hundredths)
{
    const bool negative = hundredths < 0;
    // Splits the magnitude into parts: 450000 hundredths are 1 hour and 15 minutes, packed as
    // 1150000.
    const std::uint64_t h = negative ? 0 - static_cast<std::uint64_t>(hundredths) : hundredths;
    Time time(0);
    time.SetMagnitude(Pack(static_cast<ULONG>(h / 360000), h / 6000 % 60, h / 100 % 60, h % 100), negative);
    return time;
}

// Packed numbers cannot be added directly: 1:59 plus 0:01 would give 1600000, an hour and sixty
// minutes. As hundredths, 714000 plus 6000 is 720000, which packs to 2000000.
Time& Time::operator+=(const Time& other)
{
    *this = FromHundredths(ToHundredths(*this) + ToHundredths(other));
    return *this;
}

Time& Time::operator-=(const Time& other)
{
    *this = FromHundredths(ToHundredths(*this) - ToHundredths(other));
    return *this;
}

Time operator+(const Time& a, const Time& b)
{
    Time result = a;
    result += b;
    return result;
}

Time operator-(const Time& a, const Time& b)
{
    Time result = a;
    result -= b;
    return result;
}
