// 64 MB written and read back in 4-byte values: through LuMemoryStream, and by appending to and
// reading from a std::vector<uint8_t>; the ratio of the two, round by round
// with the sides interleaved, comes last.
#include <benchmark/benchmark.h>

#include "os2/testing/BenchRatio.h"

#include <cstring>
#include <vector>

#include "tools/stream/LuMemoryStream.h"

namespace
{
// 64u << 20 is 67,108,864 bytes, which at 4 bytes a value makes 16,777,216 values.
constexpr ULONG TOTAL_BYTES = 64u << 20;
constexpr ULONG VALUES = TOTAL_BYTES / 4;

void MemoryStreamWriteRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The stream starts without a block and with a resize step of 64, so the cost of growth is
        // part of the measured time.
        LuMemoryStream s(0, 64);
        for (ULONG i = 0; i < VALUES; ++i)
            s << i;
        s.Seek(0);
        ULONG sum = 0;
        ULONG v = 0;
        for (ULONG i = 0; i < VALUES; ++i)
        {
            s >> v;
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
        // Checked once after both loops, since a stream that refused writes would do less work and
        // report a time that means nothing.
        if (s.GetError() != 0 || s.GetEndOfData() != TOTAL_BYTES)
            state.SkipWithError("stream failed");
    }
    // Times 2 because each byte is written once and read once. The product is 64-bit: at 128 MB a
    // round, 32 bits would overflow after 32 rounds.
    state.SetBytesProcessed(int64_t(state.iterations()) * TOTAL_BYTES * 2);
}

void VectorAppendRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Nothing is reserved, so the vector also pays for its growth from empty, as the stream
        // does.
        std::vector<uint8_t> bytes;
        for (ULONG i = 0; i < VALUES; ++i)
        {
            const auto* p = reinterpret_cast<const uint8_t*>(&i);
            bytes.insert(bytes.end(), p, p + 4);
        }
        ULONG sum = 0;
        for (size_t pos = 0; pos + 4 <= bytes.size(); pos += 4)
        {
            ULONG v;
            std::memcpy(&v, bytes.data() + pos, 4);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TOTAL_BYTES * 2);
}
} // namespace

BENCHMARK(MemoryStreamWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(VectorAppendRead)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The first two strings must match the function names registered with BENCHMARK above, so a
    // rename has to change both.
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"MemoryStreamWriteRead", "VectorAppendRead",
                                     "appending to and reading from a std::vector<uint8_t>"}});
}
