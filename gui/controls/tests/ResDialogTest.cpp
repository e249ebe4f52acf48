// A dialog and a message box built from resource records, with the dialog's controls made by
// the child-window factory.
#include "gui/app/WindowImpl.h"
#include "gui/controls/tests/ControlResBytes.h"
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/Menu.h"
#include "gui/app/MessBox.h"
#include "gui/base/ResMgr.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedImage.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/TabControl.h"
#include "os2/ModuleState.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinMessageBox.h"
#include "os2/testing/ModuleTesting.h"

using namespace ctltest;

namespace
{
using namespace resbytes;

// Adds a resource bundle to the control fixture, from which the windows under test are built by
// ResId.
class ResDialogTest : public ControlTest
{
public:
    // Makes the records the program's resources; each is given by type, id and bytes. It has to
    // run before a window is constructed from its ResId, and a second call replaces the bundle.
    // ASSERT_TRUE requires the void return type and on failure leaves only this function, not the
    // calling test.
    void Serve(const std::vector<os2::testing::BundleRecord>& records)
    {
        m_bundle = os2::testing::MakeBundle(records);
        ASSERT_TRUE(os2::SetProgramBundle(m_bundle.data(), static_cast<ULONG>(m_bundle.size())));
    }
    // Kept in the fixture because SetProgramBundle gets just a pointer and a length; a local would
    // be gone when Serve returns.
    Bytes m_bundle;
};
} // namespace

TEST_F(ResDialogTest, DialogRecordBuildsItsControlsAndRunsToTheOKButton)
{
    // Fields writes the part common to the controls; what belongs to one kind, such as the checked
    // word here, is appended behind it in the order it is read.
    Bytes check = Fields(0, 10, 40, 120, 20, 0, "~Icons");
    Word(check, 1); // checked
    const Bytes dialog =
        Record(1, WINDOW_MODALDIALOG, Fields(WB_MOVEABLE | WB_CLOSEABLE, 0, 0, 240, 140, 3, "Options"),
               {Record(2, WINDOW_EDIT, Fields(WB_BORDER, 10, 10, 150, 22, 0, "C:\\APPS")),
                Record(3, WINDOW_CHECKBOX, check),
                Record(4, WINDOW_OKBUTTON, Fields(0, 10, 80, 80, 26, 0, nullptr))});
    Serve({{WINDOW_MODALDIALOG, 1, dialog}});
    ModalDialog dlg(m_appWindow.get(), ResId(1));
    // The count of 3 in the dialog's own fields matches its nested records, and the children come
    // out in record order.
    ASSERT_EQ(dlg.GetChildCount(), 3);
    auto* edit = dynamic_cast<Edit*>(dlg.GetChild(0));
    auto* box = dynamic_cast<CheckBox*>(dlg.GetChild(1));
    auto* ok = dynamic_cast<OKButton*>(dlg.GetChild(2));
    ASSERT_TRUE(edit && box && ok);
    EXPECT_STREQ(edit->GetText().GetStr(), "C:\\APPS");
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(ok->IsVisible());
    EXPECT_EQ(dlg.ImplGetOKButton(), ok);
    // Execute runs until the dialog ends, so the press has to be queued beforehand. The step runs
    // inside Execute, while the captured dialog and button are still alive.
    driver.AddStep(
        [&]
        {
            driver.PressButton(dlg.Impl().GetFrameHandle(),
                               WinQueryWindowUShort(ok->Impl().GetClientHandle(), QWS_ID));
        });
    EXPECT_EQ(dlg.Execute(), 1);
}

TEST_F(ResDialogTest, MessageBoxRecordGivesTitleTextAndButtons)
{
    Bytes own;
    // A message box record does not start with the common fields. The order of the values matters:
    // the buttons and the default button come first, the title precedes the message.
    Word(own, WB_YES_NO);
    Word(own, WB_DEF_NO);
    Long(own, 0);
    Word(own, 0);
    Text(own, "Setup");
    Text(own, "Replace the older file?");
    Text(own, "");
    Serve({{WINDOW_MESSBOX, 5, Record(5, WINDOW_MESSBOX, own)}});
    MessBox box(nullptr, ResId(5));
    // The answer has to be queued before Execute, which otherwise has no user to wait for.
    os2::AnswerMessageBoxes({MBID_NO});
    EXPECT_EQ(box.Execute(), RET_NO);
    const os2::MessageBoxRecord shown = os2::ShownMessageBoxes().back();
    EXPECT_EQ(shown.caption, "Setup");
    EXPECT_EQ(shown.text, "Replace the older file?");
    // The low four bits of the style hold the button set. No is the second button of Yes/No, hence
    // MB_DEFBUTTON2.
    EXPECT_EQ(shown.style & 0x000F, MB_YESNO);
    EXPECT_TRUE(shown.style & MB_DEFBUTTON2);
}

