// Menus: the library's record of every item (text, image, help text and id, accelerator key,
// linked popup) beside a native menu window; MenuBar is the application window's menu,
// PopupMenu a submenu or a menu shown on its own with Execute. Every item gets a native id unique
// in the program (1000 and up). The application menu bar's keys form the menu accelerator table,
// asked after the application accelerators.
#pragma once

#include "gui/app/HandlerChain.h"
#include "gui/app/KeyCode.h"
#include "gui/base/Image.h"
#include "gui/base/ResMgr.h"
#include "tools/containers/Pair.h"
#include "tools/containers/Table.h"

class HelpEvent;
class PopupMenu;

inline constexpr USHORT RSC_MENU = 284;
inline constexpr USHORT RSC_MENUITEM = 285;

// Item bits.
inline constexpr USHORT MIB_RADIOCHECK = 0x0002;
inline constexpr USHORT MIB_AUTOCHECK = 0x0004;

// Item types (GetItemType).
inline constexpr USHORT MENUITEM_DONTKNOW = 0;
inline constexpr USHORT MENUITEM_STRING = 1;
inline constexpr USHORT MENUITEM_IMAGE = 2;
inline constexpr USHORT MENUITEM_STRINGIMAGE = 3;
inline constexpr USHORT MENUITEM_SEPARATOR = 4;

inline constexpr USHORT MENU_APPEND = 0xFFFF;
inline constexpr USHORT MENU_ITEM_NOTFOUND = 0xFFFF;

// The exception reported when a native menu cannot be created.
inline constexpr short EXC_MENUNOTCREATED = 512;

struct MenuItemData
{
    PopupMenu* linked = nullptr;
    PopupMenu* owned = nullptr;
    String text;
    String helpText;
    ULONG helpId = 0;
    Image image;
    KeyCode key;
    USHORT nativeId = 0;
    USHORT bits = 0;
    USHORT type = MENUITEM_STRING;
};

class Menu : public Resource
{
public:
    Menu();
    explicit Menu(const ResId& id);
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu& other);
    virtual ~Menu();

    virtual void Activate();
    virtual void Deactivate();
    virtual void Highlight();
    virtual void Select();
    virtual void RequestHelp(const HelpEvent& event);

    void InsertItem(USHORT id, const String& text, USHORT bits = 0, USHORT pos = MENU_APPEND);
    void InsertItem(USHORT id, const Image& image, USHORT bits = 0, USHORT pos = MENU_APPEND);
    void InsertItem(USHORT id, const String& text, const Image& image, USHORT bits = 0,
                    USHORT pos = MENU_APPEND);
    void InsertItem(const ResId& id, USHORT pos = MENU_APPEND);
    void InsertSeparator(USHORT pos = MENU_APPEND);
    // By position, not by id.
    void RemoveItem(USHORT pos);
    void CopyItem(const Menu& src, USHORT srcPos, USHORT pos = MENU_APPEND);
    void Clear();

    USHORT GetItemCount() const;
    USHORT GetItemId(USHORT pos) const;
    USHORT GetItemPos(USHORT id) const;
    USHORT GetItemType(USHORT pos) const;
    USHORT GetCurItemId() const;

    void SetDefaultItem(USHORT id) { m_defItem = id; }
    USHORT GetDefaultItem() const { return m_defItem; }

    void SetPopupMenu(USHORT id, PopupMenu* popup);
    PopupMenu* GetPopupMenu(USHORT id) const;
    void SetAccelKey(USHORT id, const KeyCode& key);
    KeyCode GetAccelKey(USHORT id) const;
    void CheckItem(USHORT id, BYTE check = TRUE);
    BOOL IsItemChecked(USHORT id) const;
    void EnableItem(USHORT id, BYTE enable = TRUE);
    BOOL IsItemEnabled(USHORT id) const;
    void SetItemText(USHORT id, const String& text);
    String GetItemText(USHORT id) const;
    void SetItemImage(USHORT id, const Image& image);
    Image GetItemImage(USHORT id) const;
    void SetHelpText(USHORT id, const String& text);
    String GetHelpText(USHORT id) const;
    void SetHelpId(USHORT id, ULONG helpId);
    ULONG GetHelpId(USHORT id) const;

    void PushActivateHdl(const Link& link) { m_activateHdl.Push(link); }
    Link PopActivateHdl() { return m_activateHdl.Pop(); }
    void PushDeactivateHdl(const Link& link) { m_deactivateHdl.Push(link); }
    Link PopDeactivateHdl() { return m_deactivateHdl.Pop(); }
    void PushHighlightHdl(const Link& link) { m_highlightHdl.Push(link); }
    Link PopHighlightHdl() { return m_highlightHdl.Pop(); }
    void PushSelectHdl(const Link& link) { m_selectHdl.Push(link); }
    Link PopSelectHdl() { return m_selectHdl.Pop(); }

    HWND ImplGetHandle() const { return m_hwnd; }
    BOOL ImplIsMenuBar() const { return m_isBar != 0; }
    MenuItemData* ImplGetItem(USHORT id) const { return static_cast<MenuItemData*>(m_items.Get(id)); }
    // The auto-check step of a choice: a plain item toggles, a radio item is checked.
    void ImplAutoCheck(USHORT id);
    // The library menu of a native menu window, and the menu and item of a native item id.
    static Menu* ImplFindMenu(HWND hwnd);
    static Menu* ImplFindItem(USHORT nativeId, USHORT& id);
    static USHORT ImplItemsPerColumn();

