/*
 * Builds the settings pages of the database drivers and moves their values between controls and an
 * item set. Page constructors call the Add functions, which create a control on a numbered row and
 * record a binding of key, kind and control. Reset shows the set's values and remembers in each
 * binding what the control then displays. FillItemSet compares the controls with that and puts
 * only the values that differ. The directory flag is the exception on the way in: it is shown from
 * the tab dialog, which is also told of each click.
 */
#include "dqa/DqaDriverPages.h"

#include "dqa/DqaConnectString.h"
#include "dqa/DqaDataSourceTabDlg.h"
#include "dqa/host/fw/FwItemSet.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

#include <cstdlib>

namespace
{
constexpr LONG kLeft = 10;
constexpr LONG kField = 170;
constexpr LONG kRowHeight = 27;
constexpr LONG kWidth = 210;

Point At(LONG x, LONG row)
{
    // Rows are 27 pixels apart below a margin of 10, so row 3 starts at 91.
    return Point(x, 10 + row * kRowHeight);
}

String CharacterText(USHORT code)
{
    // Code 0 means no character, and codes above 255 do not fit a single char; both are shown as
    // empty text. Code 59 gives ";".
    if (code == 0 || code > 0xFF)
        return String();
    const char c = static_cast<char>(code);
    return String(&c, 1);
}
} // namespace

DqaDriverPage::DqaDriverPage(Window* parent, const FwItemSet& set) : FwTabPage(parent, set) {}

// A drop-down list's height: as wanted, but its list ends inside the page.
LONG DqaDriverPage::DropHeight(LONG row, LONG wanted) const
{
    // On a page 300 high, row 8 starts at 226 and leaves 74, so a wanted height of 100 is cut to
    // 74. With 22 or less left, no more than the closed field would fit, and the wanted height is
    // kept.
    const LONG room = GetSizePixel().Height() - At(0, row).Y();
    return room > 22 && room < wanted ? room : wanted;
}

DqaDriverPage::~DqaDriverPage() = default;

DqaDataSourceTabDlg* DqaDriverPage::Dialog() const
{
    // The cast relies on the pages being used only inside a DqaDataSourceTabDlg. The result can be
    // null, which callers test for.
    return static_cast<DqaDataSourceTabDlg*>(GetTabDialog());
}

void DqaDriverPage::AddLabel(const char* text, LONG row)
{
    // The label sits 3 pixels below the row's top, and its width of 170 - 10 - 4 = 156 ends just
    // short of the field.
    MakeLabel(String(text), At(kLeft, row) + Point(0, 3), kField - kLeft - 4);
}

void DqaDriverPage::AddText(USHORT which, const char* label, LONG row)
{
    AddLabel(label, row);
    auto edit = std::make_unique<Edit>(this, which == DQA_KEY_PWD ? WB_BORDER | 0x0040 : WB_BORDER);
    edit->SetPosSizePixel(At(kField, row), Size(kWidth, 22));
    edit->SetModifyHdl(Link::Create<&DqaDriverPage::Changed>(this));
    edit->Show();
    // The binding keeps a plain pointer, while m_windows owns the control. The pointer has to be
    // taken before the move in the next line, which leaves the local one empty.
    m_bindings.push_back(Binding{Kind::Text, which, edit.get(), {}, String(), FALSE});
    m_windows.push_back(std::move(edit));
}

void DqaDriverPage::AddFlag(USHORT which, const char* text, LONG row)
{
    auto box = std::make_unique<CheckBox>(this);
    box->SetPosSizePixel(At(kLeft, row), Size(kField + kWidth - kLeft, 22));
    box->SetText(String(text));
    // This one flag also governs the row limit field, so its handler does more than mark the page
    // as modified.
    if (which == DQA_KEY_FETCHALL)
        box->SetClickHdl(Link::Create<&DqaDriverPage::FetchAllClicked>(this));
    else
        box->SetClickHdl(Link::Create<&DqaDriverPage::Changed>(this));
    box->Show();
    m_bindings.push_back(Binding{Kind::Flag, which, box.get(), {}, String(), FALSE});
    m_windows.push_back(std::move(box));
}

