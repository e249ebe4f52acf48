// The extraction action: its two log lines for plain and ARCHIVE Files, failures, the overwrite
// rules, IsDone, a target directory that cannot be made current; and the unzip progress.
#include "setup/engine/tests/EngineTestSupport.h"

#include "os2/DosDisk.h"
#include "os2/zip/testing/ZipTestSupport.h"
#include "setup/engine/KoFileActions.h"
#include "setup/script/KoDataCarrier.h"
#include "tools/fs/DirEntry.h"
#include "tools/fs/FileStat.h"

#include <memory>
#include <set>

using namespace enginetest;
using ziptest::BuildArchive;
using ziptest::StoredMember;
using ziptest::ToBytes;

namespace
{
// Holds a disk, a plain File and an ARCHIVE File for the extractions. Tests with one engine stage
// on m_engine through Unzip; those with a table of cases make an engine for each case, so that
// error counts and run lists start empty.
class UnzipTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The extraction makes its target directory current first and does not create it, so it
        // has to exist beforehand.
        std::filesystem::create_directories(Host("D:\\INST\\sub"));
        m_carrier.SetString(String("Name"), String("Disk 1"));
        m_carrier.SetInteger(String("DiskNo"), 1);
        m_archive.SetString(String("Name"), String("docs"));
        m_archive.SetString(String("Styles"), String("ARCHIVE"));
    }
    static void WriteZip(const std::string& host, const std::vector<ziptest::Member>& members)
    {
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        ziptest::WriteFile(host, BuildArchive(members));
    }
    // Builds the action, gives it zero date and time, and stages it on m_engine. The pointer is
    // returned for further settings or for asking the action's state; a second SetFileValues
    // replaces the values set here.
    KoUnzipAction* Unzip(KoDataCarrier* carrier, const char* archiveName, const char* sourceName,
                         const char* targetDir, const char* targetName, KoFile* file, USHORT styles = 0)
    {
        auto* action = new KoUnzipAction(&m_engine, carrier, String(archiveName), String(""),
                                         String(sourceName), String(targetDir), String(targetName), file);
        KoFileStyles bits;
        bits.Set(styles);
        action->SetFileValues(Date(ULONG(0)), Time(LONG(0)), bits, 0);
        Stage(action);
        return action;
    }
    // A set, so the order in which names were added does not matter. Case is kept, which lets a
    // test tell a name given by the script from one taken out of the archive.
    static std::set<std::string> Contains(KoFile& file)
    {
        std::set<std::string> names;
        for (ULONG i = 0; i < file.GetContains().Count(); ++i)
            names.insert(static_cast<const String*>(file.GetContains().GetObject(i))->GetStr());
        return names;
    }

    KoDataCarrier m_carrier{String("disk1"), nullptr};
    KoFile m_plain{String("plain"), nullptr};
    KoFile m_archive{String("docs"), nullptr};
};

