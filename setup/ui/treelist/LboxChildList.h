// The child list of a tree list node: its children in order, kept in blocks of at most 1024 so
// that an insertion or a removal anywhere moves at most one block's entries, and an index
// lookup is a search over the block starts. The list positions stored in the children are
// renumbered lazily from the first changed index, so appending stays linear and a sorted
// insertion in the middle does not touch the entries behind it until a position is asked for.
#pragma once

#include "tools/Types.h"

#include <vector>

class LboxNode;

inline constexpr ULONG LBOX_APPEND = 0xFFFFFFFF;

class LboxChildList
{
public:
    LboxChildList() = default;
    LboxChildList(const LboxChildList&) = delete;
    LboxChildList& operator=(const LboxChildList&) = delete;

    ULONG Count() const { return m_count; }
    // Null beyond the end.
    LboxNode* Get(ULONG pos) const;
    LboxNode* First() const { return m_count ? m_blocks.front().front() : nullptr; }
    LboxNode* Last() const { return m_count ? m_blocks.back().back() : nullptr; }

    // At pos, or appended when pos is at or beyond the end; returns the index it got.
    ULONG Insert(LboxNode* node, ULONG pos);
    // Null beyond the end.
    LboxNode* Remove(ULONG pos);
    void Replace(ULONG pos, LboxNode* node);
    // Takes every entry out, in order.
    std::vector<LboxNode*> TakeAll();
    // An empty list filled with the nodes in this order.
    void Assign(const std::vector<LboxNode*>& nodes);

    // The index of a child of this list, renumbering the stale tail first when needed.
    ULONG PosOf(const LboxNode* node) const;

private:
    static constexpr ULONG kBlockSize = 1024;

    // Block and index within it of an index below the count.
    void Locate(ULONG pos, ULONG& block, ULONG& index) const;
    void Renumber() const;

    std::vector<std::vector<LboxNode*>> m_blocks;
    std::vector<ULONG> m_starts; // index of each block's first entry
    ULONG m_count = 0;
    mutable ULONG m_numbered = 0; // the entries before this index carry their right list position
};
