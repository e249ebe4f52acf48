/*
 * Stores accelerator tables by handle and turns WM_CHAR messages into command messages.
 * Translation copies a table out under its lock, then tries the entries in order with no lock
 * held; the first match rewrites the QMSG in place. Frames hold only a handle, in their Window
 * record, so the table lock and the window manager's lock are taken one after the other, never
 * nested.
 */
#include "os2/pm/WinAccel.h"

#include "os2/pm/PmState.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMenu.h"
#include "os2/pm/WinWindows.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace os2::pm
{
namespace
{
struct Tables
{
    std::mutex mutex;
    std::map<HACCEL, std::vector<ACCEL>> tables;
    // Starts at 1 because 0 stands for no table, or for the system table in CopyOf. Handles only
    // count up, so one left behind by a destroyed table does not soon name another.
    HACCEL next = 1;
};

Tables& T()
{
    static Tables t;
    return t;
}

constexpr USHORT kModifiers = AF_SHIFT | AF_CONTROL | AF_ALT;

const std::vector<ACCEL>& SystemTable()
{
    // Function keys are counted from VK_F1, so VK_F1 + 3 is F4.
    static const std::vector<ACCEL> table = {
        {AF_VIRTUALKEY | AF_HELP, VK_F1, 0},
        {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F10, SC_APPMENU},
        {AF_VIRTUALKEY | AF_LONEKEY | AF_SYSCOMMAND, VK_ALT, SC_APPMENU},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_SPACE, SC_SYSMENU},
        {AF_VIRTUALKEY | AF_SHIFT | AF_SYSCOMMAND, VK_ESC, SC_SYSMENU},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, static_cast<USHORT>(VK_F1 + 3), SC_CLOSE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, static_cast<USHORT>(VK_F1 + 4), SC_RESTORE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, static_cast<USHORT>(VK_F1 + 6), SC_MOVE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, static_cast<USHORT>(VK_F1 + 7), SC_SIZE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, static_cast<USHORT>(VK_F1 + 8), SC_MINIMIZE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F10, SC_MAXIMIZE},
        {AF_VIRTUALKEY | AF_CONTROL | AF_SYSCOMMAND, VK_ESC, SC_TASKMANAGER},
    };
    return table;
}

bool Matches(const ACCEL& a, USHORT fs, USHORT ch, USHORT vk, UCHAR scan)
{
    const bool release = (fs & KC_KEYUP) != 0;
    if (a.fs & AF_LONEKEY)
    {
        // The release of a key that was pressed with nothing else.
        if (!release || !(fs & KC_LONEKEY))
            return false;
    }
    else if (release)
        return false;
    // The pressed modifier itself does not count as held for a lone-key entry.
    USHORT held = fs & kModifiers;
    if (a.fs & AF_LONEKEY)
        held = 0;
    // The comparison is exact and relies on the KC_ modifier bits having the same values as the
    // AF_ ones. An Alt+F4 entry does not match when Shift is held as well, and a lone-key entry
    // that names a modifier never matches.
    if ((a.fs & kModifiers) != held)
        return false;
    // The first kind flag set decides: virtual key, then scan code, then character. An entry with
    // none of them matches nothing.
    if (a.fs & AF_VIRTUALKEY)
        return (fs & KC_VIRTUALKEY) && vk == a.key;
    if (a.fs & AF_SCANCODE)
        return (fs & KC_SCANCODE) && scan == a.key;
    if ((a.fs & AF_CHAR) && ch)
    {
        // Only the low byte of the typed character is compared, with case ignored: an entry for
        // 'a' also takes 'A'.
        const int c = ch & 0xFF;
        return c == a.key || std::toupper(c) == std::toupper(a.key & 0xFF);
    }
    return false;
}

bool Translate(HWND frame, const std::vector<ACCEL>& table, QMSG* q)
{
    if (!q || q->msg != WM_CHAR)
        return false;
    // Read the key data before the loop, since a match overwrites mp1 and mp2.
    const USHORT fs = CharFlags(q->mp1);
    const UCHAR scan = CharScan(q->mp1);
    const USHORT ch = CharCode(q->mp2), vk = CharVKey(q->mp2);
    for (const ACCEL& a : table)
    {
        if (!Matches(a, fs, ch, vk, scan))
            continue;
        q->hwnd = frame;
        // AF_SYSCOMMAND wins over AF_HELP when an entry has both.
        q->msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
        q->mp1 = MPFROMSHORT(a.cmd);
        q->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        return true;
    }
    return false;
}

