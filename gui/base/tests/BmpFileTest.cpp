// BMP files and the run-length codecs.
#include "gui/base/BmpFile.h"
#include "gui/base/Bitmap.h"
#include "gui/base/System.h"
#include "os2/gpi/GpiControl.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<BYTE>;

// Appends the low 16 bits, low byte first: 0x1234 becomes 0x34, 0x12. Higher bits are dropped.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}

// Appends the low 32 bits, low byte first, whatever the width of unsigned long. A height of
// 0xFFFFFFFE goes out as FE FF FF FF, which a signed reader takes as -2.
void Put32(Bytes& b, unsigned long v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The header fields of a test file. The defaults describe an uncompressed 4 x 2 picture of 8 bits,
// so a test sets just what it is about. The order of the members counts:
// BlocksMustBeCoveredByTheFile fills them by position, as size, width, height, bits, compression,
// imageSize.
struct Header
{
    unsigned long size = 40;
    unsigned long width = 4, height = 2;
    unsigned bits = 8;
    unsigned long compression = 0, imageSize = 0, pelsX = 0, pelsY = 0, used = 0;
};

// A BMP file: file header, information header of the given size, table, then the pixels at the
// offset the header names (or `offset` when given).
Bytes BmpBytes(const Header& h, const Bytes& table, const Bytes& pixels, unsigned long offset = 0)
{
    Bytes info;
    Put32(info, h.size);
    // The 12-byte header has 16-bit dimensions and ends after the bit count. The longer kinds have
    // 32-bit dimensions.
    if (h.size == 12)
    {
        Put16(info, h.width);
        Put16(info, h.height);
        Put16(info, 1);
        Put16(info, h.bits);
    }
    else
    {
        Put32(info, h.width);
        Put32(info, h.height);
        Put16(info, 1);
        Put16(info, h.bits);
        // Fields are added until the header has its stated size: a size of 16 is already reached
        // and takes none, a size of 40 takes all six. Anything longer is filled up with zeros.
        const unsigned long fields[6] = {h.compression, h.imageSize, h.pelsX, h.pelsY, h.used, 0};
        for (unsigned long f : fields)
            if (info.size() < h.size)
                Put32(info, f);
        while (info.size() < h.size)
            info.push_back(0);
    }
    // With the default header and a table of 1024 bytes the pixels begin at 14 + 40 + 1024 = 1078.
    const unsigned long at = offset ? offset : 14 + info.size() + table.size();
    Bytes b = {'B', 'M'};
    Put32(b, at + pixels.size());
    Put32(b, 0);
    Put32(b, at);
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), table.begin(), table.end());
    // A gap up to a given offset is filled with 0xEE, so a reader that ignored the offset would
    // return visibly wrong pixels.
    while (b.size() < at)
        b.push_back(0xEE);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// What one call of bmp::ReadFile left behind. The destructor frees the blocks, so a copy would
// free them twice; ReadFrom therefore fills one by reference. It is also destroyed after refused
// reads, when there is no pixel block.
struct Read
{
    BOOL ok = FALSE;
    ULONG error = 0;
    ULONG position = 0;
    BmpDataOS2 data;
    BmpFileInfo info;
    ~Read() { bmp::FreeBmpData(data); }
};

// Takes the bytes by value because the stream wants a mutable pointer. They and the stream are
// gone on return, so the error and the position are copied into r first. `skip` sets where in the
// stream the file starts.
void ReadFrom(Bytes bytes, Read& r, ULONG skip = 0)
{
    LuMemoryStream s(reinterpret_cast<char*>(bytes.data()), static_cast<ULONG>(bytes.size()), StreamRead);
    s.Seek(skip);
    r.ok = bmp::ReadFile(s, r.data, r.info);
    r.error = s.GetError();
    r.position = s.Tell();
}

// Returns the complete file as WriteFile produced it, copied before the stream and its buffer go.
Bytes Written(const BmpDataOS2& data, BOOL compressed, const BmpFileInfo& info = BmpFileInfo())
{
    LuMemoryStream s(1024, 1024);
    bmp::WriteFile(s, data, info, compressed);
    const BYTE* p = reinterpret_cast<const BYTE*>(s.GetData());
    return Bytes(p, p + s.GetEndOfData());
}

// Returns the codes alone, without headers or table, and checks on the way that the encoder's
// return value is the number of bytes it wrote.
Bytes EncodeRows(const BmpDataOS2& data, bool four)
{
    LuMemoryStream s(1024, 1024);
    const ULONG n = four ? bmp::WriteRLE4(s, data) : bmp::WriteRLE8(s, data);
    const BYTE* p = reinterpret_cast<const BYTE*>(s.GetData());
    EXPECT_EQ(n, s.GetEndOfData());
    return Bytes(p, p + s.GetEndOfData());
}

