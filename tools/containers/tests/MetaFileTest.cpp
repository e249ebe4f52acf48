/*
 * Tests recording, playback, sharing and labels of MetaFile by means of one global log. Actions
 * write to it when they run and when they are destroyed, and LinkerFile writes each link and
 * unlink, so a test can check order and lifetime by comparing strings. The fixture empties the log
 * before each test, and tests clear it again between phases to look at one step alone.
 */
#include "tools/containers/MetaFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> g_log;

// Instances are created with new and handed over to a MetaFile, which shares them by reference
// count. The "~id" entry therefore marks the moment the last holder let go. The id doubles as the
// action type, so GetType identifies an instance.
class LoggingAction : public MetaAction
{
public:
    explicit LoggingAction(int id) : MetaAction(USHORT(id)), m_id(id) {}
    ~LoggingAction() override
    {
        // Appended in steps: GCC 12 warns falsely about "~" + std::string in release builds.
        std::string entry(1, '~');
        entry += std::to_string(m_id);
        g_log.push_back(entry);
    }
    void Execute(void* output) override
    {
        g_log.push_back(std::to_string(m_id) + "@" +
                        std::to_string(reinterpret_cast<std::uintptr_t>(output)));
    }

private:
    int m_id;
};

class LinkerFile : public MetaFile
{
public:
    using MetaFile::MetaFile;
    // Stop has to run here: once the base destructor runs, virtual calls no longer reach this
    // class, and the closing unlink would not be logged.
    ~LinkerFile() override { Stop(); }
    void Linker(void* output, BOOL link) override
    {
        g_log.push_back((link ? "link " : "unlink ") +
                        std::to_string(reinterpret_cast<std::uintptr_t>(output)));
    }
};

void* Out(std::uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

class MetaFileTest : public ::testing::Test
{
protected:
    void SetUp() override { g_log.clear(); }
};

TEST_F(MetaFileTest, PlaysEveryActionOnceAndStaysOnTheLast)
{
    {
        MetaFile mf;
        for (int i = 1; i <= 3; ++i)
            mf.AddAction(new LoggingAction(i));
        // Play starts at the current action, so a full playback needs a rewind first.
        mf.WindStart();
        mf.Play(Out(9));
        EXPECT_EQ(g_log, (std::vector<std::string>{"1@9", "2@9", "3@9"}));
        EXPECT_EQ(mf.GetCurAction()->GetType(), 3);
        g_log.clear();
        mf.WindStart();
        // Plays the first two actions only. The next call carries on with the third, which is why
        // that one is logged with output 7.
        mf.Play(Out(8), 2);
        mf.Play(Out(7));
        EXPECT_EQ(g_log, (std::vector<std::string>{"1@8", "2@8", "3@7"}));
        g_log.clear();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"~1", "~2", "~3"}));
}

// A nonzero result tells Play to skip the action. An empty Link gives 0, so resetting the hook
// lets everything through again.
LONG SkipAll(void*, void*)
{
    return 1;
}

TEST_F(MetaFileTest, AHookThatRefusesSkipsButStillAdvances)
{
    MetaFile mf;
    mf.AddAction(new LoggingAction(1));
    mf.AddAction(new LoggingAction(2));
    mf.SetHookHdl(Link(nullptr, &SkipAll));
    mf.WindStart();
    mf.Play(Out(1));
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(mf.GetCurAction()->GetType(), 2);
    MetaFile target;
    mf.WindStart();
    mf.Play(target);
    EXPECT_EQ(target.GetActionCount(), 0u);
    mf.SetHookHdl(Link());
    mf.WindStart();
    // Playing into another MetaFile runs nothing; it adds the same actions to the target, hence
    // the count of 2 below.
    mf.Play(target);
    EXPECT_EQ(target.GetActionCount(), 2u);
    EXPECT_EQ(mf.GetAction(0)->GetRefCount(), 2);
}

