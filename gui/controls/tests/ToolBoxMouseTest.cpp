// The tool box and the mouse, as event sequences: press and release over the same button or
// elsewhere, double clicks, check and radio buttons, disabled buttons, items removed during a
// press or a drag, scroll buttons, the hover highlight, balloon help and popup mode.
#include "gui/controls/tests/ToolBoxTestSupport.h"

#include "gui/app/FloatingWindow.h"
#include "gui/app/Help.h"
#include "gui/app/HelpTipWindow.h"
#include "gui/controls/ToolBoxCustomize.h"

using namespace tbtest;

namespace
{
using Log = std::vector<std::string>;

// Each test sends mouse messages at points in the box's own pixels and compares LogBox's log, so
// the order of notifications is checked along with their presence.
class ToolBoxMouseTest : public ToolBoxTest
{
protected:
    // Four image buttons in a docked box at (10, 10) of the application window.
    LogBox& MakeShown(WinBits style = WB_BORDER, USHORT buttons = 4)
    {
        LogBox& box = Make(style, Point(10, 10));
        Buttons(box, buttons);
        // Measured only after the buttons are in, because the size is calculated from the items
        // the box holds.
        box.SetSizePixel(box.CalcWindowSizePixel());
        box.Show();
        Settle();
        // Whatever showing and settling logged is dropped, so a test can compare the whole log
        // with its own events.
        box.log.clear();
        return box;
    }
    // The centre of a button.
    static Point At(ToolBox& box, USHORT id)
    {
        // The rectangle is asked for anew on each call, so the point follows a button that has
        // moved. The item must still be in the box and laid out.
        const Rectangle r = box.GetItemRect(id);
        return Point(r.Left() + r.GetWidth() / 2, r.Top() + r.GetHeight() / 2);
    }
    void Down(ToolBox& box, const Point& p, USHORT kc = 0) { Mouse(box, p.X(), p.Y(), WM_BUTTON1DOWN, kc); }
    void Up(ToolBox& box, const Point& p) { Mouse(box, p.X(), p.Y(), WM_BUTTON1UP); }
    void Move(ToolBox& box, const Point& p) { Mouse(box, p.X(), p.Y(), WM_MOUSEMOVE); }
    // A press and release well apart in time from the last, never part of a double click.
    void Click(ToolBox& box, const Point& p)
    {
        // Without the pause, two clicks in one test could count as a double click. Tests that call
        // Down directly advance the clock themselves for the same reason.
        driver.Advance(1000);
        Down(box, p);
        Up(box, p);
    }
};
} // namespace

TEST_F(ToolBoxMouseTest, ClickOnPressSelectOnReleaseOverTheSameButton)
{
    LogBox& box = MakeShown();
    Click(box, At(box, 2));
    // Select comes after Deactivate yet still names item 2: the current item is reset only after
    // Select has run, which is why the id reads 0 on the next line.
    EXPECT_EQ(box.log, (Log{"Activate", "Highlight 2", "Click 2", "Deactivate", "Select 2"}));
    EXPECT_EQ(box.GetCurItemId(), 0);
    EXPECT_FALSE(box.IsMouseCaptured());

    // Released elsewhere: the button was drawn normal when the pointer left it; no Select.
    box.log.clear();
    driver.Advance(1000);
    Down(box, At(box, 2));
    EXPECT_TRUE(box.IsMouseCaptured());
    Move(box, At(box, 4));
    Up(box, At(box, 4));
    // Leaving the button logs Highlight with id 0. Button 4 gets no entry although the pointer is
    // over it on release, since the press belongs to button 2.
    EXPECT_EQ(box.log, (Log{"Activate", "Highlight 2", "Click 2", "Highlight 0", "Deactivate"}));
}