TEST_F(UnzipTest, LogsBothLinesOfEachExtraction)
{
    WriteZip(Host("S:\\DISK1\\f.zi_"), {StoredMember("f.txt", ToBytes("packed"))});
    WriteZip(Host("S:\\DISK1\\pkg.zip"),
             {StoredMember("docs/a.txt", ToBytes("a")), StoredMember("docs/b.txt", ToBytes("b")),
              StoredMember("other/c.txt", ToBytes("c"))});
    // Four extractions: a packed file, one directory of an archive, and two missing sources, plain
    // and ARCHIVE. The last two have no carrier, so the log shows their source in the target
    // directory.
    Unzip(&m_carrier, "", "f.zi_", "sub", "f.txt", &m_plain);
    KoUnzipAction* archive = Unzip(&m_carrier, "pkg.zip", "docs", "sub", "docs", &m_archive);
    // The date is written as year, month and day in one number, so 19970430 is logged as 4/30/97.
    // It also goes to the files the archive writes, as checked below.
    archive->SetFileValues(Date(ULONG(19970430)), Time(4, 0), m_archive.GetStyles(), 0);
    Unzip(nullptr, "", "missing.zi_", "sub", "missing", &m_plain);
    KoFile unlisted(String("u"), nullptr);
    unlisted.SetString(String("Styles"), String("ARCHIVE"));
    Unzip(nullptr, "", "missing.zi_", "sub", "missing", &unlisted);
    // The result is false because of the two missing sources, yet the extractions before them
    // succeed and the failure of the third does not keep the fourth from running.
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(
        Body(),
        "OK  cd    D:\\INST\\sub\r\n"
        "OK  unzip S:\\DISK1\\f.zi_, D:\\INST\\sub\r\n"
        "OK  cd    D:\\INST\\sub\r\n"
        "OK  unzip S:\\DISK1\\pkg.zip, D:\\INST\\sub reading subfilelist (docs\\*.*)= OK, "
        "4/30/97, 4:00:00 AM\r\n"
        "OK  cd    D:\\INST\\sub\r\n"
        "ERR unzip D:\\INST\\sub\\missing.zi_, D:\\INST\\sub Error = 1001\r\n"
        "OK  cd    D:\\INST\\sub\r\n"
        "ERR unzip D:\\INST\\sub\\missing.zi_, D:\\INST\\sub reading subfilelist ()= ERR Error = 1001\r\n");
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\f.txt")), "packed");
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\a.txt")), "a");
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\b.txt")), "b");
    // The source name docs selects the members below docs, and their directory is dropped when
    // they are written. The member other/c.txt falls outside it.
    EXPECT_FALSE(std::filesystem::exists(Host("D:\\INST\\sub\\c.txt")));
    // The File had no list before. The extraction adds the names it wrote, without docs/, and
    // IsDone later looks for these names.
    EXPECT_EQ(Contains(m_archive), (std::set<std::string>{"a.txt", "b.txt"}));
    for (const char* name : {"D:\\INST\\SUB\\A.TXT", "D:\\INST\\SUB\\B.TXT"})
        EXPECT_EQ(FileStat(DirEntry(name)).DateModified().GetDate(), 19970430u) << name;
    EXPECT_EQ(m_engine.GetErrorCount(), 2u);
}

