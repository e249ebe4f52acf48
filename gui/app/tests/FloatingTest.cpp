#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"
#include "gui/app/tests/ResRecordBytes.h"

#include "gui/app/FloatFrame.h"
#include "gui/app/FloatingWindow.h"
#include "gui/base/System.h"
#include "os2/ModuleState.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/ModuleTesting.h"

#include <string>
#include <vector>

using namespace apptest;

namespace
{
void SetCtrl(bool down)
{
    std::lock_guard lock(os2::pm::Pm().mutex);
    os2::pm::Pm().keys[VK_CTRL] = down ? 0x8000 : 0;
}

struct Box
{
    LONG x, y, cx, cy;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.x << "," << b.y << " " << b.cx << "x" << b.cy << ")";
}
Box Of(const Rectangle& r)
{
    return {r.Left(), r.Top(), r.GetWidth(), r.GetHeight()};
}
Box Of(const Window& w)
{
    const Point p = w.GetPosPixel();
    const Size s = w.GetSizePixel();
    return {p.X(), p.Y(), s.Width(), s.Height()};
}

class Floater : public FloatingWindow
{
public:
    using FloatingWindow::FloatingWindow;
    void Zoom() override { log.push_back("Zoom"); }
    BOOL Close() override
    {
        log.push_back("Close");
        return FloatingWindow::Close();
    }
    void Resizing(Size& size) override
    {
        log.push_back("Resizing " + std::to_string(size.Width()) + "x" + std::to_string(size.Height()));
        if (snapWidth)
            size.Width() = size.Width() / snapWidth * snapWidth;
    }
    void PopupModeEnd() override
    {
        log.push_back("PopupModeEnd");
        FloatingWindow::PopupModeEnd();
    }
    std::vector<std::string> log;
    LONG snapWidth = 0;
};

// A docking window as the tracking loop sees it: it floats in a floating window and records the
// three docking calls.
class Dockee : public DockingClient
{
public:
    explicit Dockee(FloatingWindow* frame) : m_frame(frame) { frame->ImplSetDockingWindow(this); }
    void StartDocking() override { log.push_back("StartDocking"); }
    BYTE Docking(const Point& pos, Rectangle& rect) override
    {
        log.push_back("Docking " + std::to_string(pos.X()) + "," + std::to_string(pos.Y()) +
                      (IsDockInhibited() ? " ctrl" : ""));
        // Left of x 300 it would dock, unless Ctrl is held.
        return pos.X() >= 300 || IsDockInhibited();
        (void)rect;
    }
    void EndDocking(const Rectangle& rect, BYTE floating) override
    {
        endRect = rect;
        endFloating = floating;
        endCancelled = IsDockingCancelled();
        log.push_back("EndDocking");
    }
    Window* ImplGetDockingWindow() override { return m_frame; }
    FloatingWindow* ImplGetFloatingFrame() const override { return m_frame; }
    WinBits ImplGetFloatStyle() const override { return m_frame->GetStyle(); }
    BOOL ImplIsDockable() const override { return TRUE; }

    std::vector<std::string> log;
    Rectangle endRect;
    BYTE endFloating = 0xFF;
    BOOL endCancelled = FALSE;

private:
    FloatingWindow* m_frame;
};

constexpr WinBits kSizeable3D = WB_BORDER | WB_3DLOOK | WB_SIZEABLE | WB_OWNTRACKING;
constexpr WinBits kTitled =
    WB_BORDER | WB_3DLOOK | WB_MOVEABLE | WB_CLOSEABLE | WB_ZOOMABLE | WB_SIZEABLE | WB_OWNTRACKING;

class FloatingTest : public AppTest
{
public:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeAppWindow();
        // Out of the way of the floating windows, which the tests place from (50, 50) on.
        m_appWindow->SetPosSizePixel(Point(0, 700), Size(300, 60));
        m_appWindow->Show();
        driver.Pump();
    }
    // A screen point (native) of a frame point given from the frame's top-left corner.
    static POINTL FramePoint(const FloatingWindow& w, LONG fromLeft, LONG fromTop)
    {
        SWP swp{};
        WinQueryWindowPos(w.Impl().GetFrameHandle(), &swp);
        return POINTL{swp.x + fromLeft, swp.y + swp.cy - 1 - fromTop};
    }
    // A press comes a second after the last input, so that it is never a double click.
    void Mouse(const POINTL& p, ULONG msg, USHORT kc = 0)
    {
        if (msg == WM_BUTTON1DOWN)
            os2::testing::SetMsCount(m_clock += 1000);
        driver.InjectMouse(p.x, p.y, msg, kc);
    }
    ULONG m_clock = 200000;
    // Dispatches as a program's loop does, so that a modal loop inside runs the steps.
    void Run()
    {
        QMSG q{};
        while (WinPeekMsg(d->hab, &q, 0, 0, 0, PM_REMOVE) && q.msg != WM_QUIT)
            WinDispatchMsg(d->hab, &q);
    }
    void Key(HWND to, USHORT vk, bool up = false)
    {
        driver.InjectInput(to, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | (up ? KC_KEYUP : 0), 1),
                           MPFROM2SHORT(0, vk));
    }
};

TEST_F(FloatingTest, FrameInsetsTheClientByItsDrawnBorderAndTitle)
{
    Floater plain(m_appWindow.get(), WB_BORDER);
    Floater framed(m_appWindow.get(), WB_BORDER | WB_3DLOOK);
    Floater titled(m_appWindow.get(), kTitled);
    Floater bare(m_appWindow.get(), 0);
    struct Row
    {
        Floater* w;
        FloatBorder b;
    } rows[] = {
        {&plain, {1, 1, 1, 1}}, {&framed, {3, 3, 3, 3}}, {&titled, {3, 3, 3, 16}}, {&bare, {1, 1, 1, 1}}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.w->GetStyle());
        EXPECT_EQ(r.w->Impl().GetKind(), WINKIND_FLOATINGWINDOW | WINKIND_SYSWINDOW);
        EXPECT_TRUE(IsFloatingWindowHandle(r.w->Impl().GetFrameHandle()));
        EXPECT_TRUE(IsFloatingWindowHandle(r.w->Impl().GetClientHandle()));
        const FloatBorder b = FloatFrameMetrics(r.w);
        EXPECT_EQ((std::vector<LONG>{b.left, b.bottom, b.right, b.top}),
                  (std::vector<LONG>{r.b.left, r.b.bottom, r.b.right, r.b.top}));
        r.w->SetOutputSizePixel(Size(100, 50));
        EXPECT_EQ(r.w->GetSizePixel(), Size(100 + b.left + b.right, 50 + b.top + b.bottom));
        EXPECT_EQ(r.w->GetOutputSizePixel(), Size(100, 50));
        SWP client{};
        WinQueryWindowPos(r.w->Impl().GetClientHandle(), &client);
        EXPECT_EQ((Box{client.x, client.y, client.cx, client.cy}), (Box{b.left, b.bottom, 100, 50}));
    }
    // The style word gives the same borders (the docking windows' floating frames).
    const FloatBorder s = FloatStyleMetrics(kTitled);
    EXPECT_EQ(s.top, 16);
    EXPECT_EQ(FloatStyleMetrics(0).left, 1);
    EXPECT_FALSE(IsFloatingWindowHandle(m_appWindow->Impl().GetFrameHandle()));
    // Owned by the application window's client, on the desktop.
    EXPECT_EQ(WinQueryWindow(plain.Impl().GetFrameHandle(), QW_OWNER), m_appWindow->Impl().GetClientHandle());
    EXPECT_TRUE(app.exceptions.empty());
}

