/*
 * Shows the rows of a query document's cursor as a grid, with view tabs, move buttons, a record
 * field and a counter in its bar. Rows are not stored: FetchRows positions the cursor and adjusts
 * the grid's row count, SeekRow brings one row into m_fetched, and the text and paint methods read
 * from there. Refresh reopens the cursor and resets this shared state. Until m_recordCount is
 * known, and no longer -1, the grid's row count is only an estimate that grows with scrolling.
 * Buttons, tabs, column widths and the record field act by sending slots to the current frame.
 */
#include "dqa/DqaBrowseWin.h"

#include "dqa/DqaBrowseSelectShell.h"
#include "dqa/DqaQueryBrowseViewSh.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/DqaResMgr.h"
#include "dqa/host/engine/DqdbCursor.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwDispatcher.h"
#include "dqa/host/fw/FwItemSet.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/Application.h"
#include "gui/app/KeyEvent.h"
#include "gui/app/MessBox.h"
#include "gui/base/Brush.h"
#include "gui/base/Pen.h"
#include "gui/base/Polygon.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/FixedCtrl.h"
#include "tools/containers/MultiSelection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The record-number field: Return goes to the record typed.
class RecordField : public Edit
{
public:
    RecordField(DqaBrowseWin& window) : Edit(&window, WB_BORDER), m_window(window) {}
    void KeyInput(const KeyEvent& event) override
    {
        // Return is used up here; other keys go on to the edit field.
        if (event.GetKeyCode().GetCode() == KEY_RETURN)
            m_window.GoToRecord();
        else
            Edit::KeyInput(event);
    }

private:
    DqaBrowseWin& m_window;
};

// The fallback serves for a missing set, a missing item and an item of another type alike.
USHORT UInt16Attribute(const FwItemSet* set, USHORT which, USHORT fallback)
{
    const auto* item = set ? dynamic_cast<const FwUInt16Item*>(set->Get(which)) : nullptr;
    return item ? item->GetValue() : fallback;
}

// A missing value reads as 0, which CellText takes as no number format.
ULONG UInt32Attribute(const FwItemSet* set, USHORT which)
{
    const auto* item = set ? dynamic_cast<const FwUInt32Item*>(set->Get(which)) : nullptr;
    return item ? item->GetValue() : 0;
}

// 0x00RRGGBB as the colour with 16-bit channels.
Color ColorOf(ULONG rgb)
{
    // Multiplying by 0x101 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF becomes
    // 0xFFFF, so full intensity stays full.
    const auto channel = [rgb](int shift) { return static_cast<USHORT>(((rgb >> shift) & 0xFF) * 0x101); };
    return Color(channel(16), channel(8), channel(0));
}

bool IsNumberType(LONG type)
{
    // The range test relies on the type constants from TINYINT to DOUBLE having adjoining values,
    // with only number types between them.
    return type == DQDB_TYPE_DECIMAL || type == DQDB_TYPE_NUMERIC ||
           (type >= DQDB_TYPE_TINYINT && type <= DQDB_TYPE_DOUBLE);
}

// Placed in free space by an alignment: 2 centres, 3 puts it at the far edge.
LONG Place(LONG start, LONG free, USHORT align)
{
    // A text larger than its space begins at the start whatever the alignment. Otherwise, with
    // start 10 and 20 free, centring gives 20 and the far edge 30.
    if (free <= 0)
        return start;
    return align == 2 ? start + free / 2 : align == 3 ? start + free : start;
}
} // namespace

DqaBrowseWin::DqaBrowseWin(Window* parent, DqaQueryBrowseViewSh* view, DqaQueryDocSh* document)
    : FwBrowseBox(parent, WB_BORDER | WB_TABSTOP), m_view(view), m_document(document)
{
    SetHelpId(12126);
    m_tabBar = std::make_unique<FwTabBar>(this);
    const char* faces[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i)
    {
        m_buttons[i] = std::make_unique<PushButton>(this);
        m_buttons[i]->SetText(String(faces[i]));
        m_buttons[i]->SetClickHdl(Link::Create<&DqaBrowseWin::ButtonHdl>(this));
    }
    m_recordField = std::make_unique<RecordField>(*this);
    m_counter = std::make_unique<FixedText>(this);
    // The data rows: a quarter of the text height more than the text.
    const int32_t text = GetTextSize(String("g")).Height();
    SetDataRowHeight(text + text / 4);
    m_baseFont = GetFont();
    // Without a document only the bare controls are laid out; there are no shells, no tab handler
    // and no cursor.
    if (!document)
    {
        ArrangeControls();
        return;
    }
    FillTabBar();
    // The handler is attached after the tabs are filled, so setting the current page there cannot
    // start a view switch.
    m_tabBar->SetSelectHdl(Link::Create<&DqaBrowseWin::TabHdl>(this));
    m_colShell = std::make_unique<DqaBrowseColSelectShell>(*this, document->GetAttributePool());
    m_rowShell = std::make_unique<DqaBrowseRowSelectShell>(*this, document->GetAttributePool());
    m_editShell = std::make_unique<DqaBrowseEditSelectShell>(*this, document->GetAttributePool(), *document);
    if (m_view)
        m_view->SetSubShell(m_editShell.get());
    // Needs the bar controls made above, since it enables them and writes the counter.
    Refresh();
    for (auto& button : m_buttons)
        button->Show();
    m_recordField->Show();
    m_counter->Show();
    m_tabBar->Show();
    ArrangeControls();
}

