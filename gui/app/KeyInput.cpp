/*
 * Takes a WM_CHAR to whoever should handle it: an accelerator, the window with the focus or the
 * dialog navigation. CharMsgToKeyCode does the conversion for both PreTranslateKey, which tries
 * the accelerators, and HandleKeyInput, which calls the focus window's handler or passes the key
 * of an outermost navigation window to HandleDialogKey. The navigation works on a flat tab order
 * that is rebuilt from the child windows for each query, so it reflects their present visibility
 * and enabled state.
 */
#include "gui/app/KeyEvent.h"
#include "gui/app/Menu.h"
#include "gui/app/WindowImpl.h"

#include "gui/app/Accelerator.h"
#include "gui/app/Application.h"
#include "gui/app/ControlHooks.h"
#include "gui/app/MDI.h"
#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

#include <cstring>
#include <vector>

namespace
{
constexpr SHORT kTabControlType = 370;
constexpr SHORT kCancelButtonType = 328;

// Key code of each native virtual key below 57 (0: none).
constexpr USHORT kVirtualKeys[57] = {0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     KEY_BACKSPACE,
                                     KEY_TAB,
                                     KEY_TAB,
                                     KEY_RETURN,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     KEY_ESCAPE,
                                     KEY_SPACE,
                                     KEY_PAGEUP,
                                     KEY_PAGEDOWN,
                                     KEY_END,
                                     KEY_HOME,
                                     KEY_LEFT,
                                     KEY_UP,
                                     KEY_RIGHT,
                                     KEY_DOWN,
                                     0,
                                     KEY_INSERT,
                                     KEY_DELETE,
                                     0,
                                     0,
                                     KEY_RETURN,
                                     0,
                                     KEY_F1,
                                     KEY_F1 + 1,
                                     KEY_F1 + 2,
                                     KEY_F1 + 3,
                                     KEY_F1 + 4,
                                     KEY_F1 + 5,
                                     KEY_F1 + 6,
                                     KEY_F1 + 7,
                                     KEY_F1 + 8,
                                     KEY_F1 + 9,
                                     KEY_F1 + 10,
                                     KEY_F1 + 11,
                                     KEY_F1 + 12,
                                     KEY_F1 + 13,
                                     KEY_F1 + 14,
                                     KEY_F1 + 15,
                                     KEY_F1 + 16,
                                     KEY_F1 + 17,
                                     KEY_F1 + 18,
                                     KEY_F1 + 19,
                                     KEY_F1 + 20,
                                     KEY_F1 + 21,
                                     KEY_F1 + 22,
                                     KEY_F1 + 23,
                                     0};
// The position gives the key code as KEY_ADD + index, so the order must match KEY_ADD to
// KEY_EQUAL: '/' at index 3 becomes 1290.
constexpr char kSymbols[] = "+-*/.,<>=";

// Wrapped native controls answer for themselves (their window pointer is their own).
bool StillThere(HWND hwnd, Window* window)
{
    // Runs after handlers that may have destroyed the window, so the pointer is only compared here
    // and not dereferenced.
    return WinIsWindow(GetLUData()->hab, hwnd) &&
           (WinQueryWindowPtr(hwnd, 0) == window ||
            PVOIDFROMMR(WinSendMsg(hwnd, WM_LU_GETWINDOW, nullptr, nullptr)) == window);
}

ULONG NativeStyle(const Window* window)
{
    return WinQueryWindowULong(window->Impl().GetFrameHandle(), QWL_STYLE);
}

ULONG DlgCode(HWND hwnd)
{
    return LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, nullptr, nullptr));
}

bool Usable(const Window* window)
{
    return window->IsVisible() && window->IsEnabled();
}

