// The example program's windows on an X server, used as a person uses them: xdotool presses
// keys and clicks at screen positions, and the test reads what the X server shows and what the
// program reports. The program runs its own loop on a thread of its own, with no test driver.
// Needs an X server and xdotool (scripts/test.sh starts Xvfb); skipped without them.
#include "examples/hello/HelloWindow.h"
#include "gui/app/WindowImpl.h"

#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/main/AppMain.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/Display.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"
#include "tools/memory/Locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr ULONG kTeal = 0x008080;

class QuietApp : public Application
{
public:
    // Stays empty because the fixture's Program builds the window and runs the loop itself.
    void Main(int, char**) override {}
};

// Two threads share this fixture: the program's thread owns the windows and runs their loop, while
// the test thread sends input and polls for its effect. The window handles are written before
// m_ready is set under m_mutex and do not change afterwards, so the tests read them without
// locking once SetUp has seen m_ready.
class X11HelloTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X server: DISPLAY is not set (scripts/test.sh runs these under Xvfb)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        ::setenv("OS2_DISPLAY", "x11", 1);
        // Switched on before the second thread starts and off only after it is joined, so the
        // setting does not change while both run.
        EnableMultiThread(TRUE);
        os2::testing::Reset();
        os2::testing::ResetGraphics();
        m_program = std::thread([this] { Program(); });
        std::unique_lock lock(m_mutex);
        // Program sets m_ready even when its start-up fails, so this wait ends either way; an
        // m_frame still 0 then tells the failure.
        m_cv.wait(lock, [this] { return m_ready; });
        ASSERT_NE(m_frame, 0u) << "the program could not start its windows";
        ASSERT_TRUE(os2::pm::DisplayActive());
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when no thread was started and there is nothing to
        // undo.
        if (!m_program.joinable())
            return;
        // Quitting asks the question; the test says Yes for the person.
        if (m_hmq)
            WinPostQueueMsg(m_hmq, WM_QUIT, nullptr, nullptr);
        // The question may come up at any moment after WM_QUIT, so each poll looks for a box and
        // presses Yes, until the program's thread sets m_done.
        WaitFor(
            [&]
            {
                std::lock_guard lock(m_mutex);
                if (const HWND box = os2::RunningMessageBox())
                    WinPostMsg(box, WM_COMMAND, MPFROMSHORT(MBID_YES),
                               MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
                return m_done;
            });
        m_program.join();
        os2::testing::Reset();
        os2::testing::ResetGraphics();
        ::setenv("OS2_DISPLAY", "headless", 1);
        EnableMultiThread(FALSE);
    }

    // The program's thread: its windows and its own loop until WM_QUIT.
    void Program()
    {
        // Presentation Manager ties a window to the message queue of the thread that creates it,
        // so start-up, window creation, loop and shutdown all happen on this thread.
        const bool up = InitPresentation();
        {
            // Declared in an inner block so that the window is destroyed before DeInitLU takes the
            // library down.
            std::unique_ptr<hello::HelloWindow> window;
            HWND other = 0;
            if (up)
            {
                window = std::make_unique<hello::HelloWindow>(
                    [this](const std::string& line)
                    {
                        // Runs on the program's thread; the notify wakes a test thread sitting in
                        // WaitForLine.
                        std::lock_guard lock(m_mutex);
                        m_lines.push_back(line);
                        m_cv.notify_all();
                    });
                window->Show();
                // A second frame at the right, to make the program's frame inactive.
                ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
                other = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "Other", 0, 0, 0, nullptr);
                // Starting at x 700, it stays clear of the program's frame, which spans 40 to 560,
                // so neither hides the other's points.
                WinSetWindowPos(other, HWND_TOP, 700, 300, 250, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
            }
            {
                // Handles and m_ready change under one lock, so the test thread sees all of them
                // or none.
                std::lock_guard lock(m_mutex);
                m_window = window.get();
                if (window)
                {
                    m_frame = window->Impl().GetFrameHandle();
                    m_client = window->Impl().GetClientHandle();
                    m_filePopup = window->GetFileMenu().ImplGetHandle();
                }
                m_other = other;
                m_hmq = GetLUData()->hmq;
                m_ready = true;
                m_cv.notify_all();
            }
            if (up)
                Application::Execute();
            // m_done tells that the loop is over, not that clean-up is: the window still exists
            // here, and TearDown's join waits for the rest.
            std::lock_guard lock(m_mutex);
            m_window = nullptr;
            m_done = true;
        }
        DeInitLU();
        // The queue goes before the anchor block it was created on.
        WinDestroyMsgQueue(GetLUData()->hmq);
        WinTerminate(GetLUData()->hab);
    }

    static void Xdo(const std::string& args)
    {
        // A failed ASSERT returns from this helper only; the calling test records the failure and
        // carries on.
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
    }
    // A click at a PM screen point (the presenter's window covers the X screen from its corner).
    static void ClickAt(POINTL p)
    {
        const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        // PM counts y from the bottom and X from the top, hence the flip: on a screen 768 high, PM
        // y 0 is X row 767.
        Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(cy - 1 - p.y) + " click 1");
    }
    static POINTL CentreOf(HWND hwnd)
    {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        // Half the size is the centre in the window's own coordinates, (125, 100) for one of 250
        // by 200; the mapping then makes it a screen point.
        POINTL p{swp.cx / 2, swp.cy / 2};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    // Polls every 20 ms for up to ten seconds, for states that no notification announces. The
    // condition is tried at least once and runs on the calling thread, so it must do its own
    // locking.
    static bool WaitFor(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    bool WaitForLine(const std::string& line)
    {
        std::unique_lock lock(m_mutex);
        // Only the newest line is compared, so the expected one must be the last reported; a line
        // that follows it quickly would hide it.
        return m_cv.wait_for(lock, std::chrono::seconds(10),
                             [&] { return !m_lines.empty() && m_lines.back() == line; });
    }
    // Work-area points as the X server shows them (window coordinates of the client).
    std::vector<ULONG> ShownWork() const
    {
        std::vector<ULONG> out;
        // These count from the lower left corner and stay low, so they miss the white greeting
        // band near the top of the work area.
        for (const POINTL& at : {POINTL{10, 10}, POINTL{250, 150}, POINTL{480, 100}})
        {
            POINTL p = at;
            WinMapWindowPoints(m_client, HWND_DESKTOP, &p, 1);
            out.push_back(os2::pm::PresentedPixel(p.x, p.y));
        }
        return out;
    }
    // Succeeds at the first look in which all the points match. It therefore cannot rule out a
    // later change, which is why some tests sleep before calling it.
    bool WorkShows(ULONG rgb) const
    {
        return WaitFor(
            [&]
            {
                for (ULONG v : ShownWork())
                    if (v != rgb)
                        return false;
                return true;
            });
    }

    QuietApp m_app;
    std::thread m_program;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_ready = false;
    bool m_done = false;
    hello::HelloWindow* m_window = nullptr;
    HWND m_frame = 0, m_client = 0, m_filePopup = 0, m_other = 0;
    HMQ m_hmq = 0;
    std::vector<std::string> m_lines;
};
} // namespace

