/*
 * Turns a flat index into a block and an offset by searching the block starts, which insertion and
 * removal shift for the blocks behind the change. A change in the middle leaves the positions
 * stored in later children stale; m_numbered marks where the right ones end, and PosOf renumbers
 * from there on demand. No block is ever left empty, which First, Last and Locate rely on.
 */
#include "setup/ui/treelist/LboxChildList.h"

#include "setup/ui/treelist/LboxNode.h"

#include <algorithm>

void LboxChildList::Locate(ULONG pos, ULONG& block, ULONG& index) const
{
    // The block wanted is the one before the first that starts beyond pos. With starts 0, 512 and
    // 1025, position 600 gives block 1 and index 88.
    if (m_blocks.size() == 1)
        block = 0;
    else
        block =
            static_cast<ULONG>(std::upper_bound(m_starts.begin(), m_starts.end(), pos) - m_starts.begin()) -
            1;
    index = pos - m_starts[block];
}

LboxNode* LboxChildList::Get(ULONG pos) const
{
    if (pos >= m_count)
        return nullptr;
    ULONG block, index;
    Locate(pos, block, index);
    return m_blocks[block][index];
}

ULONG LboxChildList::Insert(LboxNode* node, ULONG pos)
{
    if (pos >= m_count)
    {
        pos = m_count;
        if (m_blocks.empty() || m_blocks.back().size() >= kBlockSize)
        {
            m_blocks.emplace_back();
            m_starts.push_back(m_count);
        }
        m_blocks.back().push_back(node);
    }
    else
    {
        ULONG block, index;
        Locate(pos, block, index);
        std::vector<LboxNode*>& entries = m_blocks[block];
        entries.insert(entries.begin() + index, node);
        for (ULONG b = block + 1; b < m_starts.size(); ++b)
            ++m_starts[b];
        // The entry that makes 1025 triggers the split: 512 stay and 513 move to a new block that
        // starts 512 further on. The later starts already count the new entry, so the split leaves
        // them alone.
        if (entries.size() > kBlockSize)
        {
            // Split in halves so that insertions around here have room on both sides.
            std::vector<LboxNode*> tail(entries.begin() + kBlockSize / 2, entries.end());
            entries.resize(kBlockSize / 2);
            m_blocks.insert(m_blocks.begin() + block + 1, std::move(tail));
            m_starts.insert(m_starts.begin() + block + 1, m_starts[block] + kBlockSize / 2);
        }
    }
    ++m_count;
    // Positions before pos are untouched and the new entry gets its own below, so the right ones
    // now end just after it. If they ended before pos already, the mark stays.
    if (m_numbered >= pos)
        m_numbered = pos + 1;
    if (node) // null only as a placeholder, replaced before anyone reads the list
        node->m_listPos = pos;
    return pos;
}

LboxNode* LboxChildList::Remove(ULONG pos)
{
    if (pos >= m_count)
        return nullptr;
    ULONG block, index;
    Locate(pos, block, index);
    std::vector<LboxNode*>& entries = m_blocks[block];
    LboxNode* node = entries[index];
    entries.erase(entries.begin() + index);
    for (ULONG b = block + 1; b < m_starts.size(); ++b)
        --m_starts[b];
    // An empty block would share its start with the next one, and at either end First or Last
    // would read from an empty vector.
    if (entries.empty())
    {
        m_blocks.erase(m_blocks.begin() + block);
        m_starts.erase(m_starts.begin() + block);
    }
    --m_count;
    m_numbered = std::min(m_numbered, pos);
    return node;
}

void LboxChildList::Replace(ULONG pos, LboxNode* node)
{
    if (pos >= m_count)
        return;
    ULONG block, index;
    Locate(pos, block, index);
    m_blocks[block][index] = node;
    // The node must not be null here. It takes over the index as it is, so neither the starts nor
    // m_numbered change.
    node->m_listPos = pos;
}

std::vector<LboxNode*> LboxChildList::TakeAll()
{
    std::vector<LboxNode*> all;
    all.reserve(m_count);
    for (const std::vector<LboxNode*>& entries : m_blocks)
        all.insert(all.end(), entries.begin(), entries.end());
    m_blocks.clear();
    m_starts.clear();
    m_count = 0;
    m_numbered = 0;
    return all;
}

void LboxChildList::Assign(const std::vector<LboxNode*>& nodes)
{
    for (LboxNode* node : nodes)
    {
        if (m_blocks.empty() || m_blocks.back().size() >= kBlockSize)
        {
            m_blocks.emplace_back();
            // The list was empty at the start, so m_count is the number already placed: 1500 nodes
            // reserve 1024, then 476.
            m_blocks.back().reserve(std::min<std::size_t>(kBlockSize, nodes.size() - m_count));
            m_starts.push_back(m_count);
        }
        m_blocks.back().push_back(node);
        node->m_listPos = m_count++;
    }
    m_numbered = m_count;
}

ULONG LboxChildList::PosOf(const LboxNode* node) const
{
    const ULONG pos = node->m_listPos;
    // A stale position can still fall below m_numbered, so it counts only if that slot really
    // holds this node.
    if (pos < m_numbered && Get(pos) == node)
        return pos;
    Renumber();
    return node->m_listPos;
}

void LboxChildList::Renumber() const
{
    if (m_numbered >= m_count)
        return;
    ULONG block, index;
    Locate(m_numbered, block, index);
    ULONG pos = m_numbered;
    // Only the first block is entered in the middle; the later ones are numbered from their first
    // entry.
    for (; block < m_blocks.size(); ++block, index = 0)
    {
        const std::vector<LboxNode*>& entries = m_blocks[block];
        for (; index < entries.size(); ++index)
            entries[index]->m_listPos = pos++;
    }
    m_numbered = m_count;
}