// A tab page handed to a notebook counts after its tab control, not where it stands among its
// parent's children.
bool InNotebook(const Window* window)
{
    if (!(window->Impl().GetKind() & WINKIND_TABPAGE))
        return false;
    // The native parent decides, because the library parent does not show that the page was handed
    // to a notebook.
    char cls[8] = {};
    WinQueryClassName(WinQueryWindow(window->Impl().GetFrameHandle(), QW_PARENT), sizeof cls, cls);
    return std::strcmp(cls, WC_NOTEBOOK) == 0;
}

// Appends the usable controls depth first. A container with dialog navigation is replaced by its
// children, while a tab control stays in the list and is followed by the contents of its current
// page. OK, a tab control whose page holds A and B, then Cancel, gives OK, tab control, A, B,
// Cancel.
void CollectTabOrder(const Window* container, std::vector<Window*>& out)
{
    for (USHORT i = 0; i < container->GetChildCount(); ++i)
    {
        Window* child = container->GetChild(i);
        if (!child || child->Impl().IsFrameWindow() || !Usable(child) || InNotebook(child))
            continue;
        if (UsesDialogNavigation(child))
        {
            CollectTabOrder(child, out);
            continue;
        }
        out.push_back(child);
        if (child->GetType() == kTabControlType && GetControlHooks().currentTabPage)
            if (Window* page = GetControlHooks().currentTabPage(child); page && Usable(page))
                CollectTabOrder(page, out);
    }
}

std::vector<Window*> TabOrder(const Window* dialog)
{
    std::vector<Window*> order;
    if (dialog)
        CollectTabOrder(dialog, order);
    return order;
}

// Returns the size of the order when the window is not in it; callers test for that value.
std::size_t IndexIn(const std::vector<Window*>& order, const Window* window)
{
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == window)
            return i;
    return order.size();
}

// Counterpart of CurrentControl: the order lists the outer control, but the native focus belongs
// on its inner child if it has one.
HWND FocusHandle(const Window* window)
{
    const Window* target = window->Impl().GetInnerChild() ? window->Impl().GetInnerChild() : window;
    return target->Impl().GetClientHandle();
}

bool IsButton(HWND hwnd)
{
    return (DlgCode(hwnd) & DLGC_BUTTON) != 0;
}

// Focusing and clicking a control reached by the navigation.
void FocusControl(HWND hwnd, bool click)
{
    WinSetFocus(HWND_DESKTOP, hwnd);
    // Setting the focus runs other handlers, which may destroy the control, hence the check before
    // the click.
    if (click && WinIsWindow(GetLUData()->hab, hwnd))
        WinSendMsg(hwnd, BM_CLICK, MPFROMLONG(TRUE), nullptr);
}

// The control standing for the library focus window: the spin field of an inner entry field.
Window* CurrentControl()
{
    Window* focus = GetLUData()->input.focusWindow;
    if (focus && focus->GetParent() && focus->GetParent()->Impl().GetInnerChild() == focus)
        return focus->GetParent();
    return focus;
}

// The next control after `from` (wrapping once) whose mnemonic the character is.
std::size_t FindMnemonic(const std::vector<Window*>& order, std::size_t from, char ch)
{
    // The last step comes back to `from` itself, so a result equal to `from` means that no other
    // control matches. With 4 controls and `from` 2 the order of tests is 3, 0, 1, 2.
    for (std::size_t step = 1; step <= order.size(); ++step)
    {
        const std::size_t i = (from + step) % order.size();
        // The cast to UCHAR keeps characters above 127 from being sign-extended.
        if (LONGFROMMR(WinSendMsg(order[i]->Impl().GetClientHandle(), WM_MATCHMNEMONIC,
                                  MPFROMSHORT(static_cast<UCHAR>(ch)), nullptr)))
            return i;
    }
    return order.size();
}

bool ArrowKey(USHORT vk)
{
    return vk == VK_UP || vk == VK_LEFT || vk == VK_DOWN || vk == VK_RIGHT;
}

