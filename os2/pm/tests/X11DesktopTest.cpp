// The desktop as the X server shows it: whole in its colour from the start, and the same colour
// where a window closed. Needs an X server (scripts/test.sh starts Xvfb); skipped without DISPLAY.
#include "os2/pm/tests/DesktopScene.h"

#include "os2/pm/Display.h"
#include "os2/testing/X11GTest.h"

using namespace desktopscene;

namespace
{
class X11DesktopTest : public os2::testing::X11Test<Presentation>
{
protected:
    static std::vector<LONG> Shown(const std::vector<Point>& points)
    {
        EXPECT_TRUE(os2::pm::PresentNow());
        return Seen(points, &os2::pm::PresentedPixel);
    }
};
} // namespace

TEST_F(X11DesktopTest, TheXServerShowsTheDesktopWholeFromTheStartAndAfterAWindowCloses)
{
    const LONG desktop = DesktopColour();
    EXPECT_EQ(Shown(Corners()), All(Corners(), desktop));

    const HWND w = OpenWindow(m_hab, m_driver);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(Shown({{450, 325}}), All({{450, 325}}, 0xC00000));
    ASSERT_TRUE(WinDestroyWindow(w));
    m_driver.Pump();
    EXPECT_EQ(Shown(WindowPlace()), All(WindowPlace(), desktop));
    EXPECT_EQ(Shown(Corners()), All(Corners(), desktop));
}
