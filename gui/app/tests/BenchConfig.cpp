// Reading a 10,000-key INI file (100 groups of 100 keys) with Config and looking up its last key,
// against a plain C++ reader doing the same work: the file read whole, every line split into
// groups and key/value pairs with the blanks around '=' trimmed, the key found by a
// case-insensitive compare. (No INI library is what a C++ program on this system would use; the
// plain reader is the floor.)
// Run: bash scripts/bench.sh BenchConfig
#include "gui/app/Config.h"
#include "os2/DosFile.h"
#include "os2/Drives.h"
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
std::string MakeIni()
{
    std::string text;
    char line[96];
    for (int g = 0; g < 100; ++g)
    {
        std::snprintf(line, sizeof line, "[group%03d]\r\n", g);
        text += line;
        for (int k = 0; k < 100; ++k)
        {
            // The numbers are scattered but repeatable: k = 2 gives 15838 % 10007 = 5831. The key
            // looked up, key099 of group099, holds "value 3435 of group 99".
            std::snprintf(line, sizeof line, "key%03d = value %d of group %d\r\n", k, k * 7919 % 10007, g);
            text += line;
        }
        text += "\r\n";
    }
    return text;
}

void BM_ConfigRead10000Keys(benchmark::State& state)
{
    os2::testing::FreshRoot root;
    const std::string text = MakeIni();
    HFILE h = 0;
    ULONG action = 0, written = 0;
    // The file is written once, outside the timed loop, and replaces one of the same name.
    DosOpen("C:\\bench.ini", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
            OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    DosWrite(h, text.data(), static_cast<ULONG>(text.size()), &written);
    DosClose(h);
    for (auto _ : state)
    {
        // Built anew in each pass, so that opening the file and looking up the key are both timed.
        Config cfg{String("C:\\bench.ini")};
        cfg.SetGroup("group099");
        benchmark::DoNotOptimize(cfg.ReadKey(String("key099")));
    }
    // The rate counts the 10,000 keys in the file, although a pass asks for just one of them.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ConfigRead10000Keys)->Unit(benchmark::kMillisecond);

struct PlainGroup
{
    std::string name;
    // Kept in file order with duplicates, so the search in PlainRead returns the earliest match.
    std::vector<std::pair<std::string, std::string>> keys;
};

// Returns a view into the caller's text without copying. The carriage return is cut at the end
// only, where splitting at the line feed leaves it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool SameText(std::string_view a, std::string_view b)
{
    // The sizes are compared first, because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // tolower takes values of unsigned char, so a plain
                                                  // char that may be negative is converted first.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

std::string PlainRead(const std::string& path, std::string_view group, std::string_view key)
{
    std::string bytes;
    // A file that cannot be opened leaves bytes empty, and the result is then an empty string.
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.append(chunk, n);
        std::fclose(f);
    }
    std::vector<PlainGroup> groups;
    for (std::size_t at = 0; at < bytes.size();)
    {
        std::size_t end = bytes.find('\n', at);
        // A last line without a line feed runs to the end of the text; at then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view line = Trim(std::string_view(bytes).substr(at, end - at));
        at = end + 1;
        // A lone "[" is too short to be a group, while "[]" opens one with an empty name. Other
        // lines are split at their first '='; blank lines, lines without '=' and keys before the
        // first group are dropped.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            groups.push_back({std::string(line.substr(1, line.size() - 2)), {}});
        else if (const std::size_t eq = line.find('='); eq != std::string_view::npos && !groups.empty())
            groups.back().keys.emplace_back(std::string(Trim(line.substr(0, eq))),
                                            std::string(Trim(line.substr(eq + 1))));
    }
    // The search starts after the whole file has been split, as the comparison is about reading
    // everything. If a group of this name lacks the key, a later group of the same name is still
    // tried.
    for (const PlainGroup& g : groups)
        if (SameText(g.name, group))
            for (const auto& [k, v] : g.keys)
                if (SameText(k, key))
                    return v;
    return {};
}

void BM_PlainRead10000Keys(benchmark::State& state)
{
    os2::testing::FreshRoot root;
    // The host path of the boot drive, because this side reads with stdio and not through the Dos
    // calls.
    const std::string path = os2::BootDriveHostRoot() + "/bench.ini";
    {
        // The block frees the text and closes the file before the timing starts.
        const std::string text = MakeIni();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // PlainRead opens and splits the file again in each pass, matching the new Config on the other
    // side.
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRead(path, "group099", "key099"));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PlainRead10000Keys)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_ConfigRead10000Keys", "BM_PlainRead10000Keys", "a plain C++ reader of the same file"}});
}
