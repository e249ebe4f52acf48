/*
 * Fixes what callers can observe of WString: widening, buffer sharing, length limits, editing,
 * searching and order, plus the luw functions for plain wide text. Most values are built with W
 * from ANSI bytes and turned back by Text into readable strings, which the tables of cases
 * compare. Sharing shows in two ways, by equal GetStr() pointers and by the share word that
 * ShareWord reads in front of the text. The share word of the static empty buffer outlives each
 * test, so its value depends on what ran before.
 */
#include "tools/WString.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
WString W(const char* pText)
{
    return WString(pText, CHARSET_ANSI);
}

// The codes as text; codes from 0x80 on show as "<hex>".
std::string Text(const WString& s)
{
    std::string aOut;
    // Goes by Len() rather than to the terminator, so a NUL inside the value reaches the result
    // and can be compared.
    for (USHORT i = 0; i < s.Len(); ++i)
    {
        const WChar c = s.GetStr()[i];
        if (c < 0x80)
        {
            aOut += static_cast<char>(c);
        }
        else
        {
            char aHex[8];
            snprintf(aHex, sizeof(aHex), "<%X>", c);
            aOut += aHex;
        }
    }
    return aOut;
}

USHORT ShareWord(const WString& s)
{
    // The header lies directly in front of the characters, so stepping back by its size finds it.
    // The word counts the owners beyond the first: 0 means a single owner.
    const auto* pData =
        reinterpret_cast<const WStringData*>(reinterpret_cast<const char*>(s.GetStr()) - sizeof(WStringData));
    return pData->m_share.load();
}

WString Repeat(WChar c, USHORT n)
{
    WString s;
    // AllocStrBuf gives room for n characters and is not held to WSTRING_MAXLEN, which lets the
    // tests build texts of 40000.
    luwmemset(s.AllocStrBuf(n), c, n);
    return s;
}
} // namespace

TEST(WString, WideningGoesThroughTheSetsTable)
{
    // Widening a whole String ends at this NUL, while the constructor with index and count keeps
    // it: 1, 3 gives the code E4, the NUL and b, shown as 6 characters.
    const char aNul[] = {'a', '\x84', 0, 'b'};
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
        {WString(String(aNul, 4), CHARSET_IBMPC_850), "a<E4>"},
        {WString(String(aNul, 4), 1, 3, CHARSET_IBMPC_850), std::string("<E4>\0b", 6)},
        {WString(String("abcdef"), 4, 100, CHARSET_ANSI), "ef"},
        {WString(String("abcdef"), 6, 1, CHARSET_ANSI), ""},
        {WString(static_cast<const char*>(nullptr), CHARSET_ANSI), ""},
        {WString(static_cast<WChar>('x')), "x"},
        {WString(static_cast<WChar>(0)), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.value), c.text);

    const std::string aLong(40000, 'a');
    EXPECT_EQ(WString(aLong.c_str(), CHARSET_ANSI).Len(), WSTRING_MAXLEN);
    EXPECT_EQ(WString(String(aLong.c_str()), CHARSET_ANSI).Len(), WSTRING_MAXLEN);
    // After skipping 10 characters the full 32762 must still be there, so the String has to keep
    // at least 32772 of the 40000.
    EXPECT_EQ(WString(String(aLong.c_str()), 10, 40000, CHARSET_ANSI).Len(), WSTRING_MAXLEN);
    const WString aWide = Repeat('w', 40000);
    EXPECT_EQ(WString(aWide.GetStr()).Len(), WSTRING_MAXLEN);
    EXPECT_EQ(WString(aWide.GetStr(), 33000).Len(), WSTRING_MAXLEN);
    WString aAssigned;
    aAssigned = aWide.GetStr(); // assignment of a whole text is not cut
    EXPECT_EQ(aAssigned.Len(), 40000);
}

TEST(WString, ShareLimitLeavesTheSharedWordAlone)
{
    const WString aOrigin = W("shared");
    // Each copy adds one to the share word, so 0x7FFF copies beside aOrigin fill it to its limit.
    // The next copy then gets a buffer of its own.
    std::vector<WString> aOwners(0x7FFF, aOrigin);
    EXPECT_EQ(ShareWord(aOrigin), 0x7FFF);
    const WString aNext(aOrigin);
    EXPECT_NE(aNext.GetStr(), aOrigin.GetStr());
    EXPECT_EQ(ShareWord(aOrigin), 0x7FFF);
    EXPECT_EQ(ShareWord(aNext), 0);
    EXPECT_EQ(Text(aNext), "shared");
    aOwners.clear();
    EXPECT_EQ(ShareWord(aOrigin), 0);
}

