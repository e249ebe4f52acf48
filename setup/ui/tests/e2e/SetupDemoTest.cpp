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

namespace
{
// The demo package copied to a root of the test's own, changed, and the program run on it with
// no one to answer: each box it shows is written to its output.
class DemoProgram : public DemoRun
{
protected:
    void SetUp() override
    {
        DemoRun::SetUp();
        MakeDemoRoot();
    }
    // With steps, the unattended runner takes them.
    os2::testing::CommandRun Start(const std::string& steps = "")
    {
        std::string env = "env -u DISPLAY -u OS2_SCRIPT OS2_DISPLAY=headless";
        if (!steps.empty())
        {
            std::ofstream(m_out / "steps") << steps;
            env += " OS2_SCRIPT='" + (m_out / "steps").string() + "'";
        }
        return os2::testing::RunCommand(env + " OS2_ROOT='" + (m_out / "root").string() + "' HOME='" +
                                        (m_out / "home").string() + "' '" + S("setup").string() + "' 2>&1");
    }
};
} // namespace

// Without the English module the next language of the fallback list serves; without any, the
// program's own box says so in German and the program ends.
TEST_F(DemoProgram, TheResourceModuleFallsBackAndItsAbsenceIsReported)
{
    fs::rename(S("SET34201.DLL"), S("SET34233.DLL"));
    os2::testing::CommandRun run = Start("wait Welcome to the installation of\nclick Cancel\n");
    EXPECT_EQ(run.status, 0) << run.out;

    fs::remove(S("SET34233.DLL"));
    run = Start();
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Eine Resourcedatei wurde nicht gefunden."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Die Installation wird abgebrochen."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Welcome"), std::string::npos) << run.out;
}

// No script, or one that cannot be read: the box, and the program ends before its main window.
TEST_F(DemoProgram, NoScriptOrAnUnreadableOneEndsBeforeTheMainWindow)
{
    std::ofstream(S("package.scr"), std::ios::trunc) << "Module M_ROOT\n    Name = ;\nEnd\n";
    os2::testing::CommandRun run = Start();
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("The setup script cannot be read."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Welcome"), std::string::npos) << run.out;

    fs::remove(S("package.scr"));
    fs::remove(S("setup.ini"));
    run = Start();
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("No setup script was found."), std::string::npos) << run.out;
}
