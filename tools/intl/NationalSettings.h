// The national settings of the system: the country (which gives the system language) and the
// date, time, number and currency settings of the profile application "PM_National".
#pragma once

#include "tools/Types.h"
#include "tools/intl/IntlTables.h"

// For 0xFFFF the language of the system's country, read once and cached (1023 when unknown);
// any other argument gives 1023.
USHORT GetSystemLanguage(USHORT which);
USHORT GetSystemFormatLanguage(USHORT which);
// Further languages the system offers: none.
USHORT GetSystemLanguageCount();
USHORT GetSystemFormatLanguageCount();

// Without a table: forget the cached system language. A system language table takes no texts
// from the system.
void UpdateSystemLanguageTable(USHORT language, LanguageTable* table);
// Without a table: forget the cached system language; for language 0: overwrite the table with
// the system's settings; otherwise nothing.
void ReadSystemFormatSettings(USHORT language, FormatTable* table);
