// The tool box's layout pass over N image buttons in a wrapping box, with the button size
// recalculated each time (the extra border changes between passes, so every item moves). No
// outside peer exists: the ratio printed is the layout against itself at 10 items, per item.
// Every iteration lays out 1,000 items in all (100 passes of 10, 5 of 200, one of 1,000), so a
// flat cost per item gives ratios near 1; the counter per_layout is the time of one pass and
// per_item that of one item (seconds).
// Run: bash scripts/bench.sh BenchToolBoxLayout
#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/VirtualDevice.h"
#include "gui/controls/ToolBox.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"

namespace
{
constexpr long kItemsPerIteration = 1000;

struct BenchApp : Application
{
    void Main(int, char**) override {}
};

Window* g_parent = nullptr;

Image ButtonImage()
{
    VirtualDevice device;
    device.SetOutputSizePixel(Size(16, 16));
    return Image(device.GetBitmap(Point(0, 0), Size(16, 16)));
}

void BM_ToolBoxLayout(benchmark::State& state)
{
    const auto count = static_cast<USHORT>(state.range(0));
    // Hidden: the pass places the items and invalidates nothing.
    ToolBox box(g_parent, WB_BORDER | WB_TOOLBOX_SCROLL);
    const Image image = ButtonImage();
    for (USHORT id = 1; id <= count; ++id)
        box.InsertItem(id, image);
    box.SetSizePixel(Size(400, 2 * 22 * (count / 17 + 2)));
    box.GetItemRect(1);
    const long layouts = kItemsPerIteration / count;
    LONG border = 0;
    for (auto _ : state)
        for (long i = 0; i < layouts; ++i)
        {
            border ^= 1;
            box.SetBorder(border, 0);
            benchmark::DoNotOptimize(box.GetItemRect(count));
        }
    state.counters["per_layout"] =
        benchmark::Counter(static_cast<double>(layouts),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(kItemsPerIteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ToolBoxLayout)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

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
                                     {{"BM_ToolBoxLayout/200", "BM_ToolBoxLayout/10", kPeer},
                                      {"BM_ToolBoxLayout/1000", "BM_ToolBoxLayout/10", kPeer}});
        g_parent = nullptr;
    }
    LUDATA* d = GetLUData();
    DeInitLU();
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return rc;
}
