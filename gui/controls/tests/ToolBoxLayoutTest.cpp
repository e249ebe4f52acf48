// Tool box layout: the button size, line breaks, the window size for a number of lines, item
// rectangles of horizontal, vertical, wrapping and scrolling boxes, and the deferred pass.
#include "gui/controls/tests/ToolBoxTestSupport.h"

using namespace tbtest;

namespace
{
using ToolBoxLayoutTest = ToolBoxTest;

// Three image buttons, a separator and a fourth button.
void ThreeSepOne(ToolBox& box)
{
    Buttons(box, 3);
    box.InsertSeparator();
    box.InsertItem(4, Img(16, 16));
}
} // namespace

TEST_F(ToolBoxLayoutTest, AnEmptyBoxHasTheDefaultButtonSize)
{
    struct Case
    {
        const char* what;
        ButtonType type;
        USHORT outStyle;
        Size button;
    } cases[] = {
        {"image box", BUTTON_SYMBOL, 0, Size(23, 22)},
        {"flat image box", BUTTON_SYMBOL, TOOLBOX_STYLE_FLAT, Size(22, 21)},
    };
    for (const Case& c : cases)
    {
        LogBox& box = Make(WB_BORDER);
        box.SetButtonType(c.type);
        box.SetOutStyle(c.outStyle);
        // No line length: only the frame's 10 across, the button and 6 along.
        EXPECT_EQ(box.CalcWindowSizePixel(1), Size(10, c.button.Height() + 6)) << c.what;
        EXPECT_EQ(box.GetButtonSizePixel(), c.button) << c.what;
    }
    // A text box measures the font's line: 40 wide plus the frame.
    LogBox& text = Make(WB_BORDER);
    text.SetButtonType(BUTTON_TEXT);
    text.CalcWindowSizePixel(1);
    EXPECT_EQ(text.GetButtonSizePixel(), Size(47, text.GetTextSize(String()).Height() + 7));
}

