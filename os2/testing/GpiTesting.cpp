/*
 * Gives tests a view of drawn pixels and builds the objects they draw with. The probes and the
 * counter copy a whole surface into a vector of rows, bottom row first, and pick pixels from it;
 * the PNG functions pass the same kind of copy to WritePng. Because each call reads the surface
 * afresh, CountPM is far cheaper than many single probes.
 */
#include "os2/testing/GpiTesting.h"

#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiScreen.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace os2::testing
{
ULONG ProbePM(HPS hps, LONG x, LONG y)
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px;
    if (!os2::gpi::ReadSurface(hps, cx, cy, px) || x < 0 || y < 0 || x >= cx || y >= cy)
        return 0xFFFFFFFF;
    // Rows follow one another from the bottom: on a surface 10 wide, (3, 2) is element 23.
    return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)];
}

ULONG Probe(HPS hps, LONG x, LONG y)
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px;
    if (!os2::gpi::ReadSurface(hps, cx, cy, px))
        return 0xFFFFFFFF;
    // Turns the row round, so on a surface 100 high y 0 becomes 99. A y outside the surface stays
    // outside and ends as 0xFFFFFFFF in ProbePM.
    return ProbePM(hps, x, cy - 1 - y);
}

ULONG ProbeScreen(LONG x, LONG y)
{
    return os2::gpi::ScreenPixel(x, y);
}

LONG CountPM(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb)
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px;
    if (!os2::gpi::ReadSurface(hps, cx, cy, px))
        return 0;
    LONG n = 0;
    // The rectangle is clipped to the surface: x from -5 to 3 counts columns 0, 1 and 2. A
    // reversed or empty rectangle gives 0.
    for (LONG y = std::max<LONG>(0, y0); y < std::min(cy, y1); ++y)
        for (LONG x = std::max<LONG>(0, x0); x < std::min(cx, x1); ++x)
            if (px[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) +
                   static_cast<std::size_t>(x)] == rgb)
                ++n;
    return n;
}

bool SaveScreenshotPng(const std::string& path)
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px;
    os2::gpi::ReadScreen(cx, cy, px);
    return os2::gpi::WritePng(path, cx, cy, px);
}

bool SavePsPng(HPS hps, const std::string& path)
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px;
    if (!os2::gpi::ReadSurface(hps, cx, cy, px))
        return false;
    return os2::gpi::WritePng(path, cx, cy, px);
}

FONTMETRICS MakeFontMetrics(const char* family, const char* face, LONG maxBaselineExt, LONG aveCharWidth,
                            USHORT weightClass, SHORT charSlope, USHORT fsDefn, SHORT nominalPointSize)
{
    // Zeroing first matters for the names: strncpy adds no terminator to a name that is too long,
    // and the last byte is left untouched.
    FONTMETRICS m{};
    std::strncpy(m.szFamilyname, family, sizeof(m.szFamilyname) - 1);
    std::strncpy(m.szFacename, face, sizeof(m.szFacename) - 1);
    m.usCodePage = 850;
    m.lMaxBaselineExt = maxBaselineExt;
    m.lAveCharWidth = aveCharWidth;
    // Integer division: an extent of 16 gives a leading of 3 and an em height of 13.
    m.lInternalLeading = maxBaselineExt / 5;
    m.lEmHeight = maxBaselineExt - m.lInternalLeading;
    m.usWeightClass = weightClass;
    m.usWidthClass = 5;
    m.sCharSlope = charSlope;
    m.fsDefn = fsDefn;
    m.sNominalPointSize = nominalPointSize;
    m.sXDeviceRes = m.sYDeviceRes = 96;
    m.lMatch = 1;
    return m;
}

void ResetGraphics()
{
    os2::gpi::Reset();
}
HPS OpenMemoryPs(LONG cx, LONG cy, HDC& dc, HBITMAP& bitmap)
{
    dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    const HPS ps = GpiCreatePS(0, dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = static_cast<ULONG>(cx);
    h.cy = static_cast<ULONG>(cy);
    h.cPlanes = 1;
    h.cBitCount = 24;
    bitmap = GpiCreateBitmap(0, &h, 0, nullptr, nullptr);
    // dc and bitmap keep what was created even when 0 is returned, so the caller still holds those
    // handles.
    if (!ps || !bitmap || GpiSetBitmap(ps, bitmap) != 0 ||
        !GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr))
        return 0;
    return ps;
}
} // namespace os2::testing
