// The system layer: the printer list from the spooler, the default printer, the scratch buffer,
// the print priority, the language tables, the standard fonts and the XOR tracking.
#include "gui/base/System.h"
#include "gui/base/Bitmap.h"
#include "gui/base/BmpData.h"
#include "gui/base/LanguageTexts.h"
#include "gui/base/LuData.h"
#include "os2/Prf.h"
#include "os2/gpi/Gpi.h"
#include "os2/spl/Spooler.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/MachineTesting.h"
#include "os2/testing/Os2Testing.h"
#include "tools/memory/Locks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// Gives each test fresh graphics, its own LUDATA and initialised screen metrics. TearDown frees
// the printer list and the system objects while the LUDATA is still set, then clears the pointer;
// the unique_ptr releases the data later, together with the fixture object. The queue file is
// removed as well, so a test that writes none finds no queues left by an earlier one.
class SystemLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        m_data = std::make_unique<LUDATA>();
        SetLUData(m_data.get());
        InitScreenMetrics(TRUE);
    }
    void TearDown() override
    {
        FreePrinterQueueList();
        FreeSystemObjects();
        SetLUData(nullptr);
        std::filesystem::remove(os2::SpoolerQueueFile());
        os2::testing::ResetGraphics();
    }
    static void WriteQueues(const char* text)
    {
        std::filesystem::create_directories(std::filesystem::path(os2::SpoolerQueueFile()).parent_path());
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the caller asks for printers.
        std::ofstream(os2::SpoolerQueueFile()) << text;
    }

    std::unique_ptr<LUDATA> m_data;
};

TEST_F(SystemLayer, PrinterListFromTheQueueFile)
{
    WriteQueues("[Queue A]\nDescription=D\nPrinters=PA;PX\nDriver=PSCRIPT.Apple LaserWriter\n"
                "[Queue B]\nDescription=D\nPrinters=PB\nDriver=IBMNULL\n"
                "[Queue C]\nDescription=Other\nPrinters=PC\nDriver=LASERJET.HP\n"
                "[Device PA]\nPort=LPT1\n[Device PB]\nPort=FILE\n");
    // Queues A and B share the description "D", so their queue names are added to tell them apart:
    // "D;A" and "D;B". "Other" occurs once and stays as it is.
    ASSERT_EQ(System::GetPrinterCount(), 3);
    EXPECT_EQ(System::GetPrinterName(0), String("D;A"));
    EXPECT_EQ(System::GetPrinterName(1), String("D;B"));
    EXPECT_EQ(System::GetPrinterName(2), String("Other"));
    // An index equal to the count gives an empty name.
    EXPECT_EQ(System::GetPrinterName(3), String());
    const PrinterQueueEntry* a = GetPrinterQueueList();
    ASSERT_NE(a, nullptr);
    // The driver text is split at the '.' into driver and device name. Of the printers "PA;PX" the
    // first is taken, and its device record supplies the port.
    EXPECT_EQ(a->driverName, String("PSCRIPT"));
    EXPECT_EQ(a->deviceName, String("Apple LaserWriter"));
    EXPECT_EQ(a->printerName, String("PA"));
    EXPECT_EQ(a->port, String("LPT1"));
    const PrinterQueueEntry* b = a->next;
    EXPECT_EQ(b->driverName, String("IBMNULL")); // no '.': no device name
    EXPECT_EQ(b->deviceName, String());
    EXPECT_EQ(b->port, String("FILE"));
    EXPECT_EQ(b->next->port, String()); // no device record: no port

    // The default printer: the queue named in PM_SPOOLER, cut at ';'.
    EXPECT_EQ(System::GetDefaultPrinterName(), String());
    PrfWriteProfileString(HINI_USERPROFILE, "PM_SPOOLER", "QUEUE", "B;");
    // The profile holds the queue name B, but the result is the name shown in the printer list.
    EXPECT_EQ(System::GetDefaultPrinterName(), String("D;B"));
    PrfWriteProfileString(HINI_USERPROFILE, "PM_SPOOLER", "QUEUE", "NONE;");
    EXPECT_EQ(System::GetDefaultPrinterName(), String());
    // A null value deletes the key, so the chosen queue does not carry over into later tests.
    PrfWriteProfileString(HINI_USERPROFILE, "PM_SPOOLER", "QUEUE", nullptr);
}

