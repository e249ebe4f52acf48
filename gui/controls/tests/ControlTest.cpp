/*
 * Drives real controls through the window manager and checks both sides: the state a control
 * object reports, and the style, class, id or position of the native windows behind it. Input goes
 * in through the fixture's driver or as messages sent straight to a window, and Pump() then
 * dispatches what is queued, so expectations on handler calls come after it. Counters linked as
 * handlers show a rule that several tests share: a change made by the user is reported, the same
 * change made by the program is not.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/WindowImpl.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/TabControl.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"

#include <memory>

using namespace ctltest;

namespace
{
// One row of controls and the style bits expected of them. types and grouped run in parallel and
// need the same length, since the test reads grouped at the index of the control.
struct RowCase
{
    const char* name;
    std::vector<SHORT> types;  // created in this order
    std::vector<bool> grouped; // WS_GROUP | WS_TABSTOP of each
};

// Returns null for a type without a case here, and the test uses the result unchecked, so a type
// named in kRows needs its case.
std::unique_ptr<Window> Make(SHORT type, Window* parent)
{
    switch (type)
    {
    case WINDOW_PUSHBUTTON:
        return std::make_unique<PushButton>(parent);
    case WINDOW_RADIOBUTTON:
        return std::make_unique<RadioButton>(parent);
    case WINDOW_CHECKBOX:
        return std::make_unique<CheckBox>(parent);
    case WINDOW_TRISTATEBOX:
        return std::make_unique<TriStateBox>(parent);
    case WINDOW_EDIT:
        return std::make_unique<Edit>(parent);
    default:
        return nullptr;
    }
}

// True marks a control that opens a group. A check box or tri-state box continues a push button's
// group and a radio button continues another's, while a change between radio button and check box,
// or from edit to push button, opens a new one.
const RowCase kRows[] = {
    {"three radio buttons",
     {WINDOW_RADIOBUTTON, WINDOW_RADIOBUTTON, WINDOW_RADIOBUTTON},
     {true, false, false}},
    {"check box after a push button",
     {WINDOW_PUSHBUTTON, WINDOW_CHECKBOX, WINDOW_TRISTATEBOX},
     {true, false, false}},
    {"push buttons after an edit", {WINDOW_EDIT, WINDOW_PUSHBUTTON, WINDOW_PUSHBUTTON}, {true, true, false}},
    {"radio after a check box", {WINDOW_CHECKBOX, WINDOW_RADIOBUTTON, WINDOW_CHECKBOX}, {true, true, true}},
};
} // namespace

TEST_F(ControlTest, TypesInARowShareOneGroupAndTabStop)
{
    for (const RowCase& row : kRows)
    {
        ModalDialog dialog(m_appWindow.get());
        // Declared after the dialog, so the controls are destroyed before their parent.
        std::vector<std::unique_ptr<Window>> made;
        for (SHORT type : row.types)
            made.push_back(Make(type, &dialog));
        for (std::size_t i = 0; i < made.size(); ++i)
        {
            const ULONG bits = Style(*made[i]) & (WS_GROUP | WS_TABSTOP);
            EXPECT_EQ(bits, row.grouped[i] ? (WS_GROUP | WS_TABSTOP) : 0u) << row.name << " #" << i;
            EXPECT_GE(WinQueryWindowUShort(made[i]->Impl().GetClientHandle(), QWS_ID), 500) << row.name;
            EXPECT_EQ(WinQueryWindow(made[i]->Impl().GetFrameHandle(), QW_PARENT),
                      dialog.Impl().GetFrameHandle());
        }
    }
}

TEST_F(ControlTest, BorderedFixedTextSitsInAFrameWindow)
{
    FixedText text(m_appWindow.get(), WB_BORDER);
    FixedText plain(m_appWindow.get());
    Window own(m_appWindow.get());
    char cls[16] = {};
    WinQueryClassName(text.Impl().GetFrameHandle(), sizeof cls, cls);
    EXPECT_STREQ(cls, "LUFRAME");
    WinQueryClassName(text.Impl().GetClientHandle(), sizeof cls, cls);
    EXPECT_STREQ(cls, "#5");
    EXPECT_EQ(WinQueryWindow(text.Impl().GetClientHandle(), QW_PARENT), text.Impl().GetFrameHandle());
    // Without a border there is no extra frame and one window serves as both, so code that wants
    // the control itself must take the client handle.
    EXPECT_EQ(plain.Impl().GetFrameHandle(), plain.Impl().GetClientHandle());
    EXPECT_GE(WinQueryWindowUShort(text.Impl().GetClientHandle(), QWS_ID), 500);
    EXPECT_EQ(WinQueryWindowUShort(own.Impl().GetClientHandle(), QWS_ID), 1) << "own-drawn windows use id 1";
}

TEST_F(ControlTest, ClickedPushButtonCallsClickOnce)
{
    PushButton button(m_appWindow.get());
    button.SetPosSizePixel(Point(10, 10), Size(80, 24));
    button.Show();
    Counter clicks;
    button.SetClickHdl(clicks.Get());
    ASSERT_TRUE(driver.Click(button.Impl().GetClientHandle(), 20, 10));
    Pump();
    EXPECT_EQ(clicks.calls, 1);
    EXPECT_EQ(clicks.last, &button);
    // The shared input state must not keep a click marked as running after the handler has
    // returned.
    EXPECT_FALSE(d->input.clickRunning);
}

TEST_F(ControlTest, TriStateBoxAdvancesItsStateOnClicks)
{
    for (const bool third : {true, false})
    {
        TriStateBox box(m_appWindow.get());
        box.SetPosSizePixel(Point(10, 10), Size(80, 20));
        box.Show();
        box.EnableTriState(third);
        Counter clicks;
        box.SetClickHdl(clicks.Get());
        std::vector<int> states;
        // Four clicks are enough to show the wrap: 1, 2, 0 and 1 again with the third state, 1, 0,
        // 1, 0 without it.
        for (int i = 0; i < 4; ++i)
        {
            driver.Click(box.Impl().GetClientHandle(), 5, 10);
            Pump();
            states.push_back(box.GetState());
        }
        EXPECT_EQ(states, third ? (std::vector<int>{1, 2, 0, 1}) : (std::vector<int>{1, 0, 1, 0}));
        EXPECT_EQ(clicks.calls, 4);
    }
    // The same limit for states set by the program: switching the third state off while the box is
    // in it falls back to unchecked.
    TriStateBox box(m_appWindow.get());
    box.SetState(STATE_DONTKNOW);
    box.EnableTriState(FALSE);
    EXPECT_EQ(box.GetState(), STATE_NOCHECK);
    box.SetState(STATE_DONTKNOW);
    EXPECT_EQ(box.GetState(), STATE_NOCHECK) << "refused while the third state is off";
}

TEST_F(ControlTest, CheckedRadioButtonClickedAgainCallsNoClick)
{
    RadioButton a(m_appWindow.get()), b(m_appWindow.get());
    a.SetPosSizePixel(Point(10, 10), Size(80, 20));
    b.SetPosSizePixel(Point(10, 40), Size(80, 20));
    a.Show();
    b.Show();
    Counter clicksA, clicksB;
    a.SetClickHdl(clicksA.Get());
    b.SetClickHdl(clicksB.Get());
    driver.Click(a.Impl().GetClientHandle(), 5, 10);
    Pump();
    // A second click on the button that is already checked changes nothing, so the count stays at
    // 1.
    driver.Click(a.Impl().GetClientHandle(), 5, 10);
    Pump();
    EXPECT_EQ(clicksA.calls, 1);
    // Both buttons have the same parent and b was made right after a, so they share a group:
    // checking b unchecks a, without a call to a's handler.
    driver.Click(b.Impl().GetClientHandle(), 5, 10);
    Pump();
    EXPECT_FALSE(a.IsChecked());
    driver.Click(a.Impl().GetClientHandle(), 5, 10);
    Pump();
    EXPECT_EQ(clicksA.calls, 2) << "unchecked by its group, it clicks again";
    EXPECT_EQ(clicksB.calls, 1);
}

TEST_F(ControlTest, EditReportsTheUsersChangesOnly)
{
    Edit edit(m_appWindow.get());
    edit.SetPosSizePixel(Point(10, 10), Size(120, 24));
    edit.Show();
    Counter modified;
    edit.SetModifyHdl(modified.Get());
    edit.SetText("preset");
    EXPECT_EQ(modified.calls, 0);
    EXPECT_FALSE(edit.IsModified());
    // Typed keys go to the window with the focus, so the edit must have it before driver.Type.
    WinSetFocus(HWND_DESKTOP, edit.Impl().GetClientHandle());
    Pump();
    EXPECT_TRUE(edit.HasFocus());
    // Puts the caret behind the six characters of "preset", so the typed text is appended; each of
    // the two characters then brings one modify call.
    edit.SetSelection(6, 6);
    driver.Type("ab");
    Pump();
    EXPECT_EQ(modified.calls, 2);
    EXPECT_TRUE(edit.IsModified());
    EXPECT_STREQ(edit.GetText().GetStr(), "presetab");

    MultiLineEdit notes(m_appWindow.get());
    notes.SetPosSizePixel(Point(10, 40), Size(200, 80));
    notes.Show();
    Counter notesModified;
    notes.SetModifyHdl(notesModified.Get());
    WinSetFocus(HWND_DESKTOP, notes.Impl().GetClientHandle());
    Pump();
    EXPECT_TRUE(notes.HasFocus());
    EXPECT_FALSE(edit.HasFocus());
    driver.Type("x");
    Pump();
    EXPECT_EQ(notesModified.calls, 1);
    EXPECT_TRUE(notes.IsModified());
}

TEST_F(ControlTest, ListSelectionByMouseAndKeysCallsSelect)
{
    ListBox list(m_appWindow.get());
    list.SetPosSizePixel(Point(10, 10), Size(150, 200));
    list.Show();
    for (const char* s : {"alpha", "beta", "gamma", "delta"})
        list.InsertEntry(s);
    Counter selects, doubles;
    list.SetSelectHdl(selects.Get());
    list.SetDoubleClickHdl(doubles.Get());
    list.SelectEntryPos(1);
    EXPECT_EQ(selects.calls, 0) << "the program's own selection";
    EXPECT_EQ(list.GetSelectEntry(), "beta");
    // Window coordinates count from the bottom, so 200 - 5 = 195 is five pixels below the top edge
    // and lands on the first entry.
    ASSERT_TRUE(driver.Click(list.Impl().GetClientHandle(), 20, 200 - 5));
    Pump();
    EXPECT_EQ(selects.calls, 1);
    EXPECT_EQ(list.GetSelectEntryPos(), 0);
    driver.Key(VK_DOWN);
    Pump();
    EXPECT_EQ(selects.calls, 2);
    EXPECT_EQ(list.GetSelectEntryPos(), 1);
    // Enter on the selected entry is reported through the double-click handler.
    driver.Key(VK_NEWLINE);
    Pump();
    EXPECT_EQ(doubles.calls, 1);
}

TEST_F(ControlTest, ComboSelectionByMouseAndKeysCallsSelect)
{
    ComboBox combo(m_appWindow.get(), 0);
    combo.SetPosSizePixel(Point(10, 10), Size(150, 200));
    combo.Show();
    for (const char* s : {"alpha", "beta", "gamma"})
        combo.InsertEntry(s);
    Counter selects;
    combo.SetSelectHdl(selects.Get());
    combo.SelectEntryPos(2);
    EXPECT_EQ(selects.calls, 0);
    // The list is a child window of the combo box. The click goes straight to it, and its own
    // height is queried because y counts from its bottom edge.
    const HWND list = WinWindowFromID(combo.Impl().GetClientHandle(), CBID_LIST);
    ASSERT_TRUE(list);
    RECTL r{};
    WinQueryWindowRect(list, &r);
    ASSERT_TRUE(driver.Click(list, 20, r.yTop - 5));
    Pump();
    EXPECT_EQ(selects.calls, 1);
    EXPECT_EQ(combo.GetSelectEntryPos(), 0);
    // The keys go to the entry field, yet Down moves the list's selection from 0 to 1 and is
    // reported as the click was.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(combo.Impl().GetClientHandle(), CBID_EDIT));
    Pump();
    driver.Key(VK_DOWN);
    Pump();
    EXPECT_EQ(combo.GetSelectEntryPos(), 1);
    EXPECT_EQ(selects.calls, 2);
}

TEST_F(ControlTest, LineDownAtTheEndOfTheRangeStopsExactlyThere)
{
    ScrollBar bar(m_appWindow.get());
    bar.SetRange(Range(0, 100));
    bar.SetVisibleSize(10);
    bar.SetLineSize(5);
    // The thumb can go no further than 100 - 10 = 90. From 88 the first line step of 5 would give
    // 93 and is cut to 90, a delta of 2; the second has no room left and still calls the handler,
    // with 0.
    bar.SetThumbPos(88);
    std::vector<std::pair<LONG, USHORT>> scrolls;
    LONG endDelta = -1;
    // Reads delta and type inside the handlers, because the type is back at SCROLL_DONTKNOW once
    // the scroll has ended.
    struct Rec
    {
        ScrollBar* bar;
        std::vector<std::pair<LONG, USHORT>>* scrolls;
        LONG* endDelta;
        LONG Scroll(void*)
        {
            scrolls->push_back({bar->GetDelta(), bar->GetType()});
            return 0;
        }
        // At the end the delta covers the whole scroll, 90 - 88 = 2, not the last step's 0.
        LONG End(void*)
        {
            *endDelta = bar->GetDelta();
            return 0;
        }
    } rec{&bar, &scrolls, &endDelta};
    bar.SetScrollHdl(Link::Create<&Rec::Scroll>(&rec));
    bar.SetEndScrollHdl(Link::Create<&Rec::End>(&rec));
    // A native scroll bar notifies its owner with WM_VSCROLL and its own id, so messages sent to
    // the owner play the bar's part.
    const HWND owner = m_appWindow->Impl().GetClientHandle();
    const USHORT id = WinQueryWindowUShort(bar.Impl().GetClientHandle(), QWS_ID);
    for (int i = 0; i < 2; ++i)
        WinSendMsg(owner, WM_VSCROLL, MPFROMSHORT(id), MPFROM2SHORT(0, SB_LINEDOWN));
    WinSendMsg(owner, WM_VSCROLL, MPFROMSHORT(id), MPFROM2SHORT(0, SB_ENDSCROLL));
    EXPECT_EQ(scrolls, (std::vector<std::pair<LONG, USHORT>>{{2, SCROLL_LINEDOWN}, {0, SCROLL_LINEDOWN}}));
    EXPECT_EQ(bar.GetThumbPos(), 90);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar.Impl().GetClientHandle(), SBM_QUERYPOS, nullptr, nullptr)), 90);
    EXPECT_EQ(endDelta, 2);
    EXPECT_EQ(bar.GetType(), SCROLL_DONTKNOW);
}

TEST_F(ControlTest, TabControlKeepsItsPageWhenDeactivationIsRefused)
{
    TabControl tabs(m_appWindow.get());
    tabs.SetPosSizePixel(Point(10, 10), Size(400, 200));
    tabs.Show();
    Counter activated;
    // Answers whether the current page may be left: FALSE from Ask keeps it, and asked counts the
    // questions.
    struct Gate
    {
        BOOL allow = FALSE;
        int asked = 0;
        LONG Ask(void*)
        {
            ++asked;
            return allow;
        }
    } gate;
    tabs.SetActivatePageHdl(activated.Get());
    tabs.SetDeactivatePageHdl(Link::Create<&Gate::Ask>(&gate));
    tabs.InsertPage(1, "General");
    tabs.InsertPage(2, "Files");
    EXPECT_EQ(tabs.GetCurPageId(), 1) << "the first page becomes current without activation";
    EXPECT_STREQ(tabs.GetPageText(2).GetStr(), "Files");
    const HWND book = tabs.Impl().GetClientHandle();
    // The notebook addresses pages by ids of its own, not by the 1 and 2 given to InsertPage, so
    // they are fetched from it.
    const ULONG second =
        LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_LAST, BKA_MAJOR)));
    const ULONG first =
        LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
    // Turning the page on the notebook itself bypasses SetCurPageId, so it counts as the user's
    // change and the deactivation handler is asked.
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(second), nullptr);
    Pump();
    EXPECT_EQ(gate.asked, 1);
    EXPECT_EQ(tabs.GetCurPageId(), 1);
    EXPECT_EQ(activated.calls, 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_TOP, BKA_MAJOR))), first)
        << "turned back to the page it had";
    gate.allow = TRUE;
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(second), nullptr);
    Pump();
    EXPECT_EQ(tabs.GetCurPageId(), 2);
    EXPECT_EQ(activated.calls, 1);
    tabs.SetCurPageId(1);
    EXPECT_EQ(gate.asked, 2) << "the program's own page change asks nobody";
    EXPECT_EQ(activated.calls, 1);
}

TEST_F(ControlTest, DropDownListBoxReportsKeySelectionsOnly)
{
    ListBox list(m_appWindow.get(), WB_BORDER | 0x0800);
    list.SetPosSizePixel(Point(10, 10), Size(150, 120));
    list.Show();
    for (const char* s : {"alpha", "beta", "gamma"})
        list.InsertEntry(s);
    Counter selects;
    list.SetSelectHdl(selects.Get());
    // This selection is silent and also gives the Down key its starting point: 0 becomes 1.
    list.SelectEntryPos(0);
    EXPECT_EQ(selects.calls, 0);
    // The drop-down list box has an entry field as a child window, as the combo box does, and the
    // keys go to that child.
    const HWND entry = WinWindowFromID(list.Impl().GetClientHandle(), CBID_EDIT);
    ASSERT_TRUE(entry);
    WinSetFocus(HWND_DESKTOP, entry);
    Pump();
    EXPECT_TRUE(list.HasFocus()) << "the entry's focus is the list box's";
    driver.Key(VK_DOWN);
    Pump();
    EXPECT_EQ(list.GetSelectEntryPos(), 1);
    EXPECT_EQ(selects.calls, 1);
    EXPECT_FALSE(list.Impl().CtlMarks() & CTLMARK_KEYHELD) << "the release clears the mark";
}
