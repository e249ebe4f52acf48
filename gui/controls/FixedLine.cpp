/*
 * Paints a two-pixel groove straight into the client window and repaints it whole after a resize.
 */
#include "gui/controls/FixedLine.h"

#include "gui/app/WindowImpl.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinSysValues.h"
#include "os2/pm/WinWindows.h"

FixedLine::~FixedLine() = default;

void FixedLine::Paint(const Rectangle&)
{
    const HWND hwnd = Impl().GetClientHandle();
    const HPS hps = hwnd ? WinGetPS(hwnd) : 0;
    if (!hps)
        return;
    const Size size = GetOutputSizePixel();
    // Window coordinates start at the bottom: with height 20, y is 9, light fills row 9 and dark
    // row 10.
    const LONG y = (size.Height() - 2) / 2;
    const RECTL dark{0, y + 1, size.Width(), y + 2};
    const RECTL light{0, y, size.Width(), y + 1};
    WinFillRect(hps, &dark, SYSCLR_BUTTONDARK);
    WinFillRect(hps, &light, SYSCLR_BUTTONLIGHT);
    WinReleasePS(hps);
}

void FixedLine::Resize()
{
    Invalidate();
}