void DqaDriverPage::AddDirectory(LONG row)
{
    auto box = std::make_unique<CheckBox>(this);
    box->SetPosSizePixel(At(kLeft, row), Size(kField + kWidth - kLeft, 22));
    box->SetText(String("The data source is a directory"));
    box->SetClickHdl(Link::Create<&DqaDriverPage::DirectoryClicked>(this));
    box->Show();
    m_bindings.push_back(Binding{Kind::Directory, DQA_KEY_ISDIR, box.get(), {}, String(), FALSE});
    m_windows.push_back(std::move(box));
}

void DqaDriverPage::AddCharset(LONG row)
{
    AddLabel("Character set", row);
    auto list = std::make_unique<ListBox>(this, WB_BORDER | WB_DROPDOWN);
    list->SetPosSizePixel(At(kField, row), Size(kWidth, DropHeight(row, 120)));
    // The list holds the names meant for display; ShowValue and FillItemSet translate between them
    // and the stored names.
    for (const String& shown : m_charsets.GetShown())
        list->InsertEntry(shown);
    list->SetSelectHdl(Link::Create<&DqaDriverPage::Changed>(this));
    list->Show();
    m_bindings.push_back(Binding{Kind::Charset, DQA_KEY_CHARSET, list.get(), {}, String(), FALSE});
    m_windows.push_back(std::move(list));
}

void DqaDriverPage::AddDateOrder(const char* entries, LONG row)
{
    AddLabel("Date order", row);
    auto list = std::make_unique<ListBox>(this, WB_BORDER | WB_DROPDOWN);
    list->SetPosSizePixel(At(kField, row), Size(kWidth, DropHeight(row, 100)));
    for (const String& entry : SplitDqaList(String(entries)))
        list->InsertEntry(entry);
    list->SetSelectHdl(Link::Create<&DqaDriverPage::Changed>(this));
    list->Show();
    m_bindings.push_back(Binding{Kind::DateOrder, DQA_KEY_DATEDIR, list.get(), {}, String(), FALSE});
    m_windows.push_back(std::move(list));
}

void DqaDriverPage::AddDbase4(LONG row)
{
    m_dbase3 = std::make_unique<RadioButton>(this);
    m_dbase3->SetPosSizePixel(At(kLeft, row), Size(160, 22));
    m_dbase3->SetText(String("dBASE III"));
    m_dbase4 = std::make_unique<RadioButton>(this);
    m_dbase4->SetPosSizePixel(At(kLeft + 170, row), Size(160, 22));
    m_dbase4->SetText(String("dBASE IV"));
    for (RadioButton* button : {m_dbase3.get(), m_dbase4.get()})
    {
        button->SetClickHdl(Link::Create<&DqaDriverPage::Changed>(this));
        button->Show();
    }
    // The two buttons stand for one flag, so only the dBASE IV button is bound and dBASE III is
    // shown as its opposite. Both are owned by members of their own instead of m_windows.
    m_bindings.push_back(Binding{Kind::Dbase4, DQA_KEY_DBASE4, m_dbase4.get(), {}, String(), FALSE});
}

