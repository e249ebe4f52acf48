// The action error dialog's three answers (closing it counts as Cancel), the wait notice, and
// the module note dialog.
#include "setup/ui/WaitDialogs.h"
#include "setup/ui/InfoDialogs.h"
#include "setup/ui/tests/SetupFlowSupport.h"

using namespace setuptest;

namespace
{
// Drives the dialogs without a user: an answer is lined up before the modal call and its return
// value compared, while the two text dialogs are only filled and read back.
class WaitDialogsTest : public SetupFlowTest
{
};
} // namespace

TEST_F(WaitDialogsTest, TheActionErrorDialogAnswersRetryIgnoreOrCancel)
{
    // The last row has no button to press, yet expects the same result as the Cancel row.
    const struct
    {
        const char* button; // nullptr: closed by its system menu
        SHORT result;
    } cases[] = {{"~Retry", ACTIONERROR_RETRY},
                 {"~Ignore", ACTIONERROR_IGNORE},
                 {"Cancel", ACTIONERROR_CANCEL},
                 {nullptr, ACTIONERROR_CANCEL}};
    WorkWindow progress(nullptr, WB_MOVEABLE);
    progress.SetText(String("Progress"));
    for (const auto& c : cases)
    {
        // EXPECT failures let the loop go on, so the trace tells which row failed.
        SCOPED_TRACE(c.button ? c.button : "closed");
        ActionErrorDialog dialog(&progress);
        dialog.m_text.SetText(String("copy failed"));
        // Only the parent was given this text, before the dialog was constructed with it.
        EXPECT_EQ(std::string(dialog.GetText().GetStr()), "Progress") << "the parent's text";
        // The answer must be set up first, because Execute returns only once the dialog has ended.
        if (c.button)
            Click(c.button);
        else
            Then("close", [&dialog] { return dialog.Close(); });
        EXPECT_EQ(dialog.Execute(), c.result);
    }
}

TEST_F(WaitDialogsTest, TheWaitNoticeAndTheModuleNoteShowTheirTexts)
{
    {
        WaitDialog wait(nullptr);
        wait.Show();
        wait.SetInfoText(String("Reading the setup script..."));
        EXPECT_EQ(std::string(wait.m_text.GetText().GetStr()), "Reading the setup script...");
        EXPECT_TRUE(wait.IsVisible());
    }
    // The trailing blank matters: "Pkg " joined with "Installation" gives the title "Pkg
    // Installation".
    ModuleInfoDialog note(nullptr, String("Pkg "));
    note.SetInfoText(String("The extras need 1 KB more."));
    EXPECT_EQ(std::string(note.m_text.GetText().GetStr()), "The extras need 1 KB more.");
    EXPECT_EQ(std::string(note.GetText().GetStr()), "Pkg Installation");
}
