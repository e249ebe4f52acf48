// Tracking frames with the mouse and the keys, reparenting, flashing, task-list entries and the
// attributes of system-menu items.
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/gpi/Gpi.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinTrack.h"
#include "os2/testing/GpiTesting.h"

#include <cstring>
#include <string>

using namespace pmtest;

namespace
{
// Checks window-manager behaviour by posing real windows, feeding them scripted input and reading
// back positions, pixels, pointers and return values. Tracking is modal: the call that starts it
// does not return until a release or a key ends it, so what should happen meanwhile is queued
// first as driver steps, which the tracking loop itself runs. The fixture builds a frame of known
// place, 300 x 200 at (100, 100), and plays whole drags on it. Many tables carry one frame from
// case to case, so their rows depend on their order. Coordinates have their origin at the bottom
// left, so a larger y is higher up.
constexpr ULONG kFull = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_TASKLIST;

// Gives position and size as one vector, so that a failed comparison prints all four numbers.
std::vector<LONG> PosOf(HWND hwnd)
{
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.cx, swp.cy};
}

// Whether a colour (index and its RGB value) filled into the window through a PS of its own
// shows at its centre: nothing shows while its tree is locked for update.
bool FillShows(const os2::testing::PmDriver& driver, HWND hwnd, LONG colour, ULONG rgb)
{
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    const HPS ps = WinGetPS(hwnd);
    WinFillRect(ps, &r, colour);
    WinReleasePS(ps);
    POINTL centre{r.xRight / 2, r.yTop / 2};
    // The presentation space works in window coordinates but the pixel is read from the screen, so
    // the centre is mapped to the desktop first.
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &centre, 1);
    return driver.Pixel(centre.x, centre.y) == rgb;
}

// The frame's own answer, raised to a fixed minimum as a program's subclass raises it.
POINTL g_minTrack{0, 0};
// The procedure that was replaced. It has to be set before a drag starts, because the subclass
// hands every message on to it.
PFNWP g_savedFrameProc = nullptr;
MRESULT LimitingFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The frame fills in the TRACKINFO first and the limits are raised afterwards; in the other
    // order its own answer would overwrite them. Taking the larger value means a minimum the frame
    // already sets higher is kept.
    const MRESULT r = g_savedFrameProc(hwnd, msg, mp1, mp2);
    if (msg == WM_QUERYTRACKINFO)
    {
        auto* ti = static_cast<TRACKINFO*>(PVOIDFROMMP(mp2));
        ti->ptlMinTrackSize.x = std::max(ti->ptlMinTrackSize.x, g_minTrack.x);
        ti->ptlMinTrackSize.y = std::max(ti->ptlMinTrackSize.y, g_minTrack.y);
    }
    return r;
}

class PmTrackTest : public PmTest
{
protected:
    HWND MakeFrame(ULONG fcf, HWND& client, PCSZ title = "Title")
    {
        // The flags are passed by address, which is why the parameter is a copy of its own. The
        // client is a "REC" window and comes back through the reference.
        const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "REC", title, 0, 0, 0, &client);
        // A place and size are set explicitly because the tests compute their press points from
        // them; the pump then lets the frame paint before anything is probed.
        WinSetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        m_driver.Pump();
        return frame;
    }
    // A press at a screen point, then, as the hand would follow once tracking runs, moves to
    // another and the release there.
    void Drag(POINTL from, POINTL to)
    {
        // The press is injected before the steps are queued, and the steps wait until some loop
        // looks for input. If tracking starts, that is its loop, inside the dispatch of the press
        // below.
        m_driver.InjectMouse(from.x, from.y, WM_BUTTON1DOWN);
        m_driver.AddStep([=, this]
                         { m_driver.InjectMouse((from.x + to.x) / 2, (from.y + to.y) / 2, WM_MOUSEMOVE); });
        m_driver.AddStep([=, this] { m_driver.InjectMouse(to.x, to.y, WM_MOUSEMOVE); });
        m_driver.AddStep([=, this] { m_driver.InjectMouse(to.x, to.y, WM_BUTTON1UP); });
        // Dispatched outside the driver's pump, whose loops run no steps.
        QMSG press{};
        while (WinPeekMsg(m_hab, &press, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(m_hab, &press);
        // A press that started no tracking leaves its steps for the next loop.
        while (m_driver.PendingSteps())
        {
            QMSG q{};
            // Looking without removing gives the next step its turn and leaves the message it
            // injects for Pump to dispatch. This empties the step list, so no move or release
            // leaks into the next drag.
            WinPeekMsg(m_hab, &q, 0, 0, 0, PM_NOREMOVE);
            m_driver.Pump();
        }
    }
};
} // namespace

