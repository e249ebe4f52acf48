// The byte forms of the typed stream operators in both byte orders.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tools/stream/LuMemoryStream.h"
#include "tools/stream/LuStream.h"

namespace
{
// Copies the stored bytes straight out of the memory block, so a wrong byte order can't be hidden
// by an equally wrong reading operator. Callers don't flush first, so with a 64-byte buffer the
// comparison also expects the accessors to account for bytes still pending.
std::vector<BYTE> Written(LuMemoryStream& s)
{
    const char* p = s.GetData();
    return std::vector<BYTE>(p, p + s.GetEndOfData());
}

struct EncodingCase
{
    // Shown through SCOPED_TRACE, so a failure inside the loops names its row.
    const char* name;
    std::function<void(LuStream&)> write;
    std::vector<BYTE> little;
    std::vector<BYTE> big;
    // Empty where a value has no reading counterpart: the plain C text is stored with neither
    // length nor terminator. The loop tests it before calling.
    std::function<bool(LuStream&)> readBack;
};

// The expected value is captured by copy because the returned function outlives this call. The
// local starts as a value-initialised T, so a read that delivers nothing can't match by chance
// unless the expected value is zero or empty too.
template <typename T> std::function<bool(LuStream&)> ReadsBack(T expected)
{
    return [expected](LuStream& s)
    {
        T v{};
        s >> v;
        return v == expected;
    };
}

const std::vector<EncodingCase>& Cases()
{
    // Integers and the 16-bit length in front of a String follow the number format, while
    // characters, float and double don't. For example LONG -0x12345678 is 0xEDCBA988 and is stored
    // as 88 A9 CB ED or ED CB A9 88, but 1.0f (0x3F800000) gives 00 00 80 3F both times.
    static const std::vector<EncodingCase> cases = {
        {"ushort",
         [](LuStream& s) { s << USHORT(0x1234); },
         {0x34, 0x12},
         {0x12, 0x34},
         ReadsBack(USHORT(0x1234))},
        {"short", [](LuStream& s) { s << SHORT(-2); }, {0xFE, 0xFF}, {0xFF, 0xFE}, ReadsBack(SHORT(-2))},
        {"ulong",
         [](LuStream& s) { s << ULONG(0x12345678); },
         {0x78, 0x56, 0x34, 0x12},
         {0x12, 0x34, 0x56, 0x78},
         ReadsBack(ULONG(0x12345678))},
        {"long",
         [](LuStream& s) { s << LONG(-0x12345678); },
         {0x88, 0xA9, 0xCB, 0xED},
         {0xED, 0xCB, 0xA9, 0x88},
         ReadsBack(LONG(-0x12345678))},
        {"int", [](LuStream& s) { s << int(1); }, {1, 0, 0, 0}, {0, 0, 0, 1}, ReadsBack(int(1))},
        {"char", [](LuStream& s) { s << 'A'; }, {0x41}, {0x41}, ReadsBack('A')},
        {"uchar",
         [](LuStream& s) { s << (unsigned char)0xC8; },
         {0xC8},
         {0xC8},
         ReadsBack((unsigned char)0xC8)},
        {"float", [](LuStream& s) { s << 1.0f; }, {0, 0, 0x80, 0x3F}, {0, 0, 0x80, 0x3F}, ReadsBack(1.0f)},
        {"double",
         [](LuStream& s) { s << 2.0; },
         {0, 0, 0, 0, 0, 0, 0, 0x40},
         {0, 0, 0, 0, 0, 0, 0, 0x40},
         ReadsBack(2.0)},
        {"string",
         [](LuStream& s) { s << String("ab"); },
         {2, 0, 'a', 'b'},
         {0, 2, 'a', 'b'},
         ReadsBack(String("ab"))},
        {"empty string", [](LuStream& s) { s << String(); }, {0, 0}, {0, 0}, ReadsBack(String())},
        {"c text", [](LuStream& s) { s << "xyz"; }, {'x', 'y', 'z'}, {'x', 'y', 'z'}, nullptr},
    };
    return cases;
}
} // namespace

TEST(LuStreamEncoding, EveryValueInBothByteOrders)
{
    for (const auto& c : Cases())
    {
        for (USHORT format : {NUMBERFORMAT_INT_LITTLEENDIAN, NUMBERFORMAT_INT_BIGENDIAN})
        {
            // Here and in the comparison below a non-zero format counts as little endian, which
            // holds only while the big endian constant is zero.
            SCOPED_TRACE(std::string(c.name) + (format ? " little" : " big"));
            // Size 0 sends each value to the memory directly, and 64 is more than any row writes,
            // so both paths of the operators must give the same bytes.
            for (USHORT buffer : {USHORT(0), USHORT(64)})
            {
                LuMemoryStream s(16, 16);
                s.SetBufferSize(buffer);
                s.SetNumberFormatInt(format);
                c.write(s);
                EXPECT_EQ(Written(s), format ? c.little : c.big);
                if (c.readBack)
                {
                    s.Seek(0);
                    EXPECT_TRUE(c.readBack(s));
                    EXPECT_EQ(s.GetError(), 0u);
                }
            }
        }
    }
}

