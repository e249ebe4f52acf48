/*
 * Tests how the drive map turns host directories into drives and how the file calls see them. Each
 * test builds a Root, from the default map or from an ini text with one section per drive, and
 * then compares what the Dos calls report with the map and the host file system. The current
 * drive, the directory of each drive and the remaining free space are state that carries from one
 * call to the next, so the order of the steps inside a test matters.
 */
#include "os2/Drives.h"
#include "os2/DosDisk.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/DosPathInfo.h"
#include "os2/testing/DriveMap.h"
#include "os2/tests/FileTestSupport.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using filetest::Root;

TEST(Drives, DefaultMapHasBootDriveCAndHostDriveZ)
{
    Root root;
    // The drive letter is taken in either case. A letter missing from the map gives an empty root.
    EXPECT_EQ(os2::DriveHostRoot('c'), root.Host("c"));
    EXPECT_EQ(os2::DriveHostRoot('Z'), "/");
    EXPECT_EQ(os2::DriveHostRoot('D'), "");
    EXPECT_EQ(os2::BootDrive(), 'C');
    EXPECT_TRUE(std::filesystem::exists(root.Host("drives.ini")));
    EXPECT_TRUE(std::filesystem::exists(root.Host("c/CONFIG.SYS")));
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("c/OS2")));
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    EXPECT_EQ(disk, 3u);
    // One bit per drive from A: as bit 0, so C: is bit 2 and Z: is bit 25.
    EXPECT_EQ(map, (1u << 2) | (1u << 25));

    // Every host path is reachable through Z:.
    const std::string host = root.Host("c/CONFIG.SYS");
    // Z: stands for the host's root directory, so its letter in front of an absolute host path
    // makes a valid name, forward slashes included.
    std::string viaZ = "Z:" + host;
    FILESTATUS3 fs;
    EXPECT_EQ(DosQueryPathInfo(viaZ.c_str(), FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_GT(fs.cbFile, 0u);
}

TEST(Drives, AttributesComeFromTheMap)
{
    Root root("[C]\npath=c\nboot=1\n[A]\npath=a\nfs=FAT\nremovable=1\n[E]\npath=e\nfs=CDFS\nremovable=1\n"
              "notready=1\n[N]\npath=n\nfs=NWFS\nremote=1\nlabel=NETWORK\n");
    // Starts at 9 so that an untouched byte would fail. A: is the one floppy; E: is removable as
    // well, but a CDFS drive does not count.
    BYTE floppies = 9;
    ASSERT_EQ(DosDevConfig(&floppies, DEVINFO_FLOPPY), NO_ERROR);
    EXPECT_EQ(floppies, 1);

    // The removable query through a drive handle.
    struct Case
    {
        const char* drive;
        APIRET open;
        BYTE removable;
    } cases[] = {
        {"a:", NO_ERROR, 0}, {"c:", NO_ERROR, 1}, {"e:", ERROR_NOT_READY, 0}, {"q:", ERROR_INVALID_DRIVE, 0}};
    for (const Case& c : cases)
    {
        HFILE h;
        ULONG action;
        // The DASD flag opens the drive itself, which is why the name is a bare letter and colon.
        const APIRET rc = DosOpen(c.drive, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                                  OPEN_FLAGS_DASD | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr);
        ASSERT_EQ(rc, c.open) << c.drive;
        if (rc)
            continue;
        // 7 is neither answer, so a call that leaves the byte alone is noticed.
        BYTE param = 0, data = 7;
        ULONG plen = 1, dlen = 1;
        ASSERT_EQ(DosDevIOCtl(h, IOCTL_DISK, DSK_BLOCKREMOVABLE, &param, 1, &plen, &data, 1, &dlen),
                  NO_ERROR);
        EXPECT_EQ(data, c.removable) << c.drive;
        // The same handle with another category must be refused, not answered as a disk request.
        EXPECT_EQ(DosDevIOCtl(h, 5, 1, &param, 1, &plen, &data, 1, &dlen), ERROR_INVALID_CATEGORY);
        DosClose(h);
    }

    // The attached file systems, by drive number, up to the end of the alphabet.
    alignas(4) BYTE buf[64];
    auto* q = reinterpret_cast<FSQBUFFER2*>(buf);
    ULONG len = sizeof buf;
    ASSERT_EQ(DosQueryFSAttach(nullptr, 14, FSAIL_DRVNUMBER, q, &len), NO_ERROR);
    EXPECT_EQ(q->iType, FSAT_REMOTEDRV);
    EXPECT_STREQ(reinterpret_cast<char*>(q->szName), "N:");
    // The names lie one after the other in the buffer, each with its terminator. cbName leaves the
    // terminator out, hence the + 1 to reach the file system name.
    EXPECT_STREQ(reinterpret_cast<char*>(q->szName + q->cbName + 1), "NWFS");
    // The length goes in as the buffer size and may come back changed, so it is set again before
    // each query that could succeed.
    len = sizeof buf;
    ASSERT_EQ(DosQueryFSAttach(nullptr, 3, FSAIL_DRVNUMBER, q, &len), NO_ERROR);
    EXPECT_EQ(q->iType, FSAT_LOCALDRV);
    EXPECT_STREQ(reinterpret_cast<char*>(q->szName + q->cbName + 1), "HPFS");
    len = sizeof buf;
    // Number 4 is D:, a gap in the map, and gives an error of its own. 27 lies past Z: and ends
    // the enumeration, so a caller counting upwards can skip gaps and still stop.
    EXPECT_EQ(DosQueryFSAttach(nullptr, 4, FSAIL_DRVNUMBER, q, &len), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSAttach(nullptr, 27, FSAIL_DRVNUMBER, q, &len), ERROR_NO_MORE_ITEMS);
    len = 8;
    EXPECT_EQ(DosQueryFSAttach(nullptr, 3, FSAIL_DRVNUMBER, q, &len), ERROR_BUFFER_OVERFLOW);

    FSINFO info;
    ASSERT_EQ(DosQueryFSInfo(14, FSIL_VOLSER, &info, sizeof info), NO_ERROR);
    EXPECT_EQ(std::string(info.vol.szVolLabel, info.vol.cch), "NETWORK");
    // E: is in the map but not ready, D: is not in it at all, and the two get different errors.
    EXPECT_EQ(DosQueryFSInfo(5, FSIL_VOLSER, &info, sizeof info), ERROR_NOT_READY);
    EXPECT_EQ(DosQueryFSInfo(4, FSIL_VOLSER, &info, sizeof info), ERROR_INVALID_DRIVE);
    FILESTATUS3 fs;
    EXPECT_EQ(DosQueryPathInfo("E:\\X", FIL_STANDARD, &fs, sizeof fs), ERROR_NOT_READY);
}

TEST(Drives, FreeSpaceLimitRunsOutLikeAFullDisk)
{
    Root root("[C]\npath=c\nboot=1\nfreelimit=10000\n");
    FSALLOCATE a;
    ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a), NO_ERROR);
    // Free space is reported in whole units, so the limit of 10000 bytes shows as 8192.
    EXPECT_EQ(static_cast<std::uint64_t>(a.cUnitAvail) * a.cSectorUnit * a.cbSector, 8192u);

    HFILE h;
    ULONG action, written = 0;
    ASSERT_EQ(DosOpen("C:\\BIG", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    const std::string block(6000, 'x');
    EXPECT_EQ(DosWrite(h, block.data(), 6000, &written), NO_ERROR);
    EXPECT_EQ(written, 6000u);
    // The second block only partly fits, the third not at all, without an error code.
    EXPECT_EQ(DosWrite(h, block.data(), 6000, &written), NO_ERROR);
    // 10000 - 6000 = 4000 bytes were left. A full disk shows in the count written and not in the
    // return code, so callers have to compare the two.
    EXPECT_EQ(written, 4000u);
    EXPECT_EQ(DosWrite(h, block.data(), 6000, &written), NO_ERROR);
    EXPECT_EQ(written, 0u);
    // Unlike a write, a size that does not fit is an error.
    EXPECT_EQ(DosSetFileSize(h, 20000), ERROR_DISK_FULL);
    DosClose(h);
    EXPECT_EQ(os2::DriveFreeBytes('C'), 0u);
    ASSERT_EQ(DosDelete("C:\\BIG"), NO_ERROR);
    // Deleting the file gives back all the bytes that it had used.
    EXPECT_EQ(os2::DriveFreeBytes('C'), 10000u);
}

TEST(Drives, CurrentDiskAndPerDriveDirectories)
{
    Root root(filetest::kTwoDrives);
    ASSERT_EQ(DosCreateDir("C:\\Apps", nullptr), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\Apps\\Tool", nullptr), NO_ERROR);
    ASSERT_EQ(DosCreateDir("D:\\DATA", nullptr), NO_ERROR);

    // Sets the directory of C: and then of D:. Neither call changes the current drive, so the
    // query for drive 0 below still answers for C:.
    ASSERT_EQ(DosSetCurrentDir("c:\\APPS\\tool"), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("D:data"), NO_ERROR);
    BYTE buf[64];
    ULONG len = sizeof buf;
    ASSERT_EQ(DosQueryCurrentDir(0, buf, &len), NO_ERROR);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "Apps\\Tool"); // stored case
    len = sizeof buf;
    ASSERT_EQ(DosQueryCurrentDir(4, buf, &len), NO_ERROR);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "DATA");
    len = 3;
    EXPECT_EQ(DosQueryCurrentDir(3, buf, &len), ERROR_BUFFER_OVERFLOW);
    // On overflow the length comes back as the size needed: the 9 characters of Apps\Tool and the
    // terminator.
    EXPECT_EQ(len, 10u);

    // Relative names resolve against the drive's own directory; "..", "/" and "\" both work.
    ASSERT_EQ(filetest::MakeFile("x.txt", "one"), NO_ERROR);
    EXPECT_EQ(filetest::ReadFile("C:\\apps\\TOOL\\X.TXT"), "one");
    EXPECT_EQ(filetest::ReadFile("../tool/./x.txt"), "one");
    // A drive letter without a backslash means the current directory of that drive, so this file
    // lands in D:\DATA.
    ASSERT_EQ(filetest::MakeFile("D:y.txt", "two"), NO_ERROR);
    EXPECT_EQ(filetest::ReadFile("D:/data/Y.TXT"), "two");

    EXPECT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    EXPECT_EQ(filetest::ReadFile("y.txt"), "two");
    EXPECT_EQ(filetest::ReadFile("\\data\\y.txt"), "two");
    EXPECT_EQ(DosSetDefaultDisk(5), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosSetCurrentDir("C:\\missing"), ERROR_PATH_NOT_FOUND);

    char full[CCHMAXPATH];
    // Resolved on C: although D: is now the default, and from C:\Apps\Tool, which the failed
    // change above left alone. Neither the tool directory in the name nor NEW.FILE exists: the
    // name is worked out as text.
    ASSERT_EQ(DosQueryPathInfo("c:tool\\..\\NEW.FILE", FIL_QUERYFULLNAME, full, sizeof full), NO_ERROR);
    EXPECT_STREQ(full, "C:\\Apps\\Tool\\NEW.FILE");
    // C:\APPS holds the current directory of C:, which protects it even while another drive is the
    // default.
    EXPECT_EQ(DosDeleteDir("C:\\APPS"), ERROR_CURRENT_DIRECTORY);
}

