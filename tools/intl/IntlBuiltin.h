// The languages and countries the library knows without any outside file: the texts and
// collation rule of 25 language identifiers and the formats of 27 country identifiers. All texts
// are code page 850 bytes.
#pragma once

#include "tools/Types.h"
#include "tools/intl/IntlTables.h"

// Assigns the texts (and the collation rule where the language has its own) of a built-in
// language; any other identifier leaves the table untouched. The identifier is not changed.
void FillLanguageTable(USHORT language, LanguageTable& table);
// Assigns the formats of a built-in country; any other identifier leaves the table untouched.
void FillFormatTable(USHORT language, FormatTable& table);

// The built-in identifiers, in the order of the process lists after the system entry.
inline constexpr USHORT kBuiltinLanguages[25] = {1030, 1043, 2067, 9,    1033, 2057, 3081, 4105, 5129,
                                                 1035, 1036, 2060, 3084, 4108, 1031, 2055, 3079, 1040,
                                                 2064, 20,   1044, 2070, 1046, 1034, 1053};
inline constexpr USHORT kBuiltinFormats[27] = {3081, 3079, 2067, 2060, 1046, 4105, 3084, 1030, 1043,
                                               6153, 1035, 1036, 1031, 1039, 1040, 20,   1044, 2068,
                                               5129, 2070, 1034, 1053, 4108, 2055, 2064, 2057, 1033};
