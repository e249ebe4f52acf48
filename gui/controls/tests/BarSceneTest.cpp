// The bar scene headless: probes of the split bars and the progress blocks, and a screenshot
// (bar-scene.png in the working folder).
#include "gui/controls/tests/BarScene.h"

using namespace bartest;

namespace
{
class BarSceneTest : public BarTest
{
protected:
    void TearDown() override
    {
        scene = barscene::Scene();
        BarTest::TearDown();
    }
    barscene::Scene scene;
};
} // namespace

TEST_F(BarSceneTest, ASplitWindowOverAStatusBarInProgressMode)
{
    scene.Build(m_appWindow.get(), [this] { Pump(); });
    Pump();
    EXPECT_EQ(scene.ProbeAll(), scene.ExpectedColours());
    // Weights 1, 2, 1 in 600 - 12: 147, 294, 147.
    EXPECT_EQ(scene.split->GetItemRectPixel(2), Rectangle(1 + 147 + 6, 1, 1 + 147 + 6 + 294 - 1, 298));
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("bar-scene.png"));
}
