/*
 * Drives the window manager from the test thread with injected mouse and key input and checks who
 * receives what, and in which order. Two sources of evidence are kept apart: messages still in the
 * queue, which TakeInput removes without dispatching, and messages that reached a window
 * procedure, which RecProc records and TakeSeen hands over. Tests therefore empty the record with
 * TakeSeen after building their windows, act, and then compare against an expected list. Several
 * effects, such as activation and key state, happen when a message is taken and not when it is
 * injected, so the place of each take matters.
 */
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/pm/PmControl.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinSysValues.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace pmtest;

namespace
{
// Lets clicks through to the window beneath.
MRESULT GlassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_HITTEST)
    {
        // Called for its record alone; its answer is dropped, so the hit test still shows up in
        // the list of seen messages.
        RecProc(hwnd, msg, mp1, mp2);
        return MRFROMLONG(static_cast<ULONG>(HT_TRANSPARENT));
    }
    return RecProc(hwnd, msg, mp1, mp2);
}

// A mouse message cut down to what routing decides: the window chosen and the point in that
// window's coordinates. The point is signed, as a captured window can get points outside itself.
struct Delivered
{
    HWND hwnd;
    ULONG msg;
    LONG x, y;
};

class PmInputTest : public PmTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the registration uses its m_hab. A failed assertion here
        // makes the test body be skipped.
        PmTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(m_hab, "GLASS", &GlassProc, 0, 4));
    }
    // The point is relative to the parent. HWND_TOP puts each new window above its siblings, so
    // creation order sets the z-order until something raises another window.
    HWND MakeAt(HWND parent, PCSZ cls, LONG x, LONG y, LONG cx, LONG cy)
    {
        return WinCreateWindow(parent, cls, "", WS_VISIBLE, x, y, cx, cy, 0, HWND_TOP, 0, nullptr, nullptr);
    }
    // Takes the queued input messages one by one, noting where each went and its window point.
    std::vector<Delivered> TakeInput()
    {
        std::vector<Delivered> out;
        QMSG q;
        // The filter leaves messages outside the mouse range in the queue. Removing a message here
        // has the same effects as in a real message loop, activation included. The casts to SHORT
        // bring back the sign: -5 travels as 65531 in its half of mp1 and becomes -5 again.
        while (WinPeekMsg(m_hab, &q, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            out.push_back({q.hwnd, q.msg, static_cast<SHORT>(SHORT1FROMMP(q.mp1)),
                           static_cast<SHORT>(SHORT2FROMMP(q.mp1))});
        return out;
    }
    // Works on its own copy, so the caller's list stays whole and calls can be nested to drop
    // several message numbers.
    static std::vector<Seen> Without(std::vector<Seen> seen, ULONG msg)
    {
        std::erase_if(seen, [&](const Seen& s) { return s.msg == msg; });
        return seen;
    }
};

// Order counts, and so do window, message and mp1; nothing else is compared. The size check comes
// first because the loop indexes both lists by the same number.
bool Same(const std::vector<Seen>& seen, const std::vector<Seen>& expected)
{
    if (seen.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i].hwnd != expected[i].hwnd || seen[i].msg != expected[i].msg ||
            seen[i].mp1 != expected[i].mp1)
            return false;
    return true;
}

// WM_ADJUSTWINDOWPOS carries a pointer: only that it came counts here.
std::vector<Seen> NoPointers(std::vector<Seen> seen)
{
    // An address differs from run to run; with 0 in its place the entry matches the 0 written in
    // the expected lists.
    for (Seen& s : seen)
        if (s.msg == WM_ADJUSTWINDOWPOS)
            s.mp1 = 0;
    return seen;
}

// Text for a failed comparison. Low handle word 3, message 15 and mp1 1 print as "3:15(1)".
// Handles that differ in their high bits alone look the same here, though Same tells them apart.
std::string Show(const std::vector<Seen>& seen)
{
    std::string out;
    for (const Seen& s : seen)
        out += std::to_string(s.hwnd & 0xFFFF) + ":" + std::to_string(s.msg) + "(" + std::to_string(s.mp1) +
               ") ";
    return out;
}
} // namespace

