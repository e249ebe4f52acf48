// Tool box docking and floating, driven by the test driver through the floating frame's tracking
// loop: docking at each side of the docking areas, floating with empty areas or Ctrl, back again,
// the floating sizes and the frame's resizing, and align changes.
#include "gui/controls/tests/ToolBoxTestSupport.h"

#include "gui/app/FloatFrame.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinWindows.h"

using namespace tbtest;

namespace
{
class ToolBoxDockingTest : public ToolBoxTest
{
protected:
    LogBox& MakeDockable()
    {
        LogBox& box = Make(WB_BORDER | WB_DOCKABLE | WB_MOVEABLE, Point(20, 20));
        Buttons(box, 4);
        box.SetSizePixel(box.CalcWindowSizePixel());
        box.Show();
        Settle();
        return box;
    }
    // A screen point in PM orientation from the library's screen pixels.
    static POINTL Native(const Point& p)
    {
        return POINTL{p.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - p.Y()};
    }
    // A drag from a point of the box (its empty left margin) to a screen point, through the
    // frame's tracking loop.
    void Drag(ToolBox& box, const Point& grabInBox, const Point& toScreen, USHORT kc = 0)
    {
        const POINTL grab = Native(box.OutputToScreenPixel(grabInBox));
        const POINTL to = Native(toScreen);
        driver.Advance(1000);
        driver.InjectMouse(grab.x, grab.y, WM_BUTTON1DOWN, kc);
        driver.AddStep([=, this] { driver.InjectMouse(to.x + 1, to.y, WM_MOUSEMOVE, kc); });
        driver.AddStep([=, this] { driver.InjectMouse(to.x, to.y, WM_MOUSEMOVE, kc); });
        driver.AddStep([=, this] { driver.InjectMouse(to.x, to.y, WM_BUTTON1UP, kc); });
        Run();
        Settle();
    }
    void Run()
    {
        QMSG q{};
        while (WinPeekMsg(d->hab, &q, 0, 0, 0, PM_REMOVE) && q.msg != WM_QUIT)
            WinDispatchMsg(d->hab, &q);
    }
    static void SetCtrl(bool down)
    {
        std::lock_guard lock(os2::pm::Pm().mutex);
        os2::pm::Pm().keys[VK_CTRL] = down ? 0x8000 : 0;
    }
};
} // namespace

