// Exchange formats and the clipboard, with a second program on its own thread that copies,
// pastes and asks for delayed formats.
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Clipboard.h"
#include "gui/base/GDIMetaFile.h"
#include "gui/base/System.h"
#include "gui/base/VirtualDevice.h"
#include "os2/pm/WinAtoms.h"
#include "os2/pm/WinClipboard.h"
#include "os2/testing/ForeignProgram.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstring>
#include <string>
#include <vector>

using namespace apptest;

namespace
{
class ClipboardTest : public AppTest
{
public:
    void SetUp() override
    {
        AppTest::SetUp();
        // The private format is the atom of this path, which FormatTable looks up again.
        d->programFileName = "C:\\APPS\\CLIPTEST.EXE";
        MakeAppWindow();
    }
    void TearDown() override
    {
        // Comes first, while the application set up by the base class still exists.
        CloseOpenClipboard();
        AppTest::TearDown();
    }
};

// Records Request and Cleared; its request handler copies the text of `answer`.
class Recorder : public Clipboard
{
public:
    // The handler runs when a format announced with CopyRequest is asked for.
    Recorder() { SetRequestHdl(Link::Create<&Recorder::OnRequest>(this)); }
    void Cleared() override
    {
        // Recorded before the base class acts, so the event is in the list whatever follows.
        events.push_back("cleared");
        Clipboard::Cleared();
    }
    // Renders on demand: notes the format asked for, checks that no user event gets in between,
    // then copies the text that answers the request.
    LONG OnRequest(void*)
    {
        events.push_back("request " + std::to_string(GetRequestFormat()));
        // Nothing else runs meanwhile: Reschedule does not dispatch the posted event.
        Application::PostUserEvent(77, nullptr);
        Application::Reschedule();
        events.push_back(GetLUData()->application &&
                                 !static_cast<TestApp*>(GetLUData()->application)->userEvents.empty()
                             ? "event delivered"
                             : "no event");
        // Fulfils the request with the real data, which is what the asking program receives.
        CopyString(answer);
        return 1;
    }
    std::vector<std::string> events;
    String answer = "late";
};
} // namespace

TEST_F(ClipboardTest, FormatTable)
{
    const ULONG atom = Exchange::RegisterFormatName("My Format");
    // Atoms for names start at 0xC000, so a registered format cannot meet the small numbers of the
    // built-in ones.
    EXPECT_GE(atom, 0xC000u);
    EXPECT_EQ(Exchange::RegisterFormatName("My Format"), atom);
    // Names of built-in formats lead to their fixed numbers instead of a new atom.
    EXPECT_EQ(Exchange::RegisterFormatName("Text"), FORMAT_STRING);
    EXPECT_EQ(Exchange::RegisterFormatName("Rich Text Format"), FORMAT_RTF);
    EXPECT_STREQ(Exchange::GetFormatName(FORMAT_GDIMETAFILE).GetStr(), "GDIMetaFile");
    EXPECT_STREQ(Exchange::GetFormatName(atom).GetStr(), "My Format");
    EXPECT_EQ(Exchange::ImplToNative(FORMAT_GDIMETAFILE), CF_METAFILE);
    // The mapping is not one to one: the display variant of text is also read as a string.
    EXPECT_EQ(Exchange::ImplFromNative(CF_DSPTEXT), FORMAT_STRING);
    EXPECT_EQ(Exchange::ImplToNative(FORMAT_PRIVATE),
              WinFindAtom(WinQuerySystemAtomTable(), "C:\\APPS\\CLIPTEST.EXE"));
}

