// Printing under test: the spooler's queue file, the jobs the stand-in wrote, their PNG pages
// and the PDF's pages as pdftoppm renders them.
#pragma once

#include <string>
#include <vector>

namespace os2::testing
{
// Replaces the queue file of the current root (the spooler reads it on every query).
void WriteQueueFile(const std::string& text);
// The job folders of a queue (empty: the print-to-file jobs), oldest first.
std::vector<std::string> JobFolders(const std::string& queue);
std::string ReadTextFile(const std::string& path);
// The escape numbers a job's log lists, in order.
std::vector<long> LoggedEscapes(const std::string& folder);

struct RgbImage
{
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb; // top row first
    // 0x00RRGGBB of a pixel counted from the top left.
    unsigned long At(unsigned x, unsigned y) const;
    bool operator==(const RgbImage& o) const
    {
        return width == o.width && height == o.height && rgb == o.rgb;
    }
};
bool LoadPng(const std::string& path, RgbImage& image);
// Page `page` (from 1) of a PDF rendered by pdftoppm at `dpi` without anti-aliasing.
bool RenderPdfPage(const std::string& pdf, int page, int dpi, RgbImage& image);
// A cut of an image (top left origin).
RgbImage Crop(const RgbImage& image, unsigned x, unsigned y, unsigned width, unsigned height);
} // namespace os2::testing
