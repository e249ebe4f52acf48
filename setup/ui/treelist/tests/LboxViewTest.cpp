/*
 * Checks how several views keep their own expansion, selection and row numbers over one shared
 * model of text nodes. The tree cases attach views, change the model through its own calls and
 * compare counts, positions and walks with values worked out by hand. Since the state belongs to a
 * pair of view and node, a change to the model has to reach each attached view. Later cases cover
 * when a derived view is told of a change, and what happens when a model or a view goes first.
 */
#include "setup/ui/treelist/tests/LboxTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace lboxtest;

namespace
{

// a[a1[a11 a12] a2] b[b1] c, every view given.
struct Tree
{
    // Rows are listed parents first, because nodes.at(parent) throws for a name not yet entered.
    // An empty parent name becomes a null parent, the top level.
    Tree()
    {
        for (const auto& [text, parent] : std::vector<std::pair<std::string, std::string>>{{"a", ""},
                                                                                           {"a1", "a"},
                                                                                           {"a11", "a1"},
                                                                                           {"a12", "a1"},
                                                                                           {"a2", "a"},
                                                                                           {"b", ""},
                                                                                           {"b1", "b"},
                                                                                           {"c", ""}})
        {
            auto* node = new TextNode(text);
            model.Insert(node, parent.empty() ? nullptr : nodes.at(parent));
            nodes[text] = node;
        }
    }
    // The map is filled once and does not follow the model, so names from a removed subtree must
    // not be looked up and used afterwards.
    TextNode* operator[](const std::string& text) const { return nodes.at(text); }
    TextModel model;
    std::map<std::string, TextNode*> nodes;
};

// Joins walk and numbering in one string: NextVisible decides which nodes appear and in what
// order, GetVisiblePos gives the number behind each @. A wrong step and a stale position both show
// up.
std::string Visible(LboxModel& model, LboxView& view)
{
    std::string out;
    for (LboxNode* n = model.First(); n; n = model.NextVisible(&view, n))
        out += (out.empty() ? "" : " ") + Text(n) + "@" + std::to_string(view.GetVisiblePos(n));
    return out;
}

TEST(LboxViewTest, NodeStateFlagsAndCopies)
{
    LboxNodeState state;
    const struct
    {
        USHORT flag;
        BOOL (LboxNodeState::*query)() const;
    } bits[] = {
        {LBOXSTATE_SELECTED, &LboxNodeState::IsSelected},
        {LBOXSTATE_EXPANDED, &LboxNodeState::IsExpanded},
        {LBOXSTATE_CURSOR, &LboxNodeState::HasCursor},
        {LBOXSTATE_FRAMED, &LboxNodeState::IsFramed},
    };
    for (const auto& bit : bits)
    {
        // SetFlags has to replace the old flags, not add to them: the next pass expects the flag
        // set in this one to read as off.
        state.SetFlags(bit.flag);
        for (const auto& other : bits)
            EXPECT_EQ((state.*other.query)(), bit.flag == other.flag) << bit.flag << " " << other.flag;
    }
    state.SetFlags(0x000F);
    // A copy drops the selection and the cursor.
    LboxNodeState copy(state);
    EXPECT_EQ(copy.GetFlags(), LBOXSTATE_EXPANDED | LBOXSTATE_FRAMED);
    LboxNodeState assigned;
    assigned = state;
    EXPECT_EQ(assigned.GetFlags(), LBOXSTATE_EXPANDED | LBOXSTATE_FRAMED);
}

TEST(LboxViewTest, VisibleNodesFollowExpansionPerView)
{
    Tree t;
    LboxView one, two;
    one.AttachModel(&t.model);
    two.AttachModel(&t.model);
    EXPECT_EQ(t.model.GetVisibleCount(&one), 3u);
    EXPECT_EQ(Visible(t.model, one), "a@0 b@1 c@2");
    t.model.Expand(&one, t["a"]);
    // Expanding a adds a1 and a2 to the three top-level entries, expanding a1 adds a11 and a12: 3
    // + 2 + 2 = 7.
    t.model.Expand(&one, t["a1"]);
    EXPECT_EQ(t.model.GetVisibleCount(&one), 7u);
    EXPECT_EQ(Visible(t.model, one), "a@0 a1@1 a11@2 a12@3 a2@4 b@5 c@6");
    // Expansion is the view's own.
    EXPECT_EQ(Visible(t.model, two), "a@0 b@1 c@2");
    EXPECT_TRUE(t.model.IsVisible(&one, t["a12"]));
    EXPECT_FALSE(t.model.IsVisible(&two, t["a12"]));
    EXPECT_EQ(t.model.LastVisible(&one), t["c"]);
    EXPECT_EQ(t.model.GetVisibleChildCount(&one, t["a"]), 4u);
    EXPECT_EQ(t.model.GetVisibleChildCount(&two, t["a"]), 0u);
    EXPECT_EQ(t.model.PrevVisible(&one, t["b"]), t["a2"]);
    EXPECT_EQ(t.model.PrevVisible(&two, t["b"]), t["a"]);
    // n steps clamp to what there is.
    ULONG n = 10;
    // n goes in as the steps wanted and comes back as the steps made. Behind a12 only a2, b and c
    // follow, so 10 becomes 3.
    EXPECT_EQ(t.model.NextVisible(&one, t["a12"], n), t["c"]);
    EXPECT_EQ(n, 3u);
    n = 2;
    EXPECT_EQ(t.model.PrevVisible(&one, t["a12"], n), t["a1"]);
    EXPECT_EQ(n, 2u);
    // A collapsed parent hides an expanded child's children.
    t.model.Collapse(&one, t["a"]);
    EXPECT_EQ(Visible(t.model, one), "a@0 b@1 c@2");
    // a1 kept its own expanded flag while hidden, so c comes back at 6. Had the flag been lost, c
    // would be at 4.
    t.model.Expand(&one, t["a"]);
    EXPECT_EQ(t.model.GetVisiblePos(&one, t["c"]), 6u);
    // An insertion and a removal that show are counted again.
    t.model.Insert(new TextNode("x"), t["a1"], 0);
    EXPECT_EQ(Visible(t.model, one), "a@0 a1@1 x@2 a11@3 a12@4 a2@5 b@6 c@7");
    EXPECT_EQ(t.model.GetVisibleCount(&one), 8u);
    t.model.Remove(t["a1"]);
    EXPECT_EQ(t.model.GetVisibleCount(&one), 4u);
    EXPECT_EQ(Visible(t.model, one), "a@0 a2@1 b@2 c@3");
    // b is collapsed, so a node below b1 shows in neither view and both counts must stay as they
    // were.
    t.model.Insert(new TextNode("y"), t["b1"], 0);
    EXPECT_EQ(t.model.GetVisibleCount(&one), 4u);
    EXPECT_EQ(t.model.GetVisibleCount(&two), 3u);
}

// Counted while empty, the count is 0 again, which also means "count again": the positions must
// not be taken as known after entries come.
TEST(LboxViewTest, PositionsCountedOnAnEmptyModelAreRenumbered)
{
    TextModel model;
    LboxView view;
    view.AttachModel(&model);
    EXPECT_EQ(view.GetVisibleCount(), 0u);
    auto* a = new TextNode("a");
    auto* b = new TextNode("b");
    model.Insert(a, nullptr);
    model.Insert(b, nullptr);
    // The position is asked for before the count, so this query must start the renumbering by
    // itself; the count query might otherwise do it first.
    EXPECT_EQ(view.GetVisiblePos(b), 1u);
    EXPECT_EQ(view.GetVisibleCount(), 2u);
}

TEST(LboxViewTest, SelectionCountsAndWalks)
{
    Tree t;
    LboxView view;
    view.AttachModel(&t.model);
    // Select tells whether the state changed: the same entry selected twice gives TRUE, then
    // FALSE, and counts once.
    EXPECT_TRUE(t.model.Select(&view, t["a11"], TRUE));
    EXPECT_FALSE(t.model.Select(&view, t["a11"], TRUE));
    // Covers descendants at any depth but not a itself, and returns only the newly selected ones:
    // of four, a11 was selected before.
    EXPECT_EQ(t.model.SelectChildren(&view, t["a"], TRUE), 3u); // a1, a12, a2
    EXPECT_EQ(t.model.SelectChildren(&view, t["c"], TRUE), 0u);
    EXPECT_EQ(view.GetSelectionCount(), 4u);
    EXPECT_EQ(t.model.GetSelectedChildCount(&view, t["a"]), 4u);
    EXPECT_EQ(t.model.GetSelectedChildCount(&view, t["a1"]), 2u);
    // Collapsed entries are walked too.
    EXPECT_EQ(t.model.FirstSelected(&view), t["a1"]);
    EXPECT_EQ(t.model.NextSelected(&view, t["a12"]), t["a2"]);
    EXPECT_EQ(t.model.NextSelected(&view, t["a2"]), nullptr);
    EXPECT_EQ(t.model.LastSelected(&view), t["a2"]);
    EXPECT_EQ(t.model.PrevSelected(&view, t["a1"]), nullptr);
    t.model.SelectAll(&view, TRUE);
    EXPECT_EQ(view.GetSelectionCount(), 8u);
    EXPECT_EQ(t.model.FirstSelected(&view), t["a"]);
    EXPECT_EQ(t.model.LastSelected(&view), t["c"]);
    t.model.SelectAll(&view, FALSE);
    EXPECT_EQ(view.GetSelectionCount(), 0u);
    EXPECT_EQ(t.model.FirstSelected(&view), nullptr);
}

TEST(LboxViewTest, RemovingLowersTheSelectionByTheSubtree)
{
    // left is the number selected before minus those inside the removed subtree, its top included.
    // First case: 4 - 3 = 1; second: 3 - 2 = 1; third: c was not selected, so 2 stay.
    const struct
    {
        const char* name;
        std::vector<const char*> selected;
        const char* removed;
        ULONG left;
    } cases[] = {
        {"selected with selected descendants", {"a1", "a11", "a12", "b"}, "a1", 1},
        {"unselected with selected descendants", {"a11", "a12", "b"}, "a1", 1},
        {"unselected leaf", {"a11", "b"}, "c", 2},
    };
    for (const auto& c : cases)
    {
        Tree t;
        LboxView view;
        view.AttachModel(&t.model);
        for (const char* s : c.selected)
            t.model.Select(&view, t[s], TRUE);
        t.model.Remove(t[c.removed]);
        EXPECT_EQ(view.GetSelectionCount(), c.left) << c.name;
    }
}

TEST(LboxViewTest, LosingTheOnlyChildCollapsesInEveryView)
{
    // The last child can go by Remove or by Move, and both ways must reset the parent's expanded
    // flag.
    for (const bool remove : {true, false})
    {
        Tree t;
        LboxView one, two;
        one.AttachModel(&t.model);
        two.AttachModel(&t.model);
        for (LboxView* v : {&one, &two})
        {
            t.model.Expand(v, t["b"]);
            t.model.Expand(v, t["a"]);
        }
        if (remove)
            t.model.Remove(t["b1"]);
        else
            t.model.Move(t["b1"], t["c"], 0);
        for (LboxView* v : {&one, &two})
        {
            EXPECT_FALSE(v->GetState(t["b"])->IsExpanded()) << remove;
            // A parent that keeps children stays expanded.
            EXPECT_TRUE(v->GetState(t["a"])->IsExpanded()) << remove;
        }
        EXPECT_FALSE(t["b"]->HasChildren());
        // The rows are the same both ways: after the move b1 hangs under c, which was not expanded
        // and so hides it.
        EXPECT_EQ(Visible(t.model, one), "a@0 a1@1 a2@2 b@3 c@4");
    }
}

// Records what the derived view sees when it is told, and initialises states from their nodes.
struct StateView : LboxView
{
    struct TaggedState : LboxNodeState
    {
        std::string m_from;
    };
    // The tag stays empty until InitNodeState fills it, so a state that was made but not
    // initialised shows in the log.
    LboxNodeState* CreateNodeState(LboxNode*) override { return new TaggedState; }
    void InitNodeState(LboxNodeState* state, LboxNode* node) override
    {
        static_cast<TaggedState*>(state)->m_from = Text(node);
    }
    // Yields "none" for a missing state and for one that is not a TaggedState, as dynamic_cast
    // gives null for both.
    std::string From(const LboxNode* node) const
    {
        const auto* state = dynamic_cast<const TaggedState*>(GetState(node));
        return state ? state->m_from : "none";
    }
    // The hooks log the tag of the entry's state at the moment of the call; "none" there would
    // mean the state was made too late or discarded too early.
    void OnInserted(LboxNode* entry) override { m_seen += "inserted:" + From(entry) + " "; }
    void OnTreeInserted(LboxNode* entry) override { m_seen += "tree:" + From(entry) + " "; }
    void OnRemoving(LboxNode* entry) override { m_seen += "removing:" + From(entry) + " "; }
    void OnMoving(LboxNode* entry, LboxNode*, ULONG) override { m_seen += "moving:" + From(entry) + " "; }
    void OnMoved(LboxNode* entry) override { m_seen += "moved:" + From(entry) + " "; }
    void OnCleared() override { m_seen += "cleared "; }
    void OnEntryChanged(LboxNode* entry) override { m_seen += "changed:" + From(entry) + " "; }
    std::string m_seen;
};

TEST(LboxViewTest, StatesAreMadeBeforeAndDiscardedAfterTheDerivedViewIsTold)
{
    Tree t;
    StateView view;
    view.AttachModel(&t.model);
    EXPECT_EQ(view.From(t["a12"]), "a12");
    auto* x = new TextNode("x");
    t.model.Insert(x, t["c"]);
    t.model.InvalidateEntry(x);
    t.model.Move(x, nullptr, 0);
    t.model.Remove(x);
    EXPECT_EQ(view.m_seen, "inserted:x changed:x moving:x moved:x removing:x ");
    view.m_seen.clear();
    // One state per node of an inserted subtree, each from its own node.
    LboxNode* copy = t.model.CloneTree(t["a"]);
    static_cast<TextNode*>(copy)->m_text = "a'";
    static_cast<TextNode*>(copy->GetChildList()->First())->m_text = "a1'";
    t.model.InsertTree(copy, nullptr, LBOX_APPEND);
    EXPECT_EQ(view.m_seen, "tree:a' ");
    EXPECT_EQ(view.From(copy->GetChildList()->First()), "a1'");
    EXPECT_EQ(view.From(t.model.Last()), "a2");
    // The copied a2 kept its text, so its tag equals the original's; only the pointers can prove
    // that the two have separate states.
    EXPECT_NE(view.GetState(t.model.Last()), view.GetState(t["a2"]));
    t.model.Clear();
    EXPECT_EQ(view.From(t.model.GetRoot()), "none"); // the root's state is a plain one again
    EXPECT_TRUE(view.GetState(t.model.GetRoot())->IsExpanded());
}

// A model that tells when it goes.
struct CountedModel : TextModel
{
    explicit CountedModel(int* deleted) : m_deleted(deleted) {}
    ~CountedModel() override { ++*m_deleted; }
    int* m_deleted;
};

TEST(LboxViewTest, AttachingAnotherModelDeletesTheOldOneOnlyWhenUnused)
{
    int deleted = 0;
    auto* first = new CountedModel(&deleted);
    // Starting from 0, the count equals the number of attached views, which the deletions below
    // depend on.
    first->SetViewCount(0);
    first->Insert(new TextNode("old"), nullptr);
    RecordingView a;
    LboxView b;
    a.AttachModel(first);
    b.AttachModel(first);
    EXPECT_EQ(first->GetViewCount(), 2);
    auto* second = new CountedModel(&deleted);
    second->SetViewCount(0);
    second->Insert(new TextNode("new"), nullptr);
    a.AttachModel(second);
    EXPECT_EQ(deleted, 0); // b still uses it
    EXPECT_EQ(a.m_log, (std::vector<std::string>{"6 - - 0 1", "11 - - 0 1"}));
    EXPECT_NE(a.GetState(second->First()), nullptr);
    // Again the same model: it stays.
    a.AttachModel(second);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(second->GetViewCount(), 1);
    b.AttachModel(second);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(second->GetViewCount(), 2);
    b.AttachModel(nullptr);
    a.AttachModel(nullptr);
    EXPECT_EQ(deleted, 2);
}

TEST(LboxViewTest, ViewAndModelMayGoInEitherOrder)
{
    auto* model = new TextModel;
    model->Insert(new TextNode("a"), nullptr);
    {
        LboxView gone;
        gone.AttachModel(model);
    }
    // The view that went is no longer told.
    model->Insert(new TextNode("b"), nullptr);
    LboxView staying;
    staying.AttachModel(model);
    model->Select(&staying, model->First(), TRUE);
    // Now the model goes first. It must clear the view's pointer to it, or the queries below would
    // reach a deleted model.
    delete model;
    EXPECT_EQ(staying.GetModel(), nullptr);
    EXPECT_EQ(staying.GetVisibleCount(), 0u);
}

} // namespace
