// The standard controls: their state and what their owner hears, driven by mouse and keys.
#include "os2/pm/WinControls.h"
#include "os2/pm/WinCursor.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/tests/PmTestSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using pmtest::PmTest;
using pmtest::TakeSeen;

// (message, first parameter) pairs the owner heard, of the kinds controls send.
std::vector<std::pair<ULONG, ULONG>> Heard(HWND owner)
{
    // Taking the record empties it, messages to other windows included. A test therefore calls
    // this once for each action and keeps the result if it has several questions.
    std::vector<std::pair<ULONG, ULONG>> out;
    for (const auto& s : TakeSeen())
        if (s.hwnd == owner && (s.msg == WM_CONTROL || s.msg == WM_COMMAND || s.msg == WM_VSCROLL ||
                                s.msg == WM_HSCROLL || s.msg == WM_DRAWITEM || s.msg == WM_MEASUREITEM))
            out.emplace_back(s.msg, s.mp1);
    return out;
}

// Packs two words as the first parameter of WM_CONTROL holds them, the id low and the code high.
// The entry field test also uses it for the two ends of a selection: IdCode(2, 4) is 0x00040002.
ULONG IdCode(USHORT id, USHORT code)
{
    return static_cast<ULONG>(id) | (static_cast<ULONG>(code) << 16);
}

class PmControlsTest : public PmTest
{
protected:
    // The base sets up first, since the owner is made with its help. A failed assertion here keeps
    // the test body from running, so the tests can rely on a valid m_owner.
    void SetUp() override
    {
        PmTest::SetUp();
        m_owner = MakeOwner();
        ASSERT_NE(m_owner, 0u);
    }
    // Makes a visible control with m_owner as both parent and owner, so its position is relative
    // to m_owner and its notifications go there. This declaration hides the base class's Make for
    // the tests below.
    HWND Make(PCSZ cls, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id, PCSZ text = "")
    {
        return WinCreateWindow(m_owner, cls, text, style | WS_VISIBLE, x, y, cx, cy, m_owner, HWND_TOP, id,
                               nullptr, nullptr);
    }
    USHORT Check(HWND b) { return SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)); }
    // The cast to SHORT keeps the sign of the answer, so a list without a selection gives a
    // negative number and not 65535.
    SHORT Selection(HWND list)
    {
        return static_cast<SHORT>(SHORT1FROMMR(
            WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), nullptr)));
    }
    // The returned length builds the string, so the buffer needs no clearing first. Text beyond
    // 255 characters comes back cut, as the last byte is for the terminator.
    std::string Text(HWND w)
    {
        char buf[256];
        return std::string(buf, static_cast<std::size_t>(WinQueryWindowText(w, sizeof buf, buf)));
    }
    HWND m_owner = 0;
};

TEST_F(PmControlsTest, AClickTellsTheOwnerAndTheAutomaticKindsChangeTheirState)
{
    struct Case
    {
        ULONG style;
        std::vector<USHORT> checks; // after each of three clicks
        ULONG message;              // what the owner hears each time
        ULONG mp2Low;               // its source (WM_COMMAND) or 0
    };
    // Each button starts unchecked. The automatic check box toggles, the automatic three-state one
    // runs through 1, 2 and back to 0, and the automatic radio button stays at 1 because a click
    // on a set one does not clear it. The push button and plain three-state button keep 0 and only
    // notify.
    const Case cases[] = {
        {BS_PUSHBUTTON, {0, 0, 0}, WM_COMMAND, CMDSRC_PUSHBUTTON},
        {BS_AUTOCHECKBOX, {1, 0, 1}, WM_CONTROL, 0},
        {BS_AUTO3STATE, {1, 2, 0}, WM_CONTROL, 0},
        {BS_3STATE, {0, 0, 0}, WM_CONTROL, 0}, // its owner advances it
        {BS_AUTORADIOBUTTON, {1, 1, 1}, WM_CONTROL, 0},
    };
    // Raised before each use, so the five buttons get the ids 101 to 105 and a stray message from
    // an earlier one would not match.
    USHORT id = 100;
    for (const Case& c : cases)
    {
        const HWND b = Make(WC_BUTTON, c.style, 10, 10, 80, 24, ++id, "~Go");
        m_driver.Pump();
        // Clears what creating and first painting the button caused, so that each click below can
        // be held to exactly one message.
        TakeSeen();
        for (USHORT check : c.checks)
        {
            ASSERT_TRUE(m_driver.Click(b, 40, 12));
            m_driver.Pump();
            EXPECT_EQ(Check(b), check) << c.style;
            const auto heard = Heard(m_owner);
            ASSERT_EQ(heard.size(), 1u) << c.style;
            EXPECT_EQ(heard[0].first, c.message) << c.style;
            // WM_COMMAND carries the bare id, while WM_CONTROL has the notification code in the
            // high word as well.
            EXPECT_EQ(heard[0].second, c.message == WM_CONTROL ? IdCode(id, BN_CLICKED) : id) << c.style;
        }
        // The mnemonic is the letter after the tilde, matched without regard to case: 'g' fits the
        // G of "~Go", and the 'o' after it does not.
        EXPECT_TRUE(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMSHORT('g'), nullptr));
        EXPECT_FALSE(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMSHORT('o'), nullptr));
        WinDestroyWindow(b);
    }
}

