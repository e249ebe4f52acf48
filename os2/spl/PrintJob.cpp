#include "os2/spl/PrintJob.h"

#include "os2/Os2Root.h"
#include "os2/gpi/GpiScreen.h"
#include "os2/spl/DriverData.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace os2::spl
{
namespace
{
std::atomic<ULONG> g_nextJob{1};

// Pels of the printer (96 dpi) to PDF points.
constexpr double POINTS_PER_PEL = 72.0 / 96.0;

std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (BYTE b : bytes)
    {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

const char* EscapeName(LONG code)
{
    switch (code)
    {
    case DEVESC_STARTDOC:
        return "start document";
    case DEVESC_NEWFRAME:
        return "new frame";
    case DEVESC_ENDDOC:
        return "end document";
    case DEVESC_ABORTDOC:
        return "abort document";
    default:
        return "other";
    }
}

std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

int RunCommand(const std::string& command)
{
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

struct PrintJob::Pdf
{
    cairo_surface_t* surface = nullptr;
    std::string path;
};

std::string QueueFolder(const std::string& queue)
{
    return os2::RootDir() + "/spool/" + (queue.empty() ? std::string("$file") : queue);
}

PrintJob::PrintJob(JobTarget target, const std::string& name) : m_target(std::move(target)), m_name(name) {}

PrintJob::~PrintJob()
{
    if (m_pdf)
        Abort();
    if (m_log)
        std::fclose(m_log);
}

bool PrintJob::Start()
{
    const std::string base = QueueFolder(m_target.queue);
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    // Ids are unique in the process; a folder left by an earlier run is skipped.
    for (int tries = 0; tries < 10000 && m_folder.empty(); ++tries)
    {
        const ULONG id = g_nextJob.fetch_add(1);
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "%04lu", static_cast<unsigned long>(id % 10000));
        const std::string folder = base + "/" + leaf;
        if (::mkdir(folder.c_str(), 0755) == 0)
        {
            m_folder = folder;
            m_id = static_cast<USHORT>(id);
        }
        else if (errno != EEXIST)
            return false;
    }
    if (m_folder.empty())
        return false;
    m_log = std::fopen((m_folder + "/job.log").c_str(), "w");
    if (!m_log)
        return false;
    Log("job " + std::to_string(m_id));
    Log("name " + m_name);
    Log("queue " + (m_target.queue.empty() ? std::string("(file)") : m_target.queue));
    if (!m_target.hostFile.empty())
        Log("file " + m_target.hostFile);
    Log("copies " + std::to_string(m_target.copies));
    Log(std::string("orientation ") + (m_target.orientation == 1 ? "landscape" : "portrait"));
    Log(std::string("form ") + (m_target.form ? m_target.form->name : "?"));
    Log("driver data " + Hex(m_target.driverData));
    m_pdf = std::make_unique<Pdf>();
    m_pdf->path = m_folder + "/job.pdf";
    m_pdf->surface = cairo_pdf_surface_create(m_pdf->path.c_str(), 100, 100);
    if (cairo_surface_status(m_pdf->surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(m_pdf->surface);
        m_pdf.reset();
        return false;
    }
    return true;
}

void PrintJob::Log(const std::string& line)
{
    if (!m_log)
        return;
    std::fputs(line.c_str(), m_log);
    std::fputc('\n', m_log);
    std::fflush(m_log);
}

void PrintJob::LogEscape(LONG code)
{
    Log("escape " + std::to_string(code) + " " + EscapeName(code));
}

void PrintJob::AddPage(LONG cx, LONG cy, const std::vector<ULONG>& pixels, bool rotated)
{
    ++m_pages;
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "page%03lu.png", static_cast<unsigned long>(m_pages));
    os2::gpi::WritePng(m_folder + "/" + leaf, cx, cy, pixels);
    Log("page " + std::to_string(m_pages) + " " + std::to_string(cx) + "x" + std::to_string(cy) +
        (rotated ? " rotated" : ""));
    if (!m_pdf || cx <= 0 || cy <= 0)
        return;
    // The sheet of the form in the driver's orientation, the printable area at its clip offset.
    LONG paperX = cx, paperY = cy, offX = 0, offY = 0;
    if (m_target.form)
    {
        const HCINFO h = FormInfo(*m_target.form, m_target.orientation, true);
        paperX = MmToPels(h.cx);
        paperY = MmToPels(h.cy);
        offX = MmToPels(h.xLeftClip);
        offY = MmToPels(h.cy - h.yTopClip);
    }
    cairo_pdf_surface_set_size(m_pdf->surface, paperX * POINTS_PER_PEL, paperY * POINTS_PER_PEL);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
    cairo_surface_flush(image);
    BYTE* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (LONG y = 0; y < cy; ++y)
    {
        // Our rows count from the bottom, the image's from the top.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(y) *
                                                           static_cast<std::size_t>(stride));
        const ULONG* src =
            pixels.data() + static_cast<std::size_t>(cy - 1 - y) * static_cast<std::size_t>(cx);
        for (LONG x = 0; x < cx; ++x)
            row[x] = src[x] & 0x00FFFFFF;
    }
    cairo_surface_mark_dirty(image);
    cairo_t* cr = cairo_create(m_pdf->surface);
    cairo_scale(cr, POINTS_PER_PEL, POINTS_PER_PEL);
    // Inset by a twentieth of a pel: renderers that round an image's box outwards (poppler)
    // would otherwise stretch an exactly placed page by one pel and blur it.
    constexpr double inset = 0.05;
    cairo_translate(cr, offX + inset, offY + inset);
    cairo_scale(cr, (cx - 2 * inset) / cx, (cy - 2 * inset) / cy);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

void PrintJob::End()
{
    Log("pages " + std::to_string(m_pages));
    if (!m_pdf)
        return;
    cairo_surface_finish(m_pdf->surface);
    const bool ok = cairo_surface_status(m_pdf->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(m_pdf->surface);
    const std::string pdf = m_pdf->path;
    m_pdf.reset();
    if (!ok)
    {
        Log("pdf failed");
        return;
    }
    if (!m_target.hostFile.empty())
    {
        std::error_code ec;
        std::filesystem::copy_file(pdf, m_target.hostFile, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        Log(ec ? "file failed" : "file written");
    }
    if (!m_target.command.empty())
        Log("command " + std::to_string(RunCommand(m_target.command + " " + Quoted(pdf))));
    Log("ended");
}

void PrintJob::Abort()
{
    Log("pages " + std::to_string(m_pages));
    if (m_pdf)
    {
        cairo_surface_finish(m_pdf->surface);
        cairo_surface_destroy(m_pdf->surface);
        std::error_code ec;
        std::filesystem::remove(m_pdf->path, ec);
        m_pdf.reset();
    }
    Log("aborted");
}
} // namespace os2::spl
