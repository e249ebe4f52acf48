// The engine object: default hooks, the search for a source file on its carrier, byte progress
// and the overall percentage, staging, and the run with header, footer, retry, stop and recover.
#include "setup/engine/tests/EngineTestSupport.h"

#include "gui/app/SysWin.h"
#include "gui/base/System.h"
#include "os2/pm/WinMessageBox.h"

using namespace enginetest;

namespace
{
// These tests run the engine with scripted actions and scripted answers from its hooks, then
// compare the log, the trace of what ran and the counters. Execute writes a header, goes through
// the run list, asks the failure hook when an action fails, dispatches a waiting message after an
// action, and closes with the error total. The log is appended to, so a test that reads it over
// several cases deletes it first. The date line is compared as fixed text and relies on the
// fixture's clock standing still.
const char* kHeadTail = "Date/Time: 12/26/26 2:05:09 PM\r\n\r\n";

// Begins with a line end, so a second run's header stands apart from the footer before it.
std::string Header(const char* mode)
{
    return std::string("\r\nBegin Installation -----------\r\nMode     : ") + mode + "\r\n" + kHeadTail;
}

TEST_F(EngineTest, AnEmptyListWritesHeaderAndFooter)
{
    EXPECT_TRUE(m_engine.Execute(m_env));
    EXPECT_EQ(Log(), Header("Standalone") + "\r\nErrors = 0\r\n");
}

TEST_F(EngineTest, TheHeaderNamesTheMode)
{
    struct Case
    {
        LONG mode;
        bool recover;
        const char* text;
    };
    // Modes 1 to 3 have names and the other values tried, 0 and 7, read "unknown". Recover adds
    // its note whatever the mode is, even an unknown one.
    const Case cases[] = {{1, false, "Standalone"},
                          {2, false, "Network"},
                          {3, false, "Workstation"},
                          {0, false, "unknown"},
                          {7, false, "unknown"},
                          {1, true, "Standalone (Recover only)"},
                          {3, true, "Workstation (Recover only)"},
                          {0, true, "unknown (Recover only)"}};
    for (const Case& c : cases)
    {
        std::filesystem::remove(Host("D:\\INST\\setup.log"));
        ScriptedEngine engine;
        engine.SetMode(c.mode);
        engine.SetRecover(c.recover);
        EXPECT_TRUE(engine.Execute(m_env));
        EXPECT_EQ(Log(), Header(c.text) + "\r\nErrors = 0\r\n") << c.mode;
    }
}

TEST_F(EngineTest, TwoRunsAppendToOneLog)
{
    // The directory does not exist before the first run: Execute makes it with its parents.
    m_env.SetInstallDir(String("D:\\INST\\DEEP"));
    EXPECT_TRUE(m_engine.Execute(m_env));
    ScriptedEngine second;
    second.SetMode(KO_MODE_NETWORK);
    // The scripted result false makes the second run end in "Errors = 1", which shows that each
    // run counts its own errors.
    second.GetRunList().Insert(new ScriptedAction(&second, "a", nullptr, {false}), ULONG(0));
    EXPECT_FALSE(second.Execute(m_env));
    EXPECT_EQ(ReadHost(Host("D:\\INST\\DEEP\\setup.log")),
              Header("Standalone") + "\r\nErrors = 0\r\n" + Header("Network") + "\r\nErrors = 1\r\n");
}

TEST_F(EngineTest, ExpandsTheWholeMacroTextByMode)
{
    struct Case
    {
        LONG mode;
        const char* text;
        const char* value;
    };
    // A macro is expanded only when it is the whole text, in upper or lower case; with an x before
    // or after it the text comes back unchanged. In mode 3 <progpath> gives the source path, in
    // the other modes tried the install directory.
    const Case cases[] = {
        {1, "<workpath>", "D:\\INST"},     {2, "<workpath>", "D:\\INST"},
        {3, "<workpath>", "D:\\INST"},     {1, "<WORKPATH>", "D:\\INST"},
        {3, "<WorkPath>", "D:\\INST"},     {1, "<workpath>x", "<workpath>x"},
        {1, "x<workpath>", "x<workpath>"}, {1, "<progpath>", "D:\\INST"},
        {2, "<progpath>", "D:\\INST"},     {3, "<progpath>", "N:\\PKG"},
        {3, "<PROGPATH>", "N:\\PKG"},      {0, "<progpath>", "D:\\INST"},
        {1, "<username>", "<username>"},   {1, "", ""},
    };
    m_env.SetSourcePath(String("N:\\PKG"));
    for (const Case& c : cases)
    {
        ScriptedEngine engine;
        engine.SetMode(c.mode);
        EXPECT_EQ(engine.ExpandPath(String(c.text), m_env), c.value) << "mode " << c.mode << ", " << c.text;
    }
}

TEST_F(EngineTest, TheDefaultHooks)
{
    // A plain KoEngine, not the scripted one, because the hooks' own answers are under test.
    KoEngine engine;
    EXPECT_EQ(engine.OnActionFailed(m_env), KO_FAILED_GO_ON);

    // The disk question: a box over the application window with Yes, No and Cancel, Yes first.
    WorkWindow appWindow(nullptr, WB_APP | WB_MOVEABLE | WB_SIZEABLE);
    // The buttons do not map by name: No cancels the disk change, while Cancel skips the file.
    const struct
    {
        ULONG pressed;
        LONG answer;
    } cases[] = {{MBID_YES, KO_DISK_LOOK_AGAIN}, {MBID_NO, KO_DISK_CANCEL}, {MBID_CANCEL, KO_DISK_SKIP}};
    for (const auto& c : cases)
    {
        os2::AnswerMessageBoxes({c.pressed});
        EXPECT_EQ(engine.AskForDisk(m_env, String("f"), 2, String("Disk 2")), c.answer) << c.pressed;
    }
    const std::vector<os2::MessageBoxRecord> shown = os2::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    for (const os2::MessageBoxRecord& box : shown)
    {
        EXPECT_EQ(box.caption, "Change Disk");
        // The text holds the carrier's name; neither the file name nor the disk number passed in
        // appears.
        EXPECT_EQ(box.text, "please insert:Disk 2");
        EXPECT_EQ(box.style, MB_YESNOCANCEL | MB_DEFBUTTON1 | MB_MOVEABLE);
        EXPECT_EQ(box.owner, Sysdepen::GethWndFrame(appWindow));
    }
}

// The carrier search as a copy action sees it: the run's log body, the answer, the questions.
TEST_F(EngineTest, FindsTheSourceFileOnItsCarrier)
{
    struct Case
    {
        const char* name;
        LONG mode;
        bool fromNet;
        const char* sourcePath;
        const char* fileAt; // below S:, empty for nowhere
        LONG disk;
        std::deque<LONG> answers;
        const char* movedTo; // the source path the hook sets, or null
        bool found;
        const char* newSource;
        // The file names handed to the disk question, one for each time it is asked. The first
        // question has an empty name; a repeated one, after looking again in vain, names the file.
        std::vector<std::string> asked;
        const char* body;
    };
    // If the file is not at the source path, the number ending that path is exchanged for the disk
    // number: disk 3 turns S:\DISK1 into S:\DISK3, and disk 10 turns S:\DISK9 into S:\DISK10.
    // Without a number, or if the file is not there either, the hook is asked.
    const Case cases[] = {
        {"from network", 1, true, "S:\\DISK1", "", 2, {}, nullptr, true, "S:\\DISK1", {}, ""},
        {"mode 3", 3, false, "S:\\DISK1", "", 2, {}, nullptr, true, "S:\\DISK1", {}, ""},
        {"at the source path", 1, false, "S:\\DISK1", "DISK1", 2, {}, nullptr, true, "S:\\DISK1", {}, ""},
        {"numbered disk",
         1,
         false,
         "S:\\DISK1",
         "DISK3",
         3,
         {},
         nullptr,
         true,
         "S:\\DISK3",
         {},
         "change disk: 3\r\n"},
        {"one digit more",
         1,
         false,
         "S:\\DISK9",
         "DISK10",
         10,
         {},
         nullptr,
         true,
         "S:\\DISK10",
         {},
         "change disk: 10\r\n"},
        {"no digits asks at once",
         1,
         false,
         "S:\\CD",
         "DISK2",
         2,
         {},
         nullptr,
         false,
         "S:\\CD",
         {""},
         "change disk: 2\r\nmissing: f\r\n"},
        {"look again after the hook moved",
         1,
         false,
         "S:\\CD",
         "DISK5",
         2,
         {0},
         "S:\\DISK5",
         true,
         "S:\\DISK5",
         {""},
         "change disk: 2\r\n"},
        {"look again, then skip",
         1,
         false,
         "S:\\DISK1",
         "",
         2,
         {0, 2},
         nullptr,
         false,
         "S:\\DISK1",
         {"", "f"},
         "change disk: 2\r\nmissing: f\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A file left from the case before could be found by mistake, so the whole source drive is
        // emptied.
        std::filesystem::remove_all(Host("S:\\"));
        std::filesystem::remove(Host("D:\\INST\\setup.log"));
        if (*c.fileAt)
            WriteHost(Host(std::string("S:\\") + c.fileAt + "\\f"), "data");
        // Each case has its own environment, because a successful search changes the source path
        // in it.
        KoEnvironment env;
        env.SetInstallDir(String("D:\\INST"));
        env.SetSourcePath(String(c.sourcePath));
        ScriptedEngine engine;
        engine.SetMode(c.mode);
        engine.SetFromNetwork(c.fromNet);
        engine.diskAnswers = c.answers;
        // Plays a user who points to another directory before answering; the next look must use
        // the new path.
        if (c.movedTo)
            engine.onAsk = [&](KoEnvironment& e) { e.SetSourcePath(String(c.movedTo)); };
        BOOL found = FALSE;
        auto* action = new ScriptedAction(&engine, "find", nullptr);
        // The search runs inside an action so that the log is open and its lines land between
        // header and footer.
        action->onExecute = [&] { found = engine.FindOnCarrier(env, String("f"), c.disk, String("Disk")); };
        engine.GetRunList().Insert(action, ULONG(0));
        engine.Execute(env);
        EXPECT_EQ(found != FALSE, c.found);
        EXPECT_EQ(env.GetSourcePath(), c.newSource);
        EXPECT_EQ(engine.askedNames, c.asked);
        // The last disk is recorded only when the file was found by changing disks. The "numbered
        // disk" case gives 3, while "at the source path" gives 0, although its disk is 2.
        EXPECT_EQ(engine.GetLastDisk(), c.found && std::string(c.body).size() ? c.disk : 0);
        const std::string log = ReadHost(Host("D:\\INST\\setup.log"));
        const std::size_t start = log.find(kHeadTail) + std::string(kHeadTail).size();
        // The count stays 0 even for a missing file, since the scripted action itself reports
        // success.
        EXPECT_EQ(log.substr(start), std::string(c.body) + "\r\nErrors = 0\r\n");
    }
}

TEST_F(EngineTest, RetriesWhileTheHookSaysAgain)
{
    std::vector<std::string> trace;
    LinkCounter actionLink;
    m_engine.SetActionHdl(actionLink.Get());
    m_engine.failedAnswers = {KO_FAILED_RETRY, KO_FAILED_RETRY};
    // Fails twice and succeeds at the third attempt, which matches the two retry answers.
    m_engine.GetRunList().Insert(new ScriptedAction(&m_engine, "a", &trace, {false, false, true}), ULONG(0));
    m_engine.GetRunList().Insert(new ScriptedAction(&m_engine, "b", &trace), ULONG(1));
    // A later success does not take back the failed attempts: both stay in the error count, so the
    // run returns false.
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "a", "a", "b"}));
    // The action link is called for each attempt: three for "a" and one for "b".
    EXPECT_EQ(actionLink.calls, 4);
    EXPECT_EQ(m_engine.failedCalls, 2);
    EXPECT_EQ(m_engine.GetErrorCount(), 2u);
    EXPECT_EQ(Log().substr(Log().size() - 14), "\r\nErrors = 2\r\n");
}

