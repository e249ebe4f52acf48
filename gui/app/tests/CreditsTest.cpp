// The hidden credits window: the key watch, the tune, the scrolling and the closing.
#include "gui/app/Credits.h"
#include "gui/app/Accelerator.h"
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"
#include "os2/DosSystem.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinKeys.h"

#include <string>

using namespace apptest;

namespace
{
KeyCode CtrlShift(char letter)
{
    return KeyCode(static_cast<USHORT>(KEY_SHIFT | KEY_MOD1 | (512 + (letter - 'A'))));
}

class CreditsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_client = MakeAppWindow();
        m_appWindow->Show();
        WinSetFocus(HWND_DESKTOP, m_client);
    }
    void TearDown() override
    {
        if (CreditsDialog* open = CreditsDialog::GetOpen())
            open->Close();
        AppTest::TearDown();
    }
    // Keys through the application list; what opened: -1 nothing, else the variant.
    int Type(const std::string& keys)
    {
        for (char c : keys)
            AppAccelList::Get()->HandleKey(0, c == '.' ? KeyCode(static_cast<USHORT>(512)) : CtrlShift(c), 0);
        CreditsDialog* open = CreditsDialog::GetOpen();
        const int variant = open ? open->GetVariant() : -1;
        if (open)
            open->Close();
        return variant;
    }
    void Dispatch()
    {
        driver.Pump([](QMSG& q) { Application::DispatchQueueMessage(q); });
    }
    HWND m_client = 0;
};
} // namespace

TEST_F(CreditsTest, TheWatchCountsWordsTypedWithCtrlAndShift)
{
    struct Case
    {
        const char* keys; // '.' stands for a key without Ctrl and Shift
        int opened;
    };
    const Case cases[] = {
        {"BRAVE", 1},
        {"MARIGOLD", 0},
        {"BR.AVE", -1}, // the plain key restarts the watch
        {"BR.BRAVE", 1},
        {"BRAVX", -1},           // the wrong fifth letter keeps counting ...
        {"BRAVXOLDBRAVE", 1},    // ... the eighth decides and starts anew
        {"BRAVXOLMARIGOLD", -1}, // seven after the wrong fifth: MARIGOLD is split
        {"BRAVXOLDMARIGOLD", 0},
    };
    for (const Case& c : cases)
    {
        Type(".");
        EXPECT_EQ(Type(c.keys), c.opened) << c.keys;
    }
}

TEST_F(CreditsTest, BraveOpensPlaysScrollsAndCloses)
{
    Accelerator accel;
    accel.InsertItem(5, CtrlShift('E'));
    int selects = 0;
    struct Count
    {
        int* n;
        LONG Hit(Accelerator*)
        {
            ++*n;
            return 1;
        }
    } counter{&selects};
    accel.PushSelectHdl(Link::Create<&Count::Hit>(&counter));
    Application::InsertAccel(&accel, 0);
    driver.Spy(m_client);
    for (char c : std::string("brave"))
    {
        EXPECT_EQ(CreditsDialog::GetOpen(), nullptr) << "not before the fifth letter";
        driver.Char(c, KC_CTRL | KC_SHIFT);
        Dispatch();
    }
    CreditsDialog* open = CreditsDialog::GetOpen();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetVariant(), 1);
    EXPECT_EQ(std::string(open->GetText().GetStr()), "inconsistency?!?");
    EXPECT_EQ(open->GetOutputSizePixel().Height(), 270);
    // The keys went on: the accelerator got E, the focus window the other four.
    EXPECT_EQ(selects, 1);
    int presses = 0;
    for (const auto& m : driver.Messages(m_client))
        if (m.msg == WM_CHAR && !(CharFlags(m.mp1) & KC_KEYUP))
            ++presses;
    EXPECT_EQ(presses, 4);
    // The tune, in order.
    const std::vector<std::pair<ULONG, ULONG>> tune = {
        {440, 166}, {593, 166}, {440, 166}, {593, 166}, {440, 166}, {593, 500}, {999, 55}, {888, 55},
        {777, 55},  {666, 55},  {555, 55},  {444, 55},  {333, 55},  {222, 55},  {111, 55}};
    const auto beeps = os2::testing::Beeps();
    ASSERT_EQ(beeps.size(), tune.size());
    for (std::size_t i = 0; i < tune.size(); ++i)
    {
        EXPECT_EQ(beeps[i].frequency, tune[i].first) << i;
        EXPECT_EQ(beeps[i].duration, tune[i].second) << i;
    }
    // Scrolling: after a while text shows inside the window, and at last it closes itself.
    driver.Advance(6000, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    ASSERT_EQ(CreditsDialog::GetOpen(), open);
    SWP swp{};
    WinQueryWindowPos(open->Impl().GetClientHandle(), &swp);
    POINTL origin{0, 0};
    WinMapWindowPoints(open->Impl().GetClientHandle(), HWND_DESKTOP, &origin, 1);
    const ULONG background = driver.Pixel(origin.x + 1, origin.y + 1);
    int inked = 0;
    for (LONG y = origin.y; y < origin.y + swp.cy; ++y)
        for (LONG x = origin.x; x < origin.x + swp.cx; ++x)
            inked += driver.Pixel(x, y) != background ? 1 : 0;
    EXPECT_GT(inked, 50);
    driver.Screenshot(::testing::TempDir() + "credits.png");
    driver.Advance(60000, [](QMSG& q) { Application::DispatchQueueMessage(q); });
    EXPECT_EQ(CreditsDialog::GetOpen(), nullptr);
    Application::RemoveAccel(&accel);
}
