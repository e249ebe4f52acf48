// The script writer: the exact text of small scripts, and scripts that read back into the same
// model after a write, the rich package script and every case the plain layout would lose.
#include "setup/script/KoScriptWriter.h"
#include "setup/script/KoCharSetStream.h"
#include "setup/script/KoLexer.h"
#include "setup/script/KoObject.h"
#include "setup/script/tests/KoInfTestSupport.h"
#include "setup/script/tests/KoScriptCompare.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

using kotest::Describer;
using kotest::Loaded;
using tools::Std;

namespace
{
// Takes the text by pointer and length, so it doesn't depend on a terminating null. It only
// flushes and copies, so a caller can take the text, go on writing to the same stream and take the
// longer text later, as the test on unique identifiers does.
std::string Written(LuMemoryStream& out)
{
    // GetData and GetEndOfData look at the memory behind the stream, so whatever is still buffered
    // has to be flushed into it first.
    out.Flush();
    return std::string(out.GetData(), out.GetEndOfData());
}

// The text of WriteNew, or of Write when mode is negative.
std::string WriteScript(KoScript& script, LONG mode = KO_MODE_STANDALONE, const char* source = "A:\\")
{
    // The stream has to outlive the writer, which is built on it, so it is declared first.
    LuMemoryStream out(1024, 1024);
    KoScriptWriter writer(out);
    // The result of either call is dropped here. A write that fails shows up as a text that
    // differs from the expected one, for instance an empty one.
    if (mode < 0)
        writer.Write(script);
    else
        writer.WriteNew(script, mode, String(source), false);
    return Written(out);
}

// A builder over a script file, recording its errors.
class FileBuilder : public KoScriptBuilder
{
public:
    // The builder reads from the caller's stream and does not own it, so the stream must live
    // until Parse has returned. System and language are fixed to OS/2 and 0, the defaults that
    // Loaded uses as well.
    explicit FileBuilder(LuStream& stream) : KoScriptBuilder(stream, KO_OS_OS2, 0) {}
    void Error(LONG line, const String& head, const String& text) override
    {
        // Unlike RecordingBuilder, which keeps warnings in a list of their own, this one drops
        // them, so an empty list means no errors but says nothing about warnings.
        if (head.Search("warning") == STRING_NOTFOUND)
            errors.push_back(std::to_string(line) + ": " + Std(head) + " " + Std(text));
    }
    std::vector<std::string> errors;
};

// Writes the loaded script with Write, reads the text back and expects the same model, objects
// named by the identifiers the writer gave them.
void ExpectRoundTrip(Loaded& original, LONG os = KO_OS_OS2)
{
    // One writer serves both the writing and the later GetScriptId calls. It holds the identifiers
    // it gave out, so another writer could not be asked for them.
    LuMemoryStream out(1024, 1024);
    KoScriptWriter writer(out);
    // A failed ASSERT leaves only this helper, not the test that called it. The caller goes on
    // with its next statement.
    ASSERT_TRUE(writer.Write(original.script));
    const std::string text = Written(out);
    // The text is read for the same system as the original. With another value the two models
    // could differ for reasons that have nothing to do with the writer.
    Loaded again(text, os);
    EXPECT_TRUE(again.ok) << text;
    EXPECT_EQ(again.builder.errors, std::vector<std::string>()) << text;
    // The writer may have renamed objects, so the original is described by the names given in the
    // text, while the script read back is described by its own names, which are those same names.
    // If both sides used their own identifiers, every renamed object would count as a difference.
    Describer byWriter([&](const KoObject* o) { return Std(writer.GetScriptId(o)); });
    Describer byOwn(kotest::OwnId);
    EXPECT_EQ(byWriter.DescribeScript(original.script), byOwn.DescribeScript(again.script)) << text;
    // A second round gives the same text: identifiers and values are stable.
    EXPECT_EQ(WriteScript(again.script, -1), text);
}

// The disk and the directory of the scripts written here.
const std::string kDiskAndDirectory = R"(DataCarrier DISK1
    Name = "Disk 1";
    DiskNo = 1;
    Type = DISKETTE;
End
Directory DIR_LU
    ParentID = PD_PROGDIR;
    HostName = "LU";
End
)";

// The raw string is closed and reopened to splice in the shared disk and directory. Both are
// namespace constants built at run time in the order of their definitions, so this one has to stay
// below kDiskAndDirectory.
const std::string kSmallScript = R"(Installation INSTALLATION
    DefaultDestPath = "C:\LU";
