// 10,000 typed keys through the application accelerator list with 50 registered accelerators,
// against a std::unordered_map from key code to handler holding the same 50 keys. Every key hits.
// Run: bash scripts/bench.sh BenchAccel (the ratio is printed after the table).
#include "gui/app/Accelerator.h"
#include "os2/testing/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kAccelerators = 50;
constexpr int kKeys = 10000;

// Ctrl+A ... Ctrl+Z, then Ctrl+Shift+A ...
USHORT KeyOf(int i)
{
    // i = 0 gives Ctrl+A, 25 gives Ctrl+Z, 26 starts again at A with Shift added, and 49 is
    // Ctrl+Shift+X. The fifty codes are therefore all different.
    return static_cast<USHORT>(KEY_MOD1 | (i >= 26 ? KEY_SHIFT : 0) | (512 + i % 26));
}

struct Counter
{
    // Compared with the number of keys at the end, so a run in which some key missed its handler
    // is reported as an error.
    long hits = 0;
    LONG Hit(Accelerator*)
    {
        ++hits;
        return 1;
    }
};

std::vector<KeyCode> TypedKeys()
{
    std::vector<KeyCode> keys;
    keys.reserve(kKeys);
    // 7 and 50 have no common factor, so the steps 0, 7, 14 and so on reach all fifty keys before
    // repeating. Each key comes up 200 times in the 10,000.
    for (int i = 0; i < kKeys; ++i)
        keys.emplace_back(KeyOf((i * 7) % kAccelerators));
    return keys;
}

void BM_AppAccelList(benchmark::State& state)
{
    Counter counter;
    AppAccelList list;
    std::vector<std::unique_ptr<Accelerator>> accels;
    for (int i = 0; i < kAccelerators; ++i)
    {
        auto a = std::make_unique<Accelerator>();
        // Ids start at 1, as GetItemId answers 0 when there is no item.
        a->InsertItem(static_cast<USHORT>(i + 1), KeyCode(KeyOf(i)));
        a->PushSelectHdl(Link::Create<&Counter::Hit>(&counter));
        list.Insert(a.get(), 0);
        accels.push_back(std::move(a));
    }
    const std::vector<KeyCode> keys = TypedKeys();
    for (auto _ : state)
        for (const KeyCode& k : keys)
            benchmark::DoNotOptimize(list.HandleKey(0, k, 0));
    if (counter.hits != static_cast<long>(state.iterations()) * kKeys)
        state.SkipWithError("a key was not used");
    // The list was given bare pointers while accels owns the objects, so they are taken off before
    // accels frees them.
    for (auto& a : accels)
        list.Remove(a.get());
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_AppAccelList);

void BM_UnorderedMap(benchmark::State& state)
{
    Counter counter;
    // Stands in as the argument that the handler expects; Hit does not look at it.
    Accelerator dummy;
    std::unordered_map<USHORT, Link> table;
    for (int i = 0; i < kAccelerators; ++i)
        table.emplace(KeyOf(i), Link::Create<&Counter::Hit>(&counter));
    const std::vector<KeyCode> keys = TypedKeys();
    for (auto _ : state)
        for (const KeyCode& k : keys)
        {
            const auto at = table.find(k.GetFullCode());
            // The handler is called here too, so both sides pay for the lookup and for the call.
            benchmark::DoNotOptimize(at != table.end() && at->second.Call(&dummy));
        }
    if (counter.hits != static_cast<long>(state.iterations()) * kKeys)
        state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_UnorderedMap);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv, {{"BM_AppAccelList", "BM_UnorderedMap", "std::unordered_map from key code to handler"}});
}