// The focus code whose notification makes the owner below destroy the control that sent it.
USHORT g_destroyOn = 0;

// WM_CONTROL has the code in the high word of its first parameter and the control's window in the
// second. The message is sent, not posted, so the control is still inside its own handling of the
// click when its window goes. The recording procedure runs afterwards and still sees the
// notification.
MRESULT DestroyingOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == g_destroyOn)
        WinDestroyWindow(HWNDFROMMP(mp2));
    return pmtest::RecProc(hwnd, msg, mp1, mp2);
}

// A click gives a field the focus, and its owner may destroy it on hearing so: the click then
// ends there.
TEST_F(PmControlsTest, AControlDestroyedWhenTheClickGivesItTheFocusTakesNoMoreOfTheClick)
{
    WinSubclassWindow(m_owner, &DestroyingOwner);
    const struct
    {
        PCSZ cls;
        ULONG style;
        USHORT code;
    } cases[] = {
        {WC_ENTRYFIELD, ES_MARGIN, EN_SETFOCUS},
        {WC_LISTBOX, 0, LN_SETFOCUS},
        {WC_MLE, MLS_BORDER | MLS_VSCROLL, MLN_SETFOCUS},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cls);
        // Each kind has its own focus code, so this must be set before the click of each round.
        g_destroyOn = c.code;
        const HWND w = Make(c.cls, c.style, 10, 10, 120, 60, 5, "some text");
        // A list box takes its rows by message and not from its window text, so it gets one here.
        if (std::strcmp(c.cls, WC_LISTBOX) == 0)
            WinSendMsg(w, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("an item"));
        m_driver.Pump();
        ASSERT_TRUE(m_driver.Click(w, 20, 40));
        m_driver.Pump();
        EXPECT_FALSE(WinIsWindow(m_hab, w));
    }
    // The global outlives the test, so the last code must not stay behind in it.
    g_destroyOn = 0;
}

TEST_F(PmControlsTest, RadioButtonsOfAGroupClearEachOtherAndSpaceClicks)
{
    // WS_GROUP marks where a group starts: r1 and r2 form one, and the third button begins its
    // own.
    const HWND r1 = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 0, 0, 80, 20, 1);
    const HWND r2 = Make(WC_BUTTON, BS_AUTORADIOBUTTON, 0, 20, 80, 20, 2);
    const HWND other = Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 0, 40, 80, 20, 3);
    WinSendMsg(r1, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinSendMsg(other, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    // Keys go to the window with the focus, so r2 needs it before the space bar can click it.
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, r2));
    ASSERT_TRUE(m_driver.Key(VK_SPACE));
    m_driver.Pump();
    EXPECT_EQ(Check(r1), 0);
    EXPECT_EQ(Check(r2), 1);
    EXPECT_EQ(Check(other), 1) << "another group";
    // The index counts from 0 within the group. The question goes to r1, yet the answer is 1, the
    // place of r2, since it concerns the whole group.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(r1, BM_QUERYCHECKINDEX, nullptr, nullptr)), 1);
}

