// The window tree on the window manager: the order in which events reach library windows
// (creation, showing, focus, activation, clicks, capture, press series, parent notification),
// geometry conversions, and the two tree and focus faults.
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/SysWin.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinTrack.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace apptest;

namespace
{
// Shared by every recording window, so one list shows the order of events across windows. Tests
// compare it whole, which means one extra or missing event fails them; they clear it just before
// the step they look at.
std::vector<std::string> g_log;

// Declared ahead because the notification handlers in Rec need it, while its body can only be
// written once RecWin and RecWork exist.
std::string Name(const Window* w);

// Windows that write every event they get into the log, with their name.
template <class Base> class Rec : public Base
{
public:
    // The name is kept as a bare pointer, so it must outlive the window; the tests pass string
    // literals. The other arguments go on to the base constructor.
    template <class... A> Rec(const char* name, A&&... args) : Base(std::forward<A>(args)...), m_name(name) {}
    const char* m_name;
    // Given back for presses alone. Releases get 0 whatever this holds, so they go on to the child
    // even while presses are being consumed.
    long consume = 0; // PreParentNotify answer for mouse presses
    std::vector<MouseEvent> presses;

    void Log(const std::string& what) { g_log.push_back(std::string(m_name) + ":" + what); }
    // The press is stored and logged before the base class handles it, so entries caused by that
    // handling come later. The click count is part of the entry: the second press of a series
    // reads "down2", so a test that expects "down1" has to start a new series.
    void MouseButtonDown(const MouseEvent& e) override
    {
        presses.push_back(e);
        Log("down" + std::to_string(e.GetClicks()));
        Base::MouseButtonDown(e);
    }
    void MouseButtonUp(const MouseEvent& e) override
    {
        Log("up");
        Base::MouseButtonUp(e);
    }
    // Moves stay out of the log unless a test asks for them, since they would upset the exact
    // comparison of the whole list.
    void MouseMove(const MouseEvent& e) override
    {
        if (logMoves)
            Log("move");
        Base::MouseMove(e);
    }
    void Resize() override { Log("Resize"); }
    void Move() override { Log("Move"); }
    void GetFocus() override
    {
        Log("GetFocus");
        Base::GetFocus();
    }
    void LoseFocus() override
    {
        Log("LoseFocus");
        Base::LoseFocus();
    }
    // Paint areas go into their own list and not into the log, so the expected event orders do not
    // depend on when or how often a window is painted.
    void Paint(const Rectangle& r) override
    {
        painted.push_back(r);
        Base::Paint(r);
    }
    // An entry such as "F:Pre4<C" reads: F was asked first about an event of type 4 meant for C.
    // In the expected logs 4 goes with a press and 5 with a release. A nonzero answer keeps the
    // event from the child.
    long PreParentNotify(const NotifyEvent& e) override
    {
        Log("Pre" + std::to_string(e.GetType()) + "<" + Name(e.GetWindow()));
        return e.GetType() == EVENT_MOUSEBUTTONDOWN ? consume : 0;
    }
    long ParentNotify(const NotifyEvent& e) override
    {
        Log("Notify" + std::to_string(e.GetType()) + "<" + Name(e.GetWindow()));
        return 0;
    }
    bool logMoves = false;
    std::vector<Rectangle> painted;
};

// Adds the activation events to the log and creates the work window without a parent. The default
// bits include WB_CLOSEABLE; a test that wants a window which refuses closing passes its own bits.
class RecWork : public Rec<WorkWindow>
{
public:
    RecWork(const char* name, WinBits bits = WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE)
        : Rec<WorkWindow>(name, nullptr, bits)
    {
    }
    void Activate() override { Log("Activate"); }
    void Deactivate() override { Log("Deactivate"); }
};
using RecWin = Rec<Window>;

// Rec<Window> and Rec<WorkWindow> are unrelated types although their bases are related, so each
// needs its own cast. A null pointer or a window that does not record falls through both casts and
// gives "?".
std::string Name(const Window* w)
{
    if (auto* r = dynamic_cast<const RecWin*>(w))
        return r->m_name;
    if (auto* r = dynamic_cast<const RecWork*>(w))
        return r->m_name;
    return "?";
}

class WindowTest : public AppTest
{
public:
    // The log is global and outlives a test, so it is emptied here. The screen height is read
    // once, after the base set-up, and is what Pm uses to turn y coordinates over.
    void SetUp() override
    {
        AppTest::SetUp();
        g_log.clear();
        screenH = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    }
    // A frame placed with its client's top-left at (x, y) of the screen, shown and settled.
    void Place(WorkWindow& w, LONG x, LONG y, LONG cx = 200, LONG cy = 150)
    {
        // The numbers go to the frame as a whole: after Place(frame, 100, 100, 400, 300) the
        // native frame stands at x 100 with its bottom at screenH - 100 - 300. Pumping afterwards
        // delivers what showing has posted, so that a later g_log.clear() leaves nothing behind.
        w.SetPosSizePixel(Point(x, y), Size(cx, cy));
        w.Show();
        driver.Pump();
    }
    // Screen point (library orientation) of a window's output point.
    POINTL Pm(const Window& w, LONG x, LONG y) const
    {
        const Point s = w.OutputToScreenPixel(Point(x, y));
        // Native rows count upward from the bottom and the library's downward from the top, both
        // from 0. The extra 1 keeps the point on the screen: on a screen 480 high, row 0 becomes
        // 479 and row 20 becomes 459.
        return POINTL{s.X(), screenH - s.Y() - 1};
    }
    void Click(const Window& w, LONG x, LONG y, USHORT kc = 0)
    {
        // The point is converted once, before the press, so the release lands on the same screen
        // pixel even if the press moves or activates something. Both events are injected before
        // the pump runs.
        const POINTL p = Pm(w, x, y);
        os2::pm::InjectMouse(p.x, p.y, WM_BUTTON1DOWN, kc);
        os2::pm::InjectMouse(p.x, p.y, WM_BUTTON1UP, kc);
        driver.Pump();
    }
    LONG screenH = 0;
};
} // namespace

