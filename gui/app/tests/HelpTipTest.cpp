// The tip window: balloon layout and placement, quick-help placement, the delays of tips that
// follow the mouse (on the virtual clock), and what the balloon and the quick-help label look
// like on the screen.
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/HelpTestSupport.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinSysValues.h"

#include <cstdlib>

namespace
{
using helptest::HelpTest;
using helptest::HelpWindow;

class HelpTipTest : public HelpTest
{
public:
    void SetUp() override
    {
        HelpTest::SetUp();
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(0, 0), Size(600, 500));
        child = std::make_unique<HelpWindow>(m_appWindow.get());
        child->SetPosSizePixel(Point(40, 40), Size(200, 100));
        child->passOn = true;
        child->Show();
        m_appWindow->Show();
        Pump();
        d->appActive = 1;
    }
    void TearDown() override
    {
        child.reset();
        HelpTest::TearDown();
    }
    void Pump()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    void Advance(ULONG ms)
    {
        driver.Advance(ms, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    HelpTipWindow* Tip() const { return static_cast<HelpTipWindow*>(d->helpState.tipWindow); }
    LONG LineHeight() const
    {
        Tip()->SetFont(Font(String("Helv"), Size(0, 12)));
        return Tip()->GetTextSize(String("X")).Height();
    }
    // A screen pixel at a point counted from the top.
    ULONG At(LONG x, LONG y) const
    {
        return driver.Pixel(x, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - y);
    }
    std::unique_ptr<HelpWindow> child;
};

TEST_F(HelpTipTest, BalloonWidthFollowsTheTextLengthAndHeightTheLines)
{
    Help::EnableBalloonHelp();
    const LONG lh = LineHeight();
    struct Case
    {
        std::string text;
        LONG width;
    };
    std::string forty, fortyOne;
    while (forty.size() < 40)
        forty += "ab ";
    forty.resize(40);
    fortyOne = forty + "c";
    const Case cases[] = {{forty, 80}, {fortyOne, 41 / 3 + 100}, {"Hi", 80}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Help::ShowBalloon(Point(100, 100), String(c.text.c_str())));
        EXPECT_EQ(Tip()->GetSizePixel().Width(), c.width) << c.text;
        EXPECT_EQ(Tip()->GetCorner(), 0u);
        EXPECT_EQ(Tip()->GetPosPixel(), Point(97, 100)) << c.text;
        const USHORT lines = Tip()->GetLineCount();
        EXPECT_EQ(Tip()->GetSizePixel().Height(), lh * (lines < 4 ? 3 : lines) + 22) << c.text;
    }
    // One line is three line heights high, plus the margins and the stem.
    ASSERT_TRUE(Help::ShowBalloon(Point(100, 100), String("Hello")));
    EXPECT_EQ(Tip()->GetLineCount(), 1u);
    EXPECT_EQ(Tip()->GetSizePixel().Height(), 3 * lh + 22);
    // A word wider than the width widens the balloon; line ends start lines.
    ASSERT_TRUE(Help::ShowBalloon(Point(100, 100), String("Supercalifragilisticexpialidocious")));
    EXPECT_GT(Tip()->GetSizePixel().Width(), 80);
    ASSERT_TRUE(Help::ShowBalloon(Point(100, 100), String("a\nb\nc\nd\ne")));
    EXPECT_EQ(Tip()->GetLineCount(), 5u);
    EXPECT_EQ(Tip()->GetSizePixel().Height(), 5 * lh + 22);
    // At most 49 lines; the last holds the rest.
    std::string many;
    for (int i = 0; i < 80; ++i)
        many += "x\n";
    ASSERT_TRUE(Help::ShowBalloon(Point(100, 100), String(many.c_str())));
    EXPECT_EQ(Tip()->GetLineCount(), 49u);
}

TEST_F(HelpTipTest, BalloonCornersFlipTowardsTheScreenMiddle)
{
    Help::EnableBalloonHelp();
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
               cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    struct Case
    {
        Point anchor;
        USHORT preset;
        USHORT corner;
    };
    const Case cases[] = {{Point(100, 100), 0, 0},      {Point(cx - 100, 100), 0, 1},
                          {Point(100, cy - 100), 0, 2}, {Point(cx - 100, cy - 100), 0, 3},
                          {Point(100, 100), 4, 3},      {Point(cx - 100, cy - 100), 1, 0}};
    for (const Case& c : cases)
    {
        d->helpState.tipPlacement = c.preset;
        ASSERT_TRUE(Help::ShowBalloon(c.anchor, String("Corner")));
        const Size size = Tip()->GetSizePixel();
        EXPECT_EQ(Tip()->GetCorner(), c.corner) << c.anchor.X() << "," << c.anchor.Y();
        const LONG x = (c.corner & 1) ? c.anchor.X() + 3 - size.Width() : c.anchor.X() - 3;
        const LONG y = (c.corner & 2) ? c.anchor.Y() - size.Height() : c.anchor.Y();
        EXPECT_EQ(Tip()->GetPosPixel(), Point(x, y)) << c.corner;
        Tip()->HideTip(TRUE);
    }
    d->helpState.tipPlacement = 0;
}

TEST_F(HelpTipTest, QuickHelpStaysOnTheScreen)
{
    Help::EnableQuickHelp();
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
               cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Right-aligned to a button that reaches past the right edge: pulled back to end 2 pixels
    // before it.
    ASSERT_TRUE(
        Help::ShowQuickHelp(Rectangle(cx - 10, 50, cx + 30, 70), String("Save"), String(), QUICKHELP_RIGHT));
    EXPECT_EQ(Tip()->GetPosPixel().X() + Tip()->GetSizePixel().Width(), cx - 2);
    // Centred near the edge: the same.
    ASSERT_TRUE(Help::ShowQuickHelp(Rectangle(cx - 20, 50, cx - 1, 70), String("Save all"), String(),
                                    QUICKHELP_CENTER | QUICKHELP_BOTTOM));
    EXPECT_EQ(Tip()->GetPosPixel().X() + Tip()->GetSizePixel().Width(), cx - 2);
    // Near the left edge it starts at 0.
    ASSERT_TRUE(Help::ShowQuickHelp(Rectangle(0, 50, 5, 70), String("Open"), String(), QUICKHELP_CENTER));
    EXPECT_EQ(Tip()->GetPosPixel().X(), 0);
    // Unaligned at the lower right corner: left of and above the rectangle.
    ASSERT_TRUE(
        Help::ShowQuickHelp(Rectangle(cx - 30, cy - 30, cx - 1, cy - 1), String("Corner"), String(), 0));
    EXPECT_EQ(Tip()->GetCorner(), 3u);
    EXPECT_EQ(Tip()->GetPosPixel().X() + Tip()->GetSizePixel().Width(), cx - 30);
    EXPECT_EQ(Tip()->GetPosPixel().Y() + Tip()->GetSizePixel().Height(), cy - 30);
}

TEST_F(HelpTipTest, TipsFollowingTheMouseWaitTheirDelay)
{
    Help::EnableBalloonHelp();
    child->SetHelpText("Balloon text");
    POINTL p{50, 50};
    WinMapWindowPoints(child->Impl().GetClientHandle(), HWND_DESKTOP, &p, 1);
    ASSERT_TRUE(driver.InjectMouse(p.x, p.y, WM_MOUSEMOVE));
    Pump();
    ASSERT_FALSE(child->asked.empty());
    EXPECT_EQ(child->asked.back().mode, HELPMODE_BALLOON);
    EXPECT_TRUE(Tip()->IsFollowing());
    EXPECT_FALSE(Tip()->IsVisible());
    Advance(799);
    EXPECT_FALSE(Tip()->IsVisible());
    Advance(1);
    EXPECT_TRUE(Tip()->IsVisible());
    EXPECT_STREQ(Tip()->GetTipText().GetStr(), "Balloon text");
    // The shown tip checks every 800 ms that the mouse is still over the application.
    EXPECT_TRUE(Tip()->IsTimerRunning());
    // A click hides it; the next tip over the same window comes after 70 ms.
    ASSERT_TRUE(driver.InjectMouse(p.x, p.y, WM_BUTTON1DOWN));
    ASSERT_TRUE(driver.InjectMouse(p.x, p.y, WM_BUTTON1UP));
    Pump();
    EXPECT_FALSE(Tip()->IsVisible());
    ASSERT_TRUE(driver.InjectMouse(p.x + 1, p.y, WM_MOUSEMOVE));
    Pump();
    EXPECT_EQ(d->helpState.tipDelay, 70u);
    Advance(69);
    EXPECT_FALSE(Tip()->IsVisible());
    Advance(1);
    EXPECT_TRUE(Tip()->IsVisible());
    // Another target starts from 800 again.
    EXPECT_TRUE(Help::ShowBalloon(Point(1, 1), String())); // hidden
    ASSERT_TRUE(driver.InjectMouse(300, 400, WM_MOUSEMOVE));
    Pump();
    EXPECT_EQ(d->helpState.tipDelay, 800u);
}

TEST_F(HelpTipTest, SameTextAtTheSameAnchorRestartsNothingUnlessForced)
{
    Help::EnableBalloonHelp();
    child->SetHelpText("Again");
    POINTL p{60, 60};
    WinMapWindowPoints(child->Impl().GetClientHandle(), HWND_DESKTOP, &p, 1);
    auto move = [&]
    {
        ASSERT_TRUE(driver.InjectMouse(p.x, p.y, WM_MOUSEMOVE));
        Pump();
    };
    move();
    Advance(500);
    move(); // the same request: the delay runs on
    Advance(300);
    EXPECT_TRUE(Tip()->IsVisible());
    Tip()->HideTip(TRUE);

    // Forced (the tool box's temporary balloons): the same request starts the delay again.
    Help::StartTempBalloonHelp();
    Pump();
    EXPECT_EQ(d->helpState.tipDelay, 70u);
    Advance(50);
    move();
    Advance(50);
    EXPECT_FALSE(Tip()->IsVisible());
    Advance(20);
    EXPECT_TRUE(Tip()->IsVisible());
    Help::EndTempBalloonHelp();
    EXPECT_TRUE(Help::IsBalloonHelpEnabled()); // it was on before
    Help::DisableBalloonHelp();
    Help::StartTempBalloonHelp();
    EXPECT_TRUE(Help::IsBalloonHelpEnabled());
    Help::EndTempBalloonHelp();
    EXPECT_FALSE(Help::IsBalloonHelpEnabled());
    EXPECT_EQ(d->helpState.tipWindow, nullptr);
}

TEST_F(HelpTipTest, QuickHelpPutsItsStatusTextIntoTheStatusLineUntilItGoes)
{
    Help::EnableBalloonHelp();
    Help::EnableQuickHelp();
    ASSERT_TRUE(Help::ShowQuickHelp(Rectangle(10, 10, 30, 30), String("Save"), String("Saves the file"), 0));
    EXPECT_EQ(app.statusTexts, std::vector<std::string>{"Saves the file"});
    // A balloon takes the status line back.
    ASSERT_TRUE(Help::ShowBalloon(Point(200, 200), String("Balloon")));
    EXPECT_EQ(app.statusTexts, (std::vector<std::string>{"Saves the file", "-"}));
    // Without a status text nothing is shown.
    ASSERT_TRUE(Help::ShowQuickHelp(Rectangle(10, 10, 30, 30), String("Open"), String(), 0));
    EXPECT_EQ(app.statusTexts.size(), 2u);
    ASSERT_TRUE(Help::ShowQuickHelp(Rectangle(40, 10, 60, 30), String("Print"), String("Prints"), 0));
    Tip()->HideTip(TRUE);
    EXPECT_EQ(app.statusTexts, (std::vector<std::string>{"Saves the file", "-", "Prints", "-"}));
}

TEST_F(HelpTipTest, BalloonAndQuickHelpOnTheScreen)
{
    Help::EnableBalloonHelp();
    Help::EnableQuickHelp();
    const ULONG back = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0));
    const ULONG text = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0));
    ASSERT_TRUE(Help::ShowBalloon(Point(300, 200), String("Help for this window")));
    Pump();
    const Point pos = Tip()->GetPosPixel();
    const Size size = Tip()->GetSizePixel();
    const LONG w = size.Width(), h = size.Height();
    // Body: filled inside, its right and bottom edges two pixels thick.
    EXPECT_EQ(At(pos.X() + w / 2, pos.Y() + h - 6), back);
    EXPECT_EQ(At(pos.X() + w - 1, pos.Y() + h / 2), text);
    EXPECT_EQ(At(pos.X() + w - 2, pos.Y() + h / 2), text);
    EXPECT_EQ(At(pos.X() + w / 2, pos.Y() + h - 1), text);
    EXPECT_EQ(At(pos.X() + w / 2, pos.Y() + h - 2), text);
    EXPECT_EQ(At(pos.X() + w / 2, pos.Y() + 12), text); // the top edge, one pixel
    EXPECT_EQ(At(pos.X() + w / 2, pos.Y() + 13), back);
    // Stem: its tip at the anchor, filled, open towards the body, nothing beside it.
    EXPECT_EQ(At(pos.X() + 3, pos.Y()), text);
    EXPECT_EQ(At(pos.X() + 13, pos.Y() + 10), back);
    EXPECT_EQ(At(pos.X() + 14, pos.Y() + 12), back);
    const ULONG beside = At(pos.X() + w - 10, pos.Y() + 4);
    EXPECT_NE(beside, text);
    ASSERT_TRUE(driver.Screenshot(::testing::TempDir() + "balloon.png"));

    const ULONG cyan = 0x008080; // the colour table's cyan
    const ULONG light = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0));
    ASSERT_TRUE(Help::ShowQuickHelp(Rectangle(400, 300, 439, 319), String("Quick"), String(),
                                    QUICKHELP_LEFT | QUICKHELP_TOP));
    Pump();
    const Point q = Tip()->GetPosPixel();
    const Size qs = Tip()->GetSizePixel();
    EXPECT_EQ(q, Point(396, 296));
    EXPECT_EQ(At(q.X(), q.Y() + qs.Height() / 2), 0x000000u);             // black outline
    EXPECT_EQ(At(q.X() + 1, q.Y() + qs.Height() / 2), light);             // highlight line
    EXPECT_EQ(At(q.X() + qs.Width() - 2, q.Y() + qs.Height() - 2), cyan); // the fill
    // Without alignment: an arrow in the 8-pixel margin points at the anchor.
    ASSERT_TRUE(Help::ShowQuickHelp(Rectangle(400, 300, 439, 319), String("Arrow"), String(), 0));
    Pump();
    const Point a = Tip()->GetPosPixel();
    EXPECT_EQ(a, Point(439, 319));
    EXPECT_EQ(At(a.X(), a.Y()), 0x000000u);
    EXPECT_EQ(At(a.X() + 7, a.Y() + 7), 0x000000u);
    EXPECT_NE(At(a.X() + 7, a.Y() + 2), cyan); // the margin is not filled
    EXPECT_EQ(At(a.X() + 12, a.Y() + 12), cyan);
    ASSERT_TRUE(driver.Screenshot(::testing::TempDir() + "quickhelp.png"));
}
} // namespace