// A block with the given rows of pixel values (8 bits: bytes; 4 bits: one nibble each).
BmpDataOS2 Block(const std::vector<std::vector<BYTE>>& rows, ULONG bits)
{
    // The first row given sets the width for the others and is stored first, which in a BMP is the
    // bottom row. The caller frees the block.
    BmpDataOS2 d;
    d.pixelBlock =
        bmp::NewPixelBlock(static_cast<ULONG>(rows[0].size()), static_cast<ULONG>(rows.size()), bits);
    for (size_t y = 0; y < rows.size(); ++y)
    {
        BYTE* row = bmp::Pixels(d.pixelBlock) + y * bmp::BytesPerRowOf(d.pixelBlock);
        for (size_t x = 0; x < rows[y].size(); ++x)
        {
            if (bits == 8)
                row[x] = rows[y][x];
            else
                row[x / 2] = static_cast<BYTE>(row[x / 2] | ((x & 1) ? rows[y][x] : rows[y][x] << 4));
        }
    }
    return d;
}

// Returns the whole block with the padding at the row ends, so comparisons cover the padding bytes
// too.
Bytes PixelsOf(const BmpDataOS2& d)
{
    const BYTE* p = bmp::Pixels(d.pixelBlock);
    return Bytes(p, p + bmp::ByteSize(d.pixelBlock));
}
} // namespace

