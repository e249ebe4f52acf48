#include "os2/Os2Root.h"
#include "os2/testing/Os2Testing.h"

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
