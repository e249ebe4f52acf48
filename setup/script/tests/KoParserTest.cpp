/*
 * Checks the script parser by the callbacks it makes while reading. A recording parser turns each
 * callback into a line of text, and two tables give scripts together with the lines they must
 * produce, one for scripts that parse and one for those that fail. Callbacks are made as the text
 * is read, so a failing script still leaves those from before the error in the log. Further tests
 * follow the recovery after an error, pass error codes to the parser directly, and look at the
 * report of a parser that overrides nothing.
 */
#include "setup/script/KoParser.h"

#include "tools/stream/LuMemoryStream.h"
#include "tools/text/StdString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tools::Std;

// Records every callback as one line of text.
class RecordingParser : public KoParser
{
public:
    using KoParser::KoParser;
    std::vector<std::string> log;

    void BeginObject(KoTokenKind kind, const String& id) override
    {
        // The kind is written as its number, so the tables below also fix the values of the token
        // kinds: File is 13 and Module 11. Inserting a kind before them changes these lines.
        log.push_back("BeginObject " + std::to_string(LONG(kind)) + " " + Std(id));
    }
    void EndObject() override { log.push_back("EndObject"); }
    void BeginProperty(const String& name, LONG index) override
    {
        // A property written without brackets arrives with index 0.
        log.push_back("BeginProperty " + Std(name) + " " + std::to_string(index));
    }
    void SetInteger(LONG v) override { log.push_back("SetInteger " + std::to_string(v)); }
    void SetString(const String& v) override { log.push_back("SetString " + Std(v)); }
    void SetIdentifier(const String& v) override { log.push_back("SetIdentifier " + Std(v)); }
    void ListInteger(LONG v) override { log.push_back("ListInteger " + std::to_string(v)); }
    void ListString(const String& v) override { log.push_back("ListString " + Std(v)); }
    void ListIdentifier(const String& v) override { log.push_back("ListIdentifier " + Std(v)); }
    // head and text are kept apart so that the head's own trailing blank shows.
    void Error(LONG line, const String& head, const String& text) override
    {
        log.push_back("Error " + std::to_string(line) + " [" + Std(head) + "][" + Std(text) + "]");
    }
};

struct ParseCase
{
    // Also becomes the name of the test, so it must stay unique within its table even after blanks
    // and signs have been replaced.
    const char* name;
    std::string script;
    bool ok;
    std::vector<std::string> log;
};

// Found by GoogleTest because it is in the same namespace as ParseCase. A failure then shows the
// name of the case instead of the bytes of the structure.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two texts differ at the end: a property may have a list as its value, but an item within a
// list may not be a list again.
const char kValue[] = "expected constant string (i.e. \"foo\") or identifier (i.e. FOO) or integer or list";
const char kItem[] = "expected constant string (i.e. \"foo\") or identifier (i.e. FOO) or integer";
// The heads keep their trailing blank. These strings must stay above the tables that use them,
// because objects in one source file are initialized from top to bottom.
const std::string kSyntax = "[syntax error at token ]";
const std::string kLexical = "[lexical error, ]";