TEST_F(ToolBoxMouseTest, ADoubleClickCallsDoubleClickAndEndsThePress)
{
    LogBox& box = MakeShown();
    driver.Advance(1000);
    DoubleClick(box, At(box, 3).X(), At(box, 3).Y());
    // The first press and release make a full selection. The second press reports DoubleClick in
    // place of Click, and its release adds no Select.
    EXPECT_EQ(box.log, (Log{"Activate", "Highlight 3", "Click 3", "Deactivate", "Select 3", "Activate",
                            "DoubleClick 3", "Deactivate"}));
    EXPECT_FALSE(box.GetBoxState() & TBSTATE_PRESSED);
    EXPECT_FALSE(box.IsMouseCaptured());
}

TEST_F(ToolBoxMouseTest, CheckAndRadioButtonsOnRelease)
{
    LogBox& box = Make(WB_BORDER, Point(10, 10));
    box.InsertItem(1, Img(16, 16), TIB_AUTOCHECK);
    box.InsertItem(2, Img(16, 16), TIB_AUTOCHECK | TIB_RADIOCHECK);
    box.InsertItem(3, Img(16, 16), TIB_AUTOCHECK | TIB_RADIOCHECK);
    box.SetSizePixel(box.CalcWindowSizePixel());
    box.Show();
    Settle();
    struct Step
    {
        USHORT click;
        TriState before; // set on the clicked item first (unless STATE_NOCHECK)
        // The expected states of items 1, 2 and 3 after the click. The steps share one box, so
        // each row starts from the states the row above left behind.
        TriState s1, s2, s3;
    } steps[] = {
        {1, STATE_NOCHECK, STATE_CHECK, STATE_NOCHECK, STATE_NOCHECK},
        {1, STATE_NOCHECK, STATE_NOCHECK, STATE_NOCHECK, STATE_NOCHECK},
        {1, STATE_DONTKNOW, STATE_CHECK, STATE_NOCHECK, STATE_NOCHECK},
        {2, STATE_NOCHECK, STATE_CHECK, STATE_CHECK, STATE_NOCHECK},
        {3, STATE_NOCHECK, STATE_CHECK, STATE_NOCHECK, STATE_CHECK},
        {3, STATE_NOCHECK, STATE_CHECK, STATE_NOCHECK, STATE_CHECK}, // stays checked
    };
    for (const Step& s : steps)
    {
        // STATE_NOCHECK here means "leave the item as it is", not "clear it". Row two therefore
        // starts with item 1 checked by row one, and the click clears it; row three sets it
        // undetermined, and the click checks it.
        if (s.before != STATE_NOCHECK)
            box.SetItemState(s.click, s.before);
        box.log.clear();
        Click(box, At(box, s.click));
        EXPECT_EQ(box.log.back(), "Select " + std::to_string(s.click));
        EXPECT_EQ(box.GetItemState(1), s.s1) << s.click;
        // Items 2 and 3 form a radio group: clicking 3 in row five clears 2, while item 1, which
        // has no radio bit, stays checked.
        EXPECT_EQ(box.GetItemState(2), s.s2) << s.click;
        EXPECT_EQ(box.GetItemState(3), s.s3) << s.click;
    }
}

TEST_F(ToolBoxMouseTest, ADisabledButtonOnlyBeeps)
{
    LogBox& box = MakeShown();
    box.EnableItem(2, FALSE);
    Click(box, At(box, 2));
    // The box is still activated and deactivated around the press, but there is no Highlight,
    // Click or Select for the item.
    EXPECT_EQ(box.log, (Log{"Activate", "Deactivate"}));
    EXPECT_FALSE(box.IsMouseCaptured());
}

