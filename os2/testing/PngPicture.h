// A screenshot's pixels read back from its PNG file, for tests that probe what a program
// showed. Header-only: the tests that use it link libpng.
#pragma once

#include <png.h>

#include <cstddef>
#include <filesystem>
#include <vector>

namespace os2::testing
{
// 0x00RRGGBB, top row first.
struct PngPicture
{
    unsigned width = 0, height = 0;
    std::vector<unsigned> rgb;
    // PM coordinates: y counted from the bottom.
    unsigned At(unsigned x, unsigned y) const { return rgb[(height - 1 - y) * width + x]; }
    // Window coordinates: y counted from the top.
    unsigned FromTop(unsigned x, unsigned y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

inline bool ReadPng(const std::filesystem::path& path, PngPicture& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return false;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::size_t i = 0; i < out.rgb.size(); ++i)
        out.rgb[i] = static_cast<unsigned>(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2]);
    return true;
}
} // namespace os2::testing
