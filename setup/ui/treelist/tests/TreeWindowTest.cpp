// The tree's window part: a second view on a filled model, sideways scrolling of wide entries,
// resorting and clearing, and a selection dragged out with the mouse.
#include "setup/ui/treelist/tests/TreeTestSupport.h"

#include "gui/app/Help.h"
#include "gui/app/HelpTipWindow.h"

using namespace treetest;

TEST_F(TreeTest, AControlOnAFilledModelLearnsEveryEntry)
{
    TreeLboxControl* first = MakeTree(WB_BORDER);
    first->SetButtonData(&m_buttons);
    // Entries come back in the order they are written, children behind their parent, so e[0] is a
    // and e[4] is e. In the strings of Shown, * marks a selected entry and < the current one.
    const std::vector<LboxEntry*> e = Build(first, "a(b c(d)) e");
    TreeLboxControl* second = MakeTree(WB_BORDER);
    second->SetModel(first->GetModel());
    EXPECT_EQ(first->GetModel()->GetViewCount(), 2);
    for (LboxEntry* entry : e)
    {
        // The entries were inserted before second was attached, so these records can only come
        // from SetModel walking the filled model, including entries whose parents are collapsed.
        LboxEntryState* state = second->GetEntryState(entry);
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->GetSizeCount(), 3) << "a record per item";
        EXPECT_EQ(state->GetSize(0)->m_width, 10) << "the check button";
        EXPECT_EQ(state->GetSize(1)->m_width, 12) << "the node image";
        EXPECT_GT(state->GetSize(2)->m_width, 0) << "the text";
    }
    // Each view expands and selects on its own.
    second->Expand(e[0]);
    ShowTree(first);
    ShowTree(second);
    EXPECT_EQ(Shown(first), "a*< e") << "only the second view expanded a";
    EXPECT_EQ(Shown(second), "a*< b c e");
    // A sorted control sorts the model it is given.
    TreeLboxControl* sorted = MakeTree(WB_BORDER);
    // The style has to be set before the model is handed over. As the model is shared, the new
    // order also reaches the other views, and "0" inserted through first lands ahead of a.
    sorted->SetStyle(LBOXSTYLE_SORTED);
    sorted->SetModel(first->GetModel());
    first->InsertEntry(String("0"));
    EXPECT_EQ(first->GetEntryText(first->First()), String("0"));
    // Moving the sorted control to a model of its own leaves first and second on the shared one,
    // so that destroying first below takes the view count from 2 to 1.
    sorted->NewModel();
    Pump();
    EXPECT_EQ(Shown(second), "0*< a b c e") << "an entry above the page in single mode: one selected";
    // The model stays while a view holds it.
    m_trees.erase(m_trees.begin());
    EXPECT_EQ(second->GetModel()->GetViewCount(), 1);
    EXPECT_EQ(Shown(second), "0*< a b c e");
}

TEST_F(TreeTest, WideEntriesScrollSideways)
{
    // At a width of 120 pixels the long entry overflows while b fits, so b can serve as a visible
    // mark for measuring how far the content moves.
    TreeLboxControl* tree = MakeTree(WB_BORDER, Size(120, 100));
    tree->SetStyle(LBOXSTYLE_HSCROLL);
    tree->InsertEntry(String("a text far too wide for this narrow window"));
    LboxEntry* narrow = tree->InsertEntry(String("b"));
    ShowTree(tree);
    ScrollBar& bar = tree->GetImpl().GetHScroll();
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_GT(bar.GetRange().Max(), 120) << "the paint widened the range to the entry";
    EXPECT_LT(tree->GetOutputAreaPixel().Height(), tree->GetWindowSizePixel().Height());
    const Point before = TextPoint(tree, narrow);
    Press(VK_RIGHT);
    EXPECT_EQ(bar.GetThumbPos(), bar.GetLineSize());
    // Scrolling right moves the origin left: a thumb at one line size gives an origin of minus one
    // line size, and b's text appears that much further left.
    EXPECT_EQ(tree->GetMapMode().GetOrigin().X(), -bar.GetLineSize());
    EXPECT_EQ(TextPoint(tree, narrow).X(), before.X() - bar.GetLineSize());
    // The point is worked out again after the scroll, so the click goes to b's shifted place and
    // not to where it was first painted.
    ClickEntry(tree, narrow);
    EXPECT_EQ(tree->GetCurEntry(), narrow) << "clicks are taken in the scrolled coordinates";
    Press(VK_LEFT);
    EXPECT_EQ(bar.GetThumbPos(), 0);

    // Without the style the arrows are not the tree's.
    TreeLboxControl* plain = MakeTree(WB_BORDER);
    Build(plain, "x");
    ShowTree(plain);
    // The key goes straight to the implementation because only the return value matters: FALSE
    // leaves the arrow to somebody else.
    EXPECT_FALSE(plain->GetImpl().KeyInput(KeyEvent(0, KeyCode(KEY_RIGHT))));
}

