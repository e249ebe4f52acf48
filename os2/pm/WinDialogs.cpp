/*
 * Builds dialogs from binary templates, runs them modally and gives them keyboard navigation.
 * ReadDlgTemplate turns the bytes into a checked list of items, from which WinCreateDlg makes the
 * window and its children. A map guarded by g_dialogsMutex carries the focus item and the answer
 * to WM_INITDLG over to WinProcessDlg, which pumps messages until the window is gone or its flags
 * hold FF_DLGDISMISSED. WinDefDlgProc passes keys to HandleKey, which moves among the children
 * with WinEnumDlgItem and clicks buttons.
 */
#include "os2/pm/WinDialogs.h"
#include "os2/desktop/WinError.h"

#include "os2/pm/ControlSupport.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinQueue.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace os2::pm
{
namespace
{
// Sizes in bytes of the template's header and of one item record. They are spelled out because the
// template is read byte by byte and not through a struct.
constexpr std::size_t kHeader = 14;
constexpr std::size_t kItem = 30;

// Low byte first and one byte at a time, so the address need not be aligned: bytes 34 12 (hex)
// give 0x1234.
USHORT U16(const BYTE* p)
{
    return static_cast<USHORT>(p[0] | (p[1] << 8));
}

ULONG U32(const BYTE* p)
{
    return static_cast<ULONG>(U16(p)) | (static_cast<ULONG>(U16(p + 2)) << 16);
}

// A string of `length` bytes at `offset`, when it lies inside the template.
bool ReadString(const BYTE* data, std::size_t size, std::size_t offset, std::size_t length, std::string& out)
{
    // Comparing with the room left avoids a sum that could wrap: size 100, offset 90 and length 20
    // fail because 20 > 10.
    if (offset > size || length > size - offset)
        return false;
    out.assign(reinterpret_cast<const char*>(data) + offset, length);
    // A terminating NUL counted in the length is not part of the text.
    if (const std::size_t nul = out.find('\0'); nul != std::string::npos)
        out.resize(nul);
    return true;
}

// What WinCreateDlg leaves for WinProcessDlg. Entries of destroyed windows stay until the next
// dialog is created and sweeps them out.
struct DialogRecord
{
    bool focusTaken = false; // WM_INITDLG answered TRUE
    HWND focusItem = 0;
};
std::mutex g_dialogsMutex;
// Callers must hold g_dialogsMutex, as nothing is locked here. The map is never deleted, so it
// stays usable while static objects are being destroyed.
std::map<HWND, DialogRecord>& Dialogs()
{
    static auto* dialogs = new std::map<HWND, DialogRecord>;
    return *dialogs;
}

ULONG DialogCode(HWND hwnd)
{
    return LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, nullptr, nullptr));
}

// The frame's own parts are children of the dialog just like its items, so navigation has to
// recognise and skip them.
bool IsFrameControl(HWND hwnd)
{
    const USHORT id = IdOf(hwnd);
    return id == FID_SYSMENU || id == FID_TITLEBAR || id == FID_MINMAX || id == FID_MENU;
}

// The dialog's child that is hwnd or holds it.
HWND ChildOf(HWND dlg, HWND hwnd)
{
    // Climbs the parent chain, so a focused entry field inside a combo box yields the combo box.
    // The dialog itself, or a window outside it, yields 0.
    while (hwnd && WinQueryWindow(hwnd, QW_PARENT) != dlg)
    {
        hwnd = WinQueryWindow(hwnd, QW_PARENT);
        if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
            return 0;
    }
    return hwnd;
}

bool Eligible(HWND hwnd)
{
    return !IsFrameControl(hwnd) && (StyleOf(hwnd) & WS_VISIBLE) && WinIsWindowEnabled(hwnd);
}

