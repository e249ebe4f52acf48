// Menus: items and their requests, the message sequences of tracking by mouse and keys, popups
// kept on the screen, accelerator tables, and what the menus draw.
#include "os2/gpi/Gpi.h"
#include "os2/pm/ControlSupport.h"
#include "os2/pm/WinAccel.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinPresParams.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/tests/PmTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using pmtest::PmTest;

// What the owner of a menu hears: message, first and second word of mp1, mp2, and whether it came
// from the queue.
struct Heard
{
    ULONG msg;
    // For WM_INITMENU and WM_MENUEND the first word is the menu's id, for WM_MENUSELECT the
    // item's; the second word of WM_MENUSELECT is 1 when the item was chosen and 0 when it was
    // only highlighted.
    USHORT lo, hi;
    // The id of the menu window for menu messages, the low word of mp2 (the command's source) for
    // the others.
    ULONG mp2;
    bool posted;
    // Compares every field, so a whole recorded sequence can be checked against an expected
    // vector, order included.
    bool operator==(const Heard&) const = default;
};
std::vector<Heard> g_heard;
// Zero outside Pump's dispatch call, so whatever reaches the owner by a direct send then is
// recorded as not posted.
ULONG g_dispatching = 0; // the queue message being dispatched

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg)
    {
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_HELP:
    {
        // Menus are told apart by id here: mp2 of menu messages is the window.
        const bool menuMsg = msg == WM_INITMENU || msg == WM_MENUSELECT || msg == WM_MENUEND;
        // Window handles differ from run to run, ids do not, so the id is read here while the menu
        // window still exists. Only the low word of a command's mp2 is kept.
        g_heard.push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1),
                           menuMsg ? WinQueryWindowUShort(HWNDFROMMP(mp2), QWS_ID) : SHORT1FROMMP(mp2),
                           g_dispatching == msg});
        // In PM the owner's TRUE lets a chosen item post its command and dismiss the menu; with
        // FALSE the choice sequences below would stop without a WM_COMMAND.
        return msg == WM_MENUSELECT ? MRFROMLONG(TRUE) : nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Item ids and the ids of the pull-down windows below do not overlap, so a record shows whether it
// names an item or a menu.
constexpr USHORT kFile = 10, kOpen = 11, kExit = 12, kEdit = 20, kCopy = 21;
constexpr USHORT kFilePull = 100, kEditPull = 200;

HWND NewMenu(HWND parent, USHORT id)
{
    // The template brings no items: the first Add to such a menu returns position 0 in
    // ItemRequests.
    BYTE tmpl[12] = {12, 0, 0, 0};
    const HWND menu = WinCreateMenu(parent, tmpl);
    // An id of 0 keeps the one the window got at creation; SetUp relies on this to see the frame's
    // menu come out as FID_MENU.
    if (id)
        WinSetWindowUShort(menu, QWS_ID, id);
    return menu;
}

LONG Add(HWND menu, USHORT id, const char* text, USHORT style = MIS_TEXT, HWND sub = 0, USHORT attr = 0,
         SHORT pos = MIT_END)
{
    MENUITEM mi{pos, style, attr, id, sub, 0};
    // The position comes back as an unsigned word. The cast restores its sign before widening, so
    // 0xFFFF becomes -1 and not 65535 and can be compared with the MIT_ values.
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text))));
}

class PmMenuTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        g_heard.clear();
        ASSERT_TRUE(WinRegisterClass(m_hab, "OWNER", &OwnerProc, 0, 0));
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        // The client is the window of class OWNER, so g_heard holds what arrives at the client,
        // not at the frame.
        m_frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "OWNER", "Menus", 0, 0, 0, &m_client);
        ASSERT_NE(m_frame, 0u);
        m_bar = NewMenu(m_frame, 0);
        ASSERT_EQ(WinQueryWindowUShort(m_bar, QWS_ID), FID_MENU);
        // The pull-downs are created under the desktop, not under the bar, and TearDown destroys
        // each by its own handle.
        m_filePull = NewMenu(HWND_DESKTOP, kFilePull);
        Add(m_filePull, kOpen, "~Open\tCtrl+O");
        Add(m_filePull, 0, nullptr, MIS_SEPARATOR);
        Add(m_filePull, kExit, "E~xit");
        m_editPull = NewMenu(HWND_DESKTOP, kEditPull);
        // The only checked item of the fixture; the nested attribute query and the tick test both
        // depend on it.
        Add(m_editPull, kCopy, "~Copy", MIS_TEXT, 0, MIA_CHECKED);
        Add(m_bar, kFile, "~File", MIS_TEXT | MIS_SUBMENU, m_filePull);
        Add(m_bar, kEdit, "~Edit", MIS_TEXT | MIS_SUBMENU, m_editPull);
        WinShowWindow(m_bar, TRUE);
        WinSetWindowPos(m_frame, 0, 100, 300, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        // The bar was added after the frame was made, so the frame must be told to lay itself out
        // again with a menu.
        WinSendMsg(m_frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
        // Tracking takes the focus and has to give it back; the tests compare the focus afterwards
        // with this window.
        WinSetFocus(HWND_DESKTOP, m_client);
        Pump();
        // Building and showing the frame may already have sent messages; each test starts from an
        // empty record.
        g_heard.clear();
    }
    void TearDown() override
    {
        WinDestroyWindow(m_frame);
        WinDestroyWindow(m_filePull);
        WinDestroyWindow(m_editPull);
        PmTest::TearDown();
    }
    // Dispatches what waits; a message reaching the owner while one like it is dispatched came from
    // the queue.
    void Pump()
    {
        m_driver.Pump(
            [](QMSG& q)
            {
                // Noted before the dispatch so that OwnerProc can compare. A WM_MENUSELECT sent
                // while a WM_BUTTON1DOWN is dispatched differs and counts as sent; a WM_COMMAND
                // taken from the queue matches itself and counts as posted.
                g_dispatching = q.msg;
                WinDispatchMsg(0, &q);
                g_dispatching = 0;
            });
    }
    // The centre of an item on the screen.
    POINTL Centre(HWND menu, USHORT id)
    {
        RECTL r{};
        // EXPECT and not ASSERT, because a fatal assertion cannot leave a function that returns a
        // value. FALSE limits the search to this menu, so the caller must pass the menu that holds
        // the item itself.
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r))));
        POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
        // Item rectangles are relative to the menu window, while the driver takes screen
        // positions.
        WinMapWindowPoints(menu, HWND_DESKTOP, &p, 1);
        return p;
    }
    void Mouse(HWND menu, USHORT id, ULONG msg)
    {
        const POINTL p = Centre(menu, id);
        // A failure here ends only this helper; the calling test goes on.
        ASSERT_TRUE(m_driver.InjectMouse(p.x, p.y, msg));
        Pump();
    }
    ULONG Color(LONG sysColor)
    {
        // Keeps the 24 bits of red, green and blue, the form in which pixels are compared.
        return static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, sysColor, 0)) & 0xFFFFFF;
    }
    // Whether any pixel of a screen rectangle has the colour.
    bool AnyPixel(const RECTL& r, ULONG color)
    {
        // The top and right edges are exclusive, as in PM rectangles, so an empty rectangle yields
        // false.
        for (LONG y = r.yBottom; y < r.yTop; ++y)
            for (LONG x = r.xLeft; x < r.xRight; ++x)
                if (m_driver.Pixel(x, y) == color)
                    return true;
        return false;
    }
    RECTL ScreenRectOf(HWND menu, USHORT id)
    {
        RECTL r{};
        WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r));
        // Bottom left first, then top right: y grows upwards, and AnyPixel needs the lower values
        // in the first corner.
        POINTL p[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
        WinMapWindowPoints(menu, HWND_DESKTOP, p, 2);
        return {p[0].x, p[0].y, p[1].x, p[1].y};
    }

    HWND m_frame = 0, m_client = 0, m_bar = 0, m_filePull = 0, m_editPull = 0;
};

constexpr Heard Init(USHORT menu)
{
    // The menu's id stands twice: once from mp1, once looked up from the window in mp2.
    return {WM_INITMENU, menu, 0, menu, false};
}
constexpr Heard Select(USHORT item, USHORT menu, bool post = false)
{
    return {WM_MENUSELECT, item, static_cast<USHORT>(post ? 1 : 0), menu, false};
}
constexpr Heard End(USHORT menu)
{
    return {WM_MENUEND, menu, 0, menu, false};
}
constexpr Heard Command(USHORT id)
{
    // The only expected record here marked as posted. It therefore comes after the sent menu
    // messages of the same choice.
    return {WM_COMMAND, id, 0, static_cast<ULONG>(CMDSRC_MENU), true};
}

