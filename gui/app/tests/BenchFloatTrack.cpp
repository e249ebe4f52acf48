// The floating frame's tracking loop waiting 2 s for the button to come up: process CPU time over
// wall time (the counter cpu_over_wall; it must stay far below 1, the loop polls with WinPeekMsg
// and must wait between empty peeks, not spin), against a plain blocking WinGetMsg wait, which is
// what a loop that blocks would cost. The clock is the real one. The figures are each side's
// cpu_over_wall; no ratio of the two is printed, since both CPU times are a fraction of a
// millisecond and their quotient is noise.
// Run: bash scripts/bench.sh BenchFloatTrack
#include "gui/app/Application.h"
#include "gui/app/FloatFrame.h"
#include "gui/app/FloatingWindow.h"
#include "gui/app/main/AppMain.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/BenchRatio.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

namespace
{
constexpr auto kWait = std::chrono::seconds(2);

class BenchApp : public Application
{
public:
    void Main(int, char**) override {}
};

struct Scene
{
    Scene()
    {
        InitPresentation();
        floating =
            std::make_unique<FloatingWindow>(nullptr, WB_BORDER | WB_3DLOOK | WB_SIZEABLE | WB_OWNTRACKING);
        floating->SetPosSizePixel(Point(100, 100), Size(200, 150));
        floating->Show();
    }
    BenchApp app;
    std::unique_ptr<FloatingWindow> floating;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

template <class Waiting> void Measure(benchmark::State& state, Waiting waiting)
{
    Scene& scene = TheScene();
    const HMQ hmq = GetLUData()->hmq;
    double ratio = 0;
    for (auto _ : state)
    {
        std::thread ender(
            [hmq]
            {
                std::this_thread::sleep_for(kWait);
                WinPostQueueMsg(hmq, WM_BUTTON1UP, nullptr, nullptr);
            });
        const std::clock_t cpu0 = std::clock();
        const auto wall0 = std::chrono::steady_clock::now();
        waiting(scene);
        const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        ender.join();
        ratio = cpu / wall;
        if (wall < 1.9)
            state.SkipWithError("the wait ended before the button came up");
        scene.floating->SetPosSizePixel(Point(100, 100), Size(200, 150));
    }
    state.counters["cpu_over_wall"] = ratio;
}

void BM_FloatTrackWaiting(benchmark::State& state)
{
    Measure(state, [](Scene& scene)
            { TrackFloatMoveSize(WM_BUTTON1DOWN, FLOATHIT_BOTTOMRIGHT, scene.floating.get(), nullptr); });
}
BENCHMARK(BM_FloatTrackWaiting)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetMsgWaiting(benchmark::State& state)
{
    Measure(state,
            [](Scene&)
            {
                QMSG q{};
                while (WinGetMsg(GetLUData()->hab, &q, 0, 0, 0) && q.msg != WM_BUTTON1UP)
                    WinDispatchMsg(GetLUData()->hab, &q);
            });
}
BENCHMARK(BM_GetMsgWaiting)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, std::vector<BenchPair>{});
}