// Some rows hold rules that are easily missed. A number too large for 32 bits wraps, so 4294967297
// arrives as 1. A list in brackets uses the list callbacks even for a single item, may end with a
// comma, and when empty leaves BeginProperty alone. A backslash is kept as it is unless a quote
// follows it, so paths need no doubling. In a block in braces the carriage return is dropped and
// the line feed kept.
const ParseCase kValid[] = {
    {"empty script", "", true, {}},
    {"blanks only", " \r\n\t \n", true, {}},
    {"End is the last text",
     "File readme\r\n  Name = \"readme.txt\";\r\nEnd",
     true,
     {"BeginObject 13 readme", "BeginProperty Name 0", "SetString readme.txt", "EndObject"}},
    {"indexed property",
     "Module m\n Description(49) = \"Deutsch\";\n Description = \"English\";\nEnd\n",
     true,
     {"BeginObject 11 m", "BeginProperty Description 49", "SetString Deutsch", "BeginProperty Description 0",
      "SetString English", "EndObject"}},
    {"value kinds",
     "Directory d Size = 4096; Flag = YES; Big = 4294967297; Styles = (WORKSTATION); End",
     true,
     {"BeginObject 12 d", "BeginProperty Size 0", "SetInteger 4096", "BeginProperty Flag 0",
      "SetIdentifier YES", "BeginProperty Big 0", "SetInteger 1", "BeginProperty Styles 0",
      "ListIdentifier WORKSTATION", "EndObject"}},
    {"lists",
     "Folder f\n Items = (A, \"b\", 3,);\n None = ();\n Two = (1,2);\nEnd",
     true,
     {"BeginObject 15 f", "BeginProperty Items 0", "ListIdentifier A", "ListString b", "ListInteger 3",
      "BeginProperty None 0", "BeginProperty Two 0", "ListInteger 1", "ListInteger 2", "EndObject"}},
    {"escapes and blocks",
     "Procedure p\n Path = \"C:\\OS2\\DLL\";\n Say = \"a \\\"b\\\"\";\n Code = {line 1\r\nline 2\r\n}; X = "
     "\"\xE4\";\nEnd",
     true,
     {"BeginObject 19 p", "BeginProperty Path 0", "SetString C:\\OS2\\DLL", "BeginProperty Say 0",
      "SetString a \"b\"", "BeginProperty Code 0", "SetString line 1\nline 2\n", "BeginProperty X 0",
      "SetString \xE4", "EndObject"}},
    {"every object keyword",
     "DataCarrier a End Directory b End File c End Folder d End FolderItem e End Profile f End ProfileItem g "
     "End "
     "Procedure h End Module i End RegistryItem j End RegistryArea k End Os2Creator l End Os2Template m End "
     "Os2Class n End UnixHardLink o End Installation p End",
     true,
     {"BeginObject 14 a", "EndObject", "BeginObject 12 b", "EndObject", "BeginObject 13 c", "EndObject",
      "BeginObject 15 d", "EndObject", "BeginObject 16 e", "EndObject", "BeginObject 17 f", "EndObject",
      "BeginObject 18 g", "EndObject", "BeginObject 19 h", "EndObject", "BeginObject 11 i", "EndObject",
      "BeginObject 20 j", "EndObject", "BeginObject 21 k", "EndObject", "BeginObject 23 l", "EndObject",
      "BeginObject 24 m", "EndObject", "BeginObject 25 n", "EndObject", "BeginObject 26 o", "EndObject",
      "BeginObject 27 p", "EndObject"}},
};

