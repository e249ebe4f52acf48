/*
 * Tests the profile calls from the API down to the text file behind them. Most tests make a
 * FreshRoot, write through PrfWrite calls and read back through QueryString, sometimes checking or
 * changing the file on the host as well. The ProfileFile tests take the text format alone, without
 * a root. Later tests bring in child processes, threads, locks and change notices, to show that no
 * write is lost and no query answers from a stale parse. The helpers keep embedded and final zero
 * bytes, since these are part of what the calls return.
 */
#include "os2/Prf.h"
#include "os2/DosFind.h"
#include "os2/Drives.h"
#include "os2/HostDirCache.h"
#include "os2/Os2Errors.h"
#include "os2/ProfileFile.h"
#include "os2/ProfileWatch.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/ProcessTesting.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Reads the host file directly, past the profile code and whatever it keeps in memory.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string QueryString(HINI hini, PCSZ app, PCSZ key, PCSZ def = nullptr, ULONG max = 256)
{
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    const ULONG n = PrfQueryProfileString(hini, app, key, def, buffer, max);
    return n ? std::string(buffer, n) : std::string("<none>");
}
} // namespace

TEST(Prf, HandleValuesAreTheSystemProfileConstants)
{
    EXPECT_EQ(HINI_PROFILE, static_cast<HINI>(0));
    EXPECT_EQ(HINI_USERPROFILE, static_cast<HINI>(-1L));
    EXPECT_EQ(HINI_SYSTEMPROFILE, static_cast<HINI>(-2L));
}

TEST(Prf, UserAndSystemProfilesLiveOnTheBootDrive)
{
    os2::testing::FreshRoot root;
    EXPECT_EQ(os2::BootDriveHostRoot(), root.Path() + "/c");
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "PM_National", "iCountry", "49"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_SPOOLER", "QUEUE", "LPT1Q;"));
    EXPECT_TRUE(std::filesystem::is_regular_file(root.Path() + "/c/OS2/OS2.INI"));
    EXPECT_TRUE(std::filesystem::is_regular_file(root.Path() + "/c/OS2/OS2SYS.INI"));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "PM_National", "iCountry"), std::string("49\0", 3));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "PM_SPOOLER", "QUEUE"), "<none>");
    EXPECT_EQ(QueryString(HINI_SYSTEMPROFILE, "PM_SPOOLER", "QUEUE"), std::string("LPT1Q;\0", 7));
    // No temporary file is left beside the profile (the stand-in's private store aside).
    int files = 0;
    // The private store is a directory beside the profiles; without it exactly the two INI files
    // may remain.
    for (auto& entry : std::filesystem::directory_iterator(root.Path() + "/c/OS2"))
        files += entry.path().filename() != ".os2ea";
    EXPECT_EQ(files, 2);
}

TEST(Prf, HiniProfileSearchesUserThenSystemAndWritesTheUserProfile)
{
    os2::testing::FreshRoot root;
    PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_National", "sDate", "-");
    PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_National", "iDate", "2");
    PrfWriteProfileString(HINI_USERPROFILE, "PM_National", "iDate", "1");
    PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_ControlPanel", "LogoDisplayTime", "0");
    // iDate is in both profiles and the user's 1 wins over the system's 2.
    EXPECT_EQ(PrfQueryProfileInt(HINI_PROFILE, "PM_National", "iDate", 7), 1);
    // The key is found in the system profile, so its text "-" is parsed and gives 0; the default 7
    // is for a missing key.
    EXPECT_EQ(PrfQueryProfileInt(HINI_PROFILE, "PM_National", "sDate", 7), 0);
    EXPECT_EQ(QueryString(HINI_PROFILE, "PM_National", "sDate"), std::string("-\0", 2));
    // The two profiles are merged, with the user's names first and a name found in both listed
    // once. The length is 12 for PM_National with its zero, 16 for PM_ControlPanel with its zero,
    // and 1 for the zero that ends the list: 29.
    EXPECT_EQ(QueryString(HINI_PROFILE, nullptr, nullptr),
              std::string("PM_National\0PM_ControlPanel\0\0", 29));
    // iDate comes first although the system profile got sDate earlier, because the user's keys
    // lead.
    EXPECT_EQ(QueryString(HINI_PROFILE, "PM_National", nullptr), std::string("iDate\0sDate\0\0", 13));

    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "App", "Key", "v"));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "App", "Key"), std::string("v\0", 2));
    EXPECT_EQ(QueryString(HINI_SYSTEMPROFILE, "App", "Key"), "<none>");
}

