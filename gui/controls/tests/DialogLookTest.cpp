// Pixel probes of a dialog with a default button, an entry with text and a checked box, and of
// a tab dialog; the screens are also written as PNGs for a look by eye.
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/WindowImpl.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/TabControl.h"
#include "gui/controls/TabDialog.h"
#include "os2/gpi/Gpi.h"

#include <cstdlib>
#include <filesystem>

using namespace ctltest;

namespace
{
// Reads the rectangle from the driver's state of the client window, in screen coordinates, so that
// it can be used directly with the driver's Pixel.
RECTL ScreenRect(os2::testing::PmDriver& driver, const Window& w)
{
    os2::testing::WindowState state;
    EXPECT_TRUE(driver.ReadState(w.Impl().GetClientHandle(), state));
    return state.screen;
}

// The mask keeps the lower 24 bits, the red, green and blue parts, so that the result can be
// compared with a probed pixel.
ULONG Sys(LONG index)
{
    return static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, index, 0)) & 0xFFFFFF;
}

// Pixels of a colour inside a screen rectangle.
int Count(os2::testing::PmDriver& driver, const RECTL& r, ULONG color)
{
    // The right and top edges are left out, as usual for a rectangle, and y runs upwards because
    // Presentation Manager puts the origin at the bottom left.
    int n = 0;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x)
            n += driver.Pixel(x, y) == color;
    return n;
}
} // namespace

// Builds the controls in pairs, one with the feature and one without, so that each probe has a
// counterpart that must come out differently. The probes run as a driver step inside Execute.
TEST_F(ControlTest, DialogShowsDefaultButtonEntryTextAndCheckMark)
{
    ModalDialog dialog(m_appWindow.get(), WB_MOVEABLE | WB_CLOSEABLE);
    dialog.SetText("Install");
    dialog.SetPosSizePixel(Point(100, 100), Size(320, 160));
    Edit name(&dialog);
    name.SetPosSizePixel(Point(10, 10), Size(200, 24));
    name.SetText("C:\\APPS");
    Edit empty(&dialog);
    empty.SetPosSizePixel(Point(10, 40), Size(200, 24));
    CheckBox checked(&dialog), unchecked(&dialog);
    checked.SetPosSizePixel(Point(10, 70), Size(140, 20));
    unchecked.SetPosSizePixel(Point(160, 70), Size(140, 20));
    checked.SetText("Icons");
    unchecked.SetText("Sources");
    checked.Check();
    // The second argument is given to install alone; the outline probes below expect the default
    // look on it and not on cancel.
    PushButton install(&dialog, 0x0100), cancel(&dialog);
    install.SetPosSizePixel(Point(10, 100), Size(90, 26));
    cancel.SetPosSizePixel(Point(110, 100), Size(90, 26));
    install.SetText("Install");
    cancel.SetText("Cancel");
    for (Window* w : std::initializer_list<Window*>{&name, &empty, &checked, &unchecked, &install, &cancel})
        w->Show();
    // Probed while the dialog runs, once everything is painted.
    driver.AddStep(
        [&]
        {
            const RECTL def = ScreenRect(driver, install), plain = ScreenRect(driver, cancel);
            // Half the height keeps the probe on the button's left edge and away from its corners.
            const LONG midDef = (def.yBottom + def.yTop) / 2, midPlain = (plain.yBottom + plain.yTop) / 2;
            // One pixel in from the left is the second column, which an outline only one pixel
            // wide would not reach.
            EXPECT_EQ(driver.Pixel(def.xLeft + 1, midDef), Sys(SYSCLR_BUTTONDEFAULT))
                << "two-pixel default outline";
            EXPECT_NE(driver.Pixel(plain.xLeft + 1, midPlain), Sys(SYSCLR_BUTTONDEFAULT));

            const ULONG text = Sys(SYSCLR_WINDOWTEXT);
            EXPECT_GT(Count(driver, ScreenRect(driver, name), text), 10) << "the entry's text is drawn";
            // The empty entry proves the count above: its frame and background hold no pixel of
            // the text colour, so those found in the other entry come from its letters.
            EXPECT_EQ(Count(driver, ScreenRect(driver, empty), text), 0);

            const RECTL on = ScreenRect(driver, checked), off = ScreenRect(driver, unchecked);
            // The box is taken as 12 pixels high and centred. In a window 20 high that leaves 8,
            // half of it below the box, and 6 more reach its middle: 10 above the bottom edge.
            const LONG boxMidOn = on.yBottom + (on.yTop - on.yBottom - 12) / 2 + 6;
            const LONG boxMidOff = off.yBottom + (off.yTop - off.yBottom - 12) / 2 + 6;
            EXPECT_EQ(driver.Pixel(on.xLeft + 7, boxMidOn), text) << "check mark";
            EXPECT_EQ(driver.Pixel(off.xLeft + 7, boxMidOff), Sys(SYSCLR_ENTRYFIELD));

            char title[32] = {};
            // The title is read from the frame's own title bar window, so the test sees what the
            // system shows and not what the dialog object remembers.
            WinQueryWindowText(WinWindowFromID(dialog.Impl().GetFrameHandle(), FID_TITLEBAR), sizeof title,
                               title);
            EXPECT_STREQ(title, "Install") << "the dialog's text is its title";

            // The pictures go to the directory named by this variable, or to the system's
            // temporary directory if it is not set.
            const char* dir = std::getenv("LU_SCREENSHOT_DIR");
            const std::filesystem::path out =
                std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
                "lugui-dialog.png";
            EXPECT_TRUE(driver.Screenshot(out.string()));
            // Ends the loop in Execute, so it has to come after all probes. The 1 is the value
            // Execute returns below.
            dialog.EndDialog(1);
        });
    EXPECT_EQ(dialog.Execute(), 1);
}

