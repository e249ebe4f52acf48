// The kit's driver against Debian's unzip on small deflated archives, each program started as a
// user would start it, less each program's bare start (the same call on an empty archive):
//   unzipkit -d OUT small.zip      vs      unzip -qo small.zip -d OUT
// The archive (24 text files of 1 to 24 KB, zip -6) and a fresh stand-in root for the driver
// live in a temporary directory removed at the end. The figure is the median over rounds in
// which the programs take turns; the whole wall times (over the tree extracted before) and the
// bare starts are compared as well.
#include "os2/zip/testing/ZipBenchSupport.h"
#include "os2/zip/testing/ZipTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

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
        WriteFile(Work("src/docs/file" + std::to_string(i) + ".txt"),
                  SampleData(1024 * (i + 1), std::uint32_t(i)));
    if (RunCommand("cd '" + Work("src") + "' && zip -q -r -6 '" + Work("small.zip") + "' docs") != 0)
        std::abort();
    // An archive of no members: the end record alone.
    WriteFile(Work("empty.zip"), BuildArchive({}));
    std::filesystem::create_directories(Work("out"));
}

double Seconds(const std::vector<std::string>& argv)
{
    auto start = std::chrono::steady_clock::now();
    if (RunProgram(argv) < 0)
        std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The four programs take turns within each round, so that the load of a shared machine falls on
// all of them alike; each round gives each program's time less its bare start.
void SmallArchiveRounds(benchmark::State& state)
{
    const std::vector<std::string> kitSmall = {g_kit, "-d", Work("out"), Work("small.zip")};
    const std::vector<std::string> kitBare = {g_kit, "-d", Work("out"), Work("empty.zip")};
    const std::vector<std::string> unzipSmall = {"unzip", "-qo", Work("small.zip"), "-d", Work("out")};
    const std::vector<std::string> unzipBare = {"unzip", "-qo", Work("empty.zip"), "-d", Work("out")};
    std::vector<double> kit, unzip, kitStart, unzipStart, kitWall, unzipWall;
    for (auto _ : state)
    {
        double t[4];
        int first = int(kit.size() % 4);
        for (int k = 0; k < 4; ++k)
        {
            int which = (first + k) % 4;
            t[which] = Seconds(which == 0   ? kitSmall
                               : which == 1 ? kitBare
                               : which == 2 ? unzipSmall
                                            : unzipBare);
        }
        kit.push_back(t[0] - t[1]);
        unzip.push_back(t[2] - t[3]);
        kitStart.push_back(t[1]);
        unzipStart.push_back(t[3]);
        kitWall.push_back(t[0]);
        unzipWall.push_back(t[2]);
    }
    const double kitWork = Median(kit), unzipWork = Median(unzip);
    state.counters["kit_us"] = kitWork * 1e6;
    state.counters["unzip_us"] = unzipWork * 1e6;
    state.counters["kit_start_us"] = Median(kitStart) * 1e6;
    state.counters["unzip_start_us"] = Median(unzipStart) * 1e6;
    state.counters["ratio"] = kitWork / unzipWork;
    const double wall = Median(kitWall) / Median(unzipWall), start = Median(kitStart) / Median(unzipStart);
    state.counters["wall_ratio"] = wall;
    state.counters["start_ratio"] = start;
    std::printf("ratio kit / unzip -qo, small deflated archive, less each program's bare start "
                "(median of %zu rounds): %.3f\n",
                kit.size(), kitWork / unzipWork);
    std::printf(
        "ratio kit / unzip -qo, whole wall time over the tree already extracted: %.3f; bare start: %.3f\n",
        wall, start);
}
} // namespace

BENCHMARK(SmallArchiveRounds)->Unit(benchmark::kMillisecond)->Iterations(400);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_work;
    return 0;
}
