// Customizing tool boxes, driven by the test driver: moving an item within a box and between
// boxes, a drop outside every box and one a box refuses, Escape and Return, the insert position,
// window resizes and placeholders in customize mode, and sizing the lines of a docked box.
#include "gui/controls/tests/ToolBoxTestSupport.h"

#include "gui/controls/ToolBoxCustomize.h"

using namespace tbtest;

namespace
{
class ToolBoxCustomizeTest : public ToolBoxTest
{
protected:
    // Box a at (10, 10) with buttons 1-4, box b at (10, 100) with 11-14; customizing on; a's
    // Customize moves the item as an application does.
    void SetUp() override
    {
        ToolBoxTest::SetUp();
        a = &MakeBox(Point(10, 10), 1);
        b = &MakeBox(Point(10, 100), 11);
        a->onCustomize = [this](const ToolBoxCustomizeEvent& e)
        {
            if (e.target == a)
                a->MoveItem(e.itemId, e.pos);
            else if (e.target)
            {
                e.target->CopyItem(*a, e.itemId, e.pos);
                a->RemoveItem(a->GetItemPos(e.itemId));
            }
        };
    }
    LogBox& MakeBox(Point pos, USHORT first)
    {
        LogBox& box = Make(WB_BORDER, pos);
        Buttons(box, 4, first);
        box.SetSizePixel(box.CalcWindowSizePixel());
        box.EnableCustomize();
        box.Show();
        Settle();
        return box;
    }
    static Point At(ToolBox& box, USHORT id)
    {
        const Rectangle r = box.GetItemRect(id);
        return Point(r.Left() + r.GetWidth() / 2, r.Top() + r.GetHeight() / 2);
    }
    // An Alt drag from an item's centre to a point of another window.
    void DragItem(ToolBox& from, USHORT id, const Window& over, const Point& to, bool release = true)
    {
        driver.Advance(1000);
        const Point start = At(from, id);
        Mouse(from, start.X(), start.Y(), WM_BUTTON1DOWN, KC_ALT);
        const Point screen = over.OutputToScreenPixel(to);
        const Point inFrom = from.ScreenToOutputPixel(screen);
        Mouse(from, inFrom.X(), inFrom.Y(), WM_MOUSEMOVE, KC_ALT);
        if (release)
            Mouse(from, inFrom.X(), inFrom.Y(), WM_BUTTON1UP, KC_ALT);
        Settle();
    }
    static std::vector<USHORT> Ids(ToolBox& box)
    {
        std::vector<USHORT> ids;
        for (USHORT i = 0; i < box.GetItemCount(); ++i)
            ids.push_back(box.GetItemId(i));
        return ids;
    }
    static ToolBoxCustomizeManager& Mgr() { return *ToolBoxCustomizeManager::Get(); }

    LogBox* a = nullptr;
    LogBox* b = nullptr;
};
} // namespace

TEST_F(ToolBoxCustomizeTest, DragsMoveItemsWithinAndBetweenBoxes)
{
    // Onto b's second button: the drop point, 2 left of the frame, lies in its first.
    DragItem(*a, 2, *b, At(*b, 12));
    ASSERT_EQ(a->customizes.size(), 1u);
    EXPECT_EQ(a->customizes[0].target, b);
    EXPECT_EQ(a->customizes[0].itemId, 2);
    EXPECT_EQ(a->customizes[0].pos, 1);
    EXPECT_EQ(Ids(*a), (std::vector<USHORT>{1, 3, 4}));
    EXPECT_EQ(Ids(*b), (std::vector<USHORT>{11, 2, 12, 13, 14}));
    EXPECT_FALSE(Mgr().IsTracking());
    EXPECT_FALSE(a->IsMouseCaptured());

    // Within a: the first onto the last.
    DragItem(*a, 1, *a, At(*a, 4));
    EXPECT_EQ(a->customizes.back().target, a);
    EXPECT_EQ(a->customizes.back().pos, 2);
    EXPECT_EQ(Ids(*a), (std::vector<USHORT>{3, 1, 4}));
}

TEST_F(ToolBoxCustomizeTest, ADropOutsideIsReportedAndARefusedDropLosesNoItem)
{
    DragItem(*a, 3, *m_appWindow, Point(400, 300));
    ASSERT_EQ(a->customizes.size(), 1u);
    EXPECT_EQ(a->customizes[0].target, nullptr);
    EXPECT_EQ(a->customizes[0].pos, 0);

    // A disabled box refuses: nothing is reported and both boxes keep their items.
    a->customizes.clear();
    a->onCustomize = [this](const ToolBoxCustomizeEvent& e)
    {
        if (e.target)
            e.target->CopyItem(*a, e.itemId, e.pos);
        a->RemoveItem(a->GetItemPos(e.itemId));
    };
    b->Enable(FALSE);
    DragItem(*a, 2, *b, At(*b, 12));
    EXPECT_TRUE(a->customizes.empty());
    EXPECT_EQ(Ids(*a), (std::vector<USHORT>{1, 2, 3, 4}));
    EXPECT_EQ(Ids(*b), (std::vector<USHORT>{11, 12, 13, 14}));
    EXPECT_FALSE(Mgr().IsTracking());
}

