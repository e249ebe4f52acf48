/*
 * Keeps menus as pairs: a native menu window that holds the order, check marks and enabled states,
 * and a record for each item, keyed by the caller's id, that holds text, image, key, help and
 * submenu. Native item ids come from an index shared by the menus, whose entries lead back from a
 * native id to a menu and its item id. Inserting, copying and resource reading end in the same
 * native insertion, so a menu needs its window before it can take items. Changes of submenus and
 * keys rebuild the accelerator table, and inserted, removed or relinked items of the application
 * bar refresh the frame. Events run through the menu's own handlers first, then through those of
 * the executing popup or the application bar.
 */
#include "gui/app/Menu.h"

#include "gui/app/Application.h"
#include "gui/app/Help.h"
#include "gui/app/HelpFilter.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/Bitmap.h"
#include "gui/base/LuOwned.h"
#include "gui/base/ResourceData.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "tools/containers/UniqueIndex.h"

namespace
{
// What a native item id stands for: the menu and item id (0 for a separator).
struct MenuItemRef
{
    Menu* menu;
    USHORT id;
};

// FALSE keeps the search to this menu window and out of its submenus. The attribute is its own
// mask, so the item's other attributes stay as they are.
void SetAttr(HWND hwnd, USHORT nativeId, USHORT attr, BOOL on)
{
    WinSendMsg(hwnd, MM_SETITEMATTR, MPFROM2SHORT(nativeId, FALSE), MPFROM2SHORT(attr, on ? attr : 0));
}

BOOL QueryAttr(HWND hwnd, USHORT nativeId, USHORT attr)
{
    return (SHORT1FROMMR(
                WinSendMsg(hwnd, MM_QUERYITEMATTR, MPFROM2SHORT(nativeId, FALSE), MPFROMSHORT(attr))) &
            attr) != 0;
}
} // namespace

// --- construction ------------------------------------------------------------------------------

Menu::Menu() = default;

// Leaves the id unread and creates no window. MenuBar and PopupMenu start from the default
// constructor instead and read their record once their window exists.
Menu::Menu(const ResId&) {}

// The order matters: native items are detached while their ids can still be queried, shared lists
// forget the menu, the window goes, and the item records with their owned submenus go last. The
// shared data may already be gone, so each use of it is guarded.
Menu::~Menu()
{
    LUDATA* d = GetLUData();
    if (d && d->appMenu == this)
        Application::SetAppMenu(nullptr);
    // The native items go without their submenus, which belong to their own menus.
    if (m_hwnd)
        for (USHORT n = GetItemCount(); n > 0; --n)
        {
            // Each removal moves the remaining items up one place, so the next one is again at
            // position 0.
            const USHORT nid = NativeIdAt(0);
            // MM_REMOVEITEM takes the item out without destroying its submenu window. Left in
            // place, the submenu windows would go down with this window although their PopupMenu
            // objects still hold the handles.
            WinSendMsg(m_hwnd, MM_REMOVEITEM, MPFROM2SHORT(nid, FALSE), nullptr);
            if (d && d->menus.menuItemIndex)
                delete static_cast<MenuItemRef*>(d->menus.menuItemIndex->Remove(nid));
        }
    if (d && d->menus.openMenus)
    {
        // The menus entered after this one are dropped with it. With A, B, C open and B destroyed,
        // pos is 1: C goes, then B, and A stays.
        const ULONG pos = d->menus.openMenus->GetPos(this);
        if (pos != CONTAINER_ENTRY_NOTFOUND)
            while (d->menus.openMenus->Count() > pos)
                d->menus.openMenus->Remove(d->menus.openMenus->Count() - 1);
    }
    if (d && d->menus.curMenu == this)
        d->menus.curMenu = nullptr;
    if (d && d->menus.popupState[0] == this)
        d->menus.popupState[0] = nullptr;
    // A bar is left out because its window id is FID_MENU and not an index. This must come before
    // WinDestroyWindow, since the index is read from the window itself, and the entry is removed
    // only if it really is this menu.
    if (d && d->menus.menuIndex && m_hwnd && !m_isBar)
    {
        const USHORT index = WinQueryWindowUShort(m_hwnd, QWS_ID);
        if (d->menus.menuIndex->Get(index) == this)
            d->menus.menuIndex->Remove(index);
    }
    if (m_hwnd)
        WinDestroyWindow(m_hwnd);
    for (auto* item = static_cast<MenuItemData*>(m_items.First()); item;
         item = static_cast<MenuItemData*>(m_items.Next()))
    {
        // Set for submenus built by ReadItem or by a deep copy. A popup that was merely linked by
        // a caller stays with that caller, and its pointer is not followed here.
        delete item->owned;
        delete item;
    }
    m_items.Clear();
}