End
)" + kDiskAndDirectory + R"(File F_A
    Name = "a\"b.exe";
    Dir = DIR_LU;
    Carrier = DISK1;
    Size = 12;
    Date = "05031999";
    Time = "0930";
    Styles = (PACKED, ARCHIVE);
    Contains = ("x.exe", "y.exe");
End
Module ROOT
    Name = "Root";
    Default = YES;
    Files = (F_A);
End
)";
} // namespace

// Pins the layout byte for byte: CRLF line ends, a blank line after each object, tabs before the
// equals sign and a fixed order of properties, such as Size before Dir although the source has
// them the other way round. The directory also comes out before the disk, against the order of the
// source.
TEST(KoScriptWriter, SmallScriptExactText)
{
    Loaded s(kSmallScript);
    ASSERT_TRUE(s.ok);
    const std::string expected = "Installation INSTALLATION\r\n"
                                 "\tDefaultDestPath = \"C:\\LU\";\r\n"
                                 "\tSourcePath\t = \"A:\\\\\";\r\n"
                                 "\tMode\t\t = STANDALONE;\r\n"
                                 "\tInstallFromNet = NO;\r\n"
                                 "\tScriptVersion = 100;\r\n"
                                 "\tForceOverwrite = NO;\r\n"
                                 "\tStyles\t\t = ();\r\n"
                                 "End\r\n\r\n"
                                 "Directory DIR_LU\r\n"
                                 "\tParentID\t = PREDEFINED_PROGDIR;\r\n"
                                 "\tHostName\t = \"LU\";\r\n"
                                 "End\r\n\r\n"
                                 "DataCarrier DISK1\r\n"
                                 "\tName\t\t = \"Disk 1\";\r\n"
                                 "\tDiskNo\t\t = 1;\r\n"
                                 "\tType\t\t = DISKETTE;\r\n"
                                 "End\r\n\r\n"
                                 "File F_A\r\n"
                                 "\tName\t\t = \"a\\\"b.exe\";\r\n"
                                 "\tSize\t\t = 12;\r\n"
                                 "\tDir\t\t\t = DIR_LU;\r\n"
                                 "\tCarrier\t\t = DISK1;\r\n"
                                 "\tDate\t\t = \"05031999\";\r\n"
                                 "\tTime\t\t = \"0930\";\r\n"
                                 "\tStyles\t\t = (PACKED, ARCHIVE);\r\n"
                                 "\tContains\t = (\"x.exe\", \"y.exe\");\r\n"
                                 "End\r\n\r\n"
                                 "Module ROOT\r\n"
                                 "\tName\t\t = \"Root\";\r\n"
                                 "\tMinimal\t\t = NO;\r\n"
                                 "\tDefault\t\t = YES;\r\n"
                                 "\tInstalled\t = NO;\r\n"
                                 "\tFiles\t\t = (F_A);\r\n"
                                 "End\r\n\r\n";
    EXPECT_EQ(WriteScript(s.script), expected);
    // The script's own installation object took the new mode and source path.
    EXPECT_EQ(s.script.GetInstallation()->GetMode(), KO_MODE_STANDALONE);
    // Holds only after the WriteScript call above: the source text has no SourcePath, so the value
    // can come only from WriteNew.
    EXPECT_EQ(Std(s.script.GetInstallation()->GetSourcePath()), "A:\\");
}

// WriteNew can make up the Installation section from its arguments alone, while Write relies on an
// object in the script.
TEST(KoScriptWriter, WithoutInstallationObject)
{
    Loaded s("Module ROOT\n Name = \"R\";\nEnd\n");
    ASSERT_TRUE(s.ok);
    // The leading double backslash of the network path is not doubled again, since no quote
    // follows it.
    EXPECT_EQ(WriteScript(s.script, KO_MODE_NETWORK, "\\\\srv\\pkg"), "Installation INSTALLATION\r\n"
                                                                      "\tSourcePath\t = \"\\\\srv\\pkg\";\r\n"
                                                                      "\tMode\t\t = NETWORK;\r\n"
                                                                      "\tInstallFromNet = NO;\r\n"
                                                                      "\tScriptVersion = 100;\r\n"
                                                                      "\tForceOverwrite = NO;\r\n"
                                                                      "\tStyles\t\t = ();\r\n"
                                                                      "End\r\n\r\n"
                                                                      "Module ROOT\r\n"
                                                                      "\tName\t\t = \"R\";\r\n"
                                                                      "\tMinimal\t\t = NO;\r\n"
                                                                      "\tDefault\t\t = NO;\r\n"
                                                                      "\tInstalled\t = NO;\r\n"
                                                                      "End\r\n\r\n");
    // The section was written without an installation object being added to the script. The Write
    // call below depends on that, as it would succeed if one had been left behind.
    EXPECT_EQ(s.script.GetInstallation(), nullptr);
    // Write needs the script's own installation object.
    LuMemoryStream out(64, 64);
    KoScriptWriter writer(out);
    // The refusal comes before any output, so the stream stays empty and holds no half-written
    // script.
    EXPECT_FALSE(writer.Write(s.script));
    EXPECT_EQ(Written(out), "");
}

