// The node of the library's window tree: one native window (or a frame with its client) drawn
// through the output device, with its children, style, type and the virtual events the window
// procedures call.
#pragma once

#include "gui/app/KeyCode.h"
#include "gui/app/Pointer.h"
#include "gui/base/Bitmap.h"
#include "gui/base/OutputDevice.h"
#include "gui/base/ResMgr.h"
#include "os2/pm/PmDefs.h"
#include "tools/containers/Container.h"
#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"
#include "tools/text/String.h"

#include <memory>
#include <vector>

class Window;
class WindowImpl;
class KeyEvent;
class HelpEvent;
class DropEvent;
class Region;
using WinBits = USHORT;

// Window types (equal to the resource types of their records).
inline constexpr SHORT WINDOW_MESSBOX = 304;
inline constexpr SHORT WINDOW_WINDOW = 309;
inline constexpr SHORT WINDOW_SYSWINDOW = 310;
inline constexpr SHORT WINDOW_WORKWINDOW = 311;
inline constexpr SHORT WINDOW_MDIWINDOW = 312;
inline constexpr SHORT WINDOW_FLOATINGWINDOW = 313;
inline constexpr SHORT WINDOW_DIALOG = 314;
inline constexpr SHORT WINDOW_MODELESSDIALOG = 315;
inline constexpr SHORT WINDOW_MODALDIALOG = 316;
inline constexpr SHORT WINDOW_CONTROL = 324;
inline constexpr SHORT WINDOW_NOTYPE = 256;

// Style bits common to all windows.
inline constexpr WinBits WB_BORDER = 0x0001;
inline constexpr WinBits WB_CLIPCHILDREN = 0x0002;
inline constexpr WinBits WB_3DLOOK = 0x0004;
inline constexpr WinBits WB_TABSTOP = 0x0010;
inline constexpr WinBits WB_SIZEABLE = 0x0010;
inline constexpr WinBits WB_GROUP = 0x0020;
inline constexpr WinBits WB_MOVEABLE = 0x0020;
inline constexpr WinBits WB_MINABLE = 0x0040;
inline constexpr WinBits WB_MAXABLE = 0x0080;
inline constexpr WinBits WB_CLOSEABLE = 0x0100;
inline constexpr WinBits WB_DIALOGCONTROL = 0x0200;
inline constexpr WinBits WB_APP = 0x0400;
inline constexpr WinBits WB_SYSTEMMODAL = 0x4000;
inline constexpr WinBits WB_HIDE = 0x8000;

// Kind flags.
inline constexpr ULONG WINKIND_OWNDRAWN = 0x00000001;
inline constexpr ULONG WINKIND_SYSWINDOW = 0x00000002;
inline constexpr ULONG WINKIND_WORKWINDOW = 0x00000004;
inline constexpr ULONG WINKIND_MESSBOX = 0x00000008;
inline constexpr ULONG WINKIND_CONTROL = 0x00000010;
inline constexpr ULONG WINKIND_PMBUTTON = 0x00000020;
inline constexpr ULONG WINKIND_DEFBUTTON = 0x00000040;
inline constexpr ULONG WINKIND_LUBUTTON = 0x00000080;
inline constexpr ULONG WINKIND_MENUBUTTON = 0x00000100;
inline constexpr ULONG WINKIND_IMAGEBUTTON = 0x00000200;
inline constexpr ULONG WINKIND_ENTRYFIELD = 0x00002000;
inline constexpr ULONG WINKIND_MLE = 0x00004000;
inline constexpr ULONG WINKIND_LISTBOX = 0x00008000;
inline constexpr ULONG WINKIND_COMBOBOX = 0x00010000;
inline constexpr ULONG WINKIND_DROPDOWN = 0x00020000;
inline constexpr ULONG WINKIND_DIALOG = 0x00080000;
inline constexpr ULONG WINKIND_LUCONTROL = 0x00100000;
inline constexpr ULONG WINKIND_SCROLLBAR = 0x00200000;
inline constexpr ULONG WINKIND_STATIC = 0x00400000;
inline constexpr ULONG WINKIND_FIXEDTEXT = 0x00800000;
inline constexpr ULONG WINKIND_MDIWINDOW = 0x01000000;
inline constexpr ULONG WINKIND_FLOATINGWINDOW = 0x02000000;
inline constexpr ULONG WINKIND_MODALDIALOG = 0x04000000;
inline constexpr ULONG WINKIND_MODELESSDIALOG = 0x08000000;
inline constexpr ULONG WINKIND_STDDIALOG = 0x10000000;
inline constexpr ULONG WINKIND_TABPAGE = 0x20000000;

