/*
 * Drives a StatusBar inside the application window and checks it both through its query methods
 * and through the pixels it paints. StatusBarTest owns one bar at a time: Make builds, sizes and
 * shows it, and Pump lets the pending paint run. Item positions exist only after a layout, so a
 * test inserts its items first, then pumps or calls ImplLayoutItems, and only then reads
 * rectangles or aims the mouse. Expected coordinates follow from widths and offsets: an item of
 * width 50 takes 52 pixels, and its rectangle starts one pixel inside that space.
 */
#include "gui/controls/tests/BarTestSupport.h"

#include "gui/app/tests/HelpTestSupport.h"
#include "gui/controls/StatusBar.h"

#include <memory>
#include <string>
#include <vector>

using namespace bartest;

namespace
{
class StatusBarTest : public BarTest
{
protected:
    // The bar was created with m_appWindow as its parent, so it is destroyed before the base class
    // takes its own fixture down.
    void TearDown() override
    {
        bar.reset();
        BarTest::TearDown();
    }
    // A height of 0 selects the height the bar calculates for itself. The last Pump paints the bar
    // while it is still empty, so items inserted afterwards need another paint or layout before
    // they have positions. Calling Make again replaces the bar and ends the life of the one an
    // earlier reference names.
    StatusBar& Make(WinBits bits, LONG width, LONG height = 0)
    {
        bar = std::make_unique<StatusBar>(m_appWindow.get(), bits);
        const LONG h = height ? height : bar->CalcWindowSizePixel().Height();
        bar->SetPosSizePixel(Point(0, 0), Size(width, h));
        bar->Show();
        Pump();
        return *bar;
    }
    std::unique_ptr<StatusBar> bar;
};

// Notes each click together with the item id that is current while the handler runs. Both handlers
// go through bar, so it must be set before the first click arrives.
struct Clicks
{
    StatusBar* bar = nullptr;
    std::vector<std::string> seen;
    LONG Click(void*)
    {
        seen.push_back("click " + std::to_string(bar->GetCurItemId()));
        return 0;
    }
    LONG Double(void*)
    {
        seen.push_back("double " + std::to_string(bar->GetCurItemId()));
        return 0;
    }
};
} // namespace

TEST_F(StatusBarTest, ItemsAtTheRightEdgeLeaveTheTextAndASeparatorLeftOfThem)
{
    StatusBar& b = Make(WB_3DLOOK | WB_STATUSBAR_RIGHT, 400);
    b.InsertItem(1, 50, 0, 5);
    b.InsertItem(2, 80, SIB_LEFT | SIB_OUT, 5);
    // No positions until the next paint has laid the items out.
    EXPECT_TRUE(b.GetItemRect(1).IsEmpty());
    EXPECT_EQ(b.GetItemId(Point(260, 8)), 0);
    EXPECT_EQ(b.GetItemTextPos(1), Point(0, 0));
    Pump();
    EXPECT_EQ(b.GetItemWidth(1), 52u);
    // Item 1 was inserted with bits 0, which the bar turns into centred text and a sunken frame;
    // item 2 keeps the bits it was given.
    EXPECT_EQ(b.GetItemBits(1), SIB_CENTER | SIB_IN);
    EXPECT_EQ(b.GetItemBits(2), SIB_LEFT | SIB_OUT);
    // The 148 pixels are both items with their frames, 52 + 82, the offset of 5 between them, and
    // 5 + 4 at the two ends.
    EXPECT_EQ(b.GetItemsWidth(), 148);
    const LONG bottom = b.GetOutputSizePixel().Height() - 2;
    // The row starts at 400 - 148 = 252. Four pixels of margin and one of frame put item 1 at 257;
    // item 2 follows at 252 + 4 + 52 + 5 + 1 = 314.
    EXPECT_EQ(b.GetItemRect(1), Rectangle(257, 2, 307, bottom));
    EXPECT_EQ(b.GetItemRect(2), Rectangle(314, 2, 394, bottom));
    // The frame belongs to the item, so a hit already counts one pixel left of the rectangle.
    EXPECT_EQ(b.GetItemId(Point(256, 5)), 1);
    EXPECT_EQ(b.GetItemId(Point(310, 5)), 0); // the offset between them
    EXPECT_EQ(b.GetItemId(Point(313, 5)), 2);
    // The separator of the 3D look: dark at 250, light at 251.
    EXPECT_EQ(Pixel(b, 250, 5), kDark);
    EXPECT_EQ(Pixel(b, 251, 5), kLight);
    // Frame in: dark at the top left of the item, light at its bottom right.
    EXPECT_EQ(Pixel(b, 256, 6), kDark);
    EXPECT_EQ(Pixel(b, 308, 6), kLight);
    // Frame out is the other way round.
    EXPECT_EQ(Pixel(b, 313, 6), kLight);
    EXPECT_EQ(Pixel(b, 395, 6), kDark);
    // The window width includes the offset between the items but not the one of the last item,
    // which gives 149.
    EXPECT_EQ(b.CalcWindowSizePixel().Width(), 10 + 52 + 82 + 5);
}

