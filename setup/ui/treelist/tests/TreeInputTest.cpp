// The tree control driven by keys and the mouse: the cursor and the selection in each selection
// mode, expansion with children on demand, the handlers' order, scrolling and the window's
// reactions to removals.
#include "setup/ui/treelist/tests/TreeTestSupport.h"

using namespace treetest;

namespace
{
// One input of a case. The replay loop in the first test reads `code` according to `kind`: a KEY
// goes to Press, a CHAR is cast back to char, and a CLICK indexes the vector Build returned. That
// index isn't checked, so with the six entries used here it must stay between 0 and 5.
struct Step
{
    enum Kind
    {
        KEY,
        CHAR,
        CLICK,
    } kind;
    USHORT code; // virtual key, character, or the index of the entry clicked
    // Modifier flags such as KC_SHIFT, handed unchanged to the driver or the mouse helper; 0 means
    // no modifier.
    USHORT kc = 0;
};

// One row of the table below. Each row is replayed on a new tree with the flat entries a to f, so
// C(3) means d whatever the row.
struct InputCase
{
    const char* name;
    SelectionMode mode;
    std::vector<Step> steps;
    // Compared as a whole string with Shown, which writes the star before the "<", so an entry
    // with both must be written "c*<".
    const char* shown; // "*" selected, "<" the cursor
};

Step K(USHORT vk, USHORT kc = 0)
{
    return {Step::KEY, vk, kc};
}
Step C(USHORT entry, USHORT kc = 0)
{
    return {Step::CLICK, entry, kc};
}
Step Ch(char c, USHORT kc = 0)
{
    return {Step::CHAR, static_cast<USHORT>(c), kc};
}

// Every row starts from the state after the first paint, with the cursor on a. "Across the anchor"
// traced: the click anchors at c, Shift+Down gives c d, and three Shift+Up give c, then b c, then
// a b c, so the range turns round at the anchor instead of moving it. VK_F1 + 7 is F8: after
// Shift+F8 the two Downs move the cursor from b to d without touching the selection, and Space
// then adds d.
const InputCase kInput[] = {
    {"single: down twice", SINGLE_SELECTION, {K(VK_DOWN), K(VK_DOWN)}, "a b c*< d e f"},
    {"single: end then up", SINGLE_SELECTION, {K(VK_END), K(VK_UP)}, "a b c d e*< f"},
    {"single: a click moves the selection", SINGLE_SELECTION, {C(3)}, "a b c d*< e f"},
    {"single: Ctrl click is a plain click", SINGLE_SELECTION, {C(3), C(1, KC_CTRL)}, "a b*< c d e f"},
    {"single: Shift click does nothing", SINGLE_SELECTION, {C(3, KC_SHIFT)}, "a*< b c d e f"},
    {"range: Shift+Down extends",
     RANGE_SELECTION,
     {K(VK_DOWN, KC_SHIFT), K(VK_DOWN, KC_SHIFT)},
     "a* b* c*< d e f"},
    {"range: Shift+Down then back up",
     RANGE_SELECTION,
     {K(VK_DOWN, KC_SHIFT), K(VK_DOWN, KC_SHIFT), K(VK_UP, KC_SHIFT)},
     "a* b*< c d e f"},
    {"range: across the anchor",
     RANGE_SELECTION,
     {C(2), K(VK_DOWN, KC_SHIFT), K(VK_UP, KC_SHIFT), K(VK_UP, KC_SHIFT), K(VK_UP, KC_SHIFT)},
     "a*< b* c* d e f"},
    {"range: a click then a Shift click", RANGE_SELECTION, {C(1), C(3, KC_SHIFT)}, "a b* c* d*< e f"},
    {"multiple: Ctrl clicks add",
     MULTIPLE_SELECTION,
     {C(1), C(3, KC_CTRL), C(5, KC_CTRL)},
     "a b* c d* e f*<"},
    {"multiple: a Ctrl click takes away",
     MULTIPLE_SELECTION,
     {C(1), C(3, KC_CTRL), C(1, KC_CTRL)},
     "a b< c d* e f"},
    {"multiple: a plain click starts again",
     MULTIPLE_SELECTION,
     {C(1), C(3, KC_CTRL), C(4)},
     "a b c d e*< f"},
    {"multiple: Shift click from the last click",
     MULTIPLE_SELECTION,
     {C(1), C(3, KC_SHIFT)},
     "a b* c* d*< e f"},
    {"multiple: plain Down moves the selection", MULTIPLE_SELECTION, {C(1), K(VK_DOWN)}, "a b c*< d e f"},
    {"multiple: Space after Shift+F8 toggles",
     MULTIPLE_SELECTION,
     {C(1), K(VK_F1 + 7, KC_SHIFT), K(VK_DOWN), K(VK_DOWN), K(VK_SPACE)},
     "a b* c d*< e f"},
    {"multiple: Ctrl+/ and Ctrl+,", MULTIPLE_SELECTION, {Ch('/', KC_CTRL)}, "a*< b* c* d* e* f*"},
    {"multiple: Ctrl+, clears", MULTIPLE_SELECTION, {Ch('/', KC_CTRL), Ch(',', KC_CTRL)}, "a< b c d e f"},
};
} // namespace

