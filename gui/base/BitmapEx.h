// A bitmap with transparency, by a colour or by a mask bitmap (white transparent; the bitmap is
// then black wherever its mask is white), drawn through output and virtual devices.
#pragma once

#include "gui/base/Bitmap.h"
#include "gui/base/Color.h"

class LuStream;
class OutputDevice;

inline constexpr ULONG TRANSPARENT_NONE = 0;
inline constexpr ULONG TRANSPARENT_COLOR = 1;
inline constexpr ULONG TRANSPARENT_BITMAP = 2;

class BitmapEx
{
public:
    BitmapEx();
    explicit BitmapEx(const Bitmap& bitmap);
    // Kind 2, or 0 when the mask is empty.
    BitmapEx(const Bitmap& bitmap, const Bitmap& mask);
    BitmapEx(const Bitmap& bitmap, const Color& transparentColor);
    BitmapEx(const BitmapEx& other) = default;
    BitmapEx& operator=(const BitmapEx& other);
    ~BitmapEx() = default;

    void Clear();
    BOOL IsTransparent() const { return m_kind != TRANSPARENT_NONE; }
    ULONG GetTransparentType() const { return m_kind; }
    const Bitmap& GetBitmap() const { return m_bitmap; }
    const Bitmap& GetMask() const { return m_mask; }
    const Color& GetTransparentColor() const { return m_transparentColor; }
    const Size& GetSizePixel() const { return m_size; }
    bool operator==(const BitmapEx& other) const;
    bool operator!=(const BitmapEx& other) const { return !(*this == other); }

    void Draw(OutputDevice* device, const Point& point) const;
    // Negative extents mirror the bitmap into the rectangle on the other side of the point.
    void Draw(OutputDevice* device, const Point& point, const Size& size) const;

private:
    Size m_size;
    Bitmap m_bitmap;
    Bitmap m_mask;
    Color m_transparentColor;
    ULONG m_kind = TRANSPARENT_NONE;
};

// The bitmap (compression allowed), the marks 0x25091962 and 0xACB20201, the kind byte, then
// the mask or the colour. The library has no reader for it.
LuStream& operator<<(LuStream& stream, const BitmapEx& bitmapEx);
