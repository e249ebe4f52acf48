/*
 * Keeps one table of system values together with the pointer's handle and position, all behind a
 * single mutex of its own. The accessors take that mutex briefly and let go before calling into
 * the rest of the window manager, because it is not recursive. A changed value is announced to the
 * top-level windows; a pointer move goes through the mouse input path instead, and
 * SetPointerPosOnly is what stores the position.
 */
#include "os2/pm/WinSysValues.h"
#include "os2/pm/PmServices.h"

#include "os2/pm/PmControl.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinSysNotify.h"

#include <array>
#include <mutex>

namespace
{
constexpr HPOINTER kSysPointerBase = 0x50000000;

std::array<LONG, SV_CSYSVALUES> Defaults()
{
    // Indexes not set below answer 0, among them SV_SWAPBUTTON and SV_POINTERLEVEL.
    std::array<LONG, SV_CSYSVALUES> v{};
    v[SV_DBLCLKTIME] = 500;
    v[SV_CXDBLCLK] = 4;
    v[SV_CYDBLCLK] = 4;
    v[SV_CXSIZEBORDER] = 4;
    v[SV_CYSIZEBORDER] = 4;
    v[SV_ALARM] = 1;
    v[SV_CURSORRATE] = 500;
    v[SV_FIRSTSCROLLRATE] = 200;
    v[SV_SCROLLRATE] = 50;
    v[SV_CXSCREEN] = 1024;
    v[SV_CYSCREEN] = 768;
    v[SV_CXVSCROLL] = 16;
    v[SV_CYHSCROLL] = 16;
    v[SV_CYVSCROLLARROW] = 16;
    v[SV_CXHSCROLLARROW] = 16;
    v[SV_CXBORDER] = 1;
    v[SV_CYBORDER] = 1;
    v[SV_CXDLGFRAME] = 3;
    v[SV_CYDLGFRAME] = 3;
    v[SV_CYTITLEBAR] = 20;
    v[SV_CYVSLIDER] = 16;
    v[SV_CXHSLIDER] = 16;
    v[SV_CXMINMAXBUTTON] = 20;
    v[SV_CYMINMAXBUTTON] = 20;
    v[SV_CYMENU] = 20;
    v[SV_CXFULLSCREEN] = 1024;
    // Equals the screen height 768 less the title bar's 20; nothing computes it, so these three
    // must be changed together.
    v[SV_CYFULLSCREEN] = 748;
    v[SV_CXICON] = 32;
    v[SV_CYICON] = 32;
    v[SV_CXPOINTER] = 32;
    v[SV_CYPOINTER] = 32;
    v[SV_CMOUSEBUTTONS] = 3;
    v[SV_MOUSEPRESENT] = 1;
    // The context menu opens on a button-2 click.
    v[SV_CONTEXTMENU] = static_cast<LONG>(WM_BUTTON2DOWN);
    return v;
}

struct Values
{
    std::mutex mutex;
    std::array<LONG, SV_CSYSVALUES> values = Defaults();
    HPOINTER pointer = kSysPointerBase + SPTR_ARROW;
    // The middle of the 1024 x 768 default screen.
    POINTL pos{512, 384};
    ULONG posSets = 0;
};

Values& V()
{
    // Made on first use and never deleted, so it works whatever the order of static construction
    // and destruction.
    static Values* v = new Values;
    return *v;
}
} // namespace

namespace os2::pm
{
void ResetSysValues()
{
    std::lock_guard lock(V().mutex);
    // Field by field, because the mutex makes the struct unassignable.
    V().values = Defaults();
    V().pointer = kSysPointerBase + SPTR_ARROW;
    V().pos = {512, 384};
    V().posSets = 0;
}
} // namespace os2::pm

LONG WinQuerySysValue(HWND, LONG iSysValue)
{
    if (iSysValue < 0 || iSysValue >= SV_CSYSVALUES)
        return 0;
    std::lock_guard lock(V().mutex);
    return V().values[static_cast<std::size_t>(iSysValue)];
}

BOOL WinSetSysValue(HWND, LONG iSysValue, LONG lValue)
{
    if (iSysValue < 0 || iSysValue >= SV_CSYSVALUES)
        return FALSE;
    {
        std::lock_guard lock(V().mutex);
        V().values[static_cast<std::size_t>(iSysValue)] = lValue;
    }
    // One value changed, so it is both the first and the last index. The notice goes out even when
    // the new value equals the old.
    const MPARAM index = MPFROMLONG(static_cast<ULONG>(iSysValue));
    os2::pm::PostToTopLevelWindows(WM_SYSVALUECHANGED, index, index);
    return TRUE;
}

LONG os2::SysPointerId(HPOINTER hptr)
{
    // Handles are the base plus the SPTR_ number: 0x50000007 gives 7, while the bare base gives 0.
    return hptr > kSysPointerBase + SPTR_ARROW - 1 && hptr <= kSysPointerBase + SPTR_CPTR
               ? static_cast<LONG>(hptr - kSysPointerBase)
               : 0;
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL)
{
    return iptr >= SPTR_ARROW && iptr <= SPTR_CPTR ? kSysPointerBase + static_cast<HPOINTER>(iptr) : 0;
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew)
{
    std::lock_guard lock(V().mutex);
    V().pointer = hptrNew;
    return TRUE;
}

BOOL WinShowPointer(HWND, BOOL fShow)
{
    std::lock_guard lock(V().mutex);
    // The hide level lives in the value table, so WinQuerySysValue reads it too. Two hides and one
    // show leave 1; no change notice is posted.
    LONG& level = V().values[SV_POINTERLEVEL];
    if (fShow)
        level = level > 0 ? level - 1 : 0; // showing more often than hiding keeps it at 0
    else
        ++level;
    return TRUE;
}

HPOINTER WinQueryPointer(HWND)
{
    std::lock_guard lock(V().mutex);
    return V().pointer;
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl)
{
    if (!pptl)
        return FALSE;
    std::lock_guard lock(V().mutex);
    *pptl = V().pos;
    return TRUE;
}

BOOL WinSetPointerPos(HWND, LONG x, LONG y)
{
    {
        // Only the call is counted here; the lock ends before the injection, which would otherwise
        // deadlock on reaching SetPointerPosOnly.
        std::lock_guard lock(V().mutex);
        ++V().posSets;
    }
    // Even without a move the window under the pointer hears of it.
    os2::pm::InjectMouse(x, y, WM_MOUSEMOVE, os2::pm::ModifierFlags());
    return TRUE;
}

namespace os2::pm
{
void SetPointerPosOnly(LONG x, LONG y)
{
    std::lock_guard lock(V().mutex);
    V().pos = {x, y};
}
} // namespace os2::pm

namespace os2
{
ULONG PointerPosSetCount()
{
    std::lock_guard lock(V().mutex);
    return V().posSets;
}
} // namespace os2

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_SYSVALUES, nullptr, &os2::pm::ResetSysValues, nullptr});
} // namespace