// On failure m_hwnd stays null after the exception is raised. GetItemCount then answers 0 and
// insertions do nothing, so such a menu behaves as an empty one.
void Menu::ImplCreateWindow()
{
    // An empty template: cb, version, code page, offset, item count.
    BYTE empty[12] = {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    m_hwnd = WinCreateMenu(HWND_DESKTOP, empty);
    if (!m_hwnd)
    {
        if (Application* app = GetpApp())
            app->Exception(EXC_MENUNOTCREATED);
        return;
    }
    WinShowWindow(m_hwnd, FALSE);
}

// Makes a deep copy: linked submenus are cloned and belong to the new items. A popup's title is
// not taken over here; the copy constructor of PopupMenu adds it.
Menu& Menu::operator=(const Menu& other)
{
    // Without this test Clear would empty the source before it is copied.
    if (this == &other)
        return *this;
    Clear();
    for (USHORT pos = 0, n = other.GetItemCount(); pos < n; ++pos)
        CopyMenuItem(other, pos, MENU_APPEND, TRUE);
    if (other.m_defItem)
        m_defItem = other.m_defItem;
    m_activateHdl = other.m_activateHdl;
    m_deactivateHdl = other.m_deactivateHdl;
    m_highlightHdl = other.m_highlightHdl;
    m_selectHdl = other.m_selectHdl;
    return *this;
}

// --- resources ---------------------------------------------------------------------------------

void Menu::ImplReadMenu(const BYTE* own, ULONG size, BOOL takeTitle)
{
    // The record starts with a flag word that tells which parts follow: 0x0001 items, 0x0002
    // title, 0x0004 default item. If an item header cannot be read, reading stops and the items
    // inserted so far stay.
    gfx::ResourceReader reader(own, size);
    USHORT flags = 0;
    if (!reader.Word(flags))
        return;
    if (flags & 0x0001)
    {
        USHORT count = 0;
        if (!reader.Word(count))
            return;
        for (USHORT i = 0; i < count; ++i)
        {
            gfx::ResourceHeader header;
            const BYTE* item = nullptr;
            ULONG itemSize = 0;
            if (!reader.Embedded(header, item, itemSize))
                return;
            // An embedded record of another type is passed over, but it still counts towards
            // count.
            if (header.type == RSC_MENUITEM)
                ReadItem(item, itemSize, MENU_APPEND);
        }
    }
    String title;
    // The title is read even if takeTitle is FALSE, because the default item's id lies behind it.
    // Testing takeTitle first would make the next read start at the title.
    if ((flags & 0x0002) && reader.Text(title) && takeTitle)
        m_title = title;
    USHORT def = 0;
    if ((flags & 0x0004) && reader.Word(def))
        m_defItem = def;
}

void Menu::InsertItem(const ResId& id, USHORT pos)
{
    ResRecordScope record(id, RSC_MENUITEM, this);
    if (record.IsOpen())
        ReadItem(record.Own(), record.OwnSize(), pos);
}

void Menu::ReadItem(const BYTE* own, ULONG size, USHORT pos)
{
    // Each flag bit announces one optional field, and the fields must be read in exactly this
    // order. Flags 0x000A, for example, mean an id followed by a text. The first failed read
    // clears ok, which skips the later fields and leaves them at their defaults; the default id is
    // 1.
    gfx::ResourceReader r(own, size);
    USHORT flags = 0, separator = 0, id = 1, bits = 0, checked = 0, disabled = 0;
    String text, helpText;
    ULONG helpId = 0;
    Image image;
    KeyCode key;
    bool hasImage = false, ok = r.Word(flags);
    gfx::ResourceHeader header;
    const BYTE* sub = nullptr;
    ULONG subSize = 0;
    ok = ok && (!(flags & 0x0001) || r.Word(separator));
    ok = ok && (!(flags & 0x0002) || r.Word(id));
    ok = ok && (!(flags & 0x0004) || r.Word(bits));
    ok = ok && (!(flags & 0x0008) || r.Text(text));
    if (ok && (flags & 0x0010))
    {
        ok = r.Embedded(header, sub, subSize);
        if (ok && header.type == RSC_BITMAP)
        {
            image = Image(Bitmap::FromResourceData(sub, subSize));
            hasImage = true;
        }
    }
    ok = ok && (!(flags & 0x0020) || r.Text(helpText));
    if (ok && (flags & 0x0040))
    {
        USHORT high = 0, low = 0;
        ok = r.Word(high) && r.Word(low);
        // The help id is stored as two words, high one first: 1 and 2 give 0x00010002, or 65538.
        helpId = (static_cast<ULONG>(high) << 16) | low;
    }
    if (ok && (flags & 0x0080))
    {
        ok = r.Embedded(header, sub, subSize);
        if (ok && header.type == RSC_KEYCODE)
            key = KeyCode::FromRecord(sub, subSize);
    }
    ok = ok && (!(flags & 0x0200) || r.Word(checked));
    ok = ok && (!(flags & 0x0400) || r.Word(disabled));
    // A separator has no id or record, so whatever else was read for it is dropped.
    if (flags & 0x0001 && separator)
    {
        InsertSeparator(pos);
        return;
    }
    if (ImplGetItem(id))
        return; // an id already in the menu: the record adds nothing
    if (hasImage && text.Len())
        InsertItem(id, text, image, bits, pos);
    else if (hasImage)
        InsertItem(id, image, bits, pos);
    else
        InsertItem(id, text, bits, pos);
    // Insertion can fail without a window or when the native ids run out. The code below
    // dereferences the item, so it must not be reached in that case.
    if (!ImplGetItem(id))
        return;
    if (helpText.Len())
        SetHelpText(id, helpText);
    SetHelpId(id, helpId);
    SetAccelKey(id, key);
    if (checked)
        CheckItem(id, TRUE);
    if (disabled)
        EnableItem(id, FALSE);
    // The submenu comes last in the record, behind the words for 0x0200 and 0x0400, although its
    // flag bit is lower. It is built after the item because the item has to own it.
    if (ok && (flags & 0x0100) && r.Embedded(header, sub, subSize) && header.type == RSC_MENU)
    {
        auto* popup = new PopupMenu;
        popup->ImplReadMenu(sub, subSize, TRUE);
        // SetPopupMenu only links a popup. Setting owned as well makes RemoveItem and the
        // destructor delete this one.
        ImplGetItem(id)->owned = popup;
        SetPopupMenu(id, popup);
    }
}

// --- items -------------------------------------------------------------------------------------

USHORT Menu::ImplItemsPerColumn()
{
    // Worked out once and then kept in the shared data. A screen 480 high with menu rows of 20
    // gives 480 / 20 + 1 = 25. The test of bar avoids a division by zero.
    LUDATA& d = *GetLUData();
    if (!d.menus.menuItemsPerColumn)
    {
        const LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
        d.menus.menuItemsPerColumn =
            static_cast<USHORT>(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) / (bar > 0 ? bar : 1) + 1);
    }
    return d.menus.menuItemsPerColumn;
}

