// The help routing: what the filter does with each message in extended help and at the end
// step, the help-at-point message, the HK_HELP hook, and the system-change broadcast.
#include "gui/app/SysChange.h"
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/HelpTestSupport.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiFontAction.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinHelpMgr.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinSysValues.h"

namespace
{
using helptest::HelpTest;
using helptest::HelpWindow;

// One help request that reached a menu route. The handlers below record it, so that a test can
// compare who was asked, in which mode and at which point.
struct MenuCall
{
    USHORT id; // 0: the application menu
    USHORT mode;
    Point pos;
};
std::vector<MenuCall> g_menuCalls;
// Knows just the items 1000 and 1001. The refusal of other ids matters: it is what makes the
// caller turn to the application menu, which is logged as id 0.
BOOL ItemHelp(USHORT id, const HelpEvent& e)
{
    if (id != 1000 && id != 1001)
        return FALSE;
    g_menuCalls.push_back({id, e.GetMode(), e.GetMousePosPixel()});
    return TRUE;
}
BOOL AppMenuHelp(const HelpEvent& e)
{
    g_menuCalls.push_back({0, e.GetMode(), e.GetMousePosPixel()});
    return TRUE;
}

std::vector<USHORT> g_boxHelp;
void BoxHelp(MessBox*, const HelpEvent& e)
{
    g_boxHelp.push_back(e.GetMode());
}

// Places a focused child inside a 400 by 300 application window, so that keys go to the child and
// its screen position is known. The call logs are globals and outlive a test, so SetUp empties
// them.
class HelpFilterTest : public HelpTest
{
public:
    void SetUp() override
    {
        HelpTest::SetUp();
        g_menuCalls.clear();
        g_boxHelp.clear();
        SetHelpMenuRoutes({&ItemHelp, &AppMenuHelp, nullptr});
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(100, 100), Size(400, 300));
        child = std::make_unique<HelpWindow>(m_appWindow.get());
        child->SetPosSizePixel(Point(20, 30), Size(100, 50));
        child->Show();
        m_appWindow->Show();
        child->GrabFocus();
        // Delivers what creating, showing and focusing the windows left in the queue, before the
        // test body starts to watch messages.
        Pump();
    }
    void TearDown() override
    {
        // The child goes first, because its parent is the application window held by the base
        // fixture.
        child.reset();
        HelpTest::TearDown();
    }
    void Pump()
    {
        // Queued messages go through the application's own dispatch, so input from the driver
        // meets the help filter as it would in a running program. Other tests call HelpModeFilter
        // directly to see its answer.
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    HWND Child() const { return child->Impl().GetClientHandle(); }
    // A point of the child on the screen, as the library counts it (from the top).
    Point ScreenTopLeft(LONG x, LONG y) const
    {
        POINTL p{x, y};
        WinMapWindowPoints(Child(), HWND_DESKTOP, &p, 1);
        // Presentation Manager counts y from the bottom, the library from the top. On a screen 768
        // high, y 0 becomes 767 and y 767 becomes 0.
        return Point(p.x, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - p.y - 1);
    }
    std::unique_ptr<HelpWindow> child;
};

// The filter's answer and the mode are checked apart: TRUE means that the message goes no further,
// which does not imply that extended help has ended. Releasing Esc, for example, is swallowed but
// leaves the mode on, while a paint passes and leaves it on too.
TEST_F(HelpFilterTest, ExtendedHelpTakesTheseMessages)
{
    // Each row starts extended help afresh and filters one message to the child.
    struct Case
    {
        const char* what;
        ULONG msg;
        MPARAM mp1, mp2;
        BOOL consumed;
        bool stillActive;
    };
    const Case cases[] = {
        {"Esc", WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 0), MPFROM2SHORT(27, VK_ESC), TRUE, false},
        {"F1", WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 0), MPFROM2SHORT(0, VK_F1), TRUE, false},
        {"Esc released", WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_KEYUP, 0), MPFROM2SHORT(27, VK_ESC), TRUE,
         true},
        {"a letter", WM_CHAR, MPFROM2SHORT(KC_CHAR, 0), MPFROM2SHORT('a', 0), TRUE, true},
        {"WM_HELP", WM_HELP, nullptr, nullptr, TRUE, false},
        {"a move", WM_MOUSEMOVE, MPFROM2SHORT(5, 5), nullptr, TRUE, true},
        {"right button", WM_BUTTON2DOWN, MPFROM2SHORT(5, 5), nullptr, TRUE, true},
        {"left double click", WM_BUTTON1DBLCLK, MPFROM2SHORT(5, 5), nullptr, TRUE, true},
        {"activation", WM_ACTIVATE, MPFROMSHORT(1), nullptr, TRUE, true},
        {"a paint", WM_PAINT, nullptr, nullptr, FALSE, true},
    };
    Help::EnableExtHelp();
    for (const Case& c : cases)
    {
        // A row may leave extended help active, and StartExtHelp refuses while it is, so the mode
        // is ended before each start.
        Help::EndExtHelp();
        ASSERT_TRUE(Help::StartExtHelp()) << c.what;
        EXPECT_FALSE(Help::StartExtHelp()) << c.what; // already active
        EXPECT_EQ(HelpModeFilter(Child(), c.msg, c.mp1, c.mp2), c.consumed) << c.what;
        EXPECT_EQ(Help::IsExtHelpActive() != 0, c.stillActive) << c.what;
    }
    // No row is a single left click, the message that asks a window for help, so the child has not
    // been asked at all.
    EXPECT_TRUE(child->asked.empty());
}