TEST_F(UnzipTest, ATargetThatCannotBeMadeCurrentExtractsNothing)
{
    WriteZip(Host("S:\\DISK1\\f.zi_"), {StoredMember("f.txt", ToBytes("packed"))});
    // Makes the existing D:\INST\sub current, so that an extraction that went on after the failed
    // change of directory would drop f.txt there and be seen.
    ASSERT_EQ(DosSetDefaultDisk(4), 0u);
    ASSERT_EQ(DosSetCurrentDir("D:\\INST\\SUB"), 0u);
    KoUnzipAction* action = Unzip(&m_carrier, "", "f.zi_", "nodir", "f.txt", &m_plain);
    EXPECT_FALSE(m_engine.Execute(m_env));
    // The unzip line carries no error number here, unlike that of a missing archive: the
    // extraction was not tried.
    EXPECT_EQ(Body(), "ERR cd    D:\\INST\\nodir\r\nERR unzip S:\\DISK1\\f.zi_, D:\\INST\\nodir\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(Host("D:\\INST\\sub"))) << "nothing went to the current directory";
    EXPECT_FALSE(action->GetDone());
}

TEST_F(UnzipTest, AnArchiveIsDoneWhenEveryListedMemberIsThere)
{
    // Both actions are just asked for their state and not executed; the files they look for are
    // written by hand.
    KoUnzipAction* archive = Unzip(nullptr, "", "docs", "sub", "docs", &m_archive);
    KoUnzipAction* plain = Unzip(nullptr, "", "f.zi_", "sub", "f.txt", &m_plain);
    // Nothing listed yet: not done, or recover and DONT_OVERWRITE would skip it unextracted.
    EXPECT_FALSE(archive->IsDone(m_env));
    m_archive.AddContains(String("a.txt"));
    m_archive.AddContains(String("b.txt"));
    WriteHost(Host("D:\\INST\\sub\\a.txt"), "a");
    // One of two listed members is not enough: a.txt is there, b.txt is not.
    EXPECT_FALSE(archive->IsDone(m_env));
    WriteHost(Host("D:\\INST\\sub\\b.txt"), "b");
    EXPECT_TRUE(archive->IsDone(m_env));
    // A plain File is judged by its own target name, so a.txt and b.txt in the same directory do
    // not make f.txt done.
    EXPECT_FALSE(plain->IsDone(m_env));
    WriteHost(Host("D:\\INST\\sub\\f.txt"), "f");
    EXPECT_TRUE(plain->IsDone(m_env));
}

TEST_F(UnzipTest, TheOverwriteRules)
{
    struct Case
    {
        USHORT style;
        bool archive;
        bool present;
        bool extracted;
    };
    // DONT_OVERWRITE extracts only where the target is absent and OVERWRITE_ONLY only where it is
    // present; without a style the present file is replaced. For an ARCHIVE File, presence means
    // the members it lists.
    const Case cases[] = {
        {0, false, true, true},
        {KO_FILE_DONT_OVERWRITE, false, true, false},
        {KO_FILE_DONT_OVERWRITE, false, false, true},
        {KO_FILE_OVERWRITE_ONLY, false, true, true},
        {KO_FILE_OVERWRITE_ONLY, false, false, false},
        {KO_FILE_DONT_OVERWRITE, true, true, false},
        {KO_FILE_DONT_OVERWRITE, true, false, true},
        {KO_FILE_OVERWRITE_ONLY, true, false, false},
    };
    WriteZip(Host("S:\\DISK1\\f.zip"), {StoredMember("f.txt", ToBytes("new"))});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.archive ? " archive" : "")
                                        << (c.present ? ", present" : ", absent"));
        // Clears what the case before left, as an extracted f.txt would turn the next absent case
        // into a present one.
        std::filesystem::remove_all(Host("D:\\INST"));
        std::filesystem::create_directories(Host("D:\\INST\\sub"));
        if (c.present)
            WriteHost(Host("D:\\INST\\sub\\f.txt"), "old");
        KoFile file(String("f"), nullptr);
        if (c.archive)
        {
            file.SetString(String("Styles"), String("ARCHIVE"));
            // Gives the File a list to be judged by. With an empty one the archive would count as
            // not done, and DONT_OVERWRITE would extract over the present file.
            file.AddContains(String("f.txt"));
        }
        ScriptedEngine engine;
        engine.SetMode(KO_MODE_STANDALONE);
        auto* action = new KoUnzipAction(&engine, &m_carrier, String(""), String(""), String("f.zip"),
                                         String("sub"), String("f.txt"), &file);
        KoFileStyles bits;
        bits.Set(c.style);
        action->SetFileValues(Date(ULONG(0)), Time(LONG(0)), bits, 0);
        // Goes straight to the run list, so the staging order plays no part.
        engine.GetRunList().Insert(action, ULONG(0));
        // A skipped extraction is no error: Execute succeeds in the cases that leave the file
        // alone too.
        EXPECT_TRUE(engine.Execute(m_env));
        // The contents tell the outcomes apart: "new" was extracted, "old" was kept, and an empty
        // text stands for a file that is still absent.
        EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\f.txt")), c.extracted ? "new" : (c.present ? "old" : ""));
        // A skipped action logs nothing, not even its change of directory.
        EXPECT_EQ(Body().empty(), !c.extracted) << Body();
    }
}

// A damaged archive, or one without the member, leaves the installed file and nothing else; the
// failure is logged and counted.
TEST_F(UnzipTest, AFailedExtractionKeepsTheInstalledFile)
{
    ziptest::Member badCrc = StoredMember("f.txt", ToBytes("new"));
    // Flips one bit of the recorded checksum and leaves the data as it is, so the error can show
    // only when the data is checked against it.
    badCrc.crc ^= 1;
    ziptest::Bytes truncated = BuildArchive({StoredMember("f.txt", ToBytes("new"))});
    // Keeps the first half. A ZIP archive has its directory and end record at the end, so these
    // are lost.
    truncated.resize(truncated.size() / 2);
    struct Case
    {
        const char* name;
        ziptest::Bytes archive;
        const char* error;
    };
    // The error is the number expected in the log line. An archive with a different member and one
    // with none give the same 11, as f.txt is missing from both.
    const Case cases[] = {
        {"truncated", truncated, "9"},
        {"bad CRC", BuildArchive({badCrc}), "2"},
        {"another member", BuildArchive({StoredMember("stray.txt", ToBytes("new"))}), "11"},
        {"no member", BuildArchive({}), "11"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Host("D:\\INST"));
        std::filesystem::create_directories(Host("D:\\INST\\sub"));
        WriteHost(Host("D:\\INST\\sub\\f.txt"), "installed");
        std::filesystem::create_directories(Host("S:\\DISK1"));
        ziptest::WriteFile(Host("S:\\DISK1\\f.zi_"), c.archive);
        ScriptedEngine engine;
        engine.SetMode(KO_MODE_STANDALONE);
        auto* action = new KoUnzipAction(&engine, &m_carrier, String(""), String(""), String("f.zi_"),
                                         String("sub"), String("f.txt"), &m_plain);
        engine.GetRunList().Insert(action, ULONG(0));
        EXPECT_FALSE(engine.Execute(m_env));
        EXPECT_EQ(engine.GetErrorCount(), 1u);
        EXPECT_EQ(
            Body(),
            std::string("OK  cd    D:\\INST\\sub\r\nERR unzip S:\\DISK1\\f.zi_, D:\\INST\\sub Error = ") +
                c.error + "\r\n");
        EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\f.txt")), "installed");
        // One entry means that the installed f.txt is alone: neither a partial file nor stray.txt
        // was left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("D:\\INST\\sub")),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_FALSE(action->GetDone());
    }
}

