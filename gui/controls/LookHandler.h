// The message handling of library-drawn control windows: their paint cycle with the focus
// rectangle and the faces of the image and menu buttons, the triggers that repaint them, and
// the buttons' mouse and key input.
#pragma once

#include "os2/pm/PmDefs.h"

class ImageButton;
class MenuButton;
class Window;

BOOL HandleLookControlMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The faces, drawn outside Paint or after it.
void PaintLookButton(ImageButton* button);
void PaintLookButtonPlain(MenuButton* button);
