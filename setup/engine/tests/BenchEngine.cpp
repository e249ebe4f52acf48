// The engine's file actions against the tools a user would take instead, each run into a fresh
// target, median of five:
// - one 512 MiB file through a copy action vs cp --reflink=never;
// - a 256 MiB deflated ARCHIVE (256 members) through an unzip action vs unzip -qqo;
// - a join of 4 x 64 MiB parts through four append actions vs cat.
// The data is made at start, on drives of a fresh stand-in root that is removed at the end.
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/KoFileActions.h"
#include "setup/engine/tests/EngineApp.h"

#include "os2/DosDisk.h"
#include "os2/Drives.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"
#include "os2/zip/testing/ZipBenchSupport.h"
#include "os2/zip/testing/ZipTestSupport.h"
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoFile.h"
#include "tools/text/String.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace ziptest;

namespace
{
constexpr std::size_t kMiB = std::size_t(1) << 20;
constexpr std::size_t kCopyBytes = 512 * kMiB;
constexpr int kArchiveMembers = 256; // of 1 MiB each
constexpr int kParts = 4;
constexpr std::size_t kPartBytes = 64 * kMiB;

// Freed by hand at the end of main, after the GUI has stopped, because the drives live below this
// root.
os2::testing::FreshRoot* g_root;
std::string g_source; // host path of S:
std::string g_target; // host path of D:

// The benchmarks add their actions by hand and never call PrepareInstall, so the constructor sets
// the mode and the network flag itself.
class BenchEngine : public KoEngine
{
public:
    BenchEngine()
    {
        SetMode(KO_MODE_STANDALONE);
        SetFromNetwork(TRUE);
    }
};

// Non-repeating data written in 1 MiB blocks, each block varied.
void WriteData(const std::string& path, std::size_t size, std::uint32_t seed)
{
    std::string block(kMiB, '\0');
    // Each byte is bits 11 to 18 of the product plus seed. With seed 1, index 0 gives 1 >> 11 = 0,
    // and index 1 gives 2654435762 >> 11 = 1296111, whose low byte is 239.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = char((i * 2654435761u + seed) >> 11);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t done = 0; done < size; done += block.size())
    {
        // Only the first byte changes from block to block: it is the block's number, so the block
        // at 3 MiB starts with 3. The number is cut to a byte and starts again at 0 after 256
        // blocks, which happens once in big.bin.
        block[0] = char(done >> 20);
        out.write(block.data(), std::streamsize(std::min(block.size(), size - done)));
    }
}

// Needs g_source and g_target set and D:'s join directory made, since opening an output stream
// creates no directories. The parts lie on D: because the append action takes its parts from below
// the installation directory.
void MakeData()
{
    WriteData(g_source + "/big.bin", kCopyBytes, 1);
    // One megabyte deflated once, stored under 256 names: the decoder sees 256 MiB.
    const Bytes data = SampleData(kMiB, 7);
    const Bytes packed = DeflateEncode(data, 6);
    std::vector<Member> members;
    for (int i = 0; i < kArchiveMembers; ++i)
        members.push_back(PackedMember("docs/m" + std::to_string(i) + ".txt", 8, 0, packed, data));
    WriteFile(g_source + "/docs.zip", BuildArchive(members));
    for (int i = 1; i <= kParts; ++i)
        WriteData(g_target + "/join/part." + std::to_string(i), kPartBytes, std::uint32_t(i));
}

// An empty directory below D:, outside the timing.
void Fresh(benchmark::State& state, const char* dir)
{
    state.PauseTiming();
    std::filesystem::remove_all(g_target + "/" + dir);
    std::filesystem::create_directories(g_target + "/" + dir);
    // The log goes to the installation directory, here the root of D:, so clearing dir does not
    // reach it. The sync that follows writes out what earlier runs left in the cache, so that the
    // timed run does not compete with it.
    std::filesystem::remove(g_target + "/setup.log");
    ::sync();
    state.ResumeTiming();
}

KoEnvironment Environment()
{
    KoEnvironment env;
    env.SetSourcePath(String("S:\\"));
    env.SetInstallDir(String("D:\\"));
    return env;
}

void KoCopy(benchmark::State& state)
{
    for (auto _ : state)
    {
        Fresh(state, "copy");
        KoEnvironment env = Environment();
        BenchEngine engine;
        engine.AddDirAction(new KoCopyAction(&engine, nullptr, String(""), String("big.bin"), String("copy"),
                                             String("big.bin")));
        if (!engine.Execute(env))
            state.SkipWithError("the copy failed");
    }
}

void Cp(benchmark::State& state)
{
    for (auto _ : state)
    {
        Fresh(state, "copy");
        // Without --reflink=never, cp may share the blocks on file systems that can do so, and no
        // data would be copied.
        if (RunProgram({"cp", "--reflink=never", g_source + "/big.bin", g_target + "/copy/big.bin"}) != 0)
            state.SkipWithError("cp failed");
    }
}

void KoUnzip(benchmark::State& state)
{
    KoDataCarrier carrier(String("disk"), nullptr);
    carrier.SetString(String("Archive"), String("docs.zip"));
    for (auto _ : state)
    {
        Fresh(state, "unzip");
        KoEnvironment env = Environment();
        // Made anew in each iteration, because the check below wants exactly kArchiveMembers
        // entries in this file's contents.
        KoFile file(String("docs"), nullptr);
        file.SetString(String("Styles"), String("ARCHIVE"));
        BenchEngine engine;
        auto* action = new KoUnzipAction(&engine, &carrier, String("docs.zip"), String(""), String("docs"),
                                         String("unzip"), String("docs"), &file);
        action->SetFileValues(Date(ULONG(0)), Time(LONG(0)), file.GetStyles(), 0);
        engine.AddDirAction(action);
        // Success of Execute alone would not show that all 256 members were unpacked, so the
        // entries recorded in the file are counted too.
        if (!engine.Execute(env) || file.GetContains().Count() != ULONG(kArchiveMembers))
            state.SkipWithError("the extraction failed");
    }
}

void Unzip(benchmark::State& state)
{
    for (auto _ : state)
    {
        Fresh(state, "unzip");
        if (RunProgram({"unzip", "-qqo", g_source + "/docs.zip", "docs/*", "-d", g_target + "/unzip"}) != 0)
            state.SkipWithError("unzip failed");
    }
}

void KoJoin(benchmark::State& state)
{
    for (auto _ : state)
    {
        Fresh(state, "joined");
        KoEnvironment env = Environment();
        BenchEngine engine;
        // All four parts belong to this one joined file. Its directory was just emptied, so the
        // first append starts the target from nothing.
        KoFile joined(String("j"), nullptr);
        // The loop queues the parts in ascending order, 1 to 4, the order in which Cat lists them.
        for (int i = 1; i <= kParts; ++i)
            engine.AddDirAction(new KoAppendAction(&engine, String("join"),
                                                   String(("part." + std::to_string(i)).c_str()),
                                                   String("joined"), String("all"), &joined, i));
        if (!engine.Execute(env))
            state.SkipWithError("the join failed");
    }
}

void Cat(benchmark::State& state)
{
    std::string parts;
    for (int i = 1; i <= kParts; ++i)
        parts += " " + g_target + "/join/part." + std::to_string(i);
    for (auto _ : state)
    {
        Fresh(state, "joined");
        // The shell is there for the redirection, and its start counts in the measured time.
        if (RunProgram({"sh", "-c", "cat" + parts + " > " + g_target + "/joined/all"}) != 0)
            state.SkipWithError("cat failed");
    }
}

// The fixed count keeps the library from raising the iterations by itself; one pass already moves
// 256 MiB or more.
#define ENGINE_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)
ENGINE_BENCHMARK(KoCopy);
ENGINE_BENCHMARK(Cp);
ENGINE_BENCHMARK(KoUnzip);
ENGINE_BENCHMARK(Unzip);
ENGINE_BENCHMARK(KoJoin);
ENGINE_BENCHMARK(Cat);
} // namespace

