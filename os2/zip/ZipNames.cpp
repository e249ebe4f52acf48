/*
 * Rebuilds archive names as relative paths and matches them against wildcards, working on text
 * alone with no state kept between calls. CleanMemberName walks a name component by component and
 * refuses it, rather than resolving it, when one would climb. MatchPattern scans pattern and name
 * side by side, folds both through Fold, hands a '[' to MatchSet and returns to the last '*' on a
 * mismatch. CutListedPrefix counts characters without comparing them, so its result has meaning
 * for names the same pattern has matched.
 */
#include "os2/zip/ZipNames.h"

namespace os2::zip
{
namespace
{
char Fold(char c)
{
    if (c == '\\')
        return '/';
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c;
}

// Matches a "[...]" set starting after the '['; pos is left after the ']'. An unterminated set
// matches nothing.
bool MatchSet(std::string_view pattern, size_t& pos, char c, bool& valid)
{
    bool negate = false;
    if (pos < pattern.size() && (pattern[pos] == '!' || pattern[pos] == '^'))
    {
        negate = true;
        ++pos;
    }
    bool found = false;
    bool first = true;
    // A ']' directly after the '[' or the negation belongs to the set: "[]a]" matches ']' and 'a'.
    while (pos < pattern.size() && (pattern[pos] != ']' || first))
    {
        first = false;
        char low = Fold(pattern[pos++]);
        char high = low;
        // A '-' just before the closing ']' stands for itself, so "[a-]" matches 'a' and '-'.
        if (pos + 1 < pattern.size() && pattern[pos] == '-' && pattern[pos + 1] != ']')
        {
            high = Fold(pattern[pos + 1]);
            pos += 2;
        }
        if (c >= low && c <= high)
            found = true;
    }
    valid = pos < pattern.size();
    if (valid)
        ++pos;
    // A negated set without its ']' can still give true here, so the caller has to test valid as
    // well.
    return found != negate;
}
} // namespace

bool CleanMemberName(std::string_view raw, std::string& clean, bool& isDirectory)
{
    clean.clear();
    isDirectory = false;
    if (raw.find('\0') != std::string_view::npos)
        return false;
    if (raw.size() >= 2 && raw[1] == ':' &&
        ((raw[0] >= 'A' && raw[0] <= 'Z') || (raw[0] >= 'a' && raw[0] <= 'z')))
        raw.remove_prefix(2);
    isDirectory = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
    size_t pos = 0;
    while (pos < raw.size())
    {
        size_t end = pos;
        while (end < raw.size() && raw[end] != '/' && raw[end] != '\\')
            ++end;
        std::string_view part = raw.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        // clean then keeps what was gathered so far: "a/../b" fails with "a" in it.
        if (part == "..")
            return false;
        if (!clean.empty())
            clean += '/';
        clean += part;
    }
    return !clean.empty();
}

bool MatchPattern(std::string_view pattern, std::string_view name)
{
    if (pattern.empty())
        return true;
    if (pattern.size() >= 3 && pattern.substr(pattern.size() - 3) == "*.*")
        pattern.remove_suffix(2);
    // Iterative matching with one backtrack point: the last '*' seen.
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size())
        {
            char pc = pattern[p];
            if (pc == '*')
            {
                starP = ++p;
                starN = n;
                continue;
            }
            char c = Fold(name[n]);
            if (pc == '?')
            {
                ++p;
                ++n;
                continue;
            }
            if (pc == '[')
            {
                size_t q = p + 1;
                bool valid = false;
                if (MatchSet(pattern, q, c, valid) && valid)
                {
                    p = q;
                    ++n;
                    continue;
                }
            }
            else if (Fold(pc) == c)
            {
                ++p;
                ++n;
                continue;
            }
        }
        if (starP == std::string_view::npos)
            return false;
        // The last '*' takes one more character. "*.c" on "a.b.c" fails at 'b', then retries from
        // index 2 and 3 and matches the final ".c".
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
bool CutListedPrefix(std::string_view pattern, std::string& name)
{
    std::size_t star = pattern.find('*');
    if (star == std::string_view::npos || star == 0)
        return !name.empty();
    if (name.size() <= star)
        return false;
    name.erase(0, star);
    return true;
}
} // namespace os2::zip