TEST_F(SystemLayer, SameQueueTwiceKeepsItsName)
{
    WriteQueues(
        "[Queue A]\nDescription=D\nPrinters=P\nDriver=X\n[Queue A]\nDescription=D\nPrinters=P\nDriver=X\n");
    EXPECT_EQ(System::GetPrinterCount(), 2);
    // Here the queue names are equal too, so adding them would not tell the entries apart and the
    // description stays bare.
    EXPECT_EQ(System::GetPrinterName(0), String("D"));
    EXPECT_EQ(System::GetPrinterName(1), String("D"));
}

TEST_F(SystemLayer, AFailedEnumerationGivesNoPrinters)
{
    WriteQueues("[Queue A]\nDescription=D\nPrinters=P\nDriver=X\n");
    // The size query passes, the enumeration fails with garbage in its outputs.
    os2::FailSplEnumQueueAfter(1);
    // The file does hold a queue, so a count of 0 comes from the failed call and not from an empty
    // list.
    EXPECT_EQ(System::GetPrinterCount(), 0);
    EXPECT_EQ(System::GetPrinterName(0), String());
}

TEST_F(SystemLayer, NoQueuesNoPrinters)
{
    EXPECT_EQ(System::GetPrinterCount(), 0);
    EXPECT_EQ(System::GetPrinterName(0), String());
}

TEST(SystemScratch, StaticBufferOnlyWhenFreeSmallAndSingleThreaded)
{
    // 8192 bytes is the largest request the static buffer serves. While it is out, even the 16
    // bytes of the next request must come from elsewhere.
    void* a = AllocScratchBuffer(8192);
    void* b = AllocScratchBuffer(16); // the static one is out
    FreeScratchBuffer(a);
    // The static buffer is free again here, but one byte over its size is enough to pass it by.
    void* c = AllocScratchBuffer(8193);
    void* d = AllocScratchBuffer(100);
    EXPECT_NE(a, b);
    EXPECT_NE(c, a);
    EXPECT_EQ(d, a); // free again
    FreeScratchBuffer(b);
    FreeScratchBuffer(c);
    FreeScratchBuffer(d);
    // With multithreading on, the static buffer is avoided although it is free and the request is
    // small. The mode is switched back at the end so that later tests start single-threaded.
    EnableMultiThread(1);
    void* e = AllocScratchBuffer(10);
    EXPECT_NE(e, a);
    FreeScratchBuffer(e);
    EnableMultiThread(0);
}

TEST(SystemPrio, PrintThreadPriorityIsClamped)
{
    // Values beyond 31 in either direction are cut to the limit; the limit itself and smaller
    // values pass unchanged.
    const std::pair<LONG, LONG> cases[] = {{40, 31}, {-40, -31}, {31, 31}, {-5, -5}, {0, 0}};
    for (auto [in, out] : cases)
    {
        Sysdepen::SetPrintThreadPrio(in);
        EXPECT_EQ(Sysdepen::GetPrintThreadPrio(), out) << in;
    }
    // The priority stays set between calls, so the test leaves 15 behind rather than the 0 of the
    // last case.
    Sysdepen::SetPrintThreadPrio(15);
}

TEST_F(SystemLayer, LanguageTables)
{
    // A language number holds the main language in its low ten bits: 2067 is 2 x 1024 + 19, Dutch,
    // and 3079 is 3 x 1024 + 7, German. Regional variants therefore reach the table of their main
    // language.
    const char* const* dutch = GetLanguageTexts(2067);
    EXPECT_STREQ(dutch[4], "Omlaag");
    EXPECT_STREQ(GetLanguageTexts(3079)[0], "Umschalt"); // through the neutral German
    EXPECT_STREQ(GetLanguageTexts(3079)[42], "Gr\201n"); // code page 850
    const char* const* english = GetLanguageTexts(1033);
    EXPECT_STREQ(english[20], "File exists. \nOverwrite File?");
    EXPECT_STREQ(english[22], "Select Directoy");
    EXPECT_STREQ(english[48], "Model");
    EXPECT_STREQ(GetLanguageTexts(1049)[0], "Shift"); // anything else: English
    // The checks above sample single rows; this walk makes sure that no entry in any table is an
    // empty text.
    for (USHORT t = 0; t < LANGUAGE_TABLE_COUNT; ++t)
        for (USHORT i = 0; i < LANGUAGE_TEXT_COUNT; ++i)
            EXPECT_GT(std::strlen(LanguageTextTable(t)[i]), 0u) << t << " " << i;
}

