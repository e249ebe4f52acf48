/*
 * Checks the conversions between the library's font values and the system font dialog's, then runs
 * the dialog itself. Run queues the steps and calls Execute; each step gets the dialog's window,
 * reads or changes its controls, and the last one ends it with OK or Cancel. The font held by the
 * FontDialog goes into the controls at the start and is replaced on OK, so runs on one object
 * build on each other. The tests on offered families and on the small font read the controls while
 * the dialog is up, because the windows exist only then.
 */
#include "gui/dialogs/tests/DialogsTestSupport.h"

#include "gui/dialogs/FontDialog.h"
#include "os2/pm/WinFontDlg.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinPresParams.h"

#include <string>
#include <vector>

using namespace dlgtest;

namespace
{
class FontDialogTest : public DialogsTest
{
protected:
    // Runs the dialog: the steps see it, the last one ends it.
    SHORT Run(FontDialog& dialog, std::vector<std::function<void(HWND)>> steps)
    {
        // The step is copied into the queued function, and the window is looked up when the step
        // runs, since there is no dialog yet while the steps are being queued.
        for (auto& step : steps)
            driver.AddStep([step] { step(os2::pm::RunningFontDialog()); });
        return dialog.Execute();
    }
};
} // namespace

// Heights are tenths of a point and sizes are 16.16 fixed point. The size for 125 has the fraction
// 32767, just under a half, and must still come back as 125, so the way back has to round: cutting
// off 4.9998 tenths would give 124.
TEST(FontConversions, BothWays)
{
    const struct
    {
        LONG height;
        FIXED size;
    } sizes[] = {
        {100, 10 << 16}, {125, (12 << 16) + 32767}, {0, 0}, {91, (9 << 16) + 6553}, {2400, 240 << 16}};
    for (const auto& c : sizes)
    {
        EXPECT_EQ(FontHeightToPointSize(c.height), c.size) << c.height;
        EXPECT_EQ(PointSizeToFontHeight(c.size), c.height) << c.height;
    }
    // The font scale has one step more than the dialog's. Weights 5 and 6 both become 5, and above
    // that the dialog's value is one lower, as in 7 to 6 and 10 to 9. A weight of 0 or past the
    // end, such as 11, becomes 5.
    const std::pair<FontWeight, USHORT> toDialog[] = {{0, 5}, {1, 1}, {4, 4},  {5, 5}, {6, 5},
                                                      {7, 6}, {8, 7}, {10, 9}, {11, 5}};
    for (auto [font, dialog] : toDialog)
        EXPECT_EQ(FontWeightToDialogWeight(font), dialog) << int(font);
    // On the way back 5 stays 5 and 6 becomes 7, so a font weight of 6 does not survive a round
    // trip. Values outside the dialog's scale give 0.
    const std::pair<USHORT, FontWeight> toFont[] = {{0, 0}, {1, 1}, {5, 5}, {6, 7}, {7, 8}, {9, 10}, {10, 0}};
    for (auto [dialog, font] : toFont)
        EXPECT_EQ(DialogWeightToFontWeight(dialog), font) << dialog;
}

// Four runs on one dialog object: an unset font, a font given by the caller, the user's own
// choice, and Cancel. Each run starts from the font the run before left, unless SetDialogFont
// comes between.
TEST_F(FontDialogTest, StartsFromTheFontAndGivesTheChoiceBack)
{
    FontDialog dialog(nullptr, 0);
    std::vector<std::string> seen;
    // Puts size, style and underline state into one string, such as "12.5|Bold Italic|1". The
    // first two runs call it, hence two entries in seen.
    auto look = [&](HWND dlg)
    {
        seen.push_back(Text(Item(dlg, DID_SIZE)) + "|" + Text(Item(dlg, DID_STYLE)) + "|" +
                       std::to_string(SHORT1FROMMR(
                           WinSendMsg(Item(dlg, DID_UNDERSCORE), BM_QUERYCHECK, nullptr, nullptr))));
    };
    // A default font: 10 points, nothing chosen; OK gives the first family at 10 points.
    EXPECT_EQ(Run(dialog, {[&](HWND dlg)
                           {
                               look(dlg);
                               Command(dlg, DID_OK);
                           }}),
              1);
    // 100 tenths are the 10 points shown at the start.
    EXPECT_EQ(dialog.GetDialogFont().GetSize().Height(), 100);
    EXPECT_EQ(dialog.GetDialogFont().GetItalic(), 0);

    Font bold(String("Helvetica"), Size(0, 125));
    bold.SetWeight(WEIGHT_BOLD);
    bold.SetItalic(1);
    bold.SetUnderline(UNDERLINE_SINGLE);
    dialog.SetDialogFont(bold);
    EXPECT_EQ(Run(dialog, {[&](HWND dlg)
                           {
                               look(dlg);
                               Command(dlg, DID_OK);
                           }}),
              1);
    const Font back = dialog.GetDialogFont();
    EXPECT_STREQ(back.GetName().GetStr(), "Helvetica");
    EXPECT_EQ(back.GetSize().Height(), 125);
    EXPECT_EQ(back.GetWeight(), WEIGHT_BOLD);
    EXPECT_EQ(back.GetItalic(), 1); // oblique stays oblique
    EXPECT_EQ(back.GetUnderline(), UNDERLINE_SINGLE);

    // The user's own choice: 14.5 points, plain, no underline.
    EXPECT_EQ(Run(dialog, {[&](HWND dlg)
                           {
                               // The typed 14.5 comes back as a height of 145. The font before was
                               // bold, italic and underlined, so the checks below also show that
                               // none of this is left behind once the controls say otherwise.
                               WinSetWindowText(Item(dlg, DID_SIZE), "14.5");
                               Select(Item(dlg, DID_STYLE), "Normal");
                               WinSendMsg(Item(dlg, DID_UNDERSCORE), BM_SETCHECK, MPFROMSHORT(0), nullptr);
                               Command(dlg, DID_OK);
                           }}),
              1);
    EXPECT_EQ(dialog.GetDialogFont().GetSize().Height(), 145);
    EXPECT_EQ(dialog.GetDialogFont().GetWeight(), WEIGHT_NORMAL);
    EXPECT_EQ(dialog.GetDialogFont().GetItalic(), 0);
    EXPECT_EQ(dialog.GetDialogFont().GetUnderline(), UNDERLINE_NONE);

    // Cancel leaves the font as it was.
    const Font before = dialog.GetDialogFont();
    EXPECT_EQ(Run(dialog, {[&](HWND dlg)
                           {
                               WinSetWindowText(Item(dlg, DID_SIZE), "30");
                               Command(dlg, DID_CANCEL);
                           }}),
              0);
    // The 30 typed into the size field must not reach the font, because the dialog was cancelled.
    EXPECT_TRUE(dialog.GetDialogFont() == before);
    EXPECT_EQ(seen, (std::vector<std::string>{"10|Normal|0", "12.5|Bold Italic|1"}));
}

