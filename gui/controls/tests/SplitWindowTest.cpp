/*
 * Builds split windows with known sizes and checks the resulting item rectangles, sizes,
 * visibility, drawing and drag behaviour against values worked out by hand. The fixture keeps one
 * split window at a time and owns the panes put into it, while the split window merely holds them
 * and hands them back to their former parent. Most expected numbers follow from one sum: take the
 * bars off the window's length, 6 pixels each or 4 in flat style, then share the remainder among
 * the items. Rectangles include their right and bottom edges, so an item of 30 pixels at 0 ends at
 * 29.
 */
#include "gui/controls/tests/BarTestSupport.h"

#include "gui/controls/SplitWindow.h"

#include <memory>
#include <string>
#include <vector>

using namespace bartest;

namespace
{
// Counts Resize calls, so a test can tell how often a layout has sized this window.
class Pane : public DockingWindow
{
public:
    explicit Pane(Window* parent) : DockingWindow(parent, 0) {}
    void Resize() override { ++resizes; }
    int resizes = 0;
};

// Collects the start and split callbacks in one list, which shows their order as well as whether
// they came. A cancelled drag leaves "start" without "split".
struct Calls
{
    std::vector<std::string> seen;
    LONG Start(void*)
    {
        seen.push_back("start");
        return 0;
    }
    LONG Split(void*)
    {
        seen.push_back("split");
        return 0;
    }
};

class SplitWindowTest : public BarTest
{
protected:
    // The split window goes first, while the panes it holds are still alive, because its
    // destruction gives them back to their old parent. The panes follow before the base class
    // tears down its part.
    void TearDown() override
    {
        split.reset();
        panes.clear();
        BarTest::TearDown();
    }
    // Replaces the current split window, so a reference from an earlier call is dead once this
    // returns. The panes are left as they are; a test that loops over cases clears them itself.
    SplitWindow& Make(WinBits bits, ToolBoxAlign align, Size size)
    {
        split = std::make_unique<SplitWindow>(m_appWindow.get(), bits);
        split->SetAlign(align);
        split->SetPosSizePixel(Point(0, 0), size);
        split->Show();
        return *split;
    }
    // The returned pointer stays valid when the vector grows, since that moves the owning pointers
    // and not the panes. It ends with panes.clear().
    Pane* NewPane()
    {
        panes.push_back(std::make_unique<Pane>(m_appWindow.get()));
        return panes.back().get();
    }
    // Appends a new pane to a set, by default the main set 0. Needs a split window from Make. A
    // failed assertion here leaves this helper but not the calling test, which goes on.
    void Insert(USHORT id, long size, USHORT bits, USHORT setId = 0)
    {
        ASSERT_TRUE(split->InsertItem(id, NewPane(), size, SPLITWINDOW_APPEND, setId, bits));
    }
    // Members are destroyed in reverse order, which would take the panes before the split window
    // that holds them; TearDown avoids that by resetting this one explicitly.
    std::unique_ptr<SplitWindow> split;
    std::vector<std::unique_ptr<Pane>> panes;
};
} // namespace

