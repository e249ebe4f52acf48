// The drag of the drag server's items from a library window, and the right-button document drag
// of a frame's system menu.
#include "gui/app/Application.h"
#include "gui/app/DragServer.h"
#include "gui/app/DragStore.h"
#include "gui/app/DropTarget.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "os2/Drives.h"
#include "os2/pm/WinDrag.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

namespace
{
// Gives up the record of a drag that found no target. The string handles go first, because they
// are stored in the record and could not be reached once it is freed.
void FreeInfo(PDRAGINFO info)
{
    DrgAccessDraginfo(info);
    DrgDeleteDraginfoStrHandles(info);
    DrgFreeDraginfo(info);
}

// Turns a DO_ operation into the DROP_ numbering: DO_COPY gives 2, DO_LINK gives 3, and everything
// else, DO_DEFAULT included, counts as a move and gives 1.
USHORT ResultOf(USHORT operation)
{
    return operation == DO_COPY ? 2 : operation == DO_LINK ? 3 : 1;
}
} // namespace

USHORT Window::ExecuteDrag(const Pointer& image, const Pointer&, const Pointer&, USHORT options,
                           const Region*)
{
    LUDATA& d = *GetLUData();
    // dragSourceFlag keeps a second drag from starting while the wait loop below dispatches
    // messages. The exits after this must clear it, or no further drag could begin.
    if (!options || d.drag.dragSourceFlag)
        return 0;
    d.drag.dragSourceFlag = 1;
    ReleaseMouse();
    DragStore& store = GetDragStore();
    const USHORT count = DragServer::GetItemCount();
    if (!count)
    {
        d.drag.dragSourceFlag = 0;
        return 0;
    }
    PDRAGINFO info = DrgAllocDraginfo(count);
    if (!info)
    {
        d.drag.dragSourceFlag = 0;
        return 0;
    }
    USHORT ops = 0;
    if (options & DRAG_COPYABLE)
        ops |= DO_COPYABLE;
    if (options & DRAG_MOVEABLE)
        ops |= DO_MOVEABLE;
    if (options & DRAG_LINKABLE)
        ops |= DO_LINKABLE;
    for (USHORT i = 0; i < count; ++i)
    {
        DRAGITEM* item = DrgQueryDragitemPtr(info, i);
        item->hwndItem = m_hwnd;
        // Render takes this index back out of ulItemID to find the item in the DragServer.
        item->ulItemID = i;
        String types, mechanisms;
        DragServer::ImplItemStrings(i, options, types, mechanisms);
        item->hstrType = DrgAddStrHandle(types.GetStr());
        item->hstrRMF = DrgAddStrHandle(mechanisms.GetStr());
        item->fsSupportedOps = ops;
        if (DragServer::HasFormat(i, FORMAT_FILE))
        {
            store.requestName = 1;
            const String path = DragServer::PasteFile(i);
            store.requestName = 0;
            String container, name;
            DragServer::ImplSplitPath(path, container, name);
            item->hstrContainerName = DrgAddStrHandle(container.GetStr());
            item->hstrSourceName = DrgAddStrHandle(name.GetStr());
            item->hstrTargetName = DrgAddStrHandle(name.GetStr());
        }
    }
    DRAGIMAGE dragImage{};
    dragImage.cb = sizeof dragImage;
    dragImage.hImage = image.GetHandle();
    dragImage.fl = DRG_ICON;
    LONG vkTerminate = VK_ENDDRAG;
    // The button held now must be the one whose release ends the drag. Button 2 is tested first
    // and wins when both are down; with neither down, VK_ENDDRAG stays.
    if (WinGetKeyState(HWND_DESKTOP, VK_BUTTON2) & 0x8000)
        vkTerminate = VK_BUTTON2;
    else if (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000)
        vkTerminate = VK_BUTTON1;
    if ((options & DRAG_COPYABLE) && (options & DRAG_COPYINITIAL))
        info->usOperation = DO_COPY;
    // A result left from an earlier drag would end the wait loop at once.
    d.drag.dropResult = 0;
    d.drag.dropEnd = 0;
    store.dropAction = 0;
    const HWND target = DrgDrag(m_hwnd, info, &dragImage, 1, vkTerminate, nullptr);
    if (!target)
    {
        FreeInfo(info);
        d.drag.dragSourceFlag = 0;
        return 0;
    }
    // The record stays until the target has taken the posted drop.
    const USHORT operation = info->usOperation;
    // The process ids decide who frees the record: for a target in this program the DM_DROP
    // handling does so during the wait, and a second free here would be wrong.
    PID targetPid = 0, ownPid = 0;
    WinQueryWindowProcess(target, &targetPid, nullptr);
    WinQueryWindowProcess(m_hwnd, &ownPid, nullptr);
    Application::EnterWait();
    // dropResult is set by the DM_DROP handling for a target in this program and by
    // DM_ENDCONVERSATION for another program's. A quit or a vanished target window also ends the
    // wait, and a dropResult still 0 then makes the drag return 0.
    while (!d.drag.dropResult && !d.quitSeen && WinIsWindow(d.hab, target))
        Application::Reschedule();
    Application::LeaveWait();
    if (targetPid != ownPid)
        DrgFreeDraginfo(info);
    d.drag.dragSourceFlag = 0;
    if (d.drag.dropResult != 2)
        return 0;
    // dropEnd is 1 after DM_PRINTOBJECT and 2 after DM_DISCARDOBJECT.
    if (d.drag.dropEnd == 1)
        return 4;
    if (d.drag.dropEnd == 2)
        return 5;
    // dropAction is set by a drop in this program. Another program's link leaves it 0, and
    // ResultOf(DO_LINK) supplies 3.
    return store.dropAction ? static_cast<USHORT>(store.dropAction) : ResultOf(operation);
}

