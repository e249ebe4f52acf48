// Refusals, the quit lock and the exit controls: what each leaves of the page flow.
#include "setup/ui/tests/SetupFlowSupport.h"

#include "os2/desktop/WinShutdown.h"
#include "os2/pm/PmDefs.h"
#include "setup/script/KoScript.h"

using namespace setuptest;

namespace
{
const std::string kFresh = std::string(kInstallation) + kCarrier + kTwoModules;
} // namespace

// A root without submodules shows no installation-type page: the destination comes at once,
// and refusing it ends the program, since there is no page to go back to.
TEST_F(SetupFlowTest, ARootWithoutSubmodulesGoesFromWelcomeToTheDestination)
{
    ASSERT_TRUE(Load(std::string(kInstallation) + kCarrier + kRootOnly));
    Click("~Next");
    Click("Cancel");
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 21, 42}));
    EXPECT_FALSE(Exists("DEST"));
}

// A package without an Installation object is a fresh standalone one: its first page is the
// installation type, not maintenance, and its destination is asked with nothing filled in.
TEST_F(SetupFlowTest, AScriptWithoutAnInstallationIsAFreshPackage)
{
    ASSERT_TRUE(Load(std::string(kCarrier) + kTwoModules));
    EXPECT_TRUE(app.GetEnvironment().IsFreshInstall());
    Click("~Next");
    Key(VK_ESC);
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 42}));
}

// The module page's Back returns to the installation type; Escape there ends the program, and
// F3 on the module page does too.
TEST_F(SetupFlowTest, BackFromTheModulePageAndTheExitKeysOnEachPage)
{
    ASSERT_TRUE(Load(kFresh));
    Click("~Next");
    OnPage<InstallTypePage>([](InstallTypePage& page) { page.m_custom.Click(); });
    OnPage<ModuleSelectPage>([](ModuleSelectPage& page) { page.m_back.Click(); });
    OnPage<InstallTypePage>([](InstallTypePage& page) { page.m_custom.Click(); });
    Key(VK_F1 + 2);
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 22, 12, 22, 42}));
}

TEST_F(SetupFlowTest, F3OnTheInstallationTypePageEndsAtOnce)
{
    ASSERT_TRUE(Load(kFresh));
    Click("~Next");
    Key(VK_F1 + 2);
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 42}));
    EXPECT_TRUE(BoxTexts().empty()) << "no question outside a run";
}

// Cancelling the welcome dialog ends the program.
TEST_F(SetupFlowTest, CancellingTheWelcomeEndsTheProgram)
{
    ASSERT_TRUE(Load(kFresh));
    Click("Cancel");
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 42}));
}

// After the end every event is dropped: a second exit click, a page event still queued.
TEST_F(SetupFlowTest, TheQuitLockDropsEverythingAfterTheEnd)
{
    ASSERT_TRUE(Load(kFresh));
    app.UserEvent(SETUP_EVENT_QUIT, nullptr);
    for (ULONG id : {ULONG(SETUP_EVENT_QUIT), ULONG(SETUP_EVENT_INSTALLTYPE), ULONG(SETUP_EVENT_START)})
        app.UserEvent(id, nullptr);
    EXPECT_EQ(app.GetHandledEvents(), (std::vector<ULONG>{42}));
    EXPECT_TRUE(app.IsQuitLocked());
    EXPECT_EQ(app.GetCurrentPage(), nullptr);
}

// While a run executes the exit controls ask; Yes stops the run, and a second request before it
// has stopped neither asks again nor ends the program under the run.
TEST_F(SetupFlowTest, ASecondCancelDuringTheRunIsIgnored)
{
    ASSERT_TRUE(Load(kFresh));
    app.SetBusy(TRUE);
    os2::AnswerMessageBoxes({MBID_NO, MBID_YES});
    app.QueryCancel();
    EXPECT_TRUE(app.IsBusy()) << "No changes nothing";
    app.QueryCancel();
    EXPECT_FALSE(app.IsBusy());
    EXPECT_TRUE(app.IsCancelPending());
    app.QueryCancel();
    driver.Pump();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Do you want to cancel the installation?",
                                                    "Do you want to cancel the installation?"}));
    EXPECT_TRUE(app.GetHandledEvents().empty()) << "no quit event in the middle of the run";
}

