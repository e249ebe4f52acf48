/*
 * Tests the file dialog at three depths: its filter list without showing anything, the running
 * dialog, and the record reader and pattern matcher as plain functions. For a running dialog the
 * steps are queued before Execute, which returns once a step cancels the dialog or enters a name
 * it accepts. The steps share locals by reference with the test body, so what they saw is compared
 * after Execute has returned. The names expected in C:\DATA are A.TXT, B.DOC, C.DAT, NOTE and
 * RO.TXT, and a test that needs a .TYPE attribute or an open handle sets that up before the dialog
 * runs.
 */
#include "gui/dialogs/tests/DialogsTestSupport.h"

#include "gui/dialogs/FileDialog.h"
#include "os2/DosPathInfo.h"
#include "os2/ExtAttr.h"
#include "os2/Os2Errors.h"

#include <cstring>
#include <fnmatch.h>

using namespace dlgtest;

namespace
{
// Writes one .TYPE extended attribute by laying out an FEA2LIST with a single entry by hand. The
// ASSERT inside returns from this helper alone, so after a failure the calling test still goes on.
void SetType(const std::string& path, const std::string& type)
{
    // A 4-byte head goes before the text, with the text length in its third byte and a fixed zero
    // as the high byte. That holds for types of up to 255 characters: "Docs" gives 4, 0 and a
    // value of 8 bytes.
    std::vector<BYTE> value = {0xFD, 0xFF, static_cast<BYTE>(type.size()), 0};
    value.insert(value.end(), type.begin(), type.end());
    // The 64 extra bytes leave room for the list header, the entry's fixed fields and the name.
    // The vector starts zeroed, so fields not set below, such as the offset to a next entry, stay
    // zero.
    std::vector<BYTE> buf(64 + value.size());
    auto* list = reinterpret_cast<FEA2LIST*>(buf.data());
    FEA2& e = list->list[0];
    // The count leaves out the terminating zero, but the zero is stored: six bytes are copied and
    // the value starts at szName + 6.
    e.cbName = 5;
    e.cbValue = static_cast<USHORT>(value.size());
    std::memcpy(e.szName, ".TYPE", 6);
    std::memcpy(e.szName + 6, value.data(), value.size());
    // Counts the bytes in use, not the buffer's size with its spare room.
    list->cbList = static_cast<ULONG>(offsetof(FEA2LIST, list) + offsetof(FEA2, szName) + 6 + value.size());
    EAOP2 eaop{nullptr, list, 0};
    ASSERT_EQ(DosSetPathInfo(path.c_str(), FIL_QUERYEASIZE, &eaop, sizeof eaop, 0), NO_ERROR);
}

// Reads the names by index, so the result shows the list's order and keeps duplicates.
std::vector<std::string> Names(const FileDialog& dialog)
{
    std::vector<std::string> out;
    for (USHORT i = 0; i < dialog.GetFilterCount(); ++i)
        out.push_back(dialog.GetFilterName(i).GetStr());
    return out;
}

class FileDialogTest : public DialogsTest
{
};
} // namespace