TEST_F(PmInputTest, FocusBetweenTwoTopLevelWindowsLosingSideFirst)
{
    const HWND frameA = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    const HWND childA = MakeAt(frameA, "REC", 0, 0, 10, 10);
    const HWND frameB = MakeAt(HWND_DESKTOP, "REC", 200, 0, 100, 100);
    const HWND childB = MakeAt(frameB, "REC", 0, 0, 10, 10);
    // Also activates frameA and so lifts it above frameB, which was created later and lay on top.
    // That is why frameB has to be raised again below.
    WinSetFocus(HWND_DESKTOP, childA);
    TakeSeen();
    WinSetFocus(HWND_DESKTOP, childB);
    const ULONG a = static_cast<ULONG>(childA), b = static_cast<ULONG>(childB);
    // The losing side hears everything before the gaining side hears anything. The inner order is
    // mirrored: selection is dropped before activation, but set after it. In the focus messages
    // mp1 names the window at the other end of the change.
    const std::vector<Seen> expected = {
        {childA, WM_FOCUSCHANGE, b},
        {frameA, WM_SETSELECTION, FALSE},
        {frameA, WM_ACTIVATE, FALSE},
        {childA, WM_SETFOCUS, b},
        // B lies beneath A in the z-order: brought to the top before it hears of the focus.
        {frameB, WM_ADJUSTWINDOWPOS, 0},
        {childB, WM_FOCUSCHANGE, a},
        {frameB, WM_ACTIVATE, TRUE},
        {frameB, WM_SETSELECTION, TRUE},
        {childB, WM_SETFOCUS, a},
    };
    // Kept in a variable because taking empties the record, and the failure text must show the
    // very list that was compared.
    const auto seen = NoPointers(TakeSeen());
    EXPECT_TRUE(Same(seen, expected)) << Show(seen);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frameB);
    // Within one top-level window there is no activation.
    const HWND childB2 = MakeAt(frameB, "REC", 20, 0, 10, 10);
    // Drops what the creation of childB2 recorded, so that the next list holds the focus change
    // alone.
    TakeSeen();
    WinSetFocus(HWND_DESKTOP, childB2);
    const std::vector<Seen> inside = {{childB, WM_FOCUSCHANGE, static_cast<ULONG>(childB2)},
                                      {childB, WM_SETFOCUS, static_cast<ULONG>(childB2)},
                                      {childB2, WM_FOCUSCHANGE, b},
                                      {childB2, WM_SETFOCUS, b}};
    const auto seenInside = TakeSeen();
    EXPECT_TRUE(Same(seenInside, inside)) << Show(seenInside);
    // Activating A again restores the focus A had.
    WinSetActiveWindow(HWND_DESKTOP, frameA);
    // The call named just the frame; childA comes back because the frame's last focus window was
    // remembered while B was active.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), childA);
}

TEST_F(PmInputTest, ClickOnAnInactiveWindowActivatesItBeforeThePress)
{
    const HWND frameA = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    const HWND frameB = MakeAt(HWND_DESKTOP, "REC", 200, 0, 100, 100);
    const HWND clientB = MakeAt(frameB, "REC", 10, 10, 50, 50);
    WinSetFocus(HWND_DESKTOP, frameA);
    TakeSeen();
    // clientB covers 210 to 260 by 10 to 60 on the screen, 200 + 10 and 0 + 10 being its origin,
    // so this point falls on it at (10, 20).
    ASSERT_TRUE(m_driver.InjectMouse(220, 30, WM_BUTTON1DOWN));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frameA) << "not before the press is taken";
    QMSG q;
    // Taking the press activates frameB before the call returns, which the check ahead of the
    // dispatch proves.
    ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(q.hwnd, clientB);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frameB);
    // Without the dispatch the press would not reach the window procedure and would be absent from
    // the record.
    WinDispatchMsg(m_hab, &q);
    auto seen = Without(TakeSeen(), WM_HITTEST);
    // Must stop the test if it fails, since front and back of an empty vector are undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().msg, WM_BUTTON1DOWN) << "the press comes after the activation";
    EXPECT_EQ(seen.back().hwnd, clientB);
    EXPECT_EQ(seen.front().hwnd, frameA);
    EXPECT_EQ(seen.front().msg, WM_FOCUSCHANGE);
    // A press on the window already active activates nothing.
    os2::pm::InjectMouse(220, 30, WM_BUTTON1UP, 0);
    os2::pm::InjectMouse(230, 30, WM_BUTTON2DOWN, 0);
    // The result is not needed, but the messages must be taken: an activation would happen at that
    // moment. As nothing is dispatched, the presses themselves do not enter the record.
    TakeInput();
    // WM_SETFOCUS is filtered out as well, so such a message would pass; a WM_ACTIVATE,
    // WM_SETSELECTION or WM_FOCUSCHANGE would fail the check.
    EXPECT_TRUE(Without(Without(TakeSeen(), WM_HITTEST), WM_SETFOCUS).empty());
}