// Replays each row of the table on a tree of its own, so no anchor, cursor or selection is carried
// from one row to the next. Only the state after the last step is compared.
TEST_F(TreeTest, CursorAndSelectionByKeysAndMouseInEachMode)
{
    for (const InputCase& c : kInput)
    {
        // All rows share the same assertions, so the name is what tells which row failed.
        SCOPED_TRACE(c.name);
        // Destroys the tree of the row before. MakeTree also places a tree by the number already
        // in m_trees, so clearing keeps every row's tree at the same place.
        m_trees.clear();
        TreeLboxControl* tree = MakeTree(WB_BORDER);
        // Set before ShowTree, because the first paint already makes an entry current and, in
        // single selection, selects it.
        tree->SetSelectionMode(c.mode);
        // The shape has no brackets, so the vector index equals the position on screen: e[0] is a
        // and e[5] is f.
        const std::vector<LboxEntry*> e = Build(tree, "a b c d e f");
        ShowTree(tree);
        // The starting state is asserted for single selection alone; the rows of the other modes
        // check just their result.
        if (c.mode == SINGLE_SELECTION)
        {
            EXPECT_EQ(Shown(tree), "a*< b c d e f") << "the first paint makes the first entry current";
        }
        for (const Step& s : c.steps)
        {
            // Press and ClickEntry pump the messages themselves, while a character goes straight
            // to the driver and needs the Pump after it. ClickEntry also waits out the double
            // click time, so two clicks in a row stay two single clicks.
            if (s.kind == Step::KEY)
                Press(s.code, s.kc);
            else if (s.kind == Step::CHAR)
            {
                driver.Char(static_cast<char>(s.code), s.kc);
                Pump();
            }
            else
                ClickEntry(tree, e[s.code], s.kc);
        }
        EXPECT_EQ(Shown(tree), c.shown);
    }
}

// Ctrl+/ selects everything and leaves the cursor on a. Home then finds the cursor already where
// it would go and must leave the selection alone, whereas End really moves it, from a to c, and so
// reduces the selection to c.
TEST_F(TreeTest, HomeOnTheFirstEntryKeepsTheSelection)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    tree->SetSelectionMode(MULTIPLE_SELECTION);
    Build(tree, "a b c");
    ShowTree(tree);
    driver.Char('/', KC_CTRL);
    Pump();
    Press(VK_HOME);
    EXPECT_EQ(Shown(tree), "a*< b* c*");
    Press(VK_END);
    EXPECT_EQ(Shown(tree), "a b c*<") << "End clears the selection and selects the last entry";
}

namespace
{
// Inserts the children a handler would, or none.
class LazyTree : public TreeLboxControl
{
public:
    using TreeLboxControl::TreeLboxControl;
    // Counts each call before it decides whether to insert anything, so a request that yields no
    // children is counted too. With m_children FALSE the parent stays empty, and Expand reports
    // failure.
    void RequestingChildren(LboxEntry* parent) override
    {
        ++m_requests;
        if (m_children)
        {
            InsertEntry(String("one"), parent);
            InsertEntry(String("two"), parent);
        }
    }
    // Switched by the test between two expansions of the same entry: first no children, then two.
    BOOL m_children = TRUE;
    // The number of requests so far; it lets the test tell that a click caused no further request.
    int m_requests = 0;
};
} // namespace

