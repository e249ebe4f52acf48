// A view frame is placed before anyone can show it: shown at the system's default place and
// moved after, it would leave that place to be repainted.
#include "dqa/host/fw/FwViewFrame.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwShell.h"
#include "gui/controls/tests/ControlTestSupport.h"

using ctltest::ControlTest;

namespace
{
class ViewFrame : public ControlTest
{
protected:
    void TearDown() override
    {
        FwApp::Reset();
        ControlTest::TearDown();
    }
};

TEST_F(ViewFrame, ANewFrameStandsAtItsStandardPlaceAndSizeBeforeItIsShown)
{
    FwObjectShell document;
    FwViewFrame frame(document, 256, 0x78);
    const WorkWindow& window = frame.GetWindow();
    EXPECT_FALSE(window.IsVisible());
    EXPECT_EQ(window.GetPosPixel(), Point(0, 0));
    EXPECT_EQ(window.GetSizePixel(), FwViewFrame::DefaultSize());
}
} // namespace
