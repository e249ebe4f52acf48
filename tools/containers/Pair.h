// Pairs of longs: positions, sizes and ranges. All three share the Pair layout and stream form.
#pragma once

#include "tools/Types.h"

class LuStream;

class Pair
{
public:
    constexpr Pair() = default;
    constexpr Pair(LONG first, LONG second) : m_first(first), m_second(second) {}

    LONG& First() { return m_first; }
    LONG& Second() { return m_second; }
    constexpr LONG First() const { return m_first; }
    constexpr LONG Second() const { return m_second; }

    constexpr bool operator==(const Pair& other) const
    {
        return m_first == other.m_first && m_second == other.m_second;
    }

protected:
    LONG m_first = 0;
    LONG m_second = 0;
};

class Point : public Pair
{
public:
    constexpr Point() = default;
    constexpr Point(LONG x, LONG y) : Pair(x, y) {}

    LONG& X() { return m_first; }
    LONG& Y() { return m_second; }
    constexpr LONG X() const { return m_first; }
    constexpr LONG Y() const { return m_second; }

    void Move(LONG dx, LONG dy)
    {
        m_first += dx;
        m_second += dy;
    }

    Point& operator+=(const Point& other)
    {
        Move(other.m_first, other.m_second);
        return *this;
    }
    Point& operator-=(const Point& other)
    {
        Move(-other.m_first, -other.m_second);
        return *this;
    }
    friend Point operator+(Point a, const Point& b) { return a += b; }
    friend Point operator-(Point a, const Point& b) { return a -= b; }
};

class Size : public Pair
{
public:
    constexpr Size() = default;
    constexpr Size(LONG width, LONG height) : Pair(width, height) {}

    LONG& Width() { return m_first; }
    LONG& Height() { return m_second; }
    constexpr LONG Width() const { return m_first; }
    constexpr LONG Height() const { return m_second; }
};

// Both ends are included.
class Range : public Pair
{
public:
    constexpr Range() = default;
    constexpr Range(LONG min, LONG max) : Pair(min, max) {}

    LONG& Min() { return m_first; }
    LONG& Max() { return m_second; }
    constexpr LONG Min() const { return m_first; }
    constexpr LONG Max() const { return m_second; }

    // The number of indices covered, for an ordered range.
    constexpr ULONG Len() const { return static_cast<ULONG>(m_second) - static_cast<ULONG>(m_first) + 1; }
    constexpr BOOL IsInside(LONG n) const { return m_first <= n && n <= m_second; }

    void Justify()
    {
        if (m_second < m_first)
        {
            LONG t = m_first;
            m_first = m_second;
            m_second = t;
        }
    }
};

// Two 32-bit numbers in the stream's byte order, or the packed form of sign flags and significant
// bytes when the stream's compression word is 0xFFFF. A packed header claiming more than four bytes
// for a value sets ERRCODE_GENERAL and leaves the Pair unchanged.
LuStream& operator>>(LuStream& stream, Pair& pair);
LuStream& operator<<(LuStream& stream, const Pair& pair);