DqaBrowseWin::~DqaBrowseWin()
{
    // The document keeps the selection beyond this window's life; Refresh reads it back from
    // there.
    if (m_document)
        HandOverSelection();
    // The edit shell belongs to this window and is destroyed right after this body, so the view
    // must let go of it first.
    if (m_view)
        m_view->SetSubShell(nullptr);
}

void DqaBrowseWin::HandOverSelection()
{
    const FwRowSelection& rows = GetRowSelection();
    // With no row selected the document's selection is cleared rather than set to an empty one.
    if (!rows.Count())
    {
        m_document->SetRowSelection(nullptr);
        return;
    }
    // The upper bound is held at 0 or more, so an empty grid still gives a valid range.
    MultiSelection copy(Range(0, std::max<int32_t>(GetRowCount() - 1, 0)));
    for (size_t i = 0; i < rows.GetRangeCount(); ++i)
    {
        const auto [first, last] = rows.GetRange(i);
        copy.Select(Range(first, last));
    }
    // The selection is a local, so the pointer is valid only during this call.
    m_document->SetRowSelection(&copy);
}

// Slots go to the dispatcher of the current view frame.
void DqaBrowseWin::ExecuteSlot(USHORT slotId, const FwItem* item)
{
    FwViewFrame* frame = FwApp::Get().GetCurrentFrame();
    if (!frame)
        return;
    // The list ends with a null pointer; without an item no list is passed at all, and without a
    // current frame the slot is dropped.
    const FwItem* args[] = {item, nullptr};
    frame->GetDispatcher().Execute(slotId, 0, item ? 2 : 0, item ? args : nullptr);
}

void DqaBrowseWin::InvalidateSlot(USHORT slotId)
{
    if (FwDispatcher* dispatcher = FwApp::Get().GetDispatcher())
        dispatcher->Invalidate(slotId);
}

void DqaBrowseWin::FillTabBar()
{
    std::vector<std::pair<USHORT, String>> pages;
    m_document->FillViewList(pages);
    m_tabBar->Clear();
    // The width starts at 31 pixels and grows by each text plus 7: texts of 40 and 60 give 31 + 47
    // + 67 = 145.
    m_tabWidth = 31;
    for (const auto& [id, text] : pages)
    {
        m_tabBar->InsertPage(id, text);
        m_tabWidth += GetTextSize(text).Width() + 7;
    }
    // Never narrower than the tabs themselves, or they overlap.
    m_tabWidth = std::max<int32_t>(m_tabWidth, m_tabBar->GetTabsWidth());
    m_tabBar->SetCurPageId(m_document->GetViewInterfaceId(m_document->GetViewKind()));
}

void DqaBrowseWin::ArrangeControls()
{
    const Rectangle bar = GetBarRect();
    // Bottom is inclusive, hence the 1: edges 0 and 15 make a height of 16.
    const int32_t h = bar.Bottom() - bar.Top() + 1;
    int32_t x = bar.Left();
    m_tabBar->SetPosSizePixel(Point(x, bar.Top()), Size(m_tabWidth, h));
    x += m_tabWidth;
    const auto place = [&](Window& window, int32_t width, int32_t dy)
    {
        // The offset is taken off the height too, so the lower edges stay in line; each control
        // begins where the last one ended.
        window.SetPosSizePixel(Point(x, bar.Top() + dy), Size(width, h - dy));
        x += width;
    };
    // A face wider than the bar is high widens its button: the edges take four pixels a side.
    const auto button = [&](int n)
    { return std::max<int32_t>(h, GetTextSize(m_buttons[n]->GetText()).Width() + 8); };
    place(*m_buttons[0], button(0), 0);
    place(*m_buttons[1], button(1), 0);
    // At least twice the bar's height, and wide enough for the largest number plus 8 pixels.
    place(*m_recordField, std::max<int32_t>(2 * h, GetTextSize(DigitsText(LargestCount(), "")).Width() + 8),
          1);
    place(*m_buttons[2], button(2), 0);
    place(*m_buttons[3], button(3), 0);
    place(*m_counter, CounterWidth(), 0);
    // After the last control x is the right end of the bar's contents.
    SetBarWidth(x);
}

