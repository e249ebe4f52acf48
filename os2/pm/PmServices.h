// The window manager's start-up and destroy registry. Each service of os2/pm (frames, controls,
// menus, atoms, system values, sessions, message boxes, clipboard, drag, help, the display, the
// unattended runner) registers from its own file what it does when the process's first anchor
// block is made, when its last one goes, and when a window is destroyed; the core calls them
// and names none of them. Internal to os2/pm.
#pragma once

#include "os2/pm/PmDefs.h"

namespace os2::pm
{
struct ServiceHooks
{
    // Lower ranks start first and are reset first; any hook may be null.
    int rank = 0;
    void (*firstAnchor)() = nullptr;
    void (*lastAnchor)() = nullptr;
    // Called (no lock held) for each window of a destroyed tree, before its WM_DESTROY.
    void (*windowDestroyed)(HWND hwnd) = nullptr;
};

// For a file's static registration: always true.
bool RegisterService(const ServiceHooks& hooks);

// The core's calls (no lock held).
void RunFirstAnchorHooks();
void RunLastAnchorHooks();
void RunWindowDestroyedHooks(HWND hwnd);

// The ranks, so that the order shows in one place: classes before the display, the desktop
// painted before the display shows it, the display before the script that drives it; the
// script stopped last.
inline constexpr int RANK_FRAMES = 10;
inline constexpr int RANK_MENUS = 15;
inline constexpr int RANK_CONTROLS = 20;
inline constexpr int RANK_ATOMS = 30;
inline constexpr int RANK_SYSVALUES = 40;
inline constexpr int RANK_SESSIONS = 50;
inline constexpr int RANK_MESSAGEBOXES = 60;
inline constexpr int RANK_CLIPBOARD = 70;
inline constexpr int RANK_DRAG = 80;
inline constexpr int RANK_HELP = 90;
inline constexpr int RANK_DESKTOP = 95;
inline constexpr int RANK_DISPLAY = 100;
inline constexpr int RANK_SCRIPT = 110;
} // namespace os2::pm
