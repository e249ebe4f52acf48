// In-place editing of entry texts: each way an edit starts, and each way it ends (Return, Escape,
// a focus loss accepting a moment later, scrolling, the entry's removal, the control's end).
#include "setup/ui/treelist/tests/TreeTestSupport.h"

#include "os2/pm/WinControls.h"
#include "setup/ui/treelist/LboxEditWindow.h"

using namespace treetest;

namespace
{
// Records what the owner is asked.
class EditTree : public TreeLboxControl
{
public:
    using TreeLboxControl::TreeLboxControl;
    // Logs before answering, so a refused edit still leaves its "editing" line. The selection is
    // not touched, which leaves the whole text selected for TypeOver.
    BOOL EditingEntry(LboxEntry* entry, LboxEditSelection&) override
    {
        m_log.push_back(std::string("editing ") + GetEntryText(entry).GetStr());
        return m_allow;
    }
    BOOL EditedEntry(LboxEntry* entry, const String& text) override
    {
        // The entry still holds its old text at this point, which is why one line can show both:
        // "edited beta -> BETA".
        m_log.push_back(std::string("edited ") + GetEntryText(entry).GetStr() + " -> " + text.GetStr());
        return TRUE;
    }
    std::vector<std::string> m_log;
    BOOL m_allow = TRUE;
};

class TreeEditTest : public TreeTest
{
protected:
    EditTree* MakeEditTree()
    {
        // A height of 60 is too little for the eight rows, so the vertical scroll bar shows; the
        // scrolling test needs it.
        EditTree* tree = MakeTree<EditTree>(WB_BORDER, Size(220, 60));
        m_entries = Build(tree, "alpha beta gamma delta epsilon zeta eta theta");
        ShowTree(tree);
        return tree;
    }
    // The text typed over the whole selected text.
    void TypeOver(const char* text)
    {
        // Typing replaces the text only while the edit window has the focus and its text is still
        // wholly selected, so call this right after an edit starts.
        driver.Type(text);
        Pump();
    }
    std::vector<LboxEntry*> m_entries;
};
} // namespace