TEST_F(PmMenuTest, ItemRequests)
{
    const HWND m = NewMenu(HWND_DESKTOP, 7);
    EXPECT_EQ(Add(m, 1, "One"), 0);
    EXPECT_EQ(Add(m, 3, "Three"), 1);
    // Inserting at 1 pushes "Three" from position 1 to 2, which the table below expects.
    EXPECT_EQ(Add(m, 2, "Two", MIS_TEXT, 0, 0, 1), 1) << "inserted at a position";
    EXPECT_EQ(Add(m, 9, nullptr, MIS_SEPARATOR, 0, 0, 99), 3) << "a position past the end appends";
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MM_QUERYITEMCOUNT, nullptr, nullptr)), 4u);
    struct IdPos
    {
        USHORT id;
        SHORT pos;
    };
    // Id 5 is not in the menu yet, so its position is -1, and the reverse lookup is skipped for
    // it.
    for (const IdPos c : {IdPos{1, 0}, {2, 1}, {3, 2}, {9, 3}, {5, -1}})
    {
        EXPECT_EQ(static_cast<SHORT>(
                      SHORT1FROMMR(WinSendMsg(m, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(c.id, FALSE), nullptr))),
                  c.pos)
            << c.id;
        if (c.pos >= 0)
        {
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(m, MM_ITEMIDFROMPOSITION, MPFROMSHORT(c.pos), nullptr)), c.id);
        }
    }
    // Attributes by mask, found in submenus when asked.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(m, MM_SETITEMATTR, MPFROM2SHORT(2, FALSE),
                                      MPFROM2SHORT(MIA_CHECKED | MIA_DISABLED, MIA_CHECKED))));
    // The mask above names both bits but the value only MIA_CHECKED, so the check is set and the
    // disabled bit cleared. Asking for all bits shows that nothing else was touched.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(m, MM_QUERYITEMATTR, MPFROM2SHORT(2, FALSE), MPFROMSHORT(0xFFFF))),
              MIA_CHECKED);
    // The TRUE lets the bar look into its submenus, where kCopy lives; the same query with FALSE
    // finds no such item and gives 0.
    EXPECT_EQ(SHORT1FROMMR(
                  WinSendMsg(m_bar, MM_QUERYITEMATTR, MPFROM2SHORT(kCopy, TRUE), MPFROMSHORT(MIA_CHECKED))),
              MIA_CHECKED);
    EXPECT_EQ(SHORT1FROMMR(
                  WinSendMsg(m_bar, MM_QUERYITEMATTR, MPFROM2SHORT(kCopy, FALSE), MPFROMSHORT(MIA_CHECKED))),
              0);
    // Removing keeps the submenu, deleting destroys it.
    const HWND sub = NewMenu(HWND_DESKTOP, 0);
    Add(sub, 40, "Inner");
    Add(m, 4, "Sub", MIS_TEXT | MIS_SUBMENU, sub);
    // The result is the number of items left: four before, five with "Sub", four again.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MM_REMOVEITEM, MPFROM2SHORT(4, FALSE), nullptr)), 4u);
    EXPECT_TRUE(WinIsWindow(m_hab, sub));
    // The same submenu window is attached a second time, so that the delete has something to
    // destroy.
    Add(m, 4, "Sub", MIS_TEXT | MIS_SUBMENU, sub);
    WinSendMsg(m, MM_DELETEITEM, MPFROM2SHORT(4, FALSE), nullptr);
    EXPECT_FALSE(WinIsWindow(m_hab, sub));
    EXPECT_EQ(
        static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(m, MM_REMOVEITEM, MPFROM2SHORT(77, FALSE), nullptr))),
        MIT_ERROR);
    // Columns: a break starts one at the top, to the right of the first.
    Add(m, 5, "Five", MIS_TEXT | MIS_BREAKSEPARATOR);
    RECTL one{}, five{};
    WinSendMsg(m, MM_QUERYITEMRECT, MPFROM2SHORT(1, FALSE), MPFROMP(&one));
    WinSendMsg(m, MM_QUERYITEMRECT, MPFROM2SHORT(5, FALSE), MPFROMP(&five));
    // With y growing upwards, equal top edges mean that the new column begins level with the first
    // item.
    EXPECT_EQ(five.yTop, one.yTop);
    EXPECT_GE(five.xLeft, one.xRight);
    WinDestroyWindow(m);
}