// Drags one frame through a chain of cases, each starting where the last one left it. The fourth,
// for example, takes the bottom-right corner of a 370 x 210 frame at (110, 70) by (-359, +300).
// That would leave a width of 11 and a negative height, so the 180 x 120 minimum holds: left stays
// 110, the top stays 280, and the bottom stops at 280 - 120 = 160.
TEST_F(PmTrackTest, DraggingTheTitleBarAndTheBordersMovesAndSizesTheFrame)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client);
    // The subclass is what makes the 180 x 120 minimum apply, and it is taken off again at the end
    // of the test.
    g_savedFrameProc = WinSubclassWindow(frame, &LimitingFrameProc);
    g_minTrack = {180, 120};
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    struct Case
    {
        const char* what;
        POINTL from, to;
        std::vector<LONG> pos; // x, y, cx, cy after the drag
    } cases[] = {
        {"the title bar moves it", {250, 295 - b}, {280, 275 - b}, {130, 80, 300, 200}},
        {"the right border widens it", {130 + 299, 150}, {130 + 299 + 50, 150}, {130, 80, 350, 200}},
        {"the bottom-left corner", {130, 80}, {110, 70}, {110, 70, 370, 210}},
        // The tracked edges give way, the others stay: right and bottom here.
        {"not below the minimum the frame asks for",
         {110 + 369, 70},
         {110 + 10, 70 + 300},
         {110, 160, 180, 120}},
        {"the top edge stops at the minimum from above", {150, 160 + 119}, {150, 0}, {110, 160, 180, 120}},
        {"inside the client nothing is tracked", {200, 200}, {260, 240}, {110, 160, 180, 120}},
    };
    for (const Case& c : cases)
    {
        m_driver.Advance(1000); // no double clicks
        Drag(c.from, c.to);
        EXPECT_EQ(PosOf(frame), c.pos) << c.what;
    }
    WinSubclassWindow(frame, g_savedFrameProc);
}

