// The size of a 100-character text, through OutputDevice::GetTextSize and through
// GpiQueryTextBox, against the same width table (the realised font's) summed in a plain loop:
// no outside tool measures from a table built at open, so the plain loop is the floor. And
// realising a font (matching it and building its width table) against setting a size in a loaded
// face and taking its 256 advances from FreeType, the work a program on FreeType would do.
#include "gui/base/DeviceMaps.h"
#include "gui/base/LuData.h"
#include "gui/base/PSCache.h"
#include "gui/base/RealizedFont.h"
#include "gui/base/VirtualDevice.h"
#include "os2/fonts/CodePages.h"
#include "os2/fonts/FontCatalog.h"
#include "os2/gpi/Gpi.h"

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
        data->fonts.deviceFonts.reset();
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

// The realised font's own table, copied out, summed as a plain loop would and rounded as the
// device rounds its 1/18 pixels.
void TextSizeTable(benchmark::State& state)
{
    Library library;
    LONG widths[256];
    {
        VirtualDevice dev;
        dev.SetFont(Font(String("Helvetica"), Size(0, 16)));
        dev.GetTextSize(String("x"));
        std::copy(std::begin(dev.ImplGetRealizedFont()->widths), std::end(dev.ImplGetRealizedFont()->widths),
                  widths);
    }
    const char* text = kText;
    benchmark::DoNotOptimize(text);
    for (auto _ : state)
    {
        LONG sum = 0;
        for (int i = 0; i < 100; ++i)
            sum += widths[static_cast<unsigned char>(text[i])];
        benchmark::DoNotOptimize((sum + 9) / 18);
    }
}

void TextBoxGpi(benchmark::State& state)
{
    Library library;
    {
        VirtualDevice dev;
        dev.SetFont(Font(String("Helvetica"), Size(0, 16)));
        dev.GetTextSize(String("x"));
        const HPS ps = dev.GetPS();
        POINTL box[TXTBOX_COUNT];
        for (auto _ : state)
        {
            GpiQueryTextBox(ps, 100, kText, TXTBOX_COUNT, box);
            benchmark::DoNotOptimize(box);
        }
    }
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

BENCHMARK(TextSizeLibrary);
BENCHMARK(TextBoxGpi);
BENCHMARK(TextSizeTable);
BENCHMARK(RealiseLibrary);
BENCHMARK(RealiseFreeType);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"TextSizeLibrary", "TextSizeTable", "the same width table summed in a plain loop"},
         {"TextBoxGpi", "TextSizeTable", "the same width table summed in a plain loop"},
         {"RealiseLibrary", "RealiseFreeType", "FreeType: a size set and 256 advances"}});
}
