// Every failing graphics call leaves its error for WinGetLastError: a handle that names nothing
// (or the wrong kind of thing) its own id, any other faulty argument PMERR_INVALID_PARAMETERS.
#include "os2/desktop/WinError.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiPalette.h"
#include "os2/testing/GpiTesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Live handles (a memory PS with a bitmap and a clip region selected, one with neither) beside dead ones.
struct Handles
{
    // Stays associated with ps for as long as a test runs, which is why the row that closes it
    // expects a refusal.
    HDC dc = 0;
    // SetUp has it selected into ps, so it can be neither deleted nor selected into bare while a
    // test runs.
    HBITMAP bitmap = 0;
    HPS ps = 0;
    HDC bareDc = 0;
    // Has a context of its own but no bitmap. The row that reads bits needs that lack; the rows
    // that select a held bitmap or a dead region use it as a PS with nothing else wrong.
    HPS bare = 0;
    // The clip region of ps, and therefore refused when a row tries to destroy it.
    HRGN region = 0;
    // The dead handles were valid once: SetUp creates and then ends each of them, so the calls
    // meet values that were really handed out rather than made-up numbers.
    HPS deadPs = 0;
    HDC deadDc = 0;
    HBITMAP deadBitmap = 0;
    HRGN deadRegion = 0;
};

// One row of the table. The lambda takes the handles as an argument because the table is
// initialised before SetUp has created anything. It turns whatever the call uses to report failure
// (0, GPI_ERROR, CLR_ERROR, HBM_ERROR and so on) into one bool.
struct FailingCall
{
    // Area and case in one text, shown through SCOPED_TRACE when a check on the row fails.
    const char* family;
    std::function<bool(const Handles& h)> fails; // true when the call reported failure
    // Only the error number; the test adds the severity with MAKEERRORID before it compares.
    USHORT error;
};

constexpr USHORT PARAM = PMERR_INVALID_PARAMETERS;

