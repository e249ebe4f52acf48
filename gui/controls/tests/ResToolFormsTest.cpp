// Window, dialog, control, message-box, menu and accelerator sources compiled by the resource
// tool and read back through the library's own resource constructors, and the sources the tool
// refuses.
#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/Accelerator.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/Menu.h"
#include "gui/app/MessBox.h"
#include "gui/base/Icon.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResReaders.h"
#include "gui/base/tests/ResourceTestSupport.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/FixedImage.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/ListBox.h"
#include "gui/controls/MoreButton.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/SpinField.h"
#include "gui/controls/TabControl.h"
#include "os2/ModuleState.h"
#include "os2/pm/WinMessageBox.h"

#include <memory>

using namespace ctltest;

namespace
{
// Each test writes and compiles its source under its own m_root. ASSERT_ macros return from the
// function they stand in, which is why Load returns void, while Compile hands the tool's exit code
// back for its callers to judge.
class ResToolFormsTest : public ControlTest
{
public:
    // Compiles `source` into the program's own resources.
    void Load(const std::string& source)
    {
        std::string errors;
        ASSERT_EQ(Compile(source, &errors), 0) << errors;
        m_bundle = restest::ResRoot::ReadHost(m_root.Path() + "/app.res");
        ASSERT_TRUE(os2::SetProgramBundle(m_bundle.data(), static_cast<ULONG>(m_bundle.size())));
    }
    // Returns the tool's exit code, 0 for an accepted source and 1 for a refused one, and fills
    // `errors` with what the tool reported. The file names are fixed, so a later call in the same
    // test works on the same paths as the one before.
    int Compile(const std::string& source, std::string* errors)
    {
        const std::string dir = m_root.Path();
        return restest::CompileWithTool(source, dir + "/app.lurc", dir + "/app.res", dir + "/tool.err",
                                        errors);
    }

    os2::testing::FreshRoot m_root;
    // Load registers these bytes as a pointer and a length, so they are kept in a member that
    // lasts as long as the test and not in a local of Load.
    std::vector<BYTE> m_bundle;
};

// Arithmetic such as KEY_A + 14 yields an int; the cast narrows it to the 16-bit code that KeyCode
// takes. Function keys (KEYFUNC_...) go to KeyCode directly.
KeyCode Key(int code)
{
    return KeyCode(static_cast<USHORT>(code));
}

// Nests 21 records but sets childCount to 17, so MultiListBox 18, SpinField 19, String 1 and
// PushButton 14 are stored in the dialog without becoming its children. The raw string passes both
// backslashes of "C:\\PROGRAMS" on to the tool, which reads them as one escaped backslash.
const char* const kDialog = R"(
ModalDialog 2016 {
    pos 20 30 size 400 300 style WB_MOVEABLE | WB_CLOSEABLE text "Options" childCount 17
    FixedText 1 { pos 10 8 size 200 12 text "Choose:" }
    Edit 2 { pos 10 24 size 150 20 style WB_BORDER | WB_TABSTOP text "C:\\PROGRAMS" maxTextLen 6 }
    CheckBox 3 { pos 10 48 size 120 16 text "~Icons" checked 1 }
    RadioButton 4 { pos 10 66 size 120 16 text "~Here" checked 1 }
    TriStateBox 5 { pos 10 84 size 120 16 text "~All" state 2 }
    ComboBox 6 { pos 170 24 size 100 80 style 0x0800 maxTextLen 3 entries "one" "two" }
    ListBox 7 { pos 280 24 size 100 80 style WB_BORDER entries "a" "b" 7 "c" selected 2 }
    ScrollBar 8 { pos 10 110 size 200 14 range 0 50 thumbPos 10 pageSize 5 lineSize 2 visibleSize 10 }
    GroupBox 9 { pos 220 110 size 150 60 text "Group" }
    MultiLineEdit 10 { pos 10 130 size 200 40 text "two lines" helpText "Notes" quickHelp "Type here" }
    FixedIcon 11 { pos 220 176 size 32 32 icon { style 1 } }
    ImageButton 12 { pos 260 176 size 40 30 displayMode 3 checked 1 }
    MenuButton 13 { pos 310 176 size 60 24 text "~More" menu { MenuItem 5 { text "Five" } } }
    OKButton 14 { pos 10 260 size 80 26 }
    CancelButton 15 { pos 100 260 size 80 26 text "Stop" }
    TabControl 16 { pos 10 180 size 200 70
        TabPageEntry 1 { pageId 10 text "General" pageResId 500 }
        TabPageEntry 2 { text "Files" }
    }
    Control 17 { class "ProgressBar" pos 220 220 size 150 14 helpId 0x12345678 }
    MultiListBox 18 { entries "x" "y" }
    SpinField 19 { style WB_SPIN | WB_BORDER maxTextLen 5 text "12" }
    String 1 "a note of the dialog's own"
    PushButton 14 { text "~Details" }
}
)";
} // namespace

