// The spooler's printing: queue information with driver data, the driver's forms, the document
// escapes and what each job leaves behind (PNG pages, log, PDF, print-to-file, the queue's
// command), the quarter turn of landscape pages, and the job properties dialog.
#include "os2/Os2Root.h"
#include "os2/PathMap.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/spl/DriverData.h"
#include "os2/spl/Spooler.h"
#include "os2/testing/CommandRun.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/PmGTest.h"
#include "os2/testing/PrintTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
using os2::testing::RgbImage;

// Prints through a spooler set up from scratch for each test: a queue file with two queues and a
// command that records the PDFs it is given. A test opens a device context with Open, ties a
// presentation space to it with PsOf, draws with Fill between document escapes, then reads back
// the job folder the spooler left. Handles go into two lists, so TearDown can release them even
// when an assertion ends a test early.
class SpoolerPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        // The path has to be known before the queue file is written, because LASER's command
        // embeds it.
        m_record = os2::RootDir() + "/commands.txt";
        // LASER names no form or orientation, so its jobs use the defaults, A4 portrait; WIDE sets
        // Letter landscape and has no command. The PDF path is appended after the redirection,
        // where the shell still takes it as printf's argument, so each finished LASER job adds one
        // line to the record.
        os2::testing::WriteQueueFile(
            "[Queue LASER]\nDescription=Laser\nPrinters=PRN1\nDriver=PSCRIPT.Apple LaserWriter\n"
            "Command=printf '%s\\n' >>" +
            m_record +
            "\n"
            "[Queue WIDE]\nDescription=Wide\nPrinters=PRN2\nDriver=LASERJET.HP\n"
            "Form=Letter\nOrientation=Landscape\n"
            "[Device PRN1]\nPort=LPT1\n[Device PRN2]\nPort=LPT2\n");
    }
    void TearDown() override
    {
        // Presentation spaces go first, unhooked from their device context before being destroyed,
        // so that no context is closed while a space is still associated with it.
        for (HPS ps : m_pss)
        {
            GpiAssociate(ps, 0);
            GpiDestroyPS(ps);
        }
        for (HDC dc : m_dcs)
            DevCloseDC(dc);
        // With an error code the removals do not throw when there is nothing to remove, as in
        // tests where no job ran the command.
        std::error_code ec;
        std::filesystem::remove_all(os2::RootDir() + "/spool", ec);
        std::filesystem::remove(m_record, ec);
        os2::testing::ResetGraphics();
    }
    // The address is a queue name for OD_QUEUED and OD_INFO, and an output file for OD_DIRECT.
    // With null driver data the context carries no job properties of its own. COP in the
    // parameters is the number of copies.
    HDC Open(LONG type, const char* address, const void* driverData = nullptr, const char* params = "COP=1")
    {
        DEVOPENSTRUC dop{};
        dop.pszLogAddress = address;
        dop.pszDriverName = "PSCRIPT";
        dop.pdriv = const_cast<void*>(driverData);
        dop.pszDataType = "PM_Q_RAW";
        dop.pszQueueProcParams = params;
        // The count 7 makes the structure valid up to pszQueueProcParams, its seventh member; a
        // smaller count would leave the copies out.
        const HDC dc = DevOpenDC(0, type, "*", 7, &dop, 0);
        // A refused open gives 0, which is returned for the test to check but kept out of the list
        // to be closed.
        if (dc)
            m_dcs.push_back(dc);
        return dc;
    }
    HPS PsOf(HDC dc)
    {
        SIZEL size{0, 0};
        const HPS ps = GpiCreatePS(0, dc, &size, GPIA_ASSOC | PU_PELS);
        if (ps)
        {
            m_pss.push_back(ps);
            // In RGB mode a colour argument is the 0xRRGGBB value itself, which is what lets Fill
            // pass colours without a table of indices.
            GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
        }
        return ps;
    }
    // The length passed leaves out the terminating null, and is 0 without a name. Answers are not
    // collected; a test that wants the job id calls DevEscape directly.
    static LONG Escape(HDC dc, LONG code, const char* name = nullptr)
    {
        return DevEscape(dc, code, name ? static_cast<LONG>(std::strlen(name)) : 0,
                         reinterpret_cast<const BYTE*>(name), nullptr, nullptr);
    }
    // Coordinates are pels from the bottom left, with the right and top edges exclusive: 0, 0, 30,
    // 10 paints columns 0 to 29 and rows 0 to 9.
    static void Fill(HPS ps, LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb)
    {
        RECTL r{x0, y0, x1, y1};
        WinFillRect(ps, &r, static_cast<LONG>(rgb));
    }

    std::string m_record;
    std::vector<HDC> m_dcs;
    std::vector<HPS> m_pss;
};