// The first half uses the default handler and the keys + and -. The second half uses LazyTree to
// follow an entry whose first request yields nothing: it loses its button, ignores a click there,
// and gets the button back when a later Expand succeeds.
TEST_F(TreeTest, ChildrenOnDemandComeWithTheFirstExpansion)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    tree->SetStyle(LBOXSTYLE_HASBUTTONS | LBOXSTYLE_BUTTONSATROOT);
    // The TRUE marks the entry as having children though none are inserted yet, so + has something
    // to expand.
    LboxEntry* lazy = tree->InsertEntry(String("lazy"), nullptr, TRUE);
    tree->InsertEntry(String("plain"));
    ShowTree(tree);
    // Down and Up bring the cursor back to the first entry, which is the one + and - act on.
    Press(VK_DOWN);
    Press(VK_UP);
    driver.Char('+');
    Pump();
    EXPECT_EQ(Shown(tree), "lazy*< <dummy> plain") << "the default handler gives one \"<dummy>\" child";
    driver.Char('-');
    Pump();
    // Shown walks the visible entries, so the dummy child drops out of the text once its parent is
    // collapsed.
    EXPECT_EQ(Shown(tree), "lazy*< plain");

    auto* own = MakeTree<LazyTree>(WB_BORDER);
    own->SetStyle(LBOXSTYLE_HASBUTTONS | LBOXSTYLE_BUTTONSATROOT);
    LboxEntry* empty = own->InsertEntry(String("empty"), nullptr, TRUE);
    ShowTree(own);
    // From here a request inserts nothing, so the Expand below fails and brings m_requests to 1.
    own->m_children = FALSE;
    EXPECT_FALSE(own->Expand(empty));
    EXPECT_TRUE(empty->GetFlags() & LBOXENTRY_NOCHILDREN) << "no button from now on";
    // The button's place: a click there does not expand any more.
    const LONG y = own->GetImpl().GetEntryLine(empty) + own->GetEntryHeight() / 2;
    // Two pixels inside the left edge of the 9 pixel wide button: the node column's position plus
    // the button's offset from it.
    const LONG x = own->GetTabPos(empty, own->GetNodeTab()) + own->GetImpl().GetButtonOffset() + 2;
    // Children are available again before the click. If the click still expanded the entry, the
    // handler would run and m_requests would be 2 instead of 1.
    own->m_children = TRUE;
    MouseAt(*own, x, y, WM_BUTTON1DOWN);
    MouseAt(*own, x, y, WM_BUTTON1UP);
    EXPECT_EQ(own->m_requests, 1);
    // The flag stops the click but not a direct call: Expand asks the handler again, and this time
    // one and two are inserted.
    EXPECT_TRUE(own->Expand(empty));
    EXPECT_FALSE(empty->GetFlags() & LBOXENTRY_NOCHILDREN) << "a successful expansion brings the button back";
    EXPECT_EQ(Shown(own), "empty*< one two");
    EXPECT_NE(lazy, nullptr);
}