TEST_F(ToolBoxCustomizeTest, EscapeCancelsAndReturnDrops)
{
    DragItem(*a, 2, *b, At(*b, 13), false);
    ASSERT_TRUE(Mgr().IsTracking());
    Key(VK_ESC);
    EXPECT_FALSE(Mgr().IsTracking());
    EXPECT_FALSE(a->GetBoxState() & TBSTATE_CUSTOMIZEDRAG);
    EXPECT_TRUE(a->customizes.empty());

    DragItem(*a, 2, *b, At(*b, 13), false);
    Key(VK_NEWLINE);
    EXPECT_FALSE(Mgr().IsTracking());
    ASSERT_EQ(a->customizes.size(), 1u);
    EXPECT_EQ(a->customizes[0].target, b);
    EXPECT_EQ(a->customizes[0].pos, 2);
}

TEST_F(ToolBoxCustomizeTest, InsertPositionsInATwoLineBox)
{
    LogBox& box = Make(WB_BORDER, Point(10, 200));
    Buttons(box, 3);
    box.InsertBreak();
    Buttons(box, 2, 4);
    box.SetLineCount(2);
    box.SetSizePixel(box.CalcWindowSizePixel());
    box.GetItemRect(1);
    struct Case
    {
        const char* what;
        Point at;
        USHORT pos;
    } cases[] = {
        {"left of the first item", Point(2, 10), 0},
        {"inside the first item", Point(10, 10), 1},
        {"inside the second", Point(30, 10), 2},
        {"right of the first line", Point(74, 10), 3},
        {"inside the second line's first", Point(10, 35), 5},
        {"beyond everything", Point(70, 45), 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolBoxCustomizeManager::GetInsertPos(&box, c.at), c.pos) << c.what;
}

TEST_F(ToolBoxCustomizeTest, CustomizeModeShowsPlaceholdersAndResizesWindows)
{
    LogBox& box = Make(WB_BORDER, Point(10, 200));
    Window& field = Child(&box, Size(60, 20));
    Buttons(box, 1);
    box.InsertWindow(2, &field);
    box.SetSizePixel(Size(200, box.CalcWindowSizePixel().Height()));
    box.EnableCustomize();
    box.Show();
    Settle();
    ASSERT_TRUE(field.IsVisible());
    ToolBox::StartCustomizeMode();
    EXPECT_TRUE(ToolBox::IsCustomizeMode());
    EXPECT_FALSE(field.IsVisible());
    EXPECT_TRUE(box.GetBoxState() & TBSTATE_CUSTOMIZEMODE);
    Settle();
    // The placeholder: a black frame filled in the entry field colour.
    const Rectangle r = box.GetItemRect(2);
    EXPECT_EQ(Pixel(box, r.Left(), r.Top() + 5), bartest::kBlack);

    // A press at most 3 left of the right edge resizes the window: its right edge follows the
    // pointer, at least 20 from its left, at most 21 short of the box's right edge.
    struct Step
    {
        LONG dx;
        LONG width;
    } steps[] = {{25, 85}, {-70, 21}, {300, 200 - 27 - 21 + 1}};
    for (const Step& s : steps)
    {
        box.customizes.clear();
        driver.Advance(1000);
        const Rectangle item = box.GetItemRect(2);
        const Point grab(item.Right() - 1, item.Top() + 5);
        Mouse(box, grab.X(), grab.Y(), WM_BUTTON1DOWN);
        Mouse(box, grab.X() + s.dx, grab.Y(), WM_MOUSEMOVE);
        Mouse(box, grab.X() + s.dx, grab.Y(), WM_BUTTON1UP);
        Settle();
        ASSERT_EQ(box.customizes.size(), 1u);
        EXPECT_EQ(box.customizes[0].target, &box);
        EXPECT_EQ(box.customizes[0].pos, TOOLBOX_CUSTOMIZE_RESIZE);
        EXPECT_EQ(field.GetSizePixel(), Size(s.width, 20)) << s.dx;
    }
    ToolBox::EndCustomizeMode();
    Settle();
    EXPECT_TRUE(field.IsVisible());
    EXPECT_FALSE(ToolBox::IsCustomizeMode());
}

TEST_F(ToolBoxCustomizeTest, SizingTheInnerEdgeGivesAtMostFiveLines)
{
    const WinBits style = WB_BORDER | WB_SIZEABLE | WB_TOOLBOX_SCROLL | WB_DOCKABLE;
    LogBox& box = Make(style, Point(10, 200));
    Buttons(box, 14);
    box.SetSizePixel(Size(75, 29)); // two buttons a line beside the scroll strip: 7 lines
    box.Show();
    Settle();
    EXPECT_EQ(box.GetLines(), 7);
    box.SetDockingAreas(
        Rectangle(m_appWindow->OutputToScreenPixel(Point(0, 0)), m_appWindow->GetOutputSizePixel()),
        Rectangle());
    const Size before = box.GetSizePixel();
    struct Case
    {
        const char* what;
        USHORT key; // 0: released
        USHORT lines;
    } cases[] = {{"Escape restores", VK_ESC, 1}, {"dragged far down", 0, 5}};
    for (const Case& c : cases)
    {
        driver.Advance(1000);
        Mouse(box, 30, before.Height() - 1, WM_BUTTON1DOWN);
        ASSERT_TRUE(Mgr().IsTracking()) << c.what;
        Mouse(box, 30, 400, WM_MOUSEMOVE);
        EXPECT_EQ(box.ImplGetDockingLines(), 5) << c.what;
        if (c.key)
            Key(c.key);
        else
            Mouse(box, 30, 400, WM_BUTTON1UP);
        Settle();
        EXPECT_EQ(box.GetLineCount(), c.lines) << c.what;
        // Five lines of 23 overlapping by 1, and the frame.
        EXPECT_EQ(box.GetSizePixel().Height(), c.lines == 1 ? before.Height() : 5 * 23 - 4 + 6) << c.what;
    }
}
