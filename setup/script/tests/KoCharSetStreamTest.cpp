// The character-set file stream of script files and the log: bytes in the file's set on disk,
// in the system set in memory, converted exactly once on every path.
#include "setup/script/KoCharSetStream.h"
#include "os2/testing/FSysTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// The system set's a-umlaut and its byte in the ANSI set.
char SystemUmlaut()
{
    return String::Convert(static_cast<char>(0xE4), CHARSET_ANSI, CHARSET_SYSTEM);
}

std::string HostFile(const fsystest::Root& root, const char* rel)
{
    std::ifstream in(root.Host(rel), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Exposes the device hook.
class ProbeStream : public KoCharSetStream
{
public:
    using KoCharSetStream::KoCharSetStream;
    ULONG Get(char* data, ULONG size) { return GetData(data, size); }
};
} // namespace

TEST(KoCharSetStream, ConvertsOnceOnEveryPath)
{
    fsystest::Root root;
    const char sys = SystemUmlaut();
    ASSERT_NE(sys, static_cast<char>(0xE4)); // the system set is not ANSI
    const String line = String("x") + String(sys);
    {
        KoCharSetStream out(String("c:\\a.txt"), StreamWrite | StreamTruncate);
        out.SetStreamCharSet(CHARSET_ANSI);
        ASSERT_EQ(out.GetError(), 0u);
        // The target set stays the system's: the two sets differ, and the line is still
        // converted once.
        out.WriteLine(line);
        WriteText(out, line);
        WriteChar(out, sys);
        WriteDecimal(out, LONG(-12));
        WriteDecimal(out, ULONG(4000000000u));
        // The last bytes stay in the buffer until the stream closes: they pass the conversion too.
    }
    EXPECT_EQ(HostFile(root, "c/a.txt"), "x\xE4\r\nx\xE4\xE4-124000000000");

    KoCharSetStream in(String("c:\\a.txt"), StreamRead);
    in.SetStreamCharSet(CHARSET_ANSI);
    String back;
    ASSERT_TRUE(in.ReadLine(back));
    EXPECT_EQ(back, line);
    char rest[3] = {};
    EXPECT_EQ(in.Read(rest, 3), 3u);
    EXPECT_EQ(std::string(rest, 3), std::string("x") + sys + sys);
}

TEST(KoCharSetStream, GetDataConvertsOnlyTheBytesThatArrived)
{
    fsystest::Root root;
    root.Write("c/b.txt", "\xE4\xE4");
    ProbeStream in(String("c:\\b.txt"), StreamRead);
    in.SetStreamCharSet(CHARSET_ANSI);
    char buffer[6];
    std::fill(buffer, buffer + 6, static_cast<char>(0xE4));
    EXPECT_EQ(in.Get(buffer, 6), 2u);
    EXPECT_EQ(buffer[0], SystemUmlaut());
    EXPECT_EQ(buffer[1], SystemUmlaut());
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(buffer[i], static_cast<char>(0xE4)) << i;
}

TEST(KoCharSetStream, SetsThatNeverConvert)
{
    fsystest::Root root;
    for (CharSet set : {CHARSET_SYSTEM, CHARSET_DONTKNOW, CHARSET_DONTCONVERT})
    {
        {
            KoCharSetStream out(String("c:\\c.txt"), StreamWrite | StreamTruncate);
            out.SetStreamCharSet(set);
            WriteText(out, "\x84\xE4");
        }
        EXPECT_EQ(HostFile(root, "c/c.txt"), "\x84\xE4") << set;
    }
}