TEST_F(PmMenuTest, PopupHeightIsTheTopEdgeAndItsItems)
{
    const HWND m = NewMenu(HWND_DESKTOP, 0);
    for (USHORT id : {1, 2, 3})
        Add(m, id, "Item");
    Add(m, 0, nullptr, MIS_SEPARATOR);
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, m_client, m, 50, 50, 0, PU_KEYBOARD | PU_MOUSEBUTTON1));
    SWP swp{};
    WinQueryWindowPos(m, &swp);
    const LONG item = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU) - 1;
    // One pel of top edge, three items, and a separator of a third of an item plus one. Were
    // SV_CYMENU 20, an item would be 19, the separator 19 / 3 + 1 = 7 and the menu 1 + 57 + 7 =
    // 65.
    EXPECT_EQ(swp.cy, 1 + 3 * item + item / 3 + 1);
    WinSendMsg(m, MM_ENDMENUMODE, nullptr, nullptr);
    WinDestroyWindow(m);
}

TEST_F(PmMenuTest, BarItemOpenedAndChosenWithTheMouse)
{
    Mouse(m_bar, kFile, WM_BUTTON1DOWN);
    Mouse(m_bar, kFile, WM_BUTTON1UP);
    // The press gives all three messages; the release over the same bar item adds none and leaves
    // the pull-down open.
    EXPECT_EQ(g_heard, (std::vector<Heard>{Init(FID_MENU), Select(kFile, FID_MENU), Init(kFilePull)}));
    EXPECT_TRUE(WinIsWindowVisible(m_filePull));
    g_heard.clear();
    Mouse(m_filePull, kOpen, WM_MOUSEMOVE);
    Mouse(m_filePull, kOpen, WM_BUTTON1DOWN);
    Mouse(m_filePull, kOpen, WM_BUTTON1UP);
    // The move highlights Open and the press adds nothing. The release reports the choice, the
    // menus end from the inner to the outer, and the posted command arrives last.
    EXPECT_EQ(g_heard, (std::vector<Heard>{Select(kOpen, kFilePull), Select(kOpen, kFilePull, true),
                                           End(kFilePull), End(FID_MENU), Command(kOpen)}));
    EXPECT_FALSE(WinIsWindowVisible(m_filePull));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m_client) << "the focus goes back";
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(PmMenuTest, KeySequences)
{
    struct Step
    {
        USHORT vk;
        USHORT kc;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> keys;
        std::vector<Heard> heard;
    };
    // Esc closes one level at a time, F10 all of them. In the third case the second Down passes
    // over the separator to Exit and the third wraps round to Open. In the last, Right ends the
    // File pull-down before Edit is selected, then opens Edit's with its first item highlighted.
    const Case cases[] = {
        {"F10, Down, Esc, Esc",
         {{VK_F10, 0}, {VK_DOWN, 0}, {VK_ESC, 0}, {VK_ESC, 0}},
         {Init(FID_MENU), Select(kFile, FID_MENU), Init(kFilePull), Select(kOpen, kFilePull), End(kFilePull),
          End(FID_MENU)}},
        {"F10, Right, Down, Enter",
         {{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_NEWLINE, 0}},
         {Init(FID_MENU), Select(kFile, FID_MENU), Select(kEdit, FID_MENU), Init(kEditPull),
          Select(kCopy, kEditPull), Select(kCopy, kEditPull, true), End(kEditPull), End(FID_MENU),
          Command(kCopy)}},
        {"F10, Down, Down skips the separator, Up wraps",
         {{VK_F10, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_F10, 0}},
         {Init(FID_MENU), Select(kFile, FID_MENU), Init(kFilePull), Select(kOpen, kFilePull),
          Select(kExit, kFilePull), Select(kOpen, kFilePull), End(kFilePull), End(FID_MENU)}},
        {"Right in a pull-down goes to the next bar item",
         {{VK_F10, 0}, {VK_DOWN, 0}, {VK_RIGHT, 0}, {VK_ESC, 0}, {VK_ESC, 0}},
         {Init(FID_MENU), Select(kFile, FID_MENU), Init(kFilePull), Select(kOpen, kFilePull), End(kFilePull),
          Select(kEdit, FID_MENU), Init(kEditPull), Select(kCopy, kEditPull), End(kEditPull), End(FID_MENU)}},
    };
    for (const Case& c : cases)
    {
        // All cases share one frame, so each must end with its menus closed: the next one's F10
        // has to start tracking, not end it.
        g_heard.clear();
        for (const Step& s : c.keys)
        {
            ASSERT_TRUE(m_driver.Key(s.vk, s.kc)) << c.what;
            Pump();
        }
        EXPECT_EQ(g_heard, c.heard) << c.what;
        EXPECT_EQ(os2::pm::TrackedMenu(), 0u) << c.what;
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), m_client) << c.what;
    }
}

