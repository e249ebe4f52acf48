// The resource manager over bundles compiled by the resource tool: record bytes, languages,
// modules, the context stack, the readers of the tools classes, and damaged records.
#include "gui/base/ResMgr.h"
#include "gui/base/ResReaders.h"
#include "gui/base/tests/ResourceTestSupport.h"
#include "os2/DosModules.h"
#include "os2/Prf.h"
#include "tools/intl/NationalSettings.h"

#include <gtest/gtest.h>

using restest::Reports;
using restest::ResRoot;

namespace
{
// Takes ints and keeps the low eight bits of each, so expected records can mix numbers and
// characters.
std::vector<BYTE> B(std::initializer_list<int> bytes)
{
    std::vector<BYTE> out;
    for (int b : bytes)
        out.push_back(static_cast<BYTE>(b));
    return out;
}

// Built from Len so that a text that ends too early or too late fails the comparison.
std::string Text(const String& s)
{
    return std::string(s.GetStr(), s.Len());
}
} // namespace

TEST(ResourceTool, WritesRecordsByteExact)
{
    ResRoot r;
    r.Module(R"(
        String 1 "abc"
        String 2 ""
        Time 3 { second 30 hour 10 }            # fields in record order
        International 4 { timeAM "am" language 1031 }
        Resource 5 { word 7 long 0x12345678 String 1 "x" Time 2 { minute 3 } }
        Time 1 { }                              # the same id under another type
    )",
             "prog/GOLD.DLL");
    HMODULE module = 0;
    ASSERT_EQ(DosLoadModule(nullptr, 0, "GOLD", &module), 0u);
    // Sizes include the eight header bytes: three letters and a NUL make 12. This is also the
    // top-level String 1, not the "x" nested in Resource 5 under the same type and id.
    EXPECT_EQ(restest::RecordBytes(module, 273, 1), B({1, 0, 0x11, 1, 12, 0, 12, 0, 'a', 'b', 'c', 0}));
    // An empty text still takes two bytes, its NUL and one that keeps the length even.
    EXPECT_EQ(restest::RecordBytes(module, 273, 2), B({2, 0, 0x11, 1, 10, 0, 10, 0, 0, 0}));
    // The flag word 5 marks hour (bit 0) and second (bit 2). The hour, 10, comes first although
    // the source names the second first, and the absent minute takes no room.
    EXPECT_EQ(restest::RecordBytes(module, 288, 3), B({3, 0, 0x20, 1, 14, 0, 14, 0, 5, 0, 10, 0, 30, 0}));
    // Here too the source order is reversed: language 0x0407 (1031) precedes the text. "am" takes
    // four bytes with NUL and padding, giving 8 + 2 + 2 + 2 + 4 = 18.
    EXPECT_EQ(restest::RecordBytes(module, 290, 4),
              B({4, 0, 0x22, 1, 18, 0, 18, 0, 1, 0, 0x07, 0x04, 2, 0, 'a', 'm', 0, 0}));
    // The second size is the own part, 8 + 2 + 4 = 14, and is where the first child starts; the
    // total adds the children, 14 + 10 + 12 = 36. A long is stored high word first, each word low
    // byte first, so 0x12345678 becomes 34 12 78 56.
    EXPECT_EQ(restest::RecordBytes(module, 272, 5),
              B({5, 0, 0x10, 1, 36, 0, 14, 0, 7,   0, 0x34, 0x12, 0x78, 0x56, // own part
                 1, 0, 0x11, 1, 10, 0, 10, 0, 'x', 0,                         // String child
                 2, 0, 0x20, 1, 12, 0, 12, 0, 2,   0, 3,    0}));             // Time child
    // With no fields given, the flag word is still written, as zero.
    EXPECT_EQ(restest::RecordBytes(module, 288, 1), B({1, 0, 0x20, 1, 10, 0, 10, 0, 0, 0}));
    DosFreeModule(module);

    // The size is the length plus one for the NUL, rounded up to even: 0 gives 2, 3 gives 4, and 4
    // gives 5 and so 6.
    EXPECT_EQ(ResMgr::GetStringSize(""), 2);
    EXPECT_EQ(ResMgr::GetStringSize("abc"), 4);
    EXPECT_EQ(ResMgr::GetStringSize("abcd"), 6);
}

