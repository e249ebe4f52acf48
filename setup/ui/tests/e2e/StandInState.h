// The whole state of a stand-in root after a run: every directory and file under its drives and
// beside them (the desktop store, the profiles on the boot drive), with its bytes; and its
// comparison against a table of what a run must have left, written in the test:
//
//   CompareState(before, after, {
//       {"C:\\DEMO\\", Dir()},
//       {"C:\\DEMO\\setup.log", EndsWith("Errors = 0\n")},
//       {"C:\\CONFIG.SYS", Text("LIBPATH=...\n")},
//   });
//
// Every entry not in the table must be as it was before the run, so whatever a run adds,
// changes or removes unasked shows in the diff. Paths are the stand-in's ("C:\DEMO\x"), matched
// without regard to case; a directory ends with '\'; what lies in the root outside the drives
// is named "ROOT\name". Texts are compared with their CRs removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace setuptest
{
namespace fs = std::filesystem;

// Path (as the stand-in names it) -> bytes; a directory has no bytes.
struct StandInState
{
    std::map<std::string, std::string> entries;
    std::map<std::string, bool> isDir;
};

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string WithoutCr(std::string s)
{
    std::erase(s, '\r');
    return s;
}

inline std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The drive letters of the root's drives.ini, by their host directory below the root.
inline std::map<std::string, std::string> DriveDirs(const fs::path& root)
{
    std::map<std::string, std::string> dirs;
    std::istringstream in(WithoutCr(ReadBytes(root / "drives.ini")));
    std::string line, letter;
    while (std::getline(in, line))
    {
        if (line.size() == 3 && line[0] == '[' && line[2] == ']')
            letter = line.substr(1, 1);
        else if (line.starts_with("path=") && !letter.empty())
            dirs[line.substr(5)] = letter;
    }
    return dirs;
}

inline StandInState TakeState(const fs::path& root)
{
    StandInState state;
    const std::map<std::string, std::string> drives = DriveDirs(root);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        const fs::path rel = fs::relative(it->path(), root);
        auto part = rel.begin();
        const auto drive = drives.find(part->string());
        std::string name = drive != drives.end() ? drive->second + ":" : "ROOT";
        for (++part; part != rel.end(); ++part)
            name += "\\" + part->string();
        const bool dir = it->is_directory();
        if (dir && name.size() == 2)
            continue; // a drive's root itself
        if (dir)
            name += "\\";
        state.entries[name] = dir ? std::string() : ReadBytes(it->path());
        state.isDir[name] = dir;
    }
    return state;
}

inline std::string Hash(const std::string& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    std::ostringstream s;
    s << std::hex << h << " (" << std::dec << bytes.size() << " bytes)";
    return s.str();
}

// What a printed value looks like in a diff: a short text as it is, else its start and hash.
inline std::string Shown(const std::string& bytes)
{
    const std::string text = WithoutCr(bytes);
    bool printable = true;
    for (const unsigned char c : text)
        printable &= c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F);
    if (printable && text.size() <= 600)
        return "\"" + text + "\"";
    if (printable)
        return "\"" + text.substr(0, 300) + "...\" " + Hash(bytes);
    return Hash(bytes);
}

// One rule of the table: whether an entry (null: absent) is as expected, and what was expected.
struct Rule
{
    std::string what;
    std::function<bool(const std::string* bytes, bool dir)> holds;
};

inline Rule Absent()
{
    return {"absent", [](const std::string* b, bool) { return b == nullptr; }};
}
inline Rule Dir()
{
    return {"a directory", [](const std::string* b, bool dir) { return b && dir; }};
}
inline Rule Bytes(std::string want)
{
    return {Shown(want), [want](const std::string* b, bool dir) { return b && !dir && *b == want; }};
}
// The same bytes as a host file, say the package's carrier file.
inline Rule SameAs(const fs::path& host)
{
    Rule rule = Bytes(ReadBytes(host));
    rule.what = "the bytes of " + host.filename().string() + ", " + rule.what;
    return rule;
}
inline Rule Text(std::string want)
{
    return {Shown(want),
            [want](const std::string* b, bool dir) { return b && !dir && WithoutCr(*b) == want; }};
}
// A text holding each of the pieces, in any order.
inline Rule Has(std::vector<std::string> pieces)
{
    std::string what = "a text with";
    for (const std::string& p : pieces)
        what += " \"" + p + "\"";
    return {what, [pieces](const std::string* b, bool dir)
            {
                if (!b || dir)
                    return false;
                const std::string text = WithoutCr(*b);
                for (const std::string& p : pieces)
                    if (text.find(p) == std::string::npos)
                        return false;
                return true;
            }};
}
inline Rule Lacks(std::string piece)
{
    return {"a text without \"" + piece + "\"", [piece](const std::string* b, bool dir)
            { return b && !dir && WithoutCr(*b).find(piece) == std::string::npos; }};
}
inline Rule EndsWith(std::string end)
{
    return {"a text ending with \"" + end + "\"",
            [end](const std::string* b, bool dir) { return b && !dir && WithoutCr(*b).ends_with(end); }};
}
// Both rules at once.
inline Rule operator&&(Rule a, Rule b)
{
    return {a.what + " and " + b.what, [a, b](const std::string* bytes, bool dir)
            { return a.holds(bytes, dir) && b.holds(bytes, dir); }};
}

using StateTable = std::vector<std::pair<std::string, Rule>>;

// Two tables as one; a path in both must meet the two rules.
inline StateTable Join(StateTable a, const StateTable& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The diff between the state and what the table and the state before say: empty when they
// agree, else one paragraph per entry that does not.
inline std::string CompareState(const StandInState& before, const StandInState& after,
                                const StateTable& table)
{
    std::ostringstream diff;
    std::map<std::string, const Rule*> rules;
    for (const auto& [path, rule] : table)
        rules[Upper(path)] = &rule;
    auto find = [](const StandInState& s, const std::string& upper) -> std::pair<const std::string*, bool>
    {
        for (const auto& [path, bytes] : s.entries)
            if (Upper(path) == upper)
                return {&bytes, s.isDir.at(path)};
        return {nullptr, false};
    };
    auto shown = [](const std::string* bytes, bool dir) {
        return !bytes ? std::string("absent") : dir ? std::string("a directory") : Shown(*bytes);
    };
    for (const auto& [path, rule] : table)
    {
        const auto [bytes, dir] = find(after, Upper(path));
        if (!rule.holds(bytes, dir))
            diff << path << "\n  expected: " << rule.what << "\n  found:    " << shown(bytes, dir) << "\n";
    }
    // Everything else as it was.
    std::map<std::string, std::string> others;
    for (const auto& [path, bytes] : before.entries)
        others[Upper(path)] = path;
    for (const auto& [path, bytes] : after.entries)
        others[Upper(path)] = path;
    for (const auto& [upper, path] : others)
    {
        if (rules.count(upper))
            continue;
        const auto [was, wasDir] = find(before, upper);
        const auto [is, isDir] = find(after, upper);
        if ((was == nullptr) == (is == nullptr) && (!was || (wasDir == isDir && *was == *is)))
            continue;
        diff << path << " (not in the table)\n  before: " << shown(was, wasDir)
             << "\n  after:  " << shown(is, isDir) << "\n";
    }
    return diff.str();
}
} // namespace setuptest
