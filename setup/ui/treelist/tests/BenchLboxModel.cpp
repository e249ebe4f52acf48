// The tree list model against the standard containers on 100,000 entries, the repetitions of
// each pair interleaved (the peers named in the output):
// - sorted insertion of random texts / std::map<std::string,int> insertion of the same texts;
// - unsorted append / std::vector<std::unique_ptr<...>> push_back;
// - Resort (ascending and descending in turn) / std::stable_sort of the same nodes;
// and the time per entry at 100,000 against 1,000 entries (a tree of ten children per entry) of
// GetAbsPos after a batch of inserts, and of expanding all, GetVisibleCount, collapsing all.
// Run: bash scripts/bench.sh BenchLboxModel
#include "os2/testing/BenchRatio.h"
#include "setup/ui/treelist/LboxModel.h"
#include "setup/ui/treelist/LboxView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kEntries = 100000;

// The models know only LboxNode; CompareBenchNodes casts back to this type to reach the text.
struct BenchNode : LboxNode
{
    std::string m_text;
};

// The casts hold only because the models that use this handler contain nothing but BenchNodes.
LONG CompareBenchNodes(void*, void* arg)
{
    auto* nodes = static_cast<LboxCompareNodes*>(arg);
    const int r = static_cast<BenchNode*>(nodes->m_first)
                      ->m_text.compare(static_cast<BenchNode*>(nodes->m_second)->m_text);
    return r == 0 ? LBOXCOMPARE_EQUAL : r < 0 ? LBOXCOMPARE_LESS : LBOXCOMPARE_GREATER;
}

// The texts are made once, on the first call, from a fixed seed, so the model and its peers work
// on the same input in every run. Callers fetch them before the timed loop.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = []
    {
        std::mt19937 rng(112);
        std::vector<std::string> v(kEntries);
        for (std::string& t : v)
        {
            t.resize(12);
            for (char& c : t)
                c = static_cast<char>('a' + rng() % 26);
        }
        return v;
    }();
    return texts;
}

// The caller takes over the node: StableSort wraps it in a unique_ptr, the others hand it to a
// model.
BenchNode* NewNode(const std::string& text)
{
    auto* node = new BenchNode;
    node->m_text = text;
    return node;
}

