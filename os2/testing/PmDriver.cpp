/*
 * Drives the window manager from a test: it pumps the queue, moves the virtual clock, injects
 * input and reads windows back. The constructor registers static callbacks, which reach the live
 * object through g_driver to run scripted steps, report a stuck loop and record the messages of
 * spied windows. Steps and spy records are guarded by the driver's own mutex, the window tree by
 * the window manager's. Injected input is only put in; a test then pumps, or lets a loop of the
 * program run, to have it handled.
 */
#include "os2/testing/PmDriver.h"

#include "os2/Clock.h"
#include "os2/DosThreads.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"

#include <cctype>
#include <cstdio>

namespace os2::testing
{
namespace
{
// The callbacks are static and get no object, so they find it here; a second driver would take
// over from the first.
PmDriver* g_driver = nullptr;

// The delay to the next timer of the calling thread's queue.
bool NextTimerDelay(ULONG& delay)
{
    // Held for both calls below, so that the queue found is still there when its timers are read.
    std::lock_guard lock(os2::pm::Pm().mutex);
    os2::pm::Queue* q = os2::pm::QueueOfThreadLocked(os2::CurrentThreadId());
    return q && os2::pm::NextTimerDelayLocked(q, delay);
}
} // namespace

PmDriver::PmDriver(StuckHandler onStuck) : m_onStuck(std::move(onStuck))
{
    g_driver = this;
    Install();
}

PmDriver::~PmDriver()
{
    // Callbacks are unregistered before the pointer is cleared; each callback also checks the
    // pointer for null.
    os2::pm::ClearDriver();
    g_driver = nullptr;
}

void PmDriver::Install()
{
    os2::pm::DriverSettings settings;
    settings.runStep = &PmDriver::RunStep;
    settings.stuck = &PmDriver::OnStuck;
    settings.spy = &PmDriver::OnSpy;
    settings.defaulted = &PmDriver::OnDefaulted;
    settings.graceMs = m_graceMs;
    os2::pm::SetDriver(settings);
}

void PmDriver::SetGrace(ULONG ms)
{
    m_graceMs = ms;
    // The grace time travels with the callbacks in one settings record, so a change means
    // registering them all again.
    Install();
}

// Runs the oldest scripted step and returns true, or returns false when there is none to run now.
// One call runs one step, so steps added together are spread over several calls.
bool PmDriver::RunStep()
{
    PmDriver* d = g_driver;
    if (!d)
        return false;
    std::function<void()> step;
    {
        std::lock_guard lock(d->m_mutex);
        // Steps are held back while Pump runs, and stay queued for a later call.
        if (d->m_inPump || d->m_steps.empty())
            return false;
        step = std::move(d->m_steps.front());
        d->m_steps.erase(d->m_steps.begin());
    }
    // Run with the mutex released, because a step may call AddStep, Messages or Pump, which lock
    // it themselves.
    step();
    return true;
}

void PmDriver::OnStuck(const std::string& dump)
{
    PmDriver* d = g_driver;
    if (!d)
        return;
    d->m_stuck = true;
    if (d->m_onStuck)
        d->m_onStuck(dump);
    else
        std::fprintf(stderr, "message loop stuck; window tree:\n%s", dump.c_str());
}

void PmDriver::OnSpy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool sent)
{
    PmDriver* d = g_driver;
    if (!d)
        return;
    std::lock_guard lock(d->m_mutex);
    // Messages of a window that was not registered with Spy are dropped, so Spy must be called
    // before the messages of interest.
    auto it = d->m_spied.find(hwnd);
    if (it != d->m_spied.end())
        it->second.push_back({msg, mp1, mp2, sent});
}

void PmDriver::OnDefaulted(HWND hwnd, ULONG msg)
{
    PmDriver* d = g_driver;
    if (!d)
        return;
    std::lock_guard lock(d->m_mutex);
    auto it = d->m_spied.find(hwnd);
    if (it == d->m_spied.end())
        return;
    // The innermost call of that message still running is the latest record of it.
    for (auto r = it->second.rbegin(); r != it->second.rend(); ++r)
        if (r->msg == msg)
        {
            // Searching from the back matters when a message recurs: with two WM_PAINT records,
            // the later one is marked and the earlier keeps its state.
            r->defaulted = true;
            return;
        }
}