TEST_F(SpoolerPrint, QueueInformationCarriesTheDefaultDriverData)
{
    ULONG needed = 0;
    // The usual two-step query: the call without a buffer fails but reports the size. One byte
    // less must still be refused, and exactly that size must do.
    EXPECT_EQ(SplQueryQueue(nullptr, "WIDE", 3, nullptr, 0, &needed), NERR_BufTooSmall);
    ASSERT_GT(needed, sizeof(PRQINFO3));
    std::vector<BYTE> small(needed - 1), buf(needed);
    EXPECT_EQ(SplQueryQueue(nullptr, "WIDE", 3, small.data(), needed - 1, &needed), NERR_BufTooSmall);
    ASSERT_EQ(SplQueryQueue(nullptr, "WIDE", 3, buf.data(), needed, &needed), NO_ERROR_SPL);
    const auto* info = reinterpret_cast<const PRQINFO3*>(buf.data());
    EXPECT_STREQ(info->pszName, "WIDE");
    EXPECT_STREQ(info->pszDriverName, "LASERJET.HP");
    ASSERT_NE(info->pDriverData, nullptr);
    const auto* data = static_cast<const DRIVDATA*>(info->pDriverData);
    EXPECT_EQ(data->cb, os2::spl::DRIVER_DATA_SIZE);
    // The device name in the driver data is the part of LASERJET.HP after the dot.
    EXPECT_STREQ(data->szDeviceName, "HP");
    LONG orientation = -1;
    const os2::spl::Form* form = nullptr;
    ASSERT_TRUE(os2::spl::ReadDriverData(data, orientation, form));
    EXPECT_EQ(orientation, 1);
    EXPECT_STREQ(form->name, "Letter");
    // The whole record lies inside the buffer.
    EXPECT_LE(static_cast<const BYTE*>(info->pDriverData) + data->cb, buf.data() + needed);

    // The buffer is large enough here, so each refusal comes from its own bad argument: the queue,
    // the level, the computer name.
    EXPECT_EQ(SplQueryQueue(nullptr, "NONE", 3, buf.data(), needed, &needed), NERR_QNotFound);
    EXPECT_EQ(SplQueryQueue(nullptr, "WIDE", 2, buf.data(), needed, &needed), ERROR_INVALID_LEVEL_SPL);
    EXPECT_EQ(SplQueryQueue("\\\\OTHER", "WIDE", 3, buf.data(), needed, &needed), NERR_QNotFound);
}

