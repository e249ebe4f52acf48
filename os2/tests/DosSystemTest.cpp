/*
 * Tests the system calls that report or change the state of the emulated machine: system values,
 * the clock, the environment, error popups, beeps and the end of the process. The tests first put
 * that state in place through the testing helpers or a CONFIG.SYS in a fresh root, then read it
 * back through the Dos calls. Guards undo the changes at the end of each scope, and the exit calls
 * run in a child process because they do not return.
 */
#include "os2/DosSystem.h"
#include "os2/DosThreads.h"
#include "os2/Drives.h"
#include "os2/Os2Errors.h"
#include "os2/testing/MachineTesting.h"
#include "os2/testing/Os2Testing.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

TEST(DosSystem, QuerySysInfoValuesAndRanges)
{
    // A fresh root's drive map has C: as its boot drive, whatever the user's root says.
    os2::testing::FreshRoot root;
    os2::testing::ResetGuard reset;
    // The values are numbered from 1, so a query that starts at 1 puts value n at index n - 1.
    ULONG all[QSV_MAX] = {};
    ASSERT_EQ(DosQuerySysInfo(1, QSV_MAX, all, sizeof all), NO_ERROR);
    EXPECT_EQ(all[QSV_MAX_PATH_LENGTH - 1], 260u);
    // Drives count from A: as 1, so 3 is C:.
    EXPECT_EQ(all[QSV_BOOT_DRIVE - 1], 3u);
    EXPECT_EQ(all[QSV_VERSION_MAJOR - 1], 20u);
    EXPECT_EQ(all[QSV_VERSION_MINOR - 1], 45u);
    EXPECT_EQ(all[QSV_PAGE_SIZE - 1], 4096u);
    EXPECT_EQ(all[QSV_FOREGROUND_PROCESS - 1], os2::CurrentProcessId());

    os2::testing::SetMsCount(1234);
    ULONG two[2] = {};
    // The two numbers are neighbours, so the range fills exactly two slots and the millisecond
    // count is the second.
    ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_REVISION, QSV_MS_COUNT, two, sizeof two), NO_ERROR);
    EXPECT_EQ(two[1], 1234u);

    ULONG one = 0;
    // The range holds more than one value and the buffer has room for one. The cases after it are
    // a start below 1, a range that runs backwards, a number past the last and a null buffer.
    EXPECT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_TIME_LOW, &one, sizeof one), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQuerySysInfo(0, 1, &one, sizeof one), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(5, 4, &one, sizeof one), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(QSV_MAX + 1, QSV_MAX + 1, &one, sizeof one), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQuerySysInfo(1, 1, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST(DosSystem, TimeInSecondsFollowsTheLocalClock)
{
    os2::testing::ResetGuard reset;
    // 9 September 2001, 01:46:40, is 1,000,000,000 seconds after the start of 1970. The expected
    // value is that round number, so the clock's fields are counted as they stand, with no time
    // zone shift.
    DATETIME dt{};
    dt.year = 2001;
    dt.month = 9;
    dt.day = 9;
    dt.hours = 1;
    dt.minutes = 46;
    dt.seconds = 40;
    os2::testing::SetClock(dt);
    ULONG t[2] = {};
    ASSERT_EQ(DosQuerySysInfo(QSV_TIME_LOW, QSV_TIME_HIGH, t, sizeof t), NO_ERROR);
    EXPECT_EQ(t[0], 1000000000u);
    // The count still fits in 32 bits, which leaves the high half 0.
    EXPECT_EQ(t[1], 0u);
}

TEST(DosSystem, ScanEnvReadsTheMachinesEnvironmentNotTheHosts)
{
    os2::testing::FreshRoot root;
    {
        // The inner scope closes the stream, so the text is on disk before the first scan. Binary
        // mode keeps the \r\n line ends as written.
        std::ofstream config(os2::BootDriveHostRoot() + "/CONFIG.SYS", std::ios::binary);
        // The lines cover the parsing rules: blanks before SET and lower case are accepted, blanks
        // around the name are dropped, a REM line and a line without SET define nothing, and a
        // later SET replaces an earlier one.
        config << "LIBPATH=.;C:\\OS2\\DLL;\r\n"
                  "  set TEMP=C:\\TMP\r\n"
                  "SET  AUTOSTART = PROGRAMS,TASKLIST\r\n"
                  "REM SET IGNORED=1\r\n"
                  "SET TEMP=D:\\LATER\r\n";
    }
    // The host's variables do not show through (the host's value is put back afterwards).
    const char* hostBefore = std::getenv("LU_SCAN_ENV_HOST");
    // Copied, because the pointer from getenv may no longer be valid after the setenv below.
    const std::string saved = hostBefore ? hostBefore : "";
    ::setenv("LU_SCAN_ENV_HOST", "host", 1);
    PCSZ value = nullptr;
    // The variable is certainly set in the host at this point, so finding it would mean the scan
    // reads the host's environment.
    EXPECT_EQ(DosScanEnv("LU_SCAN_ENV_HOST", &value), ERROR_ENVVAR_NOT_FOUND);
    if (hostBefore)
        ::setenv("LU_SCAN_ENV_HOST", saved.c_str(), 1);
    else
        ::unsetenv("LU_SCAN_ENV_HOST");
    ASSERT_EQ(DosScanEnv("TEMP", &value), NO_ERROR);
    EXPECT_STREQ(value, "D:\\LATER"); // the last SET wins
    ASSERT_EQ(DosScanEnv("AUTOSTART", &value), NO_ERROR);
    // The blank after the equals sign belongs to the value, unlike the one before it, which is not
    // part of the name.
    EXPECT_STREQ(value, " PROGRAMS,TASKLIST");
    // The lookup is case-sensitive, although the keyword SET is not.
    EXPECT_EQ(DosScanEnv("temp", &value), ERROR_ENVVAR_NOT_FOUND);
    EXPECT_EQ(DosScanEnv("IGNORED", &value), ERROR_ENVVAR_NOT_FOUND);
    EXPECT_EQ(DosScanEnv("LIBPATH", &value), ERROR_ENVVAR_NOT_FOUND);
    {
        // A test's change lasts for its guard, then the value before comes back.
        os2::testing::ScopedEnv temp("TEMP", "C:\\OTHER");
        os2::testing::ScopedEnv added("LU_SCAN_ENV_TEST", "x");
        // A null value takes the variable away for the life of the guard.
        os2::testing::ScopedEnv removed("AUTOSTART", nullptr);
        ASSERT_EQ(DosScanEnv("TEMP", &value), NO_ERROR);
        EXPECT_STREQ(value, "C:\\OTHER");
        EXPECT_EQ(DosScanEnv("LU_SCAN_ENV_TEST", &value), NO_ERROR);
        EXPECT_EQ(DosScanEnv("AUTOSTART", &value), ERROR_ENVVAR_NOT_FOUND);
    }
    // Scanned again after the guards are gone: the changed value is back, the added name is gone
    // and the removed one can be found.
    ASSERT_EQ(DosScanEnv("TEMP", &value), NO_ERROR);
    EXPECT_STREQ(value, "D:\\LATER");
    EXPECT_EQ(DosScanEnv("LU_SCAN_ENV_TEST", &value), ERROR_ENVVAR_NOT_FOUND);
    EXPECT_EQ(DosScanEnv("AUTOSTART", &value), NO_ERROR);
    EXPECT_EQ(DosScanEnv(nullptr, &value), ERROR_INVALID_PARAMETER);
}

TEST(DosSystem, ErrorPopupsAndBeepsAreRecorded)
{
    os2::testing::ResetGuard reset;
    EXPECT_TRUE(os2::testing::HardErrorPopupsEnabled());
    EXPECT_EQ(DosError(FERR_DISABLEHARDERR), NO_ERROR);
    EXPECT_FALSE(os2::testing::HardErrorPopupsEnabled());
    // One call carries both settings: hard error popups go on and exception popups go off.
    EXPECT_EQ(DosError(FERR_ENABLEHARDERR | FERR_DISABLEEXCEPTION), NO_ERROR);
    EXPECT_TRUE(os2::testing::HardErrorPopupsEnabled());
    EXPECT_FALSE(os2::ExceptionPopupsEnabled());
    EXPECT_EQ(DosError(4), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(DosBeep(440, 100), NO_ERROR);
    // 0x25 (37) is the lowest frequency accepted; 0x24 is just below the range and 0x8000 is above
    // it.
    EXPECT_EQ(DosBeep(0x25, 1), NO_ERROR);
    EXPECT_EQ(DosBeep(0x24, 1), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(0x8000, 1), ERROR_INVALID_FREQUENCY);
    const auto beeps = os2::testing::Beeps();
    // Four calls were made, but the two refused ones leave no record.
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_EQ(beeps[0].frequency, 440u);
    EXPECT_EQ(beeps[0].duration, 100u);
    os2::testing::Reset();
    EXPECT_TRUE(os2::testing::Beeps().empty());
}

TEST(DosSystemDeathTest, ExitEndsTheProcessWithTheLowByte)
{
    // The threadsafe style runs the test program anew for the child instead of going on from a
    // fork, which matters once other tests have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit status keeps the low eight bits: 0x1FF & 0xFF = 0xFF.
    EXPECT_EXIT(DosExit(EXIT_PROCESS, 0x1FF), testing::ExitedWithCode(0xFF), "");
    // Ending the main thread ends the process too, with the code given.
    EXPECT_EXIT(DosExit(EXIT_THREAD, 3), testing::ExitedWithCode(3), "");
}
