// KoArchive over the ZIP kit on the stand-in's drives: extraction of every method into a
// directory made current through the stand-in, progress through the Link, listing into a
// File's Contains list, refused nesting, and a run killed inside a member.
#include "setup/engine/KoArchive.h"

#include "os2/DosDisk.h"
#include "os2/Drives.h"
#include "os2/testing/DriveMap.h"
#include "os2/zip/ZipTarget.h"
#include "os2/zip/testing/ZipTestSupport.h"
#include "setup/script/KoFile.h"
#include "tools/fs/DirEntry.h"
#include "tools/text/String.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace ziptest;

namespace
{
// Tries the two places in turn and gives the first that exists as a directory. An empty string
// means neither does, which the one caller turns into a skipped test instead of a failure.
std::string DataDir()
{
    // Each path is made by joining string literals at compile time, so LU_SOURCE_DIR has to be
    // defined as a quoted literal.
    for (const char* dir : {LU_SOURCE_DIR "/../shared/data/zip", LU_SOURCE_DIR "/../../shared/data/zip"})
        if (std::filesystem::is_directory(dir))
            return dir;
    return std::string();
}

// C: the boot drive, D: the installation's drive, Z: the host.
class KoArchiveTest : public ::testing::Test
{
protected:
    // Gives each test an empty D: with only Target and Pkg on it. The order matters: the drive
    // must be mapped before its host root can be asked for, and Target must exist before it can be
    // made current.
    void SetUp() override
    {
        os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\n[Z]\npath=/\n");
        m_d = os2::DriveHostRoot('D');
        ASSERT_FALSE(m_d.empty());
        // Whatever an earlier test left goes first, because several tests compare the whole tree
        // below Target and one stray file would fail them.
        for (const auto& e : std::filesystem::directory_iterator(m_d))
            std::filesystem::remove_all(e.path());
        std::filesystem::create_directories(m_d + "/Target");
        std::filesystem::create_directories(m_d + "/Pkg");
        // Extract takes no target directory; it writes below the current one, so this call decides
        // where the members land.
        MakeCurrent("D:\\TARGET");
    }
    // Maps the drives again without D:, so code that runs after this fixture does not find the
    // test's drive.
    void TearDown() override { os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[Z]\npath=/\n"); }

    // Takes a full path with an upper-case drive letter. DosSetCurrentDir changes the directory of
    // a drive but not the default drive, hence the two calls. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    static void MakeCurrent(const char* directory)
    {
        // Drives are numbered from 1 for A:, so 'D' - 'A' + 1 gives 4.
        ASSERT_EQ(DosSetDefaultDisk(ULONG(directory[0] - 'A' + 1)), 0u);
        ASSERT_EQ(DosSetCurrentDir(directory), 0u) << directory;
    }

    std::string Host(const std::string& below) const { return m_d + "/" + below; }

    // Names are relative to dir and include directories as well as files, in the case the host
    // really holds. A file "BIN/TOOL.EXE" therefore gives two entries, "BIN" and "BIN/TOOL.EXE".
    static std::set<std::string> Tree(const std::string& dir)
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            names.insert(std::filesystem::relative(e.path(), dir).string());
        return names;
    }

    // The set hides duplicates and order, so tests about repeated names look at
    // GetContains().Count() instead. The cast relies on the list holding String objects.
    static std::set<std::string> Contains(KoFile& file)
    {
        std::set<std::string> names;
        Container& list = file.GetContains();
        for (ULONG i = 0; i < list.Count(); ++i)
            names.insert(static_cast<const String*>(list.GetObject(i))->GetStr());
        return names;
    }

    std::string m_d;
};

// Records the positions the archive reports; optionally runs something inside the callback.
struct Recorder
{
    std::vector<LONG> positions;
    // A plain function pointer, so only lambdas without captures fit. That is why the Recorder
    // itself is passed in: results have to go out through its fields.
    LONG (*inside)(Recorder&, KoArchive&) = nullptr;
    // Stays -1 if the callback never ran, which no expected result equals, so a test cannot pass
    // just because nothing was called.
    LONG nestedExtract = -1;
    int nestedList = -1;

    // The position is stored before the hook runs, so a hook that looks at positions already finds
    // the current report there.
    LONG OnProgress(KoArchive* archive)
    {
        positions.push_back(archive->GetPosition());
        return inside ? inside(*this, *archive) : 0;
    }
};
} // namespace

