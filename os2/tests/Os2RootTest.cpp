/*
 * Checks the process-wide root directory: how it is set, when it comes to exist on disk and when
 * it goes. A counting hook shows that both making and destroying a FreshRoot reset it.
 */
#include "os2/Os2Root.h"
#include "os2/testing/Os2Testing.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace
{
int g_resets = 0;
void CountReset()
{
    ++g_resets;
}
} // namespace

TEST(Os2Root, FreshRootIsCreatedUsedAndRemoved)
{
    os2::RegisterRootResetHook(&CountReset);
    // Counted from here because the counter is global to the process and the hook stays registered
    // after the test.
    const int before = g_resets;
    std::string path;
    {
        os2::testing::FreshRoot root;
        path = root.Path();
        EXPECT_EQ(os2::RootDir(), path);
        EXPECT_TRUE(std::filesystem::is_directory(path));
        EXPECT_EQ(g_resets, before + 1);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_NE(os2::RootDir(), path);
    EXPECT_EQ(g_resets, before + 2);
}

TEST(Os2Root, TrailingSlashesAreDropped)
{
    os2::testing::FreshRoot root;
    os2::SetRootDir(root.Path() + "//");
    EXPECT_EQ(os2::RootDir(), root.Path());
}

TEST(Os2Root, AskingForARootNotYetMadeLeavesItUnmade)
{
    const char* was = std::getenv("OS2_ROOT");
    // Copied because setenv may invalidate what getenv returned; later the pointer is tested only
    // for null.
    const std::string saved = was ? was : "";
    os2::testing::FreshRoot parent;
    const std::string path = parent.Path() + "/later";
    ::setenv("OS2_ROOT", path.c_str(), 1);
    os2::SetRootDir("");
    EXPECT_EQ(os2::RootDirIfMade(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    // RootDir makes the directory it names, while RootDirIfMade only looks.
    EXPECT_EQ(os2::RootDir(), path);
    EXPECT_EQ(os2::RootDirIfMade(), path);
    std::filesystem::remove_all(path);
    os2::SetRootDir(""); // the environment's root again, made only by a use
    EXPECT_EQ(os2::RootDirIfMade(), "");
    if (was)
        ::setenv("OS2_ROOT", saved.c_str(), 1);
    else
        ::unsetenv("OS2_ROOT");
    os2::SetRootDir(parent.Path());
}
