// The kit on the stand-in's drives: archive names resolved through the drive map, members
// written below the current directory of the current disk, names found without regard to case
// and checked against the drive's rules, and members that take their names only when complete.
#include "os2/DosDisk.h"
#include "os2/Drives.h"
#include "os2/testing/DriveMap.h"
#include "os2/zip/Unzip.h"
#include "os2/zip/ZipResult.h"
#include "os2/zip/ZipTarget.h"
#include "os2/zip/testing/ZipTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace ziptest;
using namespace os2::zip;

namespace
{
// Runs the kit on drives that a drive map places in host directories. The fixture sets up the map
// and empties D: and F:; a test then writes its archive and any older files through the host roots
// m_d and m_f, makes an OS/2 directory current, calls the kit with OS/2 paths, and checks the
// outcome through the host again. The map and the current disk are shared by the whole process,
// which is why SetUp clears leftovers and TearDown installs a plain map.
const Bytes kNew = ToBytes("the archive's version\r\n");
// As long as kNew, 23 bytes, so only the contents tell whether a file was replaced.
const Bytes kInstalled = ToBytes("the installed version\r\n");

// C: the boot drive, D: an HPFS drive, F: a FAT drive, Z: the host.
class ZipOnDrives : public ::testing::Test
{
protected:
    // The map has to be in place before the roots are asked for, and the asserts stop the test
    // before an empty root reaches the directory walk that deletes.
    void SetUp() override
    {
        os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\n[F]\npath=f\nfs=FAT\n[Z]\npath=/\n");
        m_d = os2::DriveHostRoot('D');
        m_f = os2::DriveHostRoot('F');
        ASSERT_FALSE(m_d.empty());
        ASSERT_FALSE(m_f.empty());
        // The root is the test program's: empty the drives of earlier tests.
        for (const std::string& drive : {m_d, m_f})
            for (const auto& e : std::filesystem::directory_iterator(drive))
                std::filesystem::remove_all(e.path());
    }
    // Leaves a map without D: and F:, so that later tests do not find the drives of this fixture.
    void TearDown() override { os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[Z]\npath=/\n"); }

    // Makes the directory current on its drive and the drive the current disk.
    static void MakeCurrent(const char* directory)
    {
        // Disks count from 1 for A:, so "D:\TARGET" gives 'D' - 'A' + 1 = 4. The path must start
        // with a capital drive letter.
        ASSERT_EQ(DosSetDefaultDisk(ULONG(directory[0] - 'A' + 1)), 0u);
        // Setting a directory does not change the current disk, so both calls are needed. A
        // failing ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(DosSetCurrentDir(directory), 0u) << directory;
    }

    // Every name below a host directory, '/' separated.
    static std::set<std::string> Tree(const std::string& dir)
    {
        // Directories are listed as well as files, and the set makes the result independent of the
        // order in which the host returns them.
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            names.insert(std::filesystem::relative(e.path(), dir).string());
        return names;
    }

    std::string m_d, m_f;
};

// The plain progress callback takes only a position, so the results of the nested calls have to go
// through a global.
std::vector<LONG> g_nested;
// Enters the kit twice from inside a running extraction, once to extract and once to list, and
// records both results for the test to compare.
void CallTheKitAgain(LONG)
{
    std::vector<std::string> names;
    g_nested.push_back(Unzip("D:\\PKG\\DATA.ZIP", "", "qqo", nullptr));
    g_nested.push_back(ListNames("/", "", names));
}
} // namespace

TEST_F(ZipOnDrives, ArchiveNamesAreDrivePaths)
{
    std::filesystem::create_directories(m_d + "/Pkg");
    std::filesystem::create_directories(m_d + "/Target");
    WriteFile(m_d + "/Pkg/Data.Zip", BuildArchive({StoredMember("file.txt", kNew)}));
    MakeCurrent("D:\\TARGET");

    struct Case
    {
        const char* name;
        LONG result;
    };
    // The file on disk is spelt Data.Zip in Pkg, and the current directory is D:\TARGET, so
    // "..\PKG\DATA" depends on the directory, the case rule and the appended extension at once.
    const Case cases[] = {
        {"D:\\PKG\\DATA.ZIP", 0},
        {"d:/pkg/data", 0},     // ".zip" appended, found without regard to case
        {"\\Pkg\\Data.zip", 0}, // the current disk
        {"..\\PKG\\DATA", 0},   // the current directory of the current disk
        {"D:\\PKG\\MISSING", UNZIP_NO_ZIPFILE},
        {"D:\\PKG", UNZIP_NO_ZIPFILE},           // a directory, and no PKG.zip
        {"Q:\\PKG\\DATA.ZIP", UNZIP_NO_ZIPFILE}, // no such drive
        {"D:\\*.ZIP", UNZIP_NO_ZIPFILE},
    };
    for (const Case& c : cases)
    {
        // Removes what an earlier case extracted, so that the existence check speaks for this case
        // alone.
        std::filesystem::remove(m_d + "/Target/file.txt");
        EXPECT_EQ(Unzip(c.name, "", "qqo", nullptr), c.result) << c.name;
        EXPECT_EQ(Exists(m_d + "/Target/file.txt"), c.result == 0) << c.name;
        std::vector<std::string> names;
        // Listing must resolve the archive name as extraction does; without a callback only the
        // result counts.
        EXPECT_EQ(UnzipList(c.name, "", nullptr, nullptr), c.result) << c.name;
    }
    // A host path is a path on the current disk, not on the host.
    EXPECT_EQ(Unzip((m_d + "/Pkg/Data.Zip").c_str(), "", "qqo", nullptr), UNZIP_NO_ZIPFILE);
}

TEST_F(ZipOnDrives, MembersReplaceFilesSpeltInAnotherCase)
{
    std::filesystem::create_directories(m_d + "/Target/SUB");
    WriteFile(m_d + "/Target/README.TXT", kInstalled);
    WriteFile(m_d + "/Target/SUB/A.TXT", kInstalled);
    // The archive lies in the root of D:, outside Target, so it does not appear in the tree
    // compared below.
    std::string archive = m_d + "/a.zip";
    WriteFile(archive, BuildArchive({StoredMember("readme.txt", kNew), StoredMember("sub/a.txt", kNew),
                                     StoredMember("Sub/New.txt", kNew), StoredMember("sub/deeper/", {})}));
    MakeCurrent("D:\\TARGET");
    ASSERT_EQ(Unzip("D:\\A.ZIP", "", "qqo", nullptr), 0);
    // Existing files and directories keep their spelling, while new names take the archive's:
    // "Sub/New.txt" becomes SUB/New.txt, and no second directory beside SUB appears.
    EXPECT_EQ(Tree(m_d + "/Target"),
              (std::set<std::string>{"README.TXT", "SUB", "SUB/A.TXT", "SUB/New.txt", "SUB/deeper"}));
    EXPECT_EQ(ReadFile(m_d + "/Target/README.TXT"), kNew);
    EXPECT_EQ(ReadFile(m_d + "/Target/SUB/A.TXT"), kNew);

    // Without o the file of another case is an existing file, and kept.
    WriteFile(m_d + "/Target/README.TXT", kInstalled);
    // Keeping the existing file is a normal outcome, so the result is still 0.
    ASSERT_EQ(Unzip("D:\\A.ZIP", "readme.txt", "qq", nullptr), 0);
    EXPECT_EQ(ReadFile(m_d + "/Target/README.TXT"), kInstalled);
}

TEST_F(ZipOnDrives, NewNamesFollowTheDrivesRules)
{
    std::filesystem::create_directories(m_f + "/TARGET");
    std::string archive = m_f + "/A.ZIP";
    WriteFile(archive, BuildArchive({StoredMember("SHORT.TXT", kNew), StoredMember("longer name.text", kNew),
                                     StoredMember("DIR.EXT/LONGFILENAME.TXT", kNew),
                                     StoredMember("LONGDIRNAME/A.TXT", kNew)}));
    MakeCurrent("F:\\TARGET");
    EXPECT_EQ(Unzip("F:\\A.ZIP", "", "qqo", nullptr), UNZIP_ERROR);
    // FAT allows eight characters, a dot and three more. "longer name.text" breaks that, as do
    // LONGFILENAME (12 characters) and LONGDIRNAME (11). DIR.EXT is valid and stays, although the
    // member below it was refused.
    EXPECT_EQ(Tree(m_f + "/TARGET"), (std::set<std::string>{"SHORT.TXT", "DIR.EXT"}));

    // The store of extended attributes is never a member's directory.
    std::filesystem::create_directories(m_d + "/Target/.os2ea");
    WriteFile(m_d + "/Target/.os2ea/file.txt", kInstalled);
    // The reserved name is tried in another case as a directory and again as the last part of a
    // path; both are refused, and file.txt is still written.
    WriteFile(m_d + "/a.zip", BuildArchive({StoredMember(".OS2EA/file.txt", kNew),
                                            StoredMember("x/.os2ea", kNew), StoredMember("file.txt", kNew)}));
    MakeCurrent("D:\\TARGET");
    EXPECT_EQ(Unzip("D:\\A.ZIP", "", "qqo", nullptr), UNZIP_ERROR);
    EXPECT_EQ(ReadFile(m_d + "/Target/.os2ea/file.txt"), kInstalled);
    EXPECT_EQ(ReadFile(m_d + "/Target/file.txt"), kNew);
    EXPECT_FALSE(Exists(m_d + "/Target/x/.os2ea"));
}

TEST_F(ZipOnDrives, AFailedMemberLeavesTheInstalledFile)
{
    const Bytes text = SampleData(100000, 2);
    Member badCrc = StoredMember("crc.txt", text);
    badCrc.crc ^= 1;
    Bytes shrunk = ShrinkEncode(text);
    // Half the stream is dropped while the declared size stays at 100000, so decoding reaches the
    // end of its input early.
    shrunk.resize(shrunk.size() / 2);
    Member cut = PackedMember("cut.txt", 1, 0, shrunk, text);
    Member longer = StoredMember("long.txt", text);
    // Declares 99990 bytes for 100000 stored ones.
    longer.size -= 10;
    struct Case
    {
        Member member;
        LONG result;
    };
    const Case cases[] = {{badCrc, UNZIP_ERROR}, {cut, UNZIP_EARLY_EOF}, {longer, UNZIP_ERROR}};
    std::filesystem::create_directories(m_d + "/Target");
    MakeCurrent("D:\\TARGET");
    // Each case runs twice: first over an installed file, which must survive unchanged, then with
    // no file there, where nothing at all may remain.
    for (const Case& c : cases)
    {
        std::string installed = m_d + "/Target/" + c.member.name;
        WriteFile(installed, kInstalled);
        WriteFile(m_d + "/a.zip", BuildArchive({c.member}));
        EXPECT_EQ(Unzip("D:\\A.ZIP", "", "qqo", nullptr), c.result) << c.member.name;
        EXPECT_EQ(ReadFile(installed), kInstalled) << c.member.name;
        std::filesystem::remove(installed);
        EXPECT_EQ(Unzip("D:\\A.ZIP", "", "qqo", nullptr), c.result) << c.member.name;
        EXPECT_TRUE(std::filesystem::is_empty(m_d + "/Target"))
            << "no file and no sibling: " << c.member.name;
    }
}

TEST_F(ZipOnDrives, AStaleSiblingIsReplacedNeverWrittenThrough)
{
    std::filesystem::create_directories(m_d + "/Target/Sub");
    std::filesystem::create_directories(m_d + "/outside");
    WriteFile(m_d + "/outside/victim", kInstalled);
    // What killed runs left: a partial file, and a link planted in the sibling's place.
    WriteFile(m_d + "/Target/" + ZipSiblingName("big.bin"), ToBytes("partial"));
    // The link uses the sibling name of A.TXT while the member is called a.txt, so the leftover
    // must be recognised across case. Writing through it would change outside/victim.
    std::filesystem::create_symlink(m_d + "/outside/victim", m_d + "/Target/Sub/" + ZipSiblingName("A.TXT"));
    const Bytes big = SampleData(200000, 8);
    WriteFile(m_d + "/a.zip", BuildArchive({StoredMember("big.bin", big), StoredMember("Sub/a.txt", kNew)}));
    MakeCurrent("D:\\TARGET");
    ASSERT_EQ(Unzip("D:\\A.ZIP", "", "qqo", nullptr), 0);
    // The exact tree also proves that both stale siblings are gone, as no other names are left.
    EXPECT_EQ(Tree(m_d + "/Target"), (std::set<std::string>{"big.bin", "Sub", "Sub/a.txt"}));
    EXPECT_EQ(ReadFile(m_d + "/Target/big.bin"), big);
    EXPECT_EQ(ReadFile(m_d + "/outside/victim"), kInstalled);
}

TEST_F(ZipOnDrives, ACallFromACallbackIsRefused)
{
    std::filesystem::create_directories(m_d + "/Pkg");
    std::filesystem::create_directories(m_d + "/Target");
    WriteFile(m_d + "/Pkg/Data.Zip", BuildArchive({StoredMember("file.txt", kNew)}));
    MakeCurrent("D:\\TARGET");
    g_nested.clear();
    ASSERT_EQ(Unzip("D:\\PKG\\DATA.ZIP", "", "qqo", CallTheKitAgain), 0);
    // Two entries mean that progress was reported once, for the one small file. A missing archive
    // would give UNZIP_NO_ZIPFILE, so UNZIP_ERROR for "/" shows that the call was refused before
    // any file was looked for.
    EXPECT_EQ(g_nested, (std::vector<LONG>{UNZIP_ERROR, UNZIP_ERROR}));
    EXPECT_EQ(ReadFile(m_d + "/Target/file.txt"), kNew);
}

TEST_F(ZipOnDrives, AsListedWritesMembersWithoutTheirArchiveDirectory)
{
    std::filesystem::create_directories(m_d + "/Target");
    WriteFile(m_d + "/a.zip",
              BuildArchive({StoredMember("top.txt", kNew), StoredMember("Dir/", {}),
                            StoredMember("Dir/one.txt", kNew), StoredMember("dir/sub/two.txt", kNew),
                            StoredMember("other/three.txt", kNew)}));
    MakeCurrent("D:\\TARGET");
    ASSERT_EQ(UnzipAsListed("D:\\A.ZIP", "DIR\\*.*", "qqo", nullptr), 0);
    // The part before the '*' is matched without regard to case and cut off, so "dir/sub/two.txt"
    // becomes sub/two.txt. The entry "Dir/" has nothing left after the cut and creates no
    // directory.
    EXPECT_EQ(Tree(m_d + "/Target"), (std::set<std::string>{"one.txt", "sub", "sub/two.txt"}));
    std::vector<std::string> names;
    ASSERT_EQ(ListNames(m_d + "/a.zip", "DIR\\*.*", names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "sub/two.txt"}));
    // Without an archive directory it is Unzip.
    ASSERT_EQ(UnzipAsListed("D:\\A.ZIP", "*.*", "qqo", nullptr), 0);
    EXPECT_TRUE(Exists(m_d + "/Target/Dir/one.txt"));
    EXPECT_TRUE(Exists(m_d + "/Target/other/three.txt"));
}

