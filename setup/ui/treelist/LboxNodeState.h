// What one view keeps of one node: its place among the view's visible nodes and its flags.
#pragma once

#include "tools/Types.h"

class LboxNode;
class LboxView;

inline constexpr USHORT LBOXSTATE_SELECTED = 0x0001;
inline constexpr USHORT LBOXSTATE_EXPANDED = 0x0002;
inline constexpr USHORT LBOXSTATE_CURSOR = 0x0004; // the entry carries the control's keyboard cursor
inline constexpr USHORT LBOXSTATE_FRAMED = 0x0008; // the tree draws a frame around the entry

class LboxNodeState
{
public:
    LboxNodeState() = default;
    // A copy takes the visible position and the flags without the selected and cursor bits.
    LboxNodeState(const LboxNodeState& other)
        : m_visPos(other.m_visPos), m_flags(other.m_flags & ~(LBOXSTATE_SELECTED | LBOXSTATE_CURSOR))
    {
    }
    LboxNodeState& operator=(const LboxNodeState& other)
    {
        m_visPos = other.m_visPos;
        m_flags = other.m_flags & ~(LBOXSTATE_SELECTED | LBOXSTATE_CURSOR);
        return *this;
    }
    virtual ~LboxNodeState() = default;

    ULONG GetVisiblePos() const { return m_visPos; }
    USHORT GetFlags() const { return m_flags; }
    void SetFlags(USHORT flags) { m_flags = flags; }
    BOOL IsSelected() const { return (m_flags & LBOXSTATE_SELECTED) != 0; }
    BOOL IsExpanded() const { return (m_flags & LBOXSTATE_EXPANDED) != 0; }
    BOOL HasCursor() const { return (m_flags & LBOXSTATE_CURSOR) != 0; }
    BOOL IsFramed() const { return (m_flags & LBOXSTATE_FRAMED) != 0; }

private:
    friend class LboxView;

    ULONG m_visPos = 0;
    USHORT m_flags = 0;
    // The node's chain of states, one per view.
    const LboxView* m_view = nullptr;
    LboxNodeState* m_nextOfNode = nullptr;
};
