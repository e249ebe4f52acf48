// Extraction and listing of archives made in the test by Debian's zip: stored and deflated
// members, directories, data descriptors; the options, patterns, progress and result codes the
// install engine relies on.
#include "os2/DosSystem.h"
#include "os2/testing/Os2Testing.h"
#include "os2/zip/Unzip.h"
#include "os2/zip/ZipResult.h"
#include "os2/zip/testing/ZipTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ziptest;
using namespace os2::zip;

namespace
{
// A small tree: text, a larger file that deflates, a name without a dot, an empty directory.
class ZipFromDebianZip : public ::testing::Test
{
protected:
    // Skipping in SetUp also skips the test body, so a machine without zip reports these tests as
    // skipped, not failed.
    void SetUp() override
    {
        if (!HaveTool("zip"))
            GTEST_SKIP() << "Debian's zip is not installed";
        m_text = ToBytes("hello from the archive\r\n");
        // The repeated use of this 300000-byte file lets the tests watch a member that is much
        // larger than the small texts.
        m_big = SampleData(300000, 5);
        std::filesystem::create_directories(m_src / "sub/deeper");
        std::filesystem::create_directories(m_src / "emptydir");
        WriteFile(m_src / "readme.txt", m_text);
        WriteFile(m_src / "README", m_text);
        WriteFile(m_src / "sub/deeper/big.bin", m_big);
        WriteFile(m_src / "sub/a.txt", ToBytes("a"));
        WriteFile(m_src / "sub/empty.txt", {});
    }

    // Runs zip in the source tree; the archive path.
    std::string Zip(const std::string& options, const std::string& name = "test.zip")
    {
        std::string archive = m_work / name;
        // zip runs inside the source tree so that the stored names are relative. The members are
        // named one by one, which fixes their order in the archive, and ListsMemberNames relies on
        // it. Called again with the same archive name, zip updates the entries already there.
        EXPECT_EQ(RunCommand("cd '" + m_src.Path() + "' && zip -q " + options + " '" + archive +
                             "' readme.txt README sub/deeper/big.bin sub/a.txt sub/empty.txt emptydir"),
                  0);
        return archive;
    }

    // Checks the complete tree that Zip packs, so it suits only extractions without a narrowing
    // pattern or the junk option.
    void ExpectTree(const std::string& dir)
    {
        EXPECT_EQ(ReadFile(dir + "/readme.txt"), m_text);
        EXPECT_EQ(ReadFile(dir + "/README"), m_text);
        EXPECT_EQ(ReadFile(dir + "/sub/deeper/big.bin"), m_big);
        EXPECT_EQ(ReadFile(dir + "/sub/a.txt"), ToBytes("a"));
        EXPECT_TRUE(Exists(dir + "/sub/empty.txt"));
        EXPECT_TRUE(std::filesystem::is_directory(dir + "/emptydir"));
    }

    TempDir m_src, m_work, m_out;
    Bytes m_text, m_big;
};

// Filled by RecordProgress, which gets no user data. A test has to clear it before it extracts.
std::vector<LONG> g_positions;
void RecordProgress(LONG position)
{
    g_positions.push_back(position);
}
} // namespace

TEST_F(ZipFromDebianZip, ExtractsStoredAndDeflatedTrees)
{
    // -0 stores and -9 compresses as hard as it can; -fd forces data descriptors and -fz forces
    // Zip64 fields, even though these small files need neither.
    for (const char* options : {"-0", "-9", "-fd", "-fz"})
    {
        TempDir out;
        ASSERT_EQ(ExtractTo(out.Path(), Zip(options)), 0) << options;
        ExpectTree(out.Path());
    }
}

TEST_F(ZipFromDebianZip, ExtractsAStreamedArchiveWithDataDescriptors)
{
    // zip writing to a pipe cannot seek back: sizes and CRC follow the data.
    std::string archive = m_work / "piped.zip";
    ASSERT_EQ(RunCommand("cd '" + m_src.Path() + "' && zip -q - readme.txt sub/deeper/big.bin | cat > '" +
                         archive + "'"),
              0);
    ASSERT_EQ(ExtractTo(m_out.Path(), archive), 0);
    EXPECT_EQ(ReadFile(m_out / "readme.txt"), m_text);
    EXPECT_EQ(ReadFile(m_out / "sub/deeper/big.bin"), m_big);
}

TEST_F(ZipFromDebianZip, FindsTheArchiveWithZipAppended)
{
    std::string archive = Zip("-9");
    // Drops the four characters of ".zip", so the kit has to add them again to find the file.
    std::string bare = archive.substr(0, archive.size() - 4);
    EXPECT_EQ(ExtractTo(m_out.Path(), bare), 0);
    EXPECT_EQ(ReadFile(m_out / "readme.txt"), m_text);
    // A directory of the bare name does not hide the archive.
    std::filesystem::create_directory(bare);
    EXPECT_EQ(ExtractTo(m_out.Path(), bare), 0);
    // Neither "missing" nor "missing.zip" exists, so trying the extension does not change the
    // result.
    EXPECT_EQ(ExtractTo(m_out.Path(), m_work / "missing"), UNZIP_NO_ZIPFILE);
    std::vector<std::string> names;
    EXPECT_EQ(ListNames(m_work / "missing.zip", "", names), UNZIP_NO_ZIPFILE);
}

