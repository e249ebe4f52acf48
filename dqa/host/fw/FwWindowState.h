// The framework's text of a window's position and size, as its settings keep window states:
// "x y width height" in pixels, never with a ','.
#pragma once

#include "tools/containers/Pair.h"
#include "tools/text/String.h"

String FwPosSizeText(const Point& pos, const Size& size);
// False for a text that is not four numbers separated by blanks (a size may not be negative).
BOOL FwParsePosSize(const String& text, Point& pos, Size& size);
