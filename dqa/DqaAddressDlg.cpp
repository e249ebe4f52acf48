/*
 * Shows one address record at a time in a window and writes changes back through DqaAddressTable.
 * The fields belong to the table's current row, so methods that move, clear or leave call
 * SaveRecord first; it does nothing unless m_modified is set. m_newRecord marks fields that have
 * no row yet. The search button steps through three modes: browsing, entering search terms in the
 * same fields, and browsing the filtered rows. Close saves, drops the table and deletes the
 * window, and m_unusable makes the handlers return early when there is no table to work on.
 */
#include "dqa/DqaAddressDlg.h"

#include "dqa/DqaItems.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaResMgr.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwController.h"
#include "dqa/host/fw/FwDispatcher.h"
#include "dqa/host/fw/FwItem.h"
#include "dqa/host/fw/FwSettings.h"
#include "dqa/host/fw/FwWindowState.h"
#include "gui/app/MessBox.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/ToolBox.h"

namespace
{
constexpr USHORT kSettingsEntry = 54;
constexpr USHORT kTextSearchIdle = 20002;
constexpr USHORT kTextSearchEntering = 20003;
constexpr USHORT kTextSearchFiltered = 20004;
constexpr USHORT kTextForms = 20005;
constexpr USHORT kBoxNoMatch = 20006;
constexpr USHORT kBoxUnusable = 20007;

// Positions in DqaAddressRecord and m_fields, not in the Tab order; they must agree with the index
// column of kFieldOrder.
constexpr USHORT kCompany = 0, kLastName = 2, kForm = 9, kEmail = 15, kUrl = 16;

// Record indexes in the order the fields are made (the Tab order), with their labels.
const struct
{
    // Each index from 0 to 17 occurs once. BuildControls fills m_fields through it, so a missing
    // index would leave a field pointer unset that ReadFields and ShowRecord use.
    USHORT index;
    const char* label;
} kFieldOrder[DQA_ADDRESS_COLUMNS] = {
    {0, "Company"}, {17, "Department"}, {1, "First name"}, {2, "Last name"}, {3, "Street"},
    {4, "Country"}, {5, "ZIP"},         {6, "City"},       {7, "Title"},     {8, "Position"},
    {9, "Form"},    {10, "Initials"},   {11, "Greeting"},  {12, "Phone"},    {13, "Work"},
    {14, "Fax"},    {15, "E-mail"},     {16, "URL"},
};

constexpr LONG kWidth = 610, kHeight = 380, kRow = 30, kLabel = 95, kField = 185;

// The typed record number less one; false for 0, no number or one beyond 32 bits.
bool RowOfNumber(const String& text, ULONG& row)
{
    if (!text.Len())
        return false;
    unsigned long long number = 0;
    for (USHORT i = 0; i < text.Len(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + static_cast<unsigned>(text[i] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // "12" gives row 11, while "12a" is refused at the letter.
        if (number > 0xFFFFFFFFull)
            return false;
    }
    if (number == 0)
        return false;
    row = static_cast<ULONG>(number - 1);
    return true;
}
} // namespace

// Reports through usable whether the table can be worked with; the window object exists either
// way, with its controls disabled if not.
DqaAddressDlg::DqaAddressDlg(Window* parent, BOOL& usable, DqaObject* module, BYTE firstTarget,
                             BYTE secondTarget)
    : DqaCycleWindow(parent, WB_BORDER | WB_MOVEABLE | WB_CLOSEABLE | WB_ZOOMABLE), m_module(module),
      m_firstTarget(firstTarget), m_secondTarget(secondTarget)
{
    // Comes first because the texts, titles and enable calls below reach into the controls.
    BuildControls();
    m_texts[0] = DqaResString(kTextSearchIdle);
    m_texts[1] = DqaResString(kTextSearchEntering);
    m_texts[2] = DqaResString(kTextSearchFiltered);
    m_texts[3] = DqaResString(kTextForms);
    m_baseTitle = DqaResString(DQA_RES_ADDRESS_WINDOW);
    SetText(m_baseTitle);
    m_search->SetText(m_texts[0]);
    EnableTargets();

    m_database = m_module ? m_module->OpenAddressDatabase(FALSE) : nullptr;
    m_table = std::make_unique<DqaAddressTable>(m_database, m_module);
    // Taken before the column names are read: the warning is for a table that could be reached but
    // whose columns could not be read. A database that did not open gives no box here.
    const bool reachable = m_table->IsUsable();
    if (!m_table->ReadColumnNames() && reachable)
        FwApp::Get().ShowBox(FwApp::BoxKind::Warning, WB_OK, DqaResString(kBoxUnusable));
    m_unusable = !m_table->IsUsable();
    ClearFields();
    EnableControls(FALSE);
    if (!m_unusable)
    {
        // The count without a filter, which UpdateTitle shows beside the filtered count during a
        // search.
        m_total = m_table->GetRowCount();
        // Enables everything at once; undo, search and delete are then narrowed to what the
        // current record allows.
        EnableControls(TRUE);
        FillAddressForms();
        m_table->First();
        if (m_table->GetRowCount())
            ShowRecord();
        UpdateTitle();
        m_fields[kCompany]->GrabFocus();
        m_undo->Enable(FALSE);
        m_search->Enable(m_table->GetRowCount() >= 2);
        UpdateDeleteButton();
    }
    UpdateNavigation();
    RestoreState();
    usable = !m_unusable;
}

DqaAddressDlg::~DqaAddressDlg()
{
    // The table works on the database, so it goes before the database is released. After Close it
    // is already gone and only the release is left.
    m_table.reset();
    if (m_module && m_database)
        m_module->ReleaseDatabase(m_database);
    m_database = nullptr;
}

// Controls are made in Tab order, so moving a block here changes how the keyboard walks through
// the window.
void DqaAddressDlg::BuildControls()
{
    SetPosPixel(Point(60, 60));
    SetOutputSizePixel(Size(kWidth, kHeight));
    // The tool box on top, the fields in two columns under it, the buttons at the bottom.
    const LONG top = 45;
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
    {
        const USHORT index = kFieldOrder[i].index;
        const LONG column = i % 2, line = i / 2;
        const Point at(10 + column * (kLabel + kField + 20), top + line * kRow);
        auto label = std::make_unique<FixedText>(this);
        label->SetPosSizePixel(at, Size(kLabel - 5, 22));
        label->SetText(String(kFieldOrder[i].label));
        label->Show();
        m_labels.push_back(std::move(label));
        Edit* field = nullptr;
        if (index == kForm)
        {
            m_form = std::make_unique<DqaCycleComboBox>(this);
            field = m_form.get();
        }
        else
        {
            m_edits.push_back(std::make_unique<DqaCycleEdit>(this));
            field = m_edits.back().get();
        }
        field->SetPosSizePixel(Point(at.X() + kLabel, at.Y()), Size(kField, 24));
        field->Show();
        // m_fields only refers to the controls; m_form and m_edits own them. It is indexed by
        // record position, so the second field made, Department, goes to entry 17.
        m_fields[index] = field;
    }
    const LONG buttons = kHeight - 40;
    m_search = std::make_unique<DqaCyclePushButton>(this);
    m_search->SetPosSizePixel(Point(10, buttons), Size(110, 28));
    m_search->SetClickHdl(Link::Create<&DqaAddressDlg::SearchClicked>(this));
    const char* moveTexts[] = {"|<", "<", ">", ">|"};
    for (USHORT i = 0; i < 4; ++i)
        m_moves[i] = nullptr;
    // First and previous come before the record number, next and last after it (the Tab order).
    for (USHORT i = 0; i < 2; ++i)
    {
        m_moves[i] = std::make_unique<DqaCycleImageButton>(this);
        m_moves[i]->SetPosSizePixel(Point(135 + 32 * i, buttons), Size(30, 28));
    }
    m_recordNumber = std::make_unique<DqaRecordNumberEdit>(this);
    m_recordNumber->SetPosSizePixel(Point(201, buttons + 2), Size(60, 24));
    m_recordNumber->SetReturnHdl(Link::Create<&DqaAddressDlg::RecordNumberEntered>(this));
    m_recordNumber->Show();
    for (USHORT i = 2; i < 4; ++i)
    {
        m_moves[i] = std::make_unique<DqaCycleImageButton>(this);
        m_moves[i]->SetPosSizePixel(Point(265 + 32 * (i - 2), buttons), Size(30, 28));
    }
    m_moves[0]->SetClickHdl(Link::Create<&DqaAddressDlg::FirstClicked>(this));
    m_moves[1]->SetClickHdl(Link::Create<&DqaAddressDlg::PreviousClicked>(this));
    m_moves[2]->SetClickHdl(Link::Create<&DqaAddressDlg::NextClicked>(this));
    m_moves[3]->SetClickHdl(Link::Create<&DqaAddressDlg::LastClicked>(this));
    for (USHORT i = 0; i < 4; ++i)
    {
        m_moves[i]->SetText(String(moveTexts[i]));
        m_moves[i]->Show();
    }
    m_new = std::make_unique<DqaCyclePushButton>(this);
    m_delete = std::make_unique<DqaCyclePushButton>(this);
    m_undo = std::make_unique<DqaCyclePushButton>(this);
    const char* texts[] = {"New", "Delete", "Undo"};
    DqaCyclePushButton* edits[] = {m_new.get(), m_delete.get(), m_undo.get()};
    for (USHORT i = 0; i < 3; ++i)
    {
        edits[i]->SetPosSizePixel(Point(345 + 82 * i, buttons), Size(78, 28));
        edits[i]->SetText(String(texts[i]));
    }
    m_new->SetClickHdl(Link::Create<&DqaAddressDlg::NewClicked>(this));
    m_delete->SetClickHdl(Link::Create<&DqaAddressDlg::DeleteClicked>(this));
    m_undo->SetClickHdl(Link::Create<&DqaAddressDlg::UndoClicked>(this));
    m_search->Show();
    for (DqaCyclePushButton* button : edits)
        button->Show();

    m_toolBox = std::make_unique<ToolBox>(this, WB_BORDER);
    m_toolBox->InsertItem(DQA_ADDRESS_ITEM_INSERT, String("Insert"));
    m_toolBox->InsertItem(DQA_ADDRESS_ITEM_INSERT_TABLE, String("Insert as table"));
    m_toolBox->InsertItem(DQA_ADDRESS_ITEM_URL, String("Open URL"));
    m_toolBox->InsertItem(DQA_ADDRESS_ITEM_MAIL, String("Write e-mail"));
    m_toolBox->SetSelectHdl(Link::Create<&DqaAddressDlg::ToolBoxSelected>(this));
    const Size box = m_toolBox->CalcWindowSizePixel();
    m_toolBox->SetPosSizePixel(Point(10, 5), box);
    m_toolBox->Show();
}

// Unlike EnableControls this touches just the two insert items, so the search methods can turn
// them on again without enabling the rest.
void DqaAddressDlg::EnableTargets()
{
    m_toolBox->EnableItem(DQA_ADDRESS_ITEM_INSERT, m_firstTarget && !m_unusable);
    m_toolBox->EnableItem(DQA_ADDRESS_ITEM_INSERT_TABLE, m_secondTarget && !m_unusable);
}

void DqaAddressDlg::EnableControls(BOOL enable)
{
    for (Edit* field : m_fields)
        field->Enable(enable);
    m_recordNumber->Enable(enable);
    m_search->Enable(enable);
    for (auto& move : m_moves)
        move->Enable(enable);
    m_new->Enable(enable);
    m_delete->Enable(enable);
    m_undo->Enable(enable);
    m_toolBox->EnableItem(DQA_ADDRESS_ITEM_INSERT, enable && m_firstTarget);
    m_toolBox->EnableItem(DQA_ADDRESS_ITEM_INSERT_TABLE, enable && m_secondTarget);
    // The URL and mail items are only turned off here. Turning them on depends on the text of
    // their fields, which ShowRecord and ControlModified look at.
    if (!enable)
    {
        m_toolBox->EnableItem(DQA_ADDRESS_ITEM_URL, FALSE);
        m_toolBox->EnableItem(DQA_ADDRESS_ITEM_MAIL, FALSE);
    }
}

void DqaAddressDlg::ReadFields(DqaAddressRecord& record) const
{
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
        record[i] = m_fields[i]->GetText();
}

// Overwrites all fields with the table's current row, so unsaved text must be saved or given up
// before. The row counts from 0 and is shown from 1.
void DqaAddressDlg::ShowRecord()
{
    DqaAddressRecord record;
    m_table->ReadRecord(record);
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
        m_fields[i]->SetText(record[i]);
    m_recordNumber->SetText(String(m_table->GetCurrentRow() + 1));
    m_toolBox->EnableItem(DQA_ADDRESS_ITEM_URL, record[kUrl].Len() != 0);
    m_toolBox->EnableItem(DQA_ADDRESS_ITEM_MAIL, record[kEmail].Len() != 0);
}

void DqaAddressDlg::ClearFields()
{
    for (USHORT i = 0; i < DQA_ADDRESS_COLUMNS; ++i)
        if (i != kForm)
            m_fields[i]->SetText(String());
    m_recordNumber->SetText(String());
    // A new record starts with the first form as its default. During a search the field must be
    // empty, because EndSearch builds the condition from all fields and a default form would
    // become a search term.
    if (m_mode == DQA_ADDRESS_ENTERING_SEARCH || m_form->GetEntryCount() == 0)
        m_form->SetText(String());
    else
        m_form->SetText(m_form->GetEntry(0));
}

// The fixed forms from the resource text, separated by semicolons, come first and so supply the
// default; the forms known to the table follow.
void DqaAddressDlg::FillAddressForms()
{
    m_form->Clear();
    const USHORT count = m_texts[3].GetTokenCount(';');
    for (USHORT i = 0; i < count; ++i)
    {
        USHORT index = 0;
        const String form = m_texts[3].GetToken(i, ';', index);
        if (form.Len())
            m_form->InsertEntry(form);
    }
    for (const String& form : m_table->GetAddressForms())
        m_form->InsertEntry(form);
}

void DqaAddressDlg::UpdateDeleteButton()
{
    m_delete->Enable(m_table->CanDelete());
}

void DqaAddressDlg::SaveRecord()
{
    if (m_unusable || !m_modified)
        return;
    DqaAddressRecord record;
    // The fields are read before FillAddressForms below clears and refills the form list, so the
    // record keeps the typed form.
    ReadFields(record);
    if (m_table->AddAddressForm(record[kForm]))
        FillAddressForms();
    // With no rows there is nothing to update, so text typed into an empty table is inserted even
    // without m_newRecord.
    if (m_newRecord || m_table->GetRowCount() == 0)
    {
        if (m_table->InsertRecord(record))
        {
            ++m_total;
            UpdateTitle();
        }
    }
    else
        m_table->UpdateRecord(record);
    m_modified = FALSE;
    m_newRecord = FALSE;
    // What was typed is now past undoing, and an insert may have brought the table to the two rows
    // a search needs.
    m_undo->Enable(FALSE);
    m_search->Enable(m_table->GetRowCount() >= 2);
}

void DqaAddressDlg::UpdateNavigation()
{
    const ULONG rows = m_unusable ? 0 : m_table->GetRowCount();
    const ULONG row = m_unusable ? 0 : m_table->GetCurrentRow();
    const BOOL back = rows != 0 && row != 0;
    // Row 2 of 3 is the last one: 2 + 1 < 3 is false, so next and last are off.
    const BOOL forward = rows != 0 && row + 1 < rows;
    m_moves[0]->Enable(back);
    // A new record can be left backwards even if the table stands on row 0, because
    // PreviousClicked then goes to the last row.
    m_moves[1]->Enable(back || (m_newRecord && rows != 0));
    m_moves[2]->Enable(forward);
    m_moves[3]->Enable(forward);
}

// Appends the row count, as in " ( 340 )", or " ( 12 / 340 )" for 12 matches out of 340 while a
// filter is on. An empty or unusable table shows the plain title.
void DqaAddressDlg::UpdateTitle()
{
    String title = m_baseTitle;
    const ULONG rows = m_unusable ? 0 : m_table->GetRowCount();
    if (!m_unusable && rows)
    {
        title += " ( ";
        title += String(rows);
        if (m_mode == DQA_ADDRESS_FILTERED)
        {
            title += " / ";
            title += String(m_total);
        }
        title += " )";
    }
    SetText(title);
}

void DqaAddressDlg::MoveBy(bool (DqaAddressTable::*move)())
{
    if (m_unusable)
        return;
    // Saved before the move, since afterwards the fields would be written to a different row.
    SaveRecord();
    if ((m_table.get()->*move)())
        ShowRecord();
    // Updated even if the move failed, as the save may have inserted a record.
    UpdateDeleteButton();
    UpdateNavigation();
}

LONG DqaAddressDlg::FirstClicked(Button*)
{
    MoveBy(&DqaAddressTable::First);
    return 0;
}

LONG DqaAddressDlg::PreviousClicked(Button*)
{
    if (m_unusable)
        return 0;
    // A new record with text in it takes the other branch, where MoveBy inserts it before it
    // moves.
    if (m_newRecord && !m_modified && m_table->GetRowCount())
    {
        // A new record left untouched: back to the last one, nothing inserted.
        m_newRecord = FALSE;
        m_table->GoTo(m_table->GetRowCount() - 1);
        ShowRecord();
        UpdateDeleteButton();
        UpdateNavigation();
    }
    else
        MoveBy(&DqaAddressTable::Previous);
    return 0;
}

LONG DqaAddressDlg::NextClicked(Button*)
{
    MoveBy(&DqaAddressTable::Next);
    return 0;
}

LONG DqaAddressDlg::LastClicked(Button*)
{
    MoveBy(&DqaAddressTable::Last);
    return 0;
}

LONG DqaAddressDlg::RecordNumberEntered(Edit*)
{
    if (m_unusable)
        return 0;
    // Saving first lets the check below count a record that was just inserted.
    SaveRecord();
    ULONG row = 0;
    // The typed number counts from 1: "5" goes to row 4. Anything that names no row empties the
    // box and leaves the record shown.
    if (RowOfNumber(m_recordNumber->GetText(), row) && row < m_table->GetRowCount())
    {
        m_table->GoTo(row);
        ShowRecord();
        UpdateDeleteButton();
    }
    else
        m_recordNumber->SetText(String());
    UpdateNavigation();
    return 0;
}

// Only prepares the fields; the row is inserted when SaveRecord later finds m_modified set.
void DqaAddressDlg::NewRecord()
{
    SaveRecord();
    ClearFields();
    // Set after SaveRecord, which clears the flag when it has saved the previous record.
    m_newRecord = TRUE;
    m_delete->Enable(FALSE);
    m_fields[kCompany]->GrabFocus();
    UpdateNavigation();
}

LONG DqaAddressDlg::NewClicked(Button*)
{
    if (!m_unusable)
        NewRecord();
    return 0;
}

LONG DqaAddressDlg::DeleteClicked(Button*)
{
    // A new record has no row yet, so there is nothing to delete.
    if (m_unusable || m_newRecord)
        return 0;
    // Remembered before the deletion so that the user stays at the same place in the table.
    const ULONG row = m_table->GetCurrentRow();
    const bool deleted = m_table->DeleteRecord();
    const ULONG rows = m_table->GetRowCount();
    if (rows)
    {
        m_table->First();
        // Of 5 rows, deleting row 1 shows the new row 1, while deleting row 4 leaves 4 rows and
        // shows row 3.
        m_table->GoTo(row < rows ? row : rows - 1);
        ShowRecord();
        UpdateDeleteButton();
    }
    else
    {
        ClearFields();
        m_delete->Enable(FALSE);
        // With no row left, whatever is typed next must be inserted as a record of its own.
        m_newRecord = TRUE;
    }
    // With a filter on, the button stays enabled because it is the way back to all records.
    if (m_mode == DQA_ADDRESS_BROWSING && rows < 2)
        m_search->Enable(FALSE);
    m_undo->Enable(FALSE);
    // Edits to the deleted record are dropped; otherwise the next SaveRecord would write to the
    // record now shown.
    m_modified = FALSE;
    if (deleted && m_total)
        --m_total;
    UpdateTitle();
    UpdateNavigation();
    return 0;
}

LONG DqaAddressDlg::UndoClicked(Button*)
{
    if (m_unusable || m_newRecord)
        return 0;
    if (m_modified && m_table->GetRowCount())
    {
        // Reads the row again from the table, which still holds the values from before the edit.
        ShowRecord();
        m_modified = FALSE;
    }
    m_undo->Enable(FALSE);
    return 0;
}

void DqaAddressDlg::ControlModified(Control* control)
{
    // Search terms and the record number are not part of a record, so typing them must not mark it
    // as changed.
    if (m_mode != DQA_ADDRESS_ENTERING_SEARCH && control != m_recordNumber.get())
    {
        // Undo is offered from the first change on, and only for a record that has a stored row to
        // go back to.
        if (!m_modified && !m_newRecord && m_table->GetRowCount())
            m_undo->Enable(TRUE);
        m_modified = TRUE;
    }
    if (control == m_fields[kEmail])
        m_toolBox->EnableItem(DQA_ADDRESS_ITEM_MAIL, m_fields[kEmail]->GetText().Len() != 0);
    else if (control == m_fields[kUrl])
        m_toolBox->EnableItem(DQA_ADDRESS_ITEM_URL, m_fields[kUrl]->GetText().Len() != 0);
}

// Saves the current record, then turns its fields into an empty search form. The search button is
// left enabled, as it ends the entry.
void DqaAddressDlg::BeginSearch()
{
    if (m_modified)
        SaveRecord();
    // Must be set before ClearFields, which empties the form field only in this mode.
    m_mode = DQA_ADDRESS_ENTERING_SEARCH;
    m_search->SetText(m_texts[1]);
    m_toolBox->EnableItem(DQA_ADDRESS_ITEM_INSERT, FALSE);
    m_toolBox->EnableItem(DQA_ADDRESS_ITEM_INSERT_TABLE, FALSE);
    for (auto& move : m_moves)
        move->Enable(FALSE);
    m_recordNumber->Enable(FALSE);
    m_new->Enable(FALSE);
    m_delete->Enable(FALSE);
    m_undo->Enable(FALSE);
    ClearFields();
    m_fields[kCompany]->GrabFocus();
}

// Builds a filter from the typed terms and shows the first match. An empty condition or no match
// returns to browsing through LeaveSearch.
void DqaAddressDlg::EndSearch()
{
    m_mode = DQA_ADDRESS_FILTERED;
    // The fields hold search terms; left marked as changed, they would be saved as an address.
    m_modified = FALSE;
    EnableTargets();
    m_recordNumber->Enable(TRUE);
    DqaAddressRecord record;
    // Read before ShowRecord replaces the terms with a found record. The New button stays disabled
    // until LeaveSearch.
    ReadFields(record);
    m_filter = m_table->BuildSearchCondition(record);
    m_table->SetFilter(m_filter, true);
    if (!m_filter.Len())
    {
        LeaveSearch();
        return;
    }
    m_search->SetText(m_texts[2]);
    if (m_table->GetRowCount())
    {
        m_table->First();
        ShowRecord();
        UpdateDeleteButton();
        UpdateTitle();
        m_fields[kCompany]->GrabFocus();
    }
    else
    {
        FwApp::Get().ShowBox(FwApp::BoxKind::Info, WB_OK, DqaResString(kBoxNoMatch));
        LeaveSearch();
        return;
    }
    UpdateNavigation();
}

void DqaAddressDlg::LeaveSearch()
{
    // Asked while the filter is still on, because the count changes once it is removed.
    const bool shown = m_table->GetRowCount() != 0;
    // An edited match is written while the filtered rows are in place and the current row is still
    // the one shown.
    if (m_modified && shown)
        SaveRecord();
    m_filter = String();
    m_mode = DQA_ADDRESS_BROWSING;
    m_table->SetFilter(String(), true);
    // If all matches were deleted, DeleteClicked has set m_newRecord, and text typed since then is
    // inserted here, after the filter is gone.
    if (m_modified && !shown)
        SaveRecord();
    if (m_table->GetRowCount())
    {
        m_table->First();
        ShowRecord();
        UpdateDeleteButton();
        m_search->Enable(m_table->GetRowCount() >= 2);
    }
    else
    {
        m_delete->Enable(FALSE);
        m_search->Enable(FALSE);
    }
    m_new->Enable(TRUE);
    EnableTargets();
    m_recordNumber->Enable(TRUE);
    m_search->SetText(m_texts[0]);
    UpdateTitle();
    m_fields[kCompany]->GrabFocus();
    UpdateNavigation();
}

// One button drives the whole cycle: it starts the entry, applies the filter, and then removes it
// again.
LONG DqaAddressDlg::SearchClicked(Button*)
{
    if (m_unusable)
        return 0;
    switch (m_mode)
    {
    case DQA_ADDRESS_BROWSING:
        BeginSearch();
        break;
    case DQA_ADDRESS_ENTERING_SEARCH:
        EndSearch();
        break;
    default:
        LeaveSearch();
        break;
    }
    return 0;
}

// Goes through the same steps as a user's search. Kind 2 searches the company, any other kind the
// last name.
void DqaAddressDlg::Search(const String& text, USHORT kind)
{
    if (m_unusable)
        return;
    // BeginSearch starts from browsing, so a search or filter still on is ended first.
    if (m_mode != DQA_ADDRESS_BROWSING)
        LeaveSearch();
    BeginSearch();
    m_fields[kind == 2 ? kCompany : kLastName]->SetText(text);
    EndSearch();
}

void DqaAddressDlg::NewRecordWithText(const String& text, USHORT kind)
{
    if (m_unusable)
        return;
    if (m_mode != DQA_ADDRESS_BROWSING)
        LeaveSearch();
    NewRecord();
    m_fields[kind == 2 ? kCompany : kLastName]->SetText(text);
    // Set here so that SaveRecord keeps the given text even if the user types nothing more.
    m_modified = TRUE;
}

LONG DqaAddressDlg::ToolBoxSelected(ToolBox* box)
{
    RunToolBoxItem(box->GetCurItemId());
    box->EndSelection();
    return 0;
}

void DqaAddressDlg::RunToolBoxItem(USHORT id)
{
    if (m_unusable)
        return;
    // Saved first so that the request below, which names a row of the table, finds the values on
    // screen. This happens even if nothing is sent in the end.
    SaveRecord();
    FwDispatcher* dispatcher = FwApp::Get().GetDispatcher();
    if (!dispatcher || !m_table->GetRowCount() || !m_toolBox->IsItemEnabled(id))
        return;
    if (id == DQA_ADDRESS_ITEM_INSERT || id == DQA_ADDRESS_ITEM_INSERT_TABLE)
    {
        DqaNumberList* numbers = new DqaNumberList;
        // The list counts rows from 1, so current row 0 is sent as 1.
        numbers->Append(m_table->GetCurrentRow() + 1);
        const FwStringItem sql(12203, m_table->GetSelectText());
        const DqaStringListItem rows(12206, numbers);
        // The null ends the argument list.
        const FwItem* args[] = {&sql, &rows, nullptr};
        dispatcher->Execute(id == DQA_ADDRESS_ITEM_INSERT ? 12211 : 12210, 2, 0, args);
    }
    else if (id == DQA_ADDRESS_ITEM_URL || id == DQA_ADDRESS_ITEM_MAIL)
    {
        const bool url = id == DQA_ADDRESS_ITEM_URL;
        const FwStringItem address(url ? 12217 : 12216, m_fields[url ? kUrl : kEmail]->GetText());
        const FwStringItem name(url ? 6304 : 6305, m_fields[kLastName]->GetText());
        const FwItem* args[] = {&address, &name, nullptr};
        dispatcher->Execute(url ? 6304 : 6305, 0, 0, args);
    }
}

// Reads back what StoreState wrote: the place, a comma, then 1 or 0 for zoomed. Without an entry
// the window stays as it was built.
void DqaAddressDlg::RestoreState()
{
    const String state = FwApp::Get().GetSettings().GetEntry(kSettingsEntry, DQA_RES_ADDRESS_WINDOW);
    if (!state.Len())
        return;
    USHORT index = 0;
    const String place = state.GetToken(0, ',', index);
    Point pos;
    Size size;
    // The size has to be parsed with the place, but only the position is applied.
    if (FwParsePosSize(place, pos, size))
        SetPosPixel(pos);
    // GetToken has left index behind the comma. If there was none, zoom is empty and the window is
    // not zoomed.
    const String zoom = index == STRING_NOTFOUND ? String() : state.Copy(index, STRING_LEN);
    if (zoom.Len() && zoom != String("0"))
        ZoomIn();
    else
        ZoomOut();
}

// RestoreState cuts at the first comma, so a change to this layout has to be made in both methods.
void DqaAddressDlg::StoreState()
{
    String state = FwPosSizeText(GetPosPixel(), GetSizePixel());
    state += ",";
    state += IsZoomedIn() ? "1" : "0";
    FwApp::Get().GetSettings().SetEntry(kSettingsEntry, DQA_RES_ADDRESS_WINDOW, state);
}

BOOL DqaAddressDlg::Close()
{
    // The position and zoom are read while the window is still shown.
    StoreState();
    // LeaveSearch saves a changed record itself, so one of the two branches is enough.
    if (m_mode != DQA_ADDRESS_BROWSING)
        LeaveSearch();
    else if (m_modified)
        SaveRecord();
    m_table.reset();
    // From here on m_table is null, and the handlers that test this flag return before they use
    // it.
    m_unusable = TRUE;
    DqaObject* module = m_module;
    // Tells the module to forget the window before the object goes, so that it does not keep a
    // pointer to it.
    if (module)
        module->ForgetAddressBook();
    Hide();
    if (FwDispatcher* dispatcher = FwApp::Get().GetDispatcher())
        if (FwBindings* bindings = dispatcher->GetBindings())
            bindings->Invalidate(12212);
    // The window must have been made with new, and neither this method nor a caller may touch a
    // member afterwards.
    delete this;
    return TRUE;
}
