/*
 * Takes standard frames through creation, layout, system commands, activation and tracking, and
 * checks places and the order of messages. Windows of class REC and the frame procedures below
 * write to one shared record, which TakeSeen hands over and empties; a test therefore takes it
 * once before the action it measures. The driver's spy keeps a separate list for chosen windows.
 * Sent messages have acted when the call returns, but posted ones and injected input wait until
 * the test pumps or gets them. Steps for a tracking loop are queued before the command that enters
 * it, because that command returns only when tracking ends.
 */
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinTrack.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace pmtest;

namespace
{
// Holds no FCF_SHELLPOSITION, so a test sets the frame's place itself or adds the flag.
constexpr ULONG kFull = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_TASKLIST;

// Picks one window's messages out of the shared record and keeps their order, which the tests
// compare.
std::vector<ULONG> Numbers(const std::vector<Seen>& seen, HWND only)
{
    std::vector<ULONG> out;
    for (const Seen& s : seen)
        if (s.hwnd == only)
            out.push_back(s.msg);
    return out;
}

// Gives x, y, width and height relative to the parent, with y counted from the bottom. A failed
// query shows as four zeros.
std::vector<LONG> PosOf(HWND hwnd)
{
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.cx, swp.cy};
}

class PmFrameTest : public PmTest
{
protected:
    // The flags come by value because WinCreateStdWindow wants the address of a variable; the
    // client's handle goes back through the reference.
    HWND MakeFrame(ULONG fcf, HWND& client, PCSZ title = "Title", ULONG style = 0)
    {
        return WinCreateStdWindow(HWND_DESKTOP, style, &fcf, "REC", title, 0, 0, 0, &client);
    }
};
} // namespace

TEST_F(PmFrameTest, FrameAndClientCreatedShownActivatedDestroyed)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull | FCF_SHELLPOSITION, client, "Title", WS_VISIBLE);
    ASSERT_NE(frame, 0u);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
    EXPECT_TRUE(WinIsWindowVisible(client));
    // The client is made, then laid out once the frame takes its shell place.
    EXPECT_EQ(Numbers(TakeSeen(), client), (std::vector<ULONG>{WM_CREATE, WM_CALCVALIDRECTS, WM_SIZE}));

    // Activation gives the focus to the frame, which hands it to the client.
    m_driver.Spy(frame);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), TBM_QUERYHILITE, nullptr, nullptr)),
              1u);
    // The first four are the frame gaining the focus, with its activation inside; the last two are
    // its losing it to the client. So the frame did hold the focus for a moment.
    const auto frameSeen = m_driver.MessageNumbers(frame);
    EXPECT_EQ(frameSeen, (std::vector<ULONG>{WM_FOCUSCHANGE, WM_ACTIVATE, WM_SETSELECTION, WM_SETFOCUS,
                                             WM_FOCUSCHANGE, WM_SETFOCUS}));
    // Creation messages were taken above, so only the gain of the focus is left.
    const auto clientSeen = Numbers(TakeSeen(), client);
    EXPECT_EQ(clientSeen, (std::vector<ULONG>{WM_FOCUSCHANGE, WM_SETFOCUS}));

    // Starts the lists afresh, so the activation just checked does not mix with the destruction.
    m_driver.ClearSpy();
    m_driver.Spy(frame);
    m_driver.Spy(client);
    // Only the frame is destroyed; the client has to go with it.
    ASSERT_TRUE(WinDestroyWindow(frame));
    // The active frame going hears first that it loses activation and its client the focus.
    EXPECT_EQ(m_driver.MessageNumbers(frame), (std::vector<ULONG>{WM_SETSELECTION, WM_ACTIVATE, WM_DESTROY}));
    EXPECT_EQ(m_driver.MessageNumbers(client), (std::vector<ULONG>{WM_FOCUSCHANGE, WM_SETFOCUS, WM_DESTROY}));
    EXPECT_FALSE(WinIsWindow(m_hab, client));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);
    // The frame's entry in the task list goes with it.
    EXPECT_TRUE(os2::pm::TaskListTitles().empty());
}

