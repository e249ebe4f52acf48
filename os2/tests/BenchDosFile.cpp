// The per-call cost of the file calls and of profile queries, each against what a program would
// do without the stand-in: 64-byte DosSetFilePtr + DosRead against lseek + read on a host
// descriptor, 64-byte DosWrite against write, and PrfQueryProfileString on a profile of 40,000
// keys against a std::map lookup that copies the value out. The query's change check is included:
// after the first few thousand queries it is the profile watch's (os2/ProfileWatch.h), as in any
// long run; a short run checks the file's status each time. The sides run interleaved round by
// round; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "os2/DosFile.h"
#include "os2/Drives.h"
#include "os2/Os2Errors.h"
#include "os2/Prf.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"

namespace
{
constexpr int kBlocks = 4096;
constexpr int kBlock = 64;
constexpr int kKeys = 40000;

std::string g_host; // host path of C:\DATA.BIN

std::string KeyName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "key%05d", i);
    return name;
}

void StandInReads()
{
    HFILE h;
    ULONG action, got, pos;
    DosOpen("C:\\DATA.BIN", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
            OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    char buf[kBlock];
    for (int round = 0; round < 16; ++round)
        for (int i = 0; i < kBlocks; ++i)
        {
            DosSetFilePtr(h, static_cast<LONG>(((i * 7919) % kBlocks) * kBlock), FILE_BEGIN, &pos);
            DosRead(h, buf, kBlock, &got);
            benchmark::DoNotOptimize(buf);
        }
    DosClose(h);
}

void HostReads()
{
    const int fd = ::open(g_host.c_str(), O_RDONLY);
    char buf[kBlock];
    for (int round = 0; round < 16; ++round)
        for (int i = 0; i < kBlocks; ++i)
        {
            ::lseek(fd, static_cast<off_t>(((i * 7919) % kBlocks) * kBlock), SEEK_SET);
            benchmark::DoNotOptimize(::read(fd, buf, kBlock));
        }
    ::close(fd);
}

void StandInWrites()
{
    HFILE h;
    ULONG action, put;
    DosOpen("C:\\OUT.BIN", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
            OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    const char buf[kBlock] = {};
    for (int i = 0; i < kBlocks * 16; ++i)
        DosWrite(h, buf, kBlock, &put);
    DosClose(h);
}

void HostWrites()
{
    const int fd = ::open((g_host + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char buf[kBlock] = {};
    for (int i = 0; i < kBlocks * 16; ++i)
        benchmark::DoNotOptimize(::write(fd, buf, kBlock));
    ::close(fd);
}

std::map<std::string, std::string> g_map;

void StandInQueries()
{
    char buf[64];
    for (int i = 0; i < 2000; ++i)
        benchmark::DoNotOptimize(PrfQueryProfileString(
            HINI_USERPROFILE, "Big", KeyName((i * 7919) % kKeys).c_str(), "", buf, sizeof buf));
}

void MapQueries()
{
    char buf[64];
    for (int i = 0; i < 2000; ++i)
    {
        const auto it = g_map.find(KeyName((i * 7919) % kKeys));
        const std::size_t n = std::min(it->second.size(), sizeof buf - 1);
        std::memcpy(buf, it->second.data(), n);
        buf[n] = '\0';
        benchmark::DoNotOptimize(buf);
    }
}

template <void (*Run)()> void Bench(benchmark::State& state)
{
    for (auto _ : state)
        Run();
}
} // namespace

BENCHMARK(Bench<StandInReads>)->Name("DosSetFilePtr+DosRead")->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<HostReads>)->Name("lseek+read")->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<StandInWrites>)->Name("DosWrite")->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<HostWrites>)->Name("write")->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<StandInQueries>)->Name("PrfQueryProfileString(40000 keys)")->Unit(benchmark::kMillisecond);
BENCHMARK(Bench<MapQueries>)->Name("std::map::find+copy")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    os2::testing::FreshRoot root;
    g_host = os2::BootDriveHostRoot() + "/DATA.BIN";
    {
        const int fd = ::open(g_host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::vector<char> data(kBlocks * kBlock, 'x');
        if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
            return 1;
        ::close(fd);
    }
    // One profile of 40,000 keys, written as one file (writing key by key would take a while).
    {
        std::string text = "OS2 profile 1\n[Big]\n";
        for (int i = 0; i < kKeys; ++i)
        {
            text += KeyName(i) + "=value\n";
            g_map[KeyName(i)] = "value";
        }
        if (!PrfWriteProfileString(HINI_USERPROFILE, "Start", "K", "v"))
            return 1;
        FILE* f = std::fopen((os2::BootDriveHostRoot() + "/OS2/OS2.INI").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"DosSetFilePtr+DosRead", "lseek+read", "lseek and read on a host descriptor"},
         {"DosWrite", "write", "write on a host descriptor"},
         {"PrfQueryProfileString(40000 keys)", "std::map::find+copy",
          "std::map::find and the value copied out"}});
}