// Looks at the screen from inside a running drag. One step moves the mouse, the next probes the
// band, the pointer and the lock and then sends Esc. The results go into locals and are compared
// once tracking has returned.
TEST_F(PmTrackTest, TheBandShowsInvertedOnTheLockedScreenWithThePointerOfWhatIsTracked)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client);
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    const HPOINTER before = WinQueryPointer(HWND_DESKTOP);
    // A window outside the tracked frame's tree: it draws nothing only while the whole screen
    // is locked.
    const HWND other = WinCreateWindow(HWND_DESKTOP, "REC", "", WS_VISIBLE, 600, 450, 40, 40, 0, HWND_TOP, 0,
                                       nullptr, nullptr);
    // The probes follow from the move by (30, -20). The title bar shifts the whole rectangle, so
    // its bottom edge goes from y 100 to 80; the right border shifts only its edge, from x 399 to
    // 429; the corner brings the bottom edge to 80 and the left one to 130, and x 200 lies on that
    // bottom edge.
    struct Case
    {
        const char* what;
        POINTL from;
        LONG pointer;
        POINTL probe; // on the band once the pointer moved by (30, -20), outside the frame
    } cases[] = {
        {"the title bar", {250, 295 - b}, SPTR_MOVE, {250, 80}},
        {"the right border", {100 + 299, 150}, SPTR_SIZEWE, {100 + 299 + 30, 150}},
        {"the bottom-left corner", {100, 100}, SPTR_SIZENESW, {200, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Puts the frame back in the starting place for which the press and probe points were
        // worked out.
        WinSetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE);
        m_driver.Pump();
        const ULONG desktop = os2::testing::ProbeScreen(c.probe.x, c.probe.y);
        // Both windows turn blue while nothing is locked. This shows that filling works at all,
        // and gives the red fills during tracking something to differ from.
        ASSERT_TRUE(FillShows(m_driver, client, CLR_BLUE, 0x0000FF));
        ASSERT_TRUE(FillShows(m_driver, other, CLR_BLUE, 0x0000FF));
        ULONG during = desktop;
        HPOINTER pointer = 0;
        bool drawnWhileTracking = true;
        m_driver.Advance(1000);
        m_driver.InjectMouse(c.from.x, c.from.y, WM_BUTTON1DOWN);
        m_driver.AddStep([&] { m_driver.InjectMouse(c.from.x + 30, c.from.y - 20, WM_MOUSEMOVE); });
        // A step of its own, so that the tracking loop can handle the move before the band is
        // probed.
        m_driver.AddStep(
            [&]
            {
                during = os2::testing::ProbeScreen(c.probe.x, c.probe.y);
                pointer = WinQueryPointer(HWND_DESKTOP);
                drawnWhileTracking = FillShows(m_driver, client, CLR_RED, 0xFF0000) ||
                                     FillShows(m_driver, other, CLR_RED, 0xFF0000);
                m_driver.InjectInput(frame, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROM2SHORT(0, VK_ESC));
            });
        QMSG q{};
        // Dispatching the press runs the whole drag, steps included, so the locals captured by
        // reference are filled in when this loop ends.
        while (WinPeekMsg(m_hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(m_hab, &q);
        // The band inverts what lies beneath it, so all 24 colour bits of the earlier pixel are
        // flipped.
        EXPECT_EQ(during, desktop ^ 0xFFFFFFu);
        // FALSE asks for the system pointer itself and not a copy, so the two handles can be
        // compared.
        EXPECT_EQ(pointer, WinQuerySysPointer(HWND_DESKTOP, c.pointer, FALSE));
        EXPECT_FALSE(drawnWhileTracking) << "the screen is locked";
        m_driver.Pump();
        // Esc: the frame stays; the band went and the screen is as it was.
        EXPECT_EQ(PosOf(frame), (std::vector<LONG>{100, 100, 300, 200}));
        EXPECT_EQ(os2::testing::ProbeScreen(c.probe.x, c.probe.y), desktop);
        EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), before);
        EXPECT_TRUE(FillShows(m_driver, client, CLR_RED, 0xFF0000)) << "the lock went with the band";
        EXPECT_TRUE(FillShows(m_driver, other, CLR_RED, 0xFF0000));
    }
}

// Tracks by system command with the keys already waiting. An arrow moves by 8: the first case goes
// right and up once, from (100, 100) to (108, 108). In the second, two rights widen 300 to 316,
// and one down lowers the bottom edge from 108 to 100, making the height 208. Esc in the third
// drops both steps to the left.
TEST_F(PmTrackTest, KeyboardTrackingFollowsTheArrowsAndEscGivesItBack)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    struct Case
    {
        USHORT command;
        std::vector<USHORT> keys;
        std::vector<LONG> pos;
    } cases[] = {
        {SC_MOVE, {VK_RIGHT, VK_UP, VK_ENTER}, {108, 108, 300, 200}},
        {SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_NEWLINE}, {108, 100, 316, 208}},
        {SC_MOVE, {VK_LEFT, VK_LEFT, VK_ESC}, {108, 100, 316, 208}},
    };
    for (const Case& c : cases)
    {
        for (USHORT vk : c.keys)
            m_driver.Key(vk);
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(c.command), nullptr);
        // The command comes after the keys: they are input, it is posted.
        QMSG q{};
        // The filter picks out just the command and leaves the keys queued, so that the tracking
        // loop started by the dispatch reads them.
        while (WinPeekMsg(m_hab, &q, frame, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
            WinDispatchMsg(m_hab, &q);
        m_driver.Pump();
        EXPECT_EQ(PosOf(frame), c.pos) << "command " << c.command;
    }
}

