// Reading 4096 x 4096 BMP files from memory into bitmaps (operator>>) against stb_image's
// stbi_load_from_memory on the same bytes. stb_image refuses run-length encoded files, so the
// RLE8 file is measured against stb_image reading the same picture uncompressed.
#include "gui/base/Bitmap.h"
#include "gui/base/BmpFile.h"
#include "os2/testing/BenchRatio.h"
#include "tools/stream/LuMemoryStream.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr ULONG kSide = 4096;

// A picture with long runs (bands of 64 pixels) and some noise, so that RLE8 has both codes.
std::vector<BYTE> MakeFile(ULONG bits, BOOL compressed)
{
    BmpDataOS2 data;
    data.pixelBlock = bmp::NewPixelBlock(kSide, kSide, bits);
    if (bits == 8)
    {
        data.colorTable = bmp::NewColorTable(256);
        for (USHORT i = 0; i < 256; ++i)
        {
            BYTE* e = bmp::TableEntry(data.colorTable, i);
            e[0] = static_cast<BYTE>(i), e[1] = static_cast<BYTE>(255 - i), e[2] = static_cast<BYTE>(i * 7);
        }
    }
    unsigned seed = 12345;
    for (ULONG y = 0; y < kSide; ++y)
    {
        BYTE* row = bmp::Pixels(data.pixelBlock) + std::uint64_t(y) * bmp::BytesPerRowOf(data.pixelBlock);
        for (ULONG x = 0; x < kSide; ++x)
        {
            seed = seed * 1103515245 + 12345;
            const BYTE v = (x % 512) < 448 ? static_cast<BYTE>((x / 64 + y / 64) & 0xFF) : static_cast<BYTE>(seed >> 24);
            if (bits == 8)
                row[x] = v;
            else
                row[3 * x] = v, row[3 * x + 1] = static_cast<BYTE>(v * 3), row[3 * x + 2] = static_cast<BYTE>(v ^ 0x5A);
        }
    }
    LuMemoryStream out(1 << 20, 1 << 20);
    bmp::WriteFile(out, data, BmpFileInfo(), compressed);
    bmp::FreeBmpData(data);
    const BYTE* p = reinterpret_cast<const BYTE*>(out.GetData());
    return std::vector<BYTE>(p, p + out.GetEndOfData());
}

const std::vector<BYTE>& File(int kind)
{
    static const std::vector<BYTE> files[3] = {MakeFile(8, FALSE), MakeFile(8, TRUE), MakeFile(24, FALSE)};
    return files[kind];
}

void BM_ReadBitmap(benchmark::State& state)
{
    const std::vector<BYTE>& file = File(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        LuMemoryStream in(const_cast<char*>(reinterpret_cast<const char*>(file.data())), static_cast<ULONG>(file.size()),
                          StreamRead);
        Bitmap bitmap;
        in >> bitmap;
        if (in.GetError() || !bitmap)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(bitmap.ImplGetData());
    }
}

void BM_StbLoad(benchmark::State& state)
{
    // stb_image has no RLE: the RLE8 case reads the uncompressed 8-bit file of the same picture.
    const int kind = static_cast<int>(state.range(0));
    const std::vector<BYTE>& file = File(kind == 1 ? 0 : kind);
    for (auto _ : state)
    {
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
        if (!pixels)
            state.SkipWithError(stbi_failure_reason());
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}
} // namespace

// 0: 8-bit, 1: RLE8, 2: 24-bit.
BENCHMARK(BM_ReadBitmap)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"BM_ReadBitmap/0", "BM_StbLoad/0"},
                                    {"BM_ReadBitmap/1", "BM_StbLoad/1"},
                                    {"BM_ReadBitmap/2", "BM_StbLoad/2"}});
}