TEST(Prf, QueryProfileIntParsesLikeTheSystem)
{
    os2::testing::FreshRoot root;
    // Parsing takes an optional sign and the digits after it, stops at the first other character,
    // and gives 0 if there are no digits. Values wrap to 32 bits: 4294967297 is 2^32 + 1 and
    // becomes 1.
    const struct
    {
        const char* text;
        LONG value;
    } cases[] = {{"49", 49}, {"-12x", -12},     {"+7", 7},
                 {"abc", 0}, {"4294967297", 1}, {"-2147483648", INT32_MIN}};
    for (const auto& c : cases)
    {
        PrfWriteProfileString(HINI_USERPROFILE, "A", "K", c.text);
        EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "A", "K", 99), c.value) << c.text;
    }
    // The default comes back as given when the key is absent, and also when no key is named.
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "A", "absent", 0xFFFF), 0xFFFF);
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "A", nullptr, 5), 5);
}

TEST(Prf, QueryStringCutsToTheBufferAndFallsBackToTheDefault)
{
    os2::testing::FreshRoot root;
    PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "abcdef");
    // The size includes the terminator: with room for 4 the value is cut to "abc" and a zero,
    // while 7 is just enough for all six characters and theirs.
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K", nullptr, 4), std::string("abc\0", 4));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K", nullptr, 7), std::string("abcdef\0", 7));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "none", "dflt"), std::string("dflt\0", 5));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "none"), "<none>");
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "none", nullptr), "<none>");
    char buffer[4] = "xyz";
    // With a size of zero nothing may be written, not even a terminator.
    EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "A", "K", nullptr, buffer, 0), 0u);
    EXPECT_STREQ(buffer, "xyz");
}

TEST(Prf, DataSizeAndCutReads)
{
    os2::testing::FreshRoot root;
    // Holds bytes that mean something in the profile's text form, such as the backslash, the
    // equals sign, the bracket and the line end, along with a zero and 0xFF. They have to come
    // back unchanged.
    const unsigned char data[] = {0, 1, 0x5C, 0xFF, '=', ']', '\n'};
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Bin", "D", (PVOID)data, sizeof data));
    ULONG size = 0;
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Bin", "D", &size));
    EXPECT_EQ(size, sizeof data);
    unsigned char back[16] = {};
    ULONG length = sizeof back;
    ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Bin", "D", back, &length));
    EXPECT_EQ(length, sizeof data);
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
    // Unlike a string query, a data query does not cut: 3 bytes of room for 7 bytes of data fails,
    // and the length stays as the caller set it.
    length = 3;
    EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "Bin", "D", back, &length));
    EXPECT_EQ(length, 3u);

    PrfWriteProfileString(HINI_USERPROFILE, "Str", "S", "abc");
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Str", "S", &size));
    EXPECT_EQ(size, 4u); // the terminator counts
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, nullptr, nullptr, &size));
    // This is the size of the application list: 4 for "Bin", 4 for "Str" and 1 for the closing
    // zero, 9 in all.
    EXPECT_EQ(size, sizeof "Bin" + sizeof "Str" + 1);
    EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "Str", "none", &size));
}

TEST(Prf, WritesDeleteKeysAndApplications)
{
    os2::testing::FreshRoot root;
    PrfWriteProfileString(HINI_USERPROFILE, "A", "K1", "1");
    PrfWriteProfileString(HINI_USERPROFILE, "A", "K2", "2");
    PrfWriteProfileString(HINI_USERPROFILE, "B", "K", "3");
    PrfWriteProfileString(HINI_USERPROFILE, "A", "K1", "one"); // replaced in place
    // K1 keeps its place before K2 although it was written again last.
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", nullptr), std::string("K1\0K2\0\0", 7));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K1"), std::string("one\0", 4));

    EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K1", nullptr));
    EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K2", ""));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", nullptr), "<none>"); // the empty application goes
    // A null key removes the whole application with all its keys.
    EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "B", nullptr, nullptr, 0));
    // With no applications left, the list is still returned as its closing zero, a count of 1.
    // This differs from asking for the keys of an unknown application, which gives nothing.
    EXPECT_EQ(QueryString(HINI_USERPROFILE, nullptr, nullptr), std::string("\0", 1));
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, nullptr, "K", "v"));
}