TEST_F(StatusBarTest, AutosizeItemsShareTheFreeWidthAndNeverGetNegativeShares)
{
    struct Case
    {
        LONG width;
        // At width 300 the room is 300 - 114 - 1 = 185, split into 93 and 92. At 110 and 109 the
        // room is negative and both shares stay 0.
        LONG first, second; // the extra widths
    };
    // Items width 5 + 52 + 52 + 5 = 114: the free room less 1 is shared, the remainder first.
    const Case cases[] = {
        {300, 93, 92}, {116, 1, 0}, {115, 0, 0}, {114, 0, 0}, {110, 0, 0}, {109, 0, 0}, {200, 43, 42},
    };
    for (const Case& c : cases)
    {
        // Every pass gets a new bar, so b is valid for this pass only and no items carry over.
        StatusBar& b = Make(WB_STATUSBAR_LEFT, c.width);
        b.InsertItem(1, 50, SIB_AUTOSIZE, 0);
        b.InsertItem(2, 50, SIB_AUTOSIZE, 0);
        // Laying out directly gives the items their rectangles without waiting for a paint.
        b.ImplLayoutItems();
        EXPECT_EQ(b.GetItemsWidth(), 114);
        EXPECT_EQ(b.GetItemExtraWidth(1), c.first) << c.width;
        EXPECT_EQ(b.GetItemExtraWidth(2), c.second) << c.width;
        const Rectangle r1 = b.GetItemRect(1), r2 = b.GetItemRect(2);
        EXPECT_EQ(r1.Left(), 6) << c.width;
        // The second item moves right by the whole extra width of the first: at width 300 it
        // starts at 5 + 52 + 93 + 1 = 151.
        EXPECT_EQ(r2.Left(), 5 + 52 + c.first + 1) << c.width;
        EXPECT_GE(r2.Right(), r2.Left()) << c.width;
    }
}

TEST_F(StatusBarTest, HiddenItemsAndOffsetsShapeTheRowAndTheWindowSize)
{
    StatusBar& b = Make(WB_BORDER | WB_STATUSBAR_RIGHT, 400);
    const LONG fontHeight = b.GetTextSize(String("X")).Height();
    EXPECT_EQ(b.CalcWindowSizePixel(), Size(10, fontHeight + 6));
    b.InsertItem(1, 40, 0, 7);
    b.InsertItem(2, 30, 0, 3);
    b.InsertItem(3, 20, 0, 9, 0); // at the front
    // The cast picks the lookup by position; the same name with a Point looks up by coordinates.
    EXPECT_EQ(b.GetItemId(USHORT(0)), 3);
    EXPECT_EQ(b.GetItemPos(2), 2);
    EXPECT_EQ(b.GetItemPos(9), STATUSBAR_ITEM_NOTFOUND);
    // Every width and every offset but the last, visible or not.
    b.HideItem(1);
    // The order is 3, 1, 2, so the offset left out is the 3 of item 2, and the sum is 122 although
    // item 1 is hidden.
    EXPECT_EQ(b.CalcWindowSizePixel().Width(), 10 + 22 + 42 + 32 + 9 + 7);
    b.ImplLayoutItems();
    // Visible: 3 (offset 9) and 2: 5 + 22 + 32 + 9 + 4.
    EXPECT_EQ(b.GetItemsWidth(), 72);
    EXPECT_TRUE(b.GetItemRect(1).IsEmpty());
    EXPECT_EQ(b.GetItemRect(3).Left(), 400 - 72 + 4 + 1);
    // Hidden item 1 takes neither width nor offset here: item 2 follows item 3 directly, at 400 -
    // 72 + 4 + 22 + 9 + 1 = 364.
    EXPECT_EQ(b.GetItemRect(2).Left(), 400 - 72 + 4 + 22 + 9 + 1);
    EXPECT_EQ(b.GetItemRect(2).Top(), 3); // below the border
    b.RemoveItem(3);
    // Hidden item 1 still counts; hiding an item does not remove it.
    EXPECT_EQ(b.GetItemCount(), 2);
    b.Clear();
    EXPECT_EQ(b.GetItemCount(), 0);
}