// State flags.
inline constexpr ULONG WINSTATE_APPWINDOW = 0x00000001;
inline constexpr ULONG WINSTATE_VISIBLE = 0x00000002;
inline constexpr ULONG WINSTATE_INSHOW = 0x00000004;
inline constexpr ULONG WINSTATE_UPDATEMODE = 0x00000008;
inline constexpr ULONG WINSTATE_POSNOTSET = 0x00000010;
inline constexpr ULONG WINSTATE_SIZENOTSET = 0x00000020;
inline constexpr ULONG WINSTATE_INCREATE = 0x00000040;
inline constexpr ULONG WINSTATE_DEFMOUSEMOVE = 0x00000080;
inline constexpr ULONG WINSTATE_DEFBUTTONDOWN = 0x00000100;
inline constexpr ULONG WINSTATE_DEFBUTTONUP = 0x00000200;
inline constexpr ULONG WINSTATE_DEFKEYINPUT = 0x00000400;
inline constexpr ULONG WINSTATE_DEFPAINT = 0x00000800;
inline constexpr ULONG WINSTATE_DEFCOMMAND = 0x00001000;
inline constexpr ULONG WINSTATE_INPAINT = 0x00002000;
inline constexpr ULONG WINSTATE_CLIPCHILDREN = 0x00004000;
inline constexpr ULONG WINSTATE_LULOOK = 0x00010000;
inline constexpr ULONG WINSTATE_NOCHILDLIST = 0x00020000;
inline constexpr ULONG WINSTATE_DROPDOWNCHILD = 0x00040000;
inline constexpr ULONG WINSTATE_SIZEABLE = 0x00080000;
inline constexpr ULONG WINSTATE_DROPENABLED = 0x00100000;
inline constexpr ULONG WINSTATE_HASFOCUS = 0x00200000;
inline constexpr ULONG WINSTATE_ACTIVATEONSHOW = 0x00400000;
inline constexpr ULONG WINSTATE_WASMAXIMIZED = 0x00800000;
inline constexpr ULONG WINSTATE_MODALDISABLED = 0x04000000;
inline constexpr ULONG WINSTATE_TRACKING = 0x10000000;
inline constexpr ULONG WINSTATE_FROMRES = 0x20000000;
inline constexpr ULONG WINSTATE_INRESIZE = 0x40000000;
inline constexpr ULONG WINSTATE_DIALOGCONTROL = 0x80000000;

// Extra flags.
inline constexpr BYTE WINEXTRA_DEFBUTTON = 0x01;
inline constexpr BYTE WINEXTRA_PMCONTROL = 0x02;
inline constexpr BYTE WINEXTRA_BOUND = 0x04;

// Mouse codes and mode bits.
inline constexpr USHORT MOUSE_LEFT = 0x0001;
inline constexpr USHORT MOUSE_MIDDLE = 0x0002;
inline constexpr USHORT MOUSE_RIGHT = 0x0004;
inline constexpr USHORT MOUSE_SIMPLECLICK = 0x0001;
inline constexpr USHORT MOUSE_SELECT = 0x0002;
inline constexpr USHORT MOUSE_MULTISELECT = 0x0004;
inline constexpr USHORT MOUSE_RANGESELECT = 0x0008;
inline constexpr USHORT MOUSE_SIMPLEMOVE = 0x0001;
inline constexpr USHORT MOUSE_DRAGMOVE = 0x0002;
inline constexpr USHORT MOUSE_DRAGCOPY = 0x0004;

