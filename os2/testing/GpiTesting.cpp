#include "os2/testing/GpiTesting.h"

#include <png.h>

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
    return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)];
}

ULONG Probe(HPS hps, LONG x, LONG y)
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px;
    if (!os2::gpi::ReadSurface(hps, cx, cy, px))
        return 0xFFFFFFFF;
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
    for (LONG y = std::max<LONG>(0, y0); y < std::min(cy, y1); ++y)
        for (LONG x = std::max<LONG>(0, x0); x < std::min(cx, x1); ++x)
            if (px[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)] == rgb)
                ++n;
    return n;
}

namespace
{
bool WritePng(const std::string& path, LONG cx, LONG cy, const std::vector<ULONG>& px)
{
    if (cx <= 0 || cy <= 0)
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    std::vector<png_byte> row(static_cast<std::size_t>(cx) * 3);
    if (png && info && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(cx), static_cast<png_uint_32>(cy), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // PM rows count from the bottom; images from the top.
        for (LONG y = cy - 1; y >= 0; --y)
        {
            const ULONG* src = px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cx);
            for (LONG x = 0; x < cx; ++x)
            {
                row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(src[x] >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(f) == 0 && ok;
}
} // namespace

bool SaveScreenshotPng(const std::string& path)
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px;
    os2::gpi::ReadScreen(cx, cy, px);
    return WritePng(path, cx, cy, px);
}

bool SavePsPng(HPS hps, const std::string& path)
{
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px;
    if (!os2::gpi::ReadSurface(hps, cx, cy, px))
        return false;
    return WritePng(path, cx, cy, px);
}

FONTMETRICS MakeFontMetrics(const char* family, const char* face, LONG maxBaselineExt, LONG aveCharWidth,
                            USHORT weightClass, SHORT charSlope, USHORT fsDefn, SHORT nominalPointSize)
{
    FONTMETRICS m{};
    std::strncpy(m.szFamilyname, family, sizeof(m.szFamilyname) - 1);
    std::strncpy(m.szFacename, face, sizeof(m.szFacename) - 1);
    m.usCodePage = 850;
    m.lMaxBaselineExt = maxBaselineExt;
    m.lAveCharWidth = aveCharWidth;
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
} // namespace os2::testing
