/*
 * Lets the user manage the named connection strings of the settings and pick one. The list shows
 * the names, and m_connect holds the string of the selected entry. Selected reloads m_connect and
 * sets the buttons, so code that refills the list or stores a new string for the selected entry
 * must run it afterwards. New, Edit and Table work on an item set, which starts from the pool's
 * defaults or the parsed string, is changed by dialogs, and is turned back into a string and
 * written by Store. The caller reads the result with GetConnectString; Cancel leaves it empty.
 */
#include "dqa/DqaConnectionDlg.h"

#include "dqa/DqaConnectString.h"
#include "dqa/DqaDataSourceTabDlg.h"
#include "dqa/DqaMessageBox.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaResMgr.h"
#include "dqa/DqaTableChoiceDlg.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwItemSet.h"
#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ListBox.h"

#include <cstdlib>

namespace
{
const char kAddress[] = "Address";
// The mouse's modifier bits of Shift, Ctrl and Alt.
constexpr USHORT kAllModifiers = 0x1000 | 0x2000 | 0x4000;

// The buttons of the right column share x 250 and a height of 26, so the step of 30 between the y
// values 84, 114, 144 and 174 leaves a gap of 4 pixels.
std::unique_ptr<PushButton> MakeButton(Window* parent, const char* text, LONG y, const Link& click)
{
    auto button = std::make_unique<PushButton>(parent);
    button->SetPosSizePixel(Point(250, y), Size(100, 26));
    button->SetText(String(text));
    button->SetClickHdl(click);
    button->Show();
    return button;
}
} // namespace

String DqaShownSourceName(const String& name)
{
    return name == String(kAddress) ? DqaResString(15533) : name;
}

// The length test keeps "nothing selected" empty. Without it an empty resource text would turn an
// empty selection into the address book's name.
String DqaStoredSourceName(const String& shown)
{
    return shown.Len() && shown == DqaResString(15533) ? String(kAddress) : shown;
}

DqaConnectionDlg::DqaConnectionDlg(Window* parent, const String& preset, DqaObject* object)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE), m_object(object)
{
    SetText(String("Data Sources"));
    SetPosPixel(Point(100, 80));
    SetOutputSizePixel(Size(360, 270));
    m_group = std::make_unique<GroupBox>(this);
    m_group->SetPosSizePixel(Point(8, 4), Size(232, 258));
    m_group->SetText(String("Data sources"));
    m_group->Show();
    m_list = std::make_unique<ListBox>(this);
    m_list->SetPosSizePixel(Point(16, 22), Size(216, 232));
    m_list->SetSelectHdl(Link::Create<&DqaConnectionDlg::Selected>(this));
    m_list->SetDoubleClickHdl(Link::Create<&DqaConnectionDlg::DoubleClicked>(this));
    m_list->Show();
    m_ok = std::make_unique<OKButton>(this);
    m_ok->SetPosSizePixel(Point(250, 10), Size(100, 26));
    m_ok->SetClickHdl(Link::Create<&DqaConnectionDlg::OkClicked>(this));
    m_ok->Show();
    m_cancel = std::make_unique<CancelButton>(this);
    m_cancel->SetPosSizePixel(Point(250, 40), Size(100, 26));
    m_cancel->SetClickHdl(Link::Create<&DqaConnectionDlg::CancelClicked>(this));
    m_cancel->Show();
    m_new = MakeButton(this, "~New...", 84, Link::Create<&DqaConnectionDlg::NewClicked>(this));
    m_edit = MakeButton(this, "~Edit...", 114, Link::Create<&DqaConnectionDlg::EditClicked>(this));
    m_delete = MakeButton(this, "~Delete", 144, Link::Create<&DqaConnectionDlg::DeleteClicked>(this));
    m_table = MakeButton(this, "~Table...", 174, Link::Create<&DqaConnectionDlg::TableClicked>(this));
    m_help = std::make_unique<HelpButton>(this);
    m_help->SetPosSizePixel(Point(250, 234), Size(100, 26));
    m_help->Show();
    m_table->Disable();
    m_edit->Disable();
    m_ok->Disable();
    // Must stay last: FillList ends in Selected, which uses the list and the Edit, Delete, OK and
    // Table buttons.
    FillList(preset);
}

DqaConnectionDlg::~DqaConnectionDlg() = default;

