/*
 * Runs modal dialogs in the scripted window system and checks where they are placed, what Execute
 * returns and which windows are disabled meanwhile. Execute blocks in a loop of its own, so
 * whatever must happen during a run is queued before it, as a driver step or as a timer whose
 * handler ends the dialog. Steps note what they see in local variables, and the checks follow
 * after the run, when the modal count must be back at zero. Parent-modal runs also need the switch
 * in Application and a parent marked as an MDI window.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Dialog.h"
#include "gui/app/Timer.h"
#include "gui/app/WindowImpl.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinSysValues.h"

using namespace apptest;

namespace
{
// Ends a dialog from a timer handler with a result.
struct Ender
{
    ModalDialog* dialog = nullptr;
    SHORT result = 0;
    LONG End(Timer*)
    {
        dialog->EndDialog(result);
        return 0;
    }
};

class DialogTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(0, 0), Size(640, 480));
        m_appWindow->Show();
    }
    // Call this before Execute, which does not return until something ends the dialog. The timer
    // and the ender must both outlive the run.
    void EndAfter(Timer& timer, Ender& ender, ULONG ms)
    {
        timer.SetTimeout(ms);
        timer.SetTimeoutHdl(Link::Create<&Ender::End>(&ender));
        timer.Start();
    }
    // An MDI document window stands in as the frame parent of parent-modal runs.
    void MakeMdiLike(WorkWindow& w)
    {
        // The handles go back in as they were; the call serves to add the MDI bit to the kind.
        w.Impl().SetNativeHandles(w.Impl().GetFrameHandle(), w.Impl().GetClientHandle(),
                                  w.Impl().GetKind() | WINKIND_MDIWINDOW);
        w.Show();
    }
};
} // namespace

TEST_F(DialogTest, CentredOverTheApplicationWindowOnAMultipleOfEight)
{
    ModalDialog dialog(m_appWindow.get());
    dialog.SetSizePixel(Size(200, 100));
    // Only a dialog whose position was never set is centred.
    EXPECT_TRUE(dialog.Impl().GetState() & WINSTATE_POSNOTSET);
    dialog.Impl().SetState(WINSTATE_POSNOTSET, TRUE);
    dialog.CenterOverParent();
    // Across, (640 - 200) / 2 = 220 comes down to 216, the multiple of 8 below it; down, (480 -
    // 100) / 2 = 190 stays as it is.
    EXPECT_EQ(dialog.GetPosPixel(), Point(216, 190));
    dialog.SetPosPixel(Point(8, 8));
    dialog.CenterOverParent();
    EXPECT_EQ(dialog.GetPosPixel(), Point(8, 8));
}

TEST_F(DialogTest, WideDialogIsPushedBackOntoTheDesktop)
{
    // Plain centring would give x = 600 + (400 - 500) / 2 = 550 and a right edge at 1050.
    m_appWindow->SetPosSizePixel(Point(600, 0), Size(400, 300));
    ModalDialog dialog(m_appWindow.get());
    dialog.SetSizePixel(Size(500, 100));
    dialog.Impl().SetState(WINSTATE_POSNOTSET, TRUE);
    dialog.CenterOverParent();
    const LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    EXPECT_LE(dialog.GetPosPixel().X() + 500, screen);
    EXPECT_EQ(dialog.GetPosPixel().X() % 8, 0);
}

TEST_F(DialogTest, ExecuteRunsTwiceWithEachRunsResult)
{
    ModalDialog dialog(m_appWindow.get());
    dialog.SetSizePixel(Size(200, 100));
    Timer timer;
    Ender ender{&dialog, 7};
    EndAfter(timer, ender, 100);
    bool visibleInside = false, otherDisabled = false;
    WorkWindow other(nullptr, WB_MOVEABLE | WB_SIZEABLE);
    other.Show();
    // This runs inside Execute's loop. The values have to be caught here, because after the run
    // the dialog is hidden and the other window enabled again.
    driver.AddStep(
        [&]
        {
            visibleInside = WinIsWindowVisible(dialog.Impl().GetFrameHandle()) && dialog.IsInExecute();
            otherDisabled = !other.IsEnabled();
        });
    EXPECT_EQ(dialog.Execute(), 7);
    EXPECT_TRUE(visibleInside);
    EXPECT_TRUE(otherDisabled) << "other top-level windows are disabled during the run";
    EXPECT_TRUE(other.IsEnabled());
    EXPECT_FALSE(dialog.IsInExecute());
    EXPECT_FALSE(WinIsWindowVisible(dialog.Impl().GetFrameHandle()));
    EXPECT_EQ(d->modalCount, 0);

    // The handler reads the result when it fires, so the same ender can serve the second run with
    // a new value.
    ender.result = 9;
    EndAfter(timer, ender, 100);
    EXPECT_EQ(dialog.Execute(), 9);
    EXPECT_EQ(d->modalCount, 0);
}

TEST_F(DialogTest, CloseEndsTheRunWithZero)
{
    ModalDialog dialog(m_appWindow.get());
    driver.AddStep([&] { WinPostMsg(dialog.Impl().GetFrameHandle(), WM_CLOSE, nullptr, nullptr); });
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_FALSE(driver.QuitSeen());
    EXPECT_EQ(d->modalCount, 0);
}

TEST_F(DialogTest, QuitDuringAnApplicationModalRunEndsItAndIsPostedAgain)
{
    ModalDialog dialog(m_appWindow.get());
    driver.AddStep([&] { WinPostQueueMsg(d->hmq, WM_QUIT, nullptr, nullptr); });
    dialog.Execute();
    EXPECT_FALSE(dialog.IsInExecute());
    EXPECT_EQ(d->modalCount, 0);
    // PM_REMOVE also takes the quit out of the queue, so it does not linger after the check.
    QMSG q{};
    EXPECT_TRUE(WinPeekMsg(d->hab, &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the loop outside sees the quit";
}

TEST_F(DialogTest, ParentModalRunDisablesOnlyItsParentAndDropsKeysForIt)
{
    Application::EnableParentModalDialog(TRUE);
    WorkWindow document(m_appWindow.get(), WB_MOVEABLE | WB_SIZEABLE);
    MakeMdiLike(document);
    ModalDialog outer(&document);
    ModalDialog inner(&outer);
    ASSERT_TRUE(outer.IsParentModal());
    const HWND outerClient = outer.Impl().GetClientHandle();
    driver.Spy(outerClient);
    bool outerDisabled = false, appEnabled = false;
    SHORT innerResult = -1;
    // The first step runs in the outer dialog's loop and queues two more before it enters the
    // inner run, whose loop executes them: one looks at the windows and sends the key, the next
    // ends the inner dialog with 5. Only then does inner.Execute return and the outer dialog end
    // with 3.
    driver.AddStep(
        [&]
        {
            driver.AddStep(
                [&]
                {
                    outerDisabled = !outer.IsEnabled();
                    appEnabled = m_appWindow->IsEnabled();
                    driver.InjectInput(outerClient, WM_CHAR, CharMp1(KC_CHAR, 1, 0x1E), CharMp2('a', 0));
                });
            driver.AddStep([&] { inner.EndDialog(5); });
            innerResult = inner.Execute();
            outer.EndDialog(3);
        });
    EXPECT_EQ(outer.Execute(), 3);
    EXPECT_EQ(innerResult, 5);
    EXPECT_TRUE(outerDisabled);
    EXPECT_TRUE(appEnabled) << "only the frame parent is disabled";
    EXPECT_TRUE(outer.IsEnabled());
    for (const auto& m : driver.Messages(outerClient))
        EXPECT_NE(m.msg, WM_CHAR) << "a key for the disabled parent is dropped";
    EXPECT_EQ(document.ImplGetRunningModal(), nullptr);
    EXPECT_EQ(d->modalCount, 0);
}

TEST_F(DialogTest, QuitDuringAParentModalRunEndsTheApplicationLoopToo)
{
    Application::EnableParentModalDialog(TRUE);
    WorkWindow document(m_appWindow.get(), WB_MOVEABLE | WB_SIZEABLE);
    MakeMdiLike(document);
    ModalDialog dialog(&document);
    driver.AddStep([&] { WinPostQueueMsg(d->hmq, WM_QUIT, nullptr, nullptr); });
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_TRUE(d->quitSeen);
    // Here the quit is remembered in a flag, which is cleared by hand so that it does not outlast
    // the check.
    d->quitSeen = 0;
}
