// Library windows in direct manipulation: drop targets (QueryDrop and Drop), drag sources
// answering render, print, discard and end-of-conversation requests, paints held back while a
// drag runs, and the right-button document drag of a frame's system menu.
#pragma once

#include "gui/base/LuData.h"
#include "tools/containers/Pair.h"

class Window;
class Rectangle;

inline constexpr ULONG DROP_MOVE = 1;
inline constexpr ULONG DROP_COPY = 2;
inline constexpr ULONG DROP_LINK = 3;

class DropEvent
{
public:
    DropEvent() = default;
    DropEvent(ULONG action, const Point& pos, BOOL leaving, BOOL defaultAction)
        : m_action(action), m_pos(pos), m_leaving(leaving ? 1 : 0), m_default(defaultAction ? 1 : 0)
    {
    }
    ULONG GetAction() const { return m_action; }
    void SetAction(ULONG action) { m_action = action; }
    const Point& GetPosPixel() const { return m_pos; }
    BOOL IsLeaveWindow() const { return m_leaving; }
    BOOL IsDefaultAction() const { return m_default; }

private:
    ULONG m_action = DROP_MOVE;
    Point m_pos;
    BYTE m_leaving = 0;
    BYTE m_default = 0;
};

inline constexpr ULONG WM_LU_RENDERDATA = WM_USER + 160;
inline constexpr ULONG WM_LU_DRAGPAINT = WM_USER + 161;
inline constexpr ULONG WM_LU_FREEDATA = WM_USER + 162;

// TRUE for the messages HandleDragMessage takes.
BOOL IsDragMessage(ULONG msg);
MRESULT HandleDragMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// A paint that falls due while a drag runs (null: the whole window), and their delivery.
void PostDragPaint(Window* window, const Rectangle* pixelRect);
void FlushDragPaints();
// Rectangles still held (for the tests of their freeing).
ULONG GetHeldDragPaintCount();

// The system menu of a frame gets the document-drag subclass.
void SubclassSysMenuForDrag(HWND frame);