TEST_F(FloatingTest, HitCodesByZone)
{
    Floater sizeable(m_appWindow.get(), kSizeable3D);
    sizeable.SetPosSizePixel(Point(100, 100), Size(200, 150));
    Floater titled(m_appWindow.get(), kTitled);
    titled.SetPosSizePixel(Point(100, 300), Size(200, 150));
    const LONG cy = 150;
    // Frame points from the top-left corner, as the frame gets them (y upwards).
    auto hit = [&](Floater& w, LONG x, LONG fromTop) {
        return FloatHitTest(&w, POINTL{x, cy - 1 - fromTop});
    };
    struct Row
    {
        Floater* w;
        LONG x, fromTop;
        USHORT code;
    } rows[] = {
        {&sizeable, 10, 10, 8},    {&sizeable, 0, 0, 8},    {&sizeable, 100, 1, 5},  {&sizeable, 195, 5, 9},
        {&sizeable, 1, 75, 4},     {&sizeable, 198, 75, 6}, {&sizeable, 2, 140, 10}, {&sizeable, 100, 148, 7},
        {&sizeable, 199, 149, 11}, {&sizeable, 16, 75, 0},  {&titled, 5, 5, 1},      {&titled, 14, 15, 1},
        {&titled, 188, 5, 2},      {&titled, 196, 8, 2},    {&titled, 100, 5, 3},    {&titled, 15, 8, 3},
        {&titled, 1, 1, 8},        {&titled, 100, 1, 5},    {&titled, 100, 16, 0},   {&titled, 199, 140, 11},
    };
    for (const Row& r : rows)
        EXPECT_EQ(hit(*r.w, r.x, r.fromTop), r.code)
            << (r.w == &titled ? "titled " : "") << r.x << "," << r.fromTop;

    // Zoomed in, or not sizeable: only the title bar and its buttons answer.
    titled.ZoomIn();
    const LONG zcy = titled.GetSizePixel().Height();
    EXPECT_EQ(FloatHitTest(&titled, POINTL{100, zcy - 1 - 5}), FLOATHIT_TITLE);
    EXPECT_EQ(FloatHitTest(&titled, POINTL{1, 0}), FLOATHIT_NOWHERE);
    Floater fixed(m_appWindow.get(), WB_BORDER);
    fixed.SetSizePixel(Size(80, 60));
    EXPECT_EQ(FloatHitTest(&fixed, POINTL{0, 0}), FLOATHIT_NOWHERE);
    // Disabled: 12 everywhere.
    sizeable.Disable();
    EXPECT_EQ(hit(sizeable, 10, 10), FLOATHIT_DISABLED);
    EXPECT_EQ(hit(sizeable, 100, 75), FLOATHIT_DISABLED);
}

TEST_F(FloatingTest, PointerFollowsTheSizingZone)
{
    Floater w(m_appWindow.get(), kSizeable3D);
    w.SetPosSizePixel(Point(100, 100), Size(200, 150));
    w.Show();
    driver.Pump();
    struct Row
    {
        LONG x, fromTop;
        LONG pointer;
    } rows[] = {{1, 75, SPTR_SIZEWE},    {198, 75, SPTR_SIZEWE}, {100, 1, SPTR_SIZENS},
                {100, 148, SPTR_SIZENS}, {1, 1, SPTR_SIZENWSE},  {198, 148, SPTR_SIZENWSE},
                {198, 1, SPTR_SIZENESW}, {1, 148, SPTR_SIZENESW}};
    for (const Row& r : rows)
    {
        WinSendMsg(w.Impl().GetFrameHandle(), WM_MOUSEMOVE, MPFROM2SHORT(r.x, 150 - 1 - r.fromTop), nullptr);
        EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, r.pointer, FALSE))
            << r.x << "," << r.fromTop;
    }
    // Disabled: the arrow.
    w.Disable();
    WinSendMsg(w.Impl().GetFrameHandle(), WM_MOUSEMOVE, MPFROM2SHORT(1, 75), nullptr);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
}

TEST_F(FloatingTest, ZoomRollsUpToTheZoomInSizeAndBack)
{
    Floater w(m_appWindow.get(), kTitled);
    w.SetPosSizePixel(Point(50, 60), Size(206, 159));
    ASSERT_EQ(w.GetOutputSizePixel(), Size(200, 140));
    // Width 0 keeps the width; height 0 leaves only the title bar and the border.
    w.ZoomIn();
    EXPECT_TRUE(w.IsZoomedIn());
    EXPECT_EQ(Of(w), (Box{50, 60, 206, 19}));
    w.ZoomIn(); // already zoomed in: nothing
    EXPECT_EQ(Of(w), (Box{50, 60, 206, 19}));
    // A new zoom-in size applies at once while zoomed in.
    w.SetZoomInOutputSizePixel(Size(80, 20));
    EXPECT_EQ(Of(w), (Box{50, 60, 86, 39}));
    EXPECT_TRUE(w.IsZoomedIn());
    w.ZoomOut();
    EXPECT_FALSE(w.IsZoomedIn());
    EXPECT_EQ(Of(w), (Box{50, 60, 206, 159}));
    // Resizing a zoomed-in window zooms it out first: each of the three size calls.
    for (int call = 0; call < 3; ++call)
    {
        SCOPED_TRACE(call);
        w.ZoomIn();
        ASSERT_TRUE(w.IsZoomedIn());
        if (call == 0)
            w.SetSizePixel(Size(150, 120));
        else if (call == 1)
            w.SetPosSizePixel(Point(50, 60), Size(150, 120));
        else
            w.SetOutputSizePixel(Size(144, 101));
        EXPECT_FALSE(w.IsZoomedIn());
        EXPECT_EQ(w.GetSizePixel(), Size(150, 120));
        w.SetSizePixel(Size(206, 159));
    }
}

