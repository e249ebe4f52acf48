// Moving a window, with its children, under another parent.
#pragma once

#include "os2/pm/PmDefs.h"

// Puts hwnd at the top of the new parent's children, keeping its position relative to the
// parent; no message is sent to it. With fRedraw what it covered in the old parent shows again
// and it paints itself in the new one. FALSE for an unknown window or parent and for a parent
// that is the window itself or lies inside it.
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