TEST_F(PmInputTest, HitTestingRoutesThroughTransparentAndDropsDisabled)
{
    const HWND back = MakeAt(HWND_DESKTOP, "REC", 0, 0, 200, 200);
    const HWND under = MakeAt(back, "REC", 50, 50, 100, 100);
    const HWND glass = MakeAt(back, "GLASS", 0, 0, 200, 200);
    // With SWP_ZORDER alone the zeros for position and size are ignored; the glass stays as large
    // as its parent and covers both other windows.
    WinSetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    WinSetFocus(HWND_DESKTOP, back);
    // The glass declines both points. (60, 70) then falls on "under", whose origin is (50, 50),
    // giving (10, 20); (10, 10) misses it and goes to the parent.
    os2::pm::InjectMouse(60, 70, WM_MOUSEMOVE, 0);
    os2::pm::InjectMouse(10, 10, WM_MOUSEMOVE, 0);
    auto got = TakeInput();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, under);
    EXPECT_EQ(got[0].x, 10);
    EXPECT_EQ(got[0].y, 20);
    EXPECT_EQ(got[1].hwnd, back);
    WinEnableWindow(under, FALSE);
    // The disabled window swallows the press: it is not passed on to the window behind, and FALSE
    // reports that nothing was queued.
    EXPECT_FALSE(os2::pm::InjectMouse(60, 70, WM_BUTTON1DOWN, 0));
    EXPECT_TRUE(TakeInput().empty());
    // Outside every window nothing takes it.
    EXPECT_FALSE(os2::pm::InjectMouse(500, 500, WM_MOUSEMOVE, 0));
    // A click at a window point lands there, in window coordinates.
    WinEnableWindow(under, TRUE);
    // The last argument is the button, and a click is a press plus a release, hence two messages.
    // The point arrives as (3, 4), not as the screen point (53, 54).
    ASSERT_TRUE(m_driver.Click(under, 3, 4, 2));
    got = TakeInput();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ((std::vector<LONG>{static_cast<LONG>(got[0].hwnd == under), got[0].x, got[0].y}),
              (std::vector<LONG>{1, 3, 4}));
    EXPECT_EQ(got[1].msg, WM_BUTTON2UP);
    // There is no button 4, so the click is refused.
    EXPECT_FALSE(m_driver.Click(under, 3, 4, 4));
}

TEST_F(PmInputTest, CaptureTakesEveryMouseMessage)
{
    const HWND a = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    const HWND b = MakeAt(HWND_DESKTOP, "REC", 300, 300, 100, 100);
    WinSetFocus(HWND_DESKTOP, a);
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, a));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), a);
    TakeSeen();
    // The point lies inside b, yet the message goes to a. As a's origin is (0, 0), the window
    // point equals the screen point, 350, far beyond its width of 100.
    os2::pm::InjectMouse(350, 320, WM_BUTTON1DOWN, 0);
    os2::pm::InjectMouse(-5, 20, WM_BUTTON1UP, 0);
    auto got = TakeInput();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, a);
    EXPECT_EQ(got[0].x, 350);
    EXPECT_EQ(got[1].x, -5);
    EXPECT_TRUE(Without(TakeSeen(), WM_NULL).empty()) << "no hit testing while captured";
    // The press over b has been taken by now, so this shows that a captured press does not
    // activate the window under the pointer.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    // A zero window releases the capture, after which the same point is routed by position again.
    WinSetCapture(HWND_DESKTOP, 0);
    os2::pm::InjectMouse(350, 320, WM_MOUSEMOVE, 0);
    got = TakeInput();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, b);
    // A captured window that goes away releases the capture.
    WinSetCapture(HWND_DESKTOP, b);
    WinDestroyWindow(b);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

