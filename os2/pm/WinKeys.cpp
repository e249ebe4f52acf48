/*
 * Carries a key press from injection to the window that receives it. InjectKey queues a WM_CHAR
 * that names no window; AddressKeysLocked later gives the oldest such key its window, and
 * TranslateTakenKey then offers the addressed message for accelerator translation. InjectKey takes
 * the mutex of the shared state itself, while AddressKeysLocked takes no lock and relies on its
 * caller holding it. ScanCodeOf stands apart as a plain lookup.
 */
#include "os2/pm/WinKeys.h"

#include "os2/Clock.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/PmState.h"
#include "os2/pm/WinQueue.h"

#include <cctype>
#include <cstring>

namespace os2::pm
{
UCHAR ScanCodeOf(USHORT vk, char ch)
{
    struct VkScan
    {
        USHORT vk;
        UCHAR scan;
    };
    static constexpr VkScan kVirtual[] = {
        {VK_BACKSPACE, 0x0E}, {VK_TAB, 0x0F},     {VK_BACKTAB, 0x0F},  {VK_NEWLINE, 0x1C}, {VK_SHIFT, 0x2A},
        {VK_CTRL, 0x1D},      {VK_ALT, 0x38},     {VK_ESC, 0x01},      {VK_SPACE, 0x39},   {VK_PAGEUP, 0x49},
        {VK_PAGEDOWN, 0x51},  {VK_END, 0x4F},     {VK_HOME, 0x47},     {VK_LEFT, 0x4B},    {VK_UP, 0x48},
        {VK_RIGHT, 0x4D},     {VK_DOWN, 0x50},    {VK_INSERT, 0x52},   {VK_DELETE, 0x53},  {VK_ENTER, 0x5A},
        {VK_CAPSLOCK, 0x3A},  {VK_NUMLOCK, 0x45}, {VK_SCRLLOCK, 0x46},
    };
    // The first ten function keys run on from 0x3B, so VK_F1 + 9 gives 0x44; the next two start at
    // 0x57.
    if (vk >= VK_F1 && vk < VK_F1 + 10)
        return static_cast<UCHAR>(0x3B + (vk - VK_F1));
    if (vk == VK_F1 + 10 || vk == VK_F1 + 11)
        return static_cast<UCHAR>(0x57 + (vk - VK_F1 - 10));
    for (const VkScan& e : kVirtual)
        if (e.vk == vk)
            return e.scan;
    if (vk)
        return 0;
    // Rows of the main keyboard, each run of keys with consecutive codes.
    static constexpr const char* kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
    static constexpr UCHAR kStarts[] = {0x02, 0x10, 0x1E, 0x2C};
    static constexpr const char* kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
    for (int row = 0; row < 4; ++row)
    {
        // strchr finds the terminator when asked for 0, hence the test of ch. For 'e' the second
        // row matches at offset 2, giving 0x10 + 2 = 0x12.
        if (const char* p = std::strchr(kRows[row], ch); p && ch)
            return static_cast<UCHAR>(kStarts[row] + (p - kRows[row]));
        if (const char* p = std::strchr(kShifted[row], ch); p && ch)
            return static_cast<UCHAR>(kStarts[row] + (p - kShifted[row]));
    }
    if (ch == '\\' || ch == '|')
        return 0x2B;
    if (ch == ' ')
        return 0x39;
    return 0;
}

BOOL InjectKey(USHORT fs, UCHAR repeat, UCHAR scan, USHORT ch, USHORT vk)
{
    State& s = Pm();
    std::lock_guard lock(s.mutex);
    Window* w = FindWindowLocked(s.focus);
    if (!w)
        w = FindWindowLocked(s.active);
    // Without a focus window the active one decides the queue; with neither, the key is dropped
    // and the caller told so.
    if (!w || !w->queue)
        return FALSE;
    // Addressed when taken: to whatever window has the focus then.
    w->queue->input.push_back(QMSG{0, WM_CHAR, CharMp1(fs, repeat, scan), CharMp2(ch, vk),
                                   os2::ReadClock().msCount, w->queue->lastPos, 0});
    ++w->queue->events;
    w->queue->wake.notify_all();
    return TRUE;
}

void AddressKeysLocked(Queue* q)
{
    State& s = Pm();
    for (QMSG& m : q->input)
    {
        if (m.msg != WM_CHAR || m.hwnd != 0)
            continue;
        Window* focus = FindWindowLocked(s.focus);
        Window* active = FindWindowLocked(s.active);
        if (focus && focus->queue == q)
            m.hwnd = focus->self;
        else if (active && active->queue == q)
            m.hwnd = active->self;
        // The return holds even when neither window belongs to q: the key then stays unaddressed.
        return; // later keys wait for what this one does to the focus
    }
}

void TranslateTakenKey(QMSG& m)
{
    if (m.msg != WM_CHAR || m.hwnd == 0)
        return;
    // The window works on a copy, so what it writes there counts only if it answers nonzero.
    QMSG copy = m;
    if (WinSendMsg(m.hwnd, WM_TRANSLATEACCEL, MPFROMP(&copy), nullptr))
        m = copy;
}
} // namespace os2::pm
