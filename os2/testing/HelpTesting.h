// Test support for the help manager and the system notices: the requests help instances got,
// and changes of system values, colours and fonts as the user or another program makes them.
#pragma once

#include "os2/pm/WinHelpMgr.h"

namespace os2::testing
{
using os2::pm::ClearHelpRequests;
using os2::pm::HelpRequest;
using os2::pm::HelpRequests;

// A system value or colour set as the system's settings would set it: every top-level window
// gets the notice (posted).
BOOL InjectSysValueChange(LONG index, LONG value);
BOOL InjectSysColorChange(LONG index, LONG rgb);
// Fonts installed or loaded meanwhile (QFA_PUBLIC, QFA_PRIVATE), for GpiQueryFontAction.
void InjectFontChange(ULONG kinds);
} // namespace os2::testing