TEST_F(ToolBoxMouseTest, RemovingThePressedOrAnEarlierItemUsesNoStaleIndex)
{
    // The pressed item itself: the press ends; the release selects nothing.
    LogBox& box = MakeShown();
    // Taken while item 3 still exists; the release below needs the same spot after its button is
    // gone.
    const Point third = At(box, 3);
    driver.Advance(1000);
    Down(box, third);
    // RemoveItem takes a position and not an id, hence the lookup through GetItemPos.
    box.RemoveItem(box.GetItemPos(3));
    EXPECT_FALSE(box.IsMouseCaptured());
    EXPECT_EQ(box.GetCurItemId(), 0);
    Up(box, third);
    EXPECT_EQ(box.log, (Log{"Activate", "Highlight 3", "Click 3", "Deactivate"}));

    // An item before the pressed one: the press goes on with the same item.
    box.log.clear();
    driver.Advance(1000);
    Down(box, At(box, 4));
    // Position 0 is item 1. The box holds 1, 2 and 4 by now, so item 4 slides from position 2 to 1
    // in the middle of its press; a remembered position would point past the end.
    box.RemoveItem(0);
    Settle();
    // Settle has laid the items out again, so this is item 4's new place and the release counts as
    // over the pressed button.
    Up(box, At(box, 4));
    EXPECT_EQ(box.log.back(), "Select 4");

    // The highlighted item.
    box.SetOutStyle(TOOLBOX_STYLE_HIGHLIGHT);
    Settle();
    Move(box, At(box, 2));
    EXPECT_EQ(box.GetHighlightItemId(), 2);
    box.RemoveItem(box.GetItemPos(2));
    EXPECT_EQ(box.GetHighlightItemId(), 0);
}

TEST_F(ToolBoxMouseTest, RemovingAnItemBeingDraggedEndsTheDrag)
{
    LogBox& box = MakeShown();
    box.EnableCustomize();
    driver.Advance(1000);
    // With customizing enabled, Alt and a press start dragging the item instead of pressing the
    // button.
    Down(box, At(box, 2), KC_ALT);
    ToolBoxCustomizeManager* mgr = ToolBoxCustomizeManager::Get();
    ASSERT_TRUE(mgr && mgr->IsTracking());
    EXPECT_EQ(box.ImplGetCustomizeId(), 2);
    box.RemoveItem(box.GetItemPos(2));
    EXPECT_FALSE(mgr->IsTracking());
    EXPECT_EQ(mgr->GetBox(), nullptr);
    EXPECT_FALSE(box.GetBoxState() & TBSTATE_CUSTOMIZEDRAG);
    EXPECT_FALSE(box.IsMouseCaptured());
    // A move and release after the drag has ended must not be taken for a drop, so no Customize
    // event may arrive.
    Move(box, At(box, 4));
    Up(box, At(box, 4));
    EXPECT_TRUE(box.customizes.empty());
}

TEST_F(ToolBoxMouseTest, ScrollButtonsStepTheLinesWithinTheirRange)
{
    LogBox& box = Make(WB_BORDER | WB_TOOLBOX_SCROLL, Point(10, 10));
    Buttons(box, 6);
    // Set smaller than the six buttons need, which brings up the scroll buttons: two buttons to a
    // line make three lines, one of them visible.
    box.SetSizePixel(Size(75, 27)); // one line of two buttons shown
    box.Show();
    Settle();
    ASSERT_FALSE(box.GetUpperScrollRect().IsEmpty());
    EXPECT_EQ(box.GetLines(), 3);
    const Rectangle up = box.GetUpperScrollRect(), down = box.GetLowerScrollRect();
    const Point upAt(up.Left() + 5, up.Top() + 3), downAt(down.Left() + 5, down.Bottom() - 3);
    struct Step
    {
        Point at;
        USHORT first;
    } steps[] = {{upAt, 1}, {downAt, 2}, {downAt, 3}, {downAt, 3}, {upAt, 2}};
    for (const Step& s : steps)
    {
        Click(box, s.at);
        EXPECT_EQ(box.GetFirstLine(), s.first);
        EXPECT_FALSE(box.IsMouseCaptured());
    }
    EXPECT_TRUE(box.GetItemRect(1).IsEmpty());
    EXPECT_FALSE(box.GetItemRect(3).IsEmpty());
}