TEST_F(WindowTest, FrameAndClientCreatedShownAndDestroyed)
{
    // Created with new because the order of deletion is part of the test: here the child goes
    // first and takes itself off the parent's list.
    // ParentDeletedFirstLeavesOwnedChildrenWithoutParent covers the other order.
    auto* frame = new RecWork("F");
    auto* child = new RecWin("C", frame, WB_BORDER);
    EXPECT_TRUE(g_log.empty()) << "construction raises no events";
    EXPECT_EQ(frame->GetChildCount(), 1);
    EXPECT_EQ(frame->GetChild(0), child);
    EXPECT_NE(child->Impl().GetFrameHandle(), child->Impl().GetClientHandle()) << "a border window";
    child->SetPosSizePixel(Point(5, 5), Size(40, 30));
    child->Show();
    frame->SetPosSizePixel(Point(50, 50), Size(300, 200));
    frame->Show();
    driver.Pump();
    // Resizes and moves come as the places are set; a work window hears Resize once more before
    // it shows. The frame's new height moves the child's top-left, though not its native place.
    EXPECT_EQ(g_log, (std::vector<std::string>{"C:Resize", "C:Move", "F:Resize", "F:Move", "C:Move",
                                               "F:Resize", "F:Activate", "F:GetFocus"}));
    EXPECT_TRUE(frame->IsActive());
    EXPECT_TRUE(frame->HasFocus());
    EXPECT_FALSE(child->painted.empty()) << "the child was painted";
    // The border window takes three pixels from each dimension: 40 x 30 outside leaves 37 x 27
    // inside.
    EXPECT_EQ(child->GetOutputSizePixel(), Size(37, 27)) << "inside its border window";
    g_log.clear();
    delete child;
    EXPECT_EQ(frame->GetChildCount(), 0);
    delete frame;
    driver.Pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{})) << "destruction raises no events";
}

TEST_F(WindowTest, FocusBetweenTwoFramesLosingSideFirst)
{
    RecWork a("A"), b("B");
    Place(a, 10, 10);
    Place(b, 300, 10);
    // B was shown last, so A is made the active window explicitly and the queue is emptied. What
    // is logged after the clear is then the switch from A to B alone.
    a.GrabFocus();
    driver.Pump();
    g_log.clear();
    b.GrabFocus();
    driver.Pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:Deactivate", "A:LoseFocus", "B:Activate", "B:GetFocus"}));
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(b.IsActive());
    EXPECT_EQ(Application::GetFocusWindow(), &b);
}

TEST_F(WindowTest, ClickOnAnInactiveFrameActivatesItBeforeThePress)
{
    RecWork a("A"), b("B");
    Place(a, 10, 10);
    Place(b, 300, 10);
    a.GrabFocus();
    driver.Pump();
    g_log.clear();
    // The same four entries as for GrabFocus must come first, and then the press itself:
    // activating the frame does not swallow the click. The position stays in B's output
    // coordinates.
    Click(b, 20, 20);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:Deactivate", "A:LoseFocus", "B:Activate", "B:GetFocus",
                                               "B:down1", "B:up"}));
    ASSERT_EQ(b.presses.size(), 1u);
    EXPECT_EQ(b.presses[0].GetPosPixel(), Point(20, 20));
}

TEST_F(WindowTest, CaptureTakesTheMouseOutsideTheWindow)
{
    RecWork frame("F");
    Place(frame, 100, 100);
    // Placed after the frame: a child keeps its native place when its parent is resized.
    RecWin child("C", &frame, 0);
    // The child covers 10 to 59 in both directions of the frame's output area, so the point (150,
    // 120) used below lies well outside it.
    child.SetPosSizePixel(Point(10, 10), Size(50, 50));
    child.Show();
    driver.Pump();
    g_log.clear();
    // A press outside the child goes to the frame's client ...
    Click(frame, 150, 120);
    // ... until the child captures the mouse.
    child.CaptureMouse();
    EXPECT_TRUE(child.IsMouseCaptured());
    EXPECT_TRUE(Application::IsUICaptured());
    Click(frame, 150, 120);
    frame.ReleaseMouse(); // not the capture's owner: nothing
    EXPECT_TRUE(child.IsMouseCaptured());
    child.ReleaseMouse();
    EXPECT_FALSE(child.IsMouseCaptured());
    Click(frame, 150, 120);
    // The three clicks hit the same screen point with no clock advance between them, yet each
    // reads "down1": a press that goes to a different window than the one before starts a new
    // series.
    EXPECT_EQ(g_log, (std::vector<std::string>{"F:down1", "F:up", "F:Pre4<C", "C:down1", "F:Notify4<C",
                                               "F:Pre5<C", "C:up", "F:Notify5<C", "F:down1", "F:up"}));
    ASSERT_EQ(child.presses.size(), 1u);
    // Captured events are still converted for the window that gets them: 150 - 10 and 120 - 10,
    // although the result lies outside its 50 x 50 area.
    EXPECT_EQ(child.presses[0].GetPosPixel(), Point(140, 110)) << "in the child's own coordinates";
}

// The rows build on one another, since each press is judged against what came before; reordering
// or removing one changes the counts after it. The limits come from the system values, so the test
// holds for other double-click settings.
TEST_F(WindowTest, PressSeriesByTimeDistanceAndCode)
{
    RecWork frame("F");
    Place(frame, 100, 100);
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK);
    const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK);
    const ULONG dblTime = static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
    struct Press
    {
        const char* what;
        LONG x, y;
        // Time the driver's clock is moved on before this press. A wait of exactly dblTime still
        // continues the series, one millisecond more ends it.
        ULONG waitMs;
        USHORT kc;
        USHORT clicks;
    } presses[] = {
        {"first", 50, 50, 0, 0, 1},
        {"same place", 50, 50, 10, 0, 2},
        {"third", 50, 50, 10, 0, 3},
        {"exactly the distance away", 50 + cx, 50 + cy, 10, 0, 4},
        {"one pixel more", 51 + 2 * cx, 50 + cy, 10, 0, 1},
        {"within the time", 51 + 2 * cx, 50 + cy, dblTime, 0, 2},
        {"after the time", 51 + 2 * cx, 50 + cy, dblTime + 1, 0, 1},
        {"with Shift", 51 + 2 * cx, 50 + cy, 10, KC_SHIFT, 1},
        {"with Shift again", 51 + 2 * cx, 50 + cy, 10, KC_SHIFT, 2},
    };
    // Distance works like time: the fourth press lies exactly cx and cy from the third and counts
    // 4, the fifth lies cx + 1 further right and counts 1. A changed modifier also restarts the
    // count, so the first press with Shift gives 1 and the next one 2.
    for (const Press& p : presses)
    {
        driver.Advance(p.waitMs);
        Click(frame, p.x, p.y, p.kc);
        ASSERT_FALSE(frame.presses.empty());
        EXPECT_EQ(frame.presses.back().GetClicks(), p.clicks) << p.what;
    }
}

