// The module page over drives of its own: the space table, the directory moved to a drive with
// room, what Next refuses, the destination button, the note lines, and what a toggle shows.
#include "setup/ui/tests/ModulePageSupport.h"

#include "gui/app/KeyEvent.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/ui/DestPathDialog.h"

using namespace setuptest;

namespace
{
// Base and Runtime are needed; Tools is not.
const char kMinimalModules[] = R"(Module M_ROOT
    Name = "Pkg";
End
Module M_BASE
    ParentID = M_ROOT;
    Name = "Base";
    Minimal = YES;
    Files = (F_A);
End
Module M_TOOLS
    ParentID = M_ROOT;
    Name = "Tools";
End
Module M_RUNTIME
    ParentID = M_TOOLS;
    Name = "Runtime";
    Minimal = YES;
    Files = (F_B);
End
)";

const std::string kSized = std::string(kInstallation) + kSizedModules;

// The boxes shown since `before`.
std::vector<std::string> Since(const std::vector<std::string>& all, std::size_t before)
{
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
}
} // namespace

// Needed, with the reserve and free, on the installation drive and on the system's drive C:.
// On another drive than the system's the system files count for C: only; what is removed is
// taken off, never below 0.
TEST_F(ModulePageTest, TheSpaceTableFollowsTheDrives)
{
    const struct
    {
        const char* dir;
        std::vector<std::string> selected, installed;
        const char* need;       // texts 45 and 48 (the reserve is 0)
        const char* systemNeed; // texts 46 and 49
        const char* installDrive;
        const char* free;
    } cases[] = {
        {"C:\\DEST", {"App"}, {}, "3072 KB ", "3072 KB ", "Drive C:", "1948 KB "},
        {"D:\\DEST", {"App"}, {}, "2048 KB ", "1024 KB ", "Drive D:", "51200 KB "},
        // Old (2 MB) goes, New (1 MB) comes.
        {"C:\\DEST", {"Old", "New"}, {"Old"}, "0 KB ", "0 KB ", "Drive C:", "1948 KB "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir);
        ASSERT_TRUE(Load(kSized));
        app.GetEnvironment().SetFreshInstall(FALSE);
        app.GetEnvironment().SetInstallDir(String(c.dir));
        Choose(c.selected, c.installed);
        std::unique_ptr<ModuleSelectPage> page = MakePage();
        EXPECT_EQ(Text(page->m_need), c.need);
        EXPECT_EQ(Text(page->m_needReserve), c.need);
        EXPECT_EQ(Text(page->m_systemNeed), c.systemNeed);
        EXPECT_EQ(Text(page->m_systemNeedReserve), c.systemNeed);
        EXPECT_EQ(Text(page->m_installDrive), c.installDrive);
        EXPECT_EQ(Text(page->m_systemDrive), "System drive C:");
        EXPECT_EQ(Text(page->m_free), c.free);
        EXPECT_EQ(Text(page->m_systemFree), "1948 KB ") << "100 KB are kept on the boot drive";
        EXPECT_EQ(Text(page->m_dir), c.dir);
    }
}

// A fresh installation whose directory has no room on its drive opens on the first listed
// drive that has, keeping the path below the root; maintenance keeps the directory.
TEST_F(ModulePageTest, AFreshDirectoryMovesToADriveWithRoom)
{
    const struct
    {
        BOOL fresh;
        const char* dir;
        std::vector<std::string> selected;
        const char* opened;
    } cases[] = {
        {TRUE, "E:\\APPS\\PROG", {"App"}, "D:\\APPS\\PROG"}, // C: has 1948 KB, D: 50 MB
        {TRUE, "E:\\", {"App"}, "D:\\"},
        {TRUE, "E:\\APPS", {"Tiny"}, "E:\\APPS"}, // room enough
        {FALSE, "E:\\APPS", {"App"}, "E:\\APPS"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir);
        ASSERT_TRUE(Load(kSized));
        app.GetEnvironment().SetFreshInstall(c.fresh);
        app.GetEnvironment().SetInstallDir(String(c.dir));
        Choose(c.selected);
        std::unique_ptr<ModuleSelectPage> page = MakePage();
        EXPECT_EQ(std::string(app.GetEnvironment().GetInstallDir().GetStr()), c.opened);
        EXPECT_EQ(Text(page->m_dir), c.opened);
    }
}

