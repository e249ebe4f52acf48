/*
 * Turns the document's statement into a graphic design and back. Reading takes the parse tree and
 * the document's layout records through DqaDesignReader into the model, which the join view and
 * the grid share; composing runs the other way, and the text and layout records return to the
 * document. An edit open in the grid is ended before the model is composed, cleared or rebuilt, so
 * that its text is not left hanging on a column that changes. Changing the page composes the
 * statement first and then asks the framework for the other view.
 */
#include "dqa/DqaQueryDesignWin.h"

#include "dqa/DqaDesignReader.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaResMgr.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwDispatcher.h"
#include "dqa/host/fw/FwItem.h"
#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "gui/base/Brush.h"
#include "gui/base/Color.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
// A scroll bar of the GUI library lies horizontally with this style bit.
constexpr WinBits kHorizontalBar = 0x1000;

// The columns of a table from the document's database: bit value 4 of a description's flags
// marks a key column.
DqaDesignModel::FieldSource SourceOf(DqaQueryDocSh& document)
{
    // The document is held by reference, so the model must not outlive it. The database is fetched
    // at each call, which lets a later change of data source take effect.
    return [&document](const String& qualifier, const String& table, std::vector<DqaDesignColumn>& fields)
    {
        DqdbDatabase* database = document.GetDatabase();
        if (!database)
            return false;
        std::unique_ptr<DqdbCursor> cursor(database->CreateTableCursor(table, qualifier));
        if (!cursor)
            return false;
        const DqdbColumnList& columns = cursor->GetColumns();
        // Entry 0 is passed over. Flags 6 contain bit value 4 and give 1, flags 3 do not and give
        // 0.
        for (std::size_t i = 1; i < columns.size(); ++i)
            fields.push_back({columns[i].name, columns[i].type, (columns[i].flags & 4) ? 1 : 0});
        return !fields.empty();
    };
}

bool QuotesNames(const DqaQueryDocSh& document)
{
    return document.GetDatabase() && document.GetDatabase()->GetCapability(DQDB_CAP_QUOTE_NAMES);
}
} // namespace

// The model must exist before the join view and the grid, which are made with references to it.
// Name quoting is asked once here, unlike the fields, which are looked up at each call.
DqaQueryDesignWin::DqaQueryDesignWin(Window* parent, DqaQueryDocSh& document)
    : Window(parent, WB_CLIPCHILDREN), m_document(document),
      m_model(SourceOf(document), QuotesNames(document)), m_joinView(this, m_model), m_splitter(this),
      m_grid(this, m_model, m_joinView), m_hScroll(this, kHorizontalBar), m_vScroll(this, 0), m_tabBar(this)
{
    SetHelpId(12127);
    SetBackgroundBrush(Brush(Color(ColorName(25))));
    // A bar that reports no size yet would give lines and pages of zero, so 16 pixels stand in.
    m_scrollWidth = m_vScroll.GetSizePixel().Width() > 0 ? m_vScroll.GetSizePixel().Width() : 16;
    m_scrollHeight = m_hScroll.GetSizePixel().Height() > 0 ? m_hScroll.GetSizePixel().Height() : 16;
    std::vector<std::pair<USHORT, String>> pages;
    m_document.FillViewList(pages);
    for (const auto& [id, name] : pages)
        m_tabBar.InsertPage(id, name);
    // The page is set before the select handler is connected, so this first choice cannot reach
    // SwitchView and compose a still empty design over the document's text.
    m_tabBar.SetCurPageId(m_document.GetViewInterfaceId(m_document.GetViewKind()));
    m_tabBar.SetSelectHdl(Link::Create<&DqaQueryDesignWin::TabSelectHdl>(this));
    m_tabBar.Show();
    m_splitter.SetSplitHdl(Link::Create<&DqaQueryDesignWin::SplitHdl>(this));
    m_splitter.Show();
    m_joinView.SetPlaceFieldHandler([this](const DqaTabDragInfo& info)
                                    { m_grid.GetGrid().PlaceField(info, -1, true); });
    m_joinView.SetColumnsChangedHandler([this] { m_grid.RepaintAll(); });
    m_joinView.Show();
    m_grid.Show();
    for (ScrollBar* bar : {&m_hScroll, &m_vScroll})
    {
        bar->SetRange(Range(0, bar == &m_hScroll ? 2000 : 1000));
        bar->SetLineSize(m_scrollWidth);
        // With a bar 16 pixels wide a line is 16 and a page is 80.
        bar->SetPageSize(5 * m_scrollWidth);
        bar->SetScrollHdl(Link::Create<&DqaQueryDesignWin::ScrollHdl>(this));
        bar->Show();
    }
    // The native flag has to be read here before it is cleared below, because the reader receives
    // it.
    InitFromParseTree();
    // From now on the statement belongs to the design.
    m_document.SetNativeSql(FALSE);
}

DqaQueryDesignWin::~DqaQueryDesignWin()
{
    // A posted event still points to this window and must not arrive after it has gone.
    if (m_closeEvent)
        Application::RemoveUserEvent(m_closeEvent);
    m_addTable.reset();
}

void DqaQueryDesignWin::AddTable(const String& qualifier, const String& table)
{
    m_joinView.AddTable(qualifier, table, String());
}

void DqaQueryDesignWin::OpenAddTable()
{
    if (!m_addTable)
        m_addTable = std::make_unique<DqaAddTableDlg>(*this, m_document);
    m_addTable->Show();
}

void DqaQueryDesignWin::CloseAddTable()
{
    m_addTable.reset();
}

void DqaQueryDesignWin::ReopenAddTable()
{
    if (!m_addTable)
        return;
    // OpenAddTable would only show the existing dialog again, so the old one has to go first.
    CloseAddTable();
    OpenAddTable();
}

