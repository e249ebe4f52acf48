// The window procedure of the class "LUWORK" (every own-drawn window and frame client).
#pragma once

#include "os2/pm/PmDefs.h"

MRESULT WndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
