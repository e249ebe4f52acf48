/*
 * Exercises three extensions on a throwaway drive root: telling whether two names mean one file,
 * copying between open handles, and replacing a whole file while holding a writer's turn. Names go
 * to the calls as drive paths, while links and files outside the drive are made on the host
 * through Root::Host. Each test makes its Root before anything else, because its files live there.
 * The copy test carries handles, file pointers and locks from one step to the next, so the order
 * of its calls matters.
 */
#include "os2/Os2Extensions.h"
#include "os2/DosFileOps.h"
#include "os2/tests/FileTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using filetest::MakeFile;
using filetest::ReadFile;
using filetest::Root;

TEST(Os2Extensions, FileIdentityTellsNamesOfOneFileFromTwoFiles)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\one.txt", "1"), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\two.txt", "2"), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\dir", nullptr), NO_ERROR);
    // The file gets two more names on the host, a hard link and a soft link. The loop below
    // reaches it by both, by another case with a forward slash, and by a path through "..".
    std::filesystem::create_hard_link(root.Host("c/one.txt"), root.Host("c/dir/hard.txt"));
    std::filesystem::create_symlink(root.Host("c/one.txt"), root.Host("c/soft.txt"));

    EXTFILEIDENTITY one{}, other{};
    ASSERT_EQ(ExtQueryFileIdentity("C:\\one.txt", &one), NO_ERROR);
    for (const char* sameName : {"c:/ONE.TXT", "C:\\dir\\..\\one.txt", "C:\\DIR\\HARD.TXT", "C:\\soft.txt"})
    {
        ASSERT_EQ(ExtQueryFileIdentity(sameName, &other), NO_ERROR) << sameName;
        EXPECT_TRUE(other == one) << sameName;
    }
    ASSERT_EQ(ExtQueryFileIdentity("C:\\two.txt", &other), NO_ERROR);
    EXPECT_FALSE(other == one);

    // A missing last part and a missing directory on the way to it give different errors.
    EXPECT_EQ(ExtQueryFileIdentity("C:\\missing", &other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ExtQueryFileIdentity("C:\\missing\\x", &other), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ExtQueryFileIdentity("C:\\one.txt", nullptr), ERROR_INVALID_PARAMETER);
    // A link out of the drive has no identity to give.
    std::filesystem::create_directories(root.Host("outside"));
    std::ofstream(root.Host("outside/secret.txt")) << "s";
    std::filesystem::create_symlink(root.Host("outside/secret.txt"), root.Host("c/out.txt"));
    EXPECT_EQ(ExtQueryFileIdentity("C:\\out.txt", &other), ERROR_ACCESS_DENIED);
}