TEST_F(FloatingTest, TitleButtonsActOnlyWhenReleasedOverThemselves)
{
    Floater w(m_appWindow.get(), kTitled);
    w.SetText(String("Tools"));
    w.SetPosSizePixel(Point(100, 100), Size(206, 159));
    w.Show();
    driver.Pump();
    const POINTL close = FramePoint(w, 8, 8), zoom = FramePoint(w, 196, 8);
    const POINTL away = FramePoint(w, 100, 80);

    // Pressed on the close button, released elsewhere: the window stays.
    Mouse(close, WM_BUTTON1DOWN);
    driver.Pump();
    EXPECT_TRUE(w.ImplGetFloatFlags() & FLOAT_CLOSEPRESSED);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), w.Impl().GetFrameHandle());
    Mouse(away, WM_MOUSEMOVE);
    driver.Pump();
    EXPECT_FALSE(w.ImplGetFloatFlags() & FLOAT_CLOSEPRESSED)
        << "the button pops up under a pointer that left";
    Mouse(away, WM_BUTTON1UP);
    driver.Pump();
    EXPECT_TRUE(w.log.empty());
    EXPECT_TRUE(w.IsVisible());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

    // Pressed, moved off and back on, released over it: closed.
    Mouse(close, WM_BUTTON1DOWN);
    Mouse(away, WM_MOUSEMOVE);
    Mouse(close, WM_MOUSEMOVE);
    driver.Pump();
    EXPECT_TRUE(w.ImplGetFloatFlags() & FLOAT_CLOSEPRESSED);
    Mouse(close, WM_BUTTON1UP);
    driver.Pump();
    EXPECT_EQ(w.log, (std::vector<std::string>{"Close"}));
    EXPECT_FALSE(w.IsVisible());

    // The zoom button toggles and calls Zoom; so does a double click on the title.
    w.log.clear();
    w.Show();
    driver.Pump();
    Mouse(zoom, WM_BUTTON1DOWN);
    Mouse(zoom, WM_BUTTON1UP);
    driver.Pump();
    EXPECT_TRUE(w.IsZoomedIn());
    EXPECT_EQ(w.GetSizePixel(), Size(206, 19));
    WinSendMsg(w.Impl().GetFrameHandle(), WM_BUTTON1DBLCLK, MPFROM2SHORT(100, 19 - 1 - 8), nullptr);
    EXPECT_FALSE(w.IsZoomedIn());
    EXPECT_EQ(w.log, (std::vector<std::string>{"Zoom", "Zoom"}));
    // WM_CLOSE reaching the frame asks the window once.
    w.log.clear();
    WinSendMsg(w.Impl().GetFrameHandle(), WM_CLOSE, nullptr, nullptr);
    EXPECT_EQ(w.log, (std::vector<std::string>{"Close"}));
}