TEST_F(SpoolerPrint, FormsOfTheDriverInItsOrientation)
{
    struct Case
    {
        const char* form;
        LONG orientation;
        // Sizes and clip edges are in millimetres, pels count the printable area at 96 per inch.
        // A4 is 210 / 25.4 * 96 = 793.7, so 794 wide; Letter prints 210 - 6 = 204 mm, so 771.
        // Landscape swaps each pair.
        HCINFO expected; // of the current form
    } cases[] = {
        {"A4", 0, {"A4", 210, 297, 0, 0, 210, 297, 794, 1123, HCAPS_CURRENT | HCAPS_SELECTABLE}},
        {"A4", 1, {"A4", 297, 210, 0, 0, 297, 210, 1123, 794, HCAPS_CURRENT | HCAPS_SELECTABLE}},
        {"Letter", 0, {"Letter", 216, 279, 6, 6, 210, 273, 771, 1009, HCAPS_CURRENT | HCAPS_SELECTABLE}},
        {"Letter", 1, {"Letter", 279, 216, 6, 6, 273, 210, 1009, 771, HCAPS_CURRENT | HCAPS_SELECTABLE}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.form) + (c.orientation ? " landscape" : " portrait"));
        BYTE data[os2::spl::DRIVER_DATA_SIZE];
        os2::spl::MakeDriverData(data, "Apple LaserWriter", c.orientation, c.form);
        const HDC dc = Open(OD_INFO, "LASER", data);
        ASSERT_NE(dc, 0u);
        // Asking for no forms returns how many there are, which sizes the array.
        const LONG count = DevQueryHardcopyCaps(dc, 0, 0, nullptr);
        ASSERT_EQ(count, 5);
        std::vector<HCINFO> forms(static_cast<std::size_t>(count));
        ASSERT_EQ(DevQueryHardcopyCaps(dc, 0, count, forms.data()), count);
        int current = 0;
        for (const HCINFO& f : forms)
        {
            if (!(f.flAttributes & HCAPS_CURRENT))
                continue;
            ++current;
            // The comparison is bytewise, so the rest of the name field after its terminator must
            // be zero too, as it is in the expected value.
            EXPECT_EQ(0, std::memcmp(&f, &c.expected, sizeof f));
        }
        EXPECT_EQ(current, 1);
        LONG caps[2] = {};
        // Two capabilities in a row are read, the height first and then the width, hence the
        // swapped order below.
        ASSERT_TRUE(DevQueryCaps(dc, CAPS_HEIGHT, 2, caps));
        EXPECT_EQ(caps[0], c.expected.yPels);
        EXPECT_EQ(caps[1], c.expected.xPels);
        // Starting at index 4 of five forms leaves one, though three were asked for.
        EXPECT_EQ(DevQueryHardcopyCaps(dc, 4, 3, forms.data()), 1);
    }
    EXPECT_EQ(DevQueryHardcopyCaps(0, 0, 0, nullptr), DQHC_ERROR);
}

