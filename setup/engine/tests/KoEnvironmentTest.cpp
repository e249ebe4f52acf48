// The paths record and path joining.
#include "setup/engine/KoEnvironment.h"

#include <gtest/gtest.h>

namespace
{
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
    env.SetSetupDirFromProgram();
    EXPECT_EQ(env.GetSetupDir(), "C:\\SETUP");
}

TEST(KoEnvironmentTest, JoinsWithOneBackslash)
{
    struct Case
    {
        const char *a, *b, *joined;
    };
    const Case cases[] = {
        {"D:\\INST", "a.txt", "D:\\INST\\a.txt"}, {"D:\\INST\\", "a.txt", "D:\\INST\\a.txt"},
        {"D:\\INST", "\\a.txt", "D:\\INST\\a.txt"}, {"D:\\INST\\", "\\a.txt", "D:\\INST\\a.txt"},
        {"", "a.txt", "a.txt"}, {"D:\\INST", "", "D:\\INST"}, {"D:\\INST", "C:\\psfonts", "C:\\psfonts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KoJoinPath(String(c.a), String(c.b)), c.joined) << c.a << " + " << c.b;
    EXPECT_EQ(KoJoinPath(String("D:\\INST"), String(""), String("a.txt")), "D:\\INST\\a.txt");
    EXPECT_EQ(KoJoinPath(String("S:\\DISK1"), String("sub"), String("a.txt")), "S:\\DISK1\\sub\\a.txt");
}
} // namespace
