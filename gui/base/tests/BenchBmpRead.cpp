// Reading 4096 x 4096 BMP files from memory into bitmaps (operator>>) against stb_image's
// stbi_load_from_memory on the same bytes, the decoder programs embed. stb_image refuses run-length
// encoded files and no common tool decodes RLE8 alone, so the RLE8 file is held against a plain
// RLE8 decoder loop over the same bytes into an 8-bit pixel block: the floor for that work.
#include "gui/base/Bitmap.h"
#include "gui/base/BmpFile.h"
#include "os2/testing/BenchRatio.h"
#include "tools/stream/LuMemoryStream.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <benchmark/benchmark.h>

#include <algorithm>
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
            const BYTE v =
                (x % 512) < 448 ? static_cast<BYTE>((x / 64 + y / 64) & 0xFF) : static_cast<BYTE>(seed >> 24);
            if (bits == 8)
                row[x] = v;
            else
                row[3 * x] = v, row[3 * x + 1] = static_cast<BYTE>(v * 3),
                        row[3 * x + 2] = static_cast<BYTE>(v ^ 0x5A);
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
        LuMemoryStream in(const_cast<char*>(reinterpret_cast<const char*>(file.data())),
                          static_cast<ULONG>(file.size()), StreamRead);
        Bitmap bitmap;
        in >> bitmap;
        if (in.GetError() || !bitmap)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(bitmap.ImplGetData());
    }
}

// The RLE8 pixel data of `file` decoded into rows of kSide bytes, bottom-up as stored.
void DecodeRle8(const std::vector<BYTE>& file, std::vector<BYTE>& pixels)
{
    std::size_t at = file[10] | file[11] << 8 | file[12] << 16 | static_cast<std::size_t>(file[13]) << 24;
    std::size_t x = 0, y = 0;
    while (at + 1 < file.size() && y < kSide)
    {
        const BYTE count = file[at], value = file[at + 1];
        at += 2;
        if (count)
        {
            std::fill_n(pixels.data() + y * kSide + x, std::min<std::size_t>(count, kSide - x), value);
            x = std::min<std::size_t>(x + count, kSide);
        }
        else if (value == 0)
            x = 0, ++y;
        else if (value == 1)
            break;
        else if (value == 2)
        {
            x = std::min<std::size_t>(x + file[at], kSide);
            y += file[at + 1];
            at += 2;
        }
        else
        {
            const std::size_t n = std::min<std::size_t>({value, kSide - x, file.size() - at});
            std::copy_n(file.data() + at, n, pixels.data() + y * kSide + x);
            x += n;
            at += (value + 1u) & ~1u;
        }
    }
}

void BM_PlainRle8(benchmark::State& state)
{
    const std::vector<BYTE>& file = File(1);
    for (auto _ : state)
    {
        std::vector<BYTE> pixels(static_cast<std::size_t>(kSide) * kSide);
        DecodeRle8(file, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PlainRle8)->Unit(benchmark::kMillisecond);

void BM_StbLoad(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::vector<BYTE>& file = File(kind);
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
BENCHMARK(BM_StbLoad)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_ReadBitmap/0", "BM_StbLoad/0", "stb_image"},
         {"BM_ReadBitmap/1", "BM_PlainRle8", "a plain RLE8 decoder loop (no outside peer)"},
         {"BM_ReadBitmap/2", "BM_StbLoad/2", "stb_image"}});
}
