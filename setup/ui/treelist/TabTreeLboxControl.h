// A tree control whose entries have several text columns at user tab stops: an entry's text is
// written with tab characters between its columns and split into one text item per column.
#pragma once

#include "setup/ui/treelist/TreeLboxControl.h"

inline constexpr USHORT LBOXCOLUMN_ALL = 0xFFFF;
inline constexpr LONG LBOXROW_NOTFOUND = -1;

class TabTreeLboxControl : public TreeLboxControl
{
public:
    TabTreeLboxControl(Window* parent, WinBits style = 0);
    TabTreeLboxControl(Window* parent, const ResId& id);
    ~TabTreeLboxControl() override;

    // stops: the count, then the positions in the unit; null is ignored.
    void SetTabStops(const LONG* stops, MapUnit unit);
    void SetTabPos(USHORT index, LONG pos, MapUnit unit);
    // The alignment bits (LBOXTAB_ADJUST_FLAGS) of one stop.
    void SetTabAlign(USHORT index, USHORT flags);
    USHORT GetTabAlign(USHORT index) const;
    USHORT GetTabStopCount() const { return static_cast<USHORT>(m_userTabs.size()); }
    LONG GetTabStopPos(USHORT index) const { return index < m_userTabs.size() ? m_userTabs[index].m_pos : 0; }

    // The tree's tabs, the text column at stop 0, a column per further stop; the stop count.
    USHORT SetTabs() override;
    void InitEntry(LboxEntry* entry, const String& text, const Image& collapsed,
                   const Image& expanded) override;

    // A top-level entry of the row, after skip empty columns (none for 0xFFFF).
    LboxEntry* InsertRow(const String& text, ULONG pos = LBOX_APPEND, USHORT skip = 0xFFFF);
    // The parts of the text into the text items from the column on (all of them, emptying the
    // rest, for LBOXCOLUMN_ALL).
    void SetColumnTexts(const String& text, LboxEntry* entry, USHORT column = LBOXCOLUMN_ALL);
    void SetColumnTexts(const String& text, ULONG row, USHORT column = LBOXCOLUMN_ALL);
    // LBOXCOLUMN_ALL: every column joined with tabs, none before a part while nothing came yet.
    String GetColumnText(const LboxEntry* entry, USHORT column) const;
    String GetColumnText(ULONG row, USHORT column) const;
    // The depth-first index of the first entry whose column text is the text.
    LONG FindRow(const String& text, USHORT column) const;

private:
    LONG ToPixel(LONG pos, MapUnit unit) const;
    // The part of the text up to the next tab from index on; index moves past that tab.
    static String NextPart(const String& text, USHORT& index, BOOL& more);
    void Changed();

    String m_pendingText;
    std::vector<LboxTab> m_userTabs;
};
