/*
 * Turns BMP data in a stream into a colour table and a pixel block, and back. ReadFile checks the
 * magic and hands over to ReadInfo, which vets the header, builds new blocks and replaces the
 * caller's only on success. WriteFile sends the pixels as they are, or writes provisional sizes,
 * encodes row by row and then goes back to patch the header. The encoder and DecodeRLEBuffer are
 * counterparts on the same 4-byte-aligned rows, and both keep the stored row order, bottom row
 * first.
 */
#include "gui/base/BmpFile.h"

#include "tools/memory/Heap.h"
#include "tools/stream/LuStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The magics as read low byte first: 'B' is 0x42 and 'M' 0x4D, which gives 0x4D42; with 'A', 0x41,
// in front of 'B' in the high byte's place, the pair would read differently, so the order matters.
constexpr USHORT kMagicBM = 0x4D42;
constexpr USHORT kMagicBA = 0x4142;
// 525 in decimal; the code below is 2074.
constexpr ErrCode kBadFormat = 0x20D;
constexpr ErrCode kNoPixels = 0x81A;
constexpr ULONG kFileHeader = 14;
constexpr ULONG kInfoHeader = 40;
// Run-length data never fills more than this many block bytes per byte of its file.
constexpr std::uint64_t kRleExpansion = 1024;

void Fail(LuStream& stream, ErrCode code)
{
    // The first error stays, so a read failure is not hidden behind the format code that follows
    // from it.
    if (!stream.GetError())
        stream.SetError(code);
}

bool KnownBits(ULONG bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

template <class T> T Get(LuStream& stream)
{
    // Starts at 0 so that a read which stores nothing yields a defined value; ReadInfo checks the
    // stream's state after the whole header.
    T value = 0;
    stream >> value;
    return value;
}

void PutU32(BYTE* p, ULONG v)
{
    std::memcpy(p, &v, 4);
}

ULONG GetU32(const BYTE* p)
{
    ULONG v;
    std::memcpy(&v, p, 4);
    return v;
}

// Compressed data as far as the stream holds it, up to `size` bytes, read in steps so that a
// large size field alone never sizes an allocation.
std::vector<BYTE> ReadUpTo(LuStream& stream, ULONG size)
{
    std::vector<BYTE> data;
    constexpr ULONG step = 1 << 16;
    while (data.size() < size)
    {
        // A size of 150000 is asked for as 65536, 65536 and 18928 bytes; a short read trims the
        // buffer to what came and ends the loop.
        const ULONG want = std::min<ULONG>(step, size - static_cast<ULONG>(data.size()));
        const std::size_t at = data.size();
        data.resize(at + want);
        const ULONG got = stream.Read(data.data() + at, want);
        data.resize(at + got);
        if (got < want)
            break;
    }
    return data;
}

// The bytes from the position to the stream's end, the position unchanged; all of ULONG when the
// device does not know its end.
ULONG Remaining(LuStream& stream)
{
    const ULONG here = stream.Tell();
    const ULONG end = stream.Seek(STREAM_SEEK_TO_END);
    stream.Seek(here);
    return end >= here ? end - here : 0;
}

// A pixel block with its head set and its pixels as the heap gave them, for a caller that
// overwrites them whole.
BYTE* NewUnclearedBlock(ULONG width, ULONG height, ULONG bits)
{
    // The product is formed in 64 bits and held to the limit before it is cut to ULONG. Ten pixels
    // of 24 bits take (240 + 31) / 32 * 4 = 32 bytes per row; five rows make 160, and with the
    // head 184 are allocated.
    const std::uint64_t row = bmp::BytesPerRow(width, bits);
    const std::uint64_t size = row * height;
    if (size > BMP_MAX_BLOCK)
        return nullptr;
    auto* block = static_cast<BYTE*>(LuMemAlloc(static_cast<ULONG>(BMP_BLOCK_HEAD + size), 1));
    if (!block)
        return nullptr;
    PutU32(block, width);
    PutU32(block + 4, static_cast<ULONG>(row));
    PutU32(block + 8, height);
    PutU32(block + 12, bits);
    PutU32(block + 16, BMP_COMPRESS_NONE);
    PutU32(block + 20, static_cast<ULONG>(size));
    return block;
}
} // namespace