// The dialog creates its children in source order, so the child at index i comes from the record
// with id i + 1: GetChild(5) is ComboBox 6. The table checks what the controls have in common, and
// the lines after it check the fields that belong to one type.
TEST_F(ResToolFormsTest, DialogBuildsItsControlsFromTheSource)
{
    Load(kDialog);
    ModalDialog dlg(m_appWindow.get(), ResId(2016));
    EXPECT_EQ(dlg.GetText(), String("Options"));
    EXPECT_EQ(dlg.GetStyle() & (WB_MOVEABLE | WB_CLOSEABLE), WB_MOVEABLE | WB_CLOSEABLE);
    EXPECT_EQ(dlg.GetSizePixel(), Size(400, 300));
    // A null text or a zero width means that the value is not compared for that control. The edit
    // field's row expects "C:\PRO" because maxTextLen 6 cuts "C:\PROGRAMS" after its sixth
    // character.
    struct Row
    {
        SHORT type;
        Point pos;
        Size size;
        const char* text;
    } const rows[] = {
        {WINDOW_FIXEDTEXT, {10, 8}, {200, 12}, "Choose:"},
        {WINDOW_EDIT, {10, 24}, {150, 20}, "C:\\PRO"},
        {WINDOW_CHECKBOX, {10, 48}, {120, 16}, "~Icons"},
        {WINDOW_RADIOBUTTON, {10, 66}, {120, 16}, "~Here"},
        {WINDOW_TRISTATEBOX, {10, 84}, {120, 16}, "~All"},
        {WINDOW_COMBOBOX, {170, 24}, {100, 80}, nullptr},
        {WINDOW_LISTBOX, {280, 24}, {100, 80}, nullptr},
        {WINDOW_SCROLLBAR, {10, 110}, {200, 14}, nullptr},
        {WINDOW_GROUPBOX, {220, 110}, {150, 60}, "Group"},
        {WINDOW_MULTILINEEDIT, {10, 130}, {200, 40}, "two lines"},
        {WINDOW_FIXEDICON, {220, 176}, {32, 32}, nullptr},
        {WINDOW_IMAGEBUTTON, {260, 176}, {40, 30}, nullptr},
        {WINDOW_MENUBUTTON, {310, 176}, {60, 24}, "~More"},
        {WINDOW_OKBUTTON, {10, 260}, {80, 26}, nullptr},
        {WINDOW_CANCELBUTTON, {100, 260}, {80, 26}, "Stop"},
        {WINDOW_TABCONTROL, {10, 180}, {0, 0}, nullptr},
        {WINDOW_CONTROL, {220, 220}, {150, 14}, nullptr},
    };
    // This has to be fatal, because the loop below fetches one child for each row and uses the
    // pointer at once.
    ASSERT_EQ(dlg.GetChildCount(), std::size(rows)) << "the dialog builds the first 17 nested records";
    for (USHORT i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        Window* child = dlg.GetChild(i);
        // The static_casts after the loop rely on these types, so a mismatch ends the test here
        // before a child is used as the wrong class.
        ASSERT_EQ(child->GetType(), row.type) << i;
        EXPECT_EQ(child->GetPosPixel(), row.pos) << i;
        if (row.size.Width())
        {
            EXPECT_EQ(child->GetSizePixel(), row.size) << i;
        }
        if (row.text)
        {
            EXPECT_EQ(child->GetText(), String(row.text)) << i;
        }
    }
    EXPECT_EQ(dlg.GetChild(1)->GetStyle() & (WB_BORDER | WB_TABSTOP), WB_BORDER | WB_TABSTOP);
    EXPECT_EQ(static_cast<Edit*>(dlg.GetChild(1))->GetMaxTextLen(), 6);
    EXPECT_TRUE(static_cast<CheckBox*>(dlg.GetChild(2))->IsChecked());
    EXPECT_TRUE(static_cast<RadioButton*>(dlg.GetChild(3))->IsChecked());
    // The numeric state 2 of the source is the third, undecided state of the box.
    EXPECT_EQ(static_cast<TriStateBox*>(dlg.GetChild(4))->GetState(), STATE_DONTKNOW);
    auto* combo = static_cast<ComboBox*>(dlg.GetChild(5));
    EXPECT_EQ(combo->GetMaxTextLen(), 3);
    ASSERT_EQ(combo->GetEntryCount(), 2);
    EXPECT_EQ(combo->GetEntry(1), String("two"));
    auto* list = static_cast<ListBox*>(dlg.GetChild(6));
    ASSERT_EQ(list->GetEntryCount(), 3);
    EXPECT_EQ(list->GetEntry(2), String("c"));
    // A number after an entry's text becomes that entry's data. In "a" "b" 7 "c" the 7 belongs to
    // "b" at position 1, and "a", which has no number, keeps a null pointer.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list->GetEntryData(1)), 7u);
    EXPECT_EQ(list->GetEntryData(0), nullptr);
    // Selected positions count from 0, so `selected 2` picks "c".
    EXPECT_EQ(list->GetSelectEntryPos(), 2);
    auto* bar = static_cast<ScrollBar*>(dlg.GetChild(7));
    EXPECT_EQ(bar->GetRange(), Range(0, 50));
    EXPECT_EQ(bar->GetThumbPos(), 10);
    EXPECT_EQ(bar->GetPageSize(), 5);
    EXPECT_EQ(bar->GetLineSize(), 2);
    EXPECT_EQ(bar->GetVisibleSize(), 10u);
    EXPECT_EQ(dlg.GetChild(9)->GetHelpText(), String("Notes"));
    EXPECT_EQ(dlg.GetChild(9)->GetQuickHelpText(), String("Type here"));
    // An icon record with only a style names one of the standard icons; style 1 has to compare
    // equal to the information icon.
    EXPECT_EQ(static_cast<FixedIcon*>(dlg.GetChild(10))->GetIcon(), Icon(ICON_STYLE_INFORMATION));
    auto* image = static_cast<ImageButton*>(dlg.GetChild(11));
    EXPECT_EQ(image->GetDisplayMode(), 3u);
    EXPECT_TRUE(image->IsChecked());
    // The nested menu belongs to the button's own record. Its item is looked up by the id 5, not
    // by a position.
    PopupMenu* popup = static_cast<MenuButton*>(dlg.GetChild(12))->GetPopupMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetItemText(5), String("Five"));
    // The dialog has to find its OK button by type: the record has id 14 and sits at index 13, and
    // nothing else in the source marks it.
    EXPECT_EQ(dlg.ImplGetOKButton(), dlg.GetChild(13));
    auto* tabs = static_cast<TabControl*>(dlg.GetChild(15));
    ASSERT_EQ(tabs->GetPageCount(), 2);
    // GetPageId takes a position, while GetPageText and GetTabPageResId take a page id. The first
    // page is therefore found under its pageId 10, not under the 1 of its TabPageEntry.
    EXPECT_EQ(tabs->GetPageId(0), 10);
    EXPECT_EQ(tabs->GetPageText(10), String("General"));
    EXPECT_EQ(tabs->GetTabPageResId(10), 500);
    EXPECT_EQ(tabs->GetPageText(1), String("Files")) << "a page without its id takes 1";
    // The value needs more than 16 bits, so a help id cut to a USHORT on the way would show up
    // here as 0x5678.
    EXPECT_EQ(dlg.GetChild(16)->GetHelpId(), 0x12345678u);
}