// Does no range check; callers make sure that pos is below GetItemCount.
USHORT Menu::NativeIdAt(USHORT pos) const
{
    return SHORT1FROMMR(WinSendMsg(m_hwnd, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), nullptr));
}

// The common path of all insertions except separators. Returns null, with nothing inserted, if
// there is no window or index, if the id is already in this menu, or if no native id is left.
// Callers use the returned record to add an image and set the type.
MenuItemData* Menu::InsertNative(USHORT id, const String& text, USHORT bits, USHORT pos)
{
    LUDATA& d = *GetLUData();
    if (!m_hwnd || !d.menus.menuItemIndex || m_items.IsKeyValid(id))
        return nullptr;
    const USHORT before = GetItemCount();
    auto* ref = new MenuItemRef{this, id};
    const ULONG nid = d.menus.menuItemIndex->Insert(ref);
    // The native id has to fit in a USHORT, and 0xFFFF is kept out too. The index entry has
    // already been made at this point, so it is taken back.
    if (nid > 0xFFFE)
    {
        d.menus.menuItemIndex->Remove(nid);
        delete ref;
        return nullptr;
    }
    auto* item = new MenuItemData;
    item->text = text;
    item->bits = bits;
    item->nativeId = static_cast<USHORT>(nid);
    m_items.Insert(id, item);
    // Image items are inserted as text items too; their picture is held in the record alone.
    USHORT style = MIS_TEXT;
    const USHORT perColumn = ImplItemsPerColumn();
    // Starts a new column when the items already present fill whole columns. With 25 per column,
    // the 26th and the 51st item get the break. Bars and menus that have received a separator are
    // not broken up.
    if (!m_isBar && !m_hasSeparators && before && perColumn && before % perColumn == 0)
        style |= MIS_BREAKSEPARATOR;
    MENUITEM mi{static_cast<SHORT>(pos == MENU_APPEND ? MIT_END : pos), style, 0, item->nativeId, 0, 0};
    WinSendMsg(m_hwnd, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text.GetStr()));
    if (d.appWindow && d.appMenu == this)
        UpdateAppFrame();
    return item;
}

void Menu::InsertItem(USHORT id, const String& text, USHORT bits, USHORT pos)
{
    InsertNative(id, text, bits, pos);
}

void Menu::InsertItem(USHORT id, const Image& image, USHORT bits, USHORT pos)
{
    if (MenuItemData* item = InsertNative(id, String(), bits, pos))
    {
        item->image = image;
        item->type = MENUITEM_IMAGE;
    }
}

void Menu::InsertItem(USHORT id, const String& text, const Image& image, USHORT bits, USHORT pos)
{
    if (MenuItemData* item = InsertNative(id, text, bits, pos))
    {
        item->image = image;
        item->type = MENUITEM_STRINGIMAGE;
    }
}

