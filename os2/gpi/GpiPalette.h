// Palettes: tables of 0x00RRGGBB entries made from consecutive RGB values. The stand-in's
// screen is true colour, so a palette is only kept, read back and deleted; nothing realises it.
#pragma once

#include "os2/gpi/GpiDefs.h"

inline constexpr ULONG LCOL_PURECOLOR = 4;
inline constexpr LONG PAL_ERROR = -1;

// 0 for a format other than LCOLF_CONSECRGB, no entries or no table.
HPAL GpiCreatePalette(HAB hab, ULONG flOptions, ULONG ulFormat, ULONG ulCount, const ULONG* aulTable);
BOOL GpiDeletePalette(HPAL hpal);
// Copies up to ulCount entries from ulStart into aulArray and gives the palette's entry count;
// PAL_ERROR for an unknown palette. The presentation space and options are not looked at.
LONG GpiQueryPaletteInfo(HPAL hpal, HPS hps, ULONG flOptions, ULONG ulStart, ULONG ulCount, ULONG* aulArray);

namespace os2
{
// The options a palette was made with (0 for an unknown one).
ULONG QueryPaletteOptions(HPAL hpal);
} // namespace os2
