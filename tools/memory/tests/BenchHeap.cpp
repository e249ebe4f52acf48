// The tools heap against the C library's malloc/free for small blocks (8 to 256 bytes) with
// mixed lifetimes: a working set of live blocks in which a random block is replaced at every
// step, and bursts that allocate a batch and free it in random order.
#include "tools/memory/Heap.h"
#include "tools/memory/Locks.h"

#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
struct ToolsHeap
{
    static void* Alloc(ULONG n) { return LuMemAlloc(n, 0); }
    static void Free(void* p) { LuMemFree(p); }
};

struct CHeap
{
    static void* Alloc(ULONG n) { return std::malloc(n); }
    static void Free(void* p) { std::free(p); }
};

struct Script
{
    std::vector<ULONG> sizes;
    std::vector<std::size_t> slots;
};

const Script& MakeScript(std::size_t liveBlocks)
{
    static std::vector<std::pair<std::size_t, Script>> scripts;
    for (auto& s : scripts)
        if (s.first == liveBlocks)
            return s.second;
    std::mt19937 rng(42);
    Script s;
    for (int i = 0; i < 1 << 16; ++i)
    {
        s.sizes.push_back(8 + rng() % 249);
        s.slots.push_back(rng() % liveBlocks);
    }
    scripts.emplace_back(liveBlocks, std::move(s));
    return scripts.back().second;
}

template <class Heap> void MixedLifetimes(benchmark::State& state, bool threadSafe)
{
    const auto liveBlocks = static_cast<std::size_t>(state.range(0));
    const Script& script = MakeScript(liveBlocks);
    if (threadSafe)
        EnableMultiThread(TRUE);
    std::vector<void*> live(liveBlocks);
    for (std::size_t i = 0; i < liveBlocks; ++i)
        live[i] = Heap::Alloc(script.sizes[i]);
    std::size_t step = 0;
    for (auto _ : state)
    {
        const std::size_t k = step++ & 0xFFFF;
        void*& slot = live[script.slots[k]];
        Heap::Free(slot);
        slot = Heap::Alloc(script.sizes[k]);
        benchmark::DoNotOptimize(slot);
    }
    for (void* p : live)
        Heap::Free(p);
    if (threadSafe)
        EnableMultiThread(FALSE);
    state.SetItemsProcessed(state.iterations());
}

template <class Heap> void Bursts(benchmark::State& state)
{
    const Script& script = MakeScript(1000);
    std::vector<void*> batch(1000);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < batch.size(); ++i)
            batch[i] = Heap::Alloc(script.sizes[i]);
        for (std::size_t i = 0; i < batch.size(); ++i)
        {
            void*& p = batch[script.slots[i]];
            Heap::Free(p);
            p = nullptr;
        }
        for (void* p : batch)
            Heap::Free(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch.size()));
}

void BM_MixedToolsHeap(benchmark::State& s)
{
    MixedLifetimes<ToolsHeap>(s, false);
}
void BM_MixedToolsHeapThreadSafe(benchmark::State& s)
{
    MixedLifetimes<ToolsHeap>(s, true);
}
void BM_MixedMalloc(benchmark::State& s)
{
    MixedLifetimes<CHeap>(s, false);
}
void BM_BurstToolsHeap(benchmark::State& s)
{
    Bursts<ToolsHeap>(s);
}
void BM_BurstMalloc(benchmark::State& s)
{
    Bursts<CHeap>(s);
}
} // namespace

BENCHMARK(BM_MixedToolsHeap)->Arg(100)->Arg(10000);
BENCHMARK(BM_MixedToolsHeapThreadSafe)->Arg(100)->Arg(10000);
BENCHMARK(BM_MixedMalloc)->Arg(100)->Arg(10000);
BENCHMARK(BM_BurstToolsHeap);
BENCHMARK(BM_BurstMalloc);

BENCHMARK_MAIN();
