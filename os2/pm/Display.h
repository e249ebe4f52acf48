// The display: the screen surface of the raster engine is the one framebuffer. Headless by
// default; with DISPLAY set (and OS2_DISPLAY not "headless") an X11 window shows it and feeds
// the X server's mouse and keyboard into the window manager as injected input. Message queues
// poll it while they wait, so that it follows whatever is drawn.
#pragma once

#include "os2/pm/PmDefs.h"

namespace os2::pm
{
// Opens the presenter when the environment asks for one (the first anchor block does this);
// false when headless.
bool StartDisplay();
// Closes it (when the last anchor block goes).
void StopDisplay();
bool DisplayActive();
// Shows the screen when it changed since last shown, and turns pending X input into injected
// input. Returns at once when another thread is polling. True when input was injected.
bool PollDisplay();

// For tests of the presenter. Shows the screen now and waits until the X server has it.
bool PresentNow();
// A pixel of the presenter's window as the X server holds it (PM coordinates, 0x00RRGGBB);
// 0xFFFFFFFF without a presenter.
ULONG PresentedPixel(LONG x, LONG y);
// Sends the presenter's window, through a connection of its own, what the X server would send
// for a press and release of a PM button (1 to 3) at a screen point, or a key press and release
// of an X keysym (with Shift where the keyboard has it shifted; one it lacks is given a spare
// keycode for good); the presenter takes them on its next poll. False without a presenter.
bool SendXClick(LONG x, LONG y, int button);
bool SendXKey(unsigned long keysym);
} // namespace os2::pm
