// Sound against the fake multimedia module: times, errors, plays on the virtual clock with their
// notices and loops, and the system alarms of Beep.
#include "gui/app/Sound.h"
#include "gui/app/tests/AppTestSupport.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/WinInput.h"
#include "os2/testing/MultimediaTesting.h"

namespace
{
using os2::testing::MciCall;

class CountingSound : public Sound
{
public:
    void Notify() override
    {
        // The value is stored before the base class handles the notice, so each entry is the one
        // this call was made for.
        notices.push_back(GetLastNotification());
        Sound::Notify();
    }
    std::vector<ULONG> notices;
};

class SoundTest : public apptest::AppTest
{
public:
    void SetUp() override
    {
        AppTest::SetUp();
        os2::testing::FakeMultimedia fake;
        fake.sounds["C:\\DING.WAV"] = 300;
        fake.sounds["C:\\LONG.WAV"] = 5000;
        // Four hours is 14400000 ms, which leaves room for the two-hour end time used in the range
        // test.
        fake.sounds["C:\\HOURS.WAV"] = 4 * 3600000;
        Install(fake);
    }
    // Puts a new fake in place for the sounds that follow; tests call it again to change lengths
    // or errors.
    void Install(const os2::testing::FakeMultimedia& fake)
    {
        Sound::ImplDeInit(); // the module is looked for again by the next sound
        os2::testing::InstallFakeMultimedia(fake);
    }
    // Moves the virtual clock and hands the messages that fall due to the application's
    // dispatcher. Notices reach a Sound this way, so no test has to wait in real time.
    void Advance(ULONG ms)
    {
        driver.Advance(ms, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    std::vector<USHORT> Messages() const
    {
        std::vector<USHORT> out;
        for (const MciCall& c : os2::testing::MciCalls())
            out.push_back(c.message);
        return out;
    }
    // Searches all calls and keeps the latest match. If there is none, the result is a zeroed
    // call, which looks the same as one with zero fields.
    MciCall Last(USHORT message) const
    {
        MciCall found{};
        for (const MciCall& c : os2::testing::MciCalls())
            if (c.message == message)
                found = c;
        return found;
    }
};

TEST_F(SoundTest, TimesBecomeMillisecondsAndImpossibleRangesAreRefused)
{
    struct Case
    {
        Time time;
        ULONG ms;
    };
    // The last part of a Time is in hundredths: 1 second and 50 hundredths are 1500 ms, and
    // 1:02:03.04 is 3723040 ms. Time(-102) is minus 1.02 seconds; its sign is dropped, giving
    // 1020.
    const Case cases[] = {
        {Time(0, 0, 1, 50), 1500}, {Time(1, 2, 3, 4), 3723040}, {Time(-102), 1020}, {Time(0), 0}};
    for (const Case& c : cases)
    {
        CountingSound s;
        s.SetSoundName("C:\\HOURS.WAV");
        ASSERT_TRUE(s.SetEndTime(Time(2, 0, 0, 0)));
        ASSERT_TRUE(s.SetStartTime(c.time)) << c.ms;
        ASSERT_TRUE(s.Play(FALSE)) << c.ms;
        const MciCall play = Last(MCI_PLAY);
        // A start of zero may be sent without MCI_FROM, so a missing flag counts as 0.
        EXPECT_EQ((play.flags & MCI_FROM) ? play.from : 0u, c.ms);
        EXPECT_EQ(play.to, 7200000u);
    }
    CountingSound s;
    ASSERT_TRUE(s.SetStartTime(Time(0, 0, 2, 0)));
    ASSERT_TRUE(s.SetEndTime(Time(0, 0, 3, 0)));
    // With a range of 2 to 3 seconds, an end at 1 second and a start at 4 are both refused,
    // because the start would lie after the end.
    EXPECT_FALSE(s.SetEndTime(Time(0, 0, 1, 0)));
    EXPECT_EQ(s.GetLastError(), SOUNDERR_RANGE);
    EXPECT_FALSE(s.SetStartTime(Time(0, 0, 4, 0)));
    s.ClearError();
    EXPECT_EQ(s.GetLastError(), SOUNDERR_NONE);
    s.SetSoundName("C:\\LONG.WAV");
    ASSERT_TRUE(s.Play(TRUE));
    const MciCall play = Last(MCI_PLAY);
    EXPECT_EQ(play.flags, MCI_NOTIFY | MCI_FROM | MCI_TO); // the old range stayed
    EXPECT_EQ(play.from, 2000u);
    EXPECT_EQ(play.to, 3000u);
}

TEST_F(SoundTest, MultimediaErrorsMapToSoundErrors)
{
    const std::pair<ULONG, SoundError> table[] = {{0, 0},    {5010, 3}, {5032, 4}, {5020, 10}, {5031, 9},
                                                  {5022, 3}, {5016, 3}, {5025, 5}, {5019, 5},  {5006, 6},
                                                  {5007, 9}, {5008, 7}, {5026, 2}, {5018, 8},  {5001, 1}};
    for (const auto& [mci, error] : table)
        EXPECT_EQ(Sound::MapError(mci), error) << mci;
    // Through a device: the failing command's error stays until the next Play.
    struct Case
    {
        const char* name;
        // The command that the fake makes fail, with the error below; 0 means none is forced, and
        // then the unknown file name causes the failure.
        USHORT failing;
        ULONG error;
        BOOL played;
        SoundError expect;
    };
    // A failing MCI_PLAY makes Play return FALSE, but a failing MCI_SET does not stop the sound:
    // Play returns TRUE and the error can still be read afterwards.
    const Case cases[] = {{"C:\\NONE.WAV", 0, 0, FALSE, 5},
                          {"C:\\DING.WAV", MCI_PLAY, 5026, FALSE, 2},
                          {"C:\\DING.WAV", MCI_SET, 5032, TRUE, 4}};
    for (const Case& c : cases)
    {
        os2::testing::FakeMultimedia fake;
        fake.sounds["C:\\DING.WAV"] = 300;
        if (c.failing)
            fake.errors[c.failing] = c.error;
        Install(fake);
        CountingSound s;
        s.SetSoundName(c.name);
        EXPECT_EQ(s.Play(TRUE), c.played) << c.name << c.failing;
        EXPECT_EQ(s.GetLastError(), c.expect) << c.name << c.failing;
    }
}

TEST_F(SoundTest, APlayNotifiesAtItsEndAndLoopsWhileAsked)
{
    CountingSound s;
    s.SetSoundName("C:\\DING.WAV");
    EXPECT_TRUE(s.SetLoopMode(TRUE));
    ASSERT_TRUE(s.Play(TRUE));
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(Messages(), (std::vector<USHORT>{MCI_OPEN, MCI_SET, MCI_PLAY}));
    EXPECT_EQ(Last(MCI_OPEN).flags, MCI_READONLY | MCI_OPEN_ELEMENT | MCI_WAIT);
    EXPECT_EQ(Last(MCI_SET).item, MCI_FORMAT_MILLISECONDS);
    // Playing already: nothing is sent again.
    EXPECT_TRUE(s.Play(TRUE));
    EXPECT_EQ(Messages().size(), 3u);
    // The sound lasts 300 ms, so at 299 no notice may have come and one more millisecond must
    // bring it.
    Advance(299);
    EXPECT_TRUE(s.notices.empty());
    Advance(1);
    EXPECT_EQ(s.notices, std::vector<ULONG>{SOUND_NOTIFY_ENDED});
    EXPECT_TRUE(s.IsPlaying()); // again from the start
    // A loop sends only a seek and a new play to the device that is already open; it does not open
    // it or set the time format again.
    EXPECT_EQ(Messages(), (std::vector<USHORT>{MCI_OPEN, MCI_SET, MCI_PLAY, MCI_SEEK, MCI_PLAY}));
    Advance(300);
    EXPECT_EQ(s.notices.size(), 2u);
    // Switching the loop off does not cut the pass in progress. It ends after its 300 ms with a
    // third notice, and no new pass follows.
    s.SetLoopMode(FALSE);
    Advance(300);
    EXPECT_EQ(s.notices.size(), 3u);
    EXPECT_FALSE(s.IsPlaying());
    Advance(1000);
    EXPECT_EQ(s.notices.size(), 3u);
}

TEST_F(SoundTest, StopPauseAndNameChanges)
{
    CountingSound s;
    s.SetSoundName("C:\\LONG.WAV");
    ASSERT_TRUE(s.Play(TRUE));
    Advance(1000);
    EXPECT_TRUE(s.Pause());
    EXPECT_FALSE(s.IsPlaying());
    // The earlier open and play are cleared so that the list shows only what resuming sends.
    os2::testing::ClearMciCalls();
    // A paused sound plays on where it stopped: no seek.
    ASSERT_TRUE(s.Play(TRUE));
    EXPECT_EQ(Messages(), std::vector<USHORT>{MCI_PLAY});
    Advance(100);
    EXPECT_TRUE(s.Stop());
    // The abort notice arrives as a message, so the clock must move a little before it can be
    // read.
    Advance(10);
    EXPECT_EQ(s.GetLastNotification(), SOUND_NOTIFY_ABORTED);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(os2::testing::OpenMciDevices(), 0u);
    EXPECT_TRUE(s.Stop()); // nothing open
    // Len opens for the query and closes again; a new name closes the device first.
    EXPECT_EQ(s.Len(), Time(0, 0, 5, 0));
    EXPECT_EQ(os2::testing::OpenMciDevices(), 0u);
    ASSERT_TRUE(s.Play(FALSE));
    EXPECT_EQ(os2::testing::OpenMciDevices(), 1u);
    s.SetSoundName("C:\\DING.WAV");
    // The fake's 300 ms come back as 30 hundredths. The device count must be 0 afterwards, so
    // neither the earlier play nor the query leaves a device open.
    EXPECT_EQ(s.Len(), Time(0, 0, 0, 30));
    EXPECT_EQ(os2::testing::OpenMciDevices(), 0u);
    {
        // The sound goes out of scope while it is still playing, and its destructor has to close
        // the device.
        CountingSound t;
        t.SetSoundName("C:\\DING.WAV");
        ASSERT_TRUE(t.Play(TRUE));
        EXPECT_EQ(os2::testing::OpenMciDevices(), 1u);
    }
    EXPECT_EQ(os2::testing::OpenMciDevices(), 0u);
}

TEST_F(SoundTest, WithoutMultimediaEverythingFailsWithNotSupported)
{
    struct Case
    {
        bool module;
        bool entry;
    };
    // First there is no module at all, then one that loads but does not export its entry. Both
    // must end in the same error.
    const Case cases[] = {{false, false}, {true, false}};
    for (const Case& c : cases)
    {
        // The reset makes the next sound look for the module again instead of using what an
        // earlier one found.
        Sound::ImplDeInit();
        os2::testing::RemoveFakeMultimedia();
        if (c.module)
        {
            os2::testing::FakeMultimedia fake;
            fake.exportEntry = c.entry;
            os2::testing::InstallFakeMultimedia(fake);
        }
        Sound s;
        s.SetSoundName("C:\\DING.WAV");
        EXPECT_FALSE(s.Play(TRUE)) << c.module;
        EXPECT_EQ(s.GetLastError(), SOUNDERR_NOTSUPPORTED) << c.module;
        EXPECT_EQ(s.Len(), Time(0));
        EXPECT_FALSE(s.IsPlaying());
        // Stop still succeeds, since no device was opened.
        EXPECT_TRUE(s.Stop());
    }
}

TEST_F(SoundTest, BeepSoundsTheAlarmOfItsType)
{
    // Only warnings and errors have an alarm of their own; the other types, including the unknown
    // 99, fall back to WA_NOTE.
    const std::pair<SoundType, ULONG> table[] = {{SOUND_WARNING, WA_WARNING}, {SOUND_ERROR, WA_ERROR},
                                                 {SOUND_DEFAULT, WA_NOTE},    {SOUND_INFO, WA_NOTE},
                                                 {SOUND_QUERY, WA_NOTE},      {99, WA_NOTE}};
    for (const auto& [type, alarm] : table)
    {
        // The counts carry over from earlier beeps, so the change is checked: the expected alarm
        // rises by one and the other two stay the same.
        ULONG before[3];
        for (ULONG a = 0; a < 3; ++a)
            before[a] = os2::pm::AlarmCount(a);
        Sound::Beep(type);
        for (ULONG a = 0; a < 3; ++a)
            EXPECT_EQ(os2::pm::AlarmCount(a), before[a] + (a == alarm ? 1 : 0)) << type;
    }
}
} // namespace
