// Reading a 10,000-key INI file (100 groups of 100 keys) with Config; the file is the one that
// scripts/bench-config-configparser.py reads with Python's configparser, which prints the ratio.
// Run: bash scripts/bench.sh BenchConfig
#include "gui/app/Config.h"
#include "os2/DosFile.h"
#include "os2/testing/Os2Testing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
std::string MakeIni()
{
    std::string text;
    char line[96];
    for (int g = 0; g < 100; ++g)
    {
        std::snprintf(line, sizeof line, "[group%03d]\r\n", g);
        text += line;
        for (int k = 0; k < 100; ++k)
        {
            std::snprintf(line, sizeof line, "key%03d = value %d of group %d\r\n", k, k * 7919 % 10007, g);
            text += line;
        }
        text += "\r\n";
    }
    return text;
}

void BM_ConfigRead10000Keys(benchmark::State& state)
{
    os2::testing::FreshRoot root;
    const std::string text = MakeIni();
    HFILE h = 0;
    ULONG action = 0, written = 0;
    DosOpen("C:\\bench.ini", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
            OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    DosWrite(h, text.data(), static_cast<ULONG>(text.size()), &written);
    DosClose(h);
    for (auto _ : state)
    {
        Config cfg{String("C:\\bench.ini")};
        cfg.SetGroup("group099");
        benchmark::DoNotOptimize(cfg.ReadKey(String("key099")));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ConfigRead10000Keys)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