namespace bmp
{
BYTE* NewPixelBlock(ULONG width, ULONG height, ULONG bits)
{
    BYTE* block = NewUnclearedBlock(width, height, bits);
    if (block)
        std::memset(block + BMP_BLOCK_HEAD, 0, ByteSize(block));
    return block;
}

BYTE* NewColorTable(USHORT n)
{
    auto* table = static_cast<BYTE*>(LuMemAlloc(BMP_TABLE_HEAD + 4UL * n, 1));
    if (!table)
        return nullptr;
    std::memcpy(table, &n, 2);
    std::memset(table + BMP_TABLE_HEAD, 0, 4UL * n);
    return table;
}

void FreeBmpData(BmpDataOS2& data)
{
    if (data.colorTable)
        LuMemFree(data.colorTable);
    if (data.pixelBlock)
        LuMemFree(data.pixelBlock);
    // Both pointers go back to null, so a second call finds nothing to free.
    data = BmpDataOS2();
}

ULONG Width(const BYTE* block)
{
    return GetU32(block);
}
ULONG BytesPerRowOf(const BYTE* block)
{
    return GetU32(block + 4);
}
ULONG Height(const BYTE* block)
{
    return GetU32(block + 8);
}
ULONG Bits(const BYTE* block)
{
    return GetU32(block + 12);
}
ULONG Compression(const BYTE* block)
{
    return GetU32(block + 16);
}
ULONG ByteSize(const BYTE* block)
{
    return GetU32(block + 20);
}
BYTE* Pixels(BYTE* block)
{
    return block + BMP_BLOCK_HEAD;
}
const BYTE* Pixels(const BYTE* block)
{
    return block + BMP_BLOCK_HEAD;
}

USHORT TableCount(const BYTE* table)
{
    USHORT n;
    std::memcpy(&n, table, 2);
    return n;
}

const BYTE* TableEntry(const BYTE* table, USHORT i)
{
    return table + BMP_TABLE_HEAD + 4UL * i;
}

BYTE* TableEntry(BYTE* table, USHORT i)
{
    return table + BMP_TABLE_HEAD + 4UL * i;
}

BOOL ReadFile(LuStream& stream, BmpDataOS2& data, BmpFileInfo& info)
{
    const ULONG start = stream.Tell();
    LuNumberFormatScope order(stream, 0xFFFF);
    USHORT magic = Get<USHORT>(stream);
    if (magic == kMagicBA)
    {
        // Only the first entry of an array is read.
        Get<ULONG>(stream);  // size
        Get<ULONG>(stream);  // next entry
        Get<USHORT>(stream); // display width
        Get<USHORT>(stream); // display height
        magic = Get<USHORT>(stream);
    }
    if (magic != kMagicBM || stream.GetError() || stream.IsEof())
    {
        stream.Seek(start);
        Fail(stream, kBadFormat);
        return FALSE;
    }
    // Steps back over the two magic bytes just read, to the point from which the pixel offset is
    // counted.
    const ULONG fileStart = stream.Tell() - 2;
    Get<ULONG>(stream);  // file size
    Get<USHORT>(stream); // reserved
    Get<USHORT>(stream);
    const ULONG offset = Get<ULONG>(stream);
    return ReadInfo(stream, data, info, 0, offset, fileStart);
}

BOOL ReadInfo(LuStream& stream, BmpDataOS2& data, BmpFileInfo& info, USHORT heightArg, ULONG pixelOffset,
              ULONG fileStart)
{
    LuNumberFormatScope order(stream, 0xFFFF);
    const ULONG headerStart = stream.Tell();
    const ULONG headerSize = Get<ULONG>(stream);
    ULONG width = 0, height = 0, bits = 0;
    ULONG fields[6] = {}; // compression, image size, x and y pels per metre, colours used, important
    const bool os2Small = headerSize == 12;
    if (os2Small)
    {
        width = Get<USHORT>(stream);
        height = Get<USHORT>(stream);
        Get<USHORT>(stream); // planes
        bits = Get<USHORT>(stream);
    }
    else
    {
        width = Get<ULONG>(stream);
        height = Get<ULONG>(stream);
        Get<USHORT>(stream);
        bits = Get<USHORT>(stream);
        // Size, width, height, planes and bits make 4 + 4 + 4 + 2 + 2 = 16 bytes. The loop stops
        // at the header's stated size, so fields a shorter header lacks stay 0: one of 24 bytes
        // fills compression and image size, one of 40 all six.
        ULONG consumed = 16;
        for (ULONG& field : fields)
        {
            if (consumed >= headerSize)
                break;
            field = Get<ULONG>(stream);
            consumed += 4;
        }
        // Skips the tail of a longer header to reach the colour table: 84 bytes for one of 124.
        if (headerSize > kInfoHeader)
            stream.SeekRel(static_cast<LONG>(headerSize - kInfoHeader));
    }
    if (heightArg)
        height = heightArg;
    const ULONG compression = fields[0], imageSize = fields[1];

    // Colour table.
    ULONG count = 0;
    if (bits <= 8)
    {
        // A count of 0 stands for the full table of the bit depth, and the 12-byte header has no
        // count at all. Deeper bitmaps get no table; entries their file may still carry are passed
        // over by the pixel offset, when one is given.
        count = os2Small ? 0 : (fields[4] & 0xFFFF);
        if (count == 0)
            count = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    }
    const ULONG entryBytes = os2Small ? 3 : 4;
    const bool empty = width == 0 || height == 0 || bits == 0;

    // What the rules cannot hold is refused before anything is allocated: top-down or mirrored
    // extents (negative, read as huge), blocks past the limit, unknown bit counts and
    // compressions, RLE of the wrong width.
    if (!empty)
    {
        const bool badCompression = compression > BMP_COMPRESS_RLE4 ||
                                    (compression == BMP_COMPRESS_RLE8 && bits != 8) ||
                                    (compression == BMP_COMPRESS_RLE4 && bits != 4);
        // A height of -5 reads as 0xFFFFFFFB and fails the first test. With both extents below
        // 2^31 and at most 32 bits, a row is under 2^33 bytes, so the product in the last test
        // stays under 2^64 and cannot wrap.
        if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || !KnownBits(bits) || badCompression ||
            BytesPerRow(width, bits) * height > BMP_MAX_BLOCK)
        {
            Fail(stream, kBadFormat);
            return FALSE;
        }
    }

