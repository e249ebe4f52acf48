// The path entry: its buttons with and without the skip button, what each ends with, the
// missing file's line, and Browse through the directory chooser.
#include "setup/ui/PathEntryDialog.h"

#include "os2/pm/WinFileDlg.h"
#include "setup/ui/tests/SetupFlowSupport.h"

using namespace setuptest;

namespace
{
// Floppy drives with a medium in them, which the chooser must not be sent to.
const char kDrives[] = "[A]\npath=a\nremovable=1\n[B]\npath=b\nremovable=1\n[C]\npath=c\nboot=1\n";

class PathEntryDialogTest : public DriveMapFlowTest
{
public:
    PathEntryDialogTest() : DriveMapFlowTest(kDrives) {}
    void SetUp() override
    {
        DriveMapFlowTest::SetUp();
        fs::create_directories(m_root.parent_path() / "a/DISK");
        fs::create_directories(m_root / "PKG/SUB");
        m_parent = std::make_unique<SetupMainWindow>(String("C:\\PKG"));
        m_parent->SetPosSizePixel(Point(0, 0), Size(1024, 768));
    }
    void TearDown() override
    {
        m_parent.reset();
        DriveMapFlowTest::TearDown();
    }
    std::unique_ptr<PathEntryDialog> Make(const char* path = "C:\\PKG")
    {
        return std::make_unique<PathEntryDialog>(m_parent.get(), Point(50, 50), String("Pkg"),
                                                 String("Disk 1"), String(path));
    }
    std::unique_ptr<SetupMainWindow> m_parent;
};

std::string Text(const Window& window)
{
    return window.GetText().GetStr();
}
} // namespace

// Where the resource puts the three buttons: OK, Cancel, skip.
constexpr LONG kOkX = 166, kCancelX = 270, kSkipX = 374;

// Without the skip button OK and Cancel close up to the right, into the places of Cancel and
// the skip button; shown, the three stand in their resource order again. Centred across the
// parent at the height it was given.
TEST_F(PathEntryDialogTest, TheButtonsCloseUpWithoutTheSkipButton)
{
    std::unique_ptr<PathEntryDialog> dialog = Make();
    EXPECT_FALSE(dialog->m_skip.IsVisible());
    EXPECT_FALSE(dialog->m_missing.IsVisible());
    EXPECT_EQ(dialog->m_ok.GetPosPixel().X(), kCancelX);
    EXPECT_EQ(dialog->m_cancel.GetPosPixel().X(), kSkipX);

    dialog->ShowSkip();
    EXPECT_TRUE(dialog->m_skip.IsVisible());
    EXPECT_TRUE(dialog->m_missing.IsVisible());
    EXPECT_EQ(dialog->m_ok.GetPosPixel().X(), kOkX);
    EXPECT_EQ(dialog->m_cancel.GetPosPixel().X(), kCancelX);
    EXPECT_EQ(dialog->m_skip.GetPosPixel().X(), kSkipX);
    EXPECT_EQ(dialog->m_ok.GetPosPixel().Y(), dialog->m_skip.GetPosPixel().Y());

    const LONG left = dialog->GetPosPixel().X();
    const LONG right = m_parent->GetOutputSizePixel().Width() - left - dialog->GetOutputSizePixel().Width();
    EXPECT_EQ(left, right);
    EXPECT_EQ(dialog->GetPosPixel().Y(), 50);
    EXPECT_EQ(Text(*dialog), "PkgInstallation");
    EXPECT_EQ(Text(dialog->m_prompt), "Disk 1");
    EXPECT_EQ(Text(dialog->m_path), "C:\\PKG");
}

// Each file named in turn replaces the template's "%1", not the line shown before.
TEST_F(PathEntryDialogTest, TheMissingFileLineNamesEachFileInTurn)
{
    std::unique_ptr<PathEntryDialog> dialog = Make();
    for (const char* name : {"b.txt", "c.txt"})
    {
        dialog->SetMissingFile(String(name));
        EXPECT_EQ(Text(dialog->m_missing), std::string("The file ") + name + " is still missing.");
    }
}

// OK ends with 1 and the entry's text, unchecked; Cancel with 0; the skip button with 100.
TEST_F(PathEntryDialogTest, EachButtonEndsTheDialogWithItsResult)
{
    const struct
    {
        const char* button;
        SHORT result;
        const char* path;
    } cases[] = {
        {"ok", PATHENTRY_OK, "Q:\\NO SUCH"}, {"cancel", PATHENTRY_CANCEL, ""}, {"skip", PATHENTRY_SKIP, ""}};
    for (const auto& c : cases)
    {
        std::unique_ptr<PathEntryDialog> dialog = Make();
        dialog->ShowSkip();
        PathEntryDialog* d = dialog.get();
        const std::string button = c.button;
        Then(button,
             [d, button]
             {
                 if (!d->IsVisible())
                     return false;
                 d->m_path.SetText(String("Q:\\NO SUCH"));
                 (button == "ok"       ? static_cast<Button&>(d->m_ok)
                  : button == "cancel" ? static_cast<Button&>(d->m_cancel)
                                       : static_cast<Button&>(d->m_skip))
                     .Click();
                 return true;
             });
        EXPECT_EQ(dialog->Execute(), c.result) << c.button;
        EXPECT_EQ(std::string(dialog->GetResultPath().GetStr()), c.path) << c.button;
    }
}

// Browse starts the chooser at the entry's path, but never on A: or B:; what it chose becomes
// the entry, a cancelled chooser leaves the entry alone; OK has the focus afterwards.
TEST_F(PathEntryDialogTest, BrowseChoosesTheDirectory)
{
    const struct
    {
        const char* entry;
        const char* action; // "select X" chosen in the chooser's list, then OK; "ok"; "cancel"
        const char* start;  // where the chooser stood
        const char* after;
    } cases[] = {
        {"C:\\PKG", "select SUB", "C:\\PKG", "C:\\PKG\\SUB"},
        {"C:\\PKG\\SUB", "ok", "C:\\PKG\\SUB", "C:\\PKG\\SUB"},
        {"C:\\PKG", "cancel", "C:\\PKG", "C:\\PKG"},
        {"a:\\DISK", "ok", "C:\\", "C:\\"},
        {"B:", "cancel", "C:\\", "B:"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<PathEntryDialog> dialog = Make(c.entry);
        PathEntryDialog* d = dialog.get();
        bool okFocused = false;
        std::string after;
        Click("~Browse...");
        std::string start;
        InChooser(c.action, &start);
        Then("the entry",
             [d, &okFocused, &after]
             {
                 if (os2::pm::RunningFileDialog())
                     return false;
                 okFocused = d->m_ok.HasFocus() != FALSE;
                 after = Text(d->m_path);
                 d->m_cancel.Click();
                 return true;
             });
        EXPECT_EQ(dialog->Execute(), PATHENTRY_CANCEL);
        EXPECT_EQ(start, c.start) << c.entry;
        EXPECT_EQ(after, c.after) << c.entry;
        EXPECT_TRUE(okFocused) << c.entry;
    }
}