TEST_F(WindowTest, MouseModeBits)
{
    // For a left press KEY_MOD1 alone adds multiple selection and KEY_SHIFT alone adds range
    // selection; with both, or with KEY_MOD2, just MOUSE_SELECT remains. For moves with the left
    // button KEY_MOD1 turns a drag into a copy, while KEY_SHIFT makes no difference.
    struct Case
    {
        USHORT code;
        bool move;
        USHORT mode;
    } cases[] = {
        {MOUSE_LEFT, false, MOUSE_SIMPLECLICK | MOUSE_SELECT},
        {MOUSE_LEFT | KEY_MOD1, false, MOUSE_SELECT | MOUSE_MULTISELECT},
        {MOUSE_LEFT | KEY_SHIFT, false, MOUSE_SELECT | MOUSE_RANGESELECT},
        {MOUSE_LEFT | KEY_SHIFT | KEY_MOD1, false, MOUSE_SELECT},
        {MOUSE_LEFT | KEY_MOD2, false, MOUSE_SELECT},
        {MOUSE_RIGHT, false, 0},
        {MOUSE_MIDDLE | KEY_SHIFT, false, 0},
        {0, true, MOUSE_SIMPLEMOVE},
        {KEY_SHIFT, true, 0},
        {MOUSE_LEFT, true, MOUSE_DRAGMOVE},
        {MOUSE_LEFT | KEY_SHIFT, true, MOUSE_DRAGMOVE},
        {MOUSE_LEFT | KEY_MOD1, true, MOUSE_DRAGCOPY},
        {MOUSE_RIGHT, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MouseMode(c.code, c.move), c.mode) << "code " << c.code << (c.move ? " move" : " press");
    // Through the window: a Ctrl press reaches the window with its code and mode.
    RecWork frame("F");
    Place(frame, 100, 100);
    Click(frame, 30, 30, KC_CTRL);
    ASSERT_EQ(frame.presses.size(), 1u);
    // The native KC_CTRL arrives as KEY_MOD1, so the mode must equal the second row of the table
    // above.
    EXPECT_EQ(frame.presses[0].GetCode(), MOUSE_LEFT | KEY_MOD1);
    EXPECT_EQ(frame.presses[0].GetMode(), MOUSE_SELECT | MOUSE_MULTISELECT);
}

TEST_F(WindowTest, PositionsAndSizesConvertToTheNativeOrigin)
{
    RecWork frame("F");
    Place(frame, 100, 100, 400, 300);
    RecWin child("C", &frame, 0);
    // Height of the parent's output area, needed to turn a library y into a native one: native y =
    // h - y - height. For y 20 and height 40 that is h - 60.
    const LONG h = frame.GetOutputSizePixel().Height();
    struct Case
    {
        const char* what;
        std::function<void()> act;
        struct
        {
            // Only x, y, cx and cy are compared below; fl is there to keep the order of SWP and
            // stays 0.
            LONG fl, cy, cx, y, x; // as SWP orders them, in the parent's native coordinates
        } expected;
        Point pos;
    } cases[] = {
        {"pos and size",
         [&] { child.SetPosSizePixel(Point(10, 20), Size(50, 40)); },
         {0, 40, 50, h - 20 - 40, 10},
         Point(10, 20)},
        {"size keeps the top-left",
         [&] { child.SetSizePixel(Size(80, 60)); },
         {0, 60, 80, h - 20 - 60, 10},
         Point(10, 20)},
        {"pos keeps the size", [&] { child.SetPosPixel(Point(0, 0)); }, {0, 60, 80, h - 60, 0}, Point(0, 0)},
        {"negative size is none", [&] { child.SetSizePixel(Size(-5, -5)); }, {0, 0, 0, h, 0}, Point(0, 0)},
        {"beyond the native range held at its edge",
         [&] { child.SetPosSizePixel(Point(0x7FFFFFF0, -0x7FFFFFF0), Size(0x10000000, 0x10000000)); },
         {0, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF},
         Point(0x7FFF, h - 0x7FFF - 0x7FFF)},
    };
    // The cases run on one child and each starts from the place the one before left. Sizing from
    // 40 to 60 high therefore expects the bottom at h - 20 - 60 with the top still at 20. In the
    // last case coordinate and size are both held at 0x7FFF, and reading the place back gives h -
    // 0x7FFF - 0x7FFF, not the y that was asked for.
    for (const Case& c : cases)
    {
        c.act();
        SWP swp{};
        WinQueryWindowPos(child.Impl().GetFrameHandle(), &swp);
        EXPECT_EQ(swp.x, c.expected.x) << c.what;
        EXPECT_EQ(swp.y, c.expected.y) << c.what;
        EXPECT_EQ(swp.cx, c.expected.cx) << c.what;
        EXPECT_EQ(swp.cy, c.expected.cy) << c.what;
        EXPECT_EQ(child.GetPosPixel(), c.pos) << c.what;
    }
    // A top-level window counts from the screen.
    SWP swp{};
    WinQueryWindowPos(frame.Impl().GetFrameHandle(), &swp);
    EXPECT_EQ(swp.x, 100);
    EXPECT_EQ(swp.y, screenH - 100 - 300);
    EXPECT_EQ(frame.GetPosPixel(), Point(100, 100));
    // Output to screen and back.
    child.SetPosSizePixel(Point(10, 20), Size(50, 40));
    // A round trip through the screen must give the same point, whatever the place of the child
    // and its parent.
    const Point screen = child.OutputToScreenPixel(Point(3, 4));
    EXPECT_EQ(child.ScreenToOutputPixel(screen), Point(3, 4));
}

TEST_F(WindowTest, SetOutputSizeSizesTheFrameAroundIt)
{
    RecWork frame("F");
    // The frame is never shown here, so the sizes must be right before showing. Its total width is
    // only checked to be larger than 320, because the frame borders depend on the system.
    frame.SetOutputSizePixel(Size(320, 240));
    EXPECT_EQ(frame.GetOutputSizePixel(), Size(320, 240));
    EXPECT_GT(frame.GetSizePixel().Width(), 320);
    RecWin bordered("B", &frame, WB_BORDER);
    bordered.SetOutputSizePixel(Size(40, 30));
    // The reverse of the border calculation in the first test: 40 + 3 by 30 + 3.
    EXPECT_EQ(bordered.GetSizePixel(), Size(43, 33));
    EXPECT_EQ(bordered.GetOutputSizePixel(), Size(40, 30));
}

TEST_F(WindowTest, ConsumingPreParentNotifyKeepsTheClickFromTheChild)
{
    RecWork frame("F");
    Place(frame, 100, 100);
    // Placed after the frame: a child keeps its native place when its parent is resized.
    RecWin child("C", &frame, 0);
    child.SetPosSizePixel(Point(10, 10), Size(50, 50));
    child.Show();
    driver.Pump();
    struct Case
    {
        // A nonzero answer stops the press and, with it, the ParentNotify that would follow. The
        // release is offered to the parent again and still reaches the child, so a child can get
        // an "up" without a "down" before it.
        long consume;
        std::vector<std::string> log;
    } cases[] = {
        {1, {"F:Pre4<C", "F:Pre5<C", "C:up", "F:Notify5<C"}},
        {0, {"F:Pre4<C", "C:down1", "F:Notify4<C", "F:Pre5<C", "C:up", "F:Notify5<C"}},
    };
    for (const Case& c : cases)
    {
        frame.consume = c.consume;
        g_log.clear();
        // Puts a long gap between the rounds, so that the second press counts as the first of a
        // new series and reads "down1".
        driver.Advance(5000);
        Click(child, 5, 5);
        EXPECT_EQ(g_log, c.log) << "consume " << c.consume;
    }
}

TEST_F(WindowTest, ParentDeletedFirstLeavesOwnedChildrenWithoutParent)
{
    auto* parent = new RecWork("P");
    auto* child = new RecWin("C", parent, WB_BORDER);
    auto* grandChild = new RecWin("G", child, 0);
    // Deleting the parent object does not delete the child objects; it cuts their link to it and
    // clears the child's native handles. The grandchild keeps its library parent, because that
    // object is still alive.
    delete parent;
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->Impl().GetClientHandle(), 0u) << "its native window went with the parent's";
    EXPECT_EQ(child->Impl().GetFrameHandle(), 0u);
    EXPECT_EQ(grandChild->GetParent(), child);
    // Deleting them now touches nothing of the parent (the sanitizer build would see it).
    delete grandChild;
    EXPECT_EQ(child->GetChildCount(), 0);
    delete child;
}