// The rows run from top to bottom on one set of handles. A call that went through by mistake could
// change that set for the rows after it, so the first failing row is the one to look at. The last
// row passes both a dead PS and an unknown pointer and expects the PS error, which fixes the order
// of those two checks.
const FailingCall kCalls[] = {
    {"device: open of an unknown type", [](const Handles&) { return !DevOpenDC(0, 99, "*", 0, nullptr, 0); },
     PARAM},
    {"device: printer without its queue",
     [](const Handles&) { return !DevOpenDC(0, OD_QUEUED, "*", 0, nullptr, 0); }, PARAM},
    {"device: close of a closed context", [](const Handles& h) { return DevCloseDC(h.deadDc) != DEV_OK; },
     PMERR_INV_HDC},
    {"device: close while a PS is associated", [](const Handles& h) { return DevCloseDC(h.dc) != DEV_OK; },
     PARAM},
    {"device: caps of a closed context",
     [](const Handles& h)
     {
         // A real place for the answer, so that the closed context is the only fault in the call.
         LONG v = 0;
         return !DevQueryCaps(h.deadDc, CAPS_WIDTH, 1, &v);
     },
     PMERR_INV_HDC},
    {"device: PS on a closed context",
     [](const Handles& h)
     {
         SIZEL size{0, 0};
         return !GpiCreatePS(0, h.deadDc, &size, PU_PELS | GPIA_ASSOC);
     },
     PMERR_INV_HDC},
    {"device: associate a destroyed PS", [](const Handles& h) { return !GpiAssociate(h.deadPs, 0); },
     PMERR_INV_HPS},
    {"device: destroy a destroyed PS", [](const Handles& h) { return !GpiDestroyPS(h.deadPs); },
     PMERR_INV_HPS},
    {"device: restore with nothing saved", [](const Handles& h) { return !GpiRestorePS(h.ps, -1); }, PARAM},
    {"device: screen PS of a window", [](const Handles&) { return !WinGetScreenPS(0x1234); },
     PMERR_INVALID_HWND},
    {"device: release a PS not got from a window", [](const Handles& h) { return !WinReleasePS(h.ps); },
     PMERR_INV_HPS},
    {"device: fill without a rectangle", [](const Handles& h) { return !WinFillRect(h.ps, nullptr, 0); },
     PARAM},

    {"colour: table of an unknown format",
     [](const Handles& h) { return !GpiCreateLogColorTable(h.ps, 0, 99, 0, 0, nullptr); }, PARAM},
    {"colour: query on a destroyed PS",
     [](const Handles& h) { return GpiQueryRGBColor(h.deadPs, 0, 1) == CLR_ERROR; }, PMERR_INV_HPS},
    {"colour: system colour out of range",
     [](const Handles&) { return WinQuerySysColor(HWND_DESKTOP, 1, 0) == CLR_ERROR; }, PARAM},
    {"colour: set system colours in an unknown format",
     [](const Handles&)
     {
         // One colour and a valid start index: only the format 99 is wrong here.
         const LONG c = 0;
         return !WinSetSysColors(HWND_DESKTOP, 0, 99, SYSCLR_WINDOW, 1, &c);
     },
     PARAM},
    {"colour: palette of no entries",
     [](const Handles&) { return !GpiCreatePalette(0, 0, LCOLF_CONSECRGB, 0, nullptr); }, PARAM},
    {"colour: delete an unknown palette", [](const Handles&) { return !GpiDeletePalette(0x7777); }, PARAM},

    {"attributes: colour on a destroyed PS", [](const Handles& h) { return !GpiSetColor(h.deadPs, 1); },
     PMERR_INV_HPS},
    {"attributes: unknown mix", [](const Handles& h) { return !GpiSetMix(h.ps, 9999); }, PARAM},
    {"attributes: unknown line type", [](const Handles& h) { return !GpiSetLineType(h.ps, 99); }, PARAM},
    {"attributes: bundle of an unknown primitive",
     [](const Handles& h)
     {
         // The bundle is a real one, which leaves primitive 99 as the fault.
         LINEBUNDLE b{};
         return !GpiSetAttrs(h.ps, 99, 0, 0, &b);
     },
     PARAM},
    {"attributes: query into nothing",
     [](const Handles& h) { return GpiQueryAttrs(h.ps, PRIM_LINE, LBB_COLOR, nullptr) == GPI_ALTERROR; },
     PARAM},
    {"attributes: pattern from a deleted bitmap",
     [](const Handles& h) { return !GpiSetBitmapId(h.ps, h.deadBitmap, 13); }, PMERR_INV_HBITMAP},
    {"attributes: transform of an unknown option",
     [](const Handles& h) { return !GpiSetModelTransformMatrix(h.ps, 0, nullptr, 99); }, PARAM},

    {"drawing: move to nowhere", [](const Handles& h) { return !GpiMove(h.ps, nullptr); }, PARAM},
    {"drawing: line on a destroyed PS",
     [](const Handles& h)
     {
         const POINTL p{1, 1};
         return GpiLine(h.deadPs, &p) == GPI_ERROR;
     },
     PMERR_INV_HPS},
    {"drawing: box of an unknown control",
     [](const Handles& h)
     {
         const POINTL p{1, 1};
         return GpiBox(h.ps, 99, &p, 0, 0) == GPI_ERROR;
     },
     PARAM},
    {"drawing: end a path never begun", [](const Handles& h) { return !GpiEndPath(h.ps); }, PARAM},
    {"drawing: fill a path never made", [](const Handles& h) { return GpiFillPath(h.ps, 1, 0) == GPI_ERROR; },
     PARAM},
    {"drawing: query the pel of no point",
     [](const Handles& h) { return GpiQueryPel(h.ps, nullptr) == CLR_ERROR; }, PARAM},

    {"regions: negative count",
     [](const Handles& h) { return GpiCreateRegion(h.ps, -1, nullptr) == RGN_ERROR; }, PARAM},
    {"regions: destroy a destroyed region",
     [](const Handles& h) { return !GpiDestroyRegion(h.ps, h.deadRegion); }, PMERR_INV_HRGN},
    {"regions: destroy the clip region in use",
     [](const Handles& h) { return !GpiDestroyRegion(h.ps, h.region); }, PARAM},
    {"regions: clip by a destroyed region",
     [](const Handles& h) { return GpiSetClipRegion(h.bare, h.deadRegion, nullptr) == RGN_ERROR; },
     PMERR_INV_HRGN},

    {"bitmaps: create without a header",
     [](const Handles&) { return !GpiCreateBitmap(0, nullptr, 0, nullptr, nullptr); }, PARAM},
    {"bitmaps: delete a deleted bitmap", [](const Handles& h) { return !GpiDeleteBitmap(h.deadBitmap); },
     PMERR_INV_HBITMAP},
    {"bitmaps: delete a selected bitmap", [](const Handles& h) { return !GpiDeleteBitmap(h.bitmap); }, PARAM},
    {"bitmaps: select a deleted bitmap",
     [](const Handles& h) { return GpiSetBitmap(h.ps, h.deadBitmap) == HBM_ERROR; }, PMERR_INV_HBITMAP},
    {"bitmaps: select a bitmap another PS holds",
     [](const Handles& h) { return GpiSetBitmap(h.bare, h.bitmap) == HBM_ERROR; }, PARAM},
    {"bitmaps: header of a deleted bitmap",
     [](const Handles& h)
     {
         // The header states its own size, so the deleted bitmap is what the call has to complain
         // about.
         BITMAPINFOHEADER2 b{};
         b.cbFix = sizeof b;
         return !GpiQueryBitmapInfoHeader(h.deadBitmap, &b);
     },
     PMERR_INV_HBITMAP},
    {"bitmaps: bits of a PS with no bitmap",
     [](const Handles& h)
     {
         // A header of 16 bytes reaches through cBitCount, enough to ask for 24-bit rows. The PS
         // is live, so its missing bitmap is reported with the bitmap error and not with
         // PMERR_INV_HPS.
         BITMAPINFO2 info{};
         info.cbFix = 16;
         info.cBitCount = 24;
         BYTE buffer[16];
         return GpiQueryBitmapBits(h.bare, 0, 1, buffer, &info) == GPI_ALTERROR;
     },
     PMERR_INV_HBITMAP},
    {"bitmaps: blit onto a destroyed PS",
     [](const Handles& h)
     {
         // Two points give the target rectangle. ROP_ONE needs no source, so the source PS of 0 is
         // no second fault.
         const POINTL p[2] = {{0, 0}, {2, 2}};
         return GpiBitBlt(h.deadPs, 0, 2, p, ROP_ONE, 0) == GPI_ERROR;
     },
     PMERR_INV_HPS},
    {"bitmaps: blit from a destroyed PS",
     [](const Handles& h)
     {
         // The third point is the source corner that ROP_SRCCOPY needs. The target is live, so
         // PMERR_INV_HPS can only mean the source.
         const POINTL p[3] = {{0, 0}, {2, 2}, {0, 0}};
         return GpiBitBlt(h.ps, h.deadPs, 3, p, ROP_SRCCOPY, 0) == GPI_ERROR;
     },
     PMERR_INV_HPS},
    {"bitmaps: blit of a deleted bitmap",
     [](const Handles& h)
     {
         // The source of this call is a bitmap handle, not a PS, hence the bitmap error where the
         // row before expects the PS error.
         const POINTL p[4] = {{0, 0}, {1, 1}, {0, 0}, {2, 2}};
         return GpiWCBitBlt(h.ps, h.deadBitmap, 4, p, ROP_SRCCOPY, 0) == GPI_ERROR;
     },
     PMERR_INV_HBITMAP},
    {"bitmaps: draw at no point",
     [](const Handles& h) { return !WinDrawBitmap(h.ps, h.bitmap, nullptr, nullptr, 0, 0, DBM_NORMAL); },
     PARAM},
    {"bitmaps: load a missing record", [](const Handles& h) { return !GpiLoadBitmap(h.ps, 0, 0x7FFF, 0, 0); },
     PARAM},

    {"text: select an unknown font", [](const Handles& h) { return !GpiSetCharSet(h.ps, 77); }, PARAM},
    {"text: logical font without attributes",
     [](const Handles& h) { return GpiCreateLogFont(h.ps, nullptr, 1, nullptr) == GPI_ERROR; }, PARAM},
    {"text: box of a negative count",
     [](const Handles& h)
     {
         // Room for TXTBOX_COUNT points, so that the count of -1 is the only fault.
         POINTL box[TXTBOX_COUNT];
         return !GpiQueryTextBox(h.ps, -1, "x", TXTBOX_COUNT, box);
     },
     PARAM},
    {"text: string at no start",
     [](const Handles& h)
     { return GpiCharStringPosAt(h.ps, nullptr, nullptr, 0, 1, "x", nullptr) == GPI_ERROR; },
     PARAM},
    {"text: draw into no rectangle",
     [](const Handles& h) { return WinDrawText(h.ps, 1, "x", nullptr, 0, 0, DT_LEFT) == 0; }, PARAM},
    {"text: metrics of a destroyed PS",
     [](const Handles& h)
     {
         FONTMETRICS m{};
         return !GpiQueryFontMetrics(h.deadPs, sizeof m, &m);
     },
     PMERR_INV_HPS},

    {"pointers: draw an unknown pointer",
     [](const Handles& h) { return !WinDrawPointer(h.ps, 0, 0, 0x7777, 0); }, PARAM},
    {"pointers: draw on a destroyed PS",
     [](const Handles& h) { return !WinDrawPointer(h.deadPs, 0, 0, 0x7777, 0); }, PMERR_INV_HPS},
};