// Next posts the page's next event only for a selection with a Minimal module and with room on
// both drives; otherwise a box says what is missing and the page stays.
TEST_F(ModulePageTest, NextRefusesWhatIsMissing)
{
    const std::string minimal = std::string(kInstallation) + kCarrier + kMinimalModules;
    const struct
    {
        const std::string* script;
        const char* dir;
        std::vector<std::string> selected, installed;
        const char* box; // nullptr: the next event
    } cases[] = {
        {&kSized, "C:\\DEST", {"App"}, {}, "There is not enough free space on the installation drive."},
        {&kSized, "E:\\DEST", {"App"}, {}, "There is not enough free space on the installation drive."},
        {&kSized, "D:\\DEST", {"App"}, {}, nullptr}, // 2 MB on D:, the 1 MB font on C:
        {&kSized, "D:\\DEST", {"App", "Fonts"}, {}, "The system drive C: needs 2048 KB more free space."},
        {&minimal, "D:\\DEST", {"Tools"}, {}, "These modules are needed and missing: Base, Runtime"},
        {&minimal, "D:\\DEST", {"Runtime"}, {}, nullptr},
        {&minimal, "D:\\DEST", {}, {"Base"}, nullptr}, // installed and staying
        {&minimal, "D:\\DEST", {"Base"}, {"Base"}, "These modules are needed and missing: Base, Runtime"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.dir) + " " + (c.box ? c.box : "next"));
        ASSERT_TRUE(Load(*c.script));
        app.GetEnvironment().SetFreshInstall(FALSE);
        app.GetEnvironment().SetInstallDir(String(c.dir));
        Choose(c.selected, c.installed);
        std::unique_ptr<ModuleSelectPage> page = MakePage();
        const std::size_t boxes = BoxTexts().size();
        const std::size_t events = app.GetHandledEvents().size();
        os2::AnswerMessageBoxes({MBID_OK});
        page->OnNext(&page->m_next);
        Pump();
        EXPECT_EQ(Since(BoxTexts(), boxes),
                  c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(std::vector<ULONG>(app.GetHandledEvents().begin() + static_cast<long>(events),
                                     app.GetHandledEvents().end()),
                  c.box ? std::vector<ULONG>{} : std::vector<ULONG>{SETUP_EVENT_MAINTENANCE});
        os2::AnswerMessageBoxes({});
        app.ClosePage();
    }
}

// The destination can change only in a fresh installation that may choose it; the note lines
// are those of the minimal installation.
TEST_F(ModulePageTest, TheDestinationButtonAndTheNoteLines)
{
    const struct
    {
        BOOL fresh, noDestination, showNote;
        bool enabled;
        const char* head;
    } cases[] = {
        {TRUE, FALSE, TRUE, true, "Minimal installation of Pkg "},
        {TRUE, TRUE, FALSE, false, "Choose the modules to install."},
        {FALSE, FALSE, FALSE, false, "Choose the modules to install."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.head);
        ASSERT_TRUE(Load(kSized));
        app.GetEnvironment().SetFreshInstall(c.fresh);
        app.GetEnvironment().SetInstallDir(String("D:\\DEST"));
        std::unique_ptr<ModuleSelectPage> page = MakePage(c.showNote, c.noDestination);
        EXPECT_EQ(page->m_destination.IsEnabled() != FALSE, c.enabled);
        EXPECT_EQ(Text(page->m_head), c.head);
        EXPECT_EQ(page->m_note1.IsVisible() != FALSE, c.showNote != FALSE);
        EXPECT_EQ(page->m_note2.IsVisible() != FALSE, c.showNote != FALSE);
        if (c.showNote)
        {
            EXPECT_EQ(Text(page->m_note1),
                      "Only the modules marked as needed are selected; select more if you want them.");
            EXPECT_EQ(Text(page->m_note2), "");
        }
        EXPECT_EQ(Text(*page), "Pkg Installation");
    }
}

// The destination dialog from the page: the new directory, its drive's letter and free space,
// and the figures of a drive that is no longer the system's.
TEST_F(ModulePageTest, TheDestinationButtonChangesTheDirectoryAndTheFigures)
{
    ASSERT_TRUE(Load(kSized));
    app.GetEnvironment().SetInstallDir(String("C:\\DEST"));
    Choose({"Fonts"});
    std::unique_ptr<ModuleSelectPage> page = MakePage();
    EXPECT_EQ(Text(page->m_need), "1024 KB ");
    // What the dialog opens with: drive D: and NEW in the entry.
    app.GetEnvironment().SetInstallDir(String("D:\\NEW"));
    Click("OK");
    page->m_destination.Click();
    Pump();
    EXPECT_EQ(std::string(app.GetEnvironment().GetInstallDir().GetStr()), "D:\\NEW");
    EXPECT_EQ(Text(page->m_dir), "D:\\NEW");
    EXPECT_EQ(Text(page->m_installDrive), "Drive D:");
    EXPECT_EQ(Text(page->m_free), "51200 KB ");
    EXPECT_EQ(Text(page->m_need), "0 KB ") << "the fonts go to C:";
    EXPECT_EQ(Text(page->m_systemNeed), "1024 KB ");
}

