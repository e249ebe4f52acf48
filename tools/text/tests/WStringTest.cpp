/*
 * Checks WString through its public calls and, for sharing, through the count word stored in front
 * of the characters. The helpers build wide texts from ANSI literals or as long runs of one code,
 * and turn results back into char text that can be compared and read. The tests cover widening by
 * character set, buffer sharing and its limit, the length cut at 32762, editing and searching,
 * signed comparison, printable codes and the raw luw functions. Much of this is laid out in tables
 * of input and expected result.
 */
#include "tools/text/WString.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
WString W(const char* chars)
{
    return WString(chars, CHARSET_ANSI);
}

// The codes as text; codes from 0x80 on show as "<hex>".
std::string Text(const WString& s)
{
    // Going by Len() instead of the terminator lets a code 0 inside the text reach the result. A
    // code such as 0x1A6 becomes "<1A6>".
    std::string out;
    for (USHORT i = 0; i < s.Len(); ++i)
    {
        const WChar c = s.GetStr()[i];
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else
        {
            char hex[8];
            snprintf(hex, sizeof(hex), "<%X>", c);
            out += hex;
        }
    }
    return out;
}

// Relies on the WStringData header lying directly in front of the characters that GetStr()
// returns. The word counts the owners beyond the first, so a buffer with a single owner reads 0.
USHORT ShareWord(const WString& s)
{
    const auto* data =
        reinterpret_cast<const WStringData*>(reinterpret_cast<const char*>(s.GetStr()) - sizeof(WStringData));
    return data->m_share.load();
}

WString Repeat(WChar c, USHORT n)
{
    WString s;
    // Filling the allocated buffer directly allows lengths above WSTRING_MAXLEN, such as the 40000
    // used below.
    luwmemset(s.AllocStrBuf(n), c, n);
    return s;
}
} // namespace

TEST(WString, WideningGoesThroughTheSetsTable)
{
    // The 0 in the middle tells two constructors apart: converting the whole String stops there
    // and gives "a<E4>", while asking for 3 codes from position 1 carries the 0 along.
    const char nulString[] = {'a', '\x84', 0, 'b'};
    // Positions and lengths are clipped to the source: 100 codes from position 4 of "abcdef" give
    // "ef", and a start at 6 gives an empty text.
    struct Case
    {
        WString value;
        std::string text;
    } cases[] = {
        {WString(String("\x80"), CHARSET_ANSI), "<80>"},
        {WString("a\x88\x85", CHARSET_ANSI), "a^<1A6>"},
        {WString("\x84\xC4", CHARSET_IBMPC_437), "<E4><200>"},
        {WString("\x84", CHARSET_SYSTEM), "<E4>"},
        {WString("\x8A\xF0", CHARSET_MAC), "<E4><287>"},
        {WString(String(nulString, 4), CHARSET_IBMPC_850), "a<E4>"},
        {WString(String(nulString, 4), 1, 3, CHARSET_IBMPC_850), std::string("<E4>\0b", 6)},
        {WString(String("abcdef"), 4, 100, CHARSET_ANSI), "ef"},
        {WString(String("abcdef"), 6, 1, CHARSET_ANSI), ""},
        {WString(static_cast<const char*>(nullptr), CHARSET_ANSI), ""},
        {WString(static_cast<WChar>('x')), "x"},
        {WString(static_cast<WChar>(0)), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.value), c.text);

    // 40000 still fits a USHORT length but lies above WSTRING_MAXLEN, so the cut seen here comes
    // from the limit and not from a wrapped length.
    const std::string longText(40000, 'a');
    EXPECT_EQ(WString(longText.c_str(), CHARSET_ANSI).Len(), WSTRING_MAXLEN);
    EXPECT_EQ(WString(String(longText.c_str()), CHARSET_ANSI).Len(), WSTRING_MAXLEN);
    EXPECT_EQ(WString(String(longText.c_str()), 10, 40000, CHARSET_ANSI).Len(), WSTRING_MAXLEN);
    const WString wide = Repeat('w', 40000);
    EXPECT_EQ(WString(wide.GetStr()).Len(), WSTRING_MAXLEN);
    EXPECT_EQ(WString(wide.GetStr(), 33000).Len(), WSTRING_MAXLEN);
    WString assigned;
    assigned = wide.GetStr(); // assignment of a whole text is not cut
    EXPECT_EQ(assigned.Len(), 40000);
}

