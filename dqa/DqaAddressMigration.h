// Takes over a newer address table placed beside the address table as "addrnew.dbf": its rows
// are copied in, then the old file is kept with the extension "bak" and the newer one takes the
// table's name.
#pragma once

#include "tools/text/String.h"

// False when a newer table was taken over, true when there was none to take (or it could not
// be opened).
bool DqaMigrateAddressTable(const String& connectString);