TEST_F(PmFrameTest, FormatFramePlacesControlsAndClient)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client);
    // The client gets 400 - 2 * 4 = 392 across and 300 - 2 * 4 - 20 = 272 up; the top row starts
    // at 300 - 4 - 20 = 276.
    WinSetWindowPos(frame, 0, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE);
    // Size border 4, title bar 20 high, min/max buttons 20 wide each.
    EXPECT_EQ(PosOf(client), (std::vector<LONG>{4, 4, 392, 272}));
    EXPECT_EQ(PosOf(WinWindowFromID(frame, FID_SYSMENU)), (std::vector<LONG>{4, 276, 20, 20}));
    // The title bar takes what the others leave: it starts at 4 + 20 = 24 and is 392 - 20 - 40 =
    // 332 wide, ending at 356 where the min/max buttons begin.
    EXPECT_EQ(PosOf(WinWindowFromID(frame, FID_TITLEBAR)), (std::vector<LONG>{24, 276, 332, 20}));
    EXPECT_EQ(PosOf(WinWindowFromID(frame, FID_MINMAX)), (std::vector<LONG>{356, 276, 40, 20}));
    // The three controls above and the client make four.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), 4u);

    // A menu added later takes its band once the frame is told.
    const HWND menu =
        WinCreateWindow(frame, WC_MENU, "", 0, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU, nullptr, nullptr);
    // Names the part that changed and makes the frame lay itself out again. The menu goes below
    // the title bar at 276 - 20 = 256, and the client loses the same 20.
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
    EXPECT_EQ(PosOf(menu), (std::vector<LONG>{4, 256, 392, 20}));
    EXPECT_EQ(PosOf(client), (std::vector<LONG>{4, 4, 392, 252}));

    // WinCalcFrameRect goes both ways and agrees with the layout.
    RECTL r{100, 100, 500, 400};
    // TRUE goes from the frame's rectangle to the client's. The top is 400 - 4 - 20 - 20 = 356,
    // which gives the same 392 by 252 as the layout.
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
    EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}),
              (std::vector<LONG>{104, 104, 496, 356}));
    // Works on the result of the call before, so the round trip must end at the first rectangle.
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
    EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}),
              (std::vector<LONG>{100, 100, 500, 400}));

    // Layout places; it does not show what the program hid.
    WinShowWindow(frame, TRUE);
    // The frame is shown first, so the client is invisible through its own state and not its
    // parent's.
    WinShowWindow(client, FALSE);
    WinSetWindowPos(frame, 0, 0, 0, 300, 200, SWP_SIZE);
    EXPECT_FALSE(WinIsWindowVisible(client));
    // Hidden or not, the client is still sized: 300 - 8 = 292 and 200 - 8 - 40 = 152.
    EXPECT_EQ(PosOf(client), (std::vector<LONG>{4, 4, 292, 152}));

    // A frame with a thin border and nothing else.
    HWND plain = 0;
    const HWND bordered = MakeFrame(FCF_BORDER, plain);
    WinSetWindowPos(bordered, 0, 0, 0, 50, 40, SWP_SIZE);
    // The border is 1 wide on each side, so 50 by 40 leaves 48 by 38.
    EXPECT_EQ(PosOf(plain), (std::vector<LONG>{1, 1, 48, 38}));
}

TEST_F(PmFrameTest, SystemCommandsChangeTheFrame)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client);
    // This is the place that the restore further down must find again.
    WinSetWindowPos(frame, 0, 10, 20, 300, 200, SWP_MOVE | SWP_SIZE);
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
    EXPECT_EQ(PosOf(frame), (std::vector<LONG>{0, 0, 1024, 768}));
    // The maximized frame keeps its border and title bar inside the screen: 1024 - 8 = 1016 and
    // 768 - 8 - 20 = 740.
    EXPECT_EQ(PosOf(client), (std::vector<LONG>{4, 4, 1016, 740}));
    // Minimized straight from the maximized state, so the restore place must survive two changes
    // and not be overwritten by the full-screen one.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
    EXPECT_EQ(PosOf(frame), (std::vector<LONG>{10, 20, 300, 200}));

    // Moving tracks the frame with its tracking limits; with no input waiting it stays put.
    m_driver.Pump();
    m_driver.Spy(frame);
    // Queued first, because the move command stays in its tracking loop until the key ends it.
    m_driver.AddStep([&] { m_driver.Key(VK_ESC); });
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), nullptr);
    // Each message is sent while the one before is being handled: the command starts the tracking,
    // which asks the frame for its limits.
    EXPECT_EQ(m_driver.MessageNumbers(frame),
              (std::vector<ULONG>{WM_SYSCOMMAND, WM_TRACKFRAME, WM_QUERYTRACKINFO}));
    EXPECT_EQ(PosOf(frame), (std::vector<LONG>{10, 20, 300, 200}));

    // Close goes to the client as a posted WM_CLOSE; the client's default ends the loop.
    TakeSeen();
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
    EXPECT_TRUE(Numbers(TakeSeen(), client).empty()) << "posted, not sent";
    m_driver.Pump();
    EXPECT_EQ(Numbers(TakeSeen(), client), (std::vector<ULONG>{WM_CLOSE}));
    EXPECT_TRUE(m_driver.QuitSeen());
}

