/*
 * Exercises directory creation and removal, delete, move and copy through the Dos calls, then
 * looks past them at the host tree for what was really stored. Each test constructs its own Root
 * before it touches a drive; a path such as C:\a.txt then appears on the host as c/a.txt under
 * that root. Steps within a test build on each other, so a setup step uses ASSERT to end the test
 * when it fails, while most checks use EXPECT and let the rest run.
 */
#include "os2/DosFileOps.h"
#include "os2/DosDisk.h"
#include "os2/DosFile.h"
#include "os2/DosPathInfo.h"
#include "os2/tests/FileTestSupport.h"

#include <filesystem>

#include <gtest/gtest.h>

using filetest::MakeFile;
using filetest::ReadFile;
using filetest::Root;

TEST(DosFileOps, DirectoriesAreMadeAndRemovedOnlyWhenEmpty)
{
    Root root;
    EXPECT_EQ(DosCreateDir("C:\\Top", nullptr), NO_ERROR);
    // Differs from the existing directory only in case, and names match without regard to case.
    EXPECT_EQ(DosCreateDir("C:\\TOP", nullptr), ERROR_ACCESS_DENIED);
    // The missing parent is not made on the way; it is reported as a path error.
    EXPECT_EQ(DosCreateDir("C:\\none\\below", nullptr), ERROR_PATH_NOT_FOUND);
    ASSERT_EQ(MakeFile("C:\\top\\f"), NO_ERROR);
    // Refused because the directory still holds f. DosDelete on the next line gives the same code
    // for another reason: it takes files, not directories.
    EXPECT_EQ(DosDeleteDir("C:\\TOP"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete("C:\\TOP"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete("C:\\top\\F"), NO_ERROR);
    EXPECT_EQ(DosDelete("C:\\top\\F"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosDeleteDir("C:\\TOP"), NO_ERROR);
    // A missing directory is a path error, while the missing file above is a file error.
    EXPECT_EQ(DosDeleteDir("C:\\TOP"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosDeleteDir("C:\\"), ERROR_ACCESS_DENIED);
}

TEST(DosFileOps, MoveNeverReplacesAnExistingTarget)
{
    Root root(filetest::kTwoDrives);
    ASSERT_EQ(MakeFile("C:\\a.txt", "A"), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\b.txt", "B"), NO_ERROR);
    // The target is found through another spelling, so the clash must be detected without regard
    // to case. The read that follows shows b.txt kept its content.
    EXPECT_EQ(DosMove("C:\\a.txt", "C:\\B.TXT"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile("C:\\b.txt"), "B");
    EXPECT_EQ(DosMove("C:\\a.txt", "D:\\a.txt"), ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(DosMove("C:\\missing", "C:\\x"), ERROR_FILE_NOT_FOUND);

    // A change of case renames the same file.
    ASSERT_EQ(DosMove("C:\\a.txt", "C:\\A.TXT"), NO_ERROR);
    // A lookup through the drive would find either spelling, so only the host tree can show that
    // the stored name changed.
    EXPECT_TRUE(std::filesystem::exists(root.Host("c/A.TXT")));
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/a.txt")));

    ASSERT_EQ(DosCreateDir("C:\\D1", nullptr), NO_ERROR);
    ASSERT_EQ(DosMove("C:\\A.TXT", "C:\\d1\\moved.txt"), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\D1\\MOVED.TXT"), "A");
    // A directory cannot move beneath itself.
    EXPECT_EQ(DosMove("C:\\D1", "C:\\D1\\inside"), ERROR_ACCESS_DENIED);
    // While D1 is the current directory its rename is refused. Making the root current again
    // releases it, and the same move then succeeds.
    ASSERT_EQ(DosSetCurrentDir("C:\\D1"), NO_ERROR);
    EXPECT_EQ(DosMove("C:\\D1", "C:\\D2"), ERROR_CURRENT_DIRECTORY);
    ASSERT_EQ(DosSetCurrentDir("C:\\"), NO_ERROR);
    EXPECT_EQ(DosMove("C:\\D1", "C:\\D2"), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\D2\\moved.txt"), "A");
}

TEST(DosFileOps, CopyTakesDataStampsAndAttributes)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\src.dat", "payload", FILE_HIDDEN), NO_ERROR);
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryPathInfo("C:\\src.dat", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    // Fields run day, month, years since 1980, so this is 2 March 2000. The time below runs
    // two-second units, minutes, hours: 07:06:10.
    fs.fdateLastWrite = FDATE{2, 3, 20};
    fs.ftimeLastWrite = FTIME{5, 6, 7};
    ASSERT_EQ(DosSetPathInfo("C:\\src.dat", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);

    ASSERT_EQ(DosCopy("C:\\src.dat", "C:\\dst.dat", 0), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\dst.dat"), "payload");
    FILESTATUS3 copy;
    ASSERT_EQ(DosQueryPathInfo("C:\\dst.dat", FIL_STANDARD, &copy, sizeof copy), NO_ERROR);
    // MakeFile was given only FILE_HIDDEN; FILE_ARCHIVED is expected on top of it.
    EXPECT_EQ(copy.attrFile, FILE_HIDDEN | FILE_ARCHIVED);
    EXPECT_EQ(copy.fdateLastWrite.month, 3);
    EXPECT_EQ(copy.ftimeLastWrite.hours, 7);

    // Without DCPY_EXISTING an existing target is not replaced.
    EXPECT_EQ(DosCopy("C:\\src.dat", "C:\\dst.dat", 0), ERROR_ACCESS_DENIED);
    // Both names mean one file, so even DCPY_EXISTING must not let it be copied onto itself.
    EXPECT_EQ(DosCopy("C:\\src.dat", "C:\\SRC.DAT", DCPY_EXISTING), ERROR_ACCESS_DENIED);
    ASSERT_EQ(MakeFile("C:\\other", "new"), NO_ERROR);
    EXPECT_EQ(DosCopy("C:\\other", "C:\\dst.dat", DCPY_EXISTING), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\dst.dat"), "new");
    // The previous copy left "new" in the target, so appending the same source makes "newnew".
    EXPECT_EQ(DosCopy("C:\\other", "C:\\dst.dat", DCPY_APPEND), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\dst.dat"), "newnew");

    // A directory copies as a tree.
    ASSERT_EQ(DosCreateDir("C:\\tree", nullptr), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\tree\\sub", nullptr), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\tree\\sub\\leaf", "L"), NO_ERROR);
    ASSERT_EQ(DosCopy("C:\\tree", "C:\\tree2", 0), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\TREE2\\SUB\\LEAF"), "L");
    // The target would lie inside the tree being copied, so the copy would meet its own output.
    EXPECT_EQ(DosCopy("C:\\tree", "C:\\tree\\sub\\again", 0), ERROR_ACCESS_DENIED);
}

TEST(DosFileOps, HostLinksLeadingOutOfTheDriveAreRefused)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\inside.txt", "in"), NO_ERROR);
    // This directory lies beside c under the host root, so it belongs to no drive and only a link
    // can lead to it.
    std::filesystem::create_directories(root.Host("outside"));
    std::ofstream(root.Host("outside/secret.txt")) << "secret";
    std::filesystem::create_directory_symlink(root.Host("outside"), root.Host("c/outdir"));
    std::filesystem::create_symlink(root.Host("outside/secret.txt"), root.Host("c/outfile"));
    // The target does not exist; writing through this link would create it outside the drive.
    std::filesystem::create_symlink(root.Host("outside/new.txt"), root.Host("c/dangling"));
    std::filesystem::create_symlink(root.Host("c/inside.txt"), root.Host("c/samedrive"));

    // ReadFile answers with this text when it cannot read the file.
    EXPECT_EQ(ReadFile("C:\\outfile"), "<missing>");
    EXPECT_EQ(ReadFile("C:\\outdir\\secret.txt"), "<missing>");
    // A directory link that leads out counts as a missing path, while a dangling link as the last
    // name is refused access.
    EXPECT_EQ(MakeFile("C:\\outdir\\made.txt", "x"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(MakeFile("C:\\dangling", "x"), ERROR_ACCESS_DENIED);
    // Only failure matters here, not which code reports it.
    EXPECT_NE(DosCopy("C:\\inside.txt", "C:\\dangling", DCPY_EXISTING), NO_ERROR);
    EXPECT_NE(DosCopy("C:\\inside.txt", "C:\\OUTFILE", DCPY_EXISTING), NO_ERROR);
    EXPECT_NE(DosDelete("C:\\outdir\\secret.txt"), NO_ERROR);
    EXPECT_FALSE(std::filesystem::exists(root.Host("outside/made.txt")));
    EXPECT_FALSE(std::filesystem::exists(root.Host("outside/new.txt")));
    EXPECT_TRUE(std::filesystem::exists(root.Host("outside/secret.txt")));
    // Read through the host, since the drive refuses this path, to show that neither the copy nor
    // the delete touched the file.
    std::ifstream in(root.Host("outside/secret.txt"));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "secret");

    // A link that stays on the drive is followed.
    EXPECT_EQ(ReadFile("C:\\samedrive"), "in");
}

TEST(DosFileOps, TreeCopyDoesNotFollowHostLinksOutOfTheDrive)
{
    Root root;
    std::filesystem::create_directories(root.Host("outside/deep"));
    std::ofstream(root.Host("outside/deep/secret.txt")) << "secret";
    ASSERT_EQ(DosCreateDir("C:\\src", nullptr), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\src\\a.txt", "a"), NO_ERROR);
    std::filesystem::create_directory_symlink(root.Host("outside"), root.Host("c/src/link"));
    // One link that leads out fails the copy as a whole; it is not skipped in silence.
    EXPECT_EQ(DosCopy("C:\\src", "C:\\dst", 0), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/dst/link/deep/secret.txt")));

    // A target tree whose entry is a link out of the drive is not written through.
    std::filesystem::remove(root.Host("c/src/link"));
    ASSERT_EQ(DosCreateDir("C:\\dst2", nullptr), NO_ERROR);
    // Bears the name of the source's a.txt, so the copy must meet it. Its target is absent, and
    // its absence afterwards proves nothing was written through.
    std::filesystem::create_symlink(root.Host("outside/a.txt"), root.Host("c/dst2/a.txt"));
    EXPECT_EQ(DosCopy("C:\\src", "C:\\dst2", DCPY_EXISTING), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(std::filesystem::exists(root.Host("outside/a.txt")));
}

TEST(DosFileOps, TreeCopyRefusesATreeThatHoldsItselfThroughAHostLink)
{
    Root root;
    ASSERT_EQ(DosCreateDir("C:\\src", nullptr), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\src\\sub", nullptr), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\src\\sub\\a.txt", "a"), NO_ERROR);
    // Following this link would give src\sub\back\sub\back and so on without end.
    std::filesystem::create_directory_symlink(root.Host("c/src"), root.Host("c/src/sub/back"));
    EXPECT_EQ(DosCopy("C:\\src", "C:\\dst", 0), ERROR_ACCESS_DENIED);
    // The refusal leaves not even an empty target directory behind.
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/dst")));

    // A target that lies inside the source only through a link.
    std::filesystem::remove(root.Host("c/src/sub/back"));
    // C:\alias\copy is really src\sub\copy, which a comparison of the path texts alone would miss.
    std::filesystem::create_directory_symlink(root.Host("c/src/sub"), root.Host("c/alias"));
    EXPECT_EQ(DosCopy("C:\\src", "C:\\alias\\copy", 0), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/src/sub/copy")));
    // The same source copies once the loop is gone, so the earlier refusals came from the links.
    EXPECT_EQ(DosCopy("C:\\src", "C:\\dst", 0), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\dst\\sub\\a.txt"), "a");
}

TEST(DosFileOps, NamesFollowTheDriveRulesOnEveryCreateCopyAndMove)
{
    Root root(filetest::kTwoDrives);
    // Trailing dots and spaces are dropped: the name is found as it was stored.
    ASSERT_EQ(MakeFile("D:\\TRAIL.", "t"), NO_ERROR);
    EXPECT_EQ(ReadFile("D:\\TRAIL"), "t");
    EXPECT_TRUE(std::filesystem::exists(root.Host("d/TRAIL")));
    EXPECT_FALSE(std::filesystem::exists(root.Host("d/TRAIL.")));
    // Dots and spaces are dropped in any mixture, which leaves "dots".
    ASSERT_EQ(DosCreateDir("C:\\dots. .", nullptr), NO_ERROR);
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("c/dots")));
    ASSERT_EQ(DosMove("D:\\TRAIL", "D:\\MOVED. "), NO_ERROR);
    EXPECT_EQ(ReadFile("D:\\MOVED"), "t");
    EXPECT_EQ(DosCopy("D:\\MOVED", "D:\\COPY..", 0), NO_ERROR);
    EXPECT_EQ(ReadFile("D:\\COPY"), "t");
    // Dropping the dots leaves no name at all.
    EXPECT_EQ(MakeFile("C:\\...", "x"), ERROR_INVALID_NAME);

    // A tree with a long name does not go to FAT, and nothing of it is left there.
    ASSERT_EQ(DosCreateDir("C:\\tree", nullptr), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\tree\\short.txt", "s"), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\tree\\sub", nullptr), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\tree\\sub\\LongFileName.text", "l"), NO_ERROR);
    // The name has 12 characters before the dot and 4 after it, beyond the 8 and 3 that FAT
    // allows. Although short.txt would fit, no part of the tree may stay on D:.
    EXPECT_EQ(DosCopy("C:\\tree", "D:\\tree", 0), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_FALSE(std::filesystem::exists(root.Host("d/tree")));
    // Names planted on the host with a trailing dot arrive as FAT stores them.
    ASSERT_EQ(DosDelete("C:\\tree\\sub\\LongFileName.text"), NO_ERROR);
    // Written through the host because MakeFile would drop the trailing dot.
    std::ofstream(root.Host("c/tree/odd.")) << "o";
    EXPECT_EQ(DosCopy("C:\\tree", "D:\\tree", 0), NO_ERROR);
    EXPECT_EQ(ReadFile("D:\\TREE\\ODD"), "o");
    EXPECT_TRUE(std::filesystem::exists(root.Host("d/tree/odd")));
    EXPECT_EQ(ReadFile("D:\\TREE\\SHORT.TXT"), "s");
}