bool CopyOf(HACCEL haccel, std::vector<ACCEL>& out)
{
    if (haccel == 0)
    {
        out = SystemTable();
        return true;
    }
    // Copying under the lock lets the caller go on matching even if another thread destroys the
    // table meanwhile.
    std::lock_guard lock(T().mutex);
    const auto at = T().tables.find(haccel);
    if (at == T().tables.end())
        return false;
    out = at->second;
    return true;
}
} // namespace

bool TranslateFrameAccel(HWND frame, QMSG* qmsg)
{
    HACCEL own = 0;
    {
        std::lock_guard lock(Pm().mutex);
        if (Window* w = FindWindowLocked(frame))
            own = w->accel;
    }
    std::vector<ACCEL> table;
    // A handle whose table was destroyed fails in CopyOf and falls through to the system table. So
    // does a key the frame's table does not match, as Translate leaves the message untouched then.
    if (own && CopyOf(own, table) && Translate(frame, table, qmsg))
        return true;
    return Translate(frame, SystemTable(), qmsg);
}
} // namespace os2::pm

using namespace os2::pm;

HACCEL WinCreateAccelTable(HAB, PACCELTABLE pAccelTable)
{
    if (!pAccelTable)
        return 0;
    std::lock_guard lock(T().mutex);
    const HACCEL h = T().next++;
    T().tables[h].assign(pAccelTable->aaccel, pAccelTable->aaccel + pAccelTable->cAccel);
    return h;
}

BOOL WinDestroyAccelTable(HACCEL haccel)
{
    std::lock_guard lock(T().mutex);
    return T().tables.erase(haccel) ? TRUE : FALSE;
}

ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax)
{
    std::vector<ACCEL> table;
    // Handle 0 is refused here, because CopyOf would answer it with the system table.
    if (!haccel || !CopyOf(haccel, table))
        return 0;
    // Counted from the array's offset, since the struct already includes one entry. With 2-byte
    // fields the header takes 4 bytes and an entry 6, so three entries need 22.
    const ULONG need = static_cast<ULONG>(offsetof(ACCELTABLE, aaccel) + table.size() * sizeof(ACCEL));
    if (!pAccelTable)
        return need;
    // Keeps the unsigned subtraction below from wrapping.
    if (cbCopyMax < offsetof(ACCELTABLE, aaccel))
        return 0;
    // Only whole entries are copied: 20 bytes hold (20 - 4) / 6 = 2 of them, and the call returns
    // 16.
    const ULONG fit = static_cast<ULONG>(
        std::min<std::size_t>(table.size(), (cbCopyMax - offsetof(ACCELTABLE, aaccel)) / sizeof(ACCEL)));
    pAccelTable->cAccel = static_cast<USHORT>(fit);
    pAccelTable->codepage = 850;
    std::memcpy(pAccelTable->aaccel, table.data(), fit * sizeof(ACCEL));
    return static_cast<ULONG>(offsetof(ACCELTABLE, aaccel) + fit * sizeof(ACCEL));
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame)
{
    // The inner scope releases the table lock before the window manager's lock is taken.
    if (haccel)
    {
        std::lock_guard lock(T().mutex);
        if (!T().tables.count(haccel))
            return FALSE;
    }
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwndFrame);
    if (!w)
        return FALSE;
    w->accel = haccel;
    return TRUE;
}

HACCEL WinQueryAccelTable(HAB, HWND hwndFrame)
{
    std::lock_guard lock(Pm().mutex);
    Window* w = FindWindowLocked(hwndFrame);
    return w ? static_cast<HACCEL>(w->accel) : 0;
}

// Tries just the given table; unlike TranslateFrameAccel it does not go on to the system table
// afterwards.
BOOL WinTranslateAccel(HAB, HWND hwnd, HACCEL haccel, PQMSG pqmsg)
{
    std::vector<ACCEL> table;
    if (!CopyOf(haccel, table))
        return FALSE;
    return Translate(hwnd, table, pqmsg) ? TRUE : FALSE;
}