namespace
{
// Uses EXPECT because ASSERT returns without a value and so needs a void function; a failed open
// is reported by name and the test goes on. Deny-none sharing lets one file be held open several
// times at once, which the lock steps rely on.
HFILE OpenFor(const char* name, ULONG mode, ULONG action = OPEN_ACTION_OPEN_IF_EXISTS)
{
    HFILE h = 0;
    ULONG taken = 0;
    EXPECT_EQ(DosOpen(name, &h, &taken, 0, FILE_NORMAL, action, mode | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR)
        << name;
    return h;
}

// A move by zero from the current position reports the pointer and leaves it where it is.
ULONG PointerOf(HFILE h)
{
    ULONG at = 0;
    EXPECT_EQ(DosSetFilePtr(h, 0, FILE_CURRENT, &at), NO_ERROR);
    return at;
}
} // namespace

TEST(Os2Extensions, CopyFileDataMovesWhatAReadAndAWriteWould)
{
    // The free limit on F: is what cuts the 9000-byte copy further down to 5000 bytes.
    Root root("[C]\npath=c\nboot=1\n[F]\npath=f\nfreelimit=5000\n");
    std::string data(10000, 0);
    // The bytes vary with their index, so that data taken from a wrong offset shows in the
    // comparisons.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 2654435761u >> 13);
    ASSERT_EQ(MakeFile("C:\\S.BIN", data), NO_ERROR);
    const ULONG create = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
    const HFILE from = OpenFor("C:\\S.BIN", OPEN_ACCESS_READONLY);
    const HFILE to = OpenFor("C:\\T.BIN", OPEN_ACCESS_WRITEONLY, create);
    ULONG read = 0, written = 0, at = 0;
    // The pointers start at different places, 3 in the target and 100 in the source, so a copy
    // that began at zero or mixed up the two would fail.
    ASSERT_EQ(DosWrite(to, "abc", 3, &written), NO_ERROR);
    ASSERT_EQ(DosSetFilePtr(from, 100, FILE_BEGIN, &at), NO_ERROR);

    // From each pointer on, each moved by what it gave or took; short only at the source's end.
    struct Step
    {
        ULONG ask, moved, fromAfter, toAfter;
    };
    // Each step starts where the last one ended. The first goes from 100 to 4100 and from 3 to
    // 4003; the second asks for 9999 but finds 10000 - 4100 = 5900 bytes left; the third is at the
    // end, moves nothing and still succeeds.
    for (const Step& s :
         {Step{4000, 4000, 4100, 4003}, Step{9999, 5900, 10000, 9903}, Step{10, 0, 10000, 9903}})
    {
        EXPECT_EQ(ExtCopyFileData(from, to, s.ask, &read, &written), NO_ERROR) << s.ask;
        EXPECT_EQ(read, s.moved) << s.ask;
        EXPECT_EQ(written, s.moved) << s.ask;
        EXPECT_EQ(PointerOf(from), s.fromAfter) << s.ask;
        EXPECT_EQ(PointerOf(to), s.toAfter) << s.ask;
    }
    DosClose(to);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not thousands of raw
    // bytes.
    EXPECT_TRUE(ReadFile("C:\\T.BIN") == "abc" + data.substr(100)) << ReadFile("C:\\T.BIN").size();

    // A full drive takes what fits, with no error, as a write would.
    const HFILE full = OpenFor("F:\\T.BIN", OPEN_ACCESS_WRITEONLY, create);
    ASSERT_EQ(DosSetFilePtr(from, 0, FILE_BEGIN, &at), NO_ERROR);
    EXPECT_EQ(ExtCopyFileData(from, full, 9000, &read, &written), NO_ERROR);
    EXPECT_EQ(read, 9000u);
    EXPECT_EQ(written, 5000u);
    DosClose(full);
    EXPECT_TRUE(ReadFile("F:\\T.BIN") == data.substr(0, 5000));

    // A range another open holds: on the source nothing moves; on the target the read is done.
    const HFILE other = OpenFor("C:\\S.BIN", OPEN_ACCESS_READWRITE);
    ASSERT_EQ(MakeFile("C:\\U.BIN"), NO_ERROR);
    const HFILE targetOther = OpenFor("C:\\U.BIN", OPEN_ACCESS_READWRITE);
    // Covers bytes 0 to 49, which a 100-byte copy from pointer zero runs into. In DosSetFileLocks
    // the second argument is the range to unlock and the third the range to lock.
    const FILELOCK first{0, 50};
    // Held while the target opens, so that no lock test of the open stands for its transfers.
    ASSERT_EQ(DosSetFileLocks(targetOther, nullptr, &first, 0, 0), NO_ERROR);
    const HFILE target = OpenFor("C:\\U.BIN", OPEN_ACCESS_READWRITE);
    ASSERT_EQ(DosSetFileLocks(targetOther, &first, nullptr, 0, 0), NO_ERROR);
    ASSERT_EQ(DosSetFileLocks(other, nullptr, &first, 0, 0), NO_ERROR);
    ASSERT_EQ(DosSetFilePtr(from, 0, FILE_BEGIN, &at), NO_ERROR);
    EXPECT_EQ(ExtCopyFileData(from, target, 100, &read, &written), ERROR_LOCK_VIOLATION);
    // One sum checks that both counts and the source pointer are zero.
    EXPECT_EQ(read + written + PointerOf(from), 0u);
    // The lock changes sides: the source is freed and the target held, so now the read succeeds
    // and the write is what fails.
    ASSERT_EQ(DosSetFileLocks(other, &first, nullptr, 0, 0), NO_ERROR);
    ASSERT_EQ(DosSetFileLocks(targetOther, nullptr, &first, 0, 0), NO_ERROR);
    EXPECT_EQ(ExtCopyFileData(from, target, 100, &read, &written), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(read, 100u);
    EXPECT_EQ(written, 0u);

    // Handles that cannot give or take.
    EXPECT_EQ(ExtCopyFileData(0x7777, target, 10, &read, &written), ERROR_INVALID_HANDLE);
    // The handle named from is open for reading only, so as a target it fails after the 10 bytes
    // were already read.
    EXPECT_EQ(ExtCopyFileData(other, from, 10, &read, &written), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(ExtCopyFileData(from, target, 10, nullptr, &written), ERROR_INVALID_PARAMETER);
    for (HFILE h : {from, other, target, targetOther})
        DosClose(h);
}

TEST(Os2Extensions, WholeFileWritersTakeTurns)
{
    Root root;
    ASSERT_EQ(DosCreateDir("C:\\dir", nullptr), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\dir\\a.ini", "old"), NO_ERROR);
    LHANDLE turn = 0, other = 0;
    ASSERT_EQ(ExtTakeWriterTurn("C:\\dir\\a.ini", 1000, &turn), NO_ERROR);
    // Another holder (another open of the lock, as another process has) waits its time out.
    EXPECT_EQ(ExtTakeWriterTurn("C:\\DIR\\A.INI", 50, &other), ERROR_TIMEOUT);
    ASSERT_EQ(ExtWriteWholeFile(turn, "new bytes", 9), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\dir\\a.ini"), "new bytes");
    EXPECT_EQ(ExtEndWriterTurn(turn), NO_ERROR);
    EXPECT_EQ(ExtWriteWholeFile(turn, "x", 1), ERROR_INVALID_HANDLE) << "the turn is over";
    EXPECT_EQ(ExtEndWriterTurn(turn), ERROR_INVALID_HANDLE);

    // A file not there yet is made; nothing of the turns is listed, and the directory goes.
    ASSERT_EQ(ExtTakeWriterTurn("C:\\dir\\b.ini", 1000, &other), NO_ERROR);
    ASSERT_EQ(ExtWriteWholeFile(other, "", 0), NO_ERROR);
    ASSERT_EQ(ExtEndWriterTurn(other), NO_ERROR);
    EXPECT_EQ(ReadFile("C:\\dir\\b.ini"), "");
    std::vector<std::string> listed;
    // Names with a leading dot are skipped as private to the host side. The sort is needed because
    // directory_iterator gives no fixed order.
    for (const auto& e : std::filesystem::directory_iterator(root.Host("c/dir")))
        if (e.path().filename().string()[0] != '.')
            listed.push_back(e.path().filename().string());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.ini", "b.ini"}));
    ASSERT_EQ(DosDelete("C:\\dir\\a.ini"), NO_ERROR);
    ASSERT_EQ(DosDelete("C:\\dir\\b.ini"), NO_ERROR);
    EXPECT_EQ(DosDeleteDir("C:\\dir"), NO_ERROR);

    // A drive's root is no file to write, and a missing directory is not made for the caller.
    EXPECT_EQ(ExtTakeWriterTurn("C:\\", 10, &other), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ExtTakeWriterTurn("C:\\missing\\x.ini", 10, &other), ERROR_PATH_NOT_FOUND);
}