class GpiErrors : public ::testing::Test
{
protected:
    // Makes the live handles first and the dead ones last. Within each kind nothing is created
    // after the dead handle, so a library that reuses numbers could not bring a dead one back to
    // life.
    void SetUp() override
    {
        // Drops whatever an earlier test left behind, since graphics objects outlive the fixture
        // object.
        os2::testing::ResetGraphics();
        m_h.ps = os2::testing::OpenMemoryPs(4, 4, m_h.dc, m_h.bitmap);
        ASSERT_NE(m_h.ps, 0u);
        SIZEL size{0, 0};
        m_h.bareDc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
        m_h.bare = GpiCreatePS(0, m_h.bareDc, &size, PU_PELS | GPIA_ASSOC);
        ASSERT_NE(m_h.bare, 0u);
        const RECTL r{0, 0, 2, 2};
        // Selecting the region is what puts it in use; merely creating it would let the destroy
        // row succeed.
        m_h.region = GpiCreateRegion(m_h.ps, 1, &r);
        ASSERT_NE(GpiSetClipRegion(m_h.ps, m_h.region, nullptr), RGN_ERROR);

        // Created without a context, so there is no association to undo before it is destroyed.
        m_h.deadPs = GpiCreatePS(0, 0, &size, PU_PELS);
        ASSERT_TRUE(GpiDestroyPS(m_h.deadPs));
        m_h.deadDc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
        ASSERT_EQ(DevCloseDC(m_h.deadDc), DEV_OK);
        BITMAPINFOHEADER2 b{};
        b.cbFix = sizeof b;
        b.cx = 2;
        b.cy = 2;
        b.cPlanes = 1;
        b.cBitCount = 24;
        m_h.deadBitmap = GpiCreateBitmap(0, &b, 0, nullptr, nullptr);
        ASSERT_TRUE(GpiDeleteBitmap(m_h.deadBitmap));
        m_h.deadRegion = GpiCreateRegion(m_h.ps, 1, &r);
        ASSERT_TRUE(GpiDestroyRegion(m_h.ps, m_h.deadRegion));
        // Empties the error slot, so that the first read in a test can only return what the test
        // itself caused.
        WinGetLastError(0);
    }
    void TearDown() override { os2::testing::ResetGraphics(); }