// The rows the system's own dialogs show word for word, compared byte for byte (code page 850).
TEST(LanguageTexts, QuotedRowsAreExact)
{
    // A hex escape runs on for as long as hex digits follow. "\x84h" and "\x84n" end where
    // intended, but a row with a letter from a to f after the escape would need its string split
    // there.
    const struct
    {
        USHORT table;
        USHORT entry;
        const char* text;
    } rows[] = {
        {LANGUAGE_ENGLISH, 22, "Select Directoy"},
        {LANGUAGE_ENGLISH, 20, "File exists. \nOverwrite File?"},
        {LANGUAGE_GERMAN, 22, "Verzeichnis ausw\x84hlen"},
        {LANGUAGE_GERMAN, 36, "~Zusammenh\x84ngende Kopien"},
        {LANGUAGE_FRENCH, 38, "~RVB"},
        {LANGUAGE_FRENCH, 39, "~HSB"},
        {LANGUAGE_FRENCH, 40, "Couleur"},
        {LANGUAGE_FRENCH, 44, "Couleur"},
        {LANGUAGE_DANISH, 20, "Filen findes allerde.\nErstat tidigere fil?"},
        {LANGUAGE_DUTCH, 22, "Pad selecteren"},
        {LANGUAGE_ITALIAN, 40, "Imposta colore"},
    };
    for (const auto& row : rows)
    {
        const char* stored = LanguageTextTable(row.table)[row.entry];
        const size_t length = std::strlen(row.text);
        // The lengths must agree before the bytes are compared, or memcmp could read past the end
        // of the stored text. The extra byte in the comparison is the closing zero.
        ASSERT_EQ(std::strlen(stored), length) << row.table << " " << row.entry << " " << stored;
        EXPECT_EQ(std::memcmp(stored, row.text, length + 1), 0) << row.table << " " << row.entry;
    }
}

TEST_F(SystemLayer, StandardFontsAndSystemFacts)
{
    // Clears the face name held in the LUDATA so that the built-in name is what the next call
    // returns.
    m_data->fonts.proportionalFaceName.reset();
    const Font f0 = System::GetStandardFont(0);
    EXPECT_EQ(f0.GetName(), String("System Proportional"));
    EXPECT_EQ(f0.GetSize().Height(), 13); // 96 x 10 / 72
    EXPECT_EQ(f0.GetFamily(), FAMILY_SYSTEM);
    const Font f1 = System::GetStandardFont(1);
    EXPECT_EQ(f1.GetName(), String("Helv"));
    // The division drops the remainder: 768 / 72 is 10.67 and gives 10.
    EXPECT_EQ(f1.GetSize().Height(), 10); // 96 x 8 / 72
    EXPECT_EQ(System::GetStandardFont(4).GetPitch(), PITCH_FIXED);
    EXPECT_EQ(System::GetStandardFont(5).GetCharSet(), 10u);
    EXPECT_EQ(System::GetCPUType(), 4);
    EXPECT_EQ(System::GetScreenSizePixel().Width(), 1024);
    // The rectangle includes its last row, so a screen 768 high ends at 767.
    EXPECT_EQ(System::GetDesktopRectPixel().Bottom(), 767);
    EXPECT_GT(System::GetHostName().Len(), 0);
    EXPECT_EQ(System::GetLogoDisplayTime(), -1);
}

TEST(SystemCpu, TheProcessorTypeIsAskedEachTime)
{
    os2::testing::ResetGuard reset;
    // The type changes between calls, so an answer kept from the first call would fail at the
    // second value.
    for (ULONG type : {2u, 3u, 4u, 5u})
    {
        os2::testing::SetProcessorType(type);
        EXPECT_EQ(System::GetCPUType(), type);
    }
}