TEST_F(StatusBarTest, ProgressBlocksFitTheWidthAndFillUpTo50ThenTo100)
{
    // A bar 20 high without border: block size 20 - 2 - 2 - 6 = 10; an empty caption puts the
    // progress rectangle at 11. Twenty blocks end at 312 and need a width of 318.
    struct Case
    {
        LONG width;
        LONG right;
        USHORT perBlock;
    };
    // Each block takes 10 pixels plus a gap of 5. Ten blocks end at 14 + 15 * 9 + 10 = 159, and 3
    // more pixels give the right edge 162, which needs a width of 168. One pixel less halves the
    // number to five blocks of 2000. Five is also kept at width 40, where the rectangle reaches
    // past the window.
    const Case cases[] = {
        {318, 312, 500}, {317, 162, 1000}, {168, 162, 1000}, {167, 87, 2000}, {40, 87, 2000}};
    for (const Case& c : cases)
    {
        StatusBar& b = Make(WB_3DLOOK, c.width, 20);
        b.StartProgressMode(String());
        Pump();
        EXPECT_EQ(b.GetProgressBlockSize(), 10);
        EXPECT_EQ(b.GetProgressRect(), Rectangle(11, 2, c.right, 18)) << c.width;
        EXPECT_EQ(b.GetValuePerBlock(), c.perBlock) << c.width;
    }
    StatusBar& b = Make(WB_3DLOOK, 400, 20);
    b.StartProgressMode(String());
    Pump();
    // The point lies left of the progress rectangle, which starts at 11, so it shows plain
    // background.
    const ULONG back = Pixel(b, 2, 10);
    // Block k spans x = 14 + 15 k .. + 10, y = 5 .. 15.
    auto block = [&](int k) { return Pixel(b, 14 + 15 * k + 5, 10); };
    EXPECT_EQ(block(0), back);
    // 50 percent is 5000, and 5000 / 500 fills ten blocks, numbers 0 to 9.
    b.SetProgressValue(50);
    EXPECT_EQ(block(0), kDark);
    EXPECT_EQ(block(9), kDark);
    EXPECT_EQ(block(10), back);
    EXPECT_EQ(Pixel(b, 14 + 15 * 9 + 12, 10), back); // the gap after block 9
    b.SetProgressValue(100);
    EXPECT_EQ(block(10), kDark);
    EXPECT_EQ(block(19), kDark);
    // A repaint draws the same blocks.
    b.Invalidate();
    Pump();
    EXPECT_EQ(block(19), kDark);
    b.EndProgressMode();
    Pump();
    EXPECT_FALSE(b.IsProgressMode());
    EXPECT_EQ(block(5), back);
}

TEST_F(StatusBarTest, WithoutThe3DLookTheBlocksTakeTheHighlightColour)
{
    StatusBar& b = Make(0, 400, 20);
    b.StartProgressMode(String("Copying"));
    Pump();
    // 10 percent is 1000, enough for the first block whether the caption leaves room for twenty
    // blocks of 500 or ten of 1000.
    b.SetProgressValue(10);
    const Rectangle r = b.GetProgressRect();
    EXPECT_GT(r.Left(), 11);
    EXPECT_EQ(Pixel(b, r.Left() + 3 + 5, 10), kHighlight);
}

