/*
 * Pins down String as a text whose buffer is shared by its copies until one of them is written.
 * Equal GetStr() addresses stand for sharing, and the share word in front of the text is read
 * directly to see the number of further owners and the spare-room flag. Some tests are tables of
 * inputs and results; others follow a buffer through copies, moves and appends to show when it may
 * be kept and when it must be left. In those the order of the statements is part of the test,
 * because each edit can change who owns the buffer.
 */
#include "tools/text/String.h"
#include "tools/text/WString.h"

#include <climits>
#include <cstring>
#include <pthread.h>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Uses Len() and not the terminator, so that texts with a NUL inside are compared in full.
std::string Text(const String& s)
{
    return std::string(s.GetStr(), s.Len());
}

// AllocStrBuf sets the length and hands out the buffer to fill. This way a text can be longer than
// STRING_MAXLEN, where the constructors would cut it.
String Repeat(char c, USHORT n)
{
    String s;
    std::memset(s.AllocStrBuf(n), c, n);
    return s;
}

// The static String holds a share of the empty buffer from the first call on, so a test that
// counts those shares has to call this before it takes its first count.
const char* EmptyBuffer()
{
    static const String empty;
    return empty.GetStr();
}

// The header lies directly in front of the characters. Its word counts the owners beyond the
// first, so 0 means one owner and 1 means two; 0x8000 is the flag for spare room left by appending
// characters.
USHORT ShareWord(const String& s)
{
    return reinterpret_cast<const StringData*>(s.GetStr() - sizeof(StringData))->m_share.load();
}

// Counts the buffers a String moves through while it is built.
class BufferMoves
{
public:
    explicit BufferMoves(const String& s) : m_str(s), m_last(s.GetStr()) {}
    void Step()
    {
        // m_last may point to a buffer that is already freed. Its address is compared and its
        // characters are not read.
        if (m_str.GetStr() != m_last)
            ++m_moves;
        m_last = m_str.GetStr();
    }
    int Count() const { return m_moves; }

private:
    const String& m_str;
    const char* m_last;
    int m_moves = 0;
};
} // namespace

TEST(String, ConstructionGivesTextsAndEmptiesShareOneBuffer)
{
    // With an explicit length the NUL is an ordinary character and the text keeps all three.
    // STRING_LEN as the length means up to the terminator instead.
    const char raw[] = {'a', 0, 'b'};
    struct Case
    {
        String value;
        std::string text;
    } cases[] = {
        {String("abc"), "abc"},
        {String("abcdef", 3), "abc"},
        {String(raw, 3), std::string(raw, 3)},
        {String("abc", STRING_LEN), "abc"},
        {String('x'), "x"},
        {String(static_cast<unsigned char>(0xE4)), "\xE4"},
        {String(String("abcdef"), 2, 3), "cde"},
        {String(String("abcdef"), 4, 100), "ef"},
        {String(static_cast<LONG>(0)), "0"},
        {String(static_cast<LONG>(INT32_MIN)), "-2147483648"},
        {String(static_cast<LONG>(-17)), "-17"},
        {String(static_cast<SHORT>(-32768)), "-32768"},
        {String(static_cast<ULONG>(UINT32_MAX)), "4294967295"},
        {String(static_cast<USHORT>(65535)), "65535"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.value), c.text);

    // Every one of these ways to an empty text must end on the one static buffer, among them a
    // null pointer with a length, a NUL character and a part that starts at the end.
    const String empties[] = {String(),
                              String(""),
                              String(static_cast<const char*>(nullptr)),
                              String('\0'),
                              String("abc", 0),
                              String(nullptr, 5),
                              String(String("abc"), 3, 1),
                              String(String("abc"), 1, 0)};
    for (const String& s : empties)
    {
        EXPECT_EQ(s.Len(), 0);
        EXPECT_EQ(s.GetStr(), EmptyBuffer());
    }
}

TEST(String, CreatorsCutAtTheirLimits)
{
    // 70000 is above STRING_MAXLEN and also above 65535, the longest length a USHORT can hold, so
    // both kinds of cut are reached.
    const std::string longText(70000, 'a');
    EXPECT_EQ(String(longText.c_str()).Len(), STRING_MAXLEN);
    EXPECT_EQ(String(longText.c_str(), STRING_LEN).Len(), STRING_MAXLEN);
    EXPECT_EQ(String(longText.c_str(), 65534).Len(), STRING_MAXLEN);

    // Assignment of a whole text and the raw creators are not held to the joining limit.
    String s;
    s = longText.c_str();
    EXPECT_EQ(s.Len(), 65535);
    // InitStringRes sets up a String on memory that no constructor has run on. The String is
    // therefore made in raw storage, and its destructor has to be called by hand.
    alignas(String) unsigned char raw[sizeof(String)];
    String* rawString = reinterpret_cast<String*>(raw);
    rawString->InitStringRes(longText.c_str(), 65533);
    EXPECT_EQ(rawString->Len(), 65533);
    rawString->~String();
    String t = Repeat('b', 65534);
    EXPECT_EQ(t.Len(), 65534);
    EXPECT_EQ(String("ab").Expand(65535, '.').Len(), 65535);
}

