// Start-up and shut-down of the GUI library, between the program's WinCreateMsgQueue and
// WinDestroyMsgQueue.
#pragma once

#include "tools/Types.h"

// TRUE when the library is ready; FALSE only when a window class cannot be registered.
BOOL InitLU();
// Releases everything the library made and shuts the tools library down (which reports
// nothing).
void DeInitLU();
