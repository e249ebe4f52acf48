/*
 * Edits the name, type, source and table of a data source and keeps the dialog's driver page in
 * step with the chosen type. Reset loads the controls from the item set and remembers what they
 * show; FillItemSet later puts only the items whose control differs from that. A type's number is
 * its place in kTypes, counted from 1, and it selects both the driver page and the file filters.
 * Browse gets a source from a file dialog or a list, as the engine decides, and hands it to
 * TakeSource.
 */
#include "dqa/DqaGeneralPage.h"

#include "dqa/DqaConnectString.h"
#include "dqa/DqaDataSourceTabDlg.h"
#include "dqa/DqaOptionLists.h"
#include "dqa/DqaSourceChoiceDlg.h"
#include "dqa/host/engine/DqdbEngine.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwItemSet.h"
#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

namespace
{
// The driver types in the order the driver pages are chosen by, and their shown names.
const char kTypes[] = "ODBC;DBF;WSQL;TXT;DB2;FMK";
// Matched to kTypes by position, so both lists must keep the same order. A type without a name
// here would be shown by its code.
const char kTypeNames[] = "ODBC;dBASE;SQL Server;Text;DB2;FileMaker";
// File filters: pairs of name and pattern; the second list for dBASE.
const char kFilters[] = "All files;*.*";
const char kDbfFilters[] = "dBASE files;*.dbf;All files;*.*";
constexpr ULONG kBrowseStyle = 0x1024;

// The file name of a path without its folders and its extension.
String BaseName(const String& path)
{
    const char* text = path.GetStr();
    USHORT start = 0;
    // Each separator moves the start on, so the last one wins: for "C:\data\sales.old.dbf" it goes
    // 2, 3, 8.
    for (USHORT i = 0; i < path.Len(); ++i)
        if (text[i] == '\\' || text[i] == '/' || text[i] == ':')
            start = static_cast<USHORT>(i + 1);
    String name = path.Copy(start);
    // Searching from the end removes only the last extension, so "sales.old.dbf" gives
    // "sales.old". A name without a dot stays whole.
    for (USHORT i = name.Len(); i > 0; --i)
        if (name.GetStr()[i - 1] == '.')
        {
            name.Erase(static_cast<USHORT>(i - 1));
            break;
        }
    return name;
}

// A source with a description in parentheses: the part before them, without trailing blanks.
String WithoutDescription(const String& text)
{
    const USHORT paren = text.Search('(');
    if (paren == STRING_NOTFOUND)
        return text;
    // For "sales (monthly)" the parenthesis is at 6, the copy is "sales " and the trailing blank
    // is then removed.
    String source = text.Copy(0, paren);
    source.EraseTrailingChars(' ');
    return source;
}
} // namespace

DqaGeneralPage::DqaGeneralPage(Window* parent, const FwItemSet& set) : FwTabPage(parent, set)
{
    MakeLabel(String("Name"), Point(10, 13), 120);
    m_name = std::make_unique<Edit>(this);
    m_name->SetPosSizePixel(Point(140, 10), Size(250, 22));
    // The name has a handler of its own because it also decides whether OK is enabled.
    m_name->SetModifyHdl(Link::Create<&DqaGeneralPage::NameChanged>(this));
    MakeLabel(String("Type"), Point(10, 47), 120);
    m_types = std::make_unique<ListBox>(this, WB_BORDER | WB_DROPDOWN);
    m_types->SetPosSizePixel(Point(140, 44), Size(250, 120));
    m_types->SetSelectHdl(Link::Create<&DqaGeneralPage::TypeSelected>(this));
    MakeLabel(String("Data source"), Point(10, 81), 120);
    m_source = std::make_unique<Edit>(this);
    m_source->SetPosSizePixel(Point(140, 78), Size(165, 22));
    m_source->SetModifyHdl(Link::Create<&FwTabPage::ControlChanged>(static_cast<FwTabPage*>(this)));
    m_browse = std::make_unique<PushButton>(this);
    m_browse->SetPosSizePixel(Point(310, 77), Size(80, 24));
    m_browse->SetText(String("~Browse..."));
    m_browse->SetClickHdl(Link::Create<&DqaGeneralPage::Browse>(this));
    MakeLabel(String("Table"), Point(10, 115), 120);
    m_table = std::make_unique<Edit>(this);
    m_table->SetPosSizePixel(Point(140, 112), Size(250, 22));
    m_table->SetModifyHdl(Link::Create<&FwTabPage::ControlChanged>(static_cast<FwTabPage*>(this)));
    for (Window* w : std::initializer_list<Window*>{m_name.get(), m_types.get(), m_source.get(),
                                                    m_browse.get(), m_table.get()})
        w->Show();

    // Only the types the engine has are offered.
    const std::vector<String> supported = SplitDqaList(DqdbEngine::Get().GetDriverTypes());
    const std::vector<String> types = SplitDqaList(String(kTypes));
    const std::vector<String> names = SplitDqaList(String(kTypeNames));
    // The outer loop runs over the page's own types, so the list keeps their order whatever order
    // the engine reports. The number does not follow the list position: an engine with only DBF
    // and TXT gives entries 0 and 1 the numbers 2 and 4. The break keeps a type the engine names
    // twice from being listed twice.
    for (std::size_t i = 0; i < types.size(); ++i)
        for (const String& have : supported)
            if (have == types[i])
            {
                m_drivers.push_back(DriverEntry{types[i], i < names.size() ? names[i] : types[i],
                                                static_cast<USHORT>(i + 1)});
                m_types->InsertEntry(m_drivers.back().shown);
                break;
            }
}