TEST_F(SplitWindowTest, SetsDivideTheirRoomByFixedRelativeAndPercentSizes)
{
    struct Item
    {
        long size;
        USHORT bits;
    };
    struct Case
    {
        const char* what;
        LONG width;
        std::vector<Item> items;
        std::vector<long> pixels;
        std::vector<long> lefts;
    };
    const USHORT R = SPLITITEM_RELATIVE, P = SPLITITEM_PERCENT, F = 0;
    // Three equal weights in 100: two bars leave 88, which is 29 each and 1 over, and the first
    // item gets it. Fixed 50 with weights 2 and 1 in 200: 188 remain after the bars, 138 after the
    // fixed item, split into 92 and 46. Percents of 60 and 60 are scaled down to equal halves of
    // 94. With fixed sizes alone, 10 and 30 grow to fill 112 as 28 and 84.
    const Case cases[] = {
        {"three equal weights", 100, {{1, R}, {1, R}, {1, R}}, {30, 29, 29}, {0, 36, 71}},
        {"percent and relative halves", 100, {{50, P}, {1, R}}, {47, 47}, {0, 53}},
        {"percents over 100 fill the room", 100, {{60, P}, {60, P}}, {47, 47}, {0, 53}},
        {"fixed sizes shrink in proportion", 156, {{100, F}, {100, F}}, {75, 75}, {0, 81}},
        {"fixed and relative", 200, {{50, F}, {2, R}, {1, R}}, {50, 92, 46}, {0, 56, 154}},
        {"fixed sizes grow in proportion", 118, {{10, F}, {30, F}}, {28, 84}, {0, 34}},
    };
    for (const Case& c : cases)
    {
        Make(0, BOXALIGN_LEFT, Size(c.width, 50));
        USHORT id = 1;
        // Ids run from 1 in the order of the items, so entry k of the expected values belongs to
        // id k + 1.
        for (const Item& i : c.items)
            Insert(id++, i.size, i.bits);
        for (std::size_t k = 0; k < c.pixels.size(); ++k)
        {
            const USHORT itemId = static_cast<USHORT>(k + 1);
            EXPECT_EQ(split->GetItemPixelSize(itemId), c.pixels[k]) << c.what << " item " << k;
            EXPECT_EQ(split->GetItemRectPixel(itemId),
                      Rectangle(c.lefts[k], 0, c.lefts[k] + c.pixels[k] - 1, 49))
                << c.what << " item " << k;
            EXPECT_EQ(split->GetItemWindow(itemId)->GetPosPixel(), Point(c.lefts[k], 0)) << c.what;
            EXPECT_TRUE(split->GetItemWindow(itemId)->IsVisible()) << c.what;
        }
        // Each case needs an empty split window, and it must go before the panes it still holds.
        split.reset();
        panes.clear();
    }
}

TEST_F(SplitWindowTest, ItemsBeyondTheEndOfASetAreHidden)
{
    // 10 pixels cannot hold three items and two bars of 6: the third lies beyond the end.
    Make(0, BOXALIGN_LEFT, Size(10, 30));
    for (USHORT id = 1; id <= 3; ++id)
        Insert(id, 1, 0);
    EXPECT_TRUE(split->GetItemRectPixel(3).IsEmpty());
    EXPECT_FALSE(split->GetItemWindow(3)->IsVisible());
    // Wide enough again, it comes back: 60 - 12 shared in proportion, 16 each.
    split->SetSizePixel(Size(60, 30));
    EXPECT_TRUE(split->GetItemWindow(3)->IsVisible());
    // Two items of 16 and two bars of 6 come before it, so it starts at 44 and its 16 pixels end
    // at 59.
    EXPECT_EQ(split->GetItemRectPixel(3), Rectangle(44, 0, 59, 29));
}

TEST_F(SplitWindowTest, NestedSetsLayOutInTheirItemsRectangle)
{
    // Top alignment: the main set stacks its items; set 2 puts 3 and 4 side by side.
    Make(WB_BORDER, BOXALIGN_TOP, Size(202, 102));
    Insert(1, 1, SPLITITEM_RELATIVE);
    // This overload takes no window: item 2 becomes a set, and its id then serves as the set id
    // for items 3 and 4.
    ASSERT_TRUE(split->InsertItem(2, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE | SPLITITEM_COLUMNS));
    Insert(3, 30, 0, 2);
    Insert(4, 1, SPLITITEM_RELATIVE, 2);
    EXPECT_EQ(split->GetSet(3), 2);
    EXPECT_EQ(split->GetItemCount(2), 2);
    // The border takes one pixel per side, leaving 200 by 100. One bar leaves 94 rows, 47 for each
    // item: 1 to 47, the bar at 48 to 53, then 54 to 100. Within set 2, item 3 keeps its 30
    // columns, the bar takes 31 to 36 and item 4 the remaining columns.
    EXPECT_EQ(split->GetItemRectPixel(1), Rectangle(1, 1, 200, 47));
    EXPECT_EQ(split->GetItemRectPixel(2), Rectangle(1, 54, 200, 100));
    EXPECT_EQ(split->GetItemRectPixel(3), Rectangle(1, 54, 30, 100));
    EXPECT_EQ(split->GetItemRectPixel(4), Rectangle(37, 54, 200, 100));
    EXPECT_EQ(split->GetItemId(Point(100, 20)), 1);
    EXPECT_EQ(split->GetItemId(Point(100, 50)), 1); // the bar after item 1
    EXPECT_EQ(split->GetItemId(Point(10, 80)), 3);
    EXPECT_EQ(split->GetItemId(Point(150, 80)), 4);
    // A point outside the window belongs to no item and gives 0.
    EXPECT_EQ(split->GetItemId(Point(300, 80)), 0);
    EXPECT_EQ(split->GetSplitSize(2), 6);
    // A set cannot move into itself.
    EXPECT_FALSE(split->MoveItem(2, 0, 2));
    EXPECT_EQ(split->GetSet(2), 0);
    // Moving 4 to the front of the main set.
    ASSERT_TRUE(split->MoveItem(4, 0, 0));
    EXPECT_EQ(split->GetItemId(USHORT(0), USHORT(0)), 4);
    EXPECT_EQ(split->GetItemCount(2), 1);
    // With 4 gone, 3 is alone in its set and fills the whole width although its size is 30. The
    // top edge is read from item 2, since three stacked items now share the height.
    EXPECT_EQ(split->GetItemRectPixel(3), Rectangle(1, split->GetItemRectPixel(2).Top(), 200, 100));
    // Removing a set removes everything below it.
    split->RemoveItem(2);
    EXPECT_FALSE(split->IsItemValid(3));
    // Items 1 and 4 remain; 3 went together with its set.
    EXPECT_EQ(split->GetItemCount(), 2);
}

