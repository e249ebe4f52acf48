// Metafile device contexts, handles and playback: what a PS on a metafile context draws plays
// back the same on another PS; malformed documents are refused; the draw controls, boundary
// data, page units and the default view matrix of playback.
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMeta.h"
#include "os2/gpi/GpiMetaDoc.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/GpiTesting.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace
{
using os2::testing::ProbePM;
namespace meta = os2::gpi::meta;

// Plain RGB values. They serve as colours in the calls because MakeSurface and Draw switch the PS
// to LCOLF_RGB, and as the values the probes return.
constexpr ULONG WHITE = 0xFFFFFF;
constexpr ULONG RED = 0xFF0000;
constexpr ULONG BLUE = 0x0000FF;
// The options for a plain playback. Only BoundaryDataAndPageUnitsOfAPlayWithDisplayOff uses
// others.
constexpr LONG PLAY[9] = {0, 1, 0, 3, 1, 1, 3, 2, 3};

// A memory context with its PS and bitmap. The tests free none of the three; the fixture's
// ResetGraphics does that.
struct Surface
{
    HDC dc = 0;
    HPS ps = 0;
    HBITMAP bmp = 0;
};

// Builds a white surface in RGB mode. The context has to exist before the PS, which is associated
// with it on creation, and the bitmap has to be selected before anything can be drawn.
Surface MakeSurface(LONG cx, LONG cy)
{
    Surface s;
    s.dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    s.ps = GpiCreatePS(0, s.dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = static_cast<ULONG>(cx);
    h.cy = static_cast<ULONG>(cy);
    h.cPlanes = 1;
    h.cBitCount = 24;
    s.bmp = GpiCreateBitmap(0, &h, 0, nullptr, nullptr);
    GpiSetBitmap(s.ps, s.bmp);
    GpiCreateLogColorTable(s.ps, 0, LCOLF_RGB, 0, 0, nullptr);
    // Paints through the bitmap handle and not through the PS, so the starting picture does not
    // depend on the drawing calls under test.
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x)
            os2::gpi::SetBitmapPixel(s.bmp, x, y, WHITE);
    return s;
}

// A red line, a blue filled box and a red triangle (an area), on any PS.
void Draw(HPS ps)
{
    // Set here and not only in MakeSurface, so that the switch to RGB becomes part of a recording
    // and the colours mean the same when it is played.
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(ps, static_cast<LONG>(RED));
    POINTL a{2, 2}, b{20, 2};
    GpiMove(ps, &a);
    GpiLine(ps, &b);
    AREABUNDLE ab{};
    ab.lColor = static_cast<LONG>(BLUE);
    // The mask ABB_COLOR takes just the colour from the bundle, and only for areas: the line
    // colour stays red while the box is filled blue.
    GpiSetAttrs(ps, PRIM_AREA, ABB_COLOR, 0, &ab);
    POINTL c{5, 10}, d{15, 20};
    GpiMove(ps, &c);
    GpiBox(ps, DRO_FILL, &d, 0, 0);
    ab.lColor = static_cast<LONG>(RED);
    GpiSetAttrs(ps, PRIM_AREA, ABB_COLOR, 0, &ab);
    POINTL tri[4] = {{30, 5}, {45, 5}, {30, 25}, {30, 5}};
    // The last point repeats the first, and the GpiMove below starts the figure there as well, so
    // the outline is closed.
    POLYGON pg{4, tri};
    GpiMove(ps, &tri[0]);
    GpiPolygons(ps, 1, &pg, 0, POLYGON_INCL);
}

// Records Draw and returns the metafile, which belongs to the caller. A metafile context hands
// over its metafile as the result of DevCloseDC, and it closes only once no PS is associated with
// it; hence the refused close first, then dissociate, destroy and close.
HMF Record(LONG cx, LONG cy)
{
    DEVOPENSTRUC dop{};
    dop.pszDriverName = "DISPLAY";
    // The count 2 makes the call read the open data as far as the driver name.
    const HDC dc = DevOpenDC(0, OD_METAFILE, "*", 2, &dop, 0);
    EXPECT_NE(dc, 0u);
    SIZEL size{cx, cy};
    const HPS ps = GpiCreatePS(0, dc, &size, PU_PELS | GPIA_ASSOC);
    Draw(ps);
    EXPECT_EQ(DevCloseDC(dc), DEV_ERROR) << "a PS is still associated";
    GpiAssociate(ps, 0);
    GpiDestroyPS(ps);
    return static_cast<HMF>(DevCloseDC(dc));
}

// Asks for the length first and then fetches the whole metafile in one piece, for comparing or
// altering documents byte by byte.
std::vector<BYTE> Bits(HMF hmf)
{
    std::vector<BYTE> bytes(static_cast<std::size_t>(GpiQueryMetaFileLength(hmf)));
    EXPECT_TRUE(GpiQueryMetaFileBits(hmf, 0, static_cast<LONG>(bytes.size()), bytes.data()));
    return bytes;
}

MRESULT PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class GpiMetaFile : public ::testing::Test
{
protected:
    void SetUp() override { os2::testing::ResetGraphics(); }
    void TearDown() override { os2::testing::ResetGraphics(); }
};
} // namespace

