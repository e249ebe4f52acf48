// Measuring a 100-character text from a face's cached advances against the same table summed in
// a plain loop (no outside tool measures from a table built at open: the loop is the floor), and
// opening a face at a new size (its 256 advances, kerning and metrics) against loading the face
// and its 256 advances with FreeType, the work a program on FreeType would do.
#include "os2/fonts/CodePages.h"
#include "os2/fonts/FontCatalog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "os2/testing/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace
{
using namespace os2::fonts;

const BYTE kText[] =
    "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS 0123456789!?:;";
static_assert(sizeof kText - 1 == 99);
constexpr std::size_t kLength = 100;

std::size_t Helvetica()
{
    return static_cast<std::size_t>(FontCatalog::Instance().FindFace("Helvetica"));
}

void MeasureCached(benchmark::State& state)
{
    auto font = FontCatalog::Instance().Open(Helvetica(), 16, 16, 850);
    BYTE text[kLength];
    std::copy(kText, kText + 99, text);
    text[99] = '.';
    for (auto _ : state)
        benchmark::DoNotOptimize(font->MeasureString(text, kLength, false));
}

void MeasureTable(benchmark::State& state)
{
    auto font = FontCatalog::Instance().Open(Helvetica(), 16, 16, 850);
    const std::array<LONG, 256> advances = font->Advances();
    BYTE text[kLength];
    std::copy(kText, kText + 99, text);
    text[99] = '.';
    benchmark::DoNotOptimize(text);
    for (auto _ : state)
    {
        LONG total = 0;
        for (BYTE c : text)
            total += advances[c];
        benchmark::DoNotOptimize(total);
    }
}

void RealiseCatalogue(benchmark::State& state)
{
    LONG em = 8;
    for (auto _ : state)
    {
        // A size not open yet each time, so nothing comes from the cache.
        auto font = FontCatalog::Instance().Open(Helvetica(), em, em, 850);
        benchmark::DoNotOptimize(font.get());
        em = em == 200 ? 8 : em + 1;
    }
}

void RealiseFreeType(benchmark::State& state)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    const std::string file = FontCatalog::Instance().Entries()[Helvetica()].file;
    const char32_t* table = CodePageTable(850);
    FT_UInt em = 8;
    for (auto _ : state)
    {
        FT_Face face;
        FT_New_Face(library, file.c_str(), 0, &face);
        FT_Set_Pixel_Sizes(face, em, em);
        FT_Fixed total = 0;
        for (int c = 0; c < 256; ++c)
        {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, table[c]), FT_LOAD_TARGET_MONO, &advance);
            total += advance;
        }
        benchmark::DoNotOptimize(total);
        FT_Done_Face(face);
        em = em == 200 ? 8 : em + 1;
    }
    FT_Done_FreeType(library);
}

} // namespace

BENCHMARK(MeasureCached);
BENCHMARK(MeasureTable);
BENCHMARK(RealiseCatalogue);
BENCHMARK(RealiseFreeType);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"MeasureCached", "MeasureTable", "the same advances summed in a plain loop"},
         {"RealiseCatalogue", "RealiseFreeType", "FreeType: a face opened, a size set and 256 advances"}});
}