TEST_F(PmFrameTest, SystemMenuItemsIconAndTaskList)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client, "Program");
    // The system menu is a child window of the frame, found by its id like the other controls.
    const HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    ASSERT_NE(sys, 0u);
    // One item whose pull-down holds the commands.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(sys, MM_QUERYITEMCOUNT, nullptr, nullptr)), 1u);
    MENUITEM item{};
    // The pull-down's handle comes back in the item record; the checks below need it to reach the
    // commands.
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item))));
    const HWND pull = item.hwndSubMenu;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(pull, MM_QUERYITEMCOUNT, nullptr, nullptr)), 7u);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(pull, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), nullptr)), SC_RESTORE);
    // Positions count from 0, so 7 is one past the last of the seven items and gives the answer
    // for no item.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(pull, MM_ITEMIDFROMPOSITION, MPFROMSHORT(7), nullptr)), 0xFFFF);
    char text[40];
    // The length leaves out the ending zero: 6 for "~Close", 1 for the tab and 6 for "Alt+F4".
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(sys, MM_QUERYITEMTEXT, MPFROM2SHORT(SC_CLOSE, sizeof text), MPFROMP(text))),
        13u);
    EXPECT_STREQ(text, "~Close\tAlt+F4");
    // Sent to the menu itself although the item sits in the pull-down, so the search has to go
    // down into it.
    WinSendMsg(sys, MM_SETITEMTEXT, MPFROMSHORT(SC_CLOSE), MPFROMP("~Close\tCtrl+F4"));
    // Room for 8 bytes is 7 characters and the zero, which cuts just behind the tab.
    WinSendMsg(sys, MM_QUERYITEMTEXT, MPFROM2SHORT(SC_CLOSE, 8), MPFROMP(text));
    EXPECT_STREQ(text, "~Close\t") << "cut to the room given";
    const HWND mm = WinWindowFromID(frame, FID_MINMAX);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(mm, MM_QUERYITEMCOUNT, nullptr, nullptr)), 2u);

    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYICON, nullptr, nullptr)), 0u);
    // The value need not be a real icon here; the frame has only to keep it and hand it back.
    WinSendMsg(frame, WM_SETICON, MPFROMLONG(0x1234), nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYICON, nullptr, nullptr)), 0x1234u);

    HWND other = 0;
    // Made without FCF_TASKLIST, so it must not turn up in the list.
    MakeFrame(FCF_TITLEBAR, other, "No entry");
    EXPECT_EQ(os2::pm::TaskListTitles(), (std::vector<std::string>{"Program"}));
    char title[20];
    // The title given to the frame has to reach the title bar, which draws it.
    WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof title, title);
    EXPECT_STREQ(title, "Program");
}