const ParseCase kInvalid[] = {
    {"equals sign missing",
     "File f\n Name \"x\";\nEnd",
     false,
     {"BeginObject 13 f", "BeginProperty Name 0", "Error 2 " + kSyntax + "['x' expected '=']"}},
    {"End missing before the next object",
     "File a\n Name = \"x\";\nFile b\nEnd",
     false,
     {"BeginObject 13 a", "BeginProperty Name 0", "SetString x",
      "Error 3 " + kSyntax + "['File' expected keyword <End>]"}},
    {"semicolon missing at a line end is reported on the next token's line",
     "File f\n A = 1\n\n B = 2;\nEnd",
     false,
     {"BeginObject 13 f", "BeginProperty A 0", "SetInteger 1", "Error 4 " + kSyntax + "['B' expected ';']"}},
    {"number followed by letters",
     "File f Size = 12ab; End",
     false,
     {"BeginObject 13 f", "BeginProperty Size 0", "SetInteger 12",
      "Error 1 " + kSyntax + "['ab' expected ';']"}},
    {"string broken by a line end",
     "File f\n Name = \"abc\ndef\";\nEnd",
     false,
     {"BeginObject 13 f", "BeginProperty Name 0",
      "Error 2 " + kLexical + "[nonprintable character in string constant behind: 'abc']"}},
    {"string open at the end of input",
     "File f Name = \"abc",
     false,
     {"BeginObject 13 f", "BeginProperty Name 0",
      "Error 1 " + kLexical + "[nonprintable character in string constant behind: 'abc']"}},
    {"block open at the end of input",
     "File f\n Name = {abc\n",
     false,
     {"BeginObject 13 f", "BeginProperty Name 0",
      "Error 3 " + kLexical + "[nonprintable character in string constant behind: 'abc\n']"}},
    {"property name beginning with an underscore",
     "File f\n _Name = 1;\nEnd",
     false,
     {"BeginObject 13 f", "Error 2 " + kLexical + "[character is not a legal begin of a lexem: '_']"}},
    {"byte 0xE4 outside a string",
     "File f \xE4 = 1; End",
     false,
     {"BeginObject 13 f", "Error 1 " + kLexical + "[character is not a legal begin of a lexem: '\xE4']"}},
    {"line count after a block",
     "Procedure p\n Code = {l1\r\nl2\r\nl3};\n X = ;\nEnd",
     false,
     {"BeginObject 19 p", "BeginProperty Code 0", "SetString l1\nl2\nl3", "BeginProperty X 0",
      "Error 5 " + kSyntax + "[';' " + kValue + "]"}},
    {"identifier missing after the keyword",
     "File = 1;",
     false,
     {"Error 1 " + kSyntax + "['=' expected identifier]"}},
    {"keyword as an identifier",
     "File Module End",
     false,
     {"Error 1 " + kSyntax + "['Module' expected identifier]"}},
    {"index not an integer",
     "File f A(x) = 1; End",
     false,
     {"BeginObject 13 f", "Error 1 " + kSyntax + "['x' expected integer (i.e. 49)]"}},
    {"index bracket not closed",
     "File f A(1 = 1; End",
     false,
     {"BeginObject 13 f", "Error 1 " + kSyntax + "['=' expected ')']"}},
    {"list with an empty item",
     "File f A = (,); End",
     false,
     {"BeginObject 13 f", "BeginProperty A 0", "Error 1 " + kSyntax + "[','" + " " + kItem + "]"}},
    {"list items without a comma",
     "File f A = (1 2); End",
     false,
     {"BeginObject 13 f", "BeginProperty A 0", "ListInteger 1", "Error 1 " + kSyntax + "['2' expected ')']"}},
    {"list not closed",
     "File f A = (1;",
     false,
     {"BeginObject 13 f", "BeginProperty A 0", "ListInteger 1", "Error 1 " + kSyntax + "[';' expected ')']"}},
    {"keyword as a value",
     "File f A = End; End",
     false,
     {"BeginObject 13 f", "BeginProperty A 0", "Error 1 " + kSyntax + "['End' " + kValue + "]"}},
    {"end of input inside an object",
     "File f A = 1;\n",
     false,
     {"BeginObject 13 f", "BeginProperty A 0", "SetInteger 1",
      "Error 2 " + kSyntax + "['' expected keyword <End>]"}},
    {"End with no object",
     "File f End\nEnd",
     false,
     {"BeginObject 13 f", "EndObject", "Error 2 " + kSyntax + "['End' expected declarator; i.e. File ...]"}},
    {"keywords are case-sensitive",
     "file f End",
     false,
     {"Error 1 " + kSyntax + "['file' expected declarator; i.e. File ...]"}},
    {"lexical error between objects",
     "File f End\n-",
     false,
     {"BeginObject 13 f", "EndObject",
      "Error 2 " + kLexical + "[character is not a legal begin of a lexem: '-']"}},
};

// The script is taken by value because the stream needs memory it may write to, and this copy
// lives until parsing is done.
std::vector<std::string> Parse(std::string script, bool* ok)
{
    LuMemoryStream stream(script.data(), ULONG(script.size()), StreamRead);
    RecordingParser parser(stream);
    *ok = parser.ParseObjects();
    // The error state and the return value must agree, for scripts that parse as well as for those
    // that fail.
    EXPECT_EQ(parser.IsSyntaxError(), !*ok);
    return parser.log;
}

class KoParserCases : public testing::TestWithParam<ParseCase>
{
};

std::string CaseName(const testing::TestParamInfo<ParseCase>& info)
{
    std::string name;
    // GoogleTest allows just letters, digits and underscores here, so "End is the last text"
    // becomes End_is_the_last_text. The cast is needed because isalnum is undefined for negative
    // values, which a plain char can have.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}
} // namespace