// The members all unpack to the same text, so one comparison serves for each method, and a failure
// names the member and with it the method.
TEST_F(KoArchiveTest, ExtractsEveryMethodIntoTheCurrentDirectory)
{
    const Bytes text = SampleData(40000, 3);
    // The numbers after the name are the ZIP method and its flag bits. For implode, flags 6 set
    // bits 1 and 2, the larger window and the literal tree, and have to agree with the encoder's
    // two switches: 6 goes with true, true and 0 with false, false.
    std::vector<Member> members = {
        StoredMember("stored.txt", text),
        PackedMember("deflated.txt", 8, 0, DeflateEncode(text), text),
        PackedMember("shrunk.txt", 1, 0, ShrinkEncode(text), text),
        PackedMember("imploded.txt", 6, 6, ImplodeEncode(text, true, true), text),
        PackedMember("imploded4k.txt", 6, 0, ImplodeEncode(text, false, false), text),
    };
    // Reduce has one method number per factor: factor 1 is method 2 and factor 4 is method 5,
    // hence 1 + factor.
    for (int factor = 1; factor <= 4; ++factor)
        members.push_back(PackedMember("reduced" + std::to_string(factor) + ".txt", std::uint16_t(1 + factor),
                                       0, ReduceEncode(text, factor), text));
    WriteFile(Host("Pkg/Methods.zip"), BuildArchive(members));

    KoArchive archive;
    ASSERT_EQ(archive.Extract(String("D:\\PKG\\METHODS"), String("*.*")), 0); // ".zip" appended
    for (const Member& m : members)
        EXPECT_EQ(ReadFile(Host("Target/" + m.name)), text) << m.name;
    // An archive that cannot be found gives 1001, whether the extension has to be appended or is
    // already there, and whatever the pattern.
    EXPECT_EQ(archive.Extract(String("D:\\PKG\\NONE"), String("*.*")), 1001);
    EXPECT_EQ(archive.Extract(String("D:\\PKG\\NONE.ZIP"), String("")), 1001);
}

TEST_F(KoArchiveTest, ExtractsTheSharedArchives)
{
    const std::string data = DataDir();
    if (data.empty())
        GTEST_SKIP() << "no shared archives beside the repository (../shared/data/zip)";
    for (const char* name : {"Zip.shrink.zip", "Zip.reduce1.zip", "Zip.reduce4.zip", "Zip.implode.zip",
                             "Zip.deflate.zip", "Zip.uncompressed.zip"})
    {
        // Target is emptied between archives; otherwise a file left by the one before could
        // satisfy the check for a member that was not extracted.
        std::filesystem::remove_all(Host("Target"));
        std::filesystem::create_directories(Host("Target"));
        std::filesystem::copy_file(data + "/" + name, Host("Pkg/") + name,
                                   std::filesystem::copy_options::overwrite_existing);
        KoArchive archive;
        ASSERT_EQ(archive.Extract(String(("D:\\PKG\\" + std::string(name)).c_str()), String("*.*")), 0)
            << name;
        // Every listed name is a file or directory of the target.
        KoFile file(String("f"), nullptr);
        // An empty pattern lists the whole archive with nothing cut from the names, so each name
        // can be looked up directly below D:\TARGET.
        ASSERT_TRUE(
            archive.ListMembers(String(("D:\\PKG\\" + std::string(name)).c_str()), &file, String("")));
        // Without this an empty listing would let the loop below pass with nothing checked.
        EXPECT_FALSE(Contains(file).empty()) << name;
        for (const std::string& member : Contains(file))
            EXPECT_TRUE(DirEntry(String(("D:\\TARGET\\" + member).c_str())).Exists())
                << name << ": " << member;
    }
}

