/*
 * Hands each injected change to the library's own setter or font note, with the desktop as target
 * for values and colours.
 */
#include "os2/testing/HelpTesting.h"

#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiFontAction.h"
#include "os2/pm/WinSysValues.h"

namespace os2::testing
{
BOOL InjectSysValueChange(LONG index, LONG value)
{
    return WinSetSysValue(HWND_DESKTOP, index, value);
}

BOOL InjectSysColorChange(LONG index, LONG rgb)
{
    // A consecutive table of one entry starting at index changes that colour alone.
    return WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, index, 1, &rgb);
}

void InjectFontChange(ULONG kinds)
{
    os2::NoteFontChange(kinds);
}
} // namespace os2::testing