// A packed File's own member is found by its name alone, whatever characters it holds.
TEST_F(UnzipTest, APackedFileTakesOnlyItsOwnMember)
{
    WriteZip(Host("S:\\DISK1\\f.zi_"),
             {StoredMember("a1].txt", ToBytes("other")), StoredMember("a[1].txt", ToBytes("own")),
              StoredMember("a[1]", ToBytes("stray"))});
    // Read as a pattern, [1] would stand for the single character 1 and the name would not match
    // itself. The upper case also shows that the member is found without regard to case.
    Unzip(&m_carrier, "", "f.zi_", "sub", "A[1].TXT", &m_plain);
    EXPECT_TRUE(m_engine.Execute(m_env)) << Body();
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\a[1].txt")), "own");
    // Neither of the two similar names may be written along with the right one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("D:\\INST\\sub")),
                            std::filesystem::directory_iterator()),
              1);
}

// Names the script gives an ARCHIVE File must be in it; the names written join them.
TEST_F(UnzipTest, AnArchiveWithoutANamedMemberFails)
{
    WriteZip(Host("S:\\DISK1\\pkg.zip"),
             {StoredMember("docs/a.txt", ToBytes("a")), StoredMember("docs/b.txt", ToBytes("b"))});
    // A.TXT matches the member docs/a.txt without regard to case, while gone.txt has no match and
    // makes the extraction fail.
    m_archive.AddContains(String("A.TXT"));
    m_archive.AddContains(String("gone.txt"));
    Unzip(&m_carrier, "pkg.zip", "docs", "sub", "docs", &m_archive);
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(
        Body(),
        "OK  cd    D:\\INST\\sub\r\n"
        "ERR unzip S:\\DISK1\\pkg.zip, D:\\INST\\sub reading subfilelist (docs\\*.*)= ERR Error = 11\r\n");
    // The members found are written and listed despite the failure. b.txt is added, but a.txt is
    // not, because A.TXT already stands for it and keeps the script's spelling.
    EXPECT_EQ(Contains(m_archive), (std::set<std::string>{"A.TXT", "gone.txt", "b.txt"}));
    EXPECT_EQ(m_engine.GetErrorCount(), 1u);
}

