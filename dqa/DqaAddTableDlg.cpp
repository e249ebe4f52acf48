/*
 * Fills two lists, data sources and the tables of the chosen one, and passes a picked table to the
 * design window. m_chosen decides where FillTables looks: empty means the document's own database,
 * a name means one borrowed from the document's owner. m_sourcePos remembers the last handled row
 * so that a repeated report of it does nothing. Closing goes through the design window, which owns
 * the end of the dialog.
 */
#include "dqa/DqaAddTableDlg.h"

#include "dqa/DqaObject.h"
#include "dqa/DqaQueryDesignWin.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/engine/DqdbDatabase.h"

namespace
{
void FillNames(ListBox& list, DqdbDatabase* database)
{
    String name;
    // A null database ends the loop before the first call, which leaves the list empty.
    for (bool restart = true; database && database->GetNextName(restart, DQDB_NAMES_TABLES, name);
         restart = false)
        list.InsertEntry(name);
}
} // namespace

DqaAddTableDlg::DqaAddTableDlg(DqaQueryDesignWin& design, DqaQueryDocSh& document)
    : ModelessDialog(&design, WB_MOVEABLE | WB_CLOSEABLE), m_design(design), m_document(document),
      m_sourceText(this), m_sources(this), m_tableText(this), m_tables(this), m_add(this), m_close(this)
{
    SetText(String("Add Tables"));
    SetPosSizePixel(Point(120, 60), Size(300, 320));
    m_sourceText.SetText(String("Data source"));
    m_sourceText.SetPosSizePixel(Point(10, 8), Size(280, 18));
    m_sources.SetPosSizePixel(Point(10, 28), Size(280, 80));
    m_tableText.SetText(String("Tables"));
    m_tableText.SetPosSizePixel(Point(10, 114), Size(280, 18));
    m_tables.SetPosSizePixel(Point(10, 134), Size(280, 130));
    m_add.SetText(String("~Add"));
    m_add.SetPosSizePixel(Point(10, 276), Size(90, 26));
    m_close.SetText(String("~Close"));
    m_close.SetPosSizePixel(Point(110, 276), Size(90, 26));
    // The document's own data source first, then every stored one.
    m_sources.InsertEntry(String("(this query's data source)"));
    const String names = m_document.GetDataSourceNames();
    USHORT index = 0;
    const USHORT count = names.Len() ? names.GetTokenCount(';') : 0;
    USHORT selected = 0;
    for (USHORT i = 0; i < count; ++i)
    {
        // GetToken moves index past the token it returns, so asking for token 0 each time walks
        // the names from left to right.
        const String name = names.GetToken(0, ';', index);
        const USHORT pos = m_sources.InsertEntry(name);
        // Compared without regard to case. Without a match selected stays 0, the row of the
        // query's own source.
        if (name.Upper() == m_document.GetDataSourceName().Upper())
            selected = pos;
    }
    // The selection shows the document's source; the tables come from the document itself.
    m_sources.SelectEntryPos(selected);
    // m_chosen stays empty even if a named row is selected here, so the first FillTables reads the
    // document's open database.
    m_sourcePos = selected;
    m_sources.SetSelectHdl(Link::Create<&DqaAddTableDlg::SourceSelected>(this));
    m_tables.SetDoubleClickHdl(Link::Create<&DqaAddTableDlg::AddHdl>(this));
    m_add.SetClickHdl(Link::Create<&DqaAddTableDlg::AddHdl>(this));
    m_close.SetClickHdl(Link::Create<&DqaAddTableDlg::CloseHdl>(this));
    FillTables();
    for (Window* child :
         std::initializer_list<Window*>{&m_sourceText, &m_sources, &m_tableText, &m_tables, &m_add, &m_close})
        child->Show();
}

DqaAddTableDlg::~DqaAddTableDlg() = default;

void DqaAddTableDlg::FillTables()
{
    m_tables.Clear();
    if (!m_chosen.Len())
        FillNames(m_tables, m_document.GetDatabase());
    else if (DqaObject* owner = m_document.GetOwner())
    {
        // Fetched for this one listing and given back below; the document's own database above is
        // not released, as it was not fetched here. A null result leaves the table list empty.
        DqdbDatabase* database = owner->GetDatabase(m_chosen, FALSE);
        FillNames(m_tables, database);
        if (database)
            owner->ReleaseDatabase(database);
    }
    if (m_tables.GetEntryCount())
        m_tables.SelectEntryPos(0);
}

LONG DqaAddTableDlg::SourceSelected(ListBox*)
{
    const USHORT pos = m_sources.GetSelectEntryPos();
    // The list also reports the selection the dialog made itself.
    if (pos == m_sourcePos)
        return 0;
    m_sourcePos = pos;
    // Row 0 and no selection both mean the document's own source, stored as an empty name.
    m_chosen = pos == 0 || pos == LISTBOX_ENTRY_NOTFOUND ? String() : m_sources.GetEntry(pos);
    FillTables();
    return 0;
}

// Shared by the double click and the Add button; the dialog stays open, and without a selected
// table nothing happens.
LONG DqaAddTableDlg::AddHdl(void*)
{
    if (m_tables.GetSelectEntryCount())
        m_design.AddTable(m_chosen, m_tables.GetSelectEntry());
    return 0;
}

LONG DqaAddTableDlg::CloseHdl(void*)
{
    Close();
    return 0;
}

// FALSE tells the caller that the dialog still exists: it must survive until the running handler
// is done.
BOOL DqaAddTableDlg::Close()
{
    // The design window deletes the dialog once its handlers have returned.
    m_design.RequestCloseAddTable();
    return FALSE;
}