TEST_F(ResToolFormsTest, RecordsNestedInADialogAreFoundWhileItIsOpen)
{
    // The program builds a control of its own class and reads the dialog's own strings while the
    // dialog's record is held open; ids shared with other types and with the module's records
    // stay apart.
    Load(std::string(kDialog) + R"(
        String 1 "the module's string"
        String 2016 "a string beside the dialog"
    )");
    ResMgr* mgr = Resource::GetResManager();
    // RSC_KEEP is combined with the id so that the dialog's record stays open after GetResource.
    // Until PopContext closes it, lookups search the nested records before those of the module.
    ResId dialog(2016 | RSC_KEEP);
    // The class type is needed because the id alone is ambiguous: 2016 is also the id of a string
    // at module level.
    dialog.SetClassType(WINDOW_MODALDIALOG);
    ASSERT_TRUE(mgr->GetResource(dialog));
    // The same ResId(1) is read again after PopContext and must then give the module's string,
    // which shows that the open record decides the lookup.
    EXPECT_EQ(ResString(ResId(1)), String("a note of the dialog's own"));
    {
        // The controls are created with the application window as parent, yet their data comes
        // from the open dialog record. The inner scope destroys them before that record is closed.
        Control bar(m_appWindow.get(), ResId(17));
        EXPECT_EQ(bar.GetSizePixel(), Size(150, 14));
        PushButton details(m_appWindow.get(), ResId(14));
        EXPECT_EQ(details.GetText(), String("~Details")) << "the push button beside the OK button of id 14";
        MultiListBox files(m_appWindow.get(), ResId(18));
        EXPECT_EQ(files.GetEntryCount(), 2);
        EXPECT_EQ(files.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND) << "no selected position: none";
        SpinField spin(m_appWindow.get(), ResId(19));
        EXPECT_EQ(spin.GetMaxTextLen(), 5);
        EXPECT_EQ(spin.GetText(), String("12"));
    }
    mgr->PopContext();
    EXPECT_EQ(ResString(ResId(1)), String("the module's string"));
    EXPECT_EQ(ResString(ResId(2016)), String("a string beside the dialog"));
}

