// Writing generated scripts of long member lists and deep chains, and converting INF paths of
// many levels: the time per element (per byte of identifiers for the paths), shown as the counter
// per_element, should stay flat across the sizes. No outside tool writes this language: each
// writer case is held against parsing and building the same script, each timed in its own
// benchmark and the two interleaved.
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoObject.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "setup/script/KoScriptWriter.h"
#include "setup/script/tests/KoInfTestSupport.h"
#include "tools/stream/LuMemoryStream.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// What the generated items refer to: ROOT as their module and P as their profile, which itself
// needs the directory D.
const char kHead[] = "Installation INSTALLATION\n Mode = STANDALONE;\nEnd\n"
                     "Directory D\n HostName = \"LU\";\nEnd\n"
                     "Module ROOT\n Name = \"R\";\nEnd\n"
                     "Profile P\n ModuleID = ROOT;\n Name = \"p.ini\";\n Dir = D;\nEnd\n";

// All items join the one module ROOT and the one profile P, so the count is the length of a single
// member list. Any search through that list per item would show as a rising time per element.
std::string ProfileItems(int count)
{
    std::string text = kHead;
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        text += "ProfileItem PI" + n + "\n ModuleID = ROOT;\n ProfileID = P;\n Section = \"S\";\n Key = \"K" +
                n + "\";\nEnd\n";
    }
    return text;
}

// R0 hangs below the predefined key, R1 below R0, and so on. Every item is also a member of ROOT,
// so the writer meets each one both in the module's list and as the parent of the next.
std::string RegistryChain(int depth)
{
    std::string text = kHead;
    for (int i = 0; i < depth; ++i)
    {
        const std::string n = std::to_string(i);
        text += "RegistryItem R" + n + "\n ModuleID = ROOT;\n ParentID = " +
                (i == 0 ? std::string("PREDEFINED_HKEY_CLASSES_ROOT")
                        : std::string("R") + std::to_string(i - 1)) +
                ";\n Subkey = \"k\";\nEnd\n";
    }
    return text;
}

// M0 is the only module without a parent and counts as the first level, so the loop starts at 1
// and a depth of 1000 ends with M999.
std::string ModuleChain(int depth)
{
    std::string text =
        "Installation INSTALLATION\n Mode = STANDALONE;\nEnd\nModule M0\n Name = \"M\";\nEnd\n";
    for (int i = 1; i < depth; ++i)
        text += "Module M" + std::to_string(i) + "\n ParentID = M" + std::to_string(i - 1) +
                ";\n Name = \"M\";\nEnd\n";
    return text;
}

// In the workstation mode, with the deepest directory of the chain the only one marked.
std::string WorkstationDirectories(int depth)
{
    std::string text =
        "Installation INSTALLATION\n Mode = WORKSTATION;\nEnd\nModule ROOT\n Name = \"R\";\nEnd\n"
        "Directory D0\n HostName = \"D\";\nEnd\n";
    // With a depth of 1000 only D999 gets the style, so whether D0 has a marked directory below it
    // shows only at the far end of the chain. A depth of 1 would mark none, as the loop does not
    // run.
    for (int i = 1; i < depth; ++i)
        text += "Directory D" + std::to_string(i) + "\n ParentID = D" + std::to_string(i - 1) +
                ";\n HostName = \"D\";\n" + (i == depth - 1 ? " Styles = WORKSTATION;\n" : "") + "End\n";
    return text;
}

// Drops all messages, so a failed build shows only in the result of Parse.
class QuietBuilder : public KoScriptBuilder
{
public:
    using KoScriptBuilder::KoScriptBuilder;
    void Error(LONG, const String&, const String&) override {}
};

bool Build(const std::string& text, KoScript& script)
{
    LuMemoryStream in(const_cast<char*>(text.data()), ULONG(text.size()), StreamRead);
    QuietBuilder builder(in, KO_OS_OS2, 0);
    return builder.Parse(script, 1);
}