    BYTE* table = nullptr;
    if (count)
    {
        // The table gets a slot for each value a pixel can take, so that no index points past it:
        // an 8-bit file with 10 colours has 256 slots, the last 246 of them zero.
        const ULONG slots = std::max<ULONG>(count, bits <= 8 ? (1UL << bits) : 0);
        table = empty ? nullptr : NewColorTable(static_cast<USHORT>(std::min<ULONG>(slots, 0xFFFF)));
        BYTE entry[4];
        // Entries are read even when there is no table to fill, which moves the stream on and lets
        // the check below notice a table cut short. Three bytes are copied, so the fourth stays 0.
        for (ULONG i = 0; i < count; ++i)
        {
            std::memset(entry, 0, sizeof entry);
            stream.Read(entry, entryBytes);
            if (table && i < TableCount(table))
                std::memcpy(TableEntry(table, static_cast<USHORT>(i)), entry, 3);
        }
    }
    // The exit for failures from here on: it frees what was built and leaves the caller's data as
    // it was. The table is captured by value, so this has to stand after its allocation.
    const auto refuse = [&stream, table](BYTE* block)
    {
        if (block)
            LuMemFree(block);
        if (table)
            LuMemFree(table);
        Fail(stream, kBadFormat);
        return FALSE;
    };
    // A header or colour table cut short is no bitmap, not an empty one.
    if (stream.GetError() || stream.IsEof())
        return refuse(nullptr);
    if (empty)
    {
        FreeBmpData(data);
        info = BmpFileInfo();
        return TRUE;
    }