TEST_F(ResToolFormsTest, MessageBoxesShowTheirTextsAndButtons)
{
    // Sources without a title must fall back to this window text, so four of the five cases below
    // expect the caption "Demo".
    m_appWindow->SetText(String("Demo"));
    Load(R"(
        MessBox 1008 { buttons WB_OK title "Installation" text "Eine Resourcedatei wurde nicht gefunden.\nDie Installation wird abgebrochen." }
        InfoBox 1004 { text "Done." }
        WarningBox 1006 { buttons WB_OK_CANCEL defaultButton WB_DEF_CANCEL text "Careful" }
        ErrorBox 1006 { buttons WB_RETRY_CANCEL text "Failed" helpId 99 }
        QueryBox 1002 { buttons WB_YES_NO defaultButton WB_DEF_NO text "Remove?" systemModal 1 }
    )");
    // One row for each box class. `make` defers construction until the loop runs, `answer` is the
    // platform button that the simulated user presses and `result` is the value Execute must turn
    // it into, such as MBID_CANCEL into RET_CANCEL. WarningBox and ErrorBox share the id 1006 and
    // are told apart by type. WB_DEF_CANCEL becomes MB_DEFBUTTON2 because Cancel is the second
    // button of OK/Cancel, and a helpId adds MB_HELP.
    struct Case
    {
        std::function<std::unique_ptr<MessBox>()> make;
        const char* title;
        const char* text;
        ULONG style; // the shown style's buttons, default and icon
        ULONG answer;
        SHORT result;
    } const cases[] = {
        {[] { return std::make_unique<MessBox>(nullptr, ResId(1008)); }, "Installation",
         "Eine Resourcedatei wurde nicht gefunden.\nDie Installation wird abgebrochen.", MB_OK, MBID_OK,
         RET_OK},
        {[] { return std::make_unique<InfoBox>(nullptr, ResId(1004)); }, "Demo", "Done.",
         MB_OK | MB_INFORMATION, MBID_OK, RET_OK},
        {[] { return std::make_unique<WarningBox>(nullptr, ResId(1006)); }, "Demo", "Careful",
         MB_OKCANCEL | MB_DEFBUTTON2 | MB_WARNING, MBID_CANCEL, RET_CANCEL},
        {[] { return std::make_unique<ErrorBox>(nullptr, ResId(1006)); }, "Demo", "Failed",
         MB_RETRYCANCEL | MB_ERROR | MB_HELP, MBID_RETRY, RET_RETRY},
        {[] { return std::make_unique<QueryBox>(nullptr, ResId(1002)); }, "Demo", "Remove?",
         MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_SYSTEMMODAL, MBID_NO, RET_NO},
    };
    for (const Case& c : cases)
    {
        const std::unique_ptr<MessBox> box = c.make();
        // The answer has to be queued before Execute, which shows the box and returns only with a
        // result.
        os2::AnswerMessageBoxes({c.answer});
        EXPECT_EQ(box->Execute(), c.result) << c.text;
        const os2::MessageBoxRecord shown = os2::ShownMessageBoxes().back();
        EXPECT_EQ(shown.caption, c.title);
        EXPECT_EQ(shown.text, c.text);
        // MB_MOVEABLE is masked out because the rows do not list it; the other style bits must
        // match exactly.
        EXPECT_EQ(shown.style & ~ULONG(MB_MOVEABLE), c.style) << c.text;
    }
}

