// Bitmap formats of the graphics stand-in: native indexed storage with tables, 16- and 32-bit
// input kept as 24 bits, bits queried back, raster operations on indexes, 1-bit sources, bitmap
// records and the system icons.
#include "os2/DosModules.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/SystemIcons.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/ModuleTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using os2::gpi::BitmapIndex;
using os2::gpi::BitmapPixel;
using os2::gpi::SetBitmapPixel;

constexpr ULONG WHITE = 0xFFFFFF;
constexpr ULONG BLACK = 0x000000;

// An info block with room for 256 entries after a 64-byte header.
struct Info
{
    std::vector<BYTE> bytes = std::vector<BYTE>(64 + 256 * 4, 0);
    Info(ULONG cx, ULONG cy, USHORT bits, const std::vector<ULONG>& table = {})
    {
        BITMAPINFO2* i = Get();
        i->cbFix = 64;
        i->cx = cx;
        i->cy = cy;
        i->cPlanes = 1;
        i->cBitCount = bits;
        for (std::size_t n = 0; n < table.size(); ++n)
            i->argbColor[n] = {static_cast<BYTE>(table[n]), static_cast<BYTE>(table[n] >> 8),
                               static_cast<BYTE>(table[n] >> 16), 0};
    }
    BITMAPINFO2* Get() { return reinterpret_cast<BITMAPINFO2*>(bytes.data()); }
    BITMAPINFOHEADER2* Header() { return reinterpret_cast<BITMAPINFOHEADER2*>(bytes.data()); }
};

HBITMAP Create(Info& info, const std::vector<BYTE>& bits, ULONG options = CBM_INIT)
{
    return GpiCreateBitmap(0, info.Header(), options, bits.data(), info.Get());
}

// A memory PS in RGB mode for selecting bitmaps into.
class GpiBitmaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        m_dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
        SIZEL size{0, 0};
        m_ps = GpiCreatePS(0, m_dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
        ASSERT_NE(m_ps, 0u);
        ASSERT_TRUE(GpiCreateLogColorTable(m_ps, 0, LCOLF_RGB, 0, 0, nullptr));
    }
    void TearDown() override { os2::testing::ResetGraphics(); }

    HDC m_dc = 0;
    HPS m_ps = 0;
};

TEST_F(GpiBitmaps, FormatsKeepTheirBitsAndWideOnesBecome24)
{
    // 2 x 2 images, rows bottom up, 4-byte aligned.
    struct Case
    {
        USHORT bits;
        std::vector<BYTE> data;
        USHORT stored;
        ULONG pel00, pel10; // colours of (0,0) and (1,0)
    };
    const std::vector<ULONG> table = {0x102030, 0x102030, 0xFF0000, 0x00FF00}; // entries 0 and 1 alike
    const Case cases[] = {
        {1, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, 1, 0x102030, 0x102030},
        {4, {0x13, 0, 0, 0, 0x20, 0, 0, 0}, 4, 0x102030, 0x00FF00},
        {8, {1, 2, 0, 0, 3, 0, 0, 0}, 8, 0x102030, 0xFF0000},
        {24, {0x30, 0x20, 0x10, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 24, 0x102030, 0x030201},
        // 5-5-5: 0x7C00 is pure red, 0x001F pure blue.
        {16, {0x00, 0x7C, 0x1F, 0x00, 0, 0, 0, 0}, 24, 0xFF0000, 0x0000FF},
        {32, {0x30, 0x20, 0x10, 0xEE, 1, 2, 3, 0xEE, 0, 0, 0, 0, 0, 0, 0, 0}, 24, 0x102030, 0x030201},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        Info info(2, 2, c.bits, table);
        const HBITMAP hbm = Create(info, c.data);
        ASSERT_NE(hbm, 0u);
        BITMAPINFOHEADER2 h{};
        h.cbFix = sizeof h;
        ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &h));
        EXPECT_EQ(h.cBitCount, c.stored);
        EXPECT_EQ(BitmapPixel(hbm, 0, 0), c.pel00);
        EXPECT_EQ(BitmapPixel(hbm, 1, 0), c.pel10);

        // Queried back in the stored format: the same bytes, indexes kept where the table repeats.
        ASSERT_NE(GpiSetBitmap(m_ps, hbm), HBM_ERROR);
        Info back(2, 2, c.stored);
        std::vector<BYTE> bits(16, 0xAA);
        EXPECT_EQ(GpiQueryBitmapBits(m_ps, 0, 2, bits.data(), back.Get()), 2);
        if (c.stored == c.bits)
        {
            EXPECT_EQ(std::memcmp(bits.data(), c.data.data(), c.data.size()), 0);
        }
        if (c.stored <= 8)
        {
            EXPECT_EQ(back.Get()->argbColor[0].bRed, 0x10);
        }
        // And as 24 bits through the table.
        Info wide(2, 2, 24);
        EXPECT_EQ(GpiQueryBitmapBits(m_ps, 1, 5, bits.data(), wide.Get()), 1) << "only the rows there are";
        GpiSetBitmap(m_ps, 0);
        EXPECT_TRUE(GpiDeleteBitmap(hbm));
    }
    Info bad(2, 2, 8);
    bad.Get()->ulCompression = 1;
    EXPECT_EQ(Create(bad, std::vector<BYTE>(16)), 0u) << "compressed bits are not taken";
}

