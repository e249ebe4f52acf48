// A full-screen GpiBox fill against std::fill_n of the same 32-bit pixel value over the same
// pixels, and a SRCCOPY GpiBitBlt of a 1024 x 768 surface against memcpy of the same bytes: the
// floors any raster engine has to meet (no outside tool draws into this surface).
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiControl.h"

#include "os2/testing/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// All four benchmarks work on this one size, so each pass counts 1024 * 768 * 4 = 3,145,728 bytes
// and their rates can be compared.
constexpr LONG W = 1024, H = 768;

// Hands back the presentation space and, through bmp, the bitmap selected into it. The order
// matters: a memory device context has no pels to draw on until a bitmap is set.
HPS MemoryPs(HBITMAP& bmp)
{
    HDC dc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    HPS ps = GpiCreatePS(0, dc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    h.cx = W;
    h.cy = H;
    h.cPlanes = 1;
    h.cBitCount = 24;
    bmp = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
    GpiSetBitmap(ps, bmp);
    // In RGB mode a colour is the 0xRRGGBB value itself, not a table index, which BoxFill relies
    // on.
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    return ps;
}

void BoxFill(benchmark::State& state)
{
    HBITMAP bmp;
    HPS ps = MemoryPs(bmp);
    LONG colour = 0;
    for (auto _ : state)
    {
        // The colour changes on each pass; the mask keeps it to 24 bits, so 0xFFFFFF is followed
        // by 0.
        GpiSetColor(ps, colour++ & 0xFFFFFF);
        POINTL p{0, 0};
        GpiMove(ps, &p);
        // GpiBox includes its corner, hence W - 1 and H - 1.
        p = {W - 1, H - 1};
        GpiBox(ps, DRO_FILL, &p, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void BitBltCopy(benchmark::State& state)
{
    HBITMAP a, b;
    HPS src = MemoryPs(a);
    HPS dst = MemoryPs(b);
    // Target corners, then the source origin. The blit leaves out the top right edge, so W and H
    // stand whole here; three points mean no scaling.
    POINTL pts[] = {{0, 0}, {W, H}, {0, 0}};
    for (auto _ : state)
    {
        GpiBitBlt(dst, src, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void FillN(benchmark::State& state)
{
    std::vector<ULONG> to(static_cast<std::size_t>(W) * H);
    ULONG colour = 0;
    for (auto _ : state)
    {
        std::fill_n(to.data(), to.size(), colour++ & 0xFFFFFF);
        // Without this and the clobber the compiler could drop the stores, as nothing reads them.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void Memcpy(benchmark::State& state)
{
    std::vector<ULONG> from(static_cast<std::size_t>(W) * H, 0x123456), to(static_cast<std::size_t>(W) * H);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), to.size() * sizeof(ULONG));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

} // namespace

BENCHMARK(BoxFill);
BENCHMARK(BitBltCopy);
BENCHMARK(FillN);
BENCHMARK(Memcpy);

int main(int argc, char** argv)
{
    // The first two strings in each row are names registered above, so renaming a function means
    // changing them too.
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"BoxFill", "FillN", "std::fill_n of the pixel value"},
                                    {"BitBltCopy", "Memcpy", "memcpy of the same bytes"}});
}