// A separator gets an index entry with id 0 but no MenuItemData. That is why GetItemId gives 0 for
// it and GetItemType has to ask the native menu.
void Menu::InsertSeparator(USHORT pos)
{
    LUDATA& d = *GetLUData();
    if (!m_hwnd || !d.menus.menuItemIndex)
        return;
    auto* ref = new MenuItemRef{this, 0};
    const ULONG nid = d.menus.menuItemIndex->Insert(ref);
    if (nid > 0xFFFE)
    {
        d.menus.menuItemIndex->Remove(nid);
        delete ref;
        return;
    }
    MENUITEM mi{static_cast<SHORT>(pos == MENU_APPEND ? MIT_END : pos),
                MIS_SEPARATOR,
                0,
                static_cast<USHORT>(nid),
                0,
                0};
    WinSendMsg(m_hwnd, MM_INSERTITEM, MPFROMP(&mi), nullptr);
    m_hasSeparators = 1;
}

// Takes a position, not an id. Positions past the end are ignored.
void Menu::RemoveItem(USHORT pos)
{
    LUDATA& d = *GetLUData();
    if (!m_hwnd || pos >= GetItemCount())
        return;
    const USHORT nid = NativeIdAt(pos);
    auto* ref = d.menus.menuItemIndex ? static_cast<MenuItemRef*>(d.menus.menuItemIndex->Get(nid)) : nullptr;
    // The native item goes before its owned popup is deleted, so the menu does not hold the handle
    // of a destroyed submenu window.
    WinSendMsg(m_hwnd, MM_REMOVEITEM, MPFROM2SHORT(nid, FALSE), nullptr);
    if (ref && ref->id)
    {
        if (m_defItem == ref->id)
            m_defItem = 0;
        auto* item = static_cast<MenuItemData*>(m_items.Remove(ref->id));
        if (item)
        {
            delete item->owned;
            delete item;
        }
        // Runs after the record has left m_items, so the new table is built without this item's
        // key or submenu.
        RebuildAccelTable();
    }
    if (ref)
    {
        d.menus.menuItemIndex->Remove(nid);
        delete ref;
    }
    if (d.appMenu == this)
        UpdateAppFrame();
}

// Makes a shallow copy: a submenu is shared with the source item and stays with its present owner.
void Menu::CopyItem(const Menu& src, USHORT srcPos, USHORT pos)
{
    CopyMenuItem(src, srcPos, pos, FALSE);
}

void Menu::CopyMenuItem(const Menu& src, USHORT srcPos, USHORT pos, BOOL deep)
{
    const USHORT type = src.GetItemType(srcPos);
    if (type == MENUITEM_DONTKNOW)
        return;
    if (type == MENUITEM_SEPARATOR)
    {
        InsertSeparator(pos);
        return;
    }
    const USHORT id = src.GetItemId(srcPos);
    const MenuItemData* from = src.ImplGetItem(id);
    // An id that this menu already has is not overwritten; the source item is skipped.
    if (!from || ImplGetItem(id))
        return;
    if (type == MENUITEM_STRING)
        InsertItem(id, from->text, from->bits, pos);
    else if (type == MENUITEM_IMAGE)
        InsertItem(id, from->image, from->bits, pos);
    else
        InsertItem(id, from->text, from->image, from->bits, pos);
    if (!ImplGetItem(id))
        return;
    // Check and enabled state live in the native menu and not in the record, so they are queried
    // from src and set anew here.
    CheckItem(id, src.IsItemChecked(id));
    EnableItem(id, src.IsItemEnabled(id));
    SetHelpId(id, from->helpId);
    SetHelpText(id, from->helpText);
    SetAccelKey(id, from->key);
    if (!from->linked)
        return;
    if (!deep)
    {
        SetPopupMenu(id, from->linked);
        return;
    }
    // The PopupMenu copy constructor copies its items deeply in turn, so a whole submenu tree is
    // cloned by recursion. The new item owns the clone.
    auto* copy = new PopupMenu(*from->linked);
    ImplGetItem(id)->owned = copy;
    SetPopupMenu(id, copy);
}

void Menu::Clear()
{
    for (USHORT n = GetItemCount(); n > 0; --n)
        RemoveItem(0);
}

USHORT Menu::GetItemCount() const
{
    return m_hwnd ? static_cast<USHORT>(LONGFROMMR(WinSendMsg(m_hwnd, MM_QUERYITEMCOUNT, nullptr, nullptr)))
                  : 0;
}

USHORT Menu::GetItemId(USHORT pos) const
{
    if (pos >= GetItemCount())
        return 0;
    const auto* ref = static_cast<const MenuItemRef*>(GetLUData()->menus.menuItemIndex->Get(NativeIdAt(pos)));
    return ref ? ref->id : 0;
}

