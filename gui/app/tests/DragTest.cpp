// Drag and drop: drags between windows of the program, items offered by another program, the
// source's answers to render, print and discard requests, paints held back during a drag, and
// the system-menu document drag.
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"
#include "gui/app/tests/WindowScene.h"

#include "gui/app/DragServer.h"
#include "gui/app/DropTarget.h"
#include "gui/base/System.h"
#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/DosPathInfo.h"
#include "os2/FileInfo.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinClipboard.h"
#include "os2/pm/WinDrag.h"
#include "os2/pm/WinInput.h"
#include "os2/spl/Spooler.h"
#include "os2/testing/ForeignProgram.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace apptest;
using namespace windowscene;

namespace
{
// A drop target that fills itself and records what it is asked.
class DropWindow : public FillWindow
{
public:
    // Dropping is enabled on construction, so a test needs no further call before it drags over
    // the window.
    DropWindow(Window* parent, ULONG rgb) : FillWindow(parent, 0, rgb) { EnableDrop(); }
    BOOL QueryDrop(DropEvent& e) override
    {
        // An entry reads "query", the action number, then " leave" or " default" where they apply,
        // as in "query 1 default". The tests compare these strings literally, so changing the
        // wording breaks their expected lists.
        events.push_back("query " + std::to_string(e.GetAction()) + (e.IsLeaveWindow() ? " leave" : "") +
                         (e.IsDefaultAction() ? " default" : ""));
        // A leave query is recorded but does not reach the hook and is answered FALSE whatever
        // accept says, so hooks run only while the pointer is over the window.
        if (onQuery && !e.IsLeaveWindow())
            onQuery(e);
        return e.IsLeaveWindow() ? FALSE : accept;
    }
    BOOL Drop(const DropEvent& e) override
    {
        events.push_back("drop " + std::to_string(e.GetAction()) + (e.IsDefaultAction() ? " default" : ""));
        // The hook runs inside the drop, which is the time to fetch the data: items from another
        // program are cleared once the drop is over.
        if (onDrop)
            onDrop();
        return accept;
    }
    std::vector<std::string> events;
    BOOL accept = TRUE;
    std::function<void(DropEvent&)> onQuery;
    std::function<void()> onDrop;
};

class DragTest : public AppTest
{
public:
    void SetUp() override
    {
        os2::testing::ResetGraphics();
        AppTest::SetUp();
        d->programFileName = "C:\\APPS\\DRAGTEST.EXE";
        MakeAppWindow();
        m_appWindow->SetPosSizePixel(Point(20, 20), Size(420, 240));
        m_appWindow->Show();
        // Source and target lie side by side without touching, and differ in colour so that a
        // pixel probe can tell them apart.
        source = std::make_unique<FillWindow>(m_appWindow.get(), 0, kBlue);
        source->SetPosSizePixel(Point(10, 10), Size(100, 100));
        source->Show();
        target = std::make_unique<DropWindow>(m_appWindow.get(), kRed);
        target->SetPosSizePixel(Point(200, 10), Size(100, 100));
        target->Show();
        // Delivers the first paints now, so that they do not mix with what a test provokes.
        driver.Pump();
    }
    void TearDown() override
    {
        // The drag items belong to the static server and not to a window, so they would carry over
        // into the next test. The two child windows are then destroyed before the base class takes
        // down their parent.
        DragServer::Clear();
        target.reset();
        source.reset();
        AppTest::TearDown();
        os2::testing::ResetGraphics();
    }
    // PM screen point of a window's output point.
    static POINTL Screen(const Window& w, LONG x, LONG y)
    {
        const Point s = w.OutputToScreenPixel(Point(x, y));
        // Output points count down from the top of the screen and PM points up from the bottom. On
        // a screen 600 high, y = 119 becomes 600 - 119 - 1 = 480.
        return POINTL{s.X(), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.Y() - 1};
    }
    // Button 1 held on the source, then the drag runs over `to` with the keys and ends there.
    USHORT DragTo(POINTL to, USHORT options, USHORT kc = 0)
    {
        // The press is dispatched before ExecuteDrag, so that the button is already down when the
        // drag starts. The move and the release are steps, because ExecuteDrag returns only when
        // the drag is over and its own loop has to run them.
        const POINTL from = Screen(*source, 50, 50);
        driver.InjectMouse(from.x, from.y, WM_BUTTON1DOWN);
        driver.Pump();
        // The steps copy the point and the keys, since a drag that returns at once may leave them
        // queued after this method has ended.
        driver.AddStep([=, this] { driver.InjectMouse(to.x, to.y, WM_MOUSEMOVE, kc); });
        driver.AddStep([=, this] { driver.InjectMouse(to.x, to.y, WM_BUTTON1UP, kc); });
        return source->ExecuteDrag(Pointer(), Pointer(), options);
    }
    std::unique_ptr<FillWindow> source;
    std::unique_ptr<DropWindow> target;
};

constexpr USHORT MOVE_COPY = DRAG_MOVEABLE | DRAG_COPYABLE;
} // namespace

