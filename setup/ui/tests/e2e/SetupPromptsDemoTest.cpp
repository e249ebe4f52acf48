// The demo package where a run asks or stops: an installation already there, an update that
// cannot be read or is not supported yet, an update from another medium through the maintenance
// page, a carrier file missing and an action failing. Each on a fresh stand-in root of its own,
// driven by the unattended runner.
#include "setup/ui/tests/e2e/DemoRun.h"

using namespace setuptest;

namespace
{
// The standard road up to the destination dialog, waiting for it.
const std::string kToTheDestination =
    "wait Welcome to the installation of\nclick ~Next\nwait Installation type\nkey ENTER\n"
    "wait Install into this directory:\n";
// The standard road's answers, for a run that installs the demo before the one looked at.
const std::string kStandardSteps = kToTheDestination +
                                   "click OK\n"
                                   "wait Change LIBPATH and PATH in CONFIG.SYS?\nclick ~Yes\n"
                                   "wait The installation is complete.\nclick ~OK\n"
                                   "wait Please read the following notes.\nclick OK\n"
                                   "wait Do you want to restart the system now?\nclick ~No\n";
const char kConfigSys[] = "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n";

// The demo package on S: of a root of the test's own, C: the boot drive with its config.sys.
class DemoPrompts : public DemoRun
{
protected:
    void SetUp() override
    {
        DemoRun::SetUp();
        MakeDemoRoot(kConfigSys);
    }
    std::string ShotStep(const std::string& name) const { return "screenshot " + Shot(name).string() + "\n"; }
    // The program at `program` of the root, headless, with the steps (none: no one answers).
    os2::testing::CommandRun Start(const fs::path& program, const std::string& steps = "")
    {
        std::string env = "env -u DISPLAY -u OS2_SCRIPT OS2_DISPLAY=headless";
        if (!steps.empty())
        {
            std::ofstream(m_out / "steps") << steps;
            env += " OS2_SCRIPT='" + (m_out / "steps").string() + "'";
        }
        return os2::testing::RunCommand(env + " OS2_ROOT='" + (m_out / "root").string() + "' HOME='" +
                                        (m_out / "home").string() + "' '" + program.string() + "' 2>&1");
    }
    os2::testing::CommandRun StartFromPackage(const std::string& steps = "")
    {
        return Start(S("setup"), steps);
    }
    // The package's script with a change made to it.
    void EditScript(const std::string& from, const std::string& to) const
    {
        std::string script = ReadText(S("package.scr"));
        const std::size_t at = script.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        script.replace(at, from.size(), to);
        std::ofstream(S("package.scr"), std::ios::binary | std::ios::trunc) << script;
    }
    // The profile entry through which the package finds an installation of it.
    void AddInstallInfo() const
    {
        std::ofstream(S("package.scr"), std::ios::binary | std::ios::app)
            << "Directory DIR_INI\n    HostName = \"C:\\INI\";\nEnd\n"
               "Profile P_INI\n    ModuleID = MOD_DEMO;\n    Name = \"demo.ini\";\n    Dir = DIR_INI;\nEnd\n"
               "ProfileItem PI_INFO\n    ModuleID = MOD_DEMO;\n    ProfileID = P_INI;\n    Section = "
               "\"Demo\";\n"
               "    Key = \"DEMO_1\";\n    Value = \"C:\\DEMO\";\n    Styles = (INSTALL_INFO);\nEnd\n";
        fs::create_directories(C("INI"));
        std::ofstream(C("INI/demo.ini"), std::ios::binary) << "[Demo]\r\nDEMO_1=C:\\DEMO\r\n";
    }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

// An update whose installation's copy of the script cannot be read stops before anything is
// installed, with box 4017, and the program ends.
TEST_F(DemoPrompts, AnUpdateOfAnUnreadableInstallationSaysSoAndEnds)
{
    EditScript("    Mode = STANDALONE;\n", "    Mode = STANDALONE;\n    UpdateFor = \"DEMO_1\";\n");
    AddInstallInfo();
    fs::create_directories(C("DEMO"));
    std::ofstream(C("DEMO/install.scr")) << "Module MOD_DEMO\n    Name = ;\nEnd\n";
    const os2::testing::CommandRun run =
        StartFromPackage(kToTheDestination +
                         "click OK\n"
                         "wait The setup script cannot be read. The installation is cancelled.\n" +
                         ShotStep("unreadable") + "click ~OK\n");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::exists(Shot("unreadable")));
    EXPECT_FALSE(fs::exists(C("DEMO/demo.txt"))) << run.out;
    EXPECT_FALSE(fs::exists(C("DEMO/setup.log")));
    EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;\nSET PATH=C:\\OS2;\n");
}

// The profile entry names a directory that exists: boxes 4018 and 4019 around it, before the
// welcome, and the end. A package that upgrades another is refused after the welcome.
TEST_F(DemoPrompts, AnInstallationThereOrAnUpgradeEndsTheProgram)
{
    AddInstallInfo();
    fs::create_directories(C("DEMO"));
    os2::testing::CommandRun run = StartFromPackage();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(Contains(run.out,
                         "An installation of this package exists in C:\\DEMO already. Please use the "
                         "setup program there."))
        << run.out;
    EXPECT_FALSE(Contains(run.out, "Welcome")) << run.out;

    fs::remove_all(C("INI"));
    EditScript("    Mode = STANDALONE;\n", "    Mode = STANDALONE;\n    UpgradeFor = \"DEMO_0\";\n");
    // The program's own text, in IBM 850.
    run = StartFromPackage("wait Welcome to the installation of\nclick ~Next\n"
                           "wait Upgrade wird noch nicht unterst\x81tzt\n" +
                           ShotStep("10-upgrade") + "click ~OK\n");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::exists(Shot("10-upgrade")));
    EXPECT_FALSE(fs::exists(C("DEMO/demo.txt")));
}

