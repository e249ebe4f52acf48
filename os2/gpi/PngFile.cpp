// PNG files of pixels for screenshots.
#include "os2/gpi/GpiScreen.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

namespace os2::gpi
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
        // Pages and screenshots are mostly runs of one colour: run-length deflate without row
        // filters writes them several times faster than the defaults, and little larger.
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, 0, PNG_FILTER_NONE);
        png_set_IHDR(png, info, static_cast<png_uint_32>(cx), static_cast<png_uint_32>(cy), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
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
} // namespace os2::gpi