TEST_F(PmFrameTest, CloseReachingTheFrameGoesToTheClient)
{
    HWND client = 0;
    const HWND frame = MakeFrame(FCF_TITLEBAR, client);
    TakeSeen();
    WinSendMsg(frame, WM_CLOSE, nullptr, nullptr);
    // Found without pumping: a WM_CLOSE that reaches the frame is passed on at once, unlike the
    // one posted by SC_CLOSE.
    EXPECT_EQ(Numbers(TakeSeen(), client), (std::vector<ULONG>{WM_CLOSE}));
    // A frame without a client closes as any window does: the loop ends.
    HWND none = 0;
    // MakeFrame names a client class in each call, so the frame without a client is made by hand
    // with a null class.
    ULONG fcf = FCF_TITLEBAR;
    const HWND bare = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "", 0, 0, 0, &none);
    EXPECT_EQ(none, 0u);
    // Uses up the quit that the first client's close brought, so the one read below can only come
    // from the bare frame.
    m_driver.Pump();
    EXPECT_TRUE(m_driver.QuitSeen()) << "the client's default close ended it";
    WinSendMsg(bare, WM_CLOSE, nullptr, nullptr);
    QMSG q;
    // WinGetMsg returns FALSE for WM_QUIT alone, yet still fills in the message.
    EXPECT_FALSE(WinGetMsg(m_hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, WM_QUIT);
}

TEST_F(PmFrameTest, FramesInsideAParentWindowMinimizeMaximizeAndSwitch)
{
    HWND top = 0;
    const HWND outer = MakeFrame(kFull, top);
    WinSetWindowPos(outer, 0, 0, 0, 600, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // A plain window inside the client is the parent of the inner frames, whose places and order
    // are measured against it.
    const HWND area = Make(top, 7);
    WinSetWindowPos(area, 0, 0, 0, 500, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);

    // The inner frames are made without a task list entry.
    ULONG fcf = kFull & ~FCF_TASKLIST;
    HWND c1 = 0, c2 = 0;
    const HWND f1 = WinCreateStdWindow(area, WS_VISIBLE, &fcf, "REC", "One", 0, 0, 0, &c1);
    const HWND f2 = WinCreateStdWindow(area, WS_VISIBLE, &fcf, "REC", "Two", 0, 0, 0, &c2);
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(WinQueryWindow(f1, QW_PARENT), area);
    // The place and size that the restore words are compared with below.
    WinSetWindowPos(f1, 0, 30, 40, 200, 100, SWP_MOVE | SWP_SIZE);

    // Maximized: the parent's size, not the screen's; the restore place stays in the frame words.
    WinSendMsg(f1, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
    EXPECT_EQ(PosOf(f1), (std::vector<LONG>{0, 0, 500, 300}));
    // The words are unsigned, but a place inside a parent may be negative, so it is read back as
    // SHORT.
    EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(f1, QWS_XRESTORE)), 30);
    EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(f1, QWS_YRESTORE)), 40);
    EXPECT_EQ(WinQueryWindowULong(f1, QWS_CXRESTORE), 200u);
    // Somebody moving the restore place (the parent shrank) is honoured by the restore.
    WinSetWindowUShort(f1, QWS_YRESTORE, static_cast<USHORT>(-10));
    WinSendMsg(f1, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
    EXPECT_EQ(PosOf(f1), (std::vector<LONG>{30, -10, 200, 100}));

    // Minimized: an icon at the parent's bottom edge.
    WinSendMsg(f2, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
    // The icon's size is asked for rather than fixed, so the check follows the system value.
    const LONG icon = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    EXPECT_EQ(PosOf(f2), (std::vector<LONG>{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXICON), icon}));
    WinSendMsg(f2, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);

    // SC_NEXT: the next sibling frame comes to the top, this one goes to the bottom.
    WinSetWindowPos(f1, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinQueryWindow(area, QW_TOP), f1);
    WinSendMsg(f1, WM_SYSCOMMAND, MPFROMSHORT(SC_NEXT), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    EXPECT_EQ(WinQueryWindow(area, QW_TOP), f2);
    EXPECT_EQ(WinQueryWindow(area, QW_BOTTOM), f1);
    // A single frame stays where it is.
    WinDestroyWindow(f2);
    // With its sibling gone, the frame must not be sent to the bottom in favour of nothing.
    WinSendMsg(f1, WM_SYSCOMMAND, MPFROMSHORT(SC_NEXT), nullptr);
    EXPECT_EQ(WinQueryWindow(area, QW_TOP), f1);
}

namespace
{
// Frames record what tells them of the focus and of their activation.
MRESULT FrameRec(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_FOCUSCHANGE || msg == WM_ACTIVATE || msg == WM_SETSELECTION)
    {
        // The record is shared with the other recording procedures and is changed only under its
        // lock here.
        std::lock_guard lock(g_seenMutex);
        // For WM_FOCUSCHANGE mp1 is the other window in the exchange; for the other two its low
        // word says whether the frame or its title bar turns active. The entry is made before the
        // default procedure runs, so messages sent from there come after the one that caused them.
        g_seen.push_back({hwnd, msg, msg == WM_FOCUSCHANGE ? LONGFROMMP(mp1) : SHORT1FROMMP(mp1)});
    }
    // The default procedure does the activating, so the recorder has to pass everything on.
    return WinDefFrameProc(hwnd, msg, mp1, mp2);
}

// Leaves out the clients and controls, whose entries lie between those of the frames, without
// changing the order.
std::vector<Seen> FramesOnly(const std::vector<Seen>& seen, std::initializer_list<HWND> frames)
{
    std::vector<Seen> out;
    for (const Seen& s : seen)
        if (std::find(frames.begin(), frames.end(), s.hwnd) != frames.end())
            out.push_back(s);
    return out;
}

// Turns a record into text, so that two can be compared and a difference read at a glance.
// Handles, also those in mp1, are cut to their low 16 bits; two windows that held the same slot
// would look alike.
std::string Show(const std::vector<Seen>& seen)
{
    std::string out;
    for (const Seen& s : seen)
        out += std::to_string(s.hwnd & 0xFFFF) + ":" + std::to_string(s.msg) + "(" +
               std::to_string(s.mp1 & 0xFFFF) + ") ";
    return out;
}
} // namespace

