// A child window that the user drags out of its parent into a floating frame of its own and back
// (tool boxes and split windows derive from it). Docked it is a child of its docking parent;
// floating it is the only child of a DockingFloatWindow, which hands the frame's events back to
// it. A drag runs the floating frame's tracking loop in docking mode, and StartDocking, Docking
// and EndDocking decide where the window goes.
#pragma once

#include "gui/app/FloatingWindow.h"

class DockingFloatWindow;

inline constexpr SHORT WINDOW_DOCKINGWINDOW = 367;
// Mouse actions float and dock the window.
inline constexpr WinBits WB_DOCKABLE = 0x4000;

class DockingWindow : public Window, public DockingClient
{
public:
    DockingWindow(SHORT type, Window* parent, WinBits winBits);
    explicit DockingWindow(Window* parent, WinBits winBits = 0);
    DockingWindow(Window* parent, const ResId& id);
    ~DockingWindow() override;

    void StartDocking() override;
    // Whether the window would float; the default keeps the current mode.
    BYTE Docking(const Point& pos, Rectangle& rect) override;
    // Applies a drag's result (screen pixels); nothing for a cancelled drag.
    void EndDocking(const Rectangle& rect, BYTE floating) override;
    virtual BYTE PrepareToggleFloatingMode();
    virtual void ToggleFloatingMode();
    virtual void Zoom();
    virtual void PopupModeEnd();
    virtual void Resizing(Size& size);
    // Hides the floating frame and the window.
    virtual BYTE Close();

    void MouseButtonDown(const MouseEvent& event) override;
    long ParentNotify(const NotifyEvent& event) override;

    void SetFloatingMode(BYTE floating);
    BOOL IsFloatingMode() const { return m_floatWin != nullptr; }
    FloatingWindow* GetFloatingWindow() const;
    Window* GetDockingParent() const { return m_dockingParent; }
    // A host that lays the window out (the split window) becomes its docking parent while it holds it.
    void ImplSetDockingParent(Window* parent) { m_dockingParent = parent; }
    // No 3D border and no sizing for the floating frame.
    void ResetFloatStyle() { m_floatStyle &= static_cast<WinBits>(~(WB_3DLOOK | WB_SIZEABLE)); }

    Window* ImplGetDockingWindow() override { return this; }
    FloatingWindow* ImplGetFloatingFrame() const override { return GetFloatingWindow(); }
    WinBits ImplGetFloatStyle() const override { return m_floatStyle; }
    BOOL ImplIsDockable() const override { return m_dockable; }

private:
    void ImplInitDocking();
    void ImplReadRes(const ResId& id);
    // A left press of the window or one of its children: a double click toggles the mode, a
    // single one starts a drag. FALSE when the press is not one of these.
    BOOL ImplDockingPress(const MouseEvent& event);

    WinBits m_floatStyle = 0;
    BYTE m_dockable = 0;
    DockingFloatWindow* m_floatWin = nullptr;
    Window* m_dockingParent = nullptr;
    Point m_floatPos;
    Point m_dockedPos;
};

// The floating frame of a docking window: its frame events go back to the window it hosts.
class DockingFloatWindow : public FloatingWindow
{
public:
    DockingFloatWindow(Window* parent, WinBits winBits, DockingWindow* docking);
    ~DockingFloatWindow() override;

    void Move() override;
    void Resize() override;
    BOOL Close() override;
    void Zoom() override;
    void PopupModeEnd() override;
    void Resizing(Size& size) override;

    DockingWindow* GetDockingWindow() const { return m_docking; }

private:
    DockingWindow* m_docking;
};
