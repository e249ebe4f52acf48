// The window manager's process-wide state, shared by the files of os2/pm. Not an interface of
// the system: callers use the Win* calls and os2/testing.
#pragma once

#include "os2/pm/PmDefs.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace os2::pm
{
struct Queue;

// A message sent from one thread to a window of another; the sender waits on `done`.
struct SentMessage
{
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr;
    MPARAM mp2 = nullptr;
    MRESULT result = nullptr;
    bool done = false;
    Queue* sender = nullptr; // null for a thread without a queue
    std::condition_variable* wake = nullptr;
};

struct Timer
{
    HWND hwnd = 0; // 0: a window-less timer of `queue`
    ULONG id = 0;
    ULONG timeout = 0;
    ULONG start = 0; // millisecond count when started or last fired
};

struct Queue
{
    HMQ hmq = 0;
    HAB hab = 0;
    TID tid = 0;
    ULONG size = 0;
    std::deque<QMSG> posted;
    std::deque<QMSG> input;
    std::deque<SentMessage*> sent;
    std::vector<Timer> timers;
    std::condition_variable wake;
    ULONG lastTime = 0;
    POINTL lastPos{};
    bool shutdownRefused = false; // WinCancelShutdown(hmq, TRUE)
    ULONG shutdownCancels = 0;
    ULONG nextTimerId = 0x8000;
    ULONG events = 0; // counts arrivals, so that a waiter sees whether anything came
};

struct WindowClass
{
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWindowData = 0;
};

struct Window
{
    USHORT generation = 0;
    bool used = false;
    HWND self = 0;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children; // top of the z-order first
    std::string className;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG classStyle = 0;
    USHORT id = 0;
    std::string text;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    std::vector<std::uintptr_t> words;
    Queue* queue = nullptr; // null for HWND_DESKTOP and HWND_OBJECT
    bool paintPending = false;
    std::vector<RECTL> update; // invalid parts, window coordinates; none kept: the whole window
    ULONG frameFlags = 0;      // frames: the FCF_ flags they were made with
    HPOINTER icon = 0;
    USHORT dlgFlags = 0;                                           // frames: QWS_FLAGS
    USHORT dlgResult = 0;                                          // frames: QWS_RESULT
    HWND defButton = 0;                                            // frames: QWL_DEFBUTTON
    LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0; // while minimized or maximized
    LHANDLE accel = 0;                                             // frames: the HACCEL set on them
    bool destroying = false;
    std::vector<std::pair<ULONG, std::string>> presParams; // WinSetPresParam: id -> bytes
};

struct Hook
{
    HAB hab = 0;
    HMQ hmq = 0; // 0: every queue of the process
    LONG type = 0;
    void* raw = nullptr; // the hook function, cast by the caller of its type
};

struct Anchor
{
    HAB hab = 0;
    TID tid = 0;
};

struct DriverHooks
{
    bool active = false;
    bool (*runStep)() = nullptr; // a scripted step, run when a loop would block
    void (*stuck)(const std::string&) = nullptr;
    void (*spy)(HWND, ULONG, MPARAM, MPARAM, bool sent) = nullptr;
    void (*defaulted)(HWND, ULONG) = nullptr;
    ULONG graceMs = 1000; // real time allowed for other threads before a wait counts as stuck
    bool stepsOnly = false;
};

struct State
{
    std::mutex mutex;
    std::vector<std::unique_ptr<Window>> windows; // slot -> window; slots 0..2 reserved
    std::vector<std::unique_ptr<Queue>> queues;
    std::vector<Anchor> anchors;
    std::vector<WindowClass> classes;
    std::vector<Hook> hooks;
    DriverHooks driver;
    std::vector<std::size_t> freeSlots;
    std::vector<HWND> desktopChildren; // creation order
    std::vector<HWND> objectChildren;
    HWND focus = 0;
    HWND active = 0;       // top-level window holding the focus or last activated
    HWND capture = 0;      // mouse capture
    HWND updateLocked = 0; // WinLockWindowUpdate: this tree gets no WM_PAINT and draws nothing
    // Moves on with every change of what windows cover on the screen (place, size, z-order,
    // visibility, creation, destruction, update lock): window PSs recompute their clipping then.
    std::atomic<ULONG> geometryEpoch{1};
    ULONG textEpoch = 1;               // moves on with every change of a window's text
    std::vector<RECTL> desktopExposed; // screen parts uncovered since the desktop last painted
    // Key and button state as of the input messages taken so far: 0x8000 down, 1 toggled.
    USHORT keys[256] = {};
    // The last button press, for turning the next one into a double click.
    ULONG lastDownMsg = 0;
    ULONG lastDownTime = 0;
    POINTL lastDownPos{};
    bool lastDownWasDouble = false;
    ULONG alarms[4] = {}; // WinAlarm calls by type
    ULONG peekYields = 0; // empty WinPeekMsg calls that gave the processor away
    HWND dragWindow = 0;  // a button-2 press not yet released or dragged
    POINTL dragStart{};   // its screen point
    // The one text cursor: its window (0: none), place, size, flags, clip and show level.
    HWND cursorWindow = 0;
    RECTL cursorRect{};
    ULONG cursorFlags = 0;
    RECTL cursorClip{};
    LONG cursorHideLevel = 1;
    ULONG cursorRate = 500;     // ms of each phase of a flashing cursor (SV_CURSORRATE when made)
    bool cursorDrawnOn = false; // the phase its window last drew
    std::vector<std::pair<HWND, HWND>> savedFocus; // top-level window or inner frame -> its last focus window
    ULONG nextHandle = 1;
};

State& Pm();

// Handles: bit 31 set, generation in bits 16-30, slot in bits 0-15.
HWND MakeHwnd(std::size_t slot, USHORT generation);
// Pm().windows, looked up once.
std::vector<std::unique_ptr<Window>>& WindowSlots();
// The live window of a handle, or null (stale, destroyed, special handles). Lock held. Inline:
// nearly every call of the window manager looks a handle up, many of them several.
inline Window* FindWindowLocked(HWND hwnd)
{
    if (!(hwnd & 0x80000000u) || hwnd > 0xFFFFFFFFu)
        return nullptr;
    static std::vector<std::unique_ptr<Window>>& windows = WindowSlots();
    const std::size_t slot = hwnd & 0xFFFF;
    if (slot >= windows.size() || !windows[slot])
        return nullptr;
    Window* w = windows[slot].get();
    return w->used && w->generation == static_cast<USHORT>((hwnd >> 16) & 0x7FFF) ? w : nullptr;
}
Queue* QueueOfThreadLocked(TID tid);
Queue* FindQueueLocked(HMQ hmq);
bool IsDescendantLocked(HWND hwnd, HWND ancestor);

// Calls a window procedure on the calling thread (no lock held), through the spy.
MRESULT CallWindowProc(HWND hwnd, PFNWP proc, ULONG msg, MPARAM mp1, MPARAM mp2, bool sent);
// Tells the driver's spy that a message reached a default window procedure.
void NoteDefaultProc(HWND hwnd, ULONG msg);
// Serves the sends waiting in a queue (no lock held on entry).
void ServeSentMessages(Queue* queue);
void WakeAllQueuesLocked();
bool PostToQueue(HMQ hmq, const QMSG& m, bool ignoreSize);
std::vector<HWND>* ChildListLocked(HWND parent);

// Timers of os2/pm/WinTimers.cpp (lock held).
bool TakeDueTimerLocked(Queue* queue, HWND filter, ULONG first, ULONG last, bool remove, QMSG& out);
bool NextTimerDelayLocked(const Queue* queue, ULONG& delayMs);
void DropWindowTimersLocked(HWND hwnd);
void ResetTimersLocked();

// The text cursor of os2/pm/WinCursor.cpp (lock held): when the flashing cursor's phase on the
// stand-in's clock differs from the one its window last drew, the cursor's rectangle is
// invalidated, so that the window draws the new phase.
void BlinkCursorLocked(const Queue* queue);

// Resets of the other areas when the last anchor goes.
void ResetHooksLocked();
void ResetAtoms();
void ResetSysValues();
void ResetSessions();
void ResetMessageBoxes();

std::string DumpWindowTreeLocked();

// Geometry of os2/pm/WinGeometry.cpp (lock held). Origin of a window in screen coordinates.
POINTL ScreenOriginLocked(HWND hwnd);
// Adds a rectangle (window coordinates; null: the whole window) to the update region, clipped
// to the window; with `children` each child's part goes to the child as well.
void InvalidateLocked(Window* w, const RECTL* rect, bool children);
void ValidateLocked(Window* w, const RECTL* rect, bool children);
// Invalidates a rectangle given in the parent's coordinates in the parent and in its visible
// children other than `except` (the desktop has no update region: only the windows on it).
void ExposeInParentLocked(HWND parent, HWND except, const RECTL& r);
// The window below `hwnd` whose parent is the desktop, or 0.
HWND TopLevelLocked(HWND hwnd);
// Top-level windows stay above the top-level window of their owner, as owned windows do: each
// one found below it moves to just above it (and is invalidated when visible).
void KeepOwnedAboveLocked();
// The innermost frame around hwnd (hwnd itself included) that lies inside another window; 0 when
// there is none below the top-level window.
HWND InnerFrameLocked(HWND hwnd);
// hwnd is `outer` or lies inside it.
bool InsideLocked(HWND hwnd, HWND outer);

// Painting of os2/pm/WinPaint.cpp (lock held). Every change of window geometry calls this.
inline void TouchGeometryLocked()
{
    Pm().geometryEpoch.fetch_add(1, std::memory_order_relaxed);
}
// Where a window's drawing may show, in screen coordinates: its rectangle cut by its ancestors',
// less the visible siblings above it (with PSF_CLIPSIBLINGS, and always for top-level windows
// and their ancestors' siblings when those clip siblings) and its visible children (with
// PSF_CLIPCHILDREN). Empty for a window that is not showing or lies in a tree locked by
// WinLockWindowUpdate (unless PSF_LOCKWINDOWUPDATE). False for a handle that is no window.
bool VisibleRectsLocked(HWND hwnd, ULONG psf, std::vector<RECTL>& out, POINTL& origin);
// The PSF_ clipping a window's own styles ask for.
ULONG DefaultClipFlagsLocked(const Window* w);
// The desktop repaints what windows uncovered on it with SYSCLR_BACKGROUND (no lock held).
void PaintDesktop();
// The desktop paints the whole screen (less the windows on it), as when a presentation starts.
void PaintWholeDesktop();

// Input of os2/pm/WinInput.cpp. Called under the lock when a queue hands out an input message:
// the key state follows it; TRUE when the press should first activate its top-level window.
bool TakeInputLocked(const QMSG& m, HWND& activate);
void ForgetWindowInputLocked(HWND hwnd);
// A window that is being hidden or destroyed (no lock held): when the active window lies in its
// tree, activation and the focus pass on, to the active window's owner when that shows, else to
// the topmost other visible, enabled frame; to nobody when there is none. Only windows of the
// going window's queue are candidates.
void PassActivationOn(HWND going);

// Keys of os2/pm/WinKeys.cpp: addresses the first unaddressed WM_CHAR of the input to the focus
// window (lock held); sends WM_TRANSLATEACCEL for a taken key (no lock held).
void AddressKeysLocked(Queue* q);
void TranslateTakenKey(QMSG& m);
// Control classes (os2/pm/WinControls.h), registered with the frame classes.
void RegisterControlClasses();
void ResetInputLocked();
} // namespace os2::pm
