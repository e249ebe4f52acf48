// The roads through the module page, run as a person takes them: a custom installation with
// its toggles and refusal, the workstation road of a server package, and a modification.
#include "setup/ui/tests/ModulePageSupport.h"

#include <cstring>

using namespace setuptest;

namespace
{
// A is in every installation; B is needed too but not in the standard one, and has a note.
const char kNotedModules[] = R"(File F_MANUAL
    Name = "manual.txt";
    Dir = PD_PROGDIR;
    Carrier = DISK1;
    Size = 4096;
End
Module M_ROOT
    Name = "Pkg";
End
Module M_A
    ParentID = M_ROOT;
    Name = "A";
    Minimal = YES;
    Default = YES;
    Files = (F_A);
End
Module M_B
    ParentID = M_ROOT;
    Name = "B";
    Description = "The manual";
    OnSelect = "B comes with its manual.";
    Minimal = YES;
    Files = (F_MANUAL);
End
)";

// The module page's road steps in the flow's own loop.
class ModuleRoadTest : public SetupFlowTest
{
public:
    // The entry's check button clicked; the loop handles the click after the step.
    void ClickModule(const char* name)
    {
        OnPage<ModuleSelectPage>(
            [this, name](ModuleSelectPage& page)
            {
                LboxEntry* entry = ModulePageTest::EntryOf(page.m_tree, name);
                ASSERT_NE(entry, nullptr) << name;
                const Point s =
                    page.m_tree.OutputToScreenPixel(ModulePageTest::ButtonPoint(page.m_tree, entry));
                const LONG y = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1;
                driver.InjectMouse(s.X(), y, WM_BUTTON1DOWN);
                driver.InjectMouse(s.X(), y, WM_BUTTON1UP);
            });
    }
    void ExpectOnPage(const char* what, std::function<void(ModuleSelectPage&)> check)
    {
        OnPage<ModuleSelectPage>(
            [what, check](ModuleSelectPage& page)
            {
                SCOPED_TRACE(what);
                check(page);
            });
    }
    static std::string Text(const Window& w) { return w.GetText().GetStr(); }
};
} // namespace

// The custom road: B's toggle shows its note and adds its 4 KB; with neither needed module
// Next names both; with A again the run installs A alone.
TEST_F(ModuleRoadTest, TheCustomRoadTogglesRefusesAndRuns)
{
    Write("PKG/manual.txt", std::string(4096, 'm'));
    ASSERT_TRUE(Load(std::string(kInstallation) + kCarrier + kNotedModules));
    Click("~Next");
    OnPage<InstallTypePage>([](InstallTypePage& page) { page.m_custom.Click(); });
    ExpectOnPage("the default selection",
                 [](ModuleSelectPage& page)
                 {
                     EXPECT_EQ(page.m_tree.GetButtonState(ModulePageTest::EntryOf(page.m_tree, "A")),
                               LBOXBUTTONSTATE_CHECKED);
                     EXPECT_EQ(Text(page.m_need), "0 KB ");
                     EXPECT_TRUE(page.m_destination.IsEnabled());
                 });
    ClickModule("B");
    Then("B's note", [this] { return driver.FindByText("B comes with its manual.") != 0; });
    Click("OK");
    ExpectOnPage("B selected",
                 [](ModuleSelectPage& page)
                 {
                     EXPECT_EQ(Text(page.m_need), "4 KB ");
                     EXPECT_EQ(Text(page.m_description), "The manual");
                 });
    ClickModule("A");
    ClickModule("B");
    Click("~Next >");
    Answer(MBID_OK);
    ClickModule("A");
    Click("~Next >");
    FinishFresh();
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 22, 30, 43}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"These modules are needed and missing: A, B",
                                                    "Change LIBPATH and PATH in CONFIG.SYS?",
                                                    "The installation is complete.",
                                                    "Do you want to restart the system now?"}));
    EXPECT_TRUE(Exists("DEST/a.txt"));
    EXPECT_FALSE(Exists("DEST/manual.txt"));
}

