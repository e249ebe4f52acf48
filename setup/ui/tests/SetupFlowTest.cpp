// The page flow as the events it handles: the roads of a fresh installation, refusals, the
// quit lock, and the exit controls on each page and during the run.
#include "setup/ui/tests/SetupFlowSupport.h"

using namespace setuptest;

namespace
{
enum Choice
{
    Standard,
    Custom,
    Minimal
};

struct Road
{
    const char* name;
    Choice choice;
    std::vector<ULONG> events;
    bool withB; // module B installed
};

class SetupRoadTest : public SetupFlowTest, public ::testing::WithParamInterface<Road>
{
};
} // namespace

// Welcome, a choice, the module page or the destination, the run with its config.sys question
// and closing box, the readme, the reboot question (No), the end.
TEST_P(SetupRoadTest, EachInstallationTypeRunsToTheReadme)
{
    const Road& road = GetParam();
    ASSERT_TRUE(Load(std::string(kInstallation) + kCarrier + kTwoModules));
    Click("~Next");
    OnPage<InstallTypePage>(
        [&road](InstallTypePage& page)
        {
            (road.choice == Standard ? page.m_standard
             : road.choice == Custom ? page.m_custom
                                     : page.m_minimal)
                .Click();
        });
    if (road.choice == Standard)
        Click("OK");
    else
        OnPage<ModuleSelectPage>([](ModuleSelectPage& page) { page.m_next.Click(); });
    Answer(MBID_YES); // config.sys
    Answer(MBID_OK);  // the closing box
    Click("OK");      // the readme
    Answer(MBID_NO);  // no restart
    EXPECT_EQ(Run(), road.events);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Change LIBPATH and PATH in CONFIG.SYS?",
                                                    "The installation is complete.",
                                                    "Do you want to restart the system now?"}));
    EXPECT_TRUE(Exists("DEST/a.txt"));
    EXPECT_EQ(Exists("DEST/b.txt"), road.withB);
    EXPECT_TRUE(Exists("DEST/install.scr"));
}

INSTANTIATE_TEST_SUITE_P(Roads, SetupRoadTest,
                         ::testing::Values(Road{"Standard", Standard, {10, 12, 21, 43}, true},
                                           Road{"Custom", Custom, {10, 12, 22, 30, 43}, true},
                                           Road{"Minimal", Minimal, {10, 12, 23, 30, 43}, false}),
                         [](const ::testing::TestParamInfo<Road>& info)
                         { return std::string(info.param.name); });