TEST_F(PmMenuTest, MnemonicsOpenAndChoose)
{
    // Alt and a bar mnemonic open its pull-down; a mnemonic there chooses.
    ASSERT_TRUE(m_driver.Char('f', KC_ALT));
    Pump();
    EXPECT_TRUE(WinIsWindowVisible(m_filePull));
    ASSERT_TRUE(m_driver.Char('x'));
    Pump();
    ASSERT_FALSE(g_heard.empty());
    // Only the last record is compared, which is enough because the command is posted behind the
    // messages that close the menus.
    EXPECT_EQ(g_heard.back(), Command(kExit));
    EXPECT_FALSE(WinIsWindowVisible(m_filePull));
}

TEST_F(PmMenuTest, DisabledItemIsNotChosen)
{
    // Sent to the bar with TRUE, so the item is found and disabled inside the File pull-down.
    WinSendMsg(m_bar, MM_SETITEMATTR, MPFROM2SHORT(kOpen, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    // Enter is pressed with the pull-down open; the two Esc keys then close whatever levels are
    // still up.
    for (USHORT vk : {VK_F10, VK_DOWN, VK_NEWLINE, VK_ESC, VK_ESC})
    {
        m_driver.Key(vk);
        Pump();
    }
    for (const Heard& h : g_heard)
        EXPECT_NE(h.msg, WM_COMMAND);
}

TEST_F(PmMenuTest, PopupKeptInsideTheScreenAndDismissed)
{
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const HWND m = NewMenu(HWND_DESKTOP, 5);
    Add(m, 1, "A long item text");
    Add(m, 2, "Another");
    // The requested corner lies 5 pels from the right edge and 20 below the screen. The two
    // constrain flags must move the menu until its right edge is at cx and its bottom at 0.
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, m_client, m, cx - 5, -20, 0,
                             PU_HCONSTRAIN | PU_VCONSTRAIN | PU_KEYBOARD | PU_MOUSEBUTTON1));
    Pump();
    SWP swp{};
    WinQueryWindowPos(m, &swp);
    EXPECT_TRUE(swp.fl & SWP_SHOW);
    EXPECT_EQ(swp.x + swp.cx, cx);
    EXPECT_EQ(swp.y, 0);
    // Drawn where it was put: its text shows near its right edge.
    EXPECT_TRUE(AnyPixel(ScreenRectOf(m, 1), Color(SYSCLR_MENUTEXT)));
    // A press outside ends it without a command.
    g_heard.clear();
    ASSERT_TRUE(m_driver.InjectMouse(10, 700, WM_BUTTON1DOWN));
    Pump();
    // A popup has no bar above it, so a single end message is expected.
    EXPECT_EQ(g_heard, (std::vector<Heard>{End(5)}));
    EXPECT_FALSE(WinIsWindowVisible(m));
    EXPECT_FALSE(WinPopupMenu(HWND_DESKTOP, m_client, m_bar, 0, 0, 0, 0)) << "a bar is no popup";
    WinDestroyWindow(m);
}