void PmDriver::Spy(HWND hwnd)
{
    std::lock_guard lock(m_mutex);
    // The lookup itself creates the empty entry that turns recording on; for a window already
    // spied on, it keeps the records.
    m_spied[hwnd];
}

std::vector<SpyRecord> PmDriver::Messages(HWND hwnd) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_spied.find(hwnd);
    return it == m_spied.end() ? std::vector<SpyRecord>{} : it->second;
}

std::vector<ULONG> PmDriver::MessageNumbers(HWND hwnd) const
{
    std::vector<ULONG> out;
    for (const SpyRecord& r : Messages(hwnd))
        out.push_back(r.msg);
    return out;
}

void PmDriver::ClearSpy()
{
    std::lock_guard lock(m_mutex);
    // Empties the records but keeps the entries, so the windows stay spied on.
    for (auto& [hwnd, records] : m_spied)
        records.clear();
}

// Handles messages until the queue is empty and returns how many it took, a WM_QUIT included. The
// mutex is held only to set and clear m_inPump, since dispatching a message can lead to OnSpy,
// which locks it.
ULONG PmDriver::Pump(const Dispatch& dispatch)
{
    {
        std::lock_guard lock(m_mutex);
        m_inPump = true;
    }
    ULONG count = 0;
    QMSG qmsg{};
    // A bound keeps a window that never validates its paint from looping for ever.
    while (count < 1000000 && WinPeekMsg(0, &qmsg, 0, 0, 0, PM_REMOVE))
    {
        ++count;
        // WM_QUIT is removed but not dispatched, and messages behind it stay in the queue.
        if (qmsg.msg == WM_QUIT)
        {
            m_quitSeen = true;
            break;
        }
        if (dispatch)
            dispatch(qmsg);
        else
            WinDispatchMsg(0, &qmsg);
    }
    {
        std::lock_guard lock(m_mutex);
        m_inPump = false;
    }
    return count;
}

// Moves the clock from one timer to the next and pumps at each stop, so that handlers see the time
// at which their timer fell due. With a 30 ms timer, Advance(100) stops at 30, 60 and 90, then
// adds the last 10 and pumps once more.
void PmDriver::Advance(ULONG ms, const Dispatch& dispatch)
{
    ULONG remaining = ms;
    Pump(dispatch);
    for (;;)
    {
        ULONG delay = 0;
        // Asked anew on each round, because a handler may have started or stopped timers.
        const bool timer = NextTimerDelay(delay);
        if (!timer || delay > remaining)
            break;
        if (delay == 0)
            delay = 1; // a due timer was just served; move on
        os2::AdvanceVirtualClock(delay);
        remaining -= delay;
        Pump(dispatch);
        if (remaining == 0)
            return;
    }
    if (remaining)
        os2::AdvanceVirtualClock(remaining);
    Pump(dispatch);
}

void PmDriver::AddStep(std::function<void()> step)
{
    std::lock_guard lock(m_mutex);
    m_steps.push_back(std::move(step));
}

std::size_t PmDriver::PendingSteps() const
{
    std::lock_guard lock(m_mutex);
    return m_steps.size();
}

ULONG PmDriver::InjectShutdown()
{
    return os2::pm::InjectShutdown();
}

BOOL PmDriver::InjectInput(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return os2::pm::InjectInput(hwnd, msg, mp1, mp2);
}

BOOL PmDriver::InjectMouse(LONG x, LONG y, ULONG msg, USHORT kc)
{
    return os2::pm::InjectMouse(x, y, msg, kc);
}

// Takes a point relative to the window and maps it to the desktop, as the injected mouse messages
// need. Returns FALSE for a button outside 1 to 3, or when the mapping or either injection fails.
BOOL PmDriver::Click(HWND hwnd, LONG x, LONG y, USHORT button)
{
    if (button < 1 || button > 3)
        return FALSE;
    POINTL p{x, y};
    if (!WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1))
        return FALSE;
    // Each button has three consecutive messages: down, up and double click. Button 2 gives
    // WM_BUTTON1DOWN + 3, which is WM_BUTTON2DOWN, and one more is its release.
    const ULONG down = WM_BUTTON1DOWN + 3 * (button - 1u);
    return os2::pm::InjectMouse(p.x, p.y, down, 0) && os2::pm::InjectMouse(p.x, p.y, down + 1, 0) ? TRUE
                                                                                                  : FALSE;
}

