// The window scene of WindowScene.h on an X server: the framebuffer probes as headless, and the
// X server shows the same pixels. Needs an X server (scripts/test.sh starts Xvfb); skipped
// without DISPLAY.
#include "gui/app/tests/AppTestSupport.h"
#include "gui/app/tests/WindowScene.h"

#include "os2/pm/Display.h"

#include <cstdlib>

using namespace apptest;
using namespace windowscene;

namespace
{
class X11WindowPaintTest : public AppTest
{
public:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X server: DISPLAY is not set (scripts/test.sh runs these under Xvfb)";
        ::setenv("OS2_DISPLAY", "x11", 1);
        os2::testing::ResetGraphics();
        AppTest::SetUp();
        m_started = true;
        ASSERT_TRUE(os2::pm::DisplayActive()) << "DISPLAY=" << display << " but no presenter could open it";
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        scene = Scene();
        AppTest::TearDown();
        os2::testing::ResetGraphics();
        ::setenv("OS2_DISPLAY", "headless", 1);
    }
    Scene scene;
    bool m_started = false;
};
} // namespace

TEST_F(X11WindowPaintTest, TheWindowSceneShowsWithTheHeadlessProbes)
{
    scene.Build();
    driver.Pump();
    const std::vector<ULONG> expected = Scene::ExpectedColours(scene.Expected());
    EXPECT_EQ(scene.ProbeAll(), expected);
    ASSERT_TRUE(os2::pm::PresentNow());
    std::vector<ULONG> shown;
    for (const POINTL& p : scene.ScreenPoints())
        shown.push_back(os2::pm::PresentedPixel(p.x, p.y));
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("window-scene-x11.png"));
}
