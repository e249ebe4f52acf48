/*
 * Lists a database's tables and lets the user pick one. The constructor fills the list, chooses a
 * starting entry and shows the controls; GetChosenTable then reads the choice. Without a database
 * the list stays empty.
 */
#include "dqa/DqaTableChoiceDlg.h"

#include "dqa/host/engine/DqdbDatabase.h"
#include "gui/app/MessBox.h"
#include "gui/controls/Button.h"
#include "gui/controls/ListBox.h"

DqaTableChoiceDlg::DqaTableChoiceDlg(Window* parent, DqdbDatabase* database, const String* preset)
    : ModalDialog(parent, WB_MOVEABLE | WB_CLOSEABLE)
{
    SetText(String("Tables"));
    SetPosSizePixel(Point(100, 100), Size(300, 260));
    m_tables = std::make_unique<ListBox>(this);
    m_tables->SetPosSizePixel(Point(10, 50), Size(280, 200));
    if (database)
    {
        String name;
        // The first call alone restarts the enumeration; the later ones continue it until no name
        // is left.
        for (bool restart = true; database->GetNextName(restart, DQDB_NAMES_TABLES, name); restart = false)
            m_tables->InsertEntry(name);
    }
    if (m_tables->GetEntryCount() != 0)
    {
        m_tables->SelectEntryPos(0);
        if (preset)
            m_tables->SelectEntry(*preset);
        // A preset that is not in the list may leave nothing selected, so the first entry is taken
        // again.
        if (m_tables->GetSelectEntryCount() == 0)
            m_tables->SelectEntryPos(0);
    }
    m_tables->SetDoubleClickHdl(Link::Create<&DqaTableChoiceDlg::TableDoubleClicked>(this));
    m_ok = std::make_unique<OKButton>(this);
    m_ok->SetPosSizePixel(Point(10, 10), Size(90, 26));
    m_cancel = std::make_unique<CancelButton>(this);
    m_cancel->SetPosSizePixel(Point(110, 10), Size(90, 26));
    m_help = std::make_unique<HelpButton>(this);
    m_help->SetPosSizePixel(Point(210, 10), Size(80, 26));
    m_tables->Show();
    m_ok->Show();
    m_cancel->Show();
    m_help->Show();
}

DqaTableChoiceDlg::~DqaTableChoiceDlg() = default;

String DqaTableChoiceDlg::GetChosenTable() const
{
    // Empty when nothing is selected, as with an empty list.
    return m_tables->GetSelectEntryCount() ? m_tables->GetSelectEntry() : String();
}

LONG DqaTableChoiceDlg::TableDoubleClicked(ListBox*)
{
    if (m_tables->GetSelectEntryCount() == 0)
        return 0;
    EndDialog(RET_OK);
    return 1;
}
