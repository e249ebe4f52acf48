// The installer's engine in a run: the carrier prompt, the failed action's question, the
// path macros it answers, and which slide a percentage shows.
#include "setup/ui/SetupEngine.h"
#include "setup/ui/ProgressDialog.h"
#include "setup/ui/tests/SetupFlowSupport.h"

using namespace setuptest;

namespace
{
const std::string kRootPackage = std::string(kInstallation) + kCarrier + kRootOnly;

class SetupEngineTest : public SetupFlowTest
{
public:
    // A step on the carrier prompt once one is open.
    void OnPrompt(std::function<void(PathEntryDialog&)> step)
    {
        Then("the carrier prompt",
             [this, step]
             {
                 SetupEngine* engine = Engine();
                 auto* prompt = engine ? dynamic_cast<PathEntryDialog*>(engine->GetCarrierPrompt()) : nullptr;
                 if (!prompt)
                     return false;
                 step(*prompt);
                 return true;
             });
    }
    // Welcome and destination of the package with only its root module.
    void StartRun()
    {
        ASSERT_TRUE(Load(kRootPackage));
        Click("~Next");
        Click("OK");
    }
};
} // namespace

TEST(SetupEngineSlides, ThePercentageChoosesTheSlide)
{
    const struct
    {
        LONG percent, count, slide;
    } cases[] = {{0, 4, 1},   {24, 4, 1},    {25, 4, 2},     {49, 4, 2},      {75, 4, 4},
                 {99, 4, 4},  {100, 4, 5},   {0, 1, 1},      {100, 1, 2},     {0, 150, 1},
                 {1, 150, 2}, {50, 150, 76}, {99, 150, 149}, {100, 150, 151}, {50, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(SetupEngine::SlideNumber(c.percent, c.count), c.slide) << c.percent << "% of " << c.count;
}

// The first prompt for a carrier has no skip; asked again for the same file it has, and the
// skip is logged while the run goes on.
TEST_F(SetupEngineTest, TheSecondPromptForAMissingFileOffersSkip)
{
    fs::remove(m_root / "PKG/b.txt");
    StartRun();
    OnPrompt(
        [](PathEntryDialog& prompt)
        {
            EXPECT_FALSE(prompt.m_skip.IsVisible());
            EXPECT_FALSE(prompt.m_missing.IsVisible());
            EXPECT_EQ(std::string(prompt.m_prompt.GetText().GetStr()), "Disk 1");
            EXPECT_EQ(std::string(prompt.m_path.GetText().GetStr()), "C:\\PKG");
            prompt.m_ok.Click();
        });
    OnPrompt(
        [](PathEntryDialog& prompt)
        {
            EXPECT_TRUE(prompt.m_skip.IsVisible());
            EXPECT_EQ(std::string(prompt.m_missing.GetText().GetStr()), "The file b.txt is still missing.");
            prompt.m_skip.Click();
        });
    Click("~Ignore"); // the copy without its source failed
    FinishFresh();
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 21, 43}));
    EXPECT_TRUE(Exists("DEST/a.txt"));
    EXPECT_FALSE(Exists("DEST/b.txt"));
    EXPECT_NE(ReadHost("DEST/setup.log").find("missing: b.txt"), std::string::npos);
}

// Cancel at the prompt asks first: No prompts again with the path kept, Yes stops the run.
TEST_F(SetupEngineTest, CancellingTheCarrierPromptIsConfirmed)
{
    fs::remove(m_root / "PKG/b.txt");
    StartRun();
    OnPrompt([](PathEntryDialog& prompt) { prompt.m_cancel.Click(); });
    Answer(MBID_NO);
    OnPrompt(
        [](PathEntryDialog& prompt)
        {
            EXPECT_EQ(std::string(prompt.m_path.GetText().GetStr()), "C:\\PKG");
            prompt.m_cancel.Click();
        });
    Answer(MBID_YES); // cancel the installation
    Answer(MBID_NO);  // keep what was installed
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 21, 42}));
    EXPECT_FALSE(Exists("DEST/install.scr"));
    EXPECT_NE(ReadHost("DEST/setup.log").find("*** canceled ***"), std::string::npos);
}

// A copy whose source cannot be read asks Retry, Ignore or Cancel, naming the file and the
// target; Cancel stops the run.
struct FailedCopy
{
    const char* name;
    std::vector<const char*> buttons;
    std::vector<ULONG> events;
};

class SetupEngineFailureTest : public SetupEngineTest, public ::testing::WithParamInterface<FailedCopy>
{
};