// One writer for two scripts that name different objects alike, or for an object written
// before any script: an identifier once given stays that object's.
TEST(KoScriptWriter, IdentifiersStayUniqueAcrossScripts)
{
    // Both scripts are read from this one text, so their ROOT modules are different objects with
    // the same identifier.
    const std::string text = "Installation INSTALLATION\n Mode = STANDALONE;\nEnd\n"
                             "Module ROOT\n Name = \"R\";\nEnd\n";
    // The first ROOT gets its name in two ways, through a whole Write and through a single
    // WriteObject. Either must reserve the name for the second script.
    for (const bool wholeScriptFirst : {true, false})
    {
        SCOPED_TRACE(wholeScriptFirst ? "after another script" : "before any script");
        Loaded first(text);
        Loaded second(text);
        ASSERT_TRUE(first.ok && second.ok);
        LuMemoryStream out(1024, 1024);
        KoScriptWriter writer(out);
        if (wholeScriptFirst)
            ASSERT_TRUE(writer.Write(first.script));
        else
            writer.WriteObject(first.script.Find(String("ROOT")));
        // Marks where the second script starts in the shared stream. Without the cut, the search
        // for "Module ROOT" below would find the first script's module.
        const std::size_t before = Written(out).size();
        ASSERT_TRUE(writer.Write(second.script));
        const std::string text2 = Written(out).substr(before);
        // Asked after the second write on purpose: the later script must not have taken the name
        // away from the first object.
        EXPECT_EQ(Std(writer.GetScriptId(first.script.Find(String("ROOT")))), "ROOT");
        EXPECT_EQ(Std(writer.GetScriptId(second.script.Find(String("ROOT")))), "KoId_ROOT");
        // The line end is part of the pattern, so a longer identifier that merely begins the same
        // way does not match.
        EXPECT_NE(text2.find("Module KoId_ROOT\r\n"), std::string::npos) << text2;
        EXPECT_EQ(text2.find("Module ROOT\r\n"), std::string::npos) << text2;
    }
}

// Calls the writer's building blocks directly, with no script behind them, to pin padding, skipped
// values and list breaks one at a time.
TEST(KoScriptWriter, PrimitivesLayout)
{
    LuMemoryStream out(1024, 1024);
    KoScriptWriter writer(out);
    // Names are filled up with tabs so that the equals signs line up at tab stops of four. After
    // the leading tab, Dir ends at column 7 and takes three tabs to reach 16, HostName ends at 12
    // and takes one, and HostNameLong ends at 16 and takes none.
    writer.WriteString("Dir", String("d"));
    writer.WriteString("HostName", String("h"));
    writer.WriteString("HostNameLong", String("h"));
    // An empty string, a zero, a null reference and a zero date each write no line at all, which
    // is why four of these calls have no counterpart in the expected text.
    writer.WriteString("Empty", String());
    writer.WriteInteger("Zero", LONG(0));
    // Integers are written unsigned, so -1 comes out as 4294967295. ProfileItem orders of that
    // value in the scripts below rely on it.
    writer.WriteInteger("Negative", LONG(-1));
    writer.WriteReference("None", nullptr);
    writer.WriteDate("Date", Date(5, 3, 1999));
    // A year below 1000 is filled up to four digits, 999 to 0999, so the date keeps its eight
    // characters.
    writer.WriteDate("Date", Date(1, 2, 999));
    writer.WriteDate("Date", Date(ULONG(0)));
    writer.WriteTime("Time", Time(7, 5));
    writer.WritePropertyName("Files");
    writer.BeginList();
    // Twenty-five entries cover two full rows of ten and a rest of five. The break comes after the
    // comma and blank that follow the tenth entry, so those lines end in a blank.
    for (int i = 1; i <= 25; ++i)
        writer.WriteListIdentifier((std::string("F") + std::to_string(i)).c_str());
    writer.EndList();
    writer.EndProperty();
    EXPECT_EQ(Written(out), "\tDir\t\t\t = \"d\";\r\n"
                            "\tHostName\t = \"h\";\r\n"
                            "\tHostNameLong = \"h\";\r\n"
                            "\tNegative\t = 4294967295;\r\n"
                            "\tDate\t\t = \"05031999\";\r\n"
                            "\tDate\t\t = \"01020999\";\r\n"
                            "\tTime\t\t = \"0705\";\r\n"
                            "\tFiles\t\t = (F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, \r\n"
                            "\t\t\t\t\tF11, F12, F13, F14, F15, F16, F17, F18, F19, F20, \r\n"
                            "\t\t\t\t\tF21, F22, F23, F24, F25);\r\n");
}

