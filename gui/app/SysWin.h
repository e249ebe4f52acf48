// Top-level windows with a native frame: the system window base (the list of all of them, the
// close behaviour, the active state) and the work window (the ordinary application window).
#pragma once

#include "gui/app/Window.h"
#include "gui/base/Icon.h"
#include "gui/base/Palette.h"
#include "tools/containers/Link.h"

class ModalDialog;

class SystemWindow : public Window
{
public:
    SystemWindow(SHORT type, Window* parent, WinBits winBits);
    SystemWindow(Window* parent, const ResId& id);
    ~SystemWindow() override;

    virtual void Activate();
    virtual void Deactivate();
    virtual BOOL Close();

    BOOL IsActive() const { return m_active != 0; }
    BOOL IsCloseable() const { return m_closeable != 0; }
    void SetPalette(const Palette& palette) { m_palette = palette; }
    const Palette& GetPalette() const { return m_palette; }
    SystemWindow* ImplGetNext() const { return m_next; }
    void ImplSetActive(BOOL active) { m_active = active ? 1 : 0; }
    // The parent-modal dialog running over this window, and the handler told when one starts
    // and ends (the dialogs set both).
    ModalDialog* ImplGetRunningModal() const { return m_runningModal; }
    void ImplSetRunningModal(ModalDialog* dialog) { m_runningModal = dialog; }
    void SetModalStateHdl(const Link& link) { m_modalStateHdl = link; }
    const Link& GetModalStateHdl() const { return m_modalStateHdl; }

private:
    void ImplInitSystem();

    Palette m_palette;
    ModalDialog* m_runningModal = nullptr;
    Link m_modalStateHdl;
    SystemWindow* m_next = nullptr;
    BYTE m_closeable = 0;
    BYTE m_active = 0;
};

class WorkWindow : public SystemWindow
{
public:
    WorkWindow(SHORT type, Window* parent, WinBits winBits);
    WorkWindow(Window* parent,
               WinBits winBits = WB_MOVEABLE | WB_SIZEABLE | WB_MINABLE | WB_MAXABLE | WB_CLOSEABLE);
    WorkWindow(Window* parent, const ResId& id);
    ~WorkWindow() override;

    virtual Size GetOptOutputSizePixel() const { return m_optSize; }

    void Minimize();
    void Maximize();
    void Restore();
    BOOL IsMinimized() const;
    BOOL IsMaximized() const;
    void SetMinOutputSizePixel(const Size& size) { m_minSize = size; }
    const Size& GetMinOutputSizePixel() const { return m_minSize; }
    void SetOptOutputSizePixel(const Size& size) { m_optSize = size; }
    Rectangle GetSizeBoxRectPixel() const { return Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY); }
    // Stores the icon and gives its handle to the frame (WM_SETICON).
    void SetIcon(const Icon& icon);
    const Icon& GetIcon() const { return m_icon; }
    // The compound-object library's in-place client of this window.
    void ImplSetInPlaceClient(class LuInPlaceClient* client) { m_inPlaceClient = client; }
    class LuInPlaceClient* ImplGetInPlaceClient() const { return m_inPlaceClient; }

private:
    void ImplSetFrameState(ULONG flag);

    Icon m_icon{ICON_STYLE_NONE};
    Size m_minSize;
    Size m_optSize;
    class LuInPlaceClient* m_inPlaceClient = nullptr;
};

// The frame procedures: the bordered container "LUFRAME" and the subclass of every work
// window's frame.
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WorkWinFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
