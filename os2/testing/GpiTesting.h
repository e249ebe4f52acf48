// Test support for the graphics stand-in: pixel probes in the library's orientation or PM's,
// PNG screenshots of the screen or of any PS's surface, printer contexts' open data and the
// public font table.
#pragma once

#include "os2/gpi/GpiControl.h"

#include <string>

namespace os2::testing
{
// PM coordinates (origin bottom left) on the surface behind a PS; 0xFFFFFFFF outside or without
// a surface.
ULONG ProbePM(HPS hps, LONG x, LONG y);
// Library coordinates (origin top left) on the same surface.
ULONG Probe(HPS hps, LONG x, LONG y);
ULONG ProbeScreen(LONG x, LONG y);
// Counts the pixels of a colour inside a rectangle (PM coordinates, exclusive right and top).
LONG CountPM(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb);

// A PS on a memory DC (pels, micro) with a cx x cy 24-bit bitmap selected into it and an RGB
// colour table; 0 when any step fails.
HPS OpenMemoryPs(LONG cx, LONG cy, HDC& dc, HBITMAP& bitmap);

// Writes the screen or a PS's surface as an RGB PNG, top row first; false on failure.
bool SaveScreenshotPng(const std::string& path);
bool SavePsPng(HPS hps, const std::string& path);

using os2::gpi::AddPublicFont;
using os2::gpi::ClearPublicFonts;
using os2::gpi::DevOpenRecord;
using os2::gpi::QueryDevOpenRecord;
// A synthetic font record: family, face, the registry's size fields and the definition bits.
FONTMETRICS MakeFontMetrics(const char* family, const char* face, LONG maxBaselineExt, LONG aveCharWidth,
                            USHORT weightClass, SHORT charSlope, USHORT fsDefn, SHORT nominalPointSize = 100);

// Graphics stand-in back to its start state (handles, screen, system colours, fonts).
void ResetGraphics();
} // namespace os2::testing
