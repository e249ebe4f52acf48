// A rectangle of four longs with inclusive edges. Right or bottom equal to RECT_EMPTY marks it
// empty; a rectangle may be mirrored (right < left or bottom < top) until Justify orders it.
#pragma once

#include "tools/containers/Pair.h"

inline constexpr LONG RECT_EMPTY = -32767;

class Rectangle
{
public:
    constexpr Rectangle() = default;
    constexpr Rectangle(LONG left, LONG top, LONG right, LONG bottom)
        : m_left(left), m_top(top), m_right(right), m_bottom(bottom)
    {
    }
    constexpr Rectangle(const Point& topLeft, const Point& bottomRight)
        : Rectangle(topLeft.X(), topLeft.Y(), bottomRight.X(), bottomRight.Y())
    {
    }
    Rectangle(const Point& topLeft, const Size& size) : m_left(topLeft.X()), m_top(topLeft.Y())
    {
        SetSize(size);
    }

    LONG& Left() { return m_left; }
    LONG& Top() { return m_top; }
    LONG& Right() { return m_right; }
    LONG& Bottom() { return m_bottom; }
    constexpr LONG Left() const { return m_left; }
    constexpr LONG Top() const { return m_top; }
    constexpr LONG Right() const { return m_right; }
    constexpr LONG Bottom() const { return m_bottom; }

    constexpr Point TopLeft() const { return Point(m_left, m_top); }
    constexpr Point BottomRight() const { return Point(m_right, m_bottom); }

    // Width and height count both edges; a mirrored extent is negative, an empty one 0.
    LONG GetWidth() const;
    LONG GetHeight() const;
    Size GetSize() const { return Size(GetWidth(), GetHeight()); }

    constexpr BOOL IsEmpty() const { return m_right == RECT_EMPTY || m_bottom == RECT_EMPTY; }
    void SetEmpty()
    {
        m_right = RECT_EMPTY;
        m_bottom = RECT_EMPTY;
    }

    // Moves the top-left corner and keeps the size (an empty extent stays empty).
    void SetPos(const Point& topLeft);
    void Move(LONG dx, LONG dy);
    void SetSize(const Size& size);

    Rectangle& Union(const Rectangle& other);
    Rectangle& Intersection(const Rectangle& other);
    void Justify();

    BOOL IsInside(const Point& point) const;
    BOOL IsInside(const Rectangle& other) const;
    BOOL IsOver(const Rectangle& other) const;

    constexpr bool operator==(const Rectangle& other) const
    {
        return m_left == other.m_left && m_top == other.m_top && m_right == other.m_right &&
               m_bottom == other.m_bottom;
    }

private:
    LONG m_left = 0;
    LONG m_top = 0;
    LONG m_right = RECT_EMPTY;
    LONG m_bottom = RECT_EMPTY;
};

// Left, top, right, bottom as four 32-bit numbers, or packed like Pair with two header bytes.
LuStream& operator>>(LuStream& stream, Rectangle& rect);
LuStream& operator<<(LuStream& stream, const Rectangle& rect);
