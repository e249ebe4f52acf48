/*
 * Runs the colour dialog as a user would and checks the chosen colour, the fields, bars and
 * patches, and the drawing of the wheel. A test sets the starting colour, queues a step and calls
 * Execute, whose loop runs the step; the step finishes by clicking OK or Cancel, without which
 * Execute would not return. Model and detail are remembered for the whole process, so tests that
 * change them go back to RGB and coarse before they finish. The wheel is drawn on a timer, which
 * the steps advance by hand.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/controls/Button.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/format/NumericField.h"
#include "gui/dialogs/ColorBar.h"
#include "gui/dialogs/ColorDialog.h"
#include "gui/dialogs/ColorModel.h"
#include "gui/dialogs/ColorWheel.h"
#include "gui/dialogs/HsbColorModel.h"

#include "os2/pm/WinSysValues.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace apptest;

namespace
{
class ColorDialogTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeAppWindow();
    }
    // Queues the steps for the driver, to be run while Execute waits for input. They capture the
    // test's locals by reference, so the dialog must outlive that call.
    void Steps(std::vector<std::function<void()>> steps)
    {
        for (auto& step : steps)
            driver.AddStep(step);
    }
    // A click as the user gives it, x from the left and y from the top of the window.
    void ClickAt(Window& w, LONG x, LONG y)
    {
        const Size size = w.GetOutputSizePixel();
        // The driver counts y from the bottom, hence the flip: y = 4 in a window 20 high becomes
        // 15. Pump then lets the click take effect before the caller checks the result.
        ASSERT_TRUE(driver.Click(w.Impl().GetClientHandle(), x, size.Height() - 1 - y));
        driver.Pump();
    }
    // OK or Cancel: the dialog's loop takes the click and ends.
    void End(Window& button)
    {
        const Size size = button.GetOutputSizePixel();
        ASSERT_TRUE(driver.Click(button.Impl().GetClientHandle(), size.Width() / 2, size.Height() / 2));
    }
    void ClickCentre(Window& w)
    {
        const Size size = w.GetOutputSizePixel();
        ClickAt(w, size.Width() / 2, size.Height() / 2);
    }
    // Each test starts from the process's first state: RGB and coarse.
    void Reset(ColorDialog& dialog)
    {
        // A click toggles the box, so it is made only when the box is checked. Both settings may
        // be left over from an earlier dialog.
        if (dialog.FineBox().IsChecked())
            ClickCentre(dialog.FineBox());
        if (!dialog.RgbChoice().IsChecked())
            ClickCentre(dialog.RgbChoice());
    }
    // The field's text replaced as an edit by the user, which reports it through Modify.
    static void TypeInto(MetricField& field, const std::string& text)
    {
        field.SetText(String(text.c_str()));
        field.Modify();
    }
};

// Asks the dialog for its page at the time of the call, so it follows a switch of model. The RGB
// page must be the current one; after a switch to HSB use Hsb.
RgbColorModel& Rgb(ColorDialog& dialog)
{
    auto* page = dynamic_cast<RgbColorModel*>(dialog.GetModelPage());
    EXPECT_NE(page, nullptr);
    return *page;
}

HsbColorModel& Hsb(ColorDialog& dialog)
{
    auto* page = dynamic_cast<HsbColorModel*>(dialog.GetModelPage());
    EXPECT_NE(page, nullptr);
    return *page;
}

bool Same(const Color& a, USHORT r, USHORT g, USHORT b)
{
    return a.GetRed() == r && a.GetGreen() == g && a.GetBlue() == b;
}
} // namespace

TEST_F(ColorDialogTest, OkTakesTheChosenColourAndCancelKeepsTheOld)
{
    ColorDialog dialog(nullptr);
    EXPECT_TRUE(Same(dialog.GetColor(), 0, 0, 0));
    EXPECT_EQ(dialog.GetChildCount(), 0) << "the dialog's own controls stay out of its child list";
    dialog.SetColor(Color(1000, 2000, 3000));
    Steps({[&]
           {
               ColorComponentRow& red = Rgb(dialog).Row(0);
               // 10000 is the scroll bar's full range, so red goes to 65535. The page learns of
               // the new position through Scroll, as it would from a drag.
               red.m_scroll->SetThumbPos(10000);
               red.m_scroll->Scroll();
               End(dialog.GetCancelButton());
           }});
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_TRUE(Same(dialog.GetColor(), 1000, 2000, 3000));

    Steps({[&]
           {
               ColorComponentRow& red = Rgb(dialog).Row(0);
               // The second run starts from the kept colour and not from the cancelled one:
               // 1032767 / 65535 gives 15, or 1.5 percent, where the cancelled red would show
               // 1000.
               EXPECT_EQ(red.m_field->GetValue(), (1000 * 1000 + 32767) / 65535);
               red.m_scroll->SetThumbPos(10000);
               red.m_scroll->Scroll();
               EXPECT_EQ(red.m_field->GetValue(), 1000);
               End(dialog.GetOKButton());
           }});
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_TRUE(Same(dialog.GetColor(), 65535, 2000, 3000));
}

TEST_F(ColorDialogTest, RgbRowsFollowFieldsAndBars)
{
    ColorDialog dialog(nullptr);
    dialog.SetColor(Color(0, 0, 0));
    Steps({[&]
           {
               Reset(dialog);
               RgbColorModel& page = Rgb(dialog);
               TypeInto(*page.Row(0).m_field, "50.0");
               EXPECT_EQ(page.GetColor().GetRed(), 32768);
               EXPECT_EQ(page.Row(0).m_scroll->GetThumbPos(), 5000);
               EXPECT_EQ(dialog.GetChosenColor().GetRed(), 32768);
               // The other rows' upper bars show the new colour.
               EXPECT_EQ(page.Row(1).m_upper->GetColor().GetRed(), 32768);
               // The lower bars keep black: each shows its pure component rising from black.
               for (USHORT c = 0; c < 3; ++c)
                   EXPECT_TRUE(Same(page.Row(c).m_lower->GetColor(), 0, 0, 0)) << c;

               ColorBar& green = *page.Row(1).m_upper;
               const LONG width = green.GetOutputSizePixel().Width();
               // The gradient begins 24 pixels in from either edge; the clicks 3 pixels from an
               // edge fall in the margins and take the nearer end. The values alternate, so from
               // the second click on a lost click would show. The last one leaves green at 65535
               // for the check after Execute.
               const struct
               {
                   LONG x;
                   USHORT value;
               } clicks[] = {{24, 0}, {width - 24, 65535}, {3, 0}, {width - 3, 65535}};
               for (const auto& c : clicks)
               {
                   ClickAt(green, c.x, 4);
                   EXPECT_EQ(page.GetColor().GetGreen(), c.value) << c.x;
                   EXPECT_EQ(page.Row(1).m_field->GetValue(), ColorValueToScale(c.value, 1000)) << c.x;
               }
               End(dialog.GetOKButton());
           }});
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_TRUE(Same(dialog.GetColor(), 32768, 65535, 0));
}

TEST_F(ColorDialogTest, ModelAndFineAreRememberedAcrossDialogs)
{
    {
        ColorDialog first(nullptr);
        Steps({[&]
               {
                   Reset(first);
                   EXPECT_EQ(Rgb(first).Row(0).m_upper->GetSteps(), 16);
                   ClickCentre(first.HsbChoice());
                   ClickCentre(first.FineBox());
                   // Cancel discards the colour but not the choice of model and detail.
                   End(first.GetCancelButton());
               }});
        first.Execute();
        EXPECT_EQ(ColorDialog::GetRememberedSettings(), COLORDIALOG_HSB | COLORDIALOG_FINE);
    }
    ColorDialog second(nullptr);
    EXPECT_TRUE(second.HsbChoice().IsChecked());
    EXPECT_TRUE(second.FineBox().IsChecked());
    // Execute has not run on this dialog yet: construction alone must have applied the remembered
    // model and detail.
    HsbColorModel& page = Hsb(second);
    EXPECT_EQ(page.Wheel().GetSectorCount(), 48);
    EXPECT_EQ(page.Wheel().GetRingCount(), 16);
    EXPECT_EQ(page.BrightnessBar().GetSteps(), 64);
    EXPECT_EQ(second.GetChildCount(), 0) << "nor do the page's";
    Steps({[&]
           {
               // Fine belongs to the dialog and not to one page, so the RGB bars have 64 steps
               // after the switch, and clearing it brings the shown page back to 16.
               ClickCentre(second.RgbChoice());
               for (USHORT c = 0; c < 3; ++c)
                   EXPECT_EQ(Rgb(second).Row(c).m_lower->GetSteps(), 64);
               ClickCentre(second.FineBox());
               EXPECT_EQ(Rgb(second).Row(2).m_upper->GetSteps(), 16);
               End(second.GetCancelButton());
           }});
    second.Execute();
    EXPECT_EQ(ColorDialog::GetRememberedSettings(), COLORDIALOG_RGB);
}

TEST_F(ColorDialogTest, TheStartingPatchRestoresOnEitherPage)
{
    ColorDialog dialog(nullptr);
    dialog.SetColor(Color(10000, 20000, 30000));
    Steps({[&]
           {
               Reset(dialog);
               TypeInto(*Rgb(dialog).Row(2).m_field, "100.0");
               EXPECT_EQ(dialog.GetChosenColor().GetBlue(), 65535);
               ClickCentre(dialog.HsbChoice());
               // The HSB page takes over the chosen colour, whose brightness is its largest
               // channel: 65535 from the blue just typed, then 30000 once the starting colour is
               // restored.
               EXPECT_EQ(Hsb(dialog).GetHsb().brightness, 65535);
               ClickCentre(dialog.StartPatch());
               EXPECT_TRUE(Same(dialog.GetChosenColor(), 10000, 20000, 30000));
               EXPECT_EQ(Hsb(dialog).GetHsb().brightness, 30000);
               ClickCentre(dialog.ChosenPatch()); // does nothing
               ClickCentre(dialog.SolidPatch());
               // The chosen colour equals the starting one at this point, so the solid patch
               // stands for the solid form of that same value.
               const Color solid = dialog.GetSolidColor(Color(10000, 20000, 30000));
               EXPECT_TRUE(Same(dialog.GetChosenColor(), solid.GetRed(), solid.GetGreen(), solid.GetBlue()));
               ClickCentre(dialog.StartPatch());
               ClickCentre(dialog.RgbChoice());
               End(dialog.GetOKButton());
           }});
    EXPECT_EQ(dialog.Execute(), 1);
    // Exact values after a visit to the HSB page show that the colour was not rebuilt from HSB,
    // which would turn the blue of 30000 into 29989.
    EXPECT_TRUE(Same(dialog.GetColor(), 10000, 20000, 30000));
}

TEST_F(ColorDialogTest, TheWheelDrawsOverTicksAndPicks)
{
    ColorDialog dialog(nullptr);
    dialog.SetColor(Color(65535, 0, 0));
    Steps(
        {[&]
         {
             Reset(dialog);
             ClickCentre(dialog.HsbChoice());
             HsbColorModel& page = Hsb(dialog);
             ColorWheel& wheel = page.Wheel();
             EXPECT_FALSE(wheel.IsComplete());
             // Six ticks for 24 sectors is four a tick, so five ticks leave the last four undrawn.
             for (int tick = 0; tick < 5; ++tick)
                 driver.Advance(COLORWHEEL_TICK_MS);
             EXPECT_FALSE(wheel.IsComplete()) << "24 sectors take six ticks";
             driver.Advance(COLORWHEEL_TICK_MS);
             EXPECT_TRUE(wheel.IsComplete());
             if (const char* dir = std::getenv("LU_SCREENSHOT_DIR"))
                 driver.Screenshot((std::filesystem::path(dir) / "colour-wheel.png").string());

             // Sector 0 lies to the right of the centre; its sixth ring has saturation 6/8.
             const Point c = wheel.GetCentre();
             const LONG r = wheel.GetRadius();
             // The coarse wheel has 8 rings, and a ring takes the saturation of its outer edge.
             // The sample at 11/16 of the radius is 5.5 rings out, the middle of the sixth and
             // well away from its edges.
             const RgbValue ring = HsbToRgb({0, 6 * 65535 / 8, 65535});
             EXPECT_EQ(wheel.GetPixel(Point(c.X() + r * 11 / 16, c.Y())).GetPackedRGB(),
                       Color(ring.red, ring.green, ring.blue).GetPackedRGB());
             // A quarter turn round, counter-clockwise on the screen: sector 6 is hue 90 degrees.
             const RgbValue q = HsbToRgb({16384, 65535, 65535});
             EXPECT_EQ(wheel.GetPixel(Point(c.X(), c.Y() - r * 15 / 16)).GetPackedRGB(),
                       Color(q.red, q.green, q.blue).GetPackedRGB());

             // The wheel's window is taller than the disc: its bottom row is outside it.
             const LONG below = wheel.GetOutputSizePixel().Height() - 1 - c.Y();
             ASSERT_GT(below, r);
             // Saturation is distance over radius: r / 2 * 65536 / r is 32768 for an even r and a
             // little less for an odd one, because r / 2 truncates. The click below the disc is
             // limited to the rim.
             const struct
             {
                 LONG dx, dy;
                 USHORT saturation;
             } picks[] = {{0, 0, 0}, {0, below, 65535}, {-r / 2, 0, static_cast<USHORT>(r / 2 * 65536 / r)}};
             for (const auto& p : picks)
             {
                 ClickAt(wheel, c.X() + p.dx, c.Y() + p.dy);
                 EXPECT_EQ(page.GetHsb().saturation, p.saturation) << p.dx;
                 EXPECT_EQ(wheel.SaturationField().GetValue(), ColorValueToScale(p.saturation, 1000));
             }
             EXPECT_NEAR(page.GetHsb().hue, 32768, 2);
             const RgbValue picked = HsbToRgb(page.GetHsb());
             EXPECT_TRUE(Same(dialog.GetChosenColor(), picked.red, picked.green, picked.blue));

             // 360 degrees is kept as 65535 and not wrapped to 0, so the two ends of the field
             // stay distinct.
             TypeInto(wheel.HueField(), "360.0");
             EXPECT_EQ(page.GetHsb().hue, 65535);
             TypeInto(wheel.HueField(), "0.0");
             EXPECT_EQ(page.GetHsb().hue, 0);

             // A small brightness change moves the marker only; a larger one redraws.
             page.SetColor(Color(65530, 0, 0));
             EXPECT_TRUE(wheel.IsComplete());
             page.SetColor(Color(30000, 0, 0));
             EXPECT_FALSE(wheel.IsComplete());
             // Two ticks leave the coarse drawing part done. The twelve counted below, 48 sectors
             // at four a tick, show that the restart does not count those sectors.
             driver.Advance(COLORWHEEL_TICK_MS * 2);
             // Fine while drawing restarts with the finer counts: twelve ticks from here.
             ClickCentre(dialog.FineBox());
             EXPECT_EQ(wheel.GetSectorCount(), 48);
             for (int tick = 0; tick < 11; ++tick)
                 driver.Advance(COLORWHEEL_TICK_MS);
             EXPECT_FALSE(wheel.IsComplete());
             driver.Advance(COLORWHEEL_TICK_MS);
             EXPECT_TRUE(wheel.IsComplete());
             // No tick follows, so a redraw begun here is still unfinished when Cancel ends the
             // dialog, and the timer check after Execute is not met by a drawing that had simply
             // run out.
             ClickCentre(dialog.FineBox());
             End(dialog.GetCancelButton());
         }});
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_FALSE(Hsb(dialog).Wheel().IsDrawing()) << "the drawing timer stops when the dialog ends";
    // The next dialog of the process starts on the RGB page again.
    ColorDialog next(nullptr);
    Steps({[&]
           {
               Reset(next);
               End(next.GetCancelButton());
           }});
    next.Execute();
}

TEST_F(ColorDialogTest, BrightnessFromScrollBarFieldAndBarRecomputesTheColour)
{
    ColorDialog dialog(nullptr);
    dialog.SetColor(Color(0, 65535, 0));
    Steps({[&]
           {
               Reset(dialog);
               ClickCentre(dialog.HsbChoice());
               HsbColorModel& page = Hsb(dialog);
               const HsbValue green = page.GetHsb();
               EXPECT_EQ(green.hue, 21840);
               for (int tick = 0; tick < 6; ++tick)
                   driver.Advance(COLORWHEEL_TICK_MS);
               // The wheel has to be finished first, or the redraw check in the cases would pass
               // without a redraw.
               ASSERT_TRUE(page.Wheel().IsComplete());

               const LONG barWidth = page.BrightnessBar().GetOutputSizePixel().Width();
               // 25.0 percent is 250 * 65535 / 1000 = 16383.75, rounded to 16384. Neighbouring
               // rows differ in brightness, so a row that changed nothing would be noticed.
               const struct
               {
                   std::function<void()> act;
                   USHORT brightness;
                   LONG field, thumb;
               } cases[] = {
                   {[&]
                    {
                        page.BrightnessScroll().SetThumbPos(5000);
                        page.BrightnessScroll().Scroll(); // as a drag reports it
                    },
                    32768, 500, 5000},
                   {[&] { TypeInto(page.BrightnessField(), "25.0"); }, 16384, 250, 2500},
                   {[&] { ClickAt(page.BrightnessBar(), barWidth - 24, 4); }, 65535, 1000, 10000},
                   {[&] { ClickAt(page.BrightnessBar(), 24, 4); }, 0, 0, 0},
               };
               for (const auto& c : cases)
               {
                   c.act();
                   EXPECT_EQ(page.GetHsb().brightness, c.brightness);
                   // The last row is the telling one: at brightness 0 the colour is black, from
                   // which RgbToHsb would give hue 0, so 21840 survives because the page keeps its
                   // own HSB.
                   EXPECT_EQ(page.GetHsb().hue, green.hue) << "hue and saturation stay as set";
                   EXPECT_EQ(page.BrightnessField().GetValue(), c.field);
                   EXPECT_EQ(page.BrightnessScroll().GetThumbPos(), c.thumb);
                   EXPECT_FALSE(page.Wheel().IsComplete()) << "the disc is redrawn at the new brightness";
                   const RgbValue rgb = HsbToRgb({green.hue, green.saturation, c.brightness});
                   EXPECT_TRUE(Same(dialog.GetChosenColor(), rgb.red, rgb.green, rgb.blue)) << c.brightness;
                   // Completes the disc again, so that the next row's redraw check has something
                   // to detect.
                   for (int tick = 0; tick < 6; ++tick)
                       driver.Advance(COLORWHEEL_TICK_MS);
               }
               ClickCentre(dialog.RgbChoice());
               End(dialog.GetCancelButton());
           }});
    EXPECT_EQ(dialog.Execute(), 0);
}