// A toggle shows the clicked module's description and its note, whatever entry has the
// cursor, and the figures follow at once. The clicks come as the check button hands them on
// (the mouse's way is the tree's test), outside a pump so that the notes' loops take steps.
TEST_F(ModulePageTest, AToggleShowsTheClickedModulesNote)
{
    ASSERT_TRUE(Load(kSized));
    app.GetEnvironment().SetFreshInstall(FALSE);
    app.GetEnvironment().SetInstallDir(String("D:\\DEST"));
    Choose({});
    std::unique_ptr<ModuleSelectPage> page = MakePage();
    ModuleTree& tree = page->m_tree;
    tree.SetCurEntry(EntryOf(tree, "App"));
    Toggle(tree, "Fonts"); // no note of its own
    EXPECT_EQ(Text(page->m_description), "More fonts");
    EXPECT_EQ(Text(page->m_systemNeed), "1024 KB ");
    // Each note is waited for by its text and closed.
    const auto note = [this](const char* text)
    {
        Then(text, [this, text] { return driver.FindByText(text) != 0; });
        Click("OK");
    };
    note("App needs a restart.");
    Toggle(tree, "App");
    EXPECT_EQ(Text(page->m_need), "2048 KB ");
    note("Without App nothing runs.");
    Toggle(tree, "App");
    EXPECT_EQ(Text(page->m_need), "0 KB ");
    EXPECT_EQ(driver.PendingSteps(), 0u) << "both notes came";
    EXPECT_EQ(Text(page->m_description), "The program");
    EXPECT_EQ(tree.GetCurEntry(), EntryOf(tree, "App"));
}

// The note says what the run will do with the module: selecting one that is not installed
// brings it (OnSelect), selecting an installed one removes it (OnDeselect).
TEST_F(ModulePageTest, AToggledNoteFollowsWhatTheRunWillDo)
{
    const struct
    {
        bool installed;
        const char* note;
    } cases[] = {{false, "App needs a restart."}, {true, "Without App nothing runs."}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.note);
        ASSERT_TRUE(Load(kSized));
        app.GetEnvironment().SetFreshInstall(FALSE);
        app.GetEnvironment().SetInstallDir(String("D:\\DEST"));
        Choose({}, c.installed ? std::vector<std::string>{"App"} : std::vector<std::string>{});
        std::unique_ptr<ModuleSelectPage> page = MakePage();
        Then(c.note, [this, &c] { return driver.FindByText(c.note) != 0; });
        Click("OK");
        Toggle(page->m_tree, "App");
        EXPECT_TRUE(Module("App")->IsSelected());
        EXPECT_EQ(driver.PendingSteps(), 0u) << "the note came";
    }
}

// Back: Escape alone, Ctrl with the period, or closing the page post the back event; Escape
// with Shift and the period alone do not.
TEST_F(ModulePageTest, EscapeCtrlPeriodAndClosingGoBack)
{
    constexpr USHORT kEscape = 1281, kPeriod = 1291;
    const struct
    {
        const char* what;
        char ch;
        USHORT code; // 0: Close
        bool back;
    } cases[] = {
        {"Escape", 0, kEscape, true},
        {"Ctrl+period", '.', static_cast<USHORT>(kPeriod | KEY_MOD1), true},
        {"Shift+Escape", 0, static_cast<USHORT>(kEscape | KEY_SHIFT), false},
        {"period", '.', kPeriod, false},
        {"closing", 0, 0, true},
    };
    ASSERT_TRUE(Load(kSized));
    app.GetEnvironment().SetInstallDir(String("D:\\DEST"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ModuleSelectPage> page = MakePage();
        const std::size_t events = app.GetHandledEvents().size();
        if (c.code)
            page->KeyInput(KeyEvent(c.ch, KeyCode(c.code)));
        else
            EXPECT_TRUE(page->Close());
        Pump();
        EXPECT_EQ(std::vector<ULONG>(app.GetHandledEvents().begin() + static_cast<long>(events),
                                     app.GetHandledEvents().end()),
                  c.back ? std::vector<ULONG>{SETUP_EVENT_INSTALLTYPE} : std::vector<ULONG>{});
        app.ClosePage();
    }
}
