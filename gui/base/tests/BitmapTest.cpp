// Bitmaps: the device-independent form against system bitmaps, palettes and colour counts, the
// stream form through the bitmap, and the resource form.
#include "gui/base/Bitmap.h"
#include "gui/base/BmpData.h"
#include "gui/base/BmpFile.h"
#include "gui/base/Palette.h"
#include "gui/base/System.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiControl.h"
#include "os2/testing/GpiTesting.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using os2::gpi::BitmapPixel;

// A new device-independent pair of w x h pixels: a table of the given colours (none when empty)
// and pixels given as whole bytes per row from the bottom.
BmpDataOS2* MakeData(ULONG w, ULONG h, ULONG bits, const std::vector<ULONG>& colours,
                     const std::vector<BYTE>& rows)
{
    // Made on the heap for Sysdepen::SetBmpDataOS2: the tests pass the pointer straight on and
    // neither use nor free it afterwards.
    auto* d = new BmpDataOS2;
    d->pixelBlock = bmp::NewPixelBlock(w, h, bits);
    // The smaller size wins, so a row vector of another length can't run past either buffer. The
    // stream test passes 64 bytes for an 8 x 4 block of 4 bits, which holds 4 rows of 4 bytes, and
    // the first 16 are taken.
    std::memcpy(bmp::Pixels(d->pixelBlock), rows.data(),
                std::min<std::size_t>(rows.size(), bmp::ByteSize(d->pixelBlock)));
    if (!colours.empty())
    {
        d->colorTable = bmp::NewColorTable(static_cast<USHORT>(colours.size()));
        for (USHORT i = 0; i < colours.size(); ++i)
        {
            BYTE* e = bmp::TableEntry(d->colorTable, i);
            // Colours are given as 0xRRGGBB and stored blue first: 0xFF0000 becomes the bytes 0,
            // 0, 0xFF.
            e[0] = static_cast<BYTE>(colours[i]), e[1] = static_cast<BYTE>(colours[i] >> 8);
            e[2] = static_cast<BYTE>(colours[i] >> 16);
        }
    }
    return d;
}

// Resets the graphics state on both sides of a test, so that nothing carries over from one to the
// next. The bitmaps are locals of the test bodies and are destroyed before TearDown runs.
class Bitmaps : public ::testing::Test
{
protected:
    void SetUp() override { os2::testing::ResetGraphics(); }
    void TearDown() override { os2::testing::ResetGraphics(); }
};

TEST_F(Bitmaps, OneBitDataBecomesFourBitsWithItsTwoColours)
{
    Bitmap b;
    // 10 x 1: 1011 0000 01..
    Sysdepen::SetBmpDataOS2(b, MakeData(10, 1, 1, {0xFF0000, 0x0000FF}, {0xB0, 0x40, 0, 0}));
    ASSERT_FALSE(!b);
    EXPECT_EQ(b.GetBitCount(), 4);
    EXPECT_EQ(b.GetSizePixel(), Size(10, 1));
    const HBITMAP hbm = Sysdepen::GethBitmap(b);
    // The bits 1011 0000 01 pick table entries, the leftmost pixel from the highest bit: a 1 is
    // the second colour, 0x0000FF, and a 0 the first, 0xFF0000.
    const ULONG want[10] = {0x0000FF, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000,
                            0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF};
    for (LONG x = 0; x < 10; ++x)
        EXPECT_EQ(BitmapPixel(hbm, x, 0), want[x]) << x;
    // The count comes from the two-entry table that was handed in, although the system bitmap has
    // 4 bits per pixel.
    EXPECT_EQ(b.GetColorCount(), 2u) << "the cached table";

    // Read back from the system bitmap alone: 16 entries, the two colours at 0 and 1.
    Bitmap plain;
    // Given a duplicate, so that b and plain don't hold the same system bitmap. With no table
    // handed in, plain has to answer from the system bitmap.
    Sysdepen::SethBitmap(plain, DuplicateSysBitmap(hbm), TRUE);
    EXPECT_EQ(plain.GetColorCount(), 16u);
    const Palette palette = plain.GetPalette();
    ASSERT_EQ(palette.GetEntryCount(), 16);
    // Color takes 16 bits per channel, so a table byte of 0xFF compares equal to 0xFFFF.
    EXPECT_TRUE(palette.GetColor(0).IsRGBEqual(Color(0xFFFF, 0, 0)));
    EXPECT_TRUE(palette.GetColor(1).IsRGBEqual(Color(0, 0, 0xFFFF)));
    const BmpDataOS2* dib = Sysdepen::GetBmpDataOS2(plain);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(bmp::Bits(dib->pixelBlock), 4u);
    // The left pixel sits in the high nibble: pixel 0 has index 1 and pixel 1 has index 0, hence
    // 0x10.
    EXPECT_EQ(bmp::Pixels(dib->pixelBlock)[0], 0x10) << "pixels 1 and 0";
}

