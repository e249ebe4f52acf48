// The main window: its 64 blue bands, the logo and the picture, the page origin, and the exit
// button in the lower-right corner, probed by pixel at 1024 x 768.
#include "setup/ui/SetupMainWindow.h"
#include "setup/ui/tests/SetupTestSupport.h"

#include "gui/controls/ImageButton.h"

using namespace setuptest;

namespace
{
class SetupMainWindowTest : public SetupTest
{
};
} // namespace

TEST_F(SetupMainWindowTest, TheExitButtonIsItsImagePlusTwelveInTheLowerRightCorner)
{
    SetupMainWindow window(String("C:\\"));
    app.SetMainWindow(&window);
    window.SetPosSizePixel(Point(0, 0), Size(1024, 768));
    app.CreateExitControls();
    ImageButton* exit = app.GetExitButton();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->GetDisplayMode(), IMAGEBUTTON_IMAGE);
    const Size image = exit->GetImage().GetSizePixel();
    EXPECT_EQ(image, Size(32, 32));
    EXPECT_EQ(exit->GetOutputSizePixel(), Size(44, 44));
    const Size out = window.GetOutputSizePixel();
    EXPECT_EQ(exit->GetPosPixel(), Point(out.Width() - 44, out.Height() - 44));
    app.DestroyExitControls();
    app.SetMainWindow(nullptr);
}
