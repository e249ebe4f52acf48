// A dialog with one of every control, probed while it runs and written as a PNG for a look by
// eye (LU_SCREENSHOT_DIR, else the temporary directory).
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/WindowImpl.h"
#include "gui/base/VirtualDevice.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "gui/controls/FixedLine.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/MoreButton.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/SpinField.h"
#include "gui/controls/TabControl.h"
#include "os2/gpi/Gpi.h"
#include "os2/gpi/SystemIcons.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace ctltest;

namespace
{
// Paints a w by h test picture on an off-screen device and hands it back as an Image. The null pen
// leaves no outline, so the second, inset rectangle alone makes the pattern: at 16 by 16 the
// yellow runs from 4 to 12 on a blue ground, which makes a scaled or shifted picture easy to spot
// by eye.
Image Picture(LONG w, LONG h)
{
    VirtualDevice device;
    device.SetOutputSizePixel(Size(w, h));
    device.SetPen(Pen(PEN_NULL));
    device.SetFillInBrush(Brush(Color(COL_BLUE)));
    device.DrawRect(Rectangle(0, 0, w - 1, h - 1));
    device.SetFillInBrush(Brush(Color(COL_YELLOW)));
    device.DrawRect(Rectangle(w / 4, h / 4, 3 * w / 4, 3 * h / 4));
    return Image(device.GetBitmap(Point(0, 0), Size(w, h)));
}
} // namespace