void SortedInsert(benchmark::State& state)
{
    const std::vector<std::string>& texts = Texts();
    for (auto _ : state)
    {
        // The model is created and destroyed inside the loop, so its teardown is timed too, as is
        // that of the map in MapInsert.
        LboxModel model;
        // The handler and the sort mode must be set before the first Insert, since they decide
        // where each node goes.
        model.SetCompareHdl(Link(nullptr, &CompareBenchNodes));
        model.SetSortMode(LBOXSORT_ASCENDING);
        for (const std::string& t : texts)
            model.Insert(NewNode(t), nullptr);
        benchmark::DoNotOptimize(model.First());
    }
    // Counts entries instead of passes, so the reported rate is per entry.
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void MapInsert(benchmark::State& state)
{
    const std::vector<std::string>& texts = Texts();
    for (auto _ : state)
    {
        std::map<std::string, int> map;
        int i = 0;
        // A repeated text would not be added again, but among 26^12 possible texts a repeat within
        // 100,000 is very unlikely.
        for (const std::string& t : texts)
            map.emplace(t, i++);
        benchmark::DoNotOptimize(map.begin());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void UnsortedAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        LboxModel model;
        // The nodes carry no text and no compare handler is set, so this measures allocation and
        // linking alone.
        for (int i = 0; i < kEntries; ++i)
            model.Insert(new BenchNode, nullptr, LBOX_APPEND);
        benchmark::DoNotOptimize(model.Last());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void VectorPushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        // One allocation per node, as in UnsortedAppend, so that the two differ only in the
        // container.
        std::vector<std::unique_ptr<BenchNode>> v;
        for (int i = 0; i < kEntries; ++i)
            v.push_back(std::make_unique<BenchNode>());
        benchmark::DoNotOptimize(v.back().get());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void Resort(benchmark::State& state)
{
    LboxModel model;
    model.SetCompareHdl(Link(nullptr, &CompareBenchNodes));
    // The model is filled before the timed loop, so only sorting is measured.
    for (const std::string& t : Texts())
        model.Insert(NewNode(t), nullptr);
    bool descending = false;
    for (auto _ : state)
    {
        // The other way round each time, so that every pass really sorts.
        model.SetSortMode(descending ? LBOXSORT_DESCENDING : LBOXSORT_ASCENDING);
        descending = !descending;
        model.Resort();
        benchmark::DoNotOptimize(model.First());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void StableSort(benchmark::State& state)
{
    // The nodes are owned here in insertion order while the raw pointers are sorted, so a pass
    // moves pointers and never the texts.
    std::vector<std::unique_ptr<BenchNode>> owned;
    std::vector<BenchNode*> nodes;
    for (const std::string& t : Texts())
    {
        owned.emplace_back(NewNode(t));
        nodes.push_back(owned.back().get());
    }
    // Alternates like Resort: the first pass sorts random input, each later one input in the
    // opposite order.
    bool descending = false;
    for (auto _ : state)
    {
        if (descending)
            std::stable_sort(nodes.begin(), nodes.end(),
                             [](const BenchNode* a, const BenchNode* b) { return a->m_text > b->m_text; });
        else
            std::stable_sort(nodes.begin(), nodes.end(),
                             [](const BenchNode* a, const BenchNode* b) { return a->m_text < b->m_text; });
        descending = !descending;
        benchmark::DoNotOptimize(nodes.front());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

// n entries, ten children to each entry in breadth-first order, ten at top level.
std::vector<LboxNode*> BuildTree(LboxModel& model, int n)
{
    std::vector<LboxNode*> nodes;
    nodes.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        // Entry 25 gets nodes[25 / 10 - 1], that is nodes[1], as its parent, and entries 10 to 19
        // get nodes[0]. A parent always has a smaller index than its child, so it already exists.
        LboxNode* parent = i < 10 ? nullptr : nodes[static_cast<std::size_t>(i / 10 - 1)];
        nodes.push_back(new BenchNode);
        model.Insert(nodes.back(), parent);
    }
    return nodes;
}

constexpr int kBatch = 10;

void AbsPosAfterInserts(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    LboxModel model;
    const std::vector<LboxNode*> nodes = BuildTree(model, n);
    std::mt19937 rng(113);
    LboxNode* batch[kBatch];
    for (auto _ : state)
    {
        // Ten inserts at the front of random parents come before each query, so GetAbsPos never
        // runs on an unchanged list.
        for (LboxNode*& b : batch)
        {
            b = new BenchNode;
            model.Insert(b, nodes[rng() % nodes.size()], 0);
        }
        benchmark::DoNotOptimize(model.GetAbsPos(batch[kBatch - 1]));
        // Takes the tree back to n entries, so every pass works at the same size. Parents are
        // drawn from nodes and never from the batch, so no batch entry is the child of another.
        for (LboxNode* b : batch)
            model.Remove(b);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void ExpandAllVisibleCount(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    LboxModel model;
    LboxView view;
    // The view is attached before the tree is built, so it is already there for every insertion.
    view.AttachModel(&model);
    BuildTree(model, n);
    for (auto _ : state)
    {
        for (LboxNode* e = model.First(); e; e = model.Next(e))
            if (e->HasChildren())
                model.Expand(&view, e);
        benchmark::DoNotOptimize(model.GetVisibleCount(&view));
        // Collapsing everything gives the next pass entries to expand again; otherwise only the
        // first pass would do the full work.
        for (LboxNode* e = model.First(); e; e = model.Next(e))
            model.Collapse(&view, e);
        benchmark::DoNotOptimize(model.GetVisibleCount(&view));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Gives both sides of each pair the same time unit in the table.
#define PAIR_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)
PAIR_BENCHMARK(SortedInsert);
PAIR_BENCHMARK(MapInsert);
PAIR_BENCHMARK(UnsortedAppend);
PAIR_BENCHMARK(VectorPushBack);
PAIR_BENCHMARK(Resort);
PAIR_BENCHMARK(StableSort);
// Each Arg adds a suffix to the name, "/1000" or "/100000", and main builds the same names as
// strings, so a change of kEntries must be carried over there.
BENCHMARK(AbsPosAfterInserts)->Arg(1000)->Arg(kEntries)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExpandAllVisibleCount)->Arg(1000)->Arg(kEntries)->Unit(benchmark::kMicrosecond);

// After the table: the ratio of the median CPU times of each pair, and of the time per entry
// at 100,000 to that at 1,000, with the range over the repetitions.
} // namespace

int main(int argc, char** argv)
{
    // The names must match the registered functions exactly, as they are how the results are
    // paired.
    RatioReporter reporter(
        {{"SortedInsert", "MapInsert", "std::map<std::string,int> insertion of the same texts"},
         {"UnsortedAppend", "VectorPushBack", "std::vector<std::unique_ptr<...>> push_back"},
         {"Resort", "StableSort", "std::stable_sort of the same nodes"}});
    // The scale of 100000 / 1000.0 = 100 allows for the hundredfold number of entries: a pass that
    // takes 100 times as long counts as equal per entry.
    for (const char* name : {"AbsPosAfterInserts", "ExpandAllVisibleCount"})
        reporter.AddPair(std::string(name) + "/100000", std::string(name) + "/1000",
                         "itself on 1,000 entries, per entry (no outside peer)", kEntries / 1000.0);
    return RunBenchmarksWithRatios(argc, argv, reporter);
}
