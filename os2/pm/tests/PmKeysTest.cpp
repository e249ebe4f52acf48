// How a key travels: packing, addressing at retrieval, accelerators up to the frame, then the
// focus window and its owners.
#include "os2/pm/PmControl.h"
#include "os2/pm/WinFrame.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/tests/PmTestSupport.h"

namespace
{
using pmtest::PmTest;
using pmtest::TakeSeen;

// The fields of one WM_CHAR: flags, repeat count and scan code from mp1, character and virtual key
// from mp2.
struct Packed
{
    USHORT fs;
    UCHAR repeat;
    UCHAR scan;
    USHORT ch;
    USHORT vk;
};

// Filled by KeyProc in order of arrival. Being global it outlives a test, so SetUp empties it.
std::vector<Packed> g_keys;

// Answering TRUE marks the key as handled, which keeps it from travelling on to an owner.
MRESULT KeyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR)
    {
        g_keys.push_back({CharFlags(mp1), CharRepeat(mp1), CharScan(mp1), CharCode(mp2), CharVKey(mp2)});
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PmKeysTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        g_keys.clear();
        ASSERT_TRUE(WinRegisterClass(m_hab, "KEY", &KeyProc, 0, 0));
    }
};

TEST_F(PmKeysTest, TheDriverPacksKeysAsAKeyboardGivesThem)
{
    const HWND w =
        WinCreateWindow(HWND_DESKTOP, "KEY", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, w));
    const USHORT vkPress = KC_VIRTUALKEY | KC_SCANCODE;
    struct Case
    {
        const char* what;
        std::function<BOOL()> send;
        Packed press;
    };
    // Spells out the press alone. Ctrl and Alt keep the character code but lose KC_CHAR, while
    // Shift keeps it. Shift+Tab turns into VK_BACKTAB. F24 has scan code 0 and carries KC_SCANCODE
    // all the same.
    const Case cases[] = {
        {"Ctrl+A", [&] { return m_driver.Char('a', KC_CTRL); }, {KC_SCANCODE | KC_CTRL, 1, 0x1E, 'a', 0}},
        {"Alt+A", [&] { return m_driver.Char('a', KC_ALT); }, {KC_SCANCODE | KC_ALT, 1, 0x1E, 'a', 0}},
        {"Shift+8",
         [&] { return m_driver.Char('*', KC_SHIFT); },
         {KC_SCANCODE | KC_SHIFT | KC_CHAR, 1, 0x09, '*', 0}},
        {"Shift+Tab",
         [&] { return m_driver.Key(VK_TAB, KC_SHIFT); },
         {vkPress | KC_SHIFT | KC_CHAR, 1, 0x0F, '\t', VK_BACKTAB}},
        {"Down held, repeat 3", [&] { return m_driver.Key(VK_DOWN, 0, 3); }, {vkPress, 3, 0x50, 0, VK_DOWN}},
        {"F24", [&] { return m_driver.Key(VK_F24); }, {vkPress, 1, 0, 0, 55}},
    };
    for (const Case& c : cases)
    {
        g_keys.clear();
        ASSERT_TRUE(c.send()) << c.what;
        m_driver.Pump();
        // One press and one release; a repeat of 3 is a count inside the single press, not three
        // messages.
        ASSERT_EQ(g_keys.size(), 2u) << c.what;
        EXPECT_EQ(g_keys[0].fs, c.press.fs) << c.what;
        EXPECT_EQ(g_keys[0].repeat, c.press.repeat) << c.what;
        EXPECT_EQ(g_keys[0].scan, c.press.scan) << c.what;
        EXPECT_EQ(g_keys[0].ch, c.press.ch) << c.what;
        EXPECT_EQ(g_keys[0].vk, c.press.vk) << c.what;
        // The release repeats the flags of its press and adds two: the key goes up, and it was
        // down before.
        EXPECT_EQ(g_keys[1].fs, c.press.fs | KC_KEYUP | KC_PREVDOWN) << c.what;
    }
    EXPECT_EQ(VK_ENDDRAG, 56);
}

