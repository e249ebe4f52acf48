// Unattended runs: the script's line format, a program driven through a frame to its end, and
// the ways a script ends a program that cannot go on.
#include "os2/pm/PmControl.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinScript.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmGTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

using os2::pm::ScriptStep;

namespace
{
std::vector<QMSG> g_input;
ULONG g_boxAnswer = 0;

MRESULT InputProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR || msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP || msg == WM_BUTTON1DBLCLK)
        g_input.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {}, 0});
    // Enter asks a question.
    if (msg == WM_CHAR && SHORT2FROMMP(mp2) == VK_NEWLINE && !(SHORT1FROMMP(mp1) & KC_KEYUP))
        g_boxAnswer = WinMessageBox(HWND_DESKTOP, hwnd, "Sure?", "Q", 0, MB_YESNO);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::string Root()
{
    const char* root = std::getenv("OS2_ROOT");
    return root ? root : "/tmp";
}

std::string WriteScript(const std::string& name, const std::string& text)
{
    const std::string path = Root() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// The client's child window (id kPanelId) and its place in the client.
constexpr USHORT kPanelId = 7;
constexpr LONG kPanelX = 50, kPanelY = 40, kPanelCx = 40, kPanelCy = 30;
HWND g_client = 0;
HWND g_panel = 0;
LONG g_clientCx = 0, g_clientCy = 0;
POINTL g_clientOrigin{}; // on the screen

// A frame titled "Scripted" with an input-keeping client holding an input-keeping panel, then
// the message loop to its end.
void RunProgram(const std::string& script, ULONG graceMs)
{
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 60);
    WinRegisterClass(hab, "INPUT", &InputProc, 0, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "INPUT", "Scripted", 0, 0, 0, &client);
    WinSetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    g_client = client;
    g_panel = WinCreateWindow(client, "INPUT", "", WS_VISIBLE, kPanelX, kPanelY, kPanelCx, kPanelCy, client,
                              HWND_TOP, kPanelId, nullptr, nullptr);
    RECTL inside{};
    WinQueryWindowRect(client, &inside);
    g_clientCx = inside.xRight;
    g_clientCy = inside.yTop;
    g_clientOrigin = {0, 0};
    WinMapWindowPoints(client, HWND_DESKTOP, &g_clientOrigin, 1);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSetFocus(HWND_DESKTOP, client);
    os2::pm::RunScriptFile(script, graceMs);
    QMSG qmsg{};
    while (WinGetMsg(hab, &qmsg, 0, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinTerminate(hab);
}
} // namespace

TEST(PmScript, LinesBecomeSteps)
{
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(
        os2::pm::ParseScript("# a comment\n\nwait Main window\r\nkey ctrl+shift+F4\nkey a\nanswer 6 7\n"
                             "type two words\ndump\nquit\n",
                             steps, error))
        << error;
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Wait);
    EXPECT_EQ(steps[0].arg, "Main window");
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].fs, KC_CTRL | KC_SHIFT);
    EXPECT_EQ(steps[1].vk, VK_F1 + 3);
    EXPECT_EQ(steps[2].ch, 'a');
    EXPECT_EQ(steps[3].answers, (std::vector<ULONG>{MBID_YES, MBID_NO}));
    EXPECT_EQ(steps[4].arg, "two words");

    const std::pair<const char*, const char*> bad[] = {
        {"wait x\nwiat y\n", "line 2: unknown step \"wiat\""},
        {"click\n", "line 1: click needs an argument"},
        {"quit now\n", "line 1: quit takes no argument"},
        {"key F13\n", "line 1: unknown key \"F13\""},
        {"key ctrl+\n", "line 1: unknown key \"ctrl+\""},
        {"answer 6 x\n", "line 1: not a message box answer: \"x\""},
        {"clickat 7 1\n", "line 1: clickat needs a window id and a point: \"7 1\""},
        {"dblclickat 7 1 2 3\n", "line 1: dblclickat needs a window id and a point: \"7 1 2 3\""},
        {"clickat 65536 1 2\n", "line 1: clickat needs a window id and a point: \"65536 1 2\""},
        {"clickat seven 1 2\n", "line 1: clickat needs a window id and a point: \"seven 1 2\""},
    };
    for (const auto& [text, why] : bad)
    {
        EXPECT_FALSE(os2::pm::ParseScript(text, steps, error)) << text;
        EXPECT_EQ(error, why);
        EXPECT_TRUE(steps.empty());
    }
}