TEST_F(SpoolerPrint, AQueuedJobLeavesPagesLogAndPdf)
{
    const HDC dc = Open(OD_QUEUED, "LASER", nullptr, "COP=2");
    ASSERT_NE(dc, 0u);
    const HPS ps = PsOf(dc);
    ASSERT_NE(ps, 0u);
    const ULONG colours[3] = {0xFF0000, 0x00C000, 0x0000FF};
    ASSERT_EQ(Escape(dc, DEVESC_STARTDOC, "Report"), DEV_OK);
    for (int page = 0; page < 3; ++page)
    {
        // NEWFRAME stands between pages only; ENDDOC finishes the last one. Three pages therefore
        // log two NEWFRAMEs.
        if (page > 0)
        {
            ASSERT_EQ(Escape(dc, DEVESC_NEWFRAME), DEV_OK);
        }
        // A block whose place tells the pages apart, 10 pels from the bottom left.
        Fill(ps, 10 + 50 * page, 10, 60 + 50 * page, 40, colours[page]);
    }
    BYTE id[2] = {};
    LONG idLength = 2;
    // The length goes in as the room for the job id and comes back as the bytes written.
    ASSERT_EQ(DevEscape(dc, DEVESC_ENDDOC, 0, nullptr, &idLength, id), DEV_OK);
    EXPECT_EQ(idLength, 2);

    const auto jobs = os2::testing::JobFolders("LASER");
    ASSERT_EQ(jobs.size(), 1u);
    const std::string job = jobs[0];
    EXPECT_EQ(os2::testing::LoggedEscapes(job), (std::vector<long>{8150, 16300, 16300, 8151}));
    const std::string log = os2::testing::ReadTextFile(job + "/job.log");
    EXPECT_NE(log.find("\nname Report\n"), std::string::npos);
    EXPECT_NE(log.find("\ncopies 2\n"), std::string::npos);
    EXPECT_NE(log.find("\norientation portrait\n"), std::string::npos);
    // Open passed no driver data, yet the log must show a record for the job.
    EXPECT_NE(log.find("\ndriver data 4C000000"), std::string::npos) << log;
    EXPECT_NE(log.find("\npages 3\n"), std::string::npos);

    const std::string pdf = job + "/job.pdf";
    const auto check = os2::testing::RunCommand("qpdf --check '" + pdf + "' 2>&1");
    EXPECT_EQ(check.status, 0) << check.out;
    for (int page = 0; page < 3; ++page)
    {
        SCOPED_TRACE(page);
        RgbImage png, rendered;
        ASSERT_TRUE(os2::testing::LoadPng(job + "/page00" + std::to_string(page + 1) + ".png", png));
        ASSERT_EQ(png.width, 794u);
        ASSERT_EQ(png.height, 1123u);
        // PNG rows from the top: the block's bottom row is 10 pels above the sheet's bottom.
        EXPECT_EQ(png.At(10 + 50 * page, 1123 - 11), colours[page]);
        EXPECT_EQ(png.At(9 + 50 * page, 1123 - 11), 0xFFFFFFu);
        EXPECT_EQ(png.At(10 + 50 * page, 1123 - 41), 0xFFFFFFu);
        // At 96 dots per inch the PDF page has the same pixel grid as the PNG, so the two can be
        // compared exactly.
        ASSERT_TRUE(os2::testing::RenderPdfPage(pdf, page + 1, 96, rendered));
        EXPECT_TRUE(rendered == png) << rendered.width << "x" << rendered.height;
    }
    // The queue's command got the PDF.
    EXPECT_EQ(os2::testing::ReadTextFile(m_record), pdf + "\n");
    // The command's exit status is already in the log read after ENDDOC, so the command had
    // finished before that escape returned.
    EXPECT_NE(log.find("\ncommand 0\n"), std::string::npos);
}

TEST_F(SpoolerPrint, PagesOfAFormWithMarginsSitAtTheirClipOffsetInThePdf)
{
    BYTE data[os2::spl::DRIVER_DATA_SIZE];
    // The job's own data asks for portrait and must win over WIDE's landscape default.
    os2::spl::MakeDriverData(data, "HP", 0, "Letter");
    const HDC dc = Open(OD_QUEUED, "WIDE", data);
    const HPS ps = PsOf(dc);
    ASSERT_EQ(Escape(dc, DEVESC_STARTDOC, "Margins"), DEV_OK);
    // Covers the whole printable area, so that any shift or scaling in the PDF shows at its edges.
    Fill(ps, 0, 0, 771, 1009, 0x336699);
    ASSERT_EQ(Escape(dc, DEVESC_ENDDOC), DEV_OK);
    const auto jobs = os2::testing::JobFolders("WIDE");
    ASSERT_EQ(jobs.size(), 1u);
    RgbImage png, rendered;
    ASSERT_TRUE(os2::testing::LoadPng(jobs[0] + "/page001.png", png));
    ASSERT_TRUE(os2::testing::RenderPdfPage(jobs[0] + "/job.pdf", 1, 96, rendered));
    // The sheet is 216 x 279 mm; the printable area starts 6 mm (23 pels) in from the left and top.
    EXPECT_EQ(rendered.width, 816u);
    EXPECT_EQ(rendered.height, 1055u);
    // 6 mm is 22.7 pels, rounded to 23, so pixel 22 is the last one of the margin.
    EXPECT_EQ(rendered.At(22, 22), 0xFFFFFFu);
    EXPECT_TRUE(os2::testing::Crop(rendered, 23, 23, png.width, png.height) == png);
}

