/*
 * Checks where a control's focus rectangle appears, moves and vanishes by comparing pixel
 * snapshots. A base snapshot is taken before any focus is shown, and later ones are compared with
 * it, so a leftover of an earlier rectangle counts as a change in the wrong place. The second test
 * shows the rectangle from inside Paint, where drawing it is not yet finished business of the
 * control.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/controls/Control.h"

#include <string>
#include <vector>

using namespace ctltest;

namespace
{
// A library-drawn control that shows its focus rectangle from inside Paint.
class PaintingControl : public Control
{
public:
    using Control::Control;
    void Paint(const Rectangle& rect) override
    {
        ++paints;
        Control::Paint(rect);
        if (showInPaint)
            ShowFocus(Rectangle(4, 4, 20, 12));
    }
    int paints = 0;
    bool showInPaint = false;
};

using Pixels = std::vector<ULONG>;

// Row by row, so pixel (x, y) is at y * 40 + x. The bounds 40 x 24 are the size the tests give the
// control.
Pixels Read(Control& c)
{
    Pixels p;
    for (LONG y = 0; y < 24; ++y)
        for (LONG x = 0; x < 40; ++x)
            p.push_back(c.GetPixel(Point(x, y)).GetPackedRGB());
    return p;
}

// Pixels that differ from the base, and whether all of them lie on the rectangle's outline.
int Changed(const Pixels& base, const Pixels& now, const Rectangle& outline, bool& onOutline)
{
    int n = 0;
    onOutline = true;
    for (LONG y = 0; y < 24; ++y)
        for (LONG x = 0; x < 40; ++x)
            if (base[y * 40 + x] != now[y * 40 + x])
            {
                ++n;
                const bool edge = (x == outline.Left() || x == outline.Right() || y == outline.Top() ||
                                   y == outline.Bottom()) &&
                                  x >= outline.Left() && x <= outline.Right() && y >= outline.Top() &&
                                  y <= outline.Bottom();
                // One changed pixel off the outline is enough to clear the flag for good.
                onOutline = onOutline && edge;
            }
    return n;
}
} // namespace

TEST_F(ControlTest, FocusRectangleShowsMovesAndHidesByInversion)
{
    PaintingControl c(m_appWindow.get());
    c.SetPosSizePixel(Point(20, 20), Size(40, 24));
    c.Show();
    Pump();
    const Pixels base = Read(c);
    bool onOutline = false;

    c.HideFocus();
    EXPECT_EQ(Read(c), base) << "nothing shown, nothing drawn";

    const Rectangle first(2, 2, 30, 10), second(5, 8, 35, 20);
    c.ShowFocus(first);
    const Pixels shown = Read(c);
    EXPECT_GT(Changed(base, shown, first, onOutline), 8);
    EXPECT_TRUE(onOutline);
    // Inverting the same pixels a second time would restore them and so erase the rectangle.
    c.ShowFocus(first);
    EXPECT_EQ(Read(c), shown) << "the same rectangle again draws nothing";

    c.ShowFocus(second);
    EXPECT_GT(Changed(base, Read(c), second, onOutline), 8);
    EXPECT_TRUE(onOutline) << "the old rectangle vanished";
    EXPECT_TRUE(c.IsFocusShown());

    // A repaint keeps it where it was.
    c.Invalidate();
    Pump();
    EXPECT_GT(Changed(base, Read(c), second, onOutline), 8);
    EXPECT_TRUE(onOutline);

    c.HideFocus();
    EXPECT_EQ(Read(c), base);
    EXPECT_FALSE(c.IsFocusShown());
}

TEST_F(ControlTest, FocusRectangleShownInsidePaintAppearsAfterIt)
{
    PaintingControl c(m_appWindow.get());
    c.SetPosSizePixel(Point(20, 20), Size(40, 24));
    c.Show();
    Pump();
    const Pixels base = Read(c);
    c.showInPaint = true;
    // The second round repaints while the rectangle of the first is already shown.
    for (int round = 0; round < 2; ++round)
    {
        c.Invalidate();
        Pump();
        bool onOutline = false;
        EXPECT_GT(Changed(base, Read(c), Rectangle(4, 4, 20, 12), onOutline), 8) << round;
        EXPECT_TRUE(onOutline) << round;
    }
    // One paint for the first showing and one for each of the two rounds.
    EXPECT_GE(c.paints, 3);
}
