// The os2pdf module: print jobs as PDF documents through cairo's PDF surface.
#include "os2/spl/PdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstddef>

namespace
{
// The 100 x 100 size is provisional, as Page sets the real one for each sheet. Cairo reports
// failure through a surface in error state, not null, so that one has to be destroyed too.
void* Open(const char* path)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path, 100, 100);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

bool Page(void* doc, double paperW, double paperH, const std::uint32_t* rows, int cx, int cy, double x,
          double y, double w, double h)
{
    auto* surface = static_cast<cairo_surface_t*>(doc);
    // The size has to be set before anything is drawn on the current page.
    cairo_pdf_surface_set_size(surface, paperW, paperH);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(image);
        return false;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < cy; ++row)
    {
        // Image rows start stride bytes apart, which may exceed cx * 4, so the tightly packed
        // input is copied row by row.
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(row) *
                                                                static_cast<std::size_t>(stride));
        const std::uint32_t* in = rows + static_cast<std::size_t>(row) * static_cast<std::size_t>(cx);
        for (int col = 0; col < cx; ++col)
            out[col] = in[col] & 0x00FFFFFF;
    }
    cairo_surface_mark_dirty(image);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, x, y);
    // Maps pixels to points: 800 pixels over 600 points scale by 0.75. The translation comes
    // first, so x and y stay in points.
    cairo_scale(cr, w / cx, h / cy);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    return ok;
}

bool Close(void* doc, bool keep)
{
    auto* surface = static_cast<cairo_surface_t*>(doc);
    cairo_surface_finish(surface);
    // Finishing writes out what is pending, so the status counts only afterwards; a dropped
    // document returns false even without an error.
    const bool ok = keep && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

const os2::spl::PdfCalls kCalls{&Open, &Page, &Close};
} // namespace

extern "C" __attribute__((visibility("default"))) const os2::spl::PdfCalls* Os2PdfCalls()
{
    return &kCalls;
}
