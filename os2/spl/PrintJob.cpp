/*
 * Writes a print job to disk as a folder with a log, a PNG per page and one PDF, then passes the
 * PDF on. Start has to succeed before pages are added: it picks the folder, opens the log and
 * loads the PDF module, whose function table makes the drawing calls. Each AddPage flips its
 * raster and places it on the sheet, and End or Abort finishes the document. m_pdf is set only
 * while a document is open, which is how the destructor knows that a job was left unfinished.
 */
#include "os2/spl/PrintJob.h"

#include "os2/Os2Root.h"
#include "os2/gpi/GpiScreen.h"
#include "os2/spl/DriverData.h"
#include "os2/spl/PdfWriter.h"

#include <dlfcn.h>
#include <mutex>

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

// Makes one shell word of s: a quote closes the string, adds an escaped quote and opens it again,
// so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Blocks until the shell has ended and returns its exit status, or -1 when it could not be started
// or waited for, or was ended by a signal.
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
    const PdfCalls* calls = nullptr;
    void* doc = nullptr;
    std::string path;
};

// The module beside this library, else wherever the loader finds it; loaded once.
const PdfCalls* LoadPdfWriter()
{
    static std::mutex mutex;
    static const PdfCalls* calls = nullptr;
    static bool tried = false;
    std::lock_guard lock(mutex);
    // A failed load is remembered as well, so later calls return null without searching again.
    if (tried)
        return calls;
    tried = true;
    std::string path = PDF_MODULE;
    Dl_info info{};
    // The address of this function reveals the file it was loaded from: /a/lib/x.so gives
    // /a/lib/libos2pdf.so.
    if (::dladdr(reinterpret_cast<void*>(&LoadPdfWriter), &info) && info.dli_fname)
    {
        const std::string self = info.dli_fname;
        if (const std::size_t slash = self.rfind('/'); slash != std::string::npos)
            path = self.substr(0, slash + 1) + PDF_MODULE;
    }
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        module = ::dlopen(PDF_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    const auto entry = reinterpret_cast<PdfEntry>(::dlsym(module, PDF_ENTRY));
    calls = entry ? entry() : nullptr;
    // Kept open on success, since the returned table and its functions live inside the module.
    if (!calls)
        ::dlclose(module);
    return calls;
}

std::string QueueFolder(const std::string& queue)
{
    return os2::RootDir() + "/spool/" + (queue.empty() ? std::string("$file") : queue);
}

PrintJob::PrintJob(JobTarget target, const std::string& name) : m_target(std::move(target)), m_name(name) {}

// Abort needs the log, so it runs before the log is closed.
PrintJob::~PrintJob()
{
    if (m_pdf)
        Abort();
    if (m_log)
        std::fclose(m_log);
}

// On false the folder and log may already exist; the log is then closed by the destructor.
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
        // Four digits: job 12 gets 0012, and the number wraps to 0000 at 10000.
        std::snprintf(leaf, sizeof leaf, "%04lu", static_cast<unsigned long>(id % 10000));
        const std::string folder = base + "/" + leaf;
        // mkdir both tests and claims the name, so two processes cannot take the same folder; only
        // EEXIST moves on to the next id.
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
    const PdfCalls* calls = LoadPdfWriter();
    if (!calls)
    {
        Log("pdf writer missing");
        return false;
    }
    m_pdf = std::make_unique<Pdf>();
    m_pdf->calls = calls;
    m_pdf->path = m_folder + "/job.pdf";
    m_pdf->doc = calls->open(m_pdf->path.c_str());
    if (!m_pdf->doc)
    {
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
    // Flushed line by line, so the log can be followed while the job runs and keeps its last line
    // if the process dies.
    std::fflush(m_log);
}

void PrintJob::LogEscape(LONG code)
{
    Log("escape " + std::to_string(code) + " " + EscapeName(code));
}

// pixels has to hold cx * cy pels. The PNG and its log line are written even when no PDF is open.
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
        // The offset counts down from the sheet's top: portrait Letter is 279 high with its clip
        // top at 273, so 6 mm or 23 pels.
        offY = MmToPels(h.cy - h.yTopClip);
    }
    // Our rows count from the bottom, the PDF's from the top.
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    for (LONG y = 0; y < cy; ++y)
        std::memcpy(rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cx),
                    pixels.data() + static_cast<std::size_t>(cy - 1 - y) * static_cast<std::size_t>(cx),
                    static_cast<std::size_t>(cx) * sizeof(std::uint32_t));
    // Inset by a twentieth of a pel: renderers that round an image's box outwards (poppler)
    // would otherwise stretch an exactly placed page by one pel and blur it.
    constexpr double inset = 0.05;
    if (!m_pdf->calls->page(m_pdf->doc, paperX * POINTS_PER_PEL, paperY * POINTS_PER_PEL, rows.data(),
                            static_cast<int>(cx), static_cast<int>(cy), (offX + inset) * POINTS_PER_PEL,
                            (offY + inset) * POINTS_PER_PEL, (cx - 2 * inset) * POINTS_PER_PEL,
                            (cy - 2 * inset) * POINTS_PER_PEL))
        Log("pdf page failed");
}

void PrintJob::End()
{
    Log("pages " + std::to_string(m_pages));
    if (!m_pdf)
        return;
    // The file is complete only after close, so copying and the command come later.
    const bool ok = m_pdf->calls->close(m_pdf->doc, true);
    const std::string pdf = m_pdf->path;
    // Cleared whether or not the close succeeded, as the document is gone and the destructor must
    // not close it again.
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
    // Only the path is quoted, the command is left to the shell as written. A slow command holds
    // up End.
    if (!m_target.command.empty())
        Log("command " + std::to_string(RunCommand(m_target.command + " " + Quoted(pdf))));
    Log("ended");
}

void PrintJob::Abort()
{
    Log("pages " + std::to_string(m_pages));
    if (m_pdf)
    {
        // Closed before the removal, since finishing the surface still writes to the file.
        m_pdf->calls->close(m_pdf->doc, false);
        std::error_code ec;
        std::filesystem::remove(m_pdf->path, ec);
        m_pdf.reset();
    }
    Log("aborted");
}
} // namespace os2::spl