TEST_F(StatusBarTest, ProgressAbove100BlinksTheLastBlock)
{
    // 20 blocks of 500: from 10000 on, the last block (19) is drawn again each step and erased
    // when the new value's block number has the parity of the value per block (even).
    StatusBar& b = Make(WB_3DLOOK, 400, 20);
    b.StartProgressMode(String());
    Pump();
    // The bar is filled first, so that block 19 is already dark when the steps beyond 100 begin.
    b.SetProgressValue(100);
    const LONG x = 14 + 15 * 19 + 5;
    const ULONG back = Pixel(b, 2, 10);
    struct Step
    {
        USHORT percent;
        ULONG colour;
    };
    // 105 percent is 10500 / 500 = 21, which is odd, so the block stays; 110 gives 22, which is
    // even like 500, and the block is erased.
    const Step steps[] = {{105, kDark}, {110, back}, {115, kDark}, {120, back}};
    for (const Step& s : steps)
    {
        b.SetProgressValue(s.percent);
        EXPECT_EQ(Pixel(b, x, 10), s.colour) << s.percent;
    }
}

TEST_F(StatusBarTest, TheStatusTextShowsItsFirstLineOnly)
{
    StatusBar& b = Make(WB_STATUSBAR_RIGHT, 400);
    // Counts the pixels in columns from to to - 1, over the whole height, that differ from the
    // background. The sample at (2, 2) lies left of the text, which starts at 6.
    auto inked = [&](LONG from, LONG to)
    {
        int n = 0;
        const ULONG back = Pixel(b, 2, 2);
        for (LONG x = from; x < to; ++x)
            for (LONG y = 0; y < b.GetOutputSizePixel().Height(); ++y)
                n += Pixel(b, x, y) != back;
        return n;
    };
    // The wide second line would leave ink right of "ab" if it were drawn at all.
    b.SetText(String("ab\nMMMMMMMMMMMMMMMM"));
    const LONG firstWidth = b.GetTextSize(String("ab")).Width();
    EXPECT_GT(inked(6, 6 + firstWidth), 0);
    EXPECT_EQ(inked(6 + firstWidth + 1, 300), 0);
    // Drawn at once and also after a repaint.
    b.Invalidate();
    Pump();
    EXPECT_EQ(inked(6 + firstWidth + 1, 300), 0);
    // A shorter text clears what the longer one drew.
    b.SetText(String("MMMMMMMMMM"));
    // This confirms that the long text reaches columns 100 to 129; without it the check for a
    // cleared area would prove nothing.
    EXPECT_GT(inked(100, 130), 0);
    b.SetText(String("a"));
    EXPECT_EQ(inked(6 + b.GetTextSize(String("a")).Width() + 1, 300), 0);
}

TEST_F(StatusBarTest, ClicksNameTheItemUnderThePointerWhileTheyRun)
{
    StatusBar& b = Make(WB_STATUSBAR_RIGHT, 400);
    b.InsertItem(7, 50, 0, 5);
    b.InsertItem(8, 80, 0, 5);
    Pump();
    Clicks clicks;
    clicks.bar = &b;
    b.SetClickHdl(Link::Create<&Clicks::Click>(&clicks));
    b.SetDoubleClickHdl(Link::Create<&Clicks::Double>(&clicks));
    // With the items at 257 to 307 and 314 to 394, x = 280 hits item 7, x = 350 hits item 8 and x
    // = 20 hits neither, which is reported as id 0.
    DoubleClick(b, 280, 8);
    Mouse(b, 350, 8, WM_BUTTON2DOWN); // only the left button counts
    Mouse(b, 350, 8, WM_BUTTON2UP);
    Mouse(b, 20, 8, WM_BUTTON1DOWN);
    Mouse(b, 20, 8, WM_BUTTON1UP);
    const std::vector<std::string> expected = {"click 7", "double 7", "click 0"};
    EXPECT_EQ(clicks.seen, expected);
    // The current item id is valid only during a handler and is back to 0 afterwards.
    EXPECT_EQ(b.GetCurItemId(), 0);
}