// Arrow keys within the group of the current control (its run of native siblings from the
// WS_GROUP window at or before it to the next one).
bool MoveInGroup(Window* current, USHORT vk)
{
    // Groups follow the native sibling order, not the tab order, so this walks window handles and
    // also sees siblings the library does not list.
    const HWND self = current->Impl().GetFrameHandle();
    const HWND parent = WinQueryWindow(self, QW_PARENT);
    std::vector<HWND> siblings;
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        siblings.push_back(h);
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != self)
        ++at;
    if (at == siblings.size())
        return false;
    std::size_t first = 0;
    // Tests `at` first and then goes back to 0; without any WS_GROUP window the group starts at
    // the first sibling.
    for (std::size_t i = at + 1; i-- > 0;)
        if (WinQueryWindowULong(siblings[i], QWL_STYLE) & WS_GROUP)
        {
            first = i;
            break;
        }
    std::vector<HWND> buttons;
    // This value remains if the current control is not a button itself; the arrow then enters the
    // group at its first or last button.
    std::size_t currentIndex = ~std::size_t(0);
    for (std::size_t i = first; i < siblings.size(); ++i)
    {
        // The window that opens the group has WS_GROUP too, so only a later one ends the run.
        if (i > first && (WinQueryWindowULong(siblings[i], QWL_STYLE) & WS_GROUP))
            break;
        if (IsButton(siblings[i]))
        {
            if (i == at)
                currentIndex = buttons.size();
            buttons.push_back(siblings[i]);
        }
    }
    if (buttons.empty())
        return false;
    // Both directions wrap: with three buttons, Down on index 2 goes to 0 and Up on index 0 goes
    // to 2.
    const bool back = vk == VK_UP || vk == VK_LEFT;
    std::size_t target;
    if (currentIndex == ~std::size_t(0))
        target = back ? buttons.size() - 1 : 0;
    else if (back)
        target = currentIndex == 0 ? buttons.size() - 1 : currentIndex - 1;
    else
        target = currentIndex + 1 == buttons.size() ? 0 : currentIndex + 1;
    // Only radio buttons are clicked, so moving onto a push button does not trigger it.
    FocusControl(buttons[target], (DlgCode(buttons[target]) & DLGC_RADIOBUTTON) != 0);
    return true;
}
} // namespace

BOOL UsesDialogNavigation(const Window* window)
{
    return window && (window->Impl().GetState() & WINSTATE_DIALOGCONTROL) != 0;
}

BOOL CharMsgToKeyCode(USHORT flags, MPARAM mp2, KeyCode& key, char& ch)
{
    // Both outputs are cleared first, so a key release leaves an empty key and no character.
    key = KeyCode();
    ch = 0;
    if (flags & KC_KEYUP)
        return FALSE;
    USHORT code = 0;
    if (flags & KC_VIRTUALKEY)
    {
        const USHORT vk = CharVKey(mp2);
        // The bound keeps virtual keys from 57 up out of the table; they have no code unless the
        // character below supplies one.
        code = vk < 57 ? kVirtualKeys[vk] : 0;
    }
    if (flags & (KC_CHAR | KC_CTRL | KC_ALT))
    {
        const auto c = static_cast<unsigned char>(CharCode(mp2) & 0xFF);
        ch = static_cast<char>(c);
        if (c >= '0' && c <= '9')
        {
            // With Shift held, a digit that arrives together with a known virtual key keeps that
            // key: '7' with VK_HOME stays KEY_HOME, but becomes KEY_0 + 7 = 263 without Shift.
            if (!(code && (flags & KC_SHIFT)))
                code = static_cast<USHORT>(KEY_0 + (c - '0'));
        }
        else if (c >= 'a' && c <= 'z')
        {
            code = static_cast<USHORT>(KEY_A + (c - 'a'));
            // Ctrl turns the letter into its control character: 'c' is 99 and gives 3, while its
            // code 0x202 becomes 0x2202 with the Ctrl bit added below.
            if (flags & KC_CTRL)
                ch = static_cast<char>(c - 96);
            else if (flags & KC_ALT)
                ch = 0;
        }
        else if (c >= 'A' && c <= 'Z')
            code = static_cast<USHORT>(KEY_A + (c - 'A'));
        else if (c)
            for (USHORT i = 0; kSymbols[i]; ++i)
                if (kSymbols[i] == static_cast<char>(c))
                    code = static_cast<USHORT>(KEY_ADD + i);
        // Under Ctrl only control characters below 32 survive, so Ctrl with a digit or symbol
        // yields a code but no text.
        if ((flags & KC_CTRL) && static_cast<unsigned char>(ch) >= 32)
            ch = 0;
    }
    // The character stays set here. A letter outside a-z without a virtual key has no code, yet
    // HandleKeyInput still delivers it as text.
    if (!code)
        return FALSE;
    if (flags & KC_SHIFT)
        code |= KEY_SHIFT;
    if (flags & KC_CTRL)
        code |= KEY_MOD1;
    if (flags & KC_ALT)
        code |= KEY_MOD2;
    key = KeyCode(code);
    return TRUE;
}