TEST_F(ToolBoxDockingTest, DragsDockAtEachSideOfTheDockingAreasOrFloatInTheMiddle)
{
    LogBox& box = MakeDockable();
    const Point o = m_appWindow->OutputToScreenPixel(Point(0, 0));
    const Rectangle outer(o, Size(600, 400));
    const Rectangle inner(Point(o.X() + 30, o.Y() + 30), Size(540, 340));
    box.SetDockingAreas(outer, inner);
    struct Case
    {
        const char* what;
        Point to; // from the outer area's top-left
        ToolBoxAlign align;
        bool floating;
    } cases[] = {
        {"left edge", Point(10, 150), BOXALIGN_LEFT, false},
        {"bottom edge", Point(250, 390), BOXALIGN_BOTTOM, false},
        {"right edge", Point(590, 150), BOXALIGN_RIGHT, false},
        {"top edge", Point(250, 8), BOXALIGN_TOP, false},
        {"the middle floats", Point(300, 200), BOXALIGN_TOP, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (box.IsFloatingMode())
            box.SetFloatingMode(FALSE);
        Settle();
        Drag(box, Point(2, 10), Point(o.X() + c.to.X(), o.Y() + c.to.Y()));
        EXPECT_EQ(box.IsFloatingMode() != 0, c.floating);
        EXPECT_EQ(box.GetAlign(), c.align);
        EXPECT_EQ(box.IsHorizontal() != 0, c.floating || IsHorizontalAlign(c.align));
        if (!c.floating)
        {
            // Docked at the side: as long as the outer area, one line thick.
            const Size size = box.GetSizePixel();
            EXPECT_EQ(IsHorizontalAlign(c.align) ? size.Width() : size.Height(),
                      IsHorizontalAlign(c.align) ? 600 : 400);
            EXPECT_EQ(IsHorizontalAlign(c.align) ? size.Height() : size.Width(), 29);
        }
    }
}

TEST_F(ToolBoxDockingTest, WithEmptyAreasOrCtrlADragFloatsAndADragDocksItBack)
{
    LogBox& box = MakeDockable();
    const Point o = m_appWindow->OutputToScreenPixel(Point(0, 0));
    // Dropped beside the application window (a floating frame stays below a window it overlaps).
    Drag(box, Point(2, 10), Point(800, 600));
    ASSERT_TRUE(box.IsFloatingMode());
    // One line of four buttons, no frame borders: 4 + 89 + 4 by 2 + 23 + 2.
    EXPECT_EQ(box.GetFloatingWindow()->GetOutputSizePixel(), Size(97, 27));
    EXPECT_EQ(box.GetItemRect(1), R(4, 2, 23, 23));
    EXPECT_TRUE(box.GetFloatingWindow()->IsVisible());

    // Dragged back into the docking areas, at the top edge: docked there, one line again.
    box.SetDockingAreas(Rectangle(o, Size(600, 400)),
                        Rectangle(Point(o.X() + 30, o.Y() + 30), Size(540, 340)));
    box.log.clear();
    // Its frame's title bar is dragged to the top edge.
    FloatingWindow* frame = box.GetFloatingWindow();
    const FloatBorder border = FloatFrameMetrics(frame);
    SWP swp{};
    WinQueryWindowPos(frame->Impl().GetFrameHandle(), &swp);
    const POINTL title{swp.x + 20, swp.y + swp.cy - 1 - (border.top - 4)};
    const POINTL to = Native(Point(o.X() + 250, o.Y() + 8));
    driver.Advance(1000);
    driver.InjectMouse(title.x, title.y, WM_BUTTON1DOWN);
    driver.AddStep([=, this] { driver.InjectMouse(to.x + 1, to.y, WM_MOUSEMOVE); });
    driver.AddStep([=, this] { driver.InjectMouse(to.x, to.y, WM_MOUSEMOVE); });
    driver.AddStep([=, this] { driver.InjectMouse(to.x, to.y, WM_BUTTON1UP); });
    box.log.clear();
    Run();
    Settle();
    ASSERT_FALSE(box.IsFloatingMode());
    EXPECT_EQ(box.GetAlign(), BOXALIGN_TOP);
    EXPECT_EQ(box.GetItemRect(1), R(5, 3, 23, 23));

    // Ctrl floats whatever the areas say.
    SetCtrl(true);
    Drag(box, Point(2, 10), Point(o.X() + 10, o.Y() + 150), KC_CTRL);
    SetCtrl(false);
    EXPECT_TRUE(box.IsFloatingMode());
}

TEST_F(ToolBoxDockingTest, FloatingSizesAreTheShapesTheItemsFill)
{
    LogBox& box = MakeDockable();
    box.SetFloatingMode(TRUE);
    Settle();
    ASSERT_NE(box.GetFloatSizes(), nullptr);
    struct Entry
    {
        LONG w, h;
        USHORT lines;
    };
    const Entry table[] = {{31, 93, 4}, {53, 49, 2}, {97, 27, 1}};
    ASSERT_EQ(box.GetFloatSizes()->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const ToolBoxFloatSize& e = (*box.GetFloatSizes())[i];
        EXPECT_EQ(Size(e.width, e.height), Size(table[i].w, table[i].h)) << i;
        EXPECT_EQ(e.lines, table[i].lines) << i;
    }
    struct Case
    {
        const char* what;
        Size asked, answer;
    } cases[] = {
        {"a vertical edge between two widths: more lines", Size(60, 27), Size(53, 49)},
        {"narrower than any: the most lines", Size(20, 27), Size(31, 93)},
        {"wide: one line", Size(200, 27), Size(97, 27)},
        {"a horizontal edge: lines by height", Size(97, 60), Size(53, 49)},
    };
    for (const Case& c : cases)
    {
        Size size = c.asked;
        box.Resize(); // a new drag of the frame
        box.Resizing(size);
        EXPECT_EQ(size, c.answer) << c.what;
    }
}

TEST_F(ToolBoxDockingTest, SetAlignTurnsADockedBoxAndOnlyStoresItWhenFloating)
{
    LogBox& box = MakeDockable();
    box.SetAlign(BOXALIGN_RIGHT);
    EXPECT_FALSE(box.IsHorizontal());
    EXPECT_EQ(box.CalcWindowSizePixel(), Size(29, 99));
    EXPECT_EQ(box.GetItemRect(2), R(3, 27, 23, 23));
    box.SetFloatingMode(TRUE);
    Settle();
    const Rectangle before = box.GetItemRect(2);
    box.SetAlign(BOXALIGN_LEFT);
    EXPECT_EQ(box.GetAlign(), BOXALIGN_LEFT);
    EXPECT_TRUE(box.IsHorizontal());
    EXPECT_FALSE(box.IsLayoutPending());
    EXPECT_EQ(box.GetItemRect(2), before);
}