TEST_F(PmControlsTest, AnEntryFieldEditsWithinItsLimitAndTellsEveryChange)
{
    const HWND e = Make(WC_ENTRYFIELD, ES_MARGIN | ES_AUTOSCROLL, 10, 10, 200, 24, 5);
    // With room for four characters, the fifth one typed below is refused and causes no
    // notification either.
    WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMSHORT(4), nullptr);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, e));
    m_driver.Pump();
    TakeSeen();
    ASSERT_TRUE(m_driver.Type("abcde"));
    m_driver.Pump();
    EXPECT_EQ(Text(e), "abcd");
    const auto heard = Heard(m_owner);
    EXPECT_EQ(heard.size(), 4u) << "one EN_CHANGE per character that fitted";
    for (const auto& h : heard)
        EXPECT_EQ(h.second, IdCode(5, EN_CHANGE));
    // The cursor stands at 4 after typing, so two steps left with Shift held select from 2 to 4,
    // the letters "cd". The character typed next replaces them, which turns "abcd" into "abZ".
    ASSERT_TRUE(m_driver.Key(VK_LEFT, KC_SHIFT));
    ASSERT_TRUE(m_driver.Key(VK_LEFT, KC_SHIFT));
    m_driver.Pump();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYSEL, nullptr, nullptr)), IdCode(2, 4));
    ASSERT_TRUE(m_driver.Char('Z', KC_SHIFT));
    m_driver.Pump();
    EXPECT_EQ(Text(e), "abZ");
    // Read-only stops the user's editing but does not clear the changed flag, which is still set
    // when it is queried below.
    WinSendMsg(e, EM_SETREADONLY, MPFROMSHORT(TRUE), nullptr);
    ASSERT_TRUE(m_driver.Key(VK_BACKSPACE));
    m_driver.Pump();
    EXPECT_EQ(Text(e), "abZ");
    // Asking also resets the flag, so the same question gives TRUE for the edits above and then
    // FALSE. The order of these two lines matters.
    EXPECT_TRUE(WinSendMsg(e, EM_QUERYCHANGED, nullptr, nullptr));
    EXPECT_FALSE(WinSendMsg(e, EM_QUERYCHANGED, nullptr, nullptr));
    // The field shows its own text cursor while it has the focus.
    CURSORINFO ci{};
    ASSERT_TRUE(WinQueryCursorInfo(HWND_DESKTOP, &ci));
    EXPECT_EQ(ci.hwnd, e);
}

TEST_F(PmControlsTest, AMultiLineEntryFieldTakesReturnAndLeavesTabWhenAsked)
{
    // With MLS_IGNORETAB the field does not insert the Tab typed below, so the text keeps its five
    // positions.
    const HWND m = Make(WC_MLE, MLS_BORDER | MLS_IGNORETAB, 10, 10, 200, 100, 6);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, m));
    m_driver.Pump();
    TakeSeen();
    ASSERT_TRUE(m_driver.Type("ab\ncd"));
    ASSERT_TRUE(m_driver.Key(VK_TAB));
    m_driver.Pump();
    // Its window text ends lines with CR LF, as PM exports it; its own positions count one.
    EXPECT_EQ(Text(m), "ab\r\ncd");
    // Positions run a=0, b=1, line end=2, c=3, d=4, so position 4 lies on the second line, which
    // is number 1. The length is 5, although the exported window text has 6 characters.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_LINEFROMCHAR, MPFROMLONG(4), nullptr)), 1u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYTEXTLENGTH, nullptr, nullptr)), 5u);
    WinSetWindowText(m, "x\r\ny\rz");
    EXPECT_EQ(Text(m), "x\r\ny\rz") << "a CR alone stays";
    // The positions are x, the CR LF pair as one, y, the lone CR and z, which makes 5.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYTEXTLENGTH, nullptr, nullptr)), 5u);
    // One notification for each of the five characters typed; neither the Tab nor setting the
    // window text is expected to add one.
    EXPECT_EQ(Heard(m_owner).size(), 5u);
}

