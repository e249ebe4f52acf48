/*
 * Runs directory searches through DosFindFirst, DosFindNext and DosFindClose and compares what
 * they list with files made on the host. Two helpers drive a search to its end: one gathers names,
 * the other names with their status, and both walk a filled buffer by the offset stored in each
 * record. The tests fill drive C partly through the OS/2 calls and partly straight on the host,
 * where links and names differing only in case can be made. Expected lists are compared in order,
 * so sorting is tested along with filtering. The last two tests hold the names level against the
 * standard level.
 */
#include "os2/DosFind.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/DosPathInfo.h"
#include "os2/Drives.h"
#include "os2/Os2Extensions.h"
#include "os2/tests/FileTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

using filetest::MakeFile;
using filetest::Root;

namespace
{
// One entry per call by default, so that nearly every name of a listing comes from DosFindNext; a
// larger perCall tests batches. Names come back in the order reported. A search ending in another
// error still returns what it gathered, but fails the expectation after the loop.
std::vector<std::string> List(const char* searchText,
                              ULONG attr = FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY,
                              ULONG perCall = 1)
{
    std::vector<std::string> names;
    HDIR h = HDIR_CREATE;
    // The records are read in place through a cast pointer, so the buffer needs the alignment of
    // their ULONG fields.
    alignas(4) BYTE buf[4096];
    ULONG count = perCall;
    APIRET rc = DosFindFirst(searchText, &h, attr, buf, sizeof buf, &count, FIL_STANDARD);
    while (rc == NO_ERROR)
    {
        const BYTE* p = buf;
        // The returned count ends the walk, not the offset: the last record's offset is added too,
        // but nothing is read there.
        for (ULONG i = 0; i < count; ++i)
        {
            const auto* f = reinterpret_cast<const FILEFINDBUF3*>(p);
            names.emplace_back(f->achName, f->cchName);
            p += f->oNextEntryOffset;
        }
        // count goes in as the most entries wanted and comes out as the number delivered, so it
        // must be set again before each call.
        count = perCall;
        rc = DosFindNext(h, buf, sizeof buf, &count);
    }
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    // When the first call stored no handle, h still holds the request value HDIR_CREATE, and there
    // is nothing to close.
    if (h != HDIR_CREATE)
    {
        EXPECT_EQ(DosFindClose(h), NO_ERROR);
    }
    return names;
}

struct FoundRecord
{
    std::string name;
    FILESTATUS3 status;
};

// Every record of a listing, many per call.
std::vector<FoundRecord> ListRecords(const char* search, ULONG attr, ULONG level)
{
    std::vector<FoundRecord> out;
    HDIR h = HDIR_CREATE;
    alignas(4) BYTE buf[4096];
    // An upper limit only: the buffer may fill up sooner, and the loop then fetches the rest.
    ULONG count = 100;
    APIRET rc = DosFindFirst(search, &h, attr, buf, sizeof buf, &count, level);
    while (rc == NO_ERROR)
    {
        const BYTE* p = buf;
        for (ULONG i = 0; i < count; ++i)
        {
            // Both levels under test are read with this one layout, so records of the names level
            // must have their fields at the same places.
            const auto* f = reinterpret_cast<const FILEFINDBUF3*>(p);
            FoundRecord r{std::string(f->achName, f->cchName), {}};
            std::memcpy(&r.status, &f->fdateCreation, sizeof r.status); // FILESTATUS3 follows the offset
            out.push_back(r);
            p += f->oNextEntryOffset;
        }
        count = 100;
        rc = DosFindNext(h, buf, sizeof buf, &count);
    }
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    // The result is left unchecked, since a search without a match gets here with no handle
    // stored.
    DosFindClose(h);
    return out;
}
} // namespace

