// The desktop paints the whole screen when a presentation starts, so that what windows uncover
// later matches the rest of it.
#include "os2/pm/tests/DesktopScene.h"

#include "os2/pm/WinGeometry.h"

using namespace desktopscene;

namespace
{
// Each presentation starts on a black screen, as the machine does.
class PmDesktopTest : public Presentation
{
protected:
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        Presentation::SetUp();
    }
    void TearDown() override
    {
        Presentation::TearDown();
        os2::testing::ResetGraphics();
    }
    static std::vector<LONG> Screen(const std::vector<Point>& points)
    {
        return Seen(points, &os2::testing::ProbeScreen);
    }
};
} // namespace

TEST_F(PmDesktopTest, TheScreenIsTheDesktopColourWholeFromTheStart)
{
    // The default colour and one set before the start: the desktop paints the system colour.
    for (const LONG set : {-1, 0x336699})
    {
        SCOPED_TRACE(set);
        Stop();
        os2::testing::ResetGraphics();
        if (set >= 0)
        {
            ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, SYSCLR_BACKGROUND, 1, &set));
        }
        Start();
        const LONG desktop = DesktopColour();
        EXPECT_EQ(desktop, set >= 0 ? set : 0x008080);
        EXPECT_EQ(Screen(Corners()), All(Corners(), desktop));
    }
}

TEST_F(PmDesktopTest, WhatAWindowLeavesByClosingOrMovingIsTheSameColourAsTheRest)
{
    const LONG desktop = DesktopColour();
    for (const bool close : {true, false})
    {
        SCOPED_TRACE(close ? "closed" : "moved away");
        const HWND w = OpenWindow(m_hab, m_driver);
        ASSERT_NE(w, 0u);
        EXPECT_EQ(os2::testing::ProbeScreen(450, 325), 0xC00000u);
        if (close)
            ASSERT_TRUE(WinDestroyWindow(w));
        else
            ASSERT_TRUE(WinSetWindowPos(w, 0, 700, 0, 0, 0, SWP_MOVE));
        m_driver.Pump();
        EXPECT_EQ(Screen(WindowPlace()), All(WindowPlace(), desktop));
        EXPECT_EQ(Screen(Corners()), All(Corners(), desktop));
        if (!close)
        {
            EXPECT_EQ(os2::testing::ProbeScreen(850, 100), 0xC00000u) << "the window paints where it went";
            WinDestroyWindow(w);
        }
    }
}

TEST_F(PmDesktopTest, ARestartedPresentationPaintsTheDesktopAgain)
{
    Stop();
    os2::testing::ResetGraphics();
    ASSERT_EQ(os2::testing::ProbeScreen(512, 384), 0u);
    Start();
    EXPECT_EQ(Screen(Corners()), All(Corners(), DesktopColour()));
}