TEST_F(FloatingTest, ResizeTrackingFollowsThePointerAndEscLeavesTheFrame)
{
    Floater w(m_appWindow.get(), kSizeable3D);
    w.SetMinOutputSizePixel(Size(50, 40));
    w.SetPosSizePixel(Point(100, 100), Size(206, 156));
    w.Show();
    driver.Pump();
    const POINTL right = FramePoint(w, 205, 78);
    ASSERT_EQ(FloatHitTest(&w, POINTL{205, 156 - 1 - 78}), FLOATHIT_RIGHT);

    // The right edge dragged 30 to the right, Resizing rounding the width down to tens.
    w.snapWidth = 10;
    Mouse(right, WM_BUTTON1DOWN);
    driver.AddStep([&] { Mouse(POINTL{right.x + 30, right.y + 7}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Mouse(POINTL{right.x + 30, right.y + 7}, WM_BUTTON1UP); });
    Run();
    EXPECT_EQ(driver.PendingSteps(), 0u);
    EXPECT_EQ(Of(w), (Box{100, 100, 236, 156}));
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.back(), "Resizing 230x150");
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);

    // The top-left corner dragged far inwards stops at the minimum size.
    w.snapWidth = 0;
    const POINTL corner = FramePoint(w, 1, 1);
    Mouse(corner, WM_BUTTON1DOWN);
    driver.AddStep([&] { Mouse(POINTL{corner.x + 500, corner.y - 500}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Mouse(POINTL{corner.x + 500, corner.y - 500}, WM_BUTTON1UP); });
    Run();
    EXPECT_EQ(Of(w), (Box{100 + 236 - 56, 100 + 156 - 46, 56, 46}));

    // Esc: the frame stays as it was.
    const Box before = Of(w);
    const POINTL bottom = FramePoint(w, 28, 45);
    Mouse(bottom, WM_BUTTON1DOWN);
    driver.AddStep([&] { Mouse(POINTL{bottom.x, bottom.y - 60}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Key(w.Impl().GetClientHandle(), VK_ESC); });
    Run();
    EXPECT_EQ(Of(w), before);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(FloatingTest, DockingModeReportsTheDragAndACancelGivesTheStartRectangle)
{
    Floater w(m_appWindow.get(), kTitled);
    w.SetPosSizePixel(Point(400, 100), Size(206, 159));
    w.Show();
    driver.Pump();
    Dockee dock(&w);
    const POINTL title = FramePoint(w, 100, 8); // screen (500, 108) in library coordinates

    // Ended with the button: EndDocking gets where it went; docking sheds the float border.
    Mouse(title, WM_BUTTON1DOWN);
    driver.AddStep([&] { Mouse(POINTL{title.x + 50, title.y - 20}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Mouse(POINTL{title.x - 300, title.y - 20}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Mouse(POINTL{title.x - 300, title.y - 20}, WM_BUTTON1UP); });
    Run();
    EXPECT_EQ(dock.log, (std::vector<std::string>{"StartDocking", "Docking 550,128", "Docking 200,128",
                                                  "Docking 200,128", "EndDocking"}));
    EXPECT_FALSE(dock.endCancelled);
    EXPECT_EQ(dock.endFloating, 0);
    EXPECT_EQ(Of(dock.endRect), (Box{100, 120, 206 - 6, 159 - 19}));
    EXPECT_EQ(Of(w), (Box{400, 100, 206, 159})) << "the loop itself moves nothing in docking mode";

    // Esc: the start rectangle and state, with the cancelled flag set during the call only.
    dock.log.clear();
    Mouse(title, WM_BUTTON1DOWN);
    driver.AddStep([&] { Mouse(POINTL{title.x - 300, title.y - 20}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Key(w.Impl().GetClientHandle(), VK_ESC); });
    Run();
    EXPECT_TRUE(dock.endCancelled);
    EXPECT_FALSE(dock.IsDockingCancelled());
    EXPECT_EQ(dock.endFloating, 1);
    EXPECT_EQ(Of(dock.endRect), (Box{400, 100, 206, 159}));

    // Ctrl held from the start, then released by its key: Docking sees it, and only during the call.
    dock.log.clear();
    SetCtrl(true);
    Mouse(title, WM_BUTTON1DOWN, KC_CTRL);
    driver.AddStep([&] { Mouse(POINTL{title.x - 300, title.y}, WM_MOUSEMOVE); });
    driver.AddStep(
        [&]
        {
            SetCtrl(false);
            Key(w.Impl().GetClientHandle(), VK_CTRL, true);
        });
    driver.AddStep([&] { Mouse(POINTL{title.x - 300, title.y}, WM_BUTTON1UP); });
    Run();
    EXPECT_EQ(dock.log, (std::vector<std::string>{"StartDocking", "Docking 200,108 ctrl", "Docking 200,108",
                                                  "Docking 200,108", "EndDocking"}));
    EXPECT_FALSE(dock.IsDockInhibited());
    EXPECT_EQ(dock.endFloating, 0);
    // A Ctrl press during the drag reaches Docking as well.
    dock.log.clear();
    Mouse(title, WM_BUTTON1DOWN);
    driver.AddStep([&] { Key(w.Impl().GetClientHandle(), VK_CTRL); });
    driver.AddStep([&] { Key(w.Impl().GetClientHandle(), VK_ENTER); });
    Run();
    EXPECT_EQ(dock.log, (std::vector<std::string>{"StartDocking", "Docking 500,108 ctrl", "EndDocking"}));
    EXPECT_EQ(dock.endFloating, 1);
    EXPECT_FALSE(dock.endCancelled);
    w.ImplSetDockingWindow(nullptr);
}
} // namespace

namespace
{
// A tool box as popup mode sees it: a window with a current item.
struct FakeToolBox
{
    Window* window = nullptr;
    Rectangle item;
    BOOL horizontal = TRUE;
    BOOL floating = FALSE;
    USHORT align = 1;
    std::vector<int> states;
};

BOOL FakeCurrentItem(ToolBox* box, ToolBoxPopupItem& item)
{
    auto* fake = reinterpret_cast<FakeToolBox*>(box);
    if (fake->item.IsEmpty())
        return FALSE;
    item.toolBox = fake->window;
    item.itemRect = fake->item;
    item.horizontal = fake->horizontal;
    item.floating = fake->floating;
    item.align = fake->align;
    return TRUE;
}

void FakeSetPopupState(ToolBox* box, BYTE state)
{
    reinterpret_cast<FakeToolBox*>(box)->states.push_back(state);
}

class PopupTest : public FloatingTest
{
public:
    void SetUp() override
    {
        FloatingTest::SetUp();
        SetToolBoxPopupHooks({&FakeCurrentItem, &FakeSetPopupState});
        boxWindow = std::make_unique<WorkWindow>(nullptr, 0);
        fake.window = boxWindow.get();
    }
    void TearDown() override
    {
        SetToolBoxPopupHooks({});
        boxWindow.reset();
        FloatingTest::TearDown();
    }
    // The item's screen rectangle: the tool box window is placed so that its item (10, 10) to
    // (29, 29) lies there.
    void PlaceItem(LONG x, LONG y)
    {
        boxWindow->SetPosSizePixel(Point(x - 10, y - 10), Size(40, 40));
        fake.item = Rectangle(10, 10, 29, 29);
    }
    ToolBox* TheBox() { return reinterpret_cast<ToolBox*>(&fake); }
    // A screen point of the library's screen coordinates, as the mouse gives it.
    static POINTL Screen(LONG x, LONG y) { return POINTL{x, 768 - 1 - y}; }

    FakeToolBox fake;
    std::unique_ptr<WorkWindow> boxWindow;
};

TEST_F(PopupTest, PlacedBesideTheItemAndKeptOnTheDesktop)
{
    Floater popup(m_appWindow.get(), WB_BORDER);
    popup.SetOutputSizePixel(Size(98, 58)); // a 100 x 60 frame
    struct Row
    {
        const char* what;
        LONG itemX, itemY;
        BOOL horizontal, floating;
        USHORT align;
        LONG x, y;
    } rows[] = {
        {"horizontal, top: below, left edges aligned", 100, 100, TRUE, FALSE, 1, 100, 120},
        {"floating: as the top", 300, 300, TRUE, TRUE, 3, 300, 320},
        {"near the right edge: right edges aligned", 1000, 100, TRUE, FALSE, 1, 920, 120},
        {"near the bottom: above", 100, 720, TRUE, FALSE, 1, 100, 660},
        {"horizontal, bottom: above", 100, 700, TRUE, FALSE, 3, 100, 640},
        {"bottom, near the top: below", 100, 20, TRUE, FALSE, 3, 100, 40},
        {"vertical, right: left of it, tops aligned", 1000, 100, FALSE, FALSE, 2, 900, 100},
        {"right, near the left edge: right of it", 50, 100, FALSE, FALSE, 2, 70, 100},
        {"vertical, left: right of it", 0, 100, FALSE, FALSE, 0, 20, 100},
        {"left, near the right edge: left of it", 950, 100, FALSE, FALSE, 0, 850, 100},
        {"vertical near the bottom: bottoms aligned", 0, 740, FALSE, FALSE, 0, 20, 700},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        PlaceItem(r.itemX, r.itemY);
        fake.horizontal = r.horizontal;
        fake.floating = r.floating;
        fake.align = r.align;
        fake.states.clear();
        popup.StartPopupMode(TheBox(), TRUE);
        EXPECT_TRUE(popup.IsInPopupMode());
        EXPECT_TRUE(popup.IsVisible());
        EXPECT_EQ(Of(popup), (Box{r.x, r.y, 100, 60}));
        EXPECT_EQ(d->windows.popupFloatingWindow, &popup);
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), popup.Impl().GetClientHandle());
        popup.EndPopup(FALSE);
        EXPECT_EQ(fake.states, (std::vector<int>{1, 0}));
        EXPECT_EQ(d->windows.popupFloatingWindow, nullptr);
        driver.Advance(50);
        EXPECT_FALSE(popup.IsInPopupMode());
    }
    // A tool box without a current item starts nothing.
    fake.item.SetEmpty();
    fake.states.clear();
    popup.StartPopupMode(TheBox(), TRUE);
    EXPECT_FALSE(popup.IsInPopupMode());
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_TRUE(fake.states.empty());
}

TEST_F(PopupTest, ReleaseOverTheItemKeepsItOpenAPressOutsideEndsIt)
{
    Floater popup(m_appWindow.get(), WB_BORDER);
    popup.SetOutputSizePixel(Size(98, 58));
    PlaceItem(200, 200);
    popup.StartPopupMode(TheBox(), TRUE);
    ASSERT_EQ(Of(popup), (Box{200, 220, 100, 60}));

    // The release of the press that opened it, over the item: still open.
    Mouse(Screen(215, 215), WM_BUTTON1UP);
    driver.Pump();
    EXPECT_TRUE(popup.IsInPopupMode());
    EXPECT_TRUE(popup.IsVisible());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), popup.Impl().GetClientHandle());
    // A press elsewhere: hidden, and PopupModeEnd only once the timer ran.
    Mouse(Screen(600, 600), WM_BUTTON1DOWN);
    driver.Pump();
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_EQ(fake.states, (std::vector<int>{1, 0}));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_TRUE(popup.log.empty());
    EXPECT_TRUE(popup.IsInPopupMode());
    driver.Advance(50);
    EXPECT_EQ(popup.log, (std::vector<std::string>{"PopupModeEnd"}));
    EXPECT_FALSE(popup.IsInPopupMode());

    // Pressed inside and released inside the popup: it ends (hidden).
    popup.log.clear();
    popup.StartPopupMode(TheBox(), TRUE);
    Mouse(Screen(250, 250), WM_BUTTON1DOWN);
    Mouse(Screen(250, 250), WM_BUTTON1UP);
    driver.Pump();
    EXPECT_FALSE(popup.IsVisible());
    driver.Advance(50);
    EXPECT_EQ(popup.log, (std::vector<std::string>{"PopupModeEnd"}));
}

TEST_F(PopupTest, TornOffLandsInsideTheScreenWithItsTitleBack)
{
    Floater popup(m_appWindow.get(), kTitled);
    popup.SetText(String("Palette"));
    popup.SetOutputSizePixel(Size(100, 60));
    ASSERT_EQ(popup.GetSizePixel(), Size(106, 79));
    PlaceItem(200, 200);
    popup.StartPopupMode(TheBox(), TRUE);
    // The title bar goes while it pops up; the output size stays.
    EXPECT_EQ(Of(popup), (Box{200, 220, 106, 66}));
    EXPECT_EQ(popup.GetOutputSizePixel(), Size(100, 60));

    // Pressed inside, dragged out below it and far to the bottom right, released there.
    Mouse(Screen(250, 250), WM_BUTTON1DOWN);
    Mouse(Screen(250, 400), WM_MOUSEMOVE);
    Mouse(Screen(1020, 760), WM_MOUSEMOVE);
    Mouse(Screen(1020, 760), WM_BUTTON1UP);
    driver.Pump();
    EXPECT_TRUE(popup.IsVisible());
    EXPECT_EQ(Of(popup), (Box{1024 - 106, 768 - 66 - 13, 106, 79}));
    EXPECT_EQ(popup.GetOutputSizePixel(), Size(100, 60));
    EXPECT_TRUE(popup.ImplGetFloatFlags() & FLOAT_HASTITLE);
    EXPECT_EQ(d->windows.popupFloatingWindow, nullptr);
    driver.Advance(50);
    EXPECT_EQ(popup.log, (std::vector<std::string>{"PopupModeEnd"}));

    // Torn off to the left, well inside the screen: the pointer keeps its place on the window.
    popup.log.clear();
    popup.StartPopupMode(TheBox(), TRUE);
    ASSERT_EQ(Of(popup), (Box{200, 220, 106, 66}));
    Mouse(Screen(230, 250), WM_BUTTON1DOWN);
    Mouse(Screen(150, 250), WM_MOUSEMOVE);
    Mouse(Screen(100, 300), WM_MOUSEMOVE);
    Mouse(Screen(100, 300), WM_BUTTON1UP);
    driver.Pump();
    // Left of it: dx 0, dy the pointer's height in the output area with the border above it.
    EXPECT_EQ(Of(popup), (Box{100, 300 - (250 - 223) - 3, 106, 79}));
}
} // namespace

