// One table of the graphic design in the join view: a close button, the alias as title and the
// list of the table's fields, from which fields are dragged onto another field (a join) or
// into the grid.
#pragma once

#include "dqa/DqaDesignModel.h"
#include "dqa/host/fw/FwFieldList.h"
#include "gui/controls/Button.h"

class DqaJoinView;
class DqaTableWin;

inline constexpr USHORT DQA_EDGE_TOP = 1;
inline constexpr USHORT DQA_EDGE_BOTTOM = 2;
inline constexpr USHORT DQA_EDGE_LEFT = 4;
inline constexpr USHORT DQA_EDGE_RIGHT = 8;

class DqaFieldListBox : public FwFieldList
{
public:
    explicit DqaFieldListBox(DqaTableWin& window);

    // The record a drag of the entry carries, with the id of this window in its view.
    void MakeDragRecord(USHORT entry, BYTE (&record)[144]) const;

protected:
    void StartDrag(USHORT entry) override;
    BOOL AcceptsDrop(USHORT entry) override;
    BOOL DropOnEntry(USHORT entry) override;

private:
    LONG DoubleClickHdl(void*);
    LONG ScrollHdl(void*);

    DqaTableWin& m_window;
};

class DqaTableWinTitle : public Window
{
public:
    explicit DqaTableWinTitle(DqaTableWin& window);
    void Paint(const Rectangle& rect) override;
    void MouseButtonDown(const MouseEvent& event) override;

private:
    DqaTableWin& m_window;
};

class DqaTableWin : public Window
{
public:
    DqaTableWin(DqaJoinView& view, std::size_t index);
    ~DqaTableWin() override;

    DqaJoinView& GetView() const { return m_view; }
    // The window's place in the design's table list (it changes when one before it goes).
    std::size_t GetIndex() const { return m_index; }
    void SetIndex(std::size_t index) { m_index = index; }
    const DqaDesignTable& GetTable() const;
    ULONG GetDragId() const { return m_dragId; }
    DqaFieldListBox& GetFieldList() { return m_list; }
    const DqaFieldListBox& GetFieldList() const { return m_list; }
    DqaTableWinTitle& GetTitle() { return m_title; }
    PushButton& GetCloseButton() { return m_close; }

    // Fills the title and the field list once, from the design's record of the table.
    void Fill();
    void Activate();
    void SetActive(BOOL active);
    BOOL IsActive() const { return m_active; }
    // The vertical middle of the entry's row in join view coordinates, kept within the list.
    LONG FieldY(LONG position) const;
    BOOL HasOwnAlias() const;
    USHORT EdgesAt(const Point& pos) const;

    void Resize() override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseMove(const MouseEvent& event) override;

private:
    LONG CloseHdl(void*);

    DqaJoinView& m_view;
    std::size_t m_index;
    ULONG m_dragId;
    PushButton m_close;
    DqaTableWinTitle m_title;
    DqaFieldListBox m_list;
    BYTE m_active = 0;
    BYTE m_filled = 0;
};
