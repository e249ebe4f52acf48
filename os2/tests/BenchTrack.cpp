// The frame-tracking loop waiting 2 s for the mouse: process CPU time over wall time, against the
// one a plain WinGetMsg wait (what a loop that blocks would cost) uses. The loop polls with
// WinPeekMsg; between empty peeks it must wait, not spin.
// Run: bash scripts/bench.sh BenchTrack
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinTrack.h"
#include "os2/pm/WinWindows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace
{
constexpr auto kWait = std::chrono::seconds(2);

template <class Waiting>
void Measure(benchmark::State& state, Waiting waiting)
{
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    double ratio = 0;
    for (auto _ : state)
    {
        std::thread ender([hmq] {
            std::this_thread::sleep_for(kWait);
            WinPostQueueMsg(hmq, WM_BUTTON1UP, nullptr, nullptr);
        });
        const std::clock_t cpu0 = std::clock();
        const auto wall0 = std::chrono::steady_clock::now();
        waiting(hab);
        const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        ender.join();
        ratio = cpu / wall;
    }
    state.counters["cpu_over_wall"] = ratio;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

void BM_TrackRectWaiting(benchmark::State& state)
{
    Measure(state, [](HAB) {
        TRACKINFO ti{};
        ti.fs = TF_MOVE;
        ti.rclTrack = RECTL{100, 100, 200, 200};
        ti.cxBorder = ti.cyBorder = 4;
        benchmark::DoNotOptimize(WinTrackRect(HWND_DESKTOP, 0, &ti));
    });
}
BENCHMARK(BM_TrackRectWaiting)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetMsgWaiting(benchmark::State& state)
{
    Measure(state, [](HAB hab) {
        QMSG q{};
        benchmark::DoNotOptimize(WinGetMsg(hab, &q, 0, 0, 0));
    });
}
BENCHMARK(BM_GetMsgWaiting)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