TEST_F(TreeTest, ResortingAndClearingKeepTheWindowInStep)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    Build(tree, "pear apple melon");
    ShowTree(tree);
    // The cursor is first sent to the last entry, melon. A resort that merely kept the cursor with
    // its entry would then leave melon current and fail the check.
    Press(VK_END);
    tree->SetStyle(LBOXSTYLE_SORTED);
    tree->GetModel()->Resort();
    Pump();
    EXPECT_EQ(Shown(tree), "apple*< melon pear") << "the first entry is made current";
    EXPECT_TRUE(tree->GetUpdateMode());
    tree->Clear();
    Pump();
    EXPECT_EQ(tree->GetCurEntry(), nullptr);
    EXPECT_EQ(tree->GetFirstEntryInView(), nullptr);
    EXPECT_FALSE(tree->GetImpl().IsVScrollShown());
    // The sorted style outlives Clear, so kiwi and fig, inserted in that order, show as fig and
    // kiwi.
    Build(tree, "kiwi fig");
    Pump();
    EXPECT_EQ(Shown(tree), "fig*< kiwi") << "painting after a clear starts again at the top";
}

TEST_F(TreeTest, AMouseDragSelectsARange)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    tree->SetSelectionMode(MULTIPLE_SELECTION);
    const std::vector<LboxEntry*> e = Build(tree, "a b c d e");
    ShowTree(tree);
    const Point from = TextPoint(tree, e[1]);
    const Point to = TextPoint(tree, e[3]);
    MouseAt(*tree, from.X(), from.Y(), WM_BUTTON1DOWN);
    // A short move near the anchor b comes before the jump to d. No event is aimed at c, so its
    // selection has to come from the range between the anchor and the pointer.
    MouseAt(*tree, from.X(), from.Y() + 2, WM_MOUSEMOVE);
    MouseAt(*tree, to.X(), to.Y(), WM_MOUSEMOVE);
    MouseAt(*tree, to.X(), to.Y(), WM_BUTTON1UP);
    EXPECT_EQ(Shown(tree), "a b* c* d*< e");
    // Back up over the anchor: what the cursor left behind is deselected.
    const Point up = TextPoint(tree, e[0]);
    // Shift keeps b, where the first drag began, as the anchor. Moving the pointer from d to a
    // turns the range b to d into a to b, which drops c and d.
    MouseAt(*tree, to.X(), to.Y(), WM_BUTTON1DOWN, KC_SHIFT);
    MouseAt(*tree, to.X(), to.Y() + 1, WM_MOUSEMOVE, KC_SHIFT);
    MouseAt(*tree, up.X(), up.Y(), WM_MOUSEMOVE, KC_SHIFT);
    MouseAt(*tree, up.X(), up.Y(), WM_BUTTON1UP, KC_SHIFT);
    EXPECT_EQ(Shown(tree), "a*< b* c d e");
}