TEST(DosFind, PatternsFollowTheDotRules)
{
    // "*.*" also takes names without a dot, while "*." takes only those: README matches, a.b does
    // not. Case is ignored. "*aab" on "aaab" needs a star that tries again: taking nothing it
    // fails at the third letter, taking one "a" it matches.
    struct Case
    {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},    {"*.*", "a.b.c", true},        {"*", "x.y", true},
        {"*.txt", "A.TXT", true},   {"*.txt", "a.txt.bak", false}, {"*.", "README", true},
        {"*.", "a.b", false},       {"read*.*", "readme", true},   {"?.c", "a.c", true},
        {"?.c", "ab.c", false},     {"*aab", "aaab", true},        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false}, {"lu*.tmp", "LU1A.TMP", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os2::MatchOs2Pattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosFind, ListsInAFixedOrderWithDotsFirst)
{
    Root root;
    ASSERT_EQ(DosCreateDir("C:\\DIR", nullptr), NO_ERROR);
    // Created out of order, so the sorted listing below cannot come from the order of creation.
    for (const char* n : {"C:\\DIR\\beta.txt", "C:\\DIR\\Alpha.TXT", "C:\\DIR\\gamma", "C:\\DIR\\Delta.doc"})
        ASSERT_EQ(MakeFile(n), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\DIR\\Sub", nullptr), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\DIR\\hidden.sys", "", FILE_HIDDEN | FILE_SYSTEM), NO_ERROR);

    using V = std::vector<std::string>;
    // Names sort without regard to case: by bytes, Delta.doc and Sub would come before beta.txt.
    EXPECT_EQ(List("C:\\dir\\*.*"),
              (V{".", "..", "Alpha.TXT", "beta.txt", "Delta.doc", "gamma", "hidden.sys", "Sub"}));
    EXPECT_EQ(List("C:\\dir\\*.*", FILE_NORMAL), (V{"Alpha.TXT", "beta.txt", "Delta.doc", "gamma"}));
    // FILE_DIRECTORY alone adds directories to the files; the MUST_HAVE bit is what drops the
    // files.
    EXPECT_EQ(List("C:\\dir\\*.*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY), (V{".", "..", "Sub"}));
    // Asks for three where two match, so a batch that is not full must report its true count.
    EXPECT_EQ(List("C:\\dir\\*.TXT", FILE_NORMAL, 3), (V{"Alpha.TXT", "beta.txt"}));
    EXPECT_EQ(List("C:\\DIR\\BETA.TXT"), (V{"beta.txt"})); // a plain name gives its stored case
    // The root has no dot entries.
    const V atRoot = List("C:\\*");
    // front() on an empty vector is undefined, so the test has to stop here if the listing failed.
    ASSERT_FALSE(atRoot.empty());
    EXPECT_NE(atRoot.front(), ".");

    HDIR h = HDIR_CREATE;
    alignas(4) BYTE buf[sizeof(FILEFINDBUF3)];
    ULONG count = 1;
    EXPECT_EQ(DosFindFirst("C:\\DIR\\*.xyz", &h, FILE_NORMAL, buf, sizeof buf, &count, FIL_STANDARD),
              ERROR_NO_MORE_FILES);
    EXPECT_EQ(count, 0u);
    count = 1;
    EXPECT_EQ(DosFindFirst("C:\\NODIR\\*", &h, FILE_NORMAL, buf, sizeof buf, &count, FIL_STANDARD),
              ERROR_PATH_NOT_FOUND);
    count = 1;
    // 20 bytes cannot hold even one record, which is an error of its own and not an empty result.
    EXPECT_EQ(DosFindFirst("C:\\DIR\\*", &h, FILE_NORMAL, buf, 20, &count, FIL_STANDARD),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosFindClose(12345), ERROR_INVALID_HANDLE);
    count = 1;
    EXPECT_EQ(DosFindNext(12345, buf, sizeof buf, &count), ERROR_INVALID_HANDLE);

    // A listed entry carries size and attributes.
    ASSERT_EQ(MakeFile("C:\\DIR\\sized", "12345"), NO_ERROR);
    // Uses the system search handle instead of asking for a new one; the search through it is
    // closed like the others.
    h = HDIR_SYSTEM;
    count = 1;
    ASSERT_EQ(DosFindFirst("c:\\dir\\SIZED", &h, FILE_NORMAL, buf, sizeof buf, &count, FIL_STANDARD),
              NO_ERROR);
    const auto* f = reinterpret_cast<const FILEFINDBUF3*>(buf);
    EXPECT_EQ(f->cbFile, 5u);
    EXPECT_EQ(f->attrFile, FILE_ARCHIVED);
    EXPECT_EQ(DosFindClose(h), NO_ERROR);
}

TEST(DosFind, HostNamesDifferingOnlyInCaseResolveDeterministically)
{
    Root root;
    // The streams below write straight into the host folder, so this first makes sure that drive C
    // really maps to it.
    ASSERT_EQ(os2::DriveHostRoot('C'), root.Host("c"));
    std::ofstream(root.Host("c/Name.txt")) << "upper";
    std::ofstream(root.Host("c/name.txt")) << "lower";
    EXPECT_EQ(filetest::ReadFile("C:\\name.txt"), "lower"); // the exact name first
    EXPECT_EQ(filetest::ReadFile("C:\\NAME.TXT"), "upper"); // else the smallest stored name
    // Both files are listed. They are equal when case is ignored, so the bytes decide: "N" (0x4E)
    // comes before "n" (0x6E).
    EXPECT_EQ((List("C:\\n*")), (std::vector<std::string>{"Name.txt", "name.txt"}));
}

TEST(DosFind, AHostLinkOutOfTheDriveIsReportedAloneNeverWhatItLeadsTo)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\inside.txt"), NO_ERROR); // the drive's folder exists from here on
    std::filesystem::create_directories(root.Host("outside"));
    const std::string secret = root.Host("outside/secret.bin");
    // 5000 bytes, a size that cannot be mistaken for the length of the link's text.
    std::ofstream(secret) << std::string(5000, 's');
    // The value starts with a zero byte, so its length has to come from sizeof; strlen would give
    // 0.
    const char value[] = "\0attribute of the outside file";
    ASSERT_EQ(::setxattr(secret.c_str(), "user.os2.SECRET", value, sizeof value, 0), 0);
    std::filesystem::create_symlink(secret, root.Host("c/outlink"));

    // A plain name, a pattern with the star at the end and one with it in front must all give the
    // same answer, whichever way the entry is looked up.
    for (const char* search : {"C:\\outlink", "C:\\OUT*", "C:\\*LINK"})
    {
        HDIR h = HDIR_CREATE;
        FILEFINDBUF4 buf{};
        ULONG count = 1;
        ASSERT_EQ(DosFindFirst(search, &h, FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY, &buf,
                               sizeof buf, &count, FIL_QUERYEASIZE),
                  NO_ERROR)
            << search;
        DosFindClose(h);
        EXPECT_EQ(std::string(buf.achName, buf.cchName), "outlink") << search;
        EXPECT_EQ(buf.cbFile, secret.size()) << search; // the link's own size: its text
        EXPECT_EQ(buf.cbList, 4u) << search;            // no attributes read through it
        EXPECT_EQ(buf.attrFile & FILE_DIRECTORY, 0u) << search;
    }
}

