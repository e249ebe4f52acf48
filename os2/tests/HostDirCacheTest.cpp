// Case-insensitive lookups against listings kept of host directories: whatever changes a
// directory (another program, another process, a directory put in its place) is seen at once.
#include "os2/HostDirCache.h"
#include "os2/DosFileOps.h"
#include "os2/DosFind.h"
#include "os2/DosPathInfo.h"
#include "os2/Os2Extensions.h"
#include "os2/PathMap.h"
#include "os2/tests/FileTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{
// The stored spelling of the leaf, or "<missing>".
std::string Stored(const char* path)
{
    os2::ResolvedPath r;
    if (os2::ResolvePath(path, os2::PathUse::Lookup, r) != NO_ERROR || !r.exists)
        return "<missing>";
    return r.Leaf();
}

void Touch(const std::string& host)
{
    std::ofstream(host) << "x";
}

// The names (no dots) a listing at the names level shows with hidden entries left out: the
// stored attributes of every entry decide, as in the file dialog.
std::string Visible(const char* search)
{
    std::string out;
    HDIR h = HDIR_CREATE;
    alignas(4) BYTE buf[4096];
    ULONG count = 2; // several calls, each its own catch-up
    APIRET rc = DosFindFirst(search, &h, FILE_DIRECTORY | FILE_READONLY | FILE_ARCHIVED, buf, sizeof buf,
                             &count, FIL_EXT_NAMES);
    while (rc == NO_ERROR)
    {
        const BYTE* p = buf;
        for (ULONG i = 0; i < count; ++i)
        {
            const auto* f = reinterpret_cast<const FILEFINDBUF3*>(p);
            const std::string name(f->achName, f->cchName);
            if (name != "." && name != "..")
                out += (out.empty() ? "" : " ") + name;
            p += f->oNextEntryOffset;
        }
        count = 2;
        rc = DosFindNext(h, buf, sizeof buf, &count);
    }
    DosFindClose(h);
    return out;
}

void SetHidden(const char* path, bool hidden)
{
    FILESTATUS3 fs{};
    ASSERT_EQ(DosQueryPathInfo(path, FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    fs.attrFile = hidden ? FILE_HIDDEN : FILE_NORMAL;
    ASSERT_EQ(DosSetPathInfo(path, FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR) << path;
}

// Whether the process holds an inotify instance.
bool UsesInotify()
{
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec).string() == "anon_inode:inotify")
            return true;
    }
    return false;
}
} // namespace

TEST(HostDirCache, ChangesFromOutsideAreSeenAtOnce)
{
    os2::KeepDirListingsAtOnce();
    filetest::Root root(filetest::kTwoDrives);
    const std::string dir = root.Host("c/Data");
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 300; ++i)
        Touch(dir + "/f" + std::to_string(i));
    EXPECT_EQ(Stored("C:\\DATA\\README.TXT"), "<missing>");
    Touch(dir + "/ReadMe.TXT");
    EXPECT_EQ(Stored("C:\\DATA\\README.TXT"), "ReadMe.TXT");
    Touch(dir + "/readme.txt");
    EXPECT_EQ(Stored("C:\\DATA\\readme.txt"), "readme.txt"); // the exact spelling first
    EXPECT_EQ(Stored("C:\\DATA\\README.TXT"), "ReadMe.TXT"); // else the least
    std::filesystem::remove(dir + "/ReadMe.TXT");
    EXPECT_EQ(Stored("C:\\DATA\\README.TXT"), "readme.txt");
    std::filesystem::rename(dir + "/readme.txt", dir + "/Other.txt");
    EXPECT_EQ(Stored("C:\\DATA\\README.TXT"), "<missing>");
    EXPECT_EQ(Stored("C:\\DATA\\OTHER.TXT"), "Other.txt");
    EXPECT_EQ(Stored("C:\\DATA\\F299"), "f299");

    // Another directory put at the same path, with its own names.
    EXPECT_EQ(Stored("C:\\DATA\\SUB\\A"), "<missing>");
    std::filesystem::rename(root.Host("c"), root.Host("c-old"));
    std::filesystem::create_directories(dir + "/Sub");
    Touch(dir + "/Sub/A");
    EXPECT_EQ(Stored("C:\\DATA\\OTHER.TXT"), "<missing>");
    EXPECT_EQ(Stored("C:\\DATA\\SUB\\A"), "A");
    std::filesystem::rename(dir + "/Sub", dir + "/Sub2");
    std::filesystem::create_directories(dir + "/Sub");
    EXPECT_EQ(Stored("C:\\DATA\\SUB\\A"), "<missing>");
}