// Installed first, the demo is updated from its medium through the maintenance page: the path
// entry, its Browse to the medium's root, the run, and the installed copy of the script with the
// new tree merged in, which the maintenance page reads again.
TEST_F(DemoPrompts, AnUpdateFromTheMaintenancePageMergesTheInstalledCopy)
{
    os2::testing::CommandRun run = StartFromPackage(kStandardSteps);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(fs::exists(C("DEMO/install.scr")));
    // The program started from its installation, as a person starts it there; the package
    // installed its resources, the host's exec bit is what no installed file carries.
    fs::permissions(C("DEMO/setup.exe"), fs::perms::owner_exec, fs::perm_options::add);
    // The new version's medium in the same drive: every file at its root.
    for (const char* disk : {"DISK1", "DISK2"})
        for (const auto& entry : fs::directory_iterator(S(disk)))
            fs::copy_file(entry.path(), S(entry.path().filename().string()),
                          fs::copy_options::overwrite_existing);
    std::ofstream(S("demo.txt"), std::ios::binary | std::ios::trunc) << "Demo version two.\r\n";
    EditScript("    Mode = STANDALONE;\n", "    Mode = STANDALONE;\n    UpgradeFor = \"DEMO_1\";\n");
    EditScript("Name = \"Extras\";", "Name = \"Extras 2\";");

    run = Start(C("DEMO/setup.exe"), "wait Maintenance\nkey TAB\nkey SPACE\n"
                                     "wait Path of the medium with the update:\n" +
                                         ShotStep("10-pathentry") +
                                         "click ~Browse...\nwait Select Directoy\nkey UP\nclick OK\n"
                                         "wait S:\\\nclick OK\n"
                                         "wait Change LIBPATH and PATH in CONFIG.SYS?\nclick ~Yes\n"
                                         "wait The installation was changed.\nclick ~OK\n"
                                         "wait Please read the following notes.\nclick OK\n"
                                         "wait Do you want to restart the system now?\nclick ~No\n");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ReadText(C("DEMO/demo.txt")), "Demo version two.\n");
    const std::string installed = ReadText(C("DEMO/install.scr"));
    EXPECT_TRUE(Contains(installed, "Module NS_MOD_DEMO")) << installed;
    EXPECT_TRUE(Contains(installed, "Module MOD_DEMO\n\tParentID\t = NS_MOD_DEMO;")) << installed;
    EXPECT_TRUE(Contains(installed, "\"Extras 2\"")) << installed;
    EXPECT_TRUE(Contains(ReadText(C("DEMO/setup.log")), "Errors = 0"));

    fs::permissions(C("DEMO/setup.exe"), fs::perms::owner_exec, fs::perm_options::add);
    run = Start(C("DEMO/setup.exe"), "wait Maintenance\nkey ESC\n");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(Contains(run.out, "error")) << run.out;
}