USHORT Menu::GetItemPos(USHORT id) const
{
    const MenuItemData* item = ImplGetItem(id);
    if (!item)
        return MENU_ITEM_NOTFOUND;
    return SHORT1FROMMR(
        WinSendMsg(m_hwnd, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(item->nativeId, FALSE), nullptr));
}

// Items with an id answer from their record. For the others the native style decides whether it is
// a separator.
USHORT Menu::GetItemType(USHORT pos) const
{
    if (pos >= GetItemCount())
        return MENUITEM_DONTKNOW;
    const USHORT nid = NativeIdAt(pos);
    const auto* ref = static_cast<const MenuItemRef*>(GetLUData()->menus.menuItemIndex->Get(nid));
    if (ref && ref->id)
    {
        const MenuItemData* item = ImplGetItem(ref->id);
        return item ? item->type : MENUITEM_DONTKNOW;
    }
    MENUITEM mi{};
    if (LONGFROMMR(WinSendMsg(m_hwnd, MM_QUERYITEM, MPFROM2SHORT(nid, FALSE), MPFROMP(&mi))) &&
        (mi.afStyle & MIS_SEPARATOR))
        return MENUITEM_SEPARATOR;
    return MENUITEM_DONTKNOW;
}

// The current item is shared by all menus, so a menu that is not the current one answers 0.
USHORT Menu::GetCurItemId() const
{
    const LUDATA& d = *GetLUData();
    return d.menus.curMenu == this ? d.menus.curMenuItem : 0;
}

// Adds the key's name behind a tab, which puts it in the right-hand column: "Save" with a key
// named F2 becomes "Save", tab, "F2". Items of a bar and items with a submenu show no key. The
// text in the record stays without the suffix.
String Menu::DisplayText(const MenuItemData& item) const
{
    String text = item.text;
    if (!m_isBar && !item.linked && item.key.GetFullCode() != 0)
    {
        text += "\t";
        text += item.key.GetName();
    }
    return text;
}

void Menu::SetNativeText(const MenuItemData& item, const String& text)
{
    WinSendMsg(m_hwnd, MM_SETITEMTEXT, MPFROMSHORT(item.nativeId), MPFROMP(text.GetStr()));
}

// Two plain keys are compared by full code. As soon as one of them is a function key, the
// functions are compared instead.
BOOL ImplSameAccelKey(const KeyCode& a, const KeyCode& b)
{
    if (!a.IsFunction() && !b.IsFunction())
        return a.GetFullCode() == b.GetFullCode();
    return a.GetFunction() == b.GetFunction();
}

// Setting the same key again returns early and so spares the rebuild of the accelerator table. The
// native text is rewritten for pure string items alone.
void Menu::SetAccelKey(USHORT id, const KeyCode& key)
{
    MenuItemData* item = ImplGetItem(id);
    if (!item || ImplSameAccelKey(item->key, key))
        return;
    item->key = key;
    if (!m_isBar && !item->linked && item->type == MENUITEM_STRING)
        SetNativeText(*item, DisplayText(*item));
    RebuildAccelTable();
}

KeyCode Menu::GetAccelKey(USHORT id) const
{
    const MenuItemData* item = ImplGetItem(id);
    return item ? item->key : KeyCode();
}

// Links or, with null, unlinks a submenu by taking the native item out and putting it back with a
// changed style. It keeps its native id, so the index entry stays valid, and its attributes travel
// along in mi. Ownership does not pass to the item.
void Menu::SetPopupMenu(USHORT id, PopupMenu* popup)
{
    MenuItemData* item = ImplGetItem(id);
    if (!item || item->linked == popup)
        return;
    // Must be set before DisplayText is called, which leaves out the key for an item with a
    // submenu.
    item->linked = popup;
    LUDATA& d = *GetLUData();
    const bool appBar = d.appMenu == this;
    // Holds back drawing of the application bar, so the item is not seen to vanish and return.
    if (appBar)
        WinEnableWindowUpdate(m_hwnd, FALSE);
    MENUITEM mi{};
    WinSendMsg(m_hwnd, MM_QUERYITEM, MPFROM2SHORT(item->nativeId, FALSE), MPFROMP(&mi));
    // The position has to be asked for while the item is still in the native menu.
    const USHORT pos = GetItemPos(id);
    if (popup)
    {
        mi.afStyle |= MIS_SUBMENU;
        mi.hwndSubMenu = popup->ImplGetHandle();
    }
    else
    {
        mi.afStyle &= static_cast<USHORT>(~MIS_SUBMENU);
        mi.hwndSubMenu = 0;
    }
    mi.iPosition = static_cast<SHORT>(pos);
    const String text = DisplayText(*item);
    WinSendMsg(m_hwnd, MM_REMOVEITEM, MPFROM2SHORT(item->nativeId, FALSE), nullptr);
    WinSendMsg(m_hwnd, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text.GetStr()));
    RebuildAccelTable();
    if (appBar)
    {
        UpdateAppFrame();
        WinEnableWindowUpdate(m_hwnd, TRUE);
    }
}

