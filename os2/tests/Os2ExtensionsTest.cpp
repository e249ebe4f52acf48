#include "os2/Os2Extensions.h"
#include "os2/DosFileOps.h"
#include "os2/tests/FileTestSupport.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using filetest::MakeFile;
using filetest::Root;

TEST(Os2Extensions, FileIdentityTellsNamesOfOneFileFromTwoFiles)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\one.txt", "1"), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\two.txt", "2"), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\dir", nullptr), NO_ERROR);
    std::filesystem::create_hard_link(root.Host("c/one.txt"), root.Host("c/dir/hard.txt"));
    std::filesystem::create_symlink(root.Host("c/one.txt"), root.Host("c/soft.txt"));

    EXTFILEIDENTITY one{}, other{};
    ASSERT_EQ(ExtQueryFileIdentity("C:\\one.txt", &one), NO_ERROR);
    for (const char* sameName : {"c:/ONE.TXT", "C:\\dir\\..\\one.txt", "C:\\DIR\\HARD.TXT", "C:\\soft.txt"})
    {
        ASSERT_EQ(ExtQueryFileIdentity(sameName, &other), NO_ERROR) << sameName;
        EXPECT_TRUE(other == one) << sameName;
    }
    ASSERT_EQ(ExtQueryFileIdentity("C:\\two.txt", &other), NO_ERROR);
    EXPECT_FALSE(other == one);

    EXPECT_EQ(ExtQueryFileIdentity("C:\\missing", &other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ExtQueryFileIdentity("C:\\missing\\x", &other), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ExtQueryFileIdentity("C:\\one.txt", nullptr), ERROR_INVALID_PARAMETER);
    // A link out of the drive has no identity to give.
    std::filesystem::create_directories(root.Host("outside"));
    std::ofstream(root.Host("outside/secret.txt")) << "s";
    std::filesystem::create_symlink(root.Host("outside/secret.txt"), root.Host("c/out.txt"));
    EXPECT_EQ(ExtQueryFileIdentity("C:\\out.txt", &other), ERROR_ACCESS_DENIED);
}