// "Text" goes before "Text files", which begins with it, and the second "All" goes before the
// first. That leaves "*" at index 2 and the older "*.*" at index 3, where the current filter has
// moved along with its entry.
TEST_F(FileDialogTest, FiltersGoBeforeTheFirstNameTheyBegin)
{
    FileDialog dialog(nullptr, WB_OPEN);
    dialog.AddFilter(String("Text files"), String("*.txt"));
    dialog.AddFilter(String("All"), String("*.*"));
    dialog.SetCurFilter(String("All"));
    dialog.AddFilter(String("Text"), String("*.tx?"));
    dialog.AddFilter(String("All"), String("*"));
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"Text", "Text files", "All", "All"}));
    EXPECT_STREQ(dialog.GetCurFilter().GetStr(), "All"); // still the same entry
    EXPECT_STREQ(dialog.GetFilterType(3).GetStr(), "*.*");
    // An index past the end gives an empty string.
    EXPECT_STREQ(dialog.GetFilterType(9).GetStr(), "");
    // Removal takes the entry of exactly this name: "Text files" stays, and "*.*" moves from index
    // 3 to 2.
    dialog.RemoveFilter(String("Text")); // before the current one
    EXPECT_STREQ(dialog.GetFilterType(2).GetStr(), "*.*");
    EXPECT_STREQ(dialog.GetCurFilter().GetStr(), "All");
    dialog.RemoveFilter(String("All")); // the first "All", now the current one's neighbour
    dialog.SetCurFilter(String("All"));
    // Now the removed entry is the current one, so the current filter becomes empty even though
    // "Text files" is still in the list.
    dialog.RemoveFilter(String("All"));
    EXPECT_STREQ(dialog.GetCurFilter().GetStr(), "");
    dialog.RemoveAllFilter();
    EXPECT_EQ(dialog.GetFilterCount(), 0);
    // The application's own request gives a file dialog of the style's mode.
    std::unique_ptr<FileDialog> made(app.CreateFileDialog(nullptr, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetMode(), PATHDIALOG_SAVE);
    EXPECT_EQ(dialog.GetMode(), PATHDIALOG_OPEN);
}

