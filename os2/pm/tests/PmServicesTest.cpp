/*
 * Exercises atoms, system values, hooks, DDE, shared memory, program types, sessions and message
 * boxes, mostly through the anchor block and queue that the fixture keeps in m_hab and m_hmq. The
 * hook and window procedures are plain functions that cannot capture anything, so they report
 * through g_hookCalls and g_dde, which a test clears before it provokes the calls. Two tests end
 * the anchor block and open another to show that state is reset; they store the new handle in
 * m_hab, replacing the one that has ended.
 */
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/DosMemory.h"
#include "os2/DosThreads.h"
#include "os2/Os2Errors.h"
#include "os2/pm/DosSessions.h"
#include "os2/pm/WinAtoms.h"
#include "os2/pm/WinDde.h"
#include "os2/pm/WinHooks.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/pm/WinSysValues.h"
#include "os2/tests/FileTestSupport.h"

#include <cstring>
#include <fstream>

using namespace pmtest;

// An atom lives as long as its use count: two adds give 2, the first delete leaves 1 and the name
// is still found, the second removes it. WinDeleteAtom answers 0 for success and the atom itself
// for failure.
TEST_F(PmTest, AtomsStartAt0xC000AndCountUses)
{
    const HATOMTBL sys = WinQuerySystemAtomTable();
    const ATOM a = WinAddAtom(sys, "LUMetaFile");
    EXPECT_EQ(a, 0xC000u);
    EXPECT_EQ(WinAddAtom(sys, "lumetafile"), a) << "names compare without case";
    EXPECT_EQ(WinAddAtom(sys, "Private"), 0xC001u);
    EXPECT_EQ(WinQueryAtomUsage(sys, a), 2u);
    char name[32];
    // The length leaves out the terminating zero: "LUMetaFile" has 10 characters.
    EXPECT_EQ(WinQueryAtomName(sys, a, name, sizeof name), 10u);
    EXPECT_STREQ(name, "LUMetaFile") << "the first spelling is kept";
    EXPECT_EQ(WinDeleteAtom(sys, a), 0u);
    EXPECT_EQ(WinFindAtom(sys, "LUMETAFILE"), a);
    EXPECT_EQ(WinDeleteAtom(sys, a), 0u);
    EXPECT_EQ(WinFindAtom(sys, "LUMETAFILE"), 0u);
    EXPECT_EQ(WinDeleteAtom(sys, a), a) << "gone";
    EXPECT_EQ(WinAddAtom(sys, "#300"), 300u) << "integer atom";
    // 49152 is 0xC000, the first value handed out for a string, so accepting it would make the two
    // kinds collide.
    EXPECT_EQ(WinAddAtom(sys, "#49152"), 0u) << "integer atoms stay below the string range";
    EXPECT_EQ(WinAddAtom(sys, ""), 0u);
    // Each table numbers its own strings: this one starts at 0xC000 again although the system
    // table has already used that value.
    const HATOMTBL own = WinCreateAtomTable(0, 0);
    EXPECT_EQ(WinAddAtom(own, "x"), 0xC000u);
    EXPECT_EQ(WinDestroyAtomTable(own), 0u);
    EXPECT_EQ(WinAddAtom(own, "x"), 0u);
}

TEST_F(PmTest, SystemValuesAndPointer)
{
    // The last two rows are indexes that name no value; they answer 0.
    struct Case
    {
        LONG index;
        LONG value;
    } cases[] = {{SV_CXSCREEN, 1024}, {SV_CYSCREEN, 768},  {SV_DBLCLKTIME, 500}, {SV_CXSIZEBORDER, 4},
                 {SV_CXBORDER, 1},    {SV_CYTITLEBAR, 20}, {SV_CSYSVALUES, 0},   {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, c.index), c.value) << c.index;
    EXPECT_TRUE(WinSetSysValue(HWND_DESKTOP, SV_CXSCREEN, 800));
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 800);
    const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    EXPECT_NE(wait, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    WinSetPointer(HWND_DESKTOP, wait);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), wait);
    POINTL p{};
    WinQueryPointerPos(HWND_DESKTOP, &p);
    // The pointer is set to where it already is, so its position cannot show that the call
    // arrived; the counter can. Only the difference is compared, as earlier calls may have counted
    // too.
    const ULONG before = os2::PointerPosSetCount();
    WinSetPointerPos(HWND_DESKTOP, p.x, p.y);
    EXPECT_EQ(os2::PointerPosSetCount(), before + 1);
    WinTerminate(m_hab);
    m_hab = WinInitialize(0);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024) << "reset with the last anchor";
}