TEST(KoScriptWriter, QuotedValues)
{
    // Backslashes are doubled only where a run of them ends at a quote, either one inside the
    // value or the closing one. In a\"b the single backslash becomes two and the quote gets its
    // own, three in all, while C:\OFFICE is left as it is.
    struct Case
    {
        const char* value;
        const char* quoted;
    } const cases[] = {
        {"C:\\OFFICE", "C:\\OFFICE"}, {"a\"b", "a\\\"b"},       {"A:\\", "A:\\\\"},
        {"x\\\\", "x\\\\\\\\"},       {"a\\\"b", "a\\\\\\\"b"}, {"\\\\srv\\share", "\\\\srv\\share"},
    };
    // The lexer halves a run of backslashes before a double quote, so each reads back as it was.
    auto lexed = [](const std::string& text)
    {
        // The lexer reads from the stream inside this object, so the source has to exist for as
        // long as the lexer does.
        kotest::ScriptText source(text);
        KoLexer lexer(source.m_stream);
        const KoToken& token = lexer.NextToken();
        EXPECT_EQ(token.kind, KoTokenKind::StringConst) << text;
        // Returns a string of its own, since the token is only a reference and the lexer goes away
        // with this call.
        return Std(token.text);
    };
    for (const Case& c : cases)
    {
        // Checks both directions for each value: the quoted form itself, and that the lexer turns
        // it back into the value. The second check alone would also accept a needlessly escaped
        // form.
        EXPECT_EQ(Std(KoScriptWriter::QuoteString(String(c.value))), c.quoted) << c.value;
        EXPECT_EQ(lexed(std::string("\"") + c.quoted + "\""), c.value);
    }
    // In a block the closing brace is the delimiter, so it is the brace that gets a backslash,
    // while the line feed and the quote stay plain. The last backslash is doubled because the
    // closing brace of the block follows it.
    const char block[] = "a}\n\"\\";
    EXPECT_EQ(Std(KoScriptWriter::QuoteBlock(String(block))), "a\\}\n\"\\\\");
    EXPECT_EQ(lexed(std::string("{") + Std(KoScriptWriter::QuoteBlock(String(block))) + "}"), block);
}

