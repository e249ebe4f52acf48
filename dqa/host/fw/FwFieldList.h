// The framework's list of a table's fields: one line per entry, each with a key flag (drawn
// bold) and a type code; a click selects, a double click calls its handler, and a press dragged
// further than a few pixels starts a drag of the entry it began on. While something is dragged
// over it the entry under the pointer is framed; a derived list decides what it takes.
#pragma once

#include "gui/app/Window.h"
#include "tools/containers/Link.h"

#include <vector>

class DropEvent;

inline constexpr USHORT FW_FIELD_NONE = 0xFFFF;

struct FwFieldEntry
{
    String text;
    LONG key = 0;
    LONG type = 0;
};

class FwFieldList : public Window
{
public:
    explicit FwFieldList(Window* parent, WinBits bits = WB_BORDER);

    USHORT InsertEntry(const String& text, LONG key, LONG type);
    void Clear();
    USHORT GetEntryCount() const { return static_cast<USHORT>(m_entries.size()); }
    const FwFieldEntry& GetEntry(USHORT pos) const { return m_entries[pos]; }
    void SelectEntryPos(USHORT pos);
    USHORT GetSelectEntryPos() const { return m_selected; }
    // Scrolls so that the entry is the first one shown; the scroll handler is called.
    void SetTopEntry(USHORT pos);
    USHORT GetTopEntry() const { return m_top; }
    LONG GetEntryHeight() const;
    // The entry at an output point, FW_FIELD_NONE when there is none.
    USHORT GetEntryAt(const Point& pos) const;
    // The entry's row in output coordinates (above or below the list when it is not shown).
    Rectangle GetEntryRect(USHORT pos) const;
    // Pressed, then moved this far: a drag.
    static constexpr LONG kDragDistance = 3;

    void SetDoubleClickHdl(const Link& link) { m_doubleClickHdl = link; }
    void SetScrollHdl(const Link& link) { m_scrollHdl = link; }
    // The entry of the last double click.
    USHORT GetClickedEntry() const { return m_clicked; }

    void Paint(const Rectangle& rect) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseMove(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;
    void KeyInput(const KeyEvent& event) override;
    BOOL QueryDrop(DropEvent& event) override;
    BOOL Drop(const DropEvent& event) override;

protected:
    // The press on the entry became a drag; the list has released the mouse.
    virtual void StartDrag(USHORT entry) { (void)entry; }
    // Whether a drop on the entry under the pointer is taken, and the drop itself.
    virtual BOOL AcceptsDrop(USHORT entry)
    {
        (void)entry;
        return FALSE;
    }
    virtual BOOL DropOnEntry(USHORT entry)
    {
        (void)entry;
        return FALSE;
    }

private:
    void FrameDropEntry(USHORT entry);

    std::vector<FwFieldEntry> m_entries;
    USHORT m_selected = FW_FIELD_NONE;
    USHORT m_top = 0;
    USHORT m_clicked = FW_FIELD_NONE;
    USHORT m_pressEntry = FW_FIELD_NONE;
    USHORT m_framed = FW_FIELD_NONE;
    Point m_pressPos;
    Link m_doubleClickHdl;
    Link m_scrollHdl;
};