namespace
{
// What ran, in order: 1 for FilterA, 2 for FilterB, and for Help the mode it was given.
std::vector<int> g_hookCalls;
BOOL FilterA(HAB, PQMSG, ULONG)
{
    g_hookCalls.push_back(1);
    return FALSE;
}
// Takes only WM_CHAR. TRUE ends the chain, so an older filter does not see that message.
BOOL FilterB(HAB, PQMSG q, ULONG)
{
    g_hookCalls.push_back(2);
    return q->msg == WM_CHAR;
}
BOOL Help(HAB, ULONG mode, ULONG, ULONG, PRECTL)
{
    g_hookCalls.push_back(static_cast<int>(mode));
    return TRUE;
}
} // namespace

TEST_F(PmTest, HooksRunNewestFirstUntilOneTakesTheMessage)
{
    g_hookCalls.clear();
    ASSERT_TRUE(WinSetHook(m_hab, m_hmq, HK_MSGFILTER, reinterpret_cast<PVOID>(&FilterA), 0));
    // HMQ_CURRENT stands for this thread's queue, which is why the release below finds the hook
    // under m_hmq.
    ASSERT_TRUE(WinSetHook(m_hab, HMQ_CURRENT, HK_MSGFILTER, reinterpret_cast<PVOID>(&FilterB), 0));
    QMSG q{};
    q.msg = WM_CHAR;
    EXPECT_TRUE(WinCallMsgFilter(m_hab, &q, MSGF_DIALOGBOX));
    q.msg = WM_PAINT;
    EXPECT_FALSE(WinCallMsgFilter(m_hab, &q, MSGF_DIALOGBOX));
    // WM_CHAR stops at FilterB (2); WM_PAINT passes it and reaches the older FilterA (2, 1).
    EXPECT_EQ(g_hookCalls, (std::vector<int>{2, 2, 1}));
    EXPECT_TRUE(WinReleaseHook(m_hab, m_hmq, HK_MSGFILTER, reinterpret_cast<PVOID>(&FilterB), 0));
    EXPECT_FALSE(WinReleaseHook(m_hab, m_hmq, HK_MSGFILTER, reinterpret_cast<PVOID>(&FilterB), 0));
    g_hookCalls.clear();
    ASSERT_TRUE(WinSetHook(m_hab, 0, HK_HELP, reinterpret_cast<PVOID>(&Help), 0));
    EXPECT_TRUE(os2::CallHelpHooks(m_hab, 7, 0, 0, nullptr));
    EXPECT_EQ(g_hookCalls, (std::vector<int>{7}));
    EXPECT_FALSE(WinSetHook(m_hab, m_hmq, 99, reinterpret_cast<PVOID>(&Help), 0));
}