    Handles m_h;
};
} // namespace

// Runs the whole table. Reading an error also removes it, so the second read both proves that and
// gives the next row a clean start: a row that left no error would read 0 instead of its
// predecessor's id.
TEST_F(GpiErrors, EachFailingCallLeavesItsErrorOnce)
{
    for (const FailingCall& c : kCalls)
    {
        SCOPED_TRACE(c.family);
        // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
        EXPECT_TRUE(c.fails(m_h));
        EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, c.error));
        EXPECT_EQ(WinGetLastError(0), 0u) << "handed out once";
    }
}

// Success does not clear the slot: the failure on the dead PS is still there after two calls that
// worked, so a caller may check once after several calls.
TEST_F(GpiErrors, SuccessLeavesAnEarlierFailureToBeRead)
{
    EXPECT_FALSE(GpiSetColor(m_h.deadPs, 1));
    EXPECT_TRUE(GpiSetColor(m_h.ps, 1));
    const POINTL p{1, 1};
    EXPECT_EQ(GpiLine(m_h.ps, &p), GPI_OK);
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INV_HPS));
}

// A PS just used and then ended is unknown from then on, however it ended; the PSs still there
// answer as before, in any order.
TEST(GpiErrorsOfEndedPs, AJustUsedPsIsUnknownOnceEnded)
{
    // The ways a PS can end, indexed by way below. The last one ignores its argument because the
    // reset ends whatever exists.
    const std::function<void(HPS)> ends[] = {[](HPS ps) { EXPECT_TRUE(GpiDestroyPS(ps)); },
                                             [](HPS ps) { EXPECT_TRUE(WinReleasePS(ps)); },
                                             [](HPS) { os2::testing::ResetGraphics(); }};
    for (std::size_t way = 0; way < std::size(ends); ++way)
    {
        SCOPED_TRACE(way);
        os2::testing::ResetGraphics();
        SIZEL size{0, 0};
        const HPS other = GpiCreatePS(0, 0, &size, PU_PELS);
        // The second way needs a PS got from a window, as WinReleasePS refuses others; the table
        // above has a row for that.
        const HPS ps = way == 1 ? WinGetScreenPS(HWND_DESKTOP) : GpiCreatePS(0, 0, &size, PU_PELS);
        ASSERT_TRUE(GpiSetColor(other, 3));
        // The order matters: ps is used after other and is therefore the PS just used when it
        // ends. A library that remembers the last PS it looked up must forget it at that moment.
        ASSERT_TRUE(GpiSetColor(ps, 5));
        EXPECT_EQ(GpiQueryColor(ps), 5);
        ends[way](ps);
        // Discards anything the ending may have left, so the id read next belongs to the
        // GpiSetColor that follows.
        WinGetLastError(0);
        EXPECT_FALSE(GpiSetColor(ps, 6));
        EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INV_HPS));
        EXPECT_EQ(GpiQueryColor(ps), CLR_ERROR);
        // ResetGraphics has ended other as well, so its colour can be checked, and the PS
        // destroyed, only after the first two ways.
        if (way != 2)
        {
            EXPECT_EQ(GpiQueryColor(other), 3);
            EXPECT_TRUE(GpiDestroyPS(other));
        }
        // By now other is gone in each of the three cases, destroyed just above or swept away by
        // the reset. It too was used a moment ago and must be unknown at once.
        EXPECT_EQ(GpiQueryColor(other), CLR_ERROR);
    }
    os2::testing::ResetGraphics();
}
