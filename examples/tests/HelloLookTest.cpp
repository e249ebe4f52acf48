// The example program's windows in the test's own process, under the test driver: what they
// show at each step, probed pixel by pixel, and screenshots of each.
#include "examples/hello/HelloWindow.h"
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"

#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
ULONG Sys(LONG colour)
{
    return static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, colour, 0));
}

class HelloLookTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_window = std::make_unique<hello::HelloWindow>([this](const std::string& line)
                                                        { m_lines.push_back(line); });
        m_window->Show();
        Pump();
    }
    void TearDown() override
    {
        m_window.reset();
        AppTest::TearDown();
    }
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    // The program's own loop, so that the driver's steps run whenever it waits.
    void RunUntilReported()
    {
        const std::size_t before = m_lines.size();
        QMSG q{};
        while (m_lines.size() == before && WinGetMsg(d->hab, &q, 0, 0, 0))
            Application::DispatchQueueMessage(q);
    }
    // A point of the work area on the screen (window coordinates from its lower left corner).
    POINTL Work(LONG x, LONG y) const
    {
        POINTL p{x, y};
        WinMapWindowPoints(m_window->Impl().GetClientHandle(), HWND_DESKTOP, &p, 1);
        return p;
    }
    ULONG WorkPixel(LONG x, LONG y) const
    {
        const POINTL p = Work(x, y);
        return driver.Pixel(p.x, p.y);
    }
    std::string Shot(const char* name) const
    {
        const char* dir = std::getenv("LU_SCREENSHOT_DIR");
        return (std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / name)
            .string();
    }

    std::unique_ptr<hello::HelloWindow> m_window;
    std::vector<std::string> m_lines;
};
} // namespace

// The question asked from the menu: the work area stays painted while the box shows, and No
// pressed on the box is what Execute returns.
TEST_F(HelloLookTest, TheQuestionFromTheMenuLeavesTheWorkAreaPainted)
{
    EXPECT_EQ(WorkPixel(100, 100), 0x008080u);
    driver.AddStep(
        [&]
        {
            const HWND box = os2::RunningMessageBox();
            ASSERT_NE(box, 0u);
            Pump();
            EXPECT_EQ(WorkPixel(100, 100), 0x008080u);
            EXPECT_EQ(WorkPixel(10, 10), 0x008080u);
            EXPECT_TRUE(driver.Screenshot(Shot("hello-box-inprocess.png")));
            EXPECT_TRUE(driver.PressButton(box, MBID_NO));
        });
    driver.Char('f', KC_ALT);
    Pump();
    driver.Char('a');
    RunUntilReported();
    ASSERT_EQ(m_lines, (std::vector<std::string>{"question no"}));
    // Where the box stood beyond the frame the desktop shows again.
    Pump();
    EXPECT_EQ(driver.Pixel(600, 340), Sys(SYSCLR_BACKGROUND));
}

// The dialog as PM draws it, probed while it runs: the 3D edges of OK, the list box's scroll
// bar (ten colours, six rows shown), the entry field's cursor, the label's mnemonic underline,
// and the frame's title-bar symbols behind it.
TEST_F(HelloLookTest, TheDialogShowsPmsLook)
{
    driver.AddStep(
        [&]
        {
            Pump();
            const HWND dialog = WinQueryActiveWindow(HWND_DESKTOP);
            ASSERT_NE(dialog, m_window->Impl().GetFrameHandle());
            auto child = [&](const char* text)
            {
                for (HWND h = WinQueryWindow(dialog, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
                {
                    char buf[32] = {};
                    WinQueryWindowText(h, sizeof buf, buf);
                    if (std::string(buf) == text)
                        return h;
                }
                return HWND(0);
            };
            auto at = [&](HWND h, LONG x, LONG y)
            {
                POINTL p{x, y};
                WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
                return driver.Pixel(p.x, p.y);
            };
            auto size = [](HWND h)
            {
                SWP swp{};
                WinQueryWindowPos(h, &swp);
                return swp;
            };
            const HWND ok = child("OK"), label = child("~Name:");
            ASSERT_NE(ok, 0u);
            ASSERT_NE(label, 0u);
            HWND list = 0, entry = 0;
            for (HWND h = WinQueryWindow(dialog, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            {
                char cls[8] = {};
                WinQueryClassName(h, sizeof cls, cls);
                list = std::string(cls) == "#7" ? h : list;
                entry = std::string(cls) == "#6" ? h : entry;
            }
            ASSERT_NE(list, 0u);
            ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
            const SWP okSize = size(ok), listSize = size(list);
            const LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
            // OK is the default button: two pixels of outline, then the edge.
            EXPECT_EQ(at(ok, 2, okSize.cy / 2), Sys(SYSCLR_BUTTONLIGHT)) << "OK's light left edge";
            EXPECT_EQ(at(ok, okSize.cx - 3, okSize.cy / 2), Sys(SYSCLR_BUTTONDARK)) << "OK's dark right edge";
            EXPECT_EQ(at(list, listSize.cx - 1 - bar / 2, listSize.cy - 1 - bar / 2), Sys(SYSCLR_WINDOWTEXT))
                << "the scroll bar's up arrow";
            // The cursor in the entry field.
            RECTL cursor{};
            ASSERT_TRUE(os2::pm::CursorShowsNow(entry, cursor))
                << "the clock stands in the cursor's on phase";
            EXPECT_EQ(at(entry, cursor.xLeft, (cursor.yBottom + cursor.yTop) / 2), Sys(SYSCLR_WINDOWTEXT))
                << "the cursor";
            LONG underline = 0;
            const SWP labelSize = size(label);
            for (LONG y = 0; y < labelSize.cy; ++y)
            {
                LONG run = 0;
                for (LONG x = 0; x < labelSize.cx; ++x)
                {
                    run = at(label, x, y) == Sys(SYSCLR_WINDOWSTATICTEXT) ? run + 1 : 0;
                    underline = std::max(underline, run);
                }
            }
            EXPECT_GE(underline, 5) << "the N of Name underlined";
            const HWND sys = WinWindowFromID(m_window->Impl().GetFrameHandle(), FID_SYSMENU);
            EXPECT_EQ(at(sys, 10, 10), Sys(SYSCLR_WINDOWTEXT)) << "the frame's system menu symbol";
            EXPECT_TRUE(driver.Screenshot(Shot("hello-dialog-inprocess.png")));
            driver.Key(VK_ESC);
        });
    m_window->AskName();
    EXPECT_EQ(m_lines, (std::vector<std::string>{"dialog cancel name=World colour=Teal"}));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), m_window->Impl().GetFrameHandle());
}
