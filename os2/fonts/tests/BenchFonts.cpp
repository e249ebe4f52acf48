// Measuring a 100-character text from the cached advances against summing FreeType's advances
// for it (face loaded, size set), and opening a face at a new size (its 256 advances, kerning
// and metrics) against loading the face and its 256 advances with FreeType. Prints each ratio.
#include "os2/fonts/CodePages.h"
#include "os2/fonts/FontCatalog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <benchmark/benchmark.h>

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

void MeasureFreeType(benchmark::State& state)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, FontCatalog::Instance().Entries()[Helvetica()].file.c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, 16, 16);
    const char32_t* table = CodePageTable(850);
    BYTE text[kLength];
    std::copy(kText, kText + 99, text);
    text[99] = '.';
    for (auto _ : state)
    {
        FT_Fixed total = 0;
        for (BYTE c : text)
        {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, table[c]), FT_LOAD_TARGET_MONO, &advance);
            total += advance;
        }
        benchmark::DoNotOptimize(total);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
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

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> medians;
};
} // namespace

BENCHMARK(MeasureCached)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MeasureFreeType)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RealiseCatalogue)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RealiseFreeType)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    if (!FontCatalog::Instance().IsAvailable())
    {
        std::printf("fonts not installed: nothing to measure\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* a, const char* b)
    {
        const double x = reporter.medians[a], y = reporter.medians[b];
        return y > 0 ? x / y : 0.0;
    };
    std::printf("ratio measure 100 characters, cached advances / FT_Get_Advance sum: %.4f\n",
                ratio("MeasureCached", "MeasureFreeType"));
    std::printf("ratio open a face at a new size / FreeType face and 256 advances: %.2f\n",
                ratio("RealiseCatalogue", "RealiseFreeType"));
    benchmark::Shutdown();
    return 0;
}