// Takes a full package script from the corpus folder through the round trip, with selection and
// installed state set first.
TEST(KoScriptWriter, PackageScriptsReadBackTheSame)
{
    struct Case
    {
        const char* file;
        LONG os;
    } const cases[] = {{"office_package_os2.ko", KO_OS_OS2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Opened in binary mode so that line ends and bytes above 127 reach the builder as they
        // are in the file.
        std::ifstream in(std::string(LU_SOURCE_DIR "/setup/script/tests/corpus/FuzzScriptBuilder/") + c.file,
                         std::ios::binary);
        ASSERT_TRUE(in.good());
        std::stringstream text;
        text << in.rdbuf();
        // The corpus file begins with the fuzzer's system byte.
        Loaded s(text.str().substr(1), c.os);
        ASSERT_TRUE(s.ok) << (s.builder.errors.empty() ? "" : s.builder.errors[0]);
        // Changes the model after reading, so the round trip also covers state set at run time and
        // not just what the file contained.
        s.script.GetRootModule()->Select(KO_SELECT_DEFAULT);
        s.script.GetRootModule()->SetInstalled(true);
        ExpectRoundTrip(s, c.os);
    }
}

// Goes through a real file and KoCharSetStream in place of the memory stream, because the reader's
// windows are the point here.
TEST(KoScriptWriter, LargeScriptReadsBackFromItsFile)
{
    // The installed copy, read back for uninstall and repair, spans many of the reader's 16 KB
    // windows: thousands of Files and profile items, each with values of its own, so that
    // values end on every place of a window.
    std::string text = R"(Installation INSTALLATION
    Mode = "STANDALONE";
    DefaultDestPath = "C:\LU";
End
)" + kDiskAndDirectory;
    // The file identifiers and the profile items are gathered on the side, since the module must
    // follow the files it lists and the items must follow both the module and the profile they
    // name.
    std::string files, items;
    for (int i = 0; i < 3000; ++i)
    {
        const std::string n = std::to_string(i);
        // Sizes run from 1 to 20994. The added one keeps the first file from having size 0, a
        // value for which WriteInteger writes no line.
        text += "File F" + n + "\n    Name = \"file" + n +
                ".dll\";\n    Dir = DIR_LU;\n    Carrier = DISK1;\n" +
                "    Size = " + std::to_string(i * 7 + 1) + ";\n    Date = \"05031999\";\nEnd\n";
        // The items share thirteen sections, S0 to S12, while key and value differ for each, so a
        // value lost or mixed up between two items shows in the comparison.
        items += "ProfileItem P" + n + "\n    ModuleID = ROOT;\n    ProfileID = PRF;\n    Section = \"S" +
                 std::to_string(i % 13) + "\";\n    Key = \"key " + n + "\";\n    Value = {v" + n +
                 "};\nEnd\n";
        files += (i ? ", F" : "F") + n;
    }
    text += "Module ROOT\n    Name = \"Root\";\n    Files = (" + files + ");\nEnd\n";
    text += "Profile PRF\n    ModuleID = ROOT;\n    Name = \"lu.ini\";\n    Dir = DIR_LU;\nEnd\n" + items;
    Loaded original(text);
    ASSERT_TRUE(original.ok) << original.builder.errors[0];

    // Held in an optional so that the file can be closed in the middle of the test while the
    // writer stays alive for GetScriptId. The writer still refers to this stream and must not
    // write once it has been reset.
    std::optional<KoCharSetStream> out(std::in_place, String("c:\\lu.ko"), StreamWrite | StreamTruncate);
    out->SetStreamCharSet(CHARSET_ANSI);
    KoScriptWriter writer(*out);
    ASSERT_TRUE(writer.Write(original.script));
    out.reset(); // closed, the last bytes written
    // Can be opened only after the reset above, or the end of the file might be missing. The
    // character set is set to ANSI again, the same as for writing.
    KoCharSetStream in(String("c:\\lu.ko"), StreamRead);
    in.SetStreamCharSet(CHARSET_ANSI);
    // Seeking to the end gives the length. More than 30 windows, 491,520 bytes, must be there, so
    // a smaller text cannot quietly turn this into a test of one or two windows. The seek back to
    // 0 is needed before parsing.
    ASSERT_GT(in.Seek(STREAM_SEEK_TO_END), 30u * 16384);
    in.Seek(0);
    FileBuilder reader(in);
    KoScript again;
    EXPECT_TRUE(reader.Parse(again, 1));
    EXPECT_EQ(reader.errors, std::vector<std::string>());
    // The writer is asked for names only, as its stream is already closed.
    Describer byWriter([&](const KoObject* o) { return Std(writer.GetScriptId(o)); });
    Describer byOwn(kotest::OwnId);
    EXPECT_EQ(byWriter.DescribeScript(original.script), byOwn.DescribeScript(again));
}

// Values and objects that the plain layout would not read back as they were.
TEST(KoScriptWriter, MendedCasesReadBackTheSame)
{
    // Each object holds something a plain write could lose: a path ending in backslashes, a
    // version of 0, parts that point to their whole file, a year below 1000, a description with
    // braces and quotes, a class that is the second in its module, a profile in several module
    // lists and an order of 4294967295.
    Loaded s(R"(Installation INST
    SourcePath = "A:\\";
    DefaultDestPath = "C:\LU\\\\";
    ScriptVersion = 0;
    UpdateFor = "say \"hi\" a\\\"b";
End
DataCarrier DISK1
    Name = "Disk";
End
Directory D
    HostName = "LU";
End
File F_WHOLE
    Name = "big";
    Dir = D;
    Carrier = DISK1;
End
File F_PART
    Name = "big.1";
    Dir = D;
    Carrier = DISK1;
    Part = 1;
    PartOf = F_WHOLE;
End
File F_PART2
    Name = "big.2";
    Dir = D;
    Carrier = DISK1;
    Part = 2;
    PartOf = F_WHOLE;
End
File F_OLD
    Name = "old.txt";
    Dir = D;
    Carrier = DISK1;
    Date = "01010999";
    Time = "2359";
    Os2EAFile = F_PART2;
    Contains = ("a", "b", "c", "d");
End
Module ROOT
    Name = "Root";
    Description = {Line one
Line two with \} inside\}
and a brace \} and "quotes"};
    Files = (F_OLD);
End
Module A
    ParentID = ROOT;
    Name = "A";
End
Module B
    ParentID = ROOT;
    Name = "B";
    Files = F_WHOLE;
End
Os2Class CLS0
    ModuleID = B;
    Name = "First";
End
Os2Class CLS
    ModuleID = B;
    Name = "LuClass";
End
Folder FLD
    Name = "Folder";
    Os2ID = "<LU>";