TEST(Prf, OpenedProfilesAndHandles)
{
    os2::testing::FreshRoot root;
    std::filesystem::create_directories(root.Path() + "/c/APP");
    // Opening a profile that does not exist makes its file at once, as the next check shows.
    const HINI hini = PrfOpenProfile(0, "C:\\APP\\my.ini");
    ASSERT_NE(hini, 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(root.Path() + "/c/APP/my.ini"));
    EXPECT_TRUE(PrfWriteProfileString(hini, "S", "K", "v"));
    // Opened while the first handle is still open, so the value written through one handle has to
    // show through the other.
    const HINI again = PrfOpenProfile(0, "c:/app/MY.INI"); // names are found without regard to case
    EXPECT_EQ(QueryString(again, "S", "K"), std::string("v\0", 2));
    EXPECT_EQ(QueryString(HINI_PROFILE, "S", "K"), "<none>");
    // Closing ends this handle alone. Later uses of it fail or give the default, while the second
    // handle to the same file can still be closed with success.
    EXPECT_TRUE(PrfCloseProfile(hini));
    EXPECT_FALSE(PrfCloseProfile(hini));
    EXPECT_FALSE(PrfWriteProfileString(hini, "S", "K", "w"));
    EXPECT_EQ(PrfQueryProfileInt(hini, "S", "K", -3), -3);
    // The predefined handles were not opened by the caller and cannot be closed.
    EXPECT_FALSE(PrfCloseProfile(HINI_USERPROFILE));
    EXPECT_TRUE(PrfCloseProfile(again));

    // ".." stops at the drive's root; a relative name is in the current directory (C:\).
    const HINI up = PrfOpenProfile(0, "C:\\APP\\..\\..\\up.ini");
    EXPECT_NE(up, 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(root.Path() + "/c/up.ini"));
    const HINI relative = PrfOpenProfile(0, "relative.ini");
    EXPECT_NE(relative, 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(root.Path() + "/c/relative.ini"));
    PrfCloseProfile(up);
    PrfCloseProfile(relative);

    // Each refused name gives a zero handle: a missing directory, a directory in place of a file,
    // a drive's root, a drive that is not there, and a null name.
    EXPECT_EQ(PrfOpenProfile(0, "C:\\NODIR\\x.ini"), 0u);
    EXPECT_EQ(PrfOpenProfile(0, "C:\\APP"), 0u); // a directory
    EXPECT_EQ(PrfOpenProfile(0, "C:\\"), 0u);
    EXPECT_EQ(PrfOpenProfile(0, "Q:\\x.ini"), 0u);
    EXPECT_EQ(PrfOpenProfile(0, nullptr), 0u);
}

TEST(Prf, ACorruptProfileIsNeverOverwritten)
{
    os2::testing::FreshRoot root;
    std::filesystem::create_directories(root.Path() + "/c/OS2");
    const std::string path = root.Path() + "/c/OS2/OS2.INI";
    std::ofstream(path) << "not a profile\n";
    // A file that does not parse is not taken for an empty profile, since a write would then
    // replace its contents. The write fails, the query finds nothing, and the bytes on the host
    // stay as they were.
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "v"));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), "<none>");
    EXPECT_EQ(ReadFile(path), "not a profile\n");
}

