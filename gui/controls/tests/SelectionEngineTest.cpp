/*
 * Drives a SelectionEngine with made-up mouse, keyboard and command events and checks which calls
 * it makes on its FunctionSet. A recorder stands in for a real list and writes each call down as a
 * short word, so that order and arguments can be compared as one vector. The tests go from single
 * clicks in each mode to click sequences that share an anchor, and then to the timer that repeats
 * moves outside the visible area. Time comes from the test driver, which advances it in
 * milliseconds and dispatches the messages that fall due.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/KeyCode.h"
#include "gui/app/WindowImpl.h"
#include "gui/controls/SelectionEngine.h"

#include <memory>
#include <string>
#include <vector>

using namespace ctltest;

namespace
{
// Records the engine's calls; entries at x = 10 and 30 are selected.
struct Recorder : FunctionSet
{
    std::vector<std::string> calls;
    void StartDrag() override { calls.push_back("drag"); }
    void SetAnchor() override { calls.push_back("anchor"); }
    void ClearAnchor() override { calls.push_back("clear"); }
    // A move that also selects gets the suffix "+sel": "move20+sel" selects at x = 20, while
    // "move10" only places the cursor there.
    BOOL MoveCursorTo(const Point& pos, BOOL dontSelect) override
    {
        calls.push_back("move" + std::to_string(pos.X()) + (dontSelect ? "" : "+sel"));
        return TRUE;
    }
    // Fixed answers that ignore the recorded calls: x = 10 still counts as selected after
    // "unselect10".
    BOOL IsSelectedAt(const Point& pos) override { return pos.X() == 10 || pos.X() == 30; }
    void UnselectAt(const Point& pos) override { calls.push_back("unselect" + std::to_string(pos.X())); }
    void UnselectAll() override { calls.push_back("none"); }
};

// Buttons and modifier keys share one word in the event, so they are joined with |. Only x varies,
// and it is what the recorder writes down.
MouseEvent Press(LONG x, USHORT modifiers = 0, USHORT clicks = 1, USHORT button = MOUSE_LEFT)
{
    return MouseEvent(Point(x, 5), clicks, 0, static_cast<USHORT>(button | modifiers));
}

using Calls = std::vector<std::string>;

// `result` is what the button-down call returns and `captured` tells whether the press is then
// being tracked. The two can differ: a Ctrl-click in RANGE_SELECTION is used up (TRUE) but
// captures nothing and makes no calls.
struct ClickCase
{
    SelectionMode mode;
    USHORT modifiers;
    LONG x;
    BOOL result;
    bool captured;
    Calls calls;
};

const ClickCase kClicks[] = {
    {SINGLE_SELECTION, 0, 20, TRUE, true, {"move20+sel"}},
    {SINGLE_SELECTION, KEY_MOD1, 20, TRUE, true, {"move20+sel"}}, // Ctrl alone: a plain click
    {SINGLE_SELECTION, KEY_SHIFT, 20, FALSE, false, {}},
    {SINGLE_SELECTION, KEY_SHIFT | KEY_MOD1, 20, FALSE, false, {}},
    {SINGLE_SELECTION, KEY_MOD2, 20, FALSE, false, {}},
    {RANGE_SELECTION, 0, 20, TRUE, true, {"none", "clear", "move20+sel"}},
    {RANGE_SELECTION, KEY_SHIFT, 20, TRUE, true, {"none", "anchor", "move20+sel"}},
    {RANGE_SELECTION, KEY_MOD1, 20, TRUE, false, {}},
    {RANGE_SELECTION, KEY_SHIFT | KEY_MOD1, 20, FALSE, false, {}},
    {MULTIPLE_SELECTION, 0, 20, TRUE, true, {"none", "clear", "move20+sel"}},
    {MULTIPLE_SELECTION, KEY_SHIFT, 20, TRUE, true, {"none", "anchor", "move20+sel"}},
    {MULTIPLE_SELECTION, KEY_MOD1, 20, TRUE, true, {"move20+sel"}},
    {MULTIPLE_SELECTION, KEY_MOD1, 10, TRUE, true, {"unselect10", "move10"}}, // deselects
    {MULTIPLE_SELECTION, KEY_SHIFT | KEY_MOD1, 20, TRUE, true, {"anchor", "move20+sel"}},
};
} // namespace

TEST_F(ControlTest, SelectionEngineClicksInEachMode)
{
    Window window(m_appWindow.get());
    window.Show();
    for (const ClickCase& c : kClicks)
    {
        // A new recorder and engine for each row keep an anchor or add mode left by one click from
        // changing the calls of the next.
        Recorder r;
        SelectionEngine engine(&window, &r);
        engine.SetSelectionMode(c.mode);
        EXPECT_EQ(engine.SelMouseButtonDown(Press(c.x, c.modifiers)), c.result)
            << c.mode << "/" << c.modifiers;
        EXPECT_EQ(r.calls, c.calls) << c.mode << "/" << c.modifiers << " x " << c.x;
        EXPECT_EQ(engine.IsButtonDown() != 0, c.captured) << c.mode << "/" << c.modifiers;
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP) == window.Impl().GetClientHandle(), c.captured);
        // The release is sent even when the press was refused. In both cases no capture may
        // remain, since the next row uses the same window.
        engine.SelMouseButtonUp(Press(c.x));
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    }
}

TEST_F(ControlTest, SelectionEngineSequencesKeepOrDropTheAnchor)
{
    Window window(m_appWindow.get());
    Recorder r;
    SelectionEngine engine(&window, &r);
    engine.SetSelectionMode(MULTIPLE_SELECTION);
    // A full press and release, so that each click starts with no button held while the anchor and
    // add mode carry over.
    auto click = [&](LONG x, USHORT mod)
    {
        engine.SelMouseButtonDown(Press(x, mod));
        engine.SelMouseButtonUp(Press(x, mod));
    };
    // Shift-clicks extend from one anchor; a Ctrl-click drops it, Shift+Ctrl adds a new range.
    click(20, 0);
    click(40, KEY_SHIFT);
    click(50, KEY_SHIFT);
    click(30, KEY_MOD1);
    click(60, KEY_SHIFT | KEY_MOD1);
    click(70, KEY_SHIFT | KEY_MOD1);
    // The click at 50 records only its move because the anchor set for 40 still holds. The
    // Ctrl-click at 30 hits a selected entry and so deselects it. The click at 60 sets an anchor
    // without "none", which keeps the earlier selection, and the one at 70 extends from that same
    // anchor.
    EXPECT_EQ(r.calls, (Calls{"none", "clear", "move20+sel", "none", "anchor", "move40+sel", "move50+sel",
                              "clear", "unselect30", "move30", "anchor", "move60+sel", "move70+sel"}));
    EXPECT_TRUE(engine.IsAddMode());
    // The keyboard: Shift keeps the anchor; a plain move in add mode only clears it.
    r.calls.clear();
    // The first argument stands for Shift. The first call records nothing because the anchor from
    // the clicks is still set; the second clears it and the third has to set a new one.
    engine.CursorPosChanging(TRUE, FALSE);
    engine.CursorPosChanging(FALSE, FALSE);
    engine.CursorPosChanging(TRUE, FALSE);
    EXPECT_EQ(r.calls, (Calls{"clear", "anchor"}));
    // A plain click ends add mode, so the plain cursor move after it drops the whole selection
    // ("none") and does not merely clear an anchor.
    click(20, 0);
    r.calls.clear();
    engine.CursorPosChanging(FALSE, FALSE);
    EXPECT_EQ(r.calls, (Calls{"none"}));
}

TEST_F(ControlTest, SelectionEngineIgnoresDoubleAndRightClicksAndMovesAfterACommand)
{
    Window window(m_appWindow.get());
    Recorder r;
    SelectionEngine engine(&window, &r);
    EXPECT_FALSE(engine.SelMouseButtonDown(Press(20, 0, 2)));
    EXPECT_FALSE(engine.SelMouseButtonDown(Press(20, 0, 1, MOUSE_RIGHT)));
    EXPECT_FALSE(engine.SelMouseMove(Press(20)));
    EXPECT_TRUE(r.calls.empty());

    // A context menu command ends the tracking of the held button, so the following move is not
    // used; a start-drag command leaves it running.
    struct Case
    {
        USHORT command;
        BOOL movesUsed;
    } const cases[] = {{COMMAND_CONTEXTMENU, FALSE}, {COMMAND_STARTDRAG, TRUE}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(engine.SelMouseButtonDown(Press(20)));
        engine.Command(CommandEvent(Point(20, 5), c.command, TRUE));
        EXPECT_EQ(engine.SelMouseMove(Press(22)), c.movesUsed) << c.command;
        engine.SelMouseButtonUp(Press(22));
        EXPECT_TRUE(engine.SelMouseButtonDown(Press(20))) << "the next press starts afresh";
        EXPECT_TRUE(engine.SelMouseMove(Press(21)));
        engine.SelMouseButtonUp(Press(21));
    }
}

TEST_F(ControlTest, SelectionEngineRepeatsOutsideTheVisibleAreaEvery50ms)
{
    Window window(m_appWindow.get());
    Recorder r;
    SelectionEngine engine(&window, &r);
    engine.SetVisibleArea(Rectangle(0, 0, 99, 99));
    engine.SelMouseButtonDown(Press(20));
    // y = 150 lies below the area's last row 99, so this move starts the timer.
    EXPECT_TRUE(engine.SelMouseMove(MouseEvent(Point(50, 150), 1, 0, MOUSE_LEFT)));
    EXPECT_TRUE(engine.IsTimerRunning());
    // Moves outside while the timer runs are only remembered.
    EXPECT_TRUE(engine.SelMouseMove(MouseEvent(Point(60, 150), 1, 0, MOUSE_LEFT)));
    r.calls.clear();
    std::vector<ULONG> at;
    // Advancing one millisecond at a time ties each recorded call to the exact time at which it
    // was made.
    for (ULONG t = 1; t <= 200; ++t)
    {
        const size_t before = r.calls.size();
        driver.Advance(1, [](QMSG& q) { Application::DispatchQueueMessage(q); });
        if (r.calls.size() != before)
            at.push_back(t);
    }
    EXPECT_EQ(at, (std::vector<ULONG>{50, 100, 150, 200}));
    // The repeated move goes to x = 60, the latest position remembered, and not to the 50 that
    // started the timer.
    EXPECT_EQ(r.calls.front(), "move60+sel");
    // Back inside: one more move there, then the repetition ends.
    EXPECT_TRUE(engine.SelMouseMove(MouseEvent(Point(40, 40), 1, 0, MOUSE_LEFT)));
    // The move inside has already been recorded, so clearing here leaves only what a timer still
    // running would add.
    r.calls.clear();
    driver.Advance(300, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(engine.IsTimerRunning());
}

// The recorder is declared outside both scopes and outlives the engine as well as the window, so
// it can still take down a call that comes too late.
TEST_F(ControlTest, SelectionEngineTimerStopsWithTheEngineOrItsWindow)
{
    Recorder r;
    {
        auto window = std::make_unique<Window>(m_appWindow.get());
        SelectionEngine engine(window.get(), &r);
        engine.SetVisibleArea(Rectangle(0, 0, 99, 99));
        engine.SelMouseButtonDown(Press(20));
        engine.SelMouseMove(MouseEvent(Point(50, 150), 1, 0, MOUSE_LEFT));
        // The window goes first while the engine lives on with its timer started. The engine has
        // to notice this by itself, as no button release follows.
        window.reset();
        r.calls.clear();
        driver.Advance(200, [](QMSG& q) { Application::DispatchQueueMessage(q); });
        EXPECT_TRUE(r.calls.empty()) << "the window is gone";
        EXPECT_FALSE(engine.IsTimerRunning());
    }
    Window window(m_appWindow.get());
    {
        // Now the engine goes first, with the button still held and the timer started, while its
        // window stays. A timer left behind would call into a destroyed object.
        SelectionEngine engine(&window, &r);
        engine.SetVisibleArea(Rectangle(0, 0, 99, 99));
        engine.SelMouseButtonDown(Press(20));
        engine.SelMouseMove(MouseEvent(Point(50, 150), 1, 0, MOUSE_LEFT));
    }
    r.calls.clear();
    driver.Advance(200, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    EXPECT_TRUE(r.calls.empty()) << "the engine is gone";
}
