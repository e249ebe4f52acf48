// A node of a tree list model: its parent, its children (a list that exists exactly while it has
// any) and its two position words. The model owns every node; a node deletes its subtree.
#pragma once

#include "tools/Types.h"

class LboxChildList;
class LboxNodeState;

class LboxNode
{
public:
    LboxNode() = default;
    LboxNode(const LboxNode&) = delete;
    LboxNode& operator=(const LboxNode&) = delete;
    // Deletes the subtree first, children before their parents, each through its own destructor.
    virtual ~LboxNode();
    // Copies the position words; derived entries copy their contents.
    virtual void CopyFrom(const LboxNode& source);

    // The parent as stored: the root for a top-level entry, null for the root.
    LboxNode* GetParentNode() const { return m_parent; }
    BOOL HasChildren() const { return m_children != nullptr; }
    const LboxChildList* GetChildList() const { return m_children; }
    // The index in the parent's child list (0 for the root).
    ULONG GetListPos() const;

private:
    friend class LboxModel;
    friend class LboxChildList;
    friend class LboxView;

    LboxNode* m_parent = nullptr;
    LboxChildList* m_children = nullptr;
    ULONG m_absPos = 0; // valid while the model's positions are
    mutable ULONG m_listPos = 0;
    LboxNodeState* m_states = nullptr; // one per view that shows the node, linked through the states
};
