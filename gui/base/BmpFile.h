// BMP files: the reader (Windows BMP and OS/2 bitmap files, OS/2 bitmap arrays, the OS/2 1.x
// 12-byte header), the writer (a 40-byte header, optionally run-length encoded) and the RLE8 and
// RLE4 codecs, on the device-independent form of a bitmap. The bitmap classes create their
// system bitmaps from what these read and hand them what they write.
#pragma once

#include "gui/base/BmpData.h"
#include "tools/Types.h"
#include "tools/containers/Pair.h"

class LuStream;

inline constexpr ULONG BMP_COMPRESS_NONE = 0;
inline constexpr ULONG BMP_COMPRESS_RLE8 = 1;
inline constexpr ULONG BMP_COMPRESS_RLE4 = 2;

// The largest pixel block a file may ask for.
inline constexpr ULONG BMP_MAX_BLOCK = 256u << 20;

// What a file says besides its pixels.
struct BmpFileInfo
{
    LONG pelsPerMetreX = 0;
    LONG pelsPerMetreY = 0;
};

namespace bmp
{
// One BMP file ("BM", or "BA" then "BM") from the stream's position. TRUE when it was read: then
// `data` holds new blocks, or none at all for a bitmap without width, height or bits. On a wrong
// magic: 525, the position and byte order back, `data` untouched. On a bitmap the rules cannot
// hold (negative or oversized extents, an unknown bit count or compression, RLE of the wrong
// width): 525 before anything is allocated.
BOOL ReadFile(LuStream& stream, BmpDataOS2& data, BmpFileInfo& info);
// From the information header on: a non-zero height replaces the header's; a non-zero pixel
// offset, counted from `fileStart`, is where the pixels begin when it lies ahead.
BOOL ReadInfo(LuStream& stream, BmpDataOS2& data, BmpFileInfo& info, USHORT height, ULONG pixelOffset,
              ULONG fileStart);

// Writes a BMP file with a 40-byte header; with `compressed`, 4- and 8-bit blocks are run-length
// encoded. A missing pixel block writes nothing and sets 2074.
void WriteFile(LuStream& stream, const BmpDataOS2& data, const BmpFileInfo& info, BOOL compressed);

// Encodes every row of a 4- or 8-bit block, one stream call per row; the bytes written.
ULONG WriteRLE4(LuStream& stream, const BmpDataOS2& data);
ULONG WriteRLE8(LuStream& stream, const BmpDataOS2& data);
} // namespace bmp

namespace GraphicTools
{
// Decodes RLE8 (compression 1) or RLE4 (2) into a cleared pixel buffer of size.Width() x
// size.Height() pixels (rows 4-byte aligned). Nothing is read past `length` or written past the
// buffer; pixels past a row's end are dropped. Other compressions do nothing.
void DecodeRLEBuffer(const BYTE* data, ULONG length, BYTE* pixels, const Size& size, ULONG compression);
} // namespace GraphicTools