TEST_F(FontDialogTest, FixedPitchOnlyOffersFixedWidthFamilies)
{
    const auto all = os2::pm::FontDialogFamilies(false);
    const auto fixed = os2::pm::FontDialogFamilies(true);
    if (fixed.empty())
        GTEST_SKIP() << "no fixed-width face installed";
    // If all installed families were of fixed width, the filtered and the full list would be the
    // same and the comparison at the end would prove nothing.
    ASSERT_LT(fixed.size(), all.size());
    FontDialog dialog(nullptr, 0);
    dialog.SetFixedPitchOnly(true);
    std::vector<std::string> offered;
    EXPECT_EQ(Run(dialog, {[&](HWND dlg)
                           {
                               offered = Items(Item(dlg, DID_NAME));
                               Command(dlg, DID_CANCEL);
                           }}),
              0);
    EXPECT_EQ(offered, fixed);
}

// With an application font of small "Helv" every standard control takes "8.Helv" and the entry
// fields stand a pixel lower; other fonts leave the dialog as it is.
TEST_F(FontDialogTest, AnAppFontOfSmallHelvSetsTheSmallFont)
{
    struct Control
    {
        std::string cls, font;
        LONG cy;
    };
    // Runs a fresh dialog under the current application font and records its child windows from
    // top to bottom. Two such lists can be compared index by index as long as the order of the
    // children is the same.
    auto controls = [this]
    {
        std::vector<Control> out;
        FontDialog dialog(nullptr, 0);
        Run(dialog, {[&](HWND dlg)
                     {
                         for (HWND c = WinQueryWindow(dlg, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
                         {
                             char cls[8] = {}, font[32] = {};
                             ULONG id = 0;
                             WinQueryClassName(c, sizeof cls, cls);
                             // QPF_NOINHERIT asks for the control's own font, so one set on a
                             // parent does not count. Without one the zeroed buffer stays empty
                             // and compares equal to "".
                             WinQueryPresParam(c, PP_FONTNAMESIZE, 0, &id, sizeof font, font, QPF_NOINHERIT);
                             SWP swp{};
                             WinQueryWindowPos(c, &swp);
                             out.push_back({cls, font, swp.cy});
                         }
                         Command(dlg, DID_CANCEL);
                     }});
        return out;
    };
    // A "Helv" of height 16 is already too large to count as small, so this run gives the
    // untouched dialog as the measure for the second.
    Application::SetAppFont(Font(String("Helv"), Size(0, 16)));
    const std::vector<Control> plain = controls();
    Application::SetAppFont(Font(String("Helv"), Size(0, 11)));
    const std::vector<Control> small = controls();
    ASSERT_EQ(small.size(), plain.size());
    std::size_t standards = 0;
    for (std::size_t i = 0; i < small.size(); ++i)
    {
        EXPECT_EQ(plain[i].font, "") << plain[i].cls;
        const bool standard = small[i].cls == WC_COMBOBOX || small[i].cls == WC_BUTTON ||
                              small[i].cls == WC_STATIC || small[i].cls == WC_ENTRYFIELD ||
                              small[i].cls == WC_LISTBOX;
        EXPECT_EQ(small[i].font, standard ? "8.Helv" : "") << small[i].cls;
        standards += standard;
        // An entry field loses one pixel of height, and every other child keeps its height.
        EXPECT_EQ(small[i].cy, plain[i].cy - (small[i].cls == WC_ENTRYFIELD ? 1 : 0)) << small[i].cls;
    }
    // Makes sure the loop met a fair number of standard controls; otherwise the font check could
    // pass on unknown classes alone.
    EXPECT_GT(standards, 5u);
}
