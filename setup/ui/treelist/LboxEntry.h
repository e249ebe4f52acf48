// An entry of the tree list box: a node made of items in column order, with a pointer for the
// control's owner and entry flags; and the state a control keeps of it, one size record per item.
#pragma once

#include "setup/ui/treelist/LboxItem.h"
#include "setup/ui/treelist/LboxNode.h"
#include "setup/ui/treelist/LboxNodeState.h"

#include <vector>

inline constexpr USHORT LBOXENTRY_CHILDRENONDEMAND = 0x0001; // expandable before it has children
inline constexpr USHORT LBOXENTRY_DRAGGED = 0x0002;          // during a drag
inline constexpr USHORT LBOXENTRY_MARKED = 0x0004;           // node image on a hatched background
inline constexpr USHORT LBOXENTRY_NOCHILDREN = 0x0008;       // an expansion found none: no button

class LboxEntry : public LboxNode
{
public:
    LboxEntry() = default;
    // Deletes the items last to first.
    ~LboxEntry() override;
    // The node words, a copy of every item (made with its Create and CopyFrom), user data and
    // flags; from a plain node only the node words.
    void CopyFrom(const LboxNode& source) override;

    void AddItem(LboxItem* item) { m_items.push_back(item); }
    // Puts the item at the index and deletes the old one; FALSE (the item still the caller's)
    // when the slot is empty.
    BOOL ReplaceItem(LboxItem* item, USHORT index);
    // The first item of the type, or null.
    LboxItem* GetItem(USHORT type) const;
    LboxItem* GetItemAt(USHORT index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    USHORT GetItemCount() const { return static_cast<USHORT>(m_items.size()); }
    // The item's column, 0xFFFF when it is not one of this entry's.
    USHORT GetItemPos(const LboxItem* item) const;

    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    USHORT GetFlags() const { return m_flags; }
    void SetFlags(USHORT flags) { m_flags = flags; }
    BOOL HasChildrenOnDemand() const { return (m_flags & LBOXENTRY_CHILDRENONDEMAND) != 0; }

private:
    void DeleteItems();

    std::vector<LboxItem*> m_items;
    void* m_userData = nullptr;
    USHORT m_flags = 0;
};

class LboxEntryState : public LboxNodeState
{
public:
    // count zeroed records.
    void InitSizes(USHORT count) { m_sizes.assign(count, LboxItemSize{}); }
    USHORT GetSizeCount() const { return static_cast<USHORT>(m_sizes.size()); }
    // Null beyond the records.
    LboxItemSize* GetSize(USHORT index) { return index < m_sizes.size() ? &m_sizes[index] : nullptr; }

private:
    std::vector<LboxItemSize> m_sizes;
};