TEST(HostDirCache, AChildProcessLeavesTheParentsListingsAlone)
{
    os2::KeepDirListingsAtOnce();
    filetest::Root root(filetest::kTwoDrives);
    const std::string dir = root.Host("c/Data");
    std::filesystem::create_directories(dir);
    EXPECT_EQ(Stored("C:\\DATA\\NEW.TXT"), "<missing>");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        char c;
        const bool ok = ::read(go[0], &c, 1) == 1 && Stored("C:\\DATA\\NEW.TXT") == "New.txt";
        ::_exit(ok ? 0 : 1);
    }
    Touch(dir + "/New.txt");
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Stored("C:\\DATA\\NEW.TXT"), "New.txt");
    ::close(go[0]);
    ::close(go[1]);
}

// A directory on the way to a file, once looked through, replaced from outside: by another
// directory, a file, a link within the drive or one leading out of it.
TEST(HostDirCache, ADirectoryOnThePathReplacedFromOutsideIsSeenAtOnce)
{
    os2::KeepDirListingsAtOnce();
    filetest::Root root(filetest::kTwoDrives);
    const std::string outside = root.Host("elsewhere");
    std::filesystem::create_directories(outside + "/Deep");
    Touch(outside + "/Deep/A");
    struct Case
    {
        const char* what;
        std::function<void(const std::string& at)> replace;
        const char* stored;
        APIRET rc;
    };
    const Case cases[] = {
        {"another directory",
         [](const std::string& at)
         {
             std::filesystem::create_directories(at + "2/Deep");
             Touch(at + "2/Deep/A");
             std::filesystem::rename(at, at + "-old");
             std::filesystem::rename(at + "2", at);
         },
         "A", NO_ERROR},
        {"a file",
         [](const std::string& at)
         {
             std::filesystem::remove_all(at);
             Touch(at);
         },
         "<missing>", ERROR_PATH_NOT_FOUND},
        {"a link within the drive",
         [&root](const std::string& at)
         {
             std::filesystem::remove_all(at);
             std::filesystem::create_directories(root.Host("c/Real/Deep"));
             Touch(root.Host("c/Real/Deep/A"));
             std::filesystem::create_directory_symlink(root.Host("c/Real"), at);
         },
         "A", NO_ERROR},
        {"a link out of the drive",
         [&outside](const std::string& at)
         {
             std::filesystem::remove_all(at);
             std::filesystem::create_directory_symlink(outside, at);
         },
         "<missing>", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root.Host("c"));
        const std::string at = root.Host("c/Top/Mid");
        std::filesystem::create_directories(at + "/Deep");
        Touch(at + "/Deep/old");
        ASSERT_EQ(Stored("C:\\TOP\\MID\\DEEP\\OLD"), "old");
        ASSERT_EQ(Stored("C:\\TOP\\MID\\DEEP\\OLD"), "old");
        c.replace(at);
        EXPECT_EQ(Stored("C:\\TOP\\MID\\DEEP\\OLD"), "<missing>");
        EXPECT_EQ(Stored("C:\\TOP\\MID\\DEEP\\A"), c.stored);
        os2::ResolvedPath r;
        EXPECT_EQ(os2::ResolvePath("C:\\TOP\\MID\\DEEP\\A", os2::PathUse::Lookup, r), c.rc);
    }
}

// A drive's root is known without a look at it while it and the directories above it stay: any
// of them moved away, with another directory put at the drive's path, is seen at once.
TEST(HostDirCache, ADriveRootMovedAwayWithADirectoryAboveItIsSeenAtOnce)
{
    os2::KeepDirListingsAtOnce();
    filetest::Root root("[C]\npath=c\nboot=1\n[E]\npath=top/mid/e\n");
    for (const char* moved : {"top/mid/e", "top/mid", "top"})
    {
        SCOPED_TRACE(moved);
        std::filesystem::remove_all(root.Host("top"));
        std::filesystem::remove_all(root.Host("old"));
        std::filesystem::create_directories(root.Host("top/mid/e/Sub"));
        Touch(root.Host("top/mid/e/Sub/Old"));
        ASSERT_EQ(Stored("E:\\SUB\\OLD"), "Old");
        ASSERT_EQ(Stored("E:\\SUB\\OLD"), "Old");
        std::filesystem::rename(root.Host(moved), root.Host("old"));
        std::filesystem::create_directories(root.Host("top/mid/e/Sub"));
        Touch(root.Host("top/mid/e/Sub/New"));
        EXPECT_EQ(Stored("E:\\SUB\\OLD"), "<missing>");
        EXPECT_EQ(Stored("E:\\SUB\\NEW"), "New");
        // And once more, now that the new root is the known one.
        std::filesystem::remove_all(root.Host("top"));
        EXPECT_EQ(Stored("E:\\SUB\\NEW"), "<missing>");
    }
}