// Both limits are inclusive. Each row is measured from the press in the row before it, so the rows
// depend on their order. Row two moves by 4 and 3 after 300 ms and just qualifies; row four moves
// 5 in x, row five 4 in y, and each of those starts a new series.
TEST_F(PmInputTest, PressSeriesFollowsDoubleClickTimeAndDistance)
{
    MakeAt(HWND_DESKTOP, "REC", 0, 0, 500, 500);
    WinSetSysValue(HWND_DESKTOP, SV_DBLCLKTIME, 300);
    WinSetSysValue(HWND_DESKTOP, SV_CXDBLCLK, 4);
    WinSetSysValue(HWND_DESKTOP, SV_CYDBLCLK, 3);
    struct Press
    {
        ULONG afterMs;
        LONG x, y;
        ULONG button; // WM_BUTTONnDOWN
        ULONG expected;
    };
    const Press series[] = {
        {0, 100, 100, WM_BUTTON1DOWN, WM_BUTTON1DOWN},
        {300, 104, 97, WM_BUTTON1DOWN, WM_BUTTON1DBLCLK}, // exactly the time and distance
        {10, 104, 97, WM_BUTTON1DOWN, WM_BUTTON1DOWN},    // after a double click: a new series
        {10, 109, 97, WM_BUTTON1DOWN, WM_BUTTON1DOWN},    // x one more than the distance
        {10, 109, 101, WM_BUTTON1DOWN, WM_BUTTON1DOWN},   // y one more
        {301, 109, 101, WM_BUTTON1DOWN, WM_BUTTON1DOWN},  // one millisecond late
        {10, 109, 101, WM_BUTTON2DOWN, WM_BUTTON2DOWN},   // another button
        {10, 109, 101, WM_BUTTON2DOWN, WM_BUTTON2DBLCLK},
    };
    for (const Press& p : series)
    {
        // The clock is moved by hand, so the limits are hit to the millisecond without waiting.
        os2::testing::AdvanceClock(p.afterMs);
        ASSERT_TRUE(os2::pm::InjectMouse(p.x, p.y, p.button, 0));
        auto got = TakeInput();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].msg, p.expected) << "press at " << p.x << "," << p.y << " after " << p.afterMs;
    }
}

TEST_F(PmInputTest, KeyStateFollowsTheMessagesTaken)
{
    const HWND w = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    WinSetFocus(HWND_DESKTOP, w);
    os2::pm::InjectMouse(10, 10, WM_BUTTON1DOWN, KC_CTRL);
    // Bit 0x8000 means the key is down. The state changes with messages taken, not with messages
    // injected, so a program sees the keys as they were at the message it is handling.
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000, 0) << "not yet taken";
    QMSG q;
    ASSERT_TRUE(WinPeekMsg(m_hab, &q, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000, 0) << "a look is no taking";
    ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000, 0x8000);
    // Ctrl had no message of its own; its state comes from the KC_CTRL flag carried by the press.
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000, 0x8000);
    os2::pm::InjectMouse(10, 10, WM_BUTTON1UP, 0);
    // The release is queued but not taken, so the button still counts as down.
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000, 0x8000);
    ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
    // The whole value is compared: the down bit is gone, and the low bit, flipped once by the
    // press, remains.
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1), 1) << "up, toggled once";
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000, 0);
    // Virtual keys of WM_CHAR.
    m_driver.InjectInput(w, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_SHIFT, 0), MPFROM2SHORT(0, VK_SHIFT));
    ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000, 0x8000);
    m_driver.InjectInput(w, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_KEYUP, 0), MPFROM2SHORT(0, VK_SHIFT));
    ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000, 0);
    // One past the largest one-byte key code; the answer is 0, as for a key that is up.
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, 0x100), 0);
}

TEST_F(PmInputTest, SetPointerPosAlwaysMovesTheMouse)
{
    const HWND w = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    WinSetPointerPos(HWND_DESKTOP, 40, 50);
    WinSetPointerPos(HWND_DESKTOP, 40, 50); // no move, still a message
    auto got = TakeInput();
    // Two messages show that equal moves in a row are neither dropped nor merged.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].hwnd, w);
    EXPECT_EQ(got[1].msg, WM_MOUSEMOVE);
    EXPECT_EQ(got[1].x, 40);
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    EXPECT_EQ(p.y, 50);
}