// Adds a combo box for a single character, which can be typed or picked by name. names lists pairs
// divided by semicolons, each with a tab between name and character code; with null the box has no
// entries and characters are typed.
void DqaDriverPage::AddCharacter(USHORT which, const char* label, const char* names, LONG row)
{
    AddLabel(label, row);
    auto box = std::make_unique<ComboBox>(this, WB_BORDER | WB_DROPDOWN);
    box->SetPosSizePixel(At(kField, row), Size(kWidth, DropHeight(row, 100)));
    Binding binding{Kind::Character, which, box.get(), {}, String(), FALSE};
    if (names)
        for (const String& pair : SplitDqaList(String(names)))
        {
            // "Semicolon\t59" splits into the shown name and the code 59. An entry that does not
            // give exactly two parts is skipped.
            const std::vector<String> parts = SplitDqaList(pair, '\t');
            if (parts.size() != 2)
                continue;
            binding.names.emplace_back(parts[0], static_cast<USHORT>(std::atoi(parts[1].GetStr())));
            box->InsertEntry(parts[0]);
        }
    // Typing and picking from the list are reported separately, so both have to mark the page.
    box->SetModifyHdl(Link::Create<&DqaDriverPage::Changed>(this));
    box->SetSelectHdl(Link::Create<&DqaDriverPage::Changed>(this));
    box->Show();
    m_bindings.push_back(std::move(binding));
    m_windows.push_back(std::move(box));
}

// Gives null for a key that this page does not show, which UpdateMaxRows relies on.
Window* DqaDriverPage::GetControl(USHORT which) const
{
    for (const Binding& binding : m_bindings)
        if (binding.which == which)
            return binding.control;
    return nullptr;
}

LONG DqaDriverPage::Changed(void*)
{
    SetModified();
    return 0;
}

LONG DqaDriverPage::DirectoryClicked(CheckBox* box)
{
    SetModified();
    // The dialog learns of the click at once, without waiting for FillItemSet, because Directory
    // bindings take their state from it.
    if (Dialog())
        Dialog()->SetDirectoryFlag(box->IsChecked());
    return 0;
}

LONG DqaDriverPage::FetchAllClicked(CheckBox*)
{
    SetModified();
    UpdateMaxRows();
    return 0;
}

void DqaDriverPage::UpdateMaxRows()
{
    // Reset calls this for all kinds of pages, so it does nothing unless both the flag and the row
    // field exist.
    const auto* fetchAll = static_cast<CheckBox*>(GetControl(DQA_KEY_FETCHALL));
    if (Window* maxRows = GetControl(DQA_KEY_MAXROWS); fetchAll && maxRows)
        maxRows->Enable(fetchAll->IsChecked());
}

// What the control shows now, in the form it is compared in.
String DqaDriverPage::ShownText(const Binding& binding) const
{
    switch (binding.kind)
    {
    case Kind::Text:
    // A combo box is read through its Edit part, so typed text and picked names arrive the same
    // way.
    case Kind::Character:
        return static_cast<const Edit*>(binding.control)->GetText();
    case Kind::Charset:
    case Kind::DateOrder:
    {
        const auto* list = static_cast<const ListBox*>(binding.control);
        // An empty string stands for no selection and matches what ShowValue remembers when no
        // entry fits the stored value.
        return list->GetSelectEntryCount() ? list->GetSelectEntry() : String();
    }
    // The check box and radio button kinds are compared through shownFlag instead.
    default:
        return String();
    }
}

