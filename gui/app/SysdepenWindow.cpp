// The system layer's members that reach into the window system: the handles of windows, menus
// and pointers, handing a library window another native window, the key conversion of queue
// messages and the library windows around native windows made elsewhere.
#include "gui/app/ControlHooks.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/Menu.h"
#include "gui/app/Pointer.h"
#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuData.h"
#include "gui/base/System.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/Container.h"
#include "tools/containers/UniqueIndex.h"

HWND Sysdepen::GethWnd(const Window& window)
{
    return window.Impl().GetClientHandle();
}

HWND Sysdepen::GethWndFrame(const Window& window)
{
    return window.Impl().GetFrameHandle();
}

HWND Sysdepen::GethMenu(const Menu& menu)
{
    return menu.ImplGetHandle();
}

HPOINTER Sysdepen::GethPointer(const Pointer& pointer)
{
    return pointer.GetHandle();
}

void Sysdepen::SethPointer(Pointer& pointer, HPOINTER handle, BOOL owns)
{
    auto* fresh = new PointerData;
    fresh->handle = handle;
    fresh->refCount = 1;
    fresh->destroyOnRelease = owns ? 1 : 0;
    Pointer::Release(pointer.m_data);
    pointer.m_data = fresh;
}

void Sysdepen::SethWnd(Window& window, HWND client, HWND frame)
{
    LUDATA& d = *GetLUData();
    const HWND oldClient = window.m_hwnd;
    const HWND oldFrame = window.m_frame;
    const PFNWP oldProc = window.m_prevProc;
    const bool replaced = oldClient && oldClient != client;
    if (!frame)
    {
        // The control id goes with the object: the index entry is renewed for the new handle,
        // which the library procedure then serves.
        USHORT id = 0;
        if (d.windows.windowIndex)
        {
            const USHORT oldId = oldClient ? WinQueryWindowUShort(oldClient, QWS_ID) : 0;
            if (oldId && oldId >= d.windows.windowIndex->GetStartIndex() &&
                d.windows.windowIndex->Get(oldId) == &window)
                d.windows.windowIndex->Remove(oldId);
            id = static_cast<USHORT>(d.windows.windowIndex->Insert(&window));
        }
        WinSetWindowUShort(client, QWS_ID, id);
        if (replaced || !oldProc)
            window.m_prevProc = WinSubclassWindow(client, &ControlProc);
    }
    else if (replaced)
        window.m_prevProc = nullptr;
    // The old native windows must not speak for the object while they go: a subclassed control
    // gets its own procedure back, a library window forgets the object.
    if (replaced && oldProc)
        WinSubclassWindow(oldClient, oldProc);
    else if (replaced && !(window.m_extra & WINEXTRA_BOUND) && WinQueryWindowPtr(oldClient, 0) == &window)
        WinSetWindowPtr(oldClient, 0, nullptr);
    if (oldFrame && oldFrame != client && oldFrame != frame && !(window.m_extra & WINEXTRA_BOUND) &&
        WinIsWindow(d.hab, oldFrame))
        WinDestroyWindow(oldFrame);
    window.m_hwnd = client;
    window.m_frame = frame ? frame : client;
    SWP swp{};
    if (WinQueryWindowPos(client, &swp))
        window.Impl().SetOutputSize(swp.cx, swp.cy);
}

BOOL Sysdepen::IsMenuActive()
{
    const Container* open = GetLUData()->menus.openMenus.get();
    return open && open->Count() ? TRUE : FALSE;
}

BOOL Sysdepen::ConvertKeyCode(const QMSG& msg, KeyCode& key)
{
    if (msg.msg != WM_CHAR)
        return FALSE;
    char ch = 0;
    return CharMsgToKeyCode(CharFlags(msg.mp1), msg.mp2, key, ch);
}

Window* Sysdepen::CreateWindowExtern(Window* parent, HWND hwnd)
{
    GetLUData()->windows.externalWindow = hwnd;
    return new Window(parent, 0);
}

WorkWindow* Sysdepen::CreateWorkWindowExtern(HWND hwnd)
{
    GetLUData()->windows.externalWindow = hwnd;
    return new WorkWindow(nullptr, 0x01F0);
}
