/*
 * Checks what the object kinds share through their base class: setting members, the common checks
 * and their messages, reading YES/NO, dates and times, and type identity. Two small kinds,
 * FileLike and DirectoryLike, stand in for real ones. Each object is given a builder and sends its
 * reports there; the recording builder keeps them in a log, and comparing the whole log also
 * catches a report too many. The last test uses a plain builder instead, to see what reaches the
 * standard error stream and how the language of a property is chosen.
 */
#include "setup/script/KoObject.h"

#include "setup/script/KoScriptBuilder.h"
#include "tools/stream/LuMemoryStream.h"
#include "tools/text/StdString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tools::Std;

// Constructed before the builder that reads it.
struct EmptyScript
{
    // Must stay above the stream, which takes its address: members are constructed in the order of
    // their declaration. The length given is 0, so the one byte just provides an address and is
    // not part of the script.
    char m_empty[1] = {0};
    LuMemoryStream m_stream{m_empty, 0, StreamRead};
};

// A builder over an empty script that records every report, warnings included.
class RecordingBuilder : private EmptyScript, public KoScriptBuilder
{
public:
    // The stream may be passed on because EmptyScript comes first in the list of bases. With the
    // two bases swapped, the builder would be given a stream that does not exist yet.
    explicit RecordingBuilder(LONG os = KO_OS_OS2, LONG language = 0)
        : KoScriptBuilder(m_stream, os, language)
    {
    }
    std::vector<std::string> log;
    // The line number is dropped and a blank put between head and text. The base version is not
    // called, yet IsFailed turns true after an error, so that state does not depend on what is
    // done here.
    void Error(LONG, const String& head, const String& text) override
    {
        log.push_back(Std(head) + " " + Std(text));
    }
};

class FileLike : public KoObject
{
public:
    using KoObject::KoObject;
    KO_DECLARE_TYPE();
    String m_name;
    bool Write(KoScriptWriter&) override { return true; }
    String GetName() override { return m_name; }
    bool SetString(const String& name, const String& value) override
    {
        if (name == "Name")
        {
            m_name = value;
            return true;
        }
        // A kind handles the names it knows and passes the others on. The base class then reports
        // the name as unknown and returns false.
        return KoObject::SetString(name, value);
    }
};
KO_IMPLEMENT_TYPE(FileLike)

class DirectoryLike : public KoObject
{
public:
    using KoObject::KoObject;
    KO_DECLARE_TYPE();
    bool Write(KoScriptWriter&) override { return true; }
    String GetName() override { return GetId(); }
};
KO_IMPLEMENT_TYPE(DirectoryLike)
} // namespace

TEST(KoObject, UnknownMembersAreErrors)
{
    RecordingBuilder builder;
    FileLike file(String("f1"), &builder, false);
    EXPECT_TRUE(file.SetString(String("Name"), String("a.txt")));
    EXPECT_EQ(Std(file.GetName()), "a.txt");
    EXPECT_TRUE(builder.log.empty());
    EXPECT_FALSE(builder.IsFailed());

    // Each of the three setters refuses an unknown name, and its message says which sort of value
    // was given. The null reference is no exception, since the name is what is refused.
    EXPECT_FALSE(file.SetString(String("Nmae"), String("x")));
    EXPECT_FALSE(file.SetInteger(String("Size"), 3));
    EXPECT_FALSE(file.SetId(String("Dir"), nullptr));
    EXPECT_EQ(builder.log, (std::vector<std::string>{"error: Nmae is not a (string-) member of f1",
                                                     "error: Size is not a (integer-) member of f1",
                                                     "error: Dir is not a (id-) member of f1"}));
    EXPECT_TRUE(builder.IsFailed());
    // The base class asks for no members, so the check succeeds even after the errors above.
    EXPECT_TRUE(file.CheckMandatory());
}