namespace
{
ULONG Sys(LONG color)
{
    return static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, color, 0)) & 0xFFFFFF;
}

class FramePaintTest : public FloatingTest
{
public:
    // A screen pixel of a frame point (native frame coordinates).
    ULONG At(const FloatingWindow& w, LONG x, LONG y) const
    {
        SWP swp{};
        WinQueryWindowPos(w.Impl().GetFrameHandle(), &swp);
        return driver.Pixel(swp.x + x, swp.y + y);
    }
    LONG Count(const FloatingWindow& w, const RECTL& r, ULONG color) const
    {
        LONG n = 0;
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < r.xRight; ++x)
                n += At(w, x, y) == color ? 1 : 0;
        return n;
    }
    void Repaint(FloatingWindow& w)
    {
        WinInvalidateRect(w.Impl().GetFrameHandle(), nullptr, TRUE);
        driver.Pump();
    }
};

TEST_F(FramePaintTest, BorderTitleAndButtonsInTheLibraryLook)
{
    Floater w(m_appWindow.get(), kTitled);
    w.SetText(String("Tools"));
    w.SetPosSizePixel(Point(100, 100), Size(206, 159));
    Floater thin(m_appWindow.get(), WB_BORDER | WB_SIZEABLE);
    thin.SetPosSizePixel(Point(400, 100), Size(100, 80));
    Floater untitled(m_appWindow.get(), WB_BORDER | WB_3DLOOK | WB_MOVEABLE);
    untitled.SetPosSizePixel(Point(600, 100), Size(100, 80));
    d->windows.floatingWindowsActive = 1;
    w.Show();
    thin.Show();
    untitled.Show();
    driver.Pump();
    const LONG top = 158, right = 205;

    // The 3D border: light outside at the top and left, dark outside at the bottom and right, the
    // middle band, and the inner lines the other way round.
    struct Probe
    {
        LONG x, y;
        LONG color;
    } border[] = {{0, top, SYSCLR_BUTTONLIGHT},       {0, 50, SYSCLR_BUTTONLIGHT},
                  {100, 0, SYSCLR_BUTTONDARK},        {right, 50, SYSCLR_BUTTONDARK},
                  {1, 50, SYSCLR_BUTTONMIDDLE},       {100, top - 1, SYSCLR_BUTTONMIDDLE},
                  {100, 1, SYSCLR_BUTTONMIDDLE},      {right - 1, 50, SYSCLR_BUTTONMIDDLE},
                  {2, 50, SYSCLR_BUTTONDARK},         {100, 2, SYSCLR_BUTTONLIGHT},
                  {right - 2, 50, SYSCLR_BUTTONLIGHT}};
    for (const Probe& p : border)
        EXPECT_EQ(At(w, p.x, p.y), Sys(p.color)) << p.x << "," << p.y;
    EXPECT_EQ(At(thin, 0, 40), Sys(SYSCLR_WINDOWFRAME));
    EXPECT_EQ(At(thin, 99, 0), Sys(SYSCLR_WINDOWFRAME));

    // The title bar: active colour, its bottom line, the text in the title text colour only
    // where there is a text.
    const RECTL title = w.ImplTitleRect();
    ASSERT_EQ((std::vector<LONG>{title.xLeft, title.yBottom, title.xRight, title.yTop}),
              (std::vector<LONG>{3, 143, 203, 156}));
    EXPECT_EQ(At(w, 150, 150), Sys(SYSCLR_ACTIVETITLE));
    EXPECT_EQ(At(w, 150, 143), Sys(SYSCLR_TITLEBOTTOM));
    const RECTL textArea{15, 144, 191, 156};
    EXPECT_GT(Count(w, textArea, Sys(SYSCLR_ACTIVETITLETEXT)), 10);
    untitled.LayoutTitleBar();
    EXPECT_EQ(Count(untitled, untitled.ImplTitleRect(), Sys(SYSCLR_ACTIVETITLETEXT)), 0);
    ASSERT_TRUE(driver.Screenshot(::testing::TempDir() + "floating-frame.png"));

    // Inactive: the other title colour and a raised edge around the text area.
    d->windows.floatingWindowsActive = 0;
    Repaint(w);
    EXPECT_EQ(At(w, 150, 150), Sys(SYSCLR_INACTIVETITLE));
    EXPECT_EQ(At(w, 100, 155), Sys(SYSCLR_BUTTONLIGHT));
    EXPECT_EQ(At(w, 15, 150), Sys(SYSCLR_BUTTONLIGHT));
    EXPECT_EQ(At(w, 190, 150), Sys(SYSCLR_BUTTONDARK));
    EXPECT_GT(Count(w, textArea, Sys(SYSCLR_INACTIVETITLETEXT)), 10);

    // The buttons raised: light top-left, dark bottom-right, the symbols in the menu text colour.
    // Close: a small window (box and its thick top); zoom: the rolled-up bar.
    struct Button
    {
        LONG x, y;
        LONG color;
    } raised[] = {
        {3, 155, SYSCLR_BUTTONLIGHT},    {14, 143, SYSCLR_BUTTONDARK},  {5, 146, SYSCLR_MENUTEXT},
        {11, 153, SYSCLR_MENUTEXT},      {8, 152, SYSCLR_MENUTEXT},     {8, 149, SYSCLR_BUTTONMIDDLE},
        {6, 145, SYSCLR_BUTTONMIDDLE},   {193, 152, SYSCLR_MENUTEXT},   {199, 153, SYSCLR_MENUTEXT},
        {193, 149, SYSCLR_BUTTONMIDDLE}, {191, 155, SYSCLR_BUTTONLIGHT}};
    for (const Button& b : raised)
        EXPECT_EQ(At(w, b.x, b.y), Sys(b.color)) << "raised " << b.x << "," << b.y;

    // Pressed: sunken, the symbol one pixel to the right and down.
    Mouse(FramePoint(w, 8, 8), WM_BUTTON1DOWN);
    driver.Pump();
    ASSERT_TRUE(w.ImplGetFloatFlags() & FLOAT_CLOSEPRESSED);
    Button sunken[] = {{3, 155, SYSCLR_BUTTONDARK},
                       {14, 143, SYSCLR_BUTTONLIGHT},
                       {6, 145, SYSCLR_MENUTEXT},
                       {12, 152, SYSCLR_MENUTEXT},
                       {5, 146, SYSCLR_BUTTONMIDDLE}};
    for (const Button& b : sunken)
        EXPECT_EQ(At(w, b.x, b.y), Sys(b.color)) << "sunken " << b.x << "," << b.y;
    ASSERT_TRUE(driver.Screenshot(::testing::TempDir() + "floating-frame-pressed.png"));
    Mouse(FramePoint(w, 100, 80), WM_BUTTON1UP);
    driver.Pump();
    EXPECT_EQ(At(w, 3, 155), Sys(SYSCLR_BUTTONLIGHT));
    // The zoom button pressed: sunken, its bar one pixel right and down.
    Mouse(FramePoint(w, 196, 8), WM_BUTTON1DOWN);
    driver.Pump();
    ASSERT_TRUE(w.ImplGetFloatFlags() & FLOAT_ZOOMPRESSED);
    Button zoomSunken[] = {{191, 155, SYSCLR_BUTTONDARK},
                           {202, 143, SYSCLR_BUTTONLIGHT},
                           {194, 151, SYSCLR_MENUTEXT},
                           {200, 152, SYSCLR_MENUTEXT},
                           {193, 153, SYSCLR_BUTTONMIDDLE}};
    for (const Button& b : zoomSunken)
        EXPECT_EQ(At(w, b.x, b.y), Sys(b.color)) << "zoom sunken " << b.x << "," << b.y;
    Mouse(FramePoint(w, 100, 80), WM_BUTTON1UP);
    driver.Pump();
    EXPECT_FALSE(w.IsZoomedIn()) << "released off the button";

    // Zoomed in: the zoom symbol is the whole small window.
    w.ZoomIn();
    driver.Pump();
    ASSERT_EQ(w.GetSizePixel(), Size(206, 19));
    EXPECT_EQ(At(w, 193, 6), Sys(SYSCLR_MENUTEXT));
    EXPECT_EQ(At(w, 199, 13), Sys(SYSCLR_MENUTEXT));
    EXPECT_EQ(At(w, 196, 9), Sys(SYSCLR_BUTTONMIDDLE));
}
} // namespace