int32_t DqaBrowseWin::LargestCount() const
{
    return std::max(GetRowCount(), m_recordCount);
}

// Makes a sample text that is only measured, not shown. For 42 and a slash it is "_00000/00000_";
// for 1234567 without a slash it is seven zeros.
String DqaBrowseWin::DigitsText(int32_t largest, const char* slash)
{
    // Five digits at least, more once the rows or the count have more.
    const std::string zeros(std::max<std::size_t>(5, std::to_string(largest).size()), '0');
    return String((*slash ? "_" + zeros + slash + zeros + "_" : zeros).c_str());
}

int32_t DqaBrowseWin::CounterWidth() const
{
    return GetTextSize(DigitsText(LargestCount(), "/")).Width();
}

void DqaBrowseWin::Resize()
{
    FwBrowseBox::Resize();
    ArrangeControls();
}

// Shows "150/?" while the record count is unknown and "150/200" once it is known.
void DqaBrowseWin::UpdateCountText()
{
    String text(static_cast<LONG>(GetRowCount()));
    text += "/";
    if (m_recordCount < 0)
        text += "?";
    else
        text += String(static_cast<LONG>(m_recordCount));
    m_counter->SetText(text);
    // The controls are laid out again only when the counter has become too narrow, not at each
    // change.
    if (m_counter->GetSizePixel().Width() < CounterWidth())
        ArrangeControls();
    // Complete means that the count is known and the grid already has that many rows.
    m_complete = m_recordCount >= 0 && m_recordCount == GetRowCount() ? 1 : 0;
}

void DqaBrowseWin::Refresh()
{
    // The old row view came from the cursor about to be reopened, so it is dropped before that.
    m_fetched = nullptr;
    // -1 stands for the place before the first row, so the step to row 0 is 0 - (-1) = 1.
    m_lastRow = -1;
    m_attributeColumn = 0;
    m_currentRow = -1;
    m_recordCount = -1;
    m_complete = 0;
    for (auto& button : m_buttons)
        button->Enable();
    m_recordField->Enable();
    m_counter->Enable();
    m_tabBar->Enable();
    m_document->OpenCursor();
    // A database that cannot go back: the first and previous buttons go, and so do moves back.
    DqdbDatabase* database = m_document->GetDatabase();
    // Without a database object the window assumes that moving back works.
    if (!database || database->GetCapability(DQDB_CAP_POSITION))
    {
        m_backwards = 1;
        SetMode(FWBROWSE_MULTISELECTION | FWBROWSE_COLUMNSELECTION);
    }
    else
    {
        m_backwards = 0;
        m_buttons[0]->Disable();
        m_buttons[1]->Disable();
        SetMode(FWBROWSE_MULTISELECTION | FWBROWSE_COLUMNSELECTION | FWBROWSE_FORWARDONLY);
    }
    FwBrowseBox::SetRowCount(0);
    InitColumns();
    // Only the handle column is there, so the document gave no columns; the controls are disabled
    // and nothing is fetched.
    if (GetColumnCount() < 2)
    {
        for (auto& button : m_buttons)
            button->Disable();
        m_recordField->Disable();
        m_counter->Disable();
        UpdateCountText();
        Invalidate();
        return;
    }
    // Position 0 is the handle column, so 1 is the first data column. It is noted before the move
    // so that UpdateAttributeColumn sees no change.
    m_attributeColumn = GetColumnId(1);
    GoToColumnId(m_attributeColumn);
    // A count the cursor already knows goes to the grid before the first fetch, which then need
    // not estimate it.
    if (RowCountKnown())
        FwBrowseBox::SetRowCount(m_recordCount);
    FetchRows(0, GetVisibleRows() + 1);
    UpdateCountText();
    Invalidate();
    // Brings back the selection that HandOverSelection left in the document, perhaps from an
    // earlier window. It comes after the fetch, when the grid has its rows.
    if (const MultiSelection* rows = m_document->GetRowSelection())
    {
        FwRowSelection selection;
        for (ULONG i = 0; i < rows->GetRangeCount(); ++i)
            selection.SelectRange(rows->GetRange(i).Min(), rows->GetRange(i).Max());
        SetRowSelection(selection);
    }
    ShowRecordNumber();
}