// A click at a point goes through the pointer's input path: the window under the point takes
// it (the panel, when the client is named but the point is on the panel), at that window's own
// coordinates, and a second click at once on the same spot arrives as a double click.
TEST(PmScript, AClickAtAPointOfAWindowArrivesAsAPersonsWould)
{
    os2::testing::Reset();
    g_input.clear();
    RunProgram(WriteScript("clickat.script", "wait Scripted\nclickat 7 3 4\nclickat 32776 80 65\n"
                                             "dblclickat 32776 -1 -2\nclickat 7 -1 0\nclickat 0 250 150\n"
                                             "quit\n"),
               1000);
    struct Expected
    {
        bool panel;
        ULONG msg;
        LONG x, y; // negative: from the client's right or top edge
    };
    const Expected expected[] = {
        {true, WM_BUTTON1DOWN, 3, 4},
        {true, WM_BUTTON1UP, 3, 4},
        {true, WM_BUTTON1DOWN, 30, 25},
        {true, WM_BUTTON1UP, 30, 25},
        {false, WM_BUTTON1DOWN, -1, -2},
        {false, WM_BUTTON1UP, -1, -2},
        {false, WM_BUTTON1DBLCLK, -1, -2},
        {false, WM_BUTTON1UP, -1, -2},
        {true, WM_BUTTON1DOWN, kPanelCx - 1, 0},
        {true, WM_BUTTON1UP, kPanelCx - 1, 0},
    };
    ASSERT_EQ(g_input.size(), std::size(expected) + 2);
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        const Expected& e = expected[i];
        const QMSG& got = g_input[i];
        EXPECT_EQ(got.hwnd, e.panel ? g_panel : g_client) << i;
        EXPECT_EQ(got.msg, e.msg) << i;
        EXPECT_EQ(SHORT1FROMMP(got.mp1), e.x < 0 ? g_clientCx + e.x : e.x) << i;
        EXPECT_EQ(SHORT2FROMMP(got.mp1), e.y < 0 ? g_clientCy + e.y : e.y) << i;
    }
    // Window 0 is the screen: the point lies in the client, beside the panel.
    for (const QMSG& got : {g_input[std::size(expected)], g_input[std::size(expected) + 1]})
    {
        EXPECT_EQ(got.hwnd, g_client);
        EXPECT_EQ(SHORT1FROMMP(got.mp1), 250 - g_clientOrigin.x);
        EXPECT_EQ(SHORT2FROMMP(got.mp1), 150 - g_clientOrigin.y);
    }
    EXPECT_EQ(g_input.back().msg, WM_BUTTON1UP);
    os2::testing::Reset();
}

TEST(PmScript, AProgramRunsToItsEndUnattended)
{
    os2::testing::Reset();
    g_input.clear();
    g_boxAnswer = 0;
    const std::string shot = Root() + "/scripted.png";
    std::filesystem::remove(shot);
    RunProgram(WriteScript("run.script", "wait Scripted\nclick Scripted\ntype hi\nanswer 7\nkey ENTER\n"
                                         "screenshot " +
                                             shot + "\nquit\n"),
               1000);
    // Enter's release goes to the message box its press opened, which has the focus by then.
    ASSERT_EQ(g_input.size(), 7u);
    EXPECT_EQ(g_input[0].msg, WM_BUTTON1DOWN);
    EXPECT_EQ(g_input[1].msg, WM_BUTTON1UP);
    EXPECT_EQ(SHORT1FROMMP(g_input[2].mp2), 'h');
    EXPECT_EQ(SHORT1FROMMP(g_input[4].mp2), 'i');
    EXPECT_TRUE(SHORT1FROMMP(g_input[5].mp1) & KC_KEYUP);
    EXPECT_EQ(SHORT2FROMMP(g_input[6].mp2), VK_NEWLINE);
    EXPECT_EQ(g_boxAnswer, MBID_NO);
    EXPECT_TRUE(std::filesystem::exists(shot));
    os2::testing::Reset();
}

// A program busy with its own work polls between its steps; a step still waiting for a window
// must not hold each poll up, or a long job crawls under the runner.
TEST(PmScript, APollWhileAStepWaitsReturnsAtOnce)
{
    os2::testing::Reset();
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 60);
    os2::pm::RunScriptFile(WriteScript("poll.script", "wait Not there yet\n"), 1000);
    const auto start = std::chrono::steady_clock::now();
    QMSG qmsg{};
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    os2::pm::StopScript();
    WinTerminate(hab);
    os2::testing::Reset();
}

// An empty poll gives the processor to the other threads only where one may post: another
// queue's thread or a test driver working from its own; the runner's steps run in the loop that
// polls, as the program's own work does.
TEST(PmScript, AnEmptyPollGivesWayOnlyWhereAnotherThreadMayPost)
{
    enum class Driver
    {
        None,
        Test,
        Script
    };
    const struct
    {
        const char* what;
        Driver driver;
        bool secondQueue;
        bool givesWay;
    } cases[] = {
        {"alone", Driver::None, false, false},
        {"another queue", Driver::None, true, true},
        {"a test driver", Driver::Test, false, true},
        {"the runner", Driver::Script, false, false},
        {"the runner and another queue", Driver::Script, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        os2::testing::Reset();
        const HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 60);
        std::atomic<int> other{0}; // 1: its queue is made, 2: it may end
        std::thread second;
        if (c.secondQueue)
        {
            second = std::thread(
                [&]
                {
                    const HAB mine = WinInitialize(0);
                    WinCreateMsgQueue(mine, 10);
                    other = 1;
                    while (other != 2)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    WinTerminate(mine);
                });
            while (other != 1)
                std::this_thread::yield();
        }
        std::optional<os2::testing::PmDriver> driver;
        if (c.driver == Driver::Test)
            driver.emplace(os2::testing::FailTestWhenStuck());
        if (c.driver == Driver::Script)
            os2::pm::RunScriptFile(WriteScript("poll.script", "wait Not there yet\n"), 1000);
        const ULONG before = os2::pm::PeekYieldCount();
        QMSG qmsg{};
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(os2::pm::PeekYieldCount() - before, c.givesWay ? 10u : 0u);
        os2::pm::StopScript();
        driver.reset();
        other = 2;
        if (second.joinable())
            second.join();
        WinTerminate(hab);
    }
    os2::testing::Reset();
}