TEST(Rle, EncoderExamples)
{
    const BYTE A = 10, B = 11, C = 12, D = 13;
    // A literal is 0, its count, the pixels and a padding byte if their number is odd. Its count
    // starts at 3, because after a zero 0 ends the row, 1 ends the bitmap and 2 is a delta. The
    // row A B C comes out as three runs of one, while A B C D D has a literal of three and a run.
    // A count is one byte, so 256 equal pixels need a run of 255 and a run of 1.
    const struct
    {
        std::vector<BYTE> row;
        Bytes codes;
    } cases[] = {
        {{A, B, C, D, D}, {0, 3, A, B, C, 0, 2, D, 0, 0, 0, 1}},
        {{A, B, C}, {1, A, 1, B, 1, C, 0, 0, 0, 1}},
        {{A, A, A, A, A}, {5, A, 0, 0, 0, 1}},
        {std::vector<BYTE>(255, A), {255, A, 0, 0, 0, 1}},
        {std::vector<BYTE>(256, A), {255, A, 1, A, 0, 0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        BmpDataOS2 d = Block({c.row}, 8);
        EXPECT_EQ(EncodeRows(d, false), c.codes);
        bmp::FreeBmpData(d);
    }
    // Alternating values leave no run to find, and 300 of them exceed what one literal can hold.
    // The first code must be a literal of the greatest length, 255.
    std::vector<BYTE> differing(300);
    for (size_t i = 0; i < differing.size(); ++i)
        differing[i] = static_cast<BYTE>(i % 2);
    BmpDataOS2 d = Block({differing}, 8);
    const Bytes codes = EncodeRows(d, false);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 255);
    bmp::FreeBmpData(d);
    // RLE4: a run repeats the colour in both nibbles.
    BmpDataOS2 four = Block({{3, 3, 3, 1, 2, 5, 7}}, 4);
    // The literal 1, 2, 5 packs into 0x12 0x50. Those two bytes are a whole word already, so no
    // padding follows, and the last pixel is a run of one, 0x70.
    EXPECT_EQ(EncodeRows(four, true), (Bytes{3, 0x33, 0, 3, 0x12, 0x50, 1, 0x70, 0, 0, 0, 1}));
    bmp::FreeBmpData(four);
}

TEST(Rle, RoundTripsOnGeneratedRows)
{
    // A fixed seed gives the same rows on every run, so a failing width can be reproduced.
    std::mt19937 rng(3);
    for (ULONG bits : {8u, 4u})
    {
        for (int trial = 0; trial < 40; ++trial)
        {
            // Widths reach 600, past the 255 pixels one code can hold, and include odd ones that
            // leave a padding nibble or padding bytes.
            const size_t width = 1 + rng() % 600, height = 1 + rng() % 5;
            std::vector<std::vector<BYTE>> rows(height, std::vector<BYTE>(width));
            for (auto& row : rows)
                for (size_t x = 0; x < width; ++x)
                    row[x] = static_cast<BYTE>((rng() % 3 == 0 && x ? row[x - 1] : rng()) &
                                               (bits == 4 ? 0x0F : 0xFF));
            BmpDataOS2 d = Block(rows, bits);
            const Bytes codes = EncodeRows(d, bits == 4);
            // Starts as zeros because the decoder writes pixels and not padding, and the
            // comparison takes in the whole block.
            Bytes decoded(bmp::ByteSize(d.pixelBlock), 0);
            GraphicTools::DecodeRLEBuffer(codes.data(), static_cast<ULONG>(codes.size()), decoded.data(),
                                          Size(static_cast<LONG>(width), static_cast<LONG>(height)),
                                          bits == 4 ? BMP_COMPRESS_RLE4 : BMP_COMPRESS_RLE8);
            // The padding nibble of an odd 4-bit row is never encoded.
            Bytes expected = PixelsOf(d);
            EXPECT_EQ(decoded, expected) << bits << " bits, width " << width;
            bmp::FreeBmpData(d);
        }
    }
}

TEST(Rle, LongRunsAreFoundWholeAtAnyColumn)
{
    // Rows of runs of 1 to 400 equal pixels: decoded back they are the row, and every run code
    // shorter than 255 ends where the pixels change or the row does.
    std::mt19937 rng(11);
    for (ULONG bits : {8u, 4u})
        for (int trial = 0; trial < 20; ++trial)
        {
            std::vector<BYTE> row;
            // Two neighbouring runs may draw the same value and merge. The check below therefore
            // looks at the pixels and not at the lengths drawn here.
            while (row.size() < 1500)
                row.insert(row.end(), 1 + rng() % 400, static_cast<BYTE>(rng() & (bits == 4 ? 0x0F : 0xFF)));
            BmpDataOS2 d = Block({row}, bits);
            const Bytes codes = EncodeRows(d, bits == 4);
            Bytes decoded(bmp::ByteSize(d.pixelBlock), 0);
            GraphicTools::DecodeRLEBuffer(codes.data(), static_cast<ULONG>(codes.size()), decoded.data(),
                                          Size(static_cast<LONG>(row.size()), 1),
                                          bits == 4 ? BMP_COMPRESS_RLE4 : BMP_COMPRESS_RLE8);
            EXPECT_EQ(decoded, PixelsOf(d)) << bits << " bits, trial " << trial;
            std::size_t x = 0;
            // Walks the codes in pairs while x follows the pixels covered. It ends when x reaches
            // the row's width, so the end-of-row and end-of-bitmap codes never get to the literal
            // check.
            for (std::size_t at = 0; at + 1 < codes.size() && x < row.size(); at += 2)
            {
                const BYTE n = codes[at], v = codes[at + 1];
                if (n == 0)
                {
                    ASSERT_GE(v, 3u); // within the row only literals, which pad to whole words
                    const std::size_t bytes = bits == 4 ? (v + 1u) / 2 : v;
                    // Steps over the literal's data, and the loop adds the two code bytes. In RLE4
                    // a count of 5 has 3 data bytes and 1 of padding.
                    at += bytes + (bytes & 1);
                    x += v;
                    continue;
                }
                // A run of 255 may stop short because a count holds no more: 300 equal pixels are
                // 255 and 45. At the row's end there is no next pixel to compare with.
                if (n < 255 && x + n < row.size())
                {
                    EXPECT_NE(row[x + n], row[x]) << bits << " bits: the run at " << x << " stops short";
                }
                x += n;
            }
            bmp::FreeBmpData(d);
        }
}

TEST(Rle, DecoderDeltasLiteralsAndBounds)
{
    // 4 x 3, 8 bits: a delta of (1, 2) leaves the rows passed over at index 0; the literal's
    // pixels past the row's end are dropped.
    const Bytes codes = {2, 9, 0, 2, 1, 2, 0, 3, 5, 6, 7, 0, 1, 4};
    Bytes pixels(12, 0);
    GraphicTools::DecodeRLEBuffer(codes.data(), static_cast<ULONG>(codes.size()), pixels.data(), Size(4, 3),
                                  1);
    EXPECT_EQ(pixels, (Bytes{9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));
    // Runs past a row's end and rows past the last are dropped; truncated data just stops.
    const Bytes wild = {200, 1, 0, 0, 0, 2, 0, 200, 9, 9, 0, 255, 1, 2};
    Bytes small(8, 0);
    GraphicTools::DecodeRLEBuffer(wild.data(), static_cast<ULONG>(wild.size()), small.data(), Size(3, 2), 1);
    EXPECT_EQ(small, (Bytes{1, 1, 1, 0, 0, 0, 0, 0}));
    // RLE4 runs alternate their two nibbles from wherever they start, odd columns included.
    const Bytes four = {1, 0xA0, 7, 0x12, 0, 0, 3, 0x34, 0, 1};
    Bytes nibbles(8, 0);
    GraphicTools::DecodeRLEBuffer(four.data(), static_cast<ULONG>(four.size()), nibbles.data(), Size(6, 2),
                                  2);
    EXPECT_EQ(nibbles, (Bytes{0xA1, 0x21, 0x21, 0, 0x34, 0x30, 0, 0}));
    // Other compressions do nothing.
    Bytes untouched(4, 7);
    // 3 is neither RLE8 nor RLE4, and the target must keep its 7s.
    GraphicTools::DecodeRLEBuffer(codes.data(), static_cast<ULONG>(codes.size()), untouched.data(),
                                  Size(4, 1), 3);
    EXPECT_EQ(untouched, Bytes(4, 7));
}

TEST(BmpFile, MagicsAndArrays)
{
    const Bytes file = BmpBytes(Header(), Bytes(1024, 0), Bytes(8, 1));
    // An array header is 14 bytes, the magic and twelve more, with an ordinary file right behind
    // it.
    Bytes array = {'B', 'A'};
    for (int i = 0; i < 12; ++i)
        array.push_back(0);
    array.insert(array.end(), file.begin(), file.end());
    Read a;
    ReadFrom(array, a);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(bmp::Width(a.data.pixelBlock), 4u);
    // The pixel offset counts from the embedded file's start, not the array's or the stream's.
    EXPECT_EQ(PixelsOf(a.data), Bytes(8, 1));

    // An array header followed by something other than a BM file is refused like a foreign file,
    // and the position goes back to the array's start, not to the embedded one.
    Bytes bad = {'B', 'A'};
    for (int i = 0; i < 12; ++i)
        bad.push_back(0);
    bad.push_back('X');
    bad.push_back('Y');
    for (const Bytes& b : {bad, Bytes{'P', 'K', 3, 4, 0, 0}})
    {
        Read r;
        ReadFrom(b, r, 0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, 0x20Du);
        EXPECT_EQ(r.position, 0u);
        EXPECT_EQ(r.data.pixelBlock, nullptr);
    }

    // Embedded at offset 5 of a stream.
    Bytes embedded = {9, 9, 9, 9, 9};
    embedded.insert(embedded.end(), file.begin(), file.end());
    Read e;
    ReadFrom(embedded, e, 5);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(PixelsOf(e.data), Bytes(8, 1));
}

TEST(BmpFile, HeaderKindsAndTables)
{
    {
        // OS/2 1.x header, 8 bits: 256 entries of 3 bytes.
        Header h;
        h.size = 12;
        Bytes table;
        for (int i = 0; i < 256; ++i)
            table.insert(table.end(), {BYTE(i), BYTE(i + 1), BYTE(i + 2)});
        Read r;
        ReadFrom(BmpBytes(h, table, Bytes(8, 3)), r);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(bmp::TableCount(r.data.colorTable), 256);
        const BYTE* last = bmp::TableEntry(r.data.colorTable, 255);
        // An entry of three bytes is widened to four in memory, with the last one zero.
        EXPECT_EQ(Bytes(last, last + 4), (Bytes{255, 0, 1, 0}));
        EXPECT_EQ(PixelsOf(r.data), Bytes(8, 3));
    }
    {
        // Colours used 2 at 8 bits: room for 256, entries 2 to 255 zero.
        Header h;
        h.used = 2;
        Read r;
        ReadFrom(BmpBytes(h, {1, 2, 3, 4, 5, 6, 7, 8}, Bytes(8, 1)), r);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(bmp::TableCount(r.data.colorTable), 256);
        EXPECT_EQ(bmp::TableEntry(r.data.colorTable, 1)[0], 5);
        // The file has 8 in the fourth byte of entry 1, but the reader's table holds zero there.
        EXPECT_EQ(bmp::TableEntry(r.data.colorTable, 1)[3], 0);
        EXPECT_EQ(bmp::TableEntry(r.data.colorTable, 2)[0], 0);
    }
    {
        // A 16-byte header reads no compression field.
        Header h;
        h.size = 16;
        // A header of 16 bytes ends after the bit count, so BmpBytes writes no compression value
        // and the table follows at byte 30. The pixels must come back as plain ones.
        h.compression = 1;
        Read r;
        ReadFrom(BmpBytes(h, Bytes(1024, 0), Bytes(8, 2)), r);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(PixelsOf(r.data), Bytes(8, 2));
    }
    {
        // 24 bits with colours used: no table; the pixels from the offset ahead.
        Header h;
        h.bits = 24;
        h.width = 1;
        h.height = 1;
        h.used = 5;
        Read r;
        // Header and table end at byte 54, and 26 bytes of 0xEE lead up to the pixels at 80.
        // Treating the five colours as a table to skip would not lead there.
        ReadFrom(BmpBytes(h, {}, {1, 2, 3, 0}, 80), r);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.data.colorTable, nullptr);
        EXPECT_EQ(PixelsOf(r.data), (Bytes{1, 2, 3, 0}));
    }
    {
        // A picture without width is not an error: the read succeeds and there is simply no pixel
        // block. Callers have to check the block as well as the result.
        Header h;
        h.width = 0;
        Read r;
        ReadFrom(BmpBytes(h, Bytes(1024, 0), {}), r);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.error, 0u);
        EXPECT_EQ(r.data.pixelBlock, nullptr);
    }
}

