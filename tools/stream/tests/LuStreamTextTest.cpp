// Text lines and the text form of numbers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/stream/LuMemoryStream.h"
#include "tools/stream/LuStream.h"

namespace
{
// The string is built with an explicit length, so zero bytes in the output would be compared too.
std::string Text(LuMemoryStream& s)
{
    const char* p = s.GetData();
    return std::string(p, s.GetEndOfData());
}

// Collects lines until ReadLine reports failure, so the stream is at its end afterwards. The
// explicit length keeps lines that contain a zero byte whole.
std::vector<std::string> AllLines(LuStream& s)
{
    std::vector<std::string> lines;
    String line;
    while (s.ReadLine(line))
        lines.emplace_back(line.GetStr(), line.Len());
    return lines;
}
} // namespace

TEST(LuStreamText, LineEnds)
{
    struct Case
    {
        std::string data;
        std::vector<std::string> lines;
    };
    // CR LF and LF CR each count as one line end, while the same byte twice counts as two and
    // gives an empty line between. Empty data has no line at all, but a single LF yields one empty
    // line.
    const Case cases[] = {
        {"abc\r\ndef", {"abc", "def"}},
        {"abc\rdef\r", {"abc", "def"}},
        {"abc\ndef\n", {"abc", "def"}},
        {"abc\n\rdef", {"abc", "def"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"abc\r", {"abc"}}, // a lone CR before the end
        {"", {}},
        {"\n", {""}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data);
        // With a buffer of 5, the eight bytes of the first row don't fit into one fill, so line
        // reading has to work across a refill as well as without a buffer.
        for (USHORT buffer : {USHORT(0), USHORT(5), USHORT(64)})
        {
            // A writable copy, because the stream works on the caller's block. It must stay alive
            // as long as the stream does.
            std::vector<char> data(c.data.begin(), c.data.end());
            LuMemoryStream s(data.data(), ULONG(data.size()), StreamRead);
            s.SetBufferSize(buffer);
            EXPECT_EQ(AllLines(s), c.lines);
            EXPECT_TRUE(s.IsEof());
            EXPECT_EQ(s.GetError(), 0u);
        }
    }
}

TEST(LuStreamText, LastLineWithoutLineEndLeavesTheStreamAtTheEnd)
{
    char data[] = "abc\r\ndef";
    // The length 8 leaves out the terminating zero of the array.
    LuMemoryStream s(data, 8, StreamRead);
    String line;
    EXPECT_TRUE(s.ReadLine(line));
    // Three characters and both bytes of CR LF are consumed.
    EXPECT_EQ(s.Tell(), 5u);
    EXPECT_TRUE(s.ReadLine(line));
    EXPECT_EQ(line, "def");
    EXPECT_EQ(s.Tell(), 8u);
    // A last line without a line end still counts as read, and only the call that finds nothing
    // more fails and sets the flag. A loop on the return value therefore doesn't lose it.
    EXPECT_FALSE(s.IsEof());
    EXPECT_FALSE(s.ReadLine(line));
    EXPECT_TRUE(s.IsEof());
}

TEST(LuStreamText, LinesLongerThanAStringHoldsAreSplit)
{
    std::vector<char> data(70000, 'x');
    data.push_back('\n');
    LuMemoryStream s(data.data(), ULONG(data.size()), StreamRead);
    String line;
    EXPECT_TRUE(s.ReadLine(line));
    // A line is cut after 65530 characters and the next call continues in the same line, here with
    // the remaining 4470.
    EXPECT_EQ(line.Len(), 65530);
    EXPECT_TRUE(s.ReadLine(line));
    EXPECT_EQ(line.Len(), 70000 - 65530);
    // The LF was consumed with the second part, so no empty line follows.
    EXPECT_FALSE(s.ReadLine(line));
}

TEST(LuStreamText, WriteLineUsesTheStreamsLineEnd)
{
    // The values 0, 1 and 2 select CR, LF and CR LF.
    const std::pair<int, const char*> cases[] = {{0, "ab\r"}, {1, "ab\n"}, {2, "ab\r\n"}};
    for (auto [lineEnd, expected] : cases)
    {
        LuMemoryStream s(16, 16);
        s.SetLineDelimiter(static_cast<LineEnd>(lineEnd));
        EXPECT_TRUE(s.WriteLine("ab"));
        EXPECT_EQ(Text(s), expected);
    }
}

TEST(LuStreamText, WriteLinesConvertsTheLineEndsInside)
{
    LuMemoryStream s(16, 16);
    s.SetLineDelimiter(static_cast<LineEnd>(1));
    // The CR LF and the lone CR inside both become LF, and one more is added at the end although
    // the text has none there.
    EXPECT_TRUE(s.WriteLines("a\r\nb\rc"));
    EXPECT_EQ(Text(s), "a\nb\nc\n");
}

TEST(LuStreamText, WriteLineFailsOnAnyErrorWord)
{
    char block[2];
    // A block opened for reading only refuses the write, and WriteLine has to pass that on as its
    // result.
    LuMemoryStream s(block, 2, StreamRead); // not writable
    EXPECT_FALSE(s.WriteLine("ab"));
}

TEST(LuStreamText, FormatString)
{
    struct Case
    {
        BYTE width, precision;
        char filler;
        BYTE left;
        const char* format;
    };
    // A star appears only for a non-zero width or precision, as these are passed as arguments. The
    // zero flag needs a width and a filler other than a blank: 'x' with width 4 gives it, '0' with
    // width 0 doesn't. The order is minus, zero, width, precision.
    const Case cases[] = {
        {0, 0, ' ', 0, "%"},   {4, 0, ' ', 0, "%*"},     {4, 0, '0', 0, "%0*"},
        {0, 2, '0', 0, "%.*"}, {4, 2, 'x', 1, "%-0*.*"}, {0, 0, ' ', 1, "%-"},
    };
    for (const auto& c : cases)
    {
        LuMemoryStream s(16, 16);
        s.SetWidth(c.width);
        s.SetPrecision(c.precision);
        s.SetFiller(c.filler);
        s.SetJustifyLeft(c.left);
        s.CreateFormatString();
        EXPECT_EQ(s.GetFormatString(), c.format);
    }
}

TEST(LuStreamText, WriteNumber)
{
    struct Case
    {
        BYTE radix, width, precision;
        char filler;
        BYTE left;
        // The casts in the rows pick the LONG, ULONG or double overload.
        std::function<void(LuStream&)> write;
        const char* text;
    };
    // Radix 16 shows LONG -1 as its 32-bit pattern ffffffff, but doesn't affect doubles: 2.5 with
    // width 8 and precision 3 becomes 0002.500. Precision 0 means not set, so 1.5 gets the usual
    // six decimals.
    const Case cases[] = {
        {16, 4, 0, '0', 0, [](LuStream& s) { s.WriteNumber(ULONG(255)); }, "00ff"},
        {16, 4, 0, ' ', 1, [](LuStream& s) { s.WriteNumber(ULONG(255)); }, "ff  "},
        {10, 0, 0, ' ', 0, [](LuStream& s) { s.WriteNumber(LONG(-42)); }, "-42"},
        {10, 5, 0, ' ', 0, [](LuStream& s) { s.WriteNumber(LONG(-42)); }, "  -42"},
        {16, 0, 0, ' ', 0, [](LuStream& s) { s.WriteNumber(LONG(-1)); }, "ffffffff"},
        {8, 0, 0, ' ', 0, [](LuStream& s) { s.WriteNumber(ULONG(8)); }, "10"},
        {10, 0, 0, ' ', 0, [](LuStream& s) { s.WriteNumber(ULONG(4294967295u)); }, "4294967295"},
        {10, 0, 2, ' ', 0, [](LuStream& s) { s.WriteNumber(3.14159); }, "3.14"},
        {16, 8, 3, '0', 0, [](LuStream& s) { s.WriteNumber(2.5); }, "0002.500"},
        {10, 0, 0, ' ', 0, [](LuStream& s) { s.WriteNumber(1.5); }, "1.500000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        LuMemoryStream s(16, 16);
        s.SetRadix(c.radix);
        s.SetWidth(c.width);
        s.SetPrecision(c.precision);
        s.SetFiller(c.filler);
        s.SetJustifyLeft(c.left);
        // The format is built from the values set above, so this has to come after the setters and
        // before the number is written.
        s.CreateFormatString();
        c.write(s);
        EXPECT_EQ(Text(s), c.text);
    }
}

TEST(LuStreamText, WriteNumberLongerThanTheFormattingArea)
{
    LuMemoryStream s(16, 16);
    s.SetPrecision(100);
    s.CreateFormatString();
    s.WriteNumber(1e300);
    std::string text = Text(s);
    // In fixed notation 1e300 has 301 digits before the point, then the point and 100 decimals,
    // 402 characters in all.
    EXPECT_EQ(text.size(), 301u + 1 + 100);
    EXPECT_EQ(text[0], '1');
}

TEST(LuStreamText, ReadNumber)
{
    struct Case
    {
        const char* data;
        BYTE radix;
        LONG value;
        ULONG rest; // position afterwards
    };
    // Leading blanks are skipped and reading stops at the first byte that doesn't belong to the
    // number: two blanks and "42" leave position 4. Values out of range are limited to the ends of
    // LONG, with all their digits consumed. Text that isn't a number gives 0 at position 0.
    const Case cases[] = {
        {"  42abc", 10, 42, 4},
        {"-17 x", 10, -17, 3},
        {"ff", 16, 255, 2},
        {"0x1A;", 16, 26, 4},
        {"777", 8, 511, 3},
        {"abc", 10, 0, 0},
        {"99999999999", 10, 2147483647, 11},
        {"-99999999999", 10, -2147483647 - 1, 12},
        {"- 5", 10, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.data);
        std::string data(c.data);
        LuMemoryStream s(data.data(), ULONG(data.size()), StreamRead);
        s.SetRadix(c.radix);
        // A start value no row expects, so a result of 0 proves that the variable was really
        // assigned.
        LONG v = 1234;
        s.ReadNumber(v);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(s.GetError(), 0u);
        EXPECT_EQ(s.Tell(), c.rest + (c.data[0] == ' ' ? 0 : 0));
    }
}

TEST(LuStreamText, ReadUnsignedAndDoubleNumbers)
{
    {
        char data[] = "-1";
        LuMemoryStream s(data, 2, StreamRead);
        ULONG v = 0;
        s.ReadNumber(v);
        // The minus sign is accepted for unsigned numbers and the value wraps around. The next
        // block reaches the same result differently: 4294967296 is one too large and is limited to
        // the maximum.
        EXPECT_EQ(v, 0xFFFFFFFFu);
    }
    {
        char data[] = "4294967296";
        LuMemoryStream s(data, 10, StreamRead);
        ULONG v = 0;
        s.ReadNumber(v);
        EXPECT_EQ(v, 0xFFFFFFFFu);
    }
    {
        char data[] = " 3.25x";
        LuMemoryStream s(data, 6, StreamRead);
        double v = 0;
        s.ReadNumber(v);
        EXPECT_EQ(v, 3.25);
        // One blank and the four characters of 3.25 are consumed, and the x is left for the next
        // read.
        EXPECT_EQ(s.Tell(), 5u);
    }
}

TEST(LuStreamText, ReadNumberWithoutTextSetsTheGeneralError)
{
    char data[] = "   ";
    LuMemoryStream s(data, 3, StreamRead);
    LONG v = 5;
    s.ReadNumber(v);
    EXPECT_EQ(s.GetError(), ERRCODE_GENERAL);
    // With nothing but blanks the variable keeps its old value and an error is set, unlike "abc"
    // above, which stores 0 without an error.
    EXPECT_EQ(v, 5);
}

TEST(LuStreamText, ReadNumberCutsAtTwentyCharacters)
{
    std::string data = "000000000000000000001"; // 21 digits
    LuMemoryStream s(data.data(), ULONG(data.size()), StreamRead);
    LONG v = 5;
    s.ReadNumber(v);
    // Only the first 20 characters, all zeros, are converted. The 1 stays in the stream as the
    // next byte.
    EXPECT_EQ(v, 0);
    EXPECT_EQ(s.Tell(), 20u);
}

TEST(LuStreamText, EatWhiteStopsAtTheFirstOtherByte)
{
    char data[] = " \t\r\n\v\f\xA0x";
    LuMemoryStream s(data, 8, StreamRead);
    s.EatWhite();
    // The six ASCII white space bytes are skipped, but 0xA0 is not, even though some character
    // sets treat it as a blank.
    EXPECT_EQ(s.Tell(), 6u);
    char c;
    s >> c;
    // The cast is needed because a signed char would compare as a negative number.
    EXPECT_EQ(BYTE(c), 0xA0);
}