namespace
{
// Queries keep a parse and the path found; each still sees every way the file can change on the
// host between two queries.
void ExpectHostChangesSeen(const os2::testing::FreshRoot& root)
{
    // ASSERT leaves only this helper, so a calling test goes on after a failure here.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "one"));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), std::string("one\0", 4));
    const std::string dir = root.Path() + "/c/OS2";
    const std::string profile = "OS2 profile 1\n[A]\nK=";
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::string expected;
    };
    // The steps run in this order and lean on each other: the file must be removed before it is
    // made again under a lower-case name, which a query then has to find without regard to case.
    // The last step leaves os2.ini behind. Each change adds no terminator of its own, yet "K=two"
    // reads back as four bytes.
    const Step steps[] = {
        {"replaced by a rename",
         [&]
         {
             // The stream is a temporary that closes at the end of this statement, so the file is
             // complete before the rename puts it in place.
             std::ofstream(dir + "/new") << profile << "two\n";
             std::filesystem::rename(dir + "/new", dir + "/OS2.INI");
         },
         std::string("two\0", 4)},
        {"rewritten in place",
         [&] { std::ofstream(dir + "/OS2.INI", std::ios::trunc) << profile << "three\n"; },
         std::string("three\0", 6)},
        {"removed", [&] { std::filesystem::remove(dir + "/OS2.INI"); }, "<none>"},
        {"made again in another case", [&] { std::ofstream(dir + "/os2.ini") << profile << "four\n"; },
         std::string("four\0", 5)},
    };
    for (const Step& step : steps)
    {
        step.change();
        // Asked through both handles, since the search over user and system profile must notice
        // the change as well.
        EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), step.expected) << step.what;
        EXPECT_EQ(QueryString(HINI_PROFILE, "A", "K"), step.expected) << step.what;
    }
}
} // namespace

TEST(Prf, QueriesSeeTheFileChangedOnTheHost)
{
    os2::testing::FreshRoot root;
    ExpectHostChangesSeen(root);
}

TEST(ProfileFile, FormatRoundTripsEveryByte)
{
    os2::ProfileFile file;
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    // All 256 byte values serve as application, key and value at once, so line ends, brackets,
    // separators and zeros must be escaped in each of the three places.
    file.SetValue(all, all, all);
    file.SetValue("PM_National", "iCountry", std::string("49\0", 3));
    file.SetValue("PM_National", "", std::string());
    const std::string text = file.Format();
    // The form of the line tells whether a value ends in a zero: "49" with its terminator is
    // written after "=" without it, while the last value set, which has none, gets ":".
    EXPECT_NE(text.find("[PM_National]\niCountry=49\n:\n"), std::string::npos) << text;
    os2::ProfileFile back;
    ASSERT_TRUE(back.Parse(text));
    ASSERT_NE(back.FindValue(all, all), nullptr);
    EXPECT_EQ(*back.FindValue(all, all), all);
    EXPECT_EQ(*back.FindValue("PM_National", "iCountry"), std::string("49\0", 3));
    // Writing out the parsed copy gives the same text again, so order and escapes are stable.
    EXPECT_EQ(back.Format(), text);
}

TEST(ProfileFile, MalformedTextIsRefused)
{
    // In order: no header, another version number, a key outside an application, a line without
    // separator, a hex escape one digit short, an unknown escape, an unclosed application name, a
    // bare bracket in a value, and a raw tab.
    const char* bad[] = {
        "",
        "OS2 profile 2\n",
        "OS2 profile 1\nkey=before any application\n",
        "OS2 profile 1\n[A]\nno separator\n",
        "OS2 profile 1\n[A]\nk=\\x4\n",
        "OS2 profile 1\n[A]\nk=\\y41\n",
        "OS2 profile 1\n[A\n",
        "OS2 profile 1\n[A]\nk=a]b\n",
        "OS2 profile 1\n[A]\nk=tab\there\n",
    };
    for (const char* text : bad)
    {
        os2::ProfileFile file;
        EXPECT_FALSE(file.Parse(text)) << text;
        // A refused text leaves the object empty, even where an application line was read before
        // the bad one.
        EXPECT_TRUE(file.Apps().empty());
    }
    // Blank lines are accepted between the parts and at the end.
    os2::ProfileFile file;
    EXPECT_TRUE(file.Parse("OS2 profile 1\n\n[A]\nk=v\n\n"));
}