namespace
{
// `depth` generic records, each inside the one before, each with `fields`.
std::string Nested(int depth, const std::string& fields)
{
    // Each record opens on a line of its own and all are closed on one last line, so the line
    // number in an error tells the depth.
    std::string source;
    for (int i = 0; i < depth; ++i)
        source += "Resource 1 { " + fields + "\n";
    for (int i = 0; i < depth; ++i)
        source += "} ";
    return source;
}
} // namespace

TEST(ResourceTool, NestsAsDeepAsTheSizesAllow)
{
    ResRoot r;
    std::string errors;
    // An empty record is eight bytes and its size counts everything nested in it, so 8191 levels
    // make 65528, which fits in 16 bits. One level more makes 65536, which does not.
    EXPECT_EQ(r.Compile(Nested(8191, ""), "prog/DEEP.DLL", &errors), 0) << errors;
    EXPECT_EQ(r.Compile(Nested(8192, ""), "prog/DEEP.DLL", &errors), 1);
    EXPECT_NE(errors.find("line 8192"), std::string::npos) << errors;
}

TEST(ResourceTool, RefusesWhatTheLayoutCannotHold)
{
    ResRoot r;
    // Some limits worked out: 65530 letters with NUL, padding and header make 65540 bytes. 8000
    // levels would fit when empty (64000), but a word in each makes 80000. The text with a raw NUL
    // is built with its length, 14, since a plain literal would end at the NUL and fail for
    // another reason.
    struct Case
    {
        const char* what;
        std::string source;
    } cases[] = {
        {"id above 15 bits", "String 32768 \"a\""},
        {"word out of range", "Time 1 { hour 65536 }"},
        {"negative beyond a word", "Time 1 { hour -32769 }"},
        {"same type and id twice", "String 1 \"a\"\nString 1 \"b\""},
        {"record above 65535 bytes", "String 1 \"" + std::string(65530, 'x') + "\""},
        {"unknown field", "Date 1 { week 2 }"},
        {"field twice", "Date 1 { day 2 day 3 }"},
        {"unknown form", "Frame 1 { }"},
        {"unclosed text", "String 1 \"abc"},
        {"bool not 0 or 1", "International 1 { dateCentury 2 }"},
        {"colour both named and by channels", "Color 1 { name 2 red 3 }"},
        {"pointer without hot spot", "Pointer 1 { }"},
        {"pointer hot spot outside", "Pointer 1 { hotspot 32 0 }"},
        {"short pointer row", "Pointer 1 { hotspot 0 0 rows \"..\" }"},
        {"fields after children", "Resource 1 { String 1 \"a\" word 2 }"},
        {"nesting past the 16-bit size", Nested(8000, "word 1")},
        {"a raw NUL in a text", std::string("String 1 \"a\0b\"", 14)},
        {"a raw bitmap that is a directory", "RawBitmap 1 \"sub\""},
    };
    // The directory has to exist, or the last case would be refused merely for a missing file.
    std::filesystem::create_directories(r.Host("sub"));
    for (const Case& c : cases)
    {
        std::string errors;
        EXPECT_EQ(r.Compile(c.source, "prog/BAD.DLL", &errors), 1) << c.what;
        // The message has to point to a line, not just fail.
        EXPECT_NE(errors.find("line"), std::string::npos) << c.what << ": " << errors;
    }
}

TEST(ResMgr, LanguagesTryTheirModulesInOrder)
{
    ResRoot r;
    struct Case
    {
        USHORT language;
        // Codes in the order they must be tried, the language's own before the common fallbacks.
        std::vector<std::string> tries;
    } cases[] = {
        {1046, {"55", "03", "01", "44", "49"}},
        {2057, {"44", "01", "49"}},
        {3084, {"02", "33", "01", "44", "49"}},
        {1031, {"49", "01", "44"}},
        {7777, {"01", "44", "49"}},
    };
    // Holds more codes than any one language tries; 34 and 07 belong to none of the rows. Those
    // left over must not be picked even when nothing else remains.
    const std::vector<std::string> all = {"55", "03", "01", "44", "49", "02", "33", "34", "07"};
    for (const Case& c : cases)
    {
        // Every code is there; each try is removed once it was found, so the next one shows.
        for (const std::string& code : all)
            r.Module("String 1 \"" + code + "\"", "c/LIBS/SET342" + code + ".DLL");
        for (const std::string& code : c.tries)
        {
            // For 1046 the turns find 55, then 03, 01, 44 and 49, as each find is removed. 7777 is
            // in no list and goes straight to 01, 44, 49.
            ResMgr* mgr = ResMgr::CreateResMgr(String("set342"), c.language);
            ASSERT_NE(mgr, nullptr) << c.language << " " << code;
            EXPECT_EQ(Text(mgr->GetFileName()), "set342" + code) << c.language;
            EXPECT_EQ(Text(ResString(ResId(1, mgr))), code);
            // Deleted before its file is removed, so that the module is unloaded and the next turn
            // has to search again.
            delete mgr;
            std::filesystem::remove(r.Host("c/LIBS/SET342" + code + ".DLL"));
        }
        Reports().clear();
        // Files with other codes are still there, yet the result is null: the search ends with the
        // language's own list.
        EXPECT_EQ(ResMgr::CreateResMgr(String("set342"), c.language), nullptr) << c.language;
        EXPECT_TRUE(Reports().empty()) << "nothing is reported when no module is found";
        // Removing a file that is already gone only returns false, so the whole list can be run
        // through.
        for (const std::string& code : all)
            std::filesystem::remove(r.Host("c/LIBS/SET342" + code + ".DLL"));
    }
}

