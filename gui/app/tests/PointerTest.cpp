// Pointer shapes shared through the style table, the global pointer, a window's pointer, and
// the text cursor following the focus.
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Pointer.h"
#include "gui/app/SysWin.h"
#include "gui/app/WindowImpl.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"

using namespace apptest;

// Handles are compared rather than shapes: two Pointer objects that share an entry must return the
// same handle.
TEST_F(AppTest, PointerStylesShareTheirShapes)
{
    struct Case
    {
        PointerStyle style;
        LONG system; // 0: a library pointer
    } cases[] = {{0, SPTR_ARROW},
                 {1, SPTR_WAIT},
                 {2, SPTR_TEXT},
                 {6, SPTR_SIZEWE},
                 {7, SPTR_SIZENS},
                 {8, SPTR_SIZENESW},
                 {9, SPTR_SIZENWSE},
                 {39, SPTR_ILLEGAL},
                 {3, 0},
                 {26, 0},
                 {40, 0},
                 {51, 0}};
    for (const Case& c : cases)
    {
        const Pointer p(c.style);
        // FALSE asks PM for the system pointer itself instead of a copy, so equal handles show
        // that Pointer uses the shared one.
        if (c.system)
            EXPECT_EQ(p.GetHandle(), WinQuerySysPointer(HWND_DESKTOP, c.system, FALSE)) << c.style;
        else
            EXPECT_NE(p.GetHandle(), 0u) << "library pointer of style " << c.style;
    }
    // Style 52 lies past the last style with a shape. It gives handle 0 instead of failing, and
    // such pointers compare equal whatever their style number.
    EXPECT_EQ(Pointer(52).GetHandle(), 0u);
    EXPECT_TRUE(Pointer(52) == Pointer(60)) << "both without a shape";
    EXPECT_TRUE(Pointer(32) == Pointer(36)) << "one shared entry";
    EXPECT_FALSE(Pointer(3) == Pointer(4));
    // The counter already includes the library pointers loaded above, so only the difference is
    // checked. Styles 30, 30 and 27 together may add just one load.
    const ULONG loads = Pointer::ImplLibraryLoads();
    Pointer a(30), b(30), c(27);
    EXPECT_EQ(Pointer::ImplLibraryLoads() - loads, 1u) << "pointer 10020 loaded once";
    EXPECT_TRUE(a == c) << "styles 27 to 31 share pointer 10020";
    // Assigning over a copy must move it to the other entry, so its handle becomes that of the
    // text pointer.
    Pointer copy = a;
    copy = Pointer(POINTER_TEXT);
    EXPECT_EQ(copy.GetHandle(), Pointer(POINTER_TEXT).GetHandle());
}

