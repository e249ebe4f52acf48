// The split window's layout of one set of N relative items, divided anew each time (the sizes
// change between layouts). No outside peer exists: the ratio printed is the layout against
// itself at 10 items, per item. Every iteration lays out 1,000 items in all (100 layouts of
// 10, 10 of 100, one of 1,000), so a flat cost per item gives ratios near 1; the counter
// per_layout is the time of one layout (seconds). BM_SplitLayout has sub-set items (the layout
// alone); BM_SplitLayoutWindows has window items, whose placement by the window manager is
// included.
// Run: bash scripts/bench.sh BenchSplitLayout
#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
#include "gui/controls/SplitWindow.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"

#include <memory>
#include <vector>

namespace
{
constexpr long kItemsPerIteration = 1000;

struct BenchApp : Application
{
    void Main(int, char**) override {}
};

Window* g_parent = nullptr;

void Measure(benchmark::State& state, bool windows)
{
    const auto count = static_cast<USHORT>(state.range(0));
    // Hidden: Resize lays out at once and nothing is painted.
    SplitWindow split(g_parent, 0);
    split.SetAlign(BOXALIGN_LEFT);
    split.SetPosSizePixel(Point(0, 0), Size(count * 20, 100));
    std::vector<std::unique_ptr<DockingWindow>> panes;
    for (USHORT id = 1; id <= count; ++id)
    {
        if (windows)
        {
            panes.push_back(std::make_unique<DockingWindow>(g_parent, 0));
            split.InsertItem(id, panes.back().get(), 1 + id % 3);
        }
        else
            split.InsertItem(id, 1 + id % 3);
    }
    const long layouts = kItemsPerIteration / count;
    long size = 1;
    for (auto _ : state)
        for (long i = 0; i < layouts; ++i)
        {
            size = size == 1 ? 2 : 1;
            split.SetItemSize(1, size);
            split.Resize();
        }
    benchmark::DoNotOptimize(split.GetItemPixelSize(1));
    state.counters["per_layout"] =
        benchmark::Counter(static_cast<double>(layouts),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    split.Clear();
}

void BM_SplitLayout(benchmark::State& state)
{
    Measure(state, false);
}
BENCHMARK(BM_SplitLayout)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SplitLayoutWindows(benchmark::State& state)
{
    Measure(state, true);
}
BENCHMARK(BM_SplitLayoutWindows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

// Every iteration lays out 1,000 items whatever the set's size, so the plain ratio is per item.
constexpr const char* kPeer = "itself at 10 items, per item (no outside peer)";

int main(int argc, char** argv)
{
    os2::testing::Reset();
    BenchApp app;
    if (!InitPresentation())
        return 1;
    int rc = 0;
    {
        WorkWindow window(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
        g_parent = &window;
        rc = RunBenchmarksWithRatios(argc, argv,
                                     {{"BM_SplitLayout/100", "BM_SplitLayout/10", kPeer},
                                      {"BM_SplitLayout/1000", "BM_SplitLayout/10", kPeer},
                                      {"BM_SplitLayoutWindows/100", "BM_SplitLayoutWindows/10", kPeer},
                                      {"BM_SplitLayoutWindows/1000", "BM_SplitLayoutWindows/10", kPeer}});
        g_parent = nullptr;
    }
    LUDATA* d = GetLUData();
    DeInitLU();
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return rc;
}