void DqaQueryDesignWin::RequestCloseAddTable()
{
    // A value other than zero means that a close is pending, so repeated requests post one event.
    if (!m_closeEvent)
        m_closeEvent = Application::PostUserEvent(Link::Create<&DqaQueryDesignWin::CloseAddTableHdl>(this));
}

LONG DqaQueryDesignWin::CloseAddTableHdl(void*)
{
    // The event has been delivered; with the number reset the destructor does not remove it and a
    // new request can be posted.
    m_closeEvent = 0;
    CloseAddTable();
    return 0;
}

void DqaQueryDesignWin::ShowReaderBoxes(const std::vector<USHORT>& messages, bool nativeWarning)
{
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        // The flag concerns the first message alone: three messages with it set give one warning
        // box and two error boxes.
        if (i == 0 && nativeWarning)
        {
            WarningBox box(this, DqaResId(messages[i]));
            FwApp::Get().ExecuteBox(box);
            continue;
        }
        ErrorBox box(this, DqaResId(messages[i]));
        FwApp::Get().ExecuteBox(box);
    }
}

void DqaQueryDesignWin::InitFromParseTree()
{
    // The windows go before the records they show; a rebuild leaves no column but what the
    // statement places, with free ones after it.
    m_joinView.Clear();
    m_model.ClearDesign(false);
    m_model.GetLayoutRecords().clear();
    // The records are copied, because the document deletes its own further down; UpdateSql hands
    // them back.
    for (ULONG i = 0; i < m_document.GetLayoutRecordCount(); ++i)
        m_model.GetLayoutRecords().push_back(*m_document.GetLayoutRecord(i));
    DqaDesignReader reader(m_model);
    reader.InitFromParseTree(m_document.GetParseTree(), m_document.IsNativeSql());
    m_document.ClearLayoutRecords();
    m_joinView.Rebuild();
    m_grid.RepaintAll();
    ShowReaderBoxes(reader.GetMessages(), reader.WasNativeWarning());
}

void DqaQueryDesignWin::Rebuild()
{
    m_grid.GetGrid().EndEdit();
    InitFromParseTree();
}

void DqaQueryDesignWin::ClearDesign()
{
    m_grid.GetGrid().EndEdit();
    m_joinView.Clear();
    m_model.ClearDesign(true);
    m_grid.RepaintAll();
    m_model.SetLastStatement(String());
    m_document.SetSqlText(String());
}

void DqaQueryDesignWin::UpdateSql()
{
    m_grid.GetGrid().EndEdit();
    // ComposeSql writes the current layout into an emptied list, so no records of removed tables
    // remain.
    m_model.GetLayoutRecords().clear();
    const String sql = m_model.ComposeSql();
    m_document.ClearLayoutRecords();
    for (const DqaTableLayout& layout : m_model.GetLayoutRecords())
        m_document.AddLayoutRecord(layout);
    // The layout records went over before this test, so a moved table window is kept even when the
    // text is the same.
    if (sql != m_document.GetSqlText())
    {
        m_model.SetLastStatement(sql);
        m_document.SetSqlText(sql);
    }
}

// An output of 800 by 600 with bars of 16 gives below 584 and, for -1, split 292: the join view is
// 784 by 276, the horizontal bar lies at 276, and the grid starts at 295 with height 289.
void DqaQueryDesignWin::Layout(LONG split)
{
    const Size size = GetOutputSizePixel();
    const LONG w = size.Width();
    const LONG d = m_scrollWidth;
    const LONG below = size.Height() - m_scrollHeight;
    if (split == -1)
        split = below / 2;
    m_splitter.SetPosSizePixel(Point(0, split), Size(w, 3));
    m_splitter.SetDragRectPixel(Rectangle(0, 0, w - 1, below - 1));
    m_joinView.SetPosSizePixel(Point(0, 0), Size(w - d, split - d));
    m_grid.SetPosSizePixel(Point(0, split + 3), Size(w, below - split - 3));
    const Size join = m_joinView.GetSizePixel();
    m_tabBar.SetPosSizePixel(Point(0, below), Size(w, m_scrollHeight));
    m_hScroll.SetPosSizePixel(Point(0, join.Height()), Size(w - d, d));
    m_vScroll.SetPosSizePixel(Point(join.Width(), 0), Size(d, join.Height()));
}

void DqaQueryDesignWin::Resize()
{
    Layout(m_splitPos);
}

LONG DqaQueryDesignWin::SplitHdl(Splitter* splitter)
{
    // Until the first drag the stored value stays -1 and each resize halves the window; afterwards
    // the position in pixels is kept.
    m_splitPos = splitter->GetSplitPosPixel();
    Layout(m_splitPos);
    return 0;
}

LONG DqaQueryDesignWin::TabSelectHdl(FwTabBar* bar)
{
    SwitchView(bar->GetCurPageId());
    return 0;
}

void DqaQueryDesignWin::SwitchView(USHORT pageId)
{
    UpdateSql();
    // The framework shows the page's view; without a dispatcher nothing switches.
    const FwUInt16Item page(5623, pageId);
    const FwItem* args[] = {&page, nullptr};
    FwDispatcher* dispatcher = FwApp::Get().GetDispatcher();
    m_lastSwitch = dispatcher ? dispatcher->Execute(5623, 2, 0, args) : FALSE;
}

LONG DqaQueryDesignWin::ScrollHdl(ScrollBar* bar)
{
    // Both bars share this handler, and the comparison tells the join view the direction.
    m_joinView.Scroll(bar->GetDelta(), bar == &m_hScroll);
    return 0;
}