TEST_F(PmMenuTest, BarTextsAndCheckMarkAreDrawn)
{
    Pump();
    const RECTL file = ScreenRectOf(m_bar, kFile);
    EXPECT_TRUE(AnyPixel(file, Color(SYSCLR_MENUTEXT)));
    EXPECT_TRUE(AnyPixel(file, Color(SYSCLR_MENU)));
    // The checked item has its tick in the check column, the unchecked one nothing there.
    m_driver.Key(VK_F10);
    m_driver.Key(VK_RIGHT);
    m_driver.Key(VK_DOWN);
    Pump();
    const RECTL copy = ScreenRectOf(m_editPull, kCopy);
    // The twelve pels of the check column, left of where the item's text begins.
    const RECTL tick{copy.xLeft + 2, copy.yBottom, copy.xLeft + 14, copy.yTop};
    // Down has highlighted Copy, so its tick is looked for in the highlight colour and not in that
    // of plain text.
    EXPECT_TRUE(AnyPixel(tick, Color(SYSCLR_MENUHILITE)));
    m_driver.Key(VK_ESC);
    m_driver.Key(VK_ESC);
    Pump();
    // The keys must run before the rectangle is read and the pixels probed, so the pull-down is
    // open and laid out by then.
    const RECTL open = [&]
    {
        m_driver.Key(VK_F10);
        m_driver.Key(VK_DOWN);
        m_driver.Key(VK_DOWN); // Exit highlighted, Open drawn plain
        Pump();
        return ScreenRectOf(m_filePull, kOpen);
    }();
    EXPECT_FALSE(
        AnyPixel({open.xLeft + 2, open.yBottom, open.xLeft + 14, open.yTop}, Color(SYSCLR_MENUTEXT)));
    EXPECT_TRUE(AnyPixel({open.xLeft + 16, open.yBottom, open.xRight, open.yTop}, Color(SYSCLR_MENUTEXT)));
    m_driver.Screenshot(::testing::TempDir() + "menu-pulldown.png");
    m_driver.Key(VK_F10);
    Pump();
}

TEST_F(PmMenuTest, AcceleratorTablesFrameFirstThenSystem)
{
    // The layout has to match ACCELTABLE, because the address is cast to it below: the entry
    // count, the code page, then the entries, here two in place.
    struct
    {
        USHORT c;
        USHORT cp;
        ACCEL a[2];
    } table{2, 850, {{AF_CHAR | AF_CONTROL, 's', 501}, {AF_VIRTUALKEY | AF_ALT, VK_F1 + 3, 502}}};
    const HACCEL h = WinCreateAccelTable(m_hab, reinterpret_cast<PACCELTABLE>(&table));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(WinSetAccelTable(m_hab, h, m_frame));
    EXPECT_EQ(WinQueryAccelTable(m_hab, m_frame), h);
    struct Case
    {
        const char* what;
        // Held as a function so that the key is pressed inside the loop, after the record has been
        // cleared.
        std::function<BOOL()> key;
        Heard heard;
    };
    // VK_F1 + 3 is F4. The frame's table has no entry for F1, so the help request in the last row
    // comes from the system's table.
    const Case cases[] = {
        {"the frame's own Ctrl+S",
         [&] { return m_driver.Char('s', KC_CTRL); },
         {WM_COMMAND, 501, 0, CMDSRC_ACCELERATOR, true}},
        {"the frame's own table wins over Alt+F4",
         [&] { return m_driver.Key(VK_F1 + 3, KC_ALT); },
         {WM_COMMAND, 502, 0, CMDSRC_ACCELERATOR, true}},
        {"F1 is help", [&] { return m_driver.Key(VK_F1); }, {WM_HELP, 0, 0, CMDSRC_ACCELERATOR, true}},
    };
    for (const Case& c : cases)
    {
        g_heard.clear();
        ASSERT_TRUE(c.key()) << c.what;
        Pump();
        ASSERT_EQ(g_heard.size(), 1u) << c.what;
        EXPECT_EQ(g_heard[0], c.heard) << c.what;
    }
    // Without the frame's table Alt+F4 is the system's close, which reaches the client as WM_CLOSE.
    WinSetAccelTable(m_hab, 0, m_frame);
    // Built by hand and never dispatched: the translation rewrites it in place, from a key for the
    // client to a system command for the frame, and the frame is not closed.
    QMSG q{m_client, WM_CHAR, CharMp1(KC_VIRTUALKEY | KC_ALT, 1, 0x3E), CharMp2(0, VK_F1 + 3), 0, {}, 0};
    EXPECT_TRUE(WinTranslateAccel(m_hab, m_frame, 0, &q));
    EXPECT_EQ(q.msg, WM_SYSCOMMAND);
    EXPECT_EQ(SHORT1FROMMP(q.mp1), SC_CLOSE);
    EXPECT_EQ(q.hwnd, m_frame);
    // Without a buffer the call reports the size needed: two words of header, 4 bytes, and the two
    // entries.
    EXPECT_EQ(WinCopyAccelTable(h, nullptr, 0), 4u + 2 * sizeof(ACCEL));
    EXPECT_TRUE(WinDestroyAccelTable(h));
    EXPECT_FALSE(WinSetAccelTable(m_hab, h, m_frame));
}
} // namespace