TEST_F(Bitmaps, WideDataReadsBackAs24BitsWithoutATable)
{
    for (ULONG bits : {16ul, 32ul})
    {
        SCOPED_TRACE(bits);
        Bitmap b;
        // The 16-bit pixels are 0x7C00 and 0x001F, low byte first: full red, then full blue in
        // five bits per channel. The 32-bit pixels are blue, green, red and a spare byte.
        const std::vector<BYTE> rows = bits == 16 ? std::vector<BYTE>{0x00, 0x7C, 0x1F, 0x00}
                                                  : std::vector<BYTE>{0x30, 0x20, 0x10, 0, 1, 2, 3, 0};
        Sysdepen::SetBmpDataOS2(b, MakeData(2, 1, bits, {}, rows));
        ASSERT_FALSE(!b);
        Bitmap plain;
        Sysdepen::SethBitmap(plain, DuplicateSysBitmap(Sysdepen::GethBitmap(b)), TRUE);
        // This pair belongs to the test, which frees it at the end of the round, unlike the
        // pointer from GetBmpDataOS2 in the test above.
        BmpDataOS2 d = BmpDataFromBitmap(plain);
        ASSERT_NE(d.pixelBlock, nullptr);
        EXPECT_EQ(d.colorTable, nullptr);
        EXPECT_EQ(bmp::Bits(d.pixelBlock), 24u);
        const BYTE* p = bmp::Pixels(d.pixelBlock);
        if (bits == 16)
        {
            // Three bytes per pixel, blue first: byte 2 is the red of pixel 0 and byte 3 the blue
            // of pixel 1. Both were 31 of 31 and must widen to 0xFF.
            EXPECT_EQ(p[2], 0xFF);
            EXPECT_EQ(p[3], 0xFF);
        }
        else
        {
            EXPECT_EQ(p[0], 0x30);
            // Byte 5 is the red of pixel 1. It would hold another value if the spare fourth byte
            // of the 32-bit pixel were carried along.
            EXPECT_EQ(p[5], 3);
        }
        // Without a table the colour count follows from the depth, 2 to the 24th, and the palette
        // is empty.
        EXPECT_EQ(plain.GetColorCount(), 0x1000000u);
        EXPECT_EQ(plain.GetPalette().GetEntryCount(), 0);
        bmp::FreeBmpData(d);
    }
    Bitmap none;
    // Null data is accepted and leaves an empty bitmap with zero colours and a zero size.
    Sysdepen::SetBmpDataOS2(none, nullptr);
    EXPECT_TRUE(!none);
    EXPECT_EQ(none.GetColorCount(), 0u);
    EXPECT_EQ(none.GetSizePixel(), Size());
}

