/*
 * Checks the installer's system services against a simulated OS/2 machine: free space, file stamps
 * and attributes, profile strings, the system requirements and the reboot. Each test builds a
 * Root, whose drive map and folder the calls then work on, and compares the results with figures
 * set up beforehand or with what the simulation recorded. The requirements and reboot tests also
 * start the GUI library, because they look at message boxes and at the queue handles passed to the
 * shutdown. There the Root comes first, so that the library starts on a prepared machine.
 */
#include "setup/services/Os2Services.h"

#include "gui/base/System.h"
#include "os2/DosDisk.h"
#include "os2/DosFile.h"
#include "os2/DosPathInfo.h"
#include "os2/ModuleState.h"
#include "os2/desktop/WinShutdown.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/testing/MachineTesting.h"
#include "setup/services/tests/ServicesGui.h"
#include "setup/services/tests/ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using servicestest::Root;
using servicestest::ServicesGui;
using servicestest::StringRecord;
using tools::Std;

TEST(Os2FreeSpace, CountsIn64BitsAndKeeps100KBOnTheBootDrive)
{
    // The limits are bytes: C: has 1024 KB, D: 5 GiB and E: exactly 100 KB, while F: is not ready.
    Root root("[C]\npath=c\nboot=1\nfreelimit=1048576\n"
              "[D]\npath=d\nfreelimit=5368709120\n"
              "[E]\npath=e\nfreelimit=102400\nboot=0\n"
              "[F]\npath=f\nnotready=1\n");
    // Drives are numbered from 0 for A: here, so 2 is C:. DosSetDefaultDisk() below counts from 1,
    // where 4 is D:.
    EXPECT_EQ(Os2GetDriveFreeKB(2), 1024u);
    // The path need not exist, as only its drive counts. The boot drive holds back 100 KB, so 1024
    // becomes 924; the query by number above gives the full figure.
    EXPECT_EQ(Os2GetFreeSpaceKB("C:\\any\\file"), 1024u - 100);
    // Beyond 4 GiB the product of units, sectors and bytes needs 64 bits.
    EXPECT_EQ(Os2GetDriveFreeKB(3), 5u * 1024 * 1024);
    EXPECT_EQ(Os2GetFreeSpaceKB("d:\\"), 5u * 1024 * 1024);
    // The same 100 KB that would leave nothing on a boot drive is reported whole here.
    EXPECT_EQ(Os2GetFreeSpaceKB("E:\\"), 100u);
    // A drive that is not ready and one that is not in the map (24 is Y:) both count as 0, with no
    // error for the caller to handle.
    EXPECT_EQ(Os2GetDriveFreeKB(5), 0u);
    EXPECT_EQ(Os2GetFreeSpaceKB("F:\\x"), 0u);
    EXPECT_EQ(Os2GetDriveFreeKB(25 - 1), 0u);
    // A relative path is on the current drive.
    ASSERT_EQ(DosSetDefaultDisk(4), 0u);
    EXPECT_EQ(Os2GetFreeSpaceKB("relative"), 5u * 1024 * 1024);
}

TEST(Os2FreeSpace, TheBootDriveWith100KBOrLessGivesNothing)
{
    // These are 100 KB, 50 KB and nothing. The result has to stop at 0, since an unsigned 50 - 100
    // would wrap to a huge amount of free space.
    for (const char* limit : {"102400", "51200", "0"})
    {
        const std::string ini = std::string("[C]\npath=c\nboot=1\nfreelimit=") + limit + "\n";
        Root root(ini.c_str());
        EXPECT_EQ(Os2GetFreeSpaceKB("C:\\"), 0u) << limit;
    }
    // 104448 bytes are 102 KB, yet 0 is expected and not 2, whereas the 104 KB below give 4. The
    // amount moves in steps coarser than 1 KB.
    Root root("[C]\npath=c\nboot=1\nfreelimit=104448\n");
    EXPECT_EQ(Os2GetFreeSpaceKB("C:\\"), 0u);
    // The second map takes over while the first Root is still in scope.
    Root more("[C]\npath=c\nboot=1\nfreelimit=106496\n");
    EXPECT_EQ(Os2GetFreeSpaceKB("C:\\"), 4u);
}

