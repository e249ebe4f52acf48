/*
 * Checks directory listings end to end against a simulated set of drives. Each test builds its own
 * fsystest::Root, puts files on it through host paths such as "c/dir/a.cpp", and then opens a Dir
 * on the matching drive path "c:\dir". Most results pass through Names, which completes the
 * listing and turns it into plain strings, so that one comparison covers both content and order.
 * The Root must exist before the first DirEntry or Dir call and outlive the last one.
 */
#include "tools/fs/Dir.h"
#include "os2/DosPathInfo.h"
#include "os2/Os2Errors.h"
#include "os2/testing/FSysTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Count(TRUE) finishes reading the directory before it counts, so the loop sees the whole listing
// even if only part was scanned. Dir is taken by non-const reference because of this.
std::vector<std::string> Names(Dir& dir)
{
    std::vector<std::string> out;
    const USHORT n = dir.Count(TRUE);
    for (USHORT i = 0; i < n; ++i)
        out.emplace_back(dir[i].GetName(FSYS_STYLE_HOST).GetStr());
    return out;
}
using V = std::vector<std::string>;

struct Listing : ::testing::Test
{
    // The member root is constructed before this body runs, so the drives are in place for
    // MakeDir. The files are written out of name order and with four different sizes (b 2, a 4, c
    // 1, d 6 bytes), so name order and size order can be told apart.
    Listing()
    {
        DirEntry(String("c:\\dir\\sub")).MakeDir();
        root.Write("c/dir/b.txt", "bb");
        root.Write("c/dir/a.cpp", "aaaa");
        root.Write("c/dir/c.h", "c");
        root.Write("c/dir/d.txt", "dddddd");
    }
    fsystest::Root root;
};
} // namespace

TEST_F(Listing, FiltersKindsAndDots)
{
    // No sort is passed here, yet the names are expected in ascending order. The dot entries
    // appear because directories are asked for; the file-only listing below has none.
    Dir all(DirEntry(String("c:\\dir")), FSYS_KIND_FILE | FSYS_KIND_DIR);
    EXPECT_EQ(Names(all), (V{".", "..", "a.cpp", "b.txt", "c.h", "d.txt", "sub"}));
    EXPECT_EQ(all[2].GetFull(), String("C:\\dir\\a.cpp"));
    EXPECT_EQ(all[0].GetFlag(), FSYS_FLAG_RELROOT);
    EXPECT_EQ(all[1].GetFlag(), FSYS_FLAG_PARENT);

    Dir files(DirEntry(String("c:\\dir")), FSYS_KIND_FILE);
    EXPECT_EQ(Names(files), (V{"a.cpp", "b.txt", "c.h", "d.txt"}));
    // The upper-case pattern has to find lower-case names, so matching ignores case.
    Dir pattern(DirEntry(String("c:\\dir\\*.TXT")), FSYS_KIND_FILE);
    EXPECT_EQ(Names(pattern), (V{"b.txt", "d.txt"}));
    EXPECT_EQ(pattern.GetFull(), String("C:\\dir")) << "the pattern became the filter";
    // A semicolon separates alternative patterns, and a name is listed if one of them fits.
    Dir two(DirEntry(String("c:\\dir\\*.cpp;*.h")), FSYS_KIND_FILE);
    EXPECT_EQ(Names(two), (V{"a.cpp", "c.h"}));
    Dir missing(DirEntry(String("c:\\nothing")), FSYS_KIND_FILE);
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_FALSE(missing.Update());

    // The block kind lists the drives of the system, not the contents of the directory named.
    Dir drives(DirEntry(String("c:\\dir")), FSYS_KIND_BLOCK);
    EXPECT_EQ(Names(drives), (V{"c:", "d:", "e:", "n:"}));
    // Drives and directory entries are sorted together as one list: by bytes "sub" is above "n:",
    // and the dots are lowest.
    Dir backwards(DirEntry(String("c:\\dir")), FSYS_KIND_BLOCK | FSYS_KIND_DIR,
                  FSYS_SORT_NAME | FSYS_SORT_DESCENDING | FSYS_SORT_END);
    EXPECT_EQ(Names(backwards), (V{"sub", "n:", "e:", "d:", "c:", "..", "."}));
}

TEST_F(Listing, ScanReadsAtMostWhatIsAsked)
{
    Dir dir(DirEntry(String("c:\\dir")), FSYS_KIND_FILE);
    // Four files are there: two are read, then one more, Count(TRUE) fetches the last, and the
    // next Scan finds nothing left.
    EXPECT_EQ(dir.Scan(2), 2);
    EXPECT_EQ(dir.Count(FALSE), 2);
    EXPECT_EQ(dir.Scan(1), 1);
    EXPECT_EQ(dir.Count(TRUE), 4);
    EXPECT_EQ(dir.Scan(5), 0);
    // Update starts over and reads everything at once: Count(FALSE), which reads nothing further,
    // gives 4, not 8 as it would if entries were appended.
    EXPECT_TRUE(dir.Update());
    EXPECT_EQ(dir.Count(FALSE), 4);
}