TEST_P(KoParserCases, Callbacks)
{
    bool ok = false;
    // This call also sets ok, so it has to come before the line that checks it.
    EXPECT_EQ(Parse(GetParam().script, &ok), GetParam().log);
    EXPECT_EQ(ok, GetParam().ok);
}

// Each table gets its own prefix, so the same case name could appear in both without a clash.
INSTANTIATE_TEST_SUITE_P(Valid, KoParserCases, testing::ValuesIn(kValid), CaseName);
INSTANTIATE_TEST_SUITE_P(Invalid, KoParserCases, testing::ValuesIn(kInvalid), CaseName);

TEST(KoParser, RecoverySkipsPastTheNextEnd)
{
    struct Case
    {
        std::string script;
        std::vector<std::string> log;
    };
    // The driver's loop: after a failed parse skip to the next End, reset and parse on.
    const Case cases[] = {
        {"File a X = ; Y = 1; End File b Z = 2; End",
         {"BeginObject 13 a", "BeginProperty X 0", "Error 1 " + kSyntax + "[';' " + kValue + "]",
          "BeginObject 13 b", "BeginProperty Z 0", "SetInteger 2", "EndObject"}},
        // An error found on an End skips the next object as well.
        {"File a A = 1 End File b B = 2; End File c End",
         {"BeginObject 13 a", "BeginProperty A 0", "SetInteger 1",
          "Error 1 " + kSyntax + "['End' expected ';']", "BeginObject 13 c", "EndObject"}},
        {"File a A = ",
         {"BeginObject 13 a", "BeginProperty A 0", "Error 1 " + kSyntax + "['' " + kValue + "]"}},
    };
    for (const Case& c : cases)
    {
        // The cases are constant and the stream needs memory it may write to, hence the copy.
        std::string script = c.script;
        LuMemoryStream stream(script.data(), ULONG(script.size()), StreamRead);
        RecordingParser parser(stream);
        int recoveries = 0;
        // The count goes up just after a failed parse, so one failure followed by success leaves
        // 1. The limit of 5 ends the loop for a parser that makes no progress, and the check below
        // then fails instead of the test hanging.
        while (!parser.ParseObjects() && recoveries++ < 5)
        {
            EXPECT_TRUE(parser.IsSyntaxError());
            // Skipping comes before resetting, so it has to work while the parser is still in its
            // error state.
            parser.SkipToEnd();
            parser.ResetError();
            EXPECT_FALSE(parser.IsSyntaxError());
        }
        EXPECT_EQ(recoveries, 1) << c.script;
        EXPECT_EQ(parser.log, c.log) << c.script;
    }
}

TEST(KoParser, UnknownCodesAndLexicalValues)
{
    // Makes SyntaxError callable from the test, which can then pass codes that no script leads to.
    struct Reporting : RecordingParser
    {
        using KoParser::SyntaxError;
        using RecordingParser::RecordingParser;
    };
    std::string script;
    LuMemoryStream stream(script.data(), 0, StreamRead);
    Reporting parser(stream);
    KoToken token;
    token.kind = KoTokenKind::Comma;
    token.text = ",";
    // The code 10 has no text of its own, so the general wording is used, still with the text of
    // the token.
    parser.SyntaxError(token, 10);
    token.kind = KoTokenKind::LexError;
    // For a lexical error the value of the token chooses the message, not the code passed in. The
    // value 3 has no text, and the comma left in the token does not appear in the report.
    token.value = 3;
    parser.SyntaxError(token, 0);
    EXPECT_TRUE(parser.IsSyntaxError());
    EXPECT_EQ(parser.log, (std::vector<std::string>{"Error 1 " + kSyntax + "[',' unknown error]",
                                                    "Error 1 " + kLexical + "[unknown]"}));
}

TEST(KoParser, DefaultReportGoesToTheErrorBox)
{
    std::string script = "\n\nFile f A 1; End";
    LuMemoryStream stream(script.data(), ULONG(script.size()), StreamRead);
    // The plain parser can be used by itself: its callbacks need not be overridden, and its errors
    // go to the standard error stream.
    KoParser parser(stream);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(parser.ParseObjects());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line 3: syntax error at token  '1' expected '='\n");
}
