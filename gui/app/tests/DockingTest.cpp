// Docking windows: floating and docking by double click, drags through the floating frame's
// tracking loop (a cancelled one, Ctrl during one), a refused switch, the frame's lifetime, the
// in-place client through a floating window, and the resource record.
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"
#include "gui/app/tests/ResRecordBytes.h"
#include "gui/app/tests/WindowScene.h"

#include "gui/app/DockingWindow.h"
#include "gui/app/Embedding.h"
#include "gui/app/FloatFrame.h"
#include "os2/ModuleState.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/testing/ModuleTesting.h"

#include <string>
#include <vector>

using namespace apptest;

namespace
{
// A docking window that records the docking protocol.
class Dock : public DockingWindow
{
public:
    Dock(Window* parent, WinBits bits) : DockingWindow(parent, bits) { SetText(String("tools")); }
    Dock(Window* parent, const ResId& id) : DockingWindow(parent, id) {}
    void StartDocking() override { log.push_back("StartDocking"); }
    BYTE Docking(const Point& pos, Rectangle& rect) override
    {
        const BYTE answer = dockAlways       ? 0
                            : floatWhileCtrl ? (IsDockInhibited() ? 1 : 0)
                                             : DockingWindow::Docking(pos, rect);
        log.push_back(std::string("Docking") + (IsDockInhibited() ? " ctrl" : ""));
        return answer;
    }
    void EndDocking(const Rectangle& rect, BYTE floating) override
    {
        endRect = rect;
        log.push_back("EndDocking " + std::to_string(floating) + (IsDockingCancelled() ? " cancelled" : ""));
        DockingWindow::EndDocking(rect, floating);
    }
    BYTE PrepareToggleFloatingMode() override { return allowToggle; }
    void ToggleFloatingMode() override
    {
        log.push_back(IsFloatingMode() ? "Toggle floating" : "Toggle docked");
    }

    std::vector<std::string> log;
    Rectangle endRect;
    BYTE allowToggle = TRUE;
    bool floatWhileCtrl = false;
    bool dockAlways = false;
};

// A docking window that fills itself in blue.
class BlueDock : public Dock
{
public:
    using Dock::Dock;
    void Paint(const Rectangle& rect) override
    {
        SetPen(Pen(PEN_NULL));
        SetFillInBrush(Brush(windowscene::Rgb(windowscene::kBlue)));
        DrawRect(rect);
    }
};

// A child that records its presses.
class Child : public Window
{
public:
    explicit Child(Window* parent) : Window(parent, 0) {}
    void MouseButtonDown(const MouseEvent& event) override
    {
        presses.push_back(event.GetButtons());
        Window::MouseButtonDown(event);
    }
    std::vector<USHORT> presses;
};

Point ScreenPos(const Window& w)
{
    return w.GetParent() && !w.Impl().IsFrameWindow() ? w.GetParent()->OutputToScreenPixel(w.GetPosPixel())
                                                      : w.GetPosPixel();
}

class DockingTest : public AppTest
{
public:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(0, 200), Size(500, 300));
        m_appWindow->Show();
        driver.Pump();
    }
    // The screen point (native) of a window's output point given from its top-left corner.
    static POINTL At(const Window& w, LONG x, LONG fromTop)
    {
        RECTL r{};
        WinQueryWindowRect(w.Impl().GetClientHandle(), &r);
        POINTL p{x, r.yTop - 1 - fromTop};
        WinMapWindowPoints(w.Impl().GetClientHandle(), HWND_DESKTOP, &p, 1);
        return p;
    }
    // Presses and releases at a point; two of them in a row at the same place are a double click.
    void Click(const POINTL& p, ULONG down = WM_BUTTON1DOWN)
    {
        driver.InjectMouse(p.x, p.y, down);
        driver.InjectMouse(p.x, p.y, down + 1);
    }
    void DoubleClick(const POINTL& p)
    {
        os2::testing::SetMsCount(m_clock += 1000);
        Click(p);
        Click(p);
        Run();
    }
    // A press (a second after the last, never a double click) whose drag the steps go on with.
    void Press(const POINTL& p, USHORT kc = 0)
    {
        os2::testing::SetMsCount(m_clock += 1000);
        driver.InjectMouse(p.x, p.y, WM_BUTTON1DOWN, kc);
    }
    void Key(HWND to, USHORT vk, bool up = false)
    {
        driver.InjectInput(to, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | (up ? KC_KEYUP : 0), 1),
                           MPFROM2SHORT(0, vk));
    }
    // Dispatches as a program's loop does, so that a modal loop inside runs the steps.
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

    ULONG m_clock = 200000;
};
} // namespace

