// The host program run as the host runs it: it loads libdqalib.so, drives it by a script with
// scripted answers, deletes the module object and unloads the library.
#include "dqa/host/engine/DqdbDbfFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string ProgramDirectory()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? std::size_t(n) : 0);
    return text.substr(0, text.rfind('/'));
}

// A temporary folder with a root and a home of the host's own, removed at the end.
class HostRun
{
public:
    HostRun()
    {
        char pattern[] = "/tmp/dqahostXXXXXX";
        m_dir = mkdtemp(pattern);
        ::mkdir((m_dir + "/root").c_str(), 0755);
        ::mkdir((m_dir + "/home").c_str(), 0755);
        ::mkdir((m_dir + "/data").c_str(), 0755);
    }
    ~HostRun() { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    const std::string& Dir() const { return m_dir; }
    // Runs the script; the program's output, with its exit status as a last line "exit N".
    // steps: the unattended runner's steps (OS2_SCRIPT), run while the host's loop waits.
    std::string Run(const std::string& script, const std::string& steps = std::string()) const
    {
        std::ofstream(m_dir + "/script.txt") << script;
        std::string runner;
        if (!steps.empty())
        {
            std::ofstream(m_dir + "/steps.txt") << steps;
            runner = " OS2_SCRIPT='" + m_dir + "/steps.txt'";
        }
        const std::string command = "cd '" + m_dir + "' && env -u OS2_ROOT -u DISPLAY HOME='" + m_dir +
                                    "/home' OS2_ROOT='" + m_dir + "/root'" + runner + " '" +
                                    ProgramDirectory() + "/dqahost' script.txt 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[512];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        return output + "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n";
    }

private:
    std::string m_dir;
};

void MakeSqlite(const std::string& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE items(id INTEGER, name TEXT);"
                           "INSERT INTO items VALUES (1, 'pen'), (2, 'ink'), (3, 'pad');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

void MakeDbf(const std::string& path)
{
    String error;
    ASSERT_TRUE(
        DqdbDbfFile::Create(path, {{String("ID"), 'N', 5, 0}, {String("NAME"), 'C', 10, 0}}, false, error))
        << error.GetStr();
    DqdbDbfFile file;
    ASSERT_TRUE(file.Open(path, true, CHARSET_IBMPC_850, error)) << error.GetStr();
    for (int i = 1; i <= 2; ++i)
    {
        std::vector<DqdbValue> values(2);
        values[0] = {false, String(LONG(i)), double(i)};
        values[1] = {false, String(i == 1 ? "alpha" : "beta"), 0};
        ULONG record = 0;
        ASSERT_TRUE(file.AppendRecord(values, record, error)) << error.GetStr();
    }
}

void ExpectLines(const std::string& output, std::initializer_list<const char*> lines)
{
    std::size_t at = 0;
    for (const char* line : lines)
    {
        const std::size_t found = output.find(std::string(line) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << output;
        at = found + 1;
    }
}
} // namespace

TEST(DqaHostTest, LoadsTargetsCacheAndRegistrationsAndUnloads)
{
    HostRun run;
    const std::string output = run.Run("load\n"
                                       "ring 116\nring 119\nring 124\n"
                                       "target writer\ntarget writer\ntarget calc\nremovetarget calc\n"
                                       "datasource files typ=DBF;dsn=" +
                                       run.Dir() +
                                       "/data\n"
                                       "getdb files\ngetdb files\nreleasedb files\nreleasedb files\ncache\n"
                                       "getdb nowhere\n"
                                       "show 3 -\n"
                                       "getdb files\n"
                                       "show 1 files SELECT 1\n"
                                       "unload\n");
    ExpectLines(output, {"loaded", "ring 116: 17 slots, closed, parent 1",
                         "ring 119: 1 slots, closed, parent 116", "ring 124: 2 slots, closed, parent 0",
                         "target writer added", "target writer refused", "target calc added", "targets 1",
                         "db files new uses 1", "db files same uses 2", "db files uses 1", "db files deleted",
                         "cache 0", "db nowhere none", "show FALSE, document none, interface 0",
                         "db files new uses 1", "show TRUE, document executed, interface 118",
                         // The document stays with the framework; the database goes with the object.
                         "box: Datenbank \"files\" 2 Referenzen", "unloaded", "exit 0"});
}

TEST(DqaHostTest, AQueryDocumentRunsIsSavedLoadedAndSent)
{
    HostRun run;
    MakeSqlite(run.Dir() + "/data/shop.db");
    ::mkdir((run.Dir() + "/dbf").c_str(), 0755);
    MakeDbf(run.Dir() + "/dbf/people.dbf");
    const std::string sqlite =
        "typ=ODBC;DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + run.Dir() +
        "/data/shop.db";
    struct stat st
    {
    };
    if (::stat("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", &st) != 0)
        GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    const std::string folder = "Z:" + run.Dir();
    std::string os2Folder = folder;
    for (char& c : os2Folder)
        if (c == '/')
            c = '\\';
    const std::string output = run.Run("load\n"
                                       "target writer\n"
                                       "datasource shop " +
                                       sqlite +
                                       "\n"
                                       "datasource people typ=DBF;dsn=" +
                                       run.Dir() +
                                       "/dbf\n"
                                       "show 3 shop SELECT * FROM items\n"
                                       "selected\n"
                                       "state 12155\n"
                                       "exec 12155\n"
                                       "files " +
                                       os2Folder +
                                       "\\shop.txt\n"
                                       "exec 5502\n"
                                       "title\n"
                                       "exec 12139 items\n"
                                       "sql\n"
                                       "import " +
                                       os2Folder +
                                       "\\shop.sqy\n"
                                       "sql\n"
                                       "send 12202\n"
                                       "exec 12149 people\n"
                                       "exec 12139 people\n"
                                       "sql\n"
                                       "files " +
                                       os2Folder +
                                       "\\people.qry\n"
                                       "exec 5505\n"
                                       "title\n"
                                       "import " +
                                       os2Folder +
                                       "\\people.sqy\n"
                                       "sql\n"
                                       "send 12208\n"
                                       "exec 12139 nosuch\n"
                                       "boxes\n"
                                       "state 12155\n"
                                       "close\n"
                                       "cache\n"
                                       "unload\n");
    ExpectLines(
        output,
        {"loaded", "target writer added", "show TRUE, document executed, interface 119", "selected writer",
         "state 12155 enabled",
         "writer slot 12201 mode 0 flags 2: 12204=shop 12213=writer 12203=SELECT * FROM items 12205=FALSE "
         "12206= 12209= 12207=0",
         "title Query: shop - Query: shop.sqy", "sql SELECT * FROM \"items\"", "sql SELECT * FROM items",
         "writer slot 12202 mode 0 flags 2: 12204=shop 12213=writer 12203=SELECT * FROM items 12205=FALSE "
         "12206= 12209= 12207=0",
         // .SelectDatabase switches to the dBase source, which drops the file name.
         "sql SELECT * FROM \"people\"", "title Query: people - Query: people.sqy",
         "writer slot 12208 mode 0 flags 2: 12204=people 12213=writer 12203=SELECT * FROM \"people\" "
         "12205=FALSE 12206= 12209= 12207=0",
         "dialog: Database error", "state 12155 disabled", "closed, frame none", "cache 0", "unloaded",
         "exit 0"});
    for (const char* name : {"/shop.sqy", "/people.sqy"})
        EXPECT_TRUE(std::ifstream(run.Dir() + name).good()) << name << ": saved with the extension sqy";
}

TEST(DqaHostTest, TheBrowseViewPagesThroughAHundredThousandRowsUnattended)
{
    struct stat st
    {
    };
    if (::stat("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", &st) != 0)
        GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    HostRun run;
    const std::string file = run.Dir() + "/data/shop.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE items(id INTEGER, name TEXT, price REAL);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                           "INSERT INTO items SELECT i, 'item ' || i, (i % 40) / 2.0 FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string output =
        run.Run("load\n"
                "datasource shop typ=ODBC;DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" +
                    file +
                    "\n"
                    "show 3 shop SELECT id, name, price FROM items\n"
                    "view 121\nloop\ntexts\nstate 12154\nclose\nunload\n",
                "screenshot first.png\nkey END\nscreenshot end.png\nkey HOME\nkey PAGEDOWN\nkey UP\n"
                "screenshot page.png\nquit\n");
    // The record field and the counter: End counted the records and went to the last, Home and a
    // page down (17 rows in the frame's 440 pixels) and up left the cursor on row 17.
    ExpectLines(output,
                {"show TRUE, document executed, interface 119", "view 121 shown", "loop ended", "text |<",
                 "text >|", "text 17", "text 100000/100000", "state 12154 disabled", "unloaded", "exit 0"});
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
    const std::string keep = ProgramDirectory() + "/../screenshots";
    ::mkdir(keep.c_str(), 0755);
    for (const char* shot : {"first.png", "end.png", "page.png"})
    {
        std::ifstream png(run.Dir() + "/" + shot, std::ios::binary);
        std::ostringstream bytes;
        bytes << png.rdbuf();
        ASSERT_GT(bytes.str().size(), 1000u) << shot;
        EXPECT_EQ(bytes.str().compare(1, 3, "PNG"), 0) << shot;
        std::ofstream(keep + "/dqahost-browse-" + shot, std::ios::binary) << bytes.str();
    }
}
