// Container inserts and removals at random positions in a list of 100,000 pointers against
// std::vector, and Table lookups among 100,000 keys against a sorted std::vector searched with
// std::lower_bound (the same layout and search a Table has) and against std::map.
// Run: bash scripts/bench.sh BenchContainer
#include "os2/testing/BenchRatio.h"
#include "tools/containers/Container.h"
#include "tools/containers/Table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace
{

constexpr ULONG kEntries = 100000;
// 16384 steps, so Positions holds 32768 numbers.
constexpr size_t kSteps = 1 << 14;

// The pointers serve only as distinct values; the benchmarks never read through them.
void* P(std::uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

// The same random positions for every contender: an insert position and a removal position per step.
const std::vector<ULONG>& Positions()
{
    static const std::vector<ULONG> positions = []
    {
        std::mt19937 rng(104);
        std::vector<ULONG> v(2 * kSteps);
        // Even entries are insert positions and may equal kEntries, which appends. Odd entries are
        // removal positions below kEntries, valid because the list holds one more element at that
        // moment.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = rng() % (i % 2 ? kEntries : kEntries + 1);
        return v;
    }();
    return positions;
}

void ContainerInsertRemove(benchmark::State& state, USHORT blockSize, USHORT initSize, USHORT reSize)
{
    Container c(blockSize, initSize, reSize);
    for (ULONG i = 0; i < kEntries; ++i)
        c.Insert(P(i + 1), CONTAINER_ENTRY_NOTFOUND);
    const std::vector<ULONG>& pos = Positions();
    size_t i = 0;
    // Each iteration inserts one element and removes one, so the list is back at kEntries and the
    // prepared positions stay in range.
    for (auto _ : state)
    {
        c.Insert(P(7), pos[i]);
        benchmark::DoNotOptimize(c.Remove(pos[i + 1]));
        // Moves on by one insert and removal pair. The size is even, so i stays even after
        // wrapping and the two kinds of position are not swapped.
        i = (i + 2) % pos.size();
    }
    // An insert and a removal count as two items.
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_ContainerInsertRemove_1024(benchmark::State& state)
{
    ContainerInsertRemove(state, 1024, 16, 16);
}
BENCHMARK(BM_ContainerInsertRemove_1024);

void BM_ContainerInsertRemove_16368(benchmark::State& state)
{
    ContainerInsertRemove(state, 16368, 16, 16);
}
BENCHMARK(BM_ContainerInsertRemove_16368);

void BM_VectorInsertRemove(benchmark::State& state)
{
    std::vector<void*> v;
    for (ULONG i = 0; i < kEntries; ++i)
        v.push_back(P(i + 1));
    const std::vector<ULONG>& pos = Positions();
    size_t i = 0;
    for (auto _ : state)
    {
        v.insert(v.begin() + pos[i], P(7));
        // Taken anew after the insert, which may reallocate and invalidate earlier iterators.
        auto it = v.begin() + pos[i + 1];
        // Reads the element before erasing it, to match Container::Remove, which returns the
        // removed pointer.
        benchmark::DoNotOptimize(*it);
        v.erase(it);
        i = (i + 2) % pos.size();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_VectorInsertRemove);

// Random distinct keys and a lookup order over them.
struct Keys
{
    std::vector<ULONG> keys;
    std::vector<ULONG> lookups;
};

const Keys& TableKeys()
{
    static const Keys keys = []
    {
        std::mt19937 rng(105);
        Keys k;
        // Filters out repeated random numbers, so the contenders hold exactly kEntries entries;
        // Table::Insert would refuse a repeated key.
        std::map<ULONG, bool> seen;
        while (k.keys.size() < kEntries)
        {
            ULONG key = rng();
            if (seen.emplace(key, true).second)
                k.keys.push_back(key);
        }
        // Lookups are drawn from the stored keys, so each one is a hit and misses are not
        // measured.
        for (size_t i = 0; i < kSteps; ++i)
            k.lookups.push_back(k.keys[rng() % kEntries]);
        return k;
    }();
    return keys;
}

void BM_TableLookup(benchmark::State& state)
{
    const Keys& k = TableKeys();
    Table t(16, 16);
    // Filling happens before the timed loop. Setting the lowest bit keeps the stored pointer from
    // being null even for key 0.
    for (ULONG key : k.keys)
        t.Insert(key, P(key | 1));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(t.Get(k.lookups[i]));
        i = (i + 1) % k.lookups.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableLookup);

void BM_MapLookup(benchmark::State& state)
{
    const Keys& k = TableKeys();
    std::map<ULONG, void*> m;
    for (ULONG key : k.keys)
        m.emplace(key, P(key | 1));
    size_t i = 0;
    for (auto _ : state)
    {
        // The result of find is used without a check for end because the lookup keys are all
        // present.
        benchmark::DoNotOptimize(m.find(k.lookups[i])->second);
        i = (i + 1) % k.lookups.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapLookup);

void BM_SortedVectorLookup(benchmark::State& state)
{
    const Keys& k = TableKeys();
    std::vector<std::pair<ULONG, void*>> v;
    for (ULONG key : k.keys)
        v.emplace_back(key, P(key | 1));
    // Sorted once after filling. Pairs compare by key first, and as the keys are distinct the
    // pointers never decide.
    std::sort(v.begin(), v.end());
    size_t i = 0;
    for (auto _ : state)
    {
        const ULONG key = k.lookups[i];
        const auto it = std::lower_bound(
            v.begin(), v.end(), key, [](const std::pair<ULONG, void*>& e, ULONG x) { return e.first < x; });
        // lower_bound only gives the first key not below the wanted one, so equality is tested as
        // well, as SearchKey does.
        benchmark::DoNotOptimize(it != v.end() && it->first == key ? it->second : nullptr);
        i = (i + 1) % k.lookups.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortedVectorLookup);

} // namespace

int main(int argc, char** argv)
{
    // Each row names a benchmark and the one it is set against. The names must match the functions
    // registered with BENCHMARK, so renaming one means changing it here too.
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_ContainerInsertRemove_1024", "BM_VectorInsertRemove", "std::vector insert and erase"},
         {"BM_ContainerInsertRemove_16368", "BM_VectorInsertRemove", "std::vector insert and erase"},
         {"BM_TableLookup", "BM_SortedVectorLookup", "std::lower_bound in a sorted std::vector"},
         {"BM_TableLookup", "BM_MapLookup", "std::map::find"}});
}