    // The offset counts from the file's own start, so embedded files read right.
    if (pixelOffset)
    {
        // The sum is taken in 64 bits so it cannot wrap. The move goes forward only: an offset
        // that points back into the header or table is ignored.
        const std::uint64_t at = std::uint64_t(fileStart) + pixelOffset;
        if (at > stream.Tell())
            stream.Seek(static_cast<ULONG>(std::min<std::uint64_t>(at, 0xFFFFFFFFu)));
    }
    // The pixels must be in the file before their block is made: uncompressed ones whole; run
    // lengths are decoded as far as they go, into no more than so many codes can cover.
    const std::uint64_t blockSize = BytesPerRow(width, bits) * height;
    std::vector<BYTE> packed;
    bool present = true;
    if (compression == BMP_COMPRESS_NONE)
        present = Remaining(stream) >= blockSize;
    else
    {
        packed = ReadUpTo(stream, imageSize);
        // The input counts from the information header, plus 14 for the file header. With 2000
        // bytes the block may have up to 2048000, so a claimed 5000 x 5000 at 8 bits, 25000000
        // bytes, is refused before allocation.
        const std::uint64_t input = std::uint64_t(stream.Tell() - headerStart) + kFileHeader;
        present = blockSize <= kRleExpansion * input;
    }
    // Uncompressed pixels are read whole or the block is given up; codes may leave some unset.
    BYTE* block = !present                           ? nullptr
                  : compression == BMP_COMPRESS_NONE ? NewUnclearedBlock(width, height, bits)
                                                     : NewPixelBlock(width, height, bits);
    if (!block || (count && !table))
        return refuse(block);
    if (compression == BMP_COMPRESS_NONE)
    {
        // The block was not cleared, so a short read would leave stray heap contents as pixels.
        if (stream.Read(Pixels(block), ByteSize(block)) != ByteSize(block))
            return refuse(block);
    }
    else
        GraphicTools::DecodeRLEBuffer(packed.data(), static_cast<ULONG>(packed.size()), Pixels(block),
                                      Size(static_cast<LONG>(width), static_cast<LONG>(height)), compression);
    // The old blocks go only now that nothing can fail any more; from here the new ones belong to
    // the caller, who frees them with FreeBmpData.
    FreeBmpData(data);
    data.colorTable = table;
    data.pixelBlock = block;
    info.pelsPerMetreX = static_cast<LONG>(fields[2]);
    info.pelsPerMetreY = static_cast<LONG>(fields[3]);
    return TRUE;
}

void WriteFile(LuStream& stream, const BmpDataOS2& data, const BmpFileInfo& info, BOOL compressed)
{
    if (!data.pixelBlock)
    {
        Fail(stream, kNoPixels);
        return;
    }
    LuNumberFormatScope order(stream, 0xFFFF);
    const BYTE* block = data.pixelBlock;
    const ULONG n = data.colorTable ? TableCount(data.colorTable) : 0;
    const ULONG bits = Bits(block);
    const ULONG head = kFileHeader + kInfoHeader + 4 * n;
    const ULONG start = stream.Tell();
    // A block that is already compressed, or has another depth, is written as it stands even when
    // compression was asked for.
    const bool encode = compressed && Compression(block) == BMP_COMPRESS_NONE && (bits == 4 || bits == 8);
    // The head is 14 + 40 + 4 per colour, 1078 bytes for 256 colours, and is also the pixel
    // offset. The file size assumes unencoded pixels and is patched below when they are encoded.
    stream << kMagicBM << static_cast<ULONG>(head + ByteSize(block)) << USHORT(0) << USHORT(0) << head;
    stream << kInfoHeader << Width(block) << Height(block) << USHORT(1) << static_cast<USHORT>(bits);
    stream << Compression(block) << static_cast<ULONG>(Compression(block) ? ByteSize(block) : 0);
    stream << info.pelsPerMetreX << info.pelsPerMetreY << n << ULONG(0);
    for (ULONG i = 0; i < n; ++i)
    {
        const BYTE* e = TableEntry(data.colorTable, static_cast<USHORT>(i));
        const BYTE entry[4] = {e[0], e[1], e[2], 0};
        stream.Write(entry, 4);
    }
    if (!encode)
    {
        stream.Write(Pixels(block), ByteSize(block));
        return;
    }
    const ULONG length = bits == 4 ? WriteRLE4(stream, data) : WriteRLE8(stream, data);
    const ULONG end = stream.Tell();
    // The encoded length is known only after writing, so the header is patched in place: the file
    // size at 2, behind the magic, then compression at 14 + 16 = 30 and the image size right after
    // it.
    stream.Seek(start + 2);
    stream << static_cast<ULONG>(head + length);
    stream.Seek(start + 30);
    stream << static_cast<ULONG>(bits == 4 ? BMP_COMPRESS_RLE4 : BMP_COMPRESS_RLE8) << length;
    // Back to the end, so that whatever the caller writes next does not land on the header.
    stream.Seek(end);
}