TEST(KoObject, SharedChecksAndMessages)
{
    RecordingBuilder builder;
    // The last argument marks the object as predefined.
    DirectoryLike dir(String("d"), &builder, true);
    FileLike file(String("f"), &builder, false);
    EXPECT_TRUE(dir.IsPredefined());
    EXPECT_FALSE(file.IsPredefined());
    EXPECT_EQ(Std(file.GetId()), "f");

    struct Case
    {
        bool result;
        bool expected;
        const char* report; // null: nothing reported
    };
    builder.log.clear();
    // The calls run while the array is being filled, and a braced list is evaluated from left to
    // right, so the log has the order of the rows. An empty string or null reference counts as not
    // given: that fails a required member and is right for an obsolete one. An obsolete member
    // that is given returns false but is reported as a warning, not an error.
    const Case cases[] = {
        {file.RequireString(String("x"), "HostName"), true, nullptr},
        {file.RequireString(String(), "HostName"), false, "error: Object <f> is missing HostName"},
        {file.RequireRef(&dir, "Dir"), true, nullptr},
        {file.RequireRef(nullptr, "Dir"), false, "error: Object <f> is missing Dir"},
        {file.ObsoleteString(String(), "Size"), true, nullptr},
        {file.ObsoleteString(String("9"), "Size"), false, "warning: Size is obsolete in Object <f>"},
        {file.ObsoleteRef(nullptr, "Disk"), true, nullptr},
        {file.ObsoleteRef(&dir, "Disk"), false, "warning: Disk is obsolete in Object <f>"},
    };
    std::vector<std::string> expected;
    // The expected log is gathered from the rows and compared once at the end, so a report from a
    // row that should be silent shows up as well.
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.result, c.expected);
        if (c.report != nullptr)
            expected.push_back(c.report);
    }
    file.ReportIllegalOnOs("Os2ID");
    expected.push_back("warning: Os2ID in Object <f> is illegal on this operating system");
    EXPECT_EQ(builder.log, expected);
}

TEST(KoObject, IsTextComparesAsStringDoesWithACString)
{
    // Shorter, longer, a different last character, and texts with a 0 inside, which the
    // comparison with a C string ends at.
    const String cases[] = {String(),           String("Nam"),   String("Name"),
                            String("Names"),    String("Namf"),  String("Name\0x", 6),
                            String("Na\0e", 4), String("\0", 1), String("name")};
    for (const String& text : cases)
    {
        // The expected value is the result of the operator itself, so the two have to agree
        // whatever it says. The length is printed because a text with a 0 inside would not show in
        // full.
        EXPECT_EQ(IsText(text, "Name"), text == "Name") << text.Len();
        EXPECT_EQ(IsText(text, ""), text == "") << text.Len();
    }
}

TEST(KoObject, ParseYesNo)
{
    struct Case
    {
        const char* text;
        bool taken, value;
    };
    const Case cases[] = {
        {"YES", true, true},    {"NO", true, false}, {"yes", false, false}, {"No", false, false},
        {"YES ", false, false}, {"", false, false},  {"1", false, false},
    };
    for (const Case& c : cases)
    {
        RecordingBuilder builder;
        DirectoryLike object(String("o"), &builder, false);
        // Both starting values are tried, since an output wrongly set to false would go unnoticed
        // if it had been false before.
        for (bool initial : {false, true})
        {
            bool out = initial;
            EXPECT_EQ(object.ParseYesNo(out, String(c.text)), c.taken) << c.text;
            EXPECT_EQ(out, c.taken ? c.value : initial) << c.text;
        }
        // The builder lives through both rounds, so a refused text is reported twice.
        EXPECT_EQ(builder.log, c.taken ? std::vector<std::string>{}
                                       : std::vector<std::string>(2, "error: expected YES or NO"))
            << c.text;
    }
}

TEST(KoObject, ParseDateTakesTheDigitsByPosition)
{
    struct Case
    {
        const char* text;
        bool taken;
        ULONG packed;
    };
    // Day, month and year are packed as year, month, day: "30041997" gives 1997 * 10000 + 4 * 100
    // + 30 = 19970430. The length must be 8, but the calendar is not consulted, so month 13 in
    // "31139999" is taken as it stands.
    const Case cases[] = {
        {"01011999", true, 19990101}, {"30041997", true, 19970430}, {"31139999", true, 99991331},
        {"1011999", false, 0},        {"010119990", false, 0},      {"", false, 0},
    };
    for (const Case& c : cases)
    {
        RecordingBuilder builder;
        DirectoryLike object(String("o"), &builder, false);
        // A date that none of the rows produces, so a refused text can be seen to leave it
        // unchanged.
        Date date(20000101);
        EXPECT_EQ(object.ParseDate(date, String(c.text)), c.taken) << c.text;
        EXPECT_EQ(date.GetDate(), c.taken ? c.packed : 20000101u) << c.text;
        EXPECT_EQ(builder.log, c.taken ? std::vector<std::string>{}
                                       : std::vector<std::string>{"error: expected date i.e. \"30041997\""})
            << c.text;
    }
}