TEST_F(WindowTest, DeferredFocusEndsTheFocusChangeWhetherAppliedOrDropped)
{
    // Provides a third window, which takes the focus away further down while a request is still
    // waiting.
    MakeAppWindow();
    RecWork a("A"), b("B");
    Place(a, 10, 10);
    Place(b, 300, 10);
    b.GrabFocus();
    driver.Pump();
    // Applied: the focus has not moved since.
    d->input.focusChangeRunning = 1;
    a.GrabFocus();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b.Impl().GetClientHandle()) << "deferred";
    EXPECT_FALSE(b.HasFocus()) << "the focus window is told at once";
    driver.Pump();
    EXPECT_TRUE(a.HasFocus());
    EXPECT_EQ(d->input.focusChangeRunning, 0);
    // Dropped: the focus moved before it came.
    d->input.focusChangeRunning = 1;
    b.GrabFocus();
    // Moves the native focus between the request and its delivery. The waiting request no longer
    // fits and must be dropped, but it still has to bring the counter back to 0.
    WinSetFocus(HWND_DESKTOP, m_appWindow->Impl().GetClientHandle());
    driver.Pump();
    EXPECT_FALSE(b.HasFocus());
    EXPECT_EQ(d->input.focusChangeRunning, 0) << "otherwise every later GrabFocus stays deferred";
    // No pump follows: with the counter at 0 the focus moves within the call.
    b.GrabFocus();
    EXPECT_TRUE(b.HasFocus()) << "at once";
}

TEST_F(WindowTest, CloseAndDeletionOfTheApplicationWindowEndTheLoop)
{
    struct Case
    {
        const char* what;
        // Takes the test as a parameter, so the table can be written without capturing anything.
        std::function<void(AppTest&)> act;
    } cases[] = {
        {"Close hides it and quits", [](AppTest& t) { t.m_appWindow->Close(); }},
        {"the user closes the frame",
         [](AppTest& t) {
             WinPostMsg(t.m_appWindow->Impl().GetFrameHandle(), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                        nullptr);
         }},
        {"deleting it", [](AppTest& t) { t.m_appWindow.reset(); }},
    };
    for (const Case& c : cases)
    {
        // Each round needs a new application window, because the one before was hidden or deleted
        // by its case.
        MakeAppWindow();
        m_appWindow->Show();
        d->quitCalled = 0;
        d->quitSeen = 0;
        app.queryExitCalls = 0;
        // The action runs from inside the event loop, as it would in a program. The handler refers
        // to c and to the test itself, so it is valid only for this round; the next round replaces
        // it.
        app.onUserEvent = [&](ULONG, void*) { c.act(*this); };
        Application::PostUserEvent(1);
        // Returning from here is the main check. None of the three ways to end may ask the
        // application whether it wants to exit.
        Run();
        EXPECT_EQ(app.queryExitCalls, 0) << c.what;
        // Deleting the window leaves the pointer empty, so visibility can be checked only for the
        // two closing cases.
        if (m_appWindow)
        {
            EXPECT_FALSE(m_appWindow->IsVisible()) << c.what;
        }
        EXPECT_FALSE(driver.Stuck()) << c.what;
    }
}