TEST_F(ResDialogTest, ListBoxRecordGivesEntriesTheirValuesAsNumbers)
{
    // Behind the common fields come the selected position and the entry count, then a text and a
    // 32-bit number for each entry.
    Bytes own = Fields(WB_BORDER, 10, 10, 150, 100, 0, nullptr);
    Word(own, 2); // selected position
    Word(own, 3); // count
    Text(own, "first");
    Long(own, 0xFFFFFFF0u); // a number that is no address
    Text(own, "second");
    Long(own, 0);
    Text(own, "third");
    Long(own, 7);
    Serve({{WINDOW_LISTBOX, 1, Record(1, WINDOW_LISTBOX, own)}});
    ListBox list(m_appWindow.get(), ResId(1));
    ASSERT_EQ(list.GetEntryCount(), 3);
    EXPECT_STREQ(list.GetEntry(1).GetStr(), "second");
    // The number must be widened without its sign: with 64-bit pointers, sign extension would give
    // 0xFFFFFFFFFFFFFFF0.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.GetEntryData(0)), 0xFFFFFFF0u);
    EXPECT_EQ(list.GetEntryData(1), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.GetEntryData(2)), 7u);
    EXPECT_EQ(list.GetSelectEntryPos(), 2);

    // A record that ends inside an entry keeps the whole entries before it.
    Bytes cut = Fields(WB_BORDER, 10, 10, 150, 100, 0, nullptr);
    Word(cut, 0);
    // Five entries are announced, but the second one ends after its text. Without its number it
    // does not count, which leaves one.
    Word(cut, 5);
    Text(cut, "only");
    Long(cut, 1);
    Text(cut, "half");
    Serve({{WINDOW_LISTBOX, 2, Record(2, WINDOW_LISTBOX, cut)}});
    ListBox partial(m_appWindow.get(), ResId(2));
    EXPECT_EQ(partial.GetEntryCount(), 1);
}

TEST_F(ResDialogTest, EditRecordLimitsItsText)
{
    Bytes own = Fields(WB_BORDER, 10, 10, 150, 22, 0, "abcdefgh");
    // The limit follows the text in the record but still applies to it, so eight characters are
    // cut to four.
    Word(own, 4);
    Serve({{WINDOW_EDIT, 1, Record(1, WINDOW_EDIT, own)}});
    Edit edit(m_appWindow.get(), ResId(1));
    EXPECT_EQ(edit.GetMaxTextLen(), 4);
    EXPECT_STREQ(edit.GetText().GetStr(), "abcd");
}

TEST_F(ResDialogTest, TabControlRecordInsertsItsPageRecords)
{
    Bytes first;
    // The first word tells which values follow. Three bits stand for the id, the text and the
    // page's resource id here; the second page sets only 0x0002 and supplies just its text.
    Word(first, 0x0001 | 0x0002 | 0x0008);
    Word(first, 10);
    Text(first, "General");
    Word(first, 500);
    Bytes second;
    Word(second, 0x0002); // the page id defaults to 1
    Text(second, "Files");
    Bytes own = Fields(0, 10, 10, 300, 200, 0, nullptr);
    Word(own, 0x0001);
    // The count of nested page records; they are passed to Record as children and inserted in that
    // order.
    Word(own, 2);
    Serve({{WINDOW_TABCONTROL, 1,
            Record(1, WINDOW_TABCONTROL, own,
                   {Record(1, RSC_TABPAGE, first), Record(2, RSC_TABPAGE, second)})}});
    TabControl tabs(m_appWindow.get(), ResId(1));
    ASSERT_EQ(tabs.GetPageCount(), 2);
    EXPECT_EQ(tabs.GetPageId(0), 10);
    EXPECT_EQ(tabs.GetPageId(1), 1);
    EXPECT_STREQ(tabs.GetPageText(10).GetStr(), "General");
    EXPECT_STREQ(tabs.GetPageText(1).GetStr(), "Files");
    EXPECT_EQ(tabs.GetTabPageResId(10), 500);
    // A page whose record gives no resource id reports 0.
    EXPECT_EQ(tabs.GetTabPageResId(1), 0);
    // The first page inserted becomes the current one.
    EXPECT_EQ(tabs.GetCurPageId(), 10);
}

TEST_F(ResDialogTest, TabControlRecordsOutputSizeIsThePageAreaOnceItsPagesAreIn)
{
    Bytes page;
    Word(page, 0x0002);
    Text(page, "General");
    // The last argument makes 300 by 200 the output size, so the window itself has to be larger to
    // leave room for the tabs.
    Bytes own = Fields(0, 10, 10, 300, 200, 0, nullptr, 0x0002);
    Word(own, 0x0001);
    Word(own, 1);
    Serve({{WINDOW_TABCONTROL, 1, Record(1, WINDOW_TABCONTROL, own, {Record(1, RSC_TABPAGE, page)})}});
    TabControl tabs(m_appWindow.get(), ResId(1));
    const HWND book = tabs.Impl().GetClientHandle();
    RECTL area{};
    WinQueryWindowRect(book, &area);
    // With TRUE the notebook turns its own window rectangle into that of the page area, in place.
    // Presentation Manager counts y upwards, so the height is yTop minus yBottom.
    WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&area), MPFROMSHORT(TRUE));
    EXPECT_EQ(area.xRight - area.xLeft, 300);
    EXPECT_EQ(area.yTop - area.yBottom, 200);
}

