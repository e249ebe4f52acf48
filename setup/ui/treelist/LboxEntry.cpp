/*
 * Looks after the items an entry owns by raw pointer: deletes them, copies them deeply, replaces
 * one in place and finds them by type or column.
 */
#include "setup/ui/treelist/LboxEntry.h"

#include <algorithm>
#include <utility>

LboxEntry::~LboxEntry()
{
    DeleteItems();
}

void LboxEntry::DeleteItems()
{
    while (!m_items.empty())
    {
        delete m_items.back();
        m_items.pop_back();
    }
}

void LboxEntry::CopyFrom(const LboxNode& source)
{
    LboxNode::CopyFrom(source);
    const auto* entry = dynamic_cast<const LboxEntry*>(&source);
    // A plain node has no items to give. Copying from itself must stop here too, or DeleteItems
    // would destroy the very items to be copied.
    if (!entry || entry == this)
        return;
    DeleteItems();
    for (const LboxItem* item : entry->m_items)
    {
        LboxItem* copy = item->Create();
        copy->CopyFrom(*item);
        m_items.push_back(copy);
    }
    m_userData = entry->m_userData;
    m_flags = entry->m_flags;
}

BOOL LboxEntry::ReplaceItem(LboxItem* item, USHORT index)
{
    if (index >= m_items.size() || !m_items[index])
        return FALSE;
    // The new item is in its slot before the old one's destructor runs.
    delete std::exchange(m_items[index], item);
    return TRUE;
}

LboxItem* LboxEntry::GetItem(USHORT type) const
{
    for (LboxItem* item : m_items)
        if (item && item->GetType() == type)
            return item;
    return nullptr;
}

USHORT LboxEntry::GetItemPos(const LboxItem* item) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? 0xFFFF : static_cast<USHORT>(it - m_items.begin());
}
