#include "setup/ui/treelist/LboxNode.h"

#include "setup/ui/treelist/LboxChildList.h"

#include <vector>

LboxNode::~LboxNode()
{
    if (!m_children)
        return;
    // Without recursion, so that a deep chain cannot exhaust the stack: a node is deleted once
    // its children have been taken out and deleted.
    std::vector<LboxNode*> pending;
    {
        std::vector<LboxNode*> children = m_children->TakeAll();
        pending.assign(children.rbegin(), children.rend());
    }
    delete m_children;
    m_children = nullptr;
    while (!pending.empty())
    {
        LboxNode* node = pending.back();
        if (node->m_children)
        {
            std::vector<LboxNode*> children = node->m_children->TakeAll();
            delete node->m_children;
            node->m_children = nullptr;
            pending.insert(pending.end(), children.rbegin(), children.rend());
            continue;
        }
        pending.pop_back();
        delete node;
    }
}

void LboxNode::CopyFrom(const LboxNode& source)
{
    m_absPos = source.m_absPos;
    m_listPos = source.m_listPos;
}

ULONG LboxNode::GetListPos() const
{
    return m_parent && m_parent->m_children ? m_parent->m_children->PosOf(this) : 0;
}
