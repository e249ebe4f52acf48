/*
 * Exercises opening, transfers, file pointers, attributes, stamps, name rules, handle limits,
 * sharing and byte-range locks. The tests create a file with MakeFile, open it through the local
 * Open helper and compare return codes, with a look at the host file where the stored form
 * matters. Conflicts are provoked both between two handles of this process and against a forked
 * child, which keeps its handle and lock until its OtherProcess object is destroyed. Closing order
 * therefore matters throughout: a handle still held changes the answer of the next open, delete or
 * lock.
 */
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/DosFind.h"
#include "os2/DosPathInfo.h"
#include "os2/tests/FileTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using filetest::MakeFile;
using filetest::ReadFile;
using filetest::Root;

namespace
{
// Fixes the DosOpen arguments that the tests do not vary: size 0, attributes 0 and no extended
// attributes. The default flags open an existing file and create nothing. A caller that passes no
// action pointer has the result put in a local and dropped.
APIRET Open(const char* name, HFILE& h, ULONG mode, ULONG flags = OPEN_ACTION_OPEN_IF_EXISTS,
            ULONG* action = nullptr)
{
    ULONG a;
    return DosOpen(name, &h, action ? action : &a, 0, 0, flags, mode, nullptr);
}
} // namespace

TEST(DosFile, OpenActionsAndTheirResults)
{
    Root root;
    HFILE h;
    ULONG action = 0;
    // The default flags have no create action, so a missing file is an error and, as the host
    // check below shows, is not made.
    EXPECT_EQ(Open("C:\\NEW.TXT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open("C:\\NODIR\\NEW.TXT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE),
              ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/NEW.TXT")));

    ASSERT_EQ(Open("C:\\New.Txt", h, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
                   OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS, &action),
              NO_ERROR);
    EXPECT_EQ(action, FILE_CREATED);
    ULONG n;
    ASSERT_EQ(DosWrite(h, "hello world", 11, &n), NO_ERROR);
    ULONG pos = 99;
    // The file has 11 bytes, so 5 back from the end is position 6, where "world" starts.
    ASSERT_EQ(DosSetFilePtr(h, -5, FILE_END, &pos), NO_ERROR);
    EXPECT_EQ(pos, 6u);
    char buf[16] = {};
    // Asks for 16 bytes with only 5 left: a short read succeeds and n tells how many bytes
    // arrived.
    ASSERT_EQ(DosRead(h, buf, sizeof buf, &n), NO_ERROR);
    EXPECT_EQ(std::string(buf, n), "world");
    EXPECT_EQ(DosSetFilePtr(h, -1, FILE_BEGIN, &pos), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(DosClose(h), NO_ERROR);
    // The handle is no longer valid once closed, so a second close is reported, not ignored.
    EXPECT_EQ(DosClose(h), ERROR_INVALID_HANDLE);

    // The file is found under another case, so FAIL_IF_EXISTS applies.
    EXPECT_EQ(Open("c:\\new.txt", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE,
                   OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS),
              ERROR_OPEN_FAILED);
    // Replacing empties the file, since Open passes size 0; the read at the end confirms it.
    ASSERT_EQ(Open("c:\\NEW.TXT", h, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE,
                   OPEN_ACTION_REPLACE_IF_EXISTS, &action),
              NO_ERROR);
    EXPECT_EQ(action, FILE_TRUNCATED);
    // The handle was opened write-only, so the read is refused whatever the file holds.
    EXPECT_EQ(DosRead(h, buf, 1, &n), ERROR_ACCESS_DENIED);
    DosClose(h);
    EXPECT_EQ(ReadFile("C:\\NEW.TXT"), "");

    // The name keeps the case it was created with; other cases find it.
    EXPECT_TRUE(std::filesystem::exists(root.Host("c/New.Txt")));
    EXPECT_EQ(Open("C:\\", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open("C:\\OS2", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), ERROR_ACCESS_DENIED);
    // 0x50 stands where the other calls put an OPEN_SHARE value and matches none of them. C:\X was
    // never made, so the mode must be judged before the file is looked up.
    EXPECT_EQ(Open("C:\\X", h, OPEN_ACCESS_READONLY | 0x50), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Open("Q:\\X", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), ERROR_INVALID_DRIVE);
}

TEST(DosFile, ReadOnlyAttributeIsTheOwnerWriteBit)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\RO.TXT", "data", FILE_READONLY), NO_ERROR);
    // Checked on the host, because the attribute is kept as a permission and not only reported
    // back.
    EXPECT_EQ(std::filesystem::status(root.Host("c/RO.TXT")).permissions() &
                  std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    HFILE h;
    EXPECT_EQ(Open("C:\\RO.TXT", h, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete("C:\\RO.TXT"), ERROR_ACCESS_DENIED);
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryPathInfo("C:\\RO.TXT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_EQ(fs.attrFile, FILE_READONLY | FILE_ARCHIVED);
    // Setting attributes replaces the whole set: FILE_READONLY and FILE_ARCHIVED both go, and the
    // delete that failed above then succeeds.
    fs.attrFile = FILE_HIDDEN;
    ASSERT_EQ(DosSetPathInfo("C:\\RO.TXT", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
    ASSERT_EQ(DosQueryPathInfo("C:\\RO.TXT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_EQ(fs.attrFile, FILE_HIDDEN);
    EXPECT_EQ(DosDelete("C:\\RO.TXT"), NO_ERROR);
}

TEST(DosFile, ShareModesConflictBetweenOpensOfTheProcess)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\S.DAT", "x"), NO_ERROR);
    struct Case
    {
        // The first mode is held open while the second is tried; expected is the answer to the
        // second. Access and share mode are combined in one value.
        ULONG first, second;
        APIRET expected;
    } cases[] = {
        {OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, NO_ERROR},
        {OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
         ERROR_SHARING_VIOLATION},
        {OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREAD, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE,
         ERROR_SHARING_VIOLATION},
        {OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREAD, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, NO_ERROR},
        {OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE,
         ERROR_SHARING_VIOLATION},
        // The second open's own share mode must allow what the first one does.
        {OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE,
         ERROR_SHARING_VIOLATION},
        {OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, NO_ERROR},
    };
    // The first open finds the file, or makes it (a new file is known by its identity too).
    for (const bool made : {false, true})
        for (const Case& c : cases)
        {
            HFILE a, b;
            if (made)
            {
                // The file is left over from the setup or the case before and must go first, or
                // the create below would fail on an existing file.
                ASSERT_EQ(DosDelete("C:\\S.DAT"), NO_ERROR);
                ASSERT_EQ(
                    Open("C:\\S.DAT", a, c.first, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS),
                    NO_ERROR);
            }
            else
                ASSERT_EQ(Open("C:\\S.DAT", a, c.first), NO_ERROR);
            // The other spelling shows that sharing follows the file and not the name used to open
            // it.
            EXPECT_EQ(Open("c:\\s.dat", b, c.second), c.expected)
                << made << std::hex << " " << c.first << " " << c.second;
            // With b closed, the refusals below come from the first open alone.
            if (c.expected == NO_ERROR)
                DosClose(b);
            // An open file can be neither deleted nor moved.
            EXPECT_EQ(DosDelete("C:\\S.DAT"), ERROR_SHARING_VIOLATION);
            EXPECT_EQ(DosMove("C:\\S.DAT", "C:\\T.DAT"), ERROR_SHARING_VIOLATION);
            DosClose(a);
        }
}

TEST(DosFile, ByteRangeLocksConflictBetweenTwoOpens)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\L.DAT", std::string(100, 'a')), NO_ERROR);
    HFILE a, b;
    ASSERT_EQ(Open("C:\\L.DAT", a, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
    ASSERT_EQ(Open("C:\\L.DAT", b, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
    // Offset and length: first covers bytes 0-49, overlap 40-59 and later 60-69. The first two
    // meet at 40-49, while overlap and later only touch.
    const FILELOCK first{0, 50}, overlap{40, 20}, later{60, 10};
    ASSERT_EQ(DosSetFileLocks(a, nullptr, &first, 0, 0), NO_ERROR);
    EXPECT_EQ(DosSetFileLocks(b, nullptr, &overlap, 0, 0), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(DosSetFileLocks(b, nullptr, &overlap, 30, 0), ERROR_LOCK_VIOLATION); // waits, then gives up
    EXPECT_EQ(DosSetFileLocks(b, nullptr, &later, 0, 0), NO_ERROR);
    EXPECT_EQ(DosSetFileLocks(a, nullptr, &first, 0, 0), ERROR_LOCK_VIOLATION);   // held by this handle
    EXPECT_EQ(DosSetFileLocks(b, &overlap, nullptr, 0, 0), ERROR_LOCK_VIOLATION); // never locked
    // Unlock and lock in one call: the range passes from a to b.
    ASSERT_EQ(DosSetFileLocks(a, &first, nullptr, 0, 0), NO_ERROR);
    // Bytes 40-59 are free once a lets go, and b's own lock on 60-69 begins just past them.
    EXPECT_EQ(DosSetFileLocks(b, nullptr, &overlap, 0, 0), NO_ERROR);
    // Shared locks coexist; an exclusive one does not join them.
    const FILELOCK shared{80, 10};
    // The last argument 1 asks for a shared lock. Bytes 80-89 lie clear of every range locked so
    // far.
    EXPECT_EQ(DosSetFileLocks(a, nullptr, &shared, 0, 1), NO_ERROR);
    EXPECT_EQ(DosSetFileLocks(b, nullptr, &shared, 0, 1), NO_ERROR);
    HFILE c;
    ASSERT_EQ(Open("C:\\L.DAT", c, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
    // A third handle asks for the range exclusively, which the shared locks of a and b both
    // prevent.
    EXPECT_EQ(DosSetFileLocks(c, nullptr, &shared, 0, 0), ERROR_LOCK_VIOLATION);
    // Closing a handle drops its locks.
    DosClose(b);
    // Bytes 40-59 belonged to b, so this succeeds only because closing b released them. The shared
    // lock of a on 80-89 does not reach this range.
    EXPECT_EQ(DosSetFileLocks(c, nullptr, &overlap, 0, 0), NO_ERROR);
    DosClose(a);
    DosClose(c);
}

TEST(DosFile, HandleLimitCanBeRaised)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\H.DAT"), NO_ERROR);
    std::vector<HFILE> handles;
    HFILE h;
    APIRET rc;
    // Opens the same file until the limit refuses. Only handles that really opened are collected,
    // so the closing loop at the end sees no stale value.
    while ((rc = Open("C:\\H.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE)) == NO_ERROR)
        handles.push_back(h);
    EXPECT_EQ(rc, ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(handles.size(), 17u); // 20 handles, three of them the standard streams
    // The amount is relative: 20 handles plus 10 gives the 30 reported in now, and one more open
    // then succeeds.
    LONG more = 10;
    ULONG now = 0;
    ASSERT_EQ(DosSetRelMaxFH(&more, &now), NO_ERROR);
    EXPECT_EQ(now, 30u);
    EXPECT_EQ(Open("C:\\H.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
    handles.push_back(h);
    for (HFILE each : handles)
        DosClose(each);
}

TEST(DosFile, NameRulesOfFatAndHpfs)
{
    Root root(filetest::kTwoDrives);
    // C: takes long names with spaces and several dots. D: keeps to 8 characters, a dot and 3
    // more: LONGERNAME has 10 and HTML has 4, both range errors. A second dot, a space or a plus
    // sign is an invalid name instead.
    struct Case
    {
        const char* name;
        APIRET expected;
    } cases[] = {
        {"C:\\A long name with spaces.text", NO_ERROR},
        {"C:\\two.dots.here", NO_ERROR},
        {"C:\\bad|name", ERROR_INVALID_NAME},
        {"C:\\bad*name", ERROR_INVALID_NAME},
        {"D:\\README.TXT", NO_ERROR},
        {"D:\\readme2", NO_ERROR},
        {"D:\\LONGERNAME.TXT", ERROR_FILENAME_EXCED_RANGE},
        {"D:\\NAME.HTML", ERROR_FILENAME_EXCED_RANGE},
        {"D:\\TWO.DOTS.X", ERROR_INVALID_NAME},
        {"D:\\SPA CE.TXT", ERROR_INVALID_NAME},
        {"D:\\PLUS+.TXT", ERROR_INVALID_NAME},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeFile(c.name), c.expected) << c.name;
    // Even on C: a single name of 255 characters is too long.
    EXPECT_EQ(MakeFile(("C:\\" + std::string(255, 'n')).c_str()), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(DosCreateDir("D:\\LONGDIRNAME", nullptr), ERROR_FILENAME_EXCED_RANGE);

    // FAT keeps no creation or access stamps.
    FILESTATUS3 fs;
    // README.TXT was made by the loop above, so the name cases must run first.
    ASSERT_EQ(DosQueryPathInfo("D:\\README.TXT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_TRUE(os2::IsZeroStamp(fs.fdateCreation, fs.ftimeCreation));
    EXPECT_TRUE(os2::IsZeroStamp(fs.fdateLastAccess, fs.ftimeLastAccess));
    EXPECT_FALSE(os2::IsZeroStamp(fs.fdateLastWrite, fs.ftimeLastWrite));
    ASSERT_EQ(DosQueryPathInfo("C:\\two.dots.here", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_FALSE(os2::IsZeroStamp(fs.fdateCreation, fs.ftimeCreation));
}

TEST(DosFile, StampsPackAndSetToTwoSeconds)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\T.DAT", "x"), NO_ERROR);
    // Starts from zeros, so the last access stamp stays zero and the call must still accept the
    // structure.
    FILESTATUS3 fs{};
    fs.fdateLastWrite = FDATE{1, 1, 0}; // 1 January 1980
    fs.ftimeLastWrite = FTIME{0, 0, 0};
    fs.fdateCreation = FDATE{24, 12, 19}; // 24 December 1999, 23:59:58
    fs.ftimeCreation = FTIME{29, 59, 23};
    ASSERT_EQ(DosSetPathInfo("C:\\T.DAT", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
    FILESTATUS3 back;
    ASSERT_EQ(DosQueryPathInfo("C:\\T.DAT", FIL_STANDARD, &back, sizeof back), NO_ERROR);
    EXPECT_EQ(back.fdateLastWrite.year, 0);
    EXPECT_EQ(back.fdateLastWrite.month, 1);
    EXPECT_EQ(back.fdateLastWrite.day, 1);
    EXPECT_EQ(back.fdateCreation.year, 19);
    EXPECT_EQ(back.ftimeCreation.hours, 23);
    EXPECT_EQ(back.ftimeCreation.twosecs, 29);
    EXPECT_EQ(back.cbFile, 1u);

    // Word layout: day in bits 0-4, month 5-8, year 9-15; two-seconds 0-4, minutes 5-10, hours 11-15.
    USHORT date, time;
    // Copies each two-byte stamp into a plain word so that its bit layout can be compared as a
    // number. The date gives 19*512 + 12*32 + 24 = 10136, the time 23*2048 + 59*32 + 29 = 49021.
    std::memcpy(&date, &back.fdateCreation, 2);
    std::memcpy(&time, &back.ftimeCreation, 2);
    EXPECT_EQ(date, (19 << 9) | (12 << 5) | 24);
    EXPECT_EQ(time, (23 << 11) | (59 << 5) | 29);

    // Cleared again so that the bad last write date is the only reason for a refusal.
    fs = FILESTATUS3{};
    fs.fdateLastWrite = FDATE{31, 2, 20}; // no 31 February
    fs.ftimeLastWrite = FTIME{0, 0, 12};
    EXPECT_EQ(DosSetPathInfo("C:\\T.DAT", FIL_STANDARD, &fs, sizeof fs, 0), ERROR_INVALID_PARAMETER);
    // The day is valid this time; month 13 alone must be refused.
    fs.fdateLastWrite = FDATE{1, 13, 20};
    EXPECT_EQ(DosSetPathInfo("C:\\T.DAT", FIL_STANDARD, &fs, sizeof fs, 0), ERROR_INVALID_PARAMETER);
}

namespace
{
// A child process that opens the file, takes a range lock if asked, reports over a pipe, and
// keeps all of it until the parent closes the other pipe.
struct OtherProcess
{
    // Returns only after the child has reported, so when m_ok is true the file is already open,
    // and locked if asked. The ready pipe carries one byte from child to parent; the hold pipe
    // carries nothing and serves only by being closed.
    OtherProcess(const char* name, ULONG mode, const FILELOCK* lock)
    {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0)
            return;
        // Both processes now own all four pipe ends. Each closes the two it does not use, because
        // a read sees the end of a pipe only when no writer is left.
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::close(ready[0]);
            ::close(hold[1]);
            HFILE h;
            // The lock is tried only after a successful open, and 'y' means that every requested
            // step worked.
            char rc = Open(name, h, mode) == NO_ERROR &&
                              (!lock || DosSetFileLocks(h, nullptr, lock, 0, 0) == NO_ERROR)
                          ? 'y'
                          : 'n';
            (void)!::write(ready[1], &rc, 1);
            // Blocks until the parent closes its end of the hold pipe. The _exit below then ends
            // the child without running the test program's exit handlers, and its open file goes
            // with the process.
            char c;
            (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char rc = 'n';
        // If the child ends without reporting, the read returns 0 and m_ok stays false.
        m_ok = ::read(ready[0], &rc, 1) == 1 && rc == 'y';
        ::close(ready[0]);
    }
    // The pipe must be closed before the wait: the child leaves only when it sees the end of the
    // pipe, so the other order would wait forever. After waitpid the child is gone and its hold on
    // the file with it.
    ~OtherProcess()
    {
        if (m_hold >= 0)
            ::close(m_hold);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    // The -1 here and in m_hold marks something never set up, so the destructor leaves it alone
    // when the pipes or the fork failed.
    pid_t m_pid = -1;
    int m_hold = -1;
    bool m_ok = false;
};
} // namespace

TEST(DosFile, ShareModesBindAcrossProcesses)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\X.DAT", "data"), NO_ERROR);
    HFILE h;
    {
        // The inner block bounds the child's life: its end releases the file before the next case
        // starts.
        OtherProcess other("C:\\X.DAT", OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE, nullptr);
        ASSERT_TRUE(other.m_ok);
        EXPECT_EQ(Open("C:\\X.DAT", h, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(Open("C:\\X.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(DosDelete("C:\\X.DAT"), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(DosMove("C:\\X.DAT", "C:\\Y.DAT"), ERROR_SHARING_VIOLATION);
        // Replacing needs write access, which this read-only mode lacks, so the answer is access
        // denied and not the sharing violation of the opens above.
        EXPECT_EQ(
            Open("C:\\X.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, OPEN_ACTION_REPLACE_IF_EXISTS),
            ERROR_ACCESS_DENIED);
        // The file is still there; the child's deny-read-write mode keeps ReadFile out as well.
        EXPECT_EQ(ReadFile("C:\\X.DAT"), "<missing>");
    }
    {
        // Another process reading with deny-write: reading here is fine, writing is not, and
        // this open must allow the other's reading.
        OtherProcess other("C:\\X.DAT", OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr);
        ASSERT_TRUE(other.m_ok);
        EXPECT_EQ(Open("C:\\X.DAT", h, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), ERROR_SHARING_VIOLATION);
        // Reading is allowed by the child, but this open would deny the reading the child already
        // does.
        EXPECT_EQ(Open("C:\\X.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYREAD), ERROR_SHARING_VIOLATION);
        ASSERT_EQ(Open("C:\\X.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE), NO_ERROR);
        DosClose(h);
    }
    // With the other process gone, everything is allowed again.
    ASSERT_EQ(Open("C:\\X.DAT", h, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE), NO_ERROR);
    DosClose(h);
    EXPECT_EQ(DosDelete("C:\\X.DAT"), NO_ERROR);
}

TEST(DosFile, AWriteOnlyOpenBindsOtherProcessesAndStaysWriteOnly)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\W.DAT", "data"), NO_ERROR);
    HFILE h;
    {
        OtherProcess other("C:\\W.DAT", OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE, nullptr);
        ASSERT_TRUE(other.m_ok);
        // Asks to write, which the child denies.
        EXPECT_EQ(Open("C:\\W.DAT", h, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), ERROR_SHARING_VIOLATION);
        // Asks only to read, but its own deny-write mode clashes with the child's write access.
        // The open below drops that demand and passes.
        EXPECT_EQ(Open("C:\\W.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE), ERROR_SHARING_VIOLATION);
        ASSERT_EQ(Open("C:\\W.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
        DosClose(h);
    }
    // Here, whether or not the host lets the file be read: no reading and no shared range.
    for (const auto mode : {std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                            std::filesystem::perms::owner_write})
    {
        // The second pass takes the owner's read permission away; the results below must be the
        // same in both passes.
        std::filesystem::permissions(root.Host("c/W.DAT"), mode);
        ASSERT_EQ(Open("C:\\W.DAT", h, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE), NO_ERROR);
        HFILE second;
        EXPECT_EQ(Open("C:\\W.DAT", second, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE),
                  ERROR_SHARING_VIOLATION);
        char c;
        ULONG n = 0;
        EXPECT_EQ(DosRead(h, &c, 1, &n), ERROR_ACCESS_DENIED);
        EXPECT_EQ(DosWrite(h, "W", 1, &n), NO_ERROR);
        FILELOCK range{0, 1};
        // The last argument 1 asks for a shared range, which a handle that cannot read does not
        // get. The exclusive request below is granted.
        EXPECT_EQ(DosSetFileLocks(h, nullptr, &range, 0, 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosSetFileLocks(h, nullptr, &range, 0, 0), NO_ERROR);
        DosClose(h);
    }
    // The loop ended with the file write-only, so reading must be allowed again first. Each pass
    // wrote W at position 0, which turns "data" into "Wata".
    std::filesystem::permissions(root.Host("c/W.DAT"), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile("C:\\W.DAT"), "Wata");
}

TEST(DosFile, ReadAndWriteIntoARangeLockedElsewhereAreLockViolations)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\L.DAT", std::string(100, 'a')), NO_ERROR);
    // Offset 10 and length 20 cover bytes 10-29.
    const FILELOCK locked{10, 20};
    HFILE h;
    char buf[16];
    ULONG n;
    // Uses h by reference, so it moves whichever handle is open at the time. Transfers advance the
    // pointer, so each one below is given its position anew.
    auto at = [&](ULONG pos)
    {
        ULONG actual;
        DosSetFilePtr(h, static_cast<LONG>(pos), FILE_BEGIN, &actual);
    };
    // Held by another process, then by another handle of this process.
    for (int holder = 0; holder < 2; ++holder)
    {
        // Filled only in the first pass. It is destroyed at the end of that pass, which ends the
        // child and frees its lock before the second holder takes the same range.
        std::unique_ptr<OtherProcess> other;
        HFILE mine = 0;
        if (holder == 0)
        {
            other = std::make_unique<OtherProcess>("C:\\L.DAT", OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
                                                   &locked);
            ASSERT_TRUE(other->m_ok);
        }
        else
        {
            ASSERT_EQ(Open("C:\\L.DAT", mine, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
            ASSERT_EQ(DosSetFileLocks(mine, nullptr, &locked, 0, 0), NO_ERROR);
        }
        ASSERT_EQ(Open("C:\\L.DAT", h, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
        // Bytes 25-34 meet the lock at 25-29. The unlocked part is not delivered either, hence n
        // is 0.
        at(25);
        EXPECT_EQ(DosRead(h, buf, 10, &n), ERROR_LOCK_VIOLATION) << holder;
        EXPECT_EQ(n, 0u);
        // Bytes 5-12 meet the lock at 10-12; the free bytes 5-9 must stay unwritten too.
        at(5);
        EXPECT_EQ(DosWrite(h, "bbbbbbbb", 8, &n), ERROR_LOCK_VIOLATION) << holder;
        EXPECT_EQ(n, 0u);
        // Bytes 30-39 begin just after the lock, and the write of bytes 0-9 below ends just before
        // it, so neither is refused.
        at(30);
        EXPECT_EQ(DosRead(h, buf, 10, &n), NO_ERROR);
        EXPECT_EQ(n, 10u);
        at(0);
        EXPECT_EQ(DosWrite(h, "cccccccccc", 10, &n), NO_ERROR);
        EXPECT_EQ(n, 10u);
        // A range this handle locks itself stays its own to use.
        const FILELOCK own{50, 10};
        ASSERT_EQ(DosSetFileLocks(h, nullptr, &own, 0, 0), NO_ERROR);
        at(50);
        EXPECT_EQ(DosWrite(h, "dddd", 4, &n), NO_ERROR);
        DosClose(h);
        if (mine)
            DosClose(mine);
    }
    // Ten c's from the allowed write, then the original a's at 10 and 11: no b of the refused
    // writes got through.
    EXPECT_EQ(ReadFile("C:\\L.DAT").substr(0, 12), "ccccccccccaa");

    // A range locked after the open, while the file was open nowhere else: the open's own test
    // stands only for a first transfer that follows it at once; a later one, or the first after a
    // while, tests its range again.
    for (const bool pause : {false, true})
    {
        // This handle is opened before the other one takes its lock, so the range was still free
        // at the time of the open.
        ASSERT_EQ(Open("C:\\L.DAT", h, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
        HFILE mine;
        ASSERT_EQ(Open("C:\\L.DAT", mine, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
        ASSERT_EQ(DosSetFileLocks(mine, nullptr, &locked, 0, 0), NO_ERROR);
        // The pause lets time pass since the open; the other branch uses up the first transfer
        // with one byte at position 0. Either way the transfers below must test the range anew.
        if (pause)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        else
        {
            at(0);
            DosRead(h, buf, 1, &n);
        }
        // The second round shows that a refused transfer does not open the way for the next one.
        for (int i = 0; i < 2; ++i)
        {
            at(25);
            EXPECT_EQ(DosRead(h, buf, 10, &n), ERROR_LOCK_VIOLATION) << pause << i;
            at(5);
            EXPECT_EQ(DosWrite(h, "bbbbbbbb", 8, &n), ERROR_LOCK_VIOLATION) << pause << i;
        }
        DosClose(mine);
        DosClose(h);
    }
}

TEST(DosFile, ALockWaitRunsOnTheVirtualClock)
{
    Root root;
    os2::testing::ResetGuard reset;
    ASSERT_EQ(MakeFile("C:\\W.DAT", std::string(10, 'a')), NO_ERROR);
    HFILE a, b;
    ASSERT_EQ(Open("C:\\W.DAT", a, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
    ASSERT_EQ(Open("C:\\W.DAT", b, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE), NO_ERROR);
    const FILELOCK range{0, 10};
    ASSERT_EQ(DosSetFileLocks(a, nullptr, &range, 0, 0), NO_ERROR);
    // Gives the virtual clock a known start: 1000 plus the full wait of 60000 makes the 61000
    // checked below.
    os2::testing::SetMsCount(1000);
    // Measured on the host's clock; the limit of 5 seconds lies far below the 60 a real wait would
    // take.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DosSetFileLocks(b, nullptr, &range, 60000, 0), ERROR_LOCK_VIOLATION);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ULONG ms = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &ms, sizeof ms);
    EXPECT_EQ(ms, 61000u); // the whole minute passed on the virtual clock, none on the host's
    DosClose(a);
    DosClose(b);
}

TEST(DosFile, HandlesCloseSafelyWhileOtherThreadsUseThem)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\T.DAT", std::string(4096, 't')), NO_ERROR);
    HFILE h;
    ASSERT_EQ(Open("C:\\T.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
    // The loop below writes h at each open while the readers run, so they use this constant copy
    // instead.
    const HFILE shared = h;
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back(
            [&]
            {
                // Buffer and results belong to each thread, so the readers contend for the file
                // handle and not for this memory.
                char buf[64];
                ULONG n, pos;
                while (!stop)
                {
                    // The handle can be closed, reopened or moved by another thread between these
                    // two calls. Only the codes and the length are judged, not which of the two
                    // calls succeeded.
                    const APIRET seek = DosSetFilePtr(shared, 128, FILE_BEGIN, &pos);
                    const APIRET read = DosRead(shared, buf, sizeof buf, &n);
                    // The handle is open, closed or open again: any other answer is a fault.
                    if ((seek != NO_ERROR && seek != ERROR_INVALID_HANDLE) ||
                        (read != NO_ERROR && read != ERROR_INVALID_HANDLE) ||
                        (read == NO_ERROR && n > sizeof buf))
                        ++odd;
                }
            });
    for (int i = 0; i < 300; ++i)
    {
        // The close must succeed even while a reader is inside a call on the same handle.
        ASSERT_EQ(DosClose(shared), NO_ERROR);
        ASSERT_EQ(Open("C:\\T.DAT", h, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
        // The readers know only this one number, so the test depends on each reopen giving it
        // back.
        ASSERT_EQ(h, shared); // the lowest free handle comes back
    }
    // Must come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(odd.load(), 0);
    EXPECT_EQ(DosClose(shared), NO_ERROR);
}
