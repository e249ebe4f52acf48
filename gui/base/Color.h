// Colours: one of the 31 predefined colours, or an explicit colour with 16-bit channels.
#pragma once

#include "tools/Types.h"

class ResId;

class LuStream;

using ColorName = USHORT;
inline constexpr ColorName COL_BLACK = 0;
inline constexpr ColorName COL_BLUE = 1;
inline constexpr ColorName COL_GREEN = 2;
inline constexpr ColorName COL_CYAN = 3;
inline constexpr ColorName COL_RED = 4;
inline constexpr ColorName COL_MAGENTA = 5;
inline constexpr ColorName COL_BROWN = 6;
inline constexpr ColorName COL_GRAY = 7;
inline constexpr ColorName COL_LIGHTGRAY = 8;
inline constexpr ColorName COL_LIGHTBLUE = 9;
inline constexpr ColorName COL_LIGHTGREEN = 10;
inline constexpr ColorName COL_LIGHTCYAN = 11;
inline constexpr ColorName COL_LIGHTRED = 12;
inline constexpr ColorName COL_LIGHTMAGENTA = 13;
inline constexpr ColorName COL_YELLOW = 14;
inline constexpr ColorName COL_WHITE = 15;
// 16-30: the system colours, filled from the window system's colours.
inline constexpr ColorName COL_FIRST_SYSTEM = 16;
inline constexpr ColorName COL_NAME_COUNT = 31;
// Not a row of the table: an explicit colour.
inline constexpr ColorName COL_RGB = 255;

// One row of the predefined colour table.
struct ColorNameEntry
{
    USHORT name;
    USHORT zero;
    USHORT red;
    USHORT green;
    USHORT blue;
    ULONG packed; // 0x00RRGGBB from the channels' high bytes
};

// The table's row for `name` (0-30). The system layer rewrites rows 16-30, and may replace rows
// 1-14 by a screen's nearest colours; every colour naming a row sees the change.
ColorNameEntry& ColorNameTableEntry(ColorName name);
// Sets a row's channels and its packed value together.
void SetColorNameTableEntry(ColorName name, USHORT red, USHORT green, USHORT blue);

class Color
{
public:
    // Named black.
    Color() : Color(COL_BLACK) {}
    // A name above 30 (255 among them) gives explicit black.
    Color(ColorName name);
    Color(USHORT red, USHORT green, USHORT blue) : m_red(red), m_green(green), m_blue(blue) {}
    // From its resource record; a missing one is reported (again) and leaves the default.
    explicit Color(const ResId& id);

    // A named colour becomes explicit with its row's channels, then the one channel changes.
    void SetRed(USHORT red);
    void SetGreen(USHORT green);
    void SetBlue(USHORT blue);
    // 255 turns a named colour into explicit black and leaves an explicit one alone.
    void SetColorName(ColorName name);

    USHORT GetRed() const { return m_entry ? m_entry->red : m_red; }
    USHORT GetGreen() const { return m_entry ? m_entry->green : m_green; }
    USHORT GetBlue() const { return m_entry ? m_entry->blue : m_blue; }
    // 255 for an explicit colour.
    ColorName GetColorName() const { return m_entry ? m_entry->name : COL_RGB; }
    BOOL IsNamed() const { return m_entry != nullptr; }
    // 0x00RRGGBB from the effective channels' high bytes.
    ULONG GetPackedRGB() const;

    // Same row, or both explicit with equal channels; named and explicit are never equal.
    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }
    // Compares the effective channels.
    BOOL IsRGBEqual(const Color& other) const;

    // The colour resource record's data (after its 8-byte header): red, green, blue, name as
    // u16 each. FALSE when fewer than 8 bytes are given.
    BOOL ReadResourceData(const BYTE* data, ULONG size);

    // A name as one u16 (bit 15 clear); an explicit colour as 0x8000 and three u16, or, in the
    // compact form (compression word 0xFFFF), a flag word and only the channel bytes that are set.
    friend LuStream& operator<<(LuStream& stream, const Color& color);
    // A name above 30 reads as explicit black.
    friend LuStream& operator>>(LuStream& stream, Color& color);

private:
    void MakeExplicit();

    const ColorNameEntry* m_entry = nullptr; // null: explicit
    USHORT m_red = 0;
    USHORT m_green = 0;
    USHORT m_blue = 0;
};