TEST_F(Bitmaps, StreamRoundTripKeepsPixelsTableAndResolution)
{
    Bitmap b;
    std::vector<BYTE> rows(16 * 4);
    // The bytes 0x12 and 0x21 use the indices 1 and 2, so the picture depends on two different
    // table entries.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<BYTE>(i % 3 == 0 ? 0x12 : 0x21);
    Sysdepen::SetBmpDataOS2(b, MakeData(8, 4, 4, {0x000000, 0x808080, 0x00FF00}, rows));
    // 8 pixels in 25.4 mm: 8 x 10000 / 254 = 314 pels per metre.
    b.SetPrefMapMode(MapMode(MAP_10TH_MM));
    // The height gives the same resolution as the width: 12.7 mm for 4 pixels is 4 x 10000 / 127 =
    // 314.
    b.SetPrefSize(Size(254, 127));
    for (BOOL compressed : {FALSE, TRUE})
    {
        LuMemoryStream s(1024, 1024);
        b.Write(s, compressed);
        ASSERT_EQ(s.GetError(), 0u);
        const BYTE* file = reinterpret_cast<const BYTE*>(s.GetData());
        ULONG pels = 0, compression = 0;
        // Offsets in the file: 14 bytes of file header, then the information header, with the
        // compression at its byte 16 and the horizontal resolution at its byte 24.
        std::memcpy(&pels, file + 38, 4);
        std::memcpy(&compression, file + 30, 4);
        EXPECT_EQ(pels, 314u);
        // 2 is RLE4, the run-length form for 4-bit pixels.
        EXPECT_EQ(compression, compressed ? 2u : 0u);
        s.Seek(0);
        Bitmap back;
        s >> back;
        ASSERT_EQ(s.GetError(), 0u);
        EXPECT_EQ(back.GetSizePixel(), Size(8, 4));
        // Three colours were handed in, but the bitmap read back counts the full 16 of a 4-bit
        // table.
        EXPECT_EQ(back.GetColorCount(), 16u);
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 8; ++x)
                EXPECT_EQ(BitmapPixel(Sysdepen::GethBitmap(back), x, y),
                          BitmapPixel(Sysdepen::GethBitmap(b), x, y));
        // The units set on b don't survive the file. The bitmap read back states its size in
        // pixels, under a map mode in millimetres.
        EXPECT_EQ(back.GetPrefMapMode().GetMapUnit(), MAP_MM);
        EXPECT_EQ(back.GetPrefSize(), Size(8, 4));
    }
}

TEST_F(Bitmaps, FailuresLeaveTheBitmapAndReportOnTheStream)
{
    Bitmap b;
    Sysdepen::SetBmpDataOS2(b, MakeData(2, 2, 24, {}, std::vector<BYTE>(16, 0x55)));
    const HBITMAP before = Sysdepen::GethBitmap(b);
    char junk[] = "XXxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    LuMemoryStream in(junk, sizeof junk, StreamRead);
    // Starting at 2 tells a return to the starting position apart from a plain rewind to 0.
    in.Seek(2);
    in >> b;
    EXPECT_EQ(in.GetError(), 0x20Du);
    EXPECT_EQ(in.Tell(), 2u) << "the position goes back";
    EXPECT_EQ(Sysdepen::GethBitmap(b), before);

    // A bitmap the system cannot make (wider than it holds) is refused the same way.
    BmpDataOS2 wide;
    // The file itself is well formed and written by WriteFile, so the refusal comes when the
    // bitmap is made.
    wide.pixelBlock = bmp::NewPixelBlock(40000, 1, 8);
    wide.colorTable = bmp::NewColorTable(256);
    LuMemoryStream file(1 << 16, 1 << 16);
    bmp::WriteFile(file, wide, BmpFileInfo(), FALSE);
    bmp::FreeBmpData(wide);
    file.Seek(0);
    file >> b;
    EXPECT_EQ(file.GetError(), 0x20Du);
    EXPECT_EQ(Sysdepen::GethBitmap(b), before);

    LuMemoryStream out(64, 64);
    // An empty bitmap has nothing to write: the error is set and not a byte goes out.
    Bitmap().Write(out, FALSE);
    EXPECT_EQ(out.GetError(), 0x81Au);
    EXPECT_EQ(out.Tell(), 0u);
}
} // namespace