TEST_F(X11HelloTest, AYesNoBoxAppearsAndAClickOnNoAnswersIt)
{
    ASSERT_TRUE(WorkShows(kTeal));
    Xdo("key alt+f");
    // Each key waits for the effect of the one before; an "a" sent before the popup shows could
    // miss the menu.
    ASSERT_TRUE(WaitFor([&] { return WinIsWindowVisible(m_filePopup) != FALSE; }));
    Xdo("key a");
    ASSERT_TRUE(WaitFor([] { return os2::RunningMessageBox() != 0; }));
    const HWND box = os2::RunningMessageBox();
    const HWND no = WinWindowFromID(box, MBID_NO);
    ASSERT_TRUE(WaitFor([&] { return WinIsWindowVisible(no) != FALSE; }));
    EXPECT_TRUE(WorkShows(kTeal)) << "the work area beside the box stays painted";
    // The X server shows the button drawn in 3D: its light left edge inside the outline.
    POINTL edge{1, 12};
    // Yes is the default here, so No has an outline of one pixel and its light edge lies at x 1;
    // on a default button it lies at x 2.
    WinMapWindowPoints(no, HWND_DESKTOP, &edge, 1);
    const ULONG light = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0));
    EXPECT_TRUE(WaitFor([&] { return os2::pm::PresentedPixel(edge.x, edge.y) == light; }));
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("hello-box-x11.png"));
    ClickAt(CentreOf(no));
    EXPECT_TRUE(WaitForLine("question no"));
}