void DqaBrowseWin::InitColumns()
{
    // Updating is off while the columns are rebuilt, so no half-built set of columns is painted.
    SetUpdateMode(FALSE);
    RemoveColumns();
    const int32_t zero = GetTextSize(String("0")).Width();
    InsertHandleColumn(4 * zero);
    // After an engine error only the handle column remains, which Refresh recognises by the column
    // count.
    if (m_document->GetStatus().GetKind() != DQA_STATUS_ENGINE)
    {
        const ULONG count = m_document->GetColumnCount();
        // Column ids are the document's column numbers from 1 and also index the fetched row. The
        // second bound keeps the not-found value from being used as an id.
        for (ULONG i = 1; i <= count && i < COLUMN_NOTFOUND; ++i)
        {
            const FwItemSet* set = m_document->GetColumn(i);
            const auto* name =
                set ? dynamic_cast<const FwStringItem*>(set->Get(DQA_WHICH_COLUMN_NAME)) : nullptr;
            const String title = name ? name->GetValue() : String();
            // The larger of the title plus four digits and the stored width: a title of 50 with
            // digits of 7 gives 78, so a stored 60 yields 78 and a stored 120 stays.
            const int32_t width = std::max<int32_t>(GetTextSize(title).Width() + 4 * zero,
                                                    UInt16Attribute(set, DQA_WHICH_COLUMN_WIDTH, 0));
            InsertDataColumn(static_cast<uint16_t>(i), title, width);
        }
    }
    SetUpdateMode(TRUE);
}

BOOL DqaBrowseWin::RowCountKnown()
{
    // The cursor is asked only while the count is unknown; a negative answer leaves it unknown.
    if (m_recordCount < 0)
    {
        DqdbCursor* cursor = m_document ? m_document->GetCursor() : nullptr;
        if (cursor && cursor->GetRowCount() >= 0)
            m_recordCount = cursor->GetRowCount();
    }
    return m_recordCount >= 0;
}

void DqaBrowseWin::SetRecordCount(int32_t count)
{
    // The first known count stands until Refresh resets it; later calls and negative counts do
    // nothing.
    if (m_recordCount >= 0 || count < 0)
        return;
    FwBrowseBox::SetRowCount(count);
    m_recordCount = count;
    InvalidateSlot(12154);
    UpdateCountText();
}

void DqaBrowseWin::FetchRows(int32_t row, int32_t count)
{
    // While locked, PaintField draws nothing and SeekRow does not move, so a repaint set off by a
    // new row count cannot shift the cursor between the steps below.
    m_locked = 1;
    DqdbCursor* cursor = m_document ? m_document->GetCursor() : nullptr;
    if (!cursor || !cursor->HasResult())
    {
        m_locked = 0;
        return;
    }
    // Paired with NotifyAfterRun at the end; the early return above comes before it, so the pair
    // stays balanced.
    m_document->NotifyBeforeRun(this);
    const int32_t d = row - m_lastRow;
    LONG moved = 0;
    // Long jumps go to the absolute row, short ones step from the last. With a count of 20 and
    // last row 19, row 100 is 81 away, more than 40, and is set directly; row 30 is reached by 11
    // steps. At distance 0 the fetched row is kept.
    if (std::abs(static_cast<int64_t>(d)) > 2 * static_cast<int64_t>(count))
        m_fetched = m_document->MoveTo(static_cast<ULONG>(row), TRUE);
    else if (d != 0)
        m_fetched = m_document->MoveRelative(d, moved, TRUE);
    const bool failed =
        m_document->GetStatus().GetKind() == DQA_STATUS_ENGINE || cursor->GetStatus().code == DQDB_ERROR;
    if (!m_fetched || failed)
    {
        // Past the end (or an error, taken as the end): the rows are what the cursor has seen.
        const int32_t total = cursor->GetRowCount() >= 0 ? cursor->GetRowCount() : cursor->GetFetchedCount();
        // Falls back to the last row there is; with no rows at all the view is null and the
        // position returns to -1.
        m_fetched = total > 0 ? m_document->MoveTo(static_cast<ULONG>(total - 1), TRUE) : nullptr;
        m_lastRow = m_fetched ? total - 1 : -1;
        // Rows that turned out not to exist are taken off the grid; it is not enlarged here.
        if (GetRowCount() > total)
            FwBrowseBox::SetRowCount(total);
        // The end has been reached, so the estimate becomes the final count.
        if (m_recordCount < 0)
        {
            m_recordCount = GetRowCount();
            UpdateCountText();
            InvalidateSlot(12154);
        }
    }
    else
    {
        m_lastRow = row;
        // How many rows follow: one step past the screen tells whether there are more.
        LONG ahead = 0;
        const bool more = m_document->MoveRelative(count, ahead, TRUE) != nullptr;
        // If the step succeeds, count + 1 merely says that more than a screen follows. Otherwise
        // it is the rows from here to the end: 100 rows and row 90 give 10.
        const int32_t n = more ? count + 1 : cursor->GetRowCount() - row;
        // The look ahead moved the cursor, so it goes back to the row that m_lastRow names.
        m_fetched = m_document->MoveTo(static_cast<ULONG>(row), TRUE);
        // Grows past what is needed, so that scrolling does not enlarge the grid at each step.
        // With 100 rows, row 80 and a count of 21, the excess is 1 and the new count 100 + 1 +
        // max(21, 50) = 151. The sum is 64-bit and capped at INT32_MAX.
        if (n > count && static_cast<int64_t>(row) + count > GetRowCount())
        {
            const int64_t excess = static_cast<int64_t>(row) + count - GetRowCount();
            const int64_t grown = GetRowCount() + excess + std::max<int64_t>(count, GetRowCount() / 2);
            FwBrowseBox::SetRowCount(static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX)));
            UpdateCountText();
        }
        else if (n <= count && m_recordCount < 0)
        {
            // The end is in sight, so the count is exact: row 90 with 10 rows left makes 100. The
            // max guards against a cursor count that is below the row.
            FwBrowseBox::SetRowCount(row + std::max(n, 0));
            m_recordCount = GetRowCount();
            UpdateCountText();
            InvalidateSlot(12154);
        }
    }
    m_document->NotifyAfterRun(this);
    m_locked = 0;
}

