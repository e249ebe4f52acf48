// The pre-drawn button faces the tool boxes share: one device per button size and drawing
// flags, holding six faces stacked from the top (normal, pressed, checked, checked and pressed,
// undetermined, undetermined and pressed), so that painting a uniform button is one copy.
#pragma once

#include "gui/base/Brush.h"
#include "tools/containers/Rectangle.h"

class OutputDevice;
class VirtualDevice;
class Window;

inline constexpr USHORT TOOLBOX_FACE_COUNT = 6;

namespace ToolBoxFaces
{
// The entry for the size and flags, made on first use; the caller holds one reference.
void* Get(const Window& box, LONG width, LONG height, USHORT flags, USHORT outStyle);
// One reference less; at none the device goes. Null and unknown entries are ignored.
void Release(void* entry);
// The six faces drawn again (the system colours changed).
void Redraw(void* entry, USHORT outStyle);
VirtualDevice* Device(void* entry);
// The entries in use, for the tests.
USHORT Count();
} // namespace ToolBoxFaces

// The flat look of a button in (x0, y0)-(x1, y1): a face with thin light and shadow lines and a
// drop shadow, shifted by one pixel when pressed.
void DrawFlatToolButton(OutputDevice* device, const Rectangle& rect, BOOL pressed, const Brush& background);