BOOL HandleKeyInput(Window* window, MPARAM mp1, MPARAM mp2)
{
    LUDATA& d = *GetLUData();
    d.input.lastInputTime = GetSystemTicks();
    const USHORT flags = CharFlags(mp1);
    // Without the focus, only the outermost window with dialog navigation acts on the key. A
    // nested container leaves it to the system default, so that the navigation runs over the
    // complete tab order.
    if (!(window->Impl().GetState() & WINSTATE_HASFOCUS))
    {
        Window* parent = window->GetParent();
        if (UsesDialogNavigation(window) &&
            (window->Impl().IsFrameWindow() || !parent || !UsesDialogNavigation(parent)))
            return !HandleDialogKey(window, flags, mp1, mp2);
        return TRUE;
    }
    if (flags & KC_KEYUP)
        return TRUE;
    // While the focus frame is minimized no KeyInput handler runs; at most the MDI switch sees the
    // key.
    if (d.input.focusFrameMinimized)
        return d.mdiApp ? MdiKeySwitch(flags, CharVKey(mp2)) : TRUE;
    const bool ownDrawn = window->Impl().GetKind() == WINKIND_OWNDRAWN;
    // The old value is kept and put back on both ways out, because a handler can lead to another
    // key message and the inner call must not clear the outer one's flag.
    const BYTE dropBefore = d.input.dropKeyReleases;
    if (ownDrawn)
        d.input.dropKeyReleases = 1;
    KeyCode key;
    char ch = 0;
    const BOOL hasCode = CharMsgToKeyCode(flags, mp2, key, ch);
    if (!hasCode && !ch)
    {
        d.input.dropKeyReleases = dropBefore;
        return TRUE;
    }
    // Native counts 0 and 1 both mean a single press and give 0; a count of 3 gives 2.
    const UCHAR repeat = CharRepeat(mp1);
    const KeyEvent event(ch, key, repeat ? static_cast<USHORT>(repeat - 1) : 0);
    // Fetched before the handlers run, as the window may no longer exist afterwards.
    const HWND hwnd = window->Impl().GetClientHandle();
    BOOL defaultRan = FALSE;
    // The parent is offered the key first. If it takes it, the window's own KeyInput is skipped
    // and FALSE keeps the system default from running.
    if (!window->Impl().OfferToParent(EVENT_KEYINPUT, &event))
    {
        // Cleared before the call so that a set flag afterwards comes from this key. StillThere
        // must be tested first, since reading the state of a destroyed window would touch freed
        // memory.
        window->Impl().SetState(WINSTATE_DEFKEYINPUT, FALSE);
        window->KeyInput(event);
        defaultRan = StillThere(hwnd, window) && (window->Impl().GetState() & WINSTATE_DEFKEYINPUT) != 0;
    }
    d.input.dropKeyReleases = dropBefore;
    if (!defaultRan)
        return FALSE;
    // The system's context-menu key: low word the virtual key, high word the key flags.
    const ULONG menuKey = static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_CONTEXTMENU));
    // Only these bits are compared, so modifiers must match exactly while other flags of the
    // message do not matter.
    const USHORT mask = KC_SHIFT | KC_CTRL | KC_ALT | KC_VIRTUALKEY | KC_KEYUP;
    if (menuKey && (flags & KC_VIRTUALKEY) && CharVKey(mp2) == (menuKey & 0xFFFF) &&
        (flags & mask) == ((menuKey >> 16) & mask))
    {
        POINTL p{};
        WinQueryPointerPos(HWND_DESKTOP, &p);
        // The native origin is the bottom left and the library's the top left: on a screen 768
        // high, native y 0 becomes 767.
        const Point screen(p.x, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - p.y - 1);
        const CommandEvent command(window->ScreenToOutputPixel(screen), COMMAND_CONTEXTMENU, FALSE);
        d.input.contextCommandRunning = 1;
        window->Command(command);
        d.input.contextCommandRunning = 0;
    }
    return d.mdiApp ? MdiKeySwitch(flags, CharVKey(mp2)) : TRUE;
}

