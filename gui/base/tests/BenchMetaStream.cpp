// Writing and reading a metafile of 100,000 actions (lines, 100-point polygons, texts) against
// copying the same bytes through a LuMemoryStream. Prints both ratios at the end.
#include "gui/base/GDIMetaFile.h"
#include "tools/stream/LuMemoryStream.h"

#include "os2/testing/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// Builds one picture and its streamed bytes on first use, then times four loops over them: the
// metafile operators, and plain Write and Read calls moving the same number of bytes. PictureBytes
// streams the picture that Picture built, so both sides of a ratio concern the same content. Each
// timed round makes its own stream, which puts the stream's setup into both times of a pair.
constexpr int kActions = 100000;

const GDIMetaFile& Picture()
{
    static GDIMetaFile mf;
    // An empty metafile means the first call. Later calls return the finished picture, so the
    // benchmarks share it and must leave it unchanged.
    if (mf.GetActionCount() == 0)
    {
        Polygon polygon(100);
        for (USHORT i = 0; i < 100; ++i)
            polygon.SetPoint(Point(i * 3, (i * 7) % 50), i);
        const String text("The quick brown fox");
        for (int i = 0; i < kActions; ++i)
        {
            // The three kinds take turns: of 100,000 actions 33,334 are lines and 33,333 each are
            // polygons and texts.
            switch (i % 3)
            {
            case 0:
                mf.AddAction(new GDILineAct(Point(i, 0), Point(0, i)));
                break;
            case 1:
                mf.AddAction(new GDIPolygonAct(polygon));
                break;
            default:
                mf.AddAction(new GDITextAct(Point(i, i), text, 0, text.Len()));
                break;
            }
        }
    }
    return mf;
}

const std::vector<char>& PictureBytes()
{
    static std::vector<char> bytes;
    if (bytes.empty())
    {
        LuMemoryStream out(1 << 20, 1 << 20);
        out << Picture();
        // Copied out because the stream and its buffer end with this block.
        bytes.assign(out.GetData(), out.GetData() + out.GetEndOfData());
    }
    return bytes;
}

void WriteMetaFile(benchmark::State& state)
{
    // Fetched before the loop, so that building the picture is not part of the first round's time.
    const GDIMetaFile& mf = Picture();
    for (auto _ : state)
    {
        LuMemoryStream out(1 << 20, 1 << 20);
        out << mf;
        benchmark::DoNotOptimize(out.GetEndOfData());
    }
}

void WriteBytes(benchmark::State& state)
{
    const auto& bytes = PictureBytes();
    for (auto _ : state)
    {
        // Constructed with the same arguments as in WriteMetaFile, so the buffer starts and grows
        // alike on both sides.
        LuMemoryStream out(1 << 20, 1 << 20);
        out.Write(bytes.data(), static_cast<ULONG>(bytes.size()));
        benchmark::DoNotOptimize(out.GetEndOfData());
    }
}

void ReadMetaFile(benchmark::State& state)
{
    // The cast is there for the stream's constructor, which is given a plain char pointer. The
    // stream is opened with StreamRead, and the bytes are shared with the other benchmarks.
    auto& bytes = const_cast<std::vector<char>&>(PictureBytes());
    for (auto _ : state)
    {
        LuMemoryStream in(bytes.data(), static_cast<ULONG>(bytes.size()), StreamRead);
        GDIMetaFile mf;
        in >> mf;
        // A read that stopped early would look fast, so a wrong action count marks the benchmark
        // as failed instead of giving a ratio.
        if (mf.GetActionCount() != kActions)
            state.SkipWithError("short read");
    }
}

void ReadBytes(benchmark::State& state)
{
    auto& bytes = const_cast<std::vector<char>&>(PictureBytes());
    // Allocated once outside the loop: the baseline is the copy, without the cost of a fresh
    // target.
    std::vector<char> target(bytes.size());
    for (auto _ : state)
    {
        LuMemoryStream in(bytes.data(), static_cast<ULONG>(bytes.size()), StreamRead);
        benchmark::DoNotOptimize(in.Read(target.data(), static_cast<ULONG>(target.size())));
    }
}

} // namespace

// The names in main are these function names as they stand; renaming a function means changing its
// string there as well.
BENCHMARK(WriteMetaFile)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadMetaFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBytes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"WriteMetaFile", "WriteBytes", "writing the same bytes to a memory stream"},
         {"ReadMetaFile", "ReadBytes", "reading the same bytes from a memory stream"}});
}