TEST_F(ClipboardTest, CopiesAndPastesInThisAndTheSecondProgram)
{
    os2::testing::ForeignProgram other;
    Clipboard::Clear();
    ASSERT_TRUE(Clipboard::CopyString("Hello"));
    const ULONG raw = Exchange::RegisterFormatName("Raw Bytes");
    ASSERT_TRUE(Clipboard::CopyData("12345", 5, raw));
    // Only its address matters: private data is a pointer that has to come back unchanged.
    int anchor = 0;
    ASSERT_TRUE(Clipboard::CopyPrivateData(&anchor));
    EXPECT_EQ(Clipboard::GetFormatCount(), 3u);
    EXPECT_EQ(Clipboard::GetFormat(0), FORMAT_STRING);
    EXPECT_EQ(Clipboard::GetFormat(1), raw);
    EXPECT_EQ(Clipboard::GetFormat(2), FORMAT_PRIVATE);
    // An index equal to the count is past the end and gives 0, not an error.
    EXPECT_EQ(Clipboard::GetFormat(3), 0u);
    // Five characters and the terminator; the raw format below has no terminator to count.
    EXPECT_EQ(Clipboard::GetDataLen(FORMAT_STRING), 6u);
    EXPECT_EQ(Clipboard::GetDataLen(raw), 5u) << "exactly the bytes copied";
    EXPECT_EQ(Clipboard::GetDataLen(FORMAT_PRIVATE), 0u);
    struct Case
    {
        ULONG format;
        ULONG buffer;
        std::string expected; // the bytes written; the rest keeps its '#'
    };
    // A short buffer cuts the data without adding a terminator: 3 bytes of "Hello" give "Hel". A
    // buffer of 10 receives the 6 bytes of the text with its terminator, and the other 4 stay
    // untouched.
    const Case cases[] = {
        {FORMAT_STRING, 3, "Hel"},
        {FORMAT_STRING, 10, std::string("Hello\0", 6)},
        {raw, 2, "12"},
        {raw, 10, "12345"},
    };
    for (const Case& c : cases)
    {
        char buffer[16];
        // The filler shows any byte written past the expected ones.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_TRUE(Clipboard::PasteData(buffer, c.buffer, c.format));
        // Built with a length, so that the terminator inside the expected text is compared too.
        EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected) << c.buffer;
        EXPECT_EQ(buffer[c.expected.size()], '#') << c.buffer;
    }
    EXPECT_FALSE(Clipboard::PasteData(&anchor, 4, FORMAT_BITMAP)) << "absent";
    EXPECT_STREQ(Clipboard::PasteString().GetStr(), "Hello");
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_PRIVATE));
    EXPECT_EQ(Clipboard::PastePrivateData(), &anchor);
    // The other program cannot open the clipboard while this one still holds it open.
    CloseOpenClipboard();

    // The second program sees the text and the raw bytes, but private data is only the copier's:
    // its own private format is the atom of its own path.
    EXPECT_EQ(other.QueryText(CF_TEXT), "Hello");
    EXPECT_EQ(other.QueryBytes(Exchange::ImplToNative(raw)), "12345");
    // Stands for the private format of a program with another path; the first program's private
    // data must not show up under it.
    const ATOM otherPrivate = WinAddAtom(WinQuerySystemAtomTable(), "C:\\APPS\\OTHER.EXE");
    EXPECT_FALSE(other.HasFormat(otherPrivate));

    // Its copy empties the clipboard: this program hears of it and forgets its private data.
    Recorder recorder;
    // The recorder was made after the copies above, so the one event it holds comes from this
    // foreign copy.
    ASSERT_TRUE(other.PutText("from there"));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"cleared"});
    EXPECT_FALSE(Clipboard::HasFormat(FORMAT_PRIVATE));
    EXPECT_EQ(Clipboard::PastePrivateData(), nullptr);
    EXPECT_STREQ(Clipboard::PasteString().GetStr(), "from there");
    // A registered format that is gone has the length 0.
    EXPECT_EQ(Clipboard::GetDataLen(raw), 0u);
}

TEST_F(ClipboardTest, MetafilesGoBothWaysAndComeBackInTheOwnFormat)
{
    VirtualDevice device;
    device.SetOutputSizePixel(Size(20, 20));
    // Two drawing calls are recorded, so a paste that loses actions shows in the count.
    GDIMetaFile mtf;
    mtf.Record(&device);
    device.DrawRect(Rectangle(1, 1, 10, 10));
    device.DrawLine(Point(0, 0), Point(5, 5));
    mtf.Stop();
    ASSERT_GT(mtf.GetActionCount(), 0u);
    os2::testing::ForeignProgram other;
    Clipboard::Clear();
    // One copy puts two formats on the clipboard, the system's metafile and the library's own, and
    // the paste prefers the own one because it restores the recorded actions.
    ASSERT_TRUE(Clipboard::CopyGDIMetaFile(mtf));
    CloseOpenClipboard();
    EXPECT_TRUE(other.HasFormat(CF_METAFILE));
    EXPECT_TRUE(other.HasFormat(WinFindAtom(WinQuerySystemAtomTable(), "LUMetaFile")));
    GDIMetaFile pasted;
    ASSERT_TRUE(Clipboard::PasteGDIMetaFile(pasted));
    EXPECT_FALSE(pasted.IsSysMetaFile()) << "read from the LUMetaFile format";
    EXPECT_EQ(pasted.GetActionCount(), mtf.GetActionCount());

    // Only the native metafile left: the paste carries it.
    Clipboard::Clear();
    // The conversion changes its argument, so it works on a copy and mtf keeps its actions.
    GDIMetaFile native(mtf);
    Sysdepen::ConvertToSysMetaFile(native);
    ASSERT_TRUE(native.IsSysMetaFile());
    ASSERT_TRUE(Clipboard::CopyGDIMetaFile(native));
    CloseOpenClipboard();
    // A metafile already in system form is offered only as CF_METAFILE, which leaves the paste no
    // other source.
    EXPECT_FALSE(other.HasFormat(WinFindAtom(WinQuerySystemAtomTable(), "LUMetaFile")));
    GDIMetaFile carried;
    ASSERT_TRUE(Clipboard::PasteGDIMetaFile(carried));
    EXPECT_TRUE(carried.IsSysMetaFile());
    Clipboard::Clear();
    // With nothing on the clipboard the paste reports failure, although the target still holds the
    // metafile from before.
    EXPECT_FALSE(Clipboard::PasteGDIMetaFile(carried));
}

