// The kit's driver against Debian's unzip on small deflated archives, each program started as a
// user would start it, less each program's bare start (the same call on an empty archive):
//   unzipkit -d OUT small.zip      vs      unzip -qo small.zip -d OUT
// The archive (24 text files of 1 to 24 KB, zip -6) and a fresh stand-in root for the driver
// live in a temporary directory removed at the end.
#include "os2/zip/testing/ZipBenchSupport.h"
#include "os2/zip/testing/ZipTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace ziptest;

namespace
{
TempDir* g_work;
std::string g_kit;

std::string Work(const std::string& name)
{
    return *g_work / name;
}

void MakeArchives()
{
    std::filesystem::create_directories(Work("src/docs"));
    for (int i = 0; i < 24; ++i)
        WriteFile(Work("src/docs/file" + std::to_string(i) + ".txt"), SampleData(1024 * (i + 1), std::uint32_t(i)));
    if (RunCommand("cd '" + Work("src") + "' && zip -q -r -6 '" + Work("small.zip") + "' docs") != 0)
        std::abort();
    // An archive of no members: the end record alone.
    WriteFile(Work("empty.zip"), BuildArchive({}));
    std::filesystem::create_directories(Work("out"));
}

void Run(benchmark::State& state, const std::vector<std::string>& argv)
{
    for (auto _ : state)
        if (RunProgram(argv) < 0)
            state.SkipWithError("the program did not run");
}

void KitSmall(benchmark::State& state)
{
    Run(state, {g_kit, "-d", Work("out"), Work("small.zip")});
}
void KitBare(benchmark::State& state)
{
    Run(state, {g_kit, "-d", Work("out"), Work("empty.zip")});
}
void UnzipSmall(benchmark::State& state)
{
    Run(state, {"unzip", "-qo", Work("small.zip"), "-d", Work("out")});
}
void UnzipBare(benchmark::State& state)
{
    Run(state, {"unzip", "-qo", Work("empty.zip"), "-d", Work("out")});
}
} // namespace

BENCHMARK(KitSmall)->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(UnzipSmall)->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(KitBare)->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(UnzipBare)->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!HaveTool("zip") || !HaveTool("unzip"))
    {
        std::fprintf(stderr, "Debian's zip and unzip are needed\n");
        return 1;
    }
    g_work = new TempDir;
    g_kit = ProgramDirectory() + "/../bin/unzipkit";
    // The driver gets a stand-in root of its own.
    ::setenv("OS2_ROOT", Work("os2root").c_str(), 1);
    MakeArchives();
    if (RunProgram({g_kit, "-d", Work("out"), Work("small.zip")}) != 0 ||
        RunProgram({"unzip", "-qo", Work("small.zip"), "-d", Work("out")}) != 0)
    {
        std::fprintf(stderr, "extraction failed\n");
        return 1;
    }
    RatioReporter reporter({{"kit / unzip -qo, small deflated archive, less bare start", "KitSmall", "KitBare",
                             "UnzipSmall", "UnzipBare"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete g_work;
    return 0;
}
