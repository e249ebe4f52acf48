// Putting 1 MB of text on the clipboard and taking it off again (16 texts of 65530 characters,
// the longest a String holds, each through Clipboard::CopyString and PasteString) against
// copying the same bytes there and back with memcpy.
// Run: bash scripts/bench.sh BenchClipboard
#include "gui/app/Application.h"
#include "gui/app/Clipboard.h"
#include "gui/app/main/AppMain.h"
#include "os2/testing/BenchRatio.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// 16 times 65530 is 1,048,480 bytes, just short of the 1,048,576 of a full megabyte.
constexpr int kChunks = 16;
constexpr USHORT kChunk = 65530;

class BenchApp : public Application
{
public:
    void Main(int, char**) override {}
};

struct Setup
{
    // The members are built before this body runs, so the application object has already published
    // the LUDATA record that InitPresentation fills.
    Setup()
    {
        InitPresentation();
        std::string text(kChunk, ' ');
        // A USHORT counter is enough, because 65530 lies below its limit of 65535 and the loop can
        // end.
        for (USHORT i = 0; i < kChunk; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        chunk = String(text.c_str(), kChunk);
    }
    BenchApp app;
    String chunk;
};

Setup& TheSetup()
{
    // Built on the first call and then shared, so the presentation is started once for both
    // benchmarks.
    static Setup setup;
    return setup;
}

void BM_ClipboardCopyPaste1MB(benchmark::State& state)
{
    const String& chunk = TheSetup().chunk;
    for (auto _ : state)
        for (int i = 0; i < kChunks; ++i)
        {
            Clipboard::Clear();
            Clipboard::CopyString(chunk);
            const String back = Clipboard::PasteString();
            // Checks the length alone; the characters are not compared.
            if (back.Len() != kChunk)
                state.SkipWithError("the text did not come back whole");
        }
    state.SetBytesProcessed(state.iterations() * kChunks * kChunk);
}
BENCHMARK(BM_ClipboardCopyPaste1MB);

void BM_Memcpy1MB(benchmark::State& state)
{
    const String& chunk = TheSetup().chunk;
    std::vector<char> there(kChunk + 1), back(kChunk + 1);
    for (auto _ : state)
        for (int i = 0; i < kChunks; ++i)
        {
            // The extra byte carries the terminating zero along.
            std::memcpy(there.data(), chunk.GetStr(), kChunk + 1u);
            // Keeps the compiler from dropping a copy whose result nobody reads.
            benchmark::DoNotOptimize(there.data());
            std::memcpy(back.data(), there.data(), kChunk + 1u);
            benchmark::DoNotOptimize(back.data());
        }
    state.SetBytesProcessed(state.iterations() * kChunks * kChunk);
}
BENCHMARK(BM_Memcpy1MB);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_ClipboardCopyPaste1MB", "BM_Memcpy1MB", "memcpy of the same bytes there and back"}});
}