TEST_F(TreeEditTest, EachWayOfStartingAnEdit)
{
    struct Case
    {
        const char* name;
        std::function<void(TreeEditTest*, EditTree*)> start;
    };
    const Case cases[] = {
        {"EditEntry", [](TreeEditTest*, EditTree* t) { t->EditEntry(); }},
        {"Shift+F9", [](TreeEditTest* f, EditTree*) { f->Press(VK_F1 + 8, KC_SHIFT); }},
        {"Alt+Return", [](TreeEditTest* f, EditTree*) { f->Press(VK_NEWLINE, KC_ALT); }},
        {"Alt+click on the text",
         [](TreeEditTest* f, EditTree* t)
         {
             const Point at = TextPoint(t, t->GetCurEntry());
             f->MouseAt(*t, at.X(), at.Y(), WM_BUTTON1DOWN, KC_ALT);
             f->MouseAt(*t, at.X(), at.Y(), WM_BUTTON1UP, KC_ALT);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_trees.clear();
        EditTree* tree = MakeEditTree();
        // Needed by the two ways that use the keyboard; without it those keys do not open an edit.
        tree->EnableEditByKey(TRUE);
        // Moves the cursor from alpha to beta. The ways below name no entry, so they must pick the
        // one at the cursor.
        Press(VK_DOWN);
        c.start(this, tree);
        ASSERT_TRUE(tree->IsEditingActive());
        ASSERT_NE(tree->GetEditWindow(), nullptr);
        EXPECT_TRUE(tree->GetEditWindow()->HasFocus());
        EXPECT_EQ(tree->GetEditWindow()->GetText(), String("beta"));
        EXPECT_FALSE(tree->IsSelected(m_entries[1])) << "everything is deselected while it is edited";
        TypeOver("BETA");
        Press(VK_NEWLINE);
        EXPECT_FALSE(tree->IsEditingActive());
        EXPECT_EQ(tree->m_log, (std::vector<std::string>{"editing beta", "edited beta -> BETA"}));
        EXPECT_EQ(tree->GetEntryText(m_entries[1]), String("BETA"));
        EXPECT_TRUE(tree->IsSelected(m_entries[1]));
        EXPECT_TRUE(tree->HasFocus()) << "the control takes the focus back";
    }
}

TEST_F(TreeEditTest, WithoutKeyEditingTheKeysDoNothing)
{
    EditTree* tree = MakeEditTree();
    Press(VK_F1 + 8, KC_SHIFT);
    Press(VK_NEWLINE, KC_ALT);
    EXPECT_FALSE(tree->IsEditingActive());
    tree->m_allow = FALSE;
    tree->EditEntry();
    EXPECT_FALSE(tree->IsEditingActive()) << "the owner refused";
    // The log holds the refused call alone, so the two key presses did not even ask the owner.
    EXPECT_EQ(tree->m_log, (std::vector<std::string>{"editing alpha"}));
}

TEST_F(TreeEditTest, EscapeGivesBackTheStartingText)
{
    EditTree* tree = MakeEditTree();
    tree->EditEntry(m_entries[2]);
    TypeOver("changed");
    Press(VK_ESC);
    EXPECT_TRUE(tree->IsEditCancelled());
    // The owner hears of the end of a cancelled edit too, but gets the starting text;
    // IsEditCancelled is what tells it from an accepted one.
    EXPECT_EQ(tree->m_log, (std::vector<std::string>{"editing gamma", "edited gamma -> gamma"}));
    EXPECT_EQ(tree->GetEntryText(m_entries[2]), String("gamma"));
}

TEST_F(TreeEditTest, LosingTheFocusAcceptsTenMillisecondsLater)
{
    EditTree* tree = MakeEditTree();
    tree->EditEntry(m_entries[0]);
    TypeOver("first");
    m_appWindow->GrabFocus();
    Pump();
    ASSERT_TRUE(tree->GetEditWindow()->IsTimerRunning());
    EXPECT_EQ(tree->GetEntryText(m_entries[0]), String("alpha")) << "not yet";
    // One millisecond beyond the delay. The callback dispatches the messages that come due,
    // without which the timer would have no effect.
    driver.Advance(11, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    EXPECT_FALSE(tree->IsEditingActive());
    EXPECT_EQ(tree->GetEntryText(m_entries[0]), String("first"));
}

TEST_F(TreeEditTest, ScrollingRemovingOrAnotherEditEndsTheOpenOne)
{
    EditTree* tree = MakeEditTree();
    ASSERT_TRUE(tree->GetImpl().IsVScrollShown());
    tree->EditEntry(m_entries[0]);
    TypeOver("typed");
    // A scroll by one line is enough to end the edit, and unlike a focus loss it throws the typed
    // text away.
    tree->GetImpl().GetVScroll().ImplUserAction(SB_LINEDOWN, 0);
    Pump();
    EXPECT_FALSE(tree->IsEditingActive()) << "scrolling cancels";
    EXPECT_TRUE(tree->IsEditCancelled());
    EXPECT_EQ(tree->GetEntryText(m_entries[0]), String("alpha"));

    tree->EditEntry(m_entries[3]);
    TypeOver("DELTA");
    tree->EditEntry(m_entries[4]);
    EXPECT_EQ(tree->GetEntryText(m_entries[3]), String("DELTA")) << "another edit accepts the open one";
    ASSERT_TRUE(tree->IsEditingActive());
    // Emptied so that the comparison below sees only what the removal causes, not the calls of the
    // two edits before.
    tree->m_log.clear();
    tree->GetModel()->Remove(m_entries[4]);
    EXPECT_FALSE(tree->IsEditingActive()) << "the edited entry is gone";
    EXPECT_EQ(tree->m_log, (std::vector<std::string>{})) << "nothing is delivered to an entry being removed";
    // The accept timer of a focus loss must not outlive the control.
    tree->EditEntry(m_entries[5]);
    m_appWindow->GrabFocus();
    Pump();
    m_trees.clear();
    // Runs past the 10 ms delay after the control has gone. No expectation follows: the test fails
    // if the timer still reaches the destroyed control.
    driver.Advance(20, [](QMSG& q) { Application::DispatchQueueMessage(q); });
}

TEST_F(TreeEditTest, TheEditedEntryIsDrawnUnselected)
{
    EditTree* tree = MakeEditTree();
    const Point at = TextPoint(tree, m_entries[0]);
    EXPECT_EQ(Pixel(*tree, at.X() - 2, at.Y()), kHilite);
    tree->EditEntry(m_entries[0]);
    Pump();
    // The edit window covers the entry, so it is hidden to read the row beneath while the edit is
    // still open.
    tree->GetEditWindow()->Hide();
    Pump();
    EXPECT_EQ(Pixel(*tree, at.X() - 2, at.Y()), kEntryField);
    tree->EndEditing(FALSE);
    Pump();
    EXPECT_TRUE(tree->IsSelected(m_entries[0]));
    // Ending the edit has to repaint the row as well as select it again, so state and pixel are
    // both checked.
    EXPECT_EQ(Pixel(*tree, at.X() - 2, at.Y()), kHilite);
}