End
FolderItem FI
    ModuleID = A;
    Name = "Item";
    FolderID = FLD;
    FileID = F_OLD;
    Os2ID = "<LU_ITEM>";
    Os2ClassID = CLS;
End
Profile PRF
    ModuleID = B;
    Name = "lu.ini";
    Dir = D;
End
Profile PRF2
    ModuleID = ROOT;
    ModuleID = B;
    ModuleID = ROOT;
    Name = "two.ini";
    Dir = D;
End
ProfileItem PI
    ModuleID = A;
    ProfileID = PRF;
    Section = "S";
    Key = "K";
    Value = "v";
    Order = 4294967295;
End
)");
    ASSERT_TRUE(s.ok) << (s.builder.errors.empty() ? "" : s.builder.errors[0]);
    // Checks the values as first read, so that a fault in reading is not taken for one in writing.
    // In DefaultDestPath the four backslashes before the closing quote are halved to two, while
    // the single one after the colon stays.
    EXPECT_EQ(Std(s.script.GetInstallation()->GetSourcePath()), "A:\\");
    EXPECT_EQ(Std(s.script.GetInstallation()->GetDefaultDestPath()), "C:\\LU\\\\");
    EXPECT_EQ(Std(s.script.GetInstallation()->GetUpdateFor()), "say \"hi\" a\\\"b");
    EXPECT_EQ(Std(s.Get<KoModule>("ROOT")->GetDescription()),
              "Line one\nLine two with } inside}\nand a brace } and \"quotes\"");
    // The source text sets no mode, and without a mode no profile is written. The round trip would
    // then lose PRF, PRF2 and PI.
    s.script.GetInstallation()->SetMode(KO_MODE_NETWORK);
    ExpectRoundTrip(s);
    // A profile in two modules' lists names both.
    EXPECT_NE(WriteScript(s.script, -1).find("\tModuleID\t = (ROOT, B, ROOT);\r\n"), std::string::npos);

    // Without a mode the installation writes none, and no profile is written.
    s.script.GetInstallation()->SetMode(KO_MODE_UNSET);
    // Searching for "Profile" covers ProfileItem sections and ProfileID lines as well.
    const std::string text = WriteScript(s.script, -1);
    EXPECT_EQ(text.find("Mode"), std::string::npos);
    EXPECT_EQ(text.find("Profile"), std::string::npos);
}

// Objects that the INF converter makes, with identifiers that are not script identifiers.
TEST(KoScriptWriter, UnreadableIdentifiersAreRenamed)
{
    // The data carrier occupies the bare prefix KoId_ from the start, so the writer has to step
    // aside when an encoding leads to that same name.
    Loaded s("Module ROOT\n Name = \"Root\";\nEnd\nDataCarrier KoId_\n Name = \"taken\";\nEnd\n");
    ASSERT_TRUE(s.ok);
    KoScriptBuilder& builder = s.builder;
    KoModule* root = s.script.GetRootModule();
    // A failed ASSERT in here returns from the lambda only, and the test goes on with the next
    // object.
    auto add = [&](KoObject* object) { ASSERT_TRUE(s.script.Insert(object, &builder)); };
    // Usable as it stands, underscores included, so it must come through unchanged. Underscores
    // are encoded only in identifiers that have to be renamed.
    KoDirectory* dir = new KoDirectory(String("C__APPS"), &builder);
    dir->SetString(String("HostName"), String("C:\\APPS"));
    add(dir);
    // Starts with a digit, which an identifier may not, so it gets the prefix while its characters
    // stay as they are.
    KoDataCarrier* disk = new KoDataCarrier(String("1DISK"), &builder);
    add(disk);
    KoFolder* folder = new KoFolder(String(""), &builder);
    folder->SetString(String("Name"), String("F"));
    folder->SetString(String("Os2ID"), String("<F>"));
    add(folder);
    // Each fails in its own way: a dot, a section keyword, a value keyword, a leading underscore
    // and a byte beyond ASCII. Characters that cannot stay become an underscore and two hex
    // digits, so the dot in READ.ME turns into _2E.
    const char* fileIds[] = {"READ.ME", "File", "YES", "_X", "\xE4t"};
    for (const char* id : fileIds)
    {
        KoFile* file = new KoFile(String(id), &builder);
        file->SetString(String("Name"), String(id));
        file->SetId(String("Dir"), dir);
        // The carrier named KoId_ takes the name that the folder's encoding would give.
        file->SetId(String("Carrier"), id[0] == 'F' ? s.script.Find(String("KoId_")) : disk);
        add(file);
        // Inserting at Count() appends, so the files keep the order of the array. The owner count
        // goes up by one for the one module list that holds the file.
        root->GetFiles().Insert(file, root->GetFiles().Count());
        file->IncOwnerCount();
    }
    // Traced through the encoding, the underscore becomes _5F, the angle brackets _3C and _3E and
    // the blank _20, which gives KoId_FI_5F_3CA_20B_3E.
    KoFolderItem* item = new KoFolderItem(String("FI_<A B>"), &builder);
    item->SetId(String("ModuleID"), root);
    item->SetId(String("FolderID"), folder);
    item->SetString(String("Name"), String("I"));
    item->SetString(String("Os2ID"), String("<I>"));
    item->SetId(String("FileID"), s.script.Find(String("YES")));
    item->SetId(String("Os2ClassID"), s.script.Find(String("PREDEFINED_OS2_PROGRAMCLASS")));
    add(item);
    // Added because Write refuses a script that has no installation object.
    KoInstallation* inst = new KoInstallation(String("INSTALLATION"), &builder);
    add(inst);

    LuMemoryStream out(1024, 1024);
    KoScriptWriter writer(out);
    writer.Write(s.script);
    EXPECT_EQ(Std(writer.GetScriptId(dir)), "C__APPS");
    EXPECT_EQ(Std(writer.GetScriptId(disk)), "KoId_1DISK");
    // The suffix _2 settles the clash with the data carrier, which keeps KoId_ as its own name.
    EXPECT_EQ(Std(writer.GetScriptId(folder)), "KoId__2");
    EXPECT_EQ(Std(writer.GetScriptId(s.script.Find(String("READ.ME")))), "KoId_READ_2EME");
    EXPECT_EQ(Std(writer.GetScriptId(s.script.Find(String("File")))), "KoId_File");
    EXPECT_EQ(Std(writer.GetScriptId(s.script.Find(String("YES")))), "KoId_YES");
    EXPECT_EQ(Std(writer.GetScriptId(s.script.Find(String("_X")))), "KoId__5FX");
    EXPECT_EQ(Std(writer.GetScriptId(s.script.Find(String("\xE4t")))), "KoId__E4t");
    EXPECT_EQ(Std(writer.GetScriptId(item)), "KoId_FI_5F_3CA_20B_3E");
    // Writes once more with a new writer and then writes the result again. The encoded names are
    // valid identifiers by then and must not be encoded a second time.
    ExpectRoundTrip(s);
}

