// The program's single application object: the message loop and the application-wide
// settings. All state lives in LUDATA; the object matters only for its virtual operations.
#pragma once

#include "gui/base/LuData.h"
#include "tools/TypeId.h"
#include "tools/containers/Link.h"
#include "tools/containers/UniqueIndex.h"
#include "tools/text/String.h"

class Font;
class FileDialog;
class ApplicationEvent;
class Help;
class ResId;
using WinBits = USHORT;

// Values passed to Application::Property.
class ApplicationProperty
{
public:
    static void* CreateType();
    virtual TypeId Type() const { return &CreateType; }
    BOOL IsA(TypeId type) const { return type == Type(); }
    BOOL IsOf(TypeId type) const { return type == Type(); }

protected:
    ~ApplicationProperty() = default;
};

// AnyInput kinds.
inline constexpr USHORT INPUT_MOUSE = 0x0001;
inline constexpr USHORT INPUT_KEYBOARD = 0x0002;
inline constexpr USHORT INPUT_PAINT = 0x0004;
inline constexpr USHORT INPUT_TIMER = 0x0008;
inline constexpr USHORT INPUT_OTHER = 0x0010;
inline constexpr USHORT INPUT_ANY = 0x001F;

// Private messages of the library windows.
inline constexpr ULONG WM_LU_HELPATPOINT = WM_USER + 100;
inline constexpr ULONG WM_LU_DEFERFOCUS = WM_USER + 110;
inline constexpr ULONG WM_LU_TOTOP = WM_USER + 120;
inline constexpr ULONG WM_LU_USEREVENT = WM_USER + 130;
inline constexpr ULONG WM_LU_APPEVENT = WM_USER + 140;
inline constexpr ULONG WM_LU_GETWINDOW = WM_USER + 150;
inline constexpr ULONG WM_LU_CHECKACTIVE = WM_USER + 180;
inline constexpr ULONG WM_LU_RELAYOUT = WM_USER + 190;

// Exception code of a native window that could not be created.
inline constexpr short EXC_SYSOBJNOTCREATED = 0x200;

class Application
{
public:
    // Compiled into the program (the program glue library): clears LUDATA, registers it and
    // records the object; the destructor forgets it.
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual BOOL QueryExit();
    virtual void SysChange(USHORT flags);
    virtual void AppEvent(const ApplicationEvent& event);
    virtual void UserEvent(ULONG id, void* data);
    virtual void ActivateExtHelp();
    virtual void DeactivateExtHelp();
    virtual void Main(int argc, char** argv) = 0;
    virtual void ShowStatusText(const String& text);
    virtual void HideStatusText();
    virtual void Exception(short code);
    virtual FileDialog* CreateFileDialog(Window* parent, WinBits style);
    virtual void Property(ApplicationProperty& property);

    // Message loop.
    static void Execute();
    static void Quit();
    static void Reschedule();
    static BOOL AnyInput(USHORT kinds = INPUT_ANY);
    static BOOL IsInMain();
    static BOOL IsInExecute();
    static BOOL IsInModalMode();
    static ULONG GetLastInputInterval();
    static BOOL IsUICaptured();
    static Window* GetFocusWindow();

    // Events (user events and application events).
    static ULONG PostUserEvent(ULONG id, void* data = nullptr);
    static ULONG PostUserEvent(const Link& link, void* data = nullptr);
    static void RemoveUserEvent(ULONG handle);
    static USHORT DispatchAppEvents(int argc, char** argv);
    static BOOL PostAppEvent(const String& app, const class ApplicationAddress& address, const String& event,
                             const String& data, BOOL start = FALSE, const String* args = nullptr);
    static BOOL StartApplication(const String& program, const String& args, const String& mode,
                                 class ApplicationAddress* started);

    // Application window and accelerators.
    static Window* GetAppWindow();
    // Reads the application's resource record (type 259): font, menu bar, International, look.
    static void InitAppRes(const ResId& id);
    // The application window's menu bar (none: nullptr).
    static void SetAppMenu(MenuBar* menu);
    static MenuBar* GetAppMenu();
    static void EnableMenuAccel();
    static void DisableMenuAccel();
    static BOOL IsMenuAccelEnabled();
    // The application accelerators (the newest registration is asked first).
    static BOOL InsertAccel(class Accelerator* accel, ULONG type = 0);
    static void RemoveAccel(class Accelerator* accel);
    static void FlushAccel();

    // Settings.
    // The application font; the application-font units are measured anew from it.
    static void SetAppFont(const Font& font);
    static const Font& GetAppFont();
    static void SetAppInternational(const International& international);
    static const International& GetAppInternational();
    static void SetAppName(const String& name);
    static String GetAppName();
    static String GetAppFileName();
    static void SetHelp(Help* help);
    static Help* GetHelp();
    static void EnableLULook();
    static void DisableLULook();
    static BOOL IsLULookEnabled();
    static void SetDefModalDialogParent(Window* parent);
    static Window* GetDefModalDialogParent();
    static void EnableParentModalDialog(BOOL enable);
    static BOOL IsParentModalDialogEnabled();
    static BOOL IsMDIApp();
    // Keeps the document area of an MDI application clear of the application window's other
    // children and of the application border.
    static void LayoutAppWindow(BOOL force);
    static UniqueIdRef CreateUniqueId();
    static BOOL InsertIdleHdl(const Link& link, USHORT priority);
    static void RemoveIdleHdl(const Link& link);
    [[noreturn]] static void Abort(const String& text);

    // Full-screen mode (the application window's client covers the screen) and presentation
    // mode (a work window maximized on top).
    static void StartFullScreenMode();
    static void EndFullScreenMode();
    static BOOL IsFullScreenMode();
    static void StartPresentationMode(class WorkWindow* window, USHORT flags = 0);
    static void EndPresentationMode();
    static BOOL IsPresentationMode();

    // Wait pointer.
    static void EnterWait();
    static void LeaveWait();
    static BOOL IsWait();
    static void EnableWait(BOOL enable);
    static BOOL IsWaitEnabled();
    static USHORT SuspendWaitPointer();
    static void ResumeWaitPointer(USHORT count);

    // The queue-message dispatch of Execute and Reschedule.
    static void DispatchQueueMessage(QMSG& qmsg);
};

Application* GetpApp();