TEST(KoObject, ParseTime)
{
    struct Case
    {
        const char* text;
        bool taken;
        LONG packed;
    };
    // The packed form has two digits each for hours, minutes, seconds and hundredths, so "0930"
    // gives 9 * 1000000 + 30 * 10000 = 9300000. The text must have 4 digits, which makes the
    // leading zero necessary.
    const Case cases[] = {
        {"0930", true, 9300000}, {"0400", true, 4000000}, {"2359", true, 23590000},
        {"930", false, 0},       {"09300", false, 0},     {"", false, 0},
    };
    for (const Case& c : cases)
    {
        RecordingBuilder builder;
        DirectoryLike object(String("o"), &builder, false);
        // Each of the four parts is different from zero, so a refused text that cleared even one
        // of them would be noticed.
        Time time(1, 2, 3, 4);
        EXPECT_EQ(object.ParseTime(time, String(c.text)), c.taken) << c.text;
        EXPECT_EQ(time.GetTime(), c.taken ? c.packed : Time(1, 2, 3, 4).GetTime()) << c.text;
        EXPECT_EQ(builder.log, c.taken ? std::vector<std::string>{}
                                       : std::vector<std::string>{"error: expected time i.e. \"0400\""})
            << c.text;
    }
}

TEST(KoObject, OperatingSystemTests)
{
    // The object has no system of its own and answers from its builder. With 0 none of the four
    // questions may be answered with yes.
    for (LONG os : {LONG(KO_OS_WINDOWS), LONG(KO_OS_OS2), LONG(KO_OS_MACINTOSH), LONG(KO_OS_UNIX), LONG(0)})
    {
        RecordingBuilder builder(os);
        DirectoryLike object(String("o"), &builder, false);
        EXPECT_EQ(object.IsWindows(), os == 1);
        EXPECT_EQ(object.IsOs2(), os == 2);
        EXPECT_EQ(object.IsMacintosh(), os == 3);
        EXPECT_EQ(object.IsUnix(), os == 4);
    }
}

TEST(KoObject, TypeIdentity)
{
    RecordingBuilder builder;
    FileLike file(String("f"), &builder, false);
    DirectoryLike dir(String("d"), &builder, false);
    const KoObject* objects[] = {&file, &dir};
    for (const KoObject* object : objects)
        EXPECT_TRUE(object->IsA(&KoObject::CreateType));

    // The address of a kind's CreateType function serves as its identity, so each kind needs its
    // own.
    EXPECT_EQ(file.Type(), &FileLike::CreateType);
    EXPECT_EQ(dir.Type(), &DirectoryLike::CreateType);
    EXPECT_NE(file.Type(), dir.Type());
    EXPECT_TRUE(file.IsA(&FileLike::CreateType));
    EXPECT_FALSE(dir.IsA(&FileLike::CreateType));
    EXPECT_FALSE(file.IsA(&DirectoryLike::CreateType));
    // The relation runs in one direction: a FileLike is a KoObject, but a KoObject is not
    // necessarily a FileLike.
    EXPECT_TRUE(FileLike::IsOf(&KoObject::CreateType));
    EXPECT_FALSE(KoObject::IsOf(&FileLike::CreateType));
}

TEST(KoScriptBuilder, ReportsErrorsAndDropsWarnings)
{
    char empty[1] = {0};
    LuMemoryStream stream(empty, 0, StreamRead);
    KoScriptBuilder builder(stream, KO_OS_OS2, 49);
    DirectoryLike object(String("o"), &builder, false);
    // Capturing has to begin before the first report, so that the dropped warning would be seen in
    // the text compared below.
    testing::internal::CaptureStderr();
    object.ReportWarning(String("not shown"));
    EXPECT_FALSE(builder.IsFailed());
    object.ReportMissing("Name");
    EXPECT_TRUE(builder.IsFailed());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line 1: error: Object <o> is missing Name\n");

    // Before the first property there is no index to rule anything out.
    EXPECT_TRUE(builder.IsLanguageSelected());
    builder.BeginProperty(String("Description"), 49);
    EXPECT_TRUE(builder.IsLanguageSelected());
    // An index other than the builder's language turns the selection off, and the index 0, which
    // stands for a property without a language, turns it on again. The builder's own language
    // stays at 49 throughout.
    builder.BeginProperty(String("Description"), 7);
    EXPECT_FALSE(builder.IsLanguageSelected());
    builder.BeginProperty(String("Description"), 0);
    EXPECT_TRUE(builder.IsLanguageSelected());
    EXPECT_EQ(builder.GetLanguage(), 49);
    EXPECT_EQ(builder.GetOs(), KO_OS_OS2);
}
