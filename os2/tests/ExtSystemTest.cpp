/*
 * Checks that test overrides of processor type, version, memory size and environment show through
 * the ordinary query calls, and that a reset drops them. The single test records the defaults,
 * overrides them, queries, resets and queries again, so its blocks depend on their order.
 */
#include "os2/ExtSystem.h"

#include "os2/DosSystem.h"
#include "os2/Os2Errors.h"
#include "os2/testing/MachineTesting.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(MachineValues, TestsSetThemAndResetPutsTheHostsBack)
{
    os2::testing::ResetGuard guard;
    ::setenv("LU_TEST_HOST_VAR", "host", 1);
    ULONG type = 0;
    ASSERT_EQ(ExtQueryProcessorType(&type), NO_ERROR);
    EXPECT_EQ(type, 4u);
    ULONG hostMemory = 0;
    // Kept until after the reset, since the memory size differs between machines and cannot be a
    // constant here.
    ASSERT_EQ(DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTPHYSMEM, &hostMemory, sizeof hostMemory), NO_ERROR);

    os2::testing::SetProcessorType(1);
    os2::testing::SetVersion(20, 10);
    os2::testing::SetTotalMemory(4096 * 1024);
    os2::testing::SetEnvironment("LU_TEST_VAR", "first");
    PCSZ first = nullptr;
    // This pointer is held while the same name is set again, to check below that replacing a value
    // leaves it readable.
    ASSERT_EQ(DosScanEnv("LU_TEST_VAR", &first), NO_ERROR);
    os2::testing::SetEnvironment("LU_TEST_VAR", "second");
    os2::testing::UnsetEnvironment("LU_TEST_HOST_VAR");

    ExtQueryProcessorType(&type);
    EXPECT_EQ(type, 1u);
    ULONG values[3];
    // The query fills one ULONG for each index from first to last, so major to revision takes all
    // three elements.
    ASSERT_EQ(DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_REVISION, values, sizeof values), NO_ERROR);
    EXPECT_EQ(values[0], 20u);
    EXPECT_EQ(values[1], 10u);
    ULONG memory;
    DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTPHYSMEM, &memory, sizeof memory);
    EXPECT_EQ(memory, 4096u * 1024);
    PCSZ value = nullptr;
    ASSERT_EQ(DosScanEnv("LU_TEST_VAR", &value), NO_ERROR);
    EXPECT_STREQ(value, "second");
    // A value handed out earlier stays readable.
    EXPECT_STREQ(first, "first");
    EXPECT_EQ(DosScanEnv("LU_TEST_HOST_VAR", &value), ERROR_ENVVAR_NOT_FOUND);

    os2::testing::Reset();
    ExtQueryProcessorType(&type);
    EXPECT_EQ(type, 4u);
    DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MINOR, values, sizeof values);
    EXPECT_EQ(values[0], kOs2VersionMajor);
    EXPECT_EQ(values[1], kOs2VersionMinor);
    DosQuerySysInfo(QSV_TOTPHYSMEM, QSV_TOTPHYSMEM, &memory, sizeof memory);
    EXPECT_EQ(memory, hostMemory);
    EXPECT_EQ(DosScanEnv("LU_TEST_VAR", &value), ERROR_ENVVAR_NOT_FOUND);
    // The host's variables never show through.
    EXPECT_EQ(DosScanEnv("LU_TEST_HOST_VAR", &value), ERROR_ENVVAR_NOT_FOUND);
    ::unsetenv("LU_TEST_HOST_VAR");
    EXPECT_EQ(ExtQueryProcessorType(nullptr), ERROR_INVALID_PARAMETER);
}