TEST(BmpFile, RefusedBeforeAnyAllocation)
{
    // True when the read failed with 0x20D and left no pixel block, so a refusal that still handed
    // back a block would be caught.
    const auto refused = [](Header h)
    {
        Read r;
        ReadFrom(BmpBytes(h, Bytes(64, 0), Bytes(16, 0)), r);
        return !r.ok && r.error == 0x20D && r.data.pixelBlock == nullptr;
    };
    Header topDown;
    topDown.height = 0xFFFFFFFE; // -2
    EXPECT_TRUE(refused(topDown));
    Header wide;
    // Negative when taken as a signed 32-bit number, like the height above.
    wide.width = 0x80000000;
    EXPECT_TRUE(refused(wide));
    Header huge;
    // Each dimension is acceptable as a number; the product 40000 x 40000 x 3 is what goes too
    // far, and it doesn't fit in 32 bits.
    huge.width = 40000;
    huge.height = 40000;
    huge.bits = 24; // 4.8 GB
    EXPECT_TRUE(refused(huge));
    Header two;
    // The tests here read depths of 1, 4, 8, 16, 24 and 32 bits; 2 is refused.
    two.bits = 2;
    EXPECT_TRUE(refused(two));
    Header rle8On4;
    rle8On4.bits = 4;
    // RLE8 goes with 8-bit pixels and RLE4 with 4-bit ones. The two crossed pairs are refused.
    rle8On4.compression = 1;
    EXPECT_TRUE(refused(rle8On4));
    Header rle4On8;
    rle4On8.compression = 2;
    EXPECT_TRUE(refused(rle4On8));
    Header bitfields;
    bitfields.bits = 16;
    bitfields.compression = 3;
    EXPECT_TRUE(refused(bitfields));
    // A size field far beyond the data reads what is there.
    Header rle;
    rle.compression = 1;
    // The stated size is no reason to refuse. The four bytes present decode to one row of 7s and
    // the end of the bitmap, and the second row stays zero.
    rle.imageSize = 0x7FFFFFFF;
    Read r;
    ReadFrom(BmpBytes(rle, Bytes(1024, 0), {4, 7, 0, 1}), r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(PixelsOf(r.data), (Bytes{7, 7, 7, 7, 0, 0, 0, 0}));
}

TEST(BmpFile, CutFilesAreRefused)
{
    // The second file has the short header and a table of 3-byte entries, so the cuts also fall
    // inside those forms. It has 14 + 12 + 6 + 8 = 40 bytes.
    Header os2;
    os2.size = 12;
    os2.bits = 1;
    Bytes table1;
    for (int i = 0; i < 2; ++i)
        table1.insert(table1.end(), {BYTE(i), BYTE(i), BYTE(i)});
    const Bytes files[] = {
        BmpBytes(Header(), Bytes(1024, 5), Bytes(8, 1)),
        BmpBytes(os2, table1, Bytes(8, 0x80)),
    };
    for (const Bytes& file : files)
    {
        // Starts at 2 so that the magic is complete, and stops one byte short of the whole file.
        // Cuts fall in the headers, the table and the pixels, and none may leave a block behind.
        for (std::size_t n = 2; n < file.size(); ++n)
        {
            Read r;
            ReadFrom(Bytes(file.begin(), file.begin() + static_cast<long>(n)), r);
            EXPECT_FALSE(r.ok) << n << " of " << file.size();
            EXPECT_EQ(r.error, 0x20Du) << n << " of " << file.size();
            EXPECT_EQ(r.data.pixelBlock, nullptr);
        }
        // The uncut file must be accepted, which shows that the refusals came from the cut.
        Read whole;
        ReadFrom(file, whole);
        EXPECT_TRUE(whole.ok);
        EXPECT_EQ(whole.error, 0u);
    }
}

TEST(BmpFile, BlocksMustBeCoveredByTheFile)
{
    // Headers whose dimensions ask for far more than the file holds. `tableBytes` zeros stand for
    // the colour table, and `ok` says whether the read must succeed.
    struct Case
    {
        const char* name;
        Header header;
        std::size_t tableBytes;
        Bytes pixels;
        bool ok;
    } cases[] = {
        {"24 bits, 8192 x 8192, no pixels", {40, 8192, 8192, 24}, 0, {}, false},
        {"1 bit, 8192 x 8192, one row", {40, 8192, 8192, 1}, 8, Bytes(1024, 0xFF), false},
        {"RLE8, 8192 x 8192, end of bitmap", {40, 8192, 8192, 8, 1, 2}, 1024, {0, 1}, false},
        {"RLE4, 16384 x 8192, runs",
         {40, 16384, 8192, 4, 2, 8},
         64,
         {255, 0x11, 255, 0x22, 0, 0, 0, 1},
         false},
        {"RLE8, 64 x 64, end of bitmap", {40, 64, 64, 8, 1, 2}, 1024, {0, 1}, true},
        {"RLE8, 1000 x 1000, blank rows", {40, 1000, 1000, 8, 1, 2000}, 1024, Bytes(2000, 0), true},
    };
    for (const Case& c : cases)
    {
        Read r;
        ReadFrom(BmpBytes(c.header, Bytes(c.tableBytes, 0), c.pixels), r);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.error, c.ok ? 0u : 0x20Du) << c.name;
        // The block has to be there exactly when the read succeeds.
        EXPECT_EQ(r.data.pixelBlock != nullptr, c.ok) << c.name;
    }
}