// A server package started with /WORKSTATION: the module page at once with every module
// selected; Back (Escape) ends the program, Next runs a workstation installation whose
// config.sys lines name the source path.
class WorkstationRoadTest : public ModuleRoadTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(WorkstationRoadTest, TheModulePageComesAtOnceWithEverything)
{
    const bool next = GetParam();
    const char* args[] = {"setup", "/WORKSTATION"};
    app.ReadOptions(2, const_cast<char**>(args));
    // A user's installation from a server offers the modules the server has installed.
    std::string script =
        std::string("Installation INSTALLATION\n    Mode = NETWORK;\n"
                    "    DefaultDestPath = \"C:\\DEST\";\n    Styles = (OS2_MODIFY_PATH);\nEnd\n") +
        kCarrier + kTwoModules;
    for (const char* module : {"    Name = \"A\";\n", "    Name = \"B\";\n"})
        script.insert(script.find(module) + std::strlen(module), "    Installed = YES;\n");
    ASSERT_TRUE(Load(script));
    Click("~Next");
    ExpectOnPage("all selected",
                 [](ModuleSelectPage& page)
                 {
                     for (const char* name : {"A", "B"})
                     {
                         LboxEntry* entry = ModulePageTest::EntryOf(page.m_tree, name);
                         ASSERT_NE(entry, nullptr) << name;
                         EXPECT_EQ(page.m_tree.GetButtonState(entry), LBOXBUTTONSTATE_CHECKED) << name;
                     }
                 });
    if (next)
    {
        Click("~Next >");
        FinishFresh();
    }
    else
        Key(VK_ESC);
    const std::vector<ULONG> events =
        next ? std::vector<ULONG>{10, 12, 30, 43} : std::vector<ULONG>{10, 12, 42};
    EXPECT_EQ(Run(), events);
    if (next)
    {
        EXPECT_EQ(ReadHost("CONFIG.SYS"), "LIBPATH=.;C:\\OS2\\DLL;C:\\PKG\r\nSET PATH=C:\\OS2;C:\\PKG\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, WorkstationRoadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Next" : "Back"; });

// Modify: the page of the installed modules with its destination button disabled; B, selected
// for removal, goes, and the closing box is that of a changed installation.
TEST_F(ModuleRoadTest, ModifyRemovesADeselectedModule)
{
    Write("PKG/install.scr",
          std::string("Installation INSTALLATION\n    Mode = STANDALONE;\n"
                      "    SourcePath = \"C:\\PKG\";\nEnd\n") +
              kCarrier +
              "Module M_ROOT\n    Name = \"Pkg\";\n    Installed = YES;\nEnd\n"
              "Module M_A\n    ParentID = M_ROOT;\n    Name = \"A\";\n    Installed = YES;\n"
              "    Files = (F_A);\nEnd\n"
              "Module M_B\n    ParentID = M_ROOT;\n    Name = \"B\";\n    Installed = YES;\n"
              "    Files = (F_B);\nEnd\n");
    ASSERT_TRUE(app.FindScript());
    ASSERT_FALSE(app.GetEnvironment().IsFreshInstall());
    OnPage<MaintenancePage>([](MaintenancePage& page) { page.m_modify.Click(); });
    ExpectOnPage("maintenance", [](ModuleSelectPage& page) { EXPECT_FALSE(page.m_destination.IsEnabled()); });
    ClickModule("B");
    Click("~Next >");
    Answer(MBID_OK);
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 13, 24, 31, 43}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The installation was changed."});
    EXPECT_TRUE(Exists("PKG/a.txt"));
    EXPECT_FALSE(Exists("PKG/b.txt"));
}

// The choices are reached with the Tab key: once from Standard is Custom, twice Minimal (the
// image buttons had no tab stop, so the keyboard could take Standard only).
class TabChoiceTest : public ModuleRoadTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(TabChoiceTest, TabThenEnterChoosesTheNextInstallationType)
{
    ASSERT_TRUE(Load(std::string(kInstallation) + kCarrier + kTwoModules));
    Click("~Next");
    Then("the choices", [this] { return CurrentPage<InstallTypePage>() != nullptr; });
    for (int i = 0; i < GetParam(); ++i)
        Key(VK_TAB);
    Key(VK_ENTER);
    Then("the module page", [this] { return CurrentPage<ModuleSelectPage>() != nullptr; });
    Key(VK_F1 + 2); // F3 ends the program there
    const ULONG choice = GetParam() == 1 ? SETUP_EVENT_CUSTOM : SETUP_EVENT_MINIMAL;
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, choice, 42}));
}

INSTANTIATE_TEST_SUITE_P(Keys, TabChoiceTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return info.param == 1 ? std::string("Custom") : std::string("Minimal"); });
