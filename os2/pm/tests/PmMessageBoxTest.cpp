// Message boxes as dialog frames: what they show for each style, how they end, and their loop.
#include "os2/pm/WinControls.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinTimers.h"
#include "os2/pm/tests/MessageBoxIcons.h"
#include "os2/pm/tests/PmTestSupport.h"

namespace
{
using os2::testing::PmDriver;
using pmtest::PmTest;

// Runs real message boxes and checks their content, their results and the loop they run in.
// WinMessageBox does not return until its box ends, so something must be arranged beforehand to
// end it: a driver step queued by Show, a timer on another window, or a list of prepared answers.
// Show leaves the box's handle and what was read from it in the fixture, where a test can check
// them after the box has gone.
class PmMessageBoxTest : public PmTest
{
protected:
    // Runs a box; a step first reads it and then does `then` with it.
    ULONG Show(ULONG style, const std::function<void(HWND)>& then, PCSZ text = "Text", PCSZ title = "Title")
    {
        // Queued before the call below, because that call blocks until the step has ended the box.
        // `then` is captured by copy, the fixture through `this`.
        m_driver.AddStep(
            [&, then]
            {
                m_box = os2::RunningMessageBox();
                // Read before `then` runs, since `then` may end the box and leave nothing to read.
                PmDriver::ReadMessageBox(m_box, m_view);
                then(m_box);
            });
        return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, title, 0x7070, style);
    }
    HWND m_box = 0;
    PmDriver::MessageBoxView m_view;
};

// Each case presses the first button, not the default one, so the result and the default are
// checked apart: with MB_OKCANCEL | MB_DEFBUTTON2 the box returns MBID_OK while its default is
// MBID_CANCEL.
TEST_F(PmMessageBoxTest, StyleBitsGiveTheButtonsTheDefaultAndTheIcon)
{
    struct Case
    {
        ULONG style;
        std::vector<ULONG> buttons;
        ULONG defaultId;
        // 0 when the style asks for no icon.
        LONG icon;
    };
    const Case cases[] = {
        {MB_OK, {MBID_OK}, MBID_OK, 0},
        {MB_OKCANCEL | MB_DEFBUTTON2, {MBID_OK, MBID_CANCEL}, MBID_CANCEL, 0},
        {MB_YESNO | MB_DEFBUTTON2 | MB_QUERY, {MBID_YES, MBID_NO}, MBID_NO, SPTR_ICONQUESTION},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_WARNING,
         {MBID_YES, MBID_NO, MBID_CANCEL},
         MBID_CANCEL,
         SPTR_ICONWARNING},
        {MB_RETRYCANCEL | MB_ERROR, {MBID_RETRY, MBID_CANCEL}, MBID_RETRY, SPTR_ICONERROR},
        {MB_ABORTRETRYIGNORE | MB_INFORMATION | MB_MOVEABLE,
         {MBID_ABORT, MBID_RETRY, MBID_IGNORE},
         MBID_ABORT,
         SPTR_ICONINFORMATION},
        {MB_ENTER | MB_HELP | MB_SYSTEMMODAL, {MBID_ENTER, MBID_HELP}, MBID_ENTER, 0},
    };
    for (const Case& c : cases)
    {
        const ULONG result = Show(c.style, [&](HWND box) { m_driver.PressButton(box, c.buttons[0]); });
        EXPECT_EQ(result, c.buttons[0]) << c.style;
        std::vector<ULONG> ids;
        for (const auto& [id, text] : m_view.buttons)
            ids.push_back(id);
        // Compares the order of the buttons as well as their ids.
        EXPECT_EQ(ids, c.buttons) << c.style;
        EXPECT_EQ(m_view.defaultId, c.defaultId) << c.style;
        EXPECT_EQ(m_view.iconPointer, c.icon) << c.style;
        EXPECT_EQ(m_view.title, "Title");
        EXPECT_EQ(m_view.text, "Text");
        EXPECT_EQ(m_view.windowId, 0x7070);
        EXPECT_FALSE(WinIsWindow(m_hab, m_box)) << "gone once answered";
    }
}

