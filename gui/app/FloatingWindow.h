// Small top-level windows that float above their owner (palettes, torn-off tool boxes, the frame
// of a floating docking window). Their native frame has no border or title of its own: the
// library draws them and tracks moves and sizes itself (gui/app/FloatFrame.h). A floating window
// can roll up to a small size (zoom) and open as a popup beside a tool box item.
#pragma once

#include "gui/app/SysWin.h"
#include "gui/app/Timer.h"
#include "gui/app/ToolBoxAlign.h"
#include "tools/containers/Link.h"

class ToolBox;
class FloatingWindow;

// Style bits of floating windows beyond those of system windows.
inline constexpr WinBits WB_ZOOMABLE = 0x0080;
inline constexpr WinBits WB_OWNTRACKING = 0x0200;

// Float flags.
inline constexpr ULONG FLOAT_ZOOMPRESSED = 0x0001;
inline constexpr ULONG FLOAT_CLOSEPRESSED = 0x0002;
inline constexpr ULONG FLOAT_BUTTONSONLY = 0x0004;
inline constexpr ULONG FLOAT_BUTTONCAPTURE = 0x0008;
inline constexpr ULONG FLOAT_ZOOMEDIN = 0x0040;
inline constexpr ULONG FLOAT_ZOOMCHANGE = 0x0080;
inline constexpr ULONG FLOAT_HASZOOM = 0x0100;
inline constexpr ULONG FLOAT_HASTITLE = 0x0200;
inline constexpr ULONG FLOAT_HASBORDER = 0x0400;
inline constexpr ULONG FLOAT_SIZEABLE = 0x0800;
inline constexpr ULONG FLOAT_OWNTRACKING = 0x1000;
inline constexpr ULONG FLOAT_INPOPUP = 0x2000;

// What the floating frame's tracking loop needs of a window it drags in docking mode: the
// docking window derives from it. The three virtual operations decide where the window goes;
// the loop sets the two bytes around its calls.
class DockingClient
{
public:
    virtual ~DockingClient() = default;

    virtual void StartDocking() {}
    // Whether the window would float with the rectangle (screen pixels) at this pointer position;
    // the rectangle may be changed.
    virtual BYTE Docking(const Point& pos, Rectangle& rect) = 0;
    virtual void EndDocking(const Rectangle& rect, BYTE floating) = 0;

    // The window dragged, the floating frame it lives in (null while docked), the style of that
    // frame and whether mouse actions may float and dock it.
    virtual Window* ImplGetDockingWindow() = 0;
    virtual FloatingWindow* ImplGetFloatingFrame() const = 0;
    virtual WinBits ImplGetFloatStyle() const = 0;
    virtual BOOL ImplIsDockable() const = 0;

    // Set while EndDocking hears of a cancelled drag.
    BOOL IsDockingCancelled() const { return m_cancelled != 0; }
    // The Ctrl state during a Docking call of a drag (0 otherwise).
    BOOL IsDockInhibited() const { return m_dockInhibited != 0; }
    void ImplSetCancelled(BOOL on) { m_cancelled = on ? 1 : 0; }
    void ImplSetDockInhibited(BOOL on) { m_dockInhibited = on ? 1 : 0; }

private:
    BYTE m_cancelled = 0;
    BYTE m_dockInhibited = 0;
};

// What popup mode asks of the tool box whose item opens it; the tool box installs the hooks
// (SetToolBoxPopupHooks). Without them no tool box has a current item.
struct ToolBoxPopupItem
{
    Window* toolBox = nullptr; // the tool box as a window
    Rectangle itemRect;        // the current item in the tool box's output pixels
    BOOL horizontal = TRUE;
    BOOL floating = FALSE;
    ToolBoxAlign align = BOXALIGN_TOP;
};
struct ToolBoxPopupHooks
{
    // FALSE when the tool box has no current item.
    BOOL (*currentItem)(ToolBox* box, ToolBoxPopupItem& item) = nullptr;
    void (*setPopupState)(ToolBox* box, BYTE state) = nullptr;
};
void SetToolBoxPopupHooks(const ToolBoxPopupHooks& hooks);

