// KoArchive against Debian's unzip on the same archives, each extraction into an empty
// directory, median of five:
// - 256 MiB of text deflated in 10,000 members: Extract vs unzip -qqo, and ListMembers vs Extract;
// - 32 MiB of shrunk members, and of imploded members: Extract vs unzip -qqo;
// - 32 MiB of reduced members (no installed tool decodes them): Extract vs Extract of the same
//   data stored.
// The archives are made at start with the kit's test encoders, on a drive of a fresh stand-in
// root that is removed at the end.
#include "setup/engine/KoArchive.h"

#include "os2/DosDisk.h"
#include "os2/Drives.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"
#include "os2/zip/testing/ZipBenchSupport.h"
#include "os2/zip/testing/ZipTestSupport.h"
#include "setup/script/KoFile.h"
#include "tools/text/String.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace ziptest;

namespace
{
constexpr std::size_t kDeflatedBytes = std::size_t(256) << 20;
constexpr int kDeflatedMembers = 10000;
constexpr std::size_t kClassicBytes = std::size_t(32) << 20;
constexpr std::size_t kClassicMember = std::size_t(1) << 20;

os2::testing::FreshRoot* g_root;
std::string g_drive; // host path of D:

std::string Host(const std::string& below)
{
    return g_drive + "/" + below;
}

void WriteArchive(const std::string& name, const std::vector<Member>& members)
{
    WriteFile(Host(name), BuildArchive(members));
}

void MakeArchives()
{
    std::vector<Member> members;
    const std::size_t each = kDeflatedBytes / kDeflatedMembers;
    for (int i = 0; i < kDeflatedMembers; ++i)
    {
        Bytes data = SampleData(each + (i == 0 ? kDeflatedBytes % kDeflatedMembers : 0), std::uint32_t(i));
        char name[64];
        std::snprintf(name, sizeof name, "dir%02d/file%05d.txt", i % 50, i);
        members.push_back(PackedMember(name, 8, 0, DeflateEncode(data), data));
    }
    WriteArchive("deflated.zip", members);

    // One megabyte encoded once per method, stored under 32 names: the decoders see 32 MiB.
    const Bytes data = SampleData(kClassicMember, 77);
    struct Method
    {
        const char* archive;
        std::uint16_t method, flags;
        Bytes packed;
    };
    const Method methods[] = {
        {"shrunk.zip", 1, 0, ShrinkEncode(data)},
        {"imploded.zip", 6, 6, ImplodeEncode(data, true, true)},
        {"reduced.zip", 5, 0, ReduceEncode(data, 4, 32)},
        {"stored.zip", 0, 0, data},
    };
    for (const Method& m : methods)
    {
        members.clear();
        for (std::size_t i = 0; i < kClassicBytes / kClassicMember; ++i)
            members.push_back(
                PackedMember("member" + std::to_string(i) + ".bin", m.method, m.flags, m.packed, data));
        WriteArchive(m.archive, members);
    }
}

// An empty target directory, made current; outside the timing.
void FreshTarget(benchmark::State& state)
{
    state.PauseTiming();
    std::filesystem::remove_all(Host("Target"));
    std::filesystem::create_directories(Host("Target"));
    ::sync();
    if (DosSetCurrentDir("D:\\TARGET") != 0)
        state.SkipWithError("the target cannot be made current");
    state.ResumeTiming();
}

void Extract(benchmark::State& state, const char* archive)
{
    for (auto _ : state)
    {
        FreshTarget(state);
        KoArchive ko;
        if (ko.Extract(String((std::string("D:\\") + archive).c_str()), String("*.*")) != 0)
            state.SkipWithError("extraction failed");
    }
}

void RunUnzip(benchmark::State& state, const char* archive)
{
    for (auto _ : state)
    {
        FreshTarget(state);
        if (RunProgram({"unzip", "-qqo", Host(archive), "-d", Host("Target")}) != 0)
            state.SkipWithError("unzip failed");
    }
}

void KoExtractDeflated(benchmark::State& state)
{
    Extract(state, "deflated.zip");
}
void UnzipDeflated(benchmark::State& state)
{
    RunUnzip(state, "deflated.zip");
}
void KoListDeflated(benchmark::State& state)
{
    for (auto _ : state)
    {
        KoFile file(String("f"), nullptr);
        KoArchive ko;
        if (!ko.ListMembers(String("D:\\DEFLATED.ZIP"), &file, String("")) ||
            file.GetContains().Count() != ULONG(kDeflatedMembers))
            state.SkipWithError("listing failed");
    }
}
void KoExtractShrunk(benchmark::State& state)
{
    Extract(state, "shrunk.zip");
}
void UnzipShrunk(benchmark::State& state)
{
    RunUnzip(state, "shrunk.zip");
}
void KoExtractImploded(benchmark::State& state)
{
    Extract(state, "imploded.zip");
}
void UnzipImploded(benchmark::State& state)
{
    RunUnzip(state, "imploded.zip");
}
void KoExtractReduced(benchmark::State& state)
{
    Extract(state, "reduced.zip");
}
void KoExtractStored(benchmark::State& state)
{
    Extract(state, "stored.zip");
}

#define ARCHIVE_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)
ARCHIVE_BENCHMARK(KoExtractDeflated);
ARCHIVE_BENCHMARK(UnzipDeflated);
ARCHIVE_BENCHMARK(KoListDeflated);
ARCHIVE_BENCHMARK(KoExtractShrunk);
ARCHIVE_BENCHMARK(UnzipShrunk);
ARCHIVE_BENCHMARK(KoExtractImploded);
ARCHIVE_BENCHMARK(UnzipImploded);
ARCHIVE_BENCHMARK(KoExtractReduced);
ARCHIVE_BENCHMARK(KoExtractStored);
} // namespace

int main(int argc, char** argv)
{
    if (!HaveTool("unzip"))
    {
        std::fprintf(stderr, "Debian's unzip is needed\n");
        return 1;
    }
    g_root = new os2::testing::FreshRoot;
    os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\n");
    g_drive = os2::DriveHostRoot('D');
    if (g_drive.empty() || DosSetDefaultDisk(4) != 0)
        return 1;
    MakeArchives();
    RatioReporter reporter({
        {"KoExtractDeflated", "UnzipDeflated", "unzip -qqo, 256 MiB deflated in 10,000 members"},
        {"KoListDeflated", "KoExtractDeflated", "KoArchive::Extract of the same archive"},
        {"KoExtractShrunk", "UnzipShrunk", "unzip -qqo, 32 MiB shrunk"},
        {"KoExtractImploded", "UnzipImploded", "unzip -qqo, 32 MiB imploded"},
        {"KoExtractReduced", "KoExtractStored",
         "KoArchive::Extract of the same data stored (no tool decodes reduced)"},
    });
    const int rc = RunBenchmarksWithRatios(argc, argv, reporter);
    delete g_root; // removes the archives and the last target
    return rc;
}
