/*
 * Drives a button that extends and collapses its parent window and shows or hides a list of other
 * windows with it. Each Click flips the state, swaps the marker behind the button text, changes
 * the parent's height by the delta and switches the listed windows. The tests look at the parent
 * window for size and position, and at Window::GetText for the text with its marker.
 */
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/base/System.h"
#include "gui/controls/Edit.h"
#include "gui/controls/MoreButton.h"
#include "gui/controls/ScrollBar.h"

#include <memory>

using namespace ctltest;

TEST_F(ControlTest, MoreButtonTogglesSizeMarkerAndListedWindows)
{
    MoreButton more(m_appWindow.get());
    const String plain = more.GetText();
    EXPECT_GT(plain.Len(), 0) << "the More text from the application's International";
    EXPECT_EQ(plain.Search(">>"), STRING_NOTFOUND) << "no marker before the first click or SetText";
    more.SetText("Options");
    EXPECT_STREQ(more.GetText().GetStr(), "Options");
    more.SetDelta(60);
    // Declared after the button, these are destroyed before it while still listed, so the button
    // has to cope with listed windows that go first.
    Edit first(m_appWindow.get()), second(m_appWindow.get());
    // Shown first, so that the hidden state checked below can only come from AddWindow.
    first.Show();
    more.AddWindow(&first);
    more.AddWindow(&second);
    EXPECT_FALSE(first.IsVisible()) << "collapsed: a listed window is hidden";
    Counter clicks;
    more.SetClickHdl(clicks.Get());
    const Size before = m_appWindow->GetSizePixel();

    more.Click();
    EXPECT_TRUE(more.GetState());
    EXPECT_STREQ(more.Window::GetText().GetStr(), "Options <<");
    EXPECT_STREQ(more.GetText().GetStr(), "Options");
    EXPECT_EQ(m_appWindow->GetSizePixel(), Size(before.Width(), before.Height() + 60));
    EXPECT_TRUE(first.IsVisible());
    EXPECT_TRUE(second.IsVisible());
    EXPECT_EQ(clicks.calls, 1);

    more.Click();
    EXPECT_STREQ(more.Window::GetText().GetStr(), "Options >>");
    EXPECT_EQ(m_appWindow->GetSizePixel(), before);
    EXPECT_FALSE(first.IsVisible());
}

TEST_F(ControlTest, MoreButtonTextWithoutTheCurrentMarkerStaysWhole)
{
    MoreButton more(m_appWindow.get());
    // Writing through the base class bypasses the button's own SetText, so no marker is added.
    // GetText may cut only the marker of the current state, and "ab" is shorter than a marker with
    // its blank.
    more.Window::SetText("Details <<");
    EXPECT_STREQ(more.GetText().GetStr(), "Details <<") << "collapsed: the marker is >>";
    more.Window::SetText("ab");
    EXPECT_STREQ(more.GetText().GetStr(), "ab");
}

TEST_F(ControlTest, MoreButtonKeepsItsParentOnTheDesktop)
{
    const Rectangle desktop = System::GetDesktopRectPixel();
    struct Case
    {
        // In the second row the parent would end 50 pixels below the desktop: it starts 250 above
        // the bottom and grows to 300, so it moves up by 50. In the third the new height exceeds
        // the desktop by 140, so the top edge wins. The first row needs a desktop that reaches
        // down to at least 400.
        LONG y, height, delta;
        LONG expectY; // after extending
    } const cases[] = {
        {100, 200, 100, 100},                                       // room enough: only the size
        {desktop.Bottom() - 250, 200, 100, desktop.Bottom() - 300}, // moves up
        {50, desktop.GetHeight() - 60, 200, desktop.Top()},         // never above the top
    };
    for (const Case& c : cases)
    {
        m_appWindow->SetPosSizePixel(Point(10, c.y), Size(300, c.height));
        MoreButton more(m_appWindow.get());
        more.SetDelta(c.delta);
        more.Click();
        EXPECT_EQ(m_appWindow->GetPosPixel().Y(), c.expectY) << c.y;
        EXPECT_EQ(m_appWindow->GetSizePixel().Height(), c.height + c.delta) << c.y;
        more.Click();
        EXPECT_EQ(m_appWindow->GetSizePixel().Height(), c.height) << c.y;
    }
}

TEST_F(ControlTest, MoreButtonForgetsAWindowDestroyedFirstAndNeverGoesNegative)
{
    MoreButton more(m_appWindow.get());
    auto listed = std::make_unique<ScrollBar>(m_appWindow.get());
    Edit kept(m_appWindow.get());
    more.AddWindow(listed.get());
    more.AddWindow(&kept);
    listed.reset();
    more.SetDelta(100000);
    more.Click(); // the dead window would be shown here
    EXPECT_TRUE(kept.IsVisible());
    // Collapsing subtracts the delta in force now, not the one used to extend. Taking 200000 off a
    // height that grew by 100000 would end below zero, so it stops at 0.
    more.SetDelta(200000);
    more.Click();
    EXPECT_EQ(m_appWindow->GetSizePixel().Height(), 0);
    EXPECT_FALSE(kept.IsVisible());
}