TEST(WString, StaticEmptyBufferCountsToTheLimitThenSharesUncounted)
{
    std::vector<WString> aEmpties(40000);
    const WChar* pEmpty = WString().GetStr();
    for (const WString& s : aEmpties)
        ASSERT_EQ(s.GetStr(), pEmpty);
    EXPECT_EQ(ShareWord(aEmpties[0]), 0x7FFF);
    aEmpties.clear();
    EXPECT_EQ(ShareWord(WString()), 0x7FFF); // releases never lower it

    // Other buffers of length 0 are freed like any other (the leak checker watches this).
    WString aZero;
    aZero.AllocStrBuf(0);
    EXPECT_NE(aZero.GetStr(), pEmpty);
    WString aZeroCopy(aZero);
    EXPECT_EQ(aZeroCopy.GetStr(), aZero.GetStr());
}

TEST(WString, AppendingAndInsertingCutAt32762)
{
    WString s = W("ab");
    // Append fills the new buffer before it releases the old one, so the two addresses differ even
    // if the allocator reuses memory.
    const WChar* pBefore = s.GetStr();
    s += static_cast<WChar>('c');
    EXPECT_NE(s.GetStr(), pBefore); // no spare room: always a new buffer
    s += static_cast<WChar>(0);
    s += W("de");
    s += W("").GetStr();
    EXPECT_EQ(Text(s), "abcde");
    EXPECT_EQ(Text(W("x") + W("y") + W("z").GetStr()), "xyz");
    EXPECT_EQ(Text(W("x").GetStr() + W("y")), "xy");

    WString aEmpty;
    const WString aOther = W("other");
    aEmpty += aOther;
    EXPECT_EQ(aEmpty.GetStr(), aOther.GetStr());

    // Only 32762 - 32757 = 5 of the ten digits fit. The ten characters from 32752 on are then five
    // times a and 01234.
    WString aLong = Repeat('a', 32757);
    aLong += W("0123456789");
    EXPECT_EQ(aLong.Len(), WSTRING_MAXLEN);
    EXPECT_EQ(Text(aLong.Copy(32752)), "aaaaa01234");
    aLong += static_cast<WChar>('x');
    EXPECT_EQ(aLong.Len(), WSTRING_MAXLEN);

    WString aFull = Repeat('a', WSTRING_MAXLEN);
    // Marks where the own text goes on: an insert of ten at 3 moves it from 3 to 13, and the last
    // ten characters drop off the end.
    aFull[3] = 'b';
    WString t(aFull);
    t.Insert(W("0123456789"), 3);
    ASSERT_EQ(t.Len(), WSTRING_MAXLEN);
    EXPECT_EQ(Text(t.Copy(0, 14)), "aaa0123456789b");
    t = aFull;
    // No new buffer is made here, so t still shares that of aFull. The insert at 0 below does make
    // one: the last character is dropped and b moves from 3 to 4.
    t.Insert(static_cast<WChar>('x'), WSTRING_MAXLEN);
    EXPECT_EQ(t.GetStr(), aFull.GetStr());
    t.Insert(static_cast<WChar>('x'), 0);
    EXPECT_EQ(t.Len(), WSTRING_MAXLEN);
    EXPECT_EQ(t.Search(static_cast<WChar>('b')), 4);
    EXPECT_EQ(W("ab").Fill(40000, '-').Len(), WSTRING_MAXLEN);
    EXPECT_EQ(W("ab").Expand(40000, '-').Len(), 40000);

    WString aSelf = W("ab");
    // The source is the edited value itself: ab becomes abab, and inserting abab at 1 gives a,
    // abab, bab.
    aSelf += aSelf;
    aSelf.Insert(aSelf.GetStr(), 1);
    EXPECT_EQ(Text(aSelf), "aababbab");
}

