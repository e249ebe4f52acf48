/*
 * Tests extended attributes: setting, reading, listing and deleting them by path and by handle, in
 * both kinds of store, host xattrs and sidecar files. FeaList and GeaList build the packed lists
 * that the Dos calls take, SetEas and QueryEas send them, and EnumNames lists the names of a file.
 * The later tests cover refused lists, files in use, and the sidecar directory .os2ea, where stale
 * entries, host links or clashing names could reach the wrong file.
 */
#include "os2/ExtAttr.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/DosPathInfo.h"
#include "os2/tests/FileTestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using filetest::MakeFile;
using filetest::Root;

namespace
{
// One FEA2LIST from (name, value) pairs; an empty value deletes.
std::vector<BYTE> FeaList(const std::vector<std::pair<std::string, std::string>>& eas)
{
    // Reserves the 4 bytes of the list's total size, which is known and filled in at the end.
    std::vector<BYTE> out(4);
    size_t last = 0;
    for (size_t i = 0; i < eas.size(); ++i)
    {
        // Each entry starts on a 4-byte boundary. For GOOD=1 and BAD=2 the first entry takes bytes
        // 4 to 17, two bytes of padding follow, and the second starts at 20.
        while (out.size() % 4)
            out.push_back(0);
        const size_t at = out.size();
        if (i)
        {
            // The distance to the next entry can be written only once that entry's place is known,
            // so it is patched into the one before. The last entry keeps 0, which marks the end.
            const ULONG delta = static_cast<ULONG>(at - last);
            std::memcpy(&out[last], &delta, 4);
        }
        // The header is 8 bytes: next offset (4), flags (1), name length (1) and value length (2).
        // resize zeroes them, so the offset and the flags need no store.
        out.resize(at + 8);
        out[at + 5] = static_cast<BYTE>(eas[i].first.size());
        const USHORT cb = static_cast<USHORT>(eas[i].second.size());
        std::memcpy(&out[at + 6], &cb, 2);
        out.insert(out.end(), eas[i].first.begin(), eas[i].first.end());
        // The name's terminator is stored but not counted in the name length; the value follows it
        // directly.
        out.push_back(0);
        out.insert(out.end(), eas[i].second.begin(), eas[i].second.end());
        last = at;
    }
    const ULONG total = static_cast<ULONG>(out.size());
    std::memcpy(out.data(), &total, 4);
    return out;
}

// Builds the list of names to ask for. It is laid out like the FEA2LIST, but an entry has a 5-byte
// header, next offset and name length, and no value.
std::vector<BYTE> GeaList(const std::vector<std::string>& names)
{
    std::vector<BYTE> out(4);
    size_t last = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
        while (out.size() % 4)
            out.push_back(0);
        const size_t at = out.size();
        if (i)
        {
            const ULONG delta = static_cast<ULONG>(at - last);
            std::memcpy(&out[last], &delta, 4);
        }
        out.resize(at + 5);
        out[at + 4] = static_cast<BYTE>(names[i].size());
        out.insert(out.end(), names[i].begin(), names[i].end());
        out.push_back(0);
        last = at;
    }
    const ULONG total = static_cast<ULONG>(out.size());
    std::memcpy(out.data(), &total, 4);
    return out;
}

// Applies a list to a path. The list is taken by value because the call wants a pointer to
// writable bytes. The same info level that reads the size of the attributes is the one that sets
// them.
APIRET SetEas(const char* path, std::vector<BYTE> list)
{
    EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(list.data()), 0};
    return DosSetPathInfo(path, FIL_QUERYEASIZE, &op, sizeof op, DSPI_WRTTHRU);
}