TEST_F(HelpFilterTest, EscapeEndsExtendedHelpAndNeverArrives)
{
    Help::EnableExtHelp();
    ASSERT_TRUE(Help::StartExtHelp());
    driver.Spy(Child());
    // Presses that reached the window (the release comes after extended help has ended).
    auto chars = [&]
    {
        // The comparison adds 1 for a key press and 0 for anything else.
        size_t n = 0;
        for (const auto& m : driver.Messages(Child()))
            n += m.msg == WM_CHAR && !(SHORT1FROMMP(m.mp1) & KC_KEYUP);
        return n;
    };
    ASSERT_TRUE(driver.Key(VK_ESC));
    Pump();
    EXPECT_FALSE(Help::IsExtHelpActive());
    EXPECT_EQ(chars(), 0u);
    // Afterwards keys arrive again.
    ASSERT_TRUE(driver.Char('x'));
    Pump();
    EXPECT_EQ(chars(), 1u);
}

// The click is given in the child's own coordinates, from its lower left corner, but the request
// must carry a screen point counted from the top.
TEST_F(HelpFilterTest, ALeftClickAsksForExtendedHelpAtTheScreenPoint)
{
    Help::EnableExtHelp();
    ASSERT_TRUE(Help::StartExtHelp());
    ASSERT_TRUE(driver.Click(Child(), 7, 9));
    Pump();
    ASSERT_EQ(child->asked.size(), 1u);
    EXPECT_EQ(child->asked[0].mode, HELPMODE_EXTENDED);
    EXPECT_EQ(child->asked[0].pos, ScreenTopLeft(7, 9));
    EXPECT_TRUE(child->asked[0].running);
    EXPECT_FALSE(Help::IsExtHelpActive());
    // The mark for ending is a passing state and must be cleared again once the click has been
    // handled.
    EXPECT_FALSE(d->helpState.extHelpEnding);
}

TEST_F(HelpFilterTest, AMenuTakesItsClickAndAChosenItemAsksTheMenuForHelp)
{
    Help::EnableExtHelp();
    // Class "#4" is the system's menu class. The filter has to tell this window from an ordinary
    // one, whose mouse messages it swallows during extended help.
    const HWND menu =
        WinCreateWindow(HWND_DESKTOP, "#4", "", 0, 0, 0, 50, 50, 0, HWND_TOP, 7, nullptr, nullptr);
    ASSERT_NE(menu, 0u);
    m_windows.push_back(menu);
    struct Case
    {
        USHORT command;
        std::vector<USHORT> menus; // who was asked: item ids, 0 the application menu
    };
    // 1001 is taken by ItemHelp. It refuses 999 and 1500, so for those the application menu is
    // asked instead.
    const Case cases[] = {{1001, {1001}}, {999, {0}}, {1500, {0}}};
    for (const Case& c : cases)
    {
        g_menuCalls.clear();
        ASSERT_TRUE(Help::StartExtHelp());
        // FALSE lets the button and the move through to the menu, which needs them to track the
        // choice. Extended help stays on until the choice arrives as a command.
        EXPECT_FALSE(HelpModeFilter(menu, WM_BUTTON1DOWN, MPFROM2SHORT(3, 3), nullptr)) << c.command;
        EXPECT_FALSE(HelpModeFilter(menu, WM_MOUSEMOVE, MPFROM2SHORT(3, 3), nullptr)) << c.command;
        EXPECT_TRUE(Help::IsExtHelpActive());
        // The menu's choice comes back as a command: help instead of the command.
        EXPECT_TRUE(HelpModeFilter(m_appWindow->Impl().GetClientHandle(), WM_COMMAND, MPFROMSHORT(c.command),
                                   MPFROM2SHORT(CMDSRC_MENU, 0)))
            << c.command;
        std::vector<USHORT> asked;
        for (const MenuCall& m : g_menuCalls)
        {
            asked.push_back(m.id);
            EXPECT_EQ(m.mode, HELPMODE_EXTENDED);
        }
        EXPECT_EQ(asked, c.menus) << c.command;
        EXPECT_FALSE(Help::IsExtHelpActive());
    }
}