TEST(Prf, QueryProfileNamesTheProfilesOfTheBootDrive)
{
    os2::testing::FreshRoot root;
    // Boots from E: so that a fixed C: in the names would fail.
    os2::testing::UseDriveMap("[C]\npath=c\n[E]\npath=e\nboot=1\n");
    char user[32], system[32];
    PRFPROFILE names{sizeof user, user, sizeof system, system};
    ASSERT_TRUE(PrfQueryProfile(0, &names));
    EXPECT_STREQ(user, "E:\\OS2\\OS2.INI");
    EXPECT_STREQ(system, "E:\\OS2\\OS2SYS.INI");
    // Lengths count the terminator: 14 characters and 1 for the user's name, 17 and 1 for the
    // system's.
    EXPECT_EQ(names.cchUserName, 15u);
    EXPECT_EQ(names.cchSysName, 18u);

    // Too small a buffer copies nothing and tells the lengths needed.
    char small[8] = "unset";
    // One buffer that is too small fails the whole call, though the other has room enough.
    PRFPROFILE tight{sizeof small, small, sizeof system, system};
    EXPECT_FALSE(PrfQueryProfile(0, &tight));
    EXPECT_STREQ(small, "unset");
    EXPECT_EQ(tight.cchUserName, 15u);
    // Zero sizes with null buffers are a way to ask for the lengths: the call returns FALSE but
    // fills them in.
    PRFPROFILE none{0, nullptr, 0, nullptr};
    EXPECT_FALSE(PrfQueryProfile(0, &none));
    EXPECT_EQ(none.cchSysName, 18u);
    EXPECT_FALSE(PrfQueryProfile(0, nullptr));

    ULONG boot = 0;
    ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot), 0u);
    // Drives are numbered from A: as 1, so E: is 5.
    EXPECT_EQ(boot, 5u);
}

namespace
{
using os2::testing::ExitCode;
using os2::testing::Spawn;

std::string KeyName(int writer, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "w%dk%d", writer, i);
    return name;
}

// The error code keeps a missing private directory from throwing; the list is then empty.
std::vector<std::string> PrivateNames(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir + "/.os2ea", ec))
        names.push_back(e.path().filename().string());
    return names;
}
} // namespace

TEST(Prf, WritersInTwoProcessesKeepEveryWrite)
{
    os2::testing::FreshRoot root;
    // Makes the profile before the children start, so that they compete over an existing file.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Start", "K", "v"));
    constexpr int kWrites = 60;
    pid_t writers[2];
    // Both children add their own keys to one application. A write based on a copy read before the
    // other's last write would drop that key, so all 120 keys must be there at the end. A child
    // reports a failed write through its exit code.
    for (int w = 0; w < 2; ++w)
        writers[w] = Spawn(
            [w]
            {
                for (int i = 0; i < kWrites; ++i)
                    if (!PrfWriteProfileString(HINI_USERPROFILE, "Shared", KeyName(w, i).c_str(), "value"))
                        return 1;
                return 0;
            });
    for (pid_t pid : writers)
        EXPECT_EQ(ExitCode(pid), 0);
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(QueryString(HINI_USERPROFILE, "Shared", KeyName(w, i).c_str()),
                      std::string("value\0", 6))
                << KeyName(w, i);
}