TEST(ResMgr, LanguageZeroIsTheSystemsAndTheApplicationsIsAsked)
{
    ResRoot r;
    // Three modules are present, so the one found shows which language was used.
    for (const char* code : {"49", "33", "01"})
        r.Module(std::string("String 1 \"") + code + "\"", std::string("c/LIBS/SET342") + code + ".DLL");
    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "PM_National", "iCountry", "49"));
    // The profile has just changed, so the language table is updated before a manager is created
    // from it.
    UpdateSystemLanguageTable(0, nullptr);
    ResMgr* mgr = ResMgr::CreateResMgr(String("set342"), 0);
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(Text(mgr->GetFileName()), "set34249");
    delete mgr;

    // 0x3FF makes the manager ask this hook; its answer, 1036, leads to code 33, whereas the
    // system setting would give 49.
    r.luData.resLanguageHook = []() -> USHORT { return 1036; };
    mgr = ResMgr::CreateResMgr(String("set342"), 0x3FF);
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(Text(mgr->GetFileName()), "set34233");
    delete mgr;
    // A null value deletes the key, and the second update keeps the setting from reaching later
    // tests.
    PrfWriteProfileString(HINI_PROFILE, "PM_National", "iCountry", nullptr);
    UpdateSystemLanguageTable(0, nullptr);
}

TEST(ResMgr, ModulesAreSharedByNameAndUnloadedWithTheirLast)
{
    ResRoot r;
    r.Module("String 1 \"set\"", "c/LIBS/SET34201.DLL");
    ResMgr* one = ResMgr::CreateResMgr(String("set342"), 1033);
    ResMgr* two = ResMgr::CreateResMgr(String("set342"), 1033);
    ASSERT_TRUE(one && two);
    ASSERT_EQ(one->GetModule(), two->GetModule());
    // Two counts are kept apart: the shared entry has two users, while the system has loaded the
    // module once.
    EXPECT_EQ(one->GetModule()->refCount, 2);
    EXPECT_EQ(os2::testing::ModuleLoadCount(one->GetModuleHandle()), 1u);
    delete one;
    EXPECT_EQ(os2::testing::LoadedModuleCount(), 1u);
    // The remaining manager still reads from the module after the other is deleted.
    EXPECT_EQ(Text(ResString(ResId(1, two))), "set");
    delete two;
    EXPECT_EQ(os2::testing::LoadedModuleCount(), 0u);

    // Names differ by case: two entries, two loads of the one file.
    r.Module("String 1 \"A\"", "prog/A.DLL");
    ResMgr upper("A.dll"), lower("a.dll");
    // Entries are found by the exact name, while the file lookup ignores case.
    EXPECT_NE(upper.GetModule(), lower.GetModule());
    EXPECT_EQ(os2::testing::ModuleLoadCount(upper.GetModuleHandle()), 2u);
    EXPECT_EQ(Text(upper.GetFileName()), "A.dll");

    // "Z.RES" is cut to "Z" and loads Z.DLL; a name with a backslash is taken whole.
    r.Module("String 1 \"dll\"", "c/LIBS/Z.DLL");
    r.Module("String 1 \"res\"", "c/LIBS/Z.RES");
    ResMgr cut("Z.RES"), whole("C:\\LIBS\\Z.RES");
    EXPECT_EQ(Text(ResString(ResId(1, &cut))), "dll");
    EXPECT_EQ(Text(ResString(ResId(1, &whole))), "res");
    EXPECT_TRUE(Reports().empty());

    Reports().clear();
    ResMgr missing("NOSUCH.DLL");
    // A manager built directly reports a missing module, whereas CreateResMgr silently returns
    // null.
    EXPECT_EQ(Reports(), std::vector<SHORT>{256});
    // Without a module only records given by pointer are found.
    const BYTE record[] = {0, 0, 0x11, 1, 10, 0, 10, 0, 'p', 0};
    // The record's bytes are handed over directly, so no module is needed and no report is added.
    EXPECT_EQ(Text(ResString(ResId(record, &missing))), "p");
    EXPECT_EQ(Text(ResString(ResId(1, &missing))), "");
    // One report from the constructor and one from the failed lookup by id.
    EXPECT_EQ(Reports(), (std::vector<SHORT>{256, 256}));
}

