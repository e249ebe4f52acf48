// The 144-byte record a dragged field travels in (also the name of its private drag format):
// four texts of 32 bytes, then the table window, the field's place in its list, its key flag and
// type, each 32 bits. A pointer does not fit the window field, so it holds an id that the join
// view which made it gave the window; a drop looks the id up and refuses one it never gave.
#pragma once

#include "dqa/DqaDesignModel.h"

#include <map>

inline constexpr ULONG DQA_TAB_DRAG_SIZE = 144;
inline constexpr const char* DQA_TAB_DRAG_FORMAT = "DqaTabDragInfo";

// Texts longer than 31 characters are cut; window is the registry id.
void PackTabDragInfo(const DqaTabDragInfo& info, ULONG window, BYTE (&record)[DQA_TAB_DRAG_SIZE]);
// A record from anywhere: each text ends at its 32nd byte whatever the sender wrote.
void UnpackTabDragInfo(const BYTE (&record)[DQA_TAB_DRAG_SIZE], DqaTabDragInfo& info, ULONG& window);

// Ids of the windows of one view. Ids are never reused, in no view, so an id of a closed window
// or of another view's window is not found.
// A fresh id, never 0.
ULONG NextTabDragId();

template <class W> class DqaTabDragRegistry
{
public:
    ULONG Register(W* window)
    {
        const ULONG id = NextTabDragId();
        m_windows[id] = window;
        return id;
    }
    void Forget(W* window)
    {
        std::erase_if(m_windows, [&](const auto& entry) { return entry.second == window; });
    }
    void Clear() { m_windows.clear(); }
    W* Find(ULONG id) const
    {
        const auto found = m_windows.find(id);
        return found == m_windows.end() ? nullptr : found->second;
    }

private:
    std::map<ULONG, W*> m_windows;
};
