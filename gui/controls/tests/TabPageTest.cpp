// Tab pages: attaching, turning, the page's part of the dialog's tab order and keys, and the
// tab dialog's layout.
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/KeyEvent.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/System.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/TabControl.h"
#include "gui/controls/TabDialog.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinGeometry.h"

#include <string>
#include <vector>

using namespace ctltest;

namespace
{
// Shared by all LoggingPage objects, so that the order of calls across two pages can be compared.
// Tests clear it before each step they want to look at alone.
std::vector<std::string> g_log;

class LoggingPage : public TabPage
{
public:
    LoggingPage(Window* parent, const char* name) : TabPage(parent), m_name(name) {}
    void ActivatePage() override { g_log.push_back(std::string("activate ") + m_name); }
    void DeactivatePage() override { g_log.push_back(std::string("deactivate ") + m_name); }

private:
    // Only the pointer is kept, so the name must outlive the page; the string literals used here
    // do.
    const char* m_name;
};

// A dialog with the library's navigation: an edit, a tab control with two pages (two edits on
// the first, one on the second) and a default button.
class PageDialog
{
public:
    // Members are built in the order of their declaration, which puts every parent before its
    // children: dialog, then tabs, then the pages, then the edits. Destruction runs the other way,
    // so the pages go before the tab control that refers to them.
    explicit PageDialog(Window* parent)
        : dialog(parent, WB_MOVEABLE | WB_CLOSEABLE | WB_DIALOGCONTROL), top(&dialog), tabs(&dialog),
          p1(&tabs, "p1"), p2(&tabs, "p2"), a1(&p1), a2(&p1), b1(&p2), ok(&dialog, 0x0100)
    {
        dialog.SetPosSizePixel(Point(40, 40), Size(420, 330));
        top.SetPosSizePixel(Point(10, 4), Size(120, 22));
        tabs.SetPosSizePixel(Point(10, 30), Size(320, 200));
        ok.SetPosSizePixel(Point(10, 290), Size(80, 24));
        for (TabPage* p : {&p1, &p2})
            p->SetSizePixel(Size(300, 160));
        a1.SetPosSizePixel(Point(4, 4), Size(120, 22));
        a2.SetPosSizePixel(Point(4, 30), Size(120, 22));
        b1.SetPosSizePixel(Point(4, 4), Size(120, 22));
        // The pages are left out on purpose: the tab control shows the current one and keeps the
        // other hidden.
        for (Window* w : std::initializer_list<Window*>{&top, &tabs, &ok, &a1, &a2, &b1})
            w->Show();
        ok.SetText("~OK");
        ok.SetClickHdl(okClicks.Get());
        tabs.InsertPage(1, "First");
        tabs.InsertPage(2, "Second");
        tabs.SetTabPage(1, &p1);
        tabs.SetTabPage(2, &p2);
        // The dialog is shown last, when both pages are attached and every control has its place.
        dialog.Show();
    }

    ModalDialog dialog;
    Edit top;
    TabControl tabs;
    LoggingPage p1, p2;
    Edit a1, a2, b1;
    PushButton ok;
    Counter okClicks;
};

class TabPageTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // g_log is global, so entries of an earlier test would otherwise still be in it.
        g_log.clear();
    }
};