BOOL DqaBrowseWin::SeekRow(int32_t row)
{
    // FetchRows is moving the cursor; the caller is told yes, but m_fetched may be another row.
    if (m_locked)
        return TRUE;
    if (!m_document || !m_document->GetCursor())
        return FALSE;
    LONG moved = 0;
    // The row already fetched is reused, so painting its cells again costs no cursor move.
    const DqdbRowView* fetched =
        row == m_lastRow && m_fetched ? m_fetched : m_document->MoveRelative(row - m_lastRow, moved, TRUE);
    m_fetched = fetched;
    if (!fetched)
        return FALSE;
    // The position is noted only after a successful move, as the next relative step is reckoned
    // from it.
    m_lastRow = row;
    return TRUE;
}

String DqaBrowseWin::GetCellText(const DqdbValue& value, LONG type, const FwItemSet* attributes) const
{
    return CellText(value, type, UInt32Attribute(attributes, DQA_WHICH_NUMBER_FORMAT));
}

// Keeps the number format key for each column id, so painting need not search the item set for
// each cell. A different set or a changed stamp renews the entry, which is how a new format takes
// effect.
ULONG DqaBrowseWin::FormatKeyOf(uint16_t id, const FwItemSet* attributes) const
{
    if (!attributes)
        return 0;
    if (id >= m_formats.size())
        m_formats.resize(id + 1u);
    ColumnFormat& format = m_formats[id];
    const uint64_t stamp = attributes->GetStamp();
    if (format.attributes != attributes || format.stamp != stamp)
        format = {attributes, stamp, UInt32Attribute(attributes, DQA_WHICH_NUMBER_FORMAT)};
    return format.key;
}

String DqaBrowseWin::GetFieldText(uint16_t id) const
{
    // Without a fetched row, in the handle column or past the row's values the text is empty.
    if (!m_fetched || !m_document || id == HANDLE_COLUMN || id >= m_fetched->size())
        return String();
    const DqdbColumnList& columns = m_document->GetColumnDescriptions();
    // A column without a description has no type and shows as "<unknown>" unless it is null.
    const LONG type = id < columns.size() ? columns[id].type : DQDB_TYPE_NONE;
    const DqdbValue& value = (*m_fetched)[id];
    // Only a number is formatted: the others need no look at the column's attributes.
    const bool formatted = !value.isNull && (IsNumberType(type) || type == DQDB_TYPE_BIT);
    return CellText(value, type, formatted ? FormatKeyOf(id, m_document->GetColumn(id)) : 0);
}

