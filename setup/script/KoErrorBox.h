// The script parser's default report: an error box without a parent window, with a single OK
// button and system-modal (message-box style 0x4010), executed and destroyed at once.
#pragma once

#include "tools/text/String.h"

// Until the window system offers message boxes, the report goes to standard error, one line each.
void ShowScriptErrorBox(const String& message);