TEST(String, CopiesShareUntilWrittenAndSelfAssignmentKeepsText)
{
    String a("hello");
    String b(a);
    String c;
    c = b;
    EXPECT_EQ(a.GetStr(), b.GetStr());
    EXPECT_EQ(a.GetStr(), c.GetStr());

    // Writing through the index must first give b a buffer of its own; a and c stay on the old
    // one.
    b[0] = 'j';
    EXPECT_EQ(Text(a), "hello");
    EXPECT_EQ(Text(b), "jello");
    EXPECT_NE(a.GetStr(), b.GetStr());

    // The pointer allows writing, so c has to become private before it is handed out. The later
    // write through p can no longer be noticed.
    char* p = c.GetCharStr();
    EXPECT_NE(p, a.GetStr());
    p[4] = '!';
    EXPECT_EQ(Text(a), "hello");
    EXPECT_EQ(Text(c), "hell!");

    // By now a is the only owner of its buffer. An assignment that released the old buffer before
    // taking the new one would free the text it is about to use.
    a = a;
    EXPECT_EQ(Text(a), "hello");
}

TEST(String, MovesHandTheBufferOverAndLeaveTheEmptyString)
{
    // Containers move their elements only when the move cannot throw.
    static_assert(std::is_nothrow_move_constructible_v<String>);
    static_assert(std::is_nothrow_move_assignable_v<String>);
    const char* const empty = EmptyBuffer(); // (its own String counted before the count is taken)
    // The temporary String counts itself as an owner. The last check of this test reads the word
    // the same way, so the two numbers can be compared.
    const USHORT emptyShares = ShareWord(String());

    String a("moved text");
    const char* buffer = a.GetStr();
    String b(std::move(a));
    EXPECT_EQ(b.GetStr(), buffer);
    // Still one owner: a move passes the share on and does not add one.
    EXPECT_EQ(ShareWord(b), 0);
    EXPECT_EQ(a.GetStr(), empty);
    EXPECT_EQ(a.Len(), 0);

    // Assigning over a text releases it (a leak shows under the sanitizer); over an empty
    // String, as into an empty one, the empty buffer's count stays exact.
    String c("old text");
    c = std::move(b);
    EXPECT_EQ(c.GetStr(), buffer);
    EXPECT_EQ(Text(c), "moved text");
    EXPECT_EQ(b.GetStr(), empty);
    String d;
    d = std::move(c);
    c = std::move(a);
    EXPECT_EQ(Text(d), "moved text");
    EXPECT_EQ(c.Len(), 0);

    // The move goes through a reference to d itself. Taking the buffer and then leaving the source
    // empty would lose the text.
    String& same = d;
    d = std::move(same);
    EXPECT_EQ(Text(d), "moved text");

    // A moved-from String is usable as any other.
    b += "again";
    EXPECT_EQ(Text(b), "again");
    a = b;
    EXPECT_EQ(a.GetStr(), b.GetStr());

    // A shared buffer moved keeps its owners' count.
    const String other(d);
    String moved(std::move(d));
    // One further owner, namely other. Moving d away must neither drop its share nor add a new
    // one.
    EXPECT_EQ(ShareWord(moved), 1);
    EXPECT_EQ(ShareWord(String()), emptyShares + 2); // c and d are the empty ones now
}

TEST(String, ShareLimitGivesTheNextOwnerAPrivateCopy)
{
    const String origin("shared");
    // The top bit of the share word is the spare-room flag, so the owner count has to stay in the
    // 15 bits below it. origin and its 32766 copies use up what is allowed.
    std::vector<String> owners(32766, origin); // 32767 owners: the limit
    for (const String& s : owners)
        ASSERT_EQ(s.GetStr(), origin.GetStr());
    const String next(origin);
    EXPECT_NE(next.GetStr(), origin.GetStr());
    EXPECT_EQ(Text(next), "shared");
    String assigned;
    // Assignment keeps the same limit as copy construction and falls back to a private copy.
    assigned = owners.back();
    EXPECT_NE(assigned.GetStr(), origin.GetStr());

    // Once an owner goes, sharing works again.
    owners.pop_back();
    const String again(origin);
    EXPECT_EQ(again.GetStr(), origin.GetStr());
}

TEST(String, EmptyStringsBeyondTheShareLimitStayOnTheStaticBuffer)
{
    // 40000 is well past the limit for ordinary buffers, yet an empty String must not get a
    // private copy of the empty text.
    std::vector<String> empties(40000);
    for (const String& s : empties)
        ASSERT_EQ(s.GetStr(), EmptyBuffer());
    const String copy(empties.back());
    EXPECT_EQ(copy.GetStr(), EmptyBuffer());
}