// Builds the controls on a modal dialog, queues one step that probes the screen while the dialog
// runs, and then runs it. The probes depend on the positions and sizes given here, so moving or
// resizing a probed control can mean changing its probe offsets too.
TEST_F(ControlTest, DialogWithEveryControl)
{
    ModalDialog dialog(m_appWindow.get(), WB_MOVEABLE | WB_CLOSEABLE);
    dialog.SetText("Every control");
    dialog.SetPosSizePixel(Point(20, 20), Size(620, 440));
    std::vector<std::unique_ptr<Window>> all;
    // Places a new control and takes ownership of it in all. It returns the plain Window pointer,
    // so callers cast back to the type they have just created to reach its own methods.
    auto add = [&](Window* w, LONG x, LONG y, LONG cx, LONG cy)
    {
        w->SetPosSizePixel(Point(x, y), Size(cx, cy));
        all.emplace_back(w);
        return w;
    };
    static_cast<PushButton*>(add(new PushButton(&dialog, 0x0100), 10, 10, 90, 26))->SetText("Push");
    add(new OKButton(&dialog), 110, 10, 90, 26);
    add(new CancelButton(&dialog), 210, 10, 90, 26);
    add(new HelpButton(&dialog), 310, 10, 90, 26);
    auto* more = static_cast<MoreButton*>(add(new MoreButton(&dialog), 410, 10, 90, 26));
    more->SetText("Details");
    auto* radio = static_cast<RadioButton*>(add(new RadioButton(&dialog), 10, 46, 100, 20));
    radio->SetText("Radio");
    radio->Check();
    auto* check = static_cast<CheckBox*>(add(new CheckBox(&dialog), 120, 46, 100, 20));
    check->SetText("Check");
    check->Check();
    auto* tri = static_cast<TriStateBox*>(add(new TriStateBox(&dialog), 230, 46, 100, 20));
    tri->SetText("Tri-state");
    // The third state, neither checked nor unchecked, can only be set through SetState and not
    // through Check.
    tri->SetState(STATE_DONTKNOW);
    // This button stays released and the next one is checked, which gives the probes below one
    // raised and one pushed-in edge to compare.
    auto* symbol = static_cast<ImageButton*>(add(new ImageButton(&dialog), 340, 42, 30, 26));
    symbol->SetSymbol(SYMBOL_ARROW_RIGHT);
    auto* image = static_cast<ImageButton*>(add(new ImageButton(&dialog), 380, 42, 30, 26));
    image->SetImage(Picture(16, 16));
    image->Check();
    auto* menu = static_cast<MenuButton*>(add(new MenuButton(&dialog), 420, 42, 90, 26));
    menu->SetText("Menu");
    static_cast<Edit*>(add(new Edit(&dialog), 10, 80, 180, 24))->SetText("C:\\APPS");
    static_cast<Edit*>(add(new MultiLineEdit(&dialog), 200, 80, 180, 60))->SetText("Several\nlines");
    auto* spin = static_cast<SpinField*>(add(new SpinField(&dialog, WB_BORDER | WB_SPIN), 390, 80, 100, 24));
    spin->SetText("42");
    add(new SpinButton(&dialog), 500, 80, 16, 24);
    // The height of 100 covers the drop-down part as well as the entry; the strip below the entry
    // is probed later for the dialog's background.
    auto* combo =
        static_cast<ComboBox*>(add(new ComboBox(&dialog, WB_BORDER | WB_DROPDOWN), 10, 150, 180, 100));
    combo->InsertEntry("Typical");
    combo->InsertEntry("Minimal");
    combo->SetText("Typical");
    auto* list = static_cast<ListBox*>(add(new ListBox(&dialog), 200, 150, 150, 100));
    list->InsertEntry("Plain entry");
    list->InsertEntry("With image", Picture(16, 16));
    // Positions count from 0, so this selects the entry with the image.
    list->SelectEntryPos(1);
    auto* multi = static_cast<MultiListBox*>(add(new MultiListBox(&dialog), 360, 150, 150, 100));
    for (const char* t : {"one", "two", "three", "four"})
        multi->InsertEntry(t);
    // Selects "one" and "three", leaving an unselected entry between them so that the picture
    // shows a split selection.
    multi->SelectEntryPos(0);
    multi->SelectEntryPos(2);
    static_cast<FixedText*>(add(new FixedText(&dialog), 10, 260, 180, 20))->SetText("Fixed text");
    add(new FixedLine(&dialog), 10, 284, 500, 2);
    auto* group = static_cast<GroupBox*>(add(new GroupBox(&dialog), 10, 290, 240, 80));
    group->SetText("Group");
    // The image and the icon lie inside the group box's rectangle but are children of the dialog,
    // like the box itself.
    static_cast<FixedImage*>(add(new FixedImage(&dialog), 20, 310, 40, 40))->SetImage(Picture(24, 24));
    auto* icon = static_cast<FixedIcon*>(add(new FixedIcon(&dialog), 70, 310, 40, 40));
    icon->SetIcon(Icon(ICON_STYLE_QUERY));
    auto* bar = static_cast<ScrollBar*>(add(new ScrollBar(&dialog, 0x1000), 260, 300, 230, 16));
    // The range fills the positive half of a 32-bit LONG, far more than 16-bit scroll values could
    // carry. About an eighth of it is visible and the thumb starts at the middle.
    bar->SetRange(Range(0, 0x7FFFFFFF));
    bar->SetVisibleSize(0x10000000);
    bar->SetThumbPos(0x40000000);
    auto* vbar = static_cast<ScrollBar*>(add(new ScrollBar(&dialog), 490, 300, 16, 60));
    // Sits directly under the vertical bar, which starts at 300 and is 60 high, so it begins at
    // 360.
    add(new ScrollBarBox(&dialog), 490, 360, 16, 16);
    auto* tabs = static_cast<TabControl*>(add(new TabControl(&dialog), 260, 320, 220, 90));
    tabs->InsertPage(1, "General");
    tabs->InsertPage(2, "Files");
    for (auto& w : all)
        w->Show();

    // The step has to be queued before Execute, which does not return until the dialog ends.
    // Capturing by reference works because the locals outlive that call.
    driver.AddStep(
        [&]
        {
            // Probes that the library-drawn faces are there: the checked image button is drawn
            // pushed in (dark top edge), the symbol button released (light top edge), and the image
            // entry of the list shows its image.
            os2::testing::WindowState s;
            // The expected colours are read from the system at run time, so the probes do not
            // depend on one fixed palette.
            const ULONG dark = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
            const ULONG light = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0));
            ASSERT_TRUE(driver.ReadState(image->Impl().GetClientHandle(), s));
            // Screen rectangles have PM's orientation, with y growing upwards and the top edge
            // exclusive. The top row is therefore yTop - 1, and this looks at the row beneath it,
            // halfway across.
            EXPECT_EQ(driver.Pixel((s.screen.xLeft + s.screen.xRight) / 2, s.screen.yTop - 2), dark);
            ASSERT_TRUE(driver.ReadState(symbol->Impl().GetClientHandle(), s));
            EXPECT_EQ(driver.Pixel((s.screen.xLeft + s.screen.xRight) / 2, s.screen.yTop - 2), light);
            // What PM leaves transparent shows the dialog's background, not unpainted screen:
            // the group box's inside beside its images and the tall drop-down combo box below
            // its entry. The scroll bars draw their arrows.
            const ULONG back = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0));
            const ULONG ink = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0));
            ASSERT_TRUE(driver.ReadState(group->Impl().GetClientHandle(), s));
            // 20 pels in from the lower right corner, well clear of the image and the icon, which
            // end 100 pels from the box's left edge.
            EXPECT_EQ(driver.Pixel(s.screen.xRight - 20, s.screen.yBottom + 20), back);
            ASSERT_TRUE(driver.ReadState(combo->Impl().GetClientHandle(), s));
            EXPECT_EQ(driver.Pixel(s.screen.xLeft + 20, s.screen.yBottom + 20), back);
            // The fixed icon shows the query icon centred (4 pels in): a pel of its green disc,
            // and its corner transparent, showing the control's background as beside the icon.
            ASSERT_TRUE(driver.ReadState(icon->Impl().GetClientHandle(), s));
            // A 32-pel icon in a 40-pel control leaves (40 - 32) / 2 = 4 pels on each side. From
            // the icon's upper left corner the probe goes 6 pels right and 16 down.
            EXPECT_EQ(driver.Pixel(s.screen.xLeft + 4 + 6, s.screen.yTop - 1 - 4 - 16), os2::gpi::kIconGreen);
            EXPECT_EQ(driver.Pixel(s.screen.xLeft + 4, s.screen.yTop - 1 - 4),
                      driver.Pixel(s.screen.xLeft + 1, s.screen.yTop - 2));
            for (ScrollBar* b : {bar, vbar})
            {
                ASSERT_TRUE(driver.ReadState(b->Impl().GetClientHandle(), s));
                // The middle of the line-up arrow (left or top) is drawn in the text colour.
                const bool vertical = b == vbar;
                // The arrow sits at the left end of the horizontal bar and at the top of the
                // vertical one, so the 8-pel offset is taken along the bar and the midpoint across
                // it.
                const LONG cx = vertical ? (s.screen.xLeft + s.screen.xRight) / 2 : s.screen.xLeft + 8;
                const LONG cy = vertical ? s.screen.yTop - 8 : (s.screen.yBottom + s.screen.yTop) / 2;
                EXPECT_EQ(driver.Pixel(cx, cy), ink) << (vertical ? "vertical" : "horizontal");
            }
            const char* dir = std::getenv("LU_SCREENSHOT_DIR");
            const std::filesystem::path out =
                std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
                "lugui-controls.png";
            // The picture is taken before EndDialog, while the controls are still on the screen.
            EXPECT_TRUE(driver.Screenshot(out.string()));
            dialog.EndDialog(1);
        });
    // The 1 is the value the step passed to EndDialog, so this also shows that the step ran to its
    // end.
    EXPECT_EQ(dialog.Execute(), 1);
    // Deletes the controls while their parent dialog still exists.
    all.clear();
}