TEST_F(DockingTest, DoubleClickFloatsAtTheFloatPositionAndDocksBack)
{
    Dock dock(m_appWindow.get(), WB_DOCKABLE | WB_MOVEABLE);
    dock.SetPosSizePixel(Point(20, 30), Size(120, 40));
    dock.Show();
    driver.Pump();

    // The first press of the double click is a drag that keeps the mode and the place.
    DoubleClick(At(dock, 10, 10));
    EXPECT_EQ(dock.log,
              (std::vector<std::string>{"StartDocking", "Docking", "EndDocking 0", "Toggle floating"}));
    ASSERT_TRUE(dock.IsFloatingMode());
    FloatingWindow* frame = dock.GetFloatingWindow();
    EXPECT_EQ(dock.GetParent(), frame);
    EXPECT_EQ(frame->GetPosPixel(), Point(0, 0)) << "the float position starts at the origin";
    EXPECT_EQ(frame->GetOutputSizePixel(), Size(120, 40));
    EXPECT_EQ(dock.GetPosPixel(), Point(0, 0));
    EXPECT_EQ(dock.GetSizePixel(), Size(120, 40));
    EXPECT_EQ(std::string(frame->GetText().GetStr()), "tools");
    EXPECT_TRUE(frame->IsVisible());
    EXPECT_TRUE(dock.IsVisible());
    EXPECT_EQ(frame->ImplGetDockingWindow(), &dock);

    // Moved while floating; a double click docks it where it was docked.
    frame->SetPosPixel(Point(300, 20));
    dock.log.clear();
    DoubleClick(At(dock, 10, 10));
    EXPECT_EQ(dock.log,
              (std::vector<std::string>{"StartDocking", "Docking", "EndDocking 1", "Toggle docked"}));
    EXPECT_FALSE(dock.IsFloatingMode());
    EXPECT_EQ(dock.GetParent(), m_appWindow.get());
    EXPECT_EQ(dock.GetPosPixel(), Point(20, 30));
    EXPECT_TRUE(dock.IsVisible());

    // And floats again where it floated last.
    DoubleClick(At(dock, 10, 10));
    ASSERT_TRUE(dock.IsFloatingMode());
    EXPECT_EQ(dock.GetFloatingWindow()->GetPosPixel(), Point(300, 20));
}

