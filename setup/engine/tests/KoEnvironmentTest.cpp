// The paths record and path joining.
#include "setup/engine/KoEnvironment.h"

#include "os2/DosDisk.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"
#include "setup/engine/tests/EngineApp.h"

#include <gtest/gtest.h>

namespace
{
// A fresh install is the state before any directory is known, so the four paths must be empty
// strings.
TEST(KoEnvironmentTest, StartsEmptyAsAFreshInstall)
{
    KoEnvironment env;
    EXPECT_EQ(env.GetSetupDir(), "");
    EXPECT_EQ(env.GetSourcePath(), "");
    EXPECT_EQ(env.GetInstallDir(), "");
    EXPECT_EQ(env.GetWorkDir(), "");
    EXPECT_TRUE(env.IsFreshInstall());
}

TEST(KoEnvironmentTest, WithoutAProgramNameTheSetupDirectoryStays)
{
    KoEnvironment env;
    env.SetSetupDir(String("C:\\SETUP"));
    // No program name is set in this test, so the call has nothing to take a directory from; it
    // must keep the directory set before instead of clearing it.
    env.SetSetupDirFromProgram();
    EXPECT_EQ(env.GetSetupDir(), "C:\\SETUP");
}

TEST(KoEnvironmentTest, TheSetupDirectoryIsTheRunningProgramsAbsoluteDirectory)
{
    os2::testing::ResetGuard reset;
    os2::testing::FreshRoot root;
    os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\n");
    enginetest::EngineGui gui;
    ASSERT_TRUE(gui.Start());
    ASSERT_EQ(DosSetDefaultDisk(4), 0u);
    struct Case
    {
        const char *program, *dir;
    };
    const Case cases[] = {
        {"D:\\INSTALL\\SETUP.EXE", "D:\\INSTALL"},
        {"C:\\SETUP.EXE", "C:\\"},
        {"SETUP.EXE", "D:\\"}, // against the current directory
    };
    for (const Case& c : cases)
    {
        GetLUData()->programFileName = c.program;
        // A new environment for each name, so a directory left by the previous case cannot make
        // this one pass.
        KoEnvironment env;
        env.SetSetupDirFromProgram();
        EXPECT_EQ(env.GetSetupDir(), c.dir) << c.program;
    }
    // The program data outlives the loop, so the name is taken out again once the cases are done.
    GetLUData()->programFileName = nullptr;
}

TEST(KoEnvironmentTest, JoinsWithOneBackslash)
{
    struct Case
    {
        const char *a, *b, *joined;
    };
    // A backslash on either side, or on both, still gives one. An empty side adds none, and a
    // second path with its own drive replaces the first.
    const Case cases[] = {
        {"D:\\INST", "a.txt", "D:\\INST\\a.txt"},
        {"D:\\INST\\", "a.txt", "D:\\INST\\a.txt"},
        {"D:\\INST", "\\a.txt", "D:\\INST\\a.txt"},
        {"D:\\INST\\", "\\a.txt", "D:\\INST\\a.txt"},
        {"", "a.txt", "a.txt"},
        {"D:\\INST", "", "D:\\INST"},
        {"D:\\INST", "C:\\psfonts", "C:\\psfonts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KoJoinPath(String(c.a), String(c.b)), c.joined) << c.a << " + " << c.b;
    // An empty middle part drops out without leaving a double backslash.
    EXPECT_EQ(KoJoinPath(String("D:\\INST"), String(""), String("a.txt")), "D:\\INST\\a.txt");
    EXPECT_EQ(KoJoinPath(String("S:\\DISK1"), String("sub"), String("a.txt")), "S:\\DISK1\\sub\\a.txt");
}
} // namespace