TEST(Os2SetFileDateTime, SetsAllThreeStampsAndHoldsTheYearInRange)
{
    Root root;
    root.Write("c/file", "x");
    struct Case
    {
        // The date is read as decimal YYYYMMDD and the time as HHMMSS with two more digits for
        // hundredths, so 23595999 is 23:59:59.99. The expected year counts from 1980, so 2024 is
        // 44. A negative time stands for the same clock time: -12304500 gives 12:30.
        ULONG date;
        LONG time;
        int day, month, year, hours, minutes;
    };
    const Case cases[] = {
        {19800101, 0, 1, 1, 0, 0, 0},
        {20241231, 23595999, 31, 12, 44, 23, 59},
        {19991105, -12304500, 5, 11, 19, 12, 30},
        {21070601, 1000000, 1, 6, 127, 1, 0},
        // Outside the field: held at the ends, not wrapped.
        {22000601, 1000000, 1, 6, 127, 1, 0},
        {19700601, 1000000, 1, 6, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        Os2SetFileDateTime("C:\\file", c.date, c.time);
        FILESTATUS3 status{};
        ASSERT_EQ(DosQueryPathInfo("C:\\file", FIL_STANDARD, &status, sizeof status), 0u);
        for (const auto& [d, t] : {std::pair{status.fdateCreation, status.ftimeCreation},
                                   std::pair{status.fdateLastAccess, status.ftimeLastAccess},
                                   std::pair{status.fdateLastWrite, status.ftimeLastWrite}})
        {
            EXPECT_EQ(d.day, c.day) << c.date;
            EXPECT_EQ(d.month, c.month) << c.date;
            EXPECT_EQ(d.year, c.year) << c.date;
            EXPECT_EQ(t.hours, c.hours) << c.date;
            EXPECT_EQ(t.minutes, c.minutes) << c.date;
            // Seconds are dropped, even the 59 of the second case.
            EXPECT_EQ(t.twosecs, 0) << c.date;
        }
    }
    // Setting the stamps of a missing file must not create it.
    Os2SetFileDateTime("C:\\missing", 19800101, 0);
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/missing")));
}

TEST(Os2ClearReadOnly, KeepsTheOtherAttributes)
{
    Root root;
    root.Write("c/file", "x");
    FILESTATUS3 status{};
    // Two attributes are set so that clearing one can be told from clearing all.
    status.attrFile = FILE_READONLY | FILE_HIDDEN;
    ASSERT_EQ(DosSetPathInfo("C:\\file", FIL_STANDARD, &status, sizeof status, 0), 0u);
    EXPECT_TRUE(Os2ClearReadOnly("C:\\file"));
    ASSERT_EQ(DosQueryPathInfo("C:\\file", FIL_STANDARD, &status, sizeof status), 0u);
    // Only the two bits of interest are compared, so another attribute on the file does not
    // disturb the check.
    EXPECT_EQ(status.attrFile & (FILE_READONLY | FILE_HIDDEN), FILE_HIDDEN);
    EXPECT_FALSE(Os2ClearReadOnly("C:\\missing"));
}

TEST(Os2ProfileStrings, WriteDeleteKeyDeleteApplicationAndLongValues)
{
    Root root;
    // A missing key reads as an empty string, so a caller cannot tell it from an empty value.
    EXPECT_EQ(Std(Os2QueryProfileString("App", "Key")), "");
    ASSERT_TRUE(Os2WriteProfileString("App", "Key", "Value"));
    ASSERT_TRUE(Os2WriteProfileString("App", "Other", "Second"));
    EXPECT_EQ(Std(Os2QueryProfileString("App", "Key")), "Value");
    ASSERT_TRUE(Os2WriteProfileString("App", "Key", ""));
    EXPECT_EQ(Std(Os2QueryProfileString("App", "Key")), "");
    EXPECT_EQ(Std(Os2QueryProfileString("App", "Other")), "Second");
    // An empty key removes the whole application and the value is not used: "Other", still there a
    // moment ago, is gone afterwards.
    ASSERT_TRUE(Os2WriteProfileString("App", "", "ignored"));
    EXPECT_EQ(Std(Os2QueryProfileString("App", "Other")), "");
    // Well beyond 255 bytes, whole.
    const std::string thousand(1000, 'v');
    ASSERT_TRUE(Os2WriteProfileString("App", "Long", thousand.c_str()));
    EXPECT_EQ(Std(Os2QueryProfileString("App", "Long")), thousand);
}

TEST(Os2SystemCheck, WarnsOfEachShortcomingInABoxWithTheResourceTextAndAlwaysPasses)
{
    Root root;
    // Each warning text is its own string resource, so the texts shown tell which check raised a
    // box and in what order.
    const std::vector<BYTE> bundle = os2::testing::MakeBundle(
        {StringRecord(4011, "processor"), StringRecord(4012, "version"), StringRecord(4013, "memory")});
    struct Case
    {
        ULONG cpu, major, minor, memoryKB;
        std::vector<std::string> warnings;
    };
    // The limits show in neighbouring rows: 7000 KB passes and 6999 warns, version 20.0 passes and
    // 10.30 warns, processor types 2 to 4 pass while 1 and 5 warn. Several shortcomings give one
    // box each, in the order processor, version, memory.
    const Case cases[] = {
        {4, 20, 45, 16384, {}},
        {2, 20, 0, 7000, {}},
        {3, 20, 10, 8192, {}},
        {5, 20, 45, 16384, {"processor"}},
        {1, 10, 30, 6999, {"processor", "version", "memory"}},
        {4, 10, 30, 16384, {"version"}},
        {4, 20, 45, 4096, {"memory"}},
    };
    for (const Case& c : cases)
    {
        // The machine values have to be set before Start(), because the library reads them as it
        // starts. That is also why the session is made anew for each case.
        os2::testing::SetProcessorType(c.cpu);
        os2::testing::SetVersion(c.major, c.minor);
        os2::testing::SetTotalMemory(c.memoryKB * 1024);
        ASSERT_TRUE(os2::SetProgramBundle(bundle.data(), static_cast<ULONG>(bundle.size())));
        ServicesGui gui;
        ASSERT_TRUE(gui.Start());
        EXPECT_EQ(System::GetCPUType(), c.cpu);
        // Version 20.45 becomes 20 * 10 + 45 = 245.
        EXPECT_EQ(System::GetGUIVersion(), c.major * 10 + c.minor);
        // The list of shown boxes may hold earlier ones, so only entries from this count on belong
        // to the case.
        const size_t before = os2::ShownMessageBoxes().size();
        // One OK is queued for each box expected, as nobody is there to press it.
        os2::AnswerMessageBoxes(std::vector<ULONG>(c.warnings.size(), MBID_OK));
        // The check succeeds even with all three warnings: it informs the user but does not stop
        // the installation.
        EXPECT_TRUE(CheckSystemRequirements(nullptr));
        const std::vector<os2::MessageBoxRecord> shown = os2::ShownMessageBoxes();
        std::vector<std::string> texts;
        for (size_t i = before; i < shown.size(); ++i)
        {
            texts.push_back(shown[i].text);
            EXPECT_EQ(shown[i].style & (MB_WARNING | MB_OK | MB_OKCANCEL | MB_YESNO), MB_WARNING | MB_OK);
        }
        EXPECT_EQ(texts, c.warnings) << c.cpu << " " << c.major << "." << c.minor;
        EXPECT_TRUE(gui.app.exceptions.empty());
    }
    // The stand-in's own machine passes.
    os2::testing::Reset();
    ServicesGui gui;
    ASSERT_TRUE(gui.Start());
    const size_t before = os2::ShownMessageBoxes().size();
    EXPECT_TRUE(CheckSystemRequirements(nullptr));
    // The default machine's memory is not fixed here, so the absence of boxes is only required
    // from the 7000 KB limit upwards.
    if (Os2GetTotalMemoryKB() >= 7000)
    {
        EXPECT_EQ(os2::ShownMessageBoxes().size(), before);
    }
}

TEST(Os2Reboot, LeavesTheMarkerOnlyForAutostartedProgramsAndAsksForShutdown)
{
    struct Case
    {
        const char* autostart; // null: absent
        bool marker;
    };
    // The word counts in all lower or all upper case and also inside a comma-separated list, but
    // not as "Programs". An absent variable and an empty one both leave no marker.
    const Case cases[] = {
        {nullptr, false},
        {"programs", true},
        {"PROGRAMS", true},
        {"Programs", false},
        {"TASKLIST,PROGRAMS,FOLDERS", true},
        {"", false},
    };
    for (const Case& c : cases)
    {
        Root root;
        ServicesGui gui;
        ASSERT_TRUE(gui.Start());
        if (c.autostart)
            os2::testing::SetEnvironment("AUTOSTART", c.autostart);
        else
            os2::testing::UnsetEnvironment("AUTOSTART");
        EXPECT_FALSE(RebootMarkerExists());
        // The reboot reports success with or without a marker, and the simulation records the
        // shutdown request instead of carrying it out.
        EXPECT_TRUE(RebootSystem());
        EXPECT_EQ(RebootMarkerExists() != 0, c.marker) << (c.autostart ? c.autostart : "absent");
        if (c.marker)
        {
            EXPECT_EQ(root.Read("c/_setup.tmp"), "123\r\n");
        }
        const auto requests = os2::ShutdownRequests();
        ASSERT_EQ(requests.size(), 1u);
        // The request must carry the handles of the running library, not ones made for the
        // purpose.
        EXPECT_EQ(requests[0].hab, gui.Hab());
        EXPECT_EQ(requests[0].hmq, gui.Hmq());
        // Deleting reports whether there was a marker to delete, so it fails in the cases that
        // left none.
        EXPECT_EQ(DeleteRebootMarker() != 0, c.marker);
        EXPECT_FALSE(RebootMarkerExists());
    }
}