PopupMenu* Menu::GetPopupMenu(USHORT id) const
{
    const MenuItemData* item = ImplGetItem(id);
    return item ? item->linked : nullptr;
}

void Menu::CheckItem(USHORT id, BYTE check)
{
    MenuItemData* item = ImplGetItem(id);
    if (!item)
        return;
    // A radio group is the unbroken run of neighbours with MIB_RADIOCHECK; the first item without
    // it ends the search in that direction. If positions 2 to 5 form a group, 2 is checked and 4
    // gets the check, the loop looks at 3, clears 2 and does not visit 5. It stops at the first
    // checked item, relying on there being at most one other.
    if (check && (item->bits & MIB_RADIOCHECK) && (item->bits & MIB_AUTOCHECK))
    {
        // The checked neighbour of the radio group goes first, looked for upwards first.
        const USHORT pos = GetItemPos(id), count = GetItemCount();
        bool done = false;
        for (int step : {-1, 1})
        {
            for (int p = pos + step; !done && p >= 0 && p < count; p += step)
            {
                const MenuItemData* other = ImplGetItem(GetItemId(static_cast<USHORT>(p)));
                if (!other || !(other->bits & MIB_RADIOCHECK))
                    break;
                if (QueryAttr(m_hwnd, other->nativeId, MIA_CHECKED))
                {
                    SetAttr(m_hwnd, other->nativeId, MIA_CHECKED, FALSE);
                    done = true;
                }
            }
            if (done)
                break;
        }
    }
    SetAttr(m_hwnd, item->nativeId, MIA_CHECKED, check != 0);
}

BOOL Menu::IsItemChecked(USHORT id) const
{
    const MenuItemData* item = ImplGetItem(id);
    return item && QueryAttr(m_hwnd, item->nativeId, MIA_CHECKED);
}

void Menu::EnableItem(USHORT id, BYTE enable)
{
    if (const MenuItemData* item = ImplGetItem(id))
        SetAttr(m_hwnd, item->nativeId, MIA_DISABLED, !enable);
}

BOOL Menu::IsItemEnabled(USHORT id) const
{
    const MenuItemData* item = ImplGetItem(id);
    return item && !QueryAttr(m_hwnd, item->nativeId, MIA_DISABLED);
}

// A plain item toggles. A radio item is switched on but not off, so choosing the checked one again
// leaves the group with its selection.
void Menu::ImplAutoCheck(USHORT id)
{
    const MenuItemData* item = ImplGetItem(id);
    if (!item || !(item->bits & MIB_AUTOCHECK))
        return;
    if (!(item->bits & MIB_RADIOCHECK))
        CheckItem(id, !IsItemChecked(id));
    else if (!IsItemChecked(id))
        CheckItem(id, TRUE);
}

void Menu::SetItemText(USHORT id, const String& text)
{
    MenuItemData* item = ImplGetItem(id);
    if (!item)
        return;
    item->text = text;
    const bool image = item->image.GetSizePixel().Width() > 0;
    // The type follows from what the item now holds: no image gives a string item, image and text
    // give both, and an image with empty text gives an image item.
    item->type = !image ? MENUITEM_STRING : text.Len() ? MENUITEM_STRINGIMAGE : MENUITEM_IMAGE;
    SetNativeText(*item, DisplayText(*item));
}

String Menu::GetItemText(USHORT id) const
{
    const MenuItemData* item = ImplGetItem(id);
    return item ? item->text : String();
}

void Menu::SetItemImage(USHORT id, const Image& image)
{
    MenuItemData* item = ImplGetItem(id);
    if (!item)
        return;
    item->image = image;
    const bool empty = image.GetSizePixel().Width() <= 0;
    // Mirrors the choice in SetItemText, so the two setters can be called in either order with the
    // same resulting type. An image without width counts as none.
    item->type = empty ? MENUITEM_STRING : item->text.Len() ? MENUITEM_STRINGIMAGE : MENUITEM_IMAGE;
}

Image Menu::GetItemImage(USHORT id) const
{
    const MenuItemData* item = ImplGetItem(id);
    return item ? item->image : Image();
}

void Menu::SetHelpText(USHORT id, const String& text)
{
    if (MenuItemData* item = ImplGetItem(id))
        item->helpText = text;
}

String Menu::GetHelpText(USHORT id) const
{
    MenuItemData* item = ImplGetItem(id);
    if (!item)
        return String();
    // Fetched once from the help object, then kept.
    if (!item->helpText.Len() && item->helpId && GetLUData()->helpState.help)
        item->helpText = HelpTextOfId(item->helpId);
    return item->helpText;
}

void Menu::SetHelpId(USHORT id, ULONG helpId)
{
    if (MenuItemData* item = ImplGetItem(id))
        item->helpId = helpId;
}

