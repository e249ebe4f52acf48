/*
 * Drives image buttons and menu buttons with injected mouse and key input, then checks click
 * counts, pressed state, mouse capture, menu choices and the drawn face. Time is virtual: Hold
 * moves the clock on and counts the milliseconds in Clicks, whose handler notes the count at each
 * click. Popup menus and modal dialogs keep control until they close, so the input meant for them
 * is queued as driver steps before they open. Pump lets pending messages and painting finish
 * before state or pixels are read.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/Menu.h"
#include "gui/app/WindowImpl.h"
#include "gui/controls/ImageButton.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/PmControl.h"
#include "os2/pm/WinInput.h"

#include <memory>
#include <string>
#include <vector>

using namespace ctltest;

namespace
{
// Hold raises now and Hit copies it, so each entry is the moment of one click. The link carries
// this object's address, so the object must stay where it is while a button may still click.
struct Clicks
{
    std::vector<ULONG> at; // virtual milliseconds since the press
    ULONG now = 0;
    LONG Hit(void*)
    {
        at.push_back(now);
        return 0;
    }
    Link Get() { return Link::Create<&Clicks::Hit>(this); }
};

// A menu button with a two-item popup, recording the ids its select handler sees.
struct MenuScene
{
    // The constructor hands the button the addresses of the popup and of this scene, so a scene
    // must not be copied or moved.
    MenuButton button;
    PopupMenu popup;
    std::vector<USHORT> selected;
    MenuScene(Window* parent, const Point& pos) : button(parent)
    {
        button.SetPosSizePixel(pos, Size(60, 22));
        button.SetText("Menu");
        button.Show();
        popup.InsertItem(1, String("One"));
        popup.InsertItem(2, String("Two"));
        button.SetPopupMenu(&popup);
        button.SetSelectHdl(Link::Create<&MenuScene::Select>(this));
    }
    LONG Select(void*)
    {
        // Read inside the handler because the id is back to 0 once the menu call has returned.
        selected.push_back(button.GetCurItemId());
        return 0;
    }
};

class ImageButtonTest : public ControlTest
{
protected:
    // A button 40 x 24 at (100, 100) of the application window's output.
    std::unique_ptr<ImageButton> Make(WinBits bits)
    {
        // Held by unique_ptr so that a test can destroy the button in the middle of a press. The
        // final Pump has it shown and painted before the first input.
        auto b = std::make_unique<ImageButton>(m_appWindow.get(), bits);
        b->SetPosSizePixel(Point(100, 100), Size(40, 24));
        b->SetSymbol(SYMBOL_ARROW_UP);
        b->Show();
        Pump();
        return b;
    }
    void Mouse(const Window& w, LONG x, LONG y, ULONG msg) { MouseAt(w, x, y, msg); }
    void Hold(Clicks& clicks, ULONG ms)
    {
        // Stepping one millisecond at a time gives a timer click its exact time rather than the
        // end of the whole wait.
        AdvanceEachMs(ms, [&] { ++clicks.now; });
    }
};
} // namespace

TEST_F(ImageButtonTest, HeldRepeatButtonClicksAtPressThenAfter280AndEvery60)
{
    auto b = Make(WB_REPEAT);
    Clicks clicks;
    b->SetClickHdl(clicks.Get());
    Mouse(*b, 20, 12, WM_BUTTON1DOWN);
    Hold(clicks, 1000);
    // The click of the press at 0, then 280, 340 and so on up to 1000, since 280 + 12 * 60 = 1000:
    // 14 clicks in all.
    std::vector<ULONG> expected{0};
    for (ULONG t = 280; t <= 1000; t += 60)
        expected.push_back(t);
    EXPECT_EQ(clicks.at, expected);
    Mouse(*b, 20, 12, WM_BUTTON1UP);
    // 200 ms is more than three repeat periods, so a timer left running would add clicks here.
    Hold(clicks, 200);
    EXPECT_EQ(clicks.at.size(), expected.size()) << "the release of a repeat button clicks no more";
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(ImageButtonTest, PressTracksThePointerAndClicksOnlyWhenReleasedInside)
{
    // The button is 40 wide, so x = 60 lies outside it and (10, 5) inside. pressed must have one
    // value for each move.
    struct Case
    {
        const char* what;
        std::vector<std::pair<LONG, LONG>> moves; // after the press at (20, 12)
        LONG upX;
        std::vector<bool> pressed; // after each move
        size_t clicks;
    };
    const Case cases[] = {
        {"released inside", {}, 20, {}, 1},
        {"dragged out and released outside", {{60, 12}}, 60, {false}, 0},
        {"dragged out and back", {{60, 12}, {10, 5}}, 10, {false, true}, 1},
    };
    for (const Case& c : cases)
    {
        driver.Advance(1000); // no double click with the case before
        // A new button for every case, so no focus, tracking or pressed state carries over from
        // the one before.
        auto b = Make(WB_TABSTOP);
        Clicks clicks;
        b->SetClickHdl(clicks.Get());
        Mouse(*b, 20, 12, WM_BUTTON1DOWN);
        EXPECT_TRUE(b->IsPressed()) << c.what;
        EXPECT_TRUE(b->IsTracking()) << c.what;
        // Without WB_REPEAT the press alone does not click; the click waits for a release inside.
        EXPECT_TRUE(clicks.at.empty()) << c.what;
        for (size_t i = 0; i < c.moves.size(); ++i)
        {
            Mouse(*b, c.moves[i].first, c.moves[i].second, WM_MOUSEMOVE);
            EXPECT_EQ(b->IsPressed() != 0, c.pressed[i]) << c.what << " move " << i;
        }
        Mouse(*b, c.upX, 12, WM_BUTTON1UP);
        EXPECT_EQ(clicks.at.size(), c.clicks) << c.what;
        EXPECT_FALSE(b->IsTracking()) << c.what;
        EXPECT_EQ(b->HasFocus() != 0, c.clicks == 1) << c.what << ": a tab stop takes the focus on a click";
    }
}

TEST_F(ImageButtonTest, KeysPressAndReleaseTheButton)
{
    // One stroke of the space bar gives exactly one click with or without WB_REPEAT, and leaves
    // the button up.
    for (WinBits bits : {WinBits(WB_TABSTOP), WinBits(WB_TABSTOP | WB_REPEAT)})
    {
        auto b = Make(bits);
        Clicks clicks;
        b->SetClickHdl(clicks.Get());
        // Keys go to the window with the focus, so the button must have it before the key is sent.
        b->GrabFocus();
        Pump();
        driver.Key(VK_SPACE, 0, 1);
        Pump();
        EXPECT_EQ(clicks.at.size(), 1u) << bits;
        EXPECT_FALSE(b->IsPressed()) << bits;
    }
}

TEST_F(ImageButtonTest, DestroyedWhileHeldStopsItsTimerAndFreesTheMouse)
{
    auto b = Make(WB_REPEAT);
    Clicks clicks;
    b->SetClickHdl(clicks.Get());
    Mouse(*b, 20, 12, WM_BUTTON1DOWN);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), b->Impl().GetClientHandle());
    // Destroyed with the button still down: the capture has to be released by the destruction, as
    // no mouse-up will come.
    b.reset();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    // The first repeat would be due at 280 ms, so 500 ms is long enough to show a surviving timer.
    // The one click counted is that of the press.
    Hold(clicks, 500);
    EXPECT_EQ(clicks.at.size(), 1u);
}

namespace
{
// The face's corners and edges: light or dark, and where the symbol starts.
std::string Edges(Window& w)
{
    // Samples the middle of each side one pixel in from the edge, in the order top, left, bottom,
    // right. For a 40 x 24 button these are (20, 1), (1, 12), (20, 22) and (38, 12), so "LLKK" is
    // a raised face and "KKLL" a pushed-in one.
    const Size s = w.GetOutputSizePixel();
    const ULONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
    const ULONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
    auto at = [&](LONG x, LONG y)
    {
        const ULONG rgb = w.GetPixel(Point(x, y)).GetPackedRGB();
        // Light is compared first, so if both system colours were equal a dark edge would read as
        // 'L'. The face test therefore asserts first that they differ.
        return rgb == light ? 'L' : rgb == dark ? 'K' : '-';
    };
    std::string r;
    r += at(s.Width() / 2, 1);
    r += at(1, s.Height() / 2);
    r += at(s.Width() / 2, s.Height() - 2);
    r += at(s.Width() - 2, s.Height() / 2);
    return r;
}

// Overrides Paint without calling the base class, so nothing in it asks for the default face.
class OwnFaceButton : public ImageButton
{
public:
    using ImageButton::ImageButton;
    void Paint(const Rectangle&) override {}
};
} // namespace

TEST_F(ImageButtonTest, FacePressedAndReleased)
{
    auto b = Make(0);
    ASSERT_NE(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0),
              WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
    EXPECT_EQ(Edges(*b), "LLKK") << "released: light top and left";
    Mouse(*b, 20, 12, WM_BUTTON1DOWN);
    EXPECT_EQ(Edges(*b), "KKLL") << "pressed: edges swapped";
    // Forces a full repaint, to show that the face follows the button's state and is not just
    // drawn once at the press.
    b->Invalidate();
    Pump();
    EXPECT_EQ(Edges(*b), "KKLL") << "a repaint keeps the pressed face";
    Mouse(*b, 20, 12, WM_BUTTON1UP);
    EXPECT_EQ(Edges(*b), "LLKK");
    b->Check();
    Pump();
    EXPECT_EQ(Edges(*b), "KKLL") << "checked: drawn pushed in";
}

TEST_F(ImageButtonTest, ProgramPaintWithoutDefaultGetsNoFace)
{
    OwnFaceButton b(m_appWindow.get());
    b.SetPosSizePixel(Point(100, 100), Size(40, 24));
    b.Show();
    Pump();
    EXPECT_NE(Edges(b), "LLKK");
    // Only dark edges are ruled out; the bare background may itself have the light colour.
    EXPECT_EQ(Edges(b).find('K'), std::string::npos);
}

TEST_F(ImageButtonTest, MenuButtonSelectsOnlyAChosenItem)
{
    MenuScene scene(m_appWindow.get(), Point(100, 100));
    MenuButton& button = scene.button;
    PopupMenu& popup = scene.popup;
    std::vector<USHORT>& selected = scene.selected;
    // The scene's constructor has already set a popup, so it is taken away to test a button
    // without one and put back afterwards.
    button.SetPopupMenu(nullptr);
    button.ImplExecuteMenu(); // without a popup nothing is shown (a shown one would block here)
    button.SetPopupMenu(&popup);
    Pump();
    EXPECT_EQ(Edges(button), "LLKK");
    button.GrabFocus();
    Pump();
    // Queued before the menu opens, because ImplExecuteMenu does not return until the menu has
    // closed.
    driver.AddStep([&] { driver.Key(VK_ESC); });
    button.ImplExecuteMenu();
    EXPECT_TRUE(selected.empty()) << "dismissed";
    driver.AddStep(
        [&]
        {
            // The first Down reaches item 1 and the second item 2, which Enter then chooses.
            driver.Key(VK_DOWN);
            driver.Key(VK_DOWN);
            driver.Key(VK_NEWLINE);
        });
    button.ImplExecuteMenu();
    EXPECT_EQ(selected, std::vector<USHORT>{2});
    // The id holds only while the select handler runs.
    EXPECT_EQ(button.GetCurItemId(), 0);
}

TEST_F(ImageButtonTest, MenuButtonOpenedByKeyStaysOpenUntilAChoice)
{
    MenuScene scene(m_appWindow.get(), Point(100, 100));
    MenuButton& button = scene.button;
    PopupMenu& popup = scene.popup;
    std::vector<USHORT>& selected = scene.selected;
    button.GrabFocus();
    Pump();
    const struct
    {
        const char* what;
        USHORT vk;
        USHORT kc;
    } keys[] = {{"Space", VK_SPACE, 0}, {"Shift+Down", VK_DOWN, KC_SHIFT}};
    for (const auto& k : keys)
    {
        SCOPED_TRACE(k.what);
        // Both keys use the same scene, so the choice of the round before has to be dropped.
        selected.clear();
        bool shownWhenIdle = false;
        driver.AddStep(
            [&]
            {
                // By now the opening key has been handled, so a popup that this key both opened
                // and dismissed would no longer be visible.
                shownWhenIdle = WinIsWindowVisible(popup.ImplGetHandle()) != FALSE;
                driver.Key(VK_DOWN);
                driver.Key(VK_DOWN);
                driver.Key(VK_NEWLINE);
            });
        // The key comes through the program's own loop, which ends once the popup is gone.
        driver.AddStep([&] { WinPostQueueMsg(GetLUData()->hmq, WM_QUIT, nullptr, nullptr); });
        driver.Key(k.vk, k.kc);
        Run();
        // The loop was ended by WM_QUIT; the mark is cleared so that the next round's loop does
        // not start out as already quit.
        GetLUData()->quitSeen = 0;
        EXPECT_TRUE(shownWhenIdle) << "the popup waits for a choice";
        EXPECT_EQ(selected, std::vector<USHORT>{2});
        // A step left over would run in the next round and feed its keys to the wrong menu.
        EXPECT_EQ(driver.PendingSteps(), 0u);
    }
}

TEST_F(ImageButtonTest, MenuButtonInADialogOpenedByKeyStaysOpenUntilAChoice)
{
    ModalDialog dialog(m_appWindow.get(), WB_MOVEABLE | WB_CLOSEABLE | WB_DIALOGCONTROL);
    dialog.SetSizePixel(Size(200, 100));
    // Declared after the dialog, its parent, so the button is destroyed first.
    MenuScene scene(&dialog, Point(10, 10));
    MenuButton& button = scene.button;
    PopupMenu& popup = scene.popup;
    std::vector<USHORT>& selected = scene.selected;
    bool shownWhenIdle = false;
    // All four steps are queued before Execute, which returns only when the last one ends the
    // dialog. They run in order: press, release, choose, close.
    driver.AddStep(
        [&]
        {
            button.GrabFocus();
            // Press and release are injected as separate steps, so the release arrives while the
            // popup is already open and must not close it.
            os2::pm::InjectKey(KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR, 1, os2::pm::ScanCodeOf(VK_SPACE, 0),
                               ' ', VK_SPACE);
        });
    // The release comes once the popup waits, as a keyboard gives it.
    driver.AddStep(
        [&]
        {
            os2::pm::InjectKey(KC_VIRTUALKEY | KC_SCANCODE | KC_CHAR | KC_KEYUP | KC_PREVDOWN, 1,
                               os2::pm::ScanCodeOf(VK_SPACE, 0), ' ', VK_SPACE);
        });
    driver.AddStep(
        [&]
        {
            shownWhenIdle = WinIsWindowVisible(popup.ImplGetHandle()) != FALSE;
            driver.Key(VK_DOWN);
            driver.Key(VK_DOWN);
            driver.Key(VK_NEWLINE);
        });
    driver.AddStep([&] { dialog.EndDialog(4); });
    // The result 4 shows that the last step ended the dialog, not one of the keys meant for the
    // menu.
    EXPECT_EQ(dialog.Execute(), 4);
    EXPECT_TRUE(shownWhenIdle) << "the popup waits for a choice";
    EXPECT_EQ(selected, std::vector<USHORT>{2});
}

TEST_F(ImageButtonTest, NewTextIsDrawnAtOnce)
{
    // A new caption reaches the face without anything else invalidating it, for both buttons
    // whose face the library draws.
    const ULONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
    // Counts pixels of the text colour, leaving out a margin of three pixels so that the button's
    // edges do not count.
    auto inked = [&](Window& w)
    {
        const Size s = w.GetOutputSizePixel();
        int n = 0;
        for (LONG y = 3; y < s.Height() - 3; ++y)
            for (LONG x = 3; x < s.Width() - 3; ++x)
                n += w.GetPixel(Point(x, y)).GetPackedRGB() == ink;
        return n;
    };
    ImageButton image(m_appWindow.get());
    image.SetPosSizePixel(Point(10, 10), Size(120, 24));
    image.SetText("I");
    image.Show();
    MenuScene menu(m_appWindow.get(), Point(10, 60));
    menu.button.SetPosSizePixel(Point(10, 60), Size(160, 24));
    menu.button.SetText("M");
    Pump();
    for (Window* w : {static_cast<Window*>(&image), static_cast<Window*>(&menu.button)})
    {
        const int before = inked(*w);
        // Nothing is invalidated by hand here; SetText itself has to cause the repaint that Pump
        // carries out.
        w->SetText("WWWWWWWW");
        Pump();
        // Eight wide letters in place of one add far more than 20 pixels, so the margin rules out
        // small differences in drawing.
        EXPECT_GT(inked(*w), before + 20) << w->GetText().GetStr();
    }
}