// Each row of the result is the file list after one change: the starting filter, three filters
// chosen in turn, then a typed pattern. C.DAT appears under "Docs" through its .TYPE alone, since
// its name does not fit "*.DOC".
TEST_F(FileDialogTest, WhatTheListShows)
{
    SetType("C:\\DATA\\C.DAT", "Docs");
    SetType("C:\\DATA\\B.DOC", "Letter");
    FileDialog dialog(nullptr, WB_OPEN);
    dialog.AddFilter(String("Text"), String("*.txt"));
    dialog.AddFilter(String("Docs"), String("*.DOC"), String("Memo;Letter"));
    dialog.AddFilter(String("Bare"), String("*."));
    dialog.AddFilter(String("Every"), String("*.*"));
    dialog.SetCurFilter(String("Text"));
    dialog.SetPath(String("C:\\DATA\\"));
    std::vector<std::vector<std::string>> seen;
    auto list = [&](HWND dlg) { seen.push_back(Items(Item(dlg, DID_FILES_LB))); };
    std::vector<std::function<void(HWND)>> steps = {list};
    for (const char* filter : {"Docs", "Bare", "Every"})
        steps.push_back(
            [&, filter](HWND dlg)
            {
                Select(Item(dlg, DID_FILTER_CB), filter);
                list(dlg);
            });
    // A typed pattern fills the list again and leaves the dialog open, so a further step can read
    // the result and cancel.
    steps.push_back(
        [&](HWND dlg)
        {
            Select(Item(dlg, DID_FILTER_CB), "Text");
            TypeAndOk(dlg, "*.DAT"); // a typed pattern wins over the filter
        });
    steps.push_back(
        [&](HWND dlg)
        {
            list(dlg);
            Command(dlg, DID_CANCEL);
        });
    Steps(steps);
    EXPECT_EQ(dialog.Execute(), 0);
    const std::vector<std::vector<std::string>> expected = {
        {"A.TXT", "RO.TXT"},                           // the filter's pattern
        {"B.DOC", "C.DAT"},                            // pattern, .TYPE of a further type, .TYPE of the name
        {"NOTE"},                                      // a name without extension ends in "."
        {"A.TXT", "B.DOC", "C.DAT", "NOTE", "RO.TXT"}, // "*.*"
        {"C.DAT"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_STREQ(dialog.GetCurFilter().GetStr(), "Text"); // Cancel keeps the filter
}

// A file whose attributes cannot be read while another open denies reading is listed whatever
// the filter; closed, the filter decides again.
TEST_F(FileDialogTest, AFileInUseIsListedWhateverTheFilter)
{
    FileDialog dialog(nullptr, WB_OPEN);
    dialog.AddFilter(String("Text"), String("*.TXT"));
    dialog.AddFilter(String("All"), String("*.*"));
    dialog.SetCurFilter(String("Text"));
    dialog.SetPath(String("C:\\DATA\\"));
    HFILE note = 0, dat = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("C:\\DATA\\NOTE", &note, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE, nullptr),
              NO_ERROR);
    ASSERT_EQ(DosOpen("C:\\DATA\\C.DAT", &dat, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr),
              NO_ERROR); // reading allowed: not in use for this
    std::vector<std::vector<std::string>> seen;
    // The first snapshot has to come before DosClose, while NOTE still denies reading. Closing the
    // handle does not by itself refill the list, so the filter is switched away and back.
    Steps({[&](HWND dlg)
           {
               seen.push_back(Items(Item(dlg, DID_FILES_LB)));
               DosClose(note);
               note = 0;
               Select(Item(dlg, DID_FILTER_CB), "All");
               Select(Item(dlg, DID_FILTER_CB), "Text"); // listed again
           },
           [&](HWND dlg)
           {
               seen.push_back(Items(Item(dlg, DID_FILES_LB)));
               Command(dlg, DID_CANCEL);
           }});
    dialog.Execute();
    // The step sets note to zero once it has closed it, so the handle is closed here just when
    // that step never ran.
    if (note)
        DosClose(note);
    DosClose(dat);
    // C.DAT is in neither row: its handle denies writing but not reading, so its attributes can be
    // read and the "*.TXT" filter leaves it out.
    const std::vector<std::vector<std::string>> expected = {{"A.TXT", "NOTE", "RO.TXT"}, {"A.TXT", "RO.TXT"}};
    EXPECT_EQ(seen, expected);
}

// Each row types one name into a fresh dialog and checks the return value, the path and the
// message boxes. "*.TXT" supplies an extension for "a" and the typed lower case is kept, while
// "*.*" and "*" have none to add. In save mode A.TXT brings the overwrite question, but RO.TXT is
// refused without one.
TEST_F(FileDialogTest, CheckingTheChosenName)
{
    const struct
    {
        WinBits style;
        const char* filterType; // of the current filter "F"; null for none
        const char* typed;
        // Replies handed to the message boxes of this case, one for each text expected in boxes.
        std::vector<ULONG> answers;
        SHORT result;
        const char* path;
        std::vector<std::string> boxes;
    } cases[] = {
        {WB_OPEN, "*.TXT", "a", {}, 1, "C:\\DATA\\a.TXT", {}}, // the filter's extension added
        {WB_OPEN, "*.*", "a", {MBID_OK}, 0, "C:\\DATA\\", {"File not found"}},
        {WB_OPEN, "*", "a", {MBID_OK}, 0, "C:\\DATA\\", {"File not found"}},
        {WB_OPEN, nullptr, "B.DOC", {}, 1, "C:\\DATA\\B.DOC", {}},
        {WB_OPEN, nullptr, "C:\\NODIR\\X", {MBID_OK}, 0, "C:\\DATA\\", {"Directory does not exist"}},
        {0, nullptr, "RO.TXT", {MBID_OK}, 0, "C:\\DATA\\", {"Can't create file"}},
        {0, nullptr, "A.TXT", {MBID_NO}, 0, "C:\\DATA\\", {"File exists. \nOverwrite File?"}},
        {0, nullptr, "A.TXT", {MBID_YES}, 1, "C:\\DATA\\A.TXT", {"File exists. \nOverwrite File?"}},
        {0, "*.TXT", "NEW", {}, 1, "C:\\DATA\\NEW", {}}, // no extension in save mode
        {0, nullptr, "C:\\NODIR\\X", {MBID_OK}, 0, "C:\\DATA\\", {"Can't create file"}},
    };
    for (const auto& c : cases)
    {
        os2::AnswerMessageBoxes(c.answers);
        // The record of shown boxes grows over the whole loop. The count taken here lets the check
        // below drop the boxes of earlier rows.
        const size_t before = os2::ShownMessageBoxes().size();
        FileDialog dialog(nullptr, c.style);
        if (c.filterType)
        {
            dialog.AddFilter(String("F"), String(c.filterType));
            dialog.SetCurFilter(String("F"));
        }
        dialog.SetPath(String("C:\\DATA\\"));
        bool stillOpen = false;
        std::vector<std::function<void(HWND)>> steps = {[&](HWND dlg) { TypeAndOk(dlg, c.typed); }};
        // A refused name leaves the dialog open for the user to cancel.
        if (c.result == 0)
            steps.push_back(
                [&](HWND dlg)
                {
                    stillOpen = true;
                    Command(dlg, DID_CANCEL);
                });
        Steps(steps);
        EXPECT_EQ(dialog.Execute(), c.result) << c.typed;
        EXPECT_EQ(stillOpen, c.result == 0) << c.typed;
        // A step left over would mean the dialog closed too early, and it would then run in the
        // next row's dialog.
        EXPECT_EQ(driver.PendingSteps(), 0u) << c.typed;
        EXPECT_STREQ(dialog.GetPath().GetStr(), c.result ? c.path : "C:\\DATA\\") << c.typed;
        std::vector<std::string> boxes = BoxTexts();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<long>(before));
        EXPECT_EQ(boxes, c.boxes) << c.typed;
    }
}

