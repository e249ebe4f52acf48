/*
 * Checks the message loop, the state that decides when it ends, and the settings around it. The
 * loop tests queue user event 1 before Run, and its handler posts, quits or reschedules from
 * inside the loop; the ids delivered and the number of exit questions tell what happened. Other
 * tests peek at or dispatch messages themselves to check input queries, key filtering and the wait
 * and help pointers. The loop state lives in a shared record, so the scenarios reset it before
 * they run.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "os2/pm/PmControl.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"

using namespace apptest;

namespace
{
struct LoopCase
{
    const char* name;
    // Runs inside user event 1 (posted before Execute); may post more.
    std::function<void(AppTest&)> inHandler;
    // Ids in the order they arrive, nested deliveries included. Event 1 stands first because it is
    // recorded before its handler runs.
    std::vector<ULONG> delivered;
};
} // namespace

TEST_F(AppTest, LoopScenariosWithoutApplicationWindow)
{
    const LoopCase cases[] = {
        {"quit message ends the loop",
         [](AppTest& t)
         {
             // The quit is queued ahead of event 2, so the loop ends with 2 still waiting.
             WinPostQueueMsg(t.d->hmq, WM_QUIT, nullptr, nullptr);
             Application::PostUserEvent(2);
         },
         {1}},
        {"Quit without an application window does nothing",
         [](AppTest& t)
         {
             Application::Quit();
             Application::PostUserEvent(2);
             // Quit had no effect, so a driver step has to post the quit that ends the loop after
             // event 2.
             t.driver.AddStep([&t] { WinPostQueueMsg(t.d->hmq, WM_QUIT, nullptr, nullptr); });
         },
         {1, 2}},
        {"Reschedule inside a handler takes the quit and the loop ends after the handler",
         [](AppTest& t)
         {
             WinPostQueueMsg(t.d->hmq, WM_QUIT, nullptr, nullptr);
             Application::PostUserEvent(3);
             // Takes the quit, which is first in the queue, so event 3 stays behind it. The loop
             // then ends before 3 or 4 is delivered.
             Application::Reschedule();
             Application::Reschedule(); // does nothing once the quit was seen
             Application::PostUserEvent(4);
         },
         {1}},
        {"Reschedule dispatches one message",
         [](AppTest& t)
         {
             Application::PostUserEvent(5);
             Application::PostUserEvent(6);
             // Delivers 5 while event 1 is still being handled. Event 6 was queued before the
             // quit, so the loop itself delivers it afterwards.
             Application::Reschedule();
             WinPostQueueMsg(t.d->hmq, WM_QUIT, nullptr, nullptr);
         },
         {1, 5, 6}},
        {"an injected shutdown ends the loop without asking",
         [](AppTest& t) { t.driver.InjectShutdown(); },
         {1}},
    };
    for (const LoopCase& c : cases)
    {
        app.userEvents.clear();
        app.queryExitCalls = 0;
        // Reschedule does nothing once a quit was seen, so the flag must not carry over from the
        // case before.
        d->quitSeen = 0;
        app.onUserEvent = [&](ULONG id, void*)
        {
            if (id == 1)
                c.inHandler(*this);
        };
        Application::PostUserEvent(1);
        Run();
        EXPECT_EQ(app.userEvents, c.delivered) << c.name;
        EXPECT_EQ(app.queryExitCalls, 0) << c.name;
        EXPECT_FALSE(Application::IsInExecute()) << c.name;
        // Drain what the case left behind.
        QMSG q;
        // The first case, for instance, leaves event 2 queued. Dispatched here, it cannot turn up
        // in the next case, and a leftover quit is simply dropped.
        while (WinPeekMsg(d->hab, &q, 0, 0, 0, PM_REMOVE))
            if (q.msg != WM_QUIT)
                Application::DispatchQueueMessage(q);
        EXPECT_FALSE(driver.Stuck()) << c.name;
    }
}

TEST_F(AppTest, RefusedExitAfterRescheduleLetsTheLoopWaitAgain)
{
    MakeAppWindow();
    // The first question is refused and the second granted, so the loop has to survive one quit
    // and end at the next.
    app.queryExitAnswers = {FALSE, TRUE};
    app.onUserEvent = [&](ULONG id, void*)
    {
        if (id == 1)
        {
            WinPostQueueMsg(d->hmq, WM_QUIT, nullptr, nullptr);
            Application::Reschedule(); // takes the quit
            Application::PostUserEvent(2);
        }
        if (id == 2)
            Application::PostUserEvent(3); // delivered only when the loop runs again
        if (id == 3)
            WinPostQueueMsg(d->hmq, WM_QUIT, nullptr, nullptr);
    };
    Application::PostUserEvent(1);
    Run();
    EXPECT_EQ(app.queryExitCalls, 2);
    EXPECT_EQ(app.userEvents, (std::vector<ULONG>{1, 2, 3}));
    EXPECT_EQ(os2::pm::ShutdownCancelCount(d->hmq), 1u) << "the refusal cancels this one shutdown";
}

TEST_F(AppTest, QuitWithApplicationWindowSkipsQueryExit)
{
    MakeAppWindow();
    app.onUserEvent = [&](ULONG, void*) { Application::Quit(); };
    Application::PostUserEvent(1);
    Run();
    // Quit has already settled the matter, whereas a posted WM_QUIT makes the loop ask, as in the
    // test above.
    EXPECT_EQ(app.queryExitCalls, 0);
    EXPECT_TRUE(d->quitCalled);
}

TEST_F(AppTest, AnyInputKinds)
{
    const HWND w = MakeAppWindow();
    driver.Pump(); // the new window's own first messages
    auto keyRelease = [&] { driver.InjectInput(w, WM_CHAR, MPFROM2SHORT(KC_KEYUP | KC_CHAR, 1), nullptr); };
    auto keyPress = [&] { driver.InjectInput(w, WM_CHAR, MPFROM2SHORT(KC_CHAR, 1), nullptr); };
    // With INPUT_KEYBOARD among the kinds, a missing key press makes the answer FALSE even when
    // another requested kind is waiting, as the row with keyboard and paint shows.
    struct Case
    {
        const char* name;
        std::function<void()> setup;
        USHORT kinds;
        BOOL expected;
    } cases[] = {
        {"nothing waits", [] {}, INPUT_ANY, FALSE},
        {"only a key release", keyRelease, INPUT_KEYBOARD, FALSE},
        {"a key press", keyPress, INPUT_KEYBOARD, TRUE},
        {"paint but no key press", [&] { WinInvalidateRect(w, nullptr, FALSE); },
         INPUT_KEYBOARD | INPUT_PAINT, FALSE},
        {"paint", [&] { WinInvalidateRect(w, nullptr, FALSE); }, INPUT_PAINT, TRUE},
        {"a mouse move", [&] { driver.InjectInput(w, WM_MOUSEMOVE, nullptr, nullptr); }, INPUT_MOUSE, TRUE},
        {"mouse asked, a post waits", [&] { WinPostMsg(w, WM_USER, nullptr, nullptr); }, INPUT_MOUSE, FALSE},
        {"any message", [&] { WinPostMsg(w, WM_USER, nullptr, nullptr); }, INPUT_OTHER, TRUE},
    };
    for (const Case& c : cases)
    {
        c.setup();
        EXPECT_EQ(Application::AnyInput(c.kinds), c.expected) << c.name;
        QMSG q;
        // Empties the queue for the next case. Dispatching also lets the window answer its paint
        // message, which would otherwise keep coming back.
        while (WinPeekMsg(d->hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(d->hab, &q);
    }
    // With key releases to drop, they are taken out until a press comes.
    keyRelease();
    keyRelease();
    keyPress();
    // With this flag AnyInput removes the two releases ahead of the press, so the first WM_CHAR
    // left in the queue is the press.
    d->input.dropKeyReleases = 1;
    EXPECT_TRUE(Application::AnyInput(INPUT_KEYBOARD));
    QMSG q;
    ASSERT_TRUE(WinPeekMsg(d->hab, &q, 0, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_FALSE(SHORT1FROMMP(q.mp1) & KC_KEYUP);
}

TEST_F(AppTest, DisabledParentDropsKeyPress)
{
    const HWND parent = MakeAppWindow();
    const HWND child = WinCreateWindow(parent, "LUWORK", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    driver.Spy(child);
    WinEnableWindow(parent, FALSE);
    // Built by hand and dispatched twice: the same message is dropped while the parent is disabled
    // and delivered once it is enabled, although the child itself is not disabled here.
    QMSG q{child, WM_CHAR, MPFROM2SHORT(KC_CHAR, 1), nullptr, 0, {}, 0};
    Application::DispatchQueueMessage(q);
    EXPECT_TRUE(driver.Messages(child).empty());
    WinEnableWindow(parent, TRUE);
    Application::DispatchQueueMessage(q);
    EXPECT_EQ(driver.MessageNumbers(child), (std::vector<ULONG>{WM_CHAR}));
}

TEST_F(AppTest, WaitPointerNests)
{
    const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    Application::LeaveWait(); // at 0: nothing
    EXPECT_FALSE(Application::IsWait());
    // Two enters and one leave keep the count at 1, so the wait pointer stays.
    Application::EnterWait();
    Application::EnterWait();
    Application::LeaveWait();
    EXPECT_TRUE(Application::IsWait());
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), wait);
    const ULONG moves = os2::PointerPosSetCount();
    Application::EnableWait(FALSE);
    EXPECT_EQ(os2::PointerPosSetCount(), moves + 1) << "hiding nudges the pointer";
    EXPECT_FALSE(Application::IsWaitEnabled());
    Application::EnableWait(TRUE);
    // Returns the nesting count and sets it to 0. Handing the same 1 back restores it, so a single
    // LeaveWait is enough at the end.
    EXPECT_EQ(Application::SuspendWaitPointer(), 1u);
    EXPECT_FALSE(Application::IsWait());
    Application::ResumeWaitPointer(1);
    EXPECT_TRUE(Application::IsWait());
    Application::LeaveWait();
    EXPECT_FALSE(Application::IsWait());
}

TEST_F(AppTest, SettingsLiveInTheRecord)
{
    EXPECT_EQ(Application::GetAppName(), String());
    Application::SetAppName("SETUP");
    EXPECT_EQ(Application::GetAppName(), String("SETUP"));
    EXPECT_EQ(&Application::GetAppInternational(), &Application::GetAppInternational()) << "made once";
    EXPECT_FALSE(Application::IsMDIApp());
    // Kept in a variable so that the first id is still held when the next one is made, which then
    // gets 64001.
    const UniqueIdRef first = Application::CreateUniqueId();
    EXPECT_EQ(first.GetId(), 64000u);
    EXPECT_EQ(Application::CreateUniqueId().GetId(), 64001u);
    EXPECT_TRUE(Application::IsMenuAccelEnabled());
    Application::EnableLULook();
    EXPECT_TRUE(Application::IsLULookEnabled());
    EXPECT_EQ(GetpApp(), &app);
}

TEST_F(AppTest, WndProcBindsTheWindowAndAnswersItsPointer)
{
    const HWND w = MakeAppWindow();
    Window* window = m_appWindow.get();
    EXPECT_EQ(WinQueryWindowPtr(w, 0), window);
    EXPECT_EQ(PVOIDFROMMR(WinSendMsg(w, WM_LU_GETWINDOW, nullptr, nullptr)), window);
    WinSetFocus(HWND_DESKTOP, w);
    EXPECT_EQ(Application::GetFocusWindow(), window);
}

TEST_F(AppTest, ContentsStayAnchoredTopLeft)
{
    const HWND w = MakeAppWindow();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_CALCVALIDRECTS, nullptr, nullptr)), CVR_ALIGNLEFT | CVR_ALIGNTOP);
}

TEST_F(AppTest, ControlPointerDuringWaitAndExtendedHelp)
{
    const HWND w = MakeAppWindow();
    const HPOINTER own = WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE);
    // Asks the window which pointer to show over a control whose own pointer is the text one. The
    // wait pointer comes first, then the help pointer, then the control's own.
    auto ask = [&]
    {
        return static_cast<HPOINTER>(LONGFROMMR(
            WinSendMsg(w, WM_CONTROLPOINTER, MPFROMSHORT(5), MPFROMLONG(static_cast<ULONG>(own)))));
    };
    EXPECT_EQ(ask(), own) << "the control's own pointer";
    d->helpState.extHelpActive = 1;
    d->helpState.helpPointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_ICONQUESTION, FALSE);
    EXPECT_EQ(ask(), d->helpState.helpPointer);
    Application::EnterWait();
    EXPECT_EQ(ask(), WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)) << "the wait pointer comes first";
    Application::LeaveWait();
    d->helpState.extHelpActive = 0;
    EXPECT_EQ(ask(), own);
}

TEST_F(AppTest, UICapturedByCaptureOrAHeldButton)
{
    const HWND w = MakeAppWindow();
    // Puts the window on the lowest 100 rows of the screen. Its y counts from the top, while the
    // injected mouse point 10, 10 counts from the bottom left and so falls inside.
    m_appWindow->SetPosSizePixel(Point(0, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 100), Size(100, 100));
    m_appWindow->Show();
    driver.Pump();
    EXPECT_FALSE(Application::IsUICaptured());
    WinSetCapture(HWND_DESKTOP, w);
    EXPECT_TRUE(Application::IsUICaptured());
    WinSetCapture(HWND_DESKTOP, 0);
    EXPECT_FALSE(Application::IsUICaptured());
    for (ULONG press : {WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN})
    {
        ASSERT_TRUE(os2::pm::InjectMouse(10, 10, press, 0));
        QMSG q;
        // The press is taken from the queue before the question is asked. The release of a button
        // has the message number after its press.
        ASSERT_TRUE(WinPeekMsg(d->hab, &q, w, press, press + 1, PM_REMOVE));
        EXPECT_TRUE(Application::IsUICaptured()) << "button message " << press;
        ASSERT_TRUE(os2::pm::InjectMouse(10, 10, press + 1, 0));
        ASSERT_TRUE(WinPeekMsg(d->hab, &q, w, press + 1, press + 1, PM_REMOVE));
        EXPECT_FALSE(Application::IsUICaptured()) << "button message " << press + 1;
    }
}
