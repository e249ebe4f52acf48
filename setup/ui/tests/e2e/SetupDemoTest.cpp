// The demo package installed headless through the standard road, and runs that leave it.
#include "setup/ui/tests/e2e/DemoRun.h"

using namespace setuptest;

TEST_F(DemoRun, TheStandardRoadInstallsTheDemoHeadless)
{
    const os2::testing::CommandRun run = Run("");
    ExpectStandardInstallation(run);
    ExpectMainWindow();
}

// F3 while the files are copied asks first; Yes stops the run after its action, a second F3
// meanwhile changes nothing, and the partly installed directory goes on request.
TEST_F(DemoRun, CancellingTheRunAsksThenRemovesWhatWasInstalled)
{
    fs::create_directories(m_out);
    const fs::path steps = m_out.parent_path() / (m_out.filename().string() + ".steps");
    std::ofstream(steps)
        << "wait Welcome to the installation of\nclick ~Next\nwait Installation type\nkey ENTER\n"
           "wait Install into this directory:\nclick OK\nwait Installing\nkey F3\n"
           "wait Do you want to cancel the installation?\nclick ~Yes\nkey F3\n"
           "wait The installation was cancelled. Delete the partly installed directory "
           "C:\\DEMO?\nclick ~Yes\n";
    const os2::testing::CommandRun run = Run("--steps '" + steps.string() + "'");
    fs::remove(steps);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(fs::exists(C("DEMO"))) << run.out;
    EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;\nSET PATH=C:\\OS2;\n");
}

// Escape on the first page ends the installer at once; nothing is installed.
TEST_F(DemoRun, EscapeOnTheInstallationTypePageEndsTheInstaller)
{
    fs::create_directories(m_out);
    const fs::path steps = m_out.parent_path() / (m_out.filename().string() + ".steps");
    std::ofstream(steps)
        << "wait Welcome to the installation of\nclick ~Next\nwait Installation type\nkey ESC\n";
    const os2::testing::CommandRun run = Run("--steps '" + steps.string() + "'");
    fs::remove(steps);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(fs::exists(C("DEMO")));
}