// Calls WinTrackRect directly, so the limits come from the TRACKINFO alone. The left edge pulled
// by 90 would reach 190 and leave a width of 10, so it stops at 200 - 50 = 150. The top edge
// pulled by 300 stops at 100 + 150 = 250.
TEST_F(PmTrackTest, TrackRectHoldsItsLimitsAndBoundary)
{
    HWND client = 0;
    MakeFrame(kFull, client);
    struct Case
    {
        const char* what;
        ULONG fs;
        LONG dx, dy;
        RECTL expected;
    } cases[] = {
        {"moving keeps the size", TF_MOVE, 40, -30, {140, 70, 240, 170}},
        {"moving stays in the boundary", TF_MOVE | TF_ALLINBOUNDARY, -500, 0, {0, 100, 100, 200}},
        {"the left edge stops at the minimum", TF_LEFT, 90, 0, {150, 100, 200, 200}},
        {"the top edge stops at the maximum", TF_TOP, 0, 300, {100, 100, 200, 250}},
    };
    for (const Case& c : cases)
    {
        TRACKINFO ti;
        ti.rclTrack = {100, 100, 200, 200};
        ti.rclBoundary = {0, 0, 1024, 768};
        ti.ptlMinTrackSize = {50, 50};
        ti.ptlMaxTrackSize = {400, 150};
        ti.fs = c.fs;
        m_driver.Advance(1000);
        m_driver.InjectMouse(150, 150, WM_BUTTON1DOWN);
        QMSG q{};
        // The press is removed but not dispatched, which keeps the frame beneath it from reacting;
        // the call below does the tracking.
        ASSERT_TRUE(WinPeekMsg(m_hab, &q, 0, 0, 0, PM_REMOVE)); // the press that starts tracking
        m_driver.AddStep([&] { m_driver.InjectMouse(150 + c.dx, 150 + c.dy, WM_MOUSEMOVE); });
        m_driver.AddStep([&] { m_driver.InjectMouse(150 + c.dx, 150 + c.dy, WM_BUTTON1UP); });
        // Does not return until the release step has run, so the steps may refer to the loop's
        // variables. The final rectangle comes back in the same structure.
        EXPECT_TRUE(WinTrackRect(HWND_DESKTOP, 0, &ti)) << c.what;
        EXPECT_EQ(
            (std::vector<LONG>{ti.rclTrack.xLeft, ti.rclTrack.yBottom, ti.rclTrack.xRight, ti.rclTrack.yTop}),
            (std::vector<LONG>{c.expected.xLeft, c.expected.yBottom, c.expected.xRight, c.expected.yTop}))
            << c.what;
        m_driver.Pump();
    }
}

