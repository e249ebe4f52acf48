// 10,000 entries inserted into a list box and read back, against the same with a
// std::vector<std::string>; prints the ratio.
// Run: build/release/bench/BenchListBoxEntries
#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
#include "gui/controls/ListBox.h"
#include "os2/testing/BenchRatio.h"
#include "os2/pm/WinQueue.h"
#include "os2/testing/Os2Testing.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kEntries = 10000;

struct BenchApp : Application
{
    void Main(int, char**) override {}
};

Window* g_parent = nullptr;

std::string EntryText(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "Package file %05d.zip", i);
    return text;
}

void BM_ListBoxInsertRead(benchmark::State& state)
{
    std::vector<String> texts;
    for (int i = 0; i < kEntries; ++i)
        texts.emplace_back(EntryText(i).c_str());
    for (auto _ : state)
    {
        ListBox list(g_parent);
        for (const String& t : texts)
            list.InsertEntry(t);
        std::size_t total = 0;
        for (USHORT i = 0; i < kEntries; ++i)
            total += list.GetEntry(i).Len();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ListBoxInsertRead)->Unit(benchmark::kMillisecond);

void BM_VectorInsertRead(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (int i = 0; i < kEntries; ++i)
        texts.push_back(EntryText(i));
    for (auto _ : state)
    {
        std::vector<std::string> list;
        for (const std::string& t : texts)
            list.push_back(t);
        std::size_t total = 0;
        for (int i = 0; i < kEntries; ++i)
            total += std::string(list[static_cast<std::size_t>(i)]).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VectorInsertRead)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    os2::testing::Reset();
    BenchApp app;
    if (!InitPresentation())
        return 1;
    int rc = 0;
    {
        WorkWindow window(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
        g_parent = &window;
        rc = RunBenchmarksWithRatios(argc, argv, {{"BM_ListBoxInsertRead", "BM_VectorInsertRead", "std::vector<std::string> insert and read"}});
        g_parent = nullptr;
    }
    LUDATA* d = GetLUData();
    DeInitLU();
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return rc;
}