TEST_F(ClipboardTest, DelayedRenderingFromRequestToCleared)
{
    os2::testing::ForeignProgram other;
    Recorder recorder;
    Clipboard::Clear();
    // Only announces the text. The data is made by Recorder::OnRequest when a reader asks for it.
    ASSERT_TRUE(Clipboard::CopyRequest(FORMAT_STRING));
    EXPECT_TRUE(Clipboard::HasFormat(FORMAT_STRING));
    // Nonzero only while a request is being handled; OnRequest reads it there.
    EXPECT_EQ(Clipboard::GetRequestFormat(), 0u);
    CloseOpenClipboard();
    EXPECT_TRUE(recorder.events.empty()) << "nothing is rendered before somebody asks";
    // This query triggers the handler, which runs on this program's side and supplies "late".
    EXPECT_EQ(other.QueryText(CF_TEXT), "late");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"request 1", "no event"}));
    EXPECT_EQ(other.QueryText(CF_TEXT), "late") << "rendered once";
    // The second query is served from the text already rendered, so no new request is recorded.
    EXPECT_EQ(recorder.events.size(), 2u);
    // Only now is the event posted inside the handler dispatched.
    driver.Pump();
    EXPECT_EQ(app.userEvents, std::vector<ULONG>{77}) << "delivered after the rendering";
    ASSERT_TRUE(other.Empty());
    EXPECT_EQ(recorder.events.back(), "cleared");
}

TEST_F(ClipboardTest, AnOwnerWindowThatGoesRendersItsAnnouncedFormats)
{
    os2::testing::ForeignProgram other;
    Recorder recorder;
    Clipboard::Clear();
    ASSERT_TRUE(Clipboard::CopyRequest(FORMAT_STRING));
    CloseOpenClipboard();
    // Destroying the owner window is what triggers the rendering here; no other program has asked
    // yet. The pointer in d is cleared as well, so that it does not go on naming the destroyed
    // window.
    m_appWindow.reset();
    d->appWindow = nullptr;
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front(), "request 1") << "WM_RENDERALLFMTS asked for every format";
    EXPECT_EQ(other.QueryText(CF_TEXT), "late") << "still there without its owner";
}

TEST_F(ClipboardTest, BlocksThatDoNotReadAsTheirFormatSays)
{
    // Text filling its block to the end, without a terminator, keeps its last character.
    Clipboard::Clear();
    ASSERT_TRUE(Clipboard::CopyData("ABCDEFGH", 8, FORMAT_STRING));
    EXPECT_STREQ(Clipboard::PasteString().GetStr(), "ABCDEFGH");
    // The 8 bytes copied and a terminator that the block itself does not have.
    EXPECT_EQ(Clipboard::GetDataLen(FORMAT_STRING), 9u);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(Clipboard::PasteData(buffer, sizeof buffer, FORMAT_STRING));
    // With room to spare the terminator is written as the ninth byte, and the tenth keeps its
    // filler.
    EXPECT_EQ(std::string(buffer, 10), std::string("ABCDEFGH\0#", 10));
    std::memset(buffer, '#', sizeof buffer);
    // A buffer of exactly 8 takes all the characters and no terminator.
    ASSERT_TRUE(Clipboard::PasteData(buffer, 8, FORMAT_STRING));
    EXPECT_EQ(std::string(buffer, 9), "ABCDEFGH#");

    // A block in the own metafile format that is no metafile stream, or one cut short.
    VirtualDevice device;
    device.SetOutputSizePixel(Size(20, 20));
    GDIMetaFile mtf;
    mtf.Record(&device);
    device.DrawRect(Rectangle(1, 1, 10, 10));
    mtf.Stop();
    LuMemoryStream written(1024, 1024);
    written << mtf;
    // Takes the exact bytes of a valid stream, so that cutting 3 off the end gives a block that
    // starts well and ends too early.
    const std::string whole(static_cast<const char*>(written.GetData()), written.GetEndOfData());
    const ULONG own = Exchange::ImplLUMetaFileFormat();
    for (const std::string& junk : {std::string("junk!"), whole.substr(0, whole.size() - 3)})
    {
        Clipboard::Clear();
        ASSERT_TRUE(Clipboard::CopyData(junk.data(), static_cast<ULONG>(junk.size()), own));
        GDIMetaFile pasted;
        // Both blocks carry the right format, so the failure comes from reading their contents.
        // The target must stay empty even where the beginning could be read.
        EXPECT_FALSE(Clipboard::PasteGDIMetaFile(pasted)) << junk;
        EXPECT_EQ(pasted.GetActionCount(), 0u);
    }
}