TEST(DosFind, NamesLevelListsWhatTheStandardLevelListsWithoutStatus)
{
    Root root;
    ASSERT_EQ(DosCreateDir("C:\\DIR", nullptr), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\DIR\\Sub", nullptr), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\DIR\\file.txt", "12345"), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\DIR\\hidden.sys", "", FILE_HIDDEN | FILE_SYSTEM), NO_ERROR);
    // Links that stay inside the drive: both levels must agree on whether each one counts as a
    // directory.
    std::filesystem::create_directory_symlink(root.Host("c/DIR/Sub"), root.Host("c/DIR/linkdir"));
    std::filesystem::create_symlink(root.Host("c/DIR/file.txt"), root.Host("c/DIR/linkfile"));

    // (name, directory bit, size) of every entry.
    auto list = [](const char* search, ULONG attr, ULONG level)
    {
        std::vector<std::tuple<std::string, bool, ULONG>> out;
        for (const FoundRecord& r : ListRecords(search, attr, level))
            out.emplace_back(r.name, (r.status.attrFile & FILE_DIRECTORY) != 0, r.status.cbFile);
        return out;
    };
    const ULONG all = FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY;
    // The cast gives the braced list a single element type, without which the loop could not
    // deduce it.
    for (ULONG attr : {all, all | MUST_HAVE_DIRECTORY, FILE_DIRECTORY, ULONG(FILE_NORMAL)})
    {
        auto standard = list("C:\\DIR\\*", attr, FIL_STANDARD);
        auto names = list("C:\\DIR\\*", attr, FIL_EXT_NAMES);
        // True as soon as one of the two bits is missing, because such entries must then be
        // dropped. "all" has both bits, so it is false there; FILE_DIRECTORY alone has neither, so
        // it is true.
        const bool filtersHidden = (attr & (FILE_HIDDEN | FILE_SYSTEM)) != (FILE_HIDDEN | FILE_SYSTEM);
        // Stops on a difference, since the loop below indexes both lists by the same i.
        ASSERT_EQ(names.size(), standard.size()) << attr;
        for (size_t i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ(std::get<0>(names[i]), std::get<0>(standard[i])) << attr;
            EXPECT_EQ(std::get<1>(names[i]), std::get<1>(standard[i])) << std::get<0>(names[i]);
            // Sizes are read only where the filter needs the entry's status anyway.
            if (!filtersHidden)
            {
                // file.txt holds 5 bytes, so a size of 0 shows that its status was not read.
                EXPECT_EQ(std::get<2>(names[i]), 0u) << std::get<0>(names[i]);
            }
        }
    }
    EXPECT_EQ(list("C:\\DIR\\*", all, FIL_STANDARD).size(), 7u); // . .. Sub file hidden linkdir linkfile
}

