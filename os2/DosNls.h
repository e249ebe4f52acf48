// National language support: the process code page and case mapping.
#pragma once

#include "os2/Os2Types.h"

struct COUNTRYCODE
{
    ULONG country;  // 0 = the current country
    ULONG codepage; // 0 = the process code page
};
using PCOUNTRYCODE = COUNTRYCODE*;

// Writes the process code page, then the prepared ones (850 and 437), as far as cb bytes hold
// them; *pcCP receives the bytes written. ERROR_CPLIST_TOO_SMALL when not even one fits.
APIRET DosQueryCp(ULONG cb, PULONG arCP, PULONG pcCP);

// Upper-cases cb bytes in place by the case map of the code page (850 or 437; other code pages
// give ERROR_NLS_NO_CTRY_CODE). Letters without a capital in the code page stay.
APIRET DosMapCase(ULONG cb, const COUNTRYCODE* pcc, PCHAR pch);

namespace os2
{
// The process code page: $OS2_CODEPAGE when it names 850 or 437, else 850, until set.
void SetProcessCodePage(ULONG codePage);
void ResetProcessCodePage();
} // namespace os2