TEST_F(DragTest, DragsWithinTheProgram)
{
    struct Case
    {
        const char* name;
        USHORT options;
        USHORT kc;
        BOOL accept;
        USHORT result;
        std::vector<std::string> events;
    };
    // The result is the number of the action, 1 for move, 2 for copy, 3 for link, and 0 when
    // nothing was dropped; the same number appears in the events. An accepted drag gives a query,
    // a leave query on release and then the drop. A refused one stops after its single query.
    const Case cases[] = {
        {"default move", MOVE_COPY, 0, TRUE, 1, {"query 1 default", "query 1 leave", "drop 1 default"}},
        {"copy-only item, default operation",
         DRAG_COPYABLE,
         0,
         TRUE,
         2,
         {"query 2 default", "query 2 leave", "drop 2 default"}},
        {"Ctrl copies", MOVE_COPY, KC_CTRL, TRUE, 2, {"query 2", "query 2 leave", "drop 2"}},
        {"Ctrl+Shift links",
         MOVE_COPY | DRAG_LINKABLE,
         KC_CTRL | KC_SHIFT,
         TRUE,
         3,
         {"query 3", "query 3 leave", "drop 3"}},
        {"refused", MOVE_COPY, 0, FALSE, 0, {"query 1 default"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        target->events.clear();
        target->accept = c.accept;
        // The items of the row before are still there after its drag, so they are cleared to make
        // the new string item 0.
        DragServer::Clear();
        DragServer::CopyString("dragged");
        EXPECT_EQ(DragTo(Screen(*target, 50, 50), c.options, c.kc), c.result);
        EXPECT_EQ(target->events, c.events);
        EXPECT_STREQ(DragServer::PasteString(0).GetStr(), "dragged") << "the items stay with the source";
    }
    DragServer::Clear();
    // The server is empty here, while the next call has an item but no allowed action; both must
    // give 0.
    EXPECT_EQ(DragTo(Screen(*target, 50, 50), MOVE_COPY), 0) << "nothing to drag";
    DragServer::CopyString("x");
    EXPECT_EQ(source->ExecuteDrag(Pointer(), Pointer(), 0), 0) << "no options";
}

TEST_F(DragTest, ANestedDragReturnsAtOnce)
{
    DragServer::CopyString("outer");
    // Starts at 99 so that the 0 checked below proves the nested call was really made and
    // returned. The outer drag still ends as a move.
    USHORT nested = 99;
    target->onQuery = [&](DropEvent&) { nested = source->ExecuteDrag(Pointer(), Pointer(), MOVE_COPY); };
    EXPECT_EQ(DragTo(Screen(*target, 50, 50), MOVE_COPY), 1);
    EXPECT_EQ(nested, 0);
}

TEST_F(DragTest, ItemStringsAndPathSplitting)
{
    const ULONG own = Exchange::RegisterFormatName("Own Data");
    DragServer::CopyString("text");
    int anchor = 0;
    DragServer::CopyPrivateData(&anchor);
    DragServer::CopyData("ab", 2, own);
    String types, mechanisms;
    // Three formats went in but two mechanism entries come out, in the order of adding: the
    // private pointer is not offered to other programs.
    DragServer::ImplItemStrings(0, MOVE_COPY, types, mechanisms);
    EXPECT_STREQ(types.GetStr(), "Plain Text,DRT_LUFORMAT1");
    EXPECT_STREQ(mechanisms.GetStr(), "<DRM_LUINTERN,CF_TEXT>,<DRM_LUINTERN,Own Data>");
    // Print and discard are no formats of the item; the option flags append their entries after
    // those of the data.
    DragServer::ImplItemStrings(0, DRAG_PRINT | DRAG_DISCARD, types, mechanisms);
    EXPECT_STREQ(
        mechanisms.GetStr(),
        "<DRM_LUINTERN,CF_TEXT>,<DRM_LUINTERN,Own Data>,<DRM_PRINT, DRF_UNKNOWN>,<DRM_DISCARD, DRF_UNKNOWN>");
    // The text needs 5 bytes with its terminator. In a buffer of 4 it is cut to three characters
    // and still terminated, while GetDataLen reports the full 5.
    char four[4];
    EXPECT_TRUE(DragServer::PasteData(0, four, sizeof four, FORMAT_STRING));
    EXPECT_STREQ(four, "tex");
    EXPECT_EQ(DragServer::GetDataLen(0, FORMAT_STRING), 5u);
    // There is one item, so item 7 does not exist, nor does a format at index 9; both questions
    // are answered with 0.
    EXPECT_EQ(DragServer::GetFormatCount(7), 0u);
    EXPECT_EQ(DragServer::GetFormat(0, 9), 0u);
    EXPECT_EQ(DragServer::PastePrivateData(0), &anchor);

    const struct
    {
        const char* path;
        const char* container;
        const char* name;
    } paths[] = {
        {"C:\\DIR\\FILE.TXT", "C:\\DIR\\", "FILE.TXT"},
        {"FILE.TXT", "", "FILE.TXT"},
        {"C:FILE.TXT", "C:\\", "FILE.TXT"},
        {"/usr/file", "/usr/", "file"},
    };
    // The container keeps its trailing separator, and both kinds of slash separate. A bare drive
    // such as C: gets a backslash added, and a name without a path has an empty container.
    for (const auto& p : paths)
    {
        String container, name;
        DragServer::ImplSplitPath(p.path, container, name);
        EXPECT_STREQ(container.GetStr(), p.container) << p.path;
        EXPECT_STREQ(name.GetStr(), p.name) << p.path;
    }
}

TEST_F(DragTest, RenderingStringsAreTakenApartWithBounds)
{
    // An entry counts only if it is complete with opening bracket, comma and closing bracket; a
    // broken one does not spoil a complete one before it, and the blank after a comma is dropped.
    // For the limit, "<DRM_A," has 7 characters, so 7 + 1015 + 1 = 1023 just fits, while one more
    // x pushes the closing bracket to place 1024 and the entry is lost.
    const struct
    {
        std::string text;
        std::vector<std::string> entries; // mechanism/format
    } cases[] = {
        {"<DRM_LUINTERN,CF_TEXT>", {"DRM_LUINTERN/CF_TEXT"}},
        {"<DRM_LUINTERN,CF_TEXT>,<DRM_PRINT, DRF_UNKNOWN>",
         {"DRM_LUINTERN/CF_TEXT", "DRM_PRINT/DRF_UNKNOWN"}},
        {"<DRM_LUINTERN,CF_TEXT", {}},
        {"<DRM_LUINTERN CF_TEXT>", {}},
        {"<DRM_OS2FILE,DRF_TEXT>,<DRM_LUINTERN", {"DRM_OS2FILE/DRF_TEXT"}},
        {"(DRM_OS2FILE,DRM_PRINT)x(DRF_TEXT)", {}},
        {"", {}},
        // Only 1023 characters are read: an entry that ends beyond them is cut.
        {"<DRM_A," + std::string(1015, 'x') + ">", {"DRM_A/" + std::string(1015, 'x')}},
        {"<DRM_A," + std::string(1016, 'x') + ">", {}},
        {"<DRM_A,F>,<DRM_B," + std::string(1010, 'y') + ">", {"DRM_A/F"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> got;
        for (const RenderingEntry& e : ParseRenderingString(c.text.data(), c.text.size()))
            got.push_back(e.mechanism + "/" + e.format);
        // The long rows are cut to 60 characters in the failure message.
        EXPECT_EQ(got, c.entries) << c.text.substr(0, 60);
    }
}

TEST_F(DragTest, ItemsOfAnotherProgram)
{
    os2::testing::ForeignProgram other;
    // Registered under the name used in one of the strings below, so that the entry must be
    // resolved to this same number.
    const ULONG mine = Exchange::RegisterFormatName("Their Format");
    std::vector<ULONG> offered;
    target->onQuery = [&](DropEvent&)
    {
        // Cleared on entry, so a repeated query replaces the list and does not double it.
        offered.clear();
        for (USHORT n = 0; n < DragServer::GetFormatCount(0); ++n)
            offered.push_back(DragServer::GetFormat(0, n));
    };
    const struct
    {
        const char* rmf;
        USHORT answer;
        std::vector<ULONG> formats;
    } cases[] = {
        {"<DRM_LUINTERN,CF_TEXT>", DOR_DROP, {FORMAT_STRING}},
        {"<DRM_LUINTERN,CF_BITMAP>,<DRM_LUINTERN,CF_METAFILE>",
         DOR_DROP,
         {FORMAT_BITMAP, FORMAT_GDIMETAFILE}},
        {"<DRM_OS2FILE,DRF_TEXT>", DOR_DROP, {FORMAT_FILE}},
        {"<DRM_LUINTERN,Their Format>", DOR_DROP, {mine}},
        {"<DRM_PRINT,DRF_UNKNOWN>", DOR_NEVERDROP, {}},
        {"<DRM_LUINTERN,CF_TEXT", DOR_NEVERDROP, {}},
        {"<DRM_LUINTERN CF_TEXT>", DOR_NEVERDROP, {}},
        {"<DRM_LUINTERN,CF_TEXT>,<DRM_LUINTERN,CF_BITMAP", DOR_DROP, {FORMAT_STRING}},
    };
    const POINTL at = Screen(*target, 40, 40);
    // Entries that cannot be used are skipped, and one usable entry is enough to offer the item.
    // If none is left, the answer is DOR_NEVERDROP and the target window is not asked at all, so
    // its event list stays empty.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rmf);
        offered.clear();
        target->events.clear();
        const MRESULT r = other.DragOver(target->Impl().GetClientHandle(),
                                         {{"Plain Text", c.rmf, "C:\\", "F"}}, DO_DEFAULT, at);
        EXPECT_EQ(SHORT1FROMMR(r), c.answer);
        EXPECT_EQ(offered, c.formats);
        EXPECT_EQ(target->events.empty(), c.answer == DOR_NEVERDROP);
    }
}

TEST_F(DragTest, ADropOfAnotherProgramFetchesItsDataWithBounds)
{
    os2::testing::ForeignProgram other;
    const ULONG raw = Exchange::RegisterFormatName("Raw Format");
    // Builds a raw block, a 4-byte length followed by the data: 3 and "abc" give 7 bytes. The
    // length is passed separately so that it can disagree with the data.
    auto lengthBlock = [](ULONG length, const std::string& bytes)
    {
        std::string b(4, '\0');
        std::memcpy(b.data(), &length, 4);
        return b + bytes;
    };
    // Blocks are filed by format and item number. The explicit 13 keeps the terminating zero of
    // the first text, which the text of item 1 lacks on purpose.
    other.blocks[{FORMAT_STRING, 0}] = std::string("dropped text\0", 13);
    other.blocks[{raw, 0}] = lengthBlock(3, "abc");
    other.blocks[{raw, 1}] = lengthBlock(1000, "abc"); // says more than the block holds
    other.blocks[{FORMAT_STRING, 1}] = "no terminator";
    struct Got
    {
        std::string text;
        ULONG rawLength;
        std::string rawBytes;
    };
    std::vector<Got> got;
    target->onDrop = [&]
    {
        for (USHORT i = 0; i < DragServer::GetItemCount(); ++i)
        {
            char bytes[8] = {};
            // GetDataLen comes first and gives the count of bytes to keep. It has to fetch the
            // block to know the length, so a refused block is asked for again by PasteData.
            const ULONG len = DragServer::GetDataLen(i, raw);
            DragServer::PasteData(i, bytes, sizeof bytes, raw);
            got.push_back({DragServer::PasteString(i).GetStr(), len, std::string(bytes, len)});
        }
    };
    const char* rmf = "<DRM_LUINTERN,CF_TEXT>,<DRM_LUINTERN,Raw Format>";
    const HWND hwnd = target->Impl().GetClientHandle();
    // Two items with the same offer and no names. DO_COPY is an explicit operation, so the
    // recorded events say 2 without "default".
    ASSERT_EQ(SHORT1FROMMR(other.DragOver(hwnd, {{"", rmf, "", ""}, {"", rmf, "", ""}}, DO_COPY,
                                          Screen(*target, 10, 10))),
              DOR_DROP);
    other.Drop(hwnd);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "dropped text");
    EXPECT_EQ(got[0].rawLength, 3u);
    EXPECT_EQ(got[0].rawBytes, "abc");
    EXPECT_EQ(got[1].text, "no terminator") << "read up to the end of the block";
    EXPECT_EQ(got[1].rawLength, 0u) << "a length beyond the block stores nothing";
    EXPECT_EQ(target->events, (std::vector<std::string>{"query 2", "query 2 leave", "drop 2"}));
    std::vector<ULONG> conversation;
    // Other messages are left out. For the end of a conversation the flags go above the 16-bit
    // message number, so a single comparison covers both the message and its success flag.
    for (const auto& r : other.Messages())
        if (r.msg == WM_LU_RENDERDATA || r.msg == WM_LU_FREEDATA || r.msg == DM_ENDCONVERSATION)
            conversation.push_back(r.msg == DM_ENDCONVERSATION ? r.msg + r.mp2 * 0x10000 : r.msg);
    const ULONG ended = DM_ENDCONVERSATION + DMFL_TARGETSUCCESSFUL * 0x10000;
    // Item 0: the raw data once, the text; item 1: the refused raw data at both asks, the text.
    std::vector<ULONG> expected;
    // Item 0 takes 1 fetch for the raw data and 1 for the text, item 1 takes 2 and 1, which makes
    // 5. Every rendered block is followed by its release, the refused ones too, and the two
    // conversations end after the last fetch.
    for (int fetch = 0; fetch < 5; ++fetch)
        expected.insert(expected.end(), {WM_LU_RENDERDATA, WM_LU_FREEDATA});
    expected.insert(expected.end(), {ended, ended});
    EXPECT_EQ(conversation, expected);
    EXPECT_EQ(DragServer::GetItemCount(), 0u) << "the dropped items are cleared after the drop";
}

TEST_F(DragTest, StoredBlocksAreCheckedAgainstTheirSize)
{
    // The blocks are stored into this new item, which the last check reads back as item 0.
    DragServer::NewItem();
    const ULONG raw = Exchange::RegisterFormatName("Block Format");
    // A length of 2 with 2 bytes after it is stored; a length of 3 with 2 bytes is not, nor is a
    // block of 3 bytes, too short to hold the length itself. The row of 0xFF bytes guards the
    // arithmetic: 0xFFFFFFFF + 4 wraps to 3 in 32 bits and would seem to fit. Text needs no
    // terminator, but pictures must be readable.
    const struct
    {
        ULONG format;
        std::string block;
        BOOL stored;
    } cases[] = {
        {raw, std::string("\x02\0\0\0xy", 6), TRUE},
        {raw, std::string("\x03\0\0\0xy", 6), FALSE},
        {raw, std::string("\x02\0\0", 3), FALSE},
        {raw, std::string("\xff\xff\xff\xff", 4), FALSE},
        {FORMAT_STRING, "abc", TRUE},
        {FORMAT_BITMAP, "BM garbage", FALSE},
        {FORMAT_GDIMETAFILE, "LUGDI but short", FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            DragServer::ImplStoreFetchedBlock(c.format, c.block.data(), static_cast<ULONG>(c.block.size())),
            c.stored)
            << c.format << " " << c.block.size();
    EXPECT_STREQ(DragServer::PasteString(0).GetStr(), "abc");
}

TEST_F(DragTest, TheSourceAnswersAnotherProgram)
{
    os2::testing::ForeignProgram other;
    const ULONG raw = Exchange::RegisterFormatName("Five Bytes");
    DragServer::CopyString("abc");
    DragServer::CopyData("12345", 5, raw);
    const HWND hwnd = source->Impl().GetClientHandle();
    EXPECT_EQ(other.FetchFromSource(hwnd, FORMAT_STRING, 0), std::string("abc\0", 4))
        << "exact, not whole pages";
    // The answer is the 4-byte length and the 5 data bytes, 9 in all. The literal is split because
    // \0 followed by the digits 12 would be read as one octal character.
    EXPECT_EQ(other.FetchFromSource(hwnd, raw, 0), std::string("\x05\0\0\0"
                                                               "12345",
                                                               9));

    // A file item rendered to the name the target gives.
    os2::testing::FreshRoot root;
    ASSERT_EQ(DosCreateDir("C:\\DRAG", nullptr), NO_ERROR);
    {
        // Writes the source file and closes it again before the rendering is asked to move it.
        HFILE f = 0;
        ULONG action = 0, written = 0;
        ASSERT_EQ(DosOpen("C:\\DRAG\\SRC.TXT", &f, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW,
                          OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
                  NO_ERROR);
        DosWrite(f, "file", 4, &written);
        DosClose(f);
    }
    // Removes the text and the raw data so that the file becomes item 0, the number put into the
    // request below.
    DragServer::Clear();
    DragServer::CopyFile("C:\\DRAG\\SRC.TXT");
    DRAGITEM item{};
    item.ulItemID = 0;
    EXPECT_EQ(LONGFROMMR(other.RequestRender(hwnd, item, "C:\\DRAG\\DST.TXT", DO_MOVE)), 1u);
    FILESTATUS3 status{};
    EXPECT_EQ(DosQueryPathInfo("C:\\DRAG\\DST.TXT", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    // A move must leave the file only under its new name. That in turn makes the next request
    // fail, as its source no longer exists.
    EXPECT_NE(DosQueryPathInfo("C:\\DRAG\\SRC.TXT", FIL_STANDARD, &status, sizeof status), NO_ERROR)
        << "moved";
    EXPECT_EQ(LONGFROMMR(other.RequestRender(hwnd, item, "C:\\DRAG\\DST2.TXT", DO_COPY)), 0u)
        << "source gone";
    // Completions are posted and not sent, so they must be waited for before the messages are
    // read. The refused second request adds none, which leaves exactly one.
    ASSERT_TRUE(other.Settle()) << "the completions are posted";
    std::vector<ULONG> completes;
    for (const auto& r : other.Messages())
        if (r.msg == DM_RENDERCOMPLETE)
            completes.push_back(static_cast<ULONG>(r.mp2));
    EXPECT_EQ(completes, std::vector<ULONG>{DMFL_RENDEROK});
}

TEST_F(DragTest, PrintedAndDiscardedDropsAtAnotherProgram)
{
    os2::testing::FreshRoot root;
    // The stream below creates the file but not its directory. Its block closes the file, and so
    // flushes it, before the drag starts.
    std::filesystem::create_directories(std::filesystem::path(os2::SpoolerQueueFile()).parent_path());
    {
        std::ofstream ini(os2::SpoolerQueueFile());
        // The printer PRN1 belongs to the second queue, so simply taking the first one would give
        // the wrong name. The drop names the printer, and the source must report the description
        // of its queue.
        ini << "[Queue OTHERQ]\nDescription=Other queue\nPrinters=PRN9\n"
               "[Queue LASERQ]\nDescription=Laser on LPT1\nPrinters=PRN1;PRN2\n"
               "[Device PRN1]\nPort=LPT1\n[Device PRN9]\nPort=LPT2\n";
    }
    os2::testing::ForeignProgram other;
    // The handler refers to this variable, so setting it later turns the same handler from a
    // printing target into a discarding one.
    ULONG endMessage = DM_PRINTOBJECT;
    other.handler = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT& r) -> BOOL
    {
        if (msg == DM_DRAGOVER)
        {
            // The low word of the reply is the answer and the high word the operation.
            r = MRFROMLONG(DOR_DROP | static_cast<ULONG>(DO_MOVE) << 16);
            return TRUE;
        }
        if (msg != DM_DROP)
            return FALSE;
        auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
        DrgAccessDraginfo(info);
        DRAGITEM* item = DrgQueryDragitemPtr(info, 0);
        char printer[] = "PRN1";
        // The destination and the printer name live on this stack, which works because WinSendMsg
        // returns only after the source has handled the message.
        PRINTDEST dest{sizeof(PRINTDEST), 0, nullptr, 0, nullptr, 0, printer};
        WinSendMsg(item->hwndItem, endMessage, MPFROMP(item), MPFROMP(&dest));
        WinSendMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID),
                   MPFROMLONG(DMFL_TARGETSUCCESSFUL));
        DrgFreeDraginfo(info);
        return TRUE;
    };
    DragServer::CopyString("paper");
    // The point lies to the right of the application window, so the other program is the target. A
    // printed drop gives 4 and a discarded one 5, not the number of the move the target had
    // answered.
    EXPECT_EQ(DragTo(POINTL{650, 450}, MOVE_COPY | DRAG_PRINT), 4);
    EXPECT_STREQ(DragServer::GetTargetPrinterName().GetStr(), "Laser on LPT1");
    DragServer::CopyString("waste");
    endMessage = DM_DISCARDOBJECT;
    EXPECT_EQ(DragTo(POINTL{650, 450}, MOVE_COPY | DRAG_DISCARD), 5);
}

TEST_F(DragTest, TheApplicationWindowRefusesDropsUnderAModalDialog)
{
    os2::testing::ForeignProgram other;
    m_appWindow->EnableDrop();
    const HWND app = m_appWindow->Impl().GetClientHandle();
    const POINTL at = Screen(*m_appWindow, 150, 200);
    // Raising the count by hand stands for a running dialog and must be undone. Dropping is
    // enabled on the window, so the first refusal comes from the count; the two answers differ,
    // which shows which check refused.
    d->modalCount = 1;
    EXPECT_EQ(SHORT1FROMMR(other.DragOver(app, {{"", "<DRM_LUINTERN,CF_TEXT>", "", ""}}, DO_DEFAULT, at)),
              DOR_NODROPOP);
    d->modalCount = 0;
    EXPECT_EQ(SHORT1FROMMR(other.DragOver(app, {{"", "<DRM_LUINTERN,CF_TEXT>", "", ""}}, DO_DEFAULT, at)),
              DOR_NODROP)
        << "no QueryDrop override: refused by the window, not by the modal state";
}

TEST_F(DragTest, PaintsDuringADragWaitUntilQueryDropReturns)
{
    os2::testing::ForeignProgram other;
    std::unique_ptr<FillWindow> doomed = std::make_unique<FillWindow>(m_appWindow.get(), 0, kGreen);
    doomed->SetPosSizePixel(Point(10, 150), Size(40, 40));
    doomed->Show();
    driver.Pump();
    // Makes sure the target starts out red, as otherwise the later checks would prove nothing.
    ASSERT_EQ(ProbeAt(*target, 5, 5), kRed);
    ULONG during = 0;
    ULONG heldDuring = 0;
    target->onQuery = [&](DropEvent&)
    {
        // The colour changes before the window is invalidated, so a paint let through too early
        // would show as green in the probe at the end of this hook.
        target->m_rgb = kGreen;
        target->Invalidate();
        doomed->Invalidate(Rectangle(0, 0, 9, 9));
        // Read while the second window is still alive, since its destruction must drop what is
        // held for it.
        heldDuring = GetHeldDragPaintCount();
        doomed.reset(); // dies before its paint is delivered
        during = ProbeAt(*target, 5, 5);
    };
    other.DragOver(target->Impl().GetClientHandle(), {{"", "<DRM_LUINTERN,CF_TEXT>", "", ""}}, DO_DEFAULT,
                   Screen(*target, 50, 50));
    EXPECT_EQ(during, kRed) << "not painted while QueryDrop runs";
    EXPECT_EQ(ProbeAt(*target, 5, 5), kGreen) << "painted once it returned";
    EXPECT_EQ(heldDuring, 1u);
    EXPECT_EQ(GetHeldDragPaintCount(), 0u) << "the dead window's rectangle is freed";
}

namespace
{
// The drag handler is a plain function and cannot capture anything, so it takes its answer from
// here and leaves the window it was called with.
BOOL g_dragHdlAnswer = FALSE;
Window* g_dragHdlWindow = nullptr;
BOOL DocumentName(Window* window, String& name)
{
    g_dragHdlWindow = window;
    // The name is filled in even when the answer is FALSE, so the test also shows that a name
    // alone starts no drag.
    name = "C:\\DOCS\\LETTER.TXT";
    return g_dragHdlAnswer;
}
} // namespace

TEST_F(DragTest, TheSystemMenuDragsTheDocument)
{
    os2::testing::ForeignProgram other;
    std::vector<std::string> seen;
    other.handler = [&](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT& r) -> BOOL
    {
        if (msg != DM_DRAGOVER)
            return FALSE;
        auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
        DrgAccessDraginfo(info);
        const DRAGITEM* item = DrgQueryDragitemPtr(info, 0);
        char text[260];
        std::string line;
        // Joins type, mechanisms, container and name with bars and adds the supported operations,
        // giving one line per drag-over message. The order must match the expected string below.
        for (HSTR h : {item->hstrType, item->hstrRMF, item->hstrContainerName, item->hstrSourceName})
        {
            DrgQueryStrName(h, sizeof text, text);
            line += std::string(text) + "|";
        }
        seen.push_back(line + std::to_string(item->fsSupportedOps));
        // Refusing ends the drag without a drop; the test is about what is offered.
        r = MRFROMLONG(DOR_NODROP);
        return TRUE;
    };
    Sysdepen::SetDragHdl(&DocumentName);
    const HWND sysMenu = WinWindowFromID(m_appWindow->Impl().GetFrameHandle(), FID_SYSMENU);
    ASSERT_NE(sysMenu, 0u);
    for (BOOL answer : {FALSE, TRUE})
    {
        SCOPED_TRACE(answer);
        g_dragHdlAnswer = answer;
        g_dragHdlWindow = nullptr;
        seen.clear();
        // The steps are queued only when a drag is expected. Without one no loop would run them,
        // and the check for pending steps at the end would fail.
        if (answer)
        {
            driver.AddStep([&] { driver.InjectMouse(650, 450, WM_MOUSEMOVE); });
            driver.AddStep([&] { driver.InjectMouse(650, 450, WM_BUTTON2UP); });
        }
        // The message is sent, not posted, so the whole drag has run by the time the call returns
        // and its results can be checked at once.
        WinSendMsg(sysMenu, WM_BUTTON2DOWN, MPFROM2SHORT(2, 2), nullptr);
        EXPECT_EQ(g_dragHdlWindow, m_appWindow.get());
        EXPECT_EQ(seen,
                  answer
                      ? std::vector<std::string>{"Unknown|<DRM_OS2FILE,DRF_UNKNOWN>|C:\\DOCS\\|LETTER.TXT|1"}
                      : std::vector<std::string>{});
        EXPECT_EQ(driver.PendingSteps(), 0u);
    }
    // The handler is set for the whole program, so it is taken out again before other tests run.
    Sysdepen::SetDragHdl(nullptr);
}