String DqaBrowseWin::CellText(const DqdbValue& value, LONG type, ULONG key) const
{
    if (value.isNull)
        return String();
    if (IsNumberType(type) || type == DQDB_TYPE_BIT)
    {
        const FwNumberFormatter* formatter = m_document ? m_document->GetNumberFormatter() : nullptr;
        if (!formatter || !key)
            return value.text;
        // Mostly the value's own text is what the format shows: then that one is shared, and
        // mostly known to be without formatting the number.
        if (formatter->ShowsAsWritten(key, value.number, value.text.GetStr(), value.text.Len()))
            return value.text;
        char text[64];
        const std::size_t len = formatter->Format(key, value.number, text, sizeof text);
        // Format returns the full length, so 64 or more did not fit in the buffer, and the text is
        // made again as a String.
        if (len >= sizeof text)
            return formatter->Format(key, value.number);
        // When the formatted text has the same bytes, the value's own string is returned and no
        // new one is built.
        if (len == value.text.Len() && std::memcmp(text, value.text.GetStr(), len) == 0)
            return value.text;
        return String(text, static_cast<USHORT>(len));
    }
    switch (type)
    {
    // Binary contents are not shown; a fixed text stands in the cell.
    case DQDB_TYPE_BINARY:
    case DQDB_TYPE_VARBINARY:
    case DQDB_TYPE_LONGVARBINARY:
        return String("<OBJECT>");
    case DQDB_TYPE_NONE:
        return String("<unknown>");
    default:
        return value.text;
    }
}

Font DqaBrowseWin::GetFieldFont(const FwItemSet* attributes) const
{
    // Only what differs from the base font is set: a font rebuilt from equal values does not
    // always match the same face and size as the window's own.
    Font font = m_baseFont;
    if (!attributes)
        return font;
    // An empty name, like a height of 0 below, keeps the base font's value.
    if (const auto* name = dynamic_cast<const FwStringItem*>(attributes->Get(DQA_WHICH_FONT));
        name && name->GetValue().Len() && !(name->GetValue() == font.GetName()))
        font.SetName(name->GetValue());
    if (const auto* height = dynamic_cast<const FwTwoNumberItem*>(attributes->Get(DQA_WHICH_FONT_HEIGHT));
        height && height->GetFirst() && LONG(height->GetFirst()) != font.GetSize().Height())
        font.SetSize(Size(0, static_cast<LONG>(height->GetFirst())));
    // A missing colour reads as 0, which is black.
    if (const ULONG rgb = UInt32Attribute(attributes, DQA_WHICH_FONT_COLOR);
        rgb != font.GetColor().GetPackedRGB())
        font.SetColor(ColorOf(rgb));
    // The font's own weight is the fallback, so a missing attribute changes nothing; the italic
    // below works the same way.
    if (const FontWeight weight = UInt16Attribute(attributes, DQA_WHICH_FONT_WEIGHT, font.GetWeight());
        weight != font.GetWeight())
        font.SetWeight(weight);
    if (const FontItalic italic = UInt16Attribute(attributes, DQA_WHICH_FONT_POSTURE, font.GetItalic());
        italic != font.GetItalic())
        font.SetItalic(italic);
    return font;
}

void DqaBrowseWin::PaintField(const Rectangle& rect, uint16_t id)
{
    if (m_locked)
        return;
    if (id == HANDLE_COLUMN)
    {
        // m_lastRow is the row last sought, thus the one being painted; the triangle marks it when
        // it is the grid's current row.
        if (m_lastRow >= 0 && m_lastRow == GetCurRow())
        {
            const Pen pen = GetPen();
            const Brush fill = GetFillInBrush();
            SetPen(Pen(Color(COL_BLACK)));
            SetFillInBrush(Brush(Color(COL_BLACK), BRUSH_SOLID));
            const LONG x = rect.Left();
            // Centres the 12-pixel triangle: a row height of 20 puts it 4 down, and a lower row
            // starts it at the top.
            const LONG y = rect.Top() + std::max<LONG>(0, (rect.GetHeight() - 12) / 2);
            Polygon triangle(3);
            triangle.SetPoint(Point(x + 4, y), 0);
            triangle.SetPoint(Point(x + 10, y + 6), 1);
            triangle.SetPoint(Point(x + 4, y + 12), 2);
            DrawPolygon(triangle);
            // The pen and brush belong to the whole window, so both are put back for the cells
            // painted next.
            SetPen(pen);
            SetFillInBrush(fill);
        }
        return;
    }
    if (!m_fetched || id >= m_fetched->size())
        return;
    const String text = GetFieldText(id);
    if (!text.Len())
        return;
    const FwItemSet* attributes = m_document->GetColumn(id);
    // A column formatted like the window draws in the window's own font untouched.
    const Font font = GetFieldFont(attributes);
    const bool own = !(font == m_baseFont);
    const Font shown = GetFont();
    if (own)
        SetFont(font);
    const Size size = GetTextSize(text);
    // Two pixels stay free on each side, hence the 4. Without attributes the text sits at the left
    // and is centred vertically.
    const LONG x = Place(rect.Left() + 2, rect.GetWidth() - 4 - size.Width(),
                         UInt16Attribute(attributes, DQA_WHICH_HJUSTIFY, 0));
    const LONG y = Place(rect.Top(), rect.GetHeight() - size.Height(),
                         UInt16Attribute(attributes, DQA_WHICH_VJUSTIFY, 2));
    // Only a text that does not fit pays for a clip of its own.
    const bool clip = size.Width() > rect.GetWidth() - 4 || size.Height() > rect.GetHeight();
    if (clip)
    {
        // Push and Pop enclose only the clipped drawing, so the narrower region does not reach the
        // next cell.
        Push();
        IntersectClipRegion(Rectangle(rect.Left() + 1, rect.Top(), rect.Right() - 1, rect.Bottom() - 1));
    }
    DrawText(Point(x, y), text);
    if (clip)
        Pop();
    if (own)
        SetFont(shown);
}

