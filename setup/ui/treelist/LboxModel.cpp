/*
 * Changes the tree, keeps its entry count and tells the views of each change through Broadcast.
 * Insertions place the entry, count it and then broadcast; moves, removals, clearing and resorting
 * broadcast both before and after the change. Absolute positions are not kept up to date: a
 * structural change only clears m_positionsValid, and the next request numbers the tree anew. A
 * child list left empty by a move or removal is deleted, so navigation can take an existing list
 * to have a child in it.
 */
#include "setup/ui/treelist/LboxModel.h"

#include "setup/ui/treelist/LboxView.h"

#include <algorithm>

// Made with new, since a virtual CreateNode called from a constructor would not reach a derived
// class.
LboxModel::LboxModel() : m_root(new LboxNode) {}

LboxModel::~LboxModel()
{
    // A view outliving its model must not keep states in nodes about to go.
    const std::vector<LboxView*> views = m_views;
    // Walking the copy keeps the loop valid if a view calls RemoveView from ModelDestroyed.
    for (LboxView* view : views)
        view->ModelDestroyed();
    delete m_root;
}

LboxNode* LboxModel::CreateNode()
{
    return new LboxNode;
}

LboxNode* LboxModel::CloneNode(LboxNode* source)
{
    if (m_cloneHdl.IsSet())
    {
        LboxCloneNode clone{source, nullptr};
        m_cloneHdl.Call(&clone);
        // m_copy starts null, so a handler that leaves it alone gets the default copy below.
        if (clone.m_copy)
            return clone.m_copy;
    }
    LboxNode* node = CreateNode();
    node->CopyFrom(*source);
    return node;
}

LONG LboxModel::CompareNodes(LboxNode* first, LboxNode* second)
{
    // With sorting on and no handler every entry ties: among five children FindInsertPos returns
    // the first middle, 2.
    if (!m_compareHdl.IsSet())
        return LBOXCOMPARE_EQUAL;
    LboxCompareNodes nodes{first, second};
    return m_compareHdl.Call(&nodes);
}

void LboxModel::InsertView(LboxView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    ++m_viewCount;
}

void LboxModel::RemoveView(LboxView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    --m_viewCount;
}

// A view added during the loop goes to the end and still gets this notification.
void LboxModel::Broadcast(USHORT code, LboxNode* entry, LboxNode* entry2, ULONG pos)
{
    // By index: a view may register another one while it is told.
    for (std::size_t i = 0; i < m_views.size(); ++i)
        m_views[i]->Notify(code, entry, entry2, pos);
}