TEST_F(StatusBarTest, ItemTextIsDrawnAtOnceAndProgramDrawnItemsGetTheInnerRectangle)
{
    struct Drawer : StatusBar
    {
        using StatusBar::StatusBar;
        void UserDraw(const UserDrawEvent& e) override
        {
            rects.push_back(e.GetRect());
            ids.push_back(e.GetItemId());
        }
        std::vector<Rectangle> rects;
        std::vector<USHORT> ids;
    };
    // bar takes ownership, so TearDown destroys the object; d stays as a typed pointer to reach
    // the recorded rectangles and ids.
    auto* d = new Drawer(m_appWindow.get(), WB_STATUSBAR_RIGHT);
    bar.reset(d);
    d->SetPosSizePixel(Point(0, 0), Size(400, 20));
    d->Show();
    d->InsertItem(1, 60, SIB_USERDRAW, 5);
    d->InsertItem(2, 60, SIB_LEFT, 5);
    Pump();
    ASSERT_EQ(d->ids.size(), 1u);
    const Rectangle r = d->GetItemRect(1);
    // The item runs from 2 to 18 in a bar 20 high, and the drawing code gets it one pixel smaller
    // at top and bottom.
    EXPECT_EQ(d->rects[0], Rectangle(r.Left(), 3, r.Right(), 17));
    int before = 0;
    const Rectangle r2 = d->GetItemRect(2);
    const ULONG back = Pixel(*d, r2.Left() + 2, 10);
    for (LONG x = r2.Left() + 1; x < r2.Right(); ++x)
        before += Pixel(*d, x, 10) != back;
    // No Pump follows, so the new text has to be drawn by the call itself to raise the pixel
    // count.
    d->SetItemText(2, String("Ready"));
    int after = 0;
    for (LONG x = r2.Left() + 1; x < r2.Right(); ++x)
        after += Pixel(*d, x, 10) != back;
    EXPECT_GT(after, before);
    EXPECT_EQ(d->GetItemTextPos(2).X(), r2.Left() - 1 + 1);
    int data = 0;
    d->SetItemData(1, &data);
    // Setting the data of a program-drawn item calls UserDraw again at once.
    EXPECT_EQ(d->ids.size(), 2u);
    EXPECT_EQ(d->GetItemData(1), &data);
    d->SetItemData(2, &data); // not program-drawn: nothing drawn
    EXPECT_EQ(d->ids.size(), 2u);
}

TEST_F(StatusBarTest, HelpComesFromTheItemUnderThePointer)
{
    helptest::TestHelp help;
    Application::SetHelp(&help);
    StatusBar& b = Make(WB_STATUSBAR_RIGHT, 400);
    b.InsertItem(1, 50, 0, 5);
    b.InsertItem(2, 30, 0, 5);
    b.SetHelpText(1, String("Free space"));
    // Item 2 gets an id but no text, so its help text has to be fetched through the id.
    b.SetHelpId(2, 77);
    b.SetItemText(2, String("A text far wider than its item"));
    Pump();
    // Gives the middle of an item in screen coordinates. It needs the item's rectangle, hence the
    // Pump before its first use.
    auto at = [&](USHORT id)
    {
        const Rectangle r = b.GetItemRect(id);
        return b.OutputToScreenPixel(Point((r.Left() + r.Right()) / 2, 8));
    };
    Help::EnableBalloonHelp();
    b.RequestHelp(HelpEvent(at(1), 0x0004));
    ASSERT_NE(d->helpState.tipWindow, nullptr);
    EXPECT_STREQ(static_cast<HelpTipWindow*>(d->helpState.tipWindow)->GetTipText().GetStr(), "Free space");
    Help::DisableBalloonHelp();
    // Extended help starts the item's help id; the empty help text is fetched once and kept.
    b.RequestHelp(HelpEvent(at(2), 0x0002));
    EXPECT_EQ(help.started, std::vector<ULONG>{77});
    EXPECT_STREQ(b.GetHelpText(2).GetStr(), "Seventy-seven");
    EXPECT_STREQ(b.GetHelpText(2).GetStr(), "Seventy-seven");
    EXPECT_EQ(help.textAsked.size(), 1u);
    // Quick help shows a text wider than its item.
    Help::EnableQuickHelp();
    b.RequestHelp(HelpEvent(at(2), 0x0008));
    EXPECT_STREQ(static_cast<HelpTipWindow*>(d->helpState.tipWindow)->GetTipText().GetStr(),
                 "A text far wider than its item");
    Help::DisableQuickHelp();
    // help is a local object, so the application must not keep its address beyond this function.
    Application::SetHelp(nullptr);
}