// A waiting step goes on once its text shows, however it comes to: a new window, a hidden one
// shown, one shown by its parent or moved out of a hidden one, or a window's new text.
TEST(PmScript, AWaitGoesOnWhicheverWayItsTextComes)
{
    const struct
    {
        const char* what;
        HWND (*before)(); // the windows while the step waits; the one to change
        void (*change)(HWND);
    } cases[] = {
        {"a new window", [] { return HWND{0}; },
         [](HWND)
         {
             WinCreateWindow(HWND_DESKTOP, WC_STATIC, "Come", WS_VISIBLE, 0, 0, 9, 9, 0, HWND_TOP, 0, nullptr,
                             nullptr);
         }},
        {"shown",
         [] {
             return WinCreateWindow(HWND_DESKTOP, WC_STATIC, "Come", 0, 0, 0, 9, 9, 0, HWND_TOP, 0, nullptr,
                                    nullptr);
         },
         [](HWND h) { WinShowWindow(h, TRUE); }},
        {"its parent shown",
         []
         {
             const HWND parent = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", 0, 0, 0, 9, 9, 0, HWND_TOP, 0,
                                                 nullptr, nullptr);
             WinCreateWindow(parent, WC_STATIC, "Come", WS_VISIBLE, 0, 0, 9, 9, 0, HWND_TOP, 0, nullptr,
                             nullptr);
             return parent;
         },
         [](HWND h) { WinShowWindow(h, TRUE); }},
        {"moved out of a hidden parent",
         []
         {
             const HWND parent = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", 0, 0, 0, 9, 9, 0, HWND_TOP, 0,
                                                 nullptr, nullptr);
             return WinCreateWindow(parent, WC_STATIC, "Come", WS_VISIBLE, 0, 0, 9, 9, 0, HWND_TOP, 0,
                                    nullptr, nullptr);
         },
         [](HWND h) { WinSetParent(h, HWND_DESKTOP, FALSE); }},
        {"a new text",
         []
         {
             return WinCreateWindow(HWND_DESKTOP, WC_STATIC, "Not yet", WS_VISIBLE, 0, 0, 9, 9, 0, HWND_TOP,
                                    0, nullptr, nullptr);
         },
         [](HWND h) { WinSetWindowText(h, "Come"); }},
    };
    const std::string shot = Root() + "/came.png";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        os2::testing::Reset();
        std::filesystem::remove(shot);
        const HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 60);
        const HWND h = c.before();
        os2::pm::RunScriptFile(WriteScript("came.script", "wait Come\nscreenshot " + shot + "\n"), 1000);
        // The program's polls, each taking what waits first.
        auto poll = [&]
        {
            QMSG qmsg{};
            for (int i = 0; i < 3; ++i)
                while (WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE))
                    WinDispatchMsg(hab, &qmsg);
        };
        poll();
        EXPECT_FALSE(std::filesystem::exists(shot)) << "still waiting";
        c.change(h);
        poll();
        EXPECT_TRUE(std::filesystem::exists(shot)) << "went on";
        os2::pm::StopScript();
        WinTerminate(hab);
    }
    os2::testing::Reset();
}

TEST(PmScriptDeathTest, AProgramThatCannotGoOnEndsWithItsWindows)
{
    const std::pair<const char*, int> cases[] = {
        {"click Nowhere\n", 2},   {"clickat 99 1 1\n", 2}, // no such window
        {"clickat 7 40 1\n", 2},                           // beyond the panel's right edge
        {"clickat 7 1 -31\n", 2},                          // below its bottom edge
        {"wait Scripted\n", 3},                            // then nothing can ever happen
    };
    for (const auto& [text, code] : cases)
    {
        const std::string script = WriteScript("stuck.script", text);
        EXPECT_EXIT(RunProgram(script, 50), ::testing::ExitedWithCode(code),
                    "OS2_SCRIPT: .*\nwindows:\nHWND_DESKTOP")
            << text;
    }
    // OS2_SCRIPT is read by the first anchor block; a bad file ends the program before it starts.
    const std::string bad = WriteScript("bad.script", "wait Scripted\npress x\n");
    EXPECT_EXIT(
        {
            ::setenv("OS2_SCRIPT", bad.c_str(), 1);
            WinInitialize(0);
        },
        ::testing::ExitedWithCode(2), "bad.script: line 2: unknown step \"press\"");
}
