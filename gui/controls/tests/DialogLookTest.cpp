// Pixel probes of a dialog with a default button, an entry with text and a checked box; the
// screen is also written as a PNG for a look by eye.
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "os2/gpi/Gpi.h"

#include <cstdlib>
#include <filesystem>

using namespace ctltest;

namespace
{
RECTL ScreenRect(os2::testing::PmDriver& driver, const Window& w)
{
    os2::testing::WindowState state;
    EXPECT_TRUE(driver.ReadState(w.ImplGetClientHandle(), state));
    return state.screen;
}

ULONG Sys(LONG index)
{
    return static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, index, 0)) & 0xFFFFFF;
}

// Pixels of a colour inside a screen rectangle.
int Count(os2::testing::PmDriver& driver, const RECTL& r, ULONG color)
{
    int n = 0;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x)
            n += driver.Pixel(x, y) == color;
    return n;
}
} // namespace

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
    PushButton install(&dialog, 0x0100), cancel(&dialog);
    install.SetPosSizePixel(Point(10, 100), Size(90, 26));
    cancel.SetPosSizePixel(Point(110, 100), Size(90, 26));
    install.SetText("Install");
    cancel.SetText("Cancel");
    for (Window* w : std::initializer_list<Window*>{&name, &empty, &checked, &unchecked, &install, &cancel})
        w->Show();
    // Probed while the dialog runs, once everything is painted.
    driver.AddStep([&] {

        const RECTL def = ScreenRect(driver, install), plain = ScreenRect(driver, cancel);
        const LONG midDef = (def.yBottom + def.yTop) / 2, midPlain = (plain.yBottom + plain.yTop) / 2;
        EXPECT_EQ(driver.Pixel(def.xLeft + 1, midDef), Sys(SYSCLR_BUTTONDEFAULT)) << "two-pixel default outline";
        EXPECT_NE(driver.Pixel(plain.xLeft + 1, midPlain), Sys(SYSCLR_BUTTONDEFAULT));

        const ULONG text = Sys(SYSCLR_WINDOWTEXT);
        EXPECT_GT(Count(driver, ScreenRect(driver, name), text), 10) << "the entry's text is drawn";
        EXPECT_EQ(Count(driver, ScreenRect(driver, empty), text), 0);

        const RECTL on = ScreenRect(driver, checked), off = ScreenRect(driver, unchecked);
        const LONG boxMidOn = on.yBottom + (on.yTop - on.yBottom - 12) / 2 + 6;
        const LONG boxMidOff = off.yBottom + (off.yTop - off.yBottom - 12) / 2 + 6;
        EXPECT_EQ(driver.Pixel(on.xLeft + 7, boxMidOn), text) << "check mark";
        EXPECT_EQ(driver.Pixel(off.xLeft + 7, boxMidOff), Sys(SYSCLR_ENTRYFIELD));

        char title[32] = {};
        WinQueryWindowText(WinWindowFromID(dialog.ImplGetFrameHandle(), FID_TITLEBAR), sizeof title, title);
        EXPECT_STREQ(title, "Install") << "the dialog's text is its title";

        const char* dir = std::getenv("LU_SCREENSHOT_DIR");
        const std::filesystem::path out =
            std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / "lugui-dialog.png";
        EXPECT_TRUE(driver.Screenshot(out.string()));
        dialog.EndDialog(1);
    });
    EXPECT_EQ(dialog.Execute(), 1);
}
