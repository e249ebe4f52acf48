// Painting library windows, checked on the screen's pixels: erasing, a partial invalidation,
// scrolling, the border window's edge and snapshots.
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"
#include "gui/app/tests/WindowScene.h"

#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"

using namespace apptest;
using namespace windowscene;

namespace
{
class WindowPaintTest : public SceneTest
{
protected:
    // A red window of the scene's frame, 60 wide, shown, for text ink to be told from.
    std::unique_ptr<Window> RedWindow(LONG y, LONG height)
    {
        auto w = std::make_unique<Window>(scene.frame.get(), 0);
        w->SetBackgroundBrush(Brush(Rgb(kRed)));
        w->SetPosSizePixel(Point(160, y), Size(60, height));
        w->Show();
        return w;
    }
};
} // namespace

TEST_F(WindowPaintTest, TheSceneErasesFillsAndDrawsTheBorder)
{
    scene.Build();
    driver.Pump();
    EXPECT_EQ(scene.ProbeAll(), Scene::ExpectedColours(scene.Expected()));
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("window-scene.png"));
}

TEST_F(WindowPaintTest, InvalidatingASquareOfAHundredHighWindowRepaintsThatSquare)
{
    scene.Build();
    FillWindow w(scene.frame.get(), 0, kBlue);
    w.SetPosSizePixel(Point(80, 60), Size(100, 100));
    w.Show();
    driver.Pump();
    w.m_rgb = kGreen;
    w.painted.clear();
    w.Invalidate(Rectangle(0, 0, 9, 9));
    RECTL update{};
    WinQueryUpdateRect(w.Impl().GetClientHandle(), &update);
    EXPECT_EQ(update.xLeft, 0);
    EXPECT_EQ(update.yBottom, 90);
    EXPECT_EQ(update.xRight, 10);
    EXPECT_EQ(update.yTop, 100);
    driver.Pump();
    ASSERT_EQ(w.painted.size(), 1u);
    EXPECT_EQ(w.painted[0], Rectangle(0, 0, 9, 9));
    EXPECT_EQ(ProbeAt(w, 0, 0), kGreen);
    EXPECT_EQ(ProbeAt(w, 9, 9), kGreen);
    EXPECT_EQ(ProbeAt(w, 10, 9), kBlue);
    EXPECT_EQ(ProbeAt(w, 9, 10), kBlue);
    // The foreground form leaves the children alone but asks for the same area.
    w.InvalidateForeground(Rectangle(0, 0, 9, 9));
    WinQueryUpdateRect(w.Impl().GetClientHandle(), &update);
    EXPECT_EQ(update.yBottom, 90);
    EXPECT_EQ(update.yTop, 100);
    driver.Pump();
    // An empty rectangle asks for nothing.
    w.painted.clear();
    w.Invalidate(Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY));
    driver.Pump();
    EXPECT_TRUE(w.painted.empty());
}

TEST_F(WindowPaintTest, ScrollMovesThePixelsAndRepaintsWhatItUncovers)
{
    scene.Build();
    FillWindow w(scene.frame.get(), 0, kBlue);
    w.SetPosSizePixel(Point(80, 60), Size(100, 80));
    w.Show();
    driver.Pump();
    // A red mark drawn outside Paint.
    w.SetPen(Pen(PEN_NULL));
    w.SetFillInBrush(Brush(Rgb(kRed)));
    w.DrawRect(Rectangle(20, 20, 21, 21));
    ASSERT_EQ(ProbeAt(w, 20, 20), kRed);
    w.m_rgb = kGreen;
    w.painted.clear();
    w.Scroll(5, 7);
    driver.Pump();
    EXPECT_EQ(ProbeAt(w, 25, 27), kRed) << "moved right and down";
    EXPECT_EQ(ProbeAt(w, 20, 20), kBlue) << "what was above and left of it moved in";
    EXPECT_EQ(ProbeAt(w, 2, 40), kGreen) << "the uncovered strip on the left";
    EXPECT_EQ(ProbeAt(w, 50, 3), kGreen) << "the uncovered strip at the top";
    EXPECT_EQ(ProbeAt(w, 50, 40), kBlue) << "not repainted";
    EXPECT_FALSE(w.painted.empty());
}

TEST_F(WindowPaintTest, SnapShotHoldsWhatTheScreenShows)
{
    scene.Build();
    driver.Pump();
    const Bitmap shot = scene.filled->SnapShot();
    ASSERT_FALSE(!shot);
    EXPECT_EQ(shot.GetSizePixel(), Size(60, 40));
    VirtualDevice device;
    ASSERT_TRUE(device.SetOutputSizePixel(Size(60, 40)));
    device.DrawBitmap(Point(0, 0), shot);
    EXPECT_EQ(device.GetPixel(Point(0, 0)).GetPackedRGB(), kBlue);
    EXPECT_EQ(device.GetPixel(Point(59, 39)).GetPackedRGB(), kBlue);
    // A window without a native window gives an empty bitmap.
    Window none(WINDOW_NOTYPE, nullptr, 0);
    const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    const Bitmap other = none.SnapShot();
    EXPECT_EQ(!other, active == 0) << "the active window's area stands in";
}