TEST(BmpFile, WriteAndReadBack)
{
    // The first row mixes differing pixels with a run and the second is a single run. Seven pixels
    // leave a padding nibble, which must come back as it was.
    BmpDataOS2 d = Block({{1, 2, 3, 3, 3, 3, 9}, {4, 4, 4, 4, 4, 4, 4}}, 4);
    d.colorTable = bmp::NewColorTable(16);
    for (USHORT i = 0; i < 16; ++i)
        bmp::TableEntry(d.colorTable, i)[0] = static_cast<BYTE>(i * 16);
    BmpFileInfo info;
    // Two different resolutions, so that exchanging them would be noticed.
    info.pelsPerMetreX = 3780;
    info.pelsPerMetreY = 2000;
    for (BOOL compressed : {FALSE, TRUE})
    {
        const Bytes file = Written(d, compressed, info);
        ULONG fileSize, compression, imageSize;
        std::memcpy(&fileSize, &file[2], 4);
        std::memcpy(&compression, &file[30], 4);
        std::memcpy(&imageSize, &file[34], 4);
        EXPECT_EQ(fileSize, file.size());
        EXPECT_EQ(compression, compressed ? 2u : 0u);
        // 54 bytes of headers and 64 of table, 16 entries of 4 bytes, come before the pixels. An
        // uncompressed file states an image size of 0.
        EXPECT_EQ(imageSize, compressed ? file.size() - 54 - 64 : 0u);
        Read r;
        ReadFrom(file, r);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(PixelsOf(r.data), PixelsOf(d));
        EXPECT_EQ(std::memcmp(r.data.colorTable, d.colorTable, 2 + 64), 0);
        EXPECT_EQ(r.info.pelsPerMetreX, 3780);
        EXPECT_EQ(r.info.pelsPerMetreY, 2000);
    }
    bmp::FreeBmpData(d);

    // 24 bits is never compressed; nothing to write sets 2074.
    BmpDataOS2 rgb;
    rgb.pixelBlock = bmp::NewPixelBlock(3, 1, 24);
    // Compression is asked for and not applied. A row of 3 pixels is 9 bytes and is padded to 12.
    const Bytes file = Written(rgb, TRUE);
    ULONG compression;
    std::memcpy(&compression, &file[30], 4);
    EXPECT_EQ(compression, 0u);
    EXPECT_EQ(file.size(), 54u + 12);
    bmp::FreeBmpData(rgb);
    LuMemoryStream s(64, 64);
    bmp::WriteFile(s, BmpDataOS2(), BmpFileInfo(), FALSE);
    EXPECT_EQ(s.GetError(), 0x81Au);
    EXPECT_EQ(s.GetEndOfData(), 0u);
}

