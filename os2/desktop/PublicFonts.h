// Public fonts: the stand-in records each load (its fonts come from fontconfig, not from files
// loaded here) and succeeds when the font file can be read.
#pragma once

#include "os2/Os2Types.h"

#include <string>
#include <vector>

BOOL GpiLoadPublicFonts(HAB hab, PCSZ pszFilename);

namespace os2
{
struct FontLoadRecord
{
    HAB hab;
    std::string fileName; // as given
    BOOL result;
};
std::vector<FontLoadRecord> PublicFontLoads();
void ResetPublicFontLoads();
} // namespace os2