// The host tells README.TXT from readme.txt, so an extraction that used the member's spelling as
// it stands would leave two files side by side. Both a file name and a directory on the way to a
// file are covered.
TEST_F(KoArchiveTest, AMemberReplacesAFileOfAnotherCase)
{
    WriteFile(Host("Target/README.TXT"), ToBytes("installed"));
    std::filesystem::create_directories(Host("Target/BIN"));
    WriteFile(Host("Target/BIN/TOOL.EXE"), ToBytes("installed"));
    WriteFile(Host("Pkg/a.zip"), BuildArchive({StoredMember("readme.txt", ToBytes("new")),
                                               StoredMember("bin/tool.exe", ToBytes("new"))}));
    KoArchive archive;
    ASSERT_EQ(archive.Extract(String("D:\\PKG\\A.ZIP"), String("*.*")), 0);
    // The exact tree shows that the old spelling stays and that no second file or directory was
    // added; the two checks after it show that the contents are the new ones.
    EXPECT_EQ(Tree(Host("Target")), (std::set<std::string>{"README.TXT", "BIN", "BIN/TOOL.EXE"}));
    EXPECT_EQ(ReadFile(Host("Target/README.TXT")), ToBytes("new"));
    EXPECT_EQ(ReadFile(Host("Target/BIN/TOOL.EXE")), ToBytes("new"));
}

TEST_F(KoArchiveTest, ProgressRisesWithinAMemberAndStartsAgainWithTheNext)
{
    // Larger than the kit's output block, so that each member reports more than once.
    const Bytes first = SampleData(2600000, 1);
    const Bytes second = SampleData(1500000, 2);
    // The empty member stands between the two large ones to show that it adds no report of its
    // own, neither a zero nor a repeated position.
    WriteFile(Host("Pkg/a.zip"),
              BuildArchive({StoredMember("first.bin", first), StoredMember("empty.txt", {}),
                            PackedMember("second.bin", 8, 0, DeflateEncode(second), second)}));
    Recorder recorder;
    KoArchive archive;
    archive.SetProgressHdl(Link::Create<&Recorder::OnProgress>(&recorder));
    ASSERT_EQ(archive.Extract(String("D:\\PKG\\A.ZIP"), String("*.*")), 0);
    // Finds the last report of the first member, the place where the next value does not rise.
    // With reports 1000000, 2600000, 1000000, 1500000 it stops at 2600000. The second member is
    // smaller than the first, so its first report cannot pass for a further rise.
    auto restart = std::adjacent_find(recorder.positions.begin(), recorder.positions.end(),
                                      [](LONG a, LONG b) { return b <= a; });
    ASSERT_NE(restart, recorder.positions.end()) << "the second member starts again";
    // restart still belongs to the first member, so the first range ends one past it and the
    // second begins there.
    std::vector<LONG> ofFirst(recorder.positions.begin(), restart + 1);
    std::vector<LONG> ofSecond(restart + 1, recorder.positions.end());
    EXPECT_GE(ofFirst.size(), 2u);
    EXPECT_GE(ofSecond.size(), 2u);
    EXPECT_TRUE(std::is_sorted(ofSecond.begin(), ofSecond.end()));
    // The last report of a member equals its unpacked size, for the stored member as well as for
    // the deflated one.
    EXPECT_EQ(ofFirst.back(), LONG(first.size()));
    EXPECT_EQ(ofSecond.back(), LONG(second.size()));
    EXPECT_EQ(std::count(recorder.positions.begin(), recorder.positions.end(), 0), 0);
    // The position is kept after the run and still shows the end of the last member.
    EXPECT_EQ(archive.GetPosition(), LONG(second.size()));

    // The kit's call for an empty file reaches no Link.
    Recorder inside;
    // Calls the static entry with a count of 0 while an extraction is running. If it reached the
    // Link, OnProgress would add a position, and the count taken before would no longer match.
    inside.inside = [](Recorder& r, KoArchive& a)
    {
        std::size_t before = r.positions.size();
        KoArchive::OnProgress(0, &a);
        EXPECT_EQ(r.positions.size(), before);
        return LONG(0);
    };
    KoArchive zero;
    zero.SetProgressHdl(Link::Create<&Recorder::OnProgress>(&inside));
    ASSERT_EQ(zero.Extract(String("D:\\PKG\\A.ZIP"), String("*.*")), 0);
    // Proves that the hook ran at all, and with it the check inside.
    EXPECT_FALSE(inside.positions.empty());

    // Without a Link nothing is called and nothing stored; outside an extraction neither.
    KoArchive silent;
    ASSERT_EQ(silent.Extract(String("D:\\PKG\\A.ZIP"), String("*.*")), 0);
    EXPECT_EQ(silent.GetPosition(), 0);
    std::size_t calls = recorder.positions.size();
    KoArchive::OnProgress(1234, nullptr);
    EXPECT_EQ(recorder.positions.size(), calls);
}