// The size operations' first step on a floating window (nothing while it is being built).
void FloatingZoomOutFirst(Window* window);

class FloatingWindow : public SystemWindow
{
public:
    FloatingWindow(Window* parent, WinBits winBits = WB_BORDER | WB_MOVEABLE | WB_CLOSEABLE);
    FloatingWindow(Window* parent, const ResId& id);
    ~FloatingWindow() override;

    virtual void Zoom();
    virtual void PopupModeEnd();
    virtual void Resizing(Size& size);
    void MouseMove(const MouseEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;

    void ZoomIn();
    void ZoomOut();
    BOOL IsZoomedIn() const { return (m_floatFlags & FLOAT_ZOOMEDIN) != 0; }
    void SetZoomInOutputSizePixel(const Size& size);
    const Size& GetZoomInOutputSizePixel() const { return m_zoomInSize; }
    void SetMinOutputSizePixel(const Size& size) { m_minSize = size; }
    const Size& GetMinOutputSizePixel() const { return m_minSize; }
    Rectangle GetSizeBoxRectPixel() const { return Rectangle(0, 0, RECT_EMPTY, RECT_EMPTY); }

    void StartPopupMode(ToolBox* box, BYTE tearOff);
    BOOL IsInPopupMode() const { return (m_floatFlags & FLOAT_INPOPUP) != 0; }
    void SetPopupModeEndHdl(const Link& link) { m_popupEndHdl = link; }
    const Link& GetPopupModeEndHdl() const { return m_popupEndHdl; }

    // The frame's side (gui/app/FloatFrame.cpp).
    ULONG ImplGetFloatFlags() const { return m_floatFlags; }
    void ImplSetFloatFlags(ULONG bits, BOOL on)
    {
        m_floatFlags = on ? (m_floatFlags | bits) : (m_floatFlags & ~bits);
    }
    void LayoutTitleBar();
    const RECTL& ImplFrameRect() const { return m_frameRect; }
    const RECTL& ImplTitleRect() const { return m_titleRect; }
    const RECTL& ImplZoomRect() const { return m_zoomRect; }
    const RECTL& ImplCloseRect() const { return m_closeRect; }
    // The docking window hosted while it floats.
    DockingClient* ImplGetDockingWindow() const { return m_dockingWindow; }
    void ImplSetDockingWindow(DockingClient* window) { m_dockingWindow = window; }
    // Adds or removes the title bar keeping the output size.
    void SetTitleBar(BOOL on);
    // Ends popup mode: torn off (visible) or hidden.
    void EndPopup(BOOL keepVisible);
    // Zooms out before a size change that is not itself a zoom change.
    void ImplZoomOutFirst();
    // The floating window a window is, once it is built that far (null before and for others).
    static FloatingWindow* ImplOf(Window* window);
    ToolBox* ImplGetPopupToolBox() const { return m_popupToolBox; }

private:
    struct PopupRecord
    {
        LONG dx = 0, dy = 0;
        Rectangle itemArea;
        BYTE active = 0;
        BYTE tearing = 0;
        BYTE tearOff = 0;
        BYTE titleRemoved = 0;
        BYTE pressedInside = 0;
    };
    void ImplInitFloating();
    void ImplReadRes(const ResId& id);
    LONG PopupEndTimeout(Timer* timer);
    void ImplForwardToChildren(USHORT type, const MouseEvent& event,
                               void (Window::*handler)(const MouseEvent&));
    Point ImplToScreen(const MouseEvent& event) const;
    Rectangle ImplScreenRect() const;

    Link m_popupEndHdl;
    DockingClient* m_dockingWindow = nullptr;
    ToolBox* m_popupToolBox = nullptr;
    PopupRecord* m_popup = nullptr;
    RECTL m_frameRect{};
    RECTL m_titleRect{};
    RECTL m_zoomRect{};
    RECTL m_closeRect{};
    Size m_zoomInSize;
    Size m_sizeBeforeZoom;
    Size m_outputBeforeZoom;
    Size m_minSize;
    Timer m_popupEndTimer;
    ULONG m_floatFlags = 0;
};