void Click(HWND hwnd)
{
    WinSendMsg(hwnd, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
}

HWND DefaultButton(HWND dlg)
{
    // A button noted in QWL_DEFBUTTON wins as long as it still exists inside this dialog;
    // otherwise the first eligible child that reports DLGC_DEFAULT is taken.
    const HWND saved = static_cast<HWND>(WinQueryWindowULong(dlg, QWL_DEFBUTTON));
    if (saved && WinIsWindow(0, saved) && ChildOf(dlg, saved))
        return saved;
    for (HWND h = WinQueryWindow(dlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (Eligible(h) && (DialogCode(h) & DLGC_DEFAULT))
            return h;
    return 0;
}

void Focus(HWND hwnd)
{
    WinSetFocus(HWND_DESKTOP, hwnd);
}

// Returns true when the key was used up, which WinDefDlgProc passes on as the answer to WM_CHAR.
// Key releases are never used.
bool HandleKey(HWND dlg, MPARAM mp1, MPARAM mp2)
{
    const Key k = KeyOf(mp1, mp2);
    if (!k.press)
        return false;
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    const HWND current = ChildOf(dlg, focus);
    const bool shift = (k.flags & KC_SHIFT) != 0;
    switch (k.vk)
    {
    case VK_TAB:
    case VK_BACKTAB:
    {
        const HWND next =
            WinEnumDlgItem(dlg, current, (k.vk == VK_BACKTAB || shift) ? EDI_PREVTABITEM : EDI_NEXTTABITEM);
        if (!next)
            return false;
        Focus(next);
        return true;
    }
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
    {
        if (!current)
            return false;
        const bool back = k.vk == VK_UP || k.vk == VK_LEFT;
        const HWND next = WinEnumDlgItem(dlg, current, back ? EDI_PREVGROUPITEM : EDI_NEXTGROUPITEM);
        // A group with no other member to go to gives back the current item, and the key then
        // counts as unused.
        if (!next || next == current)
            return false;
        Focus(next);
        // The style bits alone are not enough: SS_BITMAP is 4 as well, the same value as
        // BS_AUTORADIOBUTTON, so the control's dialog code has to confirm that it is a radio
        // button.
        if ((StyleOf(next) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON && (DialogCode(next) & DLGC_RADIOBUTTON))
            Click(next);
        return true;
    }
    case VK_NEWLINE:
    case VK_ENTER:
    {
        // A focused push button takes precedence over the dialog's default button.
        HWND button = current && (DialogCode(current) & DLGC_PUSHBUTTON) ? current : DefaultButton(dlg);
        if (!button)
            return false;
        Click(button);
        return true;
    }
    // Works without a Cancel button in the dialog. The message is posted, so the dialog acts on it
    // only after this key has been dealt with.
    case VK_ESC:
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return true;
    default:
        break;
    }
    // Only plain characters can be mnemonics; anything with a virtual key code or Ctrl held is
    // left alone.
    const USHORT ch = CharCode(mp2) & 0xFF;
    if (!ch || k.vk || (k.flags & KC_CTRL))
        return false;
    // The next child after the current one whose mnemonic this is, wrapping round once.
    std::vector<HWND> children;
    // Visible statics are listed even when disabled, because a label only passes the focus on and
    // never takes it.
    for (HWND h = WinQueryWindow(dlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (Eligible(h) || (!IsFrameControl(h) && (DialogCode(h) & DLGC_STATIC) && (StyleOf(h) & WS_VISIBLE)))
            children.push_back(h);
    const auto at = std::find(children.begin(), children.end(), current);
    // Starting behind the current child lets a repeated key cycle through controls sharing a
    // mnemonic: with five children and the current one at 3, the order is 4, 0, 1, 2, 3.
    const std::size_t start = at == children.end() ? 0 : static_cast<std::size_t>(at - children.begin()) + 1;
    for (std::size_t step = 0; step < children.size(); ++step)
    {
        const HWND h = children[(start + step) % children.size()];
        if (!WinSendMsg(h, WM_MATCHMNEMONIC, MPFROMSHORT(ch), nullptr))
            continue;
        const ULONG code = DialogCode(h);
        // A label sends the focus to the next tab item after it. The key is used up even when
        // there is no such item.
        if (code & DLGC_STATIC)
        {
            if (const HWND next = WinEnumDlgItem(dlg, h, EDI_NEXTTABITEM))
                Focus(next);
            return true;
        }
        Focus(h);
        if (code & DLGC_BUTTON)
            Click(h);
        return true;
    }
    return false;
}

bool IsFrame(HWND hwnd)
{
    char cls[8];
    return WinQueryClassName(hwnd, sizeof cls, cls) && std::strcmp(cls, WC_FRAME) == 0;
}
} // namespace

// Returns false at the first count or offset that does not fit. The items read up to then stay in
// out, so use out only after true.
bool ReadDlgTemplate(const BYTE* data, std::size_t size, DlgTemplate& out)
{
    out = DlgTemplate{};
    if (!data || size < kHeader)
        return false;
    const std::size_t cb = U16(data);
    if (cb < kHeader || cb > size)
        return false;
    // From here on the template's own length is the limit, so bytes behind it in a larger buffer
    // are not read.
    size = cb;
    if (U16(data + 2) != 0)
        return false;
    const std::size_t first = U16(data + 6);
    // An index into the items, where 0 is the dialog itself; WinCreateDlg compares it with the
    // position of each child it creates.
    out.focusItem = U16(data + 10);
    // Items in a row; the first item's subtree decides how many there are.
    std::size_t pending = 1;
    // pending counts the items still owed. For a dialog with two children, the first holding three
    // of its own, it stands at 2, 4, 3, 2, 1, 0 after each item, so six are read.
    for (std::size_t i = 0; pending > 0; ++i, --pending)
    {
        const std::size_t at = first + i * kItem;
        // Testing at first keeps the subtraction from wrapping below zero.
        if (at > size || kItem > size - at)
            return false;
        const BYTE* p = data + at;
        DlgItem item;
        item.status = U16(p);
        item.children = U16(p + 2);
        const std::size_t cchClass = U16(p + 4), offClass = U16(p + 6);
        const std::size_t cchText = U16(p + 8), offText = U16(p + 10);
        item.style = U32(p + 12);
        // Positions and sizes are signed: 0xFFFF is read as -1.
        item.x = static_cast<SHORT>(U16(p + 16));
        item.y = static_cast<SHORT>(U16(p + 18));
        item.cx = static_cast<SHORT>(U16(p + 20));
        item.cy = static_cast<SHORT>(U16(p + 22));
        item.id = U16(p + 24);
        const std::size_t offCtl = U16(p + 28);
        if (cchClass == 0)
        {
            // With no class name length, the offset field holds the class number itself: 3 becomes
            // "#3", the form the WC_ constants use.
            if (offClass == 0 || offClass > 0xFF)
                return false;
            item.className = "#" + std::to_string(offClass);
        }
        else if (!ReadString(data, size, offClass, cchClass, item.className) || item.className.empty())
            return false;
        if (cchText && !ReadString(data, size, offText, cchText, item.text))
            return false;
        // Both 0 and 0xFFFF stand for an item without control data.
        if (offCtl != 0 && offCtl != 0xFFFF)
        {
            if (offCtl >= size)
                return false;
            const std::size_t room = size - offCtl;
            // A frame dialog's control data is a bare four-byte flag word. Other control data
            // begins with its own length in two bytes, which is why less than 2 is refused below.
            const std::size_t length =
                i == 0 && item.className == WC_FRAME ? 4 : (room >= 2 ? U16(data + offCtl) : 0);
            if (length < (i == 0 && item.className == WC_FRAME ? 4u : 2u) || length > room)
                return false;
            item.offCtlData = static_cast<ULONG>(offCtl);
            item.ctlDataLength = static_cast<ULONG>(length);
        }
        // More descendants than items could ever fit in the template is a broken count.
        pending += item.children;
        // With size 200 and the item at 44, 126 bytes follow it and hold four records, so a fifth
        // outstanding item fails. The std::min keeps the subtraction from wrapping when the item
        // ends the template.
        if (pending - 1 > (size - std::min(size, at + kItem)) / kItem)
            return false;
        out.items.push_back(std::move(item));
    }
    return true;
}
} // namespace os2::pm

using namespace os2::pm;

HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PDLGTEMPLATE pdlgt, PVOID pCreateParams)
{
    const BYTE* data = reinterpret_cast<const BYTE*>(pdlgt);
    DlgTemplate t;
    // The caller passes no size, so the length in the template's first two bytes serves as the
    // limit.
    if (!data || !ReadDlgTemplate(data, U16(data), t))
        return 0;
    const DlgItem& d = t.items[0];
    const void* dCtl = d.offCtlData ? data + d.offCtlData : nullptr;
    HWND dlg = 0;
    if (d.className == WC_FRAME)
    {
        // For a frame the control data holds the creation flags, which go to WinCreateStdWindow by
        // pointer. The id and owner are set afterwards because that call is given neither.
        ULONG fcf = dCtl ? U32(static_cast<const BYTE*>(dCtl)) : 0;
        dlg = WinCreateStdWindow(hwndParent, d.style & ~WS_VISIBLE, &fcf, nullptr, d.text.c_str(), 0, 0, 0,
                                 nullptr);
        if (dlg)
        {
            WinSetWindowUShort(dlg, QWS_ID, d.id);
            WinSetOwner(dlg, hwndOwner);
        }
    }
    else
        dlg = WinCreateWindow(hwndParent, d.className.c_str(), d.text.c_str(), d.style & ~WS_VISIBLE, 0, 0, 0,
                              0, hwndOwner, HWND_TOP, d.id, const_cast<void*>(dCtl), nullptr);
    if (!dlg)
        return 0;
    WinSetWindowPos(dlg, 0, d.x, d.y, d.cx, d.cy, SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
    // Children in template order; a parent's descendants follow it.
    std::vector<std::pair<HWND, std::size_t>> parents{{dlg, d.children}};
    HWND focusItem = 0;
    // parents is a stack of windows with the number of children each still lacks. Finished ones
    // are popped first, so the top is the parent of the next item.
    for (std::size_t i = 1; i < t.items.size(); ++i)
    {
        while (!parents.empty() && parents.back().second == 0)
            parents.pop_back();
        if (parents.empty())
            break;
        --parents.back().second;
        const DlgItem& it = t.items[i];
        // Nested children also get the dialog as owner, so their notifications go straight to it.
        // HWND_BOTTOM keeps the sibling order equal to the template order, which the walks from
        // QW_TOP in WinEnumDlgItem and HandleKey follow.
        const HWND child =
            WinCreateWindow(parents.back().first, it.className.c_str(), it.text.c_str(), it.style, it.x, it.y,
                            it.cx, it.cy, dlg, HWND_BOTTOM, it.id,
                            it.offCtlData ? const_cast<BYTE*>(data + it.offCtlData) : nullptr, nullptr);
        if (!child)
        {
            // Destroying the dialog takes the children created so far with it.
            WinDestroyWindow(dlg);
            return 0;
        }
        if (i == t.focusItem)
            focusItem = child;
        if (it.children)
            parents.emplace_back(child, it.children);
    }
    // The dialog procedure is installed only now, so it does not see the messages sent while the
    // windows were being created.
    if (pfnDlgProc)
        WinSubclassWindow(dlg, pfnDlgProc);
    {
        std::lock_guard lock(g_dialogsMutex);
        for (auto it = Dialogs().begin(); it != Dialogs().end();)
            it = WinIsWindow(0, it->first) ? std::next(it) : Dialogs().erase(it);
        Dialogs()[dlg] = DialogRecord{false, focusItem};
    }
    // Sent without holding g_dialogsMutex: the dialog procedure may create another dialog here,
    // which locks the same mutex.
    const bool took = WinSendMsg(dlg, WM_INITDLG, MPFROMHWND(focusItem), pCreateParams) != nullptr;
    {
        std::lock_guard lock(g_dialogsMutex);
        Dialogs()[dlg].focusTaken = took;
    }
    // WS_VISIBLE was held back at creation, so the dialog appears only once its children exist and
    // WM_INITDLG has run. That message may also have destroyed the window, hence the checks.
    if (WinIsWindow(0, dlg) && (d.style & WS_VISIBLE))
        WinShowWindow(dlg, TRUE);
    return WinIsWindow(0, dlg) ? dlg : 0;
}

ULONG WinProcessDlg(HWND hwndDlg)
{
    if (!WinIsWindow(0, hwndDlg))
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return DID_ERROR;
    }
    const HAB hab = WinQueryAnchorBlock(hwndDlg);
    DialogRecord record;
    {
        std::lock_guard lock(g_dialogsMutex);
        if (auto it = Dialogs().find(hwndDlg); it != Dialogs().end())
            record = it->second;
    }
    WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_NOADJUST);
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    // Remembered only when the focus lies outside the dialog; 0 means there is nothing to give
    // back.
    const HWND focusBefore = focus == hwndDlg || ChildOf(hwndDlg, focus) ? 0 : focus;
    // Left alone when WM_INITDLG answered TRUE, which says that the procedure has placed the focus
    // itself.
    if (!record.focusTaken && focus != hwndDlg && !ChildOf(hwndDlg, focus))
    {
        HWND to = record.focusItem && WinIsWindow(0, record.focusItem)
                      ? record.focusItem
                      : WinEnumDlgItem(hwndDlg, 0, EDI_FIRSTTABITEM);
        WinSetFocus(HWND_DESKTOP, to ? to : hwndDlg);
    }
    const HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
    // An owner that was already disabled is not touched, so that ending this dialog does not
    // enable a window someone else had disabled.
    const bool disabledOwner = owner && WinIsWindowEnabled(owner);
    if (disabledOwner)
        WinEnableWindow(owner, FALSE);
    QMSG qmsg{};
    // The flag is tested before the first wait, so a dialog dismissed during WM_INITDLG returns at
    // once with its result.
    while (WinIsWindow(0, hwndDlg) && !(WinQueryWindowUShort(hwndDlg, QWS_FLAGS) & FF_DLGDISMISSED))
    {
        // WM_QUIT ends this loop but is meant for the outer one too, so it is put back into the
        // queue with its parameters.
        if (!WinGetMsg(hab, &qmsg, 0, 0, 0))
        {
            WinSetWindowUShort(hwndDlg, QWS_FLAGS,
                               WinQueryWindowUShort(hwndDlg, QWS_FLAGS) | FF_DLGDISMISSED);
            WinPostQueueMsg(static_cast<HMQ>(WinQueryWindowULong(hwndDlg, QWL_HMQ)), WM_QUIT, qmsg.mp1,
                            qmsg.mp2);
            break;
        }
        if (!WinCallMsgFilter(hab, &qmsg, MSGF_DIALOGBOX))
            WinDispatchMsg(hab, &qmsg);
    }
    // Done before the dialog is hidden, so the owner can already take the focus at that moment.
    if (disabledOwner && WinIsWindow(0, owner))
        WinEnableWindow(owner, TRUE);
    if (!WinIsWindow(0, hwndDlg))
        return DID_ERROR;
    WinShowWindow(hwndDlg, FALSE);
    // The focus goes back to where it was before the dialog took it, when hiding the dialog gave
    // it to no other window.
    const HWND now = WinQueryFocus(HWND_DESKTOP);
    if (focusBefore && WinIsWindow(0, focusBefore) && (now == 0 || now == hwndDlg || ChildOf(hwndDlg, now)))
        WinSetFocus(HWND_DESKTOP, focusBefore);
    // The dialog is only hidden, so its result and fields can still be read; destroying it is left
    // to the caller.
    return WinQueryWindowUShort(hwndDlg, QWS_RESULT);
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult)
{
    if (!WinIsWindow(0, hwndDlg))
    {
        os2::SetLastWinError(PMERR_INVALID_HWND);
        return FALSE;
    }
    WinSetWindowUShort(hwndDlg, QWS_FLAGS, WinQueryWindowUShort(hwndDlg, QWS_FLAGS) | FF_DLGDISMISSED);
    // The result field is 16 bits wide, so 0x10001 would come back from WinProcessDlg as 1.
    WinSetWindowUShort(hwndDlg, QWS_RESULT, static_cast<USHORT>(usResult));
    WinShowWindow(hwndDlg, FALSE);
    // A loop waiting for messages wakes to see that it is done.
    PostToQueue(static_cast<HMQ>(WinQueryWindowULong(hwndDlg, QWL_HMQ)),
                QMSG{hwndDlg, WM_NULL, nullptr, nullptr, 0, POINTL{0, 0}, 0}, true);
    return TRUE;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    NoteDefaultProc(hwnd, msg);
    switch (msg)
    {
    case WM_INITDLG:
        // FALSE lets WinProcessDlg place the focus.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // Any command that reaches this default ends the dialog with the command's id as result. A
        // dialog procedure that wants to stay open must handle the command itself.
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        // Closing goes through WM_COMMAND, so a dialog procedure needs just one place for
        // cancelling.
        WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_CHAR:
        return MRFROMLONG(HandleKey(hwnd, mp1, mp2) ? TRUE : FALSE);
    case WM_SETFOCUS:
        // A dialog without a client hands the focus on to its first tab item.
        if (SHORT1FROMMP(mp2) && !WinWindowFromID(hwnd, FID_CLIENT))
        {
            if (const HWND first = WinEnumDlgItem(hwnd, 0, EDI_FIRSTTABITEM))
                WinSetFocus(HWND_DESKTOP, first);
            return nullptr;
        }
        break;
    default:
        break;
    }
    // A template may name a class other than the frame for the dialog, and such windows have to
    // get the plain default.
    return IsFrame(hwnd) ? WinDefFrameProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Walks the dialog's direct children from top to bottom. hwnd may lie deeper, in which case the
// child holding it counts as the current item.
HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code)
{
    std::vector<HWND> items;
    for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        items.push_back(h);
    if (items.empty() || code > EDI_PREVGROUPITEM)
        return 0;
    auto tab = [](HWND h) { return Eligible(h) && (StyleOf(h) & WS_TABSTOP); };
    const HWND self = ChildOf(hwndDlg, hwnd);
    const auto at = std::find(items.begin(), items.end(), self);
    const std::size_t n = items.size();
    const std::size_t i = at == items.end() ? n - 1 : static_cast<std::size_t>(at - items.begin());
    switch (code)
    {
    case EDI_FIRSTTABITEM:
    case EDI_LASTTABITEM:
        for (std::size_t k = 0; k < n; ++k)
        {
            const HWND h = items[code == EDI_FIRSTTABITEM ? k : n - 1 - k];
            if (tab(h))
                return h;
        }
        return 0;
    case EDI_NEXTTABITEM:
    case EDI_PREVTABITEM:
    {
        // Without a current item the walk starts before the first (or after the last) one.
        const long count = static_cast<long>(n);
        const long base = at != items.end() ? static_cast<long>(i) : (code == EDI_NEXTTABITEM ? -1 : count);
        for (long k = 1; k <= count; ++k)
        {
            const long j = code == EDI_NEXTTABITEM ? base + k : base - k;
            // In C++ the remainder of a negative number is negative, so count is added: with four
            // items, -1 becomes 3, the last. As k runs up to count, the current item is tried last
            // and is returned when it is the only tab stop.
            const HWND h = items[static_cast<std::size_t>(((j % count) + count) % count)];
            if (tab(h))
                return h;
        }
        return 0;
    }
    default:
        break;
    }
    if (!self)
        return 0;
    std::vector<HWND> group;
    // The current item is kept even when disabled or hidden, so that the search below has a place
    // to start from.
    for (HWND h : GroupOf(self))
        if (Eligible(h) || h == self)
            group.push_back(h);
    const auto g = std::find(group.begin(), group.end(), self);
    const std::size_t gi = static_cast<std::size_t>(g - group.begin()), gn = group.size();
    switch (code)
    {
    case EDI_FIRSTGROUPITEM:
        return group.front();
    case EDI_LASTGROUPITEM:
        return group.back();
    case EDI_NEXTGROUPITEM:
    case EDI_PREVGROUPITEM:
        for (std::size_t k = 1; k < gn; ++k)
        {
            // Adding gn first keeps the unsigned index from wrapping: from 0 in a group of three,
            // one step back is (0 + 3 - 1) % 3 = 2.
            const HWND h = group[code == EDI_NEXTGROUPITEM ? (gi + k) % gn : (gi + gn - k) % gn];
            // Statics such as a group box may belong to the group but are passed over when
            // stepping.
            if (Eligible(h) && !(DialogCode(h) & DLGC_STATIC))
                return h;
        }
        return self;
    default:
        return 0;
    }
}