TEST_F(AppTest, APointerRecordTakesItsStyle)
{
    // Header (id 0, type 276, sizes), style 2, unused, resource 0xFFFF, an empty name.
    const BYTE record[] = {0, 0, 0x14, 0x01, 16, 0, 16, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    // The ResId is built from the record's address, so the pointer is read from these bytes and
    // not looked up in a module. Style 2 in the record must lead to the same handle as
    // POINTER_TEXT.
    const Pointer p{ResId(static_cast<const void*>(record))};
    EXPECT_EQ(p.GetHandle(), Pointer(POINTER_TEXT).GetHandle());
}

TEST_F(AppTest, TheGlobalPointerNeverHidesDeeperThanOnce)
{
    // PM counts nested hides, so two plain hides would need two shows. Pointer::Hide must not add
    // a second level, which is why one Show is enough here.
    Pointer::Hide();
    Pointer::Hide();
    EXPECT_FALSE(Pointer::IsVisible());
    Pointer::Show();
    EXPECT_TRUE(Pointer::IsVisible());
    // These direct calls bypass Pointer and really go two levels deep; a single Pointer::Show must
    // still climb all the way back.
    WinShowPointer(HWND_DESKTOP, FALSE);
    WinShowPointer(HWND_DESKTOP, FALSE);
    Pointer::Show();
    EXPECT_TRUE(Pointer::IsVisible()) << "shown from any depth";
    const LONG screenH = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    Pointer::SetPosPixel(Point(12, 34));
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    EXPECT_EQ(p.x, 12);
    // Pointer counts y from the top and PM from the bottom. On a screen 480 high, y 34 becomes 480
    // - 34 - 1 = 445, and GetPosPixel turns it back into 34.
    EXPECT_EQ(p.y, screenH - 34 - 1);
    EXPECT_EQ(Pointer::GetPosPixel(), Point(12, 34));
}

TEST_F(AppTest, AWindowShowsItsPointerWhenTheMouseMovesOverIt)
{
    WorkWindow w(nullptr, WB_MOVEABLE | WB_SIZEABLE);
    w.SetPosSizePixel(Point(100, 100), Size(200, 150));
    w.Show();
    driver.Pump();
    const Point inside = w.OutputToScreenPixel(Point(20, 20));
    Pointer::SetPosPixel(inside);
    driver.Pump();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), Pointer().GetHandle());
    // Without the capture, the new shape is checked only after a pump, because it arrives with a
    // mouse move handled there.
    w.SetPointer(Pointer(POINTER_TEXT));
    driver.Pump();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), Pointer(POINTER_TEXT).GetHandle()) << "through the mouse move";
    // While the application waits, the wait pointer takes precedence over the window's own text
    // pointer. LeaveWait has to balance this call, or the arrow expected further down would not
    // appear.
    Application::EnterWait();
    Pointer::SetPosPixel(inside);
    driver.Pump();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    Application::LeaveWait();
    // With the capture the pointer changes at once.
    w.CaptureMouse();
    w.SetPointer(Pointer(POINTER_ARROW));
    // There is no pump before this check, so it fails if the change is left to a later mouse
    // message.
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), Pointer().GetHandle());
    w.ReleaseMouse();
}

TEST_F(AppTest, TheTextCursorFollowsTheFocusAndItsWindow)
{
    WorkWindow w(nullptr, WB_MOVEABLE | WB_SIZEABLE);
    w.SetPosSizePixel(Point(100, 100), Size(200, 150));
    w.Show();
    driver.Pump();
    const LONG h = w.GetOutputSizePixel().Height();
    Cursor c;
    c.SetPos(Point(5, 10));
    c.SetSize(Size(2, 12));
    c.Show();
    w.SetCursor(&c);
    CURSORINFO info{};
    ASSERT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &info)) << "the focus window's visible cursor";
    EXPECT_EQ(info.hwnd, w.Impl().GetClientHandle());
    EXPECT_EQ(info.x, 5);
    // The cursor's y is flipped and its height taken off as well, since PM places it by its lower
    // edge. With an output height of 150 the result is 150 - 10 - 12 - 1 = 127.
    EXPECT_EQ(info.y, h - 10 - 12 - 1);
    EXPECT_EQ(info.cx, 2);
    EXPECT_EQ(info.cy, 12);
    EXPECT_TRUE(os2::pm::CursorVisible());
    c.SetPos(Point(7, 3));
    ASSERT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &info));
    EXPECT_EQ(info.x, 7) << "a visible cursor moves";
    c.Hide();
    EXPECT_FALSE(os2::pm::CursorVisible());
    c.SetPos(Point(8, 3));
    EXPECT_FALSE(WinQueryCursorInfo(HWND_DESKTOP, &info)) << "an invisible one is destroyed when moved";
    // The position set while hidden destroyed the PM cursor, so Show has to create a new one here,
    // not just make an old one visible.
    c.Show();
    EXPECT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &info));
    // Losing the focus destroys it; regaining it makes it again.
    WorkWindow other(nullptr, WB_MOVEABLE | WB_SIZEABLE);
    other.Show();
    other.GrabFocus();
    // The cursor is expected to follow the focus only after the pump has handled the pending
    // messages.
    driver.Pump();
    EXPECT_FALSE(WinQueryCursorInfo(HWND_DESKTOP, &info));
    w.GrabFocus();
    driver.Pump();
    EXPECT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &info));
    // Removing the cursor destroys it even though w has the focus. It also ends the link to c,
    // which was declared after w and is therefore destroyed before it.
    w.SetCursor(nullptr);
    EXPECT_FALSE(WinQueryCursorInfo(HWND_DESKTOP, &info));
}
