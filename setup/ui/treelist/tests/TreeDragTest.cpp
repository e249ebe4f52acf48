// Drag and drop between tree controls: moves and copies between two controls and inside one,
// onto expanded and collapsed entries, a refused drop into the dragged subtree, and drag
// records that do not name this program's current drag source.
#include "setup/ui/treelist/tests/TreeTestSupport.h"

#include "gui/app/DragServer.h"
#include "gui/app/DropTarget.h"

using namespace treetest;

namespace
{
// For the receiving control: drops from another control are taken, both as moves and as copies.
constexpr USHORT kAcceptOthers = LBOXDD_APP_DROP | LBOXDD_APP_MOVE | LBOXDD_APP_COPY;
// For the dragging control: these modes let it start a drag and take drops from itself, but they
// do not include drops from others.
constexpr USHORT kInside = LBOXDD_CTRL_MOVE | LBOXDD_CTRL_COPY;

// "a b(c)": the texts in depth-first order, children in brackets.
std::string Tree(TreeLboxControl* tree, LboxEntry* parent = nullptr)
{
    std::string out;
    // A null parent stands for the top level. The walk goes by child and sibling, not by
    // visibility, so the children of a collapsed entry are listed too, as in "z(z1)".
    for (LboxEntry* e = tree->FirstChild(parent); e; e = tree->NextSibling(e))
    {
        out += (out.empty() ? "" : " ") + std::string(tree->GetEntryText(e).GetStr());
        if (e->HasChildren())
            out += "(" + Tree(tree, e) + ")";
    }
    return out;
}

class TreeDragTest : public TreeTest
{
protected:
    void TearDown() override
    {
        // DragServer is used through static calls, so a record left there by one test would still
        // be found by the next.
        DragServer::Clear();
        TreeTest::TearDown();
    }
    // PM screen point of an output point of a window.
    static POINTL Screen(const Window& w, const Point& p)
    {
        const Point s = w.OutputToScreenPixel(p);
        // PM counts y upwards from the bottom row, the window code downwards from the top. On a
        // screen 480 high, y 100 becomes 480 - 100 - 1 = 379; the 1 is needed because rows run
        // from 0 to 479.
        return POINTL{s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1};
    }
    // Button 2 held on the entry: the drag starts there (as the window's start-drag command
    // starts it), runs to the target entry (its text, or below the last entry when null) with
    // the keys and is dropped there.
    void Drag(TreeLboxControl* from, LboxEntry* entry, TreeLboxControl* to, LboxEntry* target, USHORT kc = 0)
    {
        const Point from_at = TextPoint(from, entry);
        const POINTL start = Screen(*from, from_at);
        // Without a target the point lies 14 pixels above the bottom edge, so the rows of the
        // target control must end above that.
        const Point at = target
                             ? TextPoint(to, target)
                             : Point(TextPoint(to, to->First()).X(), to->GetOutputAreaPixel().Height() - 14);
        const POINTL end = Screen(*to, at);
        driver.InjectMouse(start.x, start.y, WM_BUTTON2DOWN);
        Pump();
        // The move and the release are queued before StartDrag, which runs the whole drag before
        // it returns; input injected after it would come too late. The captures are copies, with
        // the end point already in screen coordinates.
        driver.AddStep([=, this] { driver.InjectMouse(end.x, end.y, WM_MOUSEMOVE, kc); });
        driver.AddStep([=, this] { driver.InjectMouse(end.x, end.y, WM_BUTTON2UP, kc); });
        from->StartDrag(from_at);
        // Steps left over would mean that no drag took place. Without this check the tests that
        // expect a refused drop would pass although nothing was ever dropped.
        EXPECT_EQ(driver.PendingSteps(), 0u) << "the drag ran";
        Pump();
    }
    TreeLboxControl* Make(const char* shape, SelectionMode mode, USHORT dragMode)
    {
        TreeLboxControl* tree = MakeTree(WB_BORDER, Size(220, 200));
        tree->SetSelectionMode(mode);
        tree->SetDragDropMode(dragMode);
        Build(tree, shape);
        // Next also steps into collapsed entries, so parents at any depth are found and expanded.
        // Whether a target is expanded decides where a drop goes, hence the exception for z.
        for (LboxEntry* e = tree->First(); e; e = tree->Next(e))
            if (e->HasChildren() && tree->GetEntryText(e).GetStr()[0] != 'z')
                tree->Expand(e); // entries named z... stay collapsed
        ShowTree(tree);
        return tree;
    }
    void SelectOnly(TreeLboxControl* tree, std::initializer_list<const char*> texts)
    {
        // Clears first, because under multiple selection Select adds to what an earlier step left
        // selected, and a drag takes all selected entries along.
        tree->SelectAll(FALSE);
        for (const char* t : texts)
            tree->Select(Find(tree, t), TRUE);
    }
};
} // namespace