namespace
{
// Searches depth first and returns the first match, a parent before its children, or 0. The caller
// must hold the window manager's mutex.
template <class Match> HWND FindLocked(const std::vector<HWND>& list, const Match& match)
{
    for (HWND h : list)
    {
        const os2::pm::Window* w = os2::pm::FindWindowLocked(h);
        // Skipping a hidden window skips its whole subtree, so a visible child of a hidden parent
        // is not found.
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        if (match(*w))
            return h;
        if (const HWND inner = FindLocked(w->children, match))
            return inner;
    }
    return 0;
}
} // namespace

HWND PmDriver::FindByText(const std::string& text) const
{
    std::lock_guard lock(os2::pm::Pm().mutex);
    return FindLocked(os2::pm::Pm().desktopChildren,
                      [&](const os2::pm::Window& w) { return w.text == text; });
}

HWND PmDriver::FindByClass(const std::string& className, ULONG id) const
{
    std::lock_guard lock(os2::pm::Pm().mutex);
    // An id of ~0u matches any id.
    return FindLocked(os2::pm::Pm().desktopChildren, [&](const os2::pm::Window& w)
                      { return w.className == className && (id == ~0u || w.id == id); });
}

bool PmDriver::ReadState(HWND hwnd, WindowState& state) const
{
    {
        std::lock_guard lock(os2::pm::Pm().mutex);
        const os2::pm::Window* w = os2::pm::FindWindowLocked(hwnd);
        if (!w)
            return false;
        state.className = w->className;
        state.text = w->text;
        state.id = w->id;
        state.style = w->style;
        const POINTL at = os2::pm::ScreenOriginLocked(hwnd);
        // The origin is the lower left corner: a 100 by 50 window at (10, 20) gives left 10,
        // bottom 20, right 110, top 70.
        state.screen = RECTL{at.x, at.y, at.x + w->cx, at.y + w->cy};
        state.enabled = !(w->style & WS_DISABLED);
        state.focus = os2::pm::Pm().focus == hwnd;
        state.active = os2::pm::Pm().active == hwnd;
    }
    // Asked after the lock is released, so it is not part of the snapshot above. Unlike the
    // WS_VISIBLE bit in style, it also depends on the parents being visible.
    state.visible = WinIsWindowVisible(hwnd) != 0;
    return true;
}

ULONG PmDriver::Pixel(LONG x, LONG y) const
{
    return ProbeScreen(x, y);
}

bool PmDriver::Screenshot(const std::string& path) const
{
    return SaveScreenshotPng(path);
}

std::string PmDriver::DumpTree() const
{
    return os2::pm::DumpWindowTree();
}

namespace
{
BOOL PressAndRelease(USHORT fs, UCHAR repeat, UCHAR scan, USHORT ch, USHORT vk)
{
    // The release carries the same key with KC_KEYUP and KC_PREVDOWN added and a repeat count of
    // 1. It is not sent when the press fails.
    return os2::pm::InjectKey(fs, repeat, scan, ch, vk) &&
                   os2::pm::InjectKey(static_cast<USHORT>(fs | KC_KEYUP | KC_PREVDOWN), 1, scan, ch, vk)
               ? TRUE
               : FALSE;
}

std::string TextOfWindow(HWND hwnd)
{
    char buf[1024];
    const LONG n = WinQueryWindowText(hwnd, sizeof buf, buf);
    return std::string(buf, static_cast<std::size_t>(n));
}
} // namespace