TEST_F(WindowPaintTest, ControlTextsMeasureWithoutTheirMnemonicMarks)
{
    scene.Build();
    driver.Pump();
    Window& w = *scene.erased;
    const Size plain = w.GetCtrlTextSize("File");
    ASSERT_GT(plain.Width(), 0);
    EXPECT_EQ(w.GetCtrlTextSize("~File"), plain);
    // A doubled mark is one tilde: the same glyphs wherever it stands.
    EXPECT_EQ(w.GetCtrlTextSize("a~~b"), w.GetCtrlTextSize("~~ab"));
    EXPECT_GT(w.GetCtrlTextSize("a~~b").Width(), w.GetCtrlTextSize("ab").Width());
    EXPECT_EQ(w.GetCtrlTextSize("xx~File", 2), plain) << "from an index";
    EXPECT_EQ(w.GetCtrlTextSize("~File", 0, 3), w.GetCtrlTextSize("Fi"));
    EXPECT_EQ(w.GetCtrlTextSize(""), Size(0, plain.Height())) << "no width, the line's height";
}

TEST_F(WindowPaintTest, ControlTextInkMatchesPlainTextWhenTheFontIsShared)
{
    // The first window realises the font; the second finds it already made in another PS and
    // must still bring it into its own before drawing, or it draws with the PS's default font,
    // cut at the measured width.
    scene.Build();
    driver.Pump();
    const String text("Text");
    const auto plain = RedWindow(60, 24);
    driver.Pump();
    Font font = plain->GetFont();
    font.SetTransparent(TRUE);
    plain->SetFont(font);
    plain->DrawText(Point(2, 2), text);
    const auto ctrl = RedWindow(100, 24);
    driver.Pump();
    ctrl->SetFont(font);
    const Size size = ctrl->GetCtrlTextSize(text);
    ASSERT_GT(size.Width(), 0);
    ctrl->DrawCtrlText(Point(2, 2), text);
    const auto ink = [](const Window& w, LONG x, LONG y) { return ProbeAt(w, x, y) != kRed; };
    LONG plainInk = 0;
    for (LONG y = 0; y < 24; ++y)
        for (LONG x = 0; x < 60; ++x)
        {
            plainInk += ink(*plain, x, y);
            ASSERT_EQ(ink(*ctrl, x, y), ink(*plain, x, y)) << x << ", " << y;
        }
    EXPECT_GT(plainInk, 0);
}

TEST_F(WindowPaintTest, DisabledControlTextStandsWherePlainTextStands)
{
    // Disabled text on a transparent font goes through a bitmap whose height is rounded up: the
    // text belongs at its foot, not at the top of the rounded bitmap.
    scene.Build();
    driver.Pump();
    const String text("Tg");
    const auto plain = RedWindow(60, 40);
    const auto grey = RedWindow(110, 40);
    driver.Pump();
    Font font = plain->GetFont();
    font.SetTransparent(TRUE);
    for (Window* w : {plain.get(), grey.get()})
        w->SetFont(font);
    plain->DrawCtrlText(Point(2, 10), text);
    grey->DrawCtrlText(Point(2, 10), text, 0, 0xFFFF, 1);
    const auto rows = [](const Window& w)
    {
        std::pair<LONG, LONG> extent{40, -1};
        for (LONG y = 0; y < 40; ++y)
            for (LONG x = 0; x < 60; ++x)
                if (ProbeAt(w, x, y) != kRed)
                    extent = {std::min(extent.first, y), std::max(extent.second, y)};
        return extent;
    };
    const auto [plainTop, plainBottom] = rows(*plain);
    const auto [greyTop, greyBottom] = rows(*grey);
    ASSERT_GE(plainBottom, plainTop);
    ASSERT_GE(greyBottom, greyTop) << "the disabled text shows";
    EXPECT_NEAR(greyTop, plainTop, 1);
    EXPECT_NEAR(greyBottom, plainBottom, 1);
}

namespace
{
HWND g_client = 0;
const Window* g_probed = nullptr;
ULONG g_seenAtPaint = 0;

// The client's pixel at (5, 5) as its paint message arrives.
LONG ProbeAtClientPaint(HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT*)
{
    if (hwnd == g_client && msg == WM_PAINT)
        g_seenAtPaint = ProbeAt(*g_probed, 5, 5);
    return 0;
}
} // namespace

// A frame repainted has its client's part erased and then painted again; a client whose paint
// erases with its own brush is left to that paint, so its background is filled once, not twice.
TEST_F(WindowPaintTest, AFrameLeavesTheEraseToAClientThatErasesItself)
{
    WorkWindow frame(nullptr, WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE);
    frame.SetBackgroundBrush(Brush(Rgb(kRed)));
    frame.SetPosSizePixel(Point(100, 100), Size(300, 200));
    frame.Show();
    driver.Pump();
    frame.SetPen(Pen(PEN_NULL));
    frame.SetFillInBrush(Brush(Rgb(kBlue)));
    frame.DrawRect(Rectangle(0, 0, 20, 20));
    ASSERT_EQ(ProbeAt(frame, 5, 5), kBlue);
    g_client = frame.Impl().GetClientHandle();
    g_probed = &frame;
    const LuWndProcHook previous = Sysdepen::SetHook(&ProbeAtClientPaint);
    WinInvalidateRect(frame.Impl().GetFrameHandle(), nullptr, FALSE);
    driver.Pump();
    Sysdepen::SetHook(previous);
    EXPECT_EQ(g_seenAtPaint, kBlue) << "not erased before the paint";
    EXPECT_EQ(ProbeAt(frame, 5, 5), kRed) << "erased by the paint";
}
