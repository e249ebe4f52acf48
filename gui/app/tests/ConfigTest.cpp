#include "gui/app/Config.h"

#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/Os2Errors.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
void WriteBytes(const char* name, const std::string& bytes)
{
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen(name, &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    ULONG written = 0;
    if (!bytes.empty())
        DosWrite(h, bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    DosClose(h);
}

std::string ReadBytes(const char* name)
{
    HFILE h = 0;
    ULONG action = 0;
    if (DosOpen(name, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr))
        return "<missing>";
    std::string out;
    char buf[512];
    ULONG got = 0;
    while (DosRead(h, buf, sizeof buf, &got) == NO_ERROR && got)
        out.append(buf, got);
    DosClose(h);
    return out;
}

class ConfigTest : public ::testing::Test
{
protected:
    os2::testing::FreshRoot m_root;
    const char* m_file = "C:\\test.ini";
};
} // namespace

TEST_F(ConfigTest, FilesReadAndWrittenBack)
{
    struct Read
    {
        const char* group; // nullptr: the group current after reading
        const char* key;
        const char* value;
    };
    struct Case
    {
        const char* name;
        std::string file;
        std::vector<Read> reads;
        std::string written;
    } cases[] = {
        {"keys before any group",
         "k=v\r\n[G]\r\na = 1 \r\n",
         {{nullptr, "k", "v"}, {"g", "A", "1"}},
         "[]\r\nk=v\r\n\r\n[g]\r\na=1\r\n\r\n"}, // SetGroup renames
        {"blank lines kept",
         "[A]\r\n\r\nx=1\r\n\r\ny=2\r\n\r\n\r\n\r\n",
         {{"A", "y", "2"}},
         "[A]\r\nx=1\r\n\r\n\r\ny=2\r\n\r\n\r\n\r\n"},
        {"comments, blanks around = and bare keys",
         "[S]\r\n\t; note \r\n key\t=\t v a \t\r\nbare\r\n",
         {{"S", "KEY", "v a"}, {"S", "bare", ""}},
         "[S]\r\n; note \r\nkey=v a\r\nbare=\r\n\r\n"},
        {"Ctrl-Z ends a line, and at a line start the file",
         "[S]\r\na=1\x1a junk\r\nb=2\r\n\x1a[T]\r\nc=3",
         {{"S", "a", "1"}, {"S", "junk", ""}, {"S", "b", "2"}, {"T", "c", ""}},
         "[S]\r\na=1\r\njunk=\r\nb=2\r\n\r\n"},
        {"LF CR, bare CR, NUL and no last line end",
         std::string("[S]\n\ra=1\rb=2\0c=3", 17),
         {{"S", "a", "1"}, {"S", "b", "2"}, {"S", "c", "3"}},
         "[S]\r\na=1\r\nb=2\r\nc=3\r\n\r\n"},
        {"empty groups are not written", "[E]\r\n[F]\r\n", {{"E", "x", ""}}, ""},
        {"group name case", "[Grp]\r\nK=1\r\n", {{"GRP", "k", "1"}}, "[GRP]\r\nK=1\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        WriteBytes(m_file, c.file);
        {
            Config cfg{String(m_file)};
            for (const Read& r : c.reads)
            {
                if (r.group)
                    cfg.SetGroup(r.group);
                EXPECT_EQ(cfg.ReadKey(String(r.key)), String(r.value)) << c.name << ": " << r.key;
            }
            // A change and its undoing make the file be written back.
            cfg.SetGroup("zz-scratch");
            cfg.WriteKey("zz", "1");
            cfg.DeleteKey("zz");
        }
        EXPECT_EQ(ReadBytes(m_file), c.written) << c.name;
    }
}

TEST_F(ConfigTest, KeysByIndexAndDefaults)
{
    WriteBytes(m_file, "[G]\r\n;c\r\na=1\r\nb=2\r\n");
    Config cfg{String(m_file)};
    EXPECT_EQ(cfg.GetGroup(), String()) << "no implicit group: none is current";
    EXPECT_EQ(cfg.ReadKey(String("a"), String("d")), String("d"));
    cfg.WriteKey("a", "x"); // no current group: nothing
    cfg.SetGroup("G");
    EXPECT_EQ(cfg.GetKeyCount(), 2u);
    EXPECT_EQ(cfg.GetKeyName(1), String("b"));
    EXPECT_EQ(cfg.ReadKey(USHORT(0)), String("1"));
    EXPECT_EQ(cfg.GetKeyName(2), String());
    cfg.DeleteGroup("g");
    EXPECT_EQ(cfg.GetGroup(), String());
}

TEST_F(ConfigTest, UnlockedWritesAtOnceAndNotForAnEqualValue)
{
    WriteBytes(m_file, "[G]\r\na=1\r\n");
    Config cfg{String(m_file)};
    cfg.LeaveLock();
    cfg.SetGroup("G");
    EXTFILESTAMP before{}, after{};
    ASSERT_EQ(ExtQueryPathStamp(m_file, &before), NO_ERROR);
    cfg.WriteKey("a", "1");
    ASSERT_EQ(ExtQueryPathStamp(m_file, &after), NO_ERROR);
    EXPECT_TRUE(before == after) << "an equal value writes nothing";
    cfg.WriteKey("a", "2");
    EXPECT_EQ(ReadBytes(m_file), "[G]\r\na=2\r\n\r\n");
    EXPECT_FALSE(cfg.IsDirty());
}

TEST_F(ConfigTest, SeesAnOutsideChangeWithinASecond)
{
    WriteBytes(m_file, "[G]\r\nv=1\r\n");
    Config reader{String(m_file)};
    reader.LeaveLock();
    reader.SetGroup("G");
    EXPECT_EQ(reader.ReadKey(String("v")), String("1"));
    // Same size, same second: only the exact stamp and the file's identity tell.
    {
        Config writer{String(m_file)};
        writer.SetGroup("G");
        writer.WriteKey("v", "2");
    }
    EXPECT_EQ(reader.ReadKey(String("v")), String("2"));
    WriteBytes(m_file, "[G]\r\nv=3\r\n"); // rewritten in place
    EXPECT_EQ(reader.ReadKey(String("v")), String("3"));
    ASSERT_EQ(DosDelete(m_file), NO_ERROR);
    EXPECT_EQ(reader.ReadKey(String("v"), String("gone")), String("gone"));
    EXPECT_EQ(reader.GetGroup(), String("G")) << "the group is selected again (made anew)";
}

TEST_F(ConfigTest, FailedWriteStaysDirty)
{
    ASSERT_EQ(DosCreateDir("C:\\sub", nullptr), NO_ERROR);
    const char* file = "C:\\sub\\x.ini";
    Config cfg{String(file)};
    cfg.SetGroup("G");
    cfg.WriteKey("a", "1");
    ASSERT_EQ(DosDeleteDir("C:\\sub"), NO_ERROR);
    cfg.Flush();
    EXPECT_TRUE(cfg.IsDirty());
    ASSERT_EQ(DosCreateDir("C:\\sub", nullptr), NO_ERROR);
    cfg.Flush();
    EXPECT_FALSE(cfg.IsDirty());
    EXPECT_EQ(ReadBytes(file), "[G]\r\na=1\r\n\r\n");
}

TEST_F(ConfigTest, DefaultNames)
{
    EXPECT_EQ(Config::GetDefDirectory(), String("C:\\OS2"));
    struct Case
    {
        const char* program;
        const char* ini;
    } cases[] = {
        {"C:\\PRG\\setup.exe", "C:\\OS2\\setup.INI"},
        {"C:\\PRG\\setup", "C:\\OS2\\setup.INI"},
        {"Z:\\usr\\bin\\a.b", "C:\\OS2\\a.b.INI"},
        {"setup.com", "C:\\OS2\\setup.INI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Config::GetDefaultName(c.program), String(c.ini)) << c.program;
    EXPECT_EQ(Config::GetConfigName(String(), "x"), String("C:\\OS2\\x.ini"));
    EXPECT_EQ(Config::GetConfigName("D:\\", "y"), String("D:\\y.ini"));
}