// Shows the stored value, then records the control's state as the baseline for FillItemSet.
void DqaDriverPage::ShowValue(Binding& binding, const FwItemSet& set)
{
    switch (binding.kind)
    {
    case Kind::Text:
        static_cast<Edit*>(binding.control)->SetText(DqaConnectString::GetText(set, binding.which));
        break;
    case Kind::Flag:
        static_cast<CheckBox*>(binding.control)->Check(DqaConnectString::GetFlag(set, binding.which));
        break;
    case Kind::Directory:
        static_cast<CheckBox*>(binding.control)->Check(Dialog() ? Dialog()->GetDirectoryFlag() : FALSE);
        break;
    case Kind::Dbase4:
    {
        const BOOL dbase4 = DqaConnectString::GetFlag(set, binding.which);
        m_dbase3->Check(!dbase4);
        m_dbase4->Check(dbase4);
        break;
    }
    case Kind::Charset:
    case Kind::DateOrder:
    {
        auto* list = static_cast<ListBox*>(binding.control);
        // Cleared first, so that a value without a list entry does not leave the previous
        // selection standing.
        list->SetNoSelection();
        const String value = DqaConnectString::GetText(set, binding.which);
        const String shown = binding.kind == Kind::Charset ? m_charsets.MapStoredToShown(value) : value;
        if (shown.Len())
            list->SelectEntry(shown);
        break;
    }
    case Kind::Character:
    {
        const USHORT code = DqaConnectString::GetCharacter(set, binding.which);
        String shown = CharacterText(code);
        // A named code is shown by its name, 59 as "Semicolon" where that name was given; a code
        // without a name, such as 124, is shown as the character "|".
        for (const auto& [name, nameCode] : binding.names)
            if (nameCode == code)
            {
                shown = name;
                break;
            }
        static_cast<Edit*>(binding.control)->SetText(shown);
        break;
    }
    }
    // Read back from the control, not taken from the set. A stored value the control cannot show,
    // such as an unlisted character set, then does not look like a change and is not overwritten
    // by FillItemSet.
    binding.shownText = ShownText(binding);
    if (binding.kind == Kind::Flag || binding.kind == Kind::Directory || binding.kind == Kind::Dbase4)
        binding.shownFlag = binding.kind == Kind::Dbase4
                                ? m_dbase4->IsChecked()
                                : static_cast<CheckBox*>(binding.control)->IsChecked();
    if (binding.kind == Kind::Text || binding.kind == Kind::Character)
        static_cast<Edit*>(binding.control)->ClearModifyFlag();
}

void DqaDriverPage::Reset(const FwItemSet& set)
{
    for (Binding& binding : m_bindings)
        ShowValue(binding, set);
    UpdateMaxRows();
    // Comes last, so that filling the controls does not count as an edit by the user.
    SetModified(FALSE);
}

// Returns FALSE for an untouched page. Otherwise the result is TRUE even when every control is
// back at its baseline and nothing was put.
BOOL DqaDriverPage::FillItemSet(FwItemSet& set)
{
    if (!IsModified())
        return FALSE;
    for (const Binding& binding : m_bindings)
    {
        switch (binding.kind)
        {
        case Kind::Flag:
        case Kind::Directory:
        case Kind::Dbase4:
        {
            const BOOL now = binding.kind == Kind::Dbase4
                                 ? m_dbase4->IsChecked()
                                 : static_cast<CheckBox*>(binding.control)->IsChecked();
            // Leaving out unchanged values keeps the page from writing a setting the user did not
            // touch.
            if (now != binding.shownFlag)
                set.Put(FwBoolItem(binding.which, now != FALSE));
            break;
        }
        case Kind::Text:
        case Kind::DateOrder:
        case Kind::Charset:
        {
            const String now = ShownText(binding);
            if (now == binding.shownText)
                break;
            set.Put(FwStringItem(binding.which,
                                 binding.kind == Kind::Charset ? m_charsets.MapShownToStored(now) : now));
            break;
        }
        case Kind::Character:
        {
            const String now = ShownText(binding);
            if (now == binding.shownText)
                break;
            // The cast through unsigned char keeps characters above 127 from turning into large
            // codes: byte 0xA7 gives 167. Empty text gives 0.
            USHORT code = now.Len() ? static_cast<USHORT>(static_cast<unsigned char>(now.GetStr()[0])) : 0;
            // A name overrides the first character: "Semicolon" starts out as 83 for its "S" and
            // ends as 59, whereas a typed ";" gives 59 directly.
            for (const auto& [name, nameCode] : binding.names)
                if (name == now)
                    code = nameCode;
            set.Put(FwUInt16Item(binding.which, code));
            break;
        }
        }
    }
    SetModified(FALSE);
    return TRUE;
}

DqaOdbcPage::DqaOdbcPage(Window* parent, const FwItemSet& set) : DqaDriverPage(parent, set)
{
    // The last argument is the row, so inserting a control means renumbering those below it.
    AddText(DQA_KEY_UID, "User name", 0);
    AddText(DQA_KEY_PWD, "Password", 1);
    AddFlag(DQA_KEY_PWDSAVE, "Keep the password", 2);
    AddText(DQA_KEY_OPTIONS, "Further options", 3);
    AddCharset(4);
}