// The list must already be in sort order. Ascending, with 10, 20, 30, 40 and a new 25: the test
// against 20 moves low to 2, the one against 30 moves high to 1, and the loop ends with position
// 2. A new 50 drives low to 4, the count, and gives LBOX_APPEND.
ULONG LboxModel::FindInsertPos(LboxNode* entry, LboxNode* parent, ULONG pos)
{
    if (m_sortMode == LBOXSORT_NONE)
        return pos;
    const LboxChildList* list = parent->m_children;
    if (!list || !list->Count())
        return LBOX_APPEND;
    // Signed: high goes to -1 when the entry sorts before the first child.
    LONG low = 0;
    LONG high = static_cast<LONG>(list->Count()) - 1;
    LONG middle = 0;
    LONG r = LBOXCOMPARE_GREATER;
    while (low <= high)
    {
        middle = low + (high - low) / 2;
        r = CompareNodes(entry, list->Get(static_cast<ULONG>(middle)));
        // Descending reads the answer the other way round: in 30, 20, 10 a new 25 goes before 20
        // and after 30, so to position 1.
        if (m_sortMode == LBOXSORT_DESCENDING && r != LBOXCOMPARE_EQUAL)
            r = r == LBOXCOMPARE_LESS ? LBOXCOMPARE_GREATER : LBOXCOMPARE_LESS;
        if (r == LBOXCOMPARE_EQUAL)
            return static_cast<ULONG>(middle);
        if (r == LBOXCOMPARE_GREATER)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return static_cast<ULONG>(low) >= list->Count() ? LBOX_APPEND : static_cast<ULONG>(low);
}

// Neither counts nor broadcasts; the callers do, since Insert adds one entry and InsertTree a
// whole subtree.
ULONG LboxModel::Place(LboxNode* entry, LboxNode* parent, ULONG pos)
{
    if (!parent->m_children)
        parent->m_children = new LboxChildList;
    pos = FindInsertPos(entry, parent, pos);
    m_positionsValid = FALSE;
    entry->m_parent = parent;
    return parent->m_children->Insert(entry, pos);
}

ULONG LboxModel::Insert(LboxNode* entry, LboxNode* parent, ULONG pos)
{
    if (!entry)
        return LBOX_APPEND;
    const ULONG result = Place(entry, ParentOrRoot(parent), pos);
    ++m_entryCount;
    Broadcast(LBOX_INSERTED, entry);
    return result;
}

ULONG LboxModel::InsertTree(LboxNode* entry, LboxNode* parent, ULONG pos)
{
    if (!entry)
        return LBOX_APPEND;
    const ULONG result = Place(entry, ParentOrRoot(parent), pos);
    m_entryCount += GetChildCount(entry) + 1;
    Broadcast(LBOX_TREEINSERTED, entry);
    return result;
}

ULONG LboxModel::InsertTree(LboxNode* entry, LboxNode* target)
{
    // The place after the target holds only for an unsorted model; otherwise Place looks up its
    // own.
    return AfterTarget(target, [&](LboxNode* parent, ULONG pos) { return InsertTree(entry, parent, pos); });
}

LboxNode* LboxModel::CloneSubtree(LboxNode* source, ULONG& count)
{
    // Level by level without recursion: each copied node gets copies of its source's children.
    LboxNode* top = CloneNode(source);
    ++count;
    // The stack order does not show in the result, since each list is filled in source order
    // before its children are taken up.
    std::vector<std::pair<LboxNode*, LboxNode*>> pending{{source, top}};
    while (!pending.empty())
    {
        auto [from, to] = pending.back();
        pending.pop_back();
        if (!from->m_children)
            continue;
        to->m_children = new LboxChildList;
        for (ULONG i = 0, n = from->m_children->Count(); i < n; ++i)
        {
            LboxNode* child = from->m_children->Get(i);
            LboxNode* copy = CloneNode(child);
            ++count;
            copy->m_parent = to;
            to->m_children->Insert(copy, LBOX_APPEND);
            pending.emplace_back(child, copy);
        }
    }
    return top;
}

LboxNode* LboxModel::CloneTree(LboxNode* source)
{
    ULONG count = 0;
    return CloneSubtree(source, count);
}

ULONG LboxModel::CopyTree(LboxNode* entry, LboxNode* parent, ULONG pos)
{
    parent = ParentOrRoot(parent);
    ULONG count = 0;
    // The whole copy is made before it is attached, so an entry can be copied under itself without
    // the walk meeting its own copy.
    LboxNode* copy = CloneSubtree(entry, count);
    if (!parent->m_children)
        parent->m_children = new LboxChildList;
    m_positionsValid = FALSE;
    copy->m_parent = parent;
    const ULONG result = parent->m_children->Insert(copy, pos);
    m_entryCount += count;
    Broadcast(LBOX_TREEINSERTED, copy);
    return result;
}

ULONG LboxModel::CopyTree(LboxNode* entry, LboxNode* target)
{
    return AfterTarget(target, [&](LboxNode* parent, ULONG pos) { return CopyTree(entry, parent, pos); });
}

void LboxModel::DropEmptyList(LboxNode* parent)
{
    // Last and LastVisible go down while a list exists and need a child in it.
    if (parent->m_children && !parent->m_children->Count())
    {
        delete parent->m_children;
        parent->m_children = nullptr;
    }
}

// The position counts in the list as it stands before the entry leaves it, and the sort mode is
// not consulted.
ULONG LboxModel::Move(LboxNode* entry, LboxNode* newParent, ULONG pos)
{
    if (!entry || !entry->m_parent)
        return 0;
    newParent = ParentOrRoot(newParent);
    // Under itself or its own subtree the entry would be cut off from the tree with it.
    if (newParent == entry || IsDescendant(entry, newParent))
        return entry->GetListPos();
    Broadcast(LBOX_MOVING, entry, newParent, pos);
    if (!newParent->m_children)
        newParent->m_children = new LboxChildList;
    m_positionsValid = FALSE;
    LboxNode* oldParent = entry->m_parent;
    LboxChildList* newList = newParent->m_children;
    LboxChildList* oldList = oldParent->m_children;
    ULONG oldPos = oldList->PosOf(entry);
    // A placeholder keeps the requested place while the entry leaves its old list, which may be
    // the same one.
    const ULONG placeholder = newList->Insert(nullptr, pos);
    // In one list A B C D, moving D to 1: the placeholder pushes D from 3 to 4. Moving A to 2: the
    // placeholder drops from 2 to 1 once A is gone, and the order is B A C D.
    if (oldList == newList && oldPos >= placeholder)
        ++oldPos;
    oldList->Remove(oldPos);
    const ULONG result = oldList == newList && oldPos < placeholder ? placeholder - 1 : placeholder;
    // When both lists are one, the placeholder keeps it from being empty here.
    DropEmptyList(oldParent);
    entry->m_parent = newParent;
    newList->Replace(result, entry);
    entry->m_listPos = result;
    Broadcast(LBOX_MOVED, entry, newParent, result);
    return result;
}

ULONG LboxModel::Move(LboxNode* entry, LboxNode* target)
{
    return AfterTarget(target, [&](LboxNode* parent, ULONG pos) { return Move(entry, parent, pos); });
}

BOOL LboxModel::Remove(LboxNode* entry)
{
    // The root is no entry.
    if (!entry || !entry->m_parent)
        return FALSE;
    Broadcast(LBOX_REMOVING, entry);
    // Counted while the subtree still exists; an entry with three descendants takes 4 off the
    // count.
    const ULONG removed = GetChildCount(entry) + 1;
    m_positionsValid = FALSE;
    LboxNode* parent = entry->m_parent;
    parent->m_children->Remove(parent->m_children->PosOf(entry));
    delete entry;
    DropEmptyList(parent);
    m_entryCount -= removed;
    Broadcast(LBOX_REMOVED, entry);
    return TRUE;
}

void LboxModel::Clear()
{
    Broadcast(LBOX_CLEARING);
    if (m_root->m_children)
    {
        for (LboxNode* top : m_root->m_children->TakeAll())
            delete top;
        delete m_root->m_children;
        m_root->m_children = nullptr;
    }
    m_entryCount = 0;
    m_positionsValid = FALSE;
    Broadcast(LBOX_CLEARED);
}

void LboxModel::ResortList(LboxNode* parent, std::vector<LboxNode*>& children)
{
    // A stable sort by the same order as FindInsertPos: equal entries keep their order.
    children = parent->m_children->TakeAll();
    // std::stable_sort needs a handler that answers consistently: of two entries, at most one may
    // sort before the other.
    auto less = [this](LboxNode* a, LboxNode* b) { return CompareNodes(a, b) == LBOXCOMPARE_LESS; };
    auto greater = [this](LboxNode* a, LboxNode* b) { return CompareNodes(a, b) == LBOXCOMPARE_GREATER; };
    // Sorting by GREATER, instead of reversing an ascending order, keeps equal entries in their
    // order here too.
    if (m_sortMode == LBOXSORT_DESCENDING)
        std::stable_sort(children.begin(), children.end(), greater);
    else
        std::stable_sort(children.begin(), children.end(), less);
    parent->m_children->Assign(children);
}

void LboxModel::Resort()
{
    Broadcast(LBOX_RESORTING);
    m_positionsValid = FALSE;
    if (m_sortMode != LBOXSORT_NONE)
    {
        // List by list; the order in which the lists are done does not matter.
        std::vector<LboxNode*> parents{m_root};
        std::vector<LboxNode*> children;
        while (!parents.empty())
        {
            LboxNode* parent = parents.back();
            parents.pop_back();
            ResortList(parent, children);
            for (LboxNode* child : children)
                if (child->m_children)
                    parents.push_back(child);
        }
    }
    Broadcast(LBOX_RESORTED);
}

void LboxModel::InvalidateEntry(LboxNode* entry)
{
    // Nothing structural changes, so the absolute positions stay valid.
    Broadcast(LBOX_ENTRYCHANGED, entry);
}
