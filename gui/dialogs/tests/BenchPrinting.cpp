// Printing 100 pages: the application's time to record them in queued mode against printing
// them directly; the stand-in writing a 100-page job (PNG pages, log, PDF) against cairo's PDF
// surface fed the same rasters by a plain loop; a 100 MB graphic swapped out and in against
// cp of as large a file. Prints the ratios.
// Run: build/release/bench/BenchPrinting
#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/System.h"
#include "gui/dialogs/Graphic.h"
#include "gui/dialogs/Printer.h"
#include "gui/dialogs/SwapFileStream.h"
#include "os2/Os2Root.h"
#include "os2/Prf.h"
#include "os2/pm/WinQueue.h"
#include "os2/spl/DriverData.h"
#include "os2/spl/PrintJob.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PrintTesting.h"
#include "tools/stream/LuMemoryStream.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
constexpr int kPages = 100;

struct BenchApp : Application
{
    void Main(int, char**) override {}
};

// Draws a filled rectangle without outline, a red diagonal and a line of text. The rectangle moves
// right by one unit a page, from x 20 to x 119 over 100 pages, so the pages differ.
void DrawPage(Printer& p, int n)
{
    p.SetPen(Pen(PEN_NULL));
    p.SetFillInBrush(Brush(Color(COL_BLUE)));
    p.DrawRect(Rectangle(Point(20 + n % 500, 30), Size(200, 100)));
    p.SetPen(Pen(Color(COL_RED)));
    p.DrawLine(Point(0, 0), Point(700, 1000));
    p.DrawText(Point(40, 300), String("Page of the benchmark job"));
}

// A job goes on printing after EndJob. Rescheduling keeps the application's events moving, which a
// bare wait would hold up.
void WaitUntilDone(Printer& p)
{
    while (p.IsPrinting())
        Application::Reschedule();
}

void ClearJobs()
{
    // With the error code, a folder that is missing or can't be removed raises no exception.
    std::error_code ec;
    std::filesystem::remove_all(os2::RootDir() + "/spool/LASER", ec);
}

// Times the recording alone: the clock stops before EndJob, so the printing, the wait and the
// clearing are left out.
void BM_QueuedRecord(benchmark::State& state)
{
    Printer p;
    for (auto _ : state)
    {
        // The queue holds every page, so the thread only prints once the job has ended.
        p.SetPageQueueSize(kPages + 1);
        p.StartJob(String("Queued"));
        for (int n = 0; n < kPages; ++n)
        {
            p.StartPage();
            DrawPage(p, n);
            p.EndPage();
        }
        state.PauseTiming();
        // Each job is finished and cleared before the next iteration, so that no printing from one
        // run overlaps the timing of another.
        p.EndJob();
        WaitUntilDone(p);
        ClearJobs();
        state.ResumeTiming();
    }
}
// Fixed at two iterations, because the untimed printing of 100 pages would otherwise be repeated
// as often as the benchmark library chooses.
BENCHMARK(BM_QueuedRecord)->Iterations(2)->Unit(benchmark::kMillisecond);

// Draws the same pages without setting a page queue size. Unlike in the queued case, EndJob lies
// inside the timed part.
void BM_DirectPrint(benchmark::State& state)
{
    Printer p;
    for (auto _ : state)
    {
        p.StartJob(String("Direct"));
        for (int n = 0; n < kPages; ++n)
        {
            p.StartPage();
            DrawPage(p, n);
            p.EndPage();
        }
        p.EndJob();
        state.PauseTiming();
        WaitUntilDone(p);
        ClearJobs();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DirectPrint)->Iterations(2)->Unit(benchmark::kMillisecond);

// An A4 page of white with a block and a band, bottom row first.
std::vector<ULONG> Raster(int n)
{
    // 794 by 1123 pixels make 891,662 values, white to begin with.
    std::vector<ULONG> px(794u * 1123u, 0xFFFFFF);
    // The block is 400 wide and 200 high. Its left edge lies at 20 + n % 300, so its right edge
    // stays at or below 719 and inside the row of 794.
    for (int y = 100; y < 300; ++y)
        for (int x = 20 + n % 300; x < 420 + n % 300; ++x)
            px[static_cast<std::size_t>(y) * 794 + static_cast<std::size_t>(x)] = 0x3366CC;
    for (int y = 800; y < 810; ++y)
        for (int x = 0; x < 794; ++x)
            px[static_cast<std::size_t>(y) * 794 + static_cast<std::size_t>(x)] = 0xCC0000;
    return px;
}

// Builds the pages at the first call and keeps them, so both output benchmarks read identical
// input and neither times its making. At 4 bytes a pixel, 100 pages take about 357 MB.
const std::vector<std::vector<ULONG>>& Rasters()
{
    static const std::vector<std::vector<ULONG>> pages = []
    {
        std::vector<std::vector<ULONG>> v;
        for (int n = 0; n < kPages; ++n)
            v.push_back(Raster(n));
        return v;
    }();
    return pages;
}

void BM_JobOutput(benchmark::State& state)
{
    const auto& pages = Rasters();
    for (auto _ : state)
    {
        os2::spl::JobTarget t;
        t.queue = "LASER";
        t.form = os2::spl::FindForm("A4");
        // The buffer must have its full size before MakeDriverData writes into it.
        t.driverData.resize(static_cast<std::size_t>(os2::spl::DRIVER_DATA_SIZE));
        os2::spl::MakeDriverData(t.driverData.data(), "Dev", 0, "A4");
        os2::spl::PrintJob job(t, "Bench");
        job.Start();
        // The pages go in one after another between Start and End, with the width and height that
        // Raster used.
        for (const auto& px : pages)
            job.AddPage(794, 1123, px, false);
        job.End();
        state.PauseTiming();
        ClearJobs();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JobOutput)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_CairoPlainLoop(benchmark::State& state)
{
    const auto& pages = Rasters();
    const std::string path = os2::RootDir() + "/plain.pdf";
    for (auto _ : state)
    {
        // The page size is the raster's at 0.75 points a pixel: 794 * 0.75 = 595.5 and 1123 * 0.75
        // = 842.25. The scale below uses the same factor, so the image fills the page exactly.
        cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), 595.5, 842.25);
        for (const auto& px : pages)
        {
            cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 794, 1123);
            unsigned char* data = cairo_image_surface_get_data(image);
            const int stride = cairo_image_surface_get_stride(image);
            // Turns the picture over, as the rasters start with the bottom row and cairo with the
            // top one: y 0 takes row 1122, y 1122 takes row 0. Target rows are stepped by cairo's
            // stride, which may be longer than 794 * 4 bytes.
            for (int y = 0; y < 1123; ++y)
                std::memcpy(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride),
                            px.data() + static_cast<std::size_t>(1122 - y) * 794, 794 * 4);
            // Cairo has to be told that its pixels were written directly, past its drawing
            // functions.
            cairo_surface_mark_dirty(image);
            cairo_t* cr = cairo_create(pdf);
            cairo_scale(cr, 0.75, 0.75);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
            cairo_show_page(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(image);
        }
        // Finishing writes the rest of the PDF, so that work is part of the measured time.
        cairo_surface_finish(pdf);
        cairo_surface_destroy(pdf);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_CairoPlainLoop)->Unit(benchmark::kMillisecond);