TEST_F(TabPageTest, AttachedPagesLiveInTheNotebookAndTurnWithIt)
{
    PageDialog d(m_appWindow.get());
    const HWND book = d.tabs.Impl().GetClientHandle();
    EXPECT_EQ(WinQueryWindow(d.p1.Impl().GetFrameHandle(), QW_PARENT), book);
    EXPECT_EQ(WinQueryWindow(d.p1.Impl().GetFrameHandle(), QW_OWNER), book);
    EXPECT_EQ(d.tabs.GetTabPage(1), &d.p1);
    EXPECT_EQ(d.tabs.GetTabPage(9), nullptr);
    EXPECT_EQ(d.tabs.GetTabPageResId(1), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"activate p1"})) << "only the current page is activated";
    EXPECT_EQ(Focus(), d.a1.Impl().GetClientHandle()) << "its first tab stop takes the focus";
    EXPECT_TRUE(d.p1.IsVisible());
    EXPECT_FALSE(d.p2.IsVisible());
    RECTL area{};
    WinQueryWindowRect(book, &area);
    // With TRUE the notebook turns its own rectangle, passed in area, into that of a page, in the
    // same structure. The result should match the 300 by 160 that PageDialog gave its pages.
    WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&area), MPFROMSHORT(TRUE));
    EXPECT_EQ(area.xRight - area.xLeft, 300) << "the notebook is sized to hold the page";
    EXPECT_EQ(area.yTop - area.yBottom, 160);

    g_log.clear();
    // The old page must be deactivated before the new one is activated, and both happen within the
    // call, since nothing is pumped before the checks.
    d.tabs.SetCurPageId(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"deactivate p1", "activate p2"}));
    EXPECT_EQ(Focus(), d.b1.Impl().GetClientHandle());
    EXPECT_FALSE(d.p1.IsVisible());
    EXPECT_TRUE(WinIsWindowVisible(d.p2.Impl().GetFrameHandle()));

    // The user turns back: the control is asked, then the pages change.
    Counter activated;
    d.tabs.SetActivatePageHdl(activated.Get());
    g_log.clear();
    const ULONG first =
        LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
    // The message goes straight to the notebook, past TabControl, so the control learns of the
    // turn only from the notebook, as it does when the user clicks a tab.
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(first), nullptr);
    Pump();
    EXPECT_EQ(d.tabs.GetCurPageId(), 1);
    // One turn must call the handler exactly once.
    EXPECT_EQ(activated.calls, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"deactivate p2", "activate p1"}));

    // Detaching the current page deactivates it and leaves an empty notebook page.
    g_log.clear();
    // Passing a null page detaches the window but keeps the tab; page 1 remains in the notebook
    // with no window behind it.
    d.tabs.SetTabPage(1, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"deactivate p1"}));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(first), nullptr)), 0u);
}

TEST_F(TabPageTest, APageDestroyedFirstLeavesNoEntryBehind)
{
    TabControl tabs(m_appWindow.get());
    tabs.InsertPage(1, "One");
    tabs.InsertPage(2, "Two");
    {
        // The inner block ends the page's life while tabs lives on, so the page itself has to
        // remove its entry from the control.
        TabPage page(&tabs);
        tabs.SetTabPage(2, &page);
        ASSERT_EQ(tabs.GetTabPage(2), &page);
    }
    EXPECT_EQ(tabs.GetTabPage(2), nullptr);
    tabs.SetCurPageId(2); // would reach the page that is gone
    EXPECT_EQ(tabs.GetCurPageId(), 2);
}

TEST_F(TabPageTest, ThePageBorrowsTheDialogsHelpIdWhileItShows)
{
    PageDialog d(m_appWindow.get());
    // The constructor has already activated p1. Detaching it first lets the help ids be set before
    // a page is activated again.
    d.tabs.SetTabPage(1, nullptr);
    // Zero means the dialog has no help id of its own, which is the condition for borrowing the
    // page's.
    d.dialog.SetHelpId(0);
    d.p1.SetHelpId(71);
    d.p2.SetHelpId(72);
    d.tabs.SetTabPage(1, &d.p1);
    EXPECT_EQ(d.dialog.GetHelpId(), 71u);
    // The 71 now in the dialog was borrowed and not its own, so 72 may replace it.
    d.tabs.SetCurPageId(2);
    EXPECT_EQ(d.dialog.GetHelpId(), 72u);
    d.tabs.SetCurPageId(1);
    d.tabs.SetTabPage(1, nullptr);
    EXPECT_EQ(d.dialog.GetHelpId(), 0u) << "given back";
    // With 5 set before the page is attached, neither 71 nor 72 may take its place.
    d.dialog.SetHelpId(5);
    d.tabs.SetTabPage(1, &d.p1);
    d.tabs.SetCurPageId(2);
    EXPECT_EQ(d.dialog.GetHelpId(), 5u) << "a help id of the dialog's own is kept";
}

// One row of the key table: with the given page current and the focus on from, the key must move
// the focus to to and click OK okClicks times. Both control names are resolved by ByName.
struct PageKeyCase
{
    const char* name;
    USHORT page;
    const char* from;
    USHORT vk;
    USHORT kc;
    const char* to;
    int okClicks;
};

// Inside a notebook a page's own keys stay with the page's dialog processing; the dialog's tab
// order holds the tab control followed by the current page's controls.
const PageKeyCase kPageKeys[] = {
    {"Tab from the edit before reaches the tab control", 1, "top", VK_TAB, 0, "tabs", 0},
    {"Shift+Tab from the button goes into the page", 1, "ok", VK_BACKTAB, KC_SHIFT, "a2", 0},
    {"Tab through the page", 1, "a1", VK_TAB, 0, "a2", 0},
    {"Tab from the page's last control stays in the page", 1, "a2", VK_TAB, 0, "a1", 0},
    {"the other page after turning", 2, "ok", VK_BACKTAB, KC_SHIFT, "b1", 0},
    {"Enter in a page clicks the dialog's default button", 1, "a1", VK_NEWLINE, 0, "ok", 1},
};