class MouseEvent
{
public:
    MouseEvent() = default;
    MouseEvent(const Point& pos, USHORT clicks, USHORT mode, USHORT code)
        : m_pos(pos), m_clicks(clicks), m_mode(mode), m_code(code)
    {
    }
    const Point& GetPosPixel() const { return m_pos; }
    USHORT GetClicks() const { return m_clicks; }
    USHORT GetMode() const { return m_mode; }
    USHORT GetButtons() const { return m_code & 0x0007; }
    USHORT GetModifier() const { return m_code & 0x7000; }
    USHORT GetCode() const { return m_code; }
    BOOL IsLeft() const { return (m_code & MOUSE_LEFT) != 0; }
    BOOL IsMiddle() const { return (m_code & MOUSE_MIDDLE) != 0; }
    BOOL IsRight() const { return (m_code & MOUSE_RIGHT) != 0; }
    BOOL IsShift() const { return (m_code & KEY_SHIFT) != 0; }
    BOOL IsMod1() const { return (m_code & KEY_MOD1) != 0; }
    BOOL IsMod2() const { return (m_code & KEY_MOD2) != 0; }

private:
    Point m_pos;
    USHORT m_clicks = 0;
    USHORT m_mode = 0;
    USHORT m_code = 0;
};

inline constexpr USHORT COMMAND_CONTEXTMENU = 1;
inline constexpr USHORT COMMAND_STARTDRAG = 2;

class CommandEvent
{
public:
    CommandEvent() = default;
    CommandEvent(const Point& pos, USHORT command, BOOL mouse)
        : m_pos(pos), m_command(command), m_mouse(mouse ? 1 : 0)
    {
    }
    const Point& GetMousePosPixel() const { return m_pos; }
    USHORT GetCommand() const { return m_command; }
    BOOL IsMouseEvent() const { return m_mouse; }

private:
    Point m_pos;
    USHORT m_command = 0;
    BYTE m_mouse = 0;
};

inline constexpr USHORT EVENT_GETFOCUS = 1;
inline constexpr USHORT EVENT_LOSEFOCUS = 2;
inline constexpr USHORT EVENT_KEYINPUT = 3;
inline constexpr USHORT EVENT_MOUSEBUTTONDOWN = 4;
inline constexpr USHORT EVENT_MOUSEBUTTONUP = 5;
inline constexpr USHORT EVENT_MOUSEMOVE = 6;
inline constexpr USHORT EVENT_COMMAND = 7;

class NotifyEvent
{
public:
    NotifyEvent(USHORT type, Window* window, const void* event = nullptr)
        : m_window(window), m_event(event), m_type(type)
    {
    }
    Window* GetWindow() const { return m_window; }
    USHORT GetType() const { return m_type; }
    const MouseEvent* GetMouseEvent() const
    {
        return m_type >= EVENT_MOUSEBUTTONDOWN && m_type <= EVENT_MOUSEMOVE
                   ? static_cast<const MouseEvent*>(m_event)
                   : nullptr;
    }
    const KeyEvent* GetKeyEvent() const
    {
        return m_type == EVENT_KEYINPUT ? static_cast<const KeyEvent*>(m_event) : nullptr;
    }
    const CommandEvent* GetCommandEvent() const
    {
        return m_type == EVENT_COMMAND ? static_cast<const CommandEvent*>(m_event) : nullptr;
    }

private:
    Window* m_window;
    const void* m_event;
    USHORT m_type;
};

class Window : public OutputDevice
{
public:
    Window(SHORT type, Window* parent, WinBits winBits);
    Window(Window* parent, WinBits winBits = 0);
    Window(Window* parent, const ResId& id);
    ~Window() override;

    Size GetOutputSizePixel() const override;
    virtual void MouseMove(const MouseEvent& event);
    virtual void MouseButtonDown(const MouseEvent& event);
    virtual void MouseButtonUp(const MouseEvent& event);
    virtual void KeyInput(const KeyEvent& event);
    virtual void Paint(const Rectangle& rect);
    virtual void Resize();
    virtual void Move();
    virtual void GetFocus();
    virtual void LoseFocus();
    virtual void RequestHelp(const HelpEvent& event);
    virtual void Command(const CommandEvent& event);
    virtual void SysChange(USHORT flags);
    virtual BOOL Drop(const DropEvent& event);
    virtual BOOL QueryDrop(DropEvent& event);
    virtual long PreParentNotify(const NotifyEvent& event);
    virtual long ParentNotify(const NotifyEvent& event);

    // Tree.
    Window* GetParent() const { return m_parent; }
    void SetParent(Window* parent);
    USHORT GetChildCount() const;
    Window* GetChild(USHORT index) const;
    String GetHelpText();
    void SetHelpText(const String& text) { m_helpText = text; }
    const String& GetQuickHelpText() const { return m_quickHelpText; }
    void SetQuickHelpText(const String& text) { m_quickHelpText = text; }
    ULONG GetHelpId() const { return m_helpId; }
    void SetHelpId(ULONG id) { m_helpId = id; }
    ULONG GetUniqueId() const { return m_uniqueId; }
    ULONG GetExtraValue() const { return m_extraValue; }
    SHORT GetType() const { return m_type; }
    WinBits GetStyle() const { return m_style; }

