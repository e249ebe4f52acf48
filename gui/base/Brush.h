// Fill attributes: colour, background colour of hatches, style, pattern bitmap and transparency,
// shared copy on write.
#pragma once

#include "gui/base/Bitmap.h"
#include "gui/base/Color.h"

class ResId;

using BrushStyle = ULONG;
inline constexpr BrushStyle BRUSH_NULL = 0;
inline constexpr BrushStyle BRUSH_SOLID = 1;
// 2-10: hatch and shade patterns.
inline constexpr BrushStyle BRUSH_HORZ = 2;
inline constexpr BrushStyle BRUSH_VERT = 3;
inline constexpr BrushStyle BRUSH_CROSS = 4;
inline constexpr BrushStyle BRUSH_DIAGCROSS = 5;
inline constexpr BrushStyle BRUSH_UPDIAG = 6;
inline constexpr BrushStyle BRUSH_DOWNDIAG = 7;
inline constexpr BrushStyle BRUSH_25 = 8;
inline constexpr BrushStyle BRUSH_50 = 9;
inline constexpr BrushStyle BRUSH_75 = 10;
inline constexpr BrushStyle BRUSH_BITMAP = 11;

struct BrushData
{
    USHORT refCount = 1;
    Color color = Color(COL_WHITE);
    Color fillColor = Color(COL_WHITE);
    Bitmap bitmap;
    BrushStyle style = BRUSH_SOLID;
    BYTE transparent = 0;
};

class Brush
{
public:
    // The static default: white on white, solid, not transparent.
    Brush();
    Brush(const Brush& other);
    // From its resource record; a missing one is reported (again) and leaves the default.
    explicit Brush(const ResId& id);
    explicit Brush(BrushStyle style);
    // Fill colour white, transparent flag set.
    Brush(const Color& color, BrushStyle style = BRUSH_SOLID);
    // Transparent flag clear.
    Brush(const Color& color, const Color& fillColor, BrushStyle style);
    // Style 11 with the bitmap.
    explicit Brush(const Bitmap& bitmap);
    ~Brush();
    Brush& operator=(const Brush& other);

    void SetColor(const Color& color);
    void SetFillColor(const Color& color);
    void SetStyle(BrushStyle style);
    void SetTransparent(BYTE transparent);
    // Also sets style 11.
    void SetBitmap(const Bitmap& bitmap);
    const Color& GetColor() const { return m_data->color; }
    const Color& GetFillColor() const { return m_data->fillColor; }
    BrushStyle GetStyle() const { return m_data->style; }
    const Bitmap& GetBitmap() const { return m_data->bitmap; }

    // Style 0 always, style 1 never, any other style by its flag.
    BOOL IsTransparent() const;
    // Every style but 0, 1 and 11.
    BOOL IsHatched() const;

    bool operator==(const Brush& other) const;
    bool operator!=(const Brush& other) const { return !(*this == other); }

    // The brush resource record's data after its header: flags, style, transparent, then colour,
    // fill colour and bitmap records by flags 0x0001, 0x0002 and 0x0004.
    BOOL ReadResourceData(const BYTE* data, ULONG size);

    const BrushData* ImplGetData() const { return m_data; }

private:
    BrushData* m_data;
};