TEST_F(EngineTest, StopEndsTheRunAfterTheAction)
{
    std::vector<std::string> trace;
    m_engine.failedAnswers = {KO_FAILED_STOP};
    m_engine.GetRunList().Insert(new ScriptedAction(&m_engine, "a", &trace, {false}), ULONG(0));
    m_engine.GetRunList().Insert(new ScriptedAction(&m_engine, "b", &trace), ULONG(1));
    // Three messages wait, so the test can tell how many the engine dispatched before it stopped.
    for (ULONG id = 1; id <= 3; ++id)
        Application::PostUserEvent(id);
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(trace, std::vector<std::string>{"a"});
    EXPECT_EQ(m_engine.GetErrorCount(), 1u);
    // One action ran: one waiting message was dispatched after it.
    EXPECT_EQ(m_gui.app.userEvents, std::vector<ULONG>{1});
}

TEST_F(EngineTest, ACancelFromAnEventHandlerEndsTheRunAfterTheAction)
{
    // The installer's cancel button: its handler runs while the engine dispatches messages.
    std::vector<std::string> trace;
    for (int i = 0; i < 3; ++i)
        m_engine.GetRunList().Insert(new ScriptedAction(&m_engine, std::to_string(i), &trace),
                                     m_engine.GetRunList().Count());
    // The second action posts the event while it runs; it is dispatched right after that action,
    // so "2" is never reached.
    static_cast<ScriptedAction*>(m_engine.GetRunList().GetObject(1))->onExecute = []
    { Application::PostUserEvent(7); };
    m_gui.app.onUserEvent = [this](ULONG) { m_engine.SetCancelled(); };
    // A cancel between actions is not a failure, so with no failed action the run still returns
    // true.
    EXPECT_TRUE(m_engine.Execute(m_env));
    EXPECT_EQ(trace, (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(m_engine.IsCancelled());
}

TEST_F(EngineTest, TheHookGoingOnCountsEachFailure)
{
    std::vector<std::string> trace;
    // Only the middle action fails, which shows that those before and after it still run.
    for (int i = 0; i < 3; ++i)
        m_engine.GetRunList().Insert(new ScriptedAction(&m_engine, std::to_string(i), &trace, {i != 1}),
                                     m_engine.GetRunList().Count());
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(trace, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(m_engine.failedCalls, 1);
    EXPECT_EQ(m_engine.GetErrorCount(), 1u);
}

TEST_F(EngineTest, IsDoneChainAsksTheEndOfTheLinks)
{
    // The last argument is the answer IsDone gives; only the end of the chain says yes.
    auto* last = new ScriptedAction(&m_engine, "last", nullptr, {}, true);
    auto* middle = new ScriptedAction(&m_engine, "middle", nullptr, {}, false);
    auto* first = new ScriptedAction(&m_engine, "first", nullptr, {}, false);
    auto* alone = new ScriptedAction(&m_engine, "alone", nullptr, {}, false);
    middle->SetLink(last);
    first->SetLink(middle);
    for (KoAction* a : {static_cast<KoAction*>(first), static_cast<KoAction*>(middle),
                        static_cast<KoAction*>(last), static_cast<KoAction*>(alone)})
        m_engine.GetRunList().Insert(a, m_engine.GetRunList().Count());
    // The question is passed along the links, first to middle to last, and the end answers for
    // all. An action without a link answers for itself, and plain IsDone ignores the links.
    EXPECT_TRUE(first->IsDoneChain(m_env));
    EXPECT_TRUE(middle->IsDoneChain(m_env));
    EXPECT_TRUE(last->IsDoneChain(m_env));
    EXPECT_FALSE(alone->IsDoneChain(m_env));
    EXPECT_FALSE(first->IsDone(m_env));
}

TEST_F(EngineTest, RecoverSkipsWhatIsDoneAndReschedulesForEveryAction)
{
    std::vector<std::string> trace;
    LinkCounter actionLink;
    m_engine.SetActionHdl(actionLink.Get());
    m_engine.SetRecover(TRUE);
    auto* final = new ScriptedAction(&m_engine, "final", &trace, {}, true);
    auto* linked = new ScriptedAction(&m_engine, "linked", &trace, {}, false);
    // "linked" is not done itself but leads to "final", which is, so recover skips both.
    linked->SetLink(final);
    auto* open = new ScriptedAction(&m_engine, "open", &trace, {}, false);
    Container& list = m_engine.GetRunList();
    list.Insert(linked, list.Count());
    list.Insert(open, list.Count());
    list.Insert(final, list.Count());
    for (ULONG id = 1; id <= 5; ++id)
        Application::PostUserEvent(id);
    EXPECT_TRUE(m_engine.Execute(m_env));
    EXPECT_EQ(trace, std::vector<std::string>{"open"});
    // A skipped action is disabled by the run, and the one that ran stays enabled.
    EXPECT_FALSE(linked->IsEnabled());
    EXPECT_FALSE(final->IsEnabled());
    EXPECT_TRUE(open->IsEnabled());
    // The link is called for the action that ran, not for the two skipped ones.
    EXPECT_EQ(actionLink.calls, 1);
    // Of five waiting messages three are dispatched, one for each action in the list, so skipped
    // actions still keep the program responsive.
    EXPECT_EQ(m_gui.app.userEvents, (std::vector<ULONG>{1, 2, 3}));
}

TEST_F(EngineTest, WithoutTotalsThePercentFollowsTheIndex)
{
    std::vector<LONG> seen;
    LinkCounter actionLink;
    // Reads the percentage from inside the link, which is called before the action's share counts
    // as done.
    actionLink.inside = [&](KoEngine& e) { seen.push_back(e.GetPercent()); };
    m_engine.SetActionHdl(actionLink.Get());
    // An empty list must give 0 and not divide by its count.
    EXPECT_EQ(m_engine.GetPercent(), 0);
    for (int i = 0; i < 3; ++i)
        m_engine.GetRunList().Insert(new ScriptedAction(&m_engine, "a", nullptr), ULONG(0));
    m_engine.Execute(m_env);
    // The index times 100 over the count, rounded down: 0/3, 100/3 and 200/3 give 0, 33 and 66.
    // The link never sees 100, since it is not called after the last action.
    EXPECT_EQ(seen, (std::vector<LONG>{0, 33, 66}));
}

} // namespace
