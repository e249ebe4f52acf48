// The progress dialog: the mode line, the status line's tilde, the bar's limit, and when the
// time left is shown.
#include "setup/ui/ProgressDialog.h"
#include "gui/base/Brush.h"
#include "os2/pm/WinGeometry.h"
#include "setup/ui/tests/SetupTestSupport.h"
#include "tools/intl/International.h"
#include "tools/intl/Time.h"

#include <string>
#include <vector>

using namespace setuptest;

namespace
{
class ProgressDialogTest : public SetupTest
{
};

std::string Text(const Window& w)
{
    return w.GetText().GetStr();
}

std::string Duration(ULONG seconds)
{
    return International().GetDuration(Time(0, 0, seconds), TRUE, FALSE).GetStr();
}
} // namespace

TEST_F(ProgressDialogTest, ModesStatusAndTheBarsLimit)
{
    ProgressDialog dialog(nullptr, String("Pkg"), Point(10, 10));
    EXPECT_EQ(Text(dialog), "PkgInstallation");
    const struct
    {
        USHORT mode;
        const char* text;
    } modes[] = {{0, "Installing"},
                 {1, "Changing the installation"},
                 {2, "Repairing the installation"},
                 {3, "Removing the installation"},
                 {4, "Installing on the server"},
                 {5, "Installing Pkg"},
                 {6, "Installing Pkg"}}; // no such mode: unchanged
    for (const auto& m : modes)
    {
        dialog.SetMode(m.mode);
        EXPECT_EQ(Text(dialog.m_mode), m.text) << m.mode;
    }
    const struct
    {
        const char* status;
        const char* shown;
    } statuses[] = {{"Copying a~b.txt", "Copying a~~b.txt"}, {"~a~b", "~~a~b"}, {"plain", "plain"}};
    dialog.Show();
    for (const auto& s : statuses)
    {
        dialog.SetStatus(String(s.status));
        EXPECT_EQ(Text(dialog.m_status), s.shown);
        dialog.Update();
        // The same status again leaves the line as it is painted.
        dialog.SetStatus(String(s.status));
        RECTL update{};
        EXPECT_FALSE(WinQueryUpdateRect(dialog.m_status.ImplGetHWND(), &update)) << s.status;
        EXPECT_EQ(Text(dialog.m_status), s.shown);
    }
    const struct
    {
        USHORT set, shown;
    } percents[] = {{0, 0}, {42, 42}, {100, 100}, {150, 100}};
    for (const auto& p : percents)
    {
        dialog.SetPercent(p.set);
        EXPECT_EQ(dialog.m_bar.GetValue(), p.shown) << p.set;
    }
}

// Each step is a percentage at a time since the start; the time left shows only when the
// estimated total fell by less than a tenth since the step before.
TEST_F(ProgressDialogTest, TheTimeLeftShowsOnlyOnceTheEstimateSettles)
{
    struct Step
    {
        USHORT percent;
        ULONG ms;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        const char* left; // nullptr: hidden
    } cases[] = {
        {"125 s then 120 s", {{40, 50000}, {50, 60000}}, "60"},
        {"120 s twice", {{50, 60000}, {50, 60000}}, nullptr},
        {"rising", {{50, 60000}, {40, 50000}}, nullptr},
        {"falling by a tenth or more", {{25, 50000}, {50, 60000}}, nullptr},
        {"a first estimate of 0 s is not kept", {{1, 500}, {40, 50000}, {50, 60000}}, "60"},
        {"a percentage of 0 estimates nothing", {{40, 50000}, {0, 55000}, {50, 60000}}, "60"},
        {"under a second left hides it", {{40, 50000}, {50, 60000}, {99, 115500}}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProgressDialog dialog(nullptr, String("Pkg"), Point(0, 0));
        dialog.Show();
        for (const Step& s : c.steps)
            dialog.SetPercentAt(s.percent, s.ms);
        EXPECT_NE(dialog.GetPreviousEstimate(), 0);
        if (c.left)
        {
            EXPECT_TRUE(dialog.m_timeLeft.IsVisible());
            EXPECT_TRUE(dialog.m_timeLabel.IsVisible());
            EXPECT_EQ(Text(dialog.m_timeLeft), Duration(ULONG(std::stoul(c.left))));
        }
        else
            EXPECT_FALSE(dialog.m_timeLeft.IsVisible());
    }
}

// A new value is drawn straight over the old bar; each shows as a whole repaint over an erase
// of another colour shows it, the way up and back down.
TEST_F(ProgressDialogTest, EachValueShowsAsAWholeRepaintShowsIt)
{
    ProgressDialog dialog(nullptr, String("Pkg"), Point(10, 10));
    dialog.Show();
    dialog.Update();
    ProgressBar& bar = dialog.m_bar;
    const Brush background = bar.GetBackgroundBrush();
    for (const USHORT percent : {1, 0, 1, 50, 99, 100, 42, 0})
    {
        SCOPED_TRACE(percent);
        bar.SetValue(percent);
        const std::vector<ULONG> drawn = Shot(bar);
        bar.SetBackgroundBrush(Brush(Color(0xFFFF, 0, 0)));
        bar.Invalidate();
        bar.Update();
        const std::vector<ULONG> overRed = Shot(bar);
        if (percent < 100)
        {
            EXPECT_EQ(overRed.back(), 0xFF0000u) << "the erase shows where the bar is empty";
        }
        bar.SetBackgroundBrush(background);
        bar.Invalidate();
        bar.Update();
        EXPECT_EQ(Differences(bar, drawn, Shot(bar)), "");
    }
}

// A new value redraws only the columns it changes over the bar drawn before; it must still show
// as a whole repaint shows it, steps of a pel and jumps both ways, and after anything the last
// draw depended on changed in between (that draw is then no base to build on).
TEST_F(ProgressDialogTest, ANewValueShowsAsAWholeRepaintAfterAnyChange)
{
    const struct
    {
        const char* name;
        void (*change)(ProgressBar&);
    } cases[] = {
        {"nothing", [](ProgressBar&) {}},
        {"the bar's brush", [](ProgressBar& b) { b.SetFillInBrush(Brush(Color(0, 0x8080, 0))); }},
        {"the background", [](ProgressBar& b) { b.SetBackgroundBrush(Brush(Color(0xFFFF, 0xFFFF, 0))); }},
        {"the size",
         [](ProgressBar& b)
         {
             const Size s = b.GetOutputSizePixel();
             b.SetOutputSizePixel(Size(s.Width() - 37, s.Height()));
         }},
        {"the font",
         [](ProgressBar& b)
         {
             Font f = b.GetFont();
             f.SetColor(Color(0xFFFF, 0, 0xFFFF));
             f.SetSize(Size(0, 20));
             b.SetFont(f);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProgressDialog dialog(nullptr, String("Pkg"), Point(10, 10));
        dialog.Show();
        dialog.Update();
        ProgressBar& bar = dialog.m_bar;
        USHORT step = 0;
        for (const USHORT percent : {1, 2, 3, 37, 38, 50, 51, 99, 100, 42, 41, 7, 0, 64})
        {
            SCOPED_TRACE(percent);
            if (++step == 8)
                c.change(bar);
            bar.SetValue(percent);
            const std::vector<ULONG> drawn = Shot(bar);
            bar.Invalidate();
            bar.Update();
            EXPECT_EQ(Differences(bar, Shot(bar), drawn), "");
        }
    }
}