TEST_F(PmInputTest, FocusMovesToAWindowOfAnotherQueueInTheSameOrder)
{
    // A second thread with its own queue stands for another program.
    std::atomic<HWND> otherWindow{0};
    std::atomic<bool> stop{false};
    std::thread other(
        [&]
        {
            // Queue and windows belong to the thread that creates them, so the initialization has
            // to run in here. The class "REC" registered by the main thread can be used from this
            // one.
            const HAB hab = WinInitialize(0);
            WinCreateMsgQueue(hab, 10);
            otherWindow = WinCreateWindow(HWND_DESKTOP, "REC", "", WS_VISIBLE, 300, 0, 50, 50, 0, HWND_TOP, 0,
                                          nullptr, nullptr);
            QMSG q;
            // Polls instead of blocking in WinGetMsg, which might not return after stop is set.
            // The loop also has to keep running during the focus change, as messages sent to this
            // thread's window are handled when it asks for messages.
            while (!stop)
                if (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
                    WinDispatchMsg(hab, &q);
            WinTerminate(hab);
        });
    // The window handle doubles as the signal that the thread is ready.
    while (!otherWindow)
        std::this_thread::yield();
    const HWND mine = MakeAt(HWND_DESKTOP, "REC", 0, 0, 50, 50);
    WinSetFocus(HWND_DESKTOP, mine);
    TakeSeen();
    WinSetFocus(HWND_DESKTOP, otherWindow);
    const HWND theirs = otherWindow;
    // Same order as between two windows of one queue. Here each top-level window is its own focus
    // window, so it gets the activation and the focus messages alike. The record is shared by both
    // threads and read as soon as WinSetFocus returns.
    const std::vector<Seen> expected = {
        {mine, WM_FOCUSCHANGE, static_cast<ULONG>(theirs)},
        {mine, WM_SETSELECTION, FALSE},
        {mine, WM_ACTIVATE, FALSE},
        {mine, WM_SETFOCUS, static_cast<ULONG>(theirs)},
        {theirs, WM_ADJUSTWINDOWPOS, 0},
        {theirs, WM_FOCUSCHANGE, static_cast<ULONG>(mine)},
        {theirs, WM_ACTIVATE, TRUE},
        {theirs, WM_SETSELECTION, TRUE},
        {theirs, WM_SETFOCUS, static_cast<ULONG>(mine)},
    };
    // The other thread paints its window whenever it gets to it: that is not part of the order.
    auto seen = NoPointers(TakeSeen());
    std::erase_if(seen, [](const Seen& s) { return s.msg == WM_PAINT; });
    EXPECT_TRUE(Same(seen, expected)) << Show(seen);
    // Compares queues: the active window must belong to a queue other than the test's own.
    EXPECT_NE(WinQueryWindowULong(WinQueryActiveWindow(HWND_DESKTOP), QWL_HMQ), m_hmq);
    // Has to come before the join, which would otherwise wait for a loop that does not end.
    stop = true;
    other.join();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), 0u) << "the other program's windows are gone";
}

TEST_F(PmInputTest, AlarmsAreRecordedByType)
{
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_ERROR));
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_NOTE));
    // An unknown type is refused and must leave the three counts below untouched.
    EXPECT_FALSE(WinAlarm(HWND_DESKTOP, 7));
    EXPECT_EQ(os2::pm::AlarmCount(WA_ERROR), 2u);
    EXPECT_EQ(os2::pm::AlarmCount(WA_NOTE), 1u);
    EXPECT_EQ(os2::pm::AlarmCount(WA_WARNING), 0u);
}

// The level runs 0, 0 after a surplus show, 2 after two hides, 1 after one show. Were it to drop
// to -1 at first, the two hides would reach just 1.
TEST_F(PmInputTest, PointerHideLevelNeverBelowZero)
{
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL), 0);
    WinShowPointer(HWND_DESKTOP, TRUE);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL), 0);
    WinShowPointer(HWND_DESKTOP, FALSE);
    WinShowPointer(HWND_DESKTOP, FALSE);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL), 2);
    WinShowPointer(HWND_DESKTOP, TRUE);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_POINTERLEVEL), 1);
}