// Multiple selection is used because it lets b stay selected beside the clicked entry, which shows
// whether expanding or collapsing touched the selection.
TEST_F(TreeTest, NodeButtonsAndDoubleClicksExpandAndCollapse)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    tree->SetStyle(LBOXSTYLE_HASBUTTONS | LBOXSTYLE_BUTTONSATROOT);
    tree->SetSelectionMode(MULTIPLE_SELECTION);
    // Depth-first order gives e[0] a, e[1] b, e[2] c, e[3] d and e[4] e.
    const std::vector<LboxEntry*> e = Build(tree, "a(b c) d(e)");
    ShowTree(tree);
    const LONG y = tree->GetImpl().GetEntryLine(e[0]) + tree->GetEntryHeight() / 2;
    const LONG x = tree->GetTabPos(e[0], tree->GetNodeTab()) + tree->GetImpl().GetButtonOffset() + 2;
    MouseAt(*tree, x, y, WM_BUTTON1DOWN);
    MouseAt(*tree, x, y, WM_BUTTON1UP);
    EXPECT_EQ(Shown(tree), "a< b c d") << "the button expands without selecting";
    // The first press of a double click selects as a click does; b is added between the two.
    auto doubleClick = [&](LboxEntry* entry)
    {
        const Point at = TextPoint(tree, entry);
        MouseAt(*tree, at.X(), at.Y(), WM_BUTTON1DOWN);
        MouseAt(*tree, at.X(), at.Y(), WM_BUTTON1UP);
        // A mark set between the two presses: if the second press leaves the selection alone, b is
        // still in it afterwards; if it clears the selection, b is gone.
        tree->Select(e[1], TRUE);
        // A short step, so that the next press still counts as the second half of a double click.
        driver.Advance(10);
        MouseAt(*tree, at.X(), at.Y(), WM_BUTTON1DOWN);
        MouseAt(*tree, at.X(), at.Y(), WM_BUTTON1UP);
        // Moves past the double click time, so the next gesture starts with a fresh first press.
        driver.Advance(static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME)) + 1);
    };
    // The first click selects d alone, b is added, and the second press expands d without touching
    // either; Selected lists them in tree order as "b d".
    doubleClick(e[3]);
    EXPECT_TRUE(tree->IsExpanded(e[3]));
    EXPECT_EQ(Selected(tree), "b d") << "expanding by a double click leaves the selection alone";
    // The same steps on the expanded a: the click selects a, b is added, and the collapse drops
    // both before it selects the cursor entry a.
    doubleClick(e[0]);
    EXPECT_FALSE(tree->IsExpanded(e[0]));
    EXPECT_EQ(Selected(tree), "a") << "collapsing clears the selection and selects the cursor again";
}

// Every handler writes to one shared log, so the comparison covers the order across different
// handlers as well as the calls themselves.
TEST_F(TreeTest, TheHandlersAreCalledInOrder)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    const std::vector<LboxEntry*> e = Build(tree, "a(b) c");
    std::vector<std::string> log;
    // Target of the five links. It holds pointers to the test's log and tree, and all its handlers
    // go through Note, so their records have the same form.
    struct Recorder
    {
        std::vector<std::string>* log;
        TreeLboxControl* tree;
        // Writes a record such as "expanding a +": the handler, the entry GetHdlEntry names at
        // that moment or "-" for none, and " +" while LBOXCTL_EXPANDING is set. It returns 1, and
        // the expansion goes on after that, as the "expanded" record following it shows.
        LONG Note(const char* what)
        {
            const LboxEntry* h = tree->GetHdlEntry();
            log->push_back(std::string(what) + " " + (h ? tree->GetEntryText(h).GetStr() : "-") +
                           ((tree->GetCtlFlags() & LBOXCTL_EXPANDING) ? " +" : ""));
            return 1;
        }
        LONG Expanding(void*) { return Note("expanding"); }
        LONG Expanded(void*) { return Note("expanded"); }
        LONG Selected(void*) { return Note("select"); }
        LONG Deselected(void*) { return Note("deselect"); }
        LONG Double(void*) { return Note("double"); }
    } r{&log, tree};
    // The handlers are set before the tree is shown because the first paint already selects an
    // entry, and that call is the first record expected.
    tree->SetExpandingHdl(Link::Create<&Recorder::Expanding>(&r));
    tree->SetExpandedHdl(Link::Create<&Recorder::Expanded>(&r));
    tree->SetSelectHdl(Link::Create<&Recorder::Selected>(&r));
    tree->SetDeselectHdl(Link::Create<&Recorder::Deselected>(&r));
    tree->SetDoubleClickHdl(Link::Create<&Recorder::Double>(&r));
    ShowTree(tree);
    Press(VK_DOWN);
    // The cursor is on c by now, so the first press has an entry to deselect before it selects a.
    DoubleClickEntry(tree, e[0]);
    const std::vector<std::string> expected = {
        "select a",   // the first paint
        "select c",   // Down: the engine's clearing runs as a select-all and tells no handler
        "deselect c", // the first click of the double click moves the cursor
        "select a",      "double a",
        "expanding a +", // an expansion carries the flag, a collapse does not
        "expanded a +",
    };
    EXPECT_EQ(log, expected);
    // Leaves only the collapse in the next comparison.
    log.clear();
    tree->Collapse(e[0]);
    // Collapsing clears the selection quietly and selects the cursor again.
    EXPECT_EQ(log, (std::vector<std::string>{"expanding a", "select a", "expanded a"}));
}

