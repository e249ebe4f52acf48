/*
 * Checks the tree model through three things: the shape of the tree, the notifications a view
 * receives, and the positions and counts the model reports. Small tests start from a fixed tree,
 * make one change or a few, and compare the resulting shape string and log. A larger one applies
 * random changes to the model and to plain vectors side by side and compares both at intervals.
 * The last builds a chain too deep for recursion. Nodes are handed to the model on insertion, so
 * the tests keep bare pointers that are valid until the model deletes the node.
 */
#include "setup/ui/treelist/tests/LboxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

using namespace lboxtest;

namespace
{

// A[A1 A2] B C, watched by a recording view.
struct Fixture
{
    // The view is attached before the first insert, so it is told of the build-up as well;
    // clearing the log at the end leaves each test with the lines of its own changes.
    Fixture()
    {
        view.AttachModel(&model);
        Add("A");
        Add("A1", "A");
        Add("A2", "A");
        Add("B");
        Add("C");
        view.m_log.clear();
    }
    // Inserts a node at the end of the parent's list, or at top level for an empty parent name,
    // and remembers it by its text. The text must be new, or the map entry of the earlier node is
    // overwritten.
    TextNode* Add(const std::string& text, const std::string& parent = {})
    {
        auto* node = new TextNode(text);
        model.Insert(node, parent.empty() ? nullptr : N(parent));
        nodes[text] = node;
        return node;
    }
    // Throws for an unknown name. The map is not updated by removals, so a name must not be looked
    // up for use once its node has been removed.
    TextNode* N(const std::string& text) { return nodes.at(text); }

