/*
 * Checks that a file's last-write stamp is converted to the test clock's zone when queried and
 * back when set. For each zone the test puts a known UTC moment on the host file, reads the packed
 * words, wipes the host stamp and writes the words back.
 */
#include "os2/FileInfo.h"
#include "os2/DosPathInfo.h"
#include "os2/tests/FileTestSupport.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using filetest::MakeFile;
using filetest::Root;

TEST(FileInfo, StampsArePackedInTheStandInClocksZone)
{
    Root root;
    os2::testing::ResetGuard guard;
    ASSERT_EQ(MakeFile("C:\\Z.DAT", "z"), NO_ERROR);
    const std::string host = root.Host("c/Z.DAT");
    std::tm utc{};
    // tm_year counts from 1900 and tm_mon from zero, hence 121 and 2.
    utc.tm_year = 121; // 2021-03-04 05:06:08 UTC
    utc.tm_mon = 2;
    utc.tm_mday = 4;
    utc.tm_hour = 5;
    utc.tm_min = 6;
    utc.tm_sec = 8;
    const std::time_t when = timegm(&utc);

    struct Case
    {
        // Positive is west and is subtracted from UTC: -600 turns 05:06 into 15:06, 360 turns it
        // into 23:06 the day before.
        SHORT minutesWest;
        USHORT day, hours; // of 2021-03-04 05:06:08 UTC in that zone
    } cases[] = {{0, 4, 5}, {-600, 4, 15}, {360, 3, 23}};
    for (const Case& c : cases)
    {
        DATETIME dt{};
        dt.day = 1;
        dt.month = 1;
        dt.year = 2024;
        dt.timezone = c.minutesWest;
        os2::testing::SetClock(dt);

        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
        FILESTATUS3 fs{};
        ASSERT_EQ(DosQueryPathInfo("C:\\Z.DAT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
        EXPECT_EQ(fs.fdateLastWrite.day, c.day) << c.minutesWest;
        EXPECT_EQ(fs.ftimeLastWrite.hours, c.hours) << c.minutesWest;
        EXPECT_EQ(fs.ftimeLastWrite.minutes, 6) << c.minutesWest;
        // Seconds are packed in units of two, so 8 reads as 4; an odd second would not survive the
        // round trip.
        EXPECT_EQ(fs.ftimeLastWrite.twosecs, 4) << c.minutesWest;

        // Set back as the same words: the host stamp is the same moment.
        const struct timespec zero[2] = {{0, 0}, {0, 0}};
        // Without this the final check would pass even if the set call changed nothing.
        ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), zero, 0), 0);
        FILESTATUS3 set{};
        set.fdateLastWrite = fs.fdateLastWrite;
        set.ftimeLastWrite = fs.ftimeLastWrite;
        set.attrFile = fs.attrFile;
        ASSERT_EQ(DosSetPathInfo("C:\\Z.DAT", FIL_STANDARD, &set, sizeof set, 0), NO_ERROR);
        struct stat st;
        ASSERT_EQ(::stat(host.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, when) << c.minutesWest;
    }
}
