/*
 * Exercises Config, which reads an INI file and writes it back, by comparing the exact bytes on
 * disk before and after. The tests put raw bytes in place, let one or more Config objects work on
 * them, and read the file again without Config. A Config starts out locked and keeps its changes
 * until Flush or its destructor, which is why many of them live in an inner block that ends before
 * the file is checked. After LeaveLock each change is written at once. The later tests let several
 * objects and processes write the same file and check that no key is lost.
 */
#include "gui/app/Config.h"

#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/DosFind.h"
#include "os2/Os2Errors.h"
#include "os2/testing/Os2Testing.h"
#include "os2/testing/ProcessTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Creates the file or replaces its contents. A failed ASSERT here leaves only this helper, not the
// test that called it.
void WriteBytes(const char* name, const std::string& bytes)
{
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen(name, &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    ULONG written = 0;
    // An empty string leaves a file of length zero.
    if (!bytes.empty())
        DosWrite(h, bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    DosClose(h);
}

// A file that cannot be opened gives "<missing>", so it differs from an empty one, which gives "".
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
    // At the end of the file DosRead succeeds with 0 bytes, so both the return code and the count
    // have to be tested.
    while (DosRead(h, buf, sizeof buf, &got) == NO_ERROR && got)
        out.append(buf, got);
    DosClose(h);
    return out;
}

// The names a pattern finds, hidden and system files included.
std::vector<std::string> Listed(const char* pattern)
{
    const ULONG attributes = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
    std::vector<std::string> names;
    FILEFINDBUF3 found;
    // Asks for a search handle of its own, which has to be closed again after the search.
    HDIR dir = HDIR_CREATE;
    // The buffer holds a single entry, so each call may return one name.
    ULONG count = 1;
    if (DosFindFirst(pattern, &dir, attributes, &found, sizeof found, &count, FIL_STANDARD) != NO_ERROR)
        return names;
    do
        names.emplace_back(found.achName);
    while (DosFindNext(dir, &found, sizeof found, &count) == NO_ERROR);
    DosFindClose(dir);
    return names;
}

class ConfigTest : public ::testing::Test
{
protected:
    // Made anew with the fixture for each test, so no file is carried from one test into the next.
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
        // A text holding a NUL needs an explicit length, or it would end there. The 17 in that
        // case also takes in the literal's own closing NUL.
        std::string file;
        std::vector<Read> reads;
        // The whole file after Config has written it back: blanks around the = are gone, lines end
        // in CR LF, and a bare key gets its =.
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
            // The destructor at the end of this block does the writing.
            Config cfg{String(m_file)};
            for (const Read& r : c.reads)
            {
                // Without a group the read uses the one current after loading, which for keys
                // before any group line is the nameless group written as [].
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
    // The key exists in [G], but with no group current the default is returned.
    EXPECT_EQ(cfg.ReadKey(String("a"), String("d")), String("d"));
    cfg.WriteKey("a", "x"); // no current group: nothing
    cfg.SetGroup("G");
    // The comment line is not counted, so index 0 is a and index 1 is b.
    EXPECT_EQ(cfg.GetKeyCount(), 2u);
    EXPECT_EQ(cfg.GetKeyName(1), String("b"));
    // The USHORT picks the overload that reads by index.
    EXPECT_EQ(cfg.ReadKey(USHORT(0)), String("1"));
    // An index past the last key gives an empty name.
    EXPECT_EQ(cfg.GetKeyName(2), String());
    // Names match without regard to case. Deleting the current group leaves none selected.
    cfg.DeleteGroup("g");
    EXPECT_EQ(cfg.GetGroup(), String());
}

TEST_F(ConfigTest, UnlockedWritesAtOnceAndNotForAnEqualValue)
{
    WriteBytes(m_file, "[G]\r\na=1\r\n");
    Config cfg{String(m_file)};
    // From here each change goes to the file without a Flush.
    cfg.LeaveLock();
    cfg.SetGroup("G");
    EXTFILESTAMP before{}, after{};
    ASSERT_EQ(ExtQueryPathStamp(m_file, &before), NO_ERROR);
    cfg.WriteKey("a", "1");
    ASSERT_EQ(ExtQueryPathStamp(m_file, &after), NO_ERROR);
    EXPECT_TRUE(before == after) << "an equal value writes nothing";
    cfg.WriteKey("a", "2");
    // Read while cfg is still alive, so the bytes come from WriteKey and not from the destructor.
    EXPECT_EQ(ReadBytes(m_file), "[G]\r\na=2\r\n\r\n");
    EXPECT_FALSE(cfg.IsDirty());
}

TEST_F(ConfigTest, SeesAnOutsideChangeWithinASecond)
{
    WriteBytes(m_file, "[G]\r\nv=1\r\n");
    Config reader{String(m_file)};
    // An unlocked reader looks at the file again when a key is read; a locked one would keep its
    // first copy.
    reader.LeaveLock();
    reader.SetGroup("G");
    EXPECT_EQ(reader.ReadKey(String("v")), String("1"));
    // Same size, same second: only the exact stamp and the file's identity tell.
    {
        // Still locked, so the new value reaches the file when the block ends.
        Config writer{String(m_file)};
        writer.SetGroup("G");
        writer.WriteKey("v", "2");
    }
    EXPECT_EQ(reader.ReadKey(String("v")), String("2"));
    WriteBytes(m_file, "[G]\r\nv=3\r\n"); // rewritten in place
    EXPECT_EQ(reader.ReadKey(String("v")), String("3"));
    ASSERT_EQ(DosDelete(m_file), NO_ERROR);
    // Once the file is gone its old values must not be served from memory, so the default comes
    // back.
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
    // Succeeds only if the directory is empty, so it also shows that the locked WriteKey has not
    // created the file yet.
    ASSERT_EQ(DosDeleteDir("C:\\sub"), NO_ERROR);
    cfg.Flush();
    // The change stays in memory and marked as unsaved, so the Flush after the directory is back
    // can still write it.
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
    // A directory that already ends in a backslash gets no second one.
    EXPECT_EQ(Config::GetConfigName("D:\\", "y"), String("D:\\y.ini"));
}

TEST_F(ConfigTest, LinesTooLongForAStringAreWrittenBackWhole)
{
    // Ten characters more than a String can hold, so any line that went through a String would
    // come back shorter.
    const std::string longText(STRING_MAXLEN + 10, 'x');
    struct Case
    {
        const char* name;
        std::string line;
    } cases[] = {
        {"value", "key=" + longText},
        {"comment", ";" + longText},
        {"bare key", "  " + longText + "\t"},
    };
    for (const Case& c : cases)
    {
        const std::string file = "[G]\r\na=1\r\n" + c.line + "\r\nb=2\r\n\r\n";
        WriteBytes(m_file, file);
        {
            Config cfg{String(m_file)};
            cfg.SetGroup("G");
            // Changes a neighbouring key to force a write; the long line itself is not touched.
            cfg.WriteKey("a", "3");
        }
        std::string expected = file;
        // Only these three bytes may differ from the original file.
        expected.replace(expected.find("a=1"), 3, "a=3");
        EXPECT_EQ(ReadBytes(m_file), expected) << c.name;
    }

    // A long group line is kept while its name is, and the long key line gives way to a new value.
    const std::string file = "[" + longText + "]\r\nkey=" + longText + "\r\n\r\n";
    // Here both the group name and the value are too long for a String.
    WriteBytes(m_file, file);
    {
        Config cfg{String(m_file)};
        cfg.SetGroup("other");
        cfg.WriteKey("k", "v");
    }
    EXPECT_EQ(ReadBytes(m_file), file + "[other]\r\nk=v\r\n\r\n");
    {
        Config cfg{String(m_file)};
        // The longest name a String can hold still finds the group whose full name is longer.
        cfg.SetGroup(String(longText.data(), STRING_MAXLEN));
        // The value read is cut to what fits, although the file still has all of it.
        EXPECT_EQ(cfg.ReadKey(String("key")).Len(), STRING_MAXLEN);
        cfg.WriteKey("key", "short");
    }
    EXPECT_EQ(ReadBytes(m_file), "[" + longText + "]\r\nkey=short\r\n\r\n[other]\r\nk=v\r\n\r\n");
}

TEST_F(ConfigTest, AConfigWritingLateKeepsWhatOthersWroteMeanwhile)
{
    WriteBytes(m_file, "[G]\r\nold=1\r\ngone=1\r\n");
    Config late{String(m_file)}; // holds its first lock: reads once, writes at the end
    late.SetGroup("G");
    {
        // Writes four times while late still holds the copy it read before.
        Config other{String(m_file)};
        other.LeaveLock();
        other.SetGroup("G");
        other.WriteKey("theirs", "2");
        other.WriteKey("old", "2");
        other.SetGroup("H");
        other.WriteKey("h", "1");
    }
    late.WriteKey("mine", "3");
    late.DeleteKey("gone");
    // The changes of late are applied to the file as it is now, not to the copy read earlier. It
    // never changed old, so the 2 written by the other stays; gone is removed and mine is added
    // behind theirs.
    late.Flush();
    EXPECT_EQ(ReadBytes(m_file), "[G]\r\nold=2\r\ntheirs=2\r\nmine=3\r\n\r\n[H]\r\nh=1\r\n\r\n");
    EXPECT_EQ(late.ReadKey(String("theirs")), String("2")) << "the copy is the merged file";
    EXPECT_EQ(Listed("C:\\test.ini*"), std::vector<std::string>{"test.ini"}) << "nothing beside";
}

namespace
{
using os2::testing::ExitCode;
using os2::testing::Spawn;

// The writer's number is part of the name, so two writers never use the same key: writer 1 and
// number 5 give "w1k5".
std::string KeyName(int writer, int i)
{
    return "w" + std::to_string(writer) + "k" + std::to_string(i);
}

// Whether the file is whole: every line a key whose value is its name, the last group closed.
bool IsWhole(const std::string& bytes)
{
    // A file cut off in its last group lacks the blank line at the end and is refused before any
    // line is looked at.
    if (bytes.size() < 4 || bytes.compare(bytes.size() - 4, 4, "\r\n\r\n") != 0)
        return false;
    for (std::size_t pos = 0; pos < bytes.size();)
    {
        // Always found, since the text is known to end in CR LF, so the loop moves on with each
        // line.
        const std::size_t end = bytes.find("\r\n", pos);
        const std::string line = bytes.substr(pos, end - pos);
        pos = end + 2;
        const std::size_t eq = line.find('=');
        // Group and blank lines are passed over. "w1k5=w1k5" is accepted, and "w1k5=w1", a value
        // cut short, is not.
        if (!line.empty() && line[0] != '[' &&
            (eq == std::string::npos || line.substr(0, eq) != line.substr(eq + 1)))
            return false;
    }
    return true;
}
} // namespace

TEST_F(ConfigTest, WritersInSeveralProcessesKeepEveryKey)
{
    WriteBytes(m_file, "[Start]\r\nK=K\r\n");
    constexpr int kWrites = 100;
    const std::string file = m_file;
    std::vector<pid_t> writers;
    for (int w = 0; w < 3; ++w)
        writers.push_back(Spawn(
            [w, file]
            {
                // Each process opens the file for itself, so they share nothing but the file.
                Config cfg{String(file.c_str())};
                if (w > 0)
                    cfg.LeaveLock(); // writes each key at once; the first writes all at its end
                // Writers 0 and 1 meet in one group and writer 2 has its own, which covers merging
                // both within a group and across groups.
                cfg.SetGroup(w == 2 ? "Other" : "Shared");
                for (int i = 0; i < kWrites; ++i)
                {
                    const std::string key = KeyName(w, i);
                    cfg.WriteKey(String(key.c_str()), String(key.c_str()));
                    // An unlocked write that did not reach the file ends the process with 1, which
                    // the parent sees as its exit code.
                    if (w > 0 && cfg.IsDirty())
                        return 1;
                }
                return 0;
            }));
    // All writers must be done before the file is read, because the first one writes only at its
    // end.
    for (pid_t pid : writers)
        EXPECT_EQ(ExitCode(pid), 0);
    Config cfg{String(m_file)};
    cfg.SetGroup("Start");
    EXPECT_EQ(cfg.ReadKey(String("K")), String("K"));
    for (int w = 0; w < 3; ++w)
    {
        cfg.SetGroup(w == 2 ? "Other" : "Shared");
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(cfg.ReadKey(String(KeyName(w, i).c_str())), String(KeyName(w, i).c_str()));
    }
    EXPECT_TRUE(IsWhole(ReadBytes(m_file)));
}

TEST_F(ConfigTest, WritersKilledAnywhereLeaveEveryKeyWrittenOrTheOldFile)
{
    WriteBytes(m_file, "[Start]\r\nK=K\r\n\r\n");
    const std::string file = m_file;
    // A fixed seed gives the same series of delays in each run.
    std::srand(4711);
    std::vector<std::string> reported; // keys whose write was done before the kill
    for (int round = 0; round < 10; ++round)
    {
        // Two workers run for 2000 to 26999 microseconds before they are killed, so the kill falls
        // at varying points of a write.
        const os2::testing::KilledWorkers killed =
            os2::testing::KillWhileWorking(2, static_cast<useconds_t>(2000 + std::rand() % 25000),
                                           [round, file](int w, auto report)
                                           {
                                               Config cfg{String(file.c_str())};
                                               cfg.LeaveLock();
                                               cfg.SetGroup("Kill");
                                               for (int i = 0;; ++i)
                                               {
                                                   // Keeps the numbers of the rounds apart: round 3 and
                                                   // i = 7 give 300007.
                                                   const int n = round * 100000 + i;
                                                   const std::string key = KeyName(w, n);
                                                   cfg.WriteKey(String(key.c_str()), String(key.c_str()));
                                                   if (cfg.IsDirty())
                                                       return 1;
                                                   // Reported only after the write is known to be done,
                                                   // so each reported key must be in the file. A key
                                                   // written but not yet reported may be there too and
                                                   // is not checked.
                                                   if (!report(n))
                                                       return 2;
                                               }
                                           });
        EXPECT_TRUE(killed.allKilled);
        for (int w = 0; w < 2; ++w)
            for (int n : killed.reported[static_cast<std::size_t>(w)])
                reported.push_back(KeyName(w, n));
        const std::string bytes = ReadBytes(m_file);
        // Holds even when the kill came in the middle of a write: either the old file or the
        // complete new one is there.
        ASSERT_TRUE(IsWhole(bytes)) << "round " << round;
        EXPECT_EQ(Listed("C:\\test.ini*"), std::vector<std::string>{"test.ini"}) << "nothing left beside";
        Config cfg{String(m_file)};
        cfg.SetGroup("Kill");
        // The list grows over the rounds, so keys from earlier rounds must survive the later kills
        // as well.
        for (const std::string& key : reported)
            ASSERT_EQ(cfg.ReadKey(String(key.c_str())), String(key.c_str())) << key;
    }
    // If each kill came before the first report, the checks above would have had nothing to test.
    EXPECT_GT(reported.size(), 0u);
}