// Into a directory named by the caller, the current one untouched, with the caller's data in
// every report; a member marked read-only stays read-only.
TEST_F(ZipOnDrives, IntoAGivenDirectoryWithTheCallersData)
{
    std::filesystem::create_directories(m_d + "/Target");
    std::filesystem::create_directories(m_d + "/Current");
    Member locked = StoredMember("Dir/locked.txt", kNew);
    locked.externalAttributes = 0x21; // read-only, archived
    const Bytes big = SampleData(3 * 1024 * 1024, 4);
    WriteFile(m_d + "/a.zip",
              BuildArchive({StoredMember("top.txt", kNew), StoredMember("Dir/sub/", {}),
                            PackedMember("dir/big.bin", 8, 0, DeflateEncode(big), big), locked}));
    MakeCurrent("D:\\CURRENT");
    // Collects what the callbacks report. It reaches them as userData, so it has to outlive the
    // calls that use these callbacks.
    struct Seen
    {
        std::vector<LONG> positions;
        std::vector<std::string> written;
    } seen;
    UnzipCallbacks callbacks;
    callbacks.progress = [](LONG position, void* data)
    { static_cast<Seen*>(data)->positions.push_back(position); };
    callbacks.written = [](const char* name, void* data)
    { static_cast<Seen*>(data)->written.push_back(name); };
    callbacks.userData = &seen;
    ASSERT_EQ(UnzipInto("D:\\A.ZIP", "DIR\\*.*", "qqo", "D:\\TARGET", callbacks), 0);
    // Reports follow archive order, use the shortened names, and include the directory with its
    // trailing slash. top.txt lies outside DIR and is absent.
    EXPECT_EQ(seen.written, (std::vector<std::string>{"sub/", "big.bin", "locked.txt"}));
    EXPECT_EQ(Tree(m_d + "/Target"), (std::set<std::string>{"sub", "big.bin", "locked.txt"}));
    EXPECT_TRUE(std::filesystem::is_empty(m_d + "/Current"));
    ASSERT_GE(seen.positions.size(), 2u);
    // Positions count within one member and start again with the next: the last value is the 23
    // bytes of locked.txt, while the full size of big.bin turns up earlier in the sequence.
    EXPECT_EQ(seen.positions.back(), LONG(kNew.size()));
    EXPECT_NE(std::find(seen.positions.begin(), seen.positions.end(), LONG(big.size())),
              seen.positions.end());
    const auto writable = [](const std::string& path)
    {
        // Looks at the permission bit instead of opening the file, because root can open a
        // read-only file for writing.
        return (std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write) !=
               std::filesystem::perms::none;
    };
    EXPECT_FALSE(writable(m_d + "/Target/locked.txt"));
    EXPECT_TRUE(writable(m_d + "/Target/big.bin"));
    // A read-only file is replaced as any other.
    ASSERT_EQ(UnzipInto("D:\\A.ZIP", "", "qqo", "D:\\TARGET\\SUB", UnzipCallbacks()), 0);
    EXPECT_EQ(ReadFile(m_d + "/Target/sub/Dir/locked.txt"), kNew);
    // The second run meets the read-only Dir/locked.txt that the first one created in sub, and has
    // to replace it.
    ASSERT_EQ(UnzipInto("D:\\A.ZIP", "", "qqo", "D:\\TARGET\\SUB", UnzipCallbacks()), 0);

    // The target must be an existing directory: a missing one and a plain file are both refused. A
    // missing archive keeps its own code.
    for (const char* target : {"D:\\NONE", "D:\\TARGET\\BIG.BIN"})
        EXPECT_EQ(UnzipInto("D:\\A.ZIP", "", "qqo", target, callbacks), UNZIP_ERROR) << target;
    EXPECT_EQ(UnzipInto("D:\\NONE.ZIP", "", "qqo", "D:\\TARGET", callbacks), UNZIP_NO_ZIPFILE);
}

