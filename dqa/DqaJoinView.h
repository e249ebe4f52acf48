// The upper area of the graphic design: the table windows of the query, moved and resized with
// the mouse, and the lines of the joins between their fields.
#pragma once

#include "dqa/DqaDesignModel.h"
#include "dqa/DqaTabDragRecord.h"
#include "gui/app/Window.h"

#include <functional>
#include <memory>
#include <vector>

class DqaTableWin;

class DqaJoinView : public Window
{
public:
    DqaJoinView(Window* parent, DqaDesignModel& model);
    ~DqaJoinView() override;

    DqaDesignModel& GetModel() const { return m_model; }
    // A field to be placed visible in the grid (a double click in a field list).
    void SetPlaceFieldHandler(std::function<void(const DqaTabDragInfo&)> handler)
    {
        m_placeField = std::move(handler);
    }
    // The grid's columns changed behind its back (a table was removed).
    void SetColumnsChangedHandler(std::function<void()> handler) { m_columnsChanged = std::move(handler); }

    DqaTableWin* AddTable(const String& qualifier, const String& table, const String& alias);
    BOOL RemoveTable(const String& alias);
    // The close button's removal, run once the button's handler has ended.
    void RequestRemoval(DqaTableWin* window);
    // Windows for every table the design holds (after it was read or cleared).
    void Rebuild();
    void Clear();
    void Activate(DqaTableWin* window);
    // False when an equal join is held already.
    bool AddJoin(const DqaDesignJoin& join);
    void PlaceField(const DqaTabDragInfo& info);
    DqaTableWin* FindByAlias(const String& alias) const;
    USHORT CountSameTable(const String& table) const;
    BOOL IsJoined(const DqaTableWin* window) const;
    const std::vector<std::unique_ptr<DqaTableWin>>& GetTableWindows() const { return m_windows; }
    // The window a drag record names, when this view made it.
    DqaTableWin* FindDragSource(ULONG id) const { return m_registry.Find(id); }
    // The table window of the field being dragged, when the drag carries a record this view
    // made for a field its window still has; info gets the record.
    DqaTableWin* GetDraggedField(DqaTabDragInfo& info) const;
    ULONG RegisterWindow(DqaTableWin* window) { return m_registry.Register(window); }

    void StartMove(DqaTableWin* window, const Point& pos);
    void StartResize(DqaTableWin* window, const Point& pos, USHORT edges);
    BOOL IsTracking() const { return m_tracked != nullptr; }
    void Scroll(LONG delta, BOOL horizontal);
    void RepaintJoins();
    void RebuildFreeArea();
    const std::vector<Rectangle>& GetFreeArea() const { return m_freeArea; }
    // The four points of a join's line.
    std::vector<Point> JoinPoints(const DqaDesignJoin& join) const;
    // The description of the first join with an end within 5 pixels, empty when none.
    String JoinTextAt(const Point& pos) const;
    // A window moved or was resized by other means: the design keeps its rectangle.
    void WindowMoved(DqaTableWin* window);

    void Paint(const Rectangle& rect) override;
    void Resize() override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseMove(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;

private:
    DqaTableWin* CreateWindow(std::size_t index, const Point& pos, const Size& size);
    Point NextPosition() const;
    LONG RemovalHdl(void* id);

    DqaDesignModel& m_model;
    std::vector<std::unique_ptr<DqaTableWin>> m_windows;
    DqaTabDragRegistry<DqaTableWin> m_registry;
    std::vector<Rectangle> m_freeArea;
    std::function<void(const DqaTabDragInfo&)> m_placeField;
    std::function<void()> m_columnsChanged;
    DqaTableWin* m_tracked = nullptr;
    BYTE m_resizing = 0;
    USHORT m_edges = 0;
    Rectangle m_trackRect;
    Point m_lastPos;
    ULONG m_removalEvent = 0;
};
