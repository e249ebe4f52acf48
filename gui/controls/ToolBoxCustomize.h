// The one customize manager of the process: the list of tool boxes that take part, customize
// mode for all of them, and the drag that moves an item, resizes an embedded window or sizes
// the lines of a docked box. A finished drag is reported to the box it started from.
#pragma once

#include "tools/containers/Rectangle.h"

#include <vector>

class Accelerator;
class ToolBox;

class ToolBoxCustomizeManager
{
public:
    // The manager, or null before the first box needed it.
    static ToolBoxCustomizeManager* Get();
    static ToolBoxCustomizeManager& Instance();
    // The box leaves the list; the manager goes with the last one.
    static void Leave(ToolBox* box);

    ToolBoxCustomizeManager();
    ~ToolBoxCustomizeManager();
    ToolBoxCustomizeManager(const ToolBoxCustomizeManager&) = delete;
    ToolBoxCustomizeManager& operator=(const ToolBoxCustomizeManager&) = delete;

    void Enter(ToolBox* box);
    const std::vector<ToolBox*>& GetBoxes() const { return m_boxes; }
    ToolBox* GetBox() const { return m_box; }
    BOOL IsTracking() const { return m_tracking; }
    BOOL IsCustomizeMode() const { return m_mode; }
    void SetCustomizeMode(BOOL on) { m_mode = on; }
    const Rectangle& GetTrackingRect() const { return m_trackRect; }

    void StartDrag(ToolBox* box, const Point& pos, const Rectangle& rect, USHORT edge, BOOL resizeWindow,
                   void* data);
    void MoveDrag(const Point& pos);
    void EndDrag(BOOL accepted);
    // The frame over the dragged item (not for window resizes), then the tracking again.
    void ShowDragFrame();
    // The first listed box whose window overlaps the screen rectangle: floating ones first.
    ToolBox* FindBox(const Rectangle& screenRect) const;
    // Where an item dropped at the point (box pixels) goes in the box.
    static USHORT GetInsertPos(ToolBox* box, const Point& pos);

private:
    LONG AccelSelect(void* accel);
    void SizeLines(const Point& pos);

    std::vector<ToolBox*> m_boxes;
    ToolBox* m_box = nullptr;
    Point m_offset;
    Point m_startPos;
    Rectangle m_trackRect;
    Rectangle m_startRect;
    Accelerator* m_accel = nullptr;
    LONG m_minWidth = 0;
    LONG m_maxWidth = 0;
    USHORT m_edge = 0;
    USHORT m_savedLines = 0;
    void* m_data = nullptr;
    BOOL m_mode = FALSE;
    BOOL m_resizeWindow = FALSE;
    BOOL m_tracking = FALSE;
};
