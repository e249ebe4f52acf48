// What os2/testing drives the window manager with: injected input and shutdown, the message
// spy, scripted steps, the stuck report and the window-tree dump. Not for the libraries.
#pragma once

#include "os2/pm/PmDefs.h"

#include <string>

namespace os2::pm
{
struct DriverSettings
{
    // Runs the next scripted step when a loop would block (and on an empty peek); false when
    // there is none.
    bool (*runStep)() = nullptr;
    // Called with the window tree when a WinGetMsg can never be satisfied; the call then
    // returns FALSE as for WM_QUIT.
    void (*stuck)(const std::string& dump) = nullptr;
    // Sees every call of a window procedure before it is made.
    void (*spy)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool sent) = nullptr;
    // Sees a message reach a default window procedure (WinDefWindowProc, WinDefFrameProc,
    // WinDefDlgProc) for the window.
    void (*defaulted)(HWND hwnd, ULONG msg) = nullptr;
    // Real time a wait allows other threads before nothing can happen.
    ULONG graceMs = 1000;
    // The driver's work all comes from its steps, run on the thread of the loop asking for them:
    // a loop polling an empty queue has no thread of the driver to give the processor to.
    bool stepsOnly = false;
};

// While a driver is set, a WinGetMsg with nothing to do runs a step, else moves the virtual
// clock to the next timer, else reports that it is stuck.
void SetDriver(const DriverSettings& settings);
void ClearDriver();

// Appends to the input of the window's queue (after posted messages, before timers).
BOOL InjectInput(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A key as the keyboard sends it: WM_CHAR (mp1 fs, repeat 1, scan code; mp2 character, virtual
// key) queued for the focus window, else the active one. FALSE when there is neither.
BOOL InjectChar(USHORT fs, USHORT ch, USHORT vk, UCHAR scan);
// A WM_CHAR (os2/pm/WinKeys.h) queued as input for the window that has the focus when it is
// taken. FALSE when no window has the focus or is active.
BOOL InjectKey(USHORT fs, UCHAR repeat, UCHAR scan, USHORT ch, USHORT vk);
// Mouse input at a screen point, routed as the pointer would be (os2/pm/WinInput.h): moves the
// pointer, turns presses into double clicks, hit-tests and queues the message. FALSE when no
// window takes it. msg is WM_MOUSEMOVE or a WM_BUTTONnDOWN or UP; kc the KC_ modifier flags.
BOOL InjectMouse(LONG x, LONG y, ULONG msg, USHORT kc);
// The KC_ modifier flags of the current key state.
USHORT ModifierFlags();
// How often WinAlarm was called with the type.
ULONG AlarmCount(ULONG type);
// How often an empty WinPeekMsg gave the processor to the other threads.
ULONG PeekYieldCount();
// Sets the pointer position without any message.
void SetPointerPosOnly(LONG x, LONG y);
// Posts WM_QUIT to every queue that has not refused shutdowns for good; the number of queues.
ULONG InjectShutdown();
ULONG ShutdownCancelCount(HMQ hmq);

std::string DumpWindowTree();
} // namespace os2::pm