// SHARED is listed by two sibling modules and needs a directory and a carrier, so both the order
// and the single write can be read off the positions in the text.
TEST(KoScriptWriter, DependenciesFirstAndEachObjectOnce)
{
    Loaded s(R"(Installation I
    Mode = STANDALONE;
End
Directory D
    HostName = "D";
End
DataCarrier C
    Name = "C";
End
File SHARED
    Name = "shared.dll";
    Dir = D;
    Carrier = C;
End
Module ROOT
    Name = "Root";
End
Module A
    ParentID = ROOT;
    Name = "A";
    Files = SHARED;
End
Module B
    ParentID = ROOT;
    Name = "B";
    Files = SHARED;
End
)");
    ASSERT_TRUE(s.ok);
    const std::string text = WriteScript(s.script);
    const auto at = [&](const char* head) { return text.find(head); };
    // First and last occurrence at the same place means the section is there no more than once.
    // That it is there at all follows from the comparison with Module A below.
    EXPECT_EQ(text.find("File SHARED"), text.rfind("File SHARED"));
    // A head that is missing gives npos, the largest value, so each of these comparisons fails
    // when its left side was not written.
    EXPECT_LT(at("Directory D"), at("File SHARED"));
    EXPECT_LT(at("DataCarrier C"), at("File SHARED"));
    // Files are not written up front. SHARED appears after ROOT, which does not list it, and just
    // ahead of A, the first module that does.
    EXPECT_LT(at("Module ROOT"), at("File SHARED"));
    EXPECT_LT(at("File SHARED"), at("Module A"));
    EXPECT_LT(at("Module A"), at("Module B"));
    // A file without a date writes neither a date nor a time.
    EXPECT_EQ(at("\tDate"), std::string::npos);
    EXPECT_EQ(at("\tTime"), std::string::npos);
    ExpectRoundTrip(s);
}