void DqaBrowseWin::ShowRecordNumber()
{
    // Rows count from 0 but the field shows them from 1; without a current row it is empty.
    m_recordField->SetText(GetCurRow() >= 0 ? String(static_cast<LONG>(GetCurRow() + 1)) : String());
}

void DqaBrowseWin::CursorMoved()
{
    // The old row is kept so that both rows are repainted, one losing the triangle and the other
    // gaining it.
    const int32_t before = m_currentRow;
    m_currentRow = GetCurRow();
    ShowRecordNumber();
    RowModified(before);
    RowModified(m_currentRow);
    UpdateAttributeColumn();
}

void DqaBrowseWin::UpdateAttributeColumn()
{
    // In the handle column the last data column stays the one whose attributes are edited.
    if (GetCurColumnId() == m_attributeColumn || GetCurColumnId() == HANDLE_COLUMN)
        return;
    m_attributeColumn = GetCurColumnId();
    for (USHORT slot : {USHORT(12119), USHORT(12142), USHORT(12146), USHORT(12145)})
        InvalidateSlot(slot);
}

void DqaBrowseWin::SelectionChanged()
{
    UpdateCountText();
    // The document gets the selection before the slots are invalidated, so that their states are
    // worked out from the new one.
    HandOverSelection();
    for (USHORT slot : {USHORT(12152), USHORT(12151), USHORT(12153)})
        InvalidateSlot(slot);
}

void DqaBrowseWin::ColumnResized(uint16_t id)
{
    // The item carries only the width, so the column is noted before the slot runs.
    m_widthColumn = id;
    const FwUInt16Item width(DQA_WHICH_COLUMN_WIDTH, static_cast<USHORT>(GetColumnWidth(id)));
    ExecuteSlot(12118, &width);
}

void DqaBrowseWin::KeyInput(const KeyEvent& event)
{
    // Alt+1 and Alt+2 switch to the first and the second view (the view's accelerator keys).
    const KeyCode& key = event.GetKeyCode();
    if (key.GetFullCode() == 0x4101 || key.GetFullCode() == 0x4102)
    {
        SwitchView(m_tabBar->GetPageId(key.GetFullCode() == 0x4101 ? 0 : 1));
        return;
    }
    // End means the last record, not the last row fetched so far.
    if (key.GetCode() == KEY_END && !key.IsShift())
    {
        // Counting comes first because GoLast needs a known record count; with Shift held, End
        // goes to the base class.
        if (m_view)
            m_view->CountRows();
        GoLast();
        return;
    }
    FwBrowseBox::KeyInput(event);
}

void DqaBrowseWin::MouseButtonDown(const MouseEvent& event)
{
    FwBrowseBox::MouseButtonDown(event);
    // The base class has handled the click by now, so the current column is the new one.
    UpdateAttributeColumn();
}

BOOL DqaBrowseWin::GetCurColumnValue(String& name, String& value)
{
    const uint16_t id = GetCurColumnId();
    // The row is fetched again if the cursor stands elsewhere; on failure both texts are left as
    // they were.
    if (id == HANDLE_COLUMN || GetCurRow() < 0 || !SeekRow(GetCurRow()) || !m_fetched ||
        id >= m_fetched->size())
        return FALSE;
    name = GetColumnTitle(id);
    const DqdbValue& cell = (*m_fetched)[id];
    // This is the value's own text, not the formatted one that the cell may show; null gives an
    // empty text.
    value = cell.isNull ? String() : cell.text;
    return TRUE;
}

