// The main window: its 64 blue bands, the logo and the picture, the page origin, and the exit
// button in the lower-right corner, probed by pixel at 1024 x 768.
#include "setup/ui/SetupMainWindow.h"
#include "setup/ui/tests/SetupTestSupport.h"

#include "gui/base/Brush.h"
#include "gui/base/Pen.h"
#include "gui/controls/ImageButton.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"
#include "setup/ui/SetupIds.h"

#include <memory>
#include <string>
#include <vector>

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

// The bands cover the whole window, so it needs no erase: what it shows is what it shows over a
// red erase, at its first paint and where a window over it went away.
TEST_F(SetupMainWindowTest, TheBandsAloneCoverWhatTheWindowRepaints)
{
    SetupMainWindow window(String("C:\\"));
    window.SetPosSizePixel(Point(0, 0), Size(1024, 768));
    window.Show();
    window.Update();
    const std::vector<ULONG> first = Shot(window);
    const Brush none = window.GetBackgroundBrush();
    window.SetBackgroundBrush(Brush(Color(0xFFFF, 0, 0)));
    window.Invalidate();
    window.Update();
    const std::vector<ULONG> erased = Shot(window);
    EXPECT_EQ(Differences(window, first, erased), "") << "first paint";

    window.SetBackgroundBrush(none);
    auto cover = std::make_unique<WorkWindow>(nullptr, 0x05F0);
    cover->SetBackgroundBrush(Brush(Color(0xFFFF, 0, 0)));
    cover->SetPosSizePixel(Point(300, 200), Size(400, 300));
    cover->Show();
    cover->Update();
    ASSERT_EQ(ProbeWindow(window, 500, 350), 0xFF0000u) << "the cover shows";
    cover.reset();
    window.Update();
    EXPECT_EQ(Differences(window, Shot(window), erased), "") << "after the cover";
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

// The slides' window is white until a picture comes; a picture then shows whole, just as over a
// red erase, on the window at its size.
TEST_F(SetupMainWindowTest, TheSlidesShowThePictureWholeWithoutAnErase)
{
    WorkWindow parent(nullptr, 0x05F0);
    parent.SetPosSizePixel(Point(0, 0), Size(1024, 768));
    parent.Show();
    SlideShowWindow slides(&parent, Point(100, 100));
    slides.SetSizePixel(Size(50, 40));
    slides.Show();
    slides.Update();
    for (const Point p : {Point(0, 0), Point(25, 20), Point(49, 39)})
        EXPECT_EQ(ProbeWindow(slides, p.X(), p.Y()), 0xFFFFFFu) << "no picture yet";

    std::string path = "Z:" LU_SETUP_DEMO "/pic1.bmp";
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    ASSERT_TRUE(slides.SetPicture(String(path.c_str())));
    slides.Update();
    const Size size = slides.GetOutputSizePixel();
    ASSERT_GT(size.Width(), 50);
    const std::vector<ULONG> shown = Shot(slides);
    slides.SetBackgroundBrush(Brush(Color(0xFFFF, 0, 0)));
    slides.Invalidate();
    slides.Update();
    EXPECT_EQ(Differences(slides, shown, Shot(slides)), "");
    EXPECT_NE(ProbeWindow(slides, size.Width() / 2, size.Height() / 2), 0xFFFFFFu) << "the picture shows";
}

// The logo is composed over its bands once and copied at each repaint there; the window shows
// as a fresh one does, repainted whole and in parts over the logo, after a change of size or pen.
TEST_F(SetupMainWindowTest, TheLogoShowsAsOnAFreshWindowAfterAnyChange)
{
    std::string dir = "Z:" LU_SETUP_DEMO;
    for (char& ch : dir)
        if (ch == '/')
            ch = '\\';
    const struct
    {
        const char* name;
        void (*change)(SetupMainWindow&);
    } cases[] = {
        {"nothing", [](SetupMainWindow&) {}},
        {"the size", [](SetupMainWindow& w) { w.SetPosSizePixel(Point(0, 0), Size(1000, 700)); }},
        {"the pen", [](SetupMainWindow& w) { w.SetPen(Pen(PEN_NULL)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ULONG> repainted;
        {
            SetupMainWindow window{String(dir.c_str())};
            ASSERT_TRUE(window.HasLogo());
            window.SetPosSizePixel(Point(0, 0), Size(1024, 768));
            window.Show();
            window.Update();
            c.change(window);
            window.Invalidate();
            window.Update();
            for (const Rectangle& part : {Rectangle(100, 30, 250, 70), Rectangle(300, 90, 500, 120)})
            {
                window.Invalidate(part);
                window.Update();
            }
            repainted = Shot(window);
        }
        SetupMainWindow fresh{String(dir.c_str())};
        fresh.SetPosSizePixel(Point(0, 0), Size(1024, 768));
        c.change(fresh);
        fresh.Show();
        fresh.Update();
        EXPECT_EQ(Differences(fresh, Shot(fresh), repainted), "");
    }
}
