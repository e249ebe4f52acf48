// The size of a 100-character text from the realised font's width table against summing
// FreeType's advances for it (face loaded, size set), and realising a font (matching it and
// building its width table) against setting a size in a loaded face and taking its 256 advances
// from FreeType. Prints each ratio.
#include "gui/base/DeviceMaps.h"
#include "gui/base/LuData.h"
#include "gui/base/PSCache.h"
#include "gui/base/RealizedFont.h"
#include "gui/base/VirtualDevice.h"
#include "os2/fonts/CodePages.h"
#include "os2/fonts/FontCatalog.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "os2/testing/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
const char kText[] =
    "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS 0123456789!?:;.";
static_assert(sizeof kText - 1 == 100);

// The library's global record for the run.
struct Library
{
    Library()
    {
        data = std::make_unique<LUDATA>();
        data->psCache.reset(new PSCache);
        SetLUData(data.get());
    }
    ~Library()
    {
        DeleteGlobalRealizedFontList();
        delete data->fonts.deviceFonts;
        data->psCache.reset();
        SetLUData(nullptr);
    }
    std::unique_ptr<LUDATA> data;
};

std::string HelveticaFile()
{
    const auto& catalog = os2::fonts::FontCatalog::Instance();
    return catalog.Entries()[static_cast<std::size_t>(catalog.FindFace("Helvetica"))].file;
}

void TextSizeLibrary(benchmark::State& state)
{
    Library library;
    {
        VirtualDevice dev;
        dev.SetFont(Font(String("Helvetica"), Size(0, 16)));
        const String text(kText);
        for (auto _ : state)
            benchmark::DoNotOptimize(dev.GetTextSize(text));
    }
}

// FreeType's advances at `flags`: hinted for the device's monochrome glyphs, or unhinted,
// which FreeType answers from the metrics table without loading the glyph.
void TextSizeFreeType(benchmark::State& state, FT_Int32 flags)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, HelveticaFile().c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, 16, 16);
    const char32_t* table = os2::fonts::CodePageTable(850);
    for (auto _ : state)
    {
        FT_Fixed total = 0;
        for (const char c : std::string(kText, 100))
        {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, table[static_cast<unsigned char>(c)]), flags, &advance);
            total += advance;
        }
        benchmark::DoNotOptimize(total);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void RealiseLibrary(benchmark::State& state)
{
    Library library;
    {
        VirtualDevice dev;
        LONG em = 8;
        const String x("x");
        for (auto _ : state)
        {
            // More sizes than the list keeps idle: every round matches and measures anew.
            dev.SetFont(Font(String("Helvetica"), Size(0, em)));
            benchmark::DoNotOptimize(dev.GetTextSize(x));
            em = em == 200 ? 8 : em + 1;
        }
    }
}

void RealiseFreeType(benchmark::State& state)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, HelveticaFile().c_str(), 0, &face);
    const char32_t* table = os2::fonts::CodePageTable(850);
    FT_UInt em = 8;
    for (auto _ : state)
    {
        FT_Set_Pixel_Sizes(face, em, em);
        FT_Fixed total = 0;
        for (int c = 0; c < 256; ++c)
        {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, table[c]), FT_LOAD_TARGET_MONO, &advance);
            total += advance;
        }
        benchmark::DoNotOptimize(total);
        em = em == 200 ? 8 : em + 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
} // namespace

BENCHMARK(TextSizeLibrary)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(TextSizeFreeType, Hinted, FT_LOAD_TARGET_MONO)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(TextSizeFreeType, Unhinted, FT_LOAD_NO_HINTING)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RealiseLibrary)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RealiseFreeType)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"TextSizeLibrary", "TextSizeFreeType/Hinted"},
                                    {"TextSizeLibrary", "TextSizeFreeType/Unhinted"},
                                    {"RealiseLibrary", "RealiseFreeType"}});
}
