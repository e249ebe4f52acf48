// The running side of menus: the application menu, the native menu messages turned into menu
// events, PopupMenu::Execute with its popup procedure, and the menu accelerator table.
#include "gui/app/Application.h"
#include "gui/app/MDI.h"
#include "gui/app/Menu.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/LuOwned.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/UniqueIndex.h"

#include <algorithm>
#include <vector>

namespace
{
// Execute's state in LUDATA: the popup and its window, the result, the in-execute and ended
// flags, the expected height and the screen y it was shown at.
PopupMenu*& Executing()
{
    // These accessors name slots in the LUDATA record and read them afresh on each call, so the
    // popup state is shared by Execute, MenuProc and ImplMenuMessage.
    return GetLUData()->menus.popupState[0];
}
USHORT& Result()
{
    return GetLUData()->menus.popupWord[0];
}
BYTE& InExecute()
{
    return GetLUData()->menus.popupFlag[0];
}
BYTE& Ended()
{
    return GetLUData()->menus.popupFlag[1];
}

Menu* Top()
{
    Container* open = GetLUData()->menus.openMenus.get();
    return open && open->Count() ? static_cast<Menu*>(open->GetObject(open->Count() - 1)) : nullptr;
}

// The end of the container is the top of the stack. Without a container nothing is recorded, and
// Top then keeps returning null.
void Push(Menu* menu)
{
    if (Container* open = GetLUData()->menus.openMenus.get())
        open->Insert(menu, open->Count());
}

void Pop()
{
    if (Container* open = GetLUData()->menus.openMenus.get(); open && open->Count())
        open->Remove(open->Count() - 1);
}

// Searches the whole stack, so a menu lying beneath an open submenu still counts as open.
bool IsOpen(const Menu* menu)
{
    Container* open = GetLUData()->menus.openMenus.get();
    return open && open->GetPos(menu) != CONTAINER_ENTRY_NOTFOUND;
}

// The handler runs before the push, so inside it Top() still returns the menu that was open
// before.
void Activate(Menu* menu)
{
    menu->Activate();
    Push(menu);
}

// Runs an event with the menu's current item set.
template <class F> void WithCurrent(Menu* menu, USHORT id, F event)
{
    // The previous menu and item are put back afterwards, so an event raised from inside another
    // event's handler leaves the outer handler its own current item.
    LUDATA& d = *GetLUData();
    Menu* const saveMenu = d.menus.curMenu;
    const USHORT saveItem = d.menus.curMenuItem;
    d.menus.curMenu = menu;
    d.menus.curMenuItem = id;
    event();
    d.menus.curMenu = saveMenu;
    d.menus.curMenuItem = saveItem;
}
} // namespace

void ImplDeactivateOpenMenus()
{
    // Each menu leaves the stack before its Deactivate runs, so a handler that gets back here
    // cannot deactivate it twice. Top() is read again on every turn, so a menu pushed by a handler
    // is removed too.
    while (Menu* top = Top())
    {
        Pop();
        top->Deactivate();
    }
}

// --- the application menu ----------------------------------------------------------------------

void Application::SetAppMenu(MenuBar* menu)
{
    LUDATA& d = *GetLUData();
    if (d.appMenu == menu)
        return;
    MenuBar* old = d.appMenu;
    // Must be set before ImplAttachAppMenu and MenuAccelTable::Build, which both take the menu
    // from here and not from a parameter. The open-menu stack is then emptied without any
    // Deactivate call.
    d.appMenu = menu;
    if (d.menus.openMenus)
        d.menus.openMenus->Clear();
    // The old bar's window is kept, only hidden and handed back to the desktop without an owner.
    // As it is no longer a child of the frame, it is not destroyed along with it.
    if (old && old->ImplGetHandle())
    {
        WinShowWindow(old->ImplGetHandle(), FALSE);
        WinSetParent(old->ImplGetHandle(), HWND_DESKTOP, FALSE);
        WinSetOwner(old->ImplGetHandle(), 0);
    }
    if (d.appWindow)
    {
        const HWND frame = d.appWindow->Impl().GetFrameHandle();
        if (menu)
            ImplAttachAppMenu(frame);
        else
            WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
    }
    // The records point at the old bar's menus, so the table goes even when no new menu follows or
    // menu accelerators are disabled.
    MenuAccelTable::Delete();
    if (menu && d.menus.menuAccelEnabled)
        MenuAccelTable::Build();
}