TEST_F(X11HelloTest, AfterADialogEndsByReturnAltFOpensTheOwnersMenu)
{
    Xdo("key alt+f");
    ASSERT_TRUE(WaitFor([&] { return WinIsWindowVisible(m_filePopup) != FALSE; }));
    Xdo("key n");
    ASSERT_TRUE(WaitFor(
        [&] {
            // No window may be active for a moment during the switch, so 0 does not count as the
            // dialog.
            return WinQueryActiveWindow(HWND_DESKTOP) != m_frame && WinQueryActiveWindow(HWND_DESKTOP) != 0;
        }));
    const HWND dialog = WinQueryActiveWindow(HWND_DESKTOP);
    // End puts the cursor behind the preset "World", so the typing adds to it and the report reads
    // "WorldAda".
    Xdo("key End");
    Xdo("type Ada");
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("hello-dialog-x11.png"));
    Xdo("key Return");
    EXPECT_TRUE(WaitForLine("dialog ok name=WorldAda colour=Teal"))
        << (m_lines.empty() ? "" : m_lines.back());
    // AskName reports while its dialog object still exists, so the end of Execute, not the
    // destructor, must have hidden the window by now.
    EXPECT_FALSE(WinIsWindowVisible(dialog));
    // The owner has to become active again without a click, or the next Alt+F would not reach its
    // menu.
    EXPECT_TRUE(WaitFor([&] { return WinQueryActiveWindow(HWND_DESKTOP) == m_frame; }));
    Xdo("key alt+f");
    EXPECT_TRUE(WaitFor([&] { return WinIsWindowVisible(m_filePopup) != FALSE; }));
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("hello-menu-x11.png"));
    Xdo("key Escape");
    EXPECT_TRUE(WaitFor([&] { return !WinIsWindowVisible(m_filePopup); }));
}

TEST_F(X11HelloTest, AClickIntoTheInactiveWorkAreaLeavesItsPainting)
{
    ASSERT_TRUE(WorkShows(kTeal));
    ClickAt(CentreOf(m_other));
    ASSERT_TRUE(WaitFor([&] { return WinQueryActiveWindow(HWND_DESKTOP) == m_other; }));
    EXPECT_TRUE(WorkShows(kTeal));
    POINTL inside{250, 150};
    WinMapWindowPoints(m_client, HWND_DESKTOP, &inside, 1);
    // The click lands on one of the points ShownWork samples, so damage right under the pointer
    // would show.
    ClickAt(inside);
    ASSERT_TRUE(WaitFor([&] { return WinQueryActiveWindow(HWND_DESKTOP) == m_frame; }));
    // Long enough for any repaint the activation caused to have shown.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(WorkShows(kTeal));
}

TEST_F(X11HelloTest, TheSystemMenuOpenedAndClosedLeavesTheWorkArea)
{
    ASSERT_TRUE(WorkShows(kTeal));
    const HWND sys = WinWindowFromID(m_frame, FID_SYSMENU);
    ClickAt(CentreOf(sys));
    HWND pull = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            MENUITEM mi{};
            // FALSE limits the search to the menu bar itself. The handle is kept outside the
            // lambda because the check after Escape needs the same pull-down.
            if (WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&mi)))
                pull = mi.hwndSubMenu;
            return pull && WinIsWindowVisible(pull);
        }));
    Xdo("key Escape");
    ASSERT_TRUE(WaitFor([&] { return !WinIsWindowVisible(pull); }));
    // Gives any repaint set off by the closing menu time to reach the X server; without it the
    // check could pass on the earlier picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(WorkShows(kTeal));
}
