// The copy action: its log lines, the overwrite rules, read-only targets, dates, a cancel inside
// the copy, and the sibling a copy is written under until it is complete; and the copy list.
#include "setup/engine/tests/EngineTestSupport.h"

#include "setup/engine/KoFileActions.h"
#include "setup/script/KoDataCarrier.h"
#include "tools/fs/DirEntry.h"
#include "tools/fs/FileStat.h"

using namespace enginetest;

namespace
{
// Each test lays out files on host directories that play the setup drives, stages copy actions in
// the engine, and runs them with Execute. It then compares the log body, the files on the target
// and the engine's counters. The fixture's Copy helper takes a file of the same name from the
// source path to the install directory's sub and leaves it staged until Execute. The tests built
// on EngineTest instead leave the network flag unset, so a carrier's disk number counts, or
// replace the copying to look at the order of the run.
class CopyTest : public EngineTest
{
protected:
    // Date and time are zero here, which leaves them out of the log line. The returned pointer
    // lets a test change the values again before Execute.
    KoCopyAction* Copy(const char* name, USHORT styles = 0, KoDataCarrier* carrier = nullptr)
    {
        auto* action =
            new KoCopyAction(&m_engine, carrier, String(""), String(name), String("sub"), String(name));
        KoFileStyles bits;
        bits.Set(styles);
        action->SetFileValues(Date(ULONG(0)), Time(LONG(0)), bits, 0);
        Stage(action);
        return action;
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        // With this set, the carrier search answers found without looking for the file (see the
        // "from network" case in KoEngineTest.cpp). A missing source therefore gets as far as the
        // copy and fails with a code.
        m_engine.SetFromNetwork(TRUE);
        // The directory actions run before the copies.
        std::filesystem::create_directories(Host("D:\\INST\\sub"));
    }
    // A FAT drive beside the others, needed by the test of the sibling's name.
    std::string MoreDrives() const override { return "[F]\npath=f\nfs=FAT\n"; }
};

TEST_F(CopyTest, LogsEachCopyWithAndWithoutADate)
{
    WriteHost(Host("S:\\DISK1\\a.txt"), "alpha");
    WriteHost(Host("S:\\DISK1\\b.txt"), "beta");
    Copy("a.txt");
    KoCopyAction* dated = Copy("b.txt");
    // Replaces the zero date from Copy, which works because the action is only staged so far. The
    // date is a number read as year, month, day: 19970430 is logged as 4/30/97.
    dated->SetFileValues(Date(ULONG(19970430)), Time(4, 0), KoFileStyles(), 0);
    Copy("none.txt");
    // One failed copy out of three makes the whole run return false, though the other two files
    // arrive.
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(Body(),
              "OK  copy  S:\\DISK1\\a.txt, D:\\INST\\sub\\a.txt, FSysError = 0\r\n"
              "OK  copy  S:\\DISK1\\b.txt, D:\\INST\\sub\\b.txt, 4/30/97, 4:00:00 AM, FSysError = 0\r\n"
              "ERR copy  S:\\DISK1\\none.txt, D:\\INST\\sub\\none.txt, FSysError = 3351\r\n");
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\a.txt")), "alpha");
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\b.txt")), "beta");
    // The path is in upper case while the file was written as sub\b.txt, so the lookup must ignore
    // case.
    const FileStat stat(DirEntry("D:\\INST\\SUB\\B.TXT"));
    EXPECT_EQ(stat.DateModified().GetDate(), 19970430u);
    EXPECT_EQ(stat.TimeModified().GetHour(), 4u);
    EXPECT_EQ(stat.TimeModified().GetMin(), 0u);
    // A copy without a date must not pick up the 1997 stamp of its neighbour; its real date is not
    // fixed, so just the year is ruled out.
    EXPECT_NE(FileStat(DirEntry("D:\\INST\\SUB\\A.TXT")).DateModified().GetYear(), 1997u);
}

TEST_F(CopyTest, TheOverwriteRules)
{
    struct Case
    {
        USHORT style;
        bool present;
        bool copied;
    };
    // Style 0 copies either way, KO_FILE_DONT_OVERWRITE needs the target absent, and
    // KO_FILE_OVERWRITE_ONLY needs it present. The last row shows that the version check still
    // lets "new" replace a plain text file.
    const Case cases[] = {
        {0, true, true},
        {0, false, true},
        {KO_FILE_DONT_OVERWRITE, true, false},
        {KO_FILE_DONT_OVERWRITE, false, true},
        {KO_FILE_OVERWRITE_ONLY, true, true},
        {KO_FILE_OVERWRITE_ONLY, false, false},
        {KO_FILE_CHECK_VERSION, true, true},
    };
    WriteHost(Host("S:\\DISK1\\f"), "new");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.present ? ", present" : ", absent"));
        // Removing all of INST also removes setup.log, which would otherwise keep the lines of the
        // case before and spoil the Body comparison.
        std::filesystem::remove_all(Host("D:\\INST"));
        std::filesystem::create_directories(Host("D:\\INST\\sub"));
        if (c.present)
            WriteHost(Host("D:\\INST\\sub\\f"), "old");
        // A new engine for each case, so that no run list or error count carries over.
        ScriptedEngine engine;
        engine.SetFromNetwork(TRUE);
        auto* action =
            new KoCopyAction(&engine, nullptr, String(""), String("f"), String("sub"), String("f"));
        KoFileStyles bits;
        bits.Set(c.style);
        action->SetFileValues(Date(ULONG(0)), Time(LONG(0)), bits, 0);
        engine.GetRunList().Insert(action, ULONG(0));
        // A copy held back by its style is no failure: the run succeeds, nothing is logged, and
        // the action's done flag stays unset.
        EXPECT_TRUE(engine.Execute(m_env));
        EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\f")), c.copied ? "new" : (c.present ? "old" : ""));
        EXPECT_EQ(Body(), c.copied ? "OK  copy  S:\\DISK1\\f, D:\\INST\\sub\\f, FSysError = 0\r\n" : "");
        EXPECT_EQ(action->GetDone() != FALSE, c.copied);
    }
}

