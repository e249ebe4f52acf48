// The installer's roads end to end on the demo package and its variants, headless, each on a
// fresh stand-in root with the whole state compared.
#include "setup/ui/tests/e2e/DemoRoads.h"

using namespace setuptest;

// Yes to the config.sys question edits it after its backup; No leaves it and writes the edited
// copy into the installation; the installed program then opens on the maintenance page.
TEST_F(DemoRoads, TheStandardRoadAndItsConfigSysAnswers)
{
    StandardRoad();
}

// Remove on the maintenance page: the query, the removal with config.sys undone, the box; no
// readme and no reboot question follow.
TEST_F(DemoRoads, RemoveFromTheMaintenancePage)
{
    RemoveRoad();
}

// Repair leaves the installed copy of the script as it was and says so.
TEST_F(DemoRoads, RepairFromTheMaintenancePage)
{
    Steps steps = NewSteps();
    InstallThenMaintain(steps, 3);
    steps.Page("The installation was repaired.", "repaired").Click("~OK");
    const os2::testing::CommandRun run = StartInstalled(steps);
    EXPECT_EQ(run.status, 0) << run.out;
    // The files found missing come again: the slide the fresh run deleted and the program's
    // carrier name, which the renaming does not change outside an archive's names.
    ExpectState({
        {"C:\\DEMO\\install.scr", Bytes(m_before.entries.at("C:\\DEMO\\install.scr"))},
        {"C:\\DEMO\\pic7.bmp", SameAs(S("DISK1/pic7.bmp"))},
        {"C:\\DEMO\\setup_.exe", SameAs(S("DISK1/setup_.exe"))},
        {"C:\\DEMO\\setup.log", Has({"Mode     : Standalone (Recover only)"}) && EndsWith("Errors = 0\n")},
    });
    ExpectShots();
}

// F3 in the middle: what the run made goes, what the user had in the directory stays, no
// installed copy, config.sys as it was.
TEST_F(DemoRoads, CancellingTheRunKeepsWhatWasThereBefore)
{
    CancelRoad();
}

// A root module without submodules: after the welcome the destination comes at once, and its
// Cancel ends the installer with nothing installed.
TEST_F(DemoRoads, ARootWithoutSubmodulesGoesToTheDestination)
{
    std::string script = Package();
    script.erase(script.find("Module MOD_DEMO"));
    SetPackage(script + "Module MOD_DEMO\r\n    Name = \"Demo\";\r\n    Default = YES;\r\n"
                        "    Files = (F_README, F_DEMO);\r\nEnd\r\n");
    Steps steps = NewSteps();
    steps.Page("Welcome to the installation of", "welcome").Click("~Next");
    steps.Page("Install into this directory:", "destination").Line("dump").Click("Cancel");
    const os2::testing::CommandRun run = Start(steps);
    ExpectNothingChanged(run, "Installation type");
}

// /NET installs on the server: its progress text, no config.sys question, no reboot question,
// and the slide stays.
TEST_F(DemoRoads, TheServerInstallation)
{
    Installable();
    Steps steps = NewSteps();
    ToTheRun(steps);
    steps.Page("Installing on the server", "progress");
    steps.Page("The installation is complete.", "complete").Click("~OK");
    steps.Page("Please read the following notes.", "readme").Click("OK");
    const os2::testing::CommandRun run = Start(steps, "/NET");
    EXPECT_EQ(run.status, 0) << run.out;
    StateTable table = StandardFiles();
    for (auto& [path, rule] : table)
        if (path == "C:\\DEMO\\pic7.bmp")
            rule = SameAs(S("DISK1/pic7.bmp"));
        else if (path == "C:\\DEMO\\install.scr")
            rule = Has({"Mode\t\t = NETWORK;", "InstallFromNet = NO;"});
    ExpectState(table);
    ExpectShots();
}

// "/NETWORK" is no switch: its box, then the standard road as without it.
TEST_F(DemoRoads, AnInvalidArgumentIsReportedThenTheRoadGoesOn)
{
    Installable();
    Steps steps = NewSteps();
    steps.Page("The argument /NETWORK is not valid; it is ignored.", "argument").Click("~OK");
    InstallSteps(steps, true);
    const os2::testing::CommandRun run = Start(steps, "/network");
    EXPECT_EQ(run.status, 0) << run.out;
    ExpectState(Join(StandardFiles(), ConfigSys(true)));
    ExpectShots();
}

// Without a script the box comes before any main window, and nothing changes.
TEST_F(DemoRoads, NoScriptShowsItsBoxAndNoMainWindow)
{
    fs::remove(S("package.scr"));
    fs::remove(S("setup.ini"));
    Before();
    Steps steps = NewSteps();
    steps.Page("No setup script was found. The installation is cancelled.", "noscript")
        .Line("dump")
        .Click("~OK");
    const os2::testing::CommandRun run = Start(steps);
    ExpectNothingChanged(run, "\"Demo Installation\"");
}

// User macros in the paths of three profile entries: the user data dialog once for the run;
// the initials typed give the user id "JS", the empty address its eleven '#'.
TEST_F(DemoRoads, UserMacrosInPathsAskOncePerRun)
{
    std::string items = "Profile PRF\r\n    ModuleID = MOD_BASE;\r\n    Name = \"user.ini\";\r\n"
                        "    Dir = PD_PROGDIR;\r\nEnd\r\n";
    int order = 0;
    for (const auto& [key, value] :
         {std::pair<const char*, const char*>{"Data", "<workpath>\\<userid>\\data"},
          {"Home", "C:\\HOME\\<userfirstname>.<username>"},
          {"Address", "<workpath>\\[<useraddress>]"}})
        items += std::string("ProfileItem PI_") + key +
                 "\r\n    ModuleID = MOD_BASE;\r\n    ProfileID = PRF;\r\n" +
                 "    Section = \"User\";\r\n    Key = \"" + key + "\";\r\n    Value = \"" + value +
                 "\";\r\n    Order = " + std::to_string(++order) + ";\r\nEnd\r\n";
    SetPackage(Package() + items);
    Steps steps = NewSteps();
    ToTheRun(steps);
    steps.Page("First name, name, initials:", "userdata").Key("TAB").Type("J").Key("TAB").Type("S");
    steps.Key("ENTER");
    AfterTheRun(steps, false);
    const os2::testing::CommandRun run = Start(steps);
    EXPECT_EQ(run.status, 0) << run.out;
    StateTable table = Join(StandardFiles(), ConfigSys(false));
    table.push_back(
        {"C:\\DEMO\\user.ini",
         Text("[User]\nData=C:\\DEMO\\JS\\data\nHome=C:\\HOME\\J.S\nAddress=C:\\DEMO\\[###########]\n\n")});
    // The stand-in's lock for the profile's writers, beside it.
    table.push_back({"C:\\DEMO\\.os2ea\\", Dir()});
    table.push_back({"C:\\DEMO\\.os2ea\\:prf-lock:user.ini", Bytes("")});
    for (auto& [path, rule] : table)
        if (path.ends_with("pic7.bmp"))
            rule = Absent();
    ExpectState(table);
    ExpectShots();
}
