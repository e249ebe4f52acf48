// Document windows inside the application window: the MDI application (arrangement, the window
// list, keyboard switching), the MDI window, and the application-window layout that keeps the
// document area clear of the application window's other children.
#pragma once

#include "gui/app/Application.h"
#include "gui/app/SysWin.h"

class PopupMenu;
class MDIWindow;

class MDIApplication : public Application
{
public:
    // Compiled into the program: the application constructor, then the MDI flag.
    MDIApplication();

    static void Tile();
    static void Horizontal();
    static void Vertical();
    static void Cascade();
    // Arranges the icons of the minimized windows.
    static void Arrange();
    // FALSE when a window refused to close.
    static BOOL CloseAll();
    static MDIWindow* GetActiveWindow();
    static MDIWindow* ActivateNextWindow();
    static USHORT GetWindowCount();
    static USHORT GetVisibleWindowCount();
    static void SetMDIMenu(PopupMenu* menu);
    static PopupMenu* GetMDIMenu();
};

class MDIWindow : public WorkWindow
{
public:
    MDIWindow(WorkWindow* parent,
              WinBits winBits = WB_MOVEABLE | WB_SIZEABLE | WB_MINABLE | WB_MAXABLE | WB_CLOSEABLE);
    MDIWindow(WorkWindow* parent, const ResId& id);
    ~MDIWindow() override;

    BOOL IsMDIActivate() const { return m_mdiActive != 0; }
    BOOL ImplIsInActivation() const { return m_inActivation != 0; }
    // Deactivate has been called since the last Activate: by the frame's deactivation or by the
    // document switch, whichever comes first; the other one does not call it again.
    BOOL ImplIsDeactivated() const { return m_deactivated != 0; }
    void ImplSetDeactivated(BOOL on) { m_deactivated = on ? 1 : 0; }

private:
    friend void MdiActivate(MDIWindow* window, BOOL activate);
    void ImplInitMDI();

    BYTE m_mdiActive = 0;
    BYTE m_inActivation = 0;
    BYTE m_deactivated = 0;
};

// The activation of a document window (the active one changes, with its notices).
void MdiActivate(MDIWindow* window, BOOL activate);
// Ctrl+Tab and Ctrl+Back Tab among the document windows: TRUE when the default is to run.
BOOL MdiKeySwitch(USHORT keyFlags, USHORT virtualKey);
// The window menu: filled while open, emptied when closed, its items bring windows to the top.
void MdiInitMenu(HWND menu);
void MdiMenuEnd(HWND menu);
BOOL MdiMenuCommand(USHORT id);
// Show and Hide of a document window: its place, its size, and the active one when none is left.
void MdiPlaceOnShow(WorkWindow* window);
void MdiAfterHide(Window* window);
// The document area's procedure ("LUMDI") and the subclass of document frames.
MRESULT MdiClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MDIFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The native frame of a document window, inside the document area.
void CreateMdiFrame(Window* window, Window* parent, WinBits winBits);