TEST_F(CopyTest, TheSiblingHasANameEveryFileSystemTakes)
{
    struct Case
    {
        const char *target, *sibling;
    };
    // The last extension gives way to ~KO and the base is cut to eight characters, so
    // longer_name.text becomes longer_n.~KO. A dot in a directory name does not count, as D:\A.B\x
    // shows, and a.b.c loses just its last part.
    const Case cases[] = {
        {"D:\\INST\\readme.txt", "D:\\INST\\readme.~KO"},
        {"D:\\INST\\f", "D:\\INST\\f.~KO"},
        {"D:\\INST\\longer_name.text", "D:\\INST\\longer_n.~KO"},
        {"D:\\A.B\\x", "D:\\A.B\\x.~KO"},
        {"D:\\INST\\a.b.c", "D:\\INST\\a.b.~KO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KoCopyAction::PartialName(String(c.target)), c.sibling);
    // On FAT, where a name has one dot and at most 8.3 characters.
    m_env.SetInstallDir(String("F:\\INST"));
    WriteHost(Host("S:\\DISK1\\readme.txt"), "text");
    // SetUp made the sub directory on D: alone, so the new install directory needs its own.
    std::filesystem::create_directories(Host("F:\\INST\\sub"));
    Copy("readme.txt");
    EXPECT_TRUE(m_engine.Execute(m_env)) << Log();
    EXPECT_EQ(ReadHost(Host("F:\\INST\\sub\\readme.txt")), "text");
}

TEST_F(CopyTest, AReadOnlyTargetAndAStaleSiblingAreReplaced)
{
    WriteHost(Host("S:\\DISK1\\f"), "new");
    WriteHost(Host("D:\\INST\\sub\\f"), "old");
    // The leftover is longer than "new", so a sibling that was written over without being cut to
    // length would leave a tail in the result.
    WriteHost(Host("D:\\INST\\sub\\" + std::string(KoCopyAction::PartialName(String("f")).GetStr())),
              "a torso of a killed run, longer than the file");
    // Both the target and the leftover sibling are read-only, so the copy has to get past the
    // attribute twice: once to write the sibling and once to put it in place.
    ASSERT_TRUE(SetReadOnly("D:\\INST\\SUB\\F", true));
    ASSERT_TRUE(SetReadOnly(KoCopyAction::PartialName(String("D:\\INST\\SUB\\F")).GetStr(), true));
    Copy("f");
    EXPECT_TRUE(m_engine.Execute(m_env));
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\f")), "new");
    EXPECT_FALSE(DirEntry(KoCopyAction::PartialName(String("D:\\INST\\SUB\\F"))).Exists());
}

TEST_F(CopyTest, ACancelInsideTheCopyFailsAndRemovesThePartialFile)
{
    WriteHost(Host("S:\\DISK1\\big"), std::string(3 << 20, 'b'));
    std::vector<std::string> trace;
    // The user cancels once a MiB is copied: the handler runs while the engine dispatches the
    // waiting messages after a block.
    LinkCounter progress;
    // Keeps the handler from posting a second event, since the progress link is called again while
    // the count is above one MiB.
    bool posted = false;
    progress.inside = [&posted](KoEngine& e)
    {
        if (e.GetCopyDone() > (1u << 20) && !posted)
            posted = Application::PostUserEvent(1) != 0;
    };
    // The cancel arrives through the message queue, so it takes effect only if the copy itself
    // dispatches messages between blocks.
    m_gui.app.onUserEvent = [this](ULONG) { m_engine.SetCancelled(); };
    m_engine.SetProgressHdl(progress.Get());
    Copy("big");
    Stage(new ScriptedAction(&m_engine, "after", &trace));
    EXPECT_FALSE(m_engine.Execute(m_env));
    // One MiB is 256 blocks of 4096 bytes, and the event is posted once the count is above that,
    // so more than 256 progress calls must have come.
    EXPECT_GT(progress.calls, 256);
    EXPECT_LE(m_engine.GetCopyDone(), (1u << 20) + 4096) << "the copier stops within a block";
    EXPECT_FALSE(std::filesystem::exists(Host("D:\\INST\\sub\\big")));
    EXPECT_TRUE(std::filesystem::is_empty(Host("D:\\INST\\sub"))) << "nothing written is left";
    // The cancelled copy is logged with code 283 and counted as one error, but the failure hook is
    // not asked and the next action does not run.
    EXPECT_EQ(Body(), "ERR copy  S:\\DISK1\\big, D:\\INST\\sub\\big, FSysError = 283\r\n");
    EXPECT_EQ(m_engine.failedCalls, 0);
    EXPECT_EQ(m_engine.GetErrorCount(), 1u);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(m_gui.app.userEvents, std::vector<ULONG>{1});
}

TEST_F(EngineTest, ASkippedFileFailsItsCopy)
{
    KoDataCarrier carrier(String("c"), nullptr);
    carrier.SetString(String("Name"), String("Disk 2"));
    carrier.SetInteger(String("DiskNo"), 2);
    // The path has no digits to exchange for the disk number, so the search asks for the disk at
    // once.
    m_env.SetSourcePath(String("S:\\CD"));
    std::vector<std::string> trace;
    Stage(new KoCopyAction(&m_engine, &carrier, String(""), String("f"), String(""), String("f")));
    Stage(new ScriptedAction(&m_engine, "after", &trace));
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(m_engine.askedNames, std::vector<std::string>{""});
    EXPECT_EQ(m_engine.failedCalls, 1);
    // The failure hook is asked once and the run goes on to the next action. The log has no "ERR
    // copy" line, because the copy never began.
    EXPECT_EQ(trace, std::vector<std::string>{"after"});
    EXPECT_EQ(Body(), "change disk: 2\r\nmissing: f\r\n");
}

TEST_F(EngineTest, ACancelledDiskChangeEndsTheRun)
{
    KoDataCarrier carrier(String("c"), nullptr);
    carrier.SetString(String("Name"), String("Disk 2"));
    carrier.SetInteger(String("DiskNo"), 2);
    m_env.SetSourcePath(String("S:\\CD"));
    m_engine.diskAnswers = {KO_DISK_CANCEL};
    std::vector<std::string> trace;
    m_engine.GetRunList().Insert(
        new KoCopyAction(&m_engine, &carrier, String(""), String("f"), String(""), String("f")), ULONG(0));
    m_engine.GetRunList().Insert(new ScriptedAction(&m_engine, "after", &trace), ULONG(1));
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_TRUE(m_engine.IsCancelled());
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(m_engine.failedCalls, 0) << "a cancelled run asks nothing more";
    EXPECT_EQ(m_engine.askedCarriers, std::vector<std::string>{"Disk 2"});
    // The mark has no line end of its own: the next line continues it.
    EXPECT_EQ(Body(), "change disk: 2\r\n*** canceled *** ");
    // The last 14 characters are the footer: ten for "Errors = 1" and two line ends of two each.
    // The cancelled disk change counts as an error even though the hook was not asked.
    EXPECT_EQ(Log().substr(Log().size() - 14), "\r\nErrors = 1\r\n");
}

TEST_F(EngineTest, StagedActionsRunInListOrder)
{
    std::vector<std::string> trace;
    auto scripted = [&](const char* name) { return new ScriptedAction(&m_engine, name, &trace); };
    KoDataCarrier disk1(String("d1"), nullptr), disk2(String("d2"), nullptr);
    disk1.SetInteger(String("DiskNo"), 1);
    disk2.SetInteger(String("DiskNo"), 2);
    // Overrides Execute to note its name, so no file is needed, while AddCopyAction still receives
    // a real KoCopyAction with its carrier.
    struct TracedCopy : KoCopyAction
    {
        TracedCopy(KoEngine* e, KoDataCarrier* c, const char* n, std::vector<std::string>* t)
            : KoCopyAction(e, c, String(""), String(n), String(""), String(n)), name(n), trace(t)
        {
        }
        BOOL Execute(KoEnvironment&) override
        {
            trace->push_back(name);
            return TRUE;
        }
        std::string name;
        std::vector<std::string>* trace;
    };
    m_engine.AddLateAction(scripted("late"));
    m_engine.AddGeneralAction(scripted("general"));
    // The copies are added with the disks mixed. They run grouped by disk, disk 1 ahead of disk 2
    // although disk 2 came first, and in the order added within a disk.
    m_engine.AddCopyAction(new TracedCopy(&m_engine, &disk2, "copy2a", &trace));
    m_engine.AddCopyAction(new TracedCopy(&m_engine, &disk1, "copy1a", &trace));
    m_engine.AddCopyAction(new TracedCopy(&m_engine, &disk2, "copy2b", &trace));
    // Without a carrier the copy belongs to no disk group: it runs after those, ahead of
    // "general", which was added earlier, and behind "generalFirst", which is inserted later.
    m_engine.AddCopyAction(new TracedCopy(&m_engine, nullptr, "nocarrier", &trace));
    m_engine.AddCopyAction(new TracedCopy(&m_engine, &disk1, "copy1b", &trace));
    m_engine.AddDirAction(scripted("dir"));
    m_engine.InsertFirstDirAction(scripted("first"));
    m_engine.InsertFirstGeneralAction(scripted("generalFirst"));
    m_engine.GetProfileItemList().Insert(scripted("profile"), ULONG(0));
    m_engine.FlushActions();
    // Added after the flush, this directory action can no longer join the others in front and runs
    // last. Execute picks it up without a second FlushActions.
    m_engine.AddDirAction(scripted("afterFlush"));
    EXPECT_TRUE(m_engine.Execute(m_env));
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "dir", "copy1a", "copy1b", "copy2a", "copy2b",
                                               "generalFirst", "nocarrier", "general", "late", "profile",
                                               "afterFlush"}));
}
} // namespace

// The file there stays until its successor is complete: a source that cannot be read leaves it.
TEST_F(CopyTest, ASourceThatFailsToReadLeavesTheInstalledFile)
{
    WriteHost(Host("D:\\INST\\sub\\gone.txt"), "installed");
    Copy("gone.txt");
    EXPECT_FALSE(m_engine.Execute(m_env));
    EXPECT_EQ(Body(), "ERR copy  S:\\DISK1\\gone.txt, D:\\INST\\sub\\gone.txt, FSysError = 3351\r\n");
    EXPECT_EQ(ReadHost(Host("D:\\INST\\sub\\gone.txt")), "installed");
    // One entry means the installed file alone: no sibling is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Host("D:\\INST\\sub")),
                            std::filesystem::directory_iterator()),
              1);
}