// A menu measures all its texts through one space: each item is as wide as its text measured
// alone in the menu's face (the system face, or the menu's own font), pop-up columns as their
// widest main and key texts.
TEST_F(PmMenuTest, ItemsAreAsWideAsTheirTextsInTheMenusFace)
{
    // With and without a key text, and of very different widths, so that the widest main text and
    // the widest key text can come from different items.
    const char* const texts[] = {"~Open\tCtrl+O", "Wi~de item name", "i", "~Mm\tAlt+Shift+F12"};
    // A text measured alone, through a space of its own.
    auto alone = [](HWND h, const std::string& text)
    {
        // The space comes from the window itself, so the font set on that menu applies. A face
        // that was selected has to be released before the space is given back.
        const HPS ps = WinGetPS(h);
        const bool face = os2::pm::SelectControlFace(h, ps);
        const LONG width = os2::pm::TextWidthIn(ps, text, text.size());
        if (face)
            os2::pm::ReleaseSystemFace(ps);
        WinReleasePS(ps);
        return width;
    };
    for (const char* font : {"", "8.Helv", "12.Courier"})
    {
        SCOPED_TRACE(*font ? font : "system face");
        const HWND pull = NewMenu(HWND_DESKTOP, 300);
        const HWND bar = WinCreateWindow(m_client, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 380, 20,
                                         m_client, HWND_TOP, 301, nullptr, nullptr);
        for (const HWND h : {pull, bar})
        {
            if (*font)
            {
                // Set before the items are added. The length counts the closing zero of the
                // string.
                ASSERT_TRUE(WinSetPresParam(h, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(font) + 1),
                                            const_cast<char*>(font)));
            }
        }
        for (USHORT i = 0; i < 4; ++i)
        {
            Add(pull, static_cast<USHORT>(400 + i), texts[i]);
            Add(bar, static_cast<USHORT>(500 + i), texts[i]);
        }
        LONG main = 0, key = 0;
        for (const std::string text : texts)
        {
            const auto tab = text.find('\t');
            const std::string shown = os2::pm::WithoutMnemonic(text.substr(0, tab));
            // Without a tab, tab + 1 would wrap round to 0 and make the whole text its own key
            // text, hence the separate case. The substr above copes with npos and takes
            // everything.
            const std::string keys = tab == std::string::npos ? "" : text.substr(tab + 1);
            main = std::max(main, alone(pull, shown));
            key = std::max(key, alone(pull, keys));
        }
        // Were the measuring to yield nothing, the sums below would compare only the fixed
        // margins.
        ASSERT_GT(main, 0);
        for (USHORT i = 0; i < 4; ++i)
        {
            RECTL r{};
            ASSERT_TRUE(
                LONGFROMMR(WinSendMsg(pull, MM_QUERYITEMRECT, MPFROM2SHORT(400 + i, FALSE), MPFROMP(&r))));
            // Check column, widest main text, gap, widest key text and right margin, the same for
            // each item. With main 100 and key 80 that is 16 + 100 + 16 + 80 + 12 = 224.
            EXPECT_EQ(r.xRight - r.xLeft, 16 + main + 16 + key + 12) << i;
            ASSERT_TRUE(
                LONGFROMMR(WinSendMsg(bar, MM_QUERYITEMRECT, MPFROM2SHORT(500 + i, FALSE), MPFROMP(&r))));
            const std::string text = texts[i];
            // A bar item depends on its own text alone, plus 16, and leaves out what follows the
            // tab: the first is measured as "Open".
            EXPECT_EQ(r.xRight - r.xLeft,
                      alone(bar, os2::pm::WithoutMnemonic(text.substr(0, text.find('\t')))) + 16)
                << i;
        }
        // The next font builds both menus anew under the same ids.
        WinDestroyWindow(bar);
        WinDestroyWindow(pull);
    }
}
