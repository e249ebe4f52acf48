// Turns a window's mouse and cursor-key events into selection operations of a list-like
// control in single, range or multiple mode, and scrolls by repeating the last mouse move every
// 50 ms while the button is held outside the visible area.
#pragma once

#include "gui/app/Timer.h"
#include "gui/app/Window.h"

enum SelectionMode : ULONG
{
    SINGLE_SELECTION = 1,
    RANGE_SELECTION = 2,
    MULTIPLE_SELECTION = 3
};

// What the owning control does for the engine.
class FunctionSet
{
public:
    virtual ~FunctionSet() = default;
    virtual void StartDrag() = 0;
    virtual void SetAnchor() = 0;
    virtual void ClearAnchor() = 0;
    // Moves the cursor to the entry under the point, selecting (from the anchor when one is
    // set) unless dontSelect; whether an entry is there.
    virtual BOOL MoveCursorTo(const Point& pos, BOOL dontSelect) = 0;
    virtual BOOL IsSelectedAt(const Point& pos) = 0;
    virtual void UnselectAt(const Point& pos) = 0;
    virtual void UnselectAll() = 0;
};

class SelectionEngine
{
public:
    SelectionEngine(Window* window, FunctionSet* functions);
    ~SelectionEngine();
    SelectionEngine(const SelectionEngine&) = delete;
    SelectionEngine& operator=(const SelectionEngine&) = delete;

    void SetSelectionMode(SelectionMode mode) { m_mode = mode; }
    SelectionMode GetSelectionMode() const { return m_mode; }
    void SetWindow(Window* window);
    Window* GetWindow() const { return m_window; }
    void SetFunctionSet(FunctionSet* functions) { m_functions = functions; }
    void SetVisibleArea(const Rectangle& area) { m_visibleArea = area; }
    const Rectangle& GetVisibleArea() const { return m_visibleArea; }
    // Modifier bits (KEY_SHIFT, KEY_MOD1, KEY_MOD2) added to every button-down event.
    void AddAlways(USHORT modifiers) { m_forcedModifiers = modifiers; }
    USHORT GetAddAlways() const { return m_forcedModifiers; }

    void Reset();
    BOOL SelMouseButtonDown(const MouseEvent& event);
    BOOL SelMouseMove(const MouseEvent& event);
    BOOL SelMouseButtonUp(const MouseEvent& event);
    // Before the keyboard moves the cursor; the second argument is not used.
    void CursorPosChanging(BOOL shift, BOOL mod);
    void Command(const CommandEvent& event);
    void ActivateDragMode() {}

    BOOL IsAnchorSet() const { return (m_state & STATE_ANCHOR) != 0; }
    BOOL IsAddMode() const { return (m_state & STATE_ADD) != 0; }
    BOOL IsButtonDown() const { return (m_state & STATE_BUTTONDOWN) != 0; }
    BOOL IsTimerRunning() const { return m_timer.IsActive(); }

private:
    static constexpr USHORT STATE_BUTTONDOWN = 0x0002;
    static constexpr USHORT STATE_ADD = 0x0004;
    static constexpr USHORT STATE_ANCHOR = 0x0020;
    static constexpr USHORT STATE_COMMAND = 0x0040;

    LONG TimerExpired(void*);
    BOOL OutsideVisibleArea(const Point& pos) const;
    BOOL WindowAlive() const;
    void Capture();
    void Release();
    void SetAnchorOnce();

    FunctionSet* m_functions;
    Window* m_window;
    HWND m_windowHandle = 0; // to tell whether the window still exists
    Rectangle m_visibleArea{0, 0, RECT_EMPTY, RECT_EMPTY};
    Timer m_timer;
    MouseEvent m_lastEvent;
    SelectionMode m_mode = SINGLE_SELECTION;
    USHORT m_forcedModifiers = 0;
    USHORT m_state = 0;
};
