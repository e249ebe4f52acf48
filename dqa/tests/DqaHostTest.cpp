// The host program run as the host runs it: it loads libdqalib.so, drives it by a script with
// scripted answers, deletes the module object and unloads the library.
#include "dqa/host/engine/DqdbDbfFile.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "dqa/tests/DqaHostRun.h"
#include "os2/testing/PngPicture.h"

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
// The screen of a host run shows only the query frame, at the top left with its standard size:
// beyond it there is only the desktop's colour, within it the frame's drawing.
void ExpectOnlyTheFrameShown(const std::string& png)
{
    // A failed assertion here ends only this helper, and the calling test goes on.
    os2::testing::PngPicture screen;
    ASSERT_TRUE(os2::testing::ReadPng(png, screen)) << png;
    const Size frame = FwViewFrame::DefaultSize();
    unsigned outsideDrawn = 0, insideDrawn = 0;
    // Pixels are counted instead of checked one by one, so a wrong picture gives one failure with
    // a total. A single drawn pixel outside the frame is enough to fail, while inside it one is
    // enough to pass.
    for (unsigned y = 0; y < screen.height; ++y)
        for (unsigned x = 0; x < screen.width; ++x)
        {
            // FromTop counts rows from the top of the picture, so the frame at the top left covers
            // x from 0 to its width less 1, and y likewise with its height.
            const bool inside = x < unsigned(frame.Width()) && y < unsigned(frame.Height());
            if (screen.FromTop(x, y) != 0x008080)
                ++(inside ? insideDrawn : outsideDrawn);
        }
    EXPECT_EQ(outsideDrawn, 0u) << png;
    EXPECT_GT(insideDrawn, 0u) << png;
}

// Writes a database of three rows. It is closed before returning, so the host process opens a
// finished file.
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

// Writes a table of two records, 1 alpha and 2 beta. Tables made by it share their IDs, which lets
// the design view test join two of them.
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
        // A numeric value carries both its text and its number, whereas the text value below
        // leaves the number 0.
        values[0] = {false, String(LONG(i)), double(i)};
        values[1] = {false, String(i == 1 ? "alpha" : "beta"), 0};
        ULONG record = 0;
        ASSERT_TRUE(file.AppendRecord(values, record, error)) << error.GetStr();
    }
}

} // namespace

TEST(DqaHostTest, LoadsTargetsCacheAndRegistrationsAndUnloads)
{
    HostRun run;
    // The commands come in pairs that show the counting: a second writer is refused, and removing
    // calc leaves one target. Two getdb calls bring the uses of files to 2, and two releases bring
    // them down to 0, which deletes the database and leaves the cache at 0. The later getdb
    // therefore reports new again, not same.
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
    // Other lines may lie between the expected ones, so only their order counts. The box reports 2
    // references at unload: the one taken by the last getdb, which is not released, and one more
    // held since the successful show.
    ExpectLines(output, {"loaded", "ring 116: 17 slots, closed, parent 1",
                         "ring 119: 1 slots, closed, parent 116", "ring 124: 2 slots, closed, parent 0",
                         "target writer added", "target writer refused", "target calc added", "targets 1",
                         "db files new uses 1", "db files same uses 2", "db files uses 1", "db files deleted",
                         "cache 0", "db nowhere none", "show FALSE, document none, interface 0",
                         "db files new uses 1", "show TRUE, document executed, interface 118",
                         // The document stays with the framework; the database goes with the object.
                         "box: Datenbank \"files\" 2 Referenzen", "unloaded", "exit 0"});
}

// Takes one query document through its whole life in a single host run: shown on an SQLite source,
// sent to a target, saved, changed, loaded again, moved to a dBase source and closed. Later
// commands build on the state the earlier ones leave, so their order matters.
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
    // The driver is looked up at the same fixed path that the connection string names. Skipping
    // returns from the test, and the HostRun destructor still removes the files made so far.
    if (::stat("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", &st) != 0)
        GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    const std::string folder = "Z:" + run.Dir();
    // The script's file commands get a drive path with backslashes, so /tmp/x becomes Z:\tmp\x.
    std::string os2Folder = folder;
    for (char& c : os2Folder)
        if (c == '/')
            c = '\\';
    // Each files line must stand before the exec that saves, because it supplies the file name for
    // it. After the first save, exec 12139 replaces the statement by one with a quoted table name.
    // The import that follows brings back the text without quotes, which shows that it came from
    // the saved file. The table nosuch at the end provokes the database error.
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
    // The two sql lines differ only in the quotes around items: quoted after the table was chosen,
    // plain after the import. State 12155 is enabled while the statement runs well and disabled
    // once the choice of nosuch has failed.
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
    // The script gave the names shop.txt and people.qry, so finding these two files proves that
    // the extension was replaced.
    for (const char* name : {"/shop.sqy", "/people.sqy"})
        EXPECT_TRUE(std::ifstream(run.Dir() + name).good()) << name << ": saved with the extension sqy";
}