TEST_F(Listing, SortsByCriteriaAndKeepsEqualsNewestFirst)
{
    Dir bySize(DirEntry(String("c:\\dir")), FSYS_KIND_FILE,
               FSYS_SORT_SIZE | FSYS_SORT_DESCENDING | FSYS_SORT_END);
    EXPECT_EQ(Names(bySize), (V{"d.txt", "a.cpp", "b.txt", "c.h"}));

    // The first key has no END flag, so a second one follows. It decides between the two .txt
    // files, and being descending it puts d.txt before b.txt.
    Dir byExt(DirEntry(String("c:\\dir")), FSYS_KIND_FILE, FSYS_SORT_EXT,
              FSYS_SORT_NAME | FSYS_SORT_DESCENDING | FSYS_SORT_END);
    EXPECT_EQ(Names(byExt), (V{"a.cpp", "c.h", "d.txt", "b.txt"}));

    // An unknown key keeps the old order; 0 removes the sorting and keeps what is listed.
    EXPECT_EQ(byExt.SetSort(0x1000 | FSYS_SORT_END), ERRCODE_NOT_SUPPORTED);
    EXPECT_EQ(Names(byExt), (V{"a.cpp", "c.h", "d.txt", "b.txt"}));
    EXPECT_EQ(byExt.SetSort(FSYS_SORT_NAME | FSYS_SORT_END), 0u);
    EXPECT_EQ(Names(byExt), (V{"a.cpp", "b.txt", "c.h", "d.txt"}));
    EXPECT_EQ(byExt.SetSort(0), 0u);
    EXPECT_EQ(Names(byExt), (V{"a.cpp", "b.txt", "c.h", "d.txt"}));
    // Asking for status data later reads the listing again.
    EXPECT_EQ(byExt.SetSort(FSYS_SORT_SIZE | FSYS_SORT_END), 0u);
    EXPECT_EQ(Names(byExt), (V{"c.h", "b.txt", "a.cpp", "d.txt"}));

    // Equal names: the entry read later goes first.
    Dir merged(DirEntry(String("c:\\dir\\*.txt")), FSYS_KIND_FILE, FSYS_SORT_NAME | FSYS_SORT_END);
    Dir again(DirEntry(String("c:\\dir\\b.*")), FSYS_KIND_FILE);
    merged += again;
    ASSERT_EQ(Names(merged), (V{"b.txt", "b.txt", "d.txt"}));
    EXPECT_EQ(&merged[0] != &merged[1], true);
}

TEST(Dir, ModificationSortComparesTheDateBeforeTheTime)
{
    fsystest::Root root;
    DirEntry(String("c:\\s")).MakeDir();
    // The initialisers give day, month, years since 1980 and then two-second units, minutes,
    // hours. Comparing the time first would put late-day-early-time (2 January, 01:00) ahead of
    // both entries of 1 January.
    struct Stamp
    {
        const char* name;
        FDATE date;
        FTIME time;
    } stamps[] = {
        {"late-day-early-time", FDATE{2, 1, 30}, FTIME{0, 0, 1}},
        {"early-day-late-time", FDATE{1, 1, 30}, FTIME{0, 0, 23}},
        {"early-day-early-time", FDATE{1, 1, 30}, FTIME{0, 0, 2}},
    };
    for (const Stamp& s : stamps)
    {
        const std::string path = std::string("c:\\s\\") + s.name;
        root.Write(std::string("c/s/") + s.name, "x");
        FILESTATUS3 fs{};
        fs.fdateLastWrite = s.date;
        fs.ftimeLastWrite = s.time;
        ASSERT_EQ(DosSetPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs, 0), NO_ERROR);
    }
    Dir dir(DirEntry(String("c:\\s")), FSYS_KIND_FILE, FSYS_SORT_MODIFYED | FSYS_SORT_END);
    EXPECT_EQ(Names(dir), (V{"early-day-early-time", "early-day-late-time", "late-day-early-time"}));
}

