#include "setup/script/KoLexer.h"

#include "tools/stream/LuMemoryStream.h"
#include "tools/text/StdString.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
struct Tok
{
    KoTokenKind kind;
    LONG value;
    std::string text;
    LONG line; // the lexer's line after the token
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t)
{
    // A long text shows its start and its length.
    const std::string text =
        t.text.size() <= 40 ? t.text : t.text.substr(0, 20) + "...<" + std::to_string(t.text.size()) + ">";
    return os << "{" << LONG(t.kind) << ", " << t.value << ", \"" << text << "\", line " << t.line << "}";
}

// Every token up to and including the first EndOfInput.
std::vector<Tok> Lex(std::string text)
{
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    KoLexer lexer(stream);
    std::vector<Tok> tokens;
    for (;;)
    {
        const KoToken& t = lexer.NextToken();
        tokens.push_back({t.kind, t.value, tools::Std(t.text), lexer.GetLine()});
        if (t.kind == KoTokenKind::EndOfInput || tokens.size() > 100)
            return tokens;
    }
}

using K = KoTokenKind;

struct LexCase
{
    const char* name;
    std::string input;
    std::vector<Tok> tokens;
};

void PrintTo(const LexCase& c, std::ostream* os)
{
    *os << c.name;
}

const LexCase kCases[] = {
    {"empty", "", {{K::EndOfInput, 0, "", 1}}},
    {"blanks only", " \t\r\n\v\f\n ", {{K::EndOfInput, 0, "", 3}}},
    {"punctuation",
     "(),;=",
     {{K::LeftParen, 0, "(", 1},
      {K::RightParen, 0, ")", 1},
      {K::Comma, 0, ",", 1},
      {K::Semicolon, 0, ";", 1},
      {K::Equals, 0, "=", 1},
      {K::EndOfInput, 0, "", 1}}},
    {"number then name",
     "12ab 007",
     {{K::Integer, 0, "12", 1},
      {K::Identifier, 0, "ab", 1},
      {K::Integer, 0, "007", 1},
      {K::EndOfInput, 0, "", 1}}},
    {"names and case-sensitive keywords",
     "file File FileX File_1 x_9 End",
     {{K::Identifier, 0, "file", 1},
      {K::File, 0, "File", 1},
      {K::Identifier, 0, "FileX", 1},
      {K::Identifier, 0, "File_1", 1},
      {K::Identifier, 0, "x_9", 1},
      {K::End, 0, "End", 1},
      {K::EndOfInput, 0, "", 1}}},
    {"quoted string keeps backslashes",
     R"("C:\\OS2\DLL" "say \"hi\"" "tab	in")",
     {{K::StringConst, 0, R"(C:\\OS2\DLL)", 1},
      {K::StringConst, 0, R"(say "hi")", 1},
      {K::StringConst, 0, "tab\tin", 1},
      {K::EndOfInput, 0, "", 1}}},
    {"empty string and block",
     "\"\"{}",
     {{K::StringConst, 0, "", 1}, {K::StringConst, 0, "", 1}, {K::EndOfInput, 0, "", 1}}},
    {"string broken by a line end",
     "\"abc\ndef\"",
     {{K::LexError, 1, "abc", 1},
      {K::Identifier, 0, "def", 2},
      {K::LexError, 1, "", 2}, // the string opened at the end runs into the end of input
      {K::EndOfInput, 0, "", 2}}},
    {"escaped line end in a string",
     "\"a\\\nb\"",
     {{K::LexError, 1, "a", 1},
      {K::Identifier, 0, "b", 2},
      {K::LexError, 1, "", 2},
      {K::EndOfInput, 0, "", 2}}},
    {"control character in a string",
     "\"a\x01z\"",
     {{K::LexError, 1, "a", 1},
      {K::LexError, 2, "\x01", 1},
      {K::Identifier, 0, "z", 1},
      {K::LexError, 1, "", 1},
      {K::EndOfInput, 0, "", 1}}},
    {"string at the end of input", "\"abc", {{K::LexError, 1, "abc", 1}, {K::EndOfInput, 0, "", 1}}},
    {"block over three lines",
     "{one\r\ntwo\r\nthree} x",
     {{K::StringConst, 0, "one\ntwo\nthree", 3}, {K::Identifier, 0, "x", 3}, {K::EndOfInput, 0, "", 3}}},
    {"block escapes",
     "{a\\}b\\\"c\\\r\n\\\nd\"\t}",
     {{K::StringConst, 0, "a}b\\\"c\\\r\n\\\nd\"\t", 3}, {K::EndOfInput, 0, "", 3}}},
    {"block at the end of input", "{ab\ncd", {{K::LexError, 1, "ab\ncd", 2}, {K::EndOfInput, 0, "", 2}}},
    {"characters that begin no token",
     "_a \xE4 - \"\xE4\"",
     {{K::LexError, 2, "_", 1},
      {K::Identifier, 0, "a", 1},
      {K::LexError, 2, "\xE4", 1},
      {K::LexError, 2, "-", 1},
      {K::StringConst, 0, "\xE4", 1},
      {K::EndOfInput, 0, "", 1}}},
    // A 0 byte inside the text begins no token; its text is empty as a String of character 0 is.
    {"zero byte",
     std::string("a\0b", 3),
     {{K::Identifier, 0, "a", 1},
      {K::LexError, 2, "", 1},
      {K::Identifier, 0, "b", 1},
      {K::EndOfInput, 0, "", 1}}},
    {"line of each token",
     "A\n=\n\n1",
     {{K::Identifier, 0, "A", 1},
      {K::Equals, 0, "=", 2},
      {K::Integer, 0, "1", 4},
      {K::EndOfInput, 0, "", 4}}},
};