TEST_F(SplitWindowTest, InsertsIntoMissingSetsOrWithUsedIdsAreRefusedAndRemovalGivesTheWindowBack)
{
    Make(0, BOXALIGN_LEFT, Size(200, 50));
    Pane* a = NewPane();
    a->Show();
    ASSERT_TRUE(split->InsertItem(1, a, 10, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    // Inserting changes both the parent and the docking parent to the split window. Removal has to
    // put both back.
    EXPECT_EQ(a->GetParent(), split.get());
    EXPECT_EQ(a->GetDockingParent(), split.get());
    Pane* b = NewPane();
    b->Show();
    EXPECT_FALSE(split->InsertItem(1, b, 10, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE)); // used id
    EXPECT_FALSE(split->InsertItem(2, b, 10, SPLITWINDOW_APPEND, 9, SPLITITEM_RELATIVE)); // no set 9
    EXPECT_FALSE(split->InsertItem(2, b, 10, SPLITWINDOW_APPEND, 1, SPLITITEM_RELATIVE)); // 1 is a window
    // The overload that creates a set refuses a used id as well.
    EXPECT_FALSE(split->InsertItem(1, 10, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    EXPECT_FALSE(split->MoveItem(1, 0, 9));
    // A refused insert must not have touched the window: it is still visible, still a child of the
    // application window, and the item count is unchanged.
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(b->GetParent(), m_appWindow.get());
    EXPECT_EQ(split->GetItemCount(), 1);
    split->RemoveItem(1);
    EXPECT_EQ(a->GetParent(), m_appWindow.get());
    EXPECT_EQ(a->GetDockingParent(), m_appWindow.get());
    // The window was visible when it was inserted, but it comes back hidden, so a caller that
    // wants to see it has to show it again.
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(split->GetItemId(a), 0);
    // Windows still held when the split window goes are given back too.
    ASSERT_TRUE(split->InsertItem(3, b, 10, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    // No RemoveItem here: item 3 is still in place, so the destruction itself has to return the
    // window.
    split.reset();
    EXPECT_EQ(b->GetParent(), m_appWindow.get());
    EXPECT_EQ(b->GetDockingParent(), m_appWindow.get());
}

TEST_F(SplitWindowTest, ABurstOfInsertsWithUpdatesOffIsLaidOutOnce)
{
    Make(0, BOXALIGN_LEFT, Size(300, 50));
    split->SetUpdateMode(FALSE);
    for (USHORT id = 1; id <= 5; ++id)
        Insert(id, 1, SPLITITEM_RELATIVE);
    EXPECT_TRUE(split->IsLayoutPending());
    for (const auto& p : panes)
        EXPECT_FALSE(p->IsVisible());
    // The counts are taken before updates go on again, so the Resize calls made during insertion
    // do not blur the check for exactly one per pane.
    std::vector<int> before;
    for (const auto& p : panes)
        before.push_back(p->resizes);
    split->SetUpdateMode(TRUE);
    EXPECT_FALSE(split->IsLayoutPending());
    for (std::size_t i = 0; i < panes.size(); ++i)
    {
        EXPECT_EQ(panes[i]->resizes - before[i], 1) << i;
        EXPECT_TRUE(panes[i]->IsVisible());
    }
    // With updates on, every insert lays out again: the first window is sized each time.
    const int first = panes[0]->resizes;
    for (USHORT id = 6; id <= 8; ++id)
        Insert(id, 1, SPLITITEM_RELATIVE);
    // Each insert narrows the first item, so it really gets a new size: five items share 276
    // pixels, about 55 each, while six share 270, which is 45 each.
    EXPECT_EQ(panes[0]->resizes - first, 3);
}

TEST_F(SplitWindowTest, SplitItemSpreadsGrowthAndShrinkOverTheNeighbours)
{
    struct Case
    {
        const char* what;
        USHORT id;
        long newSize;
        BYTE shrink, grow;
        std::vector<long> pixels;
    };
    // The four items hold 80 pixels in total before and after. Growing item 3 by 5 takes 5 from
    // item 4; with grow set, the gain is spread as 1, 2 and 2 over items 1 to 3. Shrinking item 2
    // to -5 asks for 25 pixels: it can give 20, item 1 gives the other 5, and item 3 receives them
    // all. With shrink set, the 6 pixels come as 2 from each of items 1 to 3.
    const Case cases[] = {
        {"grow, next one pays", 3, 25, 0, 0, {20, 20, 25, 15}},
        {"grow spread before the split", 3, 25, 0, 1, {21, 22, 22, 15}},
        {"shrink, next one gets it", 2, 12, 0, 0, {20, 12, 28, 20}},
        {"shrink beyond zero takes from before", 2, -5, 0, 0, {15, 0, 45, 20}},
        {"shrink spread", 3, 14, 1, 0, {18, 18, 18, 26}},
        {"the last item moves the split before it", 4, 30, 0, 0, {20, 20, 10, 30}},
    };
    for (const Case& c : cases)
    {
        Make(0, BOXALIGN_LEFT, Size(4 * 20 + 3 * 6, 40));
        for (USHORT id = 1; id <= 4; ++id)
            Insert(id, 20, 0);
        split->SplitItem(c.id, c.newSize, c.shrink, c.grow);
        for (USHORT id = 1; id <= 4; ++id)
        {
            EXPECT_EQ(split->GetItemPixelSize(id), c.pixels[id - 1u]) << c.what << " item " << id;
            // These items have plain pixel sizes, so the stored size has to follow the split and
            // match what is on the screen.
            EXPECT_EQ(split->GetItemSize(id), c.pixels[id - 1u]) << c.what << " item " << id;
        }
        split.reset();
        panes.clear();
    }
}

TEST_F(SplitWindowTest, FixedItemsBoundTheMovableRange)
{
    Make(0, BOXALIGN_LEFT, Size(4 * 20 + 3 * 6, 40));
    Insert(1, 20, 0);
    Insert(2, 20, SPLITITEM_FIXED);
    Insert(3, 20, 0);
    Insert(4, 20, 0);
    // 3 shrinks into 4 only; 2 never changes and its splits cannot be dragged.
    split->SplitItem(3, 5, 0, 0);
    EXPECT_EQ(split->GetItemPixelSize(2), 20);
    EXPECT_EQ(split->GetItemPixelSize(3), 5);
    EXPECT_EQ(split->GetItemPixelSize(4), 35);
    // Item 2 lies at 26 to 45, so 22 and 48 hit the bars on its two sides. Item 3 is now 5 wide,
    // from 52 to 56, which puts its own bar at 57 to 62, and there 59 can be dragged.
    EXPECT_EQ(split->TestSplit(Point(22, 10)), SPLIT_NOSPLIT);
    EXPECT_EQ(split->TestSplit(Point(48, 10)), SPLIT_NOSPLIT);
    EXPECT_EQ(split->TestSplit(Point(59, 10)), SPLIT_HORZ);
}

TEST_F(SplitWindowTest, DraggingASplitMovesItWithinTheDragRectangle)
{
    struct Case
    {
        const char* what;
        LONG toX;
        USHORT endKey;
        long first, second;
        std::vector<std::string> calls;
    };
    // Each item starts with 100 pixels and the bar spans 100 to 105. The press at 102 is the
    // reference, so a move to 132 means +30 and gives 130 and 70. A move to -48 means -150, more
    // than the first item has, and stops at 0 and 200.
    const Case cases[] = {
        {"by +30", 132, 0, 130, 70, {"start", "split"}},
        {"by -150, held at the rectangle", -48, 0, 0, 200, {"start", "split"}},
        {"Escape", 160, VK_ESC, 100, 100, {"start"}},
        {"Return", 112, VK_NEWLINE, 110, 90, {"start", "split"}},
        {"beyond the far end", 400, 0, 200, 0, {"start", "split"}},
    };
    for (const Case& c : cases)
    {
        SplitWindow& w = Make(0, BOXALIGN_LEFT, Size(206, 60));
        Insert(1, 1, SPLITITEM_RELATIVE);
        Insert(2, 1, SPLITITEM_RELATIVE);
        ASSERT_EQ(w.GetItemPixelSize(1), 100);
        Calls calls;
        w.SetStartSplitHdl(Link::Create<&Calls::Start>(&calls));
        w.SetSplitHdl(Link::Create<&Calls::Split>(&calls));
        m_appWindow->GrabFocus();
        Mouse(w, 102, 30, WM_BUTTON1DOWN);
        EXPECT_TRUE(w.IsDragging()) << c.what;
        EXPECT_EQ(w.GetDragRectPixel(), Rectangle(0, 0, 205, 59)) << c.what;
        Mouse(w, c.toX, 30, WM_MOUSEMOVE);
        // A case with a key sends no button release, so the key alone has to end the drag: Return
        // accepts the position, Escape drops it.
        if (c.endKey)
            Key(c.endKey);
        else
            Mouse(w, c.toX, 30, WM_BUTTON1UP);
        EXPECT_FALSE(w.IsDragging()) << c.what;
        EXPECT_EQ(w.GetItemPixelSize(1), c.first) << c.what;
        EXPECT_EQ(w.GetItemPixelSize(2), c.second) << c.what;
        EXPECT_EQ(calls.seen, c.calls) << c.what;
        // No relative weight reaches 0: a later size still divides among both.
        EXPECT_GE(w.GetItemSize(1), 1) << c.what;
        EXPECT_GE(w.GetItemSize(2), 1) << c.what;
        driver.Advance(1000);
        split.reset();
        panes.clear();
    }
}

TEST_F(SplitWindowTest, AZeroedRelativeItemComesBackWhenTheWindowGrows)
{
    SplitWindow& w = Make(0, BOXALIGN_LEFT, Size(206, 60));
    Insert(1, 1, SPLITITEM_RELATIVE);
    Insert(2, 1, SPLITITEM_RELATIVE);
    // The item may lose all its pixels but not its weight. A weight of 0 would give it nothing at
    // any window size, and it could not return when the room grows from 200 to 900.
    w.SplitItem(1, 0);
    EXPECT_EQ(w.GetItemPixelSize(1), 0);
    w.SetSizePixel(Size(906, 60));
    EXPECT_GT(w.GetItemPixelSize(1), 0);
}

TEST_F(SplitWindowTest, ASizeableWindowFitsItsFixedItemsAndGrowsWithTheOuterSplit)
{
    // Top alignment, fixed 30 and 40: 30 + 6 + 40 and the outer split's 4.
    SplitWindow& w = Make(WB_SIZEABLE, BOXALIGN_TOP, Size(300, 50));
    Insert(1, 30, 0);
    Insert(2, 40, 0);
    EXPECT_EQ(w.GetSizePixel(), Size(300, 80));
    EXPECT_EQ(w.GetItemRectPixel(2), Rectangle(0, 36, 299, 75));
    Mouse(w, 150, 32, WM_BUTTON1DOWN);
    ASSERT_TRUE(w.IsDragging());
    Mouse(w, 150, 52, WM_MOUSEMOVE);
    Mouse(w, 150, 52, WM_BUTTON1UP);
    // In a sizeable window the dragged item grows without taking from its neighbour; the window
    // grows instead: 50 + 6 + 40 + 4 is 100.
    EXPECT_EQ(w.GetItemPixelSize(1), 50);
    EXPECT_EQ(w.GetItemPixelSize(2), 40);
    EXPECT_EQ(w.GetSizePixel(), Size(300, 100));
    // Limited by the docking parent's height.
    driver.Advance(1000);
    // The drag by 100 would make the window 200 high. The maximum stops it at 110, which leaves
    // the first item with 60.
    w.SetMaxSizePixel(110);
    Mouse(w, 150, 52, WM_BUTTON1DOWN);
    Mouse(w, 150, 152, WM_MOUSEMOVE);
    Mouse(w, 150, 152, WM_BUTTON1UP);
    EXPECT_EQ(w.GetSizePixel(), Size(300, 110));
    // The outer split at the bottom: the last item and the window grow; Escape changes nothing.
    driver.Advance(1000);
    // A maximum of 0 lifts the limit, so the window can pass 110 again.
    w.SetMaxSizePixel(0);
    // The outer split takes the last four rows, 106 to 109. Dragging it by 15 gives item 2 55
    // pixels and the window 60 + 6 + 55 + 4, which is 125.
    EXPECT_EQ(w.TestSplit(Point(150, 107)), SPLIT_WINDOW | SPLIT_VERT);
    Mouse(w, 150, 107, WM_BUTTON1DOWN);
    ASSERT_TRUE(w.IsDragging());
    Mouse(w, 150, 122, WM_MOUSEMOVE);
    Mouse(w, 150, 122, WM_BUTTON1UP);
    EXPECT_EQ(w.GetItemPixelSize(2), 55);
    EXPECT_EQ(w.GetSizePixel(), Size(300, 125));
    driver.Advance(1000);
    Mouse(w, 150, 122, WM_BUTTON1DOWN);
    Mouse(w, 150, 160, WM_MOUSEMOVE);
    m_appWindow->GrabFocus();
    Key(VK_ESC);
    EXPECT_FALSE(w.IsDragging());
    EXPECT_EQ(w.GetSizePixel(), Size(300, 125));
    // A left-aligned sizeable window does the same with its width.
    SplitWindow& v = Make(WB_SIZEABLE, BOXALIGN_LEFT, Size(50, 100));
    Insert(3, 25, 0);
    EXPECT_EQ(v.GetSizePixel(), Size(29, 100));
}

TEST_F(SplitWindowTest, CalcWindowSizePixelAddsTheBorderAndTheOuterSplit)
{
    struct Case
    {
        ToolBoxAlign align;
        USHORT bits;
        Size size;
    };
    // The border adds 2 in both directions, even with bits 0. The outer split adds 4 along the
    // alignment for top and left, and 5 for bottom and right: 20 + 2 + 5 is 27.
    const Case cases[] = {
        {BOXALIGN_BOTTOM, WB_SIZEABLE, Size(102, 27)},
        {BOXALIGN_TOP, WB_SIZEABLE, Size(102, 26)},
        {BOXALIGN_LEFT, WB_SIZEABLE, Size(106, 22)},
        {BOXALIGN_RIGHT, WB_SIZEABLE, Size(107, 22)},
        {BOXALIGN_RIGHT, 0, Size(102, 22)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitWindow::CalcWindowSizePixel(Size(100, 20), c.align, c.bits), c.size) << c.align;
}

TEST_F(SplitWindowTest, SplitBarsAreDrawnLightDarkBlack)
{
    SplitWindow& w = Make(0, BOXALIGN_LEFT, Size(206, 60));
    // Items without a window leave the split window's own surface uncovered, so its background can
    // be read at x 50.
    ASSERT_TRUE(w.InsertItem(1, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    ASSERT_TRUE(w.InsertItem(2, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    Pump();
    // The bar after item 1 spans 100..105: light at 100, dark at 104, black at 105.
    const ULONG expected[] = {kLight, Pixel(w, 50, 30), Pixel(w, 50, 30), Pixel(w, 50, 30), kDark, kBlack};
    for (LONG x = 100; x <= 105; ++x)
        EXPECT_EQ(Pixel(w, x, 30), expected[x - 100]) << x;
    // A flat window draws no lines.
    SplitWindow& flat = Make(WB_FLATSPLITDRAW, BOXALIGN_LEFT, Size(204, 60));
    ASSERT_TRUE(flat.InsertItem(1, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    ASSERT_TRUE(flat.InsertItem(2, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    Pump();
    // A flat bar is 4 wide, so 204 again leaves 100 per item and x 100 is still the first column
    // of the bar.
    EXPECT_EQ(flat.GetSplitSize(0), 4);
    EXPECT_EQ(Pixel(flat, 100, 30), Pixel(flat, 50, 30));
}

TEST_F(SplitWindowTest, SetBackgroundsPaintTheirArea)
{
    SplitWindow& w = Make(WB_FLATSPLITDRAW, BOXALIGN_LEFT, Size(204, 60));
    ASSERT_TRUE(w.InsertItem(1, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    ASSERT_TRUE(w.InsertItem(2, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
    Pump();
    // Item 2 covers 104 to 203. Its colour is kept before any brush is set, and later shows that
    // painting item 1 stayed inside item 1 and that removal restored the background.
    const ULONG back = Pixel(w, 150, 30);
    w.SetItemBrush(1, Brush(Color(COL_RED), BRUSH_SOLID));
    Pump();
    EXPECT_EQ(Pixel(w, 50, 30), Color(COL_RED).GetPackedRGB());
    EXPECT_EQ(Pixel(w, 150, 30), back);
    EXPECT_EQ(w.GetItemBrush(1).GetStyle(), BRUSH_SOLID);
    EXPECT_EQ(w.GetItemBrush(2).GetStyle(), BRUSH_NULL);
    // A null brush removes it; an empty bitmap where there is none changes nothing.
    w.SetItemBrush(1, Brush(BRUSH_NULL));
    w.SetItemBitmap(2, Bitmap());
    Pump();
    EXPECT_EQ(Pixel(w, 50, 30), back);
    EXPECT_TRUE(!w.GetItemBitmap(2));
    // The main set's brush becomes the window's background.
    w.SetItemBrush(0, Brush(Color(COL_BLUE), BRUSH_SOLID));
    Pump();
    // Column 100 is on the bar, outside both items, and a flat bar has no lines of its own, so the
    // window's background shows there.
    EXPECT_EQ(Pixel(w, 100, 30), Color(COL_BLUE).GetPackedRGB());
}

TEST_F(SplitWindowTest, BottomAndRightAlignedWindowsRunBackwards)
{
    struct Case
    {
        ToolBoxAlign align;
        Size size;
        Rectangle first, second;
        Point bar; // a point on the bar's black line
    };
    // 100 less one bar of 6: 47 each; the first item at the far end, its bar before it.
    const Case cases[] = {
        {BOXALIGN_BOTTOM, Size(50, 100), Rectangle(0, 53, 49, 99), Rectangle(0, 0, 49, 46), Point(20, 52)},
        {BOXALIGN_RIGHT, Size(100, 50), Rectangle(53, 0, 99, 49), Rectangle(0, 0, 46, 49), Point(52, 20)},
    };
    for (const Case& c : cases)
    {
        SplitWindow& w = Make(0, c.align, c.size);
        ASSERT_TRUE(w.InsertItem(1, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
        ASSERT_TRUE(w.InsertItem(2, 1, SPLITWINDOW_APPEND, 0, SPLITITEM_RELATIVE));
        Pump();
        EXPECT_EQ(w.GetItemRectPixel(1), c.first) << c.align;
        EXPECT_EQ(w.GetItemRectPixel(2), c.second) << c.align;
        // The bar lies at 47 to 52 and its black line is still at the high end, so here it touches
        // item 1 instead of item 2. The bar counts as part of item 1 in either direction.
        EXPECT_EQ(Pixel(w, c.bar.X(), c.bar.Y()), kBlack) << c.align;
        EXPECT_EQ(w.GetItemId(c.bar), 1) << c.align;
        split.reset();
    }
}