    // Declared before the view, so the view is destroyed first, while the model it is attached to
    // still exists.
    TextModel model;
    RecordingView view;
    std::map<std::string, TextNode*> nodes;
};

struct BroadcastCase
{
    const char* name;
    std::function<void(Fixture&)> change;
    // Lines of "code entry entry2 pos count". The count is the one at the time of the call:
    // removing A logs 5 with code 2, before the change, and 2 with code 3, when A, A1 and A2 are
    // gone.
    std::vector<std::string> log;
    const char* shape;
};

TEST(LboxModelTest, EachChangeIsBroadcastInOrder)
{
    // A move logs the requested place first and the final one second. A moved to 2 in its own list
    // logs 2, then 1, because the place is counted with A still in the list and its leaving shifts
    // it down. Refused moves log nothing.
    const BroadcastCase cases[] = {
        {"insert",
         [](Fixture& f) { f.model.Insert(new TextNode("X"), f.N("A"), 1); },
         {"1 X - 0 6"},
         "A[A1 X A2] B C"},
        {"insert beyond the end",
         [](Fixture& f) { f.model.Insert(new TextNode("X"), nullptr, 99); },
         {"1 X - 0 6"},
         "A[A1 A2] B C X"},
        {"remove with children",
         [](Fixture& f) { f.model.Remove(f.N("A")); },
         {"2 A - 0 5", "3 A - 0 2"},
         "B C"},
        {"remove a last child",
         [](Fixture& f) { f.model.Remove(f.N("A2")); },
         {"2 A2 - 0 5", "3 A2 - 0 4"},
         "A[A1] B C"},
        {"move to another parent",
         [](Fixture& f) { f.model.Move(f.N("A2"), f.N("B"), LBOX_APPEND); },
         {"4 A2 B end 5", "5 A2 B 0 5"},
         "A[A1] B[A2] C"},
        {"move forward in its own list",
         [](Fixture& f) { f.model.Move(f.N("A"), nullptr, 2); },
         {"4 A root 2 5", "5 A root 1 5"},
         "B A[A1 A2] C"},
        {"move backward in its own list",
         [](Fixture& f) { f.model.Move(f.N("C"), nullptr, 0); },
         {"4 C root 0 5", "5 C root 0 5"},
         "C A[A1 A2] B"},
        {"move after a target",
         [](Fixture& f) { f.model.Move(f.N("A1"), f.N("C")); },
         {"4 A1 root 3 5", "5 A1 root 3 5"},
         "A[A2] B C A1"},
        {"move under itself", [](Fixture& f) { f.model.Move(f.N("A"), f.N("A"), 0); }, {}, "A[A1 A2] B C"},
        {"move into its subtree",
         [](Fixture& f) { f.model.Move(f.N("A"), f.N("A1"), 0); },
         {},
         "A[A1 A2] B C"},
        {"clear", [](Fixture& f) { f.model.Clear(); }, {"6 - - 0 5", "11 - - 0 0"}, ""},
        {"insert tree",
         [](Fixture& f) { f.model.InsertTree(f.model.CloneTree(f.N("A")), f.N("B")); },
         {"7 A - 0 8"},
         "A[A1 A2] B A[A1 A2] C"},
        {"copy tree",
         [](Fixture& f) { f.model.CopyTree(f.N("A"), f.N("C")); },
         {"7 A - 0 8"},
         "A[A1 A2] B C A[A1 A2]"},
        {"resort",
         [](Fixture& f)
         {
             // Setting the mode alone notifies nobody; the two lines expected come from Resort,
             // one before and one after sorting, both with all 5 entries.
             f.model.SetSortMode(LBOXSORT_DESCENDING);
             f.model.Resort();
         },
         {"9 - - 0 5", "10 - - 0 5"},
         "C B A[A2 A1]"},
        {"entry changed",
         [](Fixture& f) { f.model.InvalidateEntry(f.N("A2")); },
         {"8 A2 - 0 5"},
         "A[A1 A2] B C"},
    };
    for (const BroadcastCase& c : cases)
    {
        // A new tree for each case, so no case sees the changes or the log of another.
        Fixture f;
        c.change(f);
        EXPECT_EQ(f.view.m_log, c.log) << c.name;
        EXPECT_EQ(Shape(f.model), c.shape) << c.name;
    }
}

// "text" or "text#tag".
TextNode* Parse(const std::string& text)
{
    // "a#2" gives the text "a" with the tag 2. A tag of 0 means none, and Shape does not print it.
    // Something other than a number after the '#' makes std::stoi throw.
    const auto hash = text.find('#');
    return hash == std::string::npos ? new TextNode(text)
                                     : new TextNode(text.substr(0, hash), std::stoi(text.substr(hash + 1)));
}

struct SortCase
{
    const char* name;
    LboxSortMode mode;
    // False removes the compare handler that TextModel sets in its constructor.
    bool compare;
    std::vector<std::pair<const char*, ULONG>> inserts; // text and requested position
    const char* shape;
};

TEST(LboxModelTest, SortModesAndThePlaceOfEqualEntries)
{
    constexpr ULONG end = LBOX_APPEND;
    // The run of equals shows the search at work. b#2 goes before b#1 and b#3 before b#2; with
    // three in the list the search meets the middle one, b#2, and b#4 goes before that, which
    // gives b#3 b#4 b#2 b#1. Without a compare handler, new entries are placed as if equal to the
    // others.
    const SortCase cases[] = {
        // Each entry sorts before all others: the search ends below index 0.
        {"ascending, each one first",
         LBOXSORT_ASCENDING,
         true,
         {{"c", end}, {"b", end}, {"a", end}},
         "a b c"},
        {"descending, each one first",
         LBOXSORT_DESCENDING,
         true,
         {{"a", end}, {"b", end}, {"c", end}},
         "c b a"},
        {"sorted ignores the position", LBOXSORT_ASCENDING, true, {{"b", end}, {"a", 5}, {"c", 0}}, "a b c"},
        // An equal entry goes before the equal one the search meets, not before the first.
        {"ascending equals",
         LBOXSORT_ASCENDING,
         true,
         {{"b", end}, {"a#1", end}, {"c", end}, {"a#2", end}},
         "a#2 a#1 b c"},
        {"descending equals",
         LBOXSORT_DESCENDING,
         true,
         {{"b", end}, {"a#1", end}, {"c", end}, {"a#2", end}},
         "c b a#2 a#1"},
        {"a run of equals",
         LBOXSORT_ASCENDING,
         true,
         {{"b#1", end}, {"b#2", end}, {"b#3", end}, {"b#4", end}},
         "b#3 b#4 b#2 b#1"},
        {"sorted without a compare handler",
         LBOXSORT_ASCENDING,
         false,
         {{"a", end}, {"b", end}, {"c", end}},
         "c b a"},
        {"unsorted keeps the positions",
         LBOXSORT_NONE,
         true,
         {{"a", end}, {"b", 0}, {"c", 1}, {"d", 99}},
         "b c a d"},
    };
    for (const SortCase& c : cases)
    {
        TextModel model;
        // Set before the first insert, as the mode decides where each single entry goes.
        model.SetSortMode(c.mode);
        if (!c.compare)
            model.SetCompareHdl(Link());
        for (const auto& [text, pos] : c.inserts)
        {
            TextNode* node = Parse(text);
            // The result is where the entry went.
            const ULONG got = model.Insert(node, nullptr, pos);
            // The returned position must be the real one, not the requested one: in a sorted list
            // "a" asks for 5 and lands at 0.
            EXPECT_EQ(got, node->GetListPos()) << c.name << " " << text;
        }
        EXPECT_EQ(Shape(model), c.shape) << c.name;
    }
}

TEST(LboxModelTest, ResortSortsEveryListAndKeepsEqualsInOrder)
{
    const struct
    {
        LboxSortMode mode;
        const char* shape;
    } cases[] = {
        {LBOXSORT_ASCENDING, "a[y z] b#1 b#2"},
        {LBOXSORT_DESCENDING, "b#1 b#2 a[z y]"},
        {LBOXSORT_NONE, "b#1 a[z y] b#2"},
    };
    for (const auto& c : cases)
    {
        TextModel model;
        model.Insert(Parse("b#1"), nullptr);
        TextNode* a = Parse("a");
        model.Insert(a, nullptr);
        model.Insert(Parse("b#2"), nullptr);
        model.Insert(Parse("z"), a);
        model.Insert(Parse("y"), a);
        // Set only after the inserts, so that the entries stand in insertion order until Resort
        // moves them.
        model.SetSortMode(c.mode);
        model.Resort();
        EXPECT_EQ(Shape(model), c.shape) << c.mode;
        EXPECT_EQ(model.GetEntryCount(), 5u);
    }
}

TEST(LboxModelTest, EmptyModelAndLastChild)
{
    TextModel model;
    // With no entries, each lookup answers null, including the one for position 0. A null parent
    // stands for the top level.
    EXPECT_EQ(model.First(), nullptr);
    EXPECT_EQ(model.Last(), nullptr);
    EXPECT_EQ(model.GetEntryAtAbsPos(0), nullptr);
    EXPECT_EQ(model.FirstChild(nullptr), nullptr);

    auto* a = new TextNode("a");
    auto* b = new TextNode("b");
    model.Insert(a, nullptr);
    model.Insert(b, a);
    EXPECT_TRUE(a->HasChildren());
    model.Remove(b);
    // The last child gone, the list goes too.
    EXPECT_FALSE(a->HasChildren());
    EXPECT_EQ(a->GetChildList(), nullptr);
    EXPECT_EQ(model.GetChildCount(a), 0u);
    // With its child gone, a is the last entry in depth-first order.
    EXPECT_EQ(model.Next(a), nullptr);
    model.Remove(a);
    EXPECT_EQ(model.First(), nullptr);
    // The root itself remains after the last entry has gone; it merely has no children.
    EXPECT_FALSE(model.GetRoot()->HasChildren());
    EXPECT_EQ(model.GetEntryCount(), 0u);
}

TEST(LboxModelTest, MoveIntoItsOwnSubtreeIsRefused)
{
    Fixture f;
    f.Add("A11", "A1");
    f.view.m_log.clear();
    // A is tried under itself, its child and its grandchild. A refused move returns the entry's
    // present list position, which is 0 for both A and A1.
    for (const char* target : {"A", "A1", "A11"})
    {
        EXPECT_EQ(f.model.Move(f.N("A"), f.N(target), 0), 0u) << target;
        EXPECT_EQ(f.model.Move(f.N("A1"), f.N("A11"), LBOX_APPEND), 0u) << target;
    }
    EXPECT_TRUE(f.view.m_log.empty());
    EXPECT_EQ(Shape(f.model), "A[A1[A11] A2] B C");
    EXPECT_EQ(f.model.GetEntryCount(), 6u);
    // The order is A, A1, A11, A2, B, C, so C is at 5 as before the refused moves.
    EXPECT_EQ(f.model.GetAbsPos(f.N("C")), 5u);
    // Into a sibling's subtree is allowed.
    EXPECT_EQ(f.model.Move(f.N("A2"), f.N("A11"), 0), 0u);
    EXPECT_EQ(Shape(f.model), "A[A1[A11[A2]]] B C");
}

TEST(LboxModelTest, MoveRenumbersBothListsAndKeepsTheSubtree)
{
    Fixture f;
    f.Add("B1", "B");
    f.Add("B2", "B");
    f.Add("A21", "A2");
    f.Add("A22", "A2");
    // A2 takes its children along and goes between B1 and B2, so B2 has to be renumbered from 1 to
    // 2 while A1 keeps 0.
    EXPECT_EQ(f.model.Move(f.N("A2"), f.N("B"), 1), 1u);
    EXPECT_EQ(Shape(f.model), "A[A1] B[B1 A2[A21 A22] B2] C");
    EXPECT_EQ(f.N("A1")->GetListPos(), 0u);
    EXPECT_EQ(f.N("B1")->GetListPos(), 0u);
    EXPECT_EQ(f.N("A2")->GetListPos(), 1u);
    EXPECT_EQ(f.N("B2")->GetListPos(), 2u);
    EXPECT_EQ(f.N("A22")->GetListPos(), 1u);
    EXPECT_EQ(f.model.GetParent(f.N("A21")), f.N("A2"));
    // Top-level entries have depth 0, so B is at 0, A2 at 1 and A22 at 2.
    EXPECT_EQ(f.model.GetDepth(f.N("A22")), 2u);
    // Depth first: A 0, A1 1, B 2, B1 3, A2 4, A21 5, A22 6. Absolute positions must follow the
    // move, not just the list positions.
    EXPECT_EQ(f.model.GetAbsPos(f.N("A22")), 6u);
    EXPECT_EQ(f.model.GetEntryCount(), 9u);
    // The only child moved away: the old parent has no list any more.
    f.model.Move(f.N("A1"), nullptr, 0);
    EXPECT_FALSE(f.N("A")->HasChildren());
    EXPECT_EQ(Shape(f.model), "A1 A B[B1 A2[A21 A22] B2] C");
}

TEST(LboxModelTest, CopyTreeIsIndependentOfItsSource)
{
    Fixture f;
    f.Add("A21", "A2");
    int clones = 0;
    struct Counter
    {
        int* count;
        // Copies a single node and hands it back in m_copy; the model calls this per node and
        // links the copies itself.
        LONG Clone(LboxCloneNode* clone)
        {
            ++*count;
            auto* copy = new TextNode;
            copy->CopyFrom(*clone->m_source);
            // The mark makes copies distinguishable from their sources in the shape string.
            copy->m_text += "'";
            clone->m_copy = copy;
            return 0;
        }
    } counter{&clones};
    f.model.SetCloneHdl(Link::Create<&Counter::Clone>(&counter));
    // Placed unsorted even in a sorted model.
    f.model.SetSortMode(LBOXSORT_DESCENDING);
    EXPECT_EQ(f.model.CopyTree(f.N("A"), nullptr, 1), 1u);
    // One call for each of A, A1, A2 and A21, which takes the count from 6 to 10.
    EXPECT_EQ(clones, 4);
    EXPECT_EQ(f.model.GetEntryCount(), 10u);
    EXPECT_EQ(Shape(f.model), "A[A1 A2[A21]] A'[A1' A2'[A21']] B C");
    // Removing the source deletes 4 nodes and must leave the copy whole. From here on "A" in the
    // fixture's map points to a deleted node, which is why the next copy starts from First().
    f.model.Remove(f.N("A"));
    EXPECT_EQ(Shape(f.model), "A'[A1' A2'[A21']] B C");
    EXPECT_EQ(f.model.GetEntryCount(), 6u);
    EXPECT_EQ(f.view.m_log.back(), "3 A - 0 6");
    // Without a handler the model's own nodes copy themselves.
    f.model.SetCloneHdl(Link());
    // Without a position the copy becomes the next sibling of the target, here directly behind its
    // source.
    f.model.CopyTree(f.model.First(), f.model.First());
    EXPECT_EQ(Shape(f.model), "A'[A1' A2'[A21']] A'[A1' A2'[A21']] B C");
    // Into its own subtree: the copy is made before it is placed.
    f.model.CopyTree(f.N("B"), nullptr, 0);
    LboxNode* b = f.model.First();
    f.model.CopyTree(b, b, 0);
    // The new B has a single child without children of its own. Were the copy made while being
    // placed, it could meet itself in the source.
    EXPECT_EQ(Shape(f.model, b), "B");
    EXPECT_EQ(f.model.GetEntryCount(), 12u);
    // The root is no entry to remove or move.
    EXPECT_FALSE(f.model.Remove(f.model.GetRoot()));
    // The call must have no effect: the count stays 12 and b remains at top level.
    f.model.Move(f.model.GetRoot(), b, 0);
    EXPECT_EQ(f.model.GetEntryCount(), 12u);
    EXPECT_EQ(f.model.GetParent(b), nullptr);
}

TEST(LboxModelTest, NavigationCountsDepth)
{
    Fixture f;
    f.Add("A21", "A2");
    LboxModel& m = f.model;
    // Next down to A21 and back up to B: +1 +1 -2.
    LONG depth = 0;
    // The depth argument is added to, not set, so one variable can sum up a walk over several
    // steps.
    LboxNode* n = m.Next(f.N("A1"), &depth);
    EXPECT_EQ(n, f.N("A2"));
    n = m.Next(n, &depth);
    EXPECT_EQ(n, f.N("A21"));
    // Going from A1 to its sibling A2 adds 0, and from A2 down to A21 adds 1.
    EXPECT_EQ(depth, 1);
    n = m.Next(n, &depth);
    EXPECT_EQ(n, f.N("B"));
    // From A21 at depth 2 up to B at depth 0 is -2, which turns the sum of 1 into -1.
    EXPECT_EQ(depth, -1);
    depth = 0;
    EXPECT_EQ(m.Prev(f.N("B"), &depth), f.N("A21"));
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(m.Prev(f.N("A1")), f.N("A"));
    EXPECT_EQ(m.Prev(f.N("A")), nullptr);
    EXPECT_EQ(m.Last(), f.N("C"));
    EXPECT_EQ(m.Next(f.N("C")), nullptr);
    EXPECT_EQ(m.GetParent(f.N("A")), nullptr);
    EXPECT_EQ(m.GetTopLevelAncestor(f.N("A21")), f.N("A"));
    EXPECT_TRUE(m.IsDescendant(f.N("A"), f.N("A21")));
    EXPECT_FALSE(m.IsDescendant(f.N("A21"), f.N("A")));
    EXPECT_FALSE(m.IsDescendant(f.N("B"), f.N("A21")));
    // A null parent means the top level. HasChild looks at direct children, so A21 below A2 is not
    // a child of A.
    EXPECT_TRUE(m.HasChild(nullptr, f.N("B")));
    EXPECT_FALSE(m.HasChild(f.N("A"), f.N("A21")));
    EXPECT_EQ(m.LastSibling(f.N("A1")), f.N("A2"));
    EXPECT_EQ(m.PrevSibling(f.N("A1")), nullptr);
    // Counts all descendants, not just direct children: A1, A2 and A21.
    EXPECT_EQ(m.GetChildCount(f.N("A")), 3u);
    EXPECT_EQ(m.GetChildCount(m.GetRoot()), 6u);
}

// The model against plain vectors under random inserts, removals and moves, in lists long enough
// to take several blocks: list and absolute positions, depth-first order both ways, counts.
TEST(LboxModelTest, AgreesWithAReferenceTreeUnderRandomChanges)
{
    TextModel model;
    std::map<const LboxNode*, std::vector<LboxNode*>> kids; // null key: the top level
    std::map<const LboxNode*, const LboxNode*> parentOf;
    // All nodes in no particular order, for picking one at random.
    std::vector<LboxNode*> all;
    // A fixed seed makes each run repeat the same changes. The engine's numbers are laid down by
    // the C++ standard, and the plain remainder in pick keeps them independent of a library's
    // distributions.
    std::mt19937 rng(50);
    // n must not be 0, so callers make sure there is something to pick from.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // Creates an empty list for a parent not seen before. References into a std::map survive the
    // insertion of other keys, so a list obtained here stays usable while another is looked up.
    auto listOf = [&](const LboxNode* p) -> std::vector<LboxNode*>& { return kids[p]; };

    // Walks the vectors depth first with an explicit stack and compares the model with the
    // resulting order. A failed ASSERT leaves just this lambda, so the caller has to test for it.
    auto check = [&]()
    {
        std::vector<LboxNode*> order;
        std::vector<std::pair<const LboxNode*, std::size_t>> stack{{nullptr, 0}};
        while (!stack.empty())
        {
            auto& [p, i] = stack.back();
            const std::vector<LboxNode*>& list = listOf(p);
            if (i == list.size())
            {
                stack.pop_back();
                continue;
            }
            LboxNode* n = list[i];
            ASSERT_EQ(n->GetListPos(), i);
            // Must come before emplace_back below, which may move the stack's storage and leave p
            // and i dangling.
            ++i;
            order.push_back(n);
            ASSERT_EQ(n->HasChildren(), !listOf(n).empty());
            stack.emplace_back(n, 0);
        }
        ASSERT_EQ(model.GetEntryCount(), order.size());
        LboxNode* n = model.First();
        for (std::size_t i = 0; i < order.size(); ++i, n = model.Next(n))
        {
            ASSERT_EQ(n, order[i]);
            ASSERT_EQ(model.GetAbsPos(n), i);
        }
        ASSERT_EQ(n, nullptr);
        n = model.Last();
        // Decrementing inside the condition lets the unsigned index run down to 0 and stop without
        // wrapping.
        for (std::size_t i = order.size(); i-- > 0; n = model.Prev(n))
            ASSERT_EQ(n, order[i]);
        ASSERT_EQ(n, nullptr);
        for (int k = 0; k < 20 && !order.empty(); ++k)
        {
            const std::size_t i = pick(order.size());
            ASSERT_EQ(model.GetEntryAtAbsPos(static_cast<ULONG>(i)), order[i]);
        }
    };

    auto insert = [&]()
    {
        // Most entries at top level, so that its list spans several blocks.
        LboxNode* parent = all.empty() || pick(3) ? nullptr : all[pick(all.size())];
        std::vector<LboxNode*>& list = listOf(parent);
        // Positions reach one beyond the end, and one time in four it is LBOX_APPEND; both must be
        // cut to the list's length.
        const ULONG pos = pick(4) ? static_cast<ULONG>(pick(list.size() + 2)) : LBOX_APPEND;
        auto* node = new TextNode("n");
        EXPECT_EQ(model.Insert(node, parent, pos), std::min<std::size_t>(pos, list.size()));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(pos, list.size())),
                    node);
        parentOf[node] = parent;
        all.push_back(node);
    };
    auto subtree = [&](LboxNode* top)
    {
        std::vector<LboxNode*> nodes{top};
        // Indexed, because the vector grows while it is walked; push_back would invalidate an
        // iterator.
        for (std::size_t i = 0; i < nodes.size(); ++i)
            for (LboxNode* c : listOf(nodes[i]))
                nodes.push_back(c);
        return nodes;
    };
    auto remove = [&]()
    {
        LboxNode* node = all[pick(all.size())];
        std::vector<LboxNode*>& list = listOf(parentOf[node]);
        list.erase(std::find(list.begin(), list.end(), node));
        for (LboxNode* gone : subtree(node))
        {
            all.erase(std::find(all.begin(), all.end(), gone));
            // Entries of deleted nodes must go, since a later node may be allocated at the same
            // address and would inherit the old children.
            kids.erase(gone);
            parentOf.erase(gone);
        }
        // Last, because it deletes the nodes the steps above still look up.
        model.Remove(node);
    };
    auto move = [&]()
    {
        LboxNode* node = all[pick(all.size())];
        LboxNode* parent = pick(2) ? nullptr : all[pick(all.size())];
        const std::vector<LboxNode*> inside = subtree(node);
        std::vector<LboxNode*>& newList = listOf(parent);
        const ULONG pos = pick(4) ? static_cast<ULONG>(pick(newList.size() + 2)) : LBOX_APPEND;
        // The subtree includes the node itself, so this covers moves under itself too. A null
        // parent is never in it, so moves to the top level are not refused.
        if (std::find(inside.begin(), inside.end(), parent) != inside.end())
        {
            const ULONG before = node->GetListPos();
            EXPECT_EQ(model.Move(node, parent, pos), before);
            return;
        }
        // The requested place is taken before the entry leaves its old list.
        newList.insert(newList.begin() +
                           static_cast<std::ptrdiff_t>(std::min<std::size_t>(pos, newList.size())),
                       nullptr);
        // May be the same list as newList. Moving a to 2 in [a b c] gives [a b _ c], then [b _ c],
        // so the hole and the expected result are at 1.
        std::vector<LboxNode*>& oldList = listOf(parentOf[node]);
        oldList.erase(std::find(oldList.begin(), oldList.end(), node));
        // Searched anew, since the insertion and the erasure invalidate iterators and may have
        // shifted the hole.
        auto hole = std::find(newList.begin(), newList.end(), nullptr);
        *hole = node;
        parentOf[node] = parent;
        EXPECT_EQ(model.Move(node, parent, pos), static_cast<ULONG>(hole - newList.begin()));
    };

    // Inserts alone come first, so that the mixed changes later work on long lists.
    for (int i = 0; i < 2500; ++i)
    {
        insert();
        if (i % 500 == 0)
            check();
    }
    check();
    for (int step = 0; step < 3000; ++step)
    {
        // Four in ten steps insert, two remove and four move. An empty tree forces an insert, as
        // removing and moving need a node to pick.
        const std::size_t r = pick(10);
        if (r < 4 || all.empty())
            insert();
        else if (r < 6)
            remove();
        else
            move();
        if (step % 150 == 0)
        {
            check();
            // Stops at the first difference; going on would just repeat it or work on a broken
            // tree.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
    check();
}

// A chain far deeper than the stack could unwind node by node.
TEST(LboxModelTest, DeepChainIsWalkedAndDeletedWithoutRecursion)
{
    TextModel model;
    constexpr ULONG depth = 200000;
    LboxNode* parent = nullptr;
    for (ULONG i = 0; i < depth; ++i)
    {
        auto* node = new TextNode("n");
        model.Insert(node, parent);
        parent = node;
    }
    // The top entry has depth 0, so the last of 200000 has 199999, which is also its absolute
    // position as the chain has no branches.
    EXPECT_EQ(model.GetDepth(parent), depth - 1);
    EXPECT_EQ(model.Last(), parent);
    EXPECT_EQ(model.GetAbsPos(parent), depth - 1);
    EXPECT_EQ(model.GetEntryAtAbsPos(depth - 1), parent);
    EXPECT_EQ(model.GetChildCount(model.First()), depth - 1);
    // The clone stands outside the model until InsertTree places it; after that both chains count.
    LboxNode* copy = model.CloneTree(model.First());
    model.InsertTree(copy, nullptr, LBOX_APPEND);
    EXPECT_EQ(model.GetEntryCount(), 2 * depth);
    model.SetSortMode(LBOXSORT_ASCENDING);
    // Sorting has to go down every list of both chains, and so must not recurse either.
    model.Resort();
    // Deletes one full chain through Remove and leaves the other for Clear, so both ways of
    // deleting meet the full depth.
    model.Remove(model.First());
    EXPECT_EQ(model.GetEntryCount(), depth);
    model.Clear();
    EXPECT_EQ(model.GetEntryCount(), 0u);
}

} // namespace