namespace
{
// One row's codes, RLE8 or RLE4, as the encoder emits them.
template <bool four> void EncodeRow(const BYTE* row, ULONG width, std::vector<BYTE>& out)
{
    const auto px = [row](ULONG x) -> BYTE
    {
        if (!four)
            return row[x];
        // An even pixel is the high nibble: in 0xA3, pixel 0 is 0xA and pixel 1 is 3.
        return (x & 1) ? static_cast<BYTE>(row[x / 2] & 0x0F) : static_cast<BYTE>(row[x / 2] >> 4);
    };
    // The length of the run of equal pixels from x (at most 255), compared eight bytes at a time
    // where whole bytes lie inside it.
    const auto runFrom = [row, width, &px](ULONG x) -> ULONG
    {
        const ULONG limit = std::min<ULONG>(width - x, 255);
        const BYTE v = px(x);
        const ULONG perByte = four ? 2 : 1;
        // One byte full of the pixel value, repeated eight times; for a nibble, times 17 doubles
        // it, 0xB to 0xBB.
        const std::uint64_t pattern = 0x0101010101010101ull * (four ? static_cast<BYTE>(v * 17) : v);
        ULONG k = 1;
        // Brings a 4-bit run that starts on an even pixel to the next byte boundary, since the
        // word compare needs whole bytes. If that neighbour differs, the position stays odd, the
        // word loop is skipped and the last loop ends at once.
        if (four && k < limit && ((x + k) & 1) && px(x + k) == v)
            ++k;
        if (!four || ((x + k) & 1) == 0)
            while (k + 8 * perByte <= limit)
            {
                std::uint64_t word;
                std::memcpy(&word, row + (x + k) / perByte, 8);
                if (word != pattern)
                    break;
                k += 8 * perByte;
            }
        // Finds the exact end after a word that did not match, and covers the rest too short for a
        // word.
        while (k < limit && px(x + k) == v)
            ++k;
        return k;
    };
    ULONG x = 0;
    while (x < width)
    {
        ULONG k = runFrom(x);
        if (k >= 2)
        {
            out.push_back(static_cast<BYTE>(k));
            out.push_back(four ? static_cast<BYTE>(px(x) * 17) : px(x));
            x += k;
            continue;
        }
        ULONG s = 1;
        // Counts a stretch in which each pixel differs from the one before. It stops at 256, since
        // one pixel is held back below and the literal count must fit a byte.
        while (x + s < width && s < 256 && px(x + s) != px(x + s - 1))
            ++s;
        k = s;
        if (k >= 4)
        {
            // The last pixel is held back because it may begin a run. The 8-bit row 1 2 3 4 4
            // gives a stretch of 4 and so a literal of 3: 00 03 01 02 03 and a pad byte 00, then
            // the run 02 04. A literal has at least 3 pixels because 0, 1 and 2 after a zero byte
            // are escape codes.
            const ULONG literal = k - 1;
            out.push_back(0);
            out.push_back(static_cast<BYTE>(literal));
            ULONG bytes = 0;
            if (!four)
            {
                for (ULONG i = 0; i < literal; ++i)
                    out.push_back(px(x + i));
                bytes = literal;
            }
            else
            {
                for (ULONG i = 0; i < literal; i += 2)
                {
                    const BYTE high = px(x + i);
                    const BYTE low = i + 1 < literal ? px(x + i + 1) : 0;
                    out.push_back(static_cast<BYTE>((high << 4) | low));
                    ++bytes;
                }
            }
            // Literal data is padded to an even number of bytes, which the decoder skips again.
            if (bytes & 1)
                out.push_back(0);
            x += literal;
        }
        else
        {
            // Stretches too short for a literal go out as runs of one. From a stretch of 3 two are
            // written and the third is held back: 7 8 9 9 becomes 01 07, 01 08, then the run 02
            // 09.
            out.push_back(1);
            out.push_back(four ? static_cast<BYTE>(px(x) << 4) : px(x));
            if (k == 3)
            {
                out.push_back(1);
                out.push_back(four ? static_cast<BYTE>(px(x + 1) << 4) : px(x + 1));
                x += 2;
            }
            else
                x += 1;
        }
    }
    out.push_back(0);
    out.push_back(0);
}

template <bool four> ULONG WriteRLE(LuStream& stream, const BmpDataOS2& data)
{
    const BYTE* block = data.pixelBlock;
    const ULONG before = stream.Tell();
    std::vector<BYTE> codes;
    for (ULONG y = 0; y < Height(block); ++y)
    {
        codes.clear();
        EncodeRow<four>(Pixels(block) + std::uint64_t(y) * BytesPerRowOf(block), Width(block), codes);
        // The last row carries the end-of-bitmap code 00 01 behind its own end-of-line code 00 00.
        if (y + 1 == Height(block))
        {
            codes.push_back(0);
            codes.push_back(1);
        }
        stream.Write(codes.data(), static_cast<ULONG>(codes.size()));
    }
    return stream.Tell() - before;
}
} // namespace

