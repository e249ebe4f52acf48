/*
 * Checks what is learned about a path without opening it: wildcard matching, the kind and style of
 * drives, files and missing entries, time stamps, and lower-casing of file names. The FileStat
 * tests first set up an fsystest::Root, because a FileStat asks the simulated drives when it is
 * constructed and the checks then read the stored answer. The wildcard and case-mapping tests work
 * on strings alone.
 */
#include "tools/fs/FileStat.h"
#include "os2/DosPathInfo.h"
#include "os2/Os2Errors.h"
#include "os2/testing/FSysTestSupport.h"
#include "tools/fs/DirEntry.h"
#include "tools/fs/FSysOs.h"
#include "tools/fs/WildCard.h"

#include <filesystem>

#include <gtest/gtest.h>

TEST(WildCard, MatchesWithBacktrackingAndAlternatives)
{
    // A backslash makes a following * or ? literal, but before another character it stands for
    // itself, as in a\b. "*aab" against "aaab" needs backtracking: with the star empty, "aa" fits
    // and then b meets a, so the star must take one character and the match start again.
    struct Case
    {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "", true},          {"*", "anything", true},
        {"?", "", false},         {"?", "a", true},
        {"??", "a", false},       {"*aab", "aaab", true},
        {"a*b*c", "abxbc", true}, {"a*b*c", "abxb", false},
        {"*.txt", "a.txt", true}, {"*.txt", "a.txt.x", false},
        {"\\*x", "*x", true},     {"\\*x", "ax", false},
        {"a\\?", "a?", true},     {"a\\?", "ab", false},
        {"a\\b", "a\\b", true},   {"*?", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildCard(c.pattern, c.name), c.match ? TRUE : FALSE) << c.pattern << " ~ " << c.name;

    const WildCard alternatives(String("*.cpp;*.h"), ';');
    EXPECT_TRUE(alternatives.Matches(String("a.h")));
    EXPECT_TRUE(alternatives.Matches(String("b.cpp")));
    EXPECT_FALSE(alternatives.Matches(String("c.txt")));
    EXPECT_FALSE(WildCard(String("*.cpp;*.h")).Matches(String("a.h")))
        << "without a delimiter ';' is literal";
}

TEST(FileStat, KindsOfRootsDrivesWildcardsAndFiles)
{
    fsystest::Root root;
    // Roots and drive levels ask nothing of the disk, even for drives that do not exist.
    FileStat rootStat(DirEntry(String("q:\\")));
    EXPECT_EQ(rootStat.GetError(), 0u);
    EXPECT_EQ(rootStat.GetKind(), FSYS_KIND_DIR);

    // Every drive has the directory, device and block bits; the medium adds fixed, removable or
    // remote. The unknown drive q: gets no medium bit and an unknown style, but is still no error.
    struct Case
    {
        const char* drive;
        ULONG kind;
        FSysPathStyle style;
    } drives[] = {
        {"c:", FSYS_KIND_DIR | FSYS_KIND_DEV | FSYS_KIND_BLOCK | FSYS_KIND_FIXED, FSYS_STYLE_HPFS},
        {"d:", FSYS_KIND_DIR | FSYS_KIND_DEV | FSYS_KIND_BLOCK | FSYS_KIND_FIXED, FSYS_STYLE_FAT},
        {"e:",
         FSYS_KIND_DIR | FSYS_KIND_DEV | FSYS_KIND_BLOCK | FSYS_KIND_REMOVEABLE | FSYS_KIND_MAYBEMISSING,
         FSYS_STYLE_UNKNOWN},
        {"n:", FSYS_KIND_DIR | FSYS_KIND_DEV | FSYS_KIND_BLOCK | FSYS_KIND_REMOTE, FSYS_STYLE_NWFS},
        {"q:", FSYS_KIND_DIR | FSYS_KIND_DEV | FSYS_KIND_BLOCK, FSYS_STYLE_UNKNOWN},
    };
    for (const Case& c : drives)
    {
        const FileStat stat(DirEntry(String(c.drive)));
        EXPECT_EQ(stat.GetKind(), c.kind) << c.drive;
        EXPECT_EQ(stat.GetStyle(), c.style) << c.drive;
    }
    EXPECT_EQ(FileStat(DirEntry(String("prn:"), FSYS_FLAG_VOLUME, FSYS_STYLE_HOST)).GetKind(),
              FSYS_KIND_DIR | FSYS_KIND_DEV | FSYS_KIND_CHAR);
    // The wildcard alone decides the kind here, although the directory before it was never
    // created.
    EXPECT_EQ(FileStat(DirEntry(String("c:\\nothing\\*.txt"))).GetKind(), FSYS_KIND_WILD);

    root.Write("c/file.txt", "12345");
    const FileStat file(DirEntry(String("C:\\FILE.TXT")));
    EXPECT_EQ(file.GetError(), 0u);
    // All the bits asked for must be present, so FILE | DIR fails for a plain file. Zero asks for
    // "no kind at all" and therefore holds only for the missing file below.
    EXPECT_TRUE(file.IsKind(FSYS_KIND_FILE));
    EXPECT_FALSE(file.IsKind(FSYS_KIND_FILE | FSYS_KIND_DIR));
    EXPECT_FALSE(file.IsKind(0));
    EXPECT_EQ(file.GetSize(), 5u);

    const FileStat missing(DirEntry(String("C:\\none.txt")));
    EXPECT_EQ(missing.GetError(), ERRCODE_FILE_NOT_FOUND);
    EXPECT_TRUE(missing.IsKind(0));
    EXPECT_FALSE(missing.IsKind(FSYS_KIND_FILE));
    EXPECT_EQ(FileStat(DirEntry(FSYS_FLAG_INVALID)).GetError(), ERRCODE_INVALID_PATH);
}

TEST(FileStat, StampsFromTheSystemAndOnFatTheLastWriteForAll)
{
    fsystest::Root root;
    root.Write("d/old.txt", "x");
    FILESTATUS3 fs{};
    // The year counts from 1980 and the seconds are stored in units of two, so 25 means 2005 and
    // 15 means 30 seconds.
    fs.fdateLastWrite = FDATE{15, 6, 25}; // 15 June 2005, 10:20:30
    fs.ftimeLastWrite = FTIME{15, 20, 10};
    ASSERT_EQ(DosSetPathInfo("D:\\OLD.TXT", FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
    const FileStat stat(DirEntry(String("d:\\old.txt")));
    // Dates read as the decimal number yyyymmdd and times as hhmmss followed by hundredths.
    EXPECT_EQ(stat.DateModified().GetDate(), 20050615u);
    EXPECT_EQ(stat.TimeModified().GetTime(), 10203000);
    EXPECT_EQ(stat.DateCreated().GetDate(), 20050615u); // FAT keeps no creation stamp
    EXPECT_EQ(stat.TimeAccessed().GetTime(), 10203000);

    root.Write("d/new.txt", "y");
    // This file keeps the stamp of its writing just now, which is later than the 2005 stamp set
    // above.
    const FileStat newer(DirEntry(String("d:\\new.txt")));
    EXPECT_TRUE(newer.IsYounger(stat));
    EXPECT_FALSE(stat.IsYounger(newer));
}

TEST(FileNameCaseMap, LowersCodePage850)
{
    // In code page 850 the two umlauts lie 10 and 5 codes from their small forms, so the fixed
    // distance of 32 used for ASCII letters would give wrong bytes.
    EXPECT_EQ(LowerFileName(String("ABC\x8E\x99.TXT")), String("abc\x84\x94.txt"));
    EXPECT_EQ(LowerFileNameChar('Z'), 'z');
}
