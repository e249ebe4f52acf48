// Building and running whole installations against what a user would do instead, median of five:
// - PrepareInstall of a script of 100,000 Files vs reading that script into the model;
// - installing 10,000 files of 2 KiB in one module from a network directory (100 directories of
//   100 files: the stand-in matches names in any case by reading the directory) vs cp -r of the
//   same tree;
// - recovering that installation with nothing to repair vs find <tree> -type f -printf '%s\n'.
// Everything lies on drives of a fresh stand-in root that is removed at the end. The ratios are of
// wall-clock medians: the peers are programs of their own, whose time a CPU clock of this process
// would not see.
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/tests/EngineApp.h"

#include "os2/DosPathInfo.h"
#include "os2/Drives.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"
#include "os2/zip/testing/ZipBenchSupport.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kPrepareFiles = 100000;
constexpr int kInstallFiles = 10000;
constexpr std::size_t kFileBytes = 2048;

std::string g_source; // host path of S:
std::string g_target; // host path of D:

// Files spread over 100 directories (or all in one), on one carrier, adopted by the root module.
std::string PackageScript(int files, int dirs)
{
    std::string text = "Installation INSTALLATION\n    Mode = STANDALONE;\nEnd\n"
                       "DataCarrier DISK1\n    Name = \"Disk 1\";\n    DiskNo = 1;\nEnd\n"
                       "Module MOD_ROOT\n    Name = \"All\";\nEnd\n";
    for (int d = 0; d < dirs; ++d)
        text += "Directory D" + std::to_string(d) + "\n    ParentID = PD_PROGDIR;\n    HostName = \"DIR" +
                std::to_string(d) + "\";\nEnd\n";
    text.reserve(text.size() + std::size_t(files) * 110);
    for (int i = 0; i < files; ++i)
    {
        const std::string n = std::to_string(i);
        text += "File F" + n + "\n    Name = \"f" + n + ".dat\";\n    Dir = D" + std::to_string(i % dirs) +
                ";\n    Carrier = DISK1;\n    Size = 2048;\nEnd\n";
    }
    return text;
}

class QuietBuilder : public KoScriptBuilder
{
public:
    using KoScriptBuilder::KoScriptBuilder;
    void Error(LONG, const String&, const String&) override { m_failed = true; }
    bool m_failed = false;
};

std::unique_ptr<KoScript> Parse(std::string& text)
{
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    QuietBuilder builder(stream, KO_OS_OS2, 0);
    auto script = std::make_unique<KoScript>();
    if (!builder.Parse(*script, 1) || builder.m_failed)
        return nullptr;
    return script;
}

KoEnvironment Environment()
{
    KoEnvironment env;
    env.SetSourcePath(String("S:\\PKG"));
    env.SetInstallDir(String("D:\\INST"));
    return env;
}

int Run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PrepareLarge(benchmark::State& state)
{
    std::string text = PackageScript(kPrepareFiles, 100);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<KoScript> script = Parse(text);
        if (!script)
        {
            state.SkipWithError("the script did not parse");
            break;
        }
        script->GetRootModule()->Select(KO_SELECT_ALL_TREE);
        auto engine = std::make_unique<KoEngine>();
        state.ResumeTiming();
        engine->PrepareInstall(*script, KO_MODE_STANDALONE, FALSE);
        state.PauseTiming();
        if (engine->GetRunList().Count() != ULONG(kPrepareFiles + 100))
            state.SkipWithError("not every File was built");
        engine.reset();
        script.reset();
        state.ResumeTiming();
    }
}

void ParseLarge(benchmark::State& state)
{
    std::string text = PackageScript(kPrepareFiles, 100);
    for (auto _ : state)
    {
        std::unique_ptr<KoScript> script = Parse(text);
        state.PauseTiming();
        if (!script)
            state.SkipWithError("the script did not parse");
        script.reset();
        state.ResumeTiming();
    }
}

std::string g_installText;

// An empty installation drive, outside the timing. The stand-in learns of the removed tree
// from change events at its next path lookup: one is made here, so that the timed run does not
// pay for the clearing before it.
void Fresh(benchmark::State& state)
{
    state.PauseTiming();
    std::filesystem::remove_all(g_target);
    std::filesystem::create_directories(g_target);
    FILESTATUS3 fs;
    DosQueryPathInfo("D:\\INST", FIL_STANDARD, &fs, sizeof fs);
    state.ResumeTiming();
}

