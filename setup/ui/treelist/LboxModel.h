// The tree list model: a tree of nodes under an invisible root, independent of any window. Every
// change is broadcast to the registered views, in registration order, as a numbered notification.
#pragma once

#include "setup/ui/treelist/LboxChildList.h"
#include "setup/ui/treelist/LboxNode.h"
#include "tools/Types.h"
#include "tools/containers/Link.h"

#include <vector>

class LboxView;

// Notification codes of Broadcast.
enum : USHORT
{
    LBOX_INSERTED = 1,
    LBOX_REMOVING = 2,
    LBOX_REMOVED = 3, // the entry is already deleted
    LBOX_MOVING = 4,
    LBOX_MOVED = 5,
    LBOX_CLEARING = 6,
    LBOX_TREEINSERTED = 7,
    LBOX_ENTRYCHANGED = 8,
    LBOX_RESORTING = 9,
    LBOX_RESORTED = 10,
    LBOX_CLEARED = 11,
};

enum LboxSortMode : USHORT
{
    LBOXSORT_ASCENDING = 0,
    LBOXSORT_DESCENDING = 1,
    LBOXSORT_NONE = 2,
};

// Results of CompareNodes and of the compare handler.
inline constexpr LONG LBOXCOMPARE_EQUAL = 0;
inline constexpr LONG LBOXCOMPARE_LESS = 1;    // the first sorts before the second
inline constexpr LONG LBOXCOMPARE_GREATER = 2; // the first sorts after the second

// What the compare handler is called with.
struct LboxCompareNodes
{
    LboxNode* m_first;
    LboxNode* m_second;
};

// What the clone handler is called with: it puts its copy of the source in m_copy (a handler
// result is 32 bits and cannot carry a pointer).
struct LboxCloneNode
{
    LboxNode* m_source;
    LboxNode* m_copy;
};

class LboxModel
{
public:
    LboxModel();
    LboxModel(const LboxModel&) = delete;
    LboxModel& operator=(const LboxModel&) = delete;
    // Deletes every node; views still attached are detached first.
    virtual ~LboxModel();

    // The clone handler's result, or a CreateNode copying the source.
    virtual LboxNode* CloneNode(LboxNode* source);
    virtual LboxNode* CreateNode();
    // LBOXCOMPARE_*: the compare handler's result, equal without one.
    virtual LONG CompareNodes(LboxNode* first, LboxNode* second);

    // Structural changes. A null parent is the root; LBOX_APPEND appends. Each returns the entry's
    // final list position.
    ULONG Insert(LboxNode* entry, LboxNode* parent, ULONG pos = LBOX_APPEND);
    ULONG InsertTree(LboxNode* entry, LboxNode* parent, ULONG pos);
    // After the target in the target's parent, or first at top level without a target.
    ULONG InsertTree(LboxNode* entry, LboxNode* target);
    // A copy of the entry and its subtree made node by node with CloneNode, placed unsorted.
    ULONG CopyTree(LboxNode* entry, LboxNode* parent, ULONG pos);
    ULONG CopyTree(LboxNode* entry, LboxNode* target);
    // A new parent that is the entry itself or one of its descendants is refused: nothing moves,
    // nothing is broadcast, and the result is the entry's current list position.
    ULONG Move(LboxNode* entry, LboxNode* newParent, ULONG pos);
    ULONG Move(LboxNode* entry, LboxNode* target);
    BOOL Remove(LboxNode* entry);
    void Clear();
    // A copy of the entry and its subtree, made with CloneNode and not yet in the model (for
    // InsertTree).
    LboxNode* CloneTree(LboxNode* source);
    // Every child list sorted again by the sort mode; equal entries keep their order.
    void Resort();
    void InvalidateEntry(LboxNode* entry);

    // Depth-first navigation; the root is never returned. The depth counter, where given, follows
    // the levels the walk goes down (+1) and up (-1).
    LboxNode* First() const;
    LboxNode* Next(LboxNode* entry, LONG* depth = nullptr) const;
    LboxNode* Prev(LboxNode* entry, LONG* depth = nullptr) const;
    LboxNode* Last() const;
    LboxNode* FirstChild(LboxNode* entry) const;
    LboxNode* NextSibling(LboxNode* entry) const;
    LboxNode* PrevSibling(LboxNode* entry) const;
    LboxNode* LastSibling(LboxNode* entry) const;
    LboxNode* GetParent(const LboxNode* entry) const;
    ULONG GetDepth(const LboxNode* entry) const;
    LboxNode* GetTopLevelAncestor(LboxNode* entry) const;
    BOOL IsDescendant(const LboxNode* ancestor, const LboxNode* entry) const;
    BOOL HasChild(const LboxNode* parent, const LboxNode* entry) const;
    LboxNode* GetEntryAtAbsPos(ULONG pos);
    ULONG GetAbsPos(const LboxNode* entry);
    // The number of the entry's descendants.
    ULONG GetChildCount(const LboxNode* entry) const;