// The callback uses a second KoArchive, so the refusal cannot depend on the state of one object: a
// running extraction blocks the others too.
TEST_F(KoArchiveTest, AnExtractionOrListingFromACallbackIsRefused)
{
    WriteFile(Host("Pkg/a.zip"), BuildArchive({StoredMember("a.txt", SampleData(5000, 1))}));
    Recorder recorder;
    recorder.inside = [](Recorder& r, KoArchive&)
    {
        KoArchive other;
        KoFile file(String("f"), nullptr);
        r.nestedExtract = other.Extract(String("D:\\PKG\\A.ZIP"), String("*.*"));
        r.nestedList = other.ListMembers(String("D:\\PKG\\A.ZIP"), &file, String("")) ? 1 : 0;
        // A refused listing must leave the File as it was, not half filled.
        EXPECT_EQ(file.GetContains().Count(), 0u);
        return LONG(0);
    };
    KoArchive archive;
    archive.SetProgressHdl(Link::Create<&Recorder::OnProgress>(&recorder));
    ASSERT_EQ(archive.Extract(String("D:\\PKG\\A.ZIP"), String("*.*")), 0);
    // 2 is the refusal, distinct from 0 for success and 1001 for a missing archive. The outer
    // extraction still ends with 0.
    EXPECT_EQ(recorder.nestedExtract, 2);
    EXPECT_EQ(recorder.nestedList, 0);
    // Once the first is over, the next runs.
    KoFile file(String("f"), nullptr);
    EXPECT_TRUE(archive.ListMembers(String("D:\\PKG\\A.ZIP"), &file, String("")));
    EXPECT_EQ(Contains(file), (std::set<std::string>{"a.txt"}));
}

TEST_F(KoArchiveTest, ListMembersGivesTheNamesOnceAndCutsTheArchiveDirectory)
{
    WriteFile(Host("Pkg/a.zip"),
              BuildArchive({StoredMember("Top.txt", {}), StoredMember("docs/", {}),
                            StoredMember("docs/One.txt", {}), StoredMember("docs/sub/Two.txt", {}),
                            StoredMember("other/Three.txt", {})}));
    KoArchive archive;
    {
        KoFile file(String("f"), nullptr);
        ASSERT_TRUE(archive.ListMembers(String("D:\\PKG\\A.ZIP"), &file, String("")));
        EXPECT_EQ(Contains(file), (std::set<std::string>{"Top.txt", "docs/", "docs/One.txt",
                                                         "docs/sub/Two.txt", "other/Three.txt"}));
        // The archive must not keep the File after the call, since here it is a local that ends
        // with the block.
        EXPECT_EQ(archive.GetFile(), nullptr);
    }
    {
        KoFile file(String("f"), nullptr);
        // The pattern's directory is matched without regard to case or kind of slash and then cut
        // off: "docs/sub/Two.txt" becomes "sub/Two.txt". The entry "docs/" has nothing left after
        // the cut and is not listed.
        ASSERT_TRUE(archive.ListMembers(String("D:\\PKG\\A"), &file, String("DOCS\\*.*")));
        EXPECT_EQ(Contains(file), (std::set<std::string>{"One.txt", "sub/Two.txt"}));
    }
    {
        // The script already names some members, in its own spelling.
        KoFile file(String("f"), nullptr);
        // These match "One.txt" and "sub/Two.txt" apart from case and slash, so listing adds
        // neither again.
        file.AddContains(String("ONE.TXT"));
        file.AddContains(String("SUB\\two.txt"));
        file.AddContains(String("extra.txt"));
        for (int run = 0; run < 2; ++run) // a reinstall lists again
            ASSERT_TRUE(archive.ListMembers(String("D:\\PKG\\A.ZIP"), &file, String("docs\\*.*")));
        EXPECT_EQ(file.GetContains().Count(), 3u);
        // Without the cut, the five names differ from the three already there ("docs/One.txt" is
        // not "ONE.TXT"), so the count goes from 3 to 8.
        ASSERT_TRUE(archive.ListMembers(String("D:\\PKG\\A.ZIP"), &file, String("")));
        EXPECT_EQ(file.GetContains().Count(), 8u);
    }
    KoFile file(String("f"), nullptr);
    EXPECT_FALSE(archive.ListMembers(String("D:\\PKG\\MISSING"), &file, String("")));
    EXPECT_FALSE(archive.ListMembers(String("D:\\PKG\\A.ZIP"), nullptr, String("")));
}