// Follows F1 along its whole path: the child is asked in context mode, the help object is started
// with the child's help id 1234, and the Help Manager receives a request to display that same
// panel.
TEST_F(HelpFilterTest, F1GivesContextHelpAndThePanelOfTheHelpId)
{
    Help::EnableContextHelp();
    child->passOn = true;
    child->SetHelpId(1234);
    ASSERT_TRUE(driver.Key(VK_F1));
    Pump();
    ASSERT_EQ(child->asked.size(), 1u);
    EXPECT_EQ(child->asked[0].mode, HELPMODE_CONTEXT);
    EXPECT_EQ(help.started, std::vector<ULONG>{1234});
    EXPECT_TRUE(d->helpState.helpInstance);
    const auto r = os2::testing::HelpRequests();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back().kind, HM_DISPLAY_HELP);
    EXPECT_EQ(r.back().value, 1234u);
}

// The same key has two outcomes. With no message box running it starts extended help and asks
// nobody; with one running it leaves the mode off and asks the child for context help at once.
TEST_F(HelpFilterTest, ShiftF1StartsExtendedHelpUnlessABoxRuns)
{
    struct Case
    {
        bool box;
        bool extended;
        size_t contextRequests;
    };
    const Case cases[] = {{false, true, 0}, {true, false, 1}};
    Help::EnableExtHelp();
    Help::EnableContextHelp();
    // Just the address of this variable is used, to make the box pointer non-null. It is no
    // MessBox, so code reached from here must not look inside it.
    int fakeBox = 0;
    for (const Case& c : cases)
    {
        Help::EndExtHelp();
        child->asked.clear();
        d->messBoxInExecution = c.box ? reinterpret_cast<MessBox*>(&fakeBox) : nullptr;
        EXPECT_TRUE(HelpModeFilter(Child(), WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY | KC_SHIFT, 0),
                                   MPFROM2SHORT(0, VK_F1)));
        // Reset straight after the call, so that no later step finds a pointer to something that
        // is not a box.
        d->messBoxInExecution = nullptr;
        EXPECT_EQ(Help::IsExtHelpActive() != 0, c.extended) << c.box;
        EXPECT_EQ(child->asked.size(), c.contextRequests) << c.box;
    }
}

TEST_F(HelpFilterTest, TheHelpButtonOfTheLibrarysBoxAsksTheBoxForHelp)
{
    Help::EnableContextHelp();
    SetMessBoxHelpHandler(&BoxHelp);
    int fakeBox = 0;
    RECTL r{};
    // Without a running box the Help Manager does its own processing.
    EXPECT_FALSE(os2::CallHelpHooks(d->hab, HLPM_WINDOW, 0x7070, 0, &r));
    d->messBoxInExecution = reinterpret_cast<MessBox*>(&fakeBox);
    // WinMessageBox returns only when the box is closed, so the button presses must be queued
    // before it is called. The first step presses Help, which leaves the box open; it then queues
    // the second, which presses OK and ends the wait.
    driver.AddStep(
        [&]
        {
            const HWND box = os2::RunningMessageBox();
            driver.PressButton(box, MBID_HELP);
            driver.AddStep([&] { driver.PressButton(os2::RunningMessageBox(), MBID_OK); });
        });
    // The box's window id 0x7070 is what reaches the help hook as the topic. The result MBID_OK
    // shows that the Help press did not close the box.
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Text", "Title", 0x7070, MB_OK | MB_HELP), MBID_OK);
    d->messBoxInExecution = nullptr;
    EXPECT_EQ(g_boxHelp, std::vector<USHORT>{HELPMODE_CONTEXT});
    // Another window's help is the Help Manager's.
    EXPECT_FALSE(os2::CallHelpHooks(d->hab, HLPM_WINDOW, 0x1234, 0, &r));
}

