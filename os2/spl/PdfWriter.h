// The spooler's PDF output: cairo's PDF surface in a module of its own (os2pdf), loaded when a
// job first writes a PDF, since cairo brings the X11 libraries with it and nothing else of the
// presentation side may load them without a display.
#pragma once

#include <cstdint>

namespace os2::spl
{
struct PdfCalls
{
    // A document at path; null when it cannot be made.
    void* (*open)(const char* path);
    // A page of paper (width, height) in points showing a raster of cx by cy 0x00RRGGBB pixels,
    // rows from the top, at (x, y) points from the sheet's top left, scaled to (w, h) points.
    bool (*page)(void* doc, double paperW, double paperH, const std::uint32_t* rows, int cx, int cy, double x,
                 double y, double w, double h);
    // Finishes (keep) or drops the document; false when it could not be written whole.
    bool (*close)(void* doc, bool keep);
};

using PdfEntry = const PdfCalls* (*)();
inline constexpr const char* PDF_MODULE = "libos2pdf.so";
inline constexpr const char* PDF_ENTRY = "Os2PdfCalls";

// The module's calls, loaded on first use; null when it cannot be loaded.
const PdfCalls* LoadPdfWriter();
} // namespace os2::spl