TEST_F(ToolBoxMouseTest, TheHoverHighlightFollowsThePointerAndEndsOutside)
{
    LogBox& box = MakeShown();
    box.SetOutStyle(TOOLBOX_STYLE_HIGHLIGHT | TOOLBOX_STYLE_HANDPOINTER);
    Settle();
    Move(box, At(box, 1));
    EXPECT_EQ(box.GetHighlightItemId(), 1);
    EXPECT_EQ(box.GetPointer(), Pointer(15));
    Move(box, At(box, 3));
    EXPECT_EQ(box.GetHighlightItemId(), 3);
    // Out of the window: the timer takes the highlight away.
    Mouse(*m_appWindow, 300, 300, WM_MOUSEMOVE);
    // The highlight is not cleared by the move itself, so the timers have to run before the check.
    Settle();
    EXPECT_EQ(box.GetHighlightItemId(), 0);
}

TEST_F(ToolBoxMouseTest, BalloonHelpShowsTheTextWithoutItsTilde)
{
    LogBox& box = MakeShown();
    box.InsertItem(9, Img(16, 16), String("~Print"));
    box.InsertItem(10, Img(16, 16), String("~Save"));
    // Item 10 has a help text, which wins over its label; item 9 has none and falls back to its
    // label with the tilde removed.
    box.SetHelpText(10, String("Saves the file"));
    box.SetSizePixel(box.CalcWindowSizePixel());
    Settle();
    Help::EnableBalloonHelp();
    for (const auto& [id, text] : {std::pair<USHORT, const char*>{9, "Print"}, {10, "Saves the file"}})
    {
        box.RequestHelp(HelpEvent(box.OutputToScreenPixel(At(box, id)), HELPMODE_BALLOON));
        // Fetched again for each item, as the second request may bring up another window.
        auto* tip = static_cast<HelpTipWindow*>(d->helpState.tipWindow);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(std::string(tip->GetTipText().GetStr()), text);
    }
    Help::DisableBalloonHelp();
}

TEST_F(ToolBoxMouseTest, ADropDownButtonOpensItsPopupBesideIt)
{
    LogBox& box = MakeShown();
    box.InsertItem(5, Img(16, 16), TIB_DROPDOWN);
    box.SetSizePixel(box.CalcWindowSizePixel());
    Settle();
    FloatingWindow popup(m_appWindow.get(), WB_BORDER);
    popup.SetOutputSizePixel(Size(60, 40));
    // Runs inside the Click notification, while the press is still being handled and the current
    // item is still 5. It holds popup by reference, so the box must get no click after this test's
    // body ends.
    box.onClick = [&]
    {
        if (box.GetCurItemId() == 5)
            popup.StartPopupMode(&box, FALSE);
    };
    const Rectangle item = box.GetItemRect(5);
    driver.Advance(1000);
    Down(box, At(box, 5));
    EXPECT_TRUE(popup.IsInPopupMode());
    EXPECT_TRUE(popup.IsVisible());
    // Below the item, left edges aligned.
    const Point below = box.OutputToScreenPixel(Point(item.Left(), item.Bottom() + 1));
    // Bottom() is the item's last row, so one more is the first row beneath it.
    EXPECT_EQ(popup.GetPosPixel(), below);
    EXPECT_FALSE(box.GetBoxState() & TBSTATE_PRESSED) << "the popup has the mouse";
    // The press is over, but the button stays down for as long as its popup is open; ending the
    // popup lets it go.
    EXPECT_EQ(box.GetDownItemId(), 5);
    popup.EndPopup(FALSE);
    EXPECT_EQ(box.GetDownItemId(), 0);
    EXPECT_EQ(box.GetCurItemId(), 0);
    // There is no Select, because the popup ended the press before any release reached the box.
    EXPECT_EQ(box.log, (Log{"Activate", "Highlight 5", "Click 5", "Deactivate"}));
    Settle();
}
