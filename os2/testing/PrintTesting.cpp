/*
 * Gives print tests a way to set up a queue and inspect what was printed. A test writes the queue
 * text, prints, lists the job folders and then reads a job's log or decodes its pages. PNG pages
 * and rendered PDF pages both end up as RgbImage through LoadPng, so they can be compared or
 * cropped alike.
 */
#include "os2/testing/PrintTesting.h"

#include "os2/spl/PrintJob.h"
#include "os2/spl/Spooler.h"
#include "os2/testing/CommandRun.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace os2::testing
{
void WriteQueueFile(const std::string& text)
{
    const std::filesystem::path file = os2::SpoolerQueueFile();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::vector<std::string> JobFolders(const std::string& queue)
{
    // A folder that can't be opened sets ec and gives an empty list instead of throwing.
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(os2::spl::QueueFolder(queue), ec))
        if (e.is_directory())
            out.push_back(e.path().string());
    // Directory iteration has no defined order; sorting by path gives age order only as far as the
    // folder names sort by age.
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<long> LoggedEscapes(const std::string& folder)
{
    std::vector<long> out;
    std::istringstream in(ReadTextFile(folder + "/job.log"));
    std::string line;
    // The number starts after the seven characters of "escape ", and strtol stops at the first
    // non-digit; a missing log gives an empty list.
    while (std::getline(in, line))
        if (line.rfind("escape ", 0) == 0)
            out.push_back(std::strtol(line.c_str() + 7, nullptr, 10));
    return out;
}

unsigned long RgbImage::At(unsigned x, unsigned y) const
{
    // Three bytes per pixel: in a 10-wide image, (2, 1) starts at byte (10 + 2) * 3 = 36.
    // Coordinates must lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<unsigned long>(rgb[i]) << 16 | static_cast<unsigned long>(rgb[i + 1]) << 8 |
           rgb[i + 2];
}

bool LoadPng(const std::string& path, RgbImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    // Must be set before the size is computed and the read finished, since both depend on it;
    // libpng then converts any PNG to RGB.
    png.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
        return false;
    image.width = png.width;
    image.height = png.height;
    return true;
}

bool RenderPdfPage(const std::string& pdf, int page, int dpi, RgbImage& image)
{
    const std::string base = pdf + ".render";
    const std::string p = std::to_string(page);
    const CommandRun run =
        RunCommand("pdftoppm -png -singlefile -aa no -aaVector no -r " + std::to_string(dpi) + " -f " + p +
                   " -l " + p + " '" + pdf + "' '" + base + "' 2>&1");
    if (run.status != 0)
        return false;
    // With -singlefile pdftoppm adds just ".png" to the base, without a page number.
    const bool ok = LoadPng(base + ".png", image);
    std::error_code ec;
    std::filesystem::remove(base + ".png", ec);
    return ok;
}

RgbImage Crop(const RgbImage& image, unsigned x, unsigned y, unsigned width, unsigned height)
{
    RgbImage out;
    out.width = width;
    out.height = height;
    for (unsigned row = 0; row < height; ++row)
    {
        // The rectangle must lie wholly inside the source, as rows are copied unchecked.
        const auto* from = image.rgb.data() + ((static_cast<std::size_t>(y) + row) * image.width + x) * 3;
        out.rgb.insert(out.rgb.end(), from, from + static_cast<std::size_t>(width) * 3);
    }
    return out;
}
} // namespace os2::testing