    // Visibility and state.
    BOOL Show();
    BOOL Hide();
    BOOL IsVisible() const;
    void Enable(BOOL enable = TRUE);
    void Disable() { Enable(FALSE); }
    BOOL IsEnabled() const;
    void ToTop(USHORT flags = 0);
    void SetUpdateMode(BOOL update);
    BOOL GetUpdateMode() const { return (m_state & WINSTATE_UPDATEMODE) != 0; }
    void EnableDrop(BOOL enable = TRUE);
    BOOL IsDropEnabled() const { return (m_state & WINSTATE_DROPENABLED) != 0; }
    // Drags the items of the drag server from this window: 0 nothing dropped, 1 moved (or the
    // default operation), 2 copied, 3 linked, 4 printed, 5 discarded.
    USHORT ExecuteDrag(const Pointer& image, const Pointer& copyImage, const Pointer& linkImage,
                       USHORT options, const Region* region = nullptr);
    USHORT ExecuteDrag(const Pointer& image, const Pointer& other, USHORT options,
                       const Region* region = nullptr);
    BOOL IsLULook() const { return (m_state & WINSTATE_LULOOK) != 0; }
    // While set, new children stay out of this window's child list (controls a dialog builds
    // for itself, so that the list holds only what the application adds).
    void ImplSetNoChildList(BOOL on)
    {
        m_state = on ? (m_state | WINSTATE_NOCHILDLIST) : (m_state & ~WINSTATE_NOCHILDLIST);
    }
    void Flash();

    // Geometry.
    void SetPosPixel(const Point& pos);
    Point GetPosPixel() const;
    void SetSizePixel(const Size& size);
    Size GetSizePixel() const;
    Size GetSmallSizePixel() const;
    void SetPosSizePixel(const Point& pos, const Size& size);
    void SetOutputSizePixel(const Size& size);
    Point OutputToScreenPixel(const Point& pos) const;
    Point ScreenToOutputPixel(const Point& pos) const;

    // Input.
    void CaptureMouse();
    void ReleaseMouse();
    BOOL IsMouseCaptured() const;
    void GrabFocus();
    BOOL HasFocus() const;
    void SetPointer(const Pointer& pointer);
    const Pointer& GetPointer() const { return m_pointer; }
    void SetCursor(Cursor* cursor);
    Cursor* GetCursor() const { return m_cursor; }

    // Painting.
    void Invalidate();
    void Invalidate(const Rectangle& rect);
    void InvalidateForeground();
    void InvalidateForeground(const Rectangle& rect);
    void Update();
    void Scroll(LONG dx, LONG dy);
    void Scroll(LONG dx, LONG dy, const Rectangle& rect, BOOL clip = TRUE);
    Bitmap SnapShot() const;
    void DrawCtrlText(const Point& pos, const String& text, USHORT index = 0, USHORT len = 0xFFFF,
                      USHORT style = 0);
    Size GetCtrlTextSize(const String& text, USHORT index = 0, USHORT len = 0xFFFF) const;
    void ShowTracking(const Rectangle& rect, USHORT style = 0);
    void HideTracking();

    // Text.
    void SetText(const String& text);
    String GetText() const;

    // The library's own side of the window: its native handles, kind and state, for the window
    // procedures, translators, creators and controls (gui/app/WindowImpl.h).
    WindowImpl Impl() const;

protected:
    HWND ImplGetWindowHandle() const override { return m_hwnd; }
    void ImplMapModeChanged() override;

private:
    friend class Sysdepen;
    friend class SystemWindow;
    friend class WorkWindow;
    friend class WindowImpl;
    // The creators: the dispatch by type and the creators of this layer; the native control
    // rows of the child creator, and the dialog creator.
    static void CreatePMWindow(Window* window, Window* parent, WinBits winBits, SHORT type);
    static void CreateChildWindow(Window* window, Window* parent, WinBits winBits, SHORT type);
    static void CreateWorkFrame(Window* window, Window* parent, WinBits winBits);
    static void CreateControlWindow(Window* window, Window* parent, WinBits winBits, SHORT type,
                                    HWND pmParent, HWND owner, ULONG style);
    static void CreateDialogWindow(Window* window, Window* parent, WinBits winBits, SHORT type);
    LONG ImplReferenceHeight() const;
    BOOL ImplOfferToParent(USHORT type, const void* event);
    void ImplInit(SHORT type, Window* parent, WinBits winBits);
    void ImplLoadRes(Window* parent, const ResId& id);
    void ImplRemoveChild(Window* child);
    void ImplAppendChild(Window* child);
    void ImplSetFramePos(LONG pmX, LONG pmY, LONG cx, LONG cy, ULONG flags);
    void ImplInvalidateInResize(const Point& oldPos);
    ULONG ImplNoAdjust() const;
    RECTL ImplToPmRect(const Rectangle& rect) const;
    void ImplInvalidate(const Rectangle* rect, BOOL children);
    void ImplRelayoutRequest();