TEST_F(WindowTest, FullScreenModeCoversTheScreenAndRefusesFrameCommands)
{
    MakeAppWindow();
    m_appWindow->SetPosSizePixel(Point(50, 50), Size(300, 200));
    m_appWindow->Show();
    driver.Pump();
    SWP before{};
    const HWND frame = m_appWindow->Impl().GetFrameHandle();
    // The place before full screen is kept, because ending the mode must restore exactly this
    // position and size.
    WinQueryWindowPos(frame, &before);
    Application::StartFullScreenMode();
    EXPECT_TRUE(Application::IsFullScreenMode());
    // It is the client, not the frame, that fills the screen: its corner is at (0, 0) and its
    // output size equals the screen size, which leaves no room on it for borders or title.
    const Point origin = m_appWindow->OutputToScreenPixel(Point(0, 0));
    EXPECT_EQ(origin, Point(0, 0)) << "the client starts at the screen's corner";
    EXPECT_EQ(m_appWindow->GetOutputSizePixel(), Size(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), screenH));
    const ULONG alarms = os2::pm::AlarmCount(WA_NOTE);
    // Each of the five commands must be refused with one WA_NOTE alarm, hence the count of five
    // more. The messages are sent, not posted, so the alarms can be counted without pumping.
    for (USHORT command : {SC_SIZE, SC_MOVE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(command), nullptr);
    EXPECT_EQ(os2::pm::AlarmCount(WA_NOTE), alarms + 5);
    EXPECT_FALSE(m_appWindow->IsMinimized());
    Application::EndFullScreenMode();
    SWP after{};
    WinQueryWindowPos(frame, &after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.cx, before.cx);
    EXPECT_EQ(after.cy, before.cy);
}

TEST_F(WindowTest, PresentationModeShowsTheWindowMaximizedAndEndsHidden)
{
    RecWork w("W");
    // The test never calls Show, so the window's being visible and maximized comes from starting
    // the mode.
    Application::StartPresentationMode(&w);
    EXPECT_TRUE(Application::IsPresentationMode());
    EXPECT_TRUE(w.IsVisible());
    EXPECT_TRUE(w.IsMaximized());
    Application::EndPresentationMode();
    EXPECT_FALSE(Application::IsPresentationMode());
    EXPECT_FALSE(w.IsVisible());
}

TEST_F(WindowTest, ResizeDuringShowSeesTheWindowVisible)
{
    // Notes at each Resize whether the window already counts as visible. The first note matters:
    // Show has to set the visible state before it raises Resize, or code that checks visibility in
    // its handler would skip its work.
    struct Probe : WorkWindow
    {
        Probe() : WorkWindow(nullptr, WB_MOVEABLE | WB_SIZEABLE) {}
        void Resize() override { seen.push_back(IsVisible()); }
        std::vector<bool> seen;
    } w;
    w.Show();
    ASSERT_FALSE(w.seen.empty());
    EXPECT_TRUE(w.seen.front()) << "Show is in progress";
}

TEST_F(WindowTest, ClosingWindowsThatAreNotTheApplicationWindow)
{
    // The second window lacks WB_CLOSEABLE, which is the difference under test: the same SC_CLOSE
    // hides the first and leaves the second as it was. Neither may quit the program, unlike
    // closing the application window.
    RecWork closeable("A"), fixed("B", WB_MOVEABLE | WB_SIZEABLE);
    Place(closeable, 10, 10);
    Place(fixed, 300, 10);
    for (WorkWindow* w : {static_cast<WorkWindow*>(&closeable), static_cast<WorkWindow*>(&fixed)})
        WinSendMsg(w->Impl().GetFrameHandle(), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
    driver.Pump();
    EXPECT_FALSE(closeable.IsVisible()) << "hidden, still owned by the program";
    EXPECT_TRUE(fixed.IsVisible()) << "closing is not allowed";
    EXPECT_FALSE(d->quitCalled);
}

TEST_F(WindowTest, SetParentMovesTheWindowBetweenChildLists)
{
    RecWork a("A"), b("B");
    RecWin child("C", &a, 0);
    // Setting the parent it already has must not list the child twice or drop it.
    child.SetParent(&a);
    EXPECT_EQ(a.GetChildCount(), 1) << "the same parent changes nothing";
    child.SetParent(&b);
    EXPECT_EQ(a.GetChildCount(), 0);
    ASSERT_EQ(b.GetChildCount(), 1);
    EXPECT_EQ(b.GetChild(0), &child);
    EXPECT_EQ(child.GetParent(), &b);
    child.SetParent(nullptr);
    EXPECT_EQ(b.GetChildCount(), 0);
    EXPECT_EQ(child.GetParent(), nullptr);
    // An index past the end gives a null pointer, here on a list that has become empty.
    EXPECT_EQ(b.GetChild(0), nullptr);
}

TEST_F(WindowTest, TheApplicationTurnsInactiveWhenAnotherProgramIsActivated)
{
    MakeAppWindow();
    m_appWindow->Show();
    driver.Pump();
    EXPECT_TRUE(d->appActive);
    EXPECT_TRUE(d->appWindowActive);
    // Written by the other thread and read by this one. A nonzero handle also serves as the signal
    // that the window exists.
    std::atomic<HWND> otherWindow{0};
    std::atomic<bool> stop{false};
    // A message queue belongs to a thread, so a window of another queue needs a thread of its own.
    // This is how the library sees a window of another program.
    std::thread other(
        [&]
        {
            const HAB hab = WinInitialize(0);
            WinCreateMsgQueue(hab, 10);
            otherWindow = WinCreateWindow(HWND_DESKTOP, "LUWORK", "", WS_VISIBLE, 300, 0, 50, 50, 0, HWND_TOP,
                                          0, nullptr, nullptr);
            QMSG q;
            // The loop polls so that it notices stop, and it keeps dispatching because activating
            // the window sends messages to this thread, which the sender waits for. The window is
            // then destroyed by the thread that created it.
            while (!stop)
                if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
                    WinDispatchMsg(hab, &q);
            WinDestroyWindow(otherWindow);
            WinTerminate(hab);
        });
    while (!otherWindow)
        std::this_thread::yield();
    WinSetActiveWindow(HWND_DESKTOP, otherWindow);
    driver.Pump(); // the check the deactivation posted
    EXPECT_FALSE(d->appWindowActive);
    EXPECT_FALSE(d->appActive) << "the active window belongs to another queue";
    // The thread uses stop and otherWindow by reference, so it must be joined before they go out
    // of scope. With the other window gone, ToTop brings the activation back.
    stop = true;
    other.join();
    m_appWindow->ToTop();
    driver.Pump();
    EXPECT_TRUE(d->appActive);
}

namespace
{
// A press at a screen point (native orientation) and, once tracking runs, the moves to
// another and the release there. Dispatched here: the driver's own pump runs no steps.
void DragOnScreen(os2::testing::PmDriver& driver, HAB hab, POINTL from, POINTL to)
{
    // Dispatching the press enters the native tracking loop, which does not return until the
    // button is released. The moves and the release are therefore queued as steps to be run from
    // inside it; injected afterwards they would come too late.
    os2::pm::InjectMouse(from.x, from.y, WM_BUTTON1DOWN, 0);
    driver.AddStep([=] { os2::pm::InjectMouse((from.x + to.x) / 2, (from.y + to.y) / 2, WM_MOUSEMOVE, 0); });
    driver.AddStep([=] { os2::pm::InjectMouse(to.x, to.y, WM_MOUSEMOVE, 0); });
    driver.AddStep([=] { os2::pm::InjectMouse(to.x, to.y, WM_BUTTON1UP, 0); });
    QMSG q{};
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab, &q);
    driver.Pump();
}
} // namespace