BOOL PreTranslateKey(QMSG* qmsg, BOOL onlyAppAccel)
{
    if (!qmsg || qmsg->msg != WM_CHAR)
        return FALSE;
    KeyCode key;
    char ch = 0;
    // Accelerators are looked up by key code, so a message that has only a character passes
    // through.
    if (!CharMsgToKeyCode(CharFlags(qmsg->mp1), qmsg->mp2, key, ch))
        return FALSE;
    LUDATA& d = *GetLUData();
    // With a minimized focus frame the menu accelerators are left out and only the application's
    // list is tried.
    if (d.input.focusFrameMinimized)
        onlyAppAccel = TRUE;
    const UCHAR repeat = CharRepeat(qmsg->mp1);
    // The application's list comes before the menu table, so its entry wins when both define the
    // same key.
    if (AppAccelList* list = AppAccelList::Get();
        list && list->HandleKey(onlyAppAccel ? 1 : 0, key, repeat ? static_cast<USHORT>(repeat - 1) : 0))
        return TRUE;
    MenuAccelTable* table = MenuAccelTable::Get();
    if (onlyAppAccel || !table || d.accelBlockingWindowActive)
        return FALSE;
    return table->Dispatch(key);
}

BOOL MsgFilterHook(HAB, QMSG* qmsg, ULONG filter)
{
    // Only the loops of dialog and message boxes are served; other filter codes pass unchanged.
    if (!qmsg || qmsg->msg != WM_CHAR || (filter != MSGF_DIALOGBOX && filter != MSGF_MESSAGEBOX))
        return FALSE;
    QMSG copy = *qmsg;
    // TRUE restricts this to the application's accelerators, so menu commands cannot start under a
    // native modal box.
    return PreTranslateKey(&copy, TRUE);
}

Window* GetTabChild(Window* dialog, USHORT index)
{
    const std::vector<Window*> order = TabOrder(dialog);
    return index < order.size() ? order[index] : nullptr;
}

Window* GetNextTabWindow(Window* dialog, Window* current, BOOL forward)
{
    const std::vector<Window*> order = TabOrder(dialog);
    if (order.empty())
        return nullptr;
    const std::size_t at = IndexIn(order, current);
    const std::size_t n = order.size();
    for (std::size_t step = 1; step <= n; ++step)
    {
        std::size_t i;
        // If `current` is not in the order, forward starts at the first entry and backward at the
        // last.
        if (at == n)
            i = forward ? step - 1 : n - step;
        else
            i = forward ? (at + step) % n : (at + n - step % n) % n;
        if (NativeStyle(order[i]) & WS_TABSTOP)
            return order[i];
    }
    return nullptr;
}