TEST(WString, ShareLimitLeavesTheSharedWordAlone)
{
    const WString origin = W("shared");
    // Together with origin this makes 0x8000 owners, which brings the word exactly to 0x7FFF. The
    // next copy can no longer be counted and has to get a buffer of its own.
    std::vector<WString> owners(0x7FFF, origin);
    EXPECT_EQ(ShareWord(origin), 0x7FFF);
    const WString next(origin);
    EXPECT_NE(next.GetStr(), origin.GetStr());
    EXPECT_EQ(ShareWord(origin), 0x7FFF);
    EXPECT_EQ(ShareWord(next), 0);
    EXPECT_EQ(Text(next), "shared");
    owners.clear();
    EXPECT_EQ(ShareWord(origin), 0);
}

TEST(WString, StaticEmptyBufferCountsToTheLimitThenSharesUncounted)
{
    // 40000 is more than the word can count (0x7FFF is 32767), so the last elements show that the
    // empty buffer is still shared once counting has stopped.
    std::vector<WString> empties(40000);
    const WChar* empty = WString().GetStr();
    for (const WString& s : empties)
        ASSERT_EQ(s.GetStr(), empty);
    EXPECT_EQ(ShareWord(empties[0]), 0x7FFF);
    empties.clear();
    EXPECT_EQ(ShareWord(WString()), 0x7FFF); // releases never lower it

    // Other buffers of length 0 are freed like any other (the leak checker watches this).
    WString zero;
    zero.AllocStrBuf(0);
    EXPECT_NE(zero.GetStr(), empty);
    WString zeroCopy(zero);
    EXPECT_EQ(zeroCopy.GetStr(), zero.GetStr());
}

TEST(WString, AppendingAndInsertingCutAt32762)
{
    WString s = W("ab");
    const WChar* before = s.GetStr();
    s += static_cast<WChar>('c');
    EXPECT_NE(s.GetStr(), before); // no spare room: always a new buffer
    // A code 0 and an empty text both append nothing.
    s += static_cast<WChar>(0);
    s += W("de");
    s += W("").GetStr();
    EXPECT_EQ(Text(s), "abcde");
    EXPECT_EQ(Text(W("x") + W("y") + W("z").GetStr()), "xyz");
    EXPECT_EQ(Text(W("x").GetStr() + W("y")), "xy");

    WString empty;
    const WString otherStr = W("other");
    // Appending to an empty text shares the other buffer instead of copying it, hence the equal
    // pointers.
    empty += otherStr;
    EXPECT_EQ(empty.GetStr(), otherStr.GetStr());

    // 32757 and 10 codes would make 32767. Only 5 digits fit below 32762, so the text from 32752
    // on is five "a" and "01234".
    WString longText = Repeat('a', 32757);
    longText += W("0123456789");
    EXPECT_EQ(longText.Len(), WSTRING_MAXLEN);
    EXPECT_EQ(Text(longText.Copy(32752)), "aaaaa01234");
    longText += static_cast<WChar>('x');
    EXPECT_EQ(longText.Len(), WSTRING_MAXLEN);

    WString full = Repeat('a', WSTRING_MAXLEN);
    // The "b" shows what an insertion moves: with 10 codes put in at 3 it stands at 13, and the
    // overflow is cut from the tail, not from the inserted text.
    full[3] = 'b';
    WString t(full);
    t.Insert(W("0123456789"), 3);
    ASSERT_EQ(t.Len(), WSTRING_MAXLEN);
    EXPECT_EQ(Text(t.Copy(0, 14)), "aaa0123456789b");
    t = full;
    // Nothing fits behind a full text, so t keeps sharing the buffer of full. The insertion at 0
    // does take place: "b" moves from 3 to 4 and the last code drops out.
    t.Insert(static_cast<WChar>('x'), WSTRING_MAXLEN);
    EXPECT_EQ(t.GetStr(), full.GetStr());
    t.Insert(static_cast<WChar>('x'), 0);
    EXPECT_EQ(t.Len(), WSTRING_MAXLEN);
    EXPECT_EQ(t.Search(static_cast<WChar>('b')), 4);
    // Fill stops at the limit, while Expand goes beyond it.
    EXPECT_EQ(W("ab").Fill(40000, '-').Len(), WSTRING_MAXLEN);
    EXPECT_EQ(W("ab").Expand(40000, '-').Len(), 40000);

    WString self = W("ab");
    // The source lies in the very buffer being changed, so it must stay readable until it is
    // copied. "ab" becomes "abab", and that inserted into itself at 1 gives "a", "abab", "bab".
    self += self;
    self.Insert(self.GetStr(), 1);
    EXPECT_EQ(Text(self), "aababbab");
}