TEST(Dir, LargeListingsSortAsIfInsertedOneByOne)
{
    fsystest::Root root;
    DirEntry(String("c:\\x")).MakeDir();
    DirEntry(String("c:\\y")).MakeDir();
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
    {
        char name[16];
        // 37 and 101 share no factor, so the 60 numbers are distinct but scattered: N000, n037,
        // n074, N010. Capitals come before small letters in byte order, which the expected order
        // relies on.
        std::snprintf(name, sizeof name, "%c%03d.dat", (i % 3) ? 'n' : 'N', (i * 37) % 101);
        names.emplace_back(name);
        root.Write(std::string("c/x/") + name, "x");
        root.Write(std::string("c/y/") + name, "y");
    }
    Dir a(DirEntry(String("c:\\x")), FSYS_KIND_FILE, FSYS_SORT_NAME | FSYS_SORT_DESCENDING | FSYS_SORT_END);
    std::vector<std::string> expected = names;
    // Sorting through reverse iterators leaves the vector in descending order.
    std::sort(expected.rbegin(), expected.rend());
    EXPECT_EQ(Names(a), expected);

    // Merged with a listing of the same names elsewhere: each name of the later listing goes
    // before the equal one already listed.
    Dir b(DirEntry(String("c:\\y")), FSYS_KIND_FILE);
    a += b;
    ASSERT_EQ(a.Count(), 120);
    // Equal names stand in pairs, so a step of two always lands on the entry from y, with the one
    // from x behind it. The ASSERT on 120 keeps i + 1 in range.
    for (USHORT i = 0; i < 120; i += 2)
    {
        EXPECT_EQ(a[i].GetName(), a[i + 1].GetName());
        EXPECT_EQ(a[i].GetPath().GetName(), String("y")) << i;
        EXPECT_EQ(a[i + 1].GetPath().GetName(), String("x")) << i;
    }
}

TEST(Dir, LargeListingsOfNamesWithLongCommonPrefixesSortByTheWholeName)
{
    // Names that agree in their first eight bytes and beyond, in mixed case, with the dot
    // entries of a listing that holds directories: ordered by the bytes of the whole name.
    fsystest::Root root;
    DirEntry(String("c:\\p")).MakeDir();
    std::vector<std::string> names{".", ".."};
    for (int i = 0; i < 80; ++i)
    {
        char name[32];
        // The numbers stay below 83 and do not repeat, so the directory with 99 added later cannot
        // collide with a file.
        std::snprintf(name, sizeof name, "%sPrefix%02d%s", (i % 2) ? "Shared" : "shared", (i * 29) % 83,
                      (i % 3) ? ".dat" : "");
        names.emplace_back(name);
        root.Write(std::string("c/p/") + name, "x");
    }
    DirEntry(String("c:\\p\\SharedPrefix99.dir")).MakeDir();
    names.emplace_back("SharedPrefix99.dir");
    for (const ULONG order : {FSYS_SORT_ASCENDING, FSYS_SORT_DESCENDING})
    {
        Dir dir(DirEntry(String("c:\\p")), FSYS_KIND_FILE | FSYS_KIND_DIR,
                FSYS_SORT_NAME | order | FSYS_SORT_END);
        std::vector<std::string> expected = names;
        std::sort(expected.begin(), expected.end());
        // Reversing is a valid expectation for the descending order only because no two names are
        // equal.
        if (order == FSYS_SORT_DESCENDING)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(Names(dir), expected) << order;
    }
}

TEST(Dir, EntriesChangedAfterListingLeaveTheirNeighboursAndTheListing)
{
    fsystest::Root root;
    DirEntry(String("c:\\top\\dir")).MakeDir();
    for (const char* n : {"c/top/dir/a.txt", "c/top/dir/b.txt", "c/top/dir/c.txt"})
        root.Write(n, "x");
    Dir dir(DirEntry(String("c:\\top\\dir")), FSYS_KIND_FILE, FSYS_SORT_NAME | FSYS_SORT_END);
    ASSERT_EQ(dir.Count(TRUE), 3);
    // Each entry is edited in place through the reference that operator[] gives. The ".." in the
    // second edit takes away b.txt, so "elsewhere" ends up beside it; the third entry loses the
    // c:\top prefix. An edit that reached a path shared with other entries would show up in the
    // checks below.
    dir[0].CutName();
    dir[1] += DirEntry(String("..\\elsewhere"));
    dir[2].ToRel(DirEntry(String("c:\\top")));
    EXPECT_STREQ(dir[0].GetFull().GetStr(), "C:\\top\\dir");
    EXPECT_STREQ(dir[1].GetFull().GetStr(), "C:\\top\\dir\\elsewhere");
    EXPECT_STREQ(dir[2].GetFull().GetStr(), "dir\\c.txt");
    EXPECT_STREQ(dir.GetFull().GetStr(), "C:\\top\\dir");
    // A fresh listing shows that the edits changed only the path objects and nothing on the disk.
    Dir again(DirEntry(String("c:\\top\\dir")), FSYS_KIND_FILE, FSYS_SORT_NAME | FSYS_SORT_END);
    EXPECT_EQ(again.Count(TRUE), 3);
    EXPECT_STREQ(again[2].GetFull().GetStr(), "C:\\top\\dir\\c.txt");
}