TEST(KoScriptWriter, WorkstationModeWritesTheWorkstationPart)
{
    // NETONLY is needed only by a profile marked NETWORK, USED only by a file, and LOCAL is itself
    // marked WORKSTATION. Each directory thus has a single reason to be written or left out.
    Loaded s(R"(DataCarrier C
    Name = "C";
End
Directory NETONLY
    HostName = "net";
End
Directory USED
    HostName = "used";
End
Directory LOCAL
    HostName = "local";
    Styles = WORKSTATION;
End
File F
    Name = "f";
    Dir = USED;
    Carrier = C;
End
Module ROOT
    Name = "Root";
    Files = F;
End
Profile NETPRF
    ModuleID = ROOT;
    Name = "net.ini";
    Dir = NETONLY;
    Styles = NETWORK;
End
ProfileItem NETITEM
    ModuleID = ROOT;
    ProfileID = NETPRF;
    Section = "S";
    Key = "K";
End
Profile LOCALPRF
    ModuleID = ROOT;
    Name = "local.ini";
    Dir = LOCAL;
End
)");
    ASSERT_TRUE(s.ok) << s.builder.errors[0];
    const std::string ws = WriteScript(s.script, KO_MODE_WORKSTATION);
    EXPECT_EQ(ws.find("Directory NETONLY"), std::string::npos);
    EXPECT_NE(ws.find("Directory USED"), std::string::npos); // a written file lies in it
    EXPECT_NE(ws.find("Directory LOCAL"), std::string::npos);
    // The bare identifier is searched for, so a leftover reference to the dropped profile would be
    // found too, not just its section.
    EXPECT_EQ(ws.find("NETPRF"), std::string::npos);
    EXPECT_EQ(ws.find("NETITEM"), std::string::npos);
    EXPECT_NE(ws.find("Profile LOCALPRF"), std::string::npos);
    // The same script is written again in another mode. That the network objects are back shows
    // that the workstation write left them out of the text without removing them from the model.
    const std::string standalone = WriteScript(s.script, KO_MODE_STANDALONE);
    EXPECT_NE(standalone.find("Directory NETONLY"), std::string::npos);
    EXPECT_NE(standalone.find("ProfileItem NETITEM"), std::string::npos);
    // In a mode beyond the three no profile is written.
    EXPECT_EQ(WriteScript(s.script, 7).find("Profile"), std::string::npos);
}

// A converted INF description: identifiers such as an empty folder identifier or item
// identifiers with blanks removed and other characters kept, written and read back.
TEST(KoScriptWriter, ConvertedInfReadsBack)
{
    // The item identifier <TOOL EDIT!> is the awkward one here: it has a blank, brackets and an
    // exclamation mark, none of which a script identifier can hold.
    const char inf[] =
        "[program]\r\n"
        "name=Tool Suite\r\n"
        "installpath=C:\\TOOLS\r\n"
        "\r\n"
        "[disks]\r\n"
        "disk1=Tool Suite Disk 1\r\n"
        "\r\n"
        "[files]\r\n"
        "file1=bin\\tool.exe,1,p,tool.zip,1200,010297,1230\r\n"
        "file2=readme.txt,1,y,readme.txt,300,,\r\n"
        "\r\n"
        "[progmod1]\r\n"
        "name = Tools\r\n"
        "description = The tools\r\n"
        "\r\n"
        "sublist=1\r\n"
        "\r\n"
        "[module1]\r\n"
        "name = Core\r\n"
        "filelist = 1, 2\r\n"
        "\r\n"
        "[folder]\r\n"
        "Line1=0,0,0,0,<TOOL_FOLDER>,Tool Suite\r\n"
        "\r\n"
        "[objects]\r\n"
        "Line1=0,1,0,<TOOL_FOLDER>;Tool Editor,<TOOL EDIT!>;WPProgram,C:\\TOOLS\\BIN\\TOOL.EXE\r\n";
    kotest::ConvertedInf converted(inf);
    ASSERT_TRUE(converted.ok);
    LuMemoryStream out(4096, 4096);
    KoScriptWriter writer(out);
    // The result is asserted here, so an empty text cannot reach the comparison below.
    ASSERT_TRUE(writer.WriteNew(converted.script, KO_MODE_STANDALONE, String("A:\\"), false));
    const std::string text = Written(out);
    Loaded again(text);
    EXPECT_TRUE(again.ok) << text;
    EXPECT_EQ(again.builder.errors, std::vector<std::string>()) << text;
    Describer byWriter([&](const KoObject* o) { return Std(writer.GetScriptId(o)); });
    Describer byOwn(kotest::OwnId);
    // The converter makes a set of predefined objects of its own; the script's own objects match.
    EXPECT_EQ(byWriter.DescribeScript(converted.script, false), byOwn.DescribeScript(again.script, false))
        << text;
    // The blank and the brackets are already gone from the converter's identifier. The writer then
    // encodes the underscore after FI as _5F and the exclamation mark as _21, and puts KoId_ in
    // front.
    EXPECT_NE(text.find("FolderItem KoId_FI_5FTOOLEDIT_21\r\n"), std::string::npos);
}