TEST(LuStreamEncoding, WritingLeavesTheCallersValueAlone)
{
    LuMemoryStream s(16, 16);
    s.SetNumberFormatInt(NUMBERFORMAT_INT_BIGENDIAN);
    // The four bytes all differ, so a swap done in place would show up as 0x04030201.
    ULONG v = 0x01020304;
    s << v;
    EXPECT_EQ(v, 0x01020304u);
}

TEST(LuStreamEncoding, ShortNumberReadKeepsTheMissingBytes)
{
    char data[] = {0x11, 0x22};
    LuMemoryStream s(data, 2, StreamRead);
    ULONG v = 0xAABBCCDD;
    s >> v;
    // In little endian memory the old value is DD CC BB AA. The two bytes that arrive replace the
    // first two, giving 11 22 BB AA, and the end of data counts as no error.
    EXPECT_EQ(v, 0xAABB2211u);
    EXPECT_TRUE(s.IsEof());
    EXPECT_EQ(s.GetError(), 0u);
}

TEST(LuStreamEncoding, ShortStringReadKeepsTheBytesThatArrived)
{
    // The length prefix promises five characters but only two follow, so the string must shrink to
    // what was read.
    char data[] = {5, 0, 'a', 'b'};
    LuMemoryStream s(data, 4, StreamRead);
    String text;
    s >> text;
    EXPECT_EQ(text.Len(), 2);
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(s.IsEof());
}

TEST(LuStreamEncoding, StringsAreConvertedBetweenTheCharacterSets)
{
    // a-umlaut is 0xE4 in ANSI (1) and 0x84 in code page 850 (4).
    LuMemoryStream s(16, 16);
    s.SetStreamCharSet(static_cast<CharSet>(4));
    s.SetTargetCharSet(static_cast<CharSet>(1));
    // The target set describes the string in memory and the stream set describes the stored bytes.
    // Writing turns E4 into 84, and reading turns it back.
    s << String("\xE4");
    EXPECT_EQ(Written(s), (std::vector<BYTE>{1, 0, 0x84}));
    s.Seek(0);
    String back;
    s >> back;
    EXPECT_EQ(back, "\xE4");
}

TEST(LuStreamEncoding, NumberFormatScopeRestoresTheSavedValue)
{
    LuMemoryStream s(16, 16);
    s.SetNumberFormatInt(NUMBERFORMAT_INT_BIGENDIAN);
    auto writeLittle = [&](bool leaveEarly)
    {
        // The destructor of the scope puts the format back on both ways out of the lambda,
        // including the early return.
        LuNumberFormatScope scope(s, NUMBERFORMAT_INT_LITTLEENDIAN);
        s << USHORT(1);
        if (leaveEarly)
            return;
        s << USHORT(2);
    };
    writeLittle(true);
    EXPECT_EQ(s.GetNumberFormatInt(), NUMBERFORMAT_INT_BIGENDIAN);
    writeLittle(false);
    EXPECT_EQ(s.GetNumberFormatInt(), NUMBERFORMAT_INT_BIGENDIAN);
    // The first call stores only 1 and the second stores 1 and 2, each low byte first although the
    // stream itself is set to big endian.
    EXPECT_EQ(Written(s), (std::vector<BYTE>{1, 0, 1, 0, 2, 0}));
}

TEST(LuStreamEncoding, StreamCopiesMoveTheRest)
{
    std::vector<char> src(1000);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = char(i);
    LuMemoryStream from(src.data(), ULONG(src.size()), StreamRead);
    // The copy starts at the current position of the source, so 1000 - 10 = 990 bytes are
    // expected.
    from.Seek(10);
    LuMemoryStream to(16, 16);
    to << from;
    EXPECT_EQ(to.GetEndOfData(), 990u);
    EXPECT_EQ(to.GetData()[0], char(10));

    LuMemoryStream again(16, 16);
    // The copy left this stream at its end. Without going back to the start, the next transfer
    // would find nothing to move.
    to.Seek(0);
    to >> again;
    EXPECT_EQ(again.GetEndOfData(), 990u);
    EXPECT_EQ(std::memcmp(again.GetData(), src.data() + 10, 990), 0);
}