TEST_F(WindowTest, AWorkWindowIsNotTrackedBelowItsMinimumOutputSize)
{
    RecWork frame("F");
    Place(frame, 100, 100, 400, 300);
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    const LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    struct Case
    {
        Size min;
        bool held; // the drag ends at the minimum
    } cases[] = {{Size(0, 0), false}, {Size(250, 180), true}};
    for (const Case& c : cases)
    {
        // The first round sets no minimum and shows that the drag really goes below 250 x 180.
        // Without it the second round would prove little.
        frame.SetMinOutputSizePixel(c.min);
        // The round before left the frame small, so the starting size is set again. The clock is
        // then moved on to keep the new press apart from the last one.
        frame.SetSizePixel(Size(400, 300));
        driver.Pump();
        driver.Advance(5000);
        g_log.clear();
        SWP swp{};
        WinQueryWindowPos(frame.Impl().GetFrameHandle(), &swp);
        // The lower right corner, dragged most of the way to the upper left.
        DragOnScreen(driver, d->hab, POINTL{swp.x + swp.cx - 1, swp.y},
                     POINTL{swp.x + 20, swp.y + swp.cy - 20});
        const Size out = frame.GetOutputSizePixel();
        if (c.held)
        {
            EXPECT_EQ(out, c.min);
            EXPECT_EQ(frame.GetSizePixel(), Size(250 + 2 * b, 180 + 2 * b + title))
                << "borders and title around it";
            EXPECT_EQ(frame.GetPosPixel(), Point(100, 100)) << "the top-left corner stays";
        }
        else
        {
            EXPECT_LT(out.Width(), 250);
            EXPECT_LT(out.Height(), 180);
        }
        // One Resize for the whole drag, and no Move: the native bottom changes, but the library's
        // top-left does not.
        EXPECT_EQ(g_log, (std::vector<std::string>{"F:Resize"}));
    }
}

TEST_F(WindowTest, ReparentingMovesTheNativeWindowAndItsOwner)
{
    RecWork a("A"), b("B");
    RecWin child("C", &a, 0);
    // The handle is read once and used to the end, so the checks also show that the same native
    // window is moved and not created anew.
    const HWND frame = child.Impl().GetFrameHandle();
    EXPECT_EQ(WinQueryWindow(frame, QW_PARENT), a.Impl().GetClientHandle());
    child.SetParent(&b);
    EXPECT_EQ(WinQueryWindow(frame, QW_PARENT), b.Impl().GetClientHandle());
    EXPECT_EQ(WinQueryWindow(frame, QW_OWNER), b.Impl().GetClientHandle());
    // A frame window goes on living on the desktop, owned by its new parent's frame.
    RecWork top("T");
    // For a frame the new parent shows only in the owner, and that owner is the parent's frame,
    // while a plain child is owned by the parent's client.
    top.SetParent(&a);
    EXPECT_EQ(WinQueryWindow(top.Impl().GetFrameHandle(), QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(WinQueryWindow(top.Impl().GetFrameHandle(), QW_OWNER), a.Impl().GetFrameHandle());
    child.SetParent(nullptr);
    EXPECT_EQ(WinQueryWindow(frame, QW_PARENT), HWND_DESKTOP);
    EXPECT_EQ(WinQueryWindow(frame, QW_OWNER), 0u);
}

TEST_F(WindowTest, TheApplicationWindowsTextNamesItsTaskAndFlashGoesOnAndOff)
{
    MakeAppWindow();
    // Longer than the 60 characters the task list entry is expected to keep. The window itself
    // must still return all 70.
    const std::string text(70, 'T');
    m_appWindow->SetText(text.c_str());
    EXPECT_EQ(std::string(m_appWindow->GetText().GetStr()), text);
    EXPECT_EQ(os2::pm::TaskListTitles(), (std::vector<std::string>{text.substr(0, 60)}));
    RecWork other("O");
    other.SetText("Other");
    EXPECT_EQ(os2::pm::TaskListTitles().size(), 1u) << "only the application window has an entry";
    // Flashing is turned on and off within the call: one flash is counted and none is running
    // afterwards.
    m_appWindow->Flash();
    EXPECT_EQ(os2::pm::FlashCount(m_appWindow->Impl().GetFrameHandle()), 1u);
    EXPECT_FALSE(os2::pm::IsFlashing(m_appWindow->Impl().GetFrameHandle()));
}

TEST_F(WindowTest, ChildrenOfADialogCountFromItsOutputArea)
{
    // A dialog as its creator leaves it: a frame with a dialog border and a client.
    Window dialog(WINDOW_NOTYPE, nullptr, 0);
    ULONG fcf = FCF_DLGBORDER | FCF_TITLEBAR;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "LUWORK", "", 0, 0, 0, &client);
    WinSetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // Binding the handles by hand does not tell the library the size of the output area, so it is
    // read from the client and set below. Without it the children's y could not be converted.
    dialog.Impl().SetNativeHandles(frame, client, WINKIND_SYSWINDOW | WINKIND_DIALOG);
    RECTL r{};
    WinQueryWindowRect(client, &r);
    dialog.Impl().SetOutputSize(r.xRight, r.yTop);
    const LONG fx = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME),
               fy = WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME);

    RecWin child("C", &dialog, 0);
    // Children of a dialog are native children of its frame, not of its client. Their native place
    // therefore includes the dialog border, fx and fy, which the library has to add when placing
    // and take off when reading back.
    ASSERT_EQ(WinQueryWindow(child.Impl().GetFrameHandle(), QW_PARENT), frame);
    child.SetPosSizePixel(Point(10, 20), Size(50, 40));
    SWP swp{};
    WinQueryWindowPos(child.Impl().GetFrameHandle(), &swp);
    EXPECT_EQ(swp.x, 10 + fx);
    // With an output height of 150 this is 150 - 20 - 40 + fy, that is 90 + fy. The title bar lies
    // above the output area and does not count.
    EXPECT_EQ(swp.y, r.yTop - 20 - 40 + fy);
    EXPECT_EQ(child.GetPosPixel(), Point(10, 20));
    EXPECT_EQ(child.OutputToScreenPixel(Point(0, 0)), dialog.OutputToScreenPixel(Point(10, 20)))
        << "where the dialog's output area has that point";
    child.SetPosPixel(Point(0, 0));
    EXPECT_EQ(child.GetPosPixel(), Point(0, 0));
    child.SetSizePixel(Size(30, 30));
    EXPECT_EQ(child.GetPosPixel(), Point(0, 0)) << "sizing keeps the top-left";
}

