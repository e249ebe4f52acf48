// The font caches of the library's state: the cached standard fonts, the realized and device
// font lists, the system fonts and brushes derived from the system colours.
#pragma once

#include "gui/base/Brush.h"
#include "gui/base/DeviceMaps.h"
#include "gui/base/Font.h"
#include "gui/base/RealizedFont.h"
#include "tools/Types.h"
#include "tools/text/String.h"

#include <memory>

struct LuFontData
{
    std::unique_ptr<Font> stdFontCache[2]; // standard fonts 0 and 1
    std::unique_ptr<RealizedFontList> realizedFonts;
    std::unique_ptr<DeviceFontList> deviceFonts;
    USHORT fontGeneration = 0; // 1 after InitLU; increased when the system fonts change
    std::unique_ptr<Brush> sysBrushes[3];
    std::unique_ptr<Font> sysFonts[4];
    std::unique_ptr<String> proportionalFaceName;
};
