// The screen surface as the window manager and the presenter reach it (not for the libraries).
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <string>
#include <vector>

namespace os2::gpi
{
// Each destination rectangle (screen coordinates) takes the pixels found (dx, dy) away from
// it, all read before any is written.
void MoveScreenPixels(const std::vector<RECTL>& destinations, LONG dx, LONG dy);
// Fills rectangles of the screen (screen coordinates) with a colour index or system colour.
void FillScreenRects(const std::vector<RECTL>& rects, LONG colour);
// Moves on with every drawing that may have changed the screen.
ULONG ScreenVersion();
// The screen's pixels (0x00RRGGBB, bottom row first) and the version they are of.
ULONG CopyScreen(std::vector<ULONG>& pixels, LONG& cx, LONG& cy);
// Writes pixels (0x00RRGGBB, bottom row first) as an RGB PNG, top row first; false on failure.
bool WritePng(const std::string& path, LONG cx, LONG cy, const std::vector<ULONG>& pixels);
} // namespace os2::gpi