TEST(String, AppendingJoinsAndCutsAtTheLimit)
{
    struct Case
    {
        String start;
        String appended;
        std::string text;
    } cases[] = {{"abc", "def", "abcdef"}, {"", "def", "def"}, {"abc", "", "abc"}, {"", "", ""}};
    // Each pair goes through five forms that must agree: += with a String and with a C string, and
    // + with a String on both sides, on the left or on the right.
    for (const Case& c : cases)
    {
        String s(c.start);
        s += c.appended;
        EXPECT_EQ(Text(s), c.text);
        String t(c.start);
        t += c.appended.GetStr();
        EXPECT_EQ(Text(t), c.text);
        EXPECT_EQ(Text(c.start + c.appended), c.text);
        EXPECT_EQ(Text(c.start + c.appended.GetStr()), c.text);
        EXPECT_EQ(Text(c.start.GetStr() + c.appended), c.text);
    }

    String empty;
    const String otherStr("shared");
    // With nothing to join, the empty left side takes a share of the other buffer instead of
    // copying it.
    empty += otherStr;
    EXPECT_EQ(empty.GetStr(), otherStr.GetStr());

    // 65525 characters leave room for five more, so only 01234 of the ten digits fits and the
    // length ends at 65530. Further appends to the full text do nothing.
    String s = Repeat('a', 65525);
    s += "0123456789";
    EXPECT_EQ(s.Len(), STRING_MAXLEN);
    EXPECT_EQ(Text(s.Copy(65520)), "aaaaa01234");
    s += "x";
    s += 'x';
    EXPECT_EQ(s.Len(), STRING_MAXLEN);

    // Numbers are appended as decimal text, and the closing NUL character adds nothing.
    String n("n=");
    n += static_cast<LONG>(-5);
    n += static_cast<ULONG>(7);
    n += static_cast<SHORT>(8);
    n += static_cast<USHORT>(9);
    n += '\0';
    EXPECT_EQ(Text(n), "n=-5789");
}

TEST(String, AppendingCharactersKeepsSpareRoomInSixteenSteps)
{
    String s;
    s += 'a';
    const char* first = s.GetStr();
    for (int i = 1; i < 16; ++i)
        s += 'a';
    EXPECT_EQ(s.GetStr(), first); // lengths 1 to 16 fill the first buffer
    // The 17th character no longer fits and moves the text to a buffer that lasts up to 32.
    s += 'b';
    const char* second = s.GetStr();
    EXPECT_NE(second, first);
    for (int i = 17; i < 32; ++i)
        s += 'c';
    EXPECT_EQ(s.GetStr(), second);
    EXPECT_EQ(s.Len(), 32);
    EXPECT_EQ(s.GetStr()[32], 0);

    // A shared spare-room buffer is never written in place.
    String copy(s);
    s += 'd';
    EXPECT_EQ(copy.Len(), 32);
    EXPECT_EQ(s.Len(), 33);
}

TEST(String, TextsBuiltPieceByPieceMoveLogarithmicallyOftenAndShowTheSameShareWords)
{
    // Joined by 16-byte pieces to the limit: every join leaves the share word of a new buffer.
    String chunks;
    BufferMoves chunkMoves(chunks);
    // The bound lets only whole pieces in: 4095 of them make 65520 characters, ten short of the
    // limit. The next append below therefore keeps just its ten digits.
    for (USHORT n = 0; n + 16 <= STRING_MAXLEN; n += 16)
    {
        chunks += "0123456789abcdef";
        chunkMoves.Step();
        ASSERT_EQ(ShareWord(chunks), 0) << n;
    }
    EXPECT_EQ(chunks.Len(), 65520);
    EXPECT_EQ(Text(chunks.Copy(65504)), "0123456789abcdef");
    // Growth in proportion to the length needs about one move for each doubling, and 16 doublings
    // reach 65536. Growing by a fixed 16 bytes would take thousands of moves.
    EXPECT_LE(chunkMoves.Count(), 16);
    chunks += "0123456789abcdef"; // cut at the limit inside the reserve
    chunks += 'x';
    EXPECT_EQ(chunks.Len(), STRING_MAXLEN);
    EXPECT_EQ(Text(chunks.Copy(65504)), "0123456789abcdef0123456789");

    // Character by character: the spare-room flag of the 16-step rule, spare up to 65513
    // characters and in the step that starts there.
    String chars;
    BufferMoves charMoves(chars);
    USHORT expected = 0;
    for (USHORT len = 0; len < STRING_MAXLEN; ++len)
    {
        chars += static_cast<char>('a' + len % 26);
        charMoves.Step();
        // len is the length before the append. The flag is set up to 65513 and then lasts to the
        // end of that step of 16, through 65519. At 65520 a new step begins without spare room,
        // and the flag stays off to the end.
        expected = (expected == 0x8000 && len % 16 != 0) || len <= 65513 ? 0x8000 : 0;
        ASSERT_EQ(ShareWord(chars), expected) << len;
    }
    EXPECT_EQ(chars.Len(), STRING_MAXLEN);
    // The letters follow the position modulo 26. The last positions, 65528 and 65529, leave 8 and
    // 9, which are i and j.
    EXPECT_EQ(Text(chars.Copy(0, 3)) + Text(chars.Copy(STRING_MAXLEN - 2)), "abcij");
    EXPECT_LE(charMoves.Count(), 16);

    // Mixed: a join clears the flag, the next character sets it again.
    String mixed("ab");
    mixed += 'c';
    EXPECT_EQ(ShareWord(mixed), 0x8000);
    mixed += "de";
    EXPECT_EQ(ShareWord(mixed), 0);
    mixed += 'f';
    EXPECT_EQ(ShareWord(mixed), 0x8000);
    EXPECT_EQ(Text(mixed), "abcdef");
}