TEST_F(PmInputTest, TextCursorBelongsToOneWindow)
{
    const HWND a = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    const HWND b = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    CURSORINFO ci{};
    EXPECT_FALSE(WinQueryCursorInfo(HWND_DESKTOP, &ci));
    EXPECT_FALSE(WinCreateCursor(a, 5, 5, 0, 0, CURSOR_SETPOS, nullptr)) << "no cursor to move";
    // A width of 0 is replaced, and comes back as 1 in the query below; the height of 12 is kept.
    // The clip rectangle reaches to 100, the width of the window.
    ASSERT_TRUE(WinCreateCursor(a, 10, 20, 0, 12, CURSOR_SOLID | CURSOR_FLASH, nullptr));
    EXPECT_FALSE(os2::pm::CursorVisible()) << "created hidden";
    WinShowCursor(a, TRUE);
    EXPECT_TRUE(os2::pm::CursorVisible());
    ASSERT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &ci));
    EXPECT_EQ((std::vector<LONG>{ci.x, ci.y, ci.cx, ci.cy}), (std::vector<LONG>{10, 20, 1, 12}));
    EXPECT_EQ(ci.rclClip.xRight, 100);
    // CURSOR_SETPOS uses the point and ignores the size: the zeros leave the cursor at 1 by 12.
    ASSERT_TRUE(WinCreateCursor(a, 30, 40, 0, 0, CURSOR_SETPOS, nullptr));
    WinQueryCursorInfo(HWND_DESKTOP, &ci);
    EXPECT_EQ((std::vector<LONG>{ci.x, ci.y, ci.cx, ci.cy}), (std::vector<LONG>{30, 40, 1, 12}));
    EXPECT_TRUE(os2::pm::CursorVisible()) << "moving keeps it shown";
    // Another window's cursor replaces it; destroying that window destroys the cursor.
    EXPECT_FALSE(WinDestroyCursor(b));
    ASSERT_TRUE(WinCreateCursor(b, 0, 0, 2, 2, CURSOR_SOLID, nullptr));
    EXPECT_FALSE(WinShowCursor(a, TRUE));
    WinDestroyWindow(b);
    EXPECT_FALSE(WinQueryCursorInfo(HWND_DESKTOP, &ci));
}

// The context menu follows the press, not the release. A drag begins once the pointer is 5 away
// from the press: 54 is still within the distance, 55 starts it, and 70 does not start it a second
// time. The cases share state: the second leaves button 2 down, and the third begins with its
// release.
TEST_F(PmInputTest, ContextMenuAndBeginDragFollowTheMessagesThatStartThem)
{
    MakeAt(HWND_DESKTOP, "REC", 0, 0, 200, 200);
    struct Step
    {
        LONG x, y;
        ULONG msg;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<ULONG> expected;
    };
    const Case cases[] = {
        {"press and release",
         {{50, 50, WM_BUTTON2DOWN}, {50, 50, WM_BUTTON2UP}},
         {WM_BUTTON2DOWN, WM_CONTEXTMENU, WM_BUTTON2UP}},
        {"drag beyond the distance",
         {{50, 50, WM_BUTTON2DOWN}, {54, 50, WM_MOUSEMOVE}, {55, 50, WM_MOUSEMOVE}, {70, 50, WM_MOUSEMOVE}},
         {WM_BUTTON2DOWN, WM_CONTEXTMENU, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_BEGINDRAG, WM_MOUSEMOVE}},
        {"moves after the release start nothing",
         {{50, 50, WM_BUTTON2UP}, {90, 90, WM_MOUSEMOVE}},
         {WM_BUTTON2UP, WM_MOUSEMOVE}},
        {"button 1 neither",
         {{50, 50, WM_BUTTON1DOWN}, {90, 90, WM_MOUSEMOVE}},
         {WM_BUTTON1DOWN, WM_MOUSEMOVE}},
    };
    for (const Case& c : cases)
    {
        os2::testing::AdvanceClock(1000); // no double clicks between cases
        std::vector<ULONG> got;
        for (const Step& st : c.steps)
        {
            os2::pm::InjectMouse(st.x, st.y, st.msg, 0);
            // Collected after each step, so that a follow-up message lands right behind the input
            // that caused it.
            for (const Delivered& d : TakeInput())
                got.push_back(d.msg);
            QMSG q;
            // These two numbers lie outside the range TakeInput asks for. Narrow filters fetch
            // them and leave unrelated messages in the queue.
            while (WinPeekMsg(m_hab, &q, 0, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE) ||
                   WinPeekMsg(m_hab, &q, 0, WM_BEGINDRAG, WM_BEGINDRAG, PM_REMOVE))
                got.push_back(q.msg);
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}