DqaGeneralPage::~DqaGeneralPage() = default;

FwTabPage* DqaGeneralPage::Create(Window* parent, const FwItemSet& set)
{
    return new DqaGeneralPage(parent, set);
}

DqaDataSourceTabDlg* DqaGeneralPage::Dialog() const
{
    // The cast is unchecked, so the page may only be placed in a DqaDataSourceTabDlg. Without a
    // dialog the result is null, which callers have to test.
    return static_cast<DqaDataSourceTabDlg*>(GetTabDialog());
}

const DqaGeneralPage::DriverEntry* DqaGeneralPage::SelectedEntry() const
{
    if (!m_types->GetSelectEntryCount())
        return nullptr;
    const String shown = m_types->GetSelectEntry();
    // Entries are found by their shown name, so two types must not share one.
    for (const DriverEntry& entry : m_drivers)
        if (entry.shown == shown)
            return &entry;
    return nullptr;
}

void DqaGeneralPage::Reset(const FwItemSet& set)
{
    // The first page to be reset registers itself with the dialog; one that is already registered
    // is not replaced.
    if (Dialog() && !Dialog()->GetGeneralPage())
        Dialog()->SetGeneralPage(this);
    m_source->SetText(DqaConnectString::GetText(set, DQA_KEY_DSN));
    m_name->SetText(DqaConnectString::GetText(set, DQA_KEY_NAME));
    m_table->SetText(DqaConnectString::GetText(set, DQA_KEY_TABLE));
    m_name->Enable(DqaConnectString::GetFlag(set, DQA_KEY_NAME_EDITABLE));
    // The flag has to be in the dialog before SwitchDriverPage below adds a driver page, because a
    // directory check box there shows it.
    if (Dialog())
        Dialog()->SetDirectoryFlag(DqaConnectString::GetFlag(set, DQA_KEY_ISDIR));
    // Cleared first, so that a type the engine does not offer leaves nothing selected. Browse then
    // does nothing until a type is chosen.
    m_types->SetNoSelection();
    const String type = DqaConnectString::GetText(set, DQA_KEY_TYP);
    for (const DriverEntry& entry : m_drivers)
        if (entry.type.Len() == type.Len() && entry.type.ICompare(type) == 0)
        {
            m_types->SelectEntry(entry.shown);
            SwitchDriverPage(entry.number);
            break;
        }
    // The values are read back from the controls, not taken from the items, so FillItemSet
    // compares control text with control text.
    m_shownName = m_name->GetText();
    m_shownSource = m_source->GetText();
    m_shownTable = m_table->GetText();
    m_shownType = m_types->GetSelectEntryCount() ? m_types->GetSelectEntryPos() : LISTBOX_ENTRY_NOTFOUND;
    // TakeSource reads the name's flag to tell whether the user typed a name, so text set by Reset
    // must not count as typed.
    m_name->ClearModifyFlag();
    m_source->ClearModifyFlag();
    m_table->ClearModifyFlag();
    SetModified(FALSE);
}

