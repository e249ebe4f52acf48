// The tool box scene on an X server: the framebuffer probes as headless and the X server shows
// the same pixels; a screenshot (toolbox-scene-x11.png in the working folder). Skipped without
// DISPLAY.
#include "gui/controls/tests/ToolBoxScene.h"

#include "gui/app/tests/X11TestSupport.h"

#include "os2/pm/Display.h"

using namespace bartest;

namespace
{
class X11ToolBoxSceneTest : public apptest::X11Test<BarTest>
{
protected:
    void ClearScene() override { scene = tbscene::Scene(); }
    tbscene::Scene scene;
};
} // namespace

TEST_F(X11ToolBoxSceneTest, TheToolBoxSceneShowsWithTheHeadlessProbes)
{
    scene.Build(m_appWindow.get(), [this] { Pump(); });
    driver.Advance(5, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    Pump();
    const std::vector<ULONG> expected = scene.ExpectedColours();
    EXPECT_EQ(scene.ProbeAll(), expected);
    ASSERT_TRUE(os2::pm::PresentNow());
    std::vector<ULONG> shown;
    for (const POINTL& p : scene.ScreenPoints())
        shown.push_back(os2::pm::PresentedPixel(p.x, p.y));
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("toolbox-scene-x11.png"));
}