TEST(WString, EditingSearchAndTokensMirrorString)
{
    // Parts that reach past the end are cut: replacing with XYZ at 4 in abcdef changes only ef,
    // and Insert with index 1 and count 5 of XYZ takes YZ.
    struct Case
    {
        const char* start;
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
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.edit(W(c.start))), c.text) << c.start << " -> " << c.text;

    const WString s = W("abcabc");
    struct SearchCase
    {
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

    // GetToken starts at nIndex and moves it behind the separator that ends the token: b ends at
    // 3, so 4 follows. The next call then asks for token 0, counted from there.
    USHORT nIndex = 0;
    EXPECT_EQ(Text(W("a;b;c").GetToken(1, ';', nIndex)), "b");
    EXPECT_EQ(nIndex, 4);
    EXPECT_EQ(Text(W("a;b;c").GetToken(0, ';', nIndex)), "c");
    EXPECT_EQ(nIndex, STRING_NOTFOUND);
    nIndex = 0;
    EXPECT_EQ(Text(W("a;b;c").GetToken(3, ';', nIndex)), "");
    EXPECT_EQ(nIndex, STRING_NOTFOUND);

    // Copies share until written.
    WString a = W("hello");
    WString b(a);
    // Writing through the index gives b a buffer of its own first; without that a would read jello
    // too.
    b[0] = 'j';
    EXPECT_EQ(Text(a), "hello");
    EXPECT_EQ(Text(b), "jello");
    EXPECT_EQ(a.Copy().GetStr(), a.GetStr());
}

TEST(WString, ComparisonUsesSigned16BitValues)
{
    const WChar aHigh[] = {0x8000, 0};
    const WString aWide(aHigh);
    const WString aA = W("a");
    EXPECT_EQ(aWide.Compare(aA), 2); // 0x8000 is negative as a signed value
    EXPECT_TRUE(aWide < aA && aA > aWide && aWide < W("a").GetStr() && W("a").GetStr() > aWide);
    EXPECT_TRUE(aA == W("a") && aA == W("a").GetStr() && W("a").GetStr() == aA);
    EXPECT_FALSE(aA < aA || aA == W("ab"));
    const WChar aNul[] = {'a', 0, 'b'};
    // Two values compare equal only with equal lengths, here 3 and 1; against plain text the
    // comparison ends at the first NUL, where both read a.
    EXPECT_FALSE(WString(aNul, 3) == aA); // lengths differ
    EXPECT_TRUE(WString(aNul, 3) == aA.GetStr());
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
    // 0x15 decides: it is printable in a PC set but not in ANSI, and one unprintable code makes
    // the whole text unprintable.
    const WChar aText[] = {'a', 0x200, 0x15, 0};
    EXPECT_TRUE(WString(aText).IsPrintable(CHARSET_IBMPC_850));
    EXPECT_FALSE(WString(aText).IsPrintable(CHARSET_ANSI));
}

TEST(WString, WideTextHelpers)
{
    const WChar aAbc[] = {'a', 'b', 'c', 0};
    const WChar aAbd[] = {'a', 'b', 'd', 0};
    const WChar aAb[] = {'a', 'b', 0};
    const WChar aHigh[] = {0xFFFF, 0};
    EXPECT_EQ(luwstrlen(aAbc), 3u);
    EXPECT_EQ(luwstrlen(aAbc + 3), 0u);
    struct Case
    {
        int result, expected;
    } cases[] = {
        {luwstrcmp(aAbc, aAbc), 0},      {luwstrcmp(aAbc, aAbd), -1},    {luwstrcmp(aAbd, aAbc), 1},
        {luwstrcmp(aAb, aAbc), -1},      {luwstrcmp(aHigh, aAb), -1},    {luwstrncmp(aAbc, aAbd, 2), 0},
        {luwstrncmp(aAbc, aAbd, 3), -1}, {luwstrncmp(aAbc, aAbd, 0), 0}, {luwstrncmp(aAb, aAbc, 5), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;

    WChar aBuf[6];
    luwmemset(aBuf, 'x', 6);
    // The count is filled up with zeros after the text ends: five codes are written and the x at
    // index 5 stays.
    luwstrncpy(aBuf, aAb, 5);
    EXPECT_EQ(std::vector<WChar>(aBuf, aBuf + 6), (std::vector<WChar>{'a', 'b', 0, 0, 0, 'x'}));
    luwstrncpy(aBuf, aAbc, 2);
    EXPECT_EQ(std::vector<WChar>(aBuf, aBuf + 3), (std::vector<WChar>{'a', 'b', 0}));
    luwstrncpy(aBuf, aAbc, -1);
    EXPECT_EQ(aBuf[0], 'a');
    static_assert(sizeof(WChar) == 2);
}