void DqaConnectionDlg::FillList(const String& name)
{
    m_list->Clear();
    std::vector<String> names;
    m_config.FillNames(names);
    for (const String& stored : names)
        m_list->InsertEntry(DqaShownSourceName(stored));
    // A given name wins over the source chosen last. Both pass through the conversion because
    // names come in stored form, while OkClicked saves the shown text; a text other than "Address"
    // passes unchanged.
    const String select = DqaShownSourceName(name.Len() ? name : m_config.GetLastDataSource());
    if (select.Len())
        m_list->SelectEntry(select);
    // Called directly so that m_connect and the buttons match the refilled list even when no entry
    // ends up selected.
    Selected(m_list.get());
}

String DqaConnectionDlg::SelectedEntryText() const
{
    return m_list->GetSelectEntryCount() ? m_list->GetSelectEntry() : String();
}

String DqaConnectionDlg::GetSelectedName() const
{
    return DqaStoredSourceName(SelectedEntryText());
}

LONG DqaConnectionDlg::Selected(ListBox*)
{
    const String name = GetSelectedName();
    // ReadConnectString puts a remembered password back into the string, so m_connect may contain
    // it.
    m_connect = name.Len() ? m_config.ReadConnectString(name) : String();
    FwItemSet set(DqaConnectString::GetPool());
    DqaConnectString::ParseConnectString(m_connect, set);
    const bool any = name.Len() != 0;
    m_edit->Enable(any);
    m_delete->Enable(any);
    m_ok->Enable(any);
    // The type is only known from the parsed string, which is why the set is built before the
    // buttons are set.
    m_table->Enable(any && DqaConnectString::GetText(set, DQA_KEY_TYP) == String("ODBC"));
    return 0;
}

LONG DqaConnectionDlg::DoubleClicked(ListBox*)
{
    // A double click with no entry selected must not close the dialog with OK.
    if (!m_list->GetSelectEntryCount())
        return 0;
    return OkClicked(m_ok.get());
}

LONG DqaConnectionDlg::OkClicked(OKButton*)
{
    m_config.SetLastDataSource(SelectedEntryText());
    EndDialog(RET_OK);
    return 1;
}

LONG DqaConnectionDlg::CancelClicked(CancelButton*)
{
    // Clearing the string first means that a caller who ignores the dialog's result still gets no
    // connection after Cancel.
    m_connect = String();
    EndDialog(RET_CANCEL);
    return 1;
}

// Takes one more than the highest number in use, so gaps are not filled. If the base text were
// "Source", the entries "Source1" and "Source4" would give "Source5", and a list without such
// entries "Source1".
String DqaConnectionDlg::MakeNewName() const
{
    const String base = DqaResString(360);
    ULONG number = 1;
    for (USHORT i = 0; i < m_list->GetEntryCount(); ++i)
    {
        const String entry = m_list->GetEntry(i);
        if (entry.Len() < base.Len() || entry.Compare(base, base.Len()) != 0)
            continue;
        const String rest = entry.Copy(base.Len());
        ULONG value = 0;
        // What follows the base text must be digits only: "Source" alone or "Source2b" keeps value
        // at 0, which cannot raise number because number starts at 1.
        bool digits = rest.Len() != 0;
        for (USHORT k = 0; k < rest.Len() && digits; ++k)
            digits = rest.GetStr()[k] >= '0' && rest.GetStr()[k] <= '9';
        if (digits)
            value = std::strtoul(rest.GetStr(), nullptr, 10);
        // A 16-bit number, as the names are counted.
        if (!digits || value > 0xFFFF)
            value = 0;
        if (value >= number)
            number = value + 1;
    }
    return base + String(std::to_string(number).c_str());
}

BOOL DqaConnectionDlg::RunProperties(FwItemSet& set)
{
    DqaDataSourceTabDlg dialog(this, set);
    if (FwApp::Get().ExecuteDialog(dialog) != RET_OK)
        return FALSE;
    set.Put(dialog.GetOutputItemSet());
    return TRUE;
}

// On FALSE the callers skip their refresh, so the list and m_connect stay as they were.
BOOL DqaConnectionDlg::Store(const String& name, const FwItemSet& set)
{
    if (!m_config.WriteConnectString(name, DqaConnectString::BuildConnectString(set)))
    {
        ShowDqaMessageBox(15560, name);
        return FALSE;
    }
    return TRUE;
}