TEST_P(SetupEngineFailureTest, AFailedCopyAsksRetryIgnoreOrCancel)
{
    const FailedCopy& c = GetParam();
    fs::remove(m_root / "PKG/a.txt");
    fs::create_directories(m_root / "PKG/a.txt");
    StartRun();
    int asked = 0;
    for (const char* button : c.buttons)
    {
        Then("the failure",
             [this, &asked]
             {
                 if (!driver.FindByText("The file a.txt could not be copied to C:\\DEST."))
                     return false;
                 ++asked;
                 return true;
             });
        Click(button);
    }
    const bool completed = c.events.back() == SETUP_EVENT_FINISH;
    if (completed)
        FinishFresh();
    else
        Answer(MBID_NO); // keep what was installed
    EXPECT_EQ(Run(), c.events);
    EXPECT_EQ(asked, int(c.buttons.size()));
    EXPECT_FALSE(Exists("DEST/a.txt"));
    EXPECT_EQ(Exists("DEST/b.txt"), completed) << "Cancel stops before the next copy";
    EXPECT_EQ(Exists("DEST/install.scr"), completed);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SetupEngineFailureTest,
    ::testing::Values(FailedCopy{"RetryThenIgnore", {"~Retry", "~Ignore"}, {10, 12, 21, 43}},
                      FailedCopy{"Cancel", {"Cancel"}, {10, 12, 21, 42}}),
    [](const ::testing::TestParamInfo<FailedCopy>& info) { return std::string(info.param.name); });

// Only the four user macros, spelt exactly, are answered here; the rest is the base engine's.
TEST_F(SetupEngineTest, OnlyTheExactUserMacrosAreAnsweredHere)
{
    KoEnvironment& env = app.GetEnvironment();
    env.SetInstallDir(String("C:\\DEST"));
    WorkWindow main(nullptr, WB_MOVEABLE);
    SetupEngine engine(&main, Point(0, 0), String("Pkg "));
    Click("Cancel"); // the user data the first user macro asks for
    const struct
    {
        const char* macro;
        const char* value;
    } cases[] = {{"<workpath>", "C:\\DEST"}, {"<USERNAME>", "<USERNAME>"}, {"<username>", ""},
                 {"<useraddress>", ""},      {"<userfirstname>", ""},      {"<userid>", ""},
                 {"<UserId>", "<UserId>"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(engine.ExpandPath(String(c.macro), env).GetStr()), c.value) << c.macro;
    EXPECT_EQ(std::string(engine.GetProgressDialog().m_status.GetText().GetStr()),
              "Preparing the installation...");
}

// Deleting what a cancelled run left takes only what the run made: the user's files in the
// chosen directory and the directory stay, and a drive's root is never removed.
struct Destination
{
    const char* name;
    const char* dest;     // in the script
    const char* destHost; // the same below the drive
};

class SetupCancelTest : public SetupEngineTest, public ::testing::WithParamInterface<Destination>
{
};

TEST_P(SetupCancelTest, DeletingACancelledRunKeepsWhatWasThereBefore)
{
    const Destination& c = GetParam();
    fs::remove(m_root / "PKG/b.txt");
    Write("DEST/mine.txt", "mine");
    Write("DEST/sub/keep.txt", "keep");
    std::string script = std::string(kInstallation) + kCarrier + kRootOnly;
    script.replace(script.find("C:\\DEST"), 7, c.dest);
    ASSERT_TRUE(Load(script));
    Click("~Next");
    Click("OK");
    if (!*c.destHost)
        Answer(MBID_YES); // into the drive's root
    OnPrompt([](PathEntryDialog& prompt) { prompt.m_cancel.Click(); });
    Answer(MBID_YES); // cancel the installation
    Answer(MBID_YES); // delete what was installed
    EXPECT_EQ(Run(), (std::vector<ULONG>{10, 12, 21, 42}));
    const std::string dest = c.destHost;
    EXPECT_FALSE(Exists(dest + "a.txt"));
    EXPECT_FALSE(Exists(dest + "setup.log"));
    EXPECT_EQ(ReadHost("DEST/mine.txt"), "mine");
    EXPECT_EQ(ReadHost("DEST/sub/keep.txt"), "keep");
    EXPECT_TRUE(Exists("CONFIG.SYS"));
    EXPECT_TRUE(Exists("PKG/package.scr"));
}

INSTANTIATE_TEST_SUITE_P(Destinations, SetupCancelTest,
                         ::testing::Values(Destination{"AFolderWithTheUsersFiles", "C:\\DEST", "DEST/"},
                                           Destination{"ADrivesRoot", "C:\\\\", ""}),
                         [](const ::testing::TestParamInfo<Destination>& info)
                         { return std::string(info.param.name); });