    // Navigation through what a view shows: an entry that is not expanded there has no children.
    LboxNode* NextVisible(const LboxView* view, LboxNode* entry, LONG* depth = nullptr) const;
    LboxNode* PrevVisible(const LboxView* view, LboxNode* entry, LONG* depth = nullptr) const;
    // n steps, fewer when the walk ends first; n returns the steps taken.
    LboxNode* NextVisible(const LboxView* view, LboxNode* entry, ULONG& n) const;
    LboxNode* PrevVisible(const LboxView* view, LboxNode* entry, ULONG& n) const;
    LboxNode* LastVisible(const LboxView* view) const;
    BOOL IsVisible(const LboxView* view, const LboxNode* entry) const;
    ULONG GetVisiblePos(LboxView* view, const LboxNode* entry) const;
    ULONG GetVisibleCount(LboxView* view) const;
    ULONG GetVisibleChildCount(const LboxView* view, LboxNode* entry) const;
    ULONG GetSelectedChildCount(const LboxView* view, LboxNode* entry) const;
    LboxNode* FirstSelected(const LboxView* view) const;
    LboxNode* NextSelected(const LboxView* view, LboxNode* entry) const;
    LboxNode* PrevSelected(const LboxView* view, LboxNode* entry) const;
    LboxNode* LastSelected(const LboxView* view) const;
    // FALSE when the flag already had the value.
    BOOL Select(LboxView* view, LboxNode* entry, BOOL on);
    // Select on every descendant (not the entry); the number that changed.
    ULONG SelectChildren(LboxView* view, LboxNode* entry, BOOL on);
    void SelectAll(LboxView* view, BOOL on);
    void Expand(LboxView* view, LboxNode* entry);
    void Collapse(LboxView* view, LboxNode* entry);

    // Registration: a view is added once; the view count follows, from where SetViewCount put it.
    void InsertView(LboxView* view);
    void RemoveView(LboxView* view);
    USHORT GetViewCount() const { return m_viewCount; }
    void SetViewCount(USHORT count) { m_viewCount = count; }
    void Broadcast(USHORT code, LboxNode* entry = nullptr, LboxNode* entry2 = nullptr, ULONG pos = 0);

    ULONG GetEntryCount() const { return m_entryCount; }
    LboxNode* GetRoot() const { return m_root; }
    void SetCloneHdl(const Link& link) { m_cloneHdl = link; }
    const Link& GetCloneHdl() const { return m_cloneHdl; }
    void SetCompareHdl(const Link& link) { m_compareHdl = link; }
    const Link& GetCompareHdl() const { return m_compareHdl; }
    void SetSortMode(LboxSortMode mode) { m_sortMode = mode; }
    LboxSortMode GetSortMode() const { return m_sortMode; }

private:
    LboxNode* ParentOrRoot(LboxNode* parent) const { return parent ? parent : m_root; }
    // Where a new entry goes in the parent's list: the given position when unsorted, else a
    // bisection (before an equal entry it meets), LBOX_APPEND past the end.
    ULONG FindInsertPos(LboxNode* entry, LboxNode* parent, ULONG pos);
    ULONG Place(LboxNode* entry, LboxNode* parent, ULONG pos);
    // Sorts the parent's list; children returns its entries in their new order.
    void ResortList(LboxNode* parent, std::vector<LboxNode*>& children);
    LboxNode* CloneSubtree(LboxNode* source, ULONG& count);
    void NumberAll();
    // A parent whose list became empty loses it.
    static void DropEmptyList(LboxNode* parent);
    // Target variants: the change at the place after the target, or first at top level.
    template <class Change> ULONG AfterTarget(LboxNode* target, Change change)
    {
        return target ? change(target->m_parent, target->GetListPos() + 1) : change(m_root, 0);
    }

    std::vector<LboxView*> m_views;
    ULONG m_entryCount = 0;
    Link m_cloneHdl;
    Link m_compareHdl;
    LboxSortMode m_sortMode = LBOXSORT_NONE;
    USHORT m_viewCount = 1;
    BOOL m_positionsValid = FALSE;
    LboxNode* m_root;
};