TEST_F(DockingTest, LeftPressesOfChildrenDragRightPressesStartNothing)
{
    struct Row
    {
        const char* what;
        WinBits bits;
        ULONG button;
        std::vector<std::string> log;
        std::vector<USHORT> childPresses;
    };
    const Row rows[] = {
        {"left press on a child of a dockable window: passed up, a drag",
         WB_DOCKABLE,
         WM_BUTTON1DOWN,
         {"StartDocking", "Docking", "EndDocking 0"},
         {MOUSE_LEFT}},
        {"right press on a child: no drag", WB_DOCKABLE, WM_BUTTON2DOWN, {}, {MOUSE_RIGHT}},
        {"left press on a child of a window that does not dock: no drag",
         0,
         WM_BUTTON1DOWN,
         {},
         {MOUSE_LEFT}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Dock dock(m_appWindow.get(), row.bits);
        dock.SetPosSizePixel(Point(20, 30), Size(120, 40));
        Child child(&dock);
        child.SetPosSizePixel(Point(5, 5), Size(50, 20));
        child.Show();
        dock.Show();
        driver.Pump();
        os2::testing::SetMsCount(m_clock += 1000);
        Click(At(child, 10, 10), row.button);
        Run();
        EXPECT_EQ(dock.log, row.log);
        EXPECT_EQ(child.presses, row.childPresses);
        EXPECT_FALSE(dock.IsFloatingMode());
        EXPECT_EQ(dock.GetPosPixel(), Point(20, 30));
    }
}

TEST_F(DockingTest, ARefusedToggleKeepsTheMode)
{
    Dock dock(m_appWindow.get(), WB_DOCKABLE);
    dock.SetPosSizePixel(Point(20, 30), Size(120, 40));
    dock.Show();
    driver.Pump();
    dock.allowToggle = FALSE;
    dock.SetFloatingMode(TRUE);
    DoubleClick(At(dock, 10, 10));
    EXPECT_FALSE(dock.IsFloatingMode());
    // A drag that ends asking to float leaves the docked window where and as it was.
    dock.EndDocking(Rectangle(Point(200, 200), Size(130, 60)), TRUE);
    EXPECT_FALSE(dock.IsFloatingMode());
    EXPECT_EQ(dock.GetPosPixel(), Point(20, 30));
    EXPECT_EQ(dock.GetSizePixel(), Size(120, 40));
    EXPECT_TRUE(dock.IsVisible());
    for (const std::string& e : dock.log)
        EXPECT_EQ(e.find("Toggle"), std::string::npos) << e;

    dock.allowToggle = TRUE;
    dock.SetFloatingMode(TRUE);
    ASSERT_TRUE(dock.IsFloatingMode());
    dock.allowToggle = FALSE;
    dock.SetFloatingMode(FALSE);
    EXPECT_TRUE(dock.IsFloatingMode());
    EXPECT_EQ(dock.GetParent(), dock.GetFloatingWindow());
}

TEST_F(DockingTest, EscCancelsTheDragAndCtrlReachesDocking)
{
    Dock dock(m_appWindow.get(), WB_DOCKABLE);
    dock.SetPosSizePixel(Point(20, 30), Size(120, 40));
    dock.Show();
    driver.Pump();
    const Rectangle start(ScreenPos(dock), Size(120, 40));
    const POINTL grab = At(dock, 10, 10);

    // Esc: EndDocking hears of the start rectangle and the start mode, cancelled; nothing moves.
    Press(grab);
    driver.AddStep([&] { driver.InjectMouse(grab.x + 60, grab.y - 40, WM_MOUSEMOVE); });
    driver.AddStep([&] { Key(dock.Impl().GetClientHandle(), VK_ESC); });
    Run();
    EXPECT_EQ(dock.log, (std::vector<std::string>{"StartDocking", "Docking", "EndDocking 0 cancelled"}));
    EXPECT_EQ(dock.endRect, start);
    EXPECT_FALSE(dock.IsDockingCancelled()) << "only during the call";
    EXPECT_FALSE(dock.IsFloatingMode());
    EXPECT_EQ(dock.GetPosPixel(), Point(20, 30));

    // Ctrl pressed during the drag reaches Docking, which answers float while it is held; the
    // drag ends floating at the dropped place, the frame grown by its border.
    dock.log.clear();
    dock.floatWhileCtrl = true;
    Press(grab);
    driver.AddStep([&] { driver.InjectMouse(grab.x + 100, grab.y - 50, WM_MOUSEMOVE); });
    driver.AddStep(
        [&]
        {
            SetCtrl(true);
            Key(dock.Impl().GetClientHandle(), VK_CTRL);
        });
    driver.AddStep([&] { driver.InjectMouse(grab.x + 200, grab.y - 60, WM_MOUSEMOVE, KC_CTRL); });
    driver.AddStep([&] { driver.InjectMouse(grab.x + 200, grab.y - 60, WM_BUTTON1UP, KC_CTRL); });
    Run();
    SetCtrl(false);
    EXPECT_EQ(dock.log, (std::vector<std::string>{"StartDocking", "Docking", "Docking ctrl", "Docking ctrl",
                                                  "Docking ctrl", "EndDocking 1", "Toggle floating"}));
    EXPECT_FALSE(dock.IsDockInhibited());
    ASSERT_TRUE(dock.IsFloatingMode());
    const FloatBorder border = FloatStyleMetrics(dock.ImplGetFloatStyle());
    FloatingWindow* frame = dock.GetFloatingWindow();
    EXPECT_EQ(frame->GetPosPixel(), Point(start.Left() + 200, start.Top() + 60));
    EXPECT_EQ(frame->GetSizePixel(), Size(120 + border.left + border.right, 40 + border.top + border.bottom));
    EXPECT_EQ(dock.GetSizePixel(), Size(120, 40)) << "the frame's output area";
    EXPECT_TRUE(frame->IsVisible());
}

TEST_F(DockingTest, DraggedByItsFrameTitleItDocksWhereItIsDropped)
{
    Dock dock(m_appWindow.get(), WB_DOCKABLE | WB_MOVEABLE);
    dock.SetPosSizePixel(Point(20, 30), Size(120, 40));
    dock.Show();
    dock.SetFloatingMode(TRUE);
    FloatingWindow* frame = dock.GetFloatingWindow();
    frame->SetPosPixel(Point(300, 20));
    driver.Pump();
    const FloatBorder border = FloatFrameMetrics(frame);
    ASSERT_EQ(frame->GetSizePixel(), Size(120 + border.left + border.right, 40 + border.top + border.bottom));
    SWP swp{};
    WinQueryWindowPos(frame->Impl().GetFrameHandle(), &swp);
    // A point in the title bar, 4 pixels above its bottom edge.
    const POINTL inFrame{20, swp.cy - 1 - (border.top - 4)};
    ASSERT_EQ(FloatHitTest(frame, inFrame), FLOATHIT_TITLE);
    const POINTL title{swp.x + inFrame.x, swp.y + inFrame.y};

    // Docking answers docked all the way: the rectangle sheds the frame's border and the window
    // lands in its docking parent at the dropped place.
    dock.dockAlways = true;
    dock.log.clear();
    Press(title);
    driver.AddStep([&] { driver.InjectMouse(title.x - 200, title.y - 250, WM_MOUSEMOVE); });
    driver.AddStep([&] { driver.InjectMouse(title.x - 200, title.y - 250, WM_BUTTON1UP); });
    Run();
    EXPECT_EQ(dock.log, (std::vector<std::string>{"StartDocking", "Docking", "Docking", "EndDocking 0",
                                                  "Toggle docked"}));
    EXPECT_EQ(dock.endRect, Rectangle(Point(100, 270), Size(120, 40)));
    ASSERT_FALSE(dock.IsFloatingMode());
    EXPECT_EQ(dock.GetParent(), m_appWindow.get());
    EXPECT_EQ(dock.GetPosPixel(), m_appWindow->ScreenToOutputPixel(Point(100, 270)));
    EXPECT_EQ(dock.GetSizePixel(), Size(120, 40));
    EXPECT_TRUE(dock.IsVisible());
}

TEST_F(DockingTest, DeletingAFloatingWindowDeletesItsFrame)
{
    const USHORT children = m_appWindow->GetChildCount();
    auto dock = std::make_unique<Dock>(m_appWindow.get(), WB_DOCKABLE);
    dock->SetSizePixel(Size(80, 30));
    dock->SetFloatingMode(TRUE);
    dock->Show();
    const HWND frame = dock->GetFloatingWindow()->Impl().GetFrameHandle();
    ASSERT_TRUE(WinIsWindow(d->hab, frame));
    const ULONG floating = d->windows.floatingWindows ? d->windows.floatingWindows->Count() : 0;
    ASSERT_GE(floating, 1u);
    dock.reset();
    EXPECT_FALSE(WinIsWindow(d->hab, frame));
    EXPECT_EQ(d->windows.floatingWindows->Count(), floating - 1);
    EXPECT_EQ(m_appWindow->GetChildCount(), children);
}

TEST_F(DockingTest, InPlaceClientFoundThroughAControlOfAFloatingWindow)
{
    LuInPlaceClient client;
    LuEB::SetInPlaceClient(m_appWindow.get(), &client);
    Dock dock(m_appWindow.get(), WB_DOCKABLE);
    Window control(&dock, 0);
    EXPECT_EQ(LuEB::GetInPlaceClient(&control), &client);
    // Floating, the walk passes the frame (no client of its own) on to the docking parent.
    dock.SetFloatingMode(TRUE);
    EXPECT_EQ(LuEB::GetInPlaceClient(&control), &client);
    LuEB::SetInPlaceClient(m_appWindow.get(), nullptr);
    EXPECT_EQ(LuEB::GetInPlaceClient(&control), nullptr);
}

TEST_F(DockingTest, ResourceRecordGivesTheFloatPositionAndFloatsAtOnce)
{
    using namespace resbytes;
    // The window part: style (dockable) and size, then the docking mask with x, y and the float word.
    auto record = [](USHORT id, bool floatNow)
    {
        Bytes own;
        Word(own, 0x0030); // size
        Word(own, 0);
        Word(own, WB_DOCKABLE | (floatNow ? 0 : WB_HIDE));
        Long(own, 0);
        Long(own, 90);
        Long(own, 30);
        Word(own, static_cast<USHORT>(0x06 | (floatNow ? 0x08 : 0)));
        Word(own, 250);
        Word(own, 40);
        if (floatNow)
            Word(own, 1);
        return Record(id, WINDOW_DOCKINGWINDOW, own);
    };
    const Bytes bundle = os2::testing::MakeBundle(
        {{WINDOW_DOCKINGWINDOW, 1, record(1, false)}, {WINDOW_DOCKINGWINDOW, 2, record(2, true)}});
    ASSERT_TRUE(os2::SetProgramBundle(bundle.data(), static_cast<ULONG>(bundle.size())));

    // Docked and hidden: the position waits for the first float.
    Dock stored(m_appWindow.get(), ResId(1));
    EXPECT_FALSE(stored.IsFloatingMode());
    EXPECT_FALSE(stored.IsVisible());
    EXPECT_TRUE(stored.ImplIsDockable());
    stored.SetFloatingMode(TRUE);
    ASSERT_TRUE(stored.IsFloatingMode());
    EXPECT_EQ(stored.GetFloatingWindow()->GetPosPixel(), Point(250, 40));

    // Floating at once, shown with its frame.
    Dock floating(m_appWindow.get(), ResId(2));
    ASSERT_TRUE(floating.IsFloatingMode());
    EXPECT_EQ(floating.GetFloatingWindow()->GetPosPixel(), Point(250, 40));
    EXPECT_EQ(floating.GetSizePixel(), Size(90, 30));
    EXPECT_TRUE(floating.IsVisible());
    EXPECT_TRUE(floating.GetFloatingWindow()->IsVisible());
}

TEST_F(DockingTest, DockedAndFloatingPaintWhereTheyAre)
{
    using windowscene::kBlue;
    using windowscene::ProbeAt;
    BlueDock dock(m_appWindow.get(), WB_DOCKABLE | WB_3DLOOK | WB_MOVEABLE);
    dock.SetPosSizePixel(Point(20, 30), Size(120, 40));
    dock.Show();
    driver.Pump();
    EXPECT_EQ(ProbeAt(dock, 60, 20), kBlue);
    const ULONG before = ProbeAt(*m_appWindow, 60, 20);
    EXPECT_NE(before, kBlue);

    dock.SetFloatingMode(TRUE);
    FloatingWindow* frame = dock.GetFloatingWindow();
    frame->SetPosPixel(Point(300, 20));
    driver.Pump();
    // Inside the drawn 3D border and title; the old place shows the application window again.
    EXPECT_EQ(ProbeAt(dock, 0, 0), kBlue);
    EXPECT_EQ(ProbeAt(dock, 119, 39), kBlue);
    const Point corner = frame->GetPosPixel();
    const ULONG light = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0)) & 0xFFFFFF;
    EXPECT_EQ(
        os2::testing::ProbeScreen(corner.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - corner.Y() - 1),
        light);
    EXPECT_NE(ProbeAt(*m_appWindow, 60, 20), kBlue);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("docking-float.png"));

    dock.SetFloatingMode(FALSE);
    driver.Pump();
    EXPECT_EQ(ProbeAt(dock, 60, 20), kBlue);
}