bool InstallOnce(KoEnvironment& env)
{
    std::unique_ptr<KoScript> script = Parse(g_installText);
    if (!script)
        return false;
    script->GetRootModule()->Select(KO_SELECT_ALL_TREE);
    KoEngine engine;
    engine.PrepareInstall(*script, KO_MODE_STANDALONE, TRUE);
    return engine.Execute(env) != FALSE;
}

void InstallTree(benchmark::State& state)
{
    for (auto _ : state)
    {
        Fresh(state);
        KoEnvironment env = Environment();
        if (!InstallOnce(env))
            state.SkipWithError("the installation failed");
    }
}

void CpTree(benchmark::State& state)
{
    for (auto _ : state)
    {
        Fresh(state);
        if (Run("cp -r '" + g_source + "/PKG' '" + g_target + "/INST'") != 0)
            state.SkipWithError("cp failed");
    }
}

void RecoverTree(benchmark::State& state)
{
    // The installation to recover, before the timed loop.
    std::filesystem::remove_all(g_target);
    std::filesystem::create_directories(g_target);
    KoEnvironment env = Environment();
    if (!InstallOnce(env))
    {
        state.SkipWithError("the installation failed");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<KoScript> script = Parse(g_installText);
        script->GetRootModule()->SetInstalled(true);
        script->GetInstallation()->SetInstallFromNet(true);
        auto engine = std::make_unique<KoEngine>();
        state.ResumeTiming();
        engine->PrepareRecover(*script);
        const BOOL ok = engine->Execute(env);
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("the recover failed");
        engine.reset();
        script.reset();
        state.ResumeTiming();
    }
}

void FindTree(benchmark::State& state)
{
    // Run first of all, it has a tree made for it (outside the timing).
    if (!std::filesystem::exists(g_target + "/INST"))
    {
        KoEnvironment env = Environment();
        if (!InstallOnce(env))
        {
            state.SkipWithError("the installation failed");
            return;
        }
    }
    for (auto _ : state)
        if (Run("find '" + g_target + "/INST' -type f -printf '%s\\n' > /dev/null") != 0)
            state.SkipWithError("find failed");
}

#define INSTALL_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)
INSTALL_BENCHMARK(PrepareLarge);
INSTALL_BENCHMARK(ParseLarge);
INSTALL_BENCHMARK(InstallTree);
INSTALL_BENCHMARK(CpTree);
// Both read an installed tree: the recover's own installation, or (repetitions interleaved) the
// one a repetition of the install or of cp -r left, which holds the same files.
INSTALL_BENCHMARK(RecoverTree);
INSTALL_BENCHMARK(FindTree);
} // namespace

int main(int argc, char** argv)
{
    os2::testing::FreshRoot root;
    os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n[D]\npath=d\n[S]\npath=s\n");
    g_source = os2::DriveHostRoot('S');
    g_target = os2::DriveHostRoot('D');
    if (g_source.empty() || g_target.empty())
        return 1;
    const std::string data(kFileBytes, 'x');
    for (int d = 0; d < 100; ++d)
        std::filesystem::create_directories(g_source + "/PKG/DIR" + std::to_string(d));
    for (int i = 0; i < kInstallFiles; ++i)
        std::ofstream(g_source + "/PKG/DIR" + std::to_string(i % 100) + "/f" + std::to_string(i) + ".dat",
                      std::ios::binary)
            << data;
    g_installText = PackageScript(kInstallFiles, 100);
    // The engine dispatches waiting messages after every action and block, as under the
    // installer.
    enginetest::EngineGui gui;
    if (!gui.Start())
        return 1;
    RatioReporter reporter({
        {"PrepareLarge", "ParseLarge", "reading the same 100,000-File script into the model"},
        {"InstallTree", "CpTree", "cp -r of the same 10,000 files of 2 KiB"},
        {"RecoverTree", "FindTree", "find -type f -printf '%s' over the same 10,000 files"},
    });
    const int rc = RunBenchmarksWithRatios(argc, argv, reporter);
    return rc;
}