namespace
{
struct DdeLog
{
    HWND initiator = 0;
    std::string app, topic;
    HWND ackFrom = 0;
    std::string pokedItem;
};
// Client and server share one procedure, so this holds what both ends received.
DdeLog g_dde;

MRESULT DdeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg)
    {
    case WM_DDE_INITIATE:
    {
        auto* init = static_cast<PDDEINIT>(PVOIDFROMMP(mp2));
        g_dde.initiator = HWNDFROMMP(mp1);
        g_dde.app = init->pszAppName;
        g_dde.topic = init->pszTopic;
        // The client has this same procedure, so the second test keeps it from answering its own
        // call.
        if (g_dde.app == "SERVER" && HWNDFROMMP(mp1) != hwnd)
            WinDdeRespond(HWNDFROMMP(mp1), hwnd, "SERVER", init->pszTopic, nullptr);
        return nullptr;
    }
    case WM_DDE_INITIATEACK:
        g_dde.ackFrom = HWNDFROMMP(mp1);
        // Whoever receives the acknowledgement owns its block and must free it.
        EXPECT_EQ(DosFreeMem(PVOIDFROMMP(mp2)), NO_ERROR);
        return nullptr;
    case WM_DDE_POKE:
    {
        auto* dde = static_cast<PDDESTRUCT>(PVOIDFROMMP(mp2));
        // The item name lies inside the block, at an offset counted from its start. It is copied
        // into a string here because the block is freed next.
        g_dde.pokedItem = reinterpret_cast<const char*>(dde) + dde->offszItemName;
        EXPECT_EQ(DosFreeMem(dde), NO_ERROR);
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
} // namespace

TEST_F(PmTest, DdeConversationInProcess)
{
    g_dde = {};
    ASSERT_TRUE(WinRegisterClass(m_hab, "DDE", &DdeProc, 0, 0));
    const HWND client =
        WinCreateWindow(HWND_DESKTOP, "DDE", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    const HWND server =
        WinCreateWindow(HWND_DESKTOP, "DDE", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    ASSERT_TRUE(WinDdeInitiate(client, "SERVER", "LUAppEvent", nullptr));
    // No message loop has run yet: the initiate and its acknowledgement are both handled before
    // WinDdeInitiate returns.
    EXPECT_EQ(g_dde.initiator, client);
    EXPECT_EQ(g_dde.topic, "LUAppEvent");
    EXPECT_EQ(g_dde.ackFrom, server);

    PVOID block = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&block, nullptr, 64, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
              NO_ERROR);
    auto* dde = static_cast<PDDESTRUCT>(block);
    // The name follows the header directly; the 64 bytes must hold the header, the name and its
    // zero.
    dde->offszItemName = sizeof(DDESTRUCT);
    std::strcpy(reinterpret_cast<char*>(dde) + dde->offszItemName, "Open");
    // From here the block belongs to the conversation: DdeProc frees it during the loop below, so
    // dde must not be read afterwards.
    ASSERT_TRUE(WinDdePostMsg(server, client, WM_DDE_POKE, dde, DDEPM_RETRY));
    QMSG q;
    while (WinPeekMsg(m_hab, &q, 0, 0, 0, PM_REMOVE))
        WinDispatchMsg(m_hab, &q);
    EXPECT_EQ(g_dde.pokedItem, "Open");
    ULONG cb = 0, flags = 0;
    EXPECT_EQ(DosQueryMem(block, &cb, &flags), ERROR_INVALID_ADDRESS) << "both uses were freed";
    // WM_USER is not a DDE message and is refused.
    EXPECT_FALSE(WinDdePostMsg(server, client, WM_USER, nullptr, 0));
}

TEST_F(PmTest, GiveAndQuerySharedMemory)
{
    PVOID giveable = nullptr, gettable = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&giveable, nullptr, 100, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
              NO_ERROR);
    ASSERT_EQ(DosAllocSharedMem(&gettable, nullptr, 100, PAG_COMMIT | PAG_READ | OBJ_GETTABLE), NO_ERROR);
    // Giving the block to its own process adds a second use, so two frees succeed below and the
    // third fails.
    EXPECT_EQ(DosGiveSharedMem(giveable, os2::CurrentProcessId(), PAG_READ), NO_ERROR);
    EXPECT_EQ(DosGiveSharedMem(giveable, os2::CurrentProcessId() + 1, PAG_READ), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosGiveSharedMem(gettable, os2::CurrentProcessId(), PAG_READ), ERROR_ACCESS_DENIED);
    ULONG cb = 0, flags = 0;
    ASSERT_EQ(DosQueryMem(static_cast<char*>(giveable) + 10, &cb, &flags), NO_ERROR);
    EXPECT_EQ(cb, 90u) << "a giveable block: the bytes it was made with, less the offset";
    EXPECT_TRUE(flags & PAG_SHARED);
    // The address asked about lies 10 bytes into the block, not at its base.
    EXPECT_FALSE(flags & PAG_BASE);
    ASSERT_EQ(DosQueryMem(gettable, &cb, &flags), NO_ERROR);
    EXPECT_GT(cb, 100u) << "only gettable: its whole pages";
    EXPECT_EQ(DosFreeMem(giveable), NO_ERROR);
    EXPECT_EQ(DosFreeMem(giveable), NO_ERROR) << "the given use";
    EXPECT_EQ(DosFreeMem(giveable), ERROR_INVALID_ADDRESS);
    DosFreeMem(gettable);
}

// For tests that need files: m_root is built before SetUp runs and destroyed after TearDown.
class PmSessionTest : public PmTest
{
protected:
    os2::testing::FreshRoot m_root;
};

TEST_F(PmSessionTest, AppTypesFromTheFileHead)
{
    // A failed ASSERT here leaves only the lambda; the test itself goes on.
    auto write = [&](const char* name, const std::string& bytes)
    { ASSERT_EQ(filetest::MakeFile((std::string("C:\\") + name).c_str(), bytes), NO_ERROR); };
    std::string mz(128, '\0');
    mz[0] = 'M';
    mz[1] = 'Z';
    std::string ne = mz;
    // The four bytes at 0x3C are a little-endian offset to the newer header: 0x40, where "NE" is
    // put.
    ne[0x3C] = 0x40;
    ne[0x40] = 'N';
    ne[0x41] = 'E';
    std::string badOffset = mz;
    // Sets the offset's top byte, giving 0x7F000000 in a 128-byte file; the program then counts as
    // a plain DOS one.
    badOffset[0x3F] = 0x7F; // points far past the end
    // The literal is split because E and F are hex digits and would be read as part of \x7f.
    write("elf", std::string("\x7f"
                             "ELF\x02\x01",
                             6));
    write("script", "#!/bin/sh\n");
    write("dos.exe", mz);
    write("win.exe", ne);
    write("odd.exe", badOffset);
    write("text.txt", "hello");
    struct Case
    {
        const char* name;
        APIRET rc;
        ULONG flags;
    } cases[] = {
        {"C:\\elf", NO_ERROR, FAPPTYP_WINDOWAPI | FAPPTYP_32BIT},
        {"C:\\script", NO_ERROR, FAPPTYP_WINDOWCOMPAT},
        {"C:\\DOS.EXE", NO_ERROR, FAPPTYP_DOS},
        {"C:\\win.exe", NO_ERROR, FAPPTYP_WINDOWSPROT},
        {"C:\\odd.exe", NO_ERROR, FAPPTYP_DOS},
        {"C:\\text.txt", ERROR_BAD_EXE_FORMAT, 0},
        {"C:\\missing", ERROR_FILE_NOT_FOUND, 0},
    };
    for (const Case& c : cases)
    {
        // Cleared for each row, so a failing row cannot show the flags of the one before.
        ULONG flags = 0;
        EXPECT_EQ(DosQueryAppType(c.name, &flags), c.rc) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

TEST_F(PmSessionTest, StartSessionRecordsAndRuns)
{
    STARTDATA sd{};
    sd.Length = 60;
    sd.Related = SSF_RELATED_CHILD;
    sd.FgBg = SSF_FGBG_BACK;
    // Drive Z: stands for the host's root, so this is recorded as /bin/true.
    char name[] = "Z:\\bin\\true";
    // The quotes keep "two three" together as one argument and are themselves dropped.
    char args[] = "one \"two three\"";
    sd.PgmName = name;
    sd.PgmInputs = reinterpret_cast<PBYTE>(args);
    sd.PgmControl = SSF_CONTROL_MINIMIZE;
    ULONG session = 0;
    PID pid = 0;
    ASSERT_EQ(DosStartSession(&sd, &session, &pid), NO_ERROR);
    EXPECT_NE(pid, 0u);
    const auto started = os2::StartedSessions();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, "/bin/true");
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"one", "two three"}));
    EXPECT_EQ(started[0].control, SSF_CONTROL_MINIMIZE);

    // Even with running switched off, a missing program is reported.
    os2::SetSessionsRun(false);
    char missing[] = "C:\\nothing.exe";
    sd.PgmName = missing;
    EXPECT_EQ(DosStartSession(&sd, &session, &pid), ERROR_FILE_NOT_FOUND);
    // The name is still the missing one, so this error shows that the length is checked before the
    // file.
    sd.Length = 61;
    EXPECT_EQ(DosStartSession(&sd, &session, &pid), ERROR_INVALID_PARAMETER);
}

TEST_F(PmTest, MessageBoxesAreRecordedAndAnswered)
{
    // One answer for two boxes: the first takes it, the second finds none and returns MBID_ERROR,
    // yet both are recorded.
    os2::AnswerMessageBoxes({MBID_YES});
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Go on?", "Setup", 7, MB_YESNO | MB_ICONQUESTION),
              MBID_YES);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Unanswered", nullptr, 0, MB_OK), MBID_ERROR);
    const auto shown = os2::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Setup");
    EXPECT_EQ(shown[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[1].text, "Unanswered");
    WinTerminate(m_hab);
    m_hab = WinInitialize(0);
    EXPECT_TRUE(os2::ShownMessageBoxes().empty());
}
