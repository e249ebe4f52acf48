/*
 * Keeps the host directory that serves as the machine's root, taken from the environment on first
 * use or set explicitly, and runs the registered hooks after each explicit setting. One mutex
 * guards the stored path, where an empty string means not chosen yet. RootDir fills it in and
 * creates the directory, while RootDirIfMade creates and stores nothing.
 */
#include "os2/Os2Root.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace os2
{
namespace
{
std::mutex& RootMutex()
{
    static std::mutex m;
    return m;
}

std::string& RootStore()
{
    static std::string root;
    return root;
}

// Built on first call, because other files register hooks during static initialisation, when a
// global here might not exist yet.
std::vector<void (*)()>& Hooks()
{
    static std::vector<void (*)()> hooks;
    return hooks;
}

std::string DefaultRoot()
{
    if (const char* env = std::getenv("OS2_ROOT"); env && *env)
        return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/os2root";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/os2root";
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The size test keeps a lone slash: "/data//" becomes "/data", but "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Normalise(const std::string& given)
{
    std::string path = WithoutTrailingSlashes(given);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}
} // namespace

const std::string& RootDir()
{
    std::lock_guard lock(RootMutex());
    std::string& root = RootStore();
    if (root.empty())
        root = Normalise(DefaultRoot());
    return root;
}

std::string RootDirIfMade()
{
    std::lock_guard lock(RootMutex());
    if (!RootStore().empty())
        return RootStore();
    const std::string path = WithoutTrailingSlashes(DefaultRoot());
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ? path : std::string();
}

void SetRootDir(const std::string& path)
{
    {
        std::lock_guard lock(RootMutex());
        // Back to the environment's root lazily: it is made only when something uses it.
        RootStore() = path.empty() ? std::string() : Normalise(path);
    }
    // The lock is released by now, since a hook that calls RootDir would otherwise block on the
    // same mutex.
    for (auto hook : Hooks())
        hook();
}

void RegisterRootResetHook(void (*hook)())
{
    Hooks().push_back(hook);
}
} // namespace os2