TEST_F(MetaFileTest, CopiesShareActionsAndDestroyEachOnce)
{
    // Kept only to read the reference count. The pointer is valid as long as one of the files
    // below holds the action.
    auto* a = new LoggingAction(1);
    {
        MetaFile first;
        first.AddAction(a);
        first.AddAction(new LoggingAction(2));
        first.AddAction(new LoggingAction(3));
        {
            MetaFile second(first);
            EXPECT_EQ(a->GetRefCount(), 2);
            MetaFile third;
            third.AddAction(new LoggingAction(4));
            // Assignment releases what the target held: action 4 has no other owner and is
            // destroyed.
            third = first;
            EXPECT_EQ(a->GetRefCount(), 3);
            // Self-assignment must not release the actions before taking them over again.
            third = third;
            EXPECT_EQ(third.GetActionCount(), 3u);
        }
        EXPECT_EQ(g_log, (std::vector<std::string>{"~4"}));
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"~4", "~1", "~2", "~3"}));
}

TEST_F(MetaFileTest, ReplaceActionReleasesTheOldOneAndOutOfRangeTheNewOne)
{
    MetaFile mf;
    mf.AddAction(new LoggingAction(1));
    mf.ReplaceAction(new LoggingAction(2), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"~1"}));
    // Position 1 is out of range with one action. Ownership has passed all the same, so the
    // rejected action is destroyed at once.
    mf.ReplaceAction(new LoggingAction(3), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"~1", "~3"}));
    EXPECT_EQ(mf.GetActionCount(), 1u);
    EXPECT_EQ(mf.GetAction(0)->GetType(), 2);
}

TEST_F(MetaFileTest, LinkerFollowsEveryRecordingTransition)
{
    LinkerFile mf;
    mf.Record(Out(1));
    EXPECT_EQ(g_log, (std::vector<std::string>{"link 1"}));
    g_log.clear();
    // Recording to a new output first ends the old recording, so the unlink comes before the link.
    mf.Record(Out(2));
    EXPECT_EQ(g_log, (std::vector<std::string>{"unlink 1", "link 2"}));
    g_log.clear();
    mf.Pause(TRUE);
    // Pausing twice must unlink only once, and the Stop further down finds the output already
    // unlinked.
    mf.Pause(TRUE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"unlink 2"}));
    mf.AddAction(new LoggingAction(5));
    mf.WindStart();
    mf.Play(Out(3)); // refused while recording
    g_log.clear();
    mf.Stop();
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(mf.IsRecord());
    mf.Record(Out(4));
    mf.Pause(TRUE);
    mf.Pause(FALSE);
    {
        // The copy takes over the recording state, and its destructor stops it. Whatever that logs
        // is cleared before the next check.
        LinkerFile copy(mf);
        EXPECT_TRUE(copy.IsRecord());
    }
    g_log.clear();
    mf.Stop();
    EXPECT_EQ(g_log, (std::vector<std::string>{"unlink 4"}));
    mf.Stop();
    EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(MetaFileTest, Labels)
{
    MetaFile mf;
    EXPECT_EQ(mf.GetLabelCount(), 0u);
    EXPECT_EQ(mf.GetLabel(0), String());
    EXPECT_TRUE(mf.InsertLabel(String("start"), 0));
    EXPECT_TRUE(mf.InsertLabel(String("end"), 7));
    // A duplicate name is refused and the first position, 7, stays. The position need not match an
    // existing action, as this file has none.
    EXPECT_FALSE(mf.InsertLabel(String("end"), 9));
    EXPECT_EQ(mf.GetActionPos(String("end")), 7u);
    EXPECT_EQ(mf.GetActionPos(String("middle")), 0xFFFFFFFFu);
    mf.RenameLabel(String("end"), String("last"));
    EXPECT_EQ(mf.GetLabel(1), String("last"));
    MetaFile copy(mf);
    mf.RemoveLabel(String("start"));
    EXPECT_EQ(mf.GetLabelCount(), 1u);
    EXPECT_EQ(copy.GetLabelCount(), 2u);
    mf.Clear();
    EXPECT_EQ(mf.GetLabelCount(), 0u);
}

} // namespace
