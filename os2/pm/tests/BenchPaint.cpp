// Repainting 200 child windows until the queue is idle (invalidation, WM_PAINT retrieval,
// WinBeginPaint, WinFillRect, WinEndPaint) against filling the same 200 rectangles straight into
// a 1024 x 768 framebuffer.
// Run: bash scripts/bench.sh BenchPaint
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/BenchPeers.h"
#include "os2/testing/BenchRatio.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// Times a full repaint of a parent window and its grid of children through the message queue, then
// the same grid filled by FillRectsIntoAFramebuffer. Parent and children share one window
// procedure, so the same fill paints them all. A round invalidates the parent and dispatches
// messages until none is left, and the count over all rounds decides whether the result stands.
// The grid takes 1000 x 700 pels, which fits inside the 1024 x 768 parent.
constexpr LONG kCols = 20, kRows = 10, kCx = 50, kCy = 70;

MRESULT FillProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT)
    {
        RECTL r{};
        // Beginning the paint validates the window's update region; without it WM_PAINT would keep
        // coming back and the peek loop would not run dry.
        const HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, CLR_BLUE);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND Parent()
{
    static HWND parent = []
    {
        const HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 60);
        WinRegisterClass(hab, "BENCHPAINT", &FillProc, 0, 0);
        const HWND p = WinCreateWindow(HWND_DESKTOP, "BENCHPAINT", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                       1024, 768, 0, HWND_TOP, 0, nullptr, nullptr);
        // Fills row by row: i = 47 gives column 7, row 2, so the child lies at (350, 140) with id
        // 48.
        for (LONG i = 0; i < kCols * kRows; ++i)
            WinCreateWindow(p, "BENCHPAINT", "", WS_VISIBLE, (i % kCols) * kCx, (i / kCols) * kCy, kCx, kCy,
                            0, HWND_TOP, static_cast<ULONG>(i + 1), nullptr, nullptr);
        return p;
    }();
    return parent;
}

void BM_Repaint200Children(benchmark::State& state)
{
    const HWND parent = Parent();
    QMSG qmsg{};
    ULONG painted = 0;
    for (auto _ : state)
    {
        // The null rectangle means the whole window, and TRUE takes the children in as well.
        WinInvalidateRect(parent, nullptr, TRUE);
        while (WinPeekMsg(0, &qmsg, 0, 0, 0, PM_REMOVE))
        {
            WinDispatchMsg(0, &qmsg);
            ++painted;
        }
    }
    // Every message taken counts, so a round must yield exactly 201, the 200 children and their
    // parent; 10 rounds make 2010.
    if (painted != static_cast<ULONG>(state.iterations()) * (kCols * kRows + 1))
        state.SkipWithError("not every window painted once per round");
}
BENCHMARK(BM_Repaint200Children);

void BM_Fill200Rects(benchmark::State& state)
{
    FillRectsIntoAFramebuffer(state, kCols, kRows, kCx, kCy);
}
BENCHMARK(BM_Fill200Rects);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"BM_Repaint200Children", "BM_Fill200Rects",
                                     "std::fill_n of the same rectangles into a framebuffer"}});
}