// 100 times 2 to the 20th, which is 104,857,600 bytes.
constexpr ULONG kSwapBytes = 100u << 20;

void BM_GraphicSwap(benchmark::State& state)
{
    // Embedded data of a kind the library keeps as it is: 100 MB.
    std::vector<char> embedded(44 + kSwapBytes, 'x');
    // Eleven LONGs of 4 bytes fill the 44 bytes set aside ahead of the data; the second one gives
    // the data's length.
    const LONG header[11] = {3, static_cast<LONG>(kSwapBytes), 1, 1, 0, 1, 1, 1, 1, 0, 0};
    std::memcpy(embedded.data(), header, sizeof header);
    LuMemoryStream in(embedded.data(), static_cast<ULONG>(embedded.size()), StreamRead);
    Graphic g;
    // The graphic is read once, outside the timing; the loop measures swapping alone.
    g.ReadEmbedded(in);
    for (auto _ : state)
    {
        // SwapIn is tried just when SwapOut succeeded. A full round leaves the graphic swapped in
        // again, ready for the next iteration.
        if (!g.SwapOut() || !g.SwapIn())
            state.SkipWithError("swap failed");
    }
}
BENCHMARK(BM_GraphicSwap)->Unit(benchmark::kMillisecond);

void BM_CopyWithCp(benchmark::State& state)
{
    // The same folder that swap files use, so both benchmarks work on the same file system.
    const std::string from = SwapFileStream::TempFolder() + "/lubench-cp-from", to = from + "-to";
    {
        std::ofstream f(from, std::ios::binary);
        std::vector<char> block(1 << 20, 'x');
        // Written as 100 blocks of 1 MB, which adds up to kSwapBytes. The surrounding braces close
        // the file before cp reads it.
        for (ULONG i = 0; i < (kSwapBytes >> 20); ++i)
            f.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const std::string command = "cp '" + from + "' '" + to + "'";
    // The time includes starting the shell and cp. From the second iteration on, cp overwrites its
    // earlier copy.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    std::filesystem::remove(from);
    std::filesystem::remove(to);
}
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    os2::testing::Reset();
    BenchApp app;
    if (!InitPresentation())
        return 1;
    // The queue and its device are set up before any benchmark makes a Printer. The name LASER
    // also has to agree with the job target and with the spool folder that ClearJobs empties.
    os2::testing::WriteQueueFile(
        "[Queue LASER]\nDescription=Laser\nPrinters=PRN1\nDriver=PSCRIPT.Apple LaserWriter\n"
        "[Device PRN1]\nPort=LPT1\n");
    PrfWriteProfileString(HINI_USERPROFILE, "PM_SPOOLER", "QUEUE", "LASER;");
    const int rc = RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_QueuedRecord", "BM_DirectPrint", "printing the same 100 pages directly"},
         {"BM_JobOutput", "BM_CairoPlainLoop", "cairo's PDF surface fed the rasters by a plain loop"},
         {"BM_GraphicSwap", "BM_CopyWithCp", "cp of a 100 MB file"}});
    // The printer queue list is released while the library is still initialized.
    FreePrinterQueueList();
    LUDATA* d = GetLUData();
    DeInitLU();
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return rc;
}