TEST_F(WindowTest, ClosedDropDownListsReportTheirSmallSizeAndCloseWhenHidden)
{
    RecWork frame("F");
    Place(frame, 100, 100);
    struct Case
    {
        ULONG style;
        bool entry; // has an entry field child
    } cases[] = {{CBS_DROPDOWN, true}, {CBS_DROPDOWNLIST, true}};
    for (const Case& c : cases)
    {
        const HWND combo =
            WinCreateWindow(frame.Impl().GetClientHandle(), WC_COMBOBOX, "", c.style | WS_VISIBLE, 0, 0, 120,
                            100, frame.Impl().GetClientHandle(), HWND_TOP, 600, nullptr, nullptr);
        ASSERT_NE(combo, 0u);
        Window list(WINDOW_NOTYPE, &frame, 0);
        // The control has no separate border window, so the same handle serves as frame and
        // client.
        list.Impl().SetNativeHandles(combo, combo, WINKIND_CONTROL | WINKIND_COMBOBOX | WINKIND_DROPDOWN);
        const HWND entry = WinWindowFromID(combo, CBID_EDIT);
        ASSERT_EQ(entry != 0, c.entry);
        SWP swp{};
        WinQueryWindowPos(entry, &swp);
        // Closed, the list counts with its entry field's height plus 5, while its full size stays
        // 120 x 100.
        EXPECT_EQ(list.GetSmallSizePixel(), Size(120, swp.cy + 5));
        EXPECT_EQ(list.GetSizePixel(), Size(120, 100)) << "open, the list counts";
        // Hidden, it closes its list.
        list.Impl().SetState(WINSTATE_VISIBLE, TRUE);
        WinSendMsg(combo, CBM_SHOWLIST, MPFROMLONG(TRUE), nullptr);
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)));
        list.Hide();
        EXPECT_FALSE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)));
        // The handles are cleared before the native window is destroyed, because the library
        // window lives on to the end of the round and must not hold a dead handle.
        list.Impl().ClearNativeHandles();
        WinDestroyWindow(combo);
    }
    // Without an entry field: the text height and the border.
    Window noEntry(WINDOW_NOTYPE, &frame, 0);
    RecWin plain("P", &frame, 0);
    plain.SetSizePixel(Size(80, 60));
    // Borrows the handles of plain, which has no entry field to measure. They are given up again
    // below, so that plain alone still refers to them when both objects are destroyed.
    noEntry.Impl().SetNativeHandles(plain.Impl().GetFrameHandle(), plain.Impl().GetClientHandle(),
                                    WINKIND_DROPDOWN);
    EXPECT_EQ(noEntry.GetSmallSizePixel(), Size(80, noEntry.GetTextSize(String()).Height() + 7));
    noEntry.Impl().ClearNativeHandles();
}

TEST_F(WindowTest, LibraryDrawnControlsAnswerDialogCodesAndMnemonics)
{
    RecWork frame("F");
    Place(frame, 100, 100);
    Window button(325, &frame, 0); // a library-drawn button
    button.Show();
    RecWin plain("P", &frame, 0);
    plain.Show();
    const HWND hb = button.Impl().GetClientHandle();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hb, WM_QUERYDLGCODE, nullptr, nullptr)), DLGC_PUSHBUTTON | DLGC_BUTTON);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(plain.Impl().GetClientHandle(), WM_QUERYDLGCODE, nullptr, nullptr)), 0u);
    // The letter after the tilde is compared without regard to case. Text without a tilde, or with
    // nothing after it, matches nothing, and neither does a disabled or hidden button.
    struct Case
    {
        const char* text;
        char asked;
        bool enabled, visible;
        ULONG matches;
    } cases[] = {
        {"~Open", 'o', true, true, 1},  {"~Open", 'O', true, true, 1},  {"Op~en", 'e', true, true, 1},
        {"~Open", 'p', true, true, 0},  {"Open", 'o', true, true, 0},   {"Open~", 'o', true, true, 0},
        {"~Open", 'o', false, true, 0}, {"~Open", 'o', true, false, 0},
    };
    for (const Case& c : cases)
    {
        button.SetText(c.text);
        // One button serves the whole table, so text, enabled state and visibility are set anew in
        // every round and nothing carries over from the row before.
        button.Enable(c.enabled);
        if (c.visible)
            button.Show();
        else
            button.Hide();
        EXPECT_EQ(LONGFROMMR(WinSendMsg(hb, WM_MATCHMNEMONIC, MPFROMSHORT(c.asked), nullptr)), c.matches)
            << c.text << " '" << c.asked << "' enabled " << c.enabled << " visible " << c.visible;
    }
}