// Lays out a tab dialog with two pages and probes it while it runs. Only sizes are set for the
// header, the tab control, the pages and the buttons, so their positions come from the library and
// the probes compare rectangles instead of fixed numbers.
TEST_F(ControlTest, TabDialogShowsTheCurrentPageInsideTheNotebookUnderAGroove)
{
    TabDialog dialog(m_appWindow.get());
    dialog.SetText("Options");
    FixedText header(&dialog);
    header.SetSizePixel(Size(200, 18));
    header.SetText("Choose the parts to install");
    TabControl tabs(&dialog);
    tabs.SetSizePixel(Size(300, 150));
    TabPage first(&tabs), second(&tabs);
    for (TabPage* p : {&first, &second})
        p->SetSizePixel(Size(280, 100));
    Edit path(&first), other(&second);
    path.SetPosSizePixel(Point(10, 10), Size(200, 24));
    other.SetPosSizePixel(Point(10, 10), Size(200, 24));
    path.SetText("C:\\APPS");
    other.SetText("D:\\DATA");
    PushButton ok(&dialog, 0x0100), cancel(&dialog);
    ok.SetText("OK");
    cancel.SetText("Cancel");
    // Both entries are shown but neither page is. If an entry stays invisible, that must come from
    // its page, which the tab control is expected to show or hide.
    for (Window* w : std::initializer_list<Window*>{&header, &tabs, &path, &other, &ok, &cancel})
        w->Show();
    tabs.InsertPage(1, "Paths");
    tabs.InsertPage(2, "Data");
    // A page is tied to its tab by the id, so the tabs with ids 1 and 2 are inserted first.
    tabs.SetTabPage(1, &first);
    tabs.SetTabPage(2, &second);
    driver.AddStep(
        [&]
        {
            const ULONG text = Sys(SYSCLR_WINDOWTEXT);
            const RECTL book = ScreenRect(driver, tabs), entry = ScreenRect(driver, path);
            EXPECT_GT(Count(driver, entry, text), 10) << "the current page's entry is drawn";
            EXPECT_TRUE(entry.xLeft > book.xLeft && entry.xRight < book.xRight &&
                        entry.yBottom > book.yBottom && entry.yTop < book.yTop)
                << "inside the notebook's page area";
            EXPECT_FALSE(WinIsWindowVisible(other.Impl().GetClientHandle())) << "the other page stays hidden";
            // The groove: a dark line right over a light one, between the header and the notebook.
            os2::testing::WindowState client;
            ASSERT_TRUE(driver.ReadState(dialog.Impl().GetClientHandle(), client));
            const LONG x = client.screen.xLeft + 40;
            // Zero means that no dark line was found. The search goes upwards from the notebook's
            // top edge along one column and stops at the first hit, the lowest dark pixel.
            LONG dark = 0;
            for (LONG y = book.yTop; y < client.screen.yTop && !dark; ++y)
                if (driver.Pixel(x, y) == Sys(SYSCLR_BUTTONDARK))
                    dark = y;
            ASSERT_NE(dark, 0) << "a dark line above the notebook";
            // One less in y is one pixel lower on the screen, so the light line lies below the
            // dark one.
            EXPECT_EQ(driver.Pixel(x, dark - 1), Sys(SYSCLR_BUTTONLIGHT)) << "directly over a light one";
            // The groove must keep some distance from the notebook, so an edge of the notebook
            // itself does not pass for it.
            EXPECT_GT(dark, book.yTop + 2);
            const char* dir = std::getenv("LU_SCREENSHOT_DIR");
            const std::filesystem::path out =
                std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
                "lugui-tabdialog.png";
            EXPECT_TRUE(driver.Screenshot(out.string()));
            dialog.EndDialog(1);
        });
    EXPECT_EQ(dialog.Execute(), 1);
}
