// The database document between DqaDocShell and the query document: the engine cursor over the
// result, the status of the last database operation, the two shared number lists of a
// transfer, and the column attributes: per result column an item set over the "Table" pool,
// filled with defaults by data type and with the user's stored choices.
#pragma once

#include "dqa/DqaDocShell.h"
#include "dqa/DqaItems.h"
#include "dqa/DqaStatus.h"
#include "dqa/host/engine/DqdbTypes.h"
#include "dqa/host/fw/FwNumberFormatter.h"

#include <memory>

class DqdbCursor;
class Font;

// Which-ids of the "Table" pool.
inline constexpr USHORT DQA_WHICH_FIRST = 230;
inline constexpr USHORT DQA_WHICH_COLUMN_NAME = 231;
inline constexpr USHORT DQA_WHICH_SECOND_TEXT = 233;
inline constexpr USHORT DQA_WHICH_FONT = 235;
inline constexpr USHORT DQA_WHICH_FONT_HEIGHT = 236;
inline constexpr USHORT DQA_WHICH_FONT_COLOR = 237;
inline constexpr USHORT DQA_WHICH_FONT_WEIGHT = 238;
inline constexpr USHORT DQA_WHICH_FONT_POSTURE = 239;
inline constexpr USHORT DQA_WHICH_NUMBER_FORMAT = 246;
inline constexpr USHORT DQA_WHICH_NOT_NULL = 248;
inline constexpr USHORT DQA_WHICH_EXPRESSION = 250;
inline constexpr USHORT DQA_WHICH_COLUMN_SIZE = 255;
inline constexpr USHORT DQA_WHICH_LENGTH = 257;
inline constexpr USHORT DQA_WHICH_DECIMALS = 258;
inline constexpr USHORT DQA_WHICH_HJUSTIFY = 261;
inline constexpr USHORT DQA_WHICH_ROW_HEIGHT = 266;
inline constexpr USHORT DQA_WHICH_LAST = 266;

class DbBrowser : public DqaDocShell
{
public:
    DbBrowser(DqdbDatabase* database, FwDispatcher* targetDispatcher, const String& targetName, BYTE flag);
    ~DbBrowser() override;

    static void* CreateType();
    TypeId Type() const override { return &DbBrowser::CreateType; }
    BOOL IsOf(TypeId type) const override
    {
        return type == &DbBrowser::CreateType || DqaDocShell::IsOf(type);
    }

    virtual void ClearAttributeList(Container& list);
    virtual void CopyAttributeList(Container& destination, const Container& source);
    virtual void RestoreColumnAttributes(const Container& stored, const Container& columns,
                                         Container& destination);
    virtual void FillColumnAttributes(const DqdbColumn& column, FwItemSet& set);
    virtual void CopyAttributes(FwItemSet& destination, const FwItemSet& source);
    virtual FwItemSet* FindColumnAttributes(const Container& list, const String& name);
    virtual void OnStatus(const DqdbStatus& engine);
    // The cursor's column descriptions (entry 0 is no column); an empty list without a cursor.
    virtual const DqdbColumnList& GetColumnDescriptions() const;
    virtual ULONG GetRowNumber() const;
    virtual const DqdbRowView* MoveRelative(LONG count, LONG& moved, BOOL flag);
    virtual const DqdbRowView* MoveTo(ULONG position, BOOL flag);
    virtual ULONG GetRowCount() const;
    virtual BOOL IsOffData() const;
    virtual BOOL IsBeforeFirst() const;
    virtual BOOL IsAfterLast() const;
    virtual BOOL EnumerateNames(String& name, BOOL restart);
    virtual BOOL HasName(const String& name);
    virtual void GetColumnAttributes(FwItemSet& set, ULONG column);
    virtual void SetColumnAttributes(const FwItemSet& set, ULONG column);
    virtual void FillFontAttributes(FwItemSet& set, const Font* font);
    virtual void BuildColumnAttributeSets(Container& list);
    virtual void ShowStatus();

    void CreateAttributePool() override;
    // The framework's close: the cursor, the formatter and the column sets go first.
    BOOL DoClose() override;

    DqaStatus& GetStatus() { return m_status; }
    FwItemPool* GetAttributePool() const { return m_pool; }
    Container& GetColumnAttributeSets() { return m_columnSets; }
    USHORT GetRowHeight() const;
    void SetRowHeight(USHORT height);
    DqdbCursor* GetCursor() const { return m_cursor; }
    DqaNumberList& GetRowNumbers() const { return *m_rowNumbers; }
    DqaNumberList& GetColumnNumbers() const { return *m_columnNumbers; }
    FwNumberFormatter* GetNumberFormatter() const { return m_formatter.get(); }

protected:
    // Deletes the cursor (only while the database is open: the cursor lives in it).
    void DeleteCursor();
    // The column sets of the document, also written into the query file: kept in the
    // DqaDocShell's child list so that SaveData and LoadData carry them.
    void StoreColumnSetsAsChildren();

    DqdbCursor* m_cursor = nullptr;
    String m_qualifier;
    Container m_columnSets;
    std::unique_ptr<FwNumberFormatter> m_formatter;
    DqaNumberList* m_rowNumbers;
    DqaNumberList* m_columnNumbers;
    FwItemSet* m_attributeSet = nullptr;
    DqaStatus m_status;
};

// The "Table" pool's defaults, made once per process.
FwItem* const* GetDqaTableDefaults();