// The public BMP suite against its PNG renderings.
namespace
{
// Returns the first of two places relative to the source tree where the suite exists, or an empty
// string. The suite tests skip themselves on an empty one.
std::string SuiteDir()
{
    for (const char* dir : {LU_SOURCE_DIR "/../shared/data/bmp", LU_SOURCE_DIR "/../../shared/data/bmp"})
        if (std::filesystem::is_directory(dir))
            return dir;
    return {};
}

// A file that can't be opened gives an empty vector, which then fails in the reader and not here.
Bytes FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Top-down RGB rows of a PNG.
bool LoadPng(const std::string& path, ULONG& width, ULONG& height, Bytes& rgb)
{
    png_image image{};
    // libpng's simplified interface needs the version set before the first call. The format is set
    // after the header is read and before PNG_IMAGE_SIZE, because the size depends on it.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return false;
    width = image.width;
    height = image.height;
    return true;
}

// Top-down RGB rows of what the reader gave.
Bytes RgbOf(const BmpDataOS2& d)
{
    const BYTE* block = d.pixelBlock;
    const ULONG w = bmp::Width(block), h = bmp::Height(block), bits = bmp::Bits(block);
    Bytes rgb;
    // Rows are stored bottom-up, so the last one is taken first to match the PNG. The test before
    // the decrement lets the unsigned counter end cleanly at 0.
    for (ULONG y = h; y-- > 0;)
    {
        const BYTE* row = bmp::Pixels(block) + std::uint64_t(y) * bmp::BytesPerRowOf(block);
        for (ULONG x = 0; x < w; ++x)
        {
            BYTE r = 0, g = 0, b = 0;
            if (bits <= 8)
            {
                // The leftmost pixel is in the highest bits: at 4 bits an even column is the high
                // nibble, at 1 bit column 10 is bit 5 of byte 1.
                const ULONG index = bits == 8   ? row[x]
                                    : bits == 4 ? ((row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F)
                                                : ((row[x / 8] >> (7 - x % 8)) & 1);
                const BYTE* e = bmp::TableEntry(d.colorTable, static_cast<USHORT>(index));
                b = e[0], g = e[1], r = e[2];
            }
            else if (bits == 16)
            {
                // Five bits per channel with red on top, stored low byte first. Scaling by 255 /
                // 31 takes 31 to 255 and cuts 16 to 131.
                const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                r = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31);
                g = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
                b = static_cast<BYTE>((v & 31) * 255 / 31);
            }
            else
            {
                // 3 or 4 bytes per pixel, blue first. The fourth byte of a 32-bit pixel is
                // ignored.
                const ULONG step = bits / 8;
                b = row[step * x], g = row[step * x + 1], r = row[step * x + 2];
            }
            rgb.insert(rgb.end(), {r, g, b});
        }
    }
    return rgb;
}
} // namespace

