// Depth-first navigation of the tree list model, over all entries and over what a view shows.
#include "setup/ui/treelist/LboxModel.h"
#include "setup/ui/treelist/LboxView.h"

namespace
{
// No state in the view counts as not expanded.
BOOL Expanded(const LboxView* view, const LboxNode* node)
{
    const LboxNodeState* state = view->GetState(node);
    return state && state->IsExpanded();
}

BOOL Selected(const LboxView* view, const LboxNode* node)
{
    const LboxNodeState* state = view->GetState(node);
    return state && state->IsSelected();
}

// Depth-first steps that go into the children of the nodes that open says are open.
template <class Open> LboxNode* StepNext(const LboxModel& model, LboxNode* entry, LONG* depth, Open open)
{
    // With A over B and C, then D, and all open, the steps from A are B, C, D: depth goes up by 1
    // into B and down by 1 from C to D.
    if (entry->HasChildren() && open(entry))
    {
        if (depth)
            ++*depth;
        return entry->GetChildList()->First();
    }
    // Climb until an ancestor below the root has a next sibling.
    while (entry->GetParentNode())
    {
        if (LboxNode* sibling = model.NextSibling(entry))
            return sibling;
        entry = entry->GetParentNode();
        if (depth)
            --*depth;
    }
    // The root has no parent, so the climb ends there; depth has by then counted the step up to
    // the root too.
    return nullptr;
}

// The mirror of StepNext: the last open descendant of the previous sibling, or the parent for a
// first child.
template <class Open> LboxNode* StepPrev(const LboxModel& model, LboxNode* entry, LONG* depth, Open open)
{
    LboxNode* prev = model.PrevSibling(entry);
    if (!prev)
    {
        if (depth)
            --*depth;
        // The root is no entry, so the first top-level entry has no predecessor.
        return entry->GetParentNode() == model.GetRoot() ? nullptr : entry->GetParentNode();
    }
    while (prev->HasChildren() && open(prev))
    {
        prev = prev->GetChildList()->Last();
        if (depth)
            ++*depth;
    }
    return prev;
}

// Up to n steps; n returns the steps taken.
template <class Step> LboxNode* Steps(LboxNode* entry, ULONG& n, Step step)
{
    // Asked for 5 steps where only 2 exist, n becomes 2 and the last entry reached is returned,
    // not null.
    ULONG steps = 0;
    for (; steps < n; ++steps)
    {
        LboxNode* next = step(entry);
        if (!next)
            break;
        entry = next;
    }
    n = steps;
    return entry;
}

// Passed as open, it makes StepNext and StepPrev walk the whole tree, whatever a view shows.
BOOL Always(const LboxNode*)
{
    return TRUE;
}
} // namespace

LboxNode* LboxModel::First() const
{
    return m_root->m_children ? m_root->m_children->First() : nullptr;
}

LboxNode* LboxModel::NextSibling(LboxNode* entry) const
{
    const LboxNode* parent = entry->m_parent;
    // One past the last child, Get has to answer null: StepNext then climbs.
    return parent ? parent->m_children->Get(parent->m_children->PosOf(entry) + 1) : nullptr;
}

LboxNode* LboxModel::PrevSibling(LboxNode* entry) const
{
    const LboxNode* parent = entry->m_parent;
    if (!parent)
        return nullptr;
    const ULONG pos = parent->m_children->PosOf(entry);
    // pos is unsigned, so 0 is caught before the subtraction.
    return pos ? parent->m_children->Get(pos - 1) : nullptr;
}

LboxNode* LboxModel::LastSibling(LboxNode* entry) const
{
    return entry->m_parent ? entry->m_parent->m_children->Last() : entry;
}

LboxNode* LboxModel::FirstChild(LboxNode* entry) const
{
    // Null stands for the root here, so FirstChild(nullptr) is the first top-level entry.
    const LboxNode* parent = ParentOrRoot(entry);
    return parent->m_children ? parent->m_children->First() : nullptr;
}

LboxNode* LboxModel::GetParent(const LboxNode* entry) const
{
    return entry->m_parent == m_root ? nullptr : entry->m_parent;
}

ULONG LboxModel::GetDepth(const LboxNode* entry) const
{
    ULONG depth = 0;
    // Top-level entries have depth 0, their children 1.
    for (const LboxNode* p = entry->m_parent; p && p != m_root; p = p->m_parent)
        ++depth;
    return depth;
}

LboxNode* LboxModel::GetTopLevelAncestor(LboxNode* entry) const
{
    while (entry->m_parent && entry->m_parent != m_root)
        entry = entry->m_parent;
    return entry;
}

