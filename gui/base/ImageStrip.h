// The image strip: many images of one size side by side in one system bitmap in the display's
// format, with a 4-bit mask strip (white transparent, black opaque) once an image has a mask and
// a derived mask for disabled drawing. In a slot with a mask the strip is black wherever the
// mask is white, so drawing is AND with the mask and OR with the strip.
#pragma once

#include "gui/base/Bitmap.h"
#include "gui/base/Color.h"

class Image;
class OutputDevice;

inline constexpr BYTE IMAGE_SLOT_USED = 0x01;
inline constexpr BYTE IMAGE_SLOT_MASK = 0x02;
// What slot-taking operations give when the strip cannot take another image.
inline constexpr USHORT IMAGE_NO_SLOT = 0xFFFF;

// A capacity grown by the grow count: a count of 0 grows by one, and capacities stop at 65535.
inline USHORT GrownCapacity(USHORT capacity, USHORT grow)
{
    const ULONG wanted = static_cast<ULONG>(capacity) + (grow ? grow : 1);
    return static_cast<USHORT>(wanted > 0xFFFF ? 0xFFFF : wanted);
}

class ImageStrip
{
public:
    // An empty strip; capacity 0 is taken as 1.
    ImageStrip(LONG width, LONG height, USHORT capacity, USHORT grow);
    // n images cut from one bitmap, with a mask bitmap or a mask colour (hasColor).
    static ImageStrip* Create(const Bitmap& bitmap, const Bitmap& mask, const Color& maskColor, BOOL hasColor,
                              LONG width, LONG height, USHORT n, USHORT grow);
    ~ImageStrip();
    ImageStrip(const ImageStrip&) = delete;
    ImageStrip& operator=(const ImageStrip&) = delete;

    // Each puts one image in a free slot (growing when full) and gives the slot, or
    // IMAGE_NO_SLOT when the strip cannot grow.
    USHORT AddBitmap(const Bitmap& bitmap);
    USHORT AddBitmapWithMask(const Bitmap& bitmap, const Bitmap& mask);
    USHORT AddBitmapWithColor(const Bitmap& bitmap, const Color& color);
    // A slot of this or another strip, with its mask.
    USHORT CopySlotFrom(ImageStrip& source, USHORT slot);
    void CopySlot(USHORT target, USHORT source);
    // The source drawn transparently over the target.
    void MergeSlot(USHORT target, USHORT source);
    void FreeSlot(USHORT slot);
    BOOL HasMask() const { return m_mask != 0; }

    // New bitmaps of the listed slots side by side; the mask one empty without a mask strip.
    Bitmap GetStripBitmap(USHORT n, const USHORT* slots);
    Bitmap GetMaskStripBitmap(USHORT n, const USHORT* slots);

    // Style bit 0: disabled. In PS coordinates, and in device pixels with y downwards.
    void DrawImage(USHORT slot, HPS hps, LONG x, LONG y, USHORT style);
    void DrawOnDevice(USHORT slot, OutputDevice* device, LONG x, LONG y, USHORT style);

    LONG GetWidth() const { return m_width; }
    LONG GetHeight() const { return m_height; }
    USHORT GetCount() const { return m_count; }
    USHORT GetCapacity() const { return m_capacity; }
    BYTE GetSlotFlags(USHORT slot) const { return slot < m_capacity ? m_flags[slot] : 0; }
    HBITMAP GetStrip() const { return m_strip; }
    HBITMAP GetMaskStrip() const { return m_mask; }

private:
    USHORT TakeSlot();
    BOOL Grow();
    BOOL EnsureMask();
    // A fresh strip whose slots the colour-keyed bitmap fills exactly, on a strip of more than
    // 8 bits: strip and mask made straight from the bitmap's pels. FALSE leaves the strip as it was.
    BOOL LoadColorKeyed(const Bitmap& bitmap, ULONG rgb);
    void BuildDisabledMask();

    HBITMAP m_strip = 0;
    HBITMAP m_mask = 0;
    HBITMAP m_disabled = 0;
    BYTE* m_flags = nullptr;
    LONG m_width = 0;
    LONG m_height = 0;
    USHORT m_count = 0;
    USHORT m_capacity = 0;
    USHORT m_grow = 0;
    BYTE m_disabledValid = 0;
};

// Black and white bitmap of the selected source: white where its colour is `rgb` (or the
// device's nearest colour to it, or 0xCCCCCC for light grey 0xC0C0C0), black elsewhere; 0 on
// failure.
HBITMAP CreateMaskFromColor(HPS hps, HBITMAP source, ULONG rgb);
// A new system bitmap of w x h: the display format, or 1 plane of 4 bits for masks. A failing
// creation calls the new handler and tries again, at most 8 times.
HBITMAP CreateStripBitmap(LONG width, LONG height, BOOL mask);

// Drawing on a bare presentation space (owner-drawn items).
void DrawBitmapOnPS(HPS hps, LONG x, LONG y, const Bitmap& bitmap, USHORT style);
void DrawImageOnPS(HPS hps, LONG x, LONG y, const Image& image, USHORT style);