// A sorted insert finds its place by halving while the list is in order, and by walking it when
// it is not: either way after every equal text, as a walk from the top places it.
TEST_F(PmControlsTest, SortedInsertsPlaceAsAWalkFromTheTopDoesInAnyOrder)
{
    const HWND l = Make(WC_LISTBOX, 0, 10, 10, 100, 100, 8);
    // The expected content, changed by the simplest means alongside the list box and compared with
    // it after every step.
    std::vector<std::string> model;
    auto items = [l] { return pmtest::ListItems(l); };
    // A fixed seed makes each run take the same steps, so a failure at a given step number can be
    // repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n)
    {
        // The unsigned product wraps at 32 bits by design. The result comes from the upper 16
        // bits, so n must not be 0; the steps that pick an item check for an empty model first.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 600; ++step)
    {
        const std::string text(1, static_cast<char>('a' + next(6))); // few texts: many equal ones
        // Mostly one kind of sorted insert at a time, with the other kinds of change between.
        const std::uint32_t kind =
            step % 200 < 100 ? (next(10) < 8 ? 0 : next(5)) : (next(10) < 8 ? 1 : next(5));
        // Kinds 0 and 1 are the ascending and descending sorted inserts, 2 appends, 3 changes a
        // text and 4 deletes. The first hundred of every 200 steps favour kind 0 and the second
        // hundred kind 1. The change of direction, the appends and the changed texts put the list
        // out of order for the inserts that follow. Kinds 3 and 4 do nothing while the model is
        // empty.
        if (kind <= 1)
        {
            const bool up = kind == 0;
            std::size_t at = 0;
            // Stops at the first item that must come after the text, having passed all equal ones
            // before it. An ascending "b" into a, b, b, d lands at 3. In a list out of order such
            // as d, a it lands at 0, because the walk ends at d and does not look further.
            while (at < model.size() && (up ? model[at] <= text : model[at] >= text))
                ++at;
            const SHORT got = static_cast<SHORT>(SHORT1FROMMR(
                WinSendMsg(l, LM_INSERTITEM,
                           MPFROMSHORT(static_cast<USHORT>(up ? LIT_SORTASCENDING : LIT_SORTDESCENDING)),
                           MPFROMP(text.c_str()))));
            ASSERT_EQ(got, static_cast<SHORT>(at)) << step;
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), text);
        }
        else if (kind == 2)
        {
            WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(text.c_str()));
            model.push_back(text);
        }
        else if (kind == 3 && !model.empty())
        {
            const std::size_t i = next(static_cast<std::uint32_t>(model.size()));
            WinSendMsg(l, LM_SETITEMTEXT, MPFROMSHORT(static_cast<USHORT>(i)), MPFROMP(text.c_str()));
            model[i] = text;
        }
        else if (kind == 4 && !model.empty())
        {
            const std::size_t i = next(static_cast<std::uint32_t>(model.size()));
            WinSendMsg(l, LM_DELETEITEM, MPFROMSHORT(static_cast<USHORT>(i)), nullptr);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Empties the list after steps 149, 299, 449 and 599. Step 150 falls in a descending
        // stretch and step 450 in an ascending one, so both directions also build up a list from
        // nothing.
        if (step % 150 == 149)
        {
            WinSendMsg(l, LM_DELETEALL, nullptr, nullptr);
            model.clear();
        }
        // Comparing the whole list at each step shows the step that went wrong, before later
        // changes cover it.
        ASSERT_EQ(items(), model) << step;
    }
}

// The focused field paints its blinking cursor in the phase of the moment, so the queue asks
// for no further paint until the phase turns.
TEST_F(PmControlsTest, AMultiLineEntryFieldPaintsItsCursorOncePerBlink)
{
    const HWND m = Make(WC_MLE, MLS_BORDER, 10, 10, 200, 100, 6, "ab");
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, m));
    // A limit and not an exact count, because focus and the first paint bring messages of their
    // own. A cursor that asked for a new paint with each paint would run the count up.
    EXPECT_LT(m_driver.Pump(), 100u) << "a paint asked for again and again";
    EXPECT_EQ(m_driver.Pump(), 0u) << "nothing left to paint in the same phase";
}