ULONG WriteRLE4(LuStream& stream, const BmpDataOS2& data)
{
    return WriteRLE<true>(stream, data);
}

ULONG WriteRLE8(LuStream& stream, const BmpDataOS2& data)
{
    return WriteRLE<false>(stream, data);
}
} // namespace bmp

namespace GraphicTools
{
void DecodeRLEBuffer(const BYTE* data, ULONG length, BYTE* pixels, const Size& size, ULONG compression)
{
    if (compression != BMP_COMPRESS_RLE8 && compression != BMP_COMPRESS_RLE4)
        return;
    if (size.Width() <= 0 || size.Height() <= 0)
        return;
    const bool four = compression == BMP_COMPRESS_RLE4;
    const ULONG width = static_cast<ULONG>(size.Width());
    const ULONG height = static_cast<ULONG>(size.Height());
    // The row size follows from the compression's depth, so the buffer must have been laid out
    // with 4 or 8 bits; ReadInfo ensures this by refusing any other pairing.
    const std::uint64_t rowBytes = bmp::BytesPerRow(width, four ? 4 : 8);
    ULONG x = 0, y = 0, at = 0;
    // Pixels past a row's end or the last row are dropped.
    const auto put = [&](BYTE v)
    {
        if (x < width && y < height)
        {
            BYTE* row = pixels + std::uint64_t(y) * rowBytes;
            if (!four)
                row[x] = v;
            else if (x & 1)
                row[x / 2] = static_cast<BYTE>((row[x / 2] & 0xF0) | (v & 0x0F));
            else
                row[x / 2] = static_cast<BYTE>((row[x / 2] & 0x0F) | (v << 4));
        }
        // The position advances for dropped pixels too, so later codes keep their place in the
        // row.
        ++x;
    };
    // A run of n pixels filled as spans: its pixels alternate between the high and the low
    // nibble of v in RLE4, starting with the high one.
    const auto run = [&](ULONG n, BYTE v)
    {
        if (x < width)
        {
            BYTE* row = pixels + std::uint64_t(y) * rowBytes;
            ULONG px = x, left = std::min<ULONG>(n, width - x);
            if (!four)
                std::memset(row + px, v, left);
            else
            {
                BYTE first = static_cast<BYTE>(v >> 4), second = static_cast<BYTE>(v & 0x0F);
                // A run that starts on an odd pixel puts its first nibble in the low half, after
                // which the two swap roles. Four pixels of 0x5A from pixel 1: 5 goes into pixel 1,
                // the byte 0xA5 covers 2 and 3, and A goes into the high half for pixel 4.
                if (px & 1)
                {
                    row[px / 2] = static_cast<BYTE>((row[px / 2] & 0xF0) | first);
                    ++px, --left;
                    std::swap(first, second);
                }
                const ULONG bytes = left / 2;
                std::memset(row + px / 2, (first << 4) | second, bytes);
                px += 2 * bytes;
                if (left & 1)
                    row[px / 2] = static_cast<BYTE>((row[px / 2] & 0x0F) | (first << 4));
            }
        }
        x += n;
    };
    // The test on the row also protects the run fill, which checks the column but not the row.
    while (at + 2 <= length && y < height)
    {
        const BYTE n = data[at], v = data[at + 1];
        at += 2;
        if (n > 0)
        {
            run(n, v);
            continue;
        }
        if (v == 0)
        {
            ++y;
            x = 0;
        }
        else if (v == 1)
            return;
        else if (v == 2)
        {
            if (at + 2 > length)
                return;
            // A delta moves right and on by rows without writing; the pixels passed over keep what
            // the buffer held, which is why it must come cleared.
            x += data[at];
            y += data[at + 1];
            at += 2;
        }
        else
        {
            // Five 4-bit pixels take 3 bytes and one pad byte. Data cut short limits the copy to
            // the bytes that are there, and the position then reaches the end and stops the loop.
            const ULONG bytes = four ? (v + 1u) / 2 : v;
            const ULONG avail = std::min<ULONG>(bytes, length - at);
            for (ULONG i = 0; i < v; ++i)
            {
                const ULONG byte = four ? i / 2 : i;
                if (byte >= avail)
                    break;
                const BYTE b = data[at + byte];
                put(four ? static_cast<BYTE>((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            at += avail;
            if ((bytes & 1) && at < length)
                ++at;
        }
    }
}
} // namespace GraphicTools