protected:
    // The native window of a derived menu (hidden, on the desktop); 0 and the exception 512
    // when it cannot be made.
    void ImplCreateWindow();
    // The body of a menu record after its header.
    void ImplReadMenu(const BYTE* own, ULONG size, BOOL takeTitle);
    BYTE m_isBar = 0;
    String m_title;

private:
    void ReadItem(const BYTE* own, ULONG size, USHORT pos);
    MenuItemData* InsertNative(USHORT id, const String& text, USHORT bits, USHORT pos);
    String DisplayText(const MenuItemData& item) const;
    void SetNativeText(const MenuItemData& item, const String& text);
    void CopyMenuItem(const Menu& src, USHORT srcPos, USHORT pos, BOOL deep);
    void CallEvent(HandlerChain Menu::*chain);
    void UpdateAppFrame() const;
    static void RebuildAccelTable();
    USHORT NativeIdAt(USHORT pos) const;

    HWND m_hwnd = 0;
    Table m_items{16, 8};
    HandlerChain m_activateHdl;
    HandlerChain m_deactivateHdl;
    HandlerChain m_highlightHdl;
    HandlerChain m_selectHdl;
    USHORT m_defItem = 0;
    BYTE m_hasSeparators = 0;
};

class MenuBar : public Menu
{
public:
    MenuBar();
    explicit MenuBar(const ResId& id);
    MenuBar(const MenuBar& other);
    MenuBar& operator=(const MenuBar& other)
    {
        Menu::operator=(other);
        return *this;
    }
    ~MenuBar() override;
};

class PopupMenu : public Menu
{
public:
    PopupMenu();
    explicit PopupMenu(const ResId& id);
    // A menu from the own part of a menu record nested in another record.
    PopupMenu(const BYTE* own, ULONG size);
    PopupMenu(const PopupMenu& other);
    PopupMenu& operator=(const PopupMenu& other)
    {
        Menu::operator=(other);
        return *this;
    }
    ~PopupMenu() override;

    void SetText(const String& text) { m_title = text; }
    const String& GetText() const { return m_title; }

    // Shows the menu at a screen point and returns the chosen item id (0: none).
    USHORT Execute(const Point& pos);
    static BOOL IsInExecute();

private:
    friend class Menu;
    void ImplEnterIndex();
};

// The keys of the application menu bar and its popups, in build order.
class MenuAccelTable
{
public:
    explicit MenuAccelTable(Menu* bar);
    MenuAccelTable(const MenuAccelTable&) = delete;
    MenuAccelTable& operator=(const MenuAccelTable&) = delete;
    ~MenuAccelTable();

    // TRUE when a record for the key with an enabled item chose it.
    BOOL Dispatch(const KeyCode& key);
    ULONG Count() const { return m_records.Count(); }

    // The table of the application menu, made or deleted as menu accelerators demand.
    static void Build();
    static void Delete();
    static MenuAccelTable* Get();

private:
    struct Record
    {
        KeyCode key;
        Menu* menu;
        USHORT id;
    };
    void Walk(Menu* menu);
    Container m_records{1024, 16, 16};
};

// Two keys are the same accelerator key: without functions by code, otherwise by function.
BOOL ImplSameAccelKey(const KeyCode& a, const KeyCode& b);

// The native menu messages, from the window procedure (WM_INITMENU, WM_MENUSELECT, WM_MENUEND
// and WM_COMMAND from a menu); the result of the message.
MRESULT ImplMenuMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The popup procedure installed while Execute shows a popup.
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The application menu in a new application frame.
void ImplAttachAppMenu(HWND frame);
// A popup menu is running or a menu is open.
BOOL IsMenuRunning();
// Removes every menu from the open-menu stack, top first, calling its Deactivate.
void ImplDeactivateOpenMenus();

// Hands the help routing the library menus' item help, application-menu help and balloon item
// rectangles (called at library start).
void InstallMenuHelpRoutes();