// The address book as a host uses it: the look-up, then its window driven by keys and clicks
// while the host waits, screenshots of it, and the record typed there in the table file.
TEST(DqaHostTest, TheAddressBookRunsUnattended)
{
    HostRun run;
    const std::string table = run.Dir() + "/data/adressen.dbf";
    {
        // The block limits the life of the table object, so that it is gone before the host
        // process opens the same file.
        std::vector<DqdbDbfField> fields;
        for (const char* name :
             {"Company", "FirstName", "LastName", "Street", "Country", "ZIP", "City", "Title", "Position",
              "AdrForm", "Initials", "Greeting", "TelHome", "TelWork", "FAX", "Email", "URL", "Department"})
            fields.push_back({String(name), 'C', 30, 0, 0});
        String error;
        ASSERT_TRUE(DqdbDbfFile::Create(table, fields, false, error));
        DqdbDbfFile file;
        ASSERT_TRUE(file.Open(table, true, CHARSET_IBMPC_850, error));
        for (const char* last : {"Smith", "Brown"})
        {
            // Only three of the 18 columns are filled: 0 is Company, 2 is LastName and 15 is
            // Email. Both records share the company Acme but differ in name and address, which the
            // look-ups below depend on.
            std::vector<DqdbValue> values(fields.size());
            values[0] = {false, String("Acme"), 0};
            values[2] = {false, String(last), 0};
            values[15] = {false, String(last) + String("@acme"), 0};
            ULONG record = 0;
            ASSERT_TRUE(file.AppendRecord(values, record, error));
        }
    }
    const char* keep = std::getenv("LU_SCREENSHOT_DIR");
    const std::string shots = keep ? keep : ::testing::TempDir();
    // The steps run while addressrun waits. New adds a record and Newco is typed into it; < then
    // leaves the record, and the title must reach a count of 3 before the second picture is taken.
    // The look-up of Newco comes after the window is closed, so it searches the table with the new
    // record in it.
    const std::string output = run.RunWithSteps("load\n"
                                                "dbpath " +
                                                    run.Dir() +
                                                    "/data\n"
                                                    "lookup 1 Smith\n"
                                                    "lookup 1 Acme\n"
                                                    "addressbook 1 0\n"
                                                    "addressrun\n"
                                                    "addressclose\n"
                                                    "lookup 2 Newco\n"
                                                    "unload\n",
                                                "wait Address Book ( 2 )\n"
                                                "screenshot " +
                                                    shots +
                                                    "/address-host-first.png\n"
                                                    "click >\n"
                                                    "click New\n"
                                                    "type Newco\n"
                                                    "click <\n"
                                                    "wait Address Book ( 3 )\n"
                                                    "screenshot " +
                                                    shots +
                                                    "/address-host-added.png\n"
                                                    "quit\n");
    // Smith matches one record and yields its e-mail address. Acme matches two, so the address
    // stays empty. Newco matches one again, but that record was typed with nothing except the
    // company, so its address is empty too.
    ExpectLines(output, {"loaded", "database directory set", "lookup Smith: 1 'Smith@acme' field 1",
                         "lookup Acme: 2 '' field 2", "address book open", "address book Address Book ( 3 )",
                         "address book closed", "lookup Newco: 1 '' field 2", "unloaded", "exit 0"});
    // Kept beside the build's other screenshots too.
    const std::string kept = ProgramDirectory() + "/../screenshots";
    ::mkdir(kept.c_str(), 0755);
    for (const char* name : {"/address-host-first.png", "/address-host-added.png"})
    {
        // Opening the picture is also the check that the host wrote it.
        std::ifstream in(shots + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::ofstream(kept + name, std::ios::binary) << in.rdbuf();
    }
    // The table is read again in this process after the host has ended, so the record must have
    // reached the file and not just the window.
    DqdbDbfFile file;
    String error;
    ASSERT_TRUE(file.Open(table, false, CHARSET_IBMPC_850, error));
    ASSERT_EQ(file.GetRecordCount(), 3u);
    DqdbValue company;
    // Records count from 1 and fields from 0, so this is the Company of the third record, the one
    // typed by the steps.
    file.ReadValue(3, 0, company);
    EXPECT_STREQ(company.text.GetStr(), "Newco");
}

// Opens the design view in the host on a join with an extra condition, closes a table window by
// its button and clears the design. The pictures and boxes come from the running program, not from
// objects in this process.
TEST(DqaHostTest, TheDesignViewRunsUnattended)
{
    HostRun run;
    ::mkdir((run.Dir() + "/dbf").c_str(), 0755);
    MakeDbf(run.Dir() + "/dbf/people.dbf");
    MakeDbf(run.Dir() + "/dbf/items.dbf");
    const std::string shot = run.Dir() + "/design.png";
    // The unattended steps: the table windows' close buttons show, a screenshot, one closed.
    const std::string steps = "wait x\nscreenshot " + shot + "\nclick x\nquit\n";
    const std::string output =
        run.RunWithSteps("load\n"
                         "datasource people typ=DBF;dsn=" +
                             run.Dir() +
                             "/dbf\n"
                             "show 3 people SELECT p.NAME FROM people p, items i WHERE p.ID = i.ID "
                             "AND p.NAME = 'beta' OR p.NAME IS NULL\n"
                             "view 120\n"
                             "answer 2\n"
                             "loop\n"
                             "exec 12133\n"
                             "sql\n"
                             "close\n"
                             "unload\n",
                         steps);
    // The entry for sql ends in a blank, and ExpectLines adds a line end to it, so it matches only
    // if the statement is empty after exec 12133.
    ExpectLines(output, {"loaded", "show TRUE, document executed, interface 119", "view 120 shown",
                         "box: A part of the statement cannot be shown in the design.",
                         "box: Remove the table from the query?", "loop ended", "exec 12133 done", "sql ",
                         "unloaded", "exit 0"});
    std::ifstream png(shot, std::ios::binary);
    char head[4] = {};
    png.read(head, 4);
    EXPECT_EQ(std::string(head + 1, 3), "PNG") << output;
    ExpectOnlyTheFrameShown(shot);
    // Kept beside the build's other screenshots.
    const std::string kept = ProgramDirectory() + "/../screenshots";
    ::mkdir(kept.c_str(), 0755);
    // The copy is made while run still exists, since its destructor deletes the folder with the
    // picture.
    std::system(("cp '" + shot + "' '" + kept + "/design-host.png'").c_str());
}

TEST(DqaHostTest, TheBrowseViewPagesThroughAHundredThousandRowsUnattended)
{
    struct stat st
    {
    };
    // The driver is checked before the folder and the large table are made, so a skipped run costs
    // nothing.
    if (::stat("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", &st) != 0)
        GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    HostRun run;
    const std::string file = run.Dir() + "/data/shop.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The recursive query counts i from 1 to 100000 within one INSERT, which SQLite runs as a
    // single transaction, far quicker than one for each row. The price repeats every 40 rows
    // between 0 and 19.5; row 41, for example, gets 0.5.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE items(id INTEGER, name TEXT, price REAL);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                           "INSERT INTO items SELECT i, 'item ' || i, (i % 40) / 2.0 FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The picture names have no folder because Run changes into the run's folder before it starts
    // the host. The texts command comes after loop, so it reports the state the last keys left:
    // Page Down goes from row 1 to 18 and Up back to 17.
    const std::string output = run.RunWithSteps(
        "load\n"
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
    // Run merges the error stream into the output, so messages written there are caught as well.
    // The search is for the word in lower case.
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
    const std::string keep = ProgramDirectory() + "/../screenshots";
    ::mkdir(keep.c_str(), 0755);
    for (const char* shot : {"first.png", "end.png", "page.png"})
    {
        // The bytes are held in memory and serve three purposes: the size check, the signature
        // check and the copy kept after the run's folder is gone.
        std::ifstream png(run.Dir() + "/" + shot, std::ios::binary);
        std::ostringstream bytes;
        bytes << png.rdbuf();
        // The size limit stops the test at a missing or nearly empty picture before its contents
        // are examined.
        ASSERT_GT(bytes.str().size(), 1000u) << shot;
        EXPECT_EQ(bytes.str().compare(1, 3, "PNG"), 0) << shot;
        ExpectOnlyTheFrameShown(run.Dir() + "/" + shot);
        std::ofstream(keep + "/dqahost-browse-" + shot, std::ios::binary) << bytes.str();
    }
}