TEST_F(PmControlsTest, AListSelectsByMouseAndKeysAndAsksItsOwnerToDraw)
{
    const HWND l = Make(WC_LISTBOX, LS_OWNERDRAW, 10, 10, 100, 102, 7);
    // The ascending inserts leave alpha, beta, delta, gamma at 0 to 3; the indices below rely on
    // that order.
    for (const char* t : {"beta", "alpha", "gamma", "delta"})
        WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_SORTASCENDING)), MPFROMP(t));
    m_driver.Pump();
    auto heard = Heard(m_owner);
    ASSERT_FALSE(heard.empty());
    // The height of an item must be known before any can be placed, so the measuring request comes
    // before the four drawing requests.
    EXPECT_EQ(heard[0].first, WM_MEASUREITEM);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](auto& h) { return h.first == WM_DRAWITEM; }), 4);
    char text[16];
    WinSendMsg(l, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof text), MPFROMP(text));
    EXPECT_STREQ(text, "alpha");
    // REC answers WM_MEASUREITEM with 0: the default height of 18 (16 and a pixel each side).
    ASSERT_TRUE(m_driver.Click(l, 20, 100 - 18 - 5));
    m_driver.Pump();
    // The click was at y = 77, counted from the bottom. That is below the 18-high top row and 5
    // pixels into the second, which has index 1.
    EXPECT_EQ(Selection(l), 1);
    struct Step
    {
        USHORT vk;
        char ch;
        SHORT selected;
        bool notified; // LN_SELECT: only when the selection moved
    };
    // The steps build on each other, starting from item 1 chosen by the click. Down at the last
    // item and Home at the first leave the selection where it is, so they must not notify. The 'a'
    // jumps to "alpha" by its first letter.
    const Step steps[] = {{VK_DOWN, 0, 2, true},
                          {VK_END, 0, 3, true},
                          {VK_DOWN, 0, 3, false},
                          {0, 'a', 0, true},
                          {VK_HOME, 0, 0, false}};
    for (const Step& s : steps)
    {
        TakeSeen();
        // A zero virtual key marks a step that types its character instead.
        ASSERT_TRUE(s.vk ? m_driver.Key(s.vk) : m_driver.Char(s.ch));
        m_driver.Pump();
        EXPECT_EQ(Selection(l), s.selected) << s.vk << s.ch;
        heard = Heard(m_owner);
        const bool selected =
            std::any_of(heard.begin(), heard.end(), [](auto& h) { return h.second == IdCode(7, LN_SELECT); });
        EXPECT_EQ(selected, s.notified) << s.vk << s.ch;
    }
    // The prefix is matched without regard to case, so "GA" finds "gamma" at 3.
    EXPECT_EQ(
        SHORT1FROMMR(WinSendMsg(l, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, static_cast<USHORT>(LIT_FIRST)),
                                MPFROMP("GA"))),
        3);
    // The answer to a deletion is the number of items left, 3 of 4, and not an index.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(l, LM_DELETEITEM, MPFROMSHORT(0), nullptr)), 3);
}

