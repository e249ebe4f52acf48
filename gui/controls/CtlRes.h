// The own fields of a control record, behind the window part.
#pragma once

#include "gui/base/ResMgr.h"

// Reads count 16-bit words after the window part of the control's record; FALSE when the
// record is missing or ends before them.
BOOL ReadControlWords(const ResId& id, SHORT type, USHORT* words, USHORT count);