TEST_F(TreeTest, FramesAndRemovalsKeepingChildren)
{
    TreeLboxControl* tree = MakeTree(WB_BORDER);
    const std::vector<LboxEntry*> e = Build(tree, "a(b c) d");
    ShowTree(tree);
    tree->SetEntryFrame(e[3], TRUE);
    EXPECT_TRUE(tree->HasEntryFrame(e[3]));
    Pump();
    // The rectangle is taken once and used for both probes, so the same pixel is compared with the
    // frame on and with it off.
    const Rectangle frame = tree->GetFocusRect(e[3], tree->GetImpl().GetEntryLine(e[3]));
    EXPECT_EQ(Pixel(*tree, frame.Left(), frame.Top() + 2), kText) << "a frame along the focus rectangle";
    tree->SetEntryFrame(e[3], FALSE);
    Pump();
    EXPECT_EQ(Pixel(*tree, frame.Left(), frame.Top() + 2), kEntryField);

    // Removing a moves b and c up to the top level behind d. They were hidden under the collapsed
    // a and now show, while the cursor passes to d.
    tree->RemoveEntryKeepChildren(e[0]);
    Pump();
    EXPECT_EQ(Shown(tree), "d*< b c") << "the children follow the parent's last child";
}

TEST_F(TreeTest, QuickHelpShowsATextTheWindowCutsOff)
{
    Help::EnableQuickHelp();
    TreeLboxControl* tree = MakeTree(WB_BORDER, Size(120, 80));
    LboxEntry* wide = tree->InsertEntry(String("a text far too wide for the window"));
    LboxEntry* narrow = tree->InsertEntry(String("short"));
    ShowTree(tree);
    auto* tip = static_cast<HelpTipWindow*>(d->helpState.tipWindow);
    ASSERT_NE(tip, nullptr);
    // Help events carry screen positions, hence the conversion from window coordinates. The entry
    // that fits is asked first, before the wide one has put its own text into the tip.
    tree->RequestHelp(HelpEvent(tree->OutputToScreenPixel(TextPoint(tree, narrow)), HELPMODE_QUICK));
    EXPECT_NE(tip->GetTipText(), String("short")) << "a text that fits needs no tip";
    tree->RequestHelp(HelpEvent(tree->OutputToScreenPixel(TextPoint(tree, wide)), HELPMODE_QUICK));
    EXPECT_EQ(tip->GetTipText(), String("a text far too wide for the window"));
    Help::DisableQuickHelp();
}

TEST_F(TreeTest, TheEntryHeightFollowsTextImagesAndTheOwner)
{
    // This control is held locally and never shown, so the heights are checked without any
    // painting.
    auto tree = std::make_unique<TreeLboxControl>(m_appWindow.get(), WB_BORDER);
    const LONG text = tree->GetTextSize(String("X")).Height();
    EXPECT_EQ(tree->GetEntryHeight(), text) << "the text height, no extra";
    tree->SetExtraHeight(4);
    EXPECT_EQ(tree->GetEntryHeight(), text + 4);
    tree->SetExtraHeight(0);
    tree->SetDefaultNodeImages(ctltest::SolidImage(12, text + 6, COL_RED),
                               ctltest::SolidImage(12, 4, COL_GREEN));
    tree->InsertEntry(String("tall"));
    EXPECT_EQ(tree->GetEntryHeight(), text + 6) << "the tallest item of an entry";
    tree->SetEntryHeight(static_cast<SHORT>(text));
    EXPECT_EQ(tree->GetEntryHeight(), text + 6) << "only ever raised by the owner";
    tree->SetEntryHeight(static_cast<SHORT>(text + 10));
    EXPECT_EQ(tree->GetEntryHeight(), text + 10);
    tree->Clear();
    EXPECT_EQ(tree->GetEntryHeight(), text + 10) << "a height the owner fixed stays";

    // No owner height is set on this control. Its height of text + 8 comes from the entry alone
    // and therefore falls back to the plain text height on Clear, unlike the first control's.
    auto other = std::make_unique<TreeLboxControl>(m_appWindow.get(), WB_BORDER);
    // Measured by its collapsed image (the third argument).
    other->InsertEntry(String("a"), ctltest::SolidImage(12, 4, COL_RED),
                       ctltest::SolidImage(12, text + 8, COL_RED));
    EXPECT_EQ(other->GetEntryHeight(), text + 8);
    other->Clear();
    EXPECT_EQ(other->GetEntryHeight(), text) << "recomputed from the font and default images";
}