// name -> value of each queried attribute ("" when absent).
std::vector<std::pair<std::string, std::string>>
QueryEas(const char* path, const std::vector<std::string>& names, APIRET* rc = nullptr)
{
    std::vector<BYTE> gea = GeaList(names);
    // Static, so each call overwrites the last answer; the strings are copied out before
    // returning, and the function must not run on two threads at once.
    alignas(4) static BYTE buf[16384];
    auto* fea = reinterpret_cast<FEA2LIST*>(buf);
    // cbList is the size of the buffer on the way in and the size of the answer on the way out,
    // where it bounds the loop below.
    fea->cbList = sizeof buf;
    EAOP2 op{reinterpret_cast<PGEA2LIST>(gea.data()), fea, 0};
    const APIRET r = DosQueryPathInfo(path, FIL_QUERYEASFROMLIST, &op, sizeof op);
    if (rc)
        *rc = r;
    std::vector<std::pair<std::string, std::string>> out;
    // An empty result means that the query failed. An absent attribute still gives a pair, with an
    // empty value.
    if (r)
        return out;
    ULONG off = 4;
    while (off < fea->cbList)
    {
        const auto* e = reinterpret_cast<const FEA2*>(buf + off);
        out.emplace_back(std::string(e->szName, e->cbName),
                         std::string(e->szName + e->cbName + 1, e->cbValue));
        // An offset of 0 marks the last entry; adding it would visit the same entry for ever.
        if (!e->oNextEntryOffset)
            break;
        off += e->oNextEntryOffset;
    }
    return out;
}

// Lists the attribute names of a file from the first on. The file argument is a path or a pointer
// to a handle, as refType says. An error gives the one entry <error>, so it cannot be taken for a
// file without attributes.
std::vector<std::string> EnumNames(ULONG refType, PVOID file)
{
    alignas(4) BYTE buf[1024];
    // Asks for as many entries as fit; the call replaces this with the number returned, which
    // drives the loop.
    ULONG count = 0xFFFFFFFF;
    std::vector<std::string> out;
    if (DosEnumAttribute(refType, file, 1, buf, sizeof buf, &count, ENUMEA_LEVEL_NO_VALUE) != NO_ERROR)
        return {"<error>"};
    ULONG off = 0;
    for (ULONG i = 0; i < count; ++i)
    {
        const auto* d = reinterpret_cast<const DENA2*>(buf + off);
        out.emplace_back(d->szName, d->cbName);
        off += d->oNextEntryOffset;
    }
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;
} // namespace

// Runs the same test once for each kind of store; the parameter is the eas= setting in the drive
// map.
class ExtAttrStore : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ExtAttrStore, SetQueryEnumerateAndDelete)
{
    Root root(std::string("[C]\npath=c\nboot=1\neas=") + GetParam() + "\n");
    ASSERT_EQ(MakeFile("C:\\F.DAT", "data"), NO_ERROR);
    const std::string big(6000, 'i'); // larger than some hosts keep in one xattr
    ASSERT_EQ(
        SetEas("C:\\F.DAT", FeaList({{".TYPE", "Plain Text"}, {".longname", "A long name"}, {".ICON", big}})),
        NO_ERROR);
    // Names are stored and returned in upper case, whatever case they were set or asked for in.
    EXPECT_EQ(QueryEas("c:\\f.dat", {".TYPE", ".LONGNAME", ".missing"}),
              (Pairs{{".TYPE", "Plain Text"}, {".LONGNAME", "A long name"}, {".MISSING", ""}}));
    EXPECT_EQ(QueryEas("c:\\f.dat", {".ICON"}).at(0).second.size(), big.size());
    // The names come in alphabetical order, not in the order they were set.
    EXPECT_EQ(EnumNames(ENUMEA_REFTYPE_PATH, const_cast<char*>("C:\\F.DAT")),
              (Names{".ICON", ".LONGNAME", ".TYPE"}));

    FILESTATUS4 fs4;
    ASSERT_EQ(DosQueryPathInfo("C:\\F.DAT", FIL_QUERYEASIZE, &fs4, sizeof fs4), NO_ERROR);
    // The size covers the whole list, so it must exceed the 6000 bytes of the largest value alone.
    EXPECT_GT(fs4.cbList, big.size());