// GetItemId and GetItemType take positions, whereas the text, key, help and state calls take item
// ids. Position 1 is the separator, while id 1 is "~Open" at position 0.
TEST_F(ResToolFormsTest, MenuGivesItsItemsKeysAndSubMenus)
{
    Load(R"(
        Menu 100 { title "File" defaultItem 2
            MenuItem 1 { text "~Open" keyCode KEY_O | KEY_MOD1 helpText "Opens a file" helpId 77 }
            MenuItem 0 { separator 1 }
            MenuItem 2 { text "~Recent" disabled 1 menu { title "Recent"
                MenuItem 3 { text "a.txt" bits MIB_AUTOCHECK checked 1 }
                MenuItem 4 { text "b.txt" disabled 1 keyCode KEYFUNC_OPEN }
            } }
        }
    )");
    PopupMenu menu{ResId(100)};
    EXPECT_EQ(menu.GetText(), String("File"));
    EXPECT_EQ(menu.GetDefaultItem(), 2);
    ASSERT_EQ(menu.GetItemCount(), 3);
    EXPECT_EQ(menu.GetItemId(0), 1);
    EXPECT_EQ(menu.GetItemType(1), MENUITEM_SEPARATOR);
    EXPECT_EQ(menu.GetItemId(2), 2);
    EXPECT_EQ(menu.GetItemText(1), String("~Open"));
    // KEY_O is spelled out as KEY_A + 14, since O is the 14th letter after A, so the tool's name
    // table is checked against the numeric order of the codes and not against the same name.
    EXPECT_EQ(menu.GetAccelKey(1), Key((KEY_A + 14) | KEY_MOD1));
    EXPECT_EQ(menu.GetHelpText(1), String("Opens a file"));
    EXPECT_EQ(menu.GetHelpId(1), 77u);
    PopupMenu* recent = menu.GetPopupMenu(2);
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(menu.IsItemEnabled(2)) << "the sub-menu follows the disabled word";
    EXPECT_EQ(recent->GetText(), String("Recent"));
    ASSERT_EQ(recent->GetItemCount(), 2);
    EXPECT_TRUE(recent->IsItemChecked(3));
    // The disabled word of the parent item 2 is not handed down: a.txt stays enabled, and b.txt is
    // disabled only by its own word.
    EXPECT_TRUE(recent->IsItemEnabled(3));
    EXPECT_FALSE(recent->IsItemEnabled(4));
    EXPECT_EQ(recent->GetAccelKey(4), KeyCode(KEYFUNC_OPEN));
}

// Covers both spellings of an item, the short `key id code` and the full AcceleratorItem record,
// which can also carry a disabled state and a nested accelerator. All three items are counted
// together in one accelerator.
TEST_F(ResToolFormsTest, AcceleratorGivesItsKeysAndLinkedAccelerators)
{
    Load(R"(
        Accelerator 5 { text "keys"
            key 10 KEY_F3
            AcceleratorItem 11 { keyCode KEYFUNC_COPY disabled 1 }
            AcceleratorItem 12 { keyCode KEY_X | KEY_MOD2 | KEY_SHIFT accelerator { key 13 KEY_Y } }
        }
    )");
    Accelerator accel{ResId(5)};
    EXPECT_EQ(accel.GetText(), String("keys"));
    ASSERT_EQ(accel.GetItemCount(), 3);
    // KEY_F3 lies two codes after KEY_F1.
    EXPECT_EQ(accel.GetKeyCode(10), Key(KEY_F1 + 2));
    EXPECT_TRUE(accel.IsItemEnabled(10));
    EXPECT_EQ(accel.GetKeyCode(11), KeyCode(KEYFUNC_COPY));
    EXPECT_FALSE(accel.IsItemEnabled(11));
    // X is the 23rd letter after A. Both modifiers joined with | in the source must survive beside
    // the key code.
    EXPECT_EQ(accel.GetKeyCode(12), Key((KEY_A + 23) | KEY_MOD2 | KEY_SHIFT));
    // The nested accelerator hangs on item 12 and keeps its own items, so key 13 is asked of
    // `linked` and is not among the three items of `accel`.
    Accelerator* linked = accel.GetAccel(12);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->GetKeyCode(13), Key(KEY_A + 24));
}

