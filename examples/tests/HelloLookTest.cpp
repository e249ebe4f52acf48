// The example program's windows in the test's own process, under the test driver: what they
// show at each step, probed pixel by pixel, and screenshots of each.
#include "examples/hello/HelloWindow.h"
#include "gui/app/tests/AppTestSupport.h"

#include "os2/pm/WinControls.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinSysValues.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
class HelloLookTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_window = std::make_unique<hello::HelloWindow>([this](const std::string& line) { m_lines.push_back(line); });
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
        WinMapWindowPoints(m_window->ImplGetClientHandle(), HWND_DESKTOP, &p, 1);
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
        return (std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / name).string();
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
}
