// The record browse window: the query document's result rows on the framework's browse box,
// fetched through the document's cursor a screen at a time while the row count grows until the
// cursor reports the end; along the bottom a bar with the view tabs, four navigation buttons,
// the record-number field and the record counter.
#pragma once

#include "dqa/host/engine/DqdbTypes.h"
#include "dqa/host/fw/FwBrowseBox.h"
#include "dqa/host/fw/FwTabBar.h"
#include "gui/base/Font.h"

#include <memory>

// Attributes of the "Table" pool the window reads besides DbBrowser's.
inline constexpr USHORT DQA_WHICH_COLUMN_WIDTH = 260;
inline constexpr USHORT DQA_WHICH_VJUSTIFY = 262;

class DqaBrowseColSelectShell;
class DqaBrowseEditSelectShell;
class DqaBrowseRowSelectShell;
class DqaQueryBrowseViewSh;
class DqaQueryDocSh;
class FixedText;
class FwItem;
class FwItemSet;
class PushButton;
class Edit;

class DqaBrowseWin : public FwBrowseBox
{
public:
    DqaBrowseWin(Window* parent, DqaQueryBrowseViewSh* view, DqaQueryDocSh* document);
    ~DqaBrowseWin() override;

    // Re-opens the cursor and rebuilds columns and rows.
    void Refresh();
    BOOL RowCountKnown();
    // Fixes the record count (only while it is unknown).
    void SetRecordCount(int32_t count);
    int32_t GetRecordCount() const { return m_recordCount; }
    BOOL IsComplete() const { return m_complete; }
    BOOL CanGoBack() const { return m_backwards; }
    void SetLocked(BOOL locked) { m_locked = locked ? 1 : 0; }
    BOOL IsLocked() const { return m_locked; }
    // The name of the current data column and the text of its value in the current row; FALSE
    // without a current data column.
    BOOL GetCurColumnValue(String& name, String& value);
    uint16_t GetAttributeColumn() const { return m_attributeColumn; }
    // The row the cursor stood on after the last seek or fetch; none when that move failed.
    const DqdbRowView* GetFetchedRow() const { return m_fetched; }
    uint16_t GetWidthColumn() const { return m_widthColumn; }

    void GoFirst();
    void GoPrevious();
    void GoNext();
    void GoLast();
    void GoTo(int32_t row);
    // The record-number field's Return: its number, clipped to a known row count.
    void GoToRecord();
    // A tab page or a view-switch key: asks first for a native statement.
    void SwitchView(USHORT pageId);

    // The document's row selection becomes a copy of the window's (none without one).
    void HandOverSelection();
    void UpdateCountText();
    void ArrangeControls();
    void InitColumns();
    void FillTabBar();
    // The text of a value of a column of that engine type in the column's attributes.
    String GetCellText(const DqdbValue& value, LONG type, const FwItemSet* attributes) const;
    // The text a paint shows for a data column of the fetched row (none without that row).
    String GetFieldText(uint16_t id) const;
    // The window's font with a column's font attributes (name, height, colour, weight, posture).
    Font GetFieldFont(const FwItemSet* attributes) const;

    PushButton& GetButton(int n) const { return *m_buttons[n - 1]; }
    Edit& GetRecordField() const { return *m_recordField; }
    FixedText& GetRecordCounter() const { return *m_counter; }
    FwTabBar& GetTabBar() const { return *m_tabBar; }
    DqaBrowseEditSelectShell* GetEditShell() const { return m_editShell.get(); }

    void Resize() override;
    void KeyInput(const KeyEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;

protected:
    void FetchRows(int32_t row, int32_t count) override;
    BOOL SeekRow(int32_t row) override;
    void PaintField(const Rectangle& rect, uint16_t id) override;
    void CursorMoved() override;
    void SelectionChanged() override;
    void ColumnResized(uint16_t id) override;

private:
    void ExecuteSlot(USHORT slotId, const FwItem* item);
    void InvalidateSlot(USHORT slotId);
    void UpdateAttributeColumn();
    void ShowRecordNumber();
    LONG ButtonHdl(PushButton* button);
    LONG TabHdl(FwTabBar* tabs);
    // The counter's width for its largest value so far: zeros as wide as the largest of the rows
    // and the record count, on both sides of a slash when one is given.
    int32_t CounterWidth() const;
    int32_t LargestCount() const;
    static String DigitsText(int32_t largest, const char* slash);
    String CellText(const DqdbValue& value, LONG type, ULONG formatKey) const;
    // The number format of a column, looked up again only once its attributes change.
    ULONG FormatKeyOf(uint16_t id, const FwItemSet* attributes) const;

    struct ColumnFormat
    {
        const FwItemSet* attributes = nullptr;
        uint64_t stamp = 0;
        ULONG key = 0;
    };

    DqaQueryBrowseViewSh* m_view;
    DqaQueryDocSh* m_document;
    std::unique_ptr<DqaBrowseColSelectShell> m_colShell;
    std::unique_ptr<DqaBrowseRowSelectShell> m_rowShell;
    std::unique_ptr<DqaBrowseEditSelectShell> m_editShell;
    const DqdbRowView* m_fetched = nullptr;
    int32_t m_lastRow = -1;
    uint16_t m_attributeColumn = 0;
    BYTE m_complete = 0;
    BYTE m_backwards = 1;
    int32_t m_recordCount = -1;
    BYTE m_locked = 0;
    int32_t m_currentRow = -1;
    uint16_t m_widthColumn = 0;
    Font m_baseFont;
    int32_t m_tabWidth = 0;
    BYTE m_switching = 0;
    std::unique_ptr<FwTabBar> m_tabBar;
    std::unique_ptr<PushButton> m_buttons[4];
    std::unique_ptr<Edit> m_recordField;
    std::unique_ptr<FixedText> m_counter;
    mutable std::vector<ColumnFormat> m_formats;
};