TEST_F(PmKeysTest, AcceleratorsAreAskedUpToTheFrameThenTheKeyGoesToTheFocusAndItsOwners)
{
    ULONG fcf = FCF_TITLEBAR;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "REC", "F", 0, 0, 0, &client);
    ASSERT_NE(client, 0u);
    // A child owned by the client; the client is owned by the frame.
    const HWND child =
        WinCreateWindow(client, "REC", "", WS_VISIBLE, 0, 0, 5, 5, client, HWND_TOP, 7, nullptr, nullptr);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, child));
    m_driver.Pump();
    // The frame does not use the recording class, so its messages are watched through the driver.
    // TakeSeen then clears what the setup recorded.
    m_driver.Spy(frame);
    TakeSeen();
    ASSERT_TRUE(os2::pm::InjectKey(KC_CHAR, 1, 0x1E, 'a', 0));
    m_driver.Pump();
    std::vector<std::pair<HWND, ULONG>> keyMessages;
    for (const auto& s : TakeSeen())
        if (s.msg == WM_TRANSLATEACCEL || s.msg == WM_CHAR)
            keyMessages.emplace_back(s.hwnd, s.msg);
    // Two passes over the same chain. First child, client and frame are asked for an accelerator;
    // as none takes the key, it goes to the child and is handed from owner to owner. The frame's
    // part in both passes is counted separately below.
    const std::vector<std::pair<HWND, ULONG>> expected = {
        {child, WM_TRANSLATEACCEL}, {client, WM_TRANSLATEACCEL}, {child, WM_CHAR}, {client, WM_CHAR}};
    EXPECT_EQ(keyMessages, expected);
    const auto frameMsgs = m_driver.MessageNumbers(frame);
    EXPECT_EQ(std::count(frameMsgs.begin(), frameMsgs.end(), WM_TRANSLATEACCEL), 1);
    EXPECT_EQ(std::count(frameMsgs.begin(), frameMsgs.end(), WM_CHAR), 1) << "the client's owner";
}

// Acts as a frame whose accelerator matches any key. mp1 points to the message being retrieved, so
// writing to it changes what the retrieving call returns; TRUE reports the translation.
MRESULT AccelFrame(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_TRANSLATEACCEL)
    {
        QMSG* q = static_cast<QMSG*>(PVOIDFROMMP(mp1));
        q->msg = WM_COMMAND;
        q->mp1 = MPFROMSHORT(42);
        q->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        return MRFROMLONG(TRUE);
    }
    return WinDefFrameProc(hwnd, msg, mp1, mp2);
}

TEST_F(PmKeysTest, ATranslatedKeyIsTakenAsTheMessageItBecameAndKeysFollowTheFocus)
{
    ULONG fcf = 0;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "REC", "", 0, 0, 0, &client);
    const HWND other =
        WinCreateWindow(HWND_DESKTOP, "KEY", "", WS_VISIBLE, 0, 0, 5, 5, 0, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, client));
    m_driver.Pump();
    WinSubclassWindow(frame, &AccelFrame);
    // Queues a press and a release. The single peek below takes the press, already turned into
    // WM_COMMAND.
    ASSERT_TRUE(m_driver.Char('x'));
    QMSG q{};
    ASSERT_TRUE(WinPeekMsg(m_hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, WM_COMMAND);
    EXPECT_EQ(SHORT1FROMMP(q.mp1), 42);
    // The release still queued goes wherever the focus is when it is taken.
    WinSubclassWindow(frame, &WinDefFrameProc);
    // Moving the focus while the release is still queued proves that the target is chosen at
    // retrieval. With the frame's default procedure back in place the release stays a WM_CHAR, and
    // it is the one key that KeyProc records.
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, other));
    m_driver.Pump();
    ASSERT_EQ(g_keys.size(), 1u);
    EXPECT_TRUE(g_keys[0].fs & KC_KEYUP);
}
} // namespace