TEST(Prf, WritersKilledAnywhereLeaveAWholeProfileAndNoTemporaries)
{
    os2::testing::FreshRoot root;
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "Start", "K", "v"));
    const std::string dir = root.Path() + "/c/OS2";
    // The fixed seed gives the same series of delays on each run, though where a kill lands still
    // depends on scheduling.
    std::srand(12345);
    std::vector<std::string> reported; // keys whose write returned TRUE before the kill
    for (int round = 0; round < 12; ++round)
    {
        // Two workers write without end until they are killed, after a delay of 2000 to 26999
        // microseconds.
        const os2::testing::KilledWorkers killed = os2::testing::KillWhileWorking(
            2, static_cast<useconds_t>(2000 + std::rand() % 25000),
            [round](int w, auto report)
            {
                for (int i = 0;; ++i)
                {
                    // Numbers differ between rounds, so keys of earlier rounds are not written
                    // over: round 3 with i at 4 gives 300004, and for worker 1 the key w1k300004.
                    const int n = round * 100000 + i;
                    const std::string key = KeyName(w, n);
                    if (!PrfWriteProfileString(HINI_USERPROFILE, "Kill", key.c_str(), key.c_str()))
                        return 1;
                    // Reported only after the write returned TRUE, so a reported key must be in
                    // the file. A write cut off before its report may or may not be there, and is
                    // not checked.
                    if (!report(n))
                        return 2;
                }
            });
        EXPECT_TRUE(killed.allKilled);
        for (int w = 0; w < 2; ++w)
            for (int n : killed.reported[static_cast<std::size_t>(w)])
                reported.push_back(KeyName(w, n));
        // Old or new, never torn: the file always parses.
        os2::ProfileFile file;
        // Loaded from the host path by a new object, so that no parse kept by this process can
        // hide a damaged file.
        ASSERT_EQ(file.Load(dir + "/OS2.INI"), os2::ProfileFile::LoadResult::Ok) << "round " << round;
        // The list grows over the rounds, so a later kill that lost an older key is caught too.
        for (const std::string& key : reported)
        {
            const std::string* value = file.FindValue("Kill", key);
            ASSERT_TRUE(value) << key;
            EXPECT_EQ(*value, key + '\0');
        }
    }
    // Without a single report the checks in the loop would have passed on nothing.
    EXPECT_GT(reported.size(), 0u);
    // The next write clears what killed writers left; only the lock file stays, unlisted.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "After", "K", "v"));
    for (const std::string& name : PrivateNames(dir))
        EXPECT_EQ(name, ":prf-lock:OS2.INI");
    FILEFINDBUF3 found;
    HDIR hdir = HDIR_CREATE;
    // One entry per call, matching the single buffer; the loop ends at the first call that gives
    // no entry.
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst("C:\\OS2\\*", &hdir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD),
              NO_ERROR);
    std::vector<std::string> listed{found.achName};
    while (DosFindNext(hdir, &found, sizeof found, &count) == NO_ERROR)
        listed.emplace_back(found.achName);
    DosFindClose(hdir);
    EXPECT_EQ(listed, std::vector<std::string>{"OS2.INI"});
}

TEST(Prf, AWriteThatCannotTakeTheWriterLockFails)
{
    os2::testing::FreshRoot root;
    // The first write also makes the lock file, which the open below expects to find.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "old"));
    const ULONG before = os2::ProfileLockWait();
    // A short wait keeps the refused write from holding up the test; the old value is put back at
    // the end.
    os2::SetProfileLockWait(50);
    // Another writer holds the lock (another open file description, as another process has).
    const std::string lockFile = root.Path() + "/c/OS2/.os2ea/:prf-lock:OS2.INI";
    const int fd = ::open(lockFile.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Zeroed because a lock of this kind requires l_pid to be 0, and a length of 0 covers the
    // whole file.
    struct flock fl
    {
    };
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // An F_OFD_SETLK lock belongs to the open file description. A plain F_SETLK lock belongs to
    // the process and would not conflict with another lock taken by this same process.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "new"));
    // Queries still work while another writer holds the lock, and give the old value.
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), std::string("old\0", 4));
    ::close(fd);
    // Closing the descriptor released the lock, so the same write now succeeds.
    EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "new"));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), std::string("new\0", 4));
    os2::SetProfileLockWait(before);
}

TEST(Prf, AKeptProfileSeesEveryReplacementByAnotherProcess)
{
    os2::testing::FreshRoot root;
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "v0"));
    // Each child replaces the file with one of the same size; the parent's kept parse must
    // notice every time.
    for (int i = 1; i <= 5; ++i)
    {
        // The digit is built from i, so the values stay two characters long as long as i is below
        // 10.
        const char previous[] = {'v', static_cast<char>('0' + i - 1), '\0'};
        // This query makes the parent hold a parse of the old file before the child replaces it.
        EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), std::string(previous, 3));
        const char next[] = {'v', static_cast<char>('0' + i), '\0'};
        EXPECT_EQ(
            ExitCode(Spawn([&] { return PrfWriteProfileString(HINI_USERPROFILE, "A", "K", next) ? 0 : 1; })),
            0);
    }
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), std::string("v5\0", 3));
    // A change made by the parent after the child's is made to the child's file, not to a
    // stale copy.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K2", "w"));
    os2::ProfileFile file;
    ASSERT_EQ(file.Load(root.Path() + "/c/OS2/OS2.INI"), os2::ProfileFile::LoadResult::Ok);
    ASSERT_TRUE(file.FindValue("A", "K"));
    EXPECT_EQ(*file.FindValue("A", "K"), std::string("v5\0", 3));
}