TEST_F(PmMessageBoxTest, KeysCloseAndQuitEndABoxWithTheirResults)
{
    struct Case
    {
        const char* what;
        std::function<void(PmDriver&, HWND)> act;
        ULONG result;
        // Whether a WM_QUIT must be waiting in the queue after the box ends, so that the caller's
        // own loop sees it too.
        bool quitAgain;
    };
    // The boxes have Yes, No and Cancel with the second as default, so Return must give MBID_NO;
    // MBID_YES would mean the default style was ignored.
    const Case cases[] = {
        {"Return on the default button", [](PmDriver& d, HWND) { d.Key(VK_NEWLINE); }, MBID_NO, false},
        {"Escape", [](PmDriver& d, HWND) { d.Key(VK_ESC); }, MBID_CANCEL, false},
        {"WM_CLOSE", [](PmDriver&, HWND box) { WinPostMsg(box, WM_CLOSE, nullptr, nullptr); }, MBID_CANCEL,
         false},
        {"WM_QUIT", [this](PmDriver&, HWND) { WinPostQueueMsg(m_hmq, WM_QUIT, nullptr, nullptr); },
         MBID_ERROR, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Show(MB_YESNOCANCEL | MB_DEFBUTTON2, [&](HWND box) { c.act(m_driver, box); }), c.result)
            << c.what;
        QMSG q{};
        // PM_REMOVE takes the message out, so it cannot reach a later loop.
        const bool quit = WinPeekMsg(m_hab, &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE) && q.msg == WM_QUIT;
        EXPECT_EQ(quit, c.quitAgain) << c.what;
    }
}

MRESULT TimerWindow(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_TIMER)
    {
        // Stopped at the first tick, so that the filter records a single WM_TIMER.
        WinStopTimer(0, hwnd, 1);
        WinPostMsg(os2::RunningMessageBox(), WM_CLOSE, nullptr, nullptr);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Global because the hook is a plain function with no context argument; the test clears it before
// use.
std::vector<ULONG> g_filters;
BOOL Filter(HAB, PQMSG q, ULONG msgf)
{
    if (q->msg == WM_TIMER)
        g_filters.push_back(msgf);
    // FALSE lets the message go on to its window. TRUE would swallow the timer, and the box would
    // never be closed.
    return FALSE;
}

TEST_F(PmMessageBoxTest, ATimerEndsABoxWhileAnotherWindowIsActiveAndTheFilterSeesTheLoop)
{
    ASSERT_TRUE(WinRegisterClass(m_hab, "TIMERWIN", &TimerWindow, 0, 0));
    const HWND other = WinCreateWindow(HWND_DESKTOP, "TIMERWIN", "", WS_VISIBLE, 0, 0, 50, 50, 0, HWND_TOP, 1,
                                       nullptr, nullptr);
    ASSERT_TRUE(WinSetHook(m_hab, HMQ_CURRENT, HK_MSGFILTER, reinterpret_cast<PVOID>(&Filter), 0));
    g_filters.clear();
    ASSERT_NE(WinStartTimer(m_hab, other, 1, 100), 0u);
    // Called directly rather than through Show: no step is queued, and only the owner's timer ends
    // the box.
    const ULONG result = WinMessageBox(HWND_DESKTOP, other, "Wait", "T", 0x7070, MB_OK);
    // WM_CLOSE gives MBID_CANCEL even though an MB_OK box has no Cancel button.
    EXPECT_EQ(result, MBID_CANCEL);
    EXPECT_EQ(g_filters, std::vector<ULONG>{MSGF_MESSAGEBOX});
    EXPECT_TRUE(WinIsWindowEnabled(other)) << "the owner is enabled again";
    WinReleaseHook(m_hab, HMQ_CURRENT, HK_MSGFILTER, reinterpret_cast<PVOID>(&Filter), 0);
}

TEST_F(PmMessageBoxTest, AnAnswerPressesItsButtonAndAnUnanswerableBoxEndsAsAnError)
{
    // Two answers for three boxes, used in order: the first fits, the second has no matching
    // button, and the third box finds none left.
    os2::AnswerMessageBoxes({MBID_NO, MBID_RETRY});
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Go on?", "Q", 1, MB_YESNO), MBID_NO);
    // An answer the box has no button for closes it.
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Only OK", "Q", 1, MB_OK), MBID_CANCEL);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Nobody answers", "Q", 1, MB_OK), MBID_ERROR);
    EXPECT_FALSE(m_driver.Stuck());
    const auto shown = os2::ShownMessageBoxes();
    // An assertion, because the indexing below needs all three entries.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].answer, MBID_NO);
    EXPECT_EQ(shown[2].answer, MBID_ERROR);
}
// Each kind shows its own icon, not a placeholder: the shape and its sign in their colours, and
// the box's background through the corners.
TEST_F(PmMessageBoxTest, EachIconKindDrawsItsShapeOnTheBoxBackground)
{
    for (const boxicons::Kind& kind : boxicons::Kinds())
    {
        const boxicons::Shown shown = boxicons::ShowAndProbe(
            m_driver, kind,
            [&](const boxicons::Shown&)
            { EXPECT_TRUE(m_driver.Screenshot(std::string("messagebox-") + kind.name + ".png")); });
        // Ends the whole test at the first kind without an icon, as there is then no pointer or
        // pixels to compare.
        ASSERT_NE(shown.icon, 0u) << kind.name;
        EXPECT_EQ(shown.pointer, kind.pointer) << kind.name;
        EXPECT_EQ(shown.pels, boxicons::Expected(kind)) << kind.name;
    }
}

} // namespace
