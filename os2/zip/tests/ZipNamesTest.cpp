/*
 * Checks by table how member names are cleaned and how patterns select them. Each test feeds its
 * rows to one function and adds the input to the failure message, since all rows share one
 * expectation line. The rows are independent, so a new rule needs only a new row.
 */
#include "os2/zip/ZipNames.h"

#include <gtest/gtest.h>

using os2::zip::CleanMemberName;
using os2::zip::MatchPattern;

// A drive letter, leading separators, "." and empty parts are dropped, but a ".." part rejects the
// whole name, even in "a\..\b", which would stay below the target. The drive goes first, so
// "C:..\x" is rejected too. "a..b" and "..c" pass because neither part is exactly "..".
TEST(ZipNames, CleaningKeepsNamesBelowTheTarget)
{
    struct Case
    {
        const char* raw;
        bool accepted;
        const char* clean;
        bool directory;
    };
    const Case cases[] = {
        {"readme.txt", true, "readme.txt", false},
        {"sub\\dir\\file.exe", true, "sub/dir/file.exe", false},
        {"/etc/passwd", true, "etc/passwd", false},
        {"\\\\server\\share\\x", true, "server/share/x", false},
        {"C:\\OS2\\DLL\\a.dll", true, "OS2/DLL/a.dll", false},
        {"c:relative.txt", true, "relative.txt", false},
        {"./a//b/./c", true, "a/b/c", false},
        {"dir/", true, "dir", true},
        {"dir\\sub\\", true, "dir/sub", true},
        {"..", false, "", false},
        {"../evil", false, "", false},
        {"a/../../evil", false, "", false},
        {"a\\..\\b", false, "", false},
        {"C:..\\x", false, "", false},
        {"/", false, "", true},
        {"", false, "", false},
        {"a..b/..c", true, "a..b/..c", false},
    };
    for (const Case& c : cases)
    {
        std::string clean;
        bool directory = false;
        EXPECT_EQ(CleanMemberName(c.raw, clean, directory), c.accepted) << c.raw;
        // The outputs count only for accepted names, so the clean and directory values in the
        // rejected rows are not compared.
        if (c.accepted)
        {
            EXPECT_EQ(clean, c.clean) << c.raw;
            EXPECT_EQ(directory, c.directory) << c.raw;
        }
    }
    std::string clean;
    bool directory;
    // The explicit length keeps the zero byte in the name; a row's plain C string would end after
    // "a".
    EXPECT_FALSE(CleanMemberName(std::string_view("a\0b", 3), clean, directory));
}

TEST(ZipNames, PatternMatching)
{
    struct Case
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A star also crosses separators, and "*.*" needs no dot in the name. The pattern must cover
    // the whole name, so "*.exe" refuses "prog.exe.bak". A set without its closing bracket does
    // not match "a".
    const Case cases[] = {
        {"", "anything/at/all", true},
        {"*", "a/b/c.txt", true},
        {"*.*", "README", true},
        {"*.*", "readme.txt", true},
        {"sub\\*.*", "sub/file", true},
        {"sub\\*.*", "sub/deeper/file.txt", true},
        {"sub\\*.*", "other/file.txt", false},
        {"SUB/*.EXE", "sub/prog.exe", true},
        {"*.exe", "prog.exe.bak", false},
        {"*.exe", "prog.exe", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"[a-c]x", "Bx", true},
        {"[!a-c]x", "dx", true},
        {"[!a-c]x", "ax", false},
        {"[abc", "a", false},
        {"*a*b*c", "xxaxxbxxbxc", true},
        {"*a*b*c", "xxaxxbxxbx", false},
        {"exact.txt", "exact.txt", true},
        {"exact.txt", "exact.txt2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}