namespace
{
TEST_F(FramePaintTest, TrackingDrawsAnInvertedFrameOnTheLockedScreen)
{
    Floater w(m_appWindow.get(), kSizeable3D);
    w.SetPosSizePixel(Point(100, 100), Size(200, 150));
    w.Show();
    driver.Pump();
    // Desktop pixels just right of the frame, where the dragged right edge goes.
    auto band = [&](LONG from)
    {
        std::vector<ULONG> px;
        for (LONG y = 0; y < 150; ++y)
            for (LONG x = from; x < 230; ++x)
                px.push_back(At(w, x, y));
        return px;
    };
    auto differing = [](const std::vector<ULONG>& a, const std::vector<ULONG>& b)
    {
        LONG n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    const std::vector<ULONG> before = band(200), beforeRest = band(221);
    LONG changed = -1;
    HWND lockedWhileTracking = 0;
    const POINTL right = FramePoint(w, 199, 75);
    Mouse(right, WM_BUTTON1DOWN);
    driver.AddStep([&] { Mouse(POINTL{right.x + 20, right.y}, WM_MOUSEMOVE); });
    driver.AddStep(
        [&]
        {
            changed = differing(band(200), before);
            {
                std::lock_guard lock(os2::pm::Pm().mutex);
                lockedWhileTracking = os2::pm::Pm().updateLocked;
            }
            Mouse(POINTL{right.x + 20, right.y}, WM_BUTTON1UP);
        });
    Run();
    // The thick frame of the dense halftone, inverted: some pixels of the new right edge changed.
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 30 * 150 / 2);
    EXPECT_EQ(lockedWhileTracking, HWND_DESKTOP);
    {
        std::lock_guard lock(os2::pm::Pm().mutex);
        EXPECT_EQ(os2::pm::Pm().updateLocked, 0u);
    }
    driver.Pump();
    EXPECT_EQ(w.GetSizePixel(), Size(220, 150));
    // The frame took the band's first 20 columns; the rest shows what was there again.
    EXPECT_EQ(differing(band(221), beforeRest), 0);
}

TEST_F(FloatingTest, TitleBarsFollowTheApplicationsActivation)
{
    Floater a(m_appWindow.get(), kTitled), b(m_appWindow.get(), WB_BORDER);
    a.SetPosSizePixel(Point(100, 100), Size(100, 60));
    b.SetPosSizePixel(Point(300, 100), Size(100, 60));
    a.Show();
    b.Show();
    driver.Pump();
    std::vector<std::string> seen;
    auto log = [&](const char* what)
    {
        seen.push_back(std::string(what) + " floating:" + std::to_string(d->windows.floatingWindowsActive) +
                       " a:" + std::to_string(a.IsActive()) + " b:" + std::to_string(b.IsActive()));
    };
    const HWND appFrame = m_appWindow->Impl().GetFrameHandle();
    WinSendMsg(appFrame, WM_ACTIVATE, MPFROMSHORT(FALSE), nullptr);
    log("app off");
    // A floating frame activated while the floating windows are inactive asks for the
    // application's title to come on.
    WinSendMsg(a.Impl().GetFrameHandle(), WM_ACTIVATE, MPFROMSHORT(TRUE), nullptr);
    log("a activated");
    driver.Pump();
    log("pumped");
    // Told FALSE while active: everything goes off; told FALSE again: nothing more.
    WinSendMsg(a.Impl().GetFrameHandle(), WM_FLOAT_APPTITLE, MPFROMSHORT(FALSE), nullptr);
    log("title off");
    WinSendMsg(a.Impl().GetFrameHandle(), WM_FLOAT_APPTITLE, MPFROMSHORT(FALSE), nullptr);
    // A running modal dialog keeps the title off.
    d->modalCount = 1;
    WinSendMsg(a.Impl().GetFrameHandle(), WM_FLOAT_APPTITLE, MPFROMSHORT(TRUE), nullptr);
    log("modal");
    d->modalCount = 0;
    EXPECT_EQ(seen, (std::vector<std::string>{"app off floating:0 a:0 b:0", "a activated floating:0 a:0 b:0",
                                              "pumped floating:1 a:1 b:1", "title off floating:0 a:0 b:0",
                                              "modal floating:0 a:0 b:0"}));
    EXPECT_FALSE(m_appWindow->IsActive());
}

TEST_F(FloatingTest, StaysAboveTheApplicationWindowItOverlaps)
{
    // Half over the application window; the application brought to the top afterwards.
    Floater w(m_appWindow.get(), WB_BORDER);
    w.SetBackgroundBrush(Brush(Color(COL_GREEN), BRUSH_SOLID));
    w.SetPosSizePixel(Point(100, 680), Size(80, 60));
    w.Show();
    driver.Pump();
    const HWND appFrame = m_appWindow->Impl().GetFrameHandle();
    const HWND frame = w.Impl().GetFrameHandle();
    const Point inside = w.OutputToScreenPixel(Point(20, 40));
    POINTL at{inside.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - inside.Y() - 1};
    SWP app{};
    WinQueryWindowPos(appFrame, &app);
    ASSERT_TRUE(at.x >= app.x && at.x < app.x + app.cx && at.y >= app.y && at.y < app.y + app.cy)
        << "the point lies on both";
    for (const char* how : {"activated", "raised"})
    {
        SCOPED_TRACE(how);
        if (how[0] == 'a')
            WinSetActiveWindow(HWND_DESKTOP, appFrame);
        else
            WinSetWindowPos(appFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
        driver.Pump();
        EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &at, FALSE), frame);
        EXPECT_EQ(os2::testing::ProbeScreen(at.x, at.y), Color(COL_GREEN).GetPackedRGB());
    }
    // The owner sent to the bottom leaves it above all the same.
    WinSetWindowPos(appFrame, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &at, FALSE), frame);
}