// Watches cost a process milliseconds at its exit: a short run keeps no listing and makes no
// inotify instance; once its lookups without listings have cost as much, it keeps them, and
// changes from outside are still seen at once. A child counts its own lookups.
TEST(HostDirCache, ListingsAreKeptOnlyOnceTheLookupsWithoutThemCostAsMuch)
{
    filetest::Root root(filetest::kTwoDrives);
    const std::string dir = root.Host("c/Data");
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 300; ++i)
        Touch(dir + "/f" + std::to_string(i));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int fault = 0;
        for (int i = 0; i < 20; ++i)
            if (Stored("C:\\DATA\\MISSING") != "<missing>" || Stored("C:\\DATA\\F7") != "f7")
                fault = 1;
        if (UsesInotify())
            fault = fault ? fault : 2;
        for (int i = 0; i < 2000 && !UsesInotify(); ++i)
            Stored("C:\\DATA\\MISSING");
        if (!UsesInotify())
            fault = fault ? fault : 3;
        Touch(dir + "/Missing");
        if (Stored("C:\\DATA\\MISSING") != "Missing")
            fault = fault ? fault : 4;
        ::_exit(fault);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 1: a wrong answer, 2: inotify on a short run, 3: no listings on a long one, 4: a change missed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A kept listing holds each entry's stored attributes; every change between two listings, made
// by whoever, shows in the second.
TEST(HostDirCache, StoredAttributesChangedAnyWayShowInTheNextListing)
{
    os2::KeepDirListingsAtOnce();
    filetest::Root root;
    ASSERT_EQ(DosCreateDir("C:\\DIR", nullptr), NO_ERROR);
    for (const char* name : {"C:\\DIR\\a.txt", "C:\\DIR\\b.txt", "C:\\DIR\\c.txt"})
        ASSERT_EQ(filetest::MakeFile(name), NO_ERROR);
    const std::string dir = root.Host("c/DIR");
    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* listed;
    } steps[] = {
        {"as made", [] {}, "a.txt b.txt c.txt"},
        {"hidden by this thread", [] { SetHidden("C:\\DIR\\a.txt", true); }, "b.txt c.txt"},
        {"shown by another thread", [] { std::thread([] { SetHidden("C:\\DIR\\a.txt", false); }).join(); },
         "a.txt b.txt c.txt"},
        {"hidden by another process",
         []
         {
             const pid_t child = ::fork();
             if (child == 0)
             {
                 FILESTATUS3 fs{};
                 const bool ok =
                     DosQueryPathInfo("C:\\DIR\\b.txt", FIL_STANDARD, &fs, sizeof fs) == NO_ERROR &&
                     (fs.attrFile = FILE_HIDDEN,
                      DosSetPathInfo("C:\\DIR\\b.txt", FIL_STANDARD, &fs, sizeof fs, 0) == NO_ERROR);
                 ::_exit(ok ? 0 : 1);
             }
             int status = 0;
             ASSERT_EQ(::waitpid(child, &status, 0), child);
             ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
         },
         "a.txt c.txt"},
        {"a file added from outside", [&dir] { Touch(dir + "/d.txt"); }, "a.txt c.txt d.txt"},
        {"the hidden file replaced by a plain one",
         [&dir]
         {
             Touch(dir + "/new");
             std::filesystem::rename(dir + "/new", dir + "/b.txt");
         },
         "a.txt b.txt c.txt d.txt"},
        {"a file removed and made again hidden",
         [&dir]
         {
             std::filesystem::remove(dir + "/c.txt");
             ASSERT_EQ(filetest::MakeFile("C:\\DIR\\c.txt", "", FILE_HIDDEN), NO_ERROR);
         },
         "a.txt b.txt d.txt"},
    };
    for (const Step& step : steps)
    {
        step.change();
        EXPECT_EQ(Visible("C:\\DIR\\*"), step.listed) << step.what;
        EXPECT_EQ(Visible("C:\\DIR\\*"), step.listed) << step.what << ", listed again";
    }
    EXPECT_TRUE(UsesInotify()); // the listings were kept, not read anew each time
}