FwTabPage* DqaOdbcPage::Create(Window* parent, const FwItemSet& set)
{
    // The page is handed out as a raw pointer for the caller to own; the other factories do the
    // same.
    return new DqaOdbcPage(parent, set);
}

DqaDbfPage::DqaDbfPage(Window* parent, const FwItemSet& set) : DqaDriverPage(parent, set)
{
    AddDbase4(0);
    AddFlag(DQA_KEY_DELETED, "Leave out deleted records", 1);
    AddCharset(2);
    AddDirectory(3);
}

FwTabPage* DqaDbfPage::Create(Window* parent, const FwItemSet& set)
{
    return new DqaDbfPage(parent, set);
}

DqaPlainPage::DqaPlainPage(Window* parent, const FwItemSet& set) : DqaDriverPage(parent, set)
{
    // Without any binding there is nothing to show or put, and no control that could mark the page
    // as modified.
    AddLabel("This driver has no further settings.", 0);
}

FwTabPage* DqaPlainPage::Create(Window* parent, const FwItemSet& set)
{
    return new DqaPlainPage(parent, set);
}

namespace
{
// Pairs in the form AddCharacter splits: name, tab, decimal character code. "None" with code 0
// lets the absence of a delimiter be picked by name.
const char kFieldDelimiters[] = "Semicolon\t59;Comma\t44;Tab\t9;Space\t32";
const char kStringDelimiters[] = "Double quote\t34;Single quote\t39;None\t0";
} // namespace

DqaTextPage::DqaTextPage(Window* parent, const FwItemSet& set) : DqaDriverPage(parent, set)
{
    AddFlag(DQA_KEY_FIX, "Fixed field lengths", 0);
    AddFlag(DQA_KEY_HDR, "The first line holds the names", 1);
    AddCharacter(DQA_KEY_DEL, "Field delimiter", kFieldDelimiters, 2);
    AddCharacter(DQA_KEY_STR, "Text delimiter", kStringDelimiters, 3);
    AddCharacter(DQA_KEY_DECDEL, "Decimal separator", nullptr, 4);
    AddCharacter(DQA_KEY_THODEL, "Thousands separator", nullptr, 5);
    AddCharset(6);
    AddDateOrder("DMY;MDY;YMD", 7);
    AddCharacter(DQA_KEY_DATESEP, "Date separator", nullptr, 8);
    AddFlag(DQA_KEY_DATEZERO, "Leading zeros in dates", 9);
    AddFlag(DQA_KEY_DATEFOUR, "Four-digit years", 10);
    AddCharacter(DQA_KEY_TIMEDEL, "Time separator", nullptr, 11);
    // Row 12 starts at 10 + 12 * 27 = 334 and its box ends at 356, which is the height this page
    // needs.
    AddDirectory(12);
}

FwTabPage* DqaTextPage::Create(Window* parent, const FwItemSet& set)
{
    return new DqaTextPage(parent, set);
}

DqaFetchPage::DqaFetchPage(Window* parent, const FwItemSet& set, BOOL withCharset)
    : DqaDriverPage(parent, set)
{
    AddFlag(DQA_KEY_FETCHALL, "Fetch all rows at once", 0);
    AddText(DQA_KEY_MAXROWS, "Rows at most", 1);
    if (withCharset)
        AddCharset(2);
}

FwTabPage* DqaFetchPage::Create(Window* parent, const FwItemSet& set)
{
    return new DqaFetchPage(parent, set);
}

FwTabPage* DqaFetchPage::CreateWithCharset(Window* parent, const FwItemSet& set)
{
    // A factory receives only the parent and the set, so the variant with a character set row
    // needs a function of its own.
    return new DqaFetchPage(parent, set, TRUE);
}
