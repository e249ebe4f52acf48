// Line attributes: colour, width and style, shared copy on write.
#pragma once

#include "gui/base/Color.h"

class ResId;

// How the output device draws a line.
using PenStyle = ULONG;
inline constexpr PenStyle PEN_NULL = 0;
inline constexpr PenStyle PEN_SOLID = 1;
inline constexpr PenStyle PEN_DOT = 2;
inline constexpr PenStyle PEN_DASH = 3;
inline constexpr PenStyle PEN_DASHDOT = 4;

struct PenData
{
    USHORT refCount = 1;
    PenStyle style = PEN_SOLID;
    Color color;
    ULONG width = 0;
};

class Pen
{
public:
    // The static default: black, width 0, solid.
    Pen();
    Pen(const Pen& other);
    // From its resource record; a missing one is reported (again) and leaves the default.
    explicit Pen(const ResId& id);
    explicit Pen(PenStyle style);
    Pen(const Color& color, ULONG width = 0, PenStyle style = PEN_SOLID);
    ~Pen();
    Pen& operator=(const Pen& other);

    void SetColor(const Color& color);
    void SetWidth(ULONG width);
    void SetStyle(PenStyle style);
    const Color& GetColor() const { return m_data->color; }
    ULONG GetWidth() const { return m_data->width; }
    PenStyle GetStyle() const { return m_data->style; }

    bool operator==(const Pen& other) const;
    bool operator!=(const Pen& other) const { return !(*this == other); }

    // The pen resource record's data after its header: flags, width, style, then a colour record
    // when flag 0x0001 is set. FALSE when the data is too short for what its flags announce.
    BOOL ReadResourceData(const BYTE* data, ULONG size);

    const PenData* ImplGetData() const { return m_data; }

private:
    PenData* m_data;
};