// Done counts come from real copies and extractions of files of the sizes in the table.
TEST_F(EngineTest, ThePercentWeighsCopiesAndExtractions)
{
    struct Case
    {
        ULONG copyTotal, copied, unzipTotal, unzipped;
        LONG percent;
    };
    // Copies and extractions count by bytes against the sum of both totals, and a result above
    // zero is one below the exact share: 1000 of 1000 + 3000 is 25 percent, expected 24. There is
    // no upper limit: 2000 copied of an announced 1000 gives 199.
    const Case cases[] = {
        {1000, 1000, 0, 0, 99},    {1000, 500, 0, 0, 49},     {0, 0, 4000, 4000, 99},
        {1000, 1000, 3000, 0, 24}, {1000, 0, 3000, 3000, 74}, {1000, 1000, 1000, 1000, 99},
        {1000, 2000, 0, 0, 199},   {1000, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(Host("D:\\INST"));
        ScriptedEngine engine;
        engine.SetMode(KO_MODE_STANDALONE);
        engine.SetFromNetwork(TRUE);
        // The totals are announced by hand and not taken from the files, so a case can leave work
        // undone or do more than was announced.
        engine.AddCopyTotal(c.copyTotal);
        engine.AddUnzipTotal(c.unzipTotal);
        Container& list = engine.GetRunList();
        // A count of zero stages no action. The last case therefore executes an empty list, which
        // succeeds and stays at 0 percent.
        if (c.copied)
        {
            // The two sources lie apart: with no carrier the copy reads from S:\DISK1 here, while
            // the extraction reads its archive from the target directory.
            WriteHost(Host("S:\\DISK1\\copied"), std::string(c.copied, 'c'));
            list.Insert(new KoCopyAction(&engine, nullptr, String(""), String("copied"), String(""),
                                         String("copied")),
                        list.Count());
        }
        if (c.unzipped)
        {
            const ziptest::Bytes data(c.unzipped, 'u');
            std::filesystem::create_directories(Host("D:\\INST"));
            ziptest::WriteFile(Host("D:\\INST\\a.zip"),
                               ziptest::BuildArchive({ziptest::StoredMember("u", data)}));
            list.Insert(new KoUnzipAction(&engine, nullptr, String(""), String(""), String("a.zip"),
                                          String(""), String("u"), nullptr),
                        list.Count());
        }
        EXPECT_TRUE(engine.Execute(m_env));
        // Checked before the percentage, so that a wrong percentage can be told from a wrong
        // count.
        EXPECT_EQ(engine.GetCopyDone(), c.copied);
        EXPECT_EQ(engine.GetUnzipDone(), c.unzipped);
        EXPECT_EQ(engine.GetPercent(), c.percent) << c.copyTotal << " " << c.copied << " " << c.unzipTotal;
    }
}

// The last reported positions belong to one engine: a second one counts its first file whole.
TEST_F(EngineTest, ASecondEngineStartsItsProgressFromZero)
{
    std::filesystem::create_directories(Host("D:\\INST"));
    ziptest::WriteFile(Host("D:\\INST\\small.zip"),
                       ziptest::BuildArchive({ziptest::StoredMember("small", ziptest::Bytes(100, 's'))}));
    const ziptest::Bytes big = ziptest::SampleData(1 << 20, 3);
    ziptest::WriteFile(Host("D:\\INST\\big.zip"), ziptest::BuildArchive({ziptest::StoredMember("big", big)}));
    // The small file must come first. Were its last position of 100 carried over to the second
    // engine, the 1048576 bytes of the big one would be counted as 1048476.
    for (const char* archive : {"small.zip", "big.zip"})
    {
        ScriptedEngine engine;
        // The member is named like the archive up to the dot: small.zip holds small.
        const std::string member = std::string(archive).substr(0, std::string(archive).find('.'));
        engine.GetRunList().Insert(new KoUnzipAction(&engine, nullptr, String(""), String(""),
                                                     String(archive), String(""), String(member.c_str()),
                                                     nullptr),
                                   ULONG(0));
        EXPECT_TRUE(engine.Execute(m_env));
        EXPECT_EQ(engine.GetUnzipDone(), std::string(archive) == "big.zip" ? big.size() : 100u) << archive;
    }
}
} // namespace

// The extraction leaves the current drive and directories as they were: the target directory
// can be removed afterwards, and a path without a drive keeps meaning the boot drive.
TEST_F(UnzipTest, LeavesTheCurrentDirectoriesAsTheyWere)
{
    WriteZip(Host("S:\\DISK1\\f.zi_"), {StoredMember("f.txt", ToBytes("packed"))});
    Unzip(&m_carrier, "", "f.zi_", "sub", "f.txt", &m_plain);
    // The current drive is compared by number before and after. That the directory was left as
    // well is shown by removing it at the end.
    ULONG diskBefore = 0, logical = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&diskBefore, &logical), 0u);
    EXPECT_TRUE(m_engine.Execute(m_env));
    ULONG diskAfter = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&diskAfter, &logical), 0u);
    EXPECT_EQ(diskAfter, diskBefore);
    // The file has to go first, since a directory must be empty to be removed. The second removal
    // would fail if the process still had D:\INST\sub as its current directory.
    ASSERT_EQ(DirEntry(String("D:\\INST\\sub\\f.txt")).Kill(), 0u);
    EXPECT_EQ(DirEntry(String("D:\\INST\\sub")).Kill(), 0u);
}
