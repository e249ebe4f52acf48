/*
 * Checks the way from a WM_CHAR message to the library's key event. The table feeds
 * CharMsgToKeyCode with flags, character and virtual key, and compares the return value, the key
 * code and the character. The fixture test then sends messages to a focused window that records
 * its events, and reads from the message result whether the default handling ran.
 */
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/KeyEvent.h"
#include "gui/app/WindowImpl.h"
#include "os2/pm/WinKeys.h"

#include <gtest/gtest.h>

namespace
{
// One message and its conversion: the three values after the name go in, and the last three are
// the expected return value, code and character.
struct KeyCase
{
    const char* name;
    USHORT flags;
    USHORT ch;
    USHORT vk;
    // FALSE goes with code 0, yet the character may still be set, as for a plain exclamation mark.
    BOOL hasCode;
    USHORT code; // with modifiers
    char character;
};

// What a keyboard sends for each key, and the library's view of it.
const KeyCase kCases[] = {
    {"Ctrl+A", KC_CTRL, 'a', 0, TRUE, KEY_A | KEY_MOD1, 1},
    {"Alt+A", KC_ALT, 'a', 0, TRUE, KEY_A | KEY_MOD2, 0},
    {"A", KC_CHAR, 'A', 0, TRUE, KEY_A, 'A'},
    {"Shift+8 is *", KC_CHAR | KC_SHIFT, '*', 0, TRUE, KEY_MULTIPLY | KEY_SHIFT, '*'},
    {"Shift+Tab", KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB, TRUE, KEY_TAB | KEY_SHIFT, 0},
    {"Tab with its character", KC_VIRTUALKEY | KC_CHAR, '\t', VK_TAB, TRUE, KEY_TAB, '\t'},
    {"keypad Enter", KC_VIRTUALKEY | KC_CHAR, '\r', VK_ENTER, TRUE, KEY_RETURN, '\r'},
    {"digit with Shift keeps the key's code", KC_VIRTUALKEY | KC_CHAR | KC_SHIFT, '7', VK_HOME, TRUE,
     KEY_HOME | KEY_SHIFT, '7'},
    {"digit without Shift wins", KC_VIRTUALKEY | KC_CHAR, '7', VK_HOME, TRUE, KEY_0 + 7, '7'},
    {"F24", KC_VIRTUALKEY, 0, VK_F24, TRUE, KEY_F1 + 23, 0},
    {"Ctrl+Down", KC_VIRTUALKEY | KC_CTRL, 0, VK_DOWN, TRUE, KEY_DOWN | KEY_MOD1, 0},
    {"Shift alone has no code", KC_VIRTUALKEY | KC_SHIFT, 0, VK_SHIFT, FALSE, 0, 0},
    {"virtual key 57 and above", KC_VIRTUALKEY, 0, 57, FALSE, 0, 0},
    {"a character without code", KC_CHAR, '!', 0, FALSE, 0, '!'},
    {"Ctrl with a printable character drops it", KC_CTRL, '!', 0, FALSE, 0, 0},
    {"release", KC_CHAR | KC_KEYUP, 'a', 0, FALSE, 0, 0},
};

class KeyConversion : public ::testing::TestWithParam<KeyCase>
{
};
} // namespace

TEST_P(KeyConversion, GivesTheLibraryCodeAndCharacter)
{
    const KeyCase& c = GetParam();
    KeyCode key;
    // Starts as a value no row expects, so a conversion that leaves the character unwritten is
    // caught, also when it returns FALSE.
    char ch = 'x';
    EXPECT_EQ(CharMsgToKeyCode(c.flags, CharMp2(c.ch, c.vk), key, ch), c.hasCode);
    EXPECT_EQ(key.GetFullCode(), c.code);
    EXPECT_EQ(ch, c.character);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyConversion, ::testing::ValuesIn(kCases),
                         [](const auto& info)
                         {
                             // GoogleTest accepts just letters, digits and underscores here, and
                             // the results must differ from one another. Ctrl+A becomes Ctrl_A.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

namespace
{
class KeyWindow : public Window
{
public:
    explicit KeyWindow(Window* parent) : Window(parent, 0) {}
    void KeyInput(const KeyEvent& event) override
    {
        // Recorded before the base class runs, so an event that is passed on is kept too.
        events.push_back(event);
        if (passOn)
            Window::KeyInput(event);
    }
    std::vector<KeyEvent> events;
    bool passOn = false;
};

class KeyInputTest : public apptest::AppTest
{
};
} // namespace

TEST_F(KeyInputTest, HeldKeyReportsRepeatMinusOneAndAHandledKeyStopsThere)
{
    MakeAppWindow();
    m_appWindow->Show();
    KeyWindow w(m_appWindow.get());
    w.SetPosSizePixel(Point(0, 0), Size(50, 50));
    w.Show();
    WinSetFocus(HWND_DESKTOP, w.Impl().GetClientHandle());
    ASSERT_TRUE(w.HasFocus());
    const HWND hwnd = w.Impl().GetClientHandle();
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, WM_CHAR, CharMp1(KC_CHAR, 3, 0x1E), CharMp2('a', 0))))
        << "handled: the default does not run";
    WinSendMsg(hwnd, WM_CHAR, CharMp1(KC_CHAR, 1, 0x1E), CharMp2('a', 0));
    WinSendMsg(hwnd, WM_CHAR, CharMp1(KC_CHAR | KC_KEYUP, 1, 0x1E), CharMp2('a', 0));
    ASSERT_EQ(w.events.size(), 2u) << "releases make no event";
    // The message counts presses, while the event counts repeats after the first: 3 gives 2 and 1
    // gives 0.
    EXPECT_EQ(w.events[0].GetRepeat(), 2);
    EXPECT_EQ(w.events[1].GetRepeat(), 0);
    EXPECT_EQ(w.events[0].GetKeyCode().GetFullCode(), KEY_A);
    EXPECT_EQ(w.events[0].GetCharCode(), 'a');
    w.passOn = true;
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwnd, WM_CHAR, CharMp1(KC_CHAR, 1, 0x1E), CharMp2('b', 0))))
        << "the default ran for a key the window passed on";
}
