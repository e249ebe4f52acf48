// The notices of system-wide changes: a changed system value or system colour is posted to every
// top-level window (WM_SYSVALUECHANGED with the first and last index changed, WM_SYSCOLORCHANGE).
#pragma once

#include "os2/pm/PmDefs.h"

namespace os2::pm
{
// Posts the message to each child of the desktop, in the order they were made.
void PostToTopLevelWindows(ULONG msg, MPARAM mp1, MPARAM mp2);
} // namespace os2::pm