    // The windows built from the resource record's children: they die with this window, the
    // last made first.
    std::vector<std::unique_ptr<Window>> m_resChildren;
    Window* m_parent = nullptr;
    Cursor* m_cursor = nullptr;
    ULONG m_extraValue = 0;
    Pointer m_pointer;
    String m_helpText;
    String m_quickHelpText;
    SHORT m_type = WINDOW_NOTYPE;
    WinBits m_style = 0;
    ULONG m_helpId = 0;
    ULONG m_uniqueId = 0;
    HWND m_hwnd = 0;
    HWND m_frame = 0;
    // The children in creation order; not owned (those of the program outlive this window).
    std::vector<Window*> m_children;
    String m_text;
    Point m_lastPos;
    ULONG m_kind = 0;
    SHORT m_lastChildType = WINDOW_NOTYPE;
    PFNWP m_prevProc = nullptr;
    ULONG m_state = 0;
    BYTE m_extra = 0;
    Window* m_innerChild = nullptr;
    BYTE m_resRead = 0; // the resource record was found and read
    // Set by the resize translation around Resize: the window grew.
    BYTE m_grew = 0;
    BYTE m_maximized = 0;

protected:
    // The keyboard and selection marks of wrapped controls (CTLMARK_).
    BYTE m_ctlMarks = 0;
};

inline constexpr BYTE CTLMARK_SELECTPENDING = 0x01;
inline constexpr BYTE CTLMARK_TRAVELSELECT = 0x02;
inline constexpr BYTE CTLMARK_KEYHELD = 0x04;
inline constexpr BYTE CTLMARK_CLEARSELECTION = 0x08;
inline constexpr BYTE CTLMARK_RADIOCHECKED = 0x10;
inline constexpr BYTE CTLMARK_MODIFIED = 0x20;

namespace gfx
{
class ResourceReader;
}
// The fields of a window record after its header, in order (the pointer record still in place).
struct WindowResFields
{
    USHORT mask = 0, options = 0, style = 0;
    ULONG helpId = 0;
    USHORT posUnit = 10;
    ULONG x = 0, y = 0;
    USHORT sizeUnit = 10;
    ULONG w = 0, h = 0;
    USHORT childCount = 0;
    String text, helpText, quickText;
    const BYTE* pointerRecord = nullptr;
    ULONG extra = 0, unique = 0;
};
// FALSE when the record ends or breaks before its fields do.
BOOL ParseWindowFields(gfx::ResourceReader& reader, WindowResFields& f);
// A 32-bit value of a window record (high word first).
BOOL ReadResLong(gfx::ResourceReader& reader, ULONG& value);
// The fields floating and docking window records add after the window's: a mask word, then by
// its bits a map unit (0x01), two coordinates (0x02, 0x04) and a flag word (0x08).
struct ResUnitPairFields
{
    USHORT mask = 0, unit = 10;
    SHORT first = 0, second = 0;
    USHORT flag = 0;
};
// FALSE when the record is missing or ends before its fields do.
BOOL ReadResUnitPairFields(const ResId& id, USHORT classType, ResUnitPairFields& f);

// The child-window factory of resource child lists: the window the record's type builds, or
// null for a type that builds none.
Window* CreateWindowFromRes(Window* parent, SHORT type, const ResId& id);

// Posts the application window's relayout (WM_USER+190) unless one is pending.
void RequestAppRelayout();

// The window a native window belongs to (a library window answers WM_USER+150), or null.
Window* GetWindowOfHwnd(HWND hwnd);
