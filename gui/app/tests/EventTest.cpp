/*
 * Checks how user events, command-line arguments and DDE pokes become calls on the application
 * object. Posting only queues, so the tests post first, let Drain or Run dispatch the messages,
 * and then compare what the application object, LinkTarget or the globals here recorded.
 * ClientProc and PartnerProc play the other end of a DDE conversation and report through globals,
 * which a test has to reset before it relies on them. ReadDdeBlock, which turns a block into item
 * and data strings, is also tested directly on hand-built bytes.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/WindowImpl.h"
#include "os2/DosMemory.h"
#include "os2/pm/DosSessions.h"
#include "os2/pm/WinDde.h"

#include <cstring>
#include <thread>

using namespace apptest;

namespace
{
// Peeks instead of waiting, so it returns once the queue is empty, and it also handles messages
// that are posted while it dispatches. WM_QUIT is taken out but not dispatched, and the loop goes
// on past it.
void Drain(LUDATA* d)
{
    QMSG q;
    while (WinPeekMsg(d->hab, &q, 0, 0, 0, PM_REMOVE))
        if (q.msg != WM_QUIT)
            Application::DispatchQueueMessage(q);
}

// Receives events posted with a Link and keeps their data pointers, so a test can see that the
// pointer arrives unchanged.
struct LinkTarget
{
    std::vector<void*> got;
    LONG Hit(void* data)
    {
        got.push_back(data);
        return 0;
    }
};
} // namespace

TEST_F(AppTest, UserEventsArriveInOrderAndRemovedOnesDoNot)
{
    LinkTarget target;
    int payload = 0;
    const ULONG first = Application::PostUserEvent(1, &payload);
    const ULONG removed = Application::PostUserEvent(2);
    Application::PostUserEvent(Link::Create<&LinkTarget::Hit>(&target), &payload);
    Application::PostUserEvent(Link(), nullptr); // a Link without function: nothing
    Application::PostUserEvent(3);
    EXPECT_NE(first, 0u);
    Application::RemoveUserEvent(removed);
    Drain(d);
    // Event 2 was removed before the drain, and the Link event went to target instead of the
    // application object, which leaves 1 and 3.
    EXPECT_EQ(app.userEvents, (std::vector<ULONG>{1, 3}));
    EXPECT_EQ(target.got, (std::vector<void*>{&payload}));
    // The handle of a delivered event is no longer pending: removing it touches nothing.
    Application::RemoveUserEvent(first);
    // A handle that was never given out is ignored as well; event 4 must still get through
    // afterwards.
    Application::RemoveUserEvent(0x12345678);
    Application::PostUserEvent(4);
    Drain(d);
    EXPECT_EQ(app.userEvents, (std::vector<ULONG>{1, 3, 4}));
}

TEST_F(AppTest, UserEventsGoToTheApplicationWindowOnceItExists)
{
    const HWND w = MakeAppWindow();
    Application::PostUserEvent(7);
    Application::PostUserEvent(8);
    QMSG q;
    // Takes just the first event by hand, so that it can go through WinDispatchMsg instead of the
    // application's own dispatch. The second stays queued for Drain.
    ASSERT_TRUE(WinPeekMsg(d->hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.hwnd, w);
    WinDispatchMsg(d->hab, &q); // as a modal loop would: the window procedure delivers it
    Drain(d);
    EXPECT_EQ(app.userEvents, (std::vector<ULONG>{7, 8}));
}

TEST_F(AppTest, PostIntoAFullQueueFreesTheRecord)
{
    ULONG posted = 0;
    // A handle of 0 means the post failed, which ends the loop once the queue accepts no more.
    while (Application::PostUserEvent(1))
        ++posted;
    EXPECT_EQ(posted, 60u);
    EXPECT_EQ(Application::PostUserEvent(2), 0u);
    Drain(d);
    // Just the 60 accepted events are delivered; the two refused posts leave nothing behind.
    EXPECT_EQ(app.userEvents.size(), 60u);
}

TEST_F(AppTest, CommandLinesBecomeOpenAndPrintEvents)
{
    // The flags are what DispatchAppEvents returns, the events what arrives after draining. In the
    // first row a.txt precedes any switch and is opened, -p sends b.txt and c.txt to one print
    // event joined by a newline, and after the unknown /x the name d.txt lands in neither. The
    // embedding switch matches in any case and with extra letters behind it, but "-embed" is too
    // short, and a name after it makes no event.
    struct Case
    {
        std::vector<const char*> args;
        USHORT flags;
        std::vector<std::string> events;
    } cases[] = {
        {{"a.txt", "-p", "b.txt", "c.txt", "/x", "d.txt"},
         APPEVENT_OPEN | APPEVENT_PRINT,
         {"Open:a.txt", "Print:b.txt\nc.txt"}},
        {{"-embedding"}, APPEVENT_EMBEDDING, {}},
        {{"/EMBEDDINGX", "a"}, APPEVENT_EMBEDDING, {}},
        {{"-embed"}, 0, {}},
        {{"one", "two"}, APPEVENT_OPEN, {"Open:one\ntwo"}},
        {{"/P", "x"}, APPEVENT_PRINT, {"Print:x"}},
        {{}, 0, {}},
    };
    for (const Case& c : cases)
    {
        // The rows list only the arguments proper, so the program name is put in front as argv[0].
        std::vector<char*> argv{const_cast<char*>("prog")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        app.appEvents.clear();
        EXPECT_EQ(Application::DispatchAppEvents(static_cast<int>(argv.size()), argv.data()), c.flags);
        Drain(d);
        EXPECT_EQ(app.appEvents, c.events);
    }
}

TEST(DdeBlock, MalformedBlocksAreRefused)
{
    // Builds a 12-byte record followed by tail. Offsets count from the start of the record, so 12
    // is the first tail byte: "Open" with its 0 fills 12 to 16, and data starts at 17. The header
    // values are independent of the real length, which lets a row lie about them.
    auto block = [](ULONG cbData, USHORT offItem, USHORT offData, const std::string& tail)
    {
        std::string b(sizeof(DDESTRUCT), '\0');
        DDESTRUCT h{cbData, DDE_FACKREQ, DDEFMT_TEXT, offItem, offData};
        std::memcpy(b.data(), &h, sizeof h);
        return b + tail;
    };
    // The strings are built with explicit lengths because they contain zeros. For "data past the
    // end", 17 + 50 = 67 exceeds the 20 bytes present; in the last row 17 + 3 = 20 just fits, so
    // the missing 0 does no harm.
    struct Case
    {
        const char* name;
        std::string bytes;
        BOOL ok;
        const char* item;
        const char* data;
    } cases[] = {
        {"item and data", block(6, 12, 17, std::string("Open\0a.txt\0", 11)), TRUE, "Open", "a.txt"},
        {"no data", block(0, 12, 0, std::string("Open\0", 5)), TRUE, "Open", ""},
        {"shorter than the record", std::string(8, '\0'), FALSE, "", ""},
        {"item inside the record", block(0, 4, 0, std::string("Open\0", 5)), FALSE, "", ""},
        {"item past the end", block(0, 200, 0, std::string("Open\0", 5)), FALSE, "", ""},
        {"item without its 0", block(0, 12, 0, "Open"), FALSE, "", ""},
        {"data past the end", block(50, 12, 17, std::string("Open\0abc", 8)), FALSE, "", ""},
        {"data offset past the end", block(1, 12, 0xFFFF, std::string("Open\0", 5)), FALSE, "", ""},
        {"data without its 0 ends at its size", block(3, 12, 17, std::string("Open\0abc", 8)), TRUE, "Open",
         "abc"},
    };
    for (const Case& c : cases)
    {
        DdeBlockContents out;
        EXPECT_EQ(ReadDdeBlock(c.bytes.data(), static_cast<ULONG>(c.bytes.size()), out), c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(out.item, String(c.item)) << c.name;
            EXPECT_EQ(out.data, String(c.data)) << c.name;
        }
    }
}

namespace
{
HWND g_clientAcks = 0;
ULONG g_ackCount = 0;
// The receiver of a DDE message owns its block, so both branches free mp2 after noting the answer.
MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_DDE_INITIATEACK)
    {
        g_clientAcks = HWNDFROMMP(mp1);
        DosFreeMem(PVOIDFROMMP(mp2));
        return nullptr;
    }
    if (msg == WM_DDE_ACK)
    {
        ++g_ackCount;
        DosFreeMem(PVOIDFROMMP(mp2));
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Makes a poke that asks for an acknowledgement. The memory is shared and giveable so that
// WinDdePostMsg can hand it to the receiver, and the caller must not free it after posting.
PDDESTRUCT PokeBlock(const std::string& tail, USHORT offItem, USHORT offData, ULONG cbData)
{
    PVOID p = nullptr;
    EXPECT_EQ(DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(sizeof(DDESTRUCT) + tail.size()),
                                PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
              0u);
    auto* dde = static_cast<PDDESTRUCT>(p);
    *dde = DDESTRUCT{cbData, DDE_FACKREQ, DDEFMT_TEXT, offItem, offData};
    // dde + 1 is the first byte behind the record, which is offset 12 in the block.
    std::memcpy(dde + 1, tail.data(), tail.size());
    return dde;
}
} // namespace

TEST_F(AppTest, DdeServerAnswersItsNameAndDeliversPokes)
{
    const HWND server = MakeAppWindow();
    Application::SetAppName("Setup");
    ASSERT_TRUE(WinRegisterClass(d->hab, "CLIENT", &ClientProc, 0, 0));
    const HWND client =
        WinCreateWindow(HWND_DESKTOP, "CLIENT", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    m_windows.push_back(client);
    g_clientAcks = 0;
    WinDdeInitiate(client, "OTHER", "LUAppEvent", nullptr);
    EXPECT_EQ(g_clientAcks, 0u) << "another name";
    // The application is called "Setup" and the topic differs in case too, so an answer here shows
    // that both are compared without regard to case.
    WinDdeInitiate(client, "SETUP", "LUAPPEVENT", nullptr);
    // The application window initiates with its own name here and must not answer itself.
    WinDdeInitiate(server, "SETUP", "LUAppEvent", nullptr);
    EXPECT_EQ(g_clientAcks, server) << "the client, not the server itself, got the answer";
    EXPECT_STREQ(d->eventSender, "SETUP");

    g_ackCount = 0;
    WinDdePostMsg(server, client, WM_DDE_POKE, PokeBlock(std::string("Open\0a.txt\0", 11), 12, 17, 6), 0);
    // Malformed: the item name runs past the block, the data offset lies beyond it.
    WinDdePostMsg(server, client, WM_DDE_POKE, PokeBlock(std::string(4096 - 12, 'x'), 12, 0, 0), 0);
    WinDdePostMsg(server, client, WM_DDE_POKE, PokeBlock(std::string("Open\0", 5), 12, 0xFFF0, 3), 0);
    Drain(d);
    EXPECT_EQ(app.appEvents, (std::vector<std::string>{"Open:a.txt"}));
    EXPECT_EQ(app.appEventSenders, (std::vector<std::string>{"SETUP"}));
    // All three pokes asked for an acknowledgement, but only the well-formed one gets it.
    EXPECT_EQ(g_ackCount, 1u);
}

// Another program's thread: its own queue, a client window that starts a conversation with the
// application window, pokes an event and waits for the acknowledgement, then ends the loop.
TEST_F(AppTest, DdeFromAQueueOnAnotherThread)
{
    MakeAppWindow();
    Application::SetAppName("Setup");
    // Read here on the main thread, because the other thread needs this handle to end the main
    // loop.
    const HMQ mainQueue = d->hmq;
    g_clientAcks = 0;
    g_ackCount = 0;
    std::thread other(
        [mainQueue]
        {
            const HAB hab = WinInitialize(0);
            const HMQ hmq = WinCreateMsgQueue(hab, 60);
            WinRegisterClass(hab, "CLIENT", &ClientProc, 0, 0);
            const HWND client =
                WinCreateWindow(HWND_DESKTOP, "CLIENT", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
            WinDdeInitiate(client, "SETUP", "LUAppEvent", nullptr);
            QMSG q;
            // The flag is tested first, so if the answer already came during WinDdeInitiate the
            // thread does not block waiting for a message.
            while (!g_clientAcks && WinGetMsg(hab, &q, 0, 0, 0))
                WinDispatchMsg(hab, &q);
            WinDdePostMsg(g_clientAcks, client, WM_DDE_POKE,
                          PokeBlock(std::string("Open\0b.txt\0", 11), 12, 17, 6), 0);
            while (!g_ackCount && WinGetMsg(hab, &q, 0, 0, 0))
                WinDispatchMsg(hab, &q);
            WinDestroyWindow(client);
            WinDestroyMsgQueue(hmq);
            WinTerminate(hab);
            // Posted only after the acknowledgement has arrived, so the main loop cannot end
            // before the poke is handled.
            WinPostQueueMsg(mainQueue, WM_QUIT, nullptr, nullptr);
        });
    // The application window lives on this thread, so its loop has to run for the other thread's
    // initiate and poke to be answered.
    Run();
    // The other thread writes the plain globals read below; joining first makes those reads
    // ordered after its writes.
    other.join();
    EXPECT_EQ(g_clientAcks, m_appWindow->Impl().GetClientHandle()) << "the application window answered";
    EXPECT_EQ(app.appEvents, (std::vector<std::string>{"Open:b.txt"}));
    EXPECT_EQ(g_ackCount, 1u);
    EXPECT_FALSE(driver.Stuck());
}

namespace
{
std::string g_pokedEvent;
// Answers only to the exact name "viewer", and stores a poke as "item=data". It frees the block
// but sends no acknowledgement, so the poster has to wait until its time runs out.
MRESULT PartnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg)
    {
    case WM_DDE_INITIATE:
    {
        auto* init = static_cast<PDDEINIT>(PVOIDFROMMP(mp2));
        if (std::string(init->pszAppName) == "viewer")
            WinDdeRespond(HWNDFROMMP(mp1), hwnd, "viewer", init->pszTopic, nullptr);
        return nullptr;
    }
    case WM_DDE_POKE:
    {
        DdeBlockContents c;
        ULONG size = 0, flags = 0;
        // ReadDdeBlock checks against the size reported for the memory, not against the cbData
        // that the sender wrote into the block.
        DosQueryMem(PVOIDFROMMP(mp2), &size, &flags);
        if (ReadDdeBlock(PVOIDFROMMP(mp2), size, c))
            g_pokedEvent = std::string(c.item.GetStr()) + "=" + c.data.GetStr();
        DosFreeMem(PVOIDFROMMP(mp2));
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

TEST_F(AppTest, PostAppEventTalksToAPartner)
{
    EXPECT_FALSE(Application::PostAppEvent("viewer", ApplicationAddress(), "Open", "x"))
        << "no application window";
    MakeAppWindow();
    ASSERT_TRUE(WinRegisterClass(d->hab, "PARTNER", &PartnerProc, 0, 0));
    m_windows.push_back(
        WinCreateWindow(HWND_DESKTOP, "PARTNER", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr));
    g_pokedEvent.clear();
    // No window answers to this name, so the post fails without a conversation.
    EXPECT_FALSE(Application::PostAppEvent("C:\\apps\\nobody.exe", ApplicationAddress(), "Open", "x"));
    const ULONG before = GetSystemTicks();
    // The partner's exact comparison with "viewer" succeeds only if the path and the extension are
    // stripped from the program name. The result is TRUE even though no acknowledgement comes.
    EXPECT_TRUE(Application::PostAppEvent("C:\\apps\\viewer.exe", ApplicationAddress(), "Open", "doc.txt"));
    // The partner runs on this thread: its queue messages wait in the same queue.
    Drain(d);
    EXPECT_EQ(g_pokedEvent, "Open=doc.txt");
    // The conversation is over by now, so no partner window may remain recorded.
    EXPECT_EQ(d->ddePartner, 0u);
    EXPECT_GE(GetSystemTicks() - before, 10000u)
        << "no acknowledgement came: waited 10 s on the virtual clock";
}

TEST_F(AppTest, StartApplicationModes)
{
    os2::SetSessionsRun(false);
    ApplicationAddress address;
    EXPECT_TRUE(Application::StartApplication("Z:\\bin\\true", "-x", "abcd02", &address));
    EXPECT_TRUE(Application::StartApplication("Z:\\bin\\true", "", "", nullptr));
    EXPECT_FALSE(Application::StartApplication("Z:\\no\\such\\program", "", "", nullptr));
    const auto started = os2::StartedSessions();
    // Three starts were tried; the one that failed leaves no record.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].related, SSF_RELATED_CHILD);
    EXPECT_EQ(started[0].control, SSF_CONTROL_MINIMIZE);
    EXPECT_EQ(started[0].fgbg, SSF_FGBG_BACK);
    // The caller's address receives the process id of the new session as its connection id.
    EXPECT_EQ(address.m_connectionId, started[0].pid);
    EXPECT_EQ(started[1].related, SSF_RELATED_INDEPENDENT);
}

TEST(ApplicationAddress, SameConnection)
{
    ApplicationAddress a(String("host"), 5), b(String("host"), 5), c(String("other"), 5),
        zero(String("host"), 0);
    // Both the name and the id must match: a and b agree on "host" and 5, while c has the same id
    // under another name. An id of 0 stands for no connection, so zero does not even match itself.
    EXPECT_TRUE(a.IsConnectToSame(b));
    EXPECT_FALSE(a.IsConnectToSame(c));
    EXPECT_FALSE(zero.IsConnectToSame(zero));
}