// Navigation.

void DqaBrowseWin::GoTo(int32_t row)
{
    // When the database cannot go back, a move to an earlier row is ignored and the field returns
    // to the current number.
    if (m_backwards || row >= GetCurRow())
        GoToRow(row);
    ShowRecordNumber();
}

void DqaBrowseWin::GoFirst()
{
    if (GetCurRow() != 0)
        GoTo(0);
    ShowRecordNumber();
}

void DqaBrowseWin::GoPrevious()
{
    // Held at row 0, so the button does nothing more on the first record.
    GoTo(std::max(GetCurRow() - 1, 0));
}

void DqaBrowseWin::GoNext()
{
    // Ends at the last row the grid has so far, which may lie before the last record.
    GoTo(std::min(GetCurRow() + 1, GetRowCount() - 1));
}

void DqaBrowseWin::GoLast()
{
    int32_t last = m_recordCount;
    DqdbDatabase* database = m_document ? m_document->GetDatabase() : nullptr;
    DqdbCursor* cursor = m_document ? m_document->GetCursor() : nullptr;
    // The cursor's count is used only if the record count is unknown and the database can count
    // rows.
    if (last < 0 && database && database->GetCapability(DQDB_CAP_ROW_COUNT) && cursor &&
        cursor->GetRowCount() > last)
        last = cursor->GetRowCount();
    if (last > 0 && last - 1 != GetCurRow())
    {
        // The grid must have the row before the move: with 40 rows so far and 1000 records it is
        // enlarged to 1000, then row 999 is chosen.
        if (GetRowCount() < last)
            FwBrowseBox::SetRowCount(last);
        GoTo(last - 1);
    }
    ShowRecordNumber();
}

void DqaBrowseWin::GoToRecord()
{
    const LONG n = static_cast<LONG>(m_recordField->GetText());
    // Zero, a negative number or a text that converts to 0 is ignored.
    if (n <= 0)
        return;
    ULONG target = static_cast<ULONG>(n);
    DqdbDatabase* database = m_document ? m_document->GetDatabase() : nullptr;
    DqdbCursor* cursor = m_document ? m_document->GetCursor() : nullptr;
    // Compared unsigned: a count still unknown (-1) never clips.
    if (database && database->GetCapability(DQDB_CAP_ROW_COUNT) && cursor &&
        static_cast<ULONG>(cursor->GetRowCount()) < target)
        target = static_cast<ULONG>(cursor->GetRowCount());
    // The slot takes rows from 0: record 5 is sent as row 4, and 500 typed for 200 records is
    // clipped to 200 and sent as 199.
    const FwUInt32Item row(12113, target - 1);
    ExecuteSlot(12113, &row);
}

LONG DqaBrowseWin::ButtonHdl(PushButton* button)
{
    // The slots stand in the order of the button faces set in the constructor.
    const USHORT slots[] = {5745, 5732, 5731, 5746};
    for (int i = 0; i < 4; ++i)
        if (button == m_buttons[i].get())
            ExecuteSlot(slots[i], nullptr);
    return 0;
}

LONG DqaBrowseWin::TabHdl(FwTabBar* tabs)
{
    // SwitchView sets the flag while it puts the tab back, so that this change does not ask for
    // another switch.
    if (!m_switching)
        SwitchView(tabs->GetCurPageId());
    return 0;
}

void DqaBrowseWin::SwitchView(USHORT pageId)
{
    // A native statement is switched only after the user confirms; the built-in text serves when
    // the resource is empty.
    if (m_document && m_document->IsNativeSql())
    {
        String text = DqaResString(15500);
        if (!text.Len())
            text = "The statement is native SQL: the design view cannot show it.";
        WarningBox box(Application::GetAppWindow(), WB_OK_CANCEL, text);
        if (FwApp::Get().ExecuteBox(box) == RET_CANCEL)
        {
            // On Cancel the tab has already changed, so page 121 is selected again, with the flag
            // keeping TabHdl quiet.
            m_switching = 1;
            m_tabBar->SetCurPageId(121);
            m_switching = 0;
            return;
        }
    }
    // The window does not change the view itself; the page id goes out with slot 5623.
    const FwUInt16Item page(5623, pageId);
    ExecuteSlot(5623, &page);
}