TEST(BmpSuite, GoodFilesMatchTheirRenderings)
{
    const std::string dir = SuiteDir();
    if (dir.empty())
        GTEST_SKIP() << "no BMP suite at ../shared/data/bmp";
    const struct
    {
        const char* file;
        const char* png;
        // The greatest difference allowed per colour channel. It is 0 except for the 16-bit file,
        // where five bits can be widened to eight in more than one way and one step is about 8.
        int tolerance;
    } cases[] = {
        {"pal1", "pal1", 0},         {"pal1bg", "pal1bg", 0},     {"pal1wb", "pal1", 0},
        {"pal4", "pal4", 0},         {"pal4gs", "pal4gs", 0},     {"pal4rle", "pal4", 0},
        {"pal8", "pal8", 0},         {"pal8gs", "pal8gs", 0},     {"pal8-0", "pal8", 0},
        {"pal8os2", "pal8", 0},      {"pal8rle", "pal8", 0},      {"pal8v4", "pal8", 0},
        {"pal8v5", "pal8", 0},       {"pal8w124", "pal8w124", 0}, {"pal8w125", "pal8w125", 0},
        {"pal8w126", "pal8w126", 0}, {"rgb24", "rgb24", 0},       {"rgb24pal", "rgb24", 0},
        {"rgb32", "rgb24", 0},       {"rgb16", "rgb16", 8},
    };
    for (const auto& c : cases)
    {
        Read r;
        // Several files share one rendering, such as the variants of pal8, so they must decode to
        // the same picture whatever their header or compression.
        ReadFrom(FileBytes(dir + "/g/" + c.file + ".bmp"), r);
        ASSERT_TRUE(r.ok) << c.file;
        ASSERT_NE(r.data.pixelBlock, nullptr) << c.file;
        ULONG w = 0, h = 0;
        Bytes expected;
        ASSERT_TRUE(LoadPng(dir + "/reference/" + c.png + ".png", w, h, expected)) << c.png;
        EXPECT_EQ(bmp::Width(r.data.pixelBlock), w) << c.file;
        EXPECT_EQ(bmp::Height(r.data.pixelBlock), h) << c.file;
        const Bytes got = RgbOf(r.data);
        // Stops the test on a size mismatch, since the loop below indexes both vectors by the same
        // position.
        ASSERT_EQ(got.size(), expected.size()) << c.file;
        size_t off = 0;
        // Differing channels are counted and reported once per file, which keeps a wrong picture
        // from printing thousands of failures.
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(int(got[i]) - int(expected[i])) > c.tolerance)
                ++off;
        EXPECT_EQ(off, 0u) << c.file;

        // The same through the bitmap's stream form, probed on its system bitmap.
        const Bytes bytes = FileBytes(dir + "/g/" + c.file + ".bmp");
        // The bytes are kept in a local because the stream reads from them in place while the
        // bitmap is loaded.
        LuMemoryStream s(const_cast<char*>(reinterpret_cast<const char*>(bytes.data())),
                         static_cast<ULONG>(bytes.size()), StreamRead);
        Bitmap bitmap;
        s >> bitmap;
        ASSERT_EQ(s.GetError(), 0u) << c.file;
        const HBITMAP hbm = Sysdepen::GethBitmap(bitmap);
        off = 0;
        for (ULONG y = 0; y < h; ++y)
            for (ULONG x = 0; x < w; ++x)
            {
                // BitmapPixel counts rows from the bottom and the PNG rows run from the top, hence
                // h - 1 - y. The result is 0xRRGGBB and is split into the PNG's byte order below.
                const ULONG rgb =
                    os2::gpi::BitmapPixel(hbm, static_cast<LONG>(x), static_cast<LONG>(h - 1 - y));
                const BYTE* e = &expected[(std::size_t(y) * w + x) * 3];
                const BYTE px[3] = {static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8),
                                    static_cast<BYTE>(rgb)};
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(px[k]) - int(e[k])) > c.tolerance)
                        ++off;
            }
        EXPECT_EQ(off, 0u) << c.file << " as a bitmap";
    }
    // A non-square resolution, and the kinds the rules refuse.
    Read nonSquare;
    ReadFrom(FileBytes(dir + "/g/pal8nonsquare.bmp"), nonSquare);
    ASSERT_TRUE(nonSquare.ok);
    EXPECT_NE(nonSquare.info.pelsPerMetreX, nonSquare.info.pelsPerMetreY);
    {
        const Bytes bytes = FileBytes(dir + "/g/pal8nonsquare.bmp");
        LuMemoryStream s(const_cast<char*>(reinterpret_cast<const char*>(bytes.data())),
                         static_cast<ULONG>(bytes.size()), StreamRead);
        Bitmap bitmap;
        s >> bitmap;
        EXPECT_EQ(bitmap.GetPrefMapMode().GetMapUnit(), MAP_MM);
        // The unequal resolutions end up as unequal scales of the map mode, while the preferred
        // size stays the size in pixels.
        EXPECT_NE(bitmap.GetPrefMapMode().GetScaleX(), bitmap.GetPrefMapMode().GetScaleY());
        EXPECT_EQ(bitmap.GetPrefSize(), bitmap.GetSizePixel());
    }
    // Top-down rows and bit-field layouts: well-formed files of kinds the reader does not take,
    // refused with the same error as damaged ones.
    for (const char* file :
         {"pal8topdown", "rgb16-565", "rgb16-565pal", "rgb16bfdef", "rgb32bf", "rgb32bfdef"})
    {
        Read r;
        ReadFrom(FileBytes(dir + "/g/" + file + ".bmp"), r);
        EXPECT_FALSE(r.ok) << file;
        EXPECT_EQ(r.error, 0x20Du) << file;
    }
}