void ImplAttachAppMenu(HWND frame)
{
    MenuBar* menu = GetLUData()->appMenu;
    if (!menu || !menu->ImplGetHandle() || !frame)
        return;
    const HWND hwnd = menu->ImplGetHandle();
    // The menu has to be a child of the frame before WM_UPDATEFRAME is sent, because the frame
    // rearranges its controls on that message.
    WinSetParent(hwnd, frame, FALSE);
    WinSetOwner(hwnd, frame);
    WinShowWindow(hwnd, TRUE);
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
}

// --- menu messages -----------------------------------------------------------------------------

MRESULT ImplMenuMessage(HWND, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    switch (msg)
    {
    case WM_INITMENU:
        if (d.mdiApp)
            MdiInitMenu(HWNDFROMMP(mp2));
        if (Menu* menu = Menu::ImplFindMenu(HWNDFROMMP(mp2)))
        {
            // When the first menu to open is not the bar, the bar is activated ahead of it and so
            // lies at the bottom of the stack. Choosing File in an idle bar gives Activate for the
            // bar, then for the File popup.
            if (!Top() && d.appMenu && menu != d.appMenu)
                Activate(d.appMenu);
            // A repeated WM_INITMENU for an open menu must not call Activate again or push a
            // second entry.
            if (!IsOpen(menu))
                Activate(menu);
        }
        return MRFROMLONG(1);
    case WM_MENUSELECT:
    {
        USHORT id = 0;
        if (Menu* menu = Menu::ImplFindItem(SHORT1FROMMP(mp1), id))
        {
            // Moving onto a bar item may come before any submenu opens, so the bar is activated
            // here if the stack is still empty.
            if (menu == d.appMenu && !Top())
                Activate(menu);
            WithCurrent(menu, id, [menu] { menu->Highlight(); });
            return MRFROMLONG(1);
        }
        // The native id belongs to no library item. The top menu, or else the bar, still gets
        // Highlight, with the current item left as it was.
        if (Menu* top = Top())
            top->Highlight();
        else if (d.appMenu)
            d.appMenu->Highlight();
        // Ends the activation of a bar that has no submenu above it. While a submenu is on top the
        // bar stays open.
        if (SHORT1FROMMP(mp1) == 0xFFFF && d.appMenu && HWNDFROMMP(mp2) == d.appMenu->ImplGetHandle() &&
            Top() == d.appMenu)
        {
            Pop();
            d.appMenu->Deactivate();
        }
        return MRFROMLONG(1);
    }
    case WM_MENUEND:
        if (d.mdiApp)
            MdiMenuEnd(HWNDFROMMP(mp2));
        // Ends the loop in Execute. The handle is compared so that closing a submenu does not end
        // the whole popup.
        if (Executing() && HWNDFROMMP(mp2) == d.menus.popupHwnd)
            Ended() = 1;
        // Pop takes the top entry, so this relies on menus ending in the reverse of the order in
        // which they opened.
        if (Menu* menu = Menu::ImplFindMenu(HWNDFROMMP(mp2)); menu && IsOpen(menu))
        {
            Pop();
            menu->Deactivate();
        }
        return MRFROMLONG(1);
    case WM_COMMAND:
    {
        if (SHORT1FROMMP(mp2) != CMDSRC_MENU)
            return nullptr;
        if (d.mdiApp)
            MdiMenuCommand(SHORT1FROMMP(mp1));
        // All open menus get their Deactivate before the Select of the chosen item, so a Select
        // handler starts with an empty stack.
        ImplDeactivateOpenMenus();
        USHORT id = 0;
        Menu* menu = Menu::ImplFindItem(SHORT1FROMMP(mp1), id);
        if (!menu)
            return nullptr;
        WithCurrent(menu, id,
                    [menu, id]
                    {
                        // The check state changes first, so the Select handler already reads the
                        // new one.
                        menu->ImplAutoCheck(id);
                        menu->Select();
                    });
        // Stores the library's item id, not the native one, as the value Execute will return.
        if (Executing())
            Result() = id;
        d.menus.lastMenuItem = id;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// --- PopupMenu::Execute ------------------------------------------------------------------------

BOOL PopupMenu::IsInExecute()
{
    // Reads the flag directly instead of through InExecute(), which would dereference a null
    // LUDATA.
    LUDATA* d = GetLUData();
    return d && d->menus.popupFlag[0];
}

BOOL IsMenuRunning()
{
    LUDATA* d = GetLUData();
    return PopupMenu::IsInExecute() || (d && d->menus.openMenus && d->menus.openMenus->Count());
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    const PFNWP saved = d.menus.savedMenuProc;
    // Acts once, on the first paint, when the real height is known. With y 300, an expected height
    // of 101 and a real one of 121, the window moves to 300 + 101 - 121 = 280, so its top edge
    // stays at 401. A window that is no longer at the computed y is left where it is.
    if (msg == WM_PAINT && saved && hwnd == d.menus.popupHwnd)
    {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        const LONG expected = d.menus.popupPos[0];
        // The real height differs from the one computed: the top edge stays at the point.
        if (expected && swp.cy != expected && swp.y == d.menus.popupPos[1])
            WinSetWindowPos(hwnd, 0, swp.x, swp.y + expected - swp.cy, 0, 0, SWP_MOVE);
        d.menus.popupPos[0] = 0;
        // The procedure takes itself out after this paint. Clearing savedMenuProc tells Execute
        // there is nothing left to restore; the local copy still forwards the current message.
        WinSubclassWindow(hwnd, saved);
        d.menus.savedMenuProc = nullptr;
    }
    return saved ? saved(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

USHORT PopupMenu::Execute(const Point& pos)
{
    LUDATA& d = *GetLUData();
    // Only one popup can execute at a time; a nested call returns 0, just like an empty menu or
    // one without a native window.
    if (!d.appWindow || InExecute() || GetItemCount() == 0 || !ImplGetHandle())
        return 0;
    Result() = 0;
    InExecute() = 1;
    // Set before the menu is shown, because the WM_COMMAND branch stores a result only while this
    // is non-null, and WM_MENUEND compares against popupHwnd.
    Executing() = this;
    d.menus.popupHwnd = ImplGetHandle();
    const HWND client = d.appWindow->Impl().GetClientHandle();
    const LONG outHeight = d.appWindow->GetOutputSizePixel().Height();
    // Screen pixels (y downwards) to the client's (y downwards).
    POINTL p{pos.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - pos.Y() - 1};
    WinMapWindowPoints(HWND_DESKTOP, client, &p, 1);
    // PM counts y upwards from the bottom, hence the flips. On a 768-pixel screen a point at y 100
    // becomes 667; with the client's bottom at 200 that maps to 467, and a client height of 500
    // gives y = 500 - 467 - 1 = 32.
    const LONG x = p.x, y = outHeight - p.y - 1;
    LONG nativeY = 0;
    ULONG flags = 0x03C0;
    // Here the menu's lower edge goes to the point itself, so no height is estimated and no
    // procedure is installed.
    if (d.input.contextCommandRunning)
        nativeY = outHeight - y - 1;
    else
    {
        // A first guess, replaced by the measured height of the bar's first item when there is
        // one.
        LONG itemHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
        if (d.appMenu && d.appMenu->GetItemCount())
        {
            RECTL r{};
            const MenuItemData* first = d.appMenu->ImplGetItem(d.appMenu->GetItemId(0));
            const USHORT nid = first
                                   ? first->nativeId
                                   : SHORT1FROMMR(WinSendMsg(d.appMenu->ImplGetHandle(),
                                                             MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), nullptr));
            if (WinSendMsg(d.appMenu->ImplGetHandle(), MM_QUERYITEMRECT, MPFROM2SHORT(nid, FALSE),
                           MPFROMP(&r)))
                itemHeight = r.yTop - r.yBottom - 1;
        }
        // Estimates the menu's height before it exists. With an item height of 20, three text
        // items and a separator give 1 + 60 + (20 / 3 + 1) = 68.
        LONG h = 1;
        for (USHORT i = 0, n = GetItemCount(); i < n; ++i)
        {
            const USHORT type = GetItemType(i);
            if (type == MENUITEM_SEPARATOR)
                h += itemHeight / 3 + 1;
            else if (type == MENUITEM_IMAGE)
                h += GetItemImage(GetItemId(i)).GetSizePixel().Height() + 2;
            else
                h += itemHeight;
        }
        // The native position is the lower edge, so the height is subtracted to put the top at the
        // point: 500 - 32 - 68 = 400.
        nativeY = outHeight - y - h;
        POINTL screen{x, nativeY};
        WinMapWindowPoints(client, HWND_DESKTOP, &screen, 1);
        // Kept in screen coordinates, because MenuProc compares them with the position of a window
        // on the desktop.
        d.menus.popupPos[0] = h;
        d.menus.popupPos[1] = screen.y;
        d.menus.savedMenuProc = WinSubclassWindow(ImplGetHandle(), &MenuProc);
        const bool b1 = WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000;
        const bool b2 = WinGetKeyState(HWND_DESKTOP, VK_BUTTON2) & 0x8000;
        const bool b3 = WinGetKeyState(HWND_DESKTOP, VK_BUTTON3) & 0x8000;
        // With a button held, messages already waiting are dispatched before the menu appears; the
        // limit of 8 keeps a steadily refilled queue from holding it up.
        if (b1 || b2 || b3)
        {
            QMSG q;
            for (int i = 0; i < 8 && WinPeekMsg(d.hab, &q, 0, 0, 0, PM_REMOVE); ++i)
                WinDispatchMsg(d.hab, &q);
        }
        // The flags depend on the button that is down; button 1 wins over 2, and 2 over 3.
        flags = b1 ? 0x0248 : b2 ? 0x0290 : b3 ? 0x0318 : 0x03C0;
    }
    if (WinPopupMenu(client, client, ImplGetHandle(), x, nativeY, 0, flags | 0x0006))
    {
        Ended() = 0;
        QMSG q;
        bool quit = false;
        // WinPopupMenu returns while the menu is still showing, so messages are pumped here until
        // it ends. The visibility test covers a menu that disappears without its WM_MENUEND.
        while (!Ended() && WinIsWindowVisible(ImplGetHandle()))
        {
            if (!WinGetMsg(d.hab, &q, 0, 0, 0))
            {
                quit = true;
                break;
            }
            Application::DispatchQueueMessage(q);
        }
        // Only a quit message ends the program too; a popup that vanished ends just itself.
        if (quit)
            d.quitSeen = 1;
    }
    // Still set if the popup was never painted, for example because WinPopupMenu failed.
    if (d.menus.savedMenuProc && WinIsWindow(d.hab, d.menus.popupHwnd))
    {
        WinSubclassWindow(d.menus.popupHwnd, d.menus.savedMenuProc);
        d.menus.savedMenuProc = nullptr;
    }
    d.menus.popupPos[0] = 0;
    InExecute() = 0;
    ImplDeactivateOpenMenus();
    QMSG q;
    // The menu posts its WM_COMMAND, which may still be queued when the loop ends. It is sent at
    // once so that Result is filled in before the return. The message is first only looked at, so
    // a command from another source stays queued; every path leaves after one turn.
    while (WinPeekMsg(d.hab, &q, 0, WM_COMMAND, WM_COMMAND, PM_NOREMOVE))
    {
        if (SHORT1FROMMP(q.mp2) != CMDSRC_MENU)
            break;
        WinPeekMsg(d.hab, &q, q.hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE);
        WinSendMsg(client, q.msg, q.mp1, q.mp2);
        break;
    }
    // Cleared only after the pending command has been sent, or its id would not reach Result.
    Executing() = nullptr;
    d.menus.popupHwnd = 0;
    return Result();
}

// --- menu accelerators -------------------------------------------------------------------------

MenuAccelTable::MenuAccelTable(Menu* bar)
{
    // The records copy the keys as they are now, so a key changed later takes effect only after
    // another Build.
    Walk(bar);
}

MenuAccelTable::~MenuAccelTable()
{
    // The container holds plain pointers, so the records are deleted by hand. The menus they name
    // are not owned.
    for (ULONG i = 0; i < m_records.Count(); ++i)
        delete static_cast<Record*>(m_records.GetObject(i));
}

void MenuAccelTable::Walk(Menu* menu)
{
    // Items in ascending id order (the menu's own table is sorted by id), popups depth first.
    std::vector<USHORT> ids;
    // Items with id 0 are left out, as an id is needed to look an item up.
    for (USHORT pos = 0, n = menu->GetItemCount(); pos < n; ++pos)
        if (const USHORT id = menu->GetItemId(pos))
            ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (const USHORT id : ids)
    {
        const MenuItemData* item = menu->ImplGetItem(id);
        if (item->key.GetFullCode() != 0)
            m_records.Insert(new Record{item->key, menu, id}, m_records.Count());
        // An item's own key comes before those of its popup: ids 1, 2, 3 with 10 and 11 under 2
        // are recorded as 1, 2, 10, 11, 3. Only a menu linked directly to itself is caught, so
        // links must not form a longer loop.
        if (item->linked && item->linked != menu)
            Walk(item->linked);
    }
}

BOOL MenuAccelTable::Dispatch(const KeyCode& key)
{
    for (ULONG i = 0; i < m_records.Count(); ++i)
    {
        const auto* r = static_cast<const Record*>(m_records.GetObject(i));
        // A disabled item does not use up the key; a later record with the same key may still take
        // it.
        if (!ImplSameAccelKey(r->key, key) || !r->menu->IsItemEnabled(r->id))
            continue;
        // Copied out of the record because a Select handler may rebuild the table and delete it.
        // For the same reason nothing of the table is touched after the event. Unlike a choice by
        // WM_COMMAND, no Deactivate is called.
        Menu* menu = r->menu;
        const USHORT id = r->id;
        WithCurrent(menu, id,
                    [menu, id]
                    {
                        menu->ImplAutoCheck(id);
                        menu->Select();
                    });
        return TRUE;
    }
    return FALSE;
}

MenuAccelTable* MenuAccelTable::Get()
{
    LUDATA* d = GetLUData();
    return d ? d->menus.menuAccelTable.get() : nullptr;
}

void MenuAccelTable::Build()
{
    LUDATA& d = *GetLUData();
    // The old table goes first, so without an application menu none is left.
    Delete();
    if (d.appMenu)
        d.menus.menuAccelTable.reset(new MenuAccelTable(d.appMenu));
}

void MenuAccelTable::Delete()
{
    LUDATA* d = GetLUData();
    if (!d)
        return;
    d->menus.menuAccelTable.reset();
}

void LuDeleter::operator()(MenuAccelTable* p) const
{
    // Defined where MenuAccelTable is a complete type, so that the delete runs its destructor and
    // frees the records.
    delete p;
}