ULONG Menu::GetHelpId(USHORT id) const
{
    const MenuItemData* item = ImplGetItem(id);
    return item ? item->helpId : 0;
}

// --- events ------------------------------------------------------------------------------------

void Menu::CallEvent(HandlerChain Menu::*chain)
{
    // The member pointer selects the chain, so the same routing serves all four events.
    if ((this->*chain).Call(this))
        return;
    // Not taken: the executing popup, else the application menu bar, hears of it.
    LUDATA& d = *GetLUData();
    Menu* second =
        d.menus.popupState[0] ? static_cast<Menu*>(d.menus.popupState[0]) : static_cast<Menu*>(d.appMenu);
    // The second menu's handlers receive this menu as the sender, not their own. The comparison
    // keeps a menu from being called twice when it is itself the popup or the bar.
    if (second && second != this)
        (second->*chain).Call(this);
}

void Menu::Activate()
{
    CallEvent(&Menu::m_activateHdl);
}

void Menu::Deactivate()
{
    CallEvent(&Menu::m_deactivateHdl);
    LUDATA& d = *GetLUData();
    const bool owner =
        this == static_cast<Menu*>(d.appMenu) || this == static_cast<Menu*>(d.menus.popupState[0]);
    // The status text is hidden when the outermost menu closes. A submenu that closes leaves it
    // alone, because the user is still inside the menu.
    if (owner && d.menus.menuHighlightPending)
    {
        if (d.application)
            d.application->HideStatusText();
        d.menus.menuHighlightPending = 0;
    }
}

void Menu::Highlight()
{
    CallEvent(&Menu::m_highlightHdl);
    LUDATA& d = *GetLUData();
    const String text = GetHelpText(GetCurItemId());
    // Once a text has been shown, items without one must also reach the status line, or the old
    // text would stay. An item without help shows nothing at first; after an item with "Save
    // file", the same item sends an empty text.
    if (text.Len() || d.menus.menuHighlightPending)
    {
        if (d.application)
            d.application->ShowStatusText(text);
        d.menus.menuHighlightPending = 1;
    }
}

void Menu::Select()
{
    CallEvent(&Menu::m_selectHdl);
}

void Menu::RequestHelp(const HelpEvent& event)
{
    const USHORT mode = event.GetMode();
    // Balloon help wins if several modes are set. For the other modes, an item without a help id
    // opens the help index.
    if (mode & HELPMODE_BALLOON)
    {
        Help::ShowBalloon(event.GetMousePosPixel(), GetHelpText(GetCurItemId()));
        return;
    }
    if (mode & (HELPMODE_CONTEXT | HELPMODE_EXTENDED))
        if (Help* help = Application::GetHelp())
        {
            const ULONG id = GetHelpId(GetCurItemId());
            help->Start(id ? id : HELP_INDEX);
        }
}

namespace
{
// RequestHelp with the item as the menu's current item, as the help routing asks.
void HelpWithCurrentItem(Menu* menu, USHORT id, const HelpEvent& event)
{
    // RequestHelp finds its item through the shared current menu and item, so these are set for
    // the call and then put back. A highlight in progress is therefore not lost.
    LUDATA& d = *GetLUData();
    Menu* const savedMenu = d.menus.curMenu;
    const USHORT savedItem = d.menus.curMenuItem;
    d.menus.curMenu = menu;
    d.menus.curMenuItem = id;
    menu->RequestHelp(event);
    d.menus.curMenu = savedMenu;
    d.menus.curMenuItem = savedItem;
}

// FALSE tells the caller that the native id belongs to no item; separators count as none too.
BOOL ItemHelp(USHORT nativeId, const HelpEvent& event)
{
    USHORT id = 0;
    Menu* menu = Menu::ImplFindItem(nativeId, id);
    if (!menu)
        return FALSE;
    HelpWithCurrentItem(menu, id, event);
    return TRUE;
}

BOOL AppMenuHelp(const HelpEvent& event)
{
    LUDATA& d = *GetLUData();
    if (!d.appMenu)
        return FALSE;
    // Id 0 stands for no particular item.
    HelpWithCurrentItem(d.appMenu, 0, event);
    return TRUE;
}

BOOL BalloonItemRect(HWND menuWindow, USHORT nativeId, RECTL& rect)
{
    USHORT id = 0;
    const Menu* menu = Menu::ImplFindItem(nativeId, id);
    // Items of the application bar are refused, as are unknown ids and separators.
    if (!menu || menu == GetLUData()->appMenu)
        return FALSE;
    if (!WinSendMsg(menuWindow, MM_QUERYITEMRECT, MPFROM2SHORT(nativeId, TRUE), MPFROMP(&rect)))
        return FALSE;
    // The rectangle is treated as two points, its lower left and upper right corner, and both are
    // moved to desktop coordinates.
    WinMapWindowPoints(menuWindow, HWND_DESKTOP, reinterpret_cast<POINTL*>(&rect), 2);
    return TRUE;
}
} // namespace