TEST_F(PmControlsTest, AComboBoxSelectsFromItsListByMouseAndKeysIntoItsEntry)
{
    const HWND c = Make(WC_COMBOBOX, CBS_SIMPLE, 10, 10, 120, 122, 8);
    for (const char* t : {"one", "two", "three"})
        WinSendMsg(c, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(t));
    // The entry and the list are child windows of the combo box with fixed ids, so the test can
    // click one and give the focus to the other.
    const HWND entry = WinWindowFromID(c, CBID_EDIT);
    const HWND list = WinWindowFromID(c, CBID_LIST);
    ASSERT_NE(entry, 0u);
    ASSERT_NE(list, 0u);
    m_driver.Pump();
    TakeSeen();
    // Second item of the list below the 22-high entry: list top at 100, items 18 high.
    ASSERT_TRUE(m_driver.Click(list, 20, 100 - 18 - 5));
    m_driver.Pump();
    EXPECT_EQ(Text(c), "two");
    // An exact comparison: filling the entry from the list must not also report a change by the
    // user.
    EXPECT_EQ(Heard(m_owner), (std::vector<std::pair<ULONG, ULONG>>{{WM_CONTROL, IdCode(8, CBN_LBSELECT)}}));
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, entry));
    // Down in the entry moves the selection of the list, from "two" to "three", and copies the new
    // text into the entry.
    ASSERT_TRUE(m_driver.Key(VK_DOWN));
    m_driver.Pump();
    EXPECT_EQ(Text(c), "three");
    ASSERT_TRUE(m_driver.Char('!'));
    m_driver.Pump();
    EXPECT_EQ(Text(c), "!") << "the chosen text stands selected";
    // Covers both the Down key and the typed '!'. The key accounts for the single selection notice
    // and the '!' for a change notice; other notices may stand between them, so the list is
    // searched and not compared as a whole.
    const auto heard = Heard(m_owner);
    EXPECT_EQ(
        std::count(heard.begin(), heard.end(), std::pair<ULONG, ULONG>{WM_CONTROL, IdCode(8, CBN_LBSELECT)}),
        1);
    EXPECT_NE(
        std::find(heard.begin(), heard.end(), std::pair<ULONG, ULONG>{WM_CONTROL, IdCode(8, CBN_EFCHANGE)}),
        heard.end());
    // A drop-down list opens on request and says so.
    const HWND d = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, 200, 10, 120, 122, 9);
    EXPECT_FALSE(WinSendMsg(d, CBM_ISLISTSHOWING, nullptr, nullptr));
    TakeSeen();
    WinSendMsg(d, CBM_SHOWLIST, MPFROMSHORT(TRUE), nullptr);
    EXPECT_TRUE(WinSendMsg(d, CBM_ISLISTSHOWING, nullptr, nullptr));
    EXPECT_EQ(Heard(m_owner), (std::vector<std::pair<ULONG, ULONG>>{{WM_CONTROL, IdCode(9, CBN_SHOWLIST)}}));
}

TEST_F(PmControlsTest, AScrollBarAsksItsOwnerAndKeepsItsPositionInRange)
{
    const HWND s = Make(WC_SCROLLBAR, SBS_VERT, 10, 10, 16, 200, 11);
    // The position is 10 in a range of 0 to 10, so it is already at the end. The click on the
    // line-down arrow must still reach the owner.
    WinSendMsg(s, SBM_SETSCROLLBAR, MPFROMSHORT(10), MPFROM2SHORT(0, 10));
    m_driver.Pump();
    TakeSeen();
    ASSERT_TRUE(m_driver.Click(s, 8, 3)); // the line-down arrow at the bottom end
    m_driver.Pump();
    std::vector<std::pair<ULONG, ULONG>> codes;
    for (const auto& s2 : pmtest::TakeSeen())
        if (s2.hwnd == m_owner && s2.msg == WM_VSCROLL)
            codes.emplace_back(s2.msg, s2.mp1);
    // A click gives two messages, the step and the end of scrolling. The pairs hold the first
    // parameter, which does not carry the scroll code, so only their number is checked here.
    EXPECT_EQ(codes.size(), 2u);
    WinSendMsg(s, SBM_SETPOS, MPFROMSHORT(20), nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(s, SBM_QUERYPOS, nullptr, nullptr)), 10) << "held at the range's end";
}