BOOL DqaGeneralPage::FillItemSet(FwItemSet& set)
{
    if (!IsModified())
        return FALSE;
    const USHORT type =
        m_types->GetSelectEntryCount() ? m_types->GetSelectEntryPos() : LISTBOX_ENTRY_NOTFOUND;
    // With no selection SelectedEntry gives null and the stored type is left alone.
    if (type != m_shownType)
        if (const DriverEntry* entry = SelectedEntry())
            set.Put(FwStringItem(DQA_KEY_TYP, entry->type));
    // The comparison uses the whole text, while the stored source loses its description in
    // parentheses.
    if (!(m_source->GetText() == m_shownSource))
        set.Put(FwStringItem(DQA_KEY_DSN, WithoutDescription(m_source->GetText())));
    if (!(m_table->GetText() == m_shownTable))
        set.Put(FwStringItem(DQA_KEY_TABLE, m_table->GetText()));
    if (!(m_name->GetText() == m_shownName))
        set.Put(FwStringItem(DQA_KEY_NAME, m_name->GetText()));
    SetModified(FALSE);
    // TRUE means that the page was modified, not that an item was put: text changed and then
    // changed back puts none.
    return TRUE;
}

void DqaGeneralPage::SwitchDriverPage(USHORT number)
{
    if (DqaDataSourceTabDlg* dialog = Dialog())
    {
        // The old page goes before the new one is added, so two driver pages never stand side by
        // side.
        dialog->RemoveDriverPage();
        dialog->AddDriverPage(DqaDataSourceTabDlg::GetDriverPageId(number));
    }
    // Kept even without a dialog, since TypeSelected compares with it and Browse picks the filters
    // by it.
    m_typeNumber = number;
}

LONG DqaGeneralPage::TypeSelected(ListBox*)
{
    const DriverEntry* entry = SelectedEntry();
    // Choosing the current type again must not remove and add its driver page, nor mark this page
    // modified.
    if (entry && entry->number != m_typeNumber)
    {
        SwitchDriverPage(entry->number);
        SetModified();
    }
    return 0;
}

LONG DqaGeneralPage::NameChanged(Edit*)
{
    SetModified();
    // An empty name disables OK, and the first character enables it again.
    if (Dialog())
        Dialog()->GetOKButton().Enable(m_name->GetText().Len() != 0);
    return 0;
}

void DqaGeneralPage::TakeSource(const String& source, const String& name)
{
    m_source->SetText(source);
    // The name is only a proposal: it is filled in when the user has not typed one and the field
    // can be edited.
    if (!m_name->IsModified() && m_name->IsEnabled())
        m_name->SetText(name);
    SetModified();
}

LONG DqaGeneralPage::Browse(PushButton*)
{
    const DriverEntry* entry = SelectedEntry();
    if (!entry)
        return 0;
    // The engine's answer selects the way: "*" opens the file dialog, other text is the content of
    // the choice dialog, and an empty answer does nothing.
    const String choice = DqdbEngine::Get().GetDriverChoice(entry->type);
    if (choice == String("*"))
    {
        String filterNames, patterns;
        if (!Dialog() || !Dialog()->GetDirectoryFlag())
        {
            // Number 2 is DBF, the second entry of kTypes.
            const std::vector<String> pairs =
                SplitDqaList(String(m_typeNumber == 2 ? kDbfFilters : kFilters));
            // Steps through name and pattern pairs; i + 1 keeps an unpaired last entry out. The
            // dBASE list gives the names "dBASE files (*.dbf);All files (*.*)" and the patterns
            // "*.dbf;*.*".
            for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
            {
                if (filterNames.Len())
                {
                    filterNames += ";";
                    patterns += ";";
                }
                filterNames += pairs[i] + String(" (") + pairs[i + 1] + String(")");
                patterns += pairs[i + 1];
            }
        }
        // No filter asks for a directory.
        const String path =
            FwApp::Get().ExecuteFileDialog(kBrowseStyle, m_source->GetText(), filterNames, patterns);
        // An empty path leaves both fields as they were. Otherwise the full path becomes the
        // source and the bare file name the proposed name.
        if (path.Len())
            TakeSource(path, BaseName(path));
    }
    else if (choice.Len())
    {
        DqaSourceChoiceDlg dialog(this, choice);
        // A chosen entry serves as both source and name; if it has a description, FillItemSet
        // removes that from the source only.
        if (FwApp::Get().ExecuteDialog(dialog) == RET_OK && dialog.GetSelected().Len())
            TakeSource(dialog.GetSelected(), dialog.GetSelected());
    }
    return 0;
}