TEST_F(ZipFromDebianZip, PatternsChooseMembers)
{
    std::string archive = Zip("-9");
    // The backslash in the pattern matches the '/' stored in the archive, and '*' also crosses
    // directories, which brings in sub/deeper/big.bin.
    ASSERT_EQ(ExtractTo(m_out.Path(), archive, "sub\\*.*"), 0);
    EXPECT_TRUE(Exists(m_out / "sub/a.txt"));
    EXPECT_TRUE(Exists(m_out / "sub/deeper/big.bin"));
    EXPECT_FALSE(Exists(m_out / "readme.txt"));
    EXPECT_FALSE(Exists(m_out / "README"));

    TempDir all;
    ASSERT_EQ(ExtractTo(all.Path(), archive, "*.*"), 0);
    ExpectTree(all.Path()); // "*.*" takes README too

    TempDir none;
    // A pattern that takes nothing has its own code, so a caller can tell it from an extraction
    // that succeeded.
    EXPECT_EQ(ExtractTo(none.Path(), archive, "nothing\\*.*"), UNZIP_NO_MATCH);
    EXPECT_TRUE(std::filesystem::is_empty(none.Path()));
}

TEST_F(ZipFromDebianZip, OverwriteOptions)
{
    std::string archive = Zip("-9");
    const Bytes mine = ToBytes("my own file");
    struct Case
    {
        const char* options;
        bool replaced;
    };
    // Only o replaces the file. Without o or n it is kept, and n wins when both are given.
    for (Case c : {Case{"qqo", true}, Case{"qqn", false}, Case{"qq", false}, Case{"qqno", false}})
    {
        TempDir out;
        WriteFile(out / "readme.txt", mine);
        // A member skipped because its file exists does not count as a failure, and the remaining
        // members are still extracted.
        ASSERT_EQ(ExtractTo(out.Path(), archive, "", c.options), 0) << c.options;
        EXPECT_EQ(ReadFile(out / "readme.txt"), c.replaced ? m_text : mine) << c.options;
        EXPECT_EQ(ReadFile(out / "sub/a.txt"), ToBytes("a")) << c.options;
    }
}

TEST_F(ZipFromDebianZip, UpdateAndFreshenCompareDates)
{
    std::string archive = Zip("-9");
    const Bytes mine = ToBytes("mine");
    // Converts a time_t to the file clock through the distance from now: with when ten days back,
    // 864000 seconds are subtracted from the file clock's now. A time in the future gives a
    // negative distance and so moves forward.
    auto age = [](const std::string& path, std::time_t when)
    {
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::seconds(std::time(nullptr) - when));
    };
    for (const char* options : {"qqu", "qqf"})
    {
        TempDir out;
        WriteFile(out / "readme.txt", mine); // older than the archive: replaced
        WriteFile(out / "README", mine);     // newer: kept
        // The source files were written moments ago, so ten days either way is far beyond the
        // two-second steps of ZIP times or any zone difference.
        age(out / "readme.txt", std::time(nullptr) - 10 * 86400);
        age(out / "README", std::time(nullptr) + 10 * 86400);
        ASSERT_EQ(ExtractTo(out.Path(), archive, "", options), 0);
        EXPECT_EQ(ReadFile(out / "readme.txt"), m_text) << options;
        EXPECT_EQ(ReadFile(out / "README"), mine) << options;
        // Update adds missing files, freshen does not.
        EXPECT_EQ(Exists(out / "sub/a.txt"), options[2] == 'u') << options;
    }
}

