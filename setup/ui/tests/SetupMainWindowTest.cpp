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

TEST_F(SetupMainWindowTest, BandsAreTheHeightOverSixtyFourRoundedUp)
{
    const struct
    {
        LONG height, band;
    } cases[] = {{640, 10}, {600, 10}, {768, 12}, {1, 1}, {65, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(SetupMainWindow::BandHeight(c.height), c.band) << c.height;
    EXPECT_EQ(SetupMainWindow::BandBlue(0), 0xFFFF);
    EXPECT_EQ(SetupMainWindow::BandBlue(63), 0x000F);
}

// The page origin after a paint: below the logo by 60, or a quarter down without one.
TEST_F(SetupMainWindowTest, ThePageOriginFollowsTheLogo)
{
    const struct
    {
        const char* setupDir;
        bool logo;
    } cases[] = {{"Z:" LU_SETUP_DEMO, true}, {"C:\\", false}};
    for (const auto& c : cases)
    {
        std::string dir = c.setupDir;
        for (char& ch : dir)
            if (ch == '/')
                ch = '\\';
        SetupMainWindow window{String(dir.c_str())};
        EXPECT_EQ(window.HasLogo() != FALSE, c.logo) << dir;
        window.SetPosSizePixel(Point(0, 0), Size(1024, 768));
        EXPECT_EQ(window.GetPageOrigin(), Point(0, 0)) << "until the first paint";
        window.Show();
        window.Update();
        const LONG expected = c.logo ? 60 + 60 : window.GetOutputSizePixel().Height() / 4;
        EXPECT_EQ(window.GetPageOrigin(), Point(20, expected)) << dir;
    }
}