// The hook names a topic and a subtopic, and the route depends on both. Subtopic 1000 is an item
// of its own and is asked directly. Subtopic 0xFFFF names no item, so topic 1001 is asked. Item 17
// is refused by ItemHelp, so the application menu gets the request.
TEST_F(HelpFilterTest, MenuHelpFromTheHookGoesToTheItemOrTheApplicationMenu)
{
    Help::EnableContextHelp();
    RECTL item{30, 500, 90, 520};
    const LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    struct Case
    {
        ULONG topic, subtopic;
        USHORT asked;
    };
    const Case cases[] = {{5, 1000, 1000}, {1001, 0xFFFF, 1001}, {5, 17, 0}};
    for (const Case& c : cases)
    {
        g_menuCalls.clear();
        EXPECT_TRUE(os2::CallHelpHooks(d->hab, HLPM_MENU, c.topic, c.subtopic, &item));
        ASSERT_EQ(g_menuCalls.size(), 1u) << c.topic;
        EXPECT_EQ(g_menuCalls[0].id, c.asked);
        EXPECT_EQ(g_menuCalls[0].mode, HELPMODE_CONTEXT);
        if (c.asked)
        {
            // The point is the item's upper left corner, turned to count from the top: x is 30,
            // and the top edge 520 becomes h - 521.
            EXPECT_EQ(g_menuCalls[0].pos, Point(30, h - 520 - 1));
        }
    }
    // Help for a frame is not a menu matter, so the hook declines and leaves it to the Help
    // Manager.
    EXPECT_FALSE(os2::CallHelpHooks(d->hab, HLPM_FRAME, 1, 0, &item));
}

// --- system changes ---------------------------------------------------------------------------

std::vector<std::pair<std::string, USHORT>> g_sysChanges;

// Logs its name and the flags without calling the base class. A child that appears in the log was
// therefore reached by the broadcast itself, not by its parent passing the change on.
class ChangeWork : public WorkWindow
{
public:
    ChangeWork(const char* name, Window* parent, WinBits bits) : WorkWindow(parent, bits), m_name(name) {}
    void SysChange(USHORT flags) override { g_sysChanges.emplace_back(m_name, flags); }
    std::string m_name;
};

class ChangeChild : public Window
{
public:
    ChangeChild(const char* name, Window* parent) : Window(parent), m_name(name) {}
    void SysChange(USHORT flags) override { g_sysChanges.emplace_back(m_name, flags); }
    std::string m_name;
};

// Uses the base fixture, without the child window of HelpFilterTest, since the expected lists name
// every window that is told.
TEST_F(HelpTest, SystemChangesReachTheApplicationFirstThenEveryWindowParentsFirst)
{
    ChangeWork appWin("app", nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
    ChangeChild a("a", &appWin), a1("a1", &a), b("b", &appWin);
    ChangeWork frameChild("frame", &appWin, WB_MOVEABLE);
    ChangeChild f1("f1", &frameChild);
    auto pump = [&] { driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); }); };
    // Creation messages are delivered before the handler is set and the log emptied, so that they
    // cannot mix with the injected change.
    pump();
    app.onSysChange = [](USHORT flags) { g_sysChanges.emplace_back("application", flags); };
    g_sysChanges.clear();
    ASSERT_TRUE(os2::testing::InjectSysColorChange(SYSCLR_WINDOW, 0x00FF00));
    pump();
    // Newest system window first; the frame child is not reached through its parent.
    using Calls = std::vector<std::pair<std::string, USHORT>>;
    // frameChild was created after appWin, so its group comes first although appWin is its parent.
    // Within a group the order is parent, child, grandchild, then the next sibling: app, a, a1, b.
    EXPECT_EQ(
        g_sysChanges,
        (Calls{{"application", 2}, {"frame", 2}, {"f1", 2}, {"app", 2}, {"a", 2}, {"a1", 2}, {"b", 2}}));

    struct Case
    {
        ULONG fonts;
        USHORT generationStep;
    };
    // The font generation moves by one if public or private fonts have changed, and stays if
    // neither has.
    const Case cases[] = {{0, 0}, {QFA_PUBLIC, 1}, {QFA_PRIVATE, 1}};
    for (const Case& c : cases)
    {
        g_sysChanges.clear();
        os2::testing::InjectFontChange(c.fonts);
        // Read after the font change is injected but before the pump, because the step is expected
        // when the queued system change is handled, not at the injection.
        const USHORT generation = d->fonts.fontGeneration;
        ASSERT_TRUE(os2::testing::InjectSysValueChange(SV_CXDBLCLK, 5));
        pump();
        EXPECT_EQ(d->fonts.fontGeneration, generation + c.generationStep) << c.fonts;
        // The application and six windows make seven calls. Asserting the count first keeps the
        // indexes below in range; index 3 is "app", behind the application, "frame" and "f1".
        ASSERT_EQ(g_sysChanges.size(), 7u);
        EXPECT_EQ(g_sysChanges[0], std::make_pair(std::string("application"), SYSCHANGE_VALUES));
        EXPECT_EQ(g_sysChanges[3], std::make_pair(std::string("app"), SYSCHANGE_VALUES));
    }
    // The other number of the same change is taken the same way.
    g_sysChanges.clear();
    EXPECT_TRUE(HandleSystemChange(WM_LU_SYSVALUECHANGED2));
    EXPECT_EQ(g_sysChanges.size(), 7u);
    EXPECT_FALSE(HandleSystemChange(WM_PAINT));
    app.onSysChange = nullptr;
    // appWin is a local and is destroyed when this body ends, before TearDown runs, so the pointer
    // to the application window is cleared here.
    d->appWindow = nullptr;
}
} // namespace

