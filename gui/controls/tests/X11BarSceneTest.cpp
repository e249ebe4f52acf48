// The bar scene on an X server: the framebuffer probes as headless and the X server shows the
// same pixels; a screenshot (bar-scene-x11.png in the working folder). Skipped without DISPLAY.
#include "gui/controls/tests/BarScene.h"

#include "os2/pm/Display.h"

#include <cstdlib>

using namespace bartest;

namespace
{
class X11BarSceneTest : public BarTest
{
public:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X server: DISPLAY is not set (scripts/test.sh runs these under Xvfb)";
        ::setenv("OS2_DISPLAY", "x11", 1);
        os2::testing::ResetGraphics();
        BarTest::SetUp();
        m_started = true;
        ASSERT_TRUE(os2::pm::DisplayActive()) << "DISPLAY=" << display << " but no presenter could open it";
    }
    void TearDown() override
    {
        if (!m_started)
            return;
        scene = barscene::Scene();
        BarTest::TearDown();
        os2::testing::ResetGraphics();
        ::setenv("OS2_DISPLAY", "headless", 1);
    }
    barscene::Scene scene;
    bool m_started = false;
};
} // namespace

TEST_F(X11BarSceneTest, TheBarSceneShowsWithTheHeadlessProbes)
{
    scene.Build(m_appWindow.get(), [this] { Pump(); });
    Pump();
    const std::vector<ULONG> expected = scene.ExpectedColours();
    EXPECT_EQ(scene.ProbeAll(), expected);
    ASSERT_TRUE(os2::pm::PresentNow());
    std::vector<ULONG> shown;
    for (const POINTL& p : scene.ScreenPoints())
        shown.push_back(os2::pm::PresentedPixel(p.x, p.y));
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("bar-scene-x11.png"));
}
