// The tool box scene headless: probes of the docked and the floating box, and a screenshot
// (toolbox-scene.png in the working folder).
#include "gui/controls/tests/ToolBoxScene.h"

using namespace bartest;

namespace
{
class ToolBoxSceneTest : public BarTest
{
protected:
    void TearDown() override
    {
        scene = tbscene::Scene();
        BarTest::TearDown();
    }
    tbscene::Scene scene;
};
} // namespace

TEST_F(ToolBoxSceneTest, ADockedAndAFloatingToolBox)
{
    scene.Build(m_appWindow.get(), [this] { Pump(); });
    driver.Advance(5, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    Pump();
    EXPECT_EQ(scene.ProbeAll(), scene.ExpectedColours());
    EXPECT_EQ(scene.floating->GetVisibleLines(), 2);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("toolbox-scene.png"));
}
