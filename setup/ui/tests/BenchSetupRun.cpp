// The whole demo installation through the installer's pages against the install engine alone on
// the same package. Ours: the release program driven by the unattended runner along the
// standard road (welcome, installation type, destination, the run, config.sys Yes, the closing
// box, the readme, no reboot), one process from its start to its end. The peer: this program
// started again as a process of its own that starts the GUI library as the installer has it,
// reads the same script, selects its Default modules and lets the engine prepare and execute
// the same actions into the same directory, without any page. Each round starts from the same
// fresh root (outside the timing); wall-clock medians, the sides interleaved. A third side, the
// program to its first page only, shows how much of ours is the start of a GUI program.
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/tests/EngineApp.h"

#include "os2/testing/BenchRatio.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "tools/stream/LuMemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
fs::path g_dir;
std::string g_self;

class QuietBuilder : public KoScriptBuilder
{
public:
    using KoScriptBuilder::KoScriptBuilder;
    void Error(LONG, const String&, const String&) override { m_failed = true; }
    bool m_failed = false;
};

// The peer's process: the engine alone on the package in S: of OS2_ROOT.
int EngineAlone(const fs::path& root)
{
    std::ifstream in(root / "s" / "package.scr", std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    enginetest::EngineGui gui;
    if (!gui.Start())
        return 1;
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    QuietBuilder builder(stream, KO_OS_OS2, 0);
    KoScript script;
    if (!builder.Parse(script, 1) || builder.m_failed || !script.GetRootModule())
        return 2;
    script.GetRootModule()->Select(KO_SELECT_DEFAULT);
    script.GetRootModule()->Select(KO_SELECT_ALL);
    KoEnvironment env;
    env.SetSourcePath(String("S:\\DISK1"));
    env.SetInstallDir(String("C:\\DEMO"));
    KoEngine engine;
    engine.PrepareInstall(script, KO_MODE_STANDALONE, FALSE);
    return engine.Execute(env) ? 0 : 3;
}

// The root as before the first round: no installation, config.sys as it was.
void Fresh(benchmark::State& state)
{
    state.PauseTiming();
    fs::remove_all(g_dir / "root" / "c");
    fs::create_directories(g_dir / "root" / "c" / "OS2");
    std::ofstream(g_dir / "root" / "c" / "CONFIG.SYS", std::ios::binary)
        << "LIBPATH=.;C:\\OS2\\DLL;\r\nSET PATH=C:\\OS2;\r\n";
    state.ResumeTiming();
}

bool Installed()
{
    return fs::file_size(g_dir / "root" / "c" / "DEMO" / "data.bin") == 30000 &&
           fs::exists(g_dir / "root" / "c" / "DEMO" / "DOCS" / "manual.txt");
}

std::string Env()
{
    return "env -u DISPLAY -u OS2_SCRIPT OS2_DISPLAY=headless OS2_ROOT='" + (g_dir / "root").string() +
           "' HOME='" + (g_dir / "home").string() + "' ";
}

std::string Setup(const char* steps)
{
    return Env() + "OS2_SCRIPT='" + (g_dir / steps).string() + "' '" + (g_dir / "root/s/setup").string() +
           "' >/dev/null 2>&1";
}

void ThroughThePages(benchmark::State& state)
{
    const std::string command = Setup("steps");
    for (auto _ : state)
    {
        Fresh(state);
        if (std::system(command.c_str()) != 0 || !Installed())
            state.SkipWithError("setup did not install the demo");
    }
}
BENCHMARK(ThroughThePages)->Unit(benchmark::kMillisecond)->UseRealTime();

void ToTheFirstPage(benchmark::State& state)
{
    const std::string command = Setup("first");
    for (auto _ : state)
    {
        Fresh(state);
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("setup did not reach its first page");
    }
}
BENCHMARK(ToTheFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void EngineAlone(benchmark::State& state)
{
    const std::string command = Env() + "'" + g_self + "' --engine-alone >/dev/null 2>&1";
    for (auto _ : state)
    {
        Fresh(state);
        if (std::system(command.c_str()) != 0 || !Installed())
            state.SkipWithError("the engine did not install the demo");
    }
}
BENCHMARK(EngineAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--engine-alone") == 0)
        return EngineAlone(fs::path(std::getenv("OS2_ROOT")));
    g_self = fs::canonical("/proc/self/exe").string();
    g_dir = fs::temp_directory_path() / ("bench-setup-run-" + std::to_string(::getpid()));
    fs::remove_all(g_dir);
    fs::create_directories(g_dir / "home");
    fs::create_directories(g_dir / "root");
    fs::copy(LU_SETUP_DEMO, g_dir / "root" / "s", fs::copy_options::recursive);
    std::ofstream(g_dir / "root" / "drives.ini") << "[C]\npath=c\nboot=1\n[S]\npath=s\n";
    std::ofstream(g_dir / "steps") << "wait Welcome to the installation of\nclick ~Next\n"
                                      "wait Installation type\nkey ENTER\n"
                                      "wait Install into this directory:\nclick OK\n"
                                      "wait Change LIBPATH and PATH in CONFIG.SYS?\nclick ~Yes\n"
                                      "wait The installation is complete.\nclick ~OK\n"
                                      "wait Please read the following notes.\nclick OK\n"
                                      "wait Do you want to restart the system now?\nclick ~No\n";
    std::ofstream(g_dir / "first") << "wait Welcome to the installation of\nquit\n";
    RatioReporter reporter({
        {"ThroughThePages", "EngineAlone", "the install engine alone, a process of its own"},
        {"ToTheFirstPage", "EngineAlone", "the install engine alone, a process of its own"},
    });
    const int rc = RunBenchmarksWithRatios(argc, argv, reporter);
    fs::remove_all(g_dir);
    return rc;
}
