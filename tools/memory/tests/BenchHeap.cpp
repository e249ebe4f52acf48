// The tools heap against the C library's malloc/free for small blocks (8 to 256 bytes) with
// mixed lifetimes: a working set of live blocks in which a random block is replaced at every
// step, and bursts that allocate a batch and free it in random order. Also std::string built by
// appends, on operator new (the tools heap in the release build) and on malloc. Each prints its
// time as a ratio to malloc's, round by round; the heap with thread safety on is also held against
// itself with it off.
//
// glibc hands a freed block back to the next request of its size and merges later; the tools
// heap merges at once and takes the first fit in list order. To compare with glibc merging at
// once too, run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0:glibc.malloc.mxfast=0.
#include "os2/testing/BenchRatio.h"
#include "tools/memory/Heap.h"
#include "tools/memory/Locks.h"

#include <cstdlib>
#include <new>
#include <random>
#include <string>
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

template <class T> struct MallocAllocator
{
    using value_type = T;
    MallocAllocator() = default;
    template <class U> MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        if (void* p = std::malloc(n * sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U> bool operator==(const MallocAllocator<U>&) const { return true; }
};

// Texts of up to 64 KB built by 16-byte appends, and many short texts (most of them beyond the
// small-string buffer) built and dropped.
template <class Text> void BuildStrings(benchmark::State& state)
{
    const std::size_t target = static_cast<std::size_t>(state.range(0));
    const char piece[] = "0123456789abcdef";
    for (auto _ : state)
    {
        Text text;
        while (text.size() < target)
            text.append(piece, 16);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(target));
}

void BM_StringToolsHeap(benchmark::State& s)
{
    BuildStrings<std::string>(s);
}
void BM_StringMalloc(benchmark::State& s)
{
    BuildStrings<std::basic_string<char, std::char_traits<char>, MallocAllocator<char>>>(s);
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
BENCHMARK(BM_StringToolsHeap)->Arg(256)->Arg(65536);
BENCHMARK(BM_StringMalloc)->Arg(256)->Arg(65536);

int main(int argc, char** argv)
{
    const std::string malloc = "glibc malloc/free";
    const std::string unlocked = "the tools heap with thread safety off";
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_MixedToolsHeap/100", "BM_MixedMalloc/100", malloc},
         {"BM_MixedToolsHeap/10000", "BM_MixedMalloc/10000", malloc},
         {"BM_MixedToolsHeapThreadSafe/100", "BM_MixedMalloc/100", malloc},
         {"BM_MixedToolsHeapThreadSafe/10000", "BM_MixedMalloc/10000", malloc},
         {"BM_MixedToolsHeapThreadSafe/100", "BM_MixedToolsHeap/100", unlocked},
         {"BM_MixedToolsHeapThreadSafe/10000", "BM_MixedToolsHeap/10000", unlocked},
         {"BM_BurstToolsHeap", "BM_BurstMalloc", malloc},
         {"BM_StringToolsHeap/256", "BM_StringMalloc/256", "std::string on malloc"},
         {"BM_StringToolsHeap/65536", "BM_StringMalloc/65536", "std::string on malloc"}});
}