TEST_F(SpoolerPrint, LandscapeDrawingIsTurnedOntoThePortraitForm)
{
    const HDC dc = Open(OD_QUEUED, "LASER");
    const HPS ps = PsOf(dc);
    ASSERT_EQ(Escape(dc, DEVESC_STARTDOC, "Turned"), DEV_OK);
    // With row vectors this gives x' = lM31 - y and y' = x, a quarter turn. lM31 has to be 794,
    // the portrait width, for landscape y from 0 to 794 to land on the sheet.
    MATRIXLF turn{0, MAKEFIXED(1, 0), 0, MAKEFIXED(-1, 0), 0, 0, 793, 0, 1};
    EXPECT_FALSE(GpiSetModelTransformMatrix(ps, 9, &turn, TRANSFORM_REPLACE)); // not the form's width
    turn.lM31 = 794;
    ASSERT_TRUE(GpiSetModelTransformMatrix(ps, 9, &turn, TRANSFORM_REPLACE));
    LONG cx = 0, cy = 0;
    std::vector<ULONG> pixels;
    // Once the turn is accepted, the drawing surface itself is landscape, 1123 by 794.
    ASSERT_TRUE(os2::gpi::ReadSurface(ps, cx, cy, pixels));
    EXPECT_EQ(cx, 1123);
    EXPECT_EQ(cy, 794);
    // A landscape block at the bottom left, 30 wide and 10 high.
    Fill(ps, 0, 0, 30, 10, 0xFF0000);
    ASSERT_EQ(Escape(dc, DEVESC_NEWFRAME), DEV_OK);
    // Replacing with no matrix restores the identity, so the second page is drawn upright. It
    // follows NEWFRAME, when the turned page is already finished.
    ASSERT_TRUE(GpiSetModelTransformMatrix(ps, 0, nullptr, TRANSFORM_REPLACE));
    Fill(ps, 0, 0, 30, 10, 0x0000FF);
    ASSERT_EQ(Escape(dc, DEVESC_ENDDOC), DEV_OK);

    const auto jobs = os2::testing::JobFolders("LASER");
    ASSERT_EQ(jobs.size(), 1u);
    RgbImage turned, upright;
    ASSERT_TRUE(os2::testing::LoadPng(jobs[0] + "/page001.png", turned));
    ASSERT_TRUE(os2::testing::LoadPng(jobs[0] + "/page002.png", upright));
    ASSERT_EQ(turned.width, 794u);
    ASSERT_EQ(turned.height, 1123u);
    // On the sheet the block stands at the bottom right, 10 wide and 30 high.
    for (unsigned y = 0; y < 1123; y += 1)
        for (unsigned x : {0u, 783u, 784u, 793u})
        {
            // Landscape y from 0 to 10 becomes x from 784 to 794, and x from 0 to 30 becomes the
            // bottom 30 rows. The sampled columns are the sheet's edges and the two on either side
            // of the block's left edge.
            const bool inside = x >= 784 && y >= 1123 - 30;
            ASSERT_EQ(turned.At(x, y), inside ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
        }
    EXPECT_EQ(upright.At(0, 1122), 0x0000FFu);
    EXPECT_EQ(upright.At(0, 1122 - 10), 0xFFFFFFu);
    const std::string log = os2::testing::ReadTextFile(jobs[0] + "/job.log");
    EXPECT_NE(log.find("page 1 794x1123 rotated\n"), std::string::npos) << log;
    EXPECT_NE(log.find("page 2 794x1123\n"), std::string::npos);
}

TEST_F(SpoolerPrint, EscapesRefusedOutOfTurnAndAbortKeepsNoPdf)
{
    const HDC info = Open(OD_INFO, "LASER");
    EXPECT_EQ(Escape(info, DEVESC_STARTDOC, "x"), DEVESC_ERROR);
    const HDC dc = Open(OD_QUEUED, "LASER");
    const HPS ps = PsOf(dc);
    // With no document started, these three have nothing to act on and must fail; an unknown code
    // gets a different answer.
    EXPECT_EQ(Escape(dc, DEVESC_NEWFRAME), DEVESC_ERROR);
    EXPECT_EQ(Escape(dc, DEVESC_ENDDOC), DEVESC_ERROR);
    EXPECT_EQ(Escape(dc, DEVESC_ABORTDOC), DEVESC_ERROR);
    EXPECT_EQ(Escape(dc, 12345), DEVESC_NOTIMPLEMENTED);
    ASSERT_EQ(Escape(dc, DEVESC_STARTDOC, "Gone"), DEV_OK);
    // The refused second start must leave the first document open, as the frame after it shows.
    EXPECT_EQ(Escape(dc, DEVESC_STARTDOC, "Twice"), DEVESC_ERROR);
    Fill(ps, 0, 0, 10, 10, 0);
    ASSERT_EQ(Escape(dc, DEVESC_NEWFRAME), DEV_OK);
    ASSERT_EQ(Escape(dc, DEVESC_ABORTDOC), DEV_OK);
    EXPECT_EQ(Escape(dc, DEVESC_ENDDOC), DEVESC_ERROR);
    const auto jobs = os2::testing::JobFolders("LASER");
    ASSERT_EQ(jobs.size(), 1u);
    // Refused escapes are not logged: neither the second STARTDOC nor the ENDDOC after the abort
    // appears.
    EXPECT_EQ(os2::testing::LoggedEscapes(jobs[0]), (std::vector<long>{8150, 16300, 8153}));
    EXPECT_FALSE(std::filesystem::exists(jobs[0] + "/job.pdf"));
    // The page completed by NEWFRAME outlives the abort, while no PDF is made and so the queue's
    // command does not run.
    EXPECT_TRUE(std::filesystem::exists(jobs[0] + "/page001.png"));
    EXPECT_NE(os2::testing::ReadTextFile(jobs[0] + "/job.log").find("\naborted\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_record));

    // A document that never drew has no page.
    ASSERT_EQ(Escape(dc, DEVESC_STARTDOC, "Empty"), DEV_OK);
    ASSERT_EQ(Escape(dc, DEVESC_ENDDOC), DEV_OK);
    const auto after = os2::testing::JobFolders("LASER");
    // The same context takes a new document after an abort, and the new job comes second in the
    // list.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(os2::testing::ReadTextFile(after[1] + "/job.log").find("\npages 0\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(after[1] + "/page001.png"));
}

TEST_F(SpoolerPrint, PrintToFileWritesThePdfThere)
{
    const HDC dc = Open(OD_DIRECT, "C:\\OUT.PDF");
    ASSERT_NE(dc, 0u);
    const HPS ps = PsOf(dc);
    ASSERT_EQ(Escape(dc, DEVESC_STARTDOC, "ToFile"), DEV_OK);
    Fill(ps, 0, 0, 100, 100, 0x00FF00);
    ASSERT_EQ(Escape(dc, DEVESC_ENDDOC), DEV_OK);
    os2::ResolvedPath out;
    // The job was given an OS/2 path; the tools that check the file need the host path it maps to.
    ASSERT_EQ(os2::ResolvePath("C:\\OUT.PDF", os2::PathUse::Lookup, out), 0u);
    const auto check = os2::testing::RunCommand("qpdf --check '" + out.host + "' 2>&1");
    EXPECT_EQ(check.status, 0) << check.out;
    const auto jobs = os2::testing::JobFolders("");
    ASSERT_EQ(jobs.size(), 1u);
    RgbImage png, rendered;
    ASSERT_TRUE(os2::testing::LoadPng(jobs[0] + "/page001.png", png));
    ASSERT_TRUE(os2::testing::RenderPdfPage(out.host, 1, 96, rendered));
    EXPECT_TRUE(rendered == png);
    // TearDown clears just the spool folder and the command record, so the test deletes its own
    // output.
    std::filesystem::remove(out.host);
}

// Adds the anchor block and message queue that a dialog needs, made after the base fixture is set
// up and ended before it is torn down.
class JobPropertiesDialog : public SpoolerPrint
{
protected:
    void SetUp() override
    {
        SpoolerPrint::SetUp();
        m_hab = WinInitialize(0);
        m_hmq = WinCreateMsgQueue(m_hab, 60);
    }
    void TearDown() override
    {
        WinTerminate(m_hab);
        SpoolerPrint::TearDown();
    }
    HAB m_hab = 0;
    HMQ m_hmq = 0;
};

TEST_F(JobPropertiesDialog, EditsOrientationAndFormOrLeavesThem)
{
    os2::testing::PmDriver driver(os2::testing::FailTestWhenStuck());
    // Without a data buffer the call returns the size one needs and shows no dialog.
    EXPECT_EQ(DevPostDeviceModes(m_hab, nullptr, "PSCRIPT", "Apple LaserWriter", "PRN1", DPDM_POSTJOBPROP),
              os2::spl::DRIVER_DATA_SIZE);
    std::vector<BYTE> data(static_cast<std::size_t>(os2::spl::DRIVER_DATA_SIZE));
    os2::spl::MakeDriverData(data.data(), "Apple LaserWriter", 0, "A4");
    auto* drv = reinterpret_cast<PDRIVDATA>(data.data());
    // No step is queued for this call, as a query answers without the user.
    EXPECT_EQ(DevPostDeviceModes(m_hab, drv, "PSCRIPT", "Apple LaserWriter", "PRN1", DPDM_QUERYJOBPROP),
              DEV_OK);

    // The user picks landscape and Letter, then OK.
    driver.AddStep(
        [&]
        {
            // The step runs while DevPostDeviceModes is showing the dialog, so it has to be added
            // before that call. The dialog is found as the parent of a button with a known text.
            const HWND landscape = driver.FindByText("~Landscape");
            ASSERT_NE(landscape, 0u);
            const HWND dlg = WinQueryWindow(landscape, QW_PARENT);
            driver.PressButton(dlg, 102);
            // List indexes start at 0, so this picks the second form, which the data read back
            // shows to be Letter.
            WinSendMsg(WinWindowFromID(dlg, 103), LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
            driver.PressButton(dlg, DID_OK);
        });
    EXPECT_EQ(DevPostDeviceModes(m_hab, drv, "PSCRIPT", "Apple LaserWriter", "PRN1", DPDM_POSTJOBPROP),
              DEV_OK);
    LONG orientation = 0;
    const os2::spl::Form* form = nullptr;
    // OK writes the choices into the caller's own buffer, which drv points into; resizing data
    // would leave drv dangling.
    ASSERT_TRUE(os2::spl::ReadDriverData(drv, orientation, form));
    EXPECT_EQ(orientation, 1);
    EXPECT_STREQ(form->name, "Letter");

    // Cancel leaves the data as it was.
    const std::vector<BYTE> before = data;
    driver.AddStep(
        [&]
        {
            const HWND landscape = driver.FindByText("~Portrait");
            ASSERT_NE(landscape, 0u);
            const HWND dlg = WinQueryWindow(landscape, QW_PARENT);
            // Changes a setting before cancelling, so that unchanged data shows the edit was
            // dropped and not merely that none was made.
            driver.PressButton(dlg, 101);
            driver.PressButton(dlg, DID_CANCEL);
        });
    EXPECT_EQ(DevPostDeviceModes(m_hab, drv, "PSCRIPT", "Apple LaserWriter", "PRN1", DPDM_POSTJOBPROP),
              DPDM_NONE);
    EXPECT_EQ(data, before);

    drv->cb = 12; // another driver's data
    // The size no longer matches the driver's, so the call must fail rather than edit the record;
    // no step is queued to answer a dialog.
    EXPECT_EQ(DevPostDeviceModes(m_hab, drv, "PSCRIPT", "Apple LaserWriter", "PRN1", DPDM_POSTJOBPROP),
              DPDM_ERROR);
}
} // namespace