TEST(BmpSuite, BadFilesNeverOverrun)
{
    const std::string dir = SuiteDir();
    if (dir.empty())
        GTEST_SKIP() << "no BMP suite at ../shared/data/bmp";
    // These files may be accepted or refused. What is checked is that the reader comes back from
    // each, that an accepted block keeps within BMP_MAX_BLOCK, and that a refusal leaves the
    // bitmap empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/b"))
    {
        Read r;
        ReadFrom(FileBytes(entry.path()), r);
        // A successful read can still have no block, as for a picture of zero width, so both are
        // tested before the size is asked for.
        if (r.ok && r.data.pixelBlock)
        {
            EXPECT_LE(bmp::ByteSize(r.data.pixelBlock), BMP_MAX_BLOCK) << entry.path();
        }
        // And into a bitmap: read, or refused with 525 and the bitmap left as it was.
        const Bytes bytes = FileBytes(entry.path());
        LuMemoryStream in(const_cast<char*>(reinterpret_cast<const char*>(bytes.data())),
                          static_cast<ULONG>(bytes.size()), StreamRead);
        Bitmap bitmap;
        in >> bitmap;
        if (in.GetError())
        {
            // The bitmap was new before the read, so being left as it was means still being empty.
            EXPECT_TRUE(!bitmap) << entry.path();
        }
    }
}