// The reboot offer asks; Yes hands the request to the system, which records it, and the
// program ends.
TEST_F(SetupFlowTest, TheRebootOfferRecordsTheRequestAndEnds)
{
    ASSERT_TRUE(Load(kFresh));
    app.GetEnvironment().SetFreshInstall(FALSE); // no readme
    os2::ResetShutdownRequests();
    for (ULONG answer : {MBID_NO, MBID_YES})
    {
        os2::AnswerMessageBoxes({answer});
        app.OnFinish(TRUE);
    }
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Do you want to restart the system now?",
                                                    "Do you want to restart the system now?"}));
    EXPECT_EQ(os2::ShutdownRequests().size(), 1u);
    EXPECT_TRUE(app.IsQuitLocked());
}

// An update of an installation found through the profile: without an INSTALL_INFO item there is
// nothing to read, so the installed version is "" and only OLD_VERSION_REQUIRED refuses.
TEST_F(SetupFlowTest, AnUpdateWithoutAnInstallInfoItemFindsNoInstalledVersion)
{
    const struct
    {
        const char* styles;
        bool accepted;
        std::vector<std::string> boxes;
    } cases[] = {
        {"", true, {}},
        {"Styles = (OLD_VERSION_REQUIRED);",
         false,
         {"The installation to be updated (PKG_1) was not found."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.styles);
        ASSERT_TRUE(Load(
            std::string("Installation INSTALLATION\n    Mode = STANDALONE;\n    UpdateFor = \"PKG_1\";\n") +
            "    " + c.styles + "\nEnd\n" + kCarrier + kTwoModules));
        const std::size_t before = os2::ShownMessageBoxes().size();
        os2::AnswerMessageBoxes({MBID_OK});
        EXPECT_EQ(app.CheckUpdateTarget() != FALSE, c.accepted);
        EXPECT_FALSE(app.IsUpdate());
        std::vector<std::string> boxes = BoxTexts();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<long>(before));
        EXPECT_EQ(boxes, c.boxes);
        os2::AnswerMessageBoxes({});
    }
}

// An update from another medium counts as fresh for the run: the installer's copy is renamed,
// config.sys is asked about, the readme is shown and a restart offered; its closing box is
// that of a changed installation.
TEST_F(SetupFlowTest, AnUpdateFromAMediumEndsAsAChangedInstallation)
{
    Write("PKG/install.scr",
          std::string("Installation INSTALLATION\n    Mode = STANDALONE;\n"
                      "    SourcePath = \"C:\\NEW\";\n    Styles = (OS2_MODIFY_PATH);\nEnd\n") +
              kCarrier + kTwoModules);
    Write("NEW/package.scr",
          std::string("Installation INSTALLATION\n    Mode = STANDALONE;\n"
                      "    UpgradeFor = \"PKG_1\";\n    Styles = (OS2_MODIFY_PATH);\nEnd\n") +
              kCarrier +
              "File F_SETUP\n    Name = \"setup_.exe\";\n    Dir = PD_PROGDIR;\n"
              "    Carrier = DISK1;\n    Size = 3;\nEnd\n" +
              "Module M_ROOT\n    Name = \"Pkg\";\n    Files = (F_A, F_SETUP);\nEnd\n");
    Write("NEW/a.txt", "new");
    Write("NEW/b.txt", "bbb"); // a file of no module goes with the root
    Write("NEW/setup_.exe", "exe");
    Write("PKG/setup.exe", "old");
    ASSERT_TRUE(app.FindScript());
    ASSERT_FALSE(app.GetEnvironment().IsFreshInstall());
    OnPage<MaintenancePage>([](MaintenancePage& page) { page.m_update.Click(); });
    Click("OK");      // the path entry holds the installation's source path
    Answer(MBID_YES); // config.sys
    Answer(MBID_OK);  // the closing box
    Click("OK");      // the readme
    Answer(MBID_NO);  // no restart
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 13, 25, 43}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Change LIBPATH and PATH in CONFIG.SYS?",
                                                    "The installation was changed.",
                                                    "Do you want to restart the system now?"}));
    EXPECT_EQ(ReadHost("PKG/a.txt"), "new");
    EXPECT_EQ(ReadHost("PKG/setup.exe"), "exe") << "setup_.exe took the name setup.exe";
    EXPECT_FALSE(Exists("PKG/setup_.exe"));
}