BOOL LboxModel::IsDescendant(const LboxNode* ancestor, const LboxNode* entry) const
{
    // Starts at the parent, so an entry is not its own descendant; Move tests that case
    // separately.
    for (const LboxNode* p = entry->m_parent; p; p = p->m_parent)
        if (p == ancestor)
            return TRUE;
    return FALSE;
}

BOOL LboxModel::HasChild(const LboxNode* parent, const LboxNode* entry) const
{
    return entry->m_parent == (parent ? parent : m_root);
}

LboxNode* LboxModel::Next(LboxNode* entry, LONG* depth) const
{
    return StepNext(*this, entry, depth, Always);
}

LboxNode* LboxModel::Prev(LboxNode* entry, LONG* depth) const
{
    return StepPrev(*this, entry, depth, Always);
}

LboxNode* LboxModel::Last() const
{
    LboxNode* node = m_root;
    // Relies on child lists not being empty; in an empty model the node stays at the root and the
    // result is null.
    while (node->m_children)
        node = node->m_children->Last();
    return node == m_root ? nullptr : node;
}

void LboxModel::NumberAll()
{
    ULONG pos = 0;
    // Depth-first numbers from 0 without the root, so a parent comes before its children and a
    // subtree is one unbroken range.
    for (LboxNode* node = First(); node; node = Next(node))
        node->m_absPos = pos++;
    m_positionsValid = TRUE;
}

ULONG LboxModel::GetAbsPos(const LboxNode* entry)
{
    // Changes only clear the flag, so a run of insertions costs one walk at the next request.
    if (!m_positionsValid)
        NumberAll();
    return entry->m_absPos;
}

LboxNode* LboxModel::GetEntryAtAbsPos(ULONG pos)
{
    if (pos >= m_entryCount)
        return nullptr;
    if (!m_positionsValid)
        NumberAll();
    // Down from the root: in each list the last child that starts at or before the position.
    LboxNode* node = m_root;
    // With A at 0, B at 1 and C at 2 under it, then D at 3, position 2 picks A at the top, as D
    // starts later, and then C below.
    while (node->m_children)
    {
        const LboxChildList* list = node->m_children;
        ULONG low = 0, high = list->Count();
        // high stays on a child that starts after pos, or on the count, so low is the child to
        // enter once the two are neighbours.
        while (high - low > 1)
        {
            const ULONG middle = low + (high - low) / 2;
            if (list->Get(middle)->m_absPos <= pos)
                low = middle;
            else
                high = middle;
        }
        node = list->Get(low);
        if (node->m_absPos == pos)
            return node;
    }
    return nullptr;
}

ULONG LboxModel::GetChildCount(const LboxNode* entry) const
{
    if (!entry->m_children)
        return 0;
    ULONG count = 0;
    LONG depth = 0;
    // A depth above 0 means still below the entry; the first node at 0 or less lies outside the
    // subtree, however far the climb went.
    for (LboxNode* node = Next(const_cast<LboxNode*>(entry), &depth); node && depth > 0;
         node = Next(node, &depth))
        ++count;
    return count;
}

LboxNode* LboxModel::NextVisible(const LboxView* view, LboxNode* entry, LONG* depth) const
{
    return StepNext(*this, entry, depth, [view](const LboxNode* n) { return Expanded(view, n); });
}

LboxNode* LboxModel::PrevVisible(const LboxView* view, LboxNode* entry, LONG* depth) const
{
    return StepPrev(*this, entry, depth, [view](const LboxNode* n) { return Expanded(view, n); });
}

LboxNode* LboxModel::NextVisible(const LboxView* view, LboxNode* entry, ULONG& n) const
{
    return Steps(entry, n, [&](LboxNode* e) { return NextVisible(view, e); });
}

LboxNode* LboxModel::PrevVisible(const LboxView* view, LboxNode* entry, ULONG& n) const
{
    return Steps(entry, n, [&](LboxNode* e) { return PrevVisible(view, e); });
}

LboxNode* LboxModel::LastVisible(const LboxView* view) const
{
    LboxNode* node = m_root;
    // The root is entered without asking the view; below it a closed node ends the descent.
    while (node->m_children && (node == m_root || Expanded(view, node)))
        node = node->m_children->Last();
    return node == m_root ? nullptr : node;
}

BOOL LboxModel::IsVisible(const LboxView* view, const LboxNode* entry) const
{
    // The entry's own expanded flag does not matter, only those of its ancestors; the root is not
    // asked.
    for (const LboxNode* p = entry->m_parent; p && p != m_root; p = p->m_parent)
        if (!Expanded(view, p))
            return FALSE;
    return TRUE;
}

