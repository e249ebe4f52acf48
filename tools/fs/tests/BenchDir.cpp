// A name-sorted listing of a directory of 100,000 files against ls -f of the same directory,
// made once in a fresh stand-in root that is removed at the end. The sides run
// interleaved; the ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "os2/Drives.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"
#include "tools/fs/Dir.h"

namespace
{
constexpr int kManyFiles = 100000;

std::string g_drive; // host path of C:

void MakeManyFiles()
{
    const std::string dir = g_drive + "/many";
    std::filesystem::create_directory(dir);
    char name[64];
    // Mixed case and a scattered order, so that the sorted listing cannot just append.
    for (int i = 0; i < kManyFiles; ++i)
    {
        const unsigned key = static_cast<unsigned>(i) * 2654435761u;
        std::snprintf(name, sizeof name, "/%c%08x.dat", (key & 1) ? 'F' : 'f', key);
        const int fd = ::open((dir + name).c_str(), O_WRONLY | O_CREAT, 0644);
        ::close(fd);
    }
}

void DirSortedByName(benchmark::State& state)
{
    for (auto _ : state)
    {
        Dir dir(DirEntry(String("c:\\many")), FSYS_KIND_FILE, FSYS_SORT_NAME | FSYS_SORT_END);
        if (dir.Count(TRUE) != 0xFFFF) // listings beyond 65535 entries count 65535
            state.SkipWithError("listing incomplete");
        benchmark::DoNotOptimize(dir[0].GetName().Len());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kManyFiles);
}

void LsF(benchmark::State& state)
{
    const std::string cmd = "ls -f '" + g_drive + "/many' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("ls failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kManyFiles);
}
} // namespace

BENCHMARK(DirSortedByName)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(LsF)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

int main(int argc, char** argv)
{
    InterleavedArgs args(argc, argv);
    benchmark::Initialize(args.Argc(), args.Argv());
    {
        os2::testing::FreshRoot root; // removes the 100,000 files at the end
        g_drive = os2::DriveHostRoot('C');
        MakeManyFiles();
        RatioReporter reporter({{"DirSortedByName", "LsF", "ls -f of the same directory"}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
