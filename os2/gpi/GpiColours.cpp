// Colours: logical colour tables, nearest colours and indexes, the system colours.
#include "os2/gpi/Gpi.h"

#include "os2/gpi/GpiState.h"
#include "os2/pm/WinSysNotify.h"

#include <algorithm>
#include <iterator>

namespace os2::gpi
{
namespace
{
// PM system colours, indexes SYSCLR_SHADOWHILITEBGND (-50) .. SYSCLR_HELPHILITE (-10).
constexpr LONG DEFAULT_SYSCOLORS[SYSCLR_CSYSCOLORS] = {
    0x808080, // -50 shadow highlight background
    0xFFFFFF, // -49 shadow highlight foreground
    0x808080, // -48 shadow text
    0xFFFFCC, // -47 entry field
    0x808080, // -46 disabled menu text
    0xFFFFFF, // -45 menu highlight
    0x808080, // -44 menu highlight background
    0xFFFFFF, // -43 page background
    0xCCCCCC, // -42 field background
    0xFFFFFF, // -41 button light
    0xCCCCCC, // -40 button middle
    0x808080, // -39 button dark
    0x000000, // -38 default button
    0x808080, // -37 title bottom
    0x808080, // -36 shadow
    0xFFFFFF, // -35 icon text
    0xCCCCCC, // -34 dialog background
    0xFFFFFF, // -33 highlight foreground
    0x808080, // -32 highlight background
    0xCCCCCC, // -31 inactive title text background
    0x000080, // -30 active title text background
    0x808080, // -29 inactive title text
    0xFFFFFF, // -28 active title text
    0x000000, // -27 output text
    0x000080, // -26 static text
    0xCCCCCC, // -25 scroll bar
    0x008080, // -24 desktop background
    0x000080, // -23 active title
    0xCCCCCC, // -22 inactive title
    0xCCCCCC, // -21 menu
    0xFFFFFF, // -20 window
    0x000000, // -19 window frame
    0x000000, // -18 menu text
    0x000000, // -17 window text
    0xFFFFFF, // -16 title text
    0xCCCCCC, // -15 active border
    0xCCCCCC, // -14 inactive border
    0xFFFFCC, // -13 application workspace
    0xFFFFFF, // -12 help background
    0x000080, // -11 help text
    0x008080, // -10 help highlight
};

LONG g_sysColors[SYSCLR_CSYSCOLORS];
bool g_sysColorsSet = false;
} // namespace
} // namespace os2::gpi

namespace os2::gpi
{
LONG* SysColors()
{
    if (!g_sysColorsSet)
    {
        std::copy(std::begin(DEFAULT_SYSCOLORS), std::end(DEFAULT_SYSCOLORS), g_sysColors);
        g_sysColorsSet = true;
    }
    return g_sysColors;
}

void ResetSysColors()
{
    g_sysColorsSet = false;
}
} // namespace os2::gpi

using namespace os2::gpi;

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG* alTable)
{
    GPI_PS(FALSE);
    if (lCount < 0 || (lCount > 0 && !alTable))
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    if (flOptions & LCOL_RESET)
    {
        ps->a.rgb = false;
        ps->a.table.clear();
    }
    switch (lFormat)
    {
    case LCOLF_RGB:
        ps->a.rgb = true;
        ps->a.table.clear();
        return TRUE;
    case LCOLF_CONSECRGB:
        for (LONG i = 0; i < lCount; ++i)
            ps->a.table[lStart + i] = static_cast<ULONG>(alTable[i]) & RGB_MASK;
        return TRUE;
    case LCOLF_INDRGB:
        if (lCount % 2)
            return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
        for (LONG i = 0; i < lCount; i += 2)
            ps->a.table[alTable[i]] = static_cast<ULONG>(alTable[i + 1]) & RGB_MASK;
        return TRUE;
    case LCOLF_DEFAULT:
        return TRUE;
    default:
        return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
    }
}

LONG GpiQueryNearestColor(HPS hps, ULONG, LONG lRgbIn)
{
    GPI_PS(CLR_ERROR);
    // Every surface holds 24-bit RGB: each colour is its own nearest.
    return lRgbIn & static_cast<LONG>(RGB_MASK);
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex)
{
    GPI_PS(CLR_ERROR);
    return static_cast<LONG>(Resolve(ps->a, lColorIndex, false));
}

LONG GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor)
{
    GPI_PS(CLR_ERROR);
    if (ps->a.rgb)
        return lRgbColor & static_cast<LONG>(RGB_MASK);
    for (const auto& [index, rgb] : ps->a.table)
        if (rgb == (static_cast<ULONG>(lRgbColor) & RGB_MASK))
            return index;
    for (LONG i = 0; i < 16; ++i)
        if (DEFAULT_TABLE[i] == (static_cast<ULONG>(lRgbColor) & RGB_MASK))
            return i;
    return CLR_ERROR;
}

LONG WinQuerySysColor(HWND, LONG clr, LONG)
{
    GPI_LOCK;
    if (clr < SYSCLR_SHADOWHILITEBGND || clr > SYSCLR_HELPHILITE)
        return GpiFail(PMERR_INVALID_PARAMETERS, CLR_ERROR);
    return SysColors()[clr - SYSCLR_SHADOWHILITEBGND];
}

BOOL WinSetSysColors(HWND, ULONG, ULONG flFormat, LONG clrFirst, ULONG cclr, const LONG* pclr)
{
    {
        GPI_LOCK;
        if (flFormat != static_cast<ULONG>(LCOLF_CONSECRGB) || (cclr > 0 && !pclr))
            return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
        for (ULONG i = 0; i < cclr; ++i)
        {
            const LONG c = clrFirst + static_cast<LONG>(i);
            if (c < SYSCLR_SHADOWHILITEBGND || c > SYSCLR_HELPHILITE)
                return GpiFail(PMERR_INVALID_PARAMETERS, FALSE);
            SysColors()[c - SYSCLR_SHADOWHILITEBGND] = pclr[i] & static_cast<LONG>(RGB_MASK);
        }
    }
    // The windows hear of it once the colours are in place.
    os2::pm::PostToTopLevelWindows(WM_SYSCOLORCHANGE, nullptr, nullptr);
    return TRUE;
}
