// What the graphics side asks of painting (os2/pm/WinPaint.cpp): where a window's PS draws and the
// update region a paint takes. Each call takes the window manager's lock itself; nothing else of
// the window manager's state is reached from os2/gpi.
#pragma once

#include "os2/pm/PmDefs.h"

#include <vector>

namespace os2::pm
{
// Moves on with every change of what windows cover on the screen: a PS whose clipping was
// computed at another value computes it again.
ULONG GeometryEpoch();
// The window's visible rectangles and its origin, in screen coordinates, clipped as the PSF_
// flags ask (empty while it does not show). False for a handle that is no window.
bool QueryVisibleRects(HWND hwnd, ULONG psf, std::vector<RECTL>& out, POINTL& origin);
// The PSF_ clipping the window's own styles ask for. False for a handle that is no window.
bool QueryDefaultClipFlags(HWND hwnd, ULONG& psf);
// Hands out the update region (window coordinates) and validates it. False for no window.
bool TakeUpdateRegion(HWND hwnd, std::vector<RECTL>& rects, ULONG& psf);
} // namespace os2::pm