// A moved window keeps its own children, lands on top of its new siblings, and cannot be put into
// itself or one of its descendants.
TEST_F(PmTrackTest, SetParentMovesTheWindowWithItsChildren)
{
    const HWND a = Make(), b = Make();
    const HWND child = Make(a), grandchild = Make(child);
    ASSERT_TRUE(WinSetParent(child, b, FALSE));
    EXPECT_EQ(WinQueryWindow(child, QW_PARENT), b);
    EXPECT_EQ(WinQueryWindow(grandchild, QW_PARENT), child);
    EXPECT_EQ(WinQueryWindow(a, QW_TOP), 0u);
    const HWND sibling = Make(b);
    // The sibling goes to the bottom first, so that finding it on top later can only come from the
    // move back into b.
    WinSetWindowPos(sibling, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    ASSERT_TRUE(WinSetParent(sibling, a, FALSE));
    ASSERT_TRUE(WinSetParent(sibling, b, FALSE));
    EXPECT_EQ(WinQueryWindow(b, QW_TOP), sibling) << "a window moved in comes on top";
    EXPECT_TRUE(WinSetParent(child, b, FALSE)) << "the same parent";
    EXPECT_FALSE(WinSetParent(child, grandchild, FALSE)) << "not into itself";
    EXPECT_FALSE(WinSetParent(child, child, FALSE));
    EXPECT_TRUE(WinSetParent(child, HWND_DESKTOP, FALSE));
    EXPECT_EQ(WinQueryWindow(child, QW_PARENT), HWND_DESKTOP);
    // Moved with redraw, a shown window paints itself where it now is.
    WinSetWindowPos(child, 0, 0, 0, 20, 20, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // The child sits at the desktop's origin and a at (300, 300), so they do not overlap. Taking
    // the child away uncovers desktop only, and a has no cause to repaint.
    WinSetWindowPos(a, 0, 300, 300, 100, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    m_driver.Pump();
    // Drops the paints of the set-up, so that what is collected below comes from WinSetParent.
    TakeSeen();
    ASSERT_TRUE(WinSetParent(child, a, TRUE));
    m_driver.Pump();
    bool childPainted = false, parentPainted = false;
    for (const Seen& s : TakeSeen())
    {
        childPainted |= s.hwnd == child && s.msg == WM_PAINT;
        parentPainted |= s.hwnd == a && s.msg == WM_PAINT;
    }
    EXPECT_TRUE(childPainted);
    EXPECT_FALSE(parentPainted) << "the old place was on the desktop";
}

// Covers three pieces of state kept for a frame: flashing, its task-list entry, and the attributes
// of its system-menu items.
TEST_F(PmTrackTest, FramesFlashTheirTaskEntriesAndItemAttributes)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client, "Program");
    ASSERT_TRUE(WinFlashWindow(frame, TRUE));
    EXPECT_TRUE(os2::pm::IsFlashing(frame));
    WinFlashWindow(frame, TRUE);
    WinFlashWindow(frame, FALSE);
    EXPECT_FALSE(os2::pm::IsFlashing(frame));
    EXPECT_EQ(os2::pm::FlashCount(frame), 1u) << "flashing while flashing is one flash";
    EXPECT_FALSE(WinFlashWindow(0x12345, TRUE));

    const HSWITCH entry = WinQuerySwitchHandle(frame, 0);
    ASSERT_NE(entry, 0u);
    SWCNTRL sw;
    ASSERT_EQ(WinQuerySwitchEntry(entry, &sw), 0u);
    EXPECT_STREQ(sw.szSwtitle, "Program");
    EXPECT_EQ(sw.hwnd, frame);
    const std::string longTitle(70, 'x');
    // Fills the title array up to its last byte, and the copy brings no terminator, so one is
    // written next. The task list is then expected to hold MAXNAMEL characters.
    std::memcpy(sw.szSwtitle, longTitle.c_str(), sizeof sw.szSwtitle - 1);
    sw.szSwtitle[sizeof sw.szSwtitle - 1] = 0;
    EXPECT_EQ(WinChangeSwitchEntry(entry, &sw), 0u);
    EXPECT_EQ(os2::pm::TaskListTitles(), (std::vector<std::string>{std::string(MAXNAMEL, 'x')}));
    HWND plainClient = 0;
    const HWND plain = MakeFrame(FCF_TITLEBAR, plainClient);
    EXPECT_EQ(WinQuerySwitchHandle(plain, 0), 0u) << "no task-list entry asked for";

    const HWND sysMenu = WinWindowFromID(frame, FID_SYSMENU);
    // TRUE in the high half searches submenus too. The second parameter selects which attributes
    // are reported.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(sysMenu, MM_QUERYITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE),
                                    MPFROMSHORT(MIA_DISABLED))),
              0u);
    // Here the second parameter is a mask and then the new values: only bits in the mask change.
    // Asking for 0xFFFF afterwards shows that no other attribute was set, and the SC_MOVE query
    // that no other item was touched.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(sysMenu, MM_SETITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE),
                                      MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED))));
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(sysMenu, MM_QUERYITEMATTR, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROMSHORT(0xFFFF))),
        MIA_DISABLED);
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(sysMenu, MM_QUERYITEMATTR, MPFROM2SHORT(SC_MOVE, TRUE), MPFROMSHORT(0xFFFF))),
        0u);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(sysMenu, MM_SETITEMATTR, MPFROM2SHORT(0x1234, TRUE),
                                       MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED))))
        << "no such item";
}

