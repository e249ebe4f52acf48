// The main of every test program: the whole run gets a stand-in root of its own, made empty
// under the host's temporary directory and removed at the end, so that no test, whether run by
// ctest or by hand, reads or writes the user's root.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A death test's child is this program started again: it works in its parent's root.
    if (const char* inherited = std::getenv("LU_TEST_OS2_ROOT"); inherited && *inherited)
    {
        ::setenv("OS2_ROOT", inherited, 1);
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/os2root-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
    {
        std::perror("cannot make a stand-in root for the tests");
        return 2;
    }
    // Before any test touches the stand-in: its default root is the environment's.
    ::setenv("OS2_ROOT", pattern.c_str(), 1);
    // Tests draw into the framebuffer alone unless they ask for the X presenter themselves.
    ::setenv("OS2_DISPLAY", "headless", 0);
    ::setenv("LU_TEST_OS2_ROOT", pattern.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return result;
}
