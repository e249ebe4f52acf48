// The copy job on a 256 MB file against cp of the same file, in a fresh stand-in root that is
// removed at the end. The sides run interleaved; the ratio is
// printed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "os2/Drives.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"
#include "tools/fs/FileCopier.h"

namespace
{
constexpr size_t kBigBytes = size_t(256) << 20;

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
    ::fsync(fd); // its write-back would otherwise fall into the first runs
    ::close(fd);
}

void RemoveCopy(benchmark::State& state)
{
    state.PauseTiming();
    std::filesystem::remove(g_drive + "/copy.bin");
    state.ResumeTiming();
}

void FileCopier256MB(benchmark::State& state)
{
    for (auto _ : state)
    {
        FileCopier job(DirEntry(String("c:\\big.bin")), DirEntry(String("c:\\copy.bin")));
        if (job.Execute() != 0 || job.GetBytesCopied() != kBigBytes)
            state.SkipWithError("copy failed");
        RemoveCopy(state);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBigBytes));
}

void Cp256MB(benchmark::State& state)
{
    const std::string cmd = "cp '" + g_drive + "/big.bin' '" + g_drive + "/copy.bin'";
    for (auto _ : state)
    {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("cp failed");
        RemoveCopy(state);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBigBytes));
}
} // namespace

BENCHMARK(FileCopier256MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(Cp256MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

int main(int argc, char** argv)
{
    InterleavedArgs args(argc, argv);
    benchmark::Initialize(args.Argc(), args.Argv());
    {
        os2::testing::FreshRoot root; // removes the big file at the end
        g_drive = os2::DriveHostRoot('C');
        MakeBigFile();
        // One untimed copy first: the first write of 256 MB on a fresh file system finds no
        // freed blocks and would fall on whichever side runs first.
        if (std::system(("cp '" + g_drive + "/big.bin' '" + g_drive + "/copy.bin'").c_str()) != 0)
            return 1;
        std::filesystem::remove(g_drive + "/copy.bin");
        RatioReporter reporter({{"FileCopier256MB", "Cp256MB", "cp of the same file"}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