// Initial bits of every format into a 24-bit bitmap: each pel as the format and its table say,
// for widths whose rows end anywhere in a 4-byte word (the data ends with the last row's padding).
TEST_F(GpiBitmaps, InitialBitsOfEveryFormatBecomeTheirColours)
{
    ULONG seed = 12345;
    const auto next = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<BYTE>(seed >> 16);
    };
    for (const USHORT bits : {1, 4, 8, 16, 24, 32})
        for (const LONG cx : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 31})
        {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << cx << " wide");
            constexpr LONG cy = 3;
            const std::size_t stride = (static_cast<std::size_t>(cx) * bits + 31) / 32 * 4;
            std::vector<BYTE> data(stride * cy);
            for (BYTE& v : data)
                v = next();
            std::vector<ULONG> table;
            if (bits <= 8)
                for (int i = 0; i < 1 << bits; ++i)
                    table.push_back(ULONG(next()) << 16 | ULONG(next()) << 8 | next());
            Info info(static_cast<ULONG>(cx), cy, bits, table);
            BITMAPINFOHEADER2 h{};
            h.cbFix = sizeof h;
            h.cx = static_cast<ULONG>(cx);
            h.cy = cy;
            h.cPlanes = 1;
            h.cBitCount = bits;
            // In the data's own format: indexes kept, wide colours as they are; without bits,
            // every pel index 0 or black.
            const HBITMAP own = GpiCreateBitmap(0, &h, CBM_INIT, data.data(), info.Get());
            const HBITMAP blank = GpiCreateBitmap(0, &h, 0, nullptr, nullptr);
            ASSERT_NE(own, 0u);
            ASSERT_NE(blank, 0u);
            h.cBitCount = 24;
            const HBITMAP hbm = GpiCreateBitmap(0, &h, CBM_INIT, data.data(), info.Get());
            ASSERT_NE(hbm, 0u);
            for (LONG y = 0; y < cy; ++y)
                for (LONG x = 0; x < cx; ++x)
                {
                    const BYTE* row = data.data() + static_cast<std::size_t>(y) * stride;
                    const std::size_t bit = static_cast<std::size_t>(x) * bits;
                    if (bits <= 8)
                    {
                        ASSERT_EQ(BitmapIndex(own, x, y),
                                  (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1))
                            << x << "," << y;
                        ASSERT_EQ(BitmapIndex(blank, x, y), 0) << x << "," << y;
                    }
                    else
                    {
                        ASSERT_EQ(BitmapPixel(own, x, y), BitmapPixel(hbm, x, y)) << x << "," << y;
                        ASSERT_EQ(BitmapPixel(blank, x, y), BLACK) << x << "," << y;
                    }
                }
            EXPECT_TRUE(GpiDeleteBitmap(own));
            EXPECT_TRUE(GpiDeleteBitmap(blank));
            for (LONG y = 0; y < cy; ++y)
                for (LONG x = 0; x < cx; ++x)
                {
                    const BYTE* row = data.data() + static_cast<std::size_t>(y) * stride;
                    const std::size_t bit = static_cast<std::size_t>(x) * bits;
                    ULONG want = 0;
                    if (bits <= 8)
                        want = table[(row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1)];
                    else if (bits == 16)
                    {
                        const ULONG v = row[bit / 8] | ULONG(row[bit / 8 + 1]) << 8;
                        const auto five = [](ULONG c) { return c << 3 | c >> 2; };
                        want = five(v >> 10 & 31) << 16 | five(v >> 5 & 31) << 8 | five(v & 31);
                    }
                    else
                        want = ULONG(row[bit / 8 + 2]) << 16 | ULONG(row[bit / 8 + 1]) << 8 | row[bit / 8];
                    ASSERT_EQ(BitmapPixel(hbm, x, y), want) << x << "," << y;
                }
            EXPECT_TRUE(GpiDeleteBitmap(hbm));
        }
}

