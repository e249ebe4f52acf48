// Printers: selection, settings and what they refuse, the paper table, page geometry, direct
// and queued jobs as the stand-in prints them (escapes, pages, PDF), landscape pages, abort,
// and the print thread's end of job racing its wait.
#include "gui/dialogs/tests/PrinterTestSupport.h"

#include "os2/testing/CommandRun.h"
#include "tools/containers/Container.h"

#include <future>

namespace
{
using os2::testing::RgbImage;
using printtest::Notes;
using printtest::PrintTest;

// Colours as 0xRRGGBB, the form in which they are compared with the pixels of an RgbImage.
constexpr ULONG RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF;

// Widens 8-bit parts to the 16 bits Color takes. Multiplying by 257 repeats the byte, so 0 stays 0
// and 0xFF becomes 0xFFFF; a shift by 8 would stop at 0xFF00 and miss full intensity.
Color ColorOf(ULONG rgb)
{
    auto c = [](ULONG v) { return static_cast<USHORT>(v * 257); };
    return Color(c(rgb >> 16 & 0xFF), c(rgb >> 8 & 0xFF), c(rgb & 0xFF));
}

// Page n (from 0) gets a block of its own colour at a place of its own: 40 x 20 pixels from
// (20 + 60 n, 30), top-down.
void DrawPage(Printer& p, int n)
{
    static const ULONG colours[3] = {RED, GREEN, BLUE};
    // Without a pen the fill alone decides the block's edge pixels, which ExpectPage samples.
    p.SetPen(Pen(PEN_NULL));
    p.SetFillInBrush(Brush(ColorOf(colours[n % 3])));
    p.DrawRect(Rectangle(Point(20 + 60 * n, 30), Size(40, 20)));
}

// Samples the first and last pixel inside the block and one neighbour to the left and one below.
// For page 1, x is 80: (80,30) and (119,49) must be green, (79,30) and (80,50) white. Place and
// colour both depend on n, so swapped pages fail as well as shifted ones.
void ExpectPage(const RgbImage& png, int n)
{
    static const ULONG colours[3] = {RED, GREEN, BLUE};
    const unsigned x = 20 + 60 * static_cast<unsigned>(n);
    EXPECT_EQ(png.At(x, 30), colours[n % 3]);
    EXPECT_EQ(png.At(x + 39, 49), colours[n % 3]);
    EXPECT_EQ(png.At(x - 1, 30), 0xFFFFFFu);
    EXPECT_EQ(png.At(x, 50), 0xFFFFFFu);
}

// The job's folder: its escapes, its PNG pages as drawn, and a PDF that qpdf accepts whose pages
// pdftoppm renders at 96 dpi exactly as the PNGs.
void ExpectThreePageJob(const std::string& queue)
{
    const auto jobs = os2::testing::JobFolders(queue);
    // Exactly one folder is expected, so a test that calls this may print only one job to the
    // queue.
    ASSERT_EQ(jobs.size(), 1u);
    // Three pages log 16300 only twice, one fewer than there are pages.
    EXPECT_EQ(os2::testing::LoggedEscapes(jobs[0]), (std::vector<long>{8150, 16300, 16300, 8151}));
    const std::string pdf = jobs[0] + "/job.pdf";
    // The error output is merged into the captured text so that a failure message shows what qpdf
    // complained about.
    const auto check = os2::testing::RunCommand("qpdf --check '" + pdf + "' 2>&1");
    EXPECT_EQ(check.status, 0) << check.out;
    for (int n = 0; n < 3; ++n)
    {
        SCOPED_TRACE(n);
        RgbImage png, rendered;
        // Files and PDF pages count from 1 while n counts from 0, so n = 0 is page001.png. The
        // fixed "page00" prefix fits up to nine pages.
        ASSERT_TRUE(os2::testing::LoadPng(jobs[0] + "/page00" + std::to_string(n + 1) + ".png", png));
        ExpectPage(png, n);
        ASSERT_TRUE(os2::testing::RenderPdfPage(pdf, n + 1, 96, rendered));
        EXPECT_TRUE(rendered == png);
    }
}

TEST_F(PrintTest, SelectionByDisplayNameDescriptionOrItsQueuePart)
{
    struct Case
    {
        const char* name;
        bool found;
        const char* queue;
    } cases[] = {
        {"Laser", true, "LASER"},    {"Office", true, "LETTERQ"},
        {"Twin;Q2", true, "Q2"},     {"Twin", true, "Q1"}, // the plain description of the first
        {"Twin;Q9", true, "Q1"},                           // an unknown queue part: the description before it
        {"Nothing", false, "LASER"},                       // the default printer
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from Office, so a name that is not found visibly moves the printer to
        // the LASER queue instead of leaving it where it was.
        Printer p(String("Office"));
        EXPECT_EQ(p.SelectPrinter(String(c.name)), c.found ? TRUE : FALSE);
        EXPECT_EQ(p.GetQueueName(), String(c.queue));
        // Holds for the fallback too: a printer selected by name does not count as the default
        // printer, even when it ends on the default queue.
        EXPECT_FALSE(p.IsDefaultPrinter());
        // After a failed selection the queue is set but the job setup is empty, so the setup's
        // length tells the two outcomes apart.
        EXPECT_EQ(p.GetJobSetup().GetDataLen() != 0, c.found);
    }
    Printer byDefault;
    EXPECT_TRUE(byDefault.IsDefaultPrinter());
    EXPECT_EQ(byDefault.GetName(), String("Laser"));
    EXPECT_EQ(byDefault.GetDeviceName(), String("Apple LaserWriter"));
    EXPECT_EQ(byDefault.GetDriverName(), String("PSCRIPT"));
    EXPECT_EQ(byDefault.GetPortName(), String("LPT1"));
    EXPECT_EQ(byDefault.GetJobSetup().GetPrinterName(), String("Laser"));
    EXPECT_EQ(byDefault.GetJobSetup().GetGUIType(), 2);
}

TEST_F(PrintTest, SupportAndTheSettersItRefuses)
{
    Printer p;
    const struct
    {
        PrinterSupport support;
        BOOL granted;
    } support[] = {{SUPPORT_SET_ORIENTATION, TRUE},
                   {SUPPORT_SET_QUALITY, FALSE},
                   {SUPPORT_SET_PAPERBIN, FALSE},
                   {SUPPORT_SET_PAPERSIZE, FALSE},
                   {SUPPORT_SET_PAPER, FALSE}};
    for (const auto& s : support)
    {
        // The second argument makes no difference to the answer for these drivers' features.
        EXPECT_EQ(p.HasSupport(s.support, FALSE), s.granted);
        EXPECT_EQ(p.HasSupport(s.support, TRUE), s.granted);
    }
    const Paper paper = p.GetPaper();
    EXPECT_FALSE(p.SetQuality(3));
    EXPECT_FALSE(p.SetPaperBin(0));
    EXPECT_FALSE(p.SetPaper(PAPER_A3));
    EXPECT_FALSE(p.SetPaperSizeUser(Size(100, 100)));
    // A refused setter must also leave the old value in place; the return value alone would not
    // show that.
    EXPECT_EQ(p.GetQuality(), 0);
    EXPECT_EQ(p.GetPaper(), paper);
    EXPECT_EQ(p.GetPaperBinName(0), String());

    EXPECT_TRUE(p.SetCopyCount(0, TRUE));
    // A count of 0 is raised to 1, while the collate flag passed with it is still taken over.
    EXPECT_EQ(p.GetCopyCount(), 1);
    EXPECT_TRUE(p.IsCollateCopy());
    EXPECT_TRUE(p.SetCopyCount(3));
    EXPECT_EQ(p.GetCopyCount(), 3);

    // While a job runs only the orientation may change.
    ASSERT_TRUE(p.StartJob(String("Busy")));
    EXPECT_FALSE(p.StartJob(String("Again")));
    EXPECT_EQ(p.GetJobName(), String("Busy"));
    EXPECT_FALSE(p.SetCopyCount(2));
    EXPECT_FALSE(p.Setup());
    EXPECT_FALSE(p.SetJobSetup(p.GetJobSetup()));
    EXPECT_FALSE(p.SetPrinterProps(&p));
    p.SetPageQueueSize(4);
    // The setter returns nothing, so the unchanged size is the only sign that it was ignored
    // during the job.
    EXPECT_EQ(p.GetPageQueueSize(), 0u);
    EXPECT_TRUE(p.SetOrientation(ORIENTATION_LANDSCAPE));
    EXPECT_TRUE(p.AbortJob());
    EXPECT_FALSE(p.IsPrinting());
    // With the job aborted, each call that needs a running one must fail, a second abort included.
    EXPECT_FALSE(p.StartPage());
    EXPECT_FALSE(p.EndPage());
    EXPECT_FALSE(p.EndJob());
    EXPECT_FALSE(p.AbortJob());
    ASSERT_TRUE(WaitFor([] { return true; }));

    p.SetPageQueueSize(4);
    // The queue exists as soon as a size is set, before any job starts, and a size of 0 removes it
    // again.
    EXPECT_NE(p.GetPageQueue(), nullptr);
    p.SetPageQueueSize(0);
    EXPECT_EQ(p.GetPageQueue(), nullptr);
}

TEST_F(PrintTest, JobSetupOfAnotherPrinterIsRefused)
{
    Printer p;
    const JobSetup own = p.GetJobSetup();
    // The printer's own setup is accepted first, so the refusals below come from the altered parts
    // and not from setting a setup as such.
    ASSERT_TRUE(p.SetJobSetup(own));
    Printer other(String("Office"));
    // Rebuilds the printer's own setup with the given device, driver and type and with extra zero
    // bytes after the driver data. Printer name and port stay the same, so each variant differs
    // from an accepted setup in a single respect.
    auto variant = [&](const char* device, const char* driver, SHORT type, ULONG extra)
    {
        const BYTE* data = own.GetData();
        // The length is unsigned; without the comparison a setup shorter than the header would
        // wrap to a huge count.
        const std::size_t n =
            own.GetDataLen() > JOBSETUP_DRIVER_DATA ? own.GetDataLen() - JOBSETUP_DRIVER_DATA : 0;
        std::vector<BYTE> driverData(n + extra, 0);
        std::copy(data + JOBSETUP_DRIVER_DATA, data + JOBSETUP_DRIVER_DATA + n, driverData.begin());
        JobSetup s;
        s.SetData(JobSetup::MakeRecord(type, own.GetPrinterName(), String(device), own.GetPortName(),
                                       String(driver), driverData.data(),
                                       static_cast<ULONG>(driverData.size())));
        return s;
    };
    // In order: a whole other printer, then a wrong device, driver, type and data length, and last
    // an empty setup. The fifth has the right leading bytes and is only four too long.
    const JobSetup refused[] = {other.GetJobSetup(),
                                variant("Other", "PSCRIPT", 2, 0),
                                variant("Apple LaserWriter", "OTHER", 2, 0),
                                variant("Apple LaserWriter", "PSCRIPT", 3, 0),
                                variant("Apple LaserWriter", "PSCRIPT", 2, 4),
                                JobSetup()};
    for (const JobSetup& s : refused)
    {
        EXPECT_FALSE(p.SetJobSetup(s));
        EXPECT_TRUE(p.GetJobSetup() == own);
    }
}

// Sizes are in tenths of a millimetre, so A4 is 2100 x 2970. The cases bracket the tolerance: 4
// off in both directions still matches (2104 x 2966), 5 off in one direction does not (2105 x
// 2970). Width and height are not interchangeable.
TEST(PrinterPaper, TableAndTolerance)
{
    struct Case
    {
        LONG w, h;
        Paper paper;
    } cases[] = {
        {2970, 4200, PAPER_A3},    {2100, 2970, PAPER_A4},      {1480, 2100, PAPER_A5},
        {2500, 3530, PAPER_B4},    {1760, 2500, PAPER_B5},      {2160, 2790, PAPER_LETTER},
        {2160, 3560, PAPER_LEGAL}, {2795, 4318, PAPER_TABLOID}, {2104, 2966, PAPER_A4},
        {2096, 2974, PAPER_A4},    {2105, 2970, PAPER_USER},    {2100, 2965, PAPER_USER},
        {2970, 2100, PAPER_USER}, // landscape
        {0, 0, PAPER_USER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPaper(c.w, c.h), c.paper) << c.w << "x" << c.h;
}

TEST_F(PrintTest, PageGeometryFromTheForm)
{
    Printer a4;
    // A4 at 96 dpi: 210 mm / 25.4 * 96 = 793.7, rounded to 794, and 297 mm gives 1122.5, rounded
    // to 1123. This form has no margins, so output and paper size agree and the offset is zero.
    EXPECT_EQ(a4.GetOutputSizePixel(), Size(794, 1123));
    EXPECT_EQ(a4.GetPaperSizePixel(), Size(794, 1123));
    EXPECT_EQ(a4.GetPageOffsetPixel(), Point(0, 0));
    EXPECT_EQ(a4.GetPaper(), PAPER_A4);
    // Landscape on the portrait form: the sizes turn.
    a4.SetOrientation(ORIENTATION_LANDSCAPE);
    EXPECT_EQ(a4.GetOutputSizePixel(), Size(1123, 794));
    EXPECT_EQ(a4.GetPaperSizePixel(), Size(1123, 794));
    EXPECT_TRUE(a4.SetCopyCount(1)); // metrics again: a turned paper is no table entry
    EXPECT_EQ(a4.GetPaper(), PAPER_USER);

    Printer letter(String("Office"));
    // The Letter form has margins: 816 - 771 and 1054 - 1009 both leave 45 pixels, of which 23 lie
    // at the left and top, as the offset shows, and 22 at the other side.
    EXPECT_EQ(letter.GetOutputSizePixel(), Size(771, 1009));
    EXPECT_EQ(letter.GetPaperSizePixel(), Size(816, 1054));
    EXPECT_EQ(letter.GetPageOffsetPixel(), Point(23, 23));
    EXPECT_EQ(letter.GetPaper(), PAPER_LETTER);
}

// No page queue is set, so the pages go to the device as they are drawn and no print thread takes
// part.
TEST_F(PrintTest, DirectThreePageJob)
{
    Printer p;
    Notes notes;
    notes.Attach(p);
    ASSERT_TRUE(p.StartJob(String("Direct")));
    EXPECT_EQ(p.GetPageCounter(), 1);
    EXPECT_TRUE(p.IsPrinting());
    EXPECT_EQ(notes.starts, 1);
    for (int n = 0; n < 3; ++n)
    {
        ASSERT_TRUE(p.StartPage());
        DrawPage(p, n);
        ASSERT_TRUE(p.EndPage());
    }
    // Already one past the third page.
    EXPECT_EQ(p.GetDevicePageCounter(), 4);
    ASSERT_TRUE(p.EndJob());
    // EndJob resets the page counter at once, but the end notification comes later from a timer.
    // Only WaitFor moves the clock that far, which is why the count of ends is still 0 here.
    EXPECT_EQ(p.GetPageCounter(), 0);
    EXPECT_TRUE(p.IsPrinting()); // until the release timer
    EXPECT_EQ(notes.ends, 0);
    ASSERT_TRUE(WaitFor([&] { return notes.ends == 1; }));
    EXPECT_FALSE(p.IsPrinting());
    // Seven calls: one for the job and two for each of the three pages.
    EXPECT_EQ(notes.pages, 1 + 3 * 2);
    ExpectThreePageJob("LASER");
}

TEST_F(PrintTest, QueuedThreePageJob)
{
    Printer p;
    // The size has to be set before StartJob, because it is ignored while a job runs.
    p.SetPageQueueSize(2);
    Notes notes;
    notes.Attach(p);
    ASSERT_TRUE(p.StartJob(String("Queued")));
    ASSERT_NE(p.GetQueuePrinter(), nullptr);
    EXPECT_TRUE(p.IsPrinting());
    EXPECT_EQ(notes.starts, 1);
    for (int n = 0; n < 3; ++n)
    {
        ASSERT_TRUE(p.StartPage());
        EXPECT_EQ(p.GetPageCounter(), n + 1);
        DrawPage(p, n);
        // The third page is left open on purpose, so that EndJob has to finish it.
        if (n < 2)
        {
            ASSERT_TRUE(p.EndPage());
        }
    }
    // The page still being recorded is queued before the end marker.
    ASSERT_TRUE(p.EndJob());
    ASSERT_TRUE(WaitFor([&] { return notes.ends == 1; }));
    EXPECT_FALSE(p.IsPrinting());
    EXPECT_EQ(p.GetQueuePrinter(), nullptr);
    EXPECT_EQ(p.GetDevicePageCounter(), 0);
    // The same check as for the direct job: recording the pages and printing them on the thread
    // must not change a pixel or an escape.
    ExpectThreePageJob("LASER");
}

TEST_F(PrintTest, LandscapePagesAreTurnedOntoThePortraitForm)
{
    // Size 0 prints directly, size 1 through the print thread; the turn must come out the same on
    // both paths.
    for (USHORT queueSize : {0, 1})
    {
        SCOPED_TRACE(queueSize);
        Printer p;
        p.SetPageQueueSize(queueSize);
        ASSERT_TRUE(p.SetOrientation(ORIENTATION_LANDSCAPE));
        Notes notes;
        notes.Attach(p);
        ASSERT_TRUE(p.StartJob(String("Wide")));
        ASSERT_TRUE(p.StartPage());
        EXPECT_EQ(p.GetOutputSizePixel(), Size(1123, 794));
        // A block at the top left of the landscape page: 30 wide, 10 high.
        p.SetPen(Pen(PEN_NULL));
        p.SetFillInBrush(Brush(ColorOf(RED)));
        p.DrawRect(Rectangle(Point(0, 0), Size(30, 10)));
        ASSERT_TRUE(p.EndPage());
        ASSERT_TRUE(p.EndJob());
        ASSERT_TRUE(WaitFor([&] { return notes.ends == 1; }));
        const auto jobs = os2::testing::JobFolders("LASER");
        // The spool folder is not cleared between the rounds, so the second finds two jobs and
        // reads the last.
        ASSERT_FALSE(jobs.empty());
        RgbImage png;
        ASSERT_TRUE(os2::testing::LoadPng(jobs.back() + "/page001.png", png));
        ASSERT_EQ(png.width, 794u);
        // Turned a quarter to the left, the landscape top is the sheet's left edge: the block
        // stands at the bottom left, 10 wide and 30 high.
        EXPECT_EQ(png.At(0, 1122), RED);
        // A landscape pixel (x, y) lands at (y, 1122 - x) on the sheet. The block's last pixel
        // (29, 9) therefore becomes (9, 1093), and the white neighbours (0, 10) and (30, 0) become
        // (10, 1122) and (0, 1092).
        EXPECT_EQ(png.At(9, 1093), RED);
        EXPECT_EQ(png.At(10, 1122), 0xFFFFFFu);
        EXPECT_EQ(png.At(0, 1092), 0xFFFFFFu);
    }
}

TEST_F(PrintTest, AbortEndsInEndPrint)
{
    for (USHORT queueSize : {0, 3})
    {
        SCOPED_TRACE(queueSize);
        std::error_code ec;
        // Clears the previous round's job, since exactly one folder is expected below. The error
        // code keeps a missing folder from throwing.
        std::filesystem::remove_all(os2::RootDir() + "/spool/LASER", ec);
        Printer p;
        p.SetPageQueueSize(queueSize);
        Notes notes;
        notes.Attach(p);
        ASSERT_TRUE(p.StartJob(String("Stopped")));
        ASSERT_TRUE(p.StartPage());
        DrawPage(p, 0);
        ASSERT_TRUE(p.EndPage());
        ASSERT_TRUE(p.AbortJob());
        // The job is over for the caller at once, while the end notification still has to be
        // waited for.
        EXPECT_FALSE(p.IsJobActive());
        ASSERT_TRUE(WaitFor([&] { return notes.ends == 1; }));
        EXPECT_FALSE(p.IsPrinting());
        const auto jobs = os2::testing::JobFolders("LASER");
        ASSERT_EQ(jobs.size(), 1u);
        const auto escapes = os2::testing::LoggedEscapes(jobs[0]);
        ASSERT_FALSE(escapes.empty());
        // Only the first and last escapes are fixed. How far the print thread got with the page
        // before the abort depends on timing.
        EXPECT_EQ(escapes.front(), 8150);
        EXPECT_EQ(escapes.back(), 8153);
        EXPECT_FALSE(std::filesystem::exists(jobs[0] + "/job.pdf"));
    }
}

// Covers an abort that comes after EndJob: all pages and the end marker are already queued, but
// the thread has not printed them yet.
TEST_F(PrintTest, AbortAfterEndJobStopsTheQueuePrinter)
{
    Printer p;
    p.SetPageQueueSize(1);
    // The print thread is held inside the first page's notification until the job has ended
    // and been aborted.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const std::thread::id app = std::this_thread::get_id();
    struct Hold
    {
        std::shared_future<void> released;
        std::thread::id app;
        std::atomic<int> ends{0};
        LONG Page(Printer*)
        {
            // The handler is called on the application's thread too, while the pages are recorded.
            // Blocking there would hang the test, because that same thread gives the release
            // further down.
            if (std::this_thread::get_id() != app)
                released.wait();
            return 0;
        }
        LONG End(Printer*)
        {
            ++ends;
            return 0;
        }
    } hold{released, app};
    p.SetPrintPageHdl(Link::Create<&Hold::Page>(&hold));
    p.SetEndPrintHdl(Link::Create<&Hold::End>(&hold));
    ASSERT_TRUE(p.StartJob(String("Late")));
    for (int n = 0; n < 3; ++n)
    {
        ASSERT_TRUE(p.StartPage());
        DrawPage(p, n);
        ASSERT_TRUE(p.EndPage());
    }
    ASSERT_TRUE(p.EndJob());
    ASSERT_TRUE(p.IsPrinting());
    EXPECT_TRUE(p.AbortJob());
    // Must come after AbortJob. Released earlier, the thread could print all three pages and end
    // the job normally, and the log would not end in 8153.
    release.set_value();
    ASSERT_TRUE(WaitFor([&] { return hold.ends == 1; }));
    const auto jobs = os2::testing::JobFolders("LASER");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(os2::testing::LoggedEscapes(jobs[0]).back(), 8153);
}

TEST_F(PrintTest, DestroyingAPrinterWaitsForItsPrintThread)
{
    // Declared outside the block so that the counters outlive the printer whose handlers point at
    // them.
    Notes notes;
    {
        auto p = std::make_unique<Printer>();
        p->SetPageQueueSize(5);
        notes.Attach(*p);
        ASSERT_TRUE(p->StartJob(String("Dropped")));
        ASSERT_TRUE(p->StartPage());
        DrawPage(*p, 0);
        ASSERT_TRUE(p->EndPage());
        // The thread waits for more pages; the printer goes meanwhile.
    }
    // Nothing is left to arrive for the printer that went.
    for (int i = 0; i < 20; ++i)
        driver.Advance(10, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    // The loop has moved the clock on by 20 * 10 = 200 ms and dispatched what was due. An end
    // notification still pending for the destroyed printer would have been counted here.
    EXPECT_EQ(notes.ends, 0);
    const auto jobs = os2::testing::JobFolders("LASER");
    ASSERT_EQ(jobs.size(), 1u);
    // Destroying the printer in mid-job leaves the same last escape as AbortJob, and the log is
    // complete without any further wait for the thread.
    EXPECT_EQ(os2::testing::LoggedEscapes(jobs[0]).back(), 8153);
}

// Jobs without pages make the time between the thread's start and its end marker as short as
// possible. A wake-up lost between the thread's test and its wait would leave one job without an
// end, and a thousand rounds give that rare order a chance to occur.
TEST_F(PrintTest, EveryShortJobEndsThoughItsEndMarkerRacesTheWait)
{
    Printer p;
    p.SetPageQueueSize(1);
    Notes notes;
    notes.Attach(p);
    for (int job = 0; job < 1000; ++job)
    {
        // The end marker follows the start at once, while the new thread tests and waits.
        ASSERT_TRUE(p.StartJob(String("Short")));
        ASSERT_TRUE(p.EndJob());
        // Ten real seconds bound a hung job, and clock steps of 50 ms instead of 10 reach the end
        // timer in fewer turns. ASSERT stops at the first failing job, since the following ones
        // would need the printer to be idle.
        ASSERT_TRUE(WaitFor([&] { return notes.ends == job + 1; }, 10, 50)) << "job " << job;
    }
    EXPECT_EQ(notes.starts, 1000);
    EXPECT_EQ(os2::testing::JobFolders("LASER").size(), 1000u);
}
} // namespace