TEST_F(SystemLayer, EveryTrackingStyleDrawnTwiceRestoresTheScreen)
{
    HPS ps = WinGetScreenPS(HWND_DESKTOP);
    // Switches the presentation space to direct RGB values; without this the numbers given to
    // GpiSetColor would be taken as table indexes.
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    // A busy background so that every mistake shows.
    for (LONG y = 0; y < 120; y += 3)
    {
        // With steps of 3, y % 7 runs through 0, 3, 6, 2, 5, 1, 4, so neighbouring bands differ in
        // colour. The bands reach x = 200 and y = 119, well beyond the tracking rectangle.
        GpiSetColor(ps, 0x102030 * (y % 7 + 1));
        POINTL a{0, y}, b{200, y + 2};
        GpiMove(ps, &a);
        GpiBox(ps, DRO_FILL, &b, 0, 0);
    }
    LONG cx, cy;
    std::vector<ULONG> before, after;
    os2::gpi::ReadScreen(cx, cy, before);
    for (USHORT style : {0, 1, 2, 3, 0x12})
    {
        const RECTL r{10, 10, 90, 70};
        DrawTrackRect(ps, r, style);
        os2::gpi::ReadScreen(cx, cy, after);
        // Without this check a style that draws nothing would pass the restore test below.
        EXPECT_NE(before, after) << style;
        DrawTrackRect(ps, r, style);
        os2::gpi::ReadScreen(cx, cy, after);
        EXPECT_EQ(before, after) << style;
    }
    WinReleasePS(ps);
    // Screen tracking: the same rectangle twice draws once, the end erases it.
    BeginScreenTracking();
    ShowScreenTrackRect(Rectangle(20, 20, 60, 60), 2);
    // XOR drawing would erase the rectangle if it were drawn again, so a repeated call with the
    // same position must do nothing.
    ShowScreenTrackRect(Rectangle(20, 20, 60, 60), 2);
    os2::gpi::ReadScreen(cx, cy, after);
    EXPECT_NE(before, after);
    // Moving must erase the old rectangle before the new one is shown, and the end erases the
    // last. If either step were left out, the screen would differ from the picture taken before
    // the loop.
    ShowScreenTrackRect(Rectangle(30, 30, 80, 80), 2);
    EndScreenTracking();
    os2::gpi::ReadScreen(cx, cy, after);
    EXPECT_EQ(before, after);
}
} // namespace

namespace
{
TEST(SysdepenHandles, BitmapRecordsOwnTheirSystemBitmap)
{
    // There is no fixture here, so the test resets the graphics itself, at the start and at the
    // end.
    os2::testing::ResetGraphics();
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = 3;
    h.cy = 2;
    h.cPlanes = 1;
    h.cBitCount = 24;
    const HBITMAP owned = GpiCreateBitmap(0, &h, 0, nullptr, nullptr);
    const HBITMAP borrowed = GpiCreateBitmap(0, &h, 0, nullptr, nullptr);
    {
        Bitmap a;
        EXPECT_EQ(Sysdepen::GethBitmap(a), 0u);
        // TRUE hands the system bitmap over to the record, which then deletes it; the FALSE used
        // further down leaves that duty with the caller.
        Sysdepen::SethBitmap(a, owned, TRUE);
        EXPECT_EQ(Sysdepen::GethBitmap(a), owned);
        EXPECT_EQ(a.GetSizePixel().Width(), 3);
        // Built from the system bitmap once, then the same cached data.
        const BmpDataOS2* dib = Sysdepen::GetBmpDataOS2(a);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(bmp::Width(dib->pixelBlock), 3u);
        EXPECT_EQ(Sysdepen::GetBmpDataOS2(a), dib);
        Bitmap b = a; // shares the record
        // Setting a new handle must give a its own record. Changing the shared one in place would
        // also change b, which still has to show the first bitmap.
        Sysdepen::SethBitmap(a, borrowed, FALSE);
        EXPECT_EQ(Sysdepen::GethBitmap(b), owned);
    }
    // The owned one went with its last record, the borrowed one stays.
    BITMAPINFOHEADER2 q{};
    q.cbFix = sizeof q;
    // Both objects are gone after the block. Since b held the last reference to the first record,
    // the owned bitmap had to survive the change to a and be deleted only when b was destroyed.
    EXPECT_FALSE(GpiQueryBitmapInfoHeader(owned, &q));
    EXPECT_TRUE(GpiQueryBitmapInfoHeader(borrowed, &q));
    os2::testing::ResetGraphics();
}
} // namespace
