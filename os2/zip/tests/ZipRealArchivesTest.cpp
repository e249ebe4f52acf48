// Archives made by other archivers (PKZIP-era shrink, reduce and implode; deflate, Zip64 and
// data descriptors from later tools).
#include "os2/zip/Unzip.h"
#include "os2/zip/testing/ZipTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using namespace ziptest;

namespace
{
// The shared data sits beside the repository; a worktree one level further down finds it too.
std::string DataDir()
{
    for (const char* dir : {LU_SOURCE_DIR "/../shared/data/zip", LU_SOURCE_DIR "/../../shared/data/zip"})
        if (std::filesystem::is_directory(dir))
            return dir;
    // With neither directory present, the first choice is still returned, so that the skip message
    // in SetUp can name a path.
    return LU_SOURCE_DIR "/../shared/data/zip";
}
const std::string kDataDir = DataDir();

struct Expected
{
    const char* path; // null: a name in a code page this test does not spell
    std::uint64_t size;
    std::uint32_t crc;
};

struct RealArchive
{
    const char* file;
    std::vector<Expected> members;
    friend void PrintTo(const RealArchive& a, std::ostream* os) { *os << a.file; }
};

// The implode, deflate and Zip64 archives hold the same three contents under other names, so their
// rows repeat these sizes and CRCs.
const Expected kText{"TECT.TXT", 15498, 0x9bd160fa};
const Expected kExe{"TEST.EXE", 45056, 0xcfb109c8};
const Expected kJpg{"TEST.JPG", 40372, 0x088814e3};

const RealArchive kArchives[] = {
    {"Zip.shrink.zip", {kText, kExe, kJpg}},
    {"Zip.reduce1.zip", {kText, kExe, kJpg}},
    {"Zip.reduce4.zip", {kText, kExe, kJpg}},
    {"Zip.implode.zip",
     {{"EXE/TEST.EXE", 45056, 0xcfb109c8},
      {"JPG/TEST.JPG", 40372, 0x088814e3},
      {nullptr, 15498, 0x9bd160fa}}},
    {"Zip.deflate.zip",
     {{"exe/test.exe", 45056, 0xcfb109c8},
      {"jpg/test.jpg", 40372, 0x088814e3},
      {nullptr, 15498, 0x9bd160fa}}},
    {"Zip.zip64.zip",
     {{"exe/test.exe", 45056, 0xcfb109c8},
      {"jpg/test.jpg", 40372, 0x088814e3},
      {nullptr, 15498, 0x9bd160fa}}},
    {"Zip.none.datadescriptors.zip", {{"first.txt", 199, 0x03f00687}, {"second.txt", 197, 0xd55fc7eb}}},
    {"Zip.uncompressed.zip",
     {{"Folder/File1.txt", 5, 0xd27aa25c},
      {"Folder/File2.rtf", 7, 0xcbb3aae6},
      {"Folder2/File1.txt", 5, 0xd27aa25c},
      {"Folder2/File2.txt", 5, 0x3b190769}}},
};

// Relative path -> (size, CRC) of every regular file below dir.
std::map<std::string, std::pair<std::uint64_t, std::uint32_t>> Scan(const std::string& dir)
{
    std::map<std::string, std::pair<std::uint64_t, std::uint32_t>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    {
        // Directories are left out, so the size of the map can be compared with a member list that
        // names files only.
        if (!e.is_regular_file())
            continue;
        Bytes data = ReadFile(e.path().string());
        // The key is relative to dir, so that it equals the member's path in the archive, such as
        // "Folder/File1.txt".
        files[std::filesystem::relative(e.path(), dir).string()] = {data.size(), Crc32(data)};
    }
    return files;
}
} // namespace

class ZipRealArchives : public ::testing::TestWithParam<RealArchive>
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test bodies from running, so a machine without the shared data
        // reports skips and not failures.
        if (!std::filesystem::is_directory(kDataDir))
            GTEST_SKIP() << "no real archives at " << kDataDir;
    }
};

TEST_P(ZipRealArchives, ExtractsEveryMemberWithItsCrc)
{
    const RealArchive& a = GetParam();
    TempDir dir;
    ASSERT_EQ(ExtractTo(dir.Path(), kDataDir + "/" + a.file), 0);
    auto files = Scan(dir.Path());
    // The count catches files that no row expects; the loop below catches expected ones that are
    // absent or differ.
    EXPECT_EQ(files.size(), a.members.size());
    for (const Expected& m : a.members)
    {
        if (m.path)
        {
            // This has to stop the test: operator[] below would add an empty entry for an absent
            // path and compare against zeros.
            ASSERT_TRUE(files.count(m.path)) << m.path;
            EXPECT_EQ(files[m.path].first, m.size) << m.path;
            EXPECT_EQ(files[m.path].second, m.crc) << m.path;
        }
        else
        {
            // Without a spelled name, the member is recognised by size and CRC together, whatever
            // file holds them. One such row per archive keeps this clear, as two equal rows would
            // both be satisfied by one file.
            bool found = false;
            for (const auto& [name, info] : files)
                found = found || (info.first == m.size && info.second == m.crc);
            EXPECT_TRUE(found) << "a member of " << m.size << " bytes";
        }
    }
}

TEST_P(ZipRealArchives, TestsAndListsCleanly)
{
    const RealArchive& a = GetParam();
    TempDir dir;
    // The "t" run must read the archive without error and, as the next check shows, write nothing
    // into the directory.
    EXPECT_EQ(ExtractTo(dir.Path(), kDataDir + "/" + a.file, "", "qqt"), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    std::vector<std::string> names;
    EXPECT_EQ(ListNames(kDataDir + "/" + a.file, "", names), 0);
    // Only the expected names are looked up, so further listed names, such as directories, do not
    // fail the test. Members without a spelled name are passed over.
    for (const Expected& m : a.members)
    {
        if (m.path)
        {
            EXPECT_NE(std::find(names.begin(), names.end(), m.path), names.end()) << m.path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipRealArchives, ::testing::ValuesIn(kArchives),
                         [](const auto& info)
                         {
                             std::string n = info.param.file;
                             // Cuts "Zip." from the front and ".zip" from the end, 8 characters in
                             // all: "Zip.shrink.zip" has 14, so 6 remain, "shrink". File names in
                             // the table must keep this form.
                             n = n.substr(4, n.size() - 8);
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "none.datadescriptors" becomes "none_datadescriptors". The cast
                             // matters because isalnum is undefined for negative values.
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });
