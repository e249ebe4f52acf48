// The tree scene on an X server: the same probes as headless, and the X server shows the same
// pixels; a screenshot (tree-scene-x11.png in the working folder). Skipped without DISPLAY.
#include "setup/ui/treelist/tests/TreeScene.h"

#include "gui/app/tests/X11TestSupport.h"

#include "os2/pm/Display.h"

namespace
{
class X11TreeSceneTest : public apptest::X11Test<treetest::TreeTest>
{
protected:
    void ClearScene() override { m_trees.clear(); }
};
} // namespace

TEST_F(X11TreeSceneTest, TheSceneShowsWithTheHeadlessProbes)
{
    treescene::Scene scene;
    scene.Build(this);
    Pump();
    const std::vector<treescene::Probe> probes = scene.Probes();
    const std::vector<POINTL> points = treescene::Scene::ScreenPoints(probes);
    std::vector<ULONG> got;
    for (const POINTL& p : points)
        got.push_back(os2::testing::ProbeScreen(p.x, p.y));
    const std::vector<ULONG> expected = treescene::Scene::Expected(probes);
    EXPECT_EQ(got, expected) << treescene::Scene::Describe(probes, got);
    ASSERT_TRUE(os2::pm::PresentNow());
    std::vector<ULONG> shown;
    for (const POINTL& p : points)
        shown.push_back(os2::pm::PresentedPixel(p.x, p.y));
    EXPECT_EQ(shown, expected) << treescene::Scene::Describe(probes, shown);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("tree-scene-x11.png"));
}
