#include "os2/Prf.h"
#include "os2/Drives.h"
#include "os2/ProfileFile.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace
{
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
    // No temporary file is left beside the profile.
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(root.Path() + "/c/OS2"))
        ++files;
    EXPECT_EQ(files, 2);
}

TEST(Prf, HiniProfileSearchesUserThenSystemAndWritesTheUserProfile)
{
    os2::testing::FreshRoot root;
    PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_National", "sDate", "-");
    PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_National", "iDate", "2");
    PrfWriteProfileString(HINI_USERPROFILE, "PM_National", "iDate", "1");
    PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_ControlPanel", "LogoDisplayTime", "0");
    EXPECT_EQ(PrfQueryProfileInt(HINI_PROFILE, "PM_National", "iDate", 7), 1);
    EXPECT_EQ(PrfQueryProfileInt(HINI_PROFILE, "PM_National", "sDate", 7), 0);
    EXPECT_EQ(QueryString(HINI_PROFILE, "PM_National", "sDate"), std::string("-\0", 2));
    EXPECT_EQ(QueryString(HINI_PROFILE, nullptr, nullptr),
              std::string("PM_National\0PM_ControlPanel\0\0", 29));
    EXPECT_EQ(QueryString(HINI_PROFILE, "PM_National", nullptr), std::string("iDate\0sDate\0\0", 13));

    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "App", "Key", "v"));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "App", "Key"), std::string("v\0", 2));
    EXPECT_EQ(QueryString(HINI_SYSTEMPROFILE, "App", "Key"), "<none>");
}

TEST(Prf, QueryProfileIntParsesLikeTheSystem)
{
    os2::testing::FreshRoot root;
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
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "A", "absent", 0xFFFF), 0xFFFF);
    EXPECT_EQ(PrfQueryProfileInt(HINI_USERPROFILE, "A", nullptr, 5), 5);
}

TEST(Prf, QueryStringCutsToTheBufferAndFallsBackToTheDefault)
{
    os2::testing::FreshRoot root;
    PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "abcdef");
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K", nullptr, 4), std::string("abc\0", 4));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K", nullptr, 7), std::string("abcdef\0", 7));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "none", "dflt"), std::string("dflt\0", 5));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "none"), "<none>");
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "none", nullptr), "<none>");
    char buffer[4] = "xyz";
    EXPECT_EQ(PrfQueryProfileString(HINI_USERPROFILE, "A", "K", nullptr, buffer, 0), 0u);
    EXPECT_STREQ(buffer, "xyz");
}

TEST(Prf, DataSizeAndCutReads)
{
    os2::testing::FreshRoot root;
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
    length = 3;
    EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "Bin", "D", back, &length));
    EXPECT_EQ(length, 3u);

    PrfWriteProfileString(HINI_USERPROFILE, "Str", "S", "abc");
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Str", "S", &size));
    EXPECT_EQ(size, 4u); // the terminator counts
    ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, nullptr, nullptr, &size));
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
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", nullptr), std::string("K1\0K2\0\0", 7));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K1"), std::string("one\0", 4));

    EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K1", nullptr));
    EXPECT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K2", ""));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", nullptr), "<none>"); // the empty application goes
    EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "B", nullptr, nullptr, 0));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, nullptr, nullptr), std::string("\0", 1));
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, nullptr, "K", "v"));
}

TEST(Prf, OpenedProfilesAndHandles)
{
    os2::testing::FreshRoot root;
    std::filesystem::create_directories(root.Path() + "/c/APP");
    const HINI hini = PrfOpenProfile(0, "C:\\APP\\my.ini");
    ASSERT_NE(hini, 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(root.Path() + "/c/APP/my.ini"));
    EXPECT_TRUE(PrfWriteProfileString(hini, "S", "K", "v"));
    const HINI again = PrfOpenProfile(0, "c:/app/MY.INI"); // names are found without regard to case
    EXPECT_EQ(QueryString(again, "S", "K"), std::string("v\0", 2));
    EXPECT_EQ(QueryString(HINI_PROFILE, "S", "K"), "<none>");
    EXPECT_TRUE(PrfCloseProfile(hini));
    EXPECT_FALSE(PrfCloseProfile(hini));
    EXPECT_FALSE(PrfWriteProfileString(hini, "S", "K", "w"));
    EXPECT_EQ(PrfQueryProfileInt(hini, "S", "K", -3), -3);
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
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "A", "K", "v"));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "A", "K"), "<none>");
    EXPECT_EQ(ReadFile(path), "not a profile\n");
}

TEST(ProfileFile, FormatRoundTripsEveryByte)
{
    os2::ProfileFile file;
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    file.SetValue(all, all, all);
    file.SetValue("PM_National", "iCountry", std::string("49\0", 3));
    file.SetValue("PM_National", "", std::string());
    const std::string text = file.Format();
    EXPECT_NE(text.find("[PM_National]\niCountry=49\n:\n"), std::string::npos) << text;
    os2::ProfileFile back;
    ASSERT_TRUE(back.Parse(text));
    ASSERT_NE(back.FindValue(all, all), nullptr);
    EXPECT_EQ(*back.FindValue(all, all), all);
    EXPECT_EQ(*back.FindValue("PM_National", "iCountry"), std::string("49\0", 3));
    EXPECT_EQ(back.Format(), text);
}

TEST(ProfileFile, MalformedTextIsRefused)
{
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
        EXPECT_TRUE(file.Apps().empty());
    }
    os2::ProfileFile file;
    EXPECT_TRUE(file.Parse("OS2 profile 1\n\n[A]\nk=v\n\n"));
}

TEST(Prf, QueryProfileNamesTheProfilesOfTheBootDrive)
{
    os2::testing::FreshRoot root;
    os2::testing::UseDriveMap("[C]\npath=c\n[E]\npath=e\nboot=1\n");
    char user[32], system[32];
    PRFPROFILE names{sizeof user, user, sizeof system, system};
    ASSERT_TRUE(PrfQueryProfile(0, &names));
    EXPECT_STREQ(user, "E:\\OS2\\OS2.INI");
    EXPECT_STREQ(system, "E:\\OS2\\OS2SYS.INI");
    EXPECT_EQ(names.cchUserName, 15u);
    EXPECT_EQ(names.cchSysName, 18u);

    // Too small a buffer copies nothing and tells the lengths needed.
    char small[8] = "unset";
    PRFPROFILE tight{sizeof small, small, sizeof system, system};
    EXPECT_FALSE(PrfQueryProfile(0, &tight));
    EXPECT_STREQ(small, "unset");
    EXPECT_EQ(tight.cchUserName, 15u);
    PRFPROFILE none{0, nullptr, 0, nullptr};
    EXPECT_FALSE(PrfQueryProfile(0, &none));
    EXPECT_EQ(none.cchSysName, 18u);
    EXPECT_FALSE(PrfQueryProfile(0, nullptr));

    ULONG boot = 0;
    ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot), 0u);
    EXPECT_EQ(boot, 5u);
}