// Set by the program, a tab control's output size is its page area too: kept while it has no
// pages, applied at the first, and at once when it has pages.
TEST_F(ResDialogTest, ProgramsTabControlOutputSizeIsThePageArea)
{
    // Asks the notebook itself for the page area, so the check does not rest on the control's own
    // bookkeeping.
    auto pageArea = [](TabControl& tabs)
    {
        const HWND book = tabs.Impl().GetClientHandle();
        RECTL area{};
        WinQueryWindowRect(book, &area);
        WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&area), MPFROMSHORT(TRUE));
        return Size(area.xRight - area.xLeft, area.yTop - area.yBottom);
    };
    TabControl tabs(m_appWindow.get());
    tabs.SetOutputSizePixel(Size(300, 200));
    // Taken after the output size was set, so the difference found below can only come from
    // inserting the first page.
    const Size before = tabs.GetSizePixel();
    tabs.InsertPage(1, "General");
    EXPECT_EQ(pageArea(tabs), Size(300, 200));
    EXPECT_NE(tabs.GetSizePixel(), before) << "the window grew around the page area";
    tabs.SetOutputSizePixel(Size(250, 150));
    EXPECT_EQ(pageArea(tabs), Size(250, 150));
}

// Each control keeps the record nested in its own fields, and reads what follows it from past
// the nested record.
TEST_F(ResDialogTest, ControlRecordsCarryTheirNestedImageMenuAndIconRecords)
{
    auto item = [](USHORT id, const char* text)
    {
        Bytes b;
        Word(b, 0x0002 | 0x0008);
        Word(b, id);
        Text(b, text);
        return Record(0, RSC_MENUITEM, b);
    };
    Bytes menu;
    Word(menu, 0x0001);
    Word(menu, 2);
    // The item records are appended whole to the menu's own bytes, in the order they should
    // appear; the count written above must match them.
    for (const Bytes& i : {item(11, "Open"), item(12, "Close")})
        menu.insert(menu.end(), i.begin(), i.end());
    Bytes menuButton = Fields(0, 10, 10, 80, 24, 0, "Menu");
    // In these three controls 0x0001 announces the nested record, which follows at once.
    Word(menuButton, 0x0001);
    const Bytes menuRecord = Record(0, RSC_MENU, menu);
    menuButton.insert(menuButton.end(), menuRecord.begin(), menuRecord.end());

    Bytes colorOnly; // an image of its mask colour alone: no bitmap, so an empty image
    Word(colorOnly, 0x0000);
    const Bytes imageRecord = Record(0, RSC_IMAGE, colorOnly);
    Bytes imageButton = Fields(0, 10, 40, 40, 24, 0, nullptr);
    Word(imageButton, 0x0001 | 0x0004);
    imageButton.insert(imageButton.end(), imageRecord.begin(), imageRecord.end());
    // To reach this word the reader has to skip the nested image by its full length; stopping
    // short would take image bytes for the checked state.
    Word(imageButton, 1); // checked, behind the nested image

    Bytes warning;
    Word(warning, ICON_STYLE_WARNING);
    Word(warning, 0);
    Word(warning, 0xFFFF);
    const Bytes iconRecord = Record(0, RSC_ICON, warning);
    Bytes fixedIcon = Fields(0, 60, 40, 40, 40, 0, nullptr);
    Word(fixedIcon, 0x0001);
    fixedIcon.insert(fixedIcon.end(), iconRecord.begin(), iconRecord.end());

    Serve({{WINDOW_MENUBUTTON, 1, Record(1, WINDOW_MENUBUTTON, menuButton)},
           {WINDOW_IMAGEBUTTON, 2, Record(2, WINDOW_IMAGEBUTTON, imageButton)},
           {WINDOW_FIXEDICON, 3, Record(3, WINDOW_FIXEDICON, fixedIcon)}});
    {
        MenuButton button(m_appWindow.get(), ResId(1));
        PopupMenu* popup = button.GetPopupMenu();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->GetItemCount(), 2);
        // Item positions count from 0, so position 1 is the second item, with id 12.
        EXPECT_EQ(popup->GetItemId(1), 12);
        EXPECT_STREQ(popup->GetItemText(12).GetStr(), "Close");
        button.SetPopupMenu(nullptr); // the built menu stays the button's to delete
    }
    ImageButton image(m_appWindow.get(), ResId(2));
    EXPECT_EQ(image.GetDisplayMode(), 1u) << "a nested image shows as an image";
    EXPECT_TRUE(image.IsChecked()) << "the checked word is read past the nested record";
    FixedIcon icon(m_appWindow.get(), ResId(3));
    EXPECT_TRUE(icon.GetIcon() == Icon(ICON_STYLE_WARNING));
}