BOOL PmDriver::Key(USHORT vk, USHORT kc, UCHAR repeat)
{
    const USHORT mods = kc & (KC_SHIFT | KC_CTRL | KC_ALT);
    // Presentation Manager reports Shift+Tab as a key of its own; the shift flag stays set.
    if (vk == VK_TAB && (mods & KC_SHIFT))
        vk = VK_BACKTAB;
    USHORT ch = 0;
    switch (vk)
    {
    case VK_TAB:
    case VK_BACKTAB:
        ch = '\t';
        break;
    case VK_NEWLINE:
    case VK_ENTER:
        ch = '\r';
        break;
    case VK_ESC:
        ch = 0x1B;
        break;
    case VK_SPACE:
        ch = ' ';
        break;
    case VK_BACKSPACE:
        ch = 8;
        break;
    default:
        break;
    }
    // KC_CHAR marks a key that yields a character, so it is left out for keys without one and when
    // Ctrl or Alt is down: Enter has it, Ctrl+Enter does not.
    const USHORT fs = static_cast<USHORT>(KC_VIRTUALKEY | KC_SCANCODE | mods |
                                          (ch && !(mods & (KC_CTRL | KC_ALT)) ? KC_CHAR : 0));
    return PressAndRelease(fs, repeat, os2::pm::ScanCodeOf(vk, 0), ch, vk);
}

BOOL PmDriver::Char(char ch, USHORT kc)
{
    const USHORT mods = kc & (KC_SHIFT | KC_CTRL | KC_ALT);
    const USHORT fs = static_cast<USHORT>(KC_SCANCODE | mods | ((mods & (KC_CTRL | KC_ALT)) ? 0 : KC_CHAR));
    // Going through an unsigned type keeps codes above 127 from being sign-extended: 0xE4 stays
    // 0x00E4 and does not become 0xFFE4 where char is signed.
    const UCHAR c = static_cast<UCHAR>(ch);
    return PressAndRelease(fs, 1, os2::pm::ScanCodeOf(0, ch), c, c == ' ' ? VK_SPACE : 0);
}

// Stops at the first key that fails; those before it have already been injected. Shift is set only
// for capital letters, so a character such as '!' is sent without it.
BOOL PmDriver::Type(const std::string& text)
{
    for (char c : text)
        if (!(c == '\n' ? Key(VK_NEWLINE)
                        : Char(c, std::isupper(static_cast<unsigned char>(c)) ? KC_SHIFT : 0)))
            return FALSE;
    return TRUE;
}

bool PmDriver::ReadMessageBox(HWND box, MessageBoxView& view)
{
    // Cleared first, so a failed read does not leave the contents of an earlier box.
    view = MessageBoxView{};
    if (!WinIsWindow(0, box))
        return false;
    view.windowId = WinQueryWindowUShort(box, QWS_ID);
    if (const HWND title = WinWindowFromID(box, FID_TITLEBAR))
        view.title = TextOfWindow(title);
    view.text = TextOfWindow(WinWindowFromID(box, os2::MB_TEXT_ID));
    if (const HWND icon = WinWindowFromID(box, os2::MB_ICON_ID))
    {
        const HPOINTER shown = static_cast<HPOINTER>(
            reinterpret_cast<std::uintptr_t>(WinSendMsg(icon, SM_QUERYHANDLE, nullptr, nullptr)));
        // The box gives only a pointer handle, so its number is found by comparing it with each
        // system pointer. Without a match iconPointer keeps its default.
        for (LONG sptr = SPTR_ARROW; sptr <= SPTR_CPTR; ++sptr)
            if (WinQuerySysPointer(HWND_DESKTOP, sptr, FALSE) == shown)
                view.iconPointer = sptr;
    }
    // Walks the children from the top of the z-order, which is therefore the order of
    // view.buttons.
    for (HWND h = WinQueryWindow(box, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    {
        char cls[8];
        if (!WinQueryClassName(h, sizeof cls, cls) || std::string(cls) != WC_BUTTON)
            continue;
        const USHORT id = WinQueryWindowUShort(h, QWS_ID);
        view.buttons.emplace_back(id, TextOfWindow(h));
        if (WinQueryWindowULong(h, QWL_STYLE) & BS_DEFAULT)
            view.defaultId = id;
    }
    return true;
}

BOOL PmDriver::PressButton(HWND parent, ULONG id)
{
    const HWND button = WinWindowFromID(parent, id);
    SWP swp{};
    if (!button || !WinQueryWindowPos(button, &swp))
        return FALSE;
    // Clicks the centre in the button's own coordinates: for a button of 80 by 30 that is (40,
    // 15).
    return Click(button, swp.cx / 2, swp.cy / 2);
}
} // namespace os2::testing