TEST_F(ToolBoxLayoutTest, HorizontalAndVerticalBoxesPlaceTheirItemsInOneLine)
{
    struct Case
    {
        const char* what;
        ToolBoxAlign align;
        Size window;
        std::vector<Rectangle> rects;
    } cases[] = {
        // Buttons 23 x 23 overlapping by 1; the separator 8 long; start 4 + frame in, 2 across.
        {"top",
         BOXALIGN_TOP,
         Size(107, 29),
         {R(5, 3, 23, 23), R(27, 3, 23, 23), R(49, 3, 23, 23), R(71, 3, 8, 23), R(79, 3, 23, 23)}},
        {"left",
         BOXALIGN_LEFT,
         Size(29, 107),
         {R(3, 5, 23, 23), R(3, 27, 23, 23), R(3, 49, 23, 23), R(3, 71, 23, 8), R(3, 79, 23, 23)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogBox& box = Make(WB_BORDER);
        box.SetAlign(c.align);
        ThreeSepOne(box);
        EXPECT_EQ(box.CalcWindowSizePixel(1), c.window);
        box.SetSizePixel(c.window);
        box.GetItemRect(1);
        EXPECT_EQ(Rects(box), c.rects);
        EXPECT_EQ(box.GetLines(), 1);
    }
}

TEST_F(ToolBoxLayoutTest, WithoutWrapOnlyBreakItemsStartLines)
{
    LogBox& box = Make(WB_BORDER);
    Buttons(box, 3);
    box.InsertBreak();
    Buttons(box, 2, 4);
    box.SetLineCount(2);
    // Two lines overlapping by one pixel; the width is that of the longest line, measured up to
    // the break item (which adds no overlap).
    EXPECT_EQ(box.CalcWindowSizePixel(), Size(66 + 10, 2 * 23 - 1 + 6));
    box.SetSizePixel(Size(40, 51)); // narrower than a line: nothing wraps
    EXPECT_EQ(box.GetItemRect(5), R(27, 25, 23, 23));
    EXPECT_EQ(box.GetItemRect(3), R(49, 3, 23, 23));
    EXPECT_TRUE(box.IsItemLineStart(3));
    EXPECT_FALSE(box.IsItemLineStart(2));
    EXPECT_EQ(box.GetLines(), 2);

    // Line count 0 is taken as 1: the second line is then not shown.
    box.SetLineCount(0);
    EXPECT_EQ(box.GetLineCount(), 1);
    EXPECT_EQ(box.CalcWindowSizePixel(), Size(76, 29));
    EXPECT_TRUE(box.GetItemRect(4).IsEmpty());
    EXPECT_FALSE(box.GetItemRect(3).IsEmpty());
}

TEST_F(ToolBoxLayoutTest, AWrappingBoxBreaksAtSeparatorsAndBeforeWindows)
{
    struct Case
    {
        const char* what;
        LONG width, height;
        std::vector<bool> starts;
        std::vector<Rectangle> rects;
        USHORT lines;
    } cases[] = {
        // Length 60: two buttons fit; the fifth breaks back to the separator's candidate.
        {"four lines shown",
         70,
         92,
         {false, false, true, false, true, false, true},
         {R(5, 3, 23, 23), R(27, 3, 23, 23), R(5, 25, 23, 23), R(27, 25, 8, 23), R(5, 47, 23, 23),
          R(27, 47, 23, 23), R(5, 69, 23, 23)},
         4},
        // Too wide for all: the whole row fits.
        {"one line", 200, 29, {false, false, false, false, false, false, false}, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogBox& box = Make(WB_BORDER | WB_TOOLBOX_SCROLL);
        Buttons(box, 3);
        box.InsertSeparator(3);
        Buttons(box, 3, 4);
        box.SetSizePixel(Size(c.width, c.height));
        box.GetItemRect(1);
        std::vector<bool> starts;
        for (USHORT i = 0; i < box.GetItemCount(); ++i)
            starts.push_back(box.IsItemLineStart(i) != 0);
        EXPECT_EQ(starts, c.starts);
        if (!c.rects.empty())
        {
            EXPECT_EQ(Rects(box), c.rects);
        }
        EXPECT_EQ(box.GetLines(), c.lines);
        EXPECT_TRUE(box.GetUpperScrollRect().IsEmpty());
    }
}

TEST_F(ToolBoxLayoutTest, LinesThatDoNotFitScrollAndTheNarrowestWindowShowsNothing)
{
    LogBox& box = Make(WB_BORDER | WB_TOOLBOX_SCROLL);
    Buttons(box, 3);
    box.InsertSeparator(3);
    Buttons(box, 3, 4);
    // Two of four lines fit: the strip of 15 holds the scroll buttons, meeting in the middle.
    box.SetSizePixel(Size(70, 48));
    box.GetItemRect(1);
    EXPECT_EQ(box.GetVisibleLines(), 2);
    EXPECT_EQ(box.GetLines(), 4);
    EXPECT_EQ(box.GetUpperScrollRect(), Rectangle(52, 3, 64, 23));
    EXPECT_EQ(box.GetLowerScrollRect(), Rectangle(52, 23, 64, 44));
    EXPECT_FALSE(box.GetItemRect(3).IsEmpty());
    EXPECT_TRUE(box.GetItemRect(4).IsEmpty()) << "third line scrolled out";

    // No room at all along the line: every rectangle is empty, one line.
    box.SetSizePixel(Size(10, 48));
    box.GetItemRect(1);
    for (const Rectangle& r : Rects(box))
        EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(box.GetLines(), 1);
    EXPECT_TRUE(box.GetUpperScrollRect().IsEmpty());

    // An item longer than the length gets a line of its own after an empty one.
    LogBox& wide = Make(WB_BORDER | WB_TOOLBOX_SCROLL);
    wide.InsertItem(1, Img(60, 16));
    wide.SetSizePixel(Size(40, 200));
    wide.GetItemRect(1);
    EXPECT_TRUE(wide.IsItemLineStart(0));
    EXPECT_EQ(wide.GetLines(), 2);
}

TEST_F(ToolBoxLayoutTest, WindowItemsAndLineSpacing)
{
    // A window 50 x 30 in a horizontal box: line height 28, the window at its own size.
    LogBox& box = Make(WB_BORDER);
    Buttons(box, 1);
    Window& field = Child(&box, Size(50, 30));
    box.InsertWindow(2, &field);
    Buttons(box, 1, 3);
    box.SetLineCount(2);
    EXPECT_EQ(box.CalcWindowSizePixel().Height(), 2 * 28 - 1 + 6);
    box.SetSizePixel(box.CalcWindowSizePixel());
    box.Show();
    EXPECT_EQ(box.GetItemRect(1), R(5, 3 + 2, 23, 23));
    EXPECT_EQ(box.GetItemRect(2), R(27, 2, 50, 30));
    EXPECT_EQ(box.GetItemRect(3), R(77, 5, 23, 23));
    EXPECT_TRUE(field.IsVisible());
    EXPECT_EQ(field.GetPosPixel(), Point(27, 2));
    box.HideItem(2);
    EXPECT_TRUE(box.GetItemRect(2).IsEmpty());
    EXPECT_FALSE(field.IsVisible());

    // With line spacing two lines are 3 pixels apart.
    LogBox& spaced = Make(WB_BORDER | WB_TOOLBOX_LINESPACING);
    Buttons(spaced, 1);
    spaced.InsertBreak();
    Buttons(spaced, 1, 2);
    spaced.SetLineCount(2);
    EXPECT_EQ(spaced.CalcWindowSizePixel().Height(), 2 * 23 + 3 + 6);
    spaced.SetSizePixel(spaced.CalcWindowSizePixel());
    EXPECT_EQ(spaced.GetItemRect(2).Top() - spaced.GetItemRect(1).Bottom(), 4);
}

TEST_F(ToolBoxLayoutTest, ManyInsertsLayOutOnceFromTheTimer)
{
    LogBox& box = Make(WB_BORDER);
    box.SetSizePixel(Size(600, 29));
    box.Show();
    Settle();
    const ULONG before = box.GetLayoutCount();
    for (USHORT id = 1; id <= 200; ++id)
        box.InsertItem(id, Img(16, 16));
    EXPECT_EQ(box.GetLayoutCount(), before);
    EXPECT_TRUE(box.IsLayoutPending());
    Settle();
    EXPECT_EQ(box.GetLayoutCount(), before + 1);
    EXPECT_FALSE(box.IsLayoutPending());
    EXPECT_EQ(box.GetItemRect(200), R(5 + 199 * 22, 3, 23, 23));
}
