/*
 * Feeds simulated mouse, key and focus input to spin buttons and spin fields and checks which
 * handlers ran, in what order and at what simulated millisecond. The handlers append to one log,
 * and a clock advanced by hand supplies the times, so auto-repeat can be compared to exact values.
 * Later presses are set apart by a second of simulated time, so that one press does not run into
 * the next.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/WindowImpl.h"
#include "gui/controls/SpinField.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinSysValues.h"

#include <memory>
#include <string>
#include <vector>

using namespace ctltest;

namespace
{
// Receives the handler calls of a control. Up and Down also store the current value of now, so
// steps[i] is the time of the i-th step; the other handlers leave steps alone, so a focus event
// can appear in events without disturbing the times.
struct Log
{
    std::vector<std::string> events;
    ULONG now = 0;
    std::vector<ULONG> steps;
    LONG Up(void*)
    {
        events.push_back("up");
        steps.push_back(now);
        return 0;
    }
    LONG Down(void*)
    {
        events.push_back("down");
        steps.push_back(now);
        return 0;
    }
    LONG First(void*)
    {
        events.push_back("first");
        return 0;
    }
    LONG Last(void*)
    {
        events.push_back("last");
        return 0;
    }
    LONG Get(void*)
    {
        events.push_back("GetFocus");
        return 0;
    }
    LONG Lose(void*)
    {
        events.push_back("LoseFocus");
        return 0;
    }
    // Works with a type that has these four setters, which lets one log serve a spin button or a
    // spin field. The links refer to this object, so it must stay where it is while events are
    // delivered. First and Last are not connected here.
    template <class T> void Watch(T& t)
    {
        t.SetUpHdl(Link::Create<&Log::Up>(this));
        t.SetDownHdl(Link::Create<&Log::Down>(this));
        t.SetGetFocusHdl(Link::Create<&Log::Get>(this));
        t.SetLoseFocusHdl(Link::Create<&Log::Lose>(this));
    }
};

class SpinTest : public ControlTest
{
protected:
    void Mouse(const Window& w, LONG x, LONG y, ULONG msg) { MouseAt(w, x, y, msg); }
    // Raises now once per simulated millisecond, so a step that fires meanwhile records how long
    // the press has lasted. It counts on from the old value; a second measurement needs now set to
    // 0 first.
    void Hold(Log& log, ULONG ms)
    {
        AdvanceEachMs(ms, [&] { ++log.now; });
    }
};
} // namespace

TEST_F(SpinTest, SpinButtonHeldStepsAfter340AndEvery60ThenOnRelease)
{
    SpinButton spin(m_appWindow.get(), 0x4000);
    spin.SetPosSizePixel(Point(50, 50), Size(16, 20));
    spin.Show();
    Pump();
    // Both rectangles include row 10: the upper has 11 rows and the lower 10, in a height of 20.
    EXPECT_EQ(spin.GetUpperRect(), Rectangle(0, 0, 15, 10));
    EXPECT_EQ(spin.GetLowerRect(), Rectangle(0, 10, 15, 19));
    Log log;
    log.Watch(spin);
    Mouse(spin, 8, 15, WM_BUTTON1DOWN);
    EXPECT_TRUE(spin.IsLowerPressed());
    Hold(log, 600);
    Mouse(spin, 8, 15, WM_BUTTON1UP);
    // The first repeat comes at 340, then one each 60 ms up to 580. The next would be due at 640,
    // so the sixth entry, at 600, comes from the release.
    EXPECT_EQ(log.steps, (std::vector<ULONG>{340, 400, 460, 520, 580, 600}));
    EXPECT_EQ(log.events, std::vector<std::string>(6, "down"));
    // The next press starts at the first stage again.
    log.steps.clear();
    driver.Advance(1000);
    log.now = 0;
    Mouse(spin, 8, 3, WM_BUTTON1DOWN);
    // 350 ms reaches the step at 340 but not the one at 400. The check stands before the release,
    // which would add a step of its own.
    Hold(log, 350);
    EXPECT_EQ(log.steps, std::vector<ULONG>{340});
    Mouse(spin, 8, 3, WM_BUTTON1UP);
}

TEST_F(SpinTest, SpinButtonStepsOnlyWhenReleasedOnItsArrow)
{
    SpinButton spin(m_appWindow.get());
    spin.SetPosSizePixel(Point(50, 50), Size(16, 20));
    spin.Show();
    Pump();
    Log log;
    log.Watch(spin);
    Mouse(spin, 8, 3, WM_BUTTON1DOWN);
    Mouse(spin, 8, 3, WM_BUTTON1UP);
    EXPECT_EQ(log.events, std::vector<std::string>{"up"});
    driver.Advance(1000);
    Mouse(spin, 8, 3, WM_BUTTON1DOWN);
    // Column 40 lies outside the 16 pixel wide button, so the arrow is no longer pressed and the
    // release adds no second "up".
    Mouse(spin, 40, 3, WM_MOUSEMOVE);
    EXPECT_FALSE(spin.IsUpperPressed());
    Mouse(spin, 40, 3, WM_BUTTON1UP);
    EXPECT_EQ(log.events, std::vector<std::string>{"up"}) << "released off the arrow";
}

TEST_F(SpinTest, SpinFieldWithArrowsIsAnOuterAndAnInnerWindow)
{
    SpinField field(m_appWindow.get(), WB_BORDER | WB_SPIN);
    field.SetPosSizePixel(Point(50, 50), Size(100, 20));
    field.Show();
    Pump();
    ASSERT_TRUE(field.HasArrows());
    SpinField* inner = field.GetInnerField();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetSpinOwner(), &field);
    SWP swp{};
    WinQueryWindowPos(inner->Impl().GetFrameHandle(), &swp);
    EXPECT_EQ(swp.cx, 85);
    EXPECT_EQ(swp.cy, 20);
    // The arrows take columns 85 to 99, 15 of the 100, which leaves 85 for the inner window. Their
    // rows do not overlap, unlike those of the spin button.
    EXPECT_EQ(field.GetUpperRect(), Rectangle(85, 0, 99, 9));
    EXPECT_EQ(field.GetLowerRect(), Rectangle(85, 10, 99, 19));
    // Text, limit and read-only state go to the inner entry field.
    field.SetText("12345678");
    EXPECT_STREQ(inner->GetText().GetStr(), "12345678");
    field.SetMaxTextLen(4);
    // The limit also cuts text that is already there: eight characters become four.
    EXPECT_STREQ(field.GetText().GetStr(), "1234");
    field.SetReadOnly();
    EXPECT_TRUE(inner->IsReadOnly());
}

TEST_F(SpinTest, SpinFieldStepsByArrowsAndKeysUnlessReadOnlyOrModified)
{
    struct Case
    {
        const char* what;
        USHORT vk;
        USHORT kc;
        std::vector<std::string> events;
    } const cases[] = {
        {"up", VK_UP, 0, {"up"}},
        {"down", VK_DOWN, 0, {"down"}},
        {"page up", VK_PAGEUP, 0, {"last"}},
        {"page down", VK_PAGEDOWN, 0, {"first"}},
        {"shift up goes to the entry", VK_UP, KC_SHIFT, {}},
    };
    for (bool readOnly : {false, true})
        for (const Case& c : cases)
        {
            SpinField field(m_appWindow.get(), WB_BORDER | WB_SPIN);
            field.SetPosSizePixel(Point(50, 50), Size(100, 20));
            field.Show();
            field.SetReadOnly(readOnly);
            Log log;
            // The focus handlers stay unconnected, so GrabFocus adds nothing to the log and the
            // key's events can be compared exactly.
            field.SetUpHdl(Link::Create<&Log::Up>(&log));
            field.SetDownHdl(Link::Create<&Log::Down>(&log));
            field.SetFirstHdl(Link::Create<&Log::First>(&log));
            field.SetLastHdl(Link::Create<&Log::Last>(&log));
            field.GrabFocus();
            Pump();
            driver.Key(c.vk, c.kc);
            Pump();
            EXPECT_EQ(log.events, readOnly ? std::vector<std::string>{} : c.events)
                << c.what << " " << readOnly;
            driver.Advance(1000);
            // The point (92, 4) lies in the upper arrow. A writable field therefore logs one more
            // event than the key gave: two after "up", one after Shift+Up. A read-only field still
            // has none.
            Mouse(field, 92, 4, WM_BUTTON1DOWN);
            Mouse(field, 92, 4, WM_BUTTON1UP);
            EXPECT_EQ(log.events.size(), (readOnly ? 0u : c.events.size() + 1))
                << c.what << " click " << readOnly;
        }
    // A spin button steps on Shift+Up.
    SpinButton spin(m_appWindow.get());
    spin.SetPosSizePixel(Point(200, 50), Size(16, 20));
    spin.Show();
    Log log;
    log.Watch(spin);
    spin.GrabFocus();
    Pump();
    driver.Key(VK_UP, KC_SHIFT);
    Pump();
    EXPECT_EQ(log.events, (std::vector<std::string>{"GetFocus", "up"}));
}

TEST_F(SpinTest, SpinFieldFocusInAndOutIsOneGetAndOneLoseFocus)
{
    SpinField field(m_appWindow.get(), WB_BORDER | WB_SPIN);
    field.SetPosSizePixel(Point(50, 50), Size(100, 20));
    field.Show();
    Edit other(m_appWindow.get());
    other.SetPosSizePixel(Point(50, 100), Size(100, 20));
    other.Show();
    Pump();
    Log log;
    // The handlers sit on the outer field, so focus that arrives in the inner window has to be
    // reported through the outer one.
    log.Watch(field);
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> events;
    };
    SpinField* inner = field.GetInnerField();
    const Step steps[] = {
        {"program focuses the field", [&] { field.GrabFocus(); }, {"GetFocus"}},
        {"focus to another window", [&] { other.GrabFocus(); }, {"LoseFocus"}},
        {"native focus into the entry",
         [&] { WinSetFocus(HWND_DESKTOP, inner->Impl().GetClientHandle()); },
         {"GetFocus"}},
        {"away again", [&] { WinSetFocus(HWND_DESKTOP, other.Impl().GetClientHandle()); }, {"LoseFocus"}},
        {"a click into the entry",
         [&]
         {
             Mouse(*inner, 10, 10, WM_BUTTON1DOWN);
             Mouse(*inner, 10, 10, WM_BUTTON1UP);
         },
         {"GetFocus"}},
    };
    // The steps build on each other: each begins with the focus where the previous one left it, so
    // their order matters. The log is cleared per step, which makes a doubled event visible.
    for (const Step& s : steps)
    {
        log.events.clear();
        s.act();
        Pump();
        EXPECT_EQ(log.events, s.events) << s.what;
    }
    EXPECT_TRUE(field.HasFocus());
    // The native focus is in the inner window while the outer field reports that it has the focus.
    EXPECT_EQ(Focus(), inner->Impl().GetClientHandle());
}