// Ten entries in a window measured in whole lines, first ten high and then four. Sizes are
// multiples of the entry height, so the results don't depend on the font.
TEST_F(TreeTest, ScrollingAndPaging)
{
    TreeLboxControl* tree = MakeTree(0, Size(200, 100));
    std::string shape;
    // Gives "e0 e1 ... e9 ". The space at the end is harmless, as Build skips empty words.
    for (int i = 0; i < 10; ++i)
        shape += "e" + std::to_string(i) + " ";
    Build(tree, shape);
    const LONG h = tree->GetEntryHeight();
    // Room for exactly ten lines: the bar still shows (nine is less than ten).
    tree->SetSizePixel(Size(200, 10 * h));
    ShowTree(tree);
    EXPECT_EQ(tree->GetImpl().GetLinesPerPage(), 10);
    EXPECT_TRUE(tree->GetImpl().IsVScrollShown());

    tree->SetSizePixel(Size(200, 4 * h));
    Pump();
    EXPECT_EQ(tree->GetImpl().GetLinesPerPage(), 4);
    // With four lines, the last full page shows e6 to e9, since 10 - 4 = 6. Page Down from there
    // has nowhere to go and changes neither the cursor nor the view.
    Press(VK_END);
    EXPECT_EQ(tree->GetEntryText(tree->GetFirstEntryInView()), String("e6")) << "a full last page";
    Press(VK_PAGEDOWN);
    EXPECT_EQ(tree->GetEntryText(tree->GetCurEntry()), String("e9"));
    EXPECT_EQ(tree->GetEntryText(tree->GetFirstEntryInView()), String("e6")) << "at most one line further";
    Press(VK_HOME);
    // From e0 a page moves 4 - 2 = 2 entries, to e2, and the view still starts at e0.
    Press(VK_PAGEDOWN);
    EXPECT_EQ(tree->GetEntryText(tree->GetCurEntry()), String("e2")) << "a page is the lines less two";
    // The first Down reaches e3, the last line in view; the second goes to e4 and pushes the top
    // from e0 to e1.
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(tree->GetEntryText(tree->GetFirstEntryInView()), String("e1")) << "Down below the page scrolls";
    // The thumb position counts the entries above the view, so it is 1 with e1 on top.
    EXPECT_EQ(tree->GetImpl().GetVScroll().GetThumbPos(), 1);
    // A negative count scrolls towards the end: the top goes from e1 to e3.
    tree->ScrollEntries(-2);
    EXPECT_EQ(tree->GetEntryText(tree->GetFirstEntryInView()), String("e3"));
}