TEST(DosFind, NamesLevelFiltersOnStoredAttributesAsTheStandardLevelDoes)
{
    Root root;
    ASSERT_EQ(DosCreateDir("C:\\DIR", nullptr), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\DIR\\HidSub", nullptr), NO_ERROR);
    FILESTATUS3 dir{};
    // The status is read first so that setting it back changes the attributes and keeps the dates.
    // The directory bit is not among the attributes written, yet HidSub must go on being listed as
    // a directory.
    ASSERT_EQ(DosQueryPathInfo("C:\\DIR\\HidSub", FIL_STANDARD, &dir, sizeof dir), NO_ERROR);
    dir.attrFile = FILE_HIDDEN | FILE_ARCHIVED;
    ASSERT_EQ(DosSetPathInfo("C:\\DIR\\HidSub", FIL_STANDARD, &dir, sizeof dir, 0), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\DIR\\plain.txt", "12345"), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\DIR\\hid.txt", "1", FILE_HIDDEN), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\DIR\\sys.txt", "12", FILE_SYSTEM | FILE_ARCHIVED), NO_ERROR);
    ASSERT_EQ(MakeFile("C:\\DIR\\ro.txt", "123", FILE_READONLY), NO_ERROR);
    // A link inside the drive reports what it leads to, stored attributes included.
    std::filesystem::create_symlink(root.Host("c/DIR/hid.txt"), root.Host("c/DIR/linkhid"));

    // A missing FILE_HIDDEN or FILE_SYSTEM hides such entries, but a missing FILE_READONLY does
    // not: ro.txt appears under FILE_NORMAL. A MUST_HAVE bit narrows further and does not lift the
    // first rule: HidSub is archived, but stays out of the MUST_HAVE_ARCHIVED list because it is
    // hidden and FILE_HIDDEN was not given.
    struct Case
    {
        ULONG attr;
        const char* names; // the standard level's answer
    } cases[] = {
        {FILE_NORMAL, "plain.txt ro.txt"},
        {FILE_DIRECTORY, ". .. plain.txt ro.txt"},
        {FILE_DIRECTORY | FILE_HIDDEN, ". .. hid.txt HidSub linkhid plain.txt ro.txt"},
        {FILE_DIRECTORY | FILE_HIDDEN | MUST_HAVE_HIDDEN, "hid.txt HidSub linkhid"},
        {FILE_DIRECTORY | FILE_SYSTEM | MUST_HAVE_ARCHIVED, "plain.txt ro.txt sys.txt"},
        {FILE_DIRECTORY | MUST_HAVE_DIRECTORY, ". .."},
        {FILE_READONLY | MUST_HAVE_READONLY, "ro.txt"}, // needs each entry's status
    };
    for (const Case& c : cases)
    {
        const std::vector<FoundRecord> standard = ListRecords("C:\\DIR\\*", c.attr, FIL_STANDARD);
        const std::vector<FoundRecord> names = ListRecords("C:\\DIR\\*", c.attr, FIL_EXT_NAMES);
        std::string got;
        // Joined in listing order, so a wrong order fails as well as a wrong set.
        for (const FoundRecord& r : standard)
            got += (got.empty() ? "" : " ") + r.name;
        EXPECT_EQ(got, c.names) << c.attr;
        ASSERT_EQ(names.size(), standard.size()) << c.attr;
        for (size_t i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ(names[i].name, standard[i].name) << c.attr;
            // The names level's records: the directory bit and nothing else.
            FILESTATUS3 expected{};
            expected.attrFile = standard[i].status.attrFile & FILE_DIRECTORY;
            // Compares the whole structure, so dates and sizes must be zero too. For hid.txt all
            // of it is zero, for HidSub all but the directory bit.
            EXPECT_EQ(std::memcmp(&names[i].status, &expected, sizeof expected), 0)
                << c.attr << " " << names[i].name;
        }
    }
}