MRESULT ScrollOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Global because a window procedure has no access to the test object; the test clears it before
// its first action.
std::vector<USHORT> g_scrollCodes;
MRESULT ScrollOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The scroll code is in the high word of the second parameter. The message still goes on to
    // the default procedure.
    if (msg == WM_VSCROLL)
        g_scrollCodes.push_back(SHORT2FROMMP(mp2));
    if (msg == WM_CONTROLPOINTER)
        return MRFROMLONG(static_cast<ULONG>(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(PmControlsTest, LineDownAtTheEndAndThePointerTheOwnerChooses)
{
    ASSERT_TRUE(WinRegisterClass(m_hab, "SCROLLOWNER", &ScrollOwner, 0, 0));
    const HWND owner = WinCreateWindow(HWND_DESKTOP, "SCROLLOWNER", "", WS_VISIBLE, 500, 0, 100, 300, 0,
                                       HWND_TOP, 1, nullptr, nullptr);
    // The same window is parent and owner, so both the scroll messages and the question about the
    // pointer reach ScrollOwner.
    const HWND s = WinCreateWindow(owner, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 16, 200, owner,
                                   HWND_TOP, 12, nullptr, nullptr);
    WinSendMsg(s, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 5));
    // The Down key below needs the focus on the bar, while the clicks find it by their place.
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, s));
    g_scrollCodes.clear();
    ASSERT_TRUE(m_driver.Key(VK_DOWN));
    ASSERT_TRUE(m_driver.Click(s, 8, 190)); // the line-up arrow at the top
    // ScrollOwner does not move the thumb, so the position is still 0 and the thumb at the top.
    // The middle of the 200-high bar is therefore below it and asks for a page down.
    ASSERT_TRUE(m_driver.Click(s, 8, 100)); // the shaft below the thumb
    m_driver.Pump();
    // Each of the three actions, the key included, ends with its own SB_ENDSCROLL. The line up is
    // reported although the position is already at the start.
    EXPECT_EQ(g_scrollCodes, (std::vector<USHORT>{SB_LINEDOWN, SB_ENDSCROLL, SB_LINEUP, SB_ENDSCROLL,
                                                  SB_PAGEDOWN, SB_ENDSCROLL}));
    // The owner stands at x = 500, so this point is 5 pixels into the 16-wide bar. The move makes
    // the bar ask its owner for the pointer, and the owner answers with the waiting one.
    ASSERT_TRUE(m_driver.InjectMouse(505, 100, WM_MOUSEMOVE));
    m_driver.Pump();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
}

TEST_F(PmControlsTest, ANotebookTurnsToAPageAndShowsOnlyItsWindow)
{
    const HWND book = Make(WC_NOTEBOOK, BKS_MAJORTABRIGHT | BKS_SPIRALBIND, 10, 10, 300, 200, 13);
    const ULONG p1 = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, nullptr, MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
    const ULONG p2 = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, nullptr, MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
    ASSERT_NE(p1, 0u);
    ASSERT_NE(p2, p1);
    // Made without a size under m_owner; attaching them below makes the notebook their parent.
    const HWND w1 = Make("REC", 0, 0, 0, 0, 0, 20);
    const HWND w2 = Make("REC", 0, 0, 0, 0, 0, 21);
    WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(p1), MPFROMHWND(w1));
    WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(p2), MPFROMHWND(w2));
    EXPECT_EQ(WinQueryWindow(w1, QW_PARENT), book) << "an attached page window is the notebook's";
    // The first page inserted is the one on top, so only its window shows before any tab is
    // clicked.
    EXPECT_TRUE(WinIsWindowVisible(w1));
    EXPECT_FALSE(WinIsWindowVisible(w2));
    TakeSeen();
    // The x of 94 passes a 4-pixel margin and the 80-wide first tab and goes 10 pixels into the
    // second. The y of 195 is 5 below the top edge of the 200-high book.
    ASSERT_TRUE(m_driver.Click(book, 4 + 80 + 10, 200 - 5)); // the second tab
    m_driver.Pump();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, nullptr, MPFROM2SHORT(BKA_TOP, 0))), p2);
    EXPECT_FALSE(WinIsWindowVisible(w1));
    EXPECT_TRUE(WinIsWindowVisible(w2));
    EXPECT_EQ(Heard(m_owner),
              (std::vector<std::pair<ULONG, ULONG>>{{WM_CONTROL, IdCode(13, BKN_PAGESELECTED)}}));
    // BKA_ALL removes every page, so the count drops to 0 although only the id of the first page
    // is given.
    WinSendMsg(book, BKM_DELETEPAGE, MPFROMLONG(p1), MPFROMSHORT(BKA_ALL));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, nullptr, nullptr)), 0);
}
} // namespace