TEST(WString, EditingSearchAndTokensMirrorString)
{
    struct Case
    {
        const char* start;
        // The SearchAndReplace rows use the comma operator to hand back the edited text instead of
        // the result of the call.
        WString (*edit)(WString);
        const char* text;
    } cases[] = {
        {"abcdef", [](WString s) { return s.Erase(1, 2); }, "adef"},
        {"abcdef", [](WString s) { return s.Erase(); }, ""},
        {"abcdef", [](WString s) { return s.Copy(2, 2); }, "cd"},
        {"abcdef", [](WString s) { return s.Cut(1, 3); }, "bcd"},
        {"abcdef", [](WString s) { return s.Replace(W("XYZ"), 4); }, "abcdXY"},
        {"abcdef", [](WString s) { return s.Fill(3, '*'); }, "***def"},
        {"ab", [](WString s) { return s.Fill(3, '*'); }, "***"},
        {"ab", [](WString s) { return s.Expand(4, '.'); }, "ab.."},
        {"  a b  ", [](WString s) { return s.EraseLeadingChars(); }, "a b  "},
        {"  a b  ", [](WString s) { return s.EraseTrailingChars(); }, "  a b"},
        {"  a b  ", [](WString s) { return s.EraseAllChars(); }, "ab"},
        {"abc", [](WString s) { return s.Reverse(); }, "cba"},
        {"abc", [](WString s) { return s.Insert(W("XYZ"), 1, 5, 1); }, "aYZbc"},
        {"abc", [](WString s) { return s.Insert(W("XYZ").GetStr(), 99); }, "abcXYZ"},
        {"a.b.a", [](WString s) { return (s.SearchAndReplace(W("b"), W("X")), s); }, "a.X.a"},
        {"a.b.a", [](WString s) { return (s.SearchAndReplace(W(".b"), W("-(b)-")), s); }, "a-(b)-.a"},
        {"a\rb\nc\r\nd\n\re", [](WString s) { return s.ConvertLineEnd(LINEEND_CRLF); },
         "a\r\nb\r\nc\r\nd\r\ne"},
        {"a\rb\nc\r\nd\n\re", [](WString s) { return s.ConvertLineEnd(LINEEND_LF); }, "a\nb\nc\nd\ne"},
        {"a\rb\nc\r\nd\n\re", [](WString s) { return s.ConvertLineEnd(LINEEND_CR); }, "a\rb\rc\rd\re"},
    };
    // In the line end rows "\r", "\n", "\r\n" and "\n\r" each count as one break.
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.edit(W(c.start))), c.text) << c.start << " -> " << c.text;

    const WString s = W("abcabc");
    struct SearchCase
    {
        // Match gives the first differing index, or STRING_NOTFOUND when the left text runs out
        // without a difference. Compare gives 0 for equal, 1 for greater and 2 for less.
        USHORT found, expected;
    } searches[] = {
        {s.Search(W("bc")), 1},
        {s.Search(W("bc").GetStr(), 2), 4},
        {s.Search(W("")), STRING_NOTFOUND},
        {s.Search(static_cast<WChar>('c'), 3), 5},
        {s.Search(static_cast<WChar>('a'), 10), STRING_NOTFOUND},
        {W("abc").Match(W("abd")), 2},
        {W("abc").Match(W("abcde").GetStr()), STRING_NOTFOUND},
        {WString().Match(W("abc")), STRING_NOTFOUND},
        {WString().GetTokenCount(';'), 0},
        {W("a;").GetTokenCount(';'), 2},
        {W("b").Compare(W("a")), 1},
        {W("a").Compare(W("b").GetStr()), 2},
        {W("abc").Compare(W("abd"), 2), 0},
        {W("\x80").Compare(W("a")), 1},
    };
    for (size_t i = 0; i < std::size(searches); ++i)
        EXPECT_EQ(searches[i].found, searches[i].expected) << "case " << i;

    // The index carries the position from call to call: "b" ends at the separator at 3, so 4 is
    // left behind, and counting from there token 0 is "c".
    USHORT index = 0;
    EXPECT_EQ(Text(W("a;b;c").GetToken(1, ';', index)), "b");
    EXPECT_EQ(index, 4);
    EXPECT_EQ(Text(W("a;b;c").GetToken(0, ';', index)), "c");
    EXPECT_EQ(index, STRING_NOTFOUND);
    index = 0;
    EXPECT_EQ(Text(W("a;b;c").GetToken(3, ';', index)), "");
    EXPECT_EQ(index, STRING_NOTFOUND);

    // Copies share until written.
    WString a = W("hello");
    WString b(a);
    b[0] = 'j';
    EXPECT_EQ(Text(a), "hello");
    EXPECT_EQ(Text(b), "jello");
    EXPECT_EQ(a.Copy().GetStr(), a.GetStr());
}