TEST_F(FloatingTest, FocusGainedByAFloatingWindowGoesBackToTheWindowItCameFrom)
{
    Floater w(m_appWindow.get(), kTitled);
    Floater other(m_appWindow.get(), kTitled);
    w.SetPosSizePixel(Point(100, 100), Size(100, 60));
    w.Show();
    driver.Pump();
    const HWND appClient = m_appWindow->Impl().GetClientHandle();
    const HWND client = w.Impl().GetClientHandle();
    struct Case
    {
        const char* what;
        HWND from;
        HWND expected;
    } cases[] = {
        {"from the application's client: back there", appClient, appClient},
        {"from another floating window: to the application's client", other.Impl().GetClientHandle(),
         appClient},
        {"from nowhere: to the application's client", 0, appClient},
    };
    for (const Case& c : cases)
    {
        WinSetFocus(HWND_DESKTOP, client);
        d->windows.floatReactivationWindow = appClient;
        WinSendMsg(w.Impl().GetFrameHandle(), WM_FLOAT_FOCUS, MPFROMHWND(c.from), nullptr);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c.expected) << c.what;
        EXPECT_EQ(d->windows.floatReactivationWindow, 0u);
    }
    // Without the focus in its client the frame moves nothing.
    WinSetFocus(HWND_DESKTOP, appClient);
    WinSendMsg(w.Impl().GetFrameHandle(), WM_FLOAT_FOCUS, MPFROMHWND(other.Impl().GetClientHandle()),
               nullptr);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), appClient);
}
} // namespace