TEST(ResMgr, ChildrenComeFromTheOpenParentBeforeTheModule)
{
    ResRoot r;
    r.Program(R"(
        Resource 1 { word 9 String 5 "child" Resource 7 { word 1 } }
        String 5 "module"
        String 6 "module only"
        String 8 "plain"
    )");
    ResMgr* mgr = Resource::GetResManager();
    ASSERT_EQ(mgr->GetDepth(), 0);

    // Kept open, as the lookups below search the children of the open record first.
    ResId parent(1 | RSC_KEEP);
    parent.SetClassType(RSC_RESOURCE);
    ASSERT_TRUE(mgr->GetResource(parent));
    EXPECT_EQ(mgr->GetDepth(), 1);
    mgr->Increment(8);
    // The remainder counts the own part only: ten bytes with the header, less the eight skipped,
    // leaves the one word. The children are not included.
    EXPECT_EQ(mgr->GetRemainSize(), 2);
    EXPECT_EQ(Text(ResString(ResId(5))), "child");
    // No child has id 6, so the search moves on to the module.
    EXPECT_EQ(Text(ResString(ResId(6))), "module only");
    EXPECT_EQ(mgr->GetDepth(), 1);
    ResId nested(7);
    // Only asks: the depth stays 1 afterwards, so the check opens nothing that would need popping.
    EXPECT_TRUE(mgr->IsAvailable(nested.SetOverrideType(RSC_RESOURCE)));
    EXPECT_FALSE(mgr->IsAvailable(ResId(9).SetOverrideType(RSC_STRING)));
    EXPECT_TRUE(mgr->IsAvailable(ResId(8).SetOverrideType(RSC_STRING))); // from the module
    EXPECT_EQ(mgr->GetDepth(), 1);
    mgr->PopContext();
    EXPECT_EQ(mgr->GetDepth(), 0);
    // With the parent closed, the same id now finds the module's string.
    EXPECT_EQ(Text(ResString(ResId(5))), "module");

    // Without the keep flag a record read whole closes itself; with it, it stays until popped.
    ResId plain(8);
    plain.SetClassType(RSC_STRING);
    ASSERT_TRUE(mgr->GetResource(plain));
    // The remainder at this point is the whole own part, header included; using it up closes the
    // record.
    mgr->Increment(mgr->GetRemainSize());
    EXPECT_EQ(mgr->GetDepth(), 0);
    ResId kept(8 | RSC_KEEP);
    kept.SetClassType(RSC_STRING);
    ASSERT_TRUE(mgr->GetResource(kept));
    mgr->Increment(mgr->GetRemainSize());
    EXPECT_EQ(mgr->GetDepth(), 1);
    mgr->PopContext();
    EXPECT_EQ(mgr->GetDepth(), 0);
    mgr->PopContext(); // nothing open: nothing happens
    EXPECT_EQ(os2::testing::OpenResourceCount(), 0u);
    EXPECT_TRUE(Reports().empty());
}

TEST(ResMgr, AnotherManagerIsCurrentUntilItsRecordCloses)
{
    ResRoot r;
    r.Program("String 1 \"own\"");
    r.Module("Resource 1 { word 1 String 2 \"other\" }", "prog/OTHER.DLL");
    ResMgr* own = Resource::GetResManager();
    ResMgr other("OTHER");
    ResId id(1 | RSC_KEEP, &other);
    id.SetClassType(RSC_RESOURCE);
    // The id names the other manager, so the call is passed on and the record opens there, not in
    // the one called.
    ASSERT_TRUE(own->GetResource(id)); // delegated
    EXPECT_EQ(Resource::GetResManager(), &other);
    // This id names no manager and so uses the current one, where string 2 is a child of the open
    // record.
    EXPECT_EQ(Text(ResString(ResId(2))), "other");
    other.PopContext();
    // Closing the record brings back the manager that was current before.
    EXPECT_EQ(Resource::GetResManager(), own);
}

