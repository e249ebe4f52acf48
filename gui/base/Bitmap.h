// The handle part of bitmaps: a shared record around a system bitmap. Empty bitmaps hold no
// record. Loading, sizes, palettes and the device-independent form come with the bitmap code.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Pair.h"

struct BitmapData
{
    ULONG handle = 0;           // the system bitmap
    void* dib = nullptr;        // the cached device-independent form, null until built
    USHORT refCount = 1;
    BYTE owns = 0;              // 1: the system bitmap dies with the record
};

class Bitmap
{
public:
    Bitmap() = default;
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap();

    BOOL operator!() const { return m_data == nullptr; }
    // 0 x 0 when empty.
    Size GetSizePixel() const;
    USHORT GetBitCount() const;
    // The same record, or both non-empty on the same system bitmap.
    bool operator==(const Bitmap& other) const;
    bool operator!=(const Bitmap& other) const { return !(*this == other); }

    // The record, for the graphics code; null when empty.
    BitmapData* ImplGetData() const { return m_data; }
    // Takes a record (count 1) that this bitmap now holds alone.
    void ImplSetData(BitmapData* data);

private:
    void Release();

    BitmapData* m_data = nullptr;
};