class KoLexerCases : public testing::TestWithParam<LexCase>
{
};
} // namespace

TEST_P(KoLexerCases, Tokens)
{
    EXPECT_EQ(Lex(GetParam().input), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(Cases, KoLexerCases, testing::ValuesIn(kCases),
                         [](const auto& info)
                         {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(KoLexer, EveryKeywordHasItsKind)
{
    const std::pair<const char*, K> keywords[] = {
        {"DataCarrier", K::DataCarrier},
        {"Directory", K::Directory},
        {"End", K::End},
        {"File", K::File},
        {"Folder", K::Folder},
        {"FolderItem", K::FolderItem},
        {"Installation", K::Installation},
        {"Module", K::Module},
        {"Os2Class", K::Os2Class},
        {"Os2Creator", K::Os2Creator},
        {"Os2Template", K::Os2Template},
        {"Procedure", K::Procedure},
        {"Profile", K::Profile},
        {"ProfileItem", K::ProfileItem},
        {"RegistryArea", K::RegistryArea},
        {"RegistryItem", K::RegistryItem},
        {"UnixHardLink", K::UnixHardLink},
    };
    for (auto [name, kind] : keywords)
    {
        EXPECT_EQ(Lex(name)[0], (Tok{kind, 0, name, 1}));
        EXPECT_EQ(IsObjectKeyword(kind), kind != K::End) << name;
        // Neighbours in byte order are identifiers.
        EXPECT_EQ(Lex(std::string(name) + "a")[0].kind, K::Identifier);
        EXPECT_EQ(Lex(std::string(name).substr(0, std::string(name).size() - 1))[0].kind, K::Identifier);
    }
    for (K kind : {K::None, K::LexError, K::Identifier, K::RightParen})
        EXPECT_FALSE(IsObjectKeyword(kind));
}

TEST(KoLexer, CurrentTokenScansTheFirstAndStaysUntilNext)
{
    std::string text = "File x";
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    KoLexer lexer(stream);
    EXPECT_EQ(lexer.CurrentToken().kind, K::File);
    EXPECT_EQ(lexer.CurrentToken().kind, K::File);
    EXPECT_EQ(lexer.NextToken().kind, K::Identifier);
    EXPECT_EQ(lexer.CurrentToken().kind, K::Identifier);
    EXPECT_EQ(lexer.NextToken().kind, K::EndOfInput);
    EXPECT_EQ(lexer.NextToken().kind, K::EndOfInput) << "the end of input repeats";
}

TEST(KoLexer, LongTokensAreCutToAStringButReadWhole)
{
    std::string text = "\"" + std::string(70000, 'x') + "\" 5";
    std::vector<Tok> tokens = Lex(text);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].kind, K::StringConst);
    EXPECT_EQ(tokens[0].text, std::string(65530, 'x'));
    EXPECT_EQ(tokens[1], (Tok{K::Integer, 0, "5", 1}));
}

TEST(KoLexer, TokensCutByTheEndOfAReadWindowAreWhole)
{
    // The stream is read in windows of 16 KB; blanks before the text move every character of
    // it, in turn, to the last place of the first window.
    const std::string text = "Name_12 = 4567 \"plain text\" \"q\\\"r\" {a\r\nb} File, x;";
    std::vector<Tok> expected = Lex(text);
    ASSERT_EQ(expected.size(), 11u);
    for (std::size_t pad = 16384 - text.size() - 1; pad <= 16384; ++pad)
    {
        std::vector<Tok> tokens = Lex(std::string(pad, ' ') + text);
        EXPECT_EQ(tokens, expected) << "with " << pad << " blanks before";
    }
}

TEST(KoLexer, EveryTokenKindAtTheWindowEdgeReadsAsInOnePiece)
{
    // Each kind of token is moved by blanks so that every character of it, and the eight before
    // and after, falls in turn on the last byte of a 16 KB read window. The text behind it fills
    // the next window with other characters, so a token whose text were taken from the window
    // after the refill would read them.
    constexpr std::size_t kWindow = 16384;
    const struct
    {
        const char* kind;
        std::string text;
    } cases[] = {
        {"quoted string", "\"Disk 1 of 3\""},
        {"quoted path", "\"C:\\LU\\BIN\\a.exe\""},
        {"quoted string with escapes", "\"say \\\"hi\\\" C:\\\\\""},
        {"block", "{Value 12}"},
        {"block over lines", "{one\r\ntwo\nthree}"},
        {"block with escapes", "{a\\}b\\\nc}"},
        {"string over a window", "\"" + std::string(kWindow + 3, 'p') + "\""},
        {"identifier", "Profile_Item_12"},
        {"keyword", "RegistryItem"},
        {"number", "123456789"},
        {"punctuation", "(=;,)"},
        {"line ends", "x\r\n\n \t\ny"},
        {"bad begin", "a_b\xE4"},
        {"string broken by a line end", "\"abc\ndef\" q"},
        {"bad character in a string", "\"ab\x01z\""},
    };
    const std::string after = "\n\"" + std::string(kWindow + 100, '#') + "\"\nEnd";
    for (const auto& c : cases)
    {
        const std::vector<Tok> whole = Lex(c.text + after);
        ASSERT_EQ(whole.back().kind, K::EndOfInput) << c.kind;
        for (std::size_t start = kWindow - c.text.size() - 8; start <= kWindow + 8; ++start)
        {
            // The first offset that reads wrong is enough for each kind.
            const std::vector<Tok> tokens = Lex(std::string(start, ' ') + c.text + after);
            if (tokens != whole)
            {
                EXPECT_EQ(tokens, whole) << c.kind << " at offset " << start;
                break;
            }
        }
    }
}

TEST(KoLexer, StreamErrorIsTheEndOfInput)
{
    std::string text = "File x";
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    stream.SetError(0x20D);
    KoLexer lexer(stream);
    EXPECT_EQ(lexer.NextToken().kind, K::EndOfInput);
    EXPECT_EQ(lexer.NextToken().kind, K::EndOfInput);
}

TEST(KoLexer, StreamStandsBehindTheLastCharacterScanned)
{
    // The lexer reads ahead a window at a time; the stream is put back when it is done.
    std::string text = "File x End " + std::string(40000, ' ') + "Module y End";
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    {
        KoLexer lexer(stream);
        EXPECT_EQ(lexer.NextToken().kind, K::File);
        EXPECT_EQ(lexer.NextToken().text, "x");
    }
    // The blank after x was read to end the name.
    EXPECT_EQ(stream.Tell(), 7u);
    KoLexer rest(stream);
    EXPECT_EQ(rest.NextToken().kind, K::End);
    EXPECT_EQ(rest.NextToken().kind, K::Module);
    EXPECT_EQ(rest.NextToken().text, "y");
    EXPECT_EQ(rest.NextToken().kind, K::End);
    EXPECT_EQ(rest.NextToken().kind, K::EndOfInput);
}

TEST(KoLexer, EveryTokenKeepsItsTextThroughTheNextCall)
{
    // Names and quoted strings met again (shared with the ones met lately) in changing orders,
    // next to each other, to ones met once and to numbers, so that shared texts follow each other in every
    // combination and texts of the same hash take each other's places.
    std::string text;
    std::vector<Tok> expected;
    std::mt19937 random(5);
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < 400; ++i)
        {
            const int k = pass == 0 ? i : int(random() % 400);
            const std::string name = "A" + std::to_string(k);
            text += name + " ";
            expected.push_back({K::Identifier, 0, name, 0});
            if (k % 7 == 0)
                for (int n = 0; n < 3; ++n)
                {
                    // Numbers of one length in a row, and a long one.
                    const std::string number = std::to_string(k % 2 == 0 ? 1000 + n : 1000000 * (n + 1) + k);
                    text += number + " ";
                    expected.push_back({K::Integer, 0, number, 0});
                }
            if (k % 5 == 0)
            {
                const std::string quoted = k % 10 == 0 ? "05031999" : "q" + std::to_string(random() % 1000);
                text += "\"" + quoted + "\" ";
                expected.push_back({K::StringConst, 0, quoted, 0});
            }
        }
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    KoLexer lexer(stream);
    const KoToken* previous = nullptr;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const KoToken& token = lexer.NextToken();
        ASSERT_EQ((Tok{token.kind, token.value, tools::Std(token.text), 0}), expected[i]) << i;
        if (previous != nullptr)
        {
            ASSERT_EQ((Tok{previous->kind, previous->value, tools::Std(previous->text), 0}), expected[i - 1])
                << i;
        }
        ASSERT_EQ(&lexer.CurrentToken(), &token);
        previous = &token;
    }
    EXPECT_EQ(lexer.NextToken().kind, K::EndOfInput);
}