// Shows, shifts and destroys windows that hang over a side or lie right outside, then checks that
// the desktop has its background colour again. A probe of (0, 0) means there is no visible spot to
// check; such a case only has to run through. At (1000, 100) the probe (1010, 150) is still
// covered after the shift by 10, since the left edge then stands at 1010.
TEST_F(PmTrackTest, AWindowGoingBesideTheScreenLeavesTheDesktopWhole)
{
    // What such a window uncovers lies partly or wholly off the screen's sides.
    struct Case
    {
        LONG x, y;
        POINTL probe; // on the screen, under the window before it went
    } cases[] = {{1000, 100, {1010, 150}}, {2000, 100, {}},        {-250, 100, {5, 150}}, {-500, 100, {}},
                 {100, 700, {150, 750}},   {100, -150, {150, 20}}, {100, 900, {}}};
    const ULONG background =
        static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0)) & 0xFFFFFF;
    for (const Case& c : cases)
    {
        const HWND w = Make();
        WinSetWindowPos(w, 0, c.x, c.y, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        m_driver.Pump();
        // No pump follows before the window is destroyed, so the move and the closing are
        // repainted together.
        WinSetWindowPos(w, 0, c.x + 10, c.y + 10, 300, 200, SWP_MOVE);
        ASSERT_TRUE(WinDestroyWindow(w));
        m_driver.Pump();
        if (c.probe.x || c.probe.y)
        {
            EXPECT_EQ(m_driver.Pixel(c.probe.x, c.probe.y), background) << c.x << "," << c.y;
        }
    }
}

// The cases follow on from each other. Where the flags leave out moving or sizing, the values
// given must equal the frame's current ones, since the probes are computed from them. In the
// fourth the top stays put: 100 + 250 before and 200 + 150 after are both 350.
TEST_F(PmTrackTest, AResizedOrMovedFrameDrawsItsBorderWhereItIs)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client);
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    struct Case
    {
        const char* what;
        LONG x, y, cx, cy;
        ULONG fl;
    } cases[] = {
        {"smaller", 100, 100, 200, 150, SWP_SIZE},
        {"larger", 100, 100, 350, 250, SWP_SIZE},
        {"narrower only", 100, 100, 180, 250, SWP_SIZE},
        {"smaller with the top kept", 100, 200, 180, 150, SWP_SIZE | SWP_MOVE},
        {"moved", 400, 300, 180, 150, SWP_MOVE},
    };
    for (const Case& c : cases)
    {
        WinSetWindowPos(frame, 0, c.x, c.y, c.cx, c.cy, c.fl);
        m_driver.Pump();
        // Inside the border, on every side, the colour of the left border's middle.
        const ULONG border = m_driver.Pixel(c.x + b / 2, c.y + c.cy / 2);
        EXPECT_EQ(m_driver.Pixel(c.x + c.cx / 2, c.y + b / 2), border) << c.what << ": bottom";
        EXPECT_EQ(m_driver.Pixel(c.x + c.cx - 1 - b / 2, c.y + c.cy / 2), border) << c.what << ": right";
        // Without this the other checks would also pass on a frame painted in one colour all over.
        EXPECT_NE(m_driver.Pixel(c.x + c.cx / 2, c.y + c.cy / 2), border)
            << c.what << ": the client is not border";
    }
}
