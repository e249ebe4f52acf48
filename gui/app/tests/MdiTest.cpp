/*
 * Checks MDI documents, from their arrangement to their keys, menus and activation. The fixture
 * restarts the library as an MDI program and makes an application window, whose MDI client then
 * holds the documents. Documents and notices write their callbacks into one shared log, which the
 * tests clear after a setup that would disturb it and then compare in order. A second fixture adds
 * a menu bar and drives it with keys and the mouse through the library's dispatch. Library
 * positions count from the top left, native ones from the bottom left, and the expected numbers
 * follow whichever call supplies them.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Embedding.h"
#include "gui/app/FloatingWindow.h"
#include "gui/app/KeyCode.h"
#include "gui/app/MDI.h"
#include "gui/app/Menu.h"
#include "gui/app/WinTranslate.h"
#include "gui/app/WindowImpl.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinAccel.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinSysValues.h"
#include "os2/testing/GpiTesting.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace apptest;

namespace
{
// A document's place as the library reports it, with y counted from the top. The comparison lets
// whole lists of places be checked at once.
struct Rect
{
    LONG x, y, cx, cy;
    bool operator==(const Rect&) const = default;
};

// GoogleTest finds this operator by the argument's namespace and uses it in failure messages,
// where a place reads like (300,0 300x400).
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << "," << r.y << " " << r.cx << "x" << r.cy << ")";
}

// Callbacks in the order they happen, across all documents of a test, such as "a.Activate" or
// "notice:a:1:1". Being global, it outlives a test, so SetUp empties it.
std::vector<std::string> g_log;

// Writes the key state directly and queues no message, so code that asks for the state of Ctrl
// sees it while no window receives a key. The state is shared and stays until it is set back.
void SetCtrl(bool down)
{
    // The key table belongs to the whole PM state, so it is changed under that state's lock.
    std::lock_guard lock(os2::pm::Pm().mutex);
    os2::pm::Pm().keys[VK_CTRL] = down ? 0x8000 : 0;
}

// A document that logs its callbacks under its own name. With closeAnswer FALSE it refuses to
// close, which lets a test stop a walk over the documents.
class Doc : public MDIWindow
{
public:
    Doc(WorkWindow* app, const char* name, BOOL closeAnswer = TRUE)
        : MDIWindow(app, WB_MOVEABLE | WB_SIZEABLE | WB_MINABLE | WB_MAXABLE | WB_CLOSEABLE), m_name(name),
          m_answer(closeAnswer)
    {
        SetText(String(name));
    }
    void Activate() override { g_log.push_back(m_name + ".Activate"); }
    void Deactivate() override { g_log.push_back(m_name + ".Deactivate"); }
    BOOL Close() override
    {
        // Logged before the answer is given, so a refusing document shows up in the log as well.
        g_log.push_back(m_name + ".Close");
        return m_answer ? MDIWindow::Close() : FALSE;
    }
    Rect Place() const
    {
        const Point p = GetPosPixel();
        const Size s = GetSizePixel();
        return {p.X(), p.Y(), s.Width(), s.Height()};
    }

    std::string m_name;
    BOOL m_answer;
};

// Logs the notices next to the document callbacks, so their relative order can be checked. The
// cast requires the window of a notice to be a Doc.
class Notices : public LuEB
{
public:
    void ActivationNotice(Window* window, USHORT kind, USHORT state) override
    {
        g_log.push_back("notice:" + static_cast<Doc*>(window)->m_name + ":" + std::to_string(kind) + ":" +
                        std::to_string(state));
    }
};

class MdiTest : public AppTest
{
public:
    void SetUp() override
    {
        AppTest::SetUp();
        // Started over as an MDI program.
        DeInitLU();
        // The start registers the MDI window class and makes the MDI records only when this flag
        // is already set, hence its place between stop and start.
        d->mdiApp = 1;
        ASSERT_TRUE(InitLU());
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(0, 0), Size(640, 480));
        m_appWindow->Show();
        ASSERT_TRUE(d->mdi.mdiClient);
        // Comes last, so a test starts with a log free of what the setup caused.
        g_log.clear();
    }
    void TearDown() override
    {
        // A test's notices object is a local and is gone by now, so the library's pointer to it is
        // dropped before the documents are destroyed. The documents go next, while the application
        // window they were made with still exists.
        LuEB::SetEBAppObject(nullptr);
        m_docs.clear();
        AppTest::TearDown();
    }
    // The document area at this size: the application window's output area, laid out.
    void AreaSize(LONG cx, LONG cy)
    {
        // Setting the output size alone is not relied on: the layout call brings the MDI client
        // into line at once. A failed assertion leaves just this helper, and the calling test goes
        // on.
        m_appWindow->SetOutputSizePixel(Size(cx, cy));
        Application::LayoutAppWindow(TRUE);
        ASSERT_EQ(d->mdi.mdiClientWidth, cx);
        ASSERT_EQ(d->mdi.mdiClientHeight, cy);
    }
    // The returned reference stays good when more documents are added, because the vector moves
    // pointers and not documents. Clearing m_docs ends it.
    Doc& Add(const char* name, BOOL closeAnswer = TRUE)
    {
        m_docs.push_back(std::make_unique<Doc>(m_appWindow.get(), name, closeAnswer));
        return *m_docs.back();
    }
    // Makes n visible documents named d0, d1 and so on. The second loop raises them from the last
    // to the first: with n = 3 it lifts d2, d1, then d0, which leaves d0 above d1 above d2.
    // Stacking order and creation order therefore agree.
    void ShowAll(size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            Doc& doc = Add(("d" + std::to_string(i)).c_str());
            // A place that appears in none of the expected tables, so a document an arrangement
            // skips is noticed.
            doc.SetPosSizePixel(Point(1, 1), Size(10, 10));
            doc.Show();
        }
        // d0 on top of the z-order.
        for (size_t i = n; i-- > 0;)
            WinSetWindowPos(m_docs[i]->Impl().GetFrameHandle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    }
    // Lists places in creation order, not in stacking order. After ShowAll the two are the same.
    std::vector<Rect> Places() const
    {
        std::vector<Rect> out;
        for (const auto& doc : m_docs)
            out.push_back(doc->Place());
        return out;
    }

    // The log without the activation that showing and hiding documents brings.
    static std::vector<std::string> Closes()
    {
        std::vector<std::string> out;
        std::copy_if(g_log.begin(), g_log.end(), std::back_inserter(out),
                     [](const std::string& e) { return e.ends_with(".Close"); });
        return out;
    }

    std::vector<std::unique_ptr<Doc>> m_docs;
};
} // namespace

// Tile splits the area into columns, and the later columns take the extra documents: 5 gives 1, 2
// and 2, and 7 gives 2, 2 and 3. At 600 by 400, three columns are 200 wide. Horizontal and
// Vertical use a single column or a single row.
TEST_F(MdiTest, TileHorizontalVerticalTables)
{
    // In a tiled column of three, 400 / 3 is 133 and the last document gets 400 - 266 = 134.
    // Horizontal gives 133 to all three and leaves the last pixel row free.
    struct Row
    {
        const char* what;
        size_t n;
        void (*arrange)();
        std::vector<Rect> expected;
    };
    const std::vector<Row> rows = {
        {"tile 1", 1, &MDIApplication::Tile, {{0, 0, 600, 400}}},
        {"tile 2", 2, &MDIApplication::Tile, {{0, 0, 300, 400}, {300, 0, 300, 400}}},
        // Columns of 1, 2 and 2.
        {"tile 5",
         5,
         &MDIApplication::Tile,
         {{0, 0, 200, 400},
          {200, 0, 200, 200},
          {200, 200, 200, 200},
          {400, 0, 200, 200},
          {400, 200, 200, 200}}},
        // Columns of 2, 2 and 3; the last of a column takes the rest of the height.
        {"tile 7",
         7,
         &MDIApplication::Tile,
         {{0, 0, 200, 200},
          {0, 200, 200, 200},
          {200, 0, 200, 200},
          {200, 200, 200, 200},
          {400, 0, 200, 133},
          {400, 133, 200, 133},
          {400, 266, 200, 134}}},
        {"horizontal 3",
         3,
         &MDIApplication::Horizontal,
         {{0, 0, 600, 133}, {0, 133, 600, 133}, {0, 266, 600, 133}}},
        {"vertical 3",
         3,
         &MDIApplication::Vertical,
         {{0, 0, 200, 400}, {200, 0, 200, 400}, {400, 0, 200, 400}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The arrangements work on the documents that exist, so those of the row before have to go
        // first.
        m_docs.clear();
        AreaSize(600, 400);
        ShowAll(row.n);
        row.arrange();
        EXPECT_EQ(Places(), row.expected);
    }
}

TEST_F(MdiTest, IconsTakeTheirRowsAndTilingLeavesThemRoom)
{
    AreaSize(600, 400);
    ShowAll(3);
    m_docs[2]->Minimize();
    // The icon row takes 84 of the 400 pixels, so the two open documents get a height of 316 and
    // half of the 600 each.
    MDIApplication::Tile();
    // The minimized one is an icon; the others share the height above the icon row.
    EXPECT_EQ(m_docs[0]->Place(), (Rect{0, 0, 300, 316}));
    EXPECT_EQ(m_docs[1]->Place(), (Rect{300, 0, 300, 316}));
    SWP icon{};
    WinQueryWindowPos(m_docs[2]->Impl().GetFrameHandle(), &icon);
    // Narrower than the screen: the first column at 35, on the icon-height row.
    EXPECT_EQ(icon.x, 35);
    EXPECT_EQ(icon.y, WinQuerySysValue(HWND_DESKTOP, SV_CYICON));

    // Icons 100 apart, a new row once the width is less than x + 200; 84 between rows.
    m_docs.clear();
    // At width 450 an icon at 235 still fits, since 450 is not less than 435. The next would be at
    // 335, and 450 is less than 535, so the fourth icon starts a new row. These are native
    // positions, so the new row lies above the first.
    AreaSize(450, 400);
    ShowAll(4);
    for (auto& doc : m_docs)
        doc->Minimize();
    MDIApplication::Arrange();
    const LONG y0 = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    const std::vector<std::pair<LONG, LONG>> expected = {{35, y0}, {135, y0}, {235, y0}, {35, y0 + 84}};
    for (size_t i = 0; i < 4; ++i)
    {
        SWP swp{};
        WinQueryWindowPos(m_docs[i]->Impl().GetFrameHandle(), &swp);
        EXPECT_EQ(std::make_pair(swp.x, swp.y), expected[i]) << i;
    }

    // As wide as the screen: the other layout.
    m_docs.clear();
    // The width of the area alone selects the layout: the first column is now at 43 instead of 35.
    AreaSize(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 400);
    ShowAll(1);
    m_docs[0]->Minimize();
    MDIApplication::Arrange();
    SWP wide{};
    WinQueryWindowPos(m_docs[0]->Impl().GetFrameHandle(), &wide);
    EXPECT_EQ(wide.x, 43);
}

TEST_F(MdiTest, FirstShowsCascadeAndCascadeWraps)
{
    AreaSize(600, 400);
    // Set after AreaSize, which works out the row count anew from the height. Fixed values keep
    // the expected places independent of the system's title bar and border sizes.
    d->mdi.cascadeStep = 20;
    d->mdi.cascadeRows = 4;
    d->mdi.cascadeCounter = 0;
    std::vector<Point> at;
    // The size leaves room for four steps both ways: 600 - 4 * 20 = 520 and 400 - 4 * 20 = 320.
    // The fifth document at 80 ends exactly at 400; a sixth at 100 would end at 420, so it returns
    // to the corner.
    for (int i = 0; i < 6; ++i)
    {
        Doc& doc = Add(("s" + std::to_string(i)).c_str());
        doc.Show();
        at.push_back(doc.GetPosPixel());
        EXPECT_EQ(doc.GetSizePixel(), Size(520, 320));
    }
    EXPECT_EQ(at, (std::vector<Point>{Point(0, 0), Point(20, 20), Point(40, 40), Point(60, 60), Point(80, 80),
                                      Point(0, 0)}));
    // Minimized before its first Show: still an icon, restored to its cascade place and size.
    Doc& early = Add("early");
    // The sixth document took the corner again, so this seventh one is due at (20, 20). Being an
    // icon must not make it lose that place.
    early.Minimize();
    early.Show();
    EXPECT_TRUE(early.IsMinimized());
    early.Restore();
    EXPECT_EQ(early.GetPosPixel(), Point(20, 20));
    EXPECT_EQ(early.GetSizePixel(), Size(520, 320));
    // Hiding every window starts the cascade over.
    for (auto& doc : m_docs)
        doc->Hide();
    EXPECT_EQ(d->mdi.cascadeCounter, 0);

    // Cascade: bottom of the z-order first; wrapping to (0, 0) when the next would reach below.
    m_docs.clear();
    AreaSize(600, 400);
    // The new AreaSize call may have replaced both values, so they are set again before Cascade
    // uses them.
    d->mdi.cascadeStep = 20;
    d->mdi.cascadeRows = 4;
    ShowAll(7);
    MDIApplication::Cascade();
    // d6 is at the bottom: it goes first.
    std::vector<Point> cascade;
    // Walks from d6 down to d0, the order in which Cascade places them, so the list reads as a run
    // of steps. d1 is the sixth and wraps to the corner, and d0 on top ends at (20, 20).
    for (size_t i = 7; i-- > 0;)
        cascade.push_back(m_docs[i]->GetPosPixel());
    EXPECT_EQ(cascade, (std::vector<Point>{Point(0, 0), Point(20, 20), Point(40, 40), Point(60, 60),
                                           Point(80, 80), Point(0, 0), Point(20, 20)}));
    EXPECT_EQ(m_docs[0]->GetSizePixel(), Size(520, 320));
}

// The row count drives the size and the wrapping point of a cascade, so it has to stay at least 1
// even for an area of height 0.
TEST_F(MdiTest, CascadeRowsFollowTheAreaHeight)
{
    struct Row
    {
        LONG height;
        USHORT rows;
    };
    // Step 35: (h / 2) / 35, less 3 from 5 up; below 5: 2 when two steps fit, else 1.
    const LONG step = d->mdi.cascadeStep;
    ASSERT_EQ(step, WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) +
                        WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER));
    // With step 35, height 70 gives 35 / 35 = 1 and two steps do not count as fitting, so 1 row;
    // 71 is just enough for 2. Height 350 gives 5, less 3 is 2, and 700 gives 10, less 3 is 7.
    for (const Row& row :
         {Row{0, 1}, Row{2 * step, 1}, Row{2 * step + 1, 2}, Row{10 * step, 2}, Row{20 * step, 7}})
    {
        AreaSize(300, row.height);
        EXPECT_EQ(d->mdi.cascadeRows, row.rows) << row.height;
    }
}

// The walk goes from the top of the stack to the bottom and ends at the first refusal. Closes
// filters the log, because showing and hiding documents also logs activations.
TEST_F(MdiTest, CloseAllAsksEachWindowOnce)
{
    AreaSize(600, 400);
    ShowAll(3);
    // The default Close only hides: every window asked once, all hidden, TRUE.
    EXPECT_TRUE(MDIApplication::CloseAll());
    EXPECT_EQ(Closes(), (std::vector<std::string>{"d0.Close", "d1.Close", "d2.Close"}));
    for (auto& doc : m_docs)
        EXPECT_FALSE(doc->IsVisible());

    // A refusing window stops the walk with FALSE.
    m_docs.clear();
    g_log.clear();
    Add("a").Show();
    Add("no", FALSE).Show();
    Add("c").Show();
    // This and the next call fix the order as a, no, c. The refusal then falls in the middle, and
    // c below it is neither asked nor hidden.
    WinSetWindowPos(m_docs[2]->Impl().GetFrameHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    WinSetWindowPos(m_docs[0]->Impl().GetFrameHandle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_FALSE(MDIApplication::CloseAll());
    EXPECT_EQ(Closes(), (std::vector<std::string>{"a.Close", "no.Close"}));
    EXPECT_TRUE(m_docs[2]->IsVisible());
}

// The documents are not shown, so the log holds just what the MdiActivate calls cause. The
// document's own callback comes before the notice, the old document is deactivated before the new
// one is activated, and the last digit is 1 for activation and 0 for deactivation.
TEST_F(MdiTest, ActivationSequenceWithNotices)
{
    Notices notices;
    LuEB::SetEBAppObject(&notices);
    AreaSize(600, 400);
    Doc& a = Add("a");
    Doc& b = Add("b");
    MdiActivate(&a, TRUE);
    MdiActivate(&a, TRUE); // already active: nothing
    MdiActivate(&b, TRUE);
    EXPECT_TRUE(b.IsMDIActivate());
    EXPECT_FALSE(a.IsMDIActivate());
    MdiActivate(&a, FALSE); // not the active one: nothing
    MdiActivate(&b, FALSE);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"a.Activate", "notice:a:1:1", "a.Deactivate", "notice:a:1:0",
                                        "b.Activate", "notice:b:1:1", "b.Deactivate", "notice:b:1:0"}));
    EXPECT_EQ(MDIApplication::GetActiveWindow(), &a) << "none active: the first in the list";
}

// Plays the frame messages by hand to check that a deactivation is kept, not lost, while a
// floating window borrows the focus.
TEST_F(MdiTest, DeactivationDeferredWhileFocusGoesToAFloatingWindow)
{
    AreaSize(600, 400);
    Doc& a = Add("a");
    Doc& b = Add("b");
    a.Show();
    b.Show();
    const HWND fa = a.Impl().GetFrameHandle(), fb = b.Impl().GetFrameHandle();
    WinSendMsg(fa, WM_ACTIVATE, MPFROMSHORT(TRUE), nullptr);
    ASSERT_EQ(d->mdi.activeMdiWindow, &a);
    g_log.clear();
    // While this flag is set, a deactivation just stores the frame's handle and reaches neither
    // the document nor the log.
    d->input.focusToFloatingWindow = 1;
    WinSendMsg(fa, WM_ACTIVATE, MPFROMSHORT(FALSE), nullptr);
    EXPECT_EQ(d->mdi.deferredMdiDeactivation, fa);
    EXPECT_TRUE(g_log.empty()) << "held back";
    d->input.focusToFloatingWindow = 0;
    // The next activation sends the held deactivation first.
    WinSendMsg(fb, WM_ACTIVATE, MPFROMSHORT(TRUE), nullptr);
    EXPECT_EQ(d->mdi.deferredMdiDeactivation, 0u);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.front(), "a.Deactivate");
    EXPECT_EQ(g_log.back(), "b.Activate");
    EXPECT_EQ(d->mdi.activeMdiWindow, &b);
}

// The walk wraps at both ends: Tab from document 2 of 3 goes to 0, and Back Tab from 0 goes to 2.
// A single document is its own target.
TEST_F(MdiTest, CtrlTabSwitchesAmongDocuments)
{
    AreaSize(600, 400);
    struct Row
    {
        size_t count, active;
        USHORT vk;
        size_t target;
    };
    for (const Row& row : {Row{1, 0, VK_TAB, 0}, Row{3, 0, VK_TAB, 1}, Row{3, 2, VK_TAB, 0},
                           Row{3, 0, VK_BACKTAB, 2}, Row{3, 1, VK_BACKTAB, 0}})
    {
        // Fresh documents for the row, so its indexes match the order the key walks through.
        m_docs.clear();
        ShowAll(row.count);
        Doc& active = *m_docs[row.active];
        MdiActivate(&active, TRUE);
        active.ImplSetActive(TRUE);
        d->appWindowActive = 1;
        driver.Spy(m_docs[row.target]->Impl().GetClientHandle());
        // FALSE means the key was used for switching. The switch itself is a WM_LU_TOTOP message
        // to the target's client, so the target is watched before the call and the queue is pumped
        // after it.
        EXPECT_FALSE(MdiKeySwitch(KC_CTRL | KC_VIRTUALKEY, row.vk));
        WinPostMsg(m_docs[row.target]->Impl().GetClientHandle(), WM_NULL, nullptr, nullptr);
        driver.Pump();
        const std::vector<ULONG> seen = driver.MessageNumbers(m_docs[row.target]->Impl().GetClientHandle());
        EXPECT_NE(std::find(seen.begin(), seen.end(), WM_LU_TOTOP), seen.end())
            << row.count << " " << row.active;
        // Without Ctrl, or with the application inactive, the default runs.
        EXPECT_TRUE(MdiKeySwitch(KC_VIRTUALKEY, row.vk));
        d->appWindowActive = 0;
        EXPECT_TRUE(MdiKeySwitch(KC_CTRL | KC_VIRTUALKEY, row.vk));
    }
}

// Close commands from the keyboard arrive at the document's frame in both cases with the same
// parameters. The state of Ctrl at that moment decides whether the command is handed on to the
// application frame.
TEST_F(MdiTest, AcceleratorCommandsGoToTheApplicationUnlessCtrlIsHeld)
{
    AreaSize(600, 400);
    Doc& a = Add("a");
    a.Show();
    const HWND appFrame = m_appWindow->Impl().GetFrameHandle();
    driver.Spy(appFrame);
    // Alt+F4: an accelerator command without Ctrl reaches the application frame.
    WinSendMsg(a.Impl().GetFrameHandle(), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    EXPECT_EQ(driver.MessageNumbers(appFrame), (std::vector<ULONG>{WM_SYSCOMMAND}));
    // Ctrl+F4: stays with the document (its close is posted to its client).
    driver.Spy(a.Impl().GetClientHandle());
    SetCtrl(true);
    WinSendMsg(a.Impl().GetFrameHandle(), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    // The key state is shared, so Ctrl is released as soon as the command has been sent.
    SetCtrl(false);
    // Still the single entry from the first command: the second was not handed on.
    EXPECT_EQ(driver.MessageNumbers(appFrame), (std::vector<ULONG>{WM_SYSCOMMAND}));
    driver.Pump();
    const std::vector<ULONG> seen = driver.MessageNumbers(a.Impl().GetClientHandle());
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_CLOSE), seen.end());
}

// Menu ids count the visible documents from 2, since 1 is the separator. With d1 hidden, 2 is d0
// and 3 is d2.
TEST_F(MdiTest, WindowMenuCommandBringsTheWindowUp)
{
    AreaSize(600, 400);
    ShowAll(3);
    m_docs[1]->Hide();
    int menu = 0;
    MDIApplication::SetMDIMenu(reinterpret_cast<PopupMenu*>(&menu));
    EXPECT_EQ(MDIApplication::GetVisibleWindowCount(), 2);
    EXPECT_EQ(MDIApplication::GetWindowCount(), 3);
    // Id 3: the second visible window (d2).
    EXPECT_TRUE(MdiMenuCommand(3));
    EXPECT_EQ(WinQueryWindow(d->mdi.mdiClient, QW_TOP), m_docs[2]->Impl().GetFrameHandle());
    // Two visible documents use ids 2 and 3, so 4 is past the end. Id 1 is the separator, and 1000
    // is no document id either. FALSE leaves the command to others.
    EXPECT_FALSE(MdiMenuCommand(4));
    EXPECT_FALSE(MdiMenuCommand(1));
    EXPECT_FALSE(MdiMenuCommand(1000));
    MDIApplication::SetMDIMenu(nullptr);
    // Without a window menu even a number that would fit is refused.
    EXPECT_FALSE(MdiMenuCommand(2));
}

TEST_F(MdiTest, LayoutKeepsTheAreaClearOfChildrenAndBorder)
{
    const Size out = m_appWindow->GetOutputSizePixel();
    // Native y counts from the bottom to the window's lower edge, so the distance from the top is
    // the height less y and less the window's own height.
    auto area = [&]
    {
        SWP swp{};
        WinQueryWindowPos(d->mdi.mdiClient, &swp);
        // Back to top-left coordinates.
        return Rect{swp.x, out.Height() - swp.y - swp.cy, swp.cx, swp.cy};
    };
    Application::LayoutAppWindow(TRUE);
    EXPECT_EQ(area(), (Rect{0, 0, out.Width(), out.Height()}));

    // The second value is the top border. SetAppBorder lays the area out itself, so no layout call
    // is needed before the check.
    LuEB::SetAppBorder(0, 20, 0, 0);
    EXPECT_EQ(area(), (Rect{0, 20, out.Width(), out.Height() - 20}));
    // A border left in place would move the area in the rows below.
    LuEB::SetAppBorder(0, 0, 0, 0);

    struct Row
    {
        const char* what;
        Rect child;
        Rect expected;
    };
    // The area goes to the side of the child with the most room. In the tie row, an output 600
    // wide would put the bar from 290 to 310, and the area would start at 310 and be 290 wide.
    const LONG W = out.Width(), H = out.Height();
    const std::vector<Row> rows = {
        {"tool bar at the top", {0, 0, W, 30}, {0, 30, W, H - 30}},
        {"status bar at the bottom", {0, H - 20, W, 20}, {0, 0, W, H - 20}},
        {"bar at the left", {0, 0, 40, H}, {40, 0, W - 40, H}},
        {"bar at the right", {W - 40, 0, 40, H}, {0, 0, W - 40, H}},
        // Centred square: right and left equal, right wins.
        {"tie goes right", {W / 2 - 10, H / 2 - 10, 20, 20}, {W / 2 + 10, 0, W - (W / 2 + 10), H}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Destroyed at the end of the pass, so the layout deals with one child at a time.
        Window bar(m_appWindow.get(), 0);
        bar.SetPosSizePixel(Point(row.child.x, row.child.y), Size(row.child.cx, row.child.cy));
        bar.Show();
        Application::LayoutAppWindow(TRUE);
        EXPECT_EQ(area(), row.expected);
    }
}

// A maximized document has to follow a change of the area twice: its frame takes the new size, and
// the place it will be restored to shifts with the area.
TEST_F(MdiTest, LayoutMovesRestorePlacesAndResizesMaximized)
{
    AreaSize(600, 400);
    Application::LayoutAppWindow(TRUE);
    SWP before{};
    WinQueryWindowPos(d->mdi.mdiClient, &before);
    Doc& max = Add("max");
    max.Show();
    max.Maximize();
    // The restore place is kept in an unsigned window word but can be negative, hence the signed
    // type. It counts from the bottom, so an area 50 lower lowers it by 50 to keep the distance
    // from the top: 60 would become 10.
    const SHORT restoreY =
        static_cast<SHORT>(WinQueryWindowUShort(max.Impl().GetFrameHandle(), QWS_YRESTORE));
    LuEB::SetAppBorder(0, 50, 0, 0);
    SWP after{};
    WinQueryWindowPos(d->mdi.mdiClient, &after);
    ASSERT_EQ(after.cy, before.cy - 50);
    SWP pos{};
    WinQueryWindowPos(max.Impl().GetFrameHandle(), &pos);
    EXPECT_EQ(pos.cx, after.cx);
    EXPECT_EQ(pos.cy, after.cy);
    EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(max.Impl().GetFrameHandle(), QWS_YRESTORE)),
              restoreY - 50);
}

// The search starts at the given window and goes up through its parents, so a control inside the
// document finds the client set for the document. A null window gives null.
TEST_F(MdiTest, InPlaceClientFoundThroughAControl)
{
    LuInPlaceClient client;
    AreaSize(600, 400);
    Doc& doc = Add("doc");
    Window inner(&doc, 0);
    EXPECT_EQ(LuEB::GetInPlaceClient(&inner), nullptr);
    LuEB::SetInPlaceClient(&doc, &client);
    EXPECT_EQ(LuEB::GetInPlaceClient(&inner), &client);
    EXPECT_EQ(LuEB::GetInPlaceClient(&doc), &client);
    EXPECT_EQ(LuEB::GetInPlaceClient(nullptr), nullptr);
}

TEST_F(MdiTest, DocumentFramesLiveInsideTheArea)
{
    Doc& doc = Add("doc");
    EXPECT_EQ(WinQueryWindow(doc.Impl().GetFrameHandle(), QW_PARENT), d->mdi.mdiClient);
    EXPECT_TRUE(doc.Impl().GetKind() & WINKIND_MDIWINDOW);
    EXPECT_TRUE(app.exceptions.empty());
    EXPECT_EQ(MDIApplication::GetWindowCount(), 1);
    // Destroying the documents takes them out of the library's list, which the count shows.
    m_docs.clear();
    EXPECT_EQ(MDIApplication::GetWindowCount(), 0);
}

TEST_F(MdiTest, DocumentAreaPaintsInTheWorkspaceColour)
{
    AreaSize(400, 300);
    ShowAll(3);
    MDIApplication::Cascade();
    // Painting comes through messages, so the pixel can be read only after they have been handled.
    driver.Pump();
    // The area's bottom-right corner stays uncovered by the cascade.
    POINTL corner{395, 5};
    WinMapWindowPoints(d->mdi.mdiClient, HWND_DESKTOP, &corner, 1);
    // Just the 24 colour bits are compared with the pixel.
    const ULONG workspace =
        static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_APPWORKSPACE, 0)) & 0xFFFFFF;
    EXPECT_EQ(driver.Pixel(corner.x, corner.y), workspace);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("mdi-cascade.png"));
}

namespace
{
// These ids stay at 1000 and above, clear of the small native ids that the document entries of the
// window menu use.
constexpr USHORT kFileItem = 1000, kNewItem = 1001, kWindowItem = 1010, kTileItem = 1011, kCascadeItem = 1012;

// An application menu (File: New; Window: Tile, Cascade) whose Window popup is the window menu,
// driven by keys and the mouse through the program's dispatch.
class MdiMenuTest : public MdiTest
{
public:
    void SetUp() override
    {
        MdiTest::SetUp();
        m_bar = std::make_unique<MenuBar>();
        m_file = std::make_unique<PopupMenu>();
        m_window = std::make_unique<PopupMenu>();
        m_bar->InsertItem(kFileItem, String("~File"));
        m_bar->InsertItem(kWindowItem, String("~Window"));
        m_file->InsertItem(kNewItem, String("~New"));
        m_window->InsertItem(kTileItem, String("~Tile"));
        m_window->InsertItem(kCascadeItem, String("~Cascade"));
        m_bar->SetPopupMenu(kFileItem, m_file.get());
        m_bar->SetPopupMenu(kWindowItem, m_window.get());
        Application::SetAppMenu(m_bar.get());
        MDIApplication::SetMDIMenu(m_window.get());
        // Sized with the bar in place, so the area is laid out once more around the finished
        // frame.
        AreaSize(600, 400);
        Pump();
    }
    void TearDown() override
    {
        // The library lets go of the menus before they are destroyed, and the bar goes before the
        // popups attached to it.
        MDIApplication::SetMDIMenu(nullptr);
        Application::SetAppMenu(nullptr);
        m_bar.reset();
        m_file.reset();
        m_window.reset();
        MdiTest::TearDown();
    }
    void Pump()
    {
        // Messages go through DispatchQueueMessage and not straight to the window, so the
        // library's own handling of keys takes part as it does in the running program.
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    void Keys(std::initializer_list<std::pair<USHORT, USHORT>> keys)
    {
        for (auto [vk, kc] : keys)
        {
            // A key is handled fully before the next is sent, because the later one may need the
            // menu that the earlier one opened.
            driver.Key(vk, kc);
            Pump();
        }
    }
    // The native items of a menu: library items by text, the others as "id:text", a separator
    // as "-", then "*" when checked and "|" when the item starts a column.
    static std::vector<std::string> Items(HWND menu)
    {
        std::vector<std::string> out;
        const auto n = static_cast<SHORT>(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr)));
        for (SHORT pos = 0; pos < n; ++pos)
        {
            // The native menu is asked by id from here on, so the position is translated first.
            const USHORT id =
                SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), nullptr));
            MENUITEM mi{};
            WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
            char text[80] = {};
            WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
            std::string item = (mi.afStyle & MIS_SEPARATOR) ? "-" : text;
            // Ids below 1000 are the separator and the documents; showing them makes wrong
            // numbering visible. The second document, checked and starting a column, reads
            // "3:b*|".
            if (id < 1000)
                item = std::to_string(id) + ":" + item;
            if (mi.afAttribute & MIA_CHECKED)
                item += "*";
            if (mi.afStyle & MIS_BREAK)
                item += "|";
            out.push_back(item);
        }
        return out;
    }
    // Clicks the centre of an item. The rectangle is in the menu's coordinates, so the point is
    // mapped to the desktop, and the move, press and release are handled one after the other as
    // from a real mouse.
    void ClickItem(HWND menu, USHORT nativeId)
    {
        RECTL r{};
        WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(nativeId, FALSE), MPFROMP(&r));
        POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
        WinMapWindowPoints(menu, HWND_DESKTOP, &p, 1);
        for (ULONG msg : {WM_MOUSEMOVE, WM_BUTTON1DOWN, WM_BUTTON1UP})
        {
            driver.InjectMouse(p.x, p.y, msg);
            Pump();
        }
    }
    HWND TopDocument() const { return WinQueryWindow(d->mdi.mdiClient, QW_TOP); }
    HWND SysMenuOf(Window& w) const { return WinWindowFromID(w.Impl().GetFrameHandle(), FID_SYSMENU); }

    std::unique_ptr<MenuBar> m_bar;
    std::unique_ptr<PopupMenu> m_file, m_window;
};
} // namespace

// The document entries exist only between opening and closing the menu. They follow creation
// order, not stacking order: c is on top but listed after a, and hidden documents take no number.
TEST_F(MdiMenuTest, WindowMenuListsVisibleWindowsWhileOpen)
{
    Doc& a = Add("a");
    Doc& b = Add("b");
    Doc& c = Add("c");
    for (Doc* doc : {&a, &b, &c})
        doc->Show();
    b.Hide();
    c.ToTop(1);
    MdiActivate(&c, TRUE);
    // The keys below are meant for the application's menu bar, so the focus is put in the
    // application's client first.
    WinSetFocus(HWND_DESKTOP, m_appWindow->Impl().GetClientHandle());
    Pump();
    const HWND menu = m_window->ImplGetHandle();
    const std::vector<std::string> closed = {"~Tile", "~Cascade"};
    const std::vector<std::string> open = {"~Tile", "~Cascade", "1:-", "2:a", "3:c*"};
    // The steps build on one another: each finds the menu, stacking order and active document as
    // the step before left them. F10 enters the bar at File, Right goes to Window and Down opens
    // it; the two Esc keys undo the last and the first of these.
    struct Step
    {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> items;
        HWND top;
    };
    const Step steps[] = {
        {"F10, Right, Down open the window menu: its windows appended, the active one checked",
         [&] {
             Keys({{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}});
         },
         open, c.Impl().GetFrameHandle()},
        {"Esc twice closes it: the window items leave",
         [&] {
             Keys({{VK_ESC, 0}, {VK_ESC, 0}});
         },
         closed, c.Impl().GetFrameHandle()},
        {"opened again, the same list, no doubles",
         [&] {
             Keys({{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}});
         },
         open, c.Impl().GetFrameHandle()},
        {"choosing a brings it to the top; the menu is empty again", [&] { ClickItem(menu, 2); }, closed,
         a.Impl().GetFrameHandle()},
        // Shown, b is activated and so comes to the top; a is marked active without moving.
        {"b shown and a active: b listed between a and c, a checked",
         [&]
         {
             b.Show();
             MdiActivate(&a, TRUE);
             Pump();
             Keys({{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}});
         },
         {"~Tile", "~Cascade", "1:-", "2:a*", "3:b", "4:c"},
         b.Impl().GetFrameHandle()},
        {"Esc twice",
         [&] {
             Keys({{VK_ESC, 0}, {VK_ESC, 0}});
         },
         closed, b.Impl().GetFrameHandle()},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(Items(menu), step.items);
        EXPECT_EQ(TopDocument(), step.top);
    }
}

TEST_F(MdiMenuTest, WindowItemsStartAColumnEveryTwentyAndLeaveWhenAWindowHidesMeanwhile)
{
    // 18 items of its own: the separator lands at 18, the second window at 20.
    for (USHORT i = 0; i < 16; ++i)
        m_window->InsertItem(static_cast<USHORT>(2000 + i), String("x"));
    Doc& a = Add("a");
    Doc& b = Add("b");
    a.Show();
    b.Show();
    const HWND menu = m_window->ImplGetHandle();
    const HWND client = m_appWindow->Impl().GetClientHandle();
    WinSendMsg(client, WM_INITMENU, MPFROMSHORT(0), MPFROMHWND(menu));
    std::vector<std::string> items = Items(menu);
    // Two items from the fixture, sixteen from the loop, the separator and two documents make 21.
    // The iterator below starts at 18, so the size has to be right before it is used.
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(std::vector<std::string>(items.begin() + 18, items.end()),
              (std::vector<std::string>{"1:-", "2:a", "3:b*|"}))
        << "b, shown last, is the active one";
    // A window hidden while the menu is open leaves no item behind.
    b.Hide();
    // One document is visible now but two were listed. The closing menu must remove what it added
    // and not what it would add now, or one entry would stay.
    WinSendMsg(client, WM_MENUEND, MPFROMSHORT(0), MPFROMHWND(menu));
    EXPECT_EQ(Items(menu).size(), 18u);
    // Another menu is left alone.
    const HWND file = m_file->ImplGetHandle();
    WinSendMsg(client, WM_INITMENU, MPFROMSHORT(0), MPFROMHWND(file));
    EXPECT_EQ(Items(file), (std::vector<std::string>{"~New"}));
}

TEST_F(MdiMenuTest, DocumentKeysGoThroughTheFrameTable)
{
    Doc& a = Add("a");
    Doc& b = Add("b");
    a.Show();
    b.Show();
    Pump();
    // The document's table, and the Ctrl names in its system menu.
    const HWND frame = a.Impl().GetFrameHandle();
    // Without a buffer the call returns the size of the table in bytes: the header and ten
    // entries.
    EXPECT_EQ(WinCopyAccelTable(WinQueryAccelTable(d->hab, frame), nullptr, 0),
              offsetof(ACCELTABLE, aaccel) + 10 * sizeof(ACCEL));
    // The name of the Ctrl key is taken from the library, so the expected texts follow whatever it
    // calls that key.
    const std::string ctrl = KeyCode(KEY_MOD1).GetName().GetStr();
    char text[80] = {};
    WinSendMsg(SysMenuOf(a), MM_QUERYITEMTEXT, MPFROM2SHORT(SC_CLOSE, sizeof text), MPFROMP(text));
    EXPECT_EQ(std::string(text), "~Close\t" + ctrl + "+F4");
    WinSendMsg(SysMenuOf(a), MM_QUERYITEMTEXT, MPFROM2SHORT(SC_MAXIMIZE, sizeof text), MPFROMP(text));
    EXPECT_EQ(std::string(text), "Ma~ximize\t" + ctrl + "+F10");
    WinSendMsg(SysMenuOf(a), MM_QUERYITEMTEXT, MPFROM2SHORT(SC_TASKMANAGER, sizeof text), MPFROMP(text));
    EXPECT_EQ(std::string(text), "~Window list\tCtrl+Esc") << "not a document key";

    const HWND appFrame = m_appWindow->Impl().GetFrameHandle();
    struct Row
    {
        const char* what;
        Doc* focus;
        USHORT vk, kc;
        std::function<void()> check;
    };
    // The order matters: restoring needs the maximized or minimized state of the row before, a is
    // closed once its other keys are done, and Alt+F4 comes last because it hides the application
    // window and sets quitCalled. The function keys count from VK_F1, so VK_F1 + 4 is F5.
    const Row rows[] = {
        {"Ctrl+F10 maximizes the document", &a, VK_F10, KC_CTRL, [&] { EXPECT_TRUE(a.IsMaximized()); }},
        {"Ctrl+F5 restores it", &a, static_cast<USHORT>(VK_F1 + 4), KC_CTRL,
         [&] { EXPECT_FALSE(a.IsMaximized()); }},
        {"Ctrl+F9 minimizes it", &a, static_cast<USHORT>(VK_F1 + 8), KC_CTRL,
         [&] { EXPECT_TRUE(a.IsMinimized()); }},
        {"Ctrl+Alt+Enter restores it", &a, VK_ENTER, KC_CTRL | KC_ALT,
         [&] { EXPECT_FALSE(a.IsMinimized()); }},
        {"Ctrl+F6 brings the next document up, this one down", &a, static_cast<USHORT>(VK_F1 + 5), KC_CTRL,
         [&]
         {
             EXPECT_EQ(TopDocument(), b.Impl().GetFrameHandle());
             EXPECT_EQ(WinQueryWindow(d->mdi.mdiClient, QW_BOTTOM), a.Impl().GetFrameHandle());
         }},
        {"Ctrl+F4 closes the document, not the application", &a, static_cast<USHORT>(VK_F1 + 3), KC_CTRL,
         [&]
         {
             EXPECT_EQ(g_log, (std::vector<std::string>{"a.Close"}));
             EXPECT_FALSE(a.IsVisible());
             EXPECT_TRUE(m_appWindow->IsVisible());
             EXPECT_FALSE(d->quitCalled);
         }},
        {"Alt+F4 on a document closes the application", &b, static_cast<USHORT>(VK_F1 + 3), KC_ALT,
         [&]
         {
             // Hidden, the application's frame gives up activation, which the document hears of;
             // it is never asked to close.
             EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "b.Close"), 0) << "the document is not asked";
             EXPECT_TRUE(b.IsVisible());
             EXPECT_FALSE(m_appWindow->IsVisible());
             EXPECT_TRUE(d->quitCalled);
             const auto seen = driver.Messages(appFrame);
             EXPECT_NE(std::find_if(seen.begin(), seen.end(),
                                    [](const auto& m)
                                    {
                                        return m.msg == WM_SYSCOMMAND && SHORT1FROMMP(m.mp1) == SC_CLOSE &&
                                               SHORT1FROMMP(m.mp2) == CMDSRC_ACCELERATOR;
                                    }),
                       seen.end());
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        g_log.clear();
        driver.ClearSpy();
        driver.Spy(appFrame);
        // The row before may have put the document at the bottom or moved the focus, so both are
        // set again for this one.
        WinSetWindowPos(row.focus->Impl().GetFrameHandle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
        WinSetFocus(HWND_DESKTOP, row.focus->Impl().GetClientHandle());
        Pump();
        // Raising and focusing the document may log activations. They are dropped here, so the
        // Ctrl+F4 row can expect a single entry.
        g_log.clear();
        Keys({{row.vk, row.kc}});
        row.check();
    }
}

TEST_F(MdiMenuTest, NextMenuPutsTheDocumentSystemMenuBetweenTheApplicationMenus)
{
    Doc& a = Add("a");
    a.Show();
    MdiActivate(&a, TRUE);
    const HWND appFrame = m_appWindow->Impl().GetFrameHandle();
    const HWND appSys = WinWindowFromID(appFrame, FID_SYSMENU), appBar = WinWindowFromID(appFrame, FID_MENU);
    const HWND docSys = SysMenuOf(a);
    ASSERT_TRUE(appSys && appBar && docSys);
    struct Row
    {
        const char* what;
        HWND to, from;
        BOOL backwards;
        HWND answer;
    };
    // Forwards the order is application system menu, document system menu, menu bar, and backwards
    // the reverse. An answer of 0 means the message concerns no step to or from the document's
    // menu.
    const Row rows[] = {
        {"application system menu, forwards", appFrame, appSys, FALSE, docSys},
        {"application menu bar, backwards", appFrame, appBar, TRUE, docSys},
        {"application menu bar, forwards: not ours", appFrame, appBar, FALSE, 0},
        {"document system menu, forwards", a.Impl().GetFrameHandle(), docSys, FALSE, appBar},
        {"document system menu, backwards", a.Impl().GetFrameHandle(), docSys, TRUE, appSys},
        {"a menu not the document's own: not ours", a.Impl().GetFrameHandle(), appSys, FALSE, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(static_cast<HWND>(LONGFROMMR(
                      WinSendMsg(row.to, WM_NEXTMENU, MPFROMHWND(row.from), MPFROMSHORT(row.backwards)))),
                  row.answer)
            << row.what;
    MdiActivate(&a, FALSE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(appFrame, WM_NEXTMENU, MPFROMHWND(appSys), MPFROMSHORT(FALSE))), 0u)
        << "no active document";
    // The key walk below passes through the active document's menu, so there has to be one again.
    MdiActivate(&a, TRUE);

    // Walked with the keys: Left from the bar's first item reaches the document's system menu,
    // whose Close closes the document only.
    WinSetFocus(HWND_DESKTOP, m_appWindow->Impl().GetClientHandle());
    Pump();
    Keys({{VK_F10, 0}});
    EXPECT_EQ(os2::pm::TrackedMenu(), appBar);
    Keys({{VK_LEFT, 0}});
    EXPECT_EQ(os2::pm::TrackedMenu(), docSys);
    Keys({{VK_LEFT, 0}});
    EXPECT_EQ(os2::pm::TrackedMenu(), appSys);
    Keys({{VK_RIGHT, 0}});
    EXPECT_EQ(os2::pm::TrackedMenu(), docSys);
    g_log.clear();
    // Opens the system menu reached with the arrows; the letter c then picks Close by its marked
    // letter.
    Keys({{VK_DOWN, 0}});
    driver.Char('c');
    Pump();
    // No menu is tracked any more, so choosing the item has also ended the menu mode.
    EXPECT_EQ(os2::pm::TrackedMenu(), 0u);
    // The focus going back to the application client deactivates the document first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Deactivate", "a.Close"}));
    EXPECT_FALSE(a.IsVisible());
    EXPECT_TRUE(m_appWindow->IsVisible());
    EXPECT_FALSE(d->quitCalled);
}

// Whatever moves the focus into a document, a click, a call or a key, must give the same result:
// one deactivation, one activation, and agreement between the record, the title bars, the focus
// and the window menu.
TEST_F(MdiMenuTest, DocumentsActivatedAsTheFocusEntersThem)
{
    Doc& a = Add("a");
    Doc& b = Add("b");
    Doc& c = Add("c");
    // The documents overlap in steps. b covers a only from x = 100 on, so a click 10 pixels in
    // from the corner still hits a.
    a.SetPosSizePixel(Point(0, 0), Size(200, 150));
    b.SetPosSizePixel(Point(100, 80), Size(200, 150));
    c.SetPosSizePixel(Point(200, 160), Size(200, 150));
    for (Doc* doc : {&a, &b, &c})
        doc->Show();
    for (Doc* doc : {&a, &b, &c})
        WinSetWindowPos(doc->Impl().GetFrameHandle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    Pump();
    ASSERT_EQ(d->mdi.activeMdiWindow, &c) << "shown last";
    const HWND menu = m_window->ImplGetHandle();
    const HWND appClient = m_appWindow->Impl().GetClientHandle();
    // Reads the state from the title bar control itself, so what the user sees is compared with
    // what the library has recorded.
    const auto hilite = [](Doc& doc)
    {
        const HWND title = WinWindowFromID(doc.Impl().GetFrameHandle(), FID_TITLEBAR);
        return LONGFROMMR(WinSendMsg(title, TBM_QUERYHILITE, nullptr, nullptr)) != 0;
    };
    // The steps run in sequence and start from the active document of the one before. Ctrl+Tab
    // follows creation order even though clicks and ToTop have changed the stacking: c, a, b, and
    // Back Tab returns to a.
    struct Step
    {
        const char* what;
        std::function<void()> run;
        Doc* active;
        std::vector<std::string> log;
        std::vector<std::string> windowItems; // the document items of the window menu
    };
    const Step steps[] = {
        {"a click into the covered a",
         [&] { ASSERT_TRUE(driver.Click(a.Impl().GetClientHandle(), 10, 10)); },
         &a,
         {"c.Deactivate", "a.Activate"},
         {"1:-", "2:a*", "3:b", "4:c"}},
        {"b brought to the top",
         [&] { b.ToTop(); },
         &b,
         {"a.Deactivate", "b.Activate"},
         {"1:-", "2:a", "3:b*", "4:c"}},
        {"the focus grabbed by c",
         [&] { c.GrabFocus(); },
         &c,
         {"b.Deactivate", "c.Activate"},
         {"1:-", "2:a", "3:b", "4:c*"}},
        {"Ctrl+Tab after the last: the first",
         [&] {
             Keys({{VK_TAB, KC_CTRL}});
         },
         &a,
         {"c.Deactivate", "a.Activate"},
         {"1:-", "2:a*", "3:b", "4:c"}},
        {"Ctrl+Tab again",
         [&] {
             Keys({{VK_TAB, KC_CTRL}});
         },
         &b,
         {"a.Deactivate", "b.Activate"},
         {"1:-", "2:a", "3:b*", "4:c"}},
        {"Ctrl+Back Tab",
         [&] {
             Keys({{VK_BACKTAB, KC_CTRL}});
         },
         &a,
         {"b.Deactivate", "a.Activate"},
         {"1:-", "2:a*", "3:b", "4:c"}},
        {"a click into the active a changes nothing",
         [&] { ASSERT_TRUE(driver.Click(a.Impl().GetClientHandle(), 10, 10)); },
         &a,
         {},
         {"1:-", "2:a*", "3:b", "4:c"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        g_log.clear();
        step.run();
        Pump();
        EXPECT_EQ(g_log, step.log);
        EXPECT_EQ(d->mdi.activeMdiWindow, step.active);
        for (Doc* doc : {&a, &b, &c})
        {
            EXPECT_EQ(doc->IsMDIActivate() != 0, doc == step.active) << doc->m_name;
            EXPECT_EQ(hilite(*doc), doc == step.active) << doc->m_name << "'s title bar";
        }
        // Documents are children of the application's frame, so that frame stays the active window
        // whichever document has the focus.
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), m_appWindow->Impl().GetFrameHandle());
        {
            // The focus is read from the shared PM state under its lock. The inner block releases
            // the lock before the messages below are sent.
            std::lock_guard lock(os2::pm::Pm().mutex);
            EXPECT_TRUE(os2::pm::InsideLocked(os2::pm::Pm().focus, step.active->Impl().GetFrameHandle()));
        }
        // Opens and closes the window menu by message, so its document entries exist while they
        // are read and are gone for the next step.
        WinSendMsg(appClient, WM_INITMENU, MPFROMSHORT(0), MPFROMHWND(menu));
        const std::vector<std::string> items = Items(menu);
        WinSendMsg(appClient, WM_MENUEND, MPFROMSHORT(0), MPFROMHWND(menu));
        ASSERT_GE(items.size(), 2u);
        // Skips Tile and Cascade, the two items the fixture put in.
        EXPECT_EQ(std::vector<std::string>(items.begin() + 2, items.end()), step.windowItems);
    }
}

// The same delay as in the test that sets the flag by hand, this time caused by a real floating
// window taking the focus.
TEST_F(MdiTest, FocusLentToAFloatingWindowKeepsTheDocumentActive)
{
    AreaSize(600, 400);
    Doc& a = Add("a");
    Doc& b = Add("b");
    b.Show();
    a.Show();
    FloatingWindow palette(m_appWindow.get(), WB_BORDER);
    palette.SetPosSizePixel(Point(700, 100), Size(100, 60));
    palette.Show();
    // MdiTest has no pump through the library's dispatch, so this test brings its own.
    const auto pump = [&] { driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); }); };
    a.GrabFocus();
    pump();
    ASSERT_EQ(d->mdi.activeMdiWindow, &a);
    const HWND fa = a.Impl().GetFrameHandle();
    g_log.clear();
    // The palette hands the focus back where it came from; meanwhile a's deactivation waits.
    WinSetFocus(HWND_DESKTOP, palette.Impl().GetClientHandle());
    EXPECT_EQ(d->mdi.deferredMdiDeactivation, fa);
    EXPECT_TRUE(g_log.empty()) << "held back";
    EXPECT_EQ(d->appWindowActive, 1) << "the application frame stays active";
    // The palette gives the focus back while these messages are handled, which cancels the held
    // deactivation; a was active throughout.
    pump();
    EXPECT_EQ(d->mdi.deferredMdiDeactivation, 0u);
    EXPECT_EQ(d->mdi.activeMdiWindow, &a);
    EXPECT_TRUE(a.IsMDIActivate());
    // Lent again, then taken by b: a's held deactivation comes before b's activation.
    WinSetFocus(HWND_DESKTOP, palette.Impl().GetClientHandle());
    g_log.clear();
    // Comes before any pump, so the palette has not yet handed the focus back and a's deactivation
    // is still held when b takes over.
    b.GrabFocus();
    pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Deactivate", "b.Activate"}));
    EXPECT_EQ(d->mdi.activeMdiWindow, &b);
    EXPECT_EQ(d->mdi.deferredMdiDeactivation, 0u);
}