TEST(String, GrowingTextsNeverWriteIntoASharedBuffer)
{
    String a;
    for (int i = 0; i < 100; ++i)
        a += "abc"; // a now has room to spare
    const std::string text = Text(a);

    String b(a);
    // There is room behind the text, but a still shares the buffer. Writing there would spoil the
    // place where a itself grows next, so b has to move away.
    b += "X";
    b += 'x';
    EXPECT_EQ(Text(a), text);
    // b has left, so a is the only owner again; the flag is off because the last append to a was a
    // join.
    EXPECT_EQ(ShareWord(a), 0);
    a += "Y";
    a += 'y';
    EXPECT_EQ(Text(a), text + "Yy");
    EXPECT_EQ(Text(b), text + "Xx");

    // Of two owners neither writes in place; the one left grows in its buffer again.
    String c(a);
    String d(a);
    // c and then d leave the buffer at their first append, after which a is its only owner.
    c += "1";
    d += '2';
    EXPECT_EQ(Text(a), text + "Yy");
    EXPECT_EQ(Text(c), text + "Yy1");
    EXPECT_EQ(Text(d), text + "Yy2");
    // The flag was set when a got its 'y'. The shares of c and d were counted in the lower bits
    // and went away again without touching it.
    EXPECT_EQ(ShareWord(a), 0x8000);
    const char* before = a.GetStr();
    a += "3";
    EXPECT_EQ(a.GetStr(), before);
    EXPECT_EQ(Text(a), text + "Yy3");

    // Texts from the own buffer join in place too.
    String self("abc");
    self += "def";
    // Appends "ef" from the buffer that is being extended, then the whole text to itself. The
    // source must stay readable even if the join has to move to a larger buffer.
    self += self.GetStr() + 4;
    self += self;
    EXPECT_EQ(Text(self), "abcdefefabcdefef");
}

TEST(String, TextsFromTheStringsOwnBufferCanBeAssignedAndJoined)
{
    String s("abcdef");
    // The source lies inside the buffer that this assignment replaces, so the characters must be
    // copied before the buffer is released or overwritten.
    s = s.GetStr() + 2;
    EXPECT_EQ(Text(s), "cdef");
    s = s.GetStr(); // same length, one owner: overwritten in place from itself
    EXPECT_EQ(Text(s), "cdef");
    s += s.GetStr() + 1;
    EXPECT_EQ(Text(s), "cdefdef");
    s += s;
    EXPECT_EQ(Text(s), "cdefdefcdefdef");
    s = "ab";
    // Puts "ab" behind the first character of "ab" itself. The source must be read as it was
    // before the tail is shifted to make room.
    s.Insert(s.GetStr(), 1);
    EXPECT_EQ(Text(s), "aabb");
    // Takes two characters from index 0 of the arguments' text, which is s again, and puts "ab" in
    // front of "aabb".
    s.Insert(s, 1, 2, 0);
    EXPECT_EQ(Text(s), "abaabb");
    // Writes "abaabb" over itself from index 1. A plain forward copy would read characters it has
    // just written; the result must come from the old text, cut to the old length.
    s.Replace(s, 1);
    EXPECT_EQ(Text(s), "aabaab");
    // Replaces "aa" at the start by the whole old text "aabaab", which leaves "baab" behind it.
    s.SearchAndReplace(s.Copy(0, 2), s, 0);
    EXPECT_EQ(Text(s), "aabaabbaab");
}

TEST(String, InsertCutsAtTheLimit)
{
    struct Case
    {
        std::string start;
        std::string inserted;
        // index and count select a part of the inserted text, and pos is the place in s. Each is
        // cut to what exists: index 1, count 100 and position 99 append "YZ" to "abc".
        USHORT index, count, pos;
        std::string text;
    } cases[] = {
        {"abc", "XYZ", 0, STRING_LEN, 1, "aXYZbc"},
        {"abc", "XYZ", 1, 1, 0, "Yabc"},
        {"abc", "XYZ", 1, 100, 99, "abcYZ"},
        {"abc", "XYZ", 3, 1, 0, "abc"},
        {"abc", "XYZ", 0, 0, 0, "abc"},
        {"", "XYZ", 0, 2, 5, "XY"},
    };
    for (const Case& c : cases)
    {
        String s(c.start.c_str());
        s.Insert(String(c.inserted.c_str()), c.index, c.count, c.pos);
        EXPECT_EQ(Text(s), c.text) << c.start << " " << c.pos;
    }
    String t("abc");
    t.Insert("", 1).Insert(static_cast<const char*>(nullptr), 1).Insert('\0', 1);
    EXPECT_EQ(Text(t), "abc");
    // An Insert without a position goes to the end.
    t.Insert("--", 1).Insert('+', 0).Insert(String("!"));
    EXPECT_EQ(Text(t), "+a--bc!");

    // The 'b' marks index 3. Ten characters inserted there push it to index 13, and the ten
    // characters that pass the limit fall off the end.
    String full = Repeat('a', STRING_MAXLEN);
    full[3] = 'b';
    String s(full);
    s.Insert("0123456789", 3);
    ASSERT_EQ(s.Len(), STRING_MAXLEN);
    EXPECT_EQ(Text(s.Copy(0, 14)), "aaa0123456789b");
    EXPECT_EQ(Text(s.Copy(STRING_MAXLEN - 2)), "aa");

    s = full;
    // A full text has no room behind its last character, so nothing changes and the buffer stays
    // shared with full.
    s.Insert('x', STRING_MAXLEN);
    EXPECT_EQ(s.GetStr(), full.GetStr());
    // At the front there is a place: the marker moves from 3 to 4 and the last character is
    // dropped.
    s.Insert('x', 0);
    EXPECT_EQ(s.Len(), STRING_MAXLEN);
    EXPECT_EQ(s.GetStr()[0], 'x');
    EXPECT_EQ(s.GetStr()[4], 'b');
    EXPECT_EQ(s.Search('b'), 4);
}

