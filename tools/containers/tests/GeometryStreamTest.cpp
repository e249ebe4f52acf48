/*
 * Checks how pairs, points, sizes, rectangles and fractions are written to and read from a
 * LuMemoryStream. The compress mode selects between a packed form and a plain one, and the integer
 * format sets the byte order of the plain form. Some tests compare exact bytes, others only that
 * values survive a round trip. The last one feeds damaged packed data and expects the target
 * values to stay untouched.
 */
#include "tools/containers/Fraction.h"
#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

constexpr USHORT kPacked = 0xFFFF;

// Takes the stream position as the length, so it must be called straight after writing and before
// any Seek back.
std::vector<BYTE> Bytes(LuMemoryStream& stream)
{
    ULONG size = stream.Tell();
    const BYTE* data = reinterpret_cast<const BYTE*>(stream.GetData());
    return std::vector<BYTE>(data, data + size);
}

TEST(GeometryStreamTest, PackedPairsAndRectangles)
{
    // The first byte holds a nibble for each number, the first number in the high one: a byte
    // count, plus 8 if the value is stored complemented. For Pair(300, -2), 300 is 0x012C and
    // takes two bytes, low byte first, while -2 is complemented to 1 and takes one, so the header
    // is 0x29. Zero and -1 need no bytes beyond the header.
    struct PairCase
    {
        Pair pair;
        std::vector<BYTE> bytes;
    } pairs[] = {
        {Pair(300, -2), {0x29, 0x2C, 0x01, 0x01}},
        {Pair(0, 0), {0x00}},
        {Pair(-1, 255), {0x81, 0xFF}},
        {Pair(0x01000000, -2147483647 - 1), {0x4C, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const PairCase& c : pairs)
    {
        LuMemoryStream stream(64, 64);
        stream.SetCompressMode(kPacked);
        stream << c.pair;
        EXPECT_EQ(Bytes(stream), c.bytes) << c.pair.First() << "," << c.pair.Second();
        stream.Seek(0);
        // Starts with a value found in no case, so a read that stores nothing is noticed.
        Pair back(7, 7);
        stream >> back;
        EXPECT_EQ(back, c.pair);
        EXPECT_EQ(stream.GetError(), 0u);
    }
    LuMemoryStream stream(64, 64);
    stream.SetCompressMode(kPacked);
    stream << Rectangle(); // the empty marker: right and bottom as complemented 32766
    EXPECT_EQ(Bytes(stream), (std::vector<BYTE>{0x00, 0xAA, 0xFE, 0x7F, 0xFE, 0x7F}));
}

TEST(GeometryStreamTest, RoundTripsInEveryForm)
{
    std::mt19937 rng(105);
    for (USHORT compress : {USHORT(0), kPacked})
    {
        for (USHORT order : {USHORT(0xFFFF), USHORT(0)})
        {
            LuMemoryStream stream(64, 64);
            stream.SetCompressMode(compress);
            stream.SetNumberFormatInt(order);
            std::vector<Rectangle> rects;
            std::vector<Point> points;
            for (int i = 0; i < 200; ++i)
            {
                // The random shift of 0 to 31 bits spreads the magnitudes, so short and long
                // packed numbers of both signs occur. Unshifted values would nearly all need four
                // bytes.
                auto v = [&] { return LONG(rng()) >> (rng() % 32); };
                rects.emplace_back(v(), v(), v(), v());
                points.emplace_back(v(), v());
                stream << rects.back() << points.back();
            }
            stream << Fraction(-3, 7);
            stream.Seek(0);
            for (int i = 0; i < 200; ++i)
            {
                Rectangle r;
                Point p;
                // Values carry no type mark that the test could search by, so the reads repeat the
                // order of the writes.
                stream >> r >> p;
                ASSERT_EQ(r, rects[i]);
                ASSERT_EQ(p, points[i]);
            }
            Fraction f;
            stream >> f;
            EXPECT_EQ(f, Fraction(-3, 7));
            EXPECT_EQ(stream.GetError(), 0u);
        }
    }
}

TEST(GeometryStreamTest, PlainFormFollowsTheByteOrder)
{
    LuMemoryStream stream(64, 64);
    // Format 0 puts the high byte first: -2 appears as FF FF FF FE.
    stream.SetNumberFormatInt(0);
    stream << Size(1, -2) << Fraction(1, 2);
    EXPECT_EQ(Bytes(stream), (std::vector<BYTE>{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 1, 0, 0, 0, 2}));
}

// A byte count above four exists only in damaged data: the read fails and reads nothing more.
TEST(GeometryStreamTest, PackedReadsRejectByteCountsAboveFour)
{
    struct Case
    {
        std::vector<BYTE> bytes;
        bool rect;
    } cases[] = {
        {{0x50, 1, 2, 3, 4, 5}, false},
        {{0x07, 1, 2, 3, 4, 5, 6, 7}, false},
        {{0x00, 0x0F, 1, 2, 3, 4, 5, 6, 7}, true},
        {{0x70, 0x00, 1, 2, 3, 4, 5, 6, 7}, true},
    };
    for (const Case& c : cases)
    {
        // A writable copy, because the stream constructor takes a non-const pointer. It is
        // declared before the stream and so outlives it.
        std::vector<BYTE> data = c.bytes;
        LuMemoryStream stream(reinterpret_cast<char*>(data.data()), ULONG(data.size()), StreamRead);
        stream.SetCompressMode(kPacked);
        Pair pair(9, 9);
        Rectangle rect(1, 2, 3, 4);
        if (c.rect)
            stream >> rect;
        else
            stream >> pair;
        EXPECT_EQ(stream.GetError(), ERRCODE_GENERAL);
        EXPECT_EQ(pair, Pair(9, 9));
        EXPECT_EQ(rect, Rectangle(1, 2, 3, 4));
        // At most the two header bytes of a rectangle may have been consumed, none of the number
        // bytes.
        EXPECT_LE(stream.Tell(), 2u);
    }
    // A header whose bytes are missing leaves the value alone too.
    BYTE shortData[] = {0x22, 1, 2};
    // The header asks for two bytes per number, four in all, but only two follow. Even the first
    // number, whose bytes are present, must not be stored.
    LuMemoryStream stream(reinterpret_cast<char*>(shortData), sizeof shortData, StreamRead);
    stream.SetCompressMode(kPacked);
    Pair pair(9, 9);
    stream >> pair;
    EXPECT_EQ(pair, Pair(9, 9));
    EXPECT_TRUE(stream.IsEof());
}

} // namespace
