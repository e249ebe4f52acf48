// LogicToPixel of a million points, on the 32-bit path (ordinary values) and on the BigInt path
// (values past the thresholds), against the same rounding written directly in 64-bit and 128-bit
// integer arithmetic. Prints each pair's time ratio at the end.
#include "gui/base/OutputDevice.h"

#include "os2/testing/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
// Times a fixed set of generated points mapped through a Device and through the template Direct,
// which redoes the mapping from the device's own MapRes. Points hands both sides the same cached
// vector, so a pair differs in the arithmetic alone. The benchmark names registered at the end
// must match the strings in main, which pair them up.
constexpr int kPoints = 1000000;

class Device : public OutputDevice
{
public:
    Device()
    {
        // Plain passes 96 to Direct as a literal, so a change of resolution here has to be made
        // there too, or the two sides stop computing the same mapping.
        DeviceResolution r;
        r.x = r.y = 96;
        ImplSetResolution(r);
        SetMapMode(MapMode(MAP_100TH_MM, Point(7, -3), Fraction(3, 2), Fraction(3, 2)));
    }
};

const std::vector<Point>& Points(bool wide)
{
    static std::vector<Point> small, large;
    std::vector<Point>& v = wide ? large : small;
    // Filled on first use and kept, with the generator seeded anew for each set: the points don't
    // depend on which benchmark runs first.
    if (v.empty())
    {
        std::mt19937 rng(7);
        for (int i = 0; i < kPoints; ++i)
        {
            // The wide y has bit 29 set before it is negated, so it lies between -0x3FFFFFFF and
            // -0x20000000. The ordinary coordinates stay within -100000 to 99999.
            if (wide)
                v.emplace_back(static_cast<LONG>(rng()) | 0x40000000,
                               -(static_cast<LONG>(rng() & 0x3FFFFFFF) | 0x20000000));
            else
                v.emplace_back(static_cast<LONG>(rng() % 200000) - 100000,
                               static_cast<LONG>(rng() % 200000) - 100000);
        }
    }
    return v;
}

template <class Int> LONG Direct(LONG value, LONG origin, LONG ppi, LONG num, LONG den)
{
    // The value is widened before the origin is added, so both the sum and the products are formed
    // in Int.
    Int t = (static_cast<Int>(value) + origin) * ppi * num;
    const Int d = den;
    // Rounds to nearest with halves going up, for a positive d. With d = 4, t = 2 gives (2 + 2) /
    // 4 = 1, t = -2 gives (-2 - 1) / 4 = 0 and t = -3 gives -4 / 4 = -1. The division truncates
    // toward zero, hence the separate offset for negative t.
    t = t >= 0 ? t + d / 2 : t - (d - 1) / 2;
    return static_cast<LONG>(t / d);
}

void Library(benchmark::State& state, bool wide)
{
    const Device d;
    const auto& pts = Points(wide);
    for (auto _ : state)
        for (const Point& p : pts)
            benchmark::DoNotOptimize(d.LogicToPixel(p));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

template <class Int> void Plain(benchmark::State& state, bool wide)
{
    // The device, its MapRes and the points are made ready before the loop, so their cost is not
    // timed.
    const Device d;
    const MapRes r = d.ImplGetMapRes();
    const auto& pts = Points(wide);
    for (auto _ : state)
        for (const Point& p : pts)
            benchmark::DoNotOptimize(Point(Direct<Int>(p.X(), r.originX, 96, r.numX, r.denomX),
                                           Direct<Int>(p.Y(), r.originY, 96, r.numY, r.denomY)));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void Plain64(benchmark::State& state, bool wide)
{
    Plain<std::int64_t>(state, wide);
}

void Plain128(benchmark::State& state, bool wide)
{
    Plain<__int128>(state, wide);
}

} // namespace

// The second argument becomes part of the name, giving "Library/path32" as main spells it.
BENCHMARK_CAPTURE(Library, path32, false);
BENCHMARK_CAPTURE(Plain64, path32, false);
BENCHMARK_CAPTURE(Library, pathBig, true);
BENCHMARK_CAPTURE(Plain128, pathBig, true);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"Library/path32", "Plain64/path32", "the same mapping in plain 64-bit arithmetic"},
         {"Library/pathBig", "Plain128/pathBig", "the same mapping in plain 128-bit arithmetic"}});
}