// Checks where the cursor goes when its entry, or an entry above it in the tree, is removed.
TEST_F(TreeTest, RemovingTheCursorMovesItOn)
{
    // Entries are named by text and looked up with Find, so the texts within one shape must
    // differ.
    struct Case
    {
        const char* shape;
        const char* cursor;
        const char* removed;
        const char* after; // the cursor afterwards
    };
    const Case cases[] = {
        {"a b c", "b", "b", "c"},    // the next sibling
        {"a(b c) d", "c", "c", "b"}, // the last child: the previous visible entry
        {"a(b c) d", "c", "a", "d"}, // inside a removed subtree: the subtree's next sibling
        {"a b c", "c", "c", "b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.shape) + " removing " + c.removed);
        m_trees.clear();
        TreeLboxControl* tree = MakeTree(WB_BORDER);
        Build(tree, c.shape);
        // Expands every parent so that a cursor inside a subtree, such as c in "a(b c) d", is on a
        // visible entry.
        for (LboxEntry* e = tree->First(); e; e = tree->Next(e))
            if (e->HasChildren())
                tree->Expand(e);
        ShowTree(tree);
        // Done after ShowTree, whose first paint makes the first entry current.
        tree->SetCurEntry(Find(tree, c.cursor));
        // Removed through the model and not the control, so the test covers the control's reaction
        // to a change it didn't start.
        tree->GetModel()->Remove(Find(tree, c.removed));
        Pump();
        // The lines below use the cursor entry, so a null ends the test here, along with the cases
        // still to come.
        ASSERT_NE(tree->GetCurEntry(), nullptr);
        EXPECT_EQ(tree->GetEntryText(tree->GetCurEntry()), String(c.after));
        EXPECT_TRUE(tree->IsSelected(tree->GetCurEntry())) << "single selection follows the cursor";
    }
}

// Builds one shape in a sorted and a plain tree. Sorting works within each parent: fig and kiwi
// stay under pear, while pear itself moves behind melon.
TEST_F(TreeTest, SortedTreesKeepEveryLevelInOrder)
{
    TreeLboxControl* sorted = MakeTree(WB_BORDER);
    sorted->SetStyle(LBOXSTYLE_SORTED);
    Build(sorted, "pear(kiwi fig) apple(plum date) melon");
    TreeLboxControl* plain = MakeTree(WB_BORDER);
    Build(plain, "pear(kiwi fig) apple(plum date) melon");
    for (TreeLboxControl* t : {sorted, plain})
        for (LboxEntry* e = t->First(); e; e = t->Next(e))
            if (e->HasChildren())
                t->Expand(e);
    // No "*" or "<" appears because neither tree was shown, and it is the first paint that makes
    // an entry current.
    EXPECT_EQ(Shown(sorted), "apple date plum melon pear fig kiwi");
    EXPECT_EQ(Shown(plain), "pear kiwi fig apple plum date melon");
}

// Covers a tree without check buttons, a click on a partly checked button, and a press that is
// released away from the button.
TEST_F(TreeTest, CheckButtonsFollowClicksAndCalls)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    // Without SetButtonData the call has no effect, and the state read back is unchecked.
    tree->SetButtonState(tree->InsertEntry(String("none")), LBOXBUTTONSTATE_CHECKED);
    EXPECT_EQ(tree->GetButtonState(tree->First()), LBOXBUTTONSTATE_UNCHECKED) << "no check buttons: nothing";
    m_trees.clear();
    tree = MakeTree(WB_BORDER);
    tree->SetButtonData(&m_buttons);
    const std::vector<LboxEntry*> e = Build(tree, "a b");
    ctltest::Counter clicked;
    tree->SetCheckButtonHdl(clicked.Get());
    ShowTree(tree);
    // Starts b as partly checked, so that the press shows a colour of its own and the click has a
    // state to change.
    tree->SetButtonState(e[1], LBOXBUTTONSTATE_TRISTATE);
    // With button data set, the first column holds the check buttons; its tab must carry
    // LBOXTAB_PUSHABLE.
    const LboxTab* tab = tree->GetTab(0);
    ASSERT_TRUE(tab && (tab->m_flags & LBOXTAB_PUSHABLE));
    const LONG y = tree->GetImpl().GetEntryLine(e[1]) + tree->GetEntryHeight() / 2;
    const LONG x = tree->GetTabPos(e[1], tab);
    MouseAt(*tree, x, y, WM_BUTTON1DOWN);
    EXPECT_EQ(Pixel(*tree, x, y), Color(COL_CYAN).GetPackedRGB()) << "the pressed partly checked image";
    MouseAt(*tree, x, y, WM_BUTTON1UP);
    EXPECT_EQ(tree->GetButtonState(e[1]), LBOXBUTTONSTATE_CHECKED) << "partly checked becomes checked";
    EXPECT_EQ(clicked.calls, 1);
    EXPECT_EQ(tree->GetHdlEntry(), e[1]);
    MouseAt(*tree, x, y, WM_BUTTON1DOWN);
    // Sixty pixels to the right is well outside the 10 pixel wide button, so the release must
    // neither change the state nor call the handler.
    MouseAt(*tree, x + 60, y, WM_MOUSEMOVE);
    MouseAt(*tree, x + 60, y, WM_BUTTON1UP);
    EXPECT_EQ(tree->GetButtonState(e[1]), LBOXBUTTONSTATE_CHECKED) << "released elsewhere: no click";
    EXPECT_EQ(clicked.calls, 1);
    // The first paint selected a, and two presses on b's button have left that as it was.
    EXPECT_EQ(Selected(tree), "a") << "the button takes the click, not the selection";
}
