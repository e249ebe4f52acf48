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

    // A focused window of the recording class, its input so far cleared.
    HWND MakeFocusedInputWindow()
    {
        const HWND w = WinCreateWindow(HWND_DESKTOP, "INPUT", "", WS_VISIBLE, 100, 100, 200, 100, 0, HWND_TOP,
                                       0, nullptr, nullptr);
        WinSetFocus(HWND_DESKTOP, w);
        m_driver.Pump();
        std::lock_guard lock(g_inputMutex);
        g_input.clear();
        return w;
    }

    // The X events arrive asynchronously: polled until `count` inputs are in (bounded), then
    // taken.
    std::vector<Input> TakeInput(std::size_t count)
    {
        std::vector<Input> seen;
        for (int i = 0; i < 400 && seen.size() < count; ++i)
        {
            os2::pm::PollDisplay();
            m_driver.Pump();
            std::lock_guard lock(g_inputMutex);
            seen = g_input;
            if (seen.size() < count)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard lock(g_inputMutex);
        g_input.clear();
        return seen;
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
    ASSERT_NE(MakeFocusedInputWindow(), 0u);
    // A right click (PM's button 2) at screen (150, 120) and the keys 'a' and Return (X keysyms
    // 0x61 and 0xFF0D).
    ASSERT_TRUE(os2::pm::SendXClick(150, 120, 2));
    ASSERT_TRUE(os2::pm::SendXKey(0x61));
    ASSERT_TRUE(os2::pm::SendXKey(0xFF0D));
    const std::vector<Input> seen = TakeInput(6);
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

// Characters beyond ASCII come in the process code page; one it lacks comes as the key alone.
TEST_F(X11PresenterTest, KeysBeyondAsciiComeInTheProcessCodePage)
{
    ASSERT_NE(MakeFocusedInputWindow(), 0u);
    struct Case
    {
        unsigned long keysym;
        ULONG codePage;
        USHORT ch; // 0: no KC_CHAR
    } const cases[] = {
        {0x61, 850, 'a'},       // a
        {0xE4, 850, 0x84},      // adiaeresis
        {0xF6, 850, 0x94},      // odiaeresis
        {0xFC, 850, 0x81},      // udiaeresis
        {0xDF, 850, 0xE1},      // ssharp
        {0xE9, 850, 0x82},      // eacute
        {0x1002592, 850, 0xB1}, // U+2592, medium shade
        {0x20AC, 850, 0},       // EuroSign
        {0xA5, 850, 0xBE},      // yen
        {0xA5, 437, 0x9D},      // yen
        {0xD8, 437, 0},         // Ooblique
        {0xA6, 850, 0xDD},      // brokenbar, on a key only with AltGr
    };
    for (const Case& c : cases)
    {
        os2::testing::SetCodePage(c.codePage);
        ASSERT_TRUE(os2::pm::SendXKey(c.keysym)) << std::hex << c.keysym;
        const std::vector<Input> seen = TakeInput(2);
        ASSERT_EQ(seen.size(), 2u) << std::hex << c.keysym;
        for (std::size_t i = 0; i < 2; ++i)
        {
            const USHORT fs = static_cast<USHORT>(seen[i].mp1 & 0xFFFF);
            EXPECT_EQ(seen[i].msg, WM_CHAR);
            EXPECT_EQ(fs & (KC_CHAR | KC_SCANCODE | KC_KEYUP | KC_VIRTUALKEY),
                      (c.ch ? KC_CHAR : 0) | KC_SCANCODE | (i == 1 ? KC_KEYUP : 0))
                << std::hex << c.keysym << " in " << std::dec << c.codePage;
            EXPECT_EQ(seen[i].mp2 & 0xFFFF, ULONG{c.ch})
                << std::hex << c.keysym << " in " << std::dec << c.codePage;
        }
    }
}

TEST_F(X11PresenterTest, AnEntryFieldTypedIntoHoldsTheCodePageBytes)
{
    os2::testing::SetCodePage(850);
    const HWND entry = WinCreateWindow(HWND_DESKTOP, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 100, 100, 200,
                                       24, 0, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(entry, 0u);
    WinSetFocus(HWND_DESKTOP, entry);
    m_driver.Pump();
    // "Müller": M (shifted m), udiaeresis, l, l, e, r.
    for (const unsigned long keysym : {0x4Dul, 0xFCul, 0x6Cul, 0x6Cul, 0x65ul, 0x72ul})
        ASSERT_TRUE(os2::pm::SendXKey(keysym));
    char text[32] = {};
    for (int i = 0; i < 400 && WinQueryWindowTextLength(entry) < 6; ++i)
    {
        os2::pm::PollDisplay();
        m_driver.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    WinQueryWindowText(entry, sizeof text, text);
    EXPECT_STREQ(text, "M\x81ller");
}