TEST_F(ResToolFormsTest, ApplicationRecordGivesTheMenuBarAndLook)
{
    Load(R"(
        Application 1002 { icon { name "app.ico" } menu { MenuItem 1 { text "~File" } } look 0 }
    )");
    // The look is switched on and confirmed first; otherwise the final check would also pass if
    // the record's `look 0` had no effect.
    Application::EnableLULook();
    ASSERT_TRUE(Application::IsLULookEnabled());
    Application::InitAppRes(ResId(1002));
    MenuBar* bar = Application::GetAppMenu();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetItemText(1), String("~File"));
    EXPECT_FALSE(Application::IsLULookEnabled()) << "look 0 switches the 3D look off";
}

// Each source breaks one rule, and the message has to name the form, field or value concerned. The
// checks are not fatal, so one wrong row does not hide the results of the others.
TEST_F(ResToolFormsTest, RefusesWhatNoReaderTakes)
{
    // Opens 70 nested windows and closes them all again. The braces balance, so it is the depth
    // that the tool has to object to.
    std::string deep;
    for (int i = 0; i < 70; ++i)
        deep += "Window 1 { ";
    deep += std::string(70, '}');
    // `says` is a part of the expected message, not the whole of it. Values are reported in
    // decimal even when the source gives them in hex: style 0x10000 comes back as 65536, the first
    // value beyond 16 bits.
    struct Case
    {
        std::string source;
        const char* says;
    } const cases[] = {
        {"Frame 1 { }", "unknown form Frame"},
        {"Dialog 1 { colour 3 }", "Dialog has no field colour"},
        {"FixedText 1 { checked 1 }", "FixedText has no field checked"},
        {"Dialog 40000 { }", "id: 40000 does not fit"},
        {"CheckBox 1 { checked 2 }", "checked: 2 does not fit"},
        {"TriStateBox 1 { state 3 }", "state: 3 does not fit"},
        {"Edit 1 { maxTextLen 70000 }", "maxTextLen: 70000 does not fit"},
        {"ScrollBar 1 { range 0 40000 }", "maximum: 40000 does not fit"},
        {"Dialog 1 { pos 1 }", "y: a number is expected"},
        {"Dialog 1 { text \"a\" text \"b\" }", "text given twice"},
        {"Dialog 1 { style WB_MOVEABLE | WB_FLOATING }", "style: unknown name WB_FLOATING"},
        {"Dialog 1 { style 0x10000 }", "style: 65536 does not fit"},
        {"Dialog 1 { childCount 2 FixedText 1 { } }", "the record nests only 1"},
        {"Dialog 1 { FixedText 1 { } FixedText 1 { } }", "nested twice"},
        {"InfoBox 1 { FixedText 1 { } }", "a message box nests no records"},
        {"InfoBox 1 { buttons WB_BORDER | 3 style 1 }", "a message box has no field style"},
        {"MenuItem 1 { }", "a MenuItem belongs in the body of a menu"},
        {"Menu 1 { MenuItem 1 { } MenuItem 1 { } }", "menu item 1 given twice"},
        {"Menu 1 { PushButton 1 { } }", "a menu holds MenuItem records"},
        {"Menu 1 { MenuItem 1 { keyCode KEY_NONE } }", "keyCode: unknown name KEY_NONE"},
        {"Accelerator 1 { key 1 KEYFUNC_NONE }", "unknown function KEYFUNC_NONE"},
        {"Accelerator 1 { key 1 0x8000 }", "keyCode: 32768 does not fit"},
        {"Accelerator 1 { key 1 KEY_A key 1 KEY_B }", "accelerator item 1 given twice"},
        {deep, "records nested deeper than"},
    };
    for (const Case& c : cases)
    {
        std::string errors;
        // The exact code 1 is required, not just any failure, so that a tool that ends in some
        // other way does not count as having refused the source.
        EXPECT_EQ(Compile(c.source, &errors), 1) << c.source;
        EXPECT_NE(errors.find(c.says), std::string::npos) << c.source << ": " << errors;
        // The message must also say on which line the source went wrong.
        EXPECT_NE(errors.find(":line "), std::string::npos) << errors;
    }
}
