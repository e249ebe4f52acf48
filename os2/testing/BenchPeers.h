// Peers the benchmarks measure against: what a program would do without the system in between.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The repaint benchmarks' peer: a grid of cols x rows rectangles of cx x cy pixels filled
// straight into a 1024 x 768 framebuffer, a new colour each round.
inline void FillRectsIntoAFramebuffer(benchmark::State& state, long cols, long rows, long cx, long cy)
{
    std::vector<std::uint32_t> frame(1024 * 768);
    std::uint32_t colour = 0x0000FF;
    for (auto _ : state)
    {
        for (long i = 0; i < cols * rows; ++i)
        {
            const long x = (i % cols) * cx, y = (i / cols) * cy;
            for (long row = y; row < y + cy; ++row)
                std::fill_n(frame.data() + row * 1024 + x, cx, colour);
        }
        ++colour;
        benchmark::DoNotOptimize(frame.data());
    }
}
