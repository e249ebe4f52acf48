// The installer's roads end to end on the demo package and its variants, headless, each on a
// fresh stand-in root with the whole state compared.
#include "setup/ui/tests/e2e/DemoRoads.h"

using namespace setuptest;

// Yes to the config.sys question edits it after its backup; No leaves it and writes the edited
// copy into the installation; the installed program then opens on the maintenance page.
TEST_F(DemoRoads, TheStandardRoadAndItsConfigSysAnswers)
{
    for (const bool yes : {true, false})
    {
        SCOPED_TRACE(yes ? "Yes" : "No");
        FreshRoot();
        Installable();
        Steps steps = NewSteps();
        InstallSteps(steps, yes);
        const os2::testing::CommandRun run = Start(steps);
        ASSERT_EQ(run.status, 0) << run.out;
        ExpectState(Join(StandardFiles(), ConfigSys(yes)));
    }
    Steps steps = NewSteps();
    steps.Page("Maintenance", "maintenance")
        .Wait("The package is installed in C:\\DEMO.")
        .Line("dump")
        .Key("ESC");
    const os2::testing::CommandRun run = StartInstalled(steps);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("Welcome to the installation of"), std::string::npos) << run.out;
    ExpectState({});
    ExpectShots();
}