TEST_F(TreeDragTest, BetweenTwoControls)
{
    struct Case
    {
        const char* name;
        USHORT kc;
        std::vector<const char*> selected;
        const char* target; // null: below the last entry
        const char* source;
        const char* dropped;
    };
    // Where a drop lands depends on the target. Behind the childless x it becomes a sibling. In
    // the expanded y each entry is put first: a gives "a y1 y2", then b gives "b a y1 y2". In the
    // collapsed z entries are appended, giving "z1 a b". Below the last entry, a ends up behind z1
    // and so inside z, not at the top level.
    const Case cases[] = {
        {"move behind a childless entry", 0, {"b"}, "x", "a c(d)", "x b y(y1 y2) z(z1)"},
        {"copy", KC_CTRL, {"b"}, "x", "a b c(d)", "x b y(y1 y2) z(z1)"},
        {"a subtree travels whole", 0, {"c"}, "x", "a b", "x c(d) y(y1 y2) z(z1)"},
        {"onto an expanded entry: each first, so reversed",
         0,
         {"a", "b"},
         "y",
         "c(d)",
         "x y(b a y1 y2) z(z1)"},
        {"onto a collapsed entry: appended in order", 0, {"a", "b"}, "z", "c(d)", "x y(y1 y2) z(z1 a b)"},
        {"below the last entry: after it", 0, {"a"}, nullptr, "b c(d)", "x y(y1 y2) z(z1 a)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_trees.clear();
        TreeLboxControl* source = Make("a b c(d)", MULTIPLE_SELECTION, kInside);
        TreeLboxControl* target = Make("x y(y1 y2) z(z1)", SINGLE_SELECTION, kAcceptOthers);
        source->SelectAll(FALSE);
        for (const char* t : c.selected)
            source->Select(Find(source, t), TRUE);
        // The button is held on the first selected entry only, yet the whole selection has to
        // travel.
        Drag(source, Find(source, c.selected.front()), target, c.target ? Find(target, c.target) : nullptr,
             c.kc);
        EXPECT_EQ(Tree(source), c.source);
        EXPECT_EQ(Tree(target), c.dropped);
        EXPECT_EQ(LboxControl::GetDragSource(), nullptr) << "the drag is over";
        // Entries that stay in the source, above all the original after a copy, must not keep the
        // dragged mark.
        for (LboxEntry* e = source->First(); e; e = source->Next(e))
            EXPECT_FALSE(e->GetFlags() & LBOXENTRY_DRAGGED);
    }
}

TEST_F(TreeDragTest, InsideOneControl)
{
    TreeLboxControl* tree = Make("a b c d(e) f", MULTIPLE_SELECTION, kInside);
    SelectOnly(tree, {"a", "b", "c"});
    Drag(tree, Find(tree, "a"), tree, Find(tree, "f"));
    EXPECT_EQ(Tree(tree), "d(e) f a b c") << "three siblings behind a childless entry keep their order";

    SelectOnly(tree, {"d"});
    // e is a child of d, so carrying out this move would hang d below itself and cut the subtree
    // off from the top level.
    Drag(tree, Find(tree, "d"), tree, Find(tree, "e"));
    EXPECT_EQ(Tree(tree), "d(e) f a b c") << "not into its own subtree";
    EXPECT_FALSE(tree->GetCtlFlags() & LBOXCTL_EMPHASIS);

    SelectOnly(tree, {"a"});
    // e has no children, so the copy becomes its sibling inside d, while the original a stays at
    // the top level.
    Drag(tree, Find(tree, "a"), tree, Find(tree, "e"), KC_CTRL);
    EXPECT_EQ(Tree(tree), "d(e a) f a b c") << "a copy inside the control";
}

TEST_F(TreeDragTest, ModesDecideWhoTakesPart)
{
    TreeLboxControl* source = Make("a b", SINGLE_SELECTION, kInside);
    TreeLboxControl* off = Make("x", SINGLE_SELECTION, 0);
    TreeLboxControl* copies = Make("y", SINGLE_SELECTION, LBOXDD_APP_DROP | LBOXDD_APP_COPY);
    EXPECT_FALSE(off->IsDropEnabled());
    EXPECT_TRUE(copies->IsDropEnabled());
    source->Select(Find(source, "b"), TRUE);
    // Both drags run without Ctrl and are therefore moves. The source is compared afterwards as
    // well, since a refused move must not take b out of it.
    Drag(source, Find(source, "b"), off, Find(off, "x"));
    Drag(source, Find(source, "b"), copies, Find(copies, "y"));
    EXPECT_EQ(Tree(off), "x") << "mode 0 takes no drop";
    EXPECT_EQ(Tree(copies), "y") << "a move is not among its modes";
    EXPECT_EQ(Tree(source), "a b");
    Drag(source, Find(source, "b"), copies, Find(copies, "y"), KC_CTRL);
    EXPECT_EQ(Tree(copies), "y b");

    // Drops only: it never starts a drag.
    m_trees.clear();
    TreeLboxControl* dropOnly = Make("p q", SINGLE_SELECTION, LBOXDD_APP_DROP);
    EXPECT_FALSE(dropOnly->GetImpl().IsDragEnabled());
    EXPECT_TRUE(Make("r", SINGLE_SELECTION, LBOXDD_CTRL_MOVE)->GetImpl().IsDragEnabled());
}

namespace
{
class StartRecorder : public TreeLboxControl
{
public:
    using TreeLboxControl::TreeLboxControl;
    // Recording replaces the real drag, so no drag loop runs and the button release below arrives
    // as ordinary input.
    void StartDrag(const Point& pos) override { m_starts.push_back(pos); }
    std::vector<Point> m_starts;
};
} // namespace

TEST_F(TreeDragTest, TheWindowsStartDragCommandStartsIt)
{
    // The first value is written USHORT(0) because the elements of a braced list in a range-based
    // for must share one type.
    for (USHORT mode : {USHORT(0), LBOXDD_APP_DROP, LBOXDD_CTRL_MOVE})
    {
        SCOPED_TRACE(mode);
        m_trees.clear();
        auto* tree = MakeTree<StartRecorder>(WB_BORDER);
        tree->SetDragDropMode(mode);
        Build(tree, "a b");
        ShowTree(tree);
        const POINTL start = Screen(*tree, TextPoint(tree, tree->First()));
        driver.InjectMouse(start.x, start.y, WM_BUTTON2DOWN);
        // The pointer moves 20 pixels with the button still down before anything is pumped; the
        // release follows only after the start has been handled.
        driver.InjectMouse(start.x + 20, start.y, WM_MOUSEMOVE);
        Pump();
        driver.InjectMouse(start.x + 20, start.y, WM_BUTTON2UP);
        Pump();
        EXPECT_EQ(tree->m_starts.size(), mode == LBOXDD_CTRL_MOVE ? 1u : 0u);
    }
}

TEST_F(TreeDragTest, ARecordThatDoesNotNameTheCurrentSourceIsRefused)
{
    TreeLboxControl* source = Make("a b", SINGLE_SELECTION, kInside);
    TreeLboxControl* target = Make("x", SINGLE_SELECTION, kAcceptOthers);
    source->Select(Find(source, "b"), TRUE);
    const ULONG format = Exchange::RegisterFormatName(String("LU_LBOX_DD_FORMAT"));
    struct Case
    {
        const char* name;
        ULONG app;
        ULONG control;
        ULONG size;
    };
    const ULONG session = LboxDragSession();
    // Each case spoils one thing and keeps the rest right, so a refusal can be put down to that
    // one check. The exclusive or with a nonzero value always gives a session other than this one.
    // In the last case the record itself is right and only the running drag is absent.
    const Case cases[] = {
        {"another program's session", session ^ 0x5A5A5A5A, source->GetDragToken(), LboxDragRecord::kSize},
        {"an address where the token goes", session, static_cast<ULONG>(reinterpret_cast<uintptr_t>(source)),
         LboxDragRecord::kSize},
        {"a control that is not dragging", session, target->GetDragToken(), LboxDragRecord::kSize},
        {"a short record", session, source->GetDragToken(), 20},
        {"the source, but no drag runs", session, source->GetDragToken(), LboxDragRecord::kSize},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LboxDragRecord record;
        record.m_app = c.app;
        record.m_source = c.control;
        DragServer::Clear();
        DragServer::CopyData(&record, c.size, format, 8);
        const DropEvent drop(DROP_MOVE, TextPoint(target, Find(target, "x")), FALSE, TRUE);
        EXPECT_FALSE(target->Drop(drop));
        EXPECT_EQ(Tree(target), "x");
        // The event asks for a move, so the source is checked too: a refusal must leave b where it
        // was.
        EXPECT_EQ(Tree(source), "a b");
    }
}
