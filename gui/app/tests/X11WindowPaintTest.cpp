// The window scene of WindowScene.h on an X server: the framebuffer probes as headless, and the
// X server shows the same pixels. Needs an X server (scripts/test.sh starts Xvfb); skipped
// without DISPLAY.
#include "gui/app/tests/AppTestSupport.h"
#include "gui/app/tests/WindowScene.h"
#include "gui/app/tests/X11TestSupport.h"

#include "os2/pm/Display.h"

using namespace apptest;
using namespace windowscene;

namespace
{
class X11WindowPaintTest : public X11Test<AppTest>
{
protected:
    void ClearScene() override { scene = Scene(); }
    Scene scene;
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
