// The device-independent form of a bitmap: a colour table and a pixel block with rows stored
// bottom row first, each padded to 4 bytes. Both parts are single blocks of the tools heap.
#pragma once

#include "tools/Types.h"

#include <cstdint>

// Colour table: u16 entry count n, then n entries {blue, green, red, 0}.
// Pixel block: six u32 (width, bytes per row, height, bits per pixel, compression, byte size of
// the pixel data), then the pixel data.
struct BmpDataOS2
{
    BYTE* colorTable = nullptr;
    BYTE* pixelBlock = nullptr;
};

inline constexpr ULONG BMP_BLOCK_HEAD = 24;
inline constexpr ULONG BMP_TABLE_HEAD = 2;

namespace bmp
{
// ((bits x width + 31) / 32) x 4, in 64 bits.
inline std::uint64_t BytesPerRow(std::uint64_t width, std::uint64_t bits)
{
    return (bits * width + 31) / 32 * 4;
}

// A pixel block with its head filled and its pixels cleared; null when the heap has no room.
BYTE* NewPixelBlock(ULONG width, ULONG height, ULONG bits);
// A colour table of n entries, all zero; null when the heap has no room.
BYTE* NewColorTable(USHORT n);
void FreeBmpData(BmpDataOS2& data);

// The head's fields.
ULONG Width(const BYTE* block);
ULONG BytesPerRowOf(const BYTE* block);
ULONG Height(const BYTE* block);
ULONG Bits(const BYTE* block);
ULONG Compression(const BYTE* block);
ULONG ByteSize(const BYTE* block);
BYTE* Pixels(BYTE* block);
const BYTE* Pixels(const BYTE* block);

USHORT TableCount(const BYTE* table);
// Entry i as {blue, green, red, 0}.
const BYTE* TableEntry(const BYTE* table, USHORT i);
BYTE* TableEntry(BYTE* table, USHORT i);
} // namespace bmp