void PerElement(benchmark::State& state)
{
    // The rate is elements times iterations divided by the time, and kInvert turns it into time
    // per element: 1000 elements in 10 iterations taking 0.02 s make 500,000 per second, shown as
    // 2 microseconds.
    state.counters["per_element"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WriteScript(benchmark::State& state, std::string (*generate)(int))
{
    os2::testing::FreshRoot root;
    const std::string text = generate(int(state.range(0)));
    KoScript script;
    if (!Build(text, script))
    {
        state.SkipWithError("the generated script did not build");
        return;
    }
    // The model is built once, outside the timed loop. The writer must be new in each pass,
    // because it skips objects it has written already and a second Write would have nothing left
    // to do.
    for (auto _ : state)
    {
        LuMemoryStream out(1 << 20, 1 << 20);
        KoScriptWriter writer(out);
        writer.Write(script);
        benchmark::DoNotOptimize(out.Tell());
    }
    PerElement(state);
}

// The model's destruction is not timed.
void BuildScript(benchmark::State& state, std::string (*generate)(int))
{
    os2::testing::FreshRoot root;
    const std::string text = generate(int(state.range(0)));
    for (auto _ : state)
    {
        // Held by pointer so that the model can be destroyed at a chosen point, while the timer is
        // paused.
        auto script = std::make_unique<KoScript>();
        if (!Build(text, *script))
        {
            state.SkipWithError("the generated script did not build");
            return;
        }
        state.PauseTiming();
        script.reset();
        state.ResumeTiming();
    }
    PerElement(state);
}

// These wrappers bind a generator to a function that takes only the state, as BENCHMARK needs.
// Their names matter: main puts them together from "BM_Write" or "BM_Build" and the kind.
void BM_WriteProfileItems(benchmark::State& state)
{
    WriteScript(state, ProfileItems);
}
void BM_WriteRegistryChain(benchmark::State& state)
{
    WriteScript(state, RegistryChain);
}
void BM_WriteModuleChain(benchmark::State& state)
{
    WriteScript(state, ModuleChain);
}

void BM_WriteWorkstationDirectories(benchmark::State& state)
{
    WriteScript(state, WorkstationDirectories);
}
void BM_BuildProfileItems(benchmark::State& state)
{
    BuildScript(state, ProfileItems);
}
void BM_BuildRegistryChain(benchmark::State& state)
{
    BuildScript(state, RegistryChain);
}
void BM_BuildModuleChain(benchmark::State& state)
{
    BuildScript(state, ModuleChain);
}
void BM_BuildWorkstationDirectories(benchmark::State& state)
{
    BuildScript(state, WorkstationDirectories);
}

void BM_ConvertInfPath(benchmark::State& state)
{
    std::string path = "C:";
    // Three levels give C:\d0\d1\d2. The remainder keeps each level at three characters with its
    // backslash, so the path grows evenly with the depth.
    for (int i = 0; i < state.range(0); ++i)
        path += "\\d" + std::to_string(i % 10);
    const std::string inf = "[files]\nfile1=" + path + "\\leaf.dll,1,p,a.zip,10,010197,1200\n";
    // Every level's identifier is its whole path, so the bytes of identifiers made grow with the
    // square of the depth: the time per byte of them is what stays flat.
    double idBytes = 0;
    {
        // One conversion outside the timed loop serves to add up the identifier lengths, from the
        // file's directory up through its parents.
        kotest::ConvertedInf converted(inf);
        for (KoDirectory* dir = converted.Get<KoFile>("FILE1")->GetDir(); dir != nullptr;
             dir = dir->GetParent())
            idBytes += dir->GetId().Len();
    }
    for (auto _ : state)
    {
        kotest::ConvertedInf converted(inf);
        benchmark::DoNotOptimize(converted.ok);
    }
    PerElement(state);
    // Time per 1024 bytes of identifiers. PerElement above still divides by the number of levels,
    // so its counter rises with the depth here, and this is the one to compare across the sizes.
    state.counters["per_id_kb"] = benchmark::Counter(
        idBytes / 1024, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

// Begins with the arrow because it continues the expression that BENCHMARK leaves open. The sizes
// have to match the strings in main.
#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WriteProfileItems) SIZES;
BENCHMARK(BM_BuildProfileItems) SIZES;
BENCHMARK(BM_WriteRegistryChain) SIZES;
BENCHMARK(BM_BuildRegistryChain) SIZES;
BENCHMARK(BM_WriteModuleChain) SIZES;
BENCHMARK(BM_BuildModuleChain) SIZES;
BENCHMARK(BM_WriteWorkstationDirectories) SIZES;
BENCHMARK(BM_BuildWorkstationDirectories) SIZES;
// Smaller sizes than the others, since the work grows with the square of the depth: ten times the
// levels means about a hundred times the identifier bytes.
BENCHMARK(BM_ConvertInfPath)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::vector<BenchPair> pairs;
    // Gives 12 pairs, such as BM_WriteModuleChain/1000 against BM_BuildModuleChain/1000.
    for (const char* kind : {"ProfileItems", "RegistryChain", "ModuleChain", "WorkstationDirectories"})
        for (const char* size : {"1000", "10000", "100000"})
            pairs.push_back({std::string("BM_Write") + kind + "/" + size,
                             std::string("BM_Build") + kind + "/" + size,
                             "parsing and building the same script (no outside peer)"});
    // Holds the largest size against the smallest. The 100 is 100,000 / 1,000: a writer with a
    // constant time per element takes 100 times as long for the larger script.
    for (const char* kind : {"ProfileItems", "RegistryChain", "ModuleChain", "WorkstationDirectories"})
        pairs.push_back({std::string("BM_Write") + kind + "/100000", std::string("BM_Write") + kind + "/1000",
                         "itself on 1,000 elements, per element", 100});
    return RunBenchmarksWithRatios(argc, argv, std::move(pairs));
}