TEST_F(ZipFromDebianZip, TestJunkAndScreenModes)
{
    std::string archive = Zip("-9");
    // Test mode decodes the members but must leave the directory empty.
    EXPECT_EQ(ExtractTo(m_out.Path(), archive, "", "qqt"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(m_out.Path()));

    // c: the members' bytes go to standard output, nothing to the directory.
    {
        std::string screen = m_work / "screen.out";
        // Empties the buffer first, or test output still waiting in it would end up in the
        // captured file.
        std::fflush(stdout);
        int saved = ::dup(STDOUT_FILENO);
        int fd = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        // The result is only stored here and checked after standard output is restored, because an
        // assertion that returned early would leave the output redirected.
        LONG rc = ExtractTo(m_out.Path(), archive, "readme.txt", "qqc");
        ::dup2(saved, STDOUT_FILENO);
        ::close(fd);
        ::close(saved);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(ReadFile(screen), m_text);
        EXPECT_TRUE(std::filesystem::is_empty(m_out.Path()));
    }

    // Junking paths puts the files straight into the target, so neither sub nor emptydir is
    // created.
    ASSERT_EQ(ExtractTo(m_out.Path(), archive, "", "qqjo"), 0);
    EXPECT_EQ(ReadFile(m_out / "big.bin"), m_big);
    EXPECT_EQ(ReadFile(m_out / "a.txt"), ToBytes("a"));
    EXPECT_FALSE(Exists(m_out / "sub"));
    EXPECT_FALSE(Exists(m_out / "emptydir"));
}

TEST_F(ZipFromDebianZip, SetsTheArchivedModificationTime)
{
    // The date must change before zip runs, since zip copies it into the archive. At 400 days
    // back, a file that simply kept its extraction time would be far off.
    std::filesystem::last_write_time(m_src / "readme.txt", std::filesystem::file_time_type::clock::now() -
                                                               std::chrono::hours(24 * 400));
    std::string archive = Zip("-9");
    ASSERT_EQ(ExtractTo(m_out.Path(), archive), 0);
    struct stat original, extracted;
    ASSERT_EQ(::stat((m_src / "readme.txt").c_str(), &original), 0);
    ASSERT_EQ(::stat((m_out / "readme.txt").c_str(), &extracted), 0);
    // ZIP's DOS times count in steps of two seconds, hence the tolerance.
    EXPECT_LE(std::llabs(static_cast<long long>(original.st_mtime - extracted.st_mtime)), 2);
}

TEST_F(ZipFromDebianZip, ReportsProgressPerWrittenBlock)
{
    std::string archive = Zip("-9");
    g_positions.clear();
    // The pattern selects big.bin alone. Positions start again with each member, so the sorted
    // check holds only for a single one.
    ASSERT_EQ(ExtractTo(m_out.Path(), archive, "sub\\deeper\\*.*", "qqo", RecordProgress), 0);
    ASSERT_FALSE(g_positions.empty());
    EXPECT_TRUE(std::is_sorted(g_positions.begin(), g_positions.end()));
    // Progress is reported after a block is written, so the first position is already above zero,
    // and the last equals the full size.
    EXPECT_GT(g_positions.front(), 0);
    EXPECT_EQ(g_positions.back(), LONG(m_big.size()));
}

TEST_F(ZipFromDebianZip, ListsMemberNames)
{
    std::string archive = Zip("-9");
    std::vector<std::string> names;
    ASSERT_EQ(ListNames(archive, "", names), 0);
    // The names come in archive order with '/' separators, and a directory keeps its trailing
    // slash.
    std::vector<std::string> all = {"readme.txt", "README",        "sub/deeper/big.bin",
                                    "sub/a.txt",  "sub/empty.txt", "emptydir/"};
    EXPECT_EQ(names, all);
    // Without a '*' every name comes back, as with no pattern.
    ASSERT_EQ(ListNames(archive, "readme.txt", names), 0);
    EXPECT_EQ(names, all);
    // The archive directory before the '*' is cut off the matching names.
    ASSERT_EQ(ListNames(archive, "sub\\*.*", names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"deeper/big.bin", "a.txt", "empty.txt"}));
    ASSERT_EQ(ListNames(archive, "sub/*", names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"deeper/big.bin", "a.txt", "empty.txt"}));
    // Listing writes nothing.
    TempDir out;
    // Unzip writes below the current directory, so this empty one would catch anything that v
    // wrote by mistake.
    CurrentDir current(out.Path());
    EXPECT_EQ(Unzip(OnHostDrive(archive).c_str(), "", "v", nullptr), 0);
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

TEST(ZipStamps, MemberTimesAreLocalToTheStandInClock)
{
    // 1 January 2025, 12:00 local; the clock's zone is two hours east of UTC.
    os2::testing::ResetGuard reset;
    DATETIME now{};
    now.day = 1;
    now.month = 1;
    now.year = 2025;
    // The zone counts minutes west of UTC, so two hours east is -120.
    now.timezone = -120;
    os2::testing::SetClock(now);
    Member m = StoredMember("stamp.txt", ToBytes("x"));
    // A DOS date keeps the years since 1980 from bit 9, the month from bit 5 and the day below:
    // 2025 - 1980 = 45. The time keeps the hour from bit 11, so 12 << 11 is noon.
    m.dosDate = static_cast<std::uint16_t>((45 << 9) | (1 << 5) | 1);
    m.dosTime = static_cast<std::uint16_t>(12 << 11);
    TempDir in, out;
    WriteFile(in / "s.zip", BuildArchive({m}));
    ASSERT_EQ(ExtractTo(out.Path(), in / "s.zip"), 0);
    struct stat st;
    ASSERT_EQ(::stat((out / "stamp.txt").c_str(), &st), 0);
    // Noon local minus two hours is 10:00 UTC: 1735689600 for midnight plus 36000 seconds.
    EXPECT_EQ(static_cast<long long>(st.st_mtime), 1735725600LL); // 2025-01-01 10:00 UTC
}