    // Through a handle.
    HFILE h;
    ULONG action;
    ASSERT_EQ(DosOpen("C:\\F.DAT", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    // An empty value removes the attribute, here through the open handle; the enumeration through
    // the same handle must see it at once.
    std::vector<BYTE> del = FeaList({{".ICON", ""}});
    EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(del.data()), 0};
    ASSERT_EQ(DosSetFileInfo(h, FIL_QUERYEASIZE, &op, sizeof op), NO_ERROR);
    EXPECT_EQ(EnumNames(ENUMEA_REFTYPE_FHANDLE, &h), (Names{".LONGNAME", ".TYPE"}));
    std::vector<BYTE> gea = GeaList({".TYPE"});
    alignas(4) BYTE out[256];
    auto* fea = reinterpret_cast<FEA2LIST*>(out);
    fea->cbList = sizeof out;
    EAOP2 query{reinterpret_cast<PGEA2LIST>(gea.data()), fea, 0};
    ASSERT_EQ(DosQueryFileInfo(h, FIL_QUERYEASFROMLIST, &query, sizeof query), NO_ERROR);
    EXPECT_EQ(std::string(fea->list[0].szName + fea->list[0].cbName + 1, fea->list[0].cbValue), "Plain Text");
    // Stamps through the handle, as the installer sets them on installed files.
    FILESTATUS3 fs{};
    // Day 9, month 9 and year 21, which is counted from 1980 and so means 2001. The time is
    // 12:30:00, with the seconds stored in steps of two.
    fs.fdateCreation = fs.fdateLastAccess = fs.fdateLastWrite = FDATE{9, 9, 21};
    fs.ftimeCreation = fs.ftimeLastAccess = fs.ftimeLastWrite = FTIME{0, 30, 12};
    ASSERT_EQ(DosSetFileInfo(h, FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    FILESTATUS3 back{};
    ASSERT_EQ(DosQueryFileInfo(h, FIL_STANDARD, &back, sizeof back), NO_ERROR);
    EXPECT_EQ(back.fdateCreation.day, 9);
    EXPECT_EQ(back.fdateLastWrite.year, 21);
    EXPECT_EQ(back.ftimeLastAccess.minutes, 30);
    DosClose(h);

    // The attributes travel with moves and copies and go with the file.
    ASSERT_EQ(DosCreateDir("C:\\SUB", nullptr), NO_ERROR);
    // The handle is closed before the move, and the new name and directory must still find the
    // attributes.
    ASSERT_EQ(DosMove("C:\\F.DAT", "C:\\SUB\\G.DAT"), NO_ERROR);
    EXPECT_EQ(QueryEas("C:\\SUB\\G.DAT", {".TYPE"}), (Pairs{{".TYPE", "Plain Text"}}));
    ASSERT_EQ(DosCopy("C:\\SUB\\G.DAT", "C:\\H.DAT", 0), NO_ERROR);
    EXPECT_EQ(EnumNames(ENUMEA_REFTYPE_PATH, const_cast<char*>("C:\\H.DAT")), (Names{".LONGNAME", ".TYPE"}));
    ASSERT_EQ(DosDelete("C:\\SUB\\G.DAT"), NO_ERROR);
    // A new file under the deleted one's name must start empty; a store entry left behind by the
    // delete would show up here.
    ASSERT_EQ(MakeFile("C:\\SUB\\G.DAT"), NO_ERROR);
    EXPECT_EQ(EnumNames(ENUMEA_REFTYPE_PATH, const_cast<char*>("C:\\SUB\\G.DAT")), Names{});
    EXPECT_EQ(DosDelete("C:\\SUB\\G.DAT"), NO_ERROR);
    // With sidecar files, a store directory left in SUB must not stop the removal, since no Dos
    // call could delete it by name.
    EXPECT_EQ(DosDeleteDir("C:\\SUB"), NO_ERROR);
    // The sidecar store never shows as a name.
    EXPECT_EQ(MakeFile("C:\\.os2ea"), ERROR_INVALID_NAME);
}

INSTANTIATE_TEST_SUITE_P(Stores, ExtAttrStore, ::testing::Values("xattr", "sidecar"));

TEST(ExtAttr, BadListsAreRefusedWithTheEntryInError)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\F.DAT"), NO_ERROR);
    std::vector<BYTE> list = FeaList({{"GOOD", "1"}, {"BAD", "2"}});
    std::vector<BYTE> cut = list;
    // The list is 33 bytes long and now claims 30, so the entry at 20, which ends at 33, runs
    // over.
    const ULONG shorter = static_cast<ULONG>(cut.size() - 3);
    std::memcpy(cut.data(), &shorter, 4); // the second value runs past the list
    EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(cut.data()), 0};
    EXPECT_EQ(DosSetPathInfo("C:\\F.DAT", FIL_QUERYEASIZE, &op, sizeof op, 0), ERROR_EA_LIST_INCONSISTENT);
    // oError gives the byte offset of the faulty entry from the start of the list: BAD begins at
    // 20.
    EXPECT_EQ(op.oError, 20u);
    // GOOD comes first and is well formed, yet it must not be set: the whole list is checked
    // before anything is stored.
    EXPECT_EQ(QueryEas("C:\\F.DAT", {"GOOD"}), (Pairs{{"GOOD", ""}})); // nothing of it was applied

    EXPECT_EQ(SetEas("C:\\F.DAT", FeaList({{"BAD*NAME", "x"}})), ERROR_INVALID_EA_NAME);

    ASSERT_EQ(SetEas("C:\\F.DAT", list), NO_ERROR);
    // The answer needs 4 bytes for the size and 8 + 4 + 1 + 1 = 14 for GOOD=1, 18 in all, so 12
    // are too few.
    alignas(4) BYTE small[12];
    auto* fea = reinterpret_cast<FEA2LIST*>(small);
    fea->cbList = sizeof small;
    std::vector<BYTE> gea = GeaList({"GOOD"});
    EAOP2 q{reinterpret_cast<PGEA2LIST>(gea.data()), fea, 0};
    EXPECT_EQ(DosQueryPathInfo("C:\\F.DAT", FIL_QUERYEASFROMLIST, &q, sizeof q), ERROR_BUFFER_OVERFLOW);

    // An entry without a value takes 8 bytes, the name and its terminator: 12 for BAD and 13 for
    // GOOD.
    alignas(4) BYTE one[12]; // room for "BAD" only
    ULONG count = 0xFFFFFFFF;
    EXPECT_EQ(DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>("C:\\F.DAT"), 1, one, sizeof one,
                               &count, ENUMEA_LEVEL_NO_VALUE),
              NO_ERROR);
    // Not all entries fitted, yet this is no error: the count tells how many were returned.
    EXPECT_EQ(count, 1u);
    count = 1;
    // Starting at the second entry, GOOD, not even one fits, and that is an overflow.
    EXPECT_EQ(DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>("C:\\F.DAT"), 2, one, sizeof one,
                               &count, ENUMEA_LEVEL_NO_VALUE),
              ERROR_BUFFER_OVERFLOW);
    count = 1;
    // Starting past the last entry is the normal end of an enumeration: success with a count of 0.
    EXPECT_EQ(DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>("C:\\F.DAT"), 3, one, sizeof one,
                               &count, ENUMEA_LEVEL_NO_VALUE),
              NO_ERROR);
    EXPECT_EQ(count, 0u);
}