TEST_F(PmFrameTest, FramesInsideAParentWindowActivatedAsTheFocusEntersAndLeaves)
{
    HWND top = 0;
    const HWND outer = MakeFrame(kFull, top);
    WinSetWindowPos(outer, 0, 0, 0, 600, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    const HWND area = Make(top, 7);
    WinSetWindowPos(area, 0, 0, 0, 500, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND c1 = 0, c2 = 0;
    const HWND f1 = WinCreateStdWindow(area, WS_VISIBLE, &fcf, "REC", "One", 0, 0, 0, &c1);
    const HWND f2 = WinCreateStdWindow(area, WS_VISIBLE, &fcf, "REC", "Two", 0, 0, 0, &c2);
    ASSERT_TRUE(f1 && f2);
    WinSetWindowPos(f1, 0, 10, 10, 200, 150, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(f2, 0, 250, 10, 200, 150, SWP_MOVE | SWP_SIZE);
    // Sits inside the first client, so the focus can move deeper without leaving its frame. It
    // covers only the client's lower left 20 by 20.
    const HWND control = Make(c1);
    WinSetWindowPos(control, 0, 0, 0, 20, 20, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    const HWND other = Make();
    // A menu with the desktop as parent: focus going there must not deactivate the frame it
    // leaves.
    const HWND menu =
        WinCreateWindow(HWND_DESKTOP, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    ASSERT_TRUE(menu);
    // Subclassed only after the setup, so just the changes below are noted.
    for (HWND frame : {outer, f1, f2})
        WinSubclassWindow(frame, &FrameRec);
    // Makes the outer frame active before the first step, which then must not activate it again.
    WinSetFocus(HWND_DESKTOP, top);
    TakeSeen();
    const auto hilite = [](HWND frame)
    {
        // Asks the title bar, since the highlight is what the user sees of the activation.
        return LONGFROMMR(
                   WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), TBM_QUERYHILITE, nullptr, nullptr)) != 0;
    };
    const auto clickAt = [&](HWND hwnd)
    {
        // A point 60 in from the corner misses the 20 by 20 control, so the press lands on the
        // client itself.
        POINTL p{60, 60};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        ASSERT_TRUE(m_driver.InjectMouse(p.x, p.y, WM_BUTTON1DOWN));
        QMSG q;
        // Injected input is only queued. The test has to get and dispatch it, as a program's loop
        // would.
        ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
        EXPECT_EQ(q.hwnd, hwnd);
        WinDispatchMsg(m_hab, &q);
    };
    // Brings handles to the type that the record keeps for mp1.
    const auto u = [](HWND h) { return static_cast<ULONG>(h); };
    constexpr ULONG FC = WM_FOCUSCHANGE, ACT = WM_ACTIVATE, SEL = WM_SETSELECTION;
    // A step starts with the focus and the active frame that the one before left, so steps cannot
    // be moved or run alone.
    struct Step
    {
        const char* what;
        std::function<void()> run;
        // For FC the value is the other window, for ACT and SEL the new state. Going from the
        // control to c2, the first frame hears c2, drops its highlight and its activation, and
        // only then does the second hear of the control.
        std::vector<Seen> frames; // what the three frames hear, in order
        // When a frame is activated again this may be a window inside its client, as the frame
        // gives the focus back to the one that had it last.
        HWND focus;
        bool active1, active2;
    };
    const Step steps[] = {
        {"into one's client: one activated, the outer frame told nothing",
         [&] { WinSetFocus(HWND_DESKTOP, c1); },
         {{f1, FC, u(top)}, {f1, ACT, TRUE}, {f1, SEL, TRUE}},
         c1,
         true,
         false},
        {"on to a control inside one: no activation",
         [&] { WinSetFocus(HWND_DESKTOP, control); },
         {{f1, FC, u(control)}, {f1, FC, u(c1)}},
         control,
         true,
         false},
        {"over to two: one deactivated first",
         [&] { WinSetFocus(HWND_DESKTOP, c2); },
         {{f1, FC, u(c2)},
          {f1, SEL, FALSE},
          {f1, ACT, FALSE},
          {f2, FC, u(control)},
          {f2, ACT, TRUE},
          {f2, SEL, TRUE}},
         c2,
         false,
         true},
        {"to a menu: two stays active",
         [&] { WinSetFocus(HWND_DESKTOP, menu); },
         {{f2, FC, u(menu)}},
         menu,
         false,
         true},
        {"back from the menu: nothing new",
         [&] { WinSetFocus(HWND_DESKTOP, c2); },
         {{f2, FC, u(menu)}},
         c2,
         false,
         true},
        {"to another top-level window: two, then the outer frame deactivated",
         [&] { WinSetFocus(HWND_DESKTOP, other); },
         {{f2, FC, u(other)}, {f2, SEL, FALSE}, {f2, ACT, FALSE}, {outer, SEL, FALSE}, {outer, ACT, FALSE}},
         other,
         false,
         false},
        {"the outer frame activated again: two with it, its focus back",
         [&] { WinSetActiveWindow(HWND_DESKTOP, outer); },
         {{f2, FC, u(other)}, {f2, ACT, TRUE}, {f2, SEL, TRUE}, {outer, ACT, TRUE}, {outer, SEL, TRUE}},
         c2,
         false,
         true},
        {"a press into one: activated before the press, its control's focus back",
         [&] { clickAt(c1); },
         {{f2, FC, u(control)},
          {f2, SEL, FALSE},
          {f2, ACT, FALSE},
          {f1, FC, u(c2)},
          {f1, ACT, TRUE},
          {f1, SEL, TRUE}},
         control,
         true,
         false},
        {"a press into the active one: nothing", [&] { clickAt(c1); }, {}, control, true, false},
        {"two brought up with SWP_ACTIVATE",
         [&] { WinSetWindowPos(f2, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE); },
         {{f1, FC, u(c2)},
          {f1, SEL, FALSE},
          {f1, ACT, FALSE},
          {f2, FC, u(control)},
          {f2, ACT, TRUE},
          {f2, SEL, TRUE}},
         c2,
         false,
         true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.run();
        // Taken after every step, so the next one starts with an empty record.
        const auto seen = FramesOnly(TakeSeen(), {outer, f1, f2});
        EXPECT_EQ(Show(seen), Show(step.frames));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), step.focus);
        EXPECT_EQ(hilite(f1), step.active1);
        EXPECT_EQ(hilite(f2), step.active2);
        // The frame's own flag has to agree with the highlight of its title bar.
        EXPECT_EQ((WinQueryWindowUShort(f1, QWS_FLAGS) & FF_ACTIVE) != 0, step.active1);
    }
}

TEST_F(PmFrameTest, TrackingMovesAndSizesWithThePointer)
{
    HWND client = 0;
    const HWND frame = MakeFrame(kFull, client, "Title", WS_VISIBLE);
    WinSetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    // The keys of the tracking come through the focus window's queue.
    WinSetFocus(HWND_DESKTOP, client);
    struct Row
    {
        const char* what;
        USHORT command;
        bool escape;
        std::vector<LONG> expected;
    };
    // The pointer goes from 200,200 to 250,230, so a move adds 50 and 30 to the corner. Sizing
    // leaves the top at 300: the bottom rises to 130 and the height falls from 200 to 170.
    const std::vector<Row> rows = {
        {"move", SC_MOVE, false, {150, 130, 300, 200}},
        {"move cancelled", SC_MOVE, true, {100, 100, 300, 200}},
        // Right and bottom edges: +50 wider, the bottom 30 higher.
        {"size", SC_SIZE, false, {100, 130, 350, 170}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row starts from the same place, whatever the one before left.
        WinSetWindowPos(frame, 0, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE);
        // Sets the pointer where the tracking starts and pumps that move away, so that the
        // distance is measured from here.
        m_driver.InjectMouse(200, 200, WM_MOUSEMOVE);
        m_driver.Pump();
        m_driver.AddStep([&] { m_driver.InjectMouse(250, 230, WM_MOUSEMOVE); });
        // The escape comes after the pointer has moved, so it must undo a move in progress and not
        // merely skip one.
        if (row.escape)
            m_driver.AddStep([&] { m_driver.Key(VK_ESC); });
        else
            m_driver.AddStep([&] { m_driver.InjectMouse(250, 230, WM_BUTTON1UP); });
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(row.command), nullptr);
        EXPECT_EQ(PosOf(frame), row.expected);
        // Both steps were used, so the tracking ended by the last of them and not earlier.
        EXPECT_EQ(m_driver.PendingSteps(), 0u);
    }

    // Sizing stops at the smallest size.
    TRACKINFO ti{};
    // Only the right and top edges follow the pointer; the left and bottom ones stay at 150.
    ti.fs = TF_RIGHT | TF_TOP;
    ti.cxBorder = ti.cyBorder = 2;
    ti.rclTrack = RECTL{150, 150, 250, 250};
    ti.ptlMinTrackSize = POINTL{50, 50};
    // Starts on the corner where the two moving edges meet.
    m_driver.InjectMouse(250, 250, WM_MOUSEMOVE);
    m_driver.Pump();
    m_driver.AddStep([&] { m_driver.InjectMouse(160, 160, WM_MOUSEMOVE); });
    m_driver.AddStep([&] { m_driver.InjectMouse(160, 160, WM_BUTTON1UP); });
    EXPECT_TRUE(WinTrackRect(HWND_DESKTOP, 0, &ti));
    // Right edge 90 to the left, top edge 90 down: both held at the smallest size.
    EXPECT_EQ(ti.rclTrack.xLeft, 150);
    // The pointer asks for an edge at 160, a width of 10; the smallest width of 50 holds it at 150
    // + 50 = 200.
    EXPECT_EQ(ti.rclTrack.xRight, 200);
    EXPECT_EQ(ti.rclTrack.yTop, 200);
}

namespace
{
// Frames record the position changes asked of them (mp1: the SWP_ flags).
MRESULT PosRec(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_ADJUSTWINDOWPOS)
    {
        std::lock_guard lock(g_seenMutex);
        // mp1 points to the position record of the running call. Its flags are copied before the
        // default procedure, which is free to change them.
        g_seen.push_back({hwnd, msg, static_cast<const SWP*>(PVOIDFROMMP(mp1))->fl});
    }
    // Passed on, since a frame takes part in the change while handling this message.
    return WinDefFrameProc(hwnd, msg, mp1, mp2);
}
} // namespace

TEST_F(PmFrameTest, FocusChangesBringTheFramesTheyActivateToTheTop)
{
    HWND ca = 0, cb = 0;
    const HWND a = MakeFrame(kFull, ca);
    const HWND b = MakeFrame(kFull, cb);
    WinSetWindowPos(a, 0, 0, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // b covers a from x 100 on and reaches to 400, so each keeps a strip that the other does not
    // cover: a to the left of 100, b to the right of 300.
    WinSetWindowPos(b, HWND_TOP, 100, 0, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    const HWND area = Make(ca, 7);
    WinSetWindowPos(area, 0, 0, 0, 250, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND c1 = 0, c2 = 0;
    const HWND d1 = WinCreateStdWindow(area, WS_VISIBLE, &fcf, "REC", "One", 0, 0, 0, &c1);
    const HWND d2 = WinCreateStdWindow(area, WS_VISIBLE, &fcf, "REC", "Two", 0, 0, 0, &c2);
    ASSERT_TRUE(d1 && d2);
    WinSetWindowPos(d1, 0, 0, 0, 120, 100, SWP_MOVE | SWP_SIZE);
    // The second document covers the first from x 60 on, so a press further left meets the first
    // one.
    WinSetWindowPos(d2, HWND_TOP, 60, 0, 120, 100, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
    // b is active and on top when the steps begin.
    WinSetFocus(HWND_DESKTOP, cb);
    // Done after the setup, whose own position changes would otherwise be in the record.
    for (HWND frame : {a, b, d1, d2})
        WinSubclassWindow(frame, &PosRec);
    TakeSeen();
    // Presses at a point given in the window's own coordinates. What counts is the window found on
    // top there, which may be a child of hwnd or a frame inside it.
    const auto press = [&](HWND hwnd, LONG x, LONG y)
    {
        POINTL p{x, y};
        WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        ASSERT_TRUE(m_driver.InjectMouse(p.x, p.y, WM_BUTTON1DOWN));
        QMSG q;
        ASSERT_TRUE(WinGetMsg(m_hab, &q, 0, 0, 0));
        WinDispatchMsg(m_hab, &q);
    };
    struct Step
    {
        const char* what;
        std::function<void()> run;
        // Empty when the frames already lie as they should or the caller asked for no raise.
        std::vector<HWND> raised; // the frames asked for a z-order change, in order
        HWND topLevel, document;  // on top of the desktop and of the area afterwards
    };
    // The steps build on each other. The press on b lands at 100 + 280 = 380, past a's right edge
    // at 300. The later press at 20 in the area lies left of b and of the second document at 60,
    // so it meets the first document and raises the outer frame before it.
    const Step steps[] = {
        {"into covered a with FC_NOBRINGTOTOP: active, left beneath",
         [&] { WinFocusChange(HWND_DESKTOP, ca, FC_NOBRINGTOTOP); },
         {},
         b,
         d2},
        {"back to b, already on top: no z-order change", [&] { WinSetFocus(HWND_DESKTOP, cb); }, {}, b, d2},
        {"into covered a: raised", [&] { WinSetFocus(HWND_DESKTOP, ca); }, {a}, a, d2},
        {"a press on what shows of b: raised", [&] { press(b, 280, 100); }, {b}, b, d2},
        {"a press on what shows of covered document one: a, then one raised",
         [&] { press(area, 20, 50); },
         {a, d1},
         a,
         d1},
        {"into two with FC_NOBRINGTOTOP: left beneath one",
         [&] { WinFocusChange(HWND_DESKTOP, c2, FC_NOBRINGTOTOP); },
         {},
         a,
         d1},
        {"back into one, already on top: no z-order change",
         [&] { WinSetFocus(HWND_DESKTOP, c1); },
         {},
         a,
         d1},
        {"two activated: raised", [&] { WinSetActiveWindow(HWND_DESKTOP, d2); }, {d2}, a, d2},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.run();
        std::vector<HWND> raised;
        // The windows of class REC write to the same record, so other messages are passed over.
        for (const Seen& s : TakeSeen())
            if (s.msg == WM_ADJUSTWINDOWPOS)
            {
                // A raise may change the order alone: with a move, size or activate flag set as
                // well the check fails.
                EXPECT_EQ(s.mp1, SWP_ZORDER);
                raised.push_back(s.hwnd);
            }
        EXPECT_EQ(raised, step.raised);
        // The order is looked at as well as the requests, since a request noted here could still
        // have been left undone.
        EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), step.topLevel);
        EXPECT_EQ(WinQueryWindow(area, QW_TOP), step.document);
    }
}