Window* GetFirstTabWindow(Window* dialog)
{
    const std::vector<Window*> order = TabOrder(dialog);
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        if (!(NativeStyle(order[i]) & WS_TABSTOP))
            continue;
        if (order[i]->GetType() == kTabControlType)
        {
            Window* next = GetNextTabWindow(dialog, order[i], TRUE);
            // A different parent shows that the next tab stop lies inside the tab control's page,
            // which then gets the focus. With the same parent, or no other stop, the tab control
            // itself is the result.
            if (next && next->GetParent() != order[i]->GetParent())
                return next;
        }
        return order[i];
    }
    return nullptr;
}

BOOL HandleDialogKey(Window* dialog, USHORT flags, MPARAM, MPARAM mp2)
{
    if (flags & KC_KEYUP)
        return FALSE;
    const HWND nativeFocus = WinQueryFocus(HWND_DESKTOP);
    Window* current = CurrentControl();
    // Navigation needs a starting point: both a native focus and a library control that is found
    // in this dialog's order.
    if (!nativeFocus || !current)
        return FALSE;
    const std::vector<Window*> order = TabOrder(dialog);
    const std::size_t at = IndexIn(order, current);
    if (at == order.size())
        return FALSE;
    const USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : 0;
    if (vk == VK_TAB || vk == VK_BACKTAB)
    {
        // VK_BACKTAB and Tab with Shift both go backward.
        const BOOL forward = vk == VK_TAB && !(flags & KC_SHIFT);
        Window* next = GetNextTabWindow(dialog, current, forward);
        // With no other tab stop the key counts as not handled.
        if (!next || next == current)
            return FALSE;
        const HWND h = FocusHandle(next);
        FocusControl(h, (DlgCode(h) & DLGC_RADIOBUTTON) != 0);
        return TRUE;
    }
    if (ArrowKey(vk))
        return MoveInGroup(current, vk);
    if (vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_ESC)
    {
        for (Window* w : order)
        {
            // Esc looks for a cancel button by type, Enter for the default-button mark; the first
            // match in tab order decides.
            const bool match = vk == VK_ESC ? w->GetType() == kCancelButtonType
                                            : (w->Impl().GetExtra() & WINEXTRA_DEFBUTTON) != 0;
            if (!match)
                continue;
            const HWND h = w->Impl().GetClientHandle();
            // Asked before the click, because the click may close the dialog and destroy the
            // button.
            const bool button = IsButton(h);
            FocusControl(h, button);
            // A clicked button has handled the key; without one the key goes on to the
            // cancel request or the system's dialog processing.
            return button ? TRUE : FALSE;
        }
        return FALSE;
    }
    // The character as typed: the conversion drops it under Alt, where mnemonics want it.
    const char ch = (flags & (KC_CHAR | KC_ALT | KC_CTRL)) ? static_cast<char>(CharCode(mp2) & 0xFF) : 0;
    if (!ch)
        return FALSE;
    // Without Alt a character acts as a mnemonic only while a button has the focus; in an entry
    // field it must remain text.
    if (!(flags & KC_ALT) && !(DlgCode(nativeFocus) & DLGC_BUTTON))
        return FALSE;
    std::size_t found = FindMnemonic(order, at, ch);
    if (found == order.size())
        return FALSE;
    // A label cannot take the focus, so its mnemonic goes to the next tab stop after it, without a
    // click. The key is consumed even if there is none.
    if (DlgCode(order[found]->Impl().GetClientHandle()) & DLGC_STATIC)
    {
        Window* next = GetNextTabWindow(dialog, order[found], TRUE);
        if (!next)
            return TRUE;
        WinSetFocus(HWND_DESKTOP, FocusHandle(next));
        return TRUE;
    }
    const HWND h = FocusHandle(order[found]);
    // Searching on from the match returns to it only if no other control shares the mnemonic. If
    // two buttons share 'S', the key just moves the focus between them, and neither is clicked.
    const bool unique = FindMnemonic(order, found, ch) == found;
    FocusControl(h, IsButton(h) && unique);
    return TRUE;
}