ULONG LboxModel::GetVisiblePos(LboxView* view, const LboxNode* entry) const
{
    return view->GetVisiblePos(entry);
}

ULONG LboxModel::GetVisibleCount(LboxView* view) const
{
    return view->GetVisibleCount();
}

ULONG LboxModel::GetVisibleChildCount(const LboxView* view, LboxNode* entry) const
{
    ULONG count = 0;
    LONG depth = 0;
    // From a closed entry the first step leads to a sibling or higher up, so depth is not above 0
    // and the count is 0.
    for (LboxNode* node = NextVisible(view, entry, &depth); node && depth > 0;
         node = NextVisible(view, node, &depth))
        ++count;
    return count;
}

ULONG LboxModel::GetSelectedChildCount(const LboxView* view, LboxNode* entry) const
{
    ULONG count = 0;
    LONG depth = 0;
    // Goes through closed nodes too, so selected entries hidden in the view count.
    for (LboxNode* node = Next(entry, &depth); node && depth > 0; node = Next(node, &depth))
        if (Selected(view, node))
            ++count;
    return count;
}

LboxNode* LboxModel::FirstSelected(const LboxView* view) const
{
    LboxNode* node = First();
    // NextSelected starts after its argument, so the first entry is tested here.
    return node && !Selected(view, node) ? NextSelected(view, node) : node;
}

LboxNode* LboxModel::NextSelected(const LboxView* view, LboxNode* entry) const
{
    for (LboxNode* node = Next(entry); node; node = Next(node))
        if (Selected(view, node))
            return node;
    return nullptr;
}

LboxNode* LboxModel::PrevSelected(const LboxView* view, LboxNode* entry) const
{
    for (LboxNode* node = Prev(entry); node; node = Prev(node))
        if (Selected(view, node))
            return node;
    return nullptr;
}

LboxNode* LboxModel::LastSelected(const LboxView* view) const
{
    LboxNode* node = Last();
    return node && !Selected(view, node) ? PrevSelected(view, node) : node;
}

BOOL LboxModel::Select(LboxView* view, LboxNode* entry, BOOL on)
{
    LboxNodeState* state = view->GetState(entry);
    // Without this test, selecting an entry twice would count it twice in m_selectionCount.
    if (!state || state->IsSelected() == (on != FALSE))
        return FALSE;
    if (on)
    {
        state->SetFlags(state->GetFlags() | LBOXSTATE_SELECTED);
        ++view->m_selectionCount;
    }
    else
    {
        state->SetFlags(state->GetFlags() & ~LBOXSTATE_SELECTED);
        --view->m_selectionCount;
    }
    return TRUE;
}

ULONG LboxModel::SelectChildren(LboxView* view, LboxNode* entry, BOOL on)
{
    ULONG changed = 0;
    LONG depth = 0;
    // Select answers FALSE for entries that already have the value or have no state, so they are
    // not counted.
    for (LboxNode* node = Next(entry, &depth); node && depth > 0; node = Next(node, &depth))
        if (Select(view, node, on))
            ++changed;
    return changed;
}

void LboxModel::SelectAll(LboxView* view, BOOL on)
{
    for (LboxNode* node = First(); node; node = Next(node))
        if (LboxNodeState* state = view->GetState(node))
            state->SetFlags(on ? state->GetFlags() | LBOXSTATE_SELECTED
                               : state->GetFlags() & ~LBOXSTATE_SELECTED);
    // Set in one go, not through Select; m_entryCount leaves out the root, as the walk does.
    view->m_selectionCount = on ? m_entryCount : 0;
}

void LboxModel::Expand(LboxView* view, LboxNode* entry)
{
    LboxNodeState* state = view->GetState(entry);
    if (!state || state->IsExpanded())
        return;
    state->SetFlags(state->GetFlags() | LBOXSTATE_EXPANDED);
    // Below a closed parent the entry is hidden and nothing shown changes, so the view need not
    // forget anything.
    if (Expanded(view, entry->m_parent))
        view->ForgetVisible();
}

void LboxModel::Collapse(LboxView* view, LboxNode* entry)
{
    LboxNodeState* state = view->GetState(entry);
    if (!state || !state->IsExpanded())
        return;
    // Descendants keep their own expanded flags, so opening the entry again shows them as before.
    state->SetFlags(state->GetFlags() & ~LBOXSTATE_EXPANDED);
    if (Expanded(view, entry->m_parent))
        view->ForgetVisible();
}
