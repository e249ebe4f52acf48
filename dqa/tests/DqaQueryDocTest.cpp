#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/fw/FwStorage.h"
#include "dqa/tests/DqaTestSupport.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{
// Alias and qualifier are derived, so the size of a record follows from the table name: "t" gives
// the alias "t_a" and the qualifier "main".
DqaTableLayout Layout(const char* table, LONG left, LONG top, LONG right, LONG bottom)
{
    DqaTableLayout layout;
    layout.m_table = table;
    layout.m_alias = String(table) + String("_a");
    layout.m_qualifier = "main";
    layout.m_rect = Rectangle(left, top, right, bottom);
    return layout;
}

// Copies the bytes out because the stream is a local. Its write position after saving is the
// length of the data; the buffer itself may be larger.
std::vector<char> Saved(DqaQueryDocSh& document)
{
    LuMemoryStream out(256, 256);
    document.SaveData(out);
    const char* data = out.GetData();
    return std::vector<char>(data, data + out.Tell());
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

using DqaQueryDocTest = DqaTest;

TEST_F(DqaQueryDocTest, TheQueryStreamComesBackWithAndWithoutLayouts)
{
    DqaQueryDocSh written;
    written.SetSqlText(String("SELECT a FROM t"));
    written.SetNativeSql(TRUE);
    written.SetRowHeight(21);
    const std::vector<char> plain = Saved(written);
    written.AddLayoutRecord(Layout("t", 10, 20, 109, 79));
    written.AddLayoutRecord(Layout("u", 0, 0, -32767, -32767));
    const std::vector<char> laid = Saved(written);
    // Without layout records the stream ends after the SQL text: no count is written.
    EXPECT_EQ(laid.size() - plain.size(), 4u + 2 * ((2 + 1) + (2 + 3) + (2 + 4) + 16));

    for (const std::vector<char>* bytes : {&plain, &laid})
    {
        std::vector<char> data = *bytes;
        LuMemoryStream in(data.data(), static_cast<ULONG>(data.size()), StreamRead);
        DqaQueryDocSh read;
        read.LoadData(in);
        EXPECT_EQ(in.GetError(), ERRCODE_NONE);
        EXPECT_STREQ(read.GetSqlText().GetStr(), "SELECT a FROM t");
        EXPECT_TRUE(read.IsNativeSql());
        EXPECT_EQ(read.GetRowHeight(), 21);
        // Reading has to accept both forms: a stream that ends after the SQL text means no
        // layouts, and as the checks around this show, it raises neither a stream error nor a box.
        ASSERT_EQ(read.GetLayoutRecordCount(), bytes == &plain ? 0u : 2u);
        if (bytes == &laid)
        {
            EXPECT_STREQ(read.GetLayoutRecord(0)->m_alias.GetStr(), "t_a");
            EXPECT_EQ(read.GetLayoutRecord(0)->m_rect, Rectangle(10, 20, 109, 79));
            // Negative edges have to survive as signed 32-bit values.
            EXPECT_EQ(read.GetLayoutRecord(1)->m_rect.Right(), -32767);
        }
    }
    EXPECT_TRUE(FwApp::Get().GetShownBoxes().empty());
}

// The loader fills one reading record again and again, so a field the stream no longer supplies
// keeps its value from the previous record. The cut record is still added instead of being
// dropped.
TEST_F(DqaQueryDocTest, ACutLayoutRecordIsKeptWithWhatTheRecordBeforeLeft)
{
    DqaQueryDocSh written;
    written.SetSqlText(String("SELECT * FROM t"));
    written.AddLayoutRecord(Layout("first", 1, 2, 3, 4));
    written.AddLayoutRecord(Layout("second", 5, 6, 7, 8));
    written.AddLayoutRecord(Layout("third", 9, 9, 9, 9));
    std::vector<char> data = Saved(written);
    // The third record is dropped and the second cut after its left edge.
    const std::size_t third = 2 + 5 + 2 + 7 + 2 + 4 + 16;
    data.resize(data.size() - third - 12);
    LuMemoryStream in(data.data(), static_cast<ULONG>(data.size()), StreamRead);
    DqaQueryDocSh read;
    read.LoadData(in);
    ASSERT_EQ(read.GetLayoutRecordCount(), 2u);
    EXPECT_STREQ(read.GetLayoutRecord(1)->m_table.GetStr(), "second");
    EXPECT_EQ(read.GetLayoutRecord(1)->m_rect.Left(), 5);
    EXPECT_EQ(read.GetLayoutRecord(1)->m_rect.Top(), 2) << "the reading record's field from the first record";
}

// The storage is opened on a file that already holds a good query, and the write goes to a stream
// that fails. Committing only after a clean write is what keeps the earlier query readable.
TEST_F(DqaQueryDocTest, AStreamErrorWhileSavingShowsTheBoxAndLeavesTheFileAlone)
{
    const std::string host = MakeFolder("save") + "/keep.sqy";
    DqaQueryDocSh document;
    document.SetSqlText(String("SELECT 1"));
    ASSERT_TRUE(document.SaveToFile(String("C:\\save\\keep.sqy")));
    const std::string before = ReadFile(host);
    ASSERT_FALSE(before.empty());

    document.SetSqlText(String("SELECT 2"));
    FwStorage storage(String("C:\\save\\keep.sqy"), DQA_QUERY_FILE_MODE);
    LuMemoryStream tooSmall(8, 0); // a stream that refuses to grow: every later write fails
    EXPECT_FALSE(document.SaveToStorage(storage, tooSmall));
    ASSERT_EQ(FwApp::Get().GetShownBoxes().size(), 1u);
    // rfind with position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(FwApp::Get().GetShownBoxes()[0].rfind("SaveData: ", 0), 0u);
    EXPECT_EQ(ReadFile(host), before) << "no commit after a stream error";

    DqaQueryDocSh loaded;
    // Loading the file again proves it is still a valid query with the old text, beyond having
    // unchanged bytes. The import also puts the file name in the title.
    loaded.ImportQuery(String("C:\\save\\keep.sqy"), FALSE);
    EXPECT_STREQ(loaded.GetSqlText().GetStr(), "SELECT 1");
    EXPECT_NE(std::string(loaded.GetTitle().GetStr()).find("keep.sqy"), std::string::npos);
}

TEST_F(DqaQueryDocTest, ImportOfAMissingOrForeignFileChangesNothing)
{
    const std::string host = MakeFolder("foreign") + "/x.sqy";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the import reads it.
    std::ofstream(host, std::ios::binary) << "plain text";
    DqaQueryDocSh document;
    document.SetSqlText(String("SELECT 3"));
    document.ImportQuery(String("C:\\foreign\\x.sqy"), FALSE);
    document.ImportQuery(String("C:\\foreign\\none.sqy"), FALSE);
    EXPECT_STREQ(document.GetSqlText().GetStr(), "SELECT 3");
    // One box for each failed import, the foreign file and the missing one.
    EXPECT_EQ(FwApp::Get().GetShownBoxes().size(), 2u);
    EXPECT_EQ(ReadFile(host), "plain text");
    EXPECT_TRUE(ReadFile(MakeFolder("foreign") + "/none.sqy").empty()) << "no file made by a failed import";
}

// Reads the saved file with a separate implementation, so an error made alike in saving and
// loading cannot hide. It needs python3 with olefile and is skipped without them.
TEST_F(DqaQueryDocTest, TheFileOpensInAnotherCompoundFileReader)
{
    const char* python = "/usr/bin/python3";
    if (std::system((std::string(python) + " -c 'import olefile' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    const std::string host = MakeFolder("ole") + "/q.sqy";
    DqaQueryDocSh document;
    // The quotes in the SQL have to arrive unchanged, as the text is stored by length and not
    // delimited.
    document.SetSqlText(String("SELECT \"name\" FROM \"items\""));
    document.AddLayoutRecord(Layout("items", 10, 20, 209, 119));
    ASSERT_TRUE(document.SaveToFile(String("C:\\ole\\q.sqy")));
    // The reader walks the stream as laid out: the pool's data (name, range, value), the count
    // of stored column sets, the table attribute set, the native flag, the SQL text, the count of
    // layout records and each record (three texts and four 32-bit edges), all little-endian.
    const std::string script = R"(
import olefile, struct, sys
ole = olefile.OleFileIO(sys.argv[1])
assert ole.listdir() == [['QRY']], ole.listdir()
d = ole.openstream('QRY').read()
p = 0
def take(fmt):
    global p
    v = struct.unpack_from('<' + fmt, d, p); p += struct.calcsize('<' + fmt); return v
def text():
    global p
    (n,) = take('H'); s = d[p:p + n].decode('latin-1'); p += n; return s
assert text() == 'Table'
assert take('HHH') == (230, 266, 9)
assert take('I') == (0,)
assert take('H') == (0,)
assert take('B') == (0,)
assert text() == 'SELECT "name" FROM "items"'
assert take('i') == (1,)
assert (text(), text(), text()) == ('items', 'items_a', 'main')
assert take('iiii') == (10, 20, 209, 119)
assert p == len(d), (p, len(d))
print('read')
)";
    const std::string scriptPath = MakeFolder("ole") + "/read.py";
    std::ofstream(scriptPath) << script;
    // Standard error is merged into the output, so a failed assertion in the script shows up in
    // the test's message.
    FILE* pipe = popen((std::string(python) + " " + scriptPath + " " + host + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // The output is read to its end first; pclose then waits for the script and gives its exit
    // status, which is 0 only if no assertion failed.
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_EQ(output, "read\n");
}