TEST(ResMgr, ThirtySecondOpenRecordIsRefused)
{
    ResRoot r;
    std::string source;
    for (int i = 1; i <= 32; ++i)
        source += "String " + std::to_string(i) + " \"s\"\n";
    r.Program(source);
    ResMgr* mgr = Resource::GetResManager();
    for (USHORT i = 1; i <= 31; ++i)
    {
        // The keep flag stops each record from closing, so the stack grows by one on every turn.
        ResId id(i | RSC_KEEP);
        id.SetClassType(RSC_STRING);
        ASSERT_TRUE(mgr->GetResource(id)) << i;
    }
    ResId last(32 | RSC_KEEP);
    last.SetClassType(RSC_STRING);
    // Record 32 exists; it is refused for lack of room, reported once, and the 31 open ones stay
    // as they were.
    EXPECT_FALSE(mgr->GetResource(last));
    EXPECT_EQ(mgr->GetDepth(), 31);
    EXPECT_EQ(Reports(), std::vector<SHORT>{256});
    // Kept records are popped one by one, which also frees their resources.
    while (mgr->GetDepth())
        mgr->PopContext();
    EXPECT_EQ(os2::testing::OpenResourceCount(), 0u);
}

TEST(ResMgr, CreateBlockCopiesTheOwnPart)
{
    ResRoot r;
    r.Program("Resource 3 { word 0x4241 String 1 \"c\" }\nString 4 \"abc\"");
    ResMgr* mgr = Resource::GetResManager();
    BYTE* block = mgr->CreateBlock(ResId(3).SetOverrideType(RSC_RESOURCE));
    ASSERT_NE(block, nullptr);
    // Only the ten bytes of the own part are copied, but the header is unchanged: it still says 20
    // in total, including the child that is not in the block.
    EXPECT_EQ(std::vector<BYTE>(block, block + 10), B({3, 0, 0x10, 1, 20, 0, 10, 0, 0x41, 0x42}));
    // The block belongs to the caller and was made with new[].
    delete[] block;
    // The record is closed again by CreateBlock itself, so nothing is popped here.
    EXPECT_EQ(mgr->GetDepth(), 0);
    block = mgr->CreateBlock(ResId(4).SetOverrideType(RSC_STRING));
    ASSERT_NE(block, nullptr);
    // The copy starts with the header, so the text begins at offset 8.
    EXPECT_EQ(block[8], 'a');
    delete[] block;
    EXPECT_EQ(mgr->GetDepth(), 0);
    EXPECT_EQ(mgr->CreateBlock(ResId(5).SetOverrideType(RSC_STRING)), nullptr);
    EXPECT_EQ(os2::testing::OpenResourceCount(), 0u);
}