// Draws the same picture directly and by way of a metafile and compares the two surfaces. Equality
// alone would also hold for two blank surfaces, so one pixel each of the line, the box and the
// triangle is checked for its colour too.
TEST_F(GpiMetaFile, RecordedDrawingPlaysBackPixelForPixel)
{
    const HMF hmf = Record(50, 30);
    ASSERT_NE(hmf, 0u);
    Surface direct = MakeSurface(50, 30), played = MakeSurface(50, 30);
    Draw(direct.ps);
    // Starts at a value that playback must replace with 1.
    LONG segments = -1;
    char desc[20];
    ASSERT_EQ(GpiPlayMetaFile(played.ps, hmf, 9, PLAY, &segments, sizeof desc, desc), GPI_OK);
    EXPECT_EQ(segments, 1);
    LONG differ = 0;
    for (LONG y = 0; y < 30; ++y)
        for (LONG x = 0; x < 50; ++x)
            differ += ProbePM(direct.ps, x, y) != ProbePM(played.ps, x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(ProbePM(played.ps, 10, 2), RED);
    EXPECT_EQ(ProbePM(played.ps, 10, 15), BLUE);
    EXPECT_EQ(ProbePM(played.ps, 32, 8), RED);

    // A copy has the same bits and lives on after the original goes.
    const HMF copy = GpiCopyMetaFile(hmf);
    EXPECT_EQ(Bits(copy), Bits(hmf));
    EXPECT_TRUE(GpiDeleteMetaFile(hmf));
    // The handle is dead after the first delete, so a second delete and a length query both fail.
    EXPECT_FALSE(GpiDeleteMetaFile(hmf));
    EXPECT_EQ(GpiQueryMetaFileLength(hmf), GPI_METAERROR);
    EXPECT_GT(GpiQueryMetaFileLength(copy), 0);
    EXPECT_TRUE(GpiDeleteMetaFile(copy));
}

TEST_F(GpiMetaFile, MalformedDocumentsAreRefusedAndChangeNothing)
{
    const HMF hmf = Record(50, 30);
    const std::vector<BYTE> good = Bits(hmf);
    // Despite its name this holds Draw's orders, recorded for a 10 by 10 page. Its bytes are the
    // state that must survive each refusal.
    const HMF empty = Record(10, 10);
    const std::vector<BYTE> before = Bits(empty);
    // Takes the bytes by value, so a variant stays untouched, and checks both halves of the rule:
    // the call fails, and the metafile still has the bits it had before.
    auto refused = [&](std::vector<BYTE> bytes, const char* what)
    {
        EXPECT_FALSE(GpiSetMetaFileBits(empty, 0, static_cast<LONG>(bytes.size()), bytes.data())) << what;
        EXPECT_EQ(Bits(empty), before) << what;
    };
    refused(std::vector<BYTE>(good.begin(), good.end() - 1), "cut short");
    std::vector<BYTE> trailing = good;
    trailing.push_back(0);
    refused(trailing, "a trailing byte");
    std::vector<BYTE> zero = good;
    // The first two bytes are the length of the first field, high byte first.
    zero[0] = zero[1] = 0;
    refused(zero, "a field of length 0");
    std::vector<BYTE> past = good;
    // As the high byte of the length, 0xFF claims at least 65280 bytes for the first field.
    past[0] = 0xFF;
    refused(past, "a field past the end");
    std::vector<BYTE> foreign = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    refused(foreign, "not a metafile");
    EXPECT_FALSE(GpiSetMetaFileBits(empty, 1, 0, nullptr)) << "past the present length";
    // The unaltered document is accepted by the same handle, so the refusals were due to the bytes
    // and did no lasting harm to the metafile.
    EXPECT_TRUE(GpiSetMetaFileBits(empty, 0, static_cast<LONG>(good.size()), good.data()));
    EXPECT_EQ(Bits(empty), good);
}

// Plays a document in four page units on a PS created in pels. The first play takes the page from
// the document, the second collects the bounds of what is drawn, and neither may touch the screen.
TEST_F(GpiMetaFile, BoundaryDataAndPageUnitsOfAPlayWithDisplayOff)
{
    for (const ULONG units : {PU_PELS, PU_TWIPS, PU_LOENGLISH, PU_HIMETRIC})
    {
        meta::Doc doc;
        doc.units = units;
        doc.right = 199;
        doc.top = 99;
        // A line (10, 20) - (150, 60).
        doc.orders = {0xC1, 8, 10, 0, 20, 0, 150, 0, 60, 0};
        const std::vector<BYTE> bytes = meta::BuildDoc(doc);
        // Only supplies a handle; what it recorded is replaced by the built document on the next
        // line.
        const HMF hmf = Record(1, 1);
        ASSERT_TRUE(GpiSetMetaFileBits(hmf, 0, static_cast<LONG>(bytes.size()), bytes.data())) << units;
        const HDC dc = WinOpenWindowDC(HWND_DESKTOP);
        SIZEL zero{0, 0};
        const HPS ps = GpiCreatePS(0, dc, &zero, PU_PELS | GPIA_ASSOC);
        EXPECT_EQ(GpiQueryPS(ps, nullptr) & PS_UNITS, PU_PELS);
        GpiSetDrawControl(ps, DCTL_DISPLAY, DCTL_OFF);
        // Entries 4 and 5 differ from PLAY. With them at 2 the play gives the PS the document's
        // page, as the units and size checked below show.
        LONG options[9] = {0, 1, 0, 3, 2, 2, 3, 2, 3};
        LONG segments = 0;
        char desc[20];
        const ULONG before = ProbePM(ps, 10, 20);
        ASSERT_EQ(GpiPlayMetaFile(ps, hmf, 9, options, &segments, sizeof desc, desc), GPI_OK);
        // The document's right and top edges are inclusive: 0 to 199 gives a width of 200, and 0
        // to 99 a height of 100.
        SIZEL page{};
        EXPECT_EQ(GpiQueryPS(ps, &page) & PS_UNITS, units);
        EXPECT_EQ(page.cx, 200);
        EXPECT_EQ(page.cy, 100);
        options[4] = options[5] = 1;
        // Boundary collection is switched on and its data reset before the play, so the rectangle
        // read afterwards comes from that play alone. It must be exactly the two ends of the line.
        GpiSetDrawControl(ps, DCTL_BOUNDARY, DCTL_ON);
        GpiResetBoundaryData(ps);
        ASSERT_EQ(GpiPlayMetaFile(ps, hmf, 9, options, &segments, sizeof desc, desc), GPI_OK);
        RECTL bounds{};
        GpiQueryBoundaryData(ps, &bounds);
        EXPECT_EQ(bounds.xLeft, 10);
        EXPECT_EQ(bounds.yBottom, 20);
        EXPECT_EQ(bounds.xRight, 150);
        EXPECT_EQ(bounds.yTop, 60);
        EXPECT_EQ(ProbePM(ps, 10, 20), before) << "display off draws nothing";
        GpiAssociate(ps, 0);
        GpiDestroyPS(ps);
        EXPECT_EQ(DevCloseDC(dc), DEV_OK);
        GpiDeleteMetaFile(hmf);
    }
}

TEST_F(GpiMetaFile, DefaultViewMatrixScalesAboutTheCentre)
{
    meta::Doc doc;
    doc.right = 19;
    doc.top = 19;
    // A filled box (0, 0) - (9, 9).
    doc.orders = {0xC0, 14, 0x40, 0, 0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0};
    // Orders act in sequence, so this one has to stand in front of the box to affect it.
    doc.orders.insert(doc.orders.begin(), {0x14, 6, 1, 4, 0, 0, 0, 0xFF});
    const std::vector<BYTE> bytes = meta::BuildDoc(doc);
    const HMF hmf = Record(1, 1);
    ASSERT_TRUE(GpiSetMetaFileBits(hmf, 0, static_cast<LONG>(bytes.size()), bytes.data()));
    Surface s = MakeSurface(60, 30);
    // The identity as a starting value: 0x10000 is 1.0 in 16.16 fixed point, while the last
    // element is a plain 1.
    MATRIXLF m{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 1};
    // Twice as wide, height unchanged.
    const FIXED scale[2] = {0x20000, 0x10000};
    const POINTL centre{5, 5}, shift{20, 0};
    ASSERT_TRUE(GpiScale(s.ps, &m, TRANSFORM_REPLACE, scale, &centre));
    // TRANSFORM_ADD puts the shift after the scaling. The other way round the 20 would be doubled
    // as well.
    ASSERT_TRUE(GpiTranslate(s.ps, &m, TRANSFORM_ADD, &shift));
    ASSERT_TRUE(GpiSetDefaultViewMatrix(s.ps, 9, &m, TRANSFORM_REPLACE));
    ASSERT_EQ(GpiPlayMetaFile(s.ps, hmf, 9, PLAY, nullptr, 0, nullptr), GPI_OK);
    // x: (x - 5) * 2 + 5 + 20 -> 15 .. 33; y unchanged.
    EXPECT_EQ(ProbePM(s.ps, 14, 5), WHITE);
    // Corners are transformed, not pixel areas: 0 goes to 15 and 9 to 33, which makes the box 19
    // pixels wide and not 20. The white probes lie one pixel outside the left, right and top
    // edges.
    EXPECT_EQ(ProbePM(s.ps, 15, 5), RED);
    EXPECT_EQ(ProbePM(s.ps, 33, 9), RED);
    EXPECT_EQ(ProbePM(s.ps, 34, 5), WHITE);
    EXPECT_EQ(ProbePM(s.ps, 20, 10), WHITE);
}

// An image order whose corners lie at the plane's edges plays at once and covers the surface.
TEST_F(GpiMetaFile, AnImageAtThePlanesEdgesCoversWhatShows)
{
    meta::Doc doc;
    // The corners below need the full 32 bits of a coordinate.
    doc.coords32 = true;
    doc.right = 63;
    doc.top = 47;
    meta::DocImage image;
    image.name = 1;
    image.width = 2;
    image.height = 2;
    // With equal bytes throughout, a pel is 0x5A5A5A in whatever order its bytes or rows are read.
    image.data.assign(16, 0x5A);
    doc.images.push_back(image);
    // Image 1 from (INT32_MIN, INT32_MAX) to (INT32_MAX, INT32_MIN).
    doc.orders = {0xD6, 28, 0,    0,    0,    0,    0,    0,    0,    1,    0,    0, 0, 0, 0,
                  0,    0,  0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80};
    const std::vector<BYTE> bytes = meta::BuildDoc(doc);
    const HMF hmf = Record(1, 1);
    ASSERT_TRUE(GpiSetMetaFileBits(hmf, 0, static_cast<LONG>(bytes.size()), bytes.data()));
    Surface s = MakeSurface(64, 48);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(GpiPlayMetaFile(s.ps, hmf, 9, PLAY, nullptr, 0, nullptr), GPI_OK);
    // The image is about 2^32 rows high, so code that walks through its rows instead of the 48
    // visible ones would miss this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(os2::testing::CountPM(s.ps, 0, 0, 64, 48, 0x5A5A5A), 64 * 48);
    GpiDeleteMetaFile(hmf);
}

TEST_F(GpiMetaFile, PlaysThroughAWindowContextIntoTheWindowOnly)
{
    // Resets more than graphics, because this test also needs a message queue, a window class and
    // a window.
    os2::testing::Reset();
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 10);
    ASSERT_TRUE(WinRegisterClass(hab, "PLAIN", &PlainProc, 0, 0));
    // The window covers x 100..129, y 200..214 of the screen: the box (5, 10) - (15, 20) is cut
    // at its top.
    const HWND hwnd = WinCreateWindow(HWND_DESKTOP, "PLAIN", "", WS_VISIBLE, 100, 200, 30, 15, 0, HWND_TOP, 1,
                                      nullptr, nullptr);
    ASSERT_NE(hwnd, 0u);
    const HMF hmf = Record(50, 30);
    // The second round shows that the window can be given a new context once the first one is
    // closed.
    for (int round = 0; round < 2; ++round)
    {
        const HDC dc = WinOpenWindowDC(hwnd);
        ASSERT_NE(dc, 0u);
        SIZEL zero{0, 0};
        const HPS ps = GpiCreatePS(hab, dc, &zero, PU_PELS | GPIA_ASSOC);
        ASSERT_NE(ps, 0u);
        ASSERT_EQ(GpiPlayMetaFile(ps, hmf, 9, PLAY, nullptr, 0, nullptr), GPI_OK) << round;
        // Probes are in screen coordinates with the window's corner at (100, 200): the line's (10,
        // 2) is at (110, 202). The window's last row is 214, so the box is blue there and missing
        // at 215. The triangle's (32, 8) falls on 132, beyond the last column 129.
        EXPECT_EQ(os2::testing::ProbeScreen(110, 202), RED) << round;
        EXPECT_EQ(os2::testing::ProbeScreen(110, 214), BLUE) << round;
        EXPECT_NE(os2::testing::ProbeScreen(110, 215), BLUE) << round;
        EXPECT_NE(os2::testing::ProbeScreen(132, 208), RED) << "the triangle past the window's right";
        // The PS is the caller's to destroy, and then the context closes.
        EXPECT_TRUE(GpiAssociate(ps, 0)) << round;
        EXPECT_TRUE(GpiDestroyPS(ps)) << round;
        EXPECT_EQ(DevCloseDC(dc), DEV_OK) << round;
    }
    GpiDeleteMetaFile(hmf);
    WinDestroyWindow(hwnd);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    os2::testing::Reset();
}
