// The X11 presenter: the scene of os2/pm/tests/PaintScene.h probes the same as headless, the X
// server holds the framebuffer's pixels, and X input arrives as the window manager's input.
// Needs an X server (scripts/test.sh starts Xvfb); skipped without DISPLAY.
#include "os2/pm/tests/PaintScene.h"
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/pm/Display.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
struct Input
{
    ULONG msg, mp1, mp2;
};
std::mutex g_inputMutex;
std::vector<Input> g_input;

// Keeps the input messages it gets.
MRESULT InputProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR || (msg >= WM_BUTTON1DOWN && msg <= WM_MOUSELAST))
    {
        std::lock_guard lock(g_inputMutex);
        g_input.push_back({msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class X11PresenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X server: DISPLAY is not set (scripts/test.sh runs these under Xvfb)";
        ::setenv("OS2_DISPLAY", "x11", 1);
        os2::testing::Reset();
        os2::testing::ResetGraphics();
        os2::testing::SetMsCount(1000);
        m_hab = WinInitialize(0);
        m_hmq = WinCreateMsgQueue(m_hab, 60);
        ASSERT_NE(m_hmq, 0u);
        ASSERT_TRUE(os2::pm::DisplayActive()) << "DISPLAY=" << display << " but no presenter could open it";
        ASSERT_TRUE(WinRegisterClass(m_hab, "INPUT", &InputProc, 0, 0));
    }
    void TearDown() override
    {
        if (m_hab)
            WinTerminate(m_hab);
        EXPECT_FALSE(os2::pm::DisplayActive());
        os2::testing::Reset();
        os2::testing::ResetGraphics();
        ::setenv("OS2_DISPLAY", "headless", 1);
    }

    os2::testing::PmDriver m_driver{os2::testing::FailTestWhenStuck()};
    HAB m_hab = 0;
    HMQ m_hmq = 0;
};
} // namespace

TEST_F(X11PresenterTest, TheSceneShowsOnTheXServerWithTheHeadlessProbes)
{
    ASSERT_NE(paintscene::Draw(m_hab, m_driver), 0u);
    EXPECT_EQ(paintscene::ProbeScreen(), paintscene::ExpectedColours());
    ASSERT_TRUE(os2::pm::PresentNow());
    std::vector<ULONG> shown;
    for (const paintscene::Probe& p : paintscene::Expected())
        shown.push_back(os2::pm::PresentedPixel(p.x, p.y));
    EXPECT_EQ(shown, paintscene::ExpectedColours());
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("paint-scene-x11.png"));
}

TEST_F(X11PresenterTest, XInputReachesTheWindowsAsInjectedInput)
{
    const HWND w = WinCreateWindow(HWND_DESKTOP, "INPUT", "", WS_VISIBLE, 100, 100, 200, 100, 0, HWND_TOP, 0,
                                   nullptr, nullptr);
    ASSERT_NE(w, 0u);
    WinSetFocus(HWND_DESKTOP, w);
    m_driver.Pump();
    {
        std::lock_guard lock(g_inputMutex);
        g_input.clear();
    }
    // A right click (PM's button 2) at screen (150, 120) and the keys 'a' and Return (X keysyms
    // 0x61 and 0xFF0D).
    ASSERT_TRUE(os2::pm::SendXClick(150, 120, 2));
    ASSERT_TRUE(os2::pm::SendXKey(0x61));
    ASSERT_TRUE(os2::pm::SendXKey(0xFF0D));
    // The events arrive asynchronously: polled until all are in (bounded).
    std::vector<Input> seen;
    for (int i = 0; i < 400 && seen.size() < 6; ++i)
    {
        os2::pm::PollDisplay();
        m_driver.Pump();
        std::lock_guard lock(g_inputMutex);
        seen = g_input;
        if (seen.size() < 6)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].msg, WM_BUTTON2DOWN);
    EXPECT_EQ(seen[0].mp1, (20u << 16) | 50u); // window point (50, 20)
    EXPECT_EQ(seen[1].msg, WM_BUTTON2UP);
    // Press and release of each key, the character and the virtual key as the keyboard sends them.
    for (std::size_t i = 2; i < 6; ++i)
    {
        EXPECT_EQ(seen[i].msg, WM_CHAR);
        EXPECT_EQ((seen[i].mp1 & KC_KEYUP) != 0, i % 2 == 1) << i;
    }
    EXPECT_TRUE(seen[2].mp1 & KC_CHAR);
    EXPECT_EQ(seen[2].mp2 & 0xFFFF, static_cast<ULONG>('a'));
    EXPECT_TRUE(seen[4].mp1 & KC_VIRTUALKEY);
    EXPECT_EQ(seen[4].mp2 >> 16, VK_NEWLINE);
}
