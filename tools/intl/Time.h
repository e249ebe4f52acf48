// A time of day or a duration packed as the decimal number HHMMSShh, negated as a whole for a
// negative duration. Hours are not limited to 23.
#pragma once

#include "tools/Types.h"

class Time
{
public:
    // Now, from the system clock.
    Time();
    explicit Time(LONG packed) : m_time(packed) {}
    // Hundredths over 99 carry into seconds, seconds over 59 into minutes, minutes over 59 into
    // hours; hours are taken whole.
    Time(ULONG hours, ULONG minutes, ULONG seconds = 0, ULONG hundredths = 0);

    void SetTime(LONG packed) { m_time = packed; }
    LONG GetTime() const { return m_time; }

    // Each replaces one part of the magnitude and keeps the sign.
    void SetHour(USHORT hours);
    void SetMin(USHORT minutes);
    void SetSec(USHORT seconds);
    void Set100Sec(USHORT hundredths);
    USHORT GetHour() const;
    USHORT GetMin() const;
    USHORT GetSec() const;
    USHORT Get100Sec() const;

    LONG GetMSFromTime() const;
    // Milliseconds below 10 are dropped.
    void MakeTimeFromMS(LONG milliseconds);

    Time& operator+=(const Time& other);
    Time& operator-=(const Time& other);
    friend Time operator+(const Time& a, const Time& b);
    friend Time operator-(const Time& a, const Time& b);

    friend bool operator==(const Time& a, const Time& b) { return a.m_time == b.m_time; }
    friend bool operator!=(const Time& a, const Time& b) { return a.m_time != b.m_time; }
    friend bool operator<(const Time& a, const Time& b) { return a.m_time < b.m_time; }
    friend bool operator>(const Time& a, const Time& b) { return a.m_time > b.m_time; }
    friend bool operator<=(const Time& a, const Time& b) { return a.m_time <= b.m_time; }
    friend bool operator>=(const Time& a, const Time& b) { return a.m_time >= b.m_time; }

    // Local time minus UTC.
    static Time GetUTCOffset();
    // Milliseconds since the system started.
    static ULONG GetSystemTicks();

    // Signed hundredths of a second, and back.
    static std::int64_t ToHundredths(const Time& time);
    static Time FromHundredths(std::int64_t hundredths);

private:
    ULONG Magnitude() const;
    void SetMagnitude(ULONG magnitude, bool negative);

    LONG m_time;
};