TEST(String, EditingOperations)
{
    struct Case
    {
        const char* start;
        // Each edit works on its own String and returns the text to compare. Two SearchAndReplace
        // rows return the position as text instead, 4 for a hit and 65535 for none; the others
        // drop it with the comma operator.
        String (*edit)(String);
        const char* text;
    } cases[] = {
        {"abcdef", [](String s) { return s.Erase(1, 2); }, "adef"},
        {"abcdef", [](String s) { return s.Erase(4, 100); }, "abcd"},
        {"abcdef", [](String s) { return s.Erase(6, 1); }, "abcdef"},
        {"abcdef", [](String s) { return s.Erase(1, 0); }, "abcdef"},
        {"abcdef", [](String s) { return s.Erase(); }, ""},
        {"abcdef", [](String s) { return s.Copy(2, 2); }, "cd"},
        {"abcdef", [](String s) { return s.Copy(6, 2); }, ""},
        {"abcdef", [](String s) { return s.Copy(1, 0); }, ""},
        {"abcdef", [](String s) { return s.Cut(1, 3); }, "bcd"},
        {"abcdef", [](String s) { return s.Replace("XY", 1); }, "aXYdef"},
        {"abcdef", [](String s) { return s.Replace("XYZ", 4); }, "abcdXY"},
        {"abcdef", [](String s) { return s.Replace("XY", 6); }, "abcdef"},
        {"abcdef", [](String s) { return s.Fill(3, '*'); }, "***def"},
        {"ab", [](String s) { return s.Fill(3, '*'); }, "***"},
        {"ab", [](String s) { return s.Fill(0, '*'); }, "ab"},
        {"ab", [](String s) { return s.Expand(4, '.'); }, "ab.."},
        {"abcd", [](String s) { return s.Expand(2, '.'); }, "abcd"},
        {"  a b  ", [](String s) { return s.EraseLeadingChars(' '); }, "a b  "},
        {"  a b  ", [](String s) { return s.EraseTrailingChars(' '); }, "  a b"},
        {"  a b  ", [](String s) { return s.EraseAllChars(' '); }, "ab"},
        {"xxx", [](String s) { return s.EraseLeadingChars('x'); }, ""},
        {"xxx", [](String s) { return s.EraseTrailingChars('x'); }, ""},
        {"xxx", [](String s) { return s.EraseAllChars('x'); }, ""},
        {"abc", [](String s) { return s.Reverse(); }, "cba"},
        {"a.b.a", [](String s) { return String(s.SearchAndReplace("a", "xy", 1)); }, "4"},
        {"a.b.a", [](String s) { return String(s.SearchAndReplace("q", "xy")); }, "65535"},
        {"a.b.a", [](String s) { return (s.SearchAndReplace("b", "X"), s); }, "a.X.a"},
        {"a.b.a", [](String s) { return (s.SearchAndReplace("a.", ""), s); }, "b.a"},
        {"a.b.a", [](String s) { return (s.SearchAndReplace(".b", "-(b)-", 0), s); }, "a-(b)-.a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.edit(String(c.start))), c.text) << c.start << " -> " << c.text;

    String s("abcdef");
    // Cut returns the removed part and shortens s, while Copy in the next lines leaves s alone and
    // shares its buffer when the part is the whole text.
    EXPECT_EQ(Text(s.Cut(1, 3)), "bcd");
    EXPECT_EQ(Text(s), "aef");
    EXPECT_EQ(s.Copy().GetStr(), s.GetStr());
    EXPECT_EQ(s.Copy(0, 100).GetStr(), s.GetStr());
    EXPECT_EQ(Text(String("ab").Fill(STRING_LEN, '-')), std::string(STRING_MAXLEN, '-'));
}

TEST(String, EditsThatChangeNothingKeepTheSharedBuffer)
{
    const String origin("ABC 123");
    String s(origin);
    // None of these finds anything to change: the letters are upper case and there is no 'x', '0'
    // or line end. One needless private copy anywhere in the chain would change the address.
    s.ToUpper().EraseAllChars('x').EraseLeadingChars('x').EraseTrailingChars('x').ZeroToSpace();
    s.Convert(CHARSET_ANSI, CHARSET_ANSI).ConvertLineEnd(LINEEND_CRLF);
    EXPECT_EQ(s.GetStr(), origin.GetStr());
    s.ToLower();
    EXPECT_NE(s.GetStr(), origin.GetStr());
    EXPECT_EQ(Text(origin), "ABC 123");
    EXPECT_EQ(Text(s), "abc 123");
}

TEST(String, CaseAndClasses)
{
    // 0xE4 and '[' check that only the ASCII letters change case; '[' comes directly after 'Z'.
    String s("aBz\xE4[09 ");
    EXPECT_EQ(Text(s.Upper()), "ABZ\xE4[09 ");
    EXPECT_EQ(Text(s.Lower()), "abz\xE4[09 ");
    EXPECT_EQ(Text(String("0 0 ").SpaceToZero()), "0000");
    EXPECT_EQ(Text(String("0 0 ").ZeroToSpace()), "    ");

    const char withNul[] = {'a', 'b', 0, 'c', '1'};
    const String nulString(withNul, 5);
    EXPECT_EQ(Text(nulString.Upper()), std::string("AB\0c1", 5)); // stops at the NUL
    struct Case
    {
        String value;
        // An empty text passes all five tests. Upper and lower ask only that no ASCII letter of
        // the other case occurs, so "123" is both. In nulString the digit lies behind the NUL and
        // is not looked at.
        BOOL alpha, numeric, alnum, upper, lower;
    } cases[] = {
        {"", TRUE, TRUE, TRUE, TRUE, TRUE},        {"abc", TRUE, FALSE, TRUE, FALSE, TRUE},
        {"ABC", TRUE, FALSE, TRUE, TRUE, FALSE},   {"123", FALSE, TRUE, TRUE, TRUE, TRUE},
        {"a1B", FALSE, FALSE, TRUE, FALSE, FALSE}, {"a b", FALSE, FALSE, FALSE, FALSE, TRUE},
        {"\xE4", FALSE, FALSE, FALSE, TRUE, TRUE}, {nulString, TRUE, FALSE, TRUE, FALSE, TRUE},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.value.IsAlpha(), c.alpha) << Text(c.value);
        EXPECT_EQ(c.value.IsNumeric(), c.numeric) << Text(c.value);
        EXPECT_EQ(c.value.IsAlphaNumeric(), c.alnum) << Text(c.value);
        EXPECT_EQ(c.value.IsUpper(), c.upper) << Text(c.value);
        EXPECT_EQ(c.value.IsLower(), c.lower) << Text(c.value);
    }
}

TEST(String, PrintableCharactersDependOnTheSet)
{
    struct Case
    {
        // 0x7F is not printable, while bytes from 0x80 up are. Below 0x20 the set decides: 0x11
        // and 0x14 pass for MAC, 0x14 and 0x15 for the PC sets, and CHARSET_SYSTEM behaves as a PC
        // set.
        unsigned char c;
        CharSet set;
        BOOL printable;
    } cases[] = {
        {0x20, CHARSET_ANSI, TRUE},         {0x7F, CHARSET_ANSI, FALSE},      {0x80, CHARSET_ANSI, TRUE},
        {0xFF, CHARSET_DONTKNOW, TRUE},     {0x1F, CHARSET_ANSI, FALSE},      {0x00, CHARSET_MAC, FALSE},
        {0x10, CHARSET_MAC, FALSE},         {0x11, CHARSET_MAC, TRUE},        {0x14, CHARSET_MAC, TRUE},
        {0x15, CHARSET_MAC, FALSE},         {0x13, CHARSET_IBMPC_437, FALSE}, {0x14, CHARSET_IBMPC_437, TRUE},
        {0x15, CHARSET_IBMPC_865, TRUE},    {0x16, CHARSET_IBMPC_850, FALSE}, {0x15, CHARSET_SYSTEM, TRUE},
        {0x15, CHARSET_DONTCONVERT, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(String::IsPrintable(static_cast<char>(c.c), c.set), c.printable)
            << int(c.c) << " " << c.set;

    EXPECT_TRUE(String().IsPrintable(CHARSET_ANSI));
    EXPECT_TRUE(String("a\x15z").IsPrintable(CHARSET_IBMPC_437));
    EXPECT_FALSE(String("a\x15z").IsPrintable(CHARSET_ANSI));
    EXPECT_FALSE(String("ab\0c", 4).IsPrintable(CHARSET_ANSI)); // a NUL is not printable
}

TEST(String, NumberValuesWrapIn32Bits)
{
    struct Case
    {
        // The value wraps at 2 to the power of 32, so 4294967296 gives 0, and the short forms keep
        // its low 16 bits: 70000 becomes 4464. The signed forms skip leading blanks and take a
        // sign; the unsigned ones stop at either, so " 12" is 0.
        const char* text;
        LONG value;
        SHORT shortValue;
        ULONG unsignedValue;
        USHORT ushortValue;
    } cases[] = {
        {"", 0, 0, 0, 0},
        {" 12", 12, 12, 0, 0},
        {" -12x", -12, -12, 0, 0},
        {"\t\n\v\f\r+7", 7, 7, 0, 0},
        {"- 5", 0, 0, 0, 0},
        {"42abc", 42, 42, 42, 42},
        {"-2147483648", INT32_MIN, 0, 0, 0},
        {"2147483648", INT32_MIN, 0, 2147483648u, 0},
        {"4294967296", 0, 0, 0, 0},
        {"4294967295", -1, -1, 4294967295u, 65535},
        {"70000", 70000, 4464, 70000, 4464},
        {"99999999999", 1215752191, -6145, 1215752191u, 59391},
    };
    for (const Case& c : cases)
    {
        const String s(c.text);
        EXPECT_EQ(static_cast<LONG>(s), c.value) << c.text;
        EXPECT_EQ(static_cast<SHORT>(s), c.shortValue) << c.text;
        EXPECT_EQ(static_cast<ULONG>(s), c.unsignedValue) << c.text;
        EXPECT_EQ(static_cast<USHORT>(s), c.ushortValue) << c.text;
    }
}

TEST(String, SearchMatchAndTokens)
{
    const String s("abcabc");
    const char nulText[] = {'a', 0, 'b', 'a', 0, 'c'};
    const String nulString(nulText, 6);
    struct Case
    {
        // The searches run while the table is built, so the loop below merely compares numbers and
        // reports the position of a wrong entry.
        USHORT found, expected;
    } cases[] = {
        {s.Search("bc"), 1},
        {s.Search("bc", 2), 4},
        {s.Search(String("abc"), 1), 3},
        {s.Search("abcd"), STRING_NOTFOUND},
        {s.Search(""), STRING_NOTFOUND},
        {s.Search(String()), STRING_NOTFOUND},
        {s.Search(static_cast<const char*>(nullptr)), STRING_NOTFOUND},
        {s.Search("c", 6), STRING_NOTFOUND},
        {s.Search('c', 3), 5},
        {s.Search('a', 10), STRING_NOTFOUND},
        {s.Search('x'), STRING_NOTFOUND},
        {nulString.Search('\0', 2), 4},
        {nulString.Search(String(nulText + 3, 3)), 0}, // the pattern ends at its NUL: "a" + NUL
        {nulString.Search(String("ba\0x", 4)), 2},
        {nulString.Search(String("b")), 2},
        {String("abc").Match("abd"), 2},
        {String("abc").Match("abcde"), STRING_NOTFOUND},
        {String("abc").Match("ab"), 2},
        {String("abc").Match(String("xbc")), 0},
        {String().Match("abc"), STRING_NOTFOUND},
        {String("a").Match(static_cast<const char*>(nullptr)), 0},
        {String().GetTokenCount(';'), 0},
        {String("a;").GetTokenCount(';'), 2},
        {String("a;b;c").GetTokenCount(';'), 3},
        {String("abc").GetTokenCount(';'), 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].found, cases[i].expected) << "case " << i;

    struct TokenCase
    {
        const char* text;
        // The token number counts from index, which is changed by the call: it ends at the start
        // of the next token, or at STRING_NOTFOUND after the last. Token 1 of "a;b;c" ends at the
        // delimiter at 3, so index becomes 4.
        USHORT token, index;
        const char* result;
        USHORT indexAfter;
    } tokens[] = {
        {"a;b;c", 1, 0, "b", 4},
        {"a;b;c", 0, 0, "a", 2},
        {"a;b;c", 2, 0, "c", STRING_NOTFOUND},
        {"a;b;c", 3, 0, "", STRING_NOTFOUND},
        {"a;b;c", 0, 4, "c", STRING_NOTFOUND},
        {"a;b;c", 0, STRING_NOTFOUND, "", STRING_NOTFOUND},
        {"a;", 1, 0, "", STRING_NOTFOUND},
        {";;", 1, 0, "", 2},
        {"", 0, 0, "", STRING_NOTFOUND},
    };
    for (const TokenCase& t : tokens)
    {
        USHORT index = t.index;
        EXPECT_EQ(Text(String(t.text).GetToken(t.token, ';', index)), t.result) << t.text << " " << t.token;
        EXPECT_EQ(index, t.indexAfter) << t.text << " " << t.token;
    }

    // Token 0 is asked for again and again while the index moves on through 0, 2, 5 and 6. The
    // empty token between the two delimiters must not end the walk.
    std::vector<std::string> walk;
    const String list("x;yy;;z");
    for (USHORT i = 0; i != STRING_NOTFOUND;)
        walk.push_back(Text(list.GetToken(0, ';', i)));
    EXPECT_EQ(walk, (std::vector<std::string>{"x", "yy", "", "z"}));
}

TEST(String, ComparisonOrdersBytesUnsignedAndStopsAtNul)
{
    struct Case
    {
        const char* a;
        const char* b;
        // 0 means equal, 1 greater and 2 less. "abc" against "ABD" gives 1 because 'a' sorts after
        // 'A', and 2 once case is ignored and 'c' meets 'd'.
        USHORT count, compare, icompare;
    } cases[] = {
        {"b", "a", STRING_LEN, 1, 1},
        {"a", "b", STRING_LEN, 2, 2},
        {"abc", "abc", STRING_LEN, 0, 0},
        {"abc", "abd", 2, 0, 0},
        {"abc", "ab", STRING_LEN, 1, 1},
        {"", "a", STRING_LEN, 2, 2},
        {"abc", "ABC", STRING_LEN, 1, 0},
        {"abc", "ABD", STRING_LEN, 1, 2},
        {"\xE4", "a", STRING_LEN, 1, 2}, // folded bytes of the whole texts compare signed
        {"\xE4", "a", 1, 1, 1},          // with a count, unsigned
        {"a", "", 0, 0, 0},
        {"[", "a", STRING_LEN, 2, 1}, // '[' sorts after 'A'
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(String(c.a).Compare(String(c.b), c.count), c.compare) << c.a << " " << c.b;
        EXPECT_EQ(String(c.a).Compare(c.b, c.count), c.compare) << c.a << " " << c.b;
        EXPECT_EQ(String(c.a).ICompare(String(c.b), c.count), c.icompare) << c.a << " " << c.b;
        EXPECT_EQ(String(c.a).ICompare(c.b, c.count), c.icompare) << c.a << " " << c.b;
    }
    // A null pointer compares like an empty text.
    EXPECT_EQ(String("a").Compare(static_cast<const char*>(nullptr)), 1);

    const String a("abc");
    // Equality of two Strings takes the length into account, but comparison with a C string and
    // the ordering stop at the NUL. So a and nulString are unequal although neither is less than
    // the other.
    const String nulString("abc\0d", 5);
    EXPECT_TRUE(a == String("abc"));
    EXPECT_FALSE(a == nulString); // lengths differ
    EXPECT_TRUE(nulString == "abc");
    EXPECT_TRUE("abc" == nulString);
    EXPECT_TRUE(a != "abd");
    EXPECT_TRUE(a < "abd" && "abd" > a && a < String("b") && String("b") > a);
    EXPECT_TRUE("\xE4" > a && a < "\xE4");
    EXPECT_FALSE(a < a || a > a || a < String("abc"));
    const String copy(a);
    EXPECT_TRUE(a == copy);
    EXPECT_FALSE(nulString < a || a < nulString); // equal up to the NUL
}

TEST(String, ConvertLineEndWritesEveryLineEndInTheWantedForm)
{
    struct Case
    {
        // A CR and LF next to each other count as one line end in either order. "\r\r\n\n"
        // therefore holds three: a CR, a CR LF pair and an LF.
        const char* text;
        LineEnd kind;
        const char* result;
    } cases[] = {
        {"a\rb\nc\r\nd\n\re", LINEEND_CRLF, "a\r\nb\r\nc\r\nd\r\ne"},
        {"a\rb\nc\r\nd\n\re", LINEEND_LF, "a\nb\nc\nd\ne"},
        {"a\rb\nc\r\nd\n\re", LINEEND_CR, "a\rb\rc\rd\re"},
        {"\r\r\n\n", LINEEND_LF, "\n\n\n"},
        {"x\r", LINEEND_CRLF, "x\r\n"},
        {"", LINEEND_CR, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(String(c.text).ConvertLineEnd(c.kind)), c.result) << c.text;

    struct KeepCase
    {
        const char* text;
        LineEnd kind;
    } keep[] = {
        {"a\r\nb\r\n", LINEEND_CRLF}, {"a\nb\n\n", LINEEND_LF}, {"a\r\rb", LINEEND_CR}, {"ab", LINEEND_CR}};
    for (const KeepCase& k : keep)
    {
        const String origin(k.text);
        String s(origin);
        s.ConvertLineEnd(k.kind);
        // A text that already has the wanted form must keep the buffer it shares with origin.
        EXPECT_EQ(s.GetStr(), origin.GetStr()) << k.text;
    }

    // A result that would reach the limit leaves the text as it is.
    String near = Repeat('\n', 40000);
    // 40000 line ends would need 80000 characters, which do not fit. The 30000 below become 60000
    // and are converted.
    near.ConvertLineEnd(LINEEND_CRLF);
    EXPECT_EQ(near.Len(), 40000);
    String fits = Repeat('\n', 30000);
    fits.ConvertLineEnd(LINEEND_CRLF);
    EXPECT_EQ(fits.Len(), 60000);
    EXPECT_EQ(String::GetSystemLineEnd(), LINEEND_CRLF);
}

namespace
{
// Points to strings that the test owns. The threads share one ShareRun and only read it, so it
// must stay alive until they have been joined.
struct ShareRun
{
    const String* str;
    const WString* wide;
};

void* CopyAndDropShares(void* arg)
{
    const ShareRun& run = *static_cast<const ShareRun*>(arg);
    for (int i = 0; i < 100000; ++i)
    {
        // Each round takes shares of the common text and drops them again. assigned starts on the
        // static empty buffer, so the count of that buffer is contested as well.
        String copy(*run.str);
        String assigned;
        assigned = copy;
        const WString wide(*run.wide);
    }
    return nullptr;
}
} // namespace

TEST(String, ShareCountsStayExactUnderConcurrentCopies)
{
    const String shared("shared between threads");
    const WString wide("shared between threads", CHARSET_ANSI);
    ShareRun run{&shared, &wide};
    // Plain POSIX threads: copies below the share limit allocate nothing, and neither does
    // starting these threads, so the test does not lean on a locked heap.
    pthread_t threads[4];
    for (pthread_t& t : threads)
        ASSERT_EQ(pthread_create(&t, nullptr, &CopyAndDropShares, &run), 0);
    // The threads must be finished before the counts are read and before the strings and run go
    // out of scope.
    for (pthread_t& t : threads)
        pthread_join(t, nullptr);
    const auto* data = reinterpret_cast<const StringData*>(shared.GetStr() - sizeof(StringData));
    // With all copies gone the test's own String is the one owner left. A lost update in any
    // thread would leave another number here.
    EXPECT_EQ(data->m_share.load(), 0);
    // The step back is counted in bytes, so the address is turned into a char pointer first; on a
    // WChar pointer the same offset would go too far.
    const auto* wideData = reinterpret_cast<const WStringData*>(reinterpret_cast<const char*>(wide.GetStr()) -
                                                                sizeof(WStringData));
    EXPECT_EQ(wideData->m_share.load(), 0);
}