int main(int argc, char** argv)
{
    // Checked before anything is created, so a missing tool does not cost the writing of the large
    // files.
    if (!HaveTool("unzip"))
    {
        std::fprintf(stderr, "Debian's unzip is needed\n");
        return 1;
    }
    g_root = new os2::testing::FreshRoot;
    // The map has to be in place before the host roots are asked for. S: holds the sources, and D:
    // takes the results and the parts.
    os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\n[S]\npath=s\n");
    g_source = os2::DriveHostRoot('S');
    g_target = os2::DriveHostRoot('D');
    if (g_source.empty() || g_target.empty())
        return 1;
    std::filesystem::create_directories(g_target + "/join");
    MakeData();
    // The engine dispatches waiting messages after every block, as under the installer.
    enginetest::EngineGui gui;
    if (!gui.Start())
        return 1;
    // Each row names an engine benchmark, its peer and a label. The names must match the
    // registered functions, so a renamed benchmark needs its row changed too.
    RatioReporter reporter({
        {"KoCopy", "Cp", "cp --reflink=never, one 512 MiB file"},
        {"KoUnzip", "Unzip", "unzip -qqo, 256 MiB deflated ARCHIVE"},
        {"KoJoin", "Cat", "cat of 4 x 64 MiB parts"},
    });
    const int rc = RunBenchmarksWithRatios(argc, argv, reporter);
    // The GUI library ends before the root is deleted, the reverse of the order in which they were
    // set up.
    gui.Stop();
    delete g_root;
    return rc;
}