namespace
{
std::vector<std::pair<USHORT, USHORT>> g_balloonAsks; // mode, placement at the time
// Gives a rectangle for item 1002 alone. Its edges 600 and 620 put the middle at 610, the height
// the balloon test expects.
BOOL BalloonItemRect(HWND, USHORT id, RECTL& rect)
{
    if (id != 1002)
        return FALSE;
    rect = {0, 0, 0, 0};
    rect.yBottom = 600;
    rect.yTop = 620;
    return TRUE;
}
// Accepts any id, unlike ItemHelp. It reads the tip placement during the call, because that is
// when the help handler would make use of it.
BOOL BalloonItemHelp(USHORT id, const HelpEvent& e)
{
    g_balloonAsks.emplace_back(e.GetMode(), GetLUData()->helpState.tipPlacement);
    g_menuCalls.push_back({id, e.GetMode(), e.GetMousePosPixel()});
    return TRUE;
}

// Hiding a tip must not cost the window its message, so the filter answers FALSE in all rows,
// unlike in extended help. Paints and timers come without the user doing anything and leave the
// tip up.
TEST_F(HelpFilterTest, TipsHideForMenusClicksAndKeys)
{
    Help::EnableBalloonHelp();
    auto* tip = static_cast<HelpTipWindow*>(d->helpState.tipWindow);
    struct Case
    {
        const char* what;
        ULONG msg;
        MPARAM mp1, mp2;
        bool hidden;
    };
    const Case cases[] = {
        {"a key", WM_CHAR, MPFROM2SHORT(KC_CHAR, 0), MPFROM2SHORT('a', 0), true},
        {"a right click", WM_BUTTON2DOWN, MPFROM2SHORT(3, 3), nullptr, true},
        {"a menu opening", WM_INITMENU, MPFROMSHORT(1), nullptr, true},
        {"a paint", WM_PAINT, nullptr, nullptr, false},
        {"a timer", WM_TIMER, MPFROMSHORT(99), nullptr, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Help::ShowBalloon(Point(200, 200), String(c.what)));
        ASSERT_TRUE(tip->IsVisible());
        EXPECT_FALSE(HelpModeFilter(Child(), c.msg, c.mp1, c.mp2)) << c.what;
        EXPECT_EQ(!tip->IsVisible(), c.hidden) << c.what;
        // Hides the tip left up by the paint and timer rows, so that the next row starts from the
        // same state.
        tip->HideTip(TRUE);
    }
    // The level was raised by the one WM_INITMENU row above. WM_MENUEND takes it back to 0 and is
    // passed on as well.
    EXPECT_EQ(d->menus.openMenuLevel, 1u);
    EXPECT_FALSE(HelpModeFilter(Child(), WM_MENUEND, nullptr, nullptr));
    EXPECT_EQ(d->menus.openMenuLevel, 0u);
}

TEST_F(HelpFilterTest, AMenuItemBalloonSitsBesideTheMenuOnTheRoomierSide)
{
    Help::EnableBalloonHelp();
    SetHelpMenuRoutes({&BalloonItemHelp, &AppMenuHelp, &BalloonItemRect});
    g_balloonAsks.clear();
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
               cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    struct Case
    {
        LONG menuX;
        USHORT placement; // the item is in the upper half of the screen
        LONG x;
    };
    // The tip points 5 pixels inside the edge that faces more room. A menu at 100 that is 150 wide
    // ends at 249, so x is 244 with placement 1. On a screen 1024 wide the second menu starts at
    // 824 with just 50 pixels free on its right, so its left edge is used: x is 829 with placement
    // 2.
    const Case cases[] = {{100, 1, 100 + 150 - 1 - 5}, {cx - 200, 2, cx - 200 + 5}};
    for (const Case& c : cases)
    {
        const HWND menu = WinCreateWindow(HWND_DESKTOP, "#4", "", WS_VISIBLE, c.menuX, 500, 150, 200, 0,
                                          HWND_TOP, 9, nullptr, nullptr);
        ASSERT_NE(menu, 0u);
        m_windows.push_back(menu);
        g_menuCalls.clear();
        g_balloonAsks.clear();
        EXPECT_FALSE(HelpModeFilter(menu, WM_MENUSELECT, MPFROM2SHORT(1002, 0), MPFROMHWND(menu)));
        ASSERT_EQ(g_menuCalls.size(), 1u) << c.menuX;
        // The height is the middle of the item, (600 + 620) / 2 = 610, turned to count from the
        // top.
        EXPECT_EQ(g_menuCalls[0].pos, Point(c.x, cy - 610 - 1));
        EXPECT_EQ(g_balloonAsks[0], std::make_pair(HELPMODE_BALLOON, c.placement));
        EXPECT_EQ(d->helpState.tipDelay, 70u);
        // Another item (the application menu bar's, or none): the tip goes at once.
        ASSERT_TRUE(Help::ShowBalloon(Point(200, 200), String("shown")));
        g_menuCalls.clear();
        EXPECT_FALSE(HelpModeFilter(menu, WM_MENUSELECT, MPFROM2SHORT(5, 0), MPFROMHWND(menu)));
        // BalloonItemHelp would have taken item 5, so the empty log shows that it was not asked.
        // BalloonItemRect has no rectangle for that item, and the old tip is hidden without a new
        // request.
        EXPECT_TRUE(g_menuCalls.empty());
        EXPECT_FALSE(d->helpState.tipWindow->IsVisible());
    }
}

// The tip covers part of the child, yet a move over the tip's body must be delivered to the child.
// Both windows are spied on, to show that the move arrives once below and not at all in the tip.
TEST_F(HelpFilterTest, TheMouseGoesThroughTheTipToTheWindowBelow)
{
    Help::EnableBalloonHelp();
    const Point at = ScreenTopLeft(30, 20);
    ASSERT_TRUE(Help::ShowBalloon(at, String("Over the child")));
    Pump();
    HelpTipWindow* tip = static_cast<HelpTipWindow*>(d->helpState.tipWindow);
    ASSERT_TRUE(tip->IsVisible());
    driver.Spy(Child());
    driver.Spy(tip->Impl().GetClientHandle());
    const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // A point inside the balloon's body.
    const Point inside(tip->GetPosPixel().X() + 10, tip->GetPosPixel().Y() + 20);
    // The driver counts y from the bottom, while GetPosPixel counts from the top, so y is turned
    // around.
    ASSERT_TRUE(driver.InjectMouse(inside.X(), cy - 1 - inside.Y(), WM_MOUSEMOVE));
    Pump();
    auto moves = [&](HWND h)
    {
        size_t n = 0;
        for (ULONG m : driver.MessageNumbers(h))
            n += m == WM_MOUSEMOVE;
        return n;
    };
    EXPECT_EQ(moves(Child()), 1u);
    EXPECT_EQ(moves(tip->Impl().GetClientHandle()), 0u);
    // With WS_SAVEBITS the system keeps the screen image under the tip and puts it back when the
    // tip goes, so the windows below need not repaint.
    EXPECT_TRUE(WinQueryWindowULong(tip->Impl().GetFrameHandle(), QWL_STYLE) & WS_SAVEBITS);
}

TEST_F(HelpFilterTest, AWindowsHelpTextComesFromTheHelpObjectOnce)
{
    child->SetHelpId(77);
    EXPECT_STREQ(child->GetHelpText().GetStr(), "Seventy-seven");
    EXPECT_STREQ(child->GetHelpText().GetStr(), "Seventy-seven");
    // Two calls but one entry: the second text came from what the window kept, not from the help
    // object.
    EXPECT_EQ(help.textAsked, std::vector<ULONG>{77});
}
} // namespace