TEST(ResReaders, SetExactlyTheFieldsPresent)
{
    ResRoot r;
    r.Program(R"(
        Time 1 { hour 10 second 30 }
        Time 2 { minute 5 hundredths 7 }
        Date 1 { year 2024 }
        Date 2 { month 2 day 29 }
        International 1 { language 1031 formatLanguage 1033 dateCentury 0 timeAM "vorm" numDigits 3 }
        International 2 { language 1036 }
        ResStringArray 1 { "one" 1  "two" -70000  "again" 1 }
        ResStringArray 2 { }
    )");
    DATETIME now{};
    now.hours = 8, now.minutes = 15, now.seconds = 45, now.hundredths = 50;
    now.day = 3, now.month = 7, now.year = 2001;
    // Fields not in a record come from the clock; fixing it makes them known values.
    os2::testing::SetClock(now);
    const Time t1 = ResTime(ResId(1)), t2 = ResTime(ResId(2));
    EXPECT_EQ(t1.GetHour(), 10);
    EXPECT_EQ(t1.GetMin(), 15);
    EXPECT_EQ(t1.GetSec(), 30);
    // Compared with a new Time under the same clock, so the test doesn't assume how hundredths are
    // taken over.
    EXPECT_EQ(t1.Get100Sec(), Time().Get100Sec());
    EXPECT_EQ(t2.GetHour(), 8);
    EXPECT_EQ(t2.GetMin(), 5);
    EXPECT_EQ(t2.GetSec(), 45);
    EXPECT_EQ(t2.Get100Sec(), 7);
    const Date d1 = ResDate(ResId(1)), d2 = ResDate(ResId(2));
    EXPECT_EQ(d1.GetYear(), 2024);
    EXPECT_EQ(d1.GetMonth(), 7);
    EXPECT_EQ(d1.GetDay(), 3);
    EXPECT_EQ(d2.GetYear(), 2001);
    EXPECT_EQ(d2.GetMonth(), 2);
    // With the clock's year this is 29 February 2001, a day that does not exist: the fields are
    // set as given and not rolled over into March.
    EXPECT_EQ(d2.GetDay(), 29);
    os2::testing::UseRealClock();

    International expected;
    // Holds what the two languages alone give, to compare with the fields the record leaves out.
    expected.Init(1031, 1033);
    const International i1 = ResInternational(ResId(1));
    EXPECT_EQ(i1.GetLanguage(), 1031);
    EXPECT_EQ(i1.GetFormatLanguage(), 1033);
    // The record gives this as 0; a given false must be set, not taken for an absent field.
    EXPECT_FALSE(i1.IsDateCentury());
    EXPECT_EQ(Text(i1.GetTimeAM()), "vorm");
    EXPECT_EQ(i1.GetNumDigits(), 3);
    EXPECT_EQ(Text(i1.GetTimePM()), Text(expected.GetTimePM()));
    EXPECT_EQ(i1.GetDateFormat(), expected.GetDateFormat());
    EXPECT_EQ(i1.GetCurrDigits(), expected.GetCurrDigits());
    const International i2 = ResInternational(ResId(2));
    EXPECT_EQ(i2.GetLanguage(), 1036);
    // Without a format language of its own, the record's language serves for both.
    EXPECT_EQ(i2.GetFormatLanguage(), 1036);

    ResStringArray array(ResId(1));
    ASSERT_EQ(array.Count(), 3);
    EXPECT_EQ(Text(array.GetString(1)), "two");
    // Below -32768, so the value must be read as 32 bits.
    EXPECT_EQ(array.GetValue(1), -70000);
    // Value 1 occurs at index 0 and 2; the first one counts.
    EXPECT_EQ(array.FindIndex(1), 0);
    EXPECT_EQ(array.FindIndex(-70000), 1);
    // 0xFFFF means that no entry has the value.
    EXPECT_EQ(array.FindIndex(2), 0xFFFF);
    // The index equals the count, one past the end, and gives an empty text.
    EXPECT_EQ(Text(array.GetString(3)), "");
    ResStringArray empty(ResId(2));
    // An array that is present but empty is not an error, unlike the missing one below with the
    // same count.
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(Resource::GetResManager()->GetDepth(), 0);
    EXPECT_TRUE(Reports().empty());

    // Missing: reported, and the default value.
    EXPECT_EQ(Text(ResString(ResId(9))), "");
    ResStringArray none(ResId(9));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(Reports(), (std::vector<SHORT>{256, 256}));
}

TEST(ResMgrDeathTest, MissingRecordUnderTheDefaultExceptionEnds)
{
    // This style runs the statement in a freshly started process, not one merely forked from the
    // running test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // String 2 does not exist, so the read has to end the process with code 255. If it returned,
    // _Exit(0) would give code 0 and fail the test.
    EXPECT_EXIT(
        {
            ResRoot r(false);
            r.Program("String 1 \"a\"");
            ResString(ResId(2));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST(ResMgr, ManagerOutlivingTheDataIsDeletedSafely)
{
    ResRoot r;
    r.Module("String 1 \"x\"", "c/LIBS/SET34201.DLL");
    ResMgr* mgr = ResMgr::CreateResMgr(String("set342"), 1033);
    ASSERT_NE(mgr, nullptr);
    // The manager is still alive here, but the modules are unloaded without regard to their
    // remaining users.
    DestroyResMgrData(r.luData.roots); // as the library's end does: every module goes
    EXPECT_EQ(r.luData.roots, nullptr);
    EXPECT_EQ(os2::testing::LoadedModuleCount(), 0u);
    // New data is in place before the delete, so the manager meets a set of modules that does not
    // hold its own.
    r.luData.roots = CreateResMgrData();
    delete mgr; // its module is gone: nothing to release
    EXPECT_EQ(os2::testing::LoadedModuleCount(), 0u);
}