// Many colours blitted onto an 8-bit bitmap, unscaled and stretched: each pel takes the table
// entry nearest its colour, as a colour set on the bitmap does, however the colours repeat.
TEST_F(GpiBitmaps, ColoursOntoAnIndexedTargetTakeTheirNearestEntry)
{
    constexpr LONG kSide = 40;
    Info rgbInfo(kSide, kSide, 24);
    const HBITMAP source = GpiCreateBitmap(0, rgbInfo.Header(), 0, nullptr, nullptr);
    // Over a thousand colours, the same ones again in other places.
    const auto colour = [](LONG x, LONG y) { return ULONG((x * 37 + y * 11) % 1200) * 0x0D0B07u & 0xFFFFFF; };
    for (LONG y = 0; y < kSide; ++y)
        for (LONG x = 0; x < kSide; ++x)
            SetBitmapPixel(source, x, y, colour(x, y));
    Info indexedInfo(2 * kSide, 2 * kSide, 8);
    const HBITMAP probe = GpiCreateBitmap(0, indexedInfo.Header(), 0, nullptr, nullptr);
    const auto nearest = [&](ULONG rgb)
    {
        SetBitmapPixel(probe, 0, 0, rgb);
        return BitmapPixel(probe, 0, 0);
    };
    HDC srcDc = 0;
    HBITMAP srcBmp = 0;
    const HPS src = os2::testing::OpenMemoryPs(1, 1, srcDc, srcBmp);
    ASSERT_NE(src, 0u);
    ASSERT_NE(GpiSetBitmap(src, source), HBM_ERROR);
    for (const LONG scale : {1, 2})
    {
        const HBITMAP target = GpiCreateBitmap(0, indexedInfo.Header(), 0, nullptr, nullptr);
        ASSERT_NE(GpiSetBitmap(m_ps, target), HBM_ERROR);
        POINTL pts[] = {{0, 0}, {kSide * scale, kSide * scale}, {0, 0}, {kSide, kSide}};
        EXPECT_EQ(GpiBitBlt(m_ps, src, 4, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
        GpiSetBitmap(m_ps, 0);
        LONG wrong = 0;
        for (LONG y = 0; y < kSide * scale; ++y)
            for (LONG x = 0; x < kSide * scale; ++x)
                wrong += BitmapPixel(target, x, y) != nearest(colour(x / scale, y / scale));
        EXPECT_EQ(wrong, 0) << "scale " << scale;
        GpiDeleteBitmap(target);
    }
    GpiSetBitmap(src, 0);
    GpiDeleteBitmap(source);
    GpiDeleteBitmap(probe);
}

TEST_F(GpiBitmaps, BlackIsZerosAndWhiteIsOnesSoMasksWork)
{
    // A 4-bit mask without a table: filled with all ones it is white, and a white box draws ones.
    Info info(8, 8, 4);
    const HBITMAP mask = GpiCreateBitmap(0, info.Header(), 0, nullptr, nullptr);
    ASSERT_NE(GpiSetBitmap(m_ps, mask), HBM_ERROR);
    POINTL all[2] = {{0, 0}, {8, 8}};
    GpiBitBlt(m_ps, 0, 2, all, ROP_ONE, BBO_IGNORE);
    EXPECT_EQ(BitmapIndex(mask, 3, 3), 15);
    EXPECT_EQ(BitmapPixel(mask, 3, 3), WHITE);
    GpiSetColor(m_ps, BLACK);
    POINTL at{0, 0}, corner{3, 7};
    GpiMove(m_ps, &at);
    GpiBox(m_ps, DRO_FILL, &corner, 0, 0);
    EXPECT_EQ(BitmapIndex(mask, 2, 2), 0) << "drawn colours fold back into indexes";
    EXPECT_EQ(BitmapIndex(mask, 5, 2), 15);
    GpiSetBitmap(m_ps, 0);

    // AND with the mask keeps the target where it is white and blackens it where it is black.
    Info rgbInfo(8, 8, 24);
    const HBITMAP target = GpiCreateBitmap(0, rgbInfo.Header(), 0, nullptr, nullptr);
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 8; ++x)
            SetBitmapPixel(target, x, y, 0x336699);
    ASSERT_NE(GpiSetBitmap(m_ps, target), HBM_ERROR);
    POINTL pts[4] = {{0, 0}, {7, 7}, {0, 0}, {8, 8}};
    GpiWCBitBlt(m_ps, mask, 4, pts, ROP_SRCAND, BBO_IGNORE);
    EXPECT_EQ(BitmapPixel(target, 1, 1), BLACK);
    EXPECT_EQ(BitmapPixel(target, 6, 1), 0x336699u);

    // Index ROPs: OR of index 1 (dark red) over a 4-bit target at index 2 gives index 3.
    GpiSetBitmap(m_ps, mask);
    Info src4(1, 1, 4);
    const HBITMAP one = GpiCreateBitmap(0, src4.Header(), 0, nullptr, nullptr);
    SetBitmapPixel(one, 0, 0, 0x800000); // index 1
    GpiBitBlt(m_ps, 0, 2, all, ROP_ZERO, BBO_IGNORE);
    SetBitmapPixel(mask, 0, 0, 0x008000); // index 2
    POINTL p1[4] = {{0, 0}, {0, 0}, {0, 0}, {1, 1}};
    GpiWCBitBlt(m_ps, one, 4, p1, ROP_SRCPAINT, BBO_IGNORE);
    EXPECT_EQ(BitmapIndex(mask, 0, 0), 3);
    GpiSetBitmap(m_ps, 0);
}

TEST_F(GpiBitmaps, OneBitSourcesShowTheirTableElseTheImageColours)
{
    Info rgbInfo(2, 1, 24);
    const HBITMAP target = GpiCreateBitmap(0, rgbInfo.Header(), 0, nullptr, nullptr);
    ASSERT_NE(GpiSetBitmap(m_ps, target), HBM_ERROR);
    IMAGEBUNDLE ib{};
    ib.lColor = 0x0000FF;
    ib.lBackColor = 0x00FF00;
    GpiSetAttrs(m_ps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR, 0, &ib);
    POINTL pts[4] = {{0, 0}, {1, 0}, {0, 0}, {2, 1}};

    Info plain(2, 1, 1);
    const HBITMAP noTable = GpiCreateBitmap(0, plain.Header(), 0, nullptr, nullptr);
    SetBitmapPixel(noTable, 1, 0, WHITE);
    GpiWCBitBlt(m_ps, noTable, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(BitmapPixel(target, 0, 0), 0x0000FFu) << "0 takes the foreground";
    EXPECT_EQ(BitmapPixel(target, 1, 0), 0x00FF00u) << "1 takes the background";

    Info tabled(2, 1, 1, {0x112233, 0x445566});
    const HBITMAP withTable = Create(tabled, {0x40, 0, 0, 0});
    GpiWCBitBlt(m_ps, withTable, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
    EXPECT_EQ(BitmapPixel(target, 0, 0), 0x112233u);
    EXPECT_EQ(BitmapPixel(target, 1, 0), 0x445566u);

    // WinDrawBitmap: 1 bits the foreground argument, 0 bits the background; halftone every other pel.
    POINTL at{0, 0};
    WinDrawBitmap(m_ps, withTable, nullptr, &at, 0xFF00FF, 0x00FFFF, DBM_NORMAL);
    EXPECT_EQ(BitmapPixel(target, 0, 0), 0x00FFFFu);
    EXPECT_EQ(BitmapPixel(target, 1, 0), 0xFF00FFu);
    WinDrawBitmap(m_ps, withTable, nullptr, &at, BLACK, BLACK, DBM_HALFTONE);
    EXPECT_EQ(BitmapPixel(target, 0, 0), BLACK);
    EXPECT_EQ(BitmapPixel(target, 1, 0), 0xFF00FFu);

    // GpiDrawBits takes bits straight from memory.
    Info raw(2, 1, 24);
    const BYTE bits[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0};
    POINTL d[4] = {{0, 0}, {1, 0}, {0, 0}, {2, 1}};
    EXPECT_EQ(GpiDrawBits(m_ps, bits, raw.Get(), 4, d, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(BitmapPixel(target, 1, 0), 0x060504u);
    GpiSetBitmap(m_ps, 0);
}

TEST_F(GpiBitmaps, BitmapRecordsLoadFromModules)
{
    // An 8-bit 2 x 1 bitmap file with a 40-byte header and a two-entry table.
    std::vector<BYTE> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40,
                              0,   0,   0, 2, 0, 0, 0, 1, 0, 0, 0,  1, 0, 8, 0};
    file.resize(46, 0);
    file.insert(file.end(), {2, 0, 0, 0}); // colours used
    file.resize(54, 0);
    file.insert(file.end(), {0xFF, 0, 0, 0, 0, 0xFF, 0, 0}); // blue, green
    file.insert(file.end(), {1, 0, 0, 0});
    std::vector<BYTE> truncated(file.begin(), file.end() - 3);
    std::vector<BYTE> entry = file;
    entry[10] = 62 + 14; // offsets count from the record's start
    std::vector<BYTE> array = {'B', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    array.insert(array.end(), entry.begin(), entry.end());
    const auto bundle =
        os2::testing::MakeBundle({{RT_BITMAP, 5, file}, {RT_BITMAP, 6, truncated}, {RT_BITMAP, 7, array}});
    ASSERT_TRUE(os2::SetProgramBundle(bundle.data(), static_cast<ULONG>(bundle.size())));
    for (ULONG id : {5u, 7u})
    {
        const HBITMAP hbm = GpiLoadBitmap(m_ps, 0, id, 0, 0);
        ASSERT_NE(hbm, 0u) << id;
        EXPECT_EQ(BitmapPixel(hbm, 0, 0), 0x00FF00u);
        EXPECT_EQ(BitmapPixel(hbm, 1, 0), 0x0000FFu);
    }
    const HBITMAP wide = GpiLoadBitmap(m_ps, 0, 5, 4, 2);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(wide, &h));
    EXPECT_EQ(h.cx, 4u);
    EXPECT_EQ(h.cBitCount, 8);
    EXPECT_EQ(BitmapPixel(wide, 3, 1), 0x0000FFu);
    EXPECT_EQ(GpiLoadBitmap(m_ps, 0, 6, 0, 0), 0u) << "pels past the record";
    EXPECT_EQ(GpiLoadBitmap(m_ps, 0, 9, 0, 0), 0u);
    os2::SetProgramBundle(nullptr, 0);
}

TEST_F(GpiBitmaps, SystemIconsDrawTheirShapes)
{
    Info rgbInfo(40, 40, 24);
    const HBITMAP target = GpiCreateBitmap(0, rgbInfo.Header(), 0, nullptr, nullptr);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x)
            SetBitmapPixel(target, x, y, 0x808080);
    ASSERT_NE(GpiSetBitmap(m_ps, target), HBM_ERROR);
    using namespace os2::gpi;
    // Probes from the icon's top left corner, y down: a pel of the shape and one of its sign.
    const struct
    {
        LONG id;
        LONG shapeX, shapeY;
        ULONG shape;
        LONG signX, signY;
        ULONG sign;
    } icons[] = {{SPTR_APPICON, 2, 16, 0x000080, 16, 16, WHITE},
                 {SPTR_ICONINFORMATION, 7, 16, kIconBlue, 16, 18, WHITE},
                 {SPTR_ICONQUESTION, 6, 16, kIconGreen, 16, 24, WHITE},
                 {SPTR_ICONERROR, 16, 6, kIconRed, 16, 16, WHITE},
                 {SPTR_ICONWARNING, 10, 26, kIconYellow, 16, 14, 0x000000}};
    const auto at = [&](LONG x, LONG y) { return BitmapPixel(target, 4 + x, 4 + 31 - y); };
    // The second round draws from the pels the first one made.
    for (int round = 0; round < 2; ++round)
        for (const auto& icon : icons)
        {
            EXPECT_TRUE(
                WinDrawPointer(m_ps, 4, 4, WinQuerySysPointer(HWND_DESKTOP, icon.id, FALSE), DP_NORMAL));
            EXPECT_EQ(at(icon.shapeX, icon.shapeY), icon.shape) << icon.id << " round " << round;
            EXPECT_EQ(at(icon.signX, icon.signY), icon.sign) << icon.id << " round " << round;
            for (const POINTL corner : {POINTL{0, 0}, POINTL{31, 0}, POINTL{0, 31}, POINTL{31, 31}})
                EXPECT_EQ(at(corner.x, corner.y), 0x808080u) << icon.id << ": the corners are transparent";
        }
    EXPECT_FALSE(WinDrawPointer(m_ps, 0, 0, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE), DP_NORMAL));
    GpiSetBitmap(m_ps, 0);
}
// Every pel of each icon as it was first sampled, by a fingerprint of its colours and masks:
// the sampling may get faster, never different.
TEST(SystemIcons, EveryPelAsFirstSampled)
{
    using namespace os2::gpi;
    const struct
    {
        LONG id;
        std::uint64_t fingerprint;
    } icons[] = {{SPTR_APPICON, 18288795536973466117ull},
                 {SPTR_ICONINFORMATION, 9382971150210256209ull},
                 {SPTR_ICONQUESTION, 18382143100478837263ull},
                 {SPTR_ICONERROR, 8041240407870770077ull},
                 {SPTR_ICONWARNING, 5232355018764266769ull}};
    for (const auto& icon : icons)
    {
        const PointerPels* pels = SystemIconPels(icon.id);
        ASSERT_NE(pels, nullptr) << icon.id;
        ASSERT_EQ(pels->rgb.size(), 32u * 32u);
        std::uint64_t hash = 14695981039346656037ull;
        const auto mix = [&hash](std::uint64_t v)
        {
            for (int i = 0; i < 4; ++i, v >>= 8)
                hash = (hash ^ (v & 0xFF)) * 1099511628211ull;
        };
        for (std::size_t i = 0; i < pels->rgb.size(); ++i)
        {
            mix(pels->rgb[i]);
            mix(pels->andMask[i] | pels->xorMask[i] << 1);
        }
        EXPECT_EQ(hash, icon.fingerprint) << icon.id;
    }
}
} // namespace