TEST_F(ZipOnDrives, MembersTakeTheirSizeFromALimitedDrive)
{
    // Replaces the map of SetUp with one that gives D: 100000 bytes, so the root is asked for
    // again and emptied again.
    os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\nfreelimit=100000\n[Z]\npath=/\n");
    m_d = os2::DriveHostRoot('D');
    for (const auto& e : std::filesystem::directory_iterator(m_d))
        std::filesystem::remove_all(e.path());
    std::filesystem::create_directories(m_d + "/Target");
    MakeCurrent("D:\\TARGET");
    TempDir outside; // the archive lies outside D:
    // Reuses one archive path outside D:, so the archive's own size never counts against the limit
    // and the expected numbers below are exact.
    auto extract = [&](const std::vector<Member>& members)
    {
        WriteFile(outside / "a.zip", BuildArchive(members));
        return Unzip(OnHostDrive(outside / "a.zip").c_str(), "", "qqo", nullptr);
    };
    EXPECT_EQ(extract({StoredMember("a.bin", SampleData(60000, 1))}), 0);
    EXPECT_EQ(os2::DriveFreeBytes('D'), 40000u);
    // 60000 bytes do not fit into the remaining 40000, and the failed member must leave neither a
    // file nor a charge behind.
    EXPECT_EQ(extract({StoredMember("b.bin", SampleData(60000, 2))}), UNZIP_DISK_FULL);
    EXPECT_FALSE(Exists(m_d + "/Target/b.bin"));
    EXPECT_EQ(os2::DriveFreeBytes('D'), 40000u);
    // A replaced file gives its bytes back; a damaged member gives back what it took.
    EXPECT_EQ(extract({StoredMember("a.bin", SampleData(30000, 3))}), 0);
    // The old 60000 bytes come back and 30000 are taken: 40000 + 60000 - 30000 = 70000. The new
    // data also fits beside the old file while both exist.
    EXPECT_EQ(os2::DriveFreeBytes('D'), 70000u);
    // With 20000 bytes the member fits easily, so only the CRC makes it fail, after its data has
    // taken space.
    Member bad = StoredMember("c.bin", SampleData(20000, 4));
    bad.crc ^= 1;
    EXPECT_EQ(extract({bad}), UNZIP_ERROR);
    EXPECT_EQ(os2::DriveFreeBytes('D'), 70000u);
}