TEST(WString, ComparisonUsesSigned16BitValues)
{
    const WChar high[] = {0x8000, 0};
    const WString wide(high);
    const WString a = W("a");
    EXPECT_EQ(wide.Compare(a), 2); // 0x8000 is negative as a signed value
    EXPECT_TRUE(wide < a && a > wide && wide < W("a").GetStr() && W("a").GetStr() > wide);
    EXPECT_TRUE(a == W("a") && a == W("a").GetStr() && W("a").GetStr() == a);
    EXPECT_FALSE(a < a || a == W("ab"));
    // With a length given the 0 is part of the text: two WStrings compare 3 codes against 1, while
    // the comparison with a plain pointer ends at the 0 and sees "a" on both sides.
    const WChar nulString[] = {'a', 0, 'b'};
    EXPECT_FALSE(WString(nulString, 3) == a); // lengths differ
    EXPECT_TRUE(WString(nulString, 3) == a.GetStr());
}

TEST(WString, PrintableCodes)
{
    struct Case
    {
        WChar c;
        CharSet set;
        BOOL printable;
    } cases[] = {{0x100, CHARSET_ANSI, TRUE},     {0x2AF, CHARSET_DONTKNOW, TRUE},
                 {0x15, CHARSET_IBMPC_437, TRUE}, {0x15, CHARSET_ANSI, FALSE},
                 {0x7F, CHARSET_ANSI, FALSE},     {0xFF, CHARSET_ANSI, TRUE},
                 {0x12, CHARSET_MAC, TRUE},       {0x00, CHARSET_MAC, FALSE}};
    for (const Case& c : cases)
        EXPECT_EQ(WString::IsPrintable(c.c, c.set), c.printable) << c.c;
    const WChar text[] = {'a', 0x200, 0x15, 0};
    EXPECT_TRUE(WString(text).IsPrintable(CHARSET_IBMPC_850));
    EXPECT_FALSE(WString(text).IsPrintable(CHARSET_ANSI));
}

TEST(WString, WideTextHelpers)
{
    const WChar abc[] = {'a', 'b', 'c', 0};
    const WChar abd[] = {'a', 'b', 'd', 0};
    const WChar ab[] = {'a', 'b', 0};
    // 0xFFFF is -1 as a signed value and so sorts before "a".
    const WChar high[] = {0xFFFF, 0};
    EXPECT_EQ(luwstrlen(abc), 3u);
    EXPECT_EQ(luwstrlen(abc + 3), 0u);
    struct Case
    {
        int result, expected;
    } cases[] = {
        {luwstrcmp(abc, abc), 0},      {luwstrcmp(abc, abd), -1},    {luwstrcmp(abd, abc), 1},
        {luwstrcmp(ab, abc), -1},      {luwstrcmp(high, ab), -1},    {luwstrncmp(abc, abd, 2), 0},
        {luwstrncmp(abc, abd, 3), -1}, {luwstrncmp(abc, abd, 0), 0}, {luwstrncmp(ab, abc, 5), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;

    WChar buf[6];
    luwmemset(buf, 'x', 6);
    // A shorter text is padded with zeros up to the count. The "x" at index 5 shows that nothing
    // is written behind it.
    luwstrncpy(buf, ab, 5);
    EXPECT_EQ(std::vector<WChar>(buf, buf + 6), (std::vector<WChar>{'a', 'b', 0, 0, 0, 'x'}));
    luwstrncpy(buf, abc, 2);
    EXPECT_EQ(std::vector<WChar>(buf, buf + 3), (std::vector<WChar>{'a', 'b', 0}));
    luwstrncpy(buf, abc, -1);
    EXPECT_EQ(buf[0], 'a');
    static_assert(sizeof(WChar) == 2);
}