TEST_F(KoArchiveTest, ExtractionAndListingMeetInEachTarget)
{
    // A carrier archive holding two Files' directories.
    WriteFile(
        Host("Pkg/carrier.zip"),
        BuildArchive({StoredMember("Fonts/", {}), StoredMember("Fonts/A.FON", ToBytes("a")),
                      StoredMember("Fonts/sub/B.FON", ToBytes("b")),
                      StoredMember("help\\C.INF", ToBytes("c")), StoredMember("help\\D.HLP", ToBytes("d"))}));
    struct Case
    {
        const char* target;
        const char* pattern;
        // Holds "sub" too, although the archive has no entry for it; the directory is made for
        // sub/B.FON.
        std::set<std::string> tree;
    };
    const Case cases[] = {
        {"D:\\FONTS", "FONTS\\*.*", {"A.FON", "sub", "sub/B.FON"}},
        {"D:\\HELP", "Help\\*.*", {"C.INF", "D.HLP"}},
    };
    for (const Case& c : cases)
    {
        // target + 3 skips the drive and its backslash: "D:\FONTS" gives "FONTS".
        std::filesystem::create_directories(Host(c.target + 3));
        MakeCurrent(c.target);
        KoArchive archive;
        ASSERT_EQ(archive.Extract(String("D:\\PKG\\CARRIER.ZIP"), String(c.pattern)), 0) << c.pattern;
        EXPECT_EQ(Tree(Host(c.target + 3)), c.tree) << c.pattern;
        KoFile file(String("f"), nullptr);
        ASSERT_TRUE(archive.ListMembers(String("D:\\PKG\\CARRIER.ZIP"), &file, String(c.pattern)));
        // The tree counts directories and the listing only entries: FONTS has 3 - 1 = 2 names,
        // HELP has 2 - 0 = 2.
        EXPECT_EQ(Contains(file).size(), c.tree.size() - (c.tree.count("sub") ? 1 : 0)) << c.pattern;
        for (const std::string& name : Contains(file))
            EXPECT_TRUE(DirEntry(String((std::string(c.target) + "\\" + name).c_str())).Exists())
                << c.target << ": " << name;
    }
}

// The extraction runs in a child, because SIGKILL cannot be caught and would end the test program.
// The child inherits the drive map and the current directory from SetUp.
TEST_F(KoArchiveTest, AKillInsideAMemberLeavesNoFileUnderItsName)
{
    const Bytes big = SampleData(6 * 1024 * 1024, 5);
    WriteFile(Host("Pkg/a.zip"), BuildArchive({StoredMember("small.txt", ToBytes("small")),
                                               PackedMember("big.bin", 8, 0, DeflateEncode(big, 1), big)}));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        Recorder recorder;
        recorder.inside = [](Recorder&, KoArchive& a)
        {
            // small.txt has 5 bytes and never gets here, so the kill falls inside big.bin, after
            // more than 2 MiB of its 6 have been reported.
            if (a.GetPosition() > 2 * 1024 * 1024)
                ::kill(::getpid(), SIGKILL);
            return LONG(0);
        };
        KoArchive archive;
        archive.SetProgressHdl(Link::Create<&Recorder::OnProgress>(&recorder));
        archive.Extract(String("D:\\PKG\\A.ZIP"), String("*.*"));
        ::_exit(0); // not reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that ran to its _exit(0) fails here, so the checks below are made only after a real
    // kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadFile(Host("Target/small.txt")), ToBytes("small"));
    EXPECT_FALSE(Exists(Host("Target/big.bin")));
    EXPECT_FALSE(DirEntry(String("D:\\TARGET\\BIG.BIN")).Exists());
    // The sibling's name can be worked out from the member's name in another process, which is how
    // the parent finds what the child left.
    EXPECT_TRUE(Exists(Host("Target/" + os2::zip::ZipSiblingName("big.bin")))) << "the killed run's sibling";

    KoArchive archive;
    // A second run must clear up after the first: the exact tree below has no room for the
    // sibling.
    ASSERT_EQ(archive.Extract(String("D:\\PKG\\A.ZIP"), String("*.*")), 0);
    EXPECT_EQ(Tree(Host("Target")), (std::set<std::string>{"small.txt", "big.bin"}));
    EXPECT_EQ(ReadFile(Host("Target/big.bin")), big);
}