TEST_F(WindowTest, FocusLeavingForAFloatingWindowKeepsTheApplicationActive)
{
    // WB_APP makes this the application window, so the test does not call MakeAppWindow and can
    // record the events of the window itself.
    RecWork app("A", WB_APP | WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE);
    Place(app, 100, 100);
    app.GrabFocus();
    driver.Pump();
    ASSERT_TRUE(d->appWindowActive);
    // A floating window as its creator leaves it: a frame of its own, its client bound.
    Window floating(WINDOW_NOTYPE, nullptr, 0);
    ULONG fcf = FCF_NOBYTEALIGN;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "LUWORK", "", 0, 0, 0, &client);
    WinSetWindowPos(frame, 0, 500, 100, 100, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    floating.Impl().SetNativeHandles(frame, client, WINKIND_FLOATINGWINDOW);
    // The client's window word holds the library window it belongs to. It is reset at the end,
    // while the native client still exists and before the library object goes away.
    WinSetWindowPtr(client, 0, &floating);
    g_log.clear();
    WinSetFocus(HWND_DESKTOP, client);
    driver.Pump();
    // The frame loses the focus but stays active, as a floating window counts as part of the
    // application. The flag checked below carries this from the focus change to the frame, and
    // must not be left set for the next one.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:LoseFocus"})) << "no Deactivate";
    EXPECT_TRUE(app.IsActive());
    EXPECT_TRUE(d->appWindowActive);
    EXPECT_FALSE(d->input.focusToFloatingWindow) << "used up by the frame";
    WinSetWindowPtr(client, 0, nullptr);
}

TEST_F(WindowTest, SetPosSizePixelSendsWhatChangedAndRaisesItsEvents)
{
    RecWork frame("F");
    Place(frame, 100, 100, 400, 300);
    RecWin child("C", &frame, 0);
    child.SetPosSizePixel(Point(10, 10), Size(50, 50));
    driver.Pump();
    const HWND h = child.Impl().GetClientHandle();
    struct Case
    {
        // Each row starts from the place the row before left. In "larger" the height grows from 50
        // to 60 with the top fixed, so the native bottom drops by 10: WM_MOVE arrives, yet the
        // library reports just a Resize.
        const char* what;
        Point pos;
        Size size;
        std::vector<ULONG> messages;
        std::vector<std::string> events;
    } cases[] = {
        {"the same place", Point(10, 10), Size(50, 50), {}, {}},
        // The top-left corner stays, so the native bottom-left moves: no Move for the library.
        {"larger", Point(10, 10), Size(80, 60), {WM_CALCVALIDRECTS, WM_SIZE, WM_MOVE}, {"C:Resize"}},
        {"moved", Point(20, 30), Size(80, 60), {WM_MOVE}, {"C:Move"}},
        {"both", Point(0, 0), Size(40, 40), {WM_CALCVALIDRECTS, WM_SIZE, WM_MOVE}, {"C:Resize", "C:Move"}},
    };
    for (const Case& c : cases)
    {
        g_log.clear();
        driver.ClearSpy();
        driver.Spy(h);
        child.SetPosSizePixel(c.pos, c.size);
        std::vector<ULONG> placing;
        // Other messages to the window are ignored. WM_ADJUSTWINDOWPOS is kept although no row
        // expects it, so its arrival would fail the test.
        for (ULONG m : driver.MessageNumbers(h))
            if (m == WM_ADJUSTWINDOWPOS || m == WM_CALCVALIDRECTS || m == WM_SIZE || m == WM_MOVE)
                placing.push_back(m);
        EXPECT_EQ(placing, c.messages) << c.what;
        EXPECT_EQ(g_log, c.events) << c.what;
        EXPECT_EQ(child.GetPosPixel(), c.pos) << c.what;
        EXPECT_EQ(child.GetOutputSizePixel(), c.size) << c.what;
        // Pumped only after the checks: the messages and events compared above must have come
        // within SetPosSizePixel itself.
        driver.Pump();
    }
}

namespace
{
HWND g_parentAtDestroy = 0;
PFNWP g_dyingSaved = nullptr;
// Put in front of the dialog frame's own procedure. At WM_DESTROY the window still has its parent,
// which can no longer be asked for once the window is gone. Every message goes on to the saved
// procedure, so the frame behaves as before.
MRESULT RecordParentAtDestroy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_DESTROY)
        g_parentAtDestroy = WinQueryWindow(hwnd, QW_PARENT);
    return g_dyingSaved(hwnd, msg, mp1, mp2);
}
} // namespace

TEST_F(WindowTest, AModalDialogOverAHiddenOneGoesToItsGrandparentBeforeItDies)
{
    RecWork owner("O");
    Place(owner, 100, 100);
    // Two modal dialogs as their creator leaves them, the first hidden under the second.
    auto makeDialog = [](Window& w)
    {
        ULONG fcf = FCF_DLGBORDER;
        HWND client = 0;
        const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "LUWORK", "", 0, 0, 0, &client);
        w.Impl().SetNativeHandles(frame, client, WINKIND_MODALDIALOG | WINKIND_DIALOG);
        return frame;
    };
    struct Case
    {
        // Decides the outcome: with the first dialog hidden, the second must hang on the owner's
        // frame when it dies; with it visible, the second stays on the desktop.
        bool firstVisible;
        bool grandparentExpected;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases)
    {
        Window first(WINDOW_NOTYPE, &owner, 0);
        makeDialog(first);
        first.Impl().SetState(WINSTATE_VISIBLE, c.firstVisible);
        auto* second = new Window(WINDOW_NOTYPE, &first, 0);
        const HWND frame = makeDialog(*second);
        // Subclassed after the handles are bound and before the deletion, so the recorder sees the
        // WM_DESTROY that the destructor causes. The recorded parent is reset each round, or a
        // value from the round before could pass for a new one.
        g_dyingSaved = WinSubclassWindow(frame, &RecordParentAtDestroy);
        g_parentAtDestroy = 0;
        delete second;
        EXPECT_EQ(g_parentAtDestroy, c.grandparentExpected ? owner.Impl().GetFrameHandle() : HWND_DESKTOP)
            << "first dialog visible " << c.firstVisible;
        EXPECT_FALSE(WinIsWindow(d->hab, frame));
    }
}