// Every name not tested for yields the OK button, so a control added to the table needs a branch
// here too.
Window* ByName(PageDialog& d, const std::string& n)
{
    if (n == "top")
        return &d.top;
    if (n == "tabs")
        return &d.tabs;
    if (n == "a1")
        return &d.a1;
    if (n == "a2")
        return &d.a2;
    if (n == "b1")
        return &d.b1;
    return &d.ok;
}

class PageKeyTest : public TabPageTest, public ::testing::WithParamInterface<PageKeyCase>
{
};
} // namespace

TEST_P(PageKeyTest, KeyMovesTheFocusAsTheTableSays)
{
    const PageKeyCase& c = GetParam();
    PageDialog d(m_appWindow.get());
    // The page is turned before the focus is set, because turning moves the focus to the first
    // control of the new page.
    d.tabs.SetCurPageId(c.page);
    WinSetFocus(HWND_DESKTOP, ByName(d, c.from)->Impl().GetClientHandle());
    Pump();
    // If the focus never reached the starting control, the result of the key would mean nothing,
    // so the test stops here.
    ASSERT_EQ(Focus(), ByName(d, c.from)->Impl().GetClientHandle()) << c.name;
    driver.Key(c.vk, c.kc);
    Pump();
    // The question mark remains when none of the six controls has the focus, and then shows up in
    // the failure message.
    std::string at = "?";
    for (const char* n : {"top", "tabs", "a1", "a2", "b1", "ok"})
        if (Focus() == ByName(d, n)->Impl().GetClientHandle())
            at = n;
    EXPECT_EQ(at, c.to) << c.name;
    EXPECT_EQ(d.okClicks.calls, c.okClicks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, PageKeyTest, ::testing::ValuesIn(kPageKeys),
                         [](const auto& info)
                         {
                             // Googletest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, so two descriptions must not
                             // differ in punctuation alone.
                             std::string n;
                             // The cast is needed because std::isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST_F(TabPageTest, APageInADialogIsPartOfTheDialogsTabOrder)
{
    ModalDialog dialog(m_appWindow.get(), WB_MOVEABLE | WB_CLOSEABLE | WB_DIALOGCONTROL);
    dialog.SetPosSizePixel(Point(40, 40), Size(300, 200));
    // The page is a direct child of the dialog here, with no tab control between them. That is why
    // Tab on its last control goes on to the dialog's button, while inside a notebook it returns
    // to the page's first control.
    TabPage page(&dialog);
    page.SetPosSizePixel(Point(0, 0), Size(300, 100));
    Edit y1(&page), y2(&page);
    PushButton ok(&dialog);
    y1.SetPosSizePixel(Point(4, 4), Size(100, 22));
    y2.SetPosSizePixel(Point(4, 30), Size(100, 22));
    ok.SetPosSizePixel(Point(4, 120), Size(80, 24));
    for (Window* w : std::initializer_list<Window*>{&page, &y1, &y2, &ok})
        w->Show();
    dialog.Show();
    EXPECT_EQ(WinQueryWindow(page.Impl().GetFrameHandle(), QW_PARENT), dialog.Impl().GetFrameHandle());
    EXPECT_TRUE(UsesDialogNavigation(&page)) << "a page outside a tab control navigates as a container";
    WinSetFocus(HWND_DESKTOP, y2.Impl().GetClientHandle());
    Pump();
    driver.Key(VK_TAB);
    Pump();
    EXPECT_EQ(Focus(), ok.Impl().GetClientHandle()) << "Tab leaves the page for the dialog's next control";
    // Going back enters the page at its last control, y2, and not at the first.
    driver.Key(VK_BACKTAB, KC_SHIFT);
    Pump();
    EXPECT_EQ(Focus(), y2.Impl().GetClientHandle());
}

TEST_F(TabPageTest, TabDialogCentresOneButtonRowUnderTheNotebook)
{
    ASSERT_GE(System::GetGUIVersion(), 240) << "the stand-in reports a current system";
    TabDialog dialog(m_appWindow.get());
    TabControl tabs(&dialog);
    tabs.SetSizePixel(Size(200, 150));
    tabs.Show();
    PushButton b1(&dialog), b2(&dialog), b3(&dialog);
    for (PushButton* b : {&b1, &b2, &b3})
    {
        b->SetText("Apply");
        b->Show();
    }
    const Size text = b1.GetCtrlTextSize(b1.GetText());
    // A button is its text plus 20 by 14 pixels, but at least 30 by 20.
    const LONG cx = std::max<LONG>(30, text.Width() + 20), cy = std::max<LONG>(20, text.Height() + 14);
    // The expected positions hold for a single row only, so a font too wide for that stops the
    // test here.
    ASSERT_LT(3 * cx + 2 * 7, 200) << "the three buttons fit one row";
    std::vector<Point> at;
    Size output;
    // The step runs while Execute is processing the dialog, when the layout is in place. It also
    // ends the dialog, and the value given to EndDialog is what Execute returns.
    driver.AddStep(
        [&]
        {
            at = {tabs.GetPosPixel(), b1.GetPosPixel(), b2.GetPosPixel(), b3.GetPosPixel()};
            output = dialog.GetOutputSizePixel();
            dialog.EndDialog(3);
        });
    EXPECT_EQ(dialog.Execute(), 3);
    // An empty vector means the step never ran, and indexing it below would be invalid.
    ASSERT_EQ(at.size(), 4u);
    // The free width beside the row, plus one gap of 7, is halved. With cx = 50 the row is 164
    // wide and the shift is (200 - 164 + 7) / 2 = 21, so the buttons start at 28, 85 and 142.
    const LONG shift = (200 - (3 * cx + 2 * 7) + 7) / 2;
    EXPECT_EQ(at[0], Point(7, 7));
    EXPECT_EQ(at[1], Point(7 + shift, 164));
    EXPECT_EQ(at[2], Point(7 + cx + 7 + shift, 164));
    EXPECT_EQ(at[3], Point(7 + 2 * (cx + 7) + shift, 164));
    EXPECT_EQ(b1.GetSizePixel(), Size(cx, cy));
    // The width is 7 + 200 + 7. The height is the notebook's lower edge at 157, a gap, the button
    // row and a margin.
    EXPECT_EQ(output, Size(214, 157 + 7 + cy + 7));
}

TEST_F(TabPageTest, TabDialogPutsAHeaderAboveAGrooveAndWrapsButtons)
{
    TabDialog dialog(m_appWindow.get());
    FixedText title(&dialog);
    title.SetSizePixel(Size(100, 20));
    title.Show();
    TabControl tabs(&dialog);
    tabs.SetSizePixel(Size(100, 80));
    tabs.Show();
    PushButton b1(&dialog), b2(&dialog);
    for (PushButton* b : {&b1, &b2})
    {
        b->SetText("A long button text");
        b->Show();
    }
    const Size text = b1.GetCtrlTextSize(b1.GetText());
    const LONG cx = std::max<LONG>(30, text.Width() + 20), cy = std::max<LONG>(20, text.Height() + 14);
    // Two buttons and their gap must reach the notebook's width of 100 for the row to break; with
    // cx = 50 the sum is 107.
    ASSERT_GE(7 + cx + 7 + cx - 7, 100) << "the second button needs a row of its own";
    std::vector<Point> at;
    USHORT children = 0;
    driver.AddStep(
        [&]
        {
            at = {title.GetPosPixel(), tabs.GetPosPixel(), b1.GetPosPixel(), b2.GetPosPixel()};
            // The count is taken during the run because the groove exists only then: four controls
            // made here plus the groove.
            children = dialog.GetChildCount();
            dialog.EndDialog(0);
        });
    dialog.Execute();
    ASSERT_EQ(at.size(), 4u);
    // The header is the title's height plus 13, so 33. The title then sits at (33 - 20 - 7) / 2 =
    // 3, and the notebook starts at 33.
    const LONG h = 20 + 13;
    EXPECT_EQ(at[0], Point(7, (h - 20 - 7) / 2));
    EXPECT_EQ(at[1], Point(7, h));
    EXPECT_EQ(at[2], Point(7, h + 80 + 7));
    // The wrapped button starts again at the left margin, one button height and a gap of 7 below
    // the first.
    EXPECT_EQ(at[3], Point(7, h + 80 + 7 + cy + 7));
    EXPECT_EQ(children, 5) << "the groove joins the dialog while it runs";
    EXPECT_EQ(dialog.GetChildCount(), 4) << "and leaves it afterwards";
}