LONG DqaConnectionDlg::NewClicked(PushButton*)
{
    FwItemSet set(DqaConnectString::GetPool());
    set.Put(FwStringItem(DQA_KEY_NAME, MakeNewName()));
    set.Put(FwBoolItem(DQA_KEY_NAME_EDITABLE, TRUE));
    if (!RunProperties(set))
        return 0;
    // The user may have typed the address book's shown title. It is converted before the lookup
    // because HasDataSource compares stored names.
    const String name = DqaStoredSourceName(DqaConnectString::GetText(set, DQA_KEY_NAME));
    if (m_config.HasDataSource(name))
    {
        // Writing under an existing name replaces that source, so any answer but Yes ends here
        // with nothing stored.
        QueryBox box(this, DqaResId(15504));
        if (FwApp::Get().ExecuteBox(box) != RET_YES)
            return 0;
    }
    // Validation comes before Store because it can put a chosen table into the set, and Store
    // builds the string from that set.
    if (ValidateDataSource(set) && Store(name, set))
        FillList(name);
    return 0;
}

// The name is shown but locked, so the result goes back under the same key and no question about
// replacing is needed. The set starts from m_connect, which Selected has loaded for this entry.
LONG DqaConnectionDlg::EditClicked(PushButton*)
{
    FwItemSet set(DqaConnectString::GetPool());
    DqaConnectString::ParseConnectString(m_connect, set);
    set.Put(FwStringItem(DQA_KEY_NAME, SelectedEntryText()));
    set.Put(FwBoolItem(DQA_KEY_NAME_EDITABLE, FALSE));
    if (!RunProperties(set))
        return 0;
    const String name = DqaStoredSourceName(DqaConnectString::GetText(set, DQA_KEY_NAME));
    if (ValidateDataSource(set) && Store(name, set))
        FillList(String());
    return 0;
}

// The address book's entry is deleted and given its table under its stored name, as it is
// selected and edited.
LONG DqaConnectionDlg::DeleteClicked(PushButton*)
{
    QueryBox box(this, DqaResId(15503));
    if (FwApp::Get().ExecuteBox(box) != RET_YES)
        return 0;
    m_config.DeleteDataSource(GetSelectedName());
    FillList(String());
    return 0;
}

LONG DqaConnectionDlg::TableClicked(PushButton*)
{
    FwItemSet set(DqaConnectString::GetPool());
    DqaConnectString::ParseConnectString(m_connect, set);
    const String current = DqaConnectString::GetText(set, DQA_KEY_TABLE);
    // The names do not change here, so reloading the string through Selected is enough and the
    // list keeps its selection.
    if (ChooseTable(set, &current) && Store(GetSelectedName(), set))
        Selected(m_list.get());
    return 0;
}

// Passes at once for other types and for an ODBC source with a table. Otherwise only Yes followed
// by a chosen table gives TRUE; any other outcome makes New and Edit store nothing.
BOOL DqaConnectionDlg::ValidateDataSource(FwItemSet& set)
{
    if (!(DqaConnectString::GetText(set, DQA_KEY_TYP) == String("ODBC")) ||
        DqaConnectString::GetText(set, DQA_KEY_TABLE).Len())
        return TRUE;
    WarningBox box(Application::GetAppWindow(), DqaResId(15502));
    if (FwApp::Get().ExecuteBox(box) != RET_YES)
        return FALSE;
    return ChooseTable(set, nullptr);
}

// The completed string serves only to open the database, and the set receives nothing but the
// table. current is null when there is no earlier choice to hand to the table dialog.
BOOL DqaConnectionDlg::ChooseTable(FwItemSet& set, const String* current)
{
    if (!m_object)
        return FALSE;
    // A password asked for is used for this open only.
    const String connect = DqaDataSources::CompleteConnectString(DqaConnectString::BuildConnectString(set));
    // The opened database belongs to this method, which deletes it on the way out whether or not a
    // table was chosen.
    DqdbDatabase* database = m_object->OpenDatabase(connect, TRUE);
    if (!database)
        return FALSE;
    BOOL chosen = FALSE;
    {
        // The inner block ends the dialog's life before the database it was given is deleted.
        DqaTableChoiceDlg dialog(this, database, current);
        if (FwApp::Get().ExecuteDialog(dialog) == RET_OK)
        {
            const String table = dialog.GetChosenTable();
            set.Put(FwStringItem(DQA_KEY_TABLE, table));
            // OK without a table empties the set's table but returns FALSE, so neither caller
            // stores that set.
            chosen = table.Len() != 0;
        }
    }
    delete database;
    return chosen;
}

void DqaConnectionDlg::MouseButtonDown(const MouseEvent& event)
{
    // Comparing with the whole mask demands all three keys: Shift and Ctrl alone give 0x3000, not
    // 0x7000, and go on to the base class.
    if (event.GetClicks() >= 2 && (event.GetModifier() & kAllModifiers) == kAllModifiers)
    {
        InfoBox box(this, String("Version: ") + DqaResString(265));
        FwApp::Get().ExecuteBox(box);
        return;
    }
    ModalDialog::MouseButtonDown(event);
}