USHORT Window::ExecuteDrag(const Pointer& image, const Pointer& other, USHORT options, const Region* region)
{
    return ExecuteDrag(image, other, other, options, region);
}

namespace
{
// Starts the document drag on a right-button press if the handler names a document, then passes
// the message to the previous procedure in either case, so the menu still sees it.
MRESULT SysMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    if (msg == WM_BUTTON2DOWN && d.drag.sysMenuDragHandler)
    {
        const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
        Window* document = GetWindowOfHwnd(WinWindowFromID(frame, FID_CLIENT));
        if (document && d.mdiApp && document == d.appWindow)
            document = d.mdi.activeMdiWindow;
        String name;
        if (document && d.drag.sysMenuDragHandler(document, name) && name.Len())
        {
            PDRAGINFO info = DrgAllocDraginfo(1);
            if (info)
            {
                DRAGITEM* item = DrgQueryDragitemPtr(info, 0);
                item->hwndItem = document->Impl().GetClientHandle();
                item->ulItemID = 0;
                item->hstrType = DrgAddStrHandle("Unknown");
                item->hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
                String container, file;
                DragServer::ImplSplitPath(name, container, file);
                item->hstrContainerName = DrgAddStrHandle(container.GetStr());
                item->hstrSourceName = DrgAddStrHandle(file.GetStr());
                item->hstrTargetName = DrgAddStrHandle(file.GetStr());
                item->fsSupportedOps = DO_COPYABLE;
                os2::DriveInfo drive{};
                // A name such as A:\LETTER.TXT has its colon at index 1, so drive A is queried; a
                // name without a drive letter leaves fsControl unchanged.
                if (name.Len() > 1 && name.GetStr()[1] == ':' && os2::QueryDrive(name.GetStr()[0], drive) &&
                    drive.removable)
                    item->fsControl |= DC_REMOVEABLEMEDIA;
                DRAGIMAGE image{};
                image.cb = sizeof image;
                image.hImage = WinQuerySysPointer(HWND_DESKTOP, SPTR_FILE, FALSE);
                image.fl = DRG_ICON;
                if (!DrgDrag(item->hwndItem, info, &image, 1, VK_BUTTON2, nullptr))
                    FreeInfo(info);
            }
        }
    }
    return d.drag.savedSysMenuProc ? d.drag.savedSysMenuProc(hwnd, msg, mp1, mp2)
                                   : WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

void SubclassSysMenuForDrag(HWND frame)
{
    const HWND menu = WinWindowFromID(frame, FID_SYSMENU);
    if (!menu)
        return;
    const PFNWP old = WinSubclassWindow(menu, SysMenuProc);
    // On a menu that is already subclassed, old is SysMenuProc itself; storing it would make the
    // procedure call itself without end.
    if (old && old != SysMenuProc)
        GetLUData()->drag.savedSysMenuProc = old;
}
