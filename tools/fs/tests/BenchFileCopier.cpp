// The copy job on a 1 GB file against cp of the same file, and a name-sorted listing of a
// directory of 100,000 files against ls -f of the same directory. The files live in a fresh
// stand-in root that is removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "os2/Drives.h"
#include "os2/testing/Os2Testing.h"
#include "tools/fs/Dir.h"
#include "tools/fs/FileCopier.h"

namespace
{
constexpr size_t kBigBytes = size_t(1) << 30;
constexpr int kManyFiles = 100000;

os2::testing::FreshRoot* g_root;
std::string g_drive; // host path of C:

void MakeBigFile()
{
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 2654435761u >> 13);
    const int fd = ::open((g_drive + "/big.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t done = 0; done < kBigBytes; done += block.size())
    {
        block[0] = static_cast<char>(done >> 20); // no two blocks alike
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            std::abort();
    }
    ::close(fd);
}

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

void FileCopierOneGigabyte(benchmark::State& state)
{
    for (auto _ : state)
    {
        FileCopier job(DirEntry(String("c:\\big.bin")), DirEntry(String("c:\\copy.bin")));
        if (job.Execute() != 0 || job.GetBytesCopied() != kBigBytes)
            state.SkipWithError("copy failed");
        state.PauseTiming();
        std::filesystem::remove(g_drive + "/copy.bin");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBigBytes));
}

void CpOneGigabyte(benchmark::State& state)
{
    const std::string cmd = "cp '" + g_drive + "/big.bin' '" + g_drive + "/copy.bin'";
    for (auto _ : state)
    {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        std::filesystem::remove(g_drive + "/copy.bin");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBigBytes));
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

BENCHMARK(FileCopierOneGigabyte)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CpOneGigabyte)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DirSortedByName)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LsF)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    g_root = new os2::testing::FreshRoot;
    g_drive = os2::DriveHostRoot('C');
    MakeBigFile();
    MakeManyFiles();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_root; // removes the big file and the 100,000 small ones
    return 0;
}
