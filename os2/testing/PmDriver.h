// Test driver of the window manager: a message spy per window, pumping until idle, moving the
// virtual clock with timers firing in order, scripted steps for loops that would block, injected
// input (mouse, keys, shutdown), finding windows and reading their state, screen pixels and
// screenshots, and the window-tree dump. A WinGetMsg that can never be satisfied calls
// the stuck handler with the dump (tests make it a failure) and ends the loop instead of hanging.
#pragma once

#include "os2/pm/PmDefs.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace os2::testing
{
// What a test reads of a window.
struct WindowState
{
    std::string className;
    std::string text;
    USHORT id = 0;
    ULONG style = 0;
    RECTL screen{};       // its rectangle on the screen
    bool visible = false; // it and all its ancestors
    bool enabled = false;
    bool focus = false;
    bool active = false;
};

struct SpyRecord
{
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    bool sent; // sent (a direct call) rather than dispatched from the queue
    // The window's procedure passed it on to a default procedure (WinDefWindowProc,
    // WinDefFrameProc or WinDefDlgProc) while handling it.
    bool defaulted = false;
};

class PmDriver
{
public:
    using StuckHandler = std::function<void(const std::string& dump)>;
    using Dispatch = std::function<void(QMSG&)>;

    // One driver at a time. Without a handler a stuck loop is written to stderr.
    explicit PmDriver(StuckHandler onStuck = {});
    ~PmDriver();
    PmDriver(const PmDriver&) = delete;
    PmDriver& operator=(const PmDriver&) = delete;

    void Spy(HWND hwnd);
    std::vector<SpyRecord> Messages(HWND hwnd) const;
    std::vector<ULONG> MessageNumbers(HWND hwnd) const;
    void ClearSpy();

    // Retrieves and dispatches the calling thread's messages until none is left (no step runs).
    // WM_QUIT stops it and is remembered. The number of messages handled.
    ULONG Pump(const Dispatch& dispatch = {});
    bool QuitSeen() const { return m_quitSeen; }

    // Moves the virtual clock by ms, stopping at every timer that falls due on the way (in due
    // order) and pumping there.
    void Advance(ULONG ms, const Dispatch& dispatch = {});

    // Steps run one at a time, in order, whenever a message loop would block.
    void AddStep(std::function<void()> step);
    std::size_t PendingSteps() const;

    // Posts WM_QUIT to every queue, as a system shutdown does.
    ULONG InjectShutdown();
    BOOL InjectInput(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    // Mouse input at a screen point, routed as the pointer's would be (os2/pm/WinInput.h).
    BOOL InjectMouse(LONG x, LONG y, ULONG msg, USHORT kc = 0);
    // A press and release of button 1, 2 or 3 at a point of the window; FALSE when either
    // message found no window.
    BOOL Click(HWND hwnd, LONG x, LONG y, USHORT button = 1);
    std::string DumpTree() const;

    // The first visible window (top of the z-order first, parents before children) with the
    // text, or of the class (and id, unless ~0u); 0 when none.
    HWND FindByText(const std::string& text) const;
    HWND FindByClass(const std::string& className, ULONG id = ~0u) const;
    bool ReadState(HWND hwnd, WindowState& state) const;
    // A screen pixel (PM coordinates, 0x00RRGGBB; 0xFFFFFFFF outside) and the screen as a PNG.
    ULONG Pixel(LONG x, LONG y) const;
    bool Screenshot(const std::string& path) const;
    // Keys as a keyboard gives them, each a press and a release, to the window that has the
    // focus when the queue hands them out. Key: a virtual key (with its character for Tab,
    // Return, Enter, Escape, Space and Backspace); Shift+Tab comes as VK_BACKTAB. Char: a
    // character, KC_CHAR unless Ctrl or Alt is held. kc adds KC_SHIFT, KC_CTRL or KC_ALT;
    // repeat is the press's repeat count. FALSE when no window has the focus.
    BOOL Key(USHORT vk, USHORT kc = 0, UCHAR repeat = 1);
    BOOL Char(char ch, USHORT kc = 0);
    BOOL Type(const std::string& text);

    bool Stuck() const { return m_stuck; }
    // Real time allowed for other threads before a blocked loop counts as stuck.
    void SetGrace(ULONG ms);

    // What a message box shows, read from its windows.
    struct MessageBoxView
    {
        std::string title;
        std::string text;
        std::vector<std::pair<ULONG, std::string>> buttons; // id and text, left to right
        ULONG defaultId = 0;                                // 0 without a default button
        LONG iconPointer = 0;                               // SPTR_ of the icon, 0 without one
        USHORT windowId = 0;
    };
    static bool ReadMessageBox(HWND box, MessageBoxView& view);
    // Presses a button of a window (a click at its centre); FALSE without such a button.
    BOOL PressButton(HWND parent, ULONG id);

private:
    static bool RunStep();
    static void OnStuck(const std::string& dump);
    static void OnSpy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool sent);
    static void OnDefaulted(HWND hwnd, ULONG msg);
    void Install();

    StuckHandler m_onStuck;
    mutable std::mutex m_mutex;
    std::map<HWND, std::vector<SpyRecord>> m_spied;
    std::vector<std::function<void()>> m_steps;
    bool m_inPump = false;
    bool m_quitSeen = false;
    bool m_stuck = false;
    ULONG m_graceMs = 1000;
};
} // namespace os2::testing