// A file of the second carrier missing: the carrier prompt first without Skip, then again with
// the file's line and Skip; Retry on the failed unpacking asks once more; Ignore goes on. The
// log records the file as missing each time it was skipped.
TEST_F(DemoPrompts, AMissingCarrierFileIsAskedForThenSkipped)
{
    fs::remove(S("DISK2/docs.zip"));
    const std::string skip =
        "wait Demo Disk 2\nclick OK\nwait The file docs.zip is still missing.\nclick ~Skip\n"
        "wait The file docs.zip could not be unpacked.\n";
    const os2::testing::CommandRun run = StartFromPackage(
        kToTheDestination + ShotStep("03-destination") + "click OK\nwait Demo Disk 2\n" +
        ShotStep("11-prompt") + "click OK\nwait The file docs.zip is still missing.\n" +
        ShotStep("11-prompt-skip") +
        "click ~Skip\nwait The file docs.zip could not be unpacked.\nclick ~Retry\n" + skip +
        "click ~Ignore\nwait Change LIBPATH and PATH in CONFIG.SYS?\nclick ~Yes\n"
        "wait The installation is complete.\nclick ~OK\nwait Please read the following notes.\nclick OK\n"
        "wait Do you want to restart the system now?\nclick ~No\n");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* shot : {"03-destination", "11-prompt", "11-prompt-skip"})
        EXPECT_TRUE(fs::exists(Shot(shot))) << shot;
    const std::string log = ReadText(C("DEMO/setup.log"));
    std::size_t skipped = 0;
    for (std::size_t at = log.find("missing: docs.zip"); at != std::string::npos;
         at = log.find("missing: docs.zip", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 2u) << log;
    EXPECT_TRUE(fs::exists(C("DEMO/demo.txt")));
    EXPECT_FALSE(fs::exists(C("DEMO/DOCS/manual.txt")));
    EXPECT_TRUE(fs::exists(C("DEMO/install.scr")));
}

// A copy that fails (a directory with a file of the user's stands where demo.txt goes): Cancel in the
// action's error dialog stops the run; the partly installed directory goes on request, but what was there
// before stays, and nothing else is changed.
TEST_F(DemoPrompts, CancellingAFailedActionStopsTheRun)
{
    fs::create_directories(C("DEMO/demo.txt"));
    std::ofstream(C("DEMO/demo.txt/mine.txt")) << "mine";
    const os2::testing::CommandRun run = StartFromPackage(
        kToTheDestination +
        "click OK\nwait The file demo.txt could not be copied to "
        "C:\\DEMO.\n" +
        ShotStep("11-failed") +
        "click Cancel\nwait The installation was cancelled. Delete the partly installed directory C:\\DEMO?\n"
        "click ~Yes\n");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ReadText(C("DEMO/demo.txt/mine.txt")), "mine");
    EXPECT_FALSE(fs::exists(C("DEMO/readme.txt")));
    EXPECT_FALSE(fs::exists(C("DEMO/install.scr")));
    EXPECT_EQ(ReadText(C("CONFIG.SYS")), "LIBPATH=.;C:\\OS2\\DLL;\nSET PATH=C:\\OS2;\n");
}