// With the change notices watched from the first query on, a kept parse is used without a look
// at the file while no notice came; every change, by this process, another process or another
// thread, still shows in the next query, and a child that queries takes none of the parent's
// notices.
TEST(Prf, WatchedProfilesSeeEveryChangeOfAnyProcessOrThread)
{
    // Started before the root exists, so that the queries below are watched from the first one.
    os2::ProfileWatch::Get().WatchAtOnce();
    os2::testing::FreshRoot root;
    if (!os2::ChangesAreSeen(root.Path()))
        GTEST_SKIP() << "no change notices on this file system";
    ExpectHostChangesSeen(root);
    // Removes the lower-case file the helper left, so that the next write makes the profile under
    // the exact name used in path.
    std::filesystem::remove(root.Path() + "/c/OS2/os2.ini");
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "v0"));
    const std::string path = root.Path() + "/c/OS2/OS2.INI";
    // The value's bytes changed in place, the size kept: the times may not show it.
    const auto inPlace = [path](char digit)
    {
        const std::string text = ReadFile(path);
        const std::size_t at = text.find("K=v");
        const int fd = ::open(path.c_str(), O_WRONLY);
        const bool ok = at != std::string::npos && fd >= 0 && ::pwrite(fd, &digit, 1, at + 3) == 1;
        if (fd >= 0)
            ::close(fd);
        return ok ? 0 : 1;
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"another process writes",
         [] {
             ExitCode(Spawn([] { return PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "v1") ? 0 : 1; }));
         }},
        {"another process changes it in place",
         [&] { EXPECT_EQ(ExitCode(Spawn([&] { return inPlace('2'); })), 0); }},
        {"another process changes it in place, then queries it",
         [&]
         {
             EXPECT_EQ(ExitCode(Spawn(
                           [&]
                           {
                               // Late enough for this process to have been told of the change.
                               const int changed = inPlace('3');
                               // The wait gives the notice time to reach the child before it
                               // queries; what the query returns does not matter, only that it was
                               // made.
                               std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               char buffer[8];
                               PrfQueryProfileString(HINI_USERPROFILE, "A", "K", "", buffer, sizeof buffer);
                               return changed;
                           })),
                       0);
         }},
        {"another thread changes it in place",
         [&] { std::thread([&] { EXPECT_EQ(inPlace('4'), 0); }).join(); }},
        {"this process changes it in place", [&] { EXPECT_EQ(inPlace('5'), 0); }},
    };
    // The value starts as v0 and each of the five steps raises the digit by one, so this must
    // match the digit written in the step: '1' for the first, '5' for the last.
    char expected = '1';
    for (const Step& step : steps)
    {
        // Queried before the change so that a parse is kept and could go stale. The text starts
        // from a std::string because adding two chars would add their numbers.
        EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"),
                  std::string(1, 'v') + static_cast<char>(expected - 1) + '\0')
            << "before: " << step.what;
        step.change();
        EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), std::string(1, 'v') + expected + '\0')
            << step.what;
        ++expected;
    }
    // A thread other than the watching one reads the notices itself.
    EXPECT_EQ(inPlace('6'), 0);
    std::string seen;
    // Joined before seen is read, so the two threads do not touch it at once.
    std::thread([&] { seen = QueryString(HINI_USERPROFILE, "A", "K"); }).join();
    EXPECT_EQ(seen, std::string("v6\0", 3));
}

TEST(Prf, ProfileDirectoryBehindALinkOutOfTheDriveIsRefused)
{
    os2::testing::FreshRoot root;
    const std::string outside = root.Path() + "/outside";
    std::filesystem::create_directories(outside);
    const std::string os2Dir = os2::BootDriveHostRoot() + "/OS2";
    // The directory has to go first, since a link cannot be made under a name that is taken.
    std::filesystem::remove_all(os2Dir);
    std::filesystem::create_directory_symlink(outside, os2Dir);
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "v"));
    EXPECT_FALSE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "A", "K", "v"));
    EXPECT_FALSE(PrfWriteProfileString(HINI_PROFILE, "A", "K", "v"));
    // A refused write leaves no lock file or temporary behind the link either.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    // What lies outside is not read either.
    std::ofstream(outside + "/OS2.INI") << "OS2 profile 1\n[A]\nK=outside\n";
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), "<none>");
}