void InstallMenuHelpRoutes()
{
    // The three functions are local to this file, so the help code reaches them through this table
    // alone.
    HelpMenuRoutes routes;
    routes.itemHelp = &ItemHelp;
    routes.appMenuHelp = &AppMenuHelp;
    routes.balloonItemRect = &BalloonItemRect;
    SetHelpMenuRoutes(routes);
}

// --- lookups -----------------------------------------------------------------------------------

Menu* Menu::ImplFindMenu(HWND hwnd)
{
    LUDATA* d = GetLUData();
    if (!d || !hwnd)
        return nullptr;
    // The bar is matched by its handle, since its window id is FID_MENU and would not lead to it
    // in the index.
    if (d->appMenu && static_cast<Menu*>(d->appMenu)->m_hwnd == hwnd)
        return d->appMenu;
    if (!d->menus.menuIndex)
        return nullptr;
    auto* popup = static_cast<PopupMenu*>(d->menus.menuIndex->Get(WinQueryWindowUShort(hwnd, QWS_ID)));
    // The window passed in may have an id that happens to match some popup's index. Comparing the
    // handle rules that out.
    return popup && popup->ImplGetHandle() == hwnd ? popup : nullptr;
}

Menu* Menu::ImplFindItem(USHORT nativeId, USHORT& id)
{
    LUDATA* d = GetLUData();
    id = 0;
    // Ids below 1000 are turned away without a lookup. On every failure id is left at 0.
    if (!d || !d->menus.menuItemIndex || nativeId < 1000)
        return nullptr;
    const auto* ref = static_cast<const MenuItemRef*>(d->menus.menuItemIndex->Get(nativeId));
    if (!ref || !ref->id)
        return nullptr;
    id = ref->id;
    return ref->menu;
}

// Asks the frame to take up the changed menu. Does nothing as long as there is no application
// window.
void Menu::UpdateAppFrame() const
{
    LUDATA& d = *GetLUData();
    if (d.appWindow)
        WinSendMsg(d.appWindow->Impl().GetFrameHandle(), WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), nullptr);
}

// The table is rebuilt as a whole, and only if one exists; otherwise a key change stays in the
// item record.
void Menu::RebuildAccelTable()
{
    if (MenuAccelTable::Get())
        MenuAccelTable::Build();
}

// --- MenuBar and PopupMenu ---------------------------------------------------------------------

MenuBar::MenuBar()
{
    // Set before any item goes in, because insertion and DisplayText treat bars differently: no
    // column breaks and no key names.
    m_isBar = 1;
    ImplCreateWindow();
    // FID_MENU is the id under which a frame window finds its menu among its children.
    if (ImplGetHandle())
        WinSetWindowUShort(ImplGetHandle(), QWS_ID, FID_MENU);
}

MenuBar::MenuBar(const ResId& id) : MenuBar()
{
    ResRecordScope record(id, RSC_MENU, this);
    // FALSE leaves out the title, which has no use in a bar.
    if (record.IsOpen())
        ImplReadMenu(record.Own(), record.OwnSize(), FALSE);
}

MenuBar::MenuBar(const MenuBar& other) : MenuBar()
{
    Menu::operator=(other);
}

MenuBar::~MenuBar() = default;

// Stores the popup's index as its window id. ImplFindMenu uses it to get from a handle to the
// object, and the destructor to remove the entry.
void PopupMenu::ImplEnterIndex()
{
    LUDATA& d = *GetLUData();
    if (!ImplGetHandle() || !d.menus.menuIndex)
        return;
    const ULONG index = d.menus.menuIndex->Insert(this);
    WinSetWindowUShort(ImplGetHandle(), QWS_ID, static_cast<USHORT>(index));
}

PopupMenu::PopupMenu()
{
    ImplCreateWindow();
    ImplEnterIndex();
}

PopupMenu::PopupMenu(const ResId& id) : PopupMenu()
{
    ResRecordScope record(id, RSC_MENU, this);
    if (record.IsOpen())
        ImplReadMenu(record.Own(), record.OwnSize(), TRUE);
}

PopupMenu::PopupMenu(const BYTE* own, ULONG size) : PopupMenu()
{
    ImplReadMenu(own, size, TRUE);
}

// The delegated constructor gives the copy its own window and index entry; the assignment then
// fills it with cloned items.
PopupMenu::PopupMenu(const PopupMenu& other) : PopupMenu()
{
    Menu::operator=(other);
    m_title = other.m_title;
}

PopupMenu::~PopupMenu() = default;

// The delete stands where MenuBar is a complete type, so its destructor runs even for owners that
// know only the forward declaration.
void LuDeleter::operator()(MenuBar* p) const
{
    delete p;
}