TEST(ExtAttr, ReadingAttributesOfAFileInUseIsASharingViolation)
{
    Root root;
    ASSERT_EQ(MakeFile("C:\\F.DAT"), NO_ERROR);
    HFILE h;
    ULONG action;
    // This open denies others both reading and writing, and access to the attributes by path
    // counts as access to the file.
    ASSERT_EQ(DosOpen("C:\\F.DAT", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE, nullptr),
              NO_ERROR);
    APIRET rc = NO_ERROR;
    QueryEas("C:\\F.DAT", {".TYPE"}, &rc);
    EXPECT_EQ(rc, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(SetEas("C:\\F.DAT", FeaList({{".TYPE", "x"}})), ERROR_SHARING_VIOLATION);
    DosClose(h);
    // .TYPE was never set, as the write above was refused. Asking for an absent attribute is still
    // a success, so rc shows the sharing check alone.
    QueryEas("C:\\F.DAT", {".TYPE"}, &rc);
    EXPECT_EQ(rc, NO_ERROR);
}

TEST(ExtAttr, ACreationThatFailsOnItsListLeavesNothingForTheNextFileOfTheName)
{
    Root root("[C]\npath=c\nboot=1\neas=sidecar\n");
    std::vector<BYTE> bad = FeaList({{"BAD*NAME", "x"}});
    EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(bad.data()), 0};
    HFILE h;
    ULONG action;
    // The file would be created hidden and with attributes. The list is refused, so neither the
    // file nor a store directory may remain.
    EXPECT_EQ(DosOpen("C:\\F.DAT", &h, &action, 0, FILE_HIDDEN, OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, &op),
              ERROR_INVALID_EA_NAME);
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/F.DAT")));
    EXPECT_FALSE(std::filesystem::exists(root.Host("c/.os2ea")));

    ASSERT_EQ(MakeFile("C:\\F.DAT"), NO_ERROR);
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryPathInfo("C:\\F.DAT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    // The archive bit alone: the hidden attribute of the failed creation must not have stuck to
    // the name.
    EXPECT_EQ(fs.attrFile, FILE_ARCHIVED);
}

TEST(ExtAttr, AStoreReplacedByAHostLinkIsNotUsedThroughTheLink)
{
    Root root("[C]\npath=c\nboot=1\neas=sidecar\n");
    std::filesystem::create_directories(root.Host("outside"));
    // F.DAT has the name that the store of C:\F.DAT would have, so a write or delete that followed
    // the link would hit it. The other file would fall to a removal of the whole directory.
    for (const char* victim : {"outside/F.DAT", "outside/other"})
        std::ofstream(root.Host(victim)) << "keep";
    ASSERT_EQ(MakeFile("C:\\F.DAT"), NO_ERROR);
    ASSERT_EQ(DosCreateDir("C:\\D", nullptr), NO_ERROR);
    std::filesystem::create_directory_symlink(root.Host("outside"), root.Host("c/.os2ea"));
    std::filesystem::create_directory_symlink(root.Host("outside"), root.Host("c/D/.os2ea"));

    // Setting has to fail, as the store cannot be used. The deletes below still succeed, since a
    // file or directory must stay removable.
    EXPECT_NE(SetEas("C:\\F.DAT", FeaList({{"NEW", "x"}})), NO_ERROR);
    EXPECT_EQ(DosDelete("C:\\F.DAT"), NO_ERROR);
    EXPECT_EQ(DosDeleteDir("C:\\D"), NO_ERROR);
    EXPECT_TRUE(std::filesystem::exists(root.Host("outside/F.DAT")));
    EXPECT_TRUE(std::filesystem::exists(root.Host("outside/other")));
    // Counting the entries also catches a new file written through the link, which the two checks
    // above would miss.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Host("outside")),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(ExtAttr, AStoreWriteNeverTouchesTheStoreOfAnotherFile)
{
    Root root("[C]\npath=c\nboot=1\neas=sidecar\n");
    ASSERT_EQ(MakeFile("C:\\A"), NO_ERROR);
    // A name that a temporary file for the store of A might plausibly have; writing A's store must
    // not go through the store of this real file.
    ASSERT_EQ(MakeFile("C:\\A.~tmp"), NO_ERROR);
    ASSERT_EQ(SetEas("C:\\A.~tmp", FeaList({{"KEEP", "mine"}})), NO_ERROR);
    // Writing the store of the file whose name is the other's stem.
    ASSERT_EQ(SetEas("C:\\A", FeaList({{"BIG", std::string(5000, 'b')}})), NO_ERROR);
    EXPECT_EQ(QueryEas("C:\\A.~tmp", {"KEEP"}), (Pairs{{"KEEP", "mine"}}));
    EXPECT_EQ(QueryEas("C:\\A", {"BIG"}), (Pairs{{"BIG", std::string(5000, 'b')}}));
    // Nothing but the two stores is left in the store directory.
    Names stores;
    for (auto& e : std::filesystem::directory_iterator(root.Host("c/.os2ea")))
        stores.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison. Each
    // store is named after its file.
    std::sort(stores.begin(), stores.end());
    EXPECT_EQ(stores, (Names{"A", "A.~tmp"}));
}
