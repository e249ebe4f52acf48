// The example program run whole under the unattended runner: its menu, its dialog and its
// message box driven by the script's keys and clicks, its screenshots probed.
#include "os2/testing/CommandRun.h"
#include "os2/testing/PngPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

os2::testing::CommandRun RunHello(const fs::path& script, const fs::path& home)
{
    return os2::testing::RunCommand("env -u DISPLAY OS2_DISPLAY=headless OS2_ROOT='" +
                                    (home / "root").string() + "' HOME='" + home.string() + "' OS2_SCRIPT='" +
                                    script.string() + "' '" + LU_HELLO_PROGRAM + "' 2>&1");
}

using os2::testing::PngPicture;
using os2::testing::ReadPng;

class HelloProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("hello-program-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "home");
    }
    void TearDown() override
    {
        if (!HasFailure())
            fs::remove_all(m_dir);
    }
    fs::path Shot(const char* name) const
    {
        const char* keep = std::getenv("LU_SCREENSHOT_DIR");
        return (keep ? fs::path(keep) : m_dir) / name;
    }
    fs::path m_dir;
};
} // namespace

// The program as a person would use it: Alt+F opens the menu, N the dialog, a name is typed
// and a colour chosen, Return ends it; after it the owner takes Alt+F again without a click; the
// question is answered No, then Yes by Exit.
TEST_F(HelloProgramTest, RunsThroughItsMenuDialogAndMessageBoxUnattended)
{
    const fs::path script = m_dir / "hello.script";
    std::ofstream(script) << "wait Hello\n"
                          << "screenshot " << Shot("hello-frame.png").string() << "\n"
                          << "key alt+f\n"
                          << "screenshot " << Shot("hello-menu.png").string() << "\n"
                          << "key n\n"
                          << "wait Greeting\n"
                          << "key END\n"
                          << "type  Ada\n"
                          << "key TAB\n"
                          << "key DOWN\n"
                          << "screenshot " << Shot("hello-dialog.png").string() << "\n"
                          << "key ENTER\n"
                          << "key alt+f\n"
                          << "key a\n"
                          << "wait Quit the program?\n"
                          << "screenshot " << Shot("hello-box.png").string() << "\n"
                          << "click ~No\n"
                          << "key alt+f\n"
                          << "key x\n"
                          << "wait Quit the program?\n"
                          << "click ~Yes\n";
    const os2::testing::CommandRun run = RunHello(script, m_dir / "home");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "dialog ok name=World Ada colour=Olive\nquestion no\nquestion yes\n");

    PngPicture frame, after;
    ASSERT_TRUE(ReadPng(Shot("hello-frame.png"), frame));
    ASSERT_TRUE(ReadPng(Shot("hello-box.png"), after));
    // The work area (the frame's top left corner 40 pixels from the screen's, 520 x 360): teal
    // first, olive once chosen, and still painted beside the box.
    EXPECT_EQ(frame.At(100, 500), 0x008080u);
    EXPECT_EQ(after.At(100, 500), 0x808000u);
}