// The first two bytes, low byte first, select the fields that follow: 1 the default extension, 2 a
// counted list of name and type pairs, 4 the current filter. The first row has 7 and so carries
// all three. A lone byte is already refused, because it cannot hold this word.
TEST(FileDialogRecordTest, RecordFields)
{
    using Bytes = std::vector<BYTE>;
    const struct
    {
        Bytes data;
        BOOL ok;
        const char* ext;
        size_t filters;
        const char* current;
    } cases[] = {
        {{7, 0, 't', 'x', 't', 0, 2, 0, 'T', 0, '*', '.', 't', 0, 'A', 0, '*', 0, 'T', 0},
         TRUE,
         "txt",
         2,
         "T"},
        {{2, 0, 1, 0, 'A', 'B', 0, 0, '*', 0}, TRUE, "", 1, ""},
        {{0, 0}, TRUE, "", 0, ""},
        {{2, 0, 0xFF, 0xFF, 'A', 0}, FALSE, "", 0, ""}, // a count past the record
        {{1, 0, 't', 'x'}, FALSE, "", 0, ""},           // a string without its end
        {{4}, FALSE, "", 0, ""},
    };
    for (const auto& c : cases)
    {
        gfx::ResourceReader reader(c.data.data(), static_cast<ULONG>(c.data.size()));
        FileDialogRecord record;
        EXPECT_EQ(ReadFileDialogRecord(reader, record), c.ok) << c.data.size();
        // Nothing is expected of the record's contents after a refused read.
        if (!c.ok)
            continue;
        EXPECT_STREQ(record.defaultExt.GetStr(), c.ext);
        EXPECT_EQ(record.filters.size(), c.filters);
        EXPECT_STREQ(record.curFilter.GetStr(), c.current);
    }
}

// The filter's patterns answer as fnmatch(3) does for the patterns filters use (alternatives
// tried one by one), upper-case names with the "." a name without extension gets.
TEST(FileDialogPatternTest, AgreesWithFnmatch)
{
    const char* const patterns[] = {"*.TXT", "*.TXT;*.DOC", "REPORT??.*", "*.", "*", "A*B?C", "*.*", "??"};
    const char* const names[] = {"A.TXT", "REPORT01.DOC", "REPORT1.DOC", "NOTE.", "AXBYC",
                                 "AB.C",  "AB",           "X.TXT.DOC",   ""};
    for (const char* p : patterns)
        for (const char* n : names)
        {
            bool expected = false;
            // Splits at each semicolon, so "*.TXT;*.DOC" is tried as "*.TXT" and then "*.DOC". A
            // null end marks the last alternative.
            for (const char* at = p;;)
            {
                const char* end = std::strchr(at, ';');
                const std::string alternative = end ? std::string(at, end) : std::string(at);
                // fnmatch returns 0 for a match. An earlier match is kept, so one fitting
                // alternative is enough.
                expected = expected || fnmatch(alternative.c_str(), n, 0) == 0;
                if (!end)
                    break;
                at = end + 1;
            }
            EXPECT_EQ(MatchFilterPattern(String(p), String(n)) != 0, expected) << p << " " << n;
        }
}