TEST(Drives, RequestsThatDoNotFitLeaveTheFreeSpaceAsItWas)
{
    Root root("[C]\npath=c\nboot=1\nfreelimit=10000\n");
    HFILE h;
    ULONG action, written = 0;
    // The initial size of 20000 exceeds the limit, so the open fails and must not keep any of the
    // space.
    EXPECT_EQ(DosOpen("C:\\HUGE", &h, &action, 20000, 0, OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
              ERROR_DISK_FULL);
    EXPECT_EQ(os2::DriveFreeBytes('C'), 10000u);

    ASSERT_EQ(DosOpen("C:\\A", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    EXPECT_EQ(DosSetFileSize(h, 20000), ERROR_DISK_FULL);
    EXPECT_EQ(os2::DriveFreeBytes('C'), 10000u);
    const std::string block(6000, 'x');
    ASSERT_EQ(DosWrite(h, block.data(), 6000, &written), NO_ERROR);
    DosClose(h);
    EXPECT_EQ(os2::DriveFreeBytes('C'), 4000u);

    // The source holds 6000 bytes and 4000 are free. A copy that fails part way must return what
    // it took.
    EXPECT_EQ(DosCopy("C:\\A", "C:\\B", 0), ERROR_DISK_FULL);
    EXPECT_EQ(os2::DriveFreeBytes('C'), 4000u);
}

TEST(Drives, ARelativePathClimbingOutOfTheRootMakesNoHostDirectory)
{
    // The map's D: path leads to a sibling of the root's own directory, under a name derived from
    // the root's so that it does not meet another test's.
    Root root;
    const std::filesystem::path base(root.root.Path());
    const std::string outsideName = base.filename().string() + "-outside";
    const std::filesystem::path outside = base.parent_path() / outsideName / "d";
    os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=../" + outsideName + "/d\n");
    // The query looks D: up in the new map: the drive must be known although its host directory is
    // not made.
    os2::DriveInfo d;
    const bool known = os2::QueryDrive('D', d);
    // Recorded before the clean-up and checked after it, so a directory made by mistake does not
    // outlive a failing test.
    const bool made = std::filesystem::exists(outside);
    std::error_code ec;
    std::filesystem::remove_all(outside.parent_path(), ec);
    EXPECT_TRUE(known);
    EXPECT_FALSE(made);
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("c")));
}