namespace
{
using namespace resbytes;

// A floating-window record: the window part (style and size), then the zoom mask and values.
Bytes FloatRecord(USHORT id, USHORT style, const std::vector<USHORT>& zoomPart)
{
    Bytes own;
    Word(own, 0x0030); // window mask: the size
    Word(own, 0);
    Word(own, style);
    Long(own, 0);
    Long(own, 206);
    Long(own, 159);
    for (USHORT w : zoomPart)
        Word(own, w);
    return Record(id, WINDOW_FLOATINGWINDOW, own);
}

TEST_F(FloatingTest, ARecordGivesTheZoomInSizeAndMayStartZoomedIn)
{
    const Bytes zoomed = FloatRecord(1, kTitled, {0x0E, 80, 20, 1});
    const Bytes hidden = FloatRecord(2, kTitled | WB_HIDE, {0x04, 30});
    const Bytes plain = FloatRecord(3, kTitled, {0});
    const Bytes bundle = os2::testing::MakeBundle({{WINDOW_FLOATINGWINDOW, 1, zoomed},
                                                   {WINDOW_FLOATINGWINDOW, 2, hidden},
                                                   {WINDOW_FLOATINGWINDOW, 3, plain}});
    ASSERT_TRUE(os2::SetProgramBundle(bundle.data(), static_cast<ULONG>(bundle.size())));
    FloatingWindow a(m_appWindow.get(), ResId(1));
    EXPECT_TRUE(a.IsZoomedIn());
    EXPECT_TRUE(a.IsVisible());
    EXPECT_EQ(a.GetZoomInOutputSizePixel(), Size(80, 20));
    EXPECT_EQ(a.GetOutputSizePixel(), Size(80, 20));
    a.ZoomOut();
    EXPECT_EQ(a.GetSizePixel(), Size(206, 159));
    // Only the height given: the width stays 0, the window's own width when zoomed.
    FloatingWindow b(m_appWindow.get(), ResId(2));
    EXPECT_FALSE(b.IsVisible());
    EXPECT_FALSE(b.IsZoomedIn());
    EXPECT_EQ(b.GetZoomInOutputSizePixel(), Size(0, 30));
    b.ZoomIn();
    EXPECT_EQ(b.GetOutputSizePixel(), Size(200, 30));
    FloatingWindow c(m_appWindow.get(), ResId(3));
    EXPECT_TRUE(c.IsVisible());
    EXPECT_FALSE(c.IsZoomedIn());
    EXPECT_EQ(c.GetSizePixel(), Size(206, 159));
    EXPECT_TRUE(app.exceptions.empty());
}
} // namespace

namespace
{
TEST_F(FloatingTest, TrackInfoHoldsTheMinimumOutputSizeWithTheBorders)
{
    Floater w(m_appWindow.get(), kTitled);
    w.SetPosSizePixel(Point(100, 100), Size(206, 159));
    auto minimum = [&]
    {
        TRACKINFO ti{};
        WinSendMsg(w.Impl().GetFrameHandle(), WM_QUERYTRACKINFO, MPFROMSHORT(TF_RIGHT), MPFROMP(&ti));
        return std::vector<LONG>{ti.ptlMinTrackSize.x, ti.ptlMinTrackSize.y};
    };
    // The default frame's own answer stays the floor under the library's.
    TRACKINFO base{};
    WinDefFrameProc(w.Impl().GetFrameHandle(), WM_QUERYTRACKINFO, MPFROMSHORT(TF_RIGHT), MPFROMP(&base));
    auto atLeast = [&](LONG x, LONG y) {
        return std::vector<LONG>{std::max(x, base.ptlMinTrackSize.x), std::max(y, base.ptlMinTrackSize.y)};
    };
    struct Row
    {
        Size min;
        bool zoomed;
        LONG x, y;
    } rows[] = {
        {Size(50, 40), false, 56, 59}, // the borders (3 each side, 16 on top) around it
        {Size(0, 0), false, 10, 19},   // only the borders, and not under 10 wide
        {Size(50, 40), true, 10, 19},  // zoomed in: only the floors
    };
    for (const Row& r : rows)
    {
        w.SetMinOutputSizePixel(r.min);
        if (r.zoomed)
            w.ZoomIn();
        EXPECT_EQ(minimum(), atLeast(r.x, r.y))
            << r.min.Width() << "x" << r.min.Height() << (r.zoomed ? " zoomed" : "");
        w.ZoomOut();
    }
}
} // namespace

namespace
{
// A docked window dragged out: the rectangle starts as the window's own and gains the borders of
// the floating frame it would get while Docking says it floats.
class DockedClient : public DockingClient
{
public:
    explicit DockedClient(Window* window) : m_window(window) {}
    BYTE Docking(const Point& pos, Rectangle& rect) override
    {
        rects.push_back(Of(rect));
        return pos.X() >= 500;
    }
    void EndDocking(const Rectangle& rect, BYTE floating) override
    {
        endRect = Of(rect);
        endFloating = floating;
    }
    Window* ImplGetDockingWindow() override { return m_window; }
    FloatingWindow* ImplGetFloatingFrame() const override { return nullptr; }
    WinBits ImplGetFloatStyle() const override { return kTitled; }
    BOOL ImplIsDockable() const override { return TRUE; }

    std::vector<Box> rects;
    Box endRect{};
    BYTE endFloating = 0xFF;

private:
    Window* m_window;
};

TEST_F(FloatingTest, ADockedWindowDraggedOutGainsTheFloatingBorders)
{
    m_appWindow->SetPosSizePixel(Point(100, 100), Size(300, 200));
    Window docked(m_appWindow.get(), 0);
    docked.SetPosSizePixel(Point(10, 10), Size(100, 30));
    docked.Show();
    driver.Pump();
    DockedClient client(&docked);
    const Point at = m_appWindow->OutputToScreenPixel(Point(10, 10));
    const POINTL grab{at.X() + 5, 768 - 1 - (at.Y() + 5)};
    Mouse(grab, WM_MOUSEMOVE); // where the press was
    driver.Pump();
    driver.AddStep([&] { Mouse(POINTL{grab.x + 450, grab.y - 100}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Mouse(POINTL{grab.x + 460, grab.y - 100}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Mouse(POINTL{grab.x + 40, grab.y - 100}, WM_MOUSEMOVE); });
    driver.AddStep([&] { Mouse(POINTL{grab.x + 40, grab.y - 100}, WM_BUTTON1UP); });
    TrackFloatMoveSize(WM_BUTTON1DOWN, FLOATHIT_TITLE, nullptr, &client);
    const LONG x = at.X(), y = at.Y() + 100;
    // Floating from the first move on: 6 wider and 19 higher; docked again (and as small as the
    // window) from the third, which the release repeats.
    EXPECT_EQ(client.rects,
              (std::vector<Box>{
                  {x + 450, y, 100, 30}, {x + 460, y, 106, 49}, {x + 40, y, 106, 49}, {x + 40, y, 100, 30}}));
    EXPECT_EQ(client.endFloating, 0);
    EXPECT_EQ(client.endRect, (Box{x + 40, y, 100, 30}));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}
} // namespace
