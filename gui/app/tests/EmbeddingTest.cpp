// The embedding object's notices: it takes character keys from the queue dispatch before the
// focused window, and hears of a work window's new size after the window's own Resize.
#include "gui/app/tests/AppTestSupport.h"

#include "gui/app/Embedding.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/WindowImpl.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace apptest;

namespace
{
// Embedder, KeyWindow and NamedWork append to this one list, so a test can check the order of
// calls across different objects.
std::vector<std::string> g_log;

class Embedder : public LuEB
{
public:
    BOOL PreTranslateKey(QMSG* qmsg) override
    {
        // The low half of mp2 holds the character of a WM_CHAR message.
        const char ch = static_cast<char>(SHORT1FROMMP(qmsg->mp2));
        g_log.push_back(std::string("pre:") + ch);
        // TRUE consumes the key: an 'x' goes no further, while a 'y' continues to the focused
        // window.
        return ch == 'x';
    }
    void ResizeNotice(Window* window) override { g_log.push_back("notice:" + Name(window)); }
    static std::string Name(Window* window) { return std::string(window->GetText().GetStr()); }
};

class KeyWindow : public Window
{
public:
    explicit KeyWindow(Window* parent) : Window(parent, 0) {}
    void KeyInput(const KeyEvent& event) override
    {
        g_log.push_back(std::string("key:") + event.GetCharCode());
    }
    void Resize() override { g_log.push_back("resize:child"); }
};

class NamedWork : public WorkWindow
{
public:
    explicit NamedWork(const char* name) : WorkWindow(nullptr, WB_MOVEABLE | WB_SIZEABLE)
    {
        SetText(String(name));
    }
    void Resize() override { g_log.push_back("resize:" + Embedder::Name(this)); }
};

class EmbeddingTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        g_log.clear();
    }
    // The registered pointer refers to m_embedder, which dies with the fixture, so it is withdrawn
    // here before the base class tears down and before a later test could call through it.
    void TearDown() override
    {
        LuEB::SetEBAppObject(nullptr);
        AppTest::TearDown();
    }
    Embedder m_embedder;
};
} // namespace

TEST_F(EmbeddingTest, CharacterKeysReachTheObjectBeforeTheWindowAndAConsumedOneStops)
{
    MakeAppWindow();
    m_appWindow->Show();
    KeyWindow w(m_appWindow.get());
    w.SetPosSizePixel(Point(0, 0), Size(50, 50));
    w.Show();
    WinSetFocus(HWND_DESKTOP, w.Impl().GetClientHandle());
    // Placing, showing and focusing the window may already have logged entries; the comparisons
    // below need a list with only the typed keys.
    g_log.clear();
    const auto type = [&](char ch)
    {
        WinPostMsg(w.Impl().GetClientHandle(), WM_CHAR, CharMp1(KC_CHAR, 1, 0x1E), CharMp2(ch, 0));
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    };
    type('a');
    EXPECT_EQ(g_log, std::vector<std::string>{"key:a"}) << "no object: the window alone";
    g_log.clear();
    LuEB::SetEBAppObject(&m_embedder);
    type('x');
    type('y');
    // The object sees both keys and comes first each time. There is no "key:x" because its TRUE
    // stopped that key.
    EXPECT_EQ(g_log, (std::vector<std::string>{"pre:x", "pre:y", "key:y"}));
}

TEST_F(EmbeddingTest, AWorkWindowsNewSizeIsNoticedAfterItsResizeAndAChildsIsNot)
{
    NamedWork work("work");
    work.Show();
    KeyWindow child(&work);
    child.Show();
    LuEB::SetEBAppObject(&m_embedder);
    work.SetOutputSizePixel(Size(300, 200));
    // front() and back() are undefined on an empty vector, so the test must stop here if nothing
    // was logged.
    ASSERT_FALSE(g_log.empty());
    // Only the first and last entries are compared, which leaves room for other entries between
    // the window's own Resize and the notice.
    EXPECT_EQ(g_log.front(), "resize:work");
    EXPECT_EQ(g_log.back(), "notice:work");
    g_log.clear();
    child.SetSizePixel(Size(40, 30));
    EXPECT_EQ(g_log, std::vector<std::string>{"resize:child"});
}
