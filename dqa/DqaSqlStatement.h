// The plug-in's statement object: what the engine reports of a SELECT statement (tables, select
// list, conditions, sort order) kept in lists, the column catalogue of its tables, and the text
// builders with which the browse view, its dialogs and the query document write statements back.
// Names are always written quoted when the database quotes names; values go in as numbers only
// when they are well-formed numbers, else as string literals.
#pragma once

#include "dqa/host/engine/DqdbStatement.h"

#include <vector>

class DqdbDatabase;
class International;

struct DqaSqlColumn
{
    String name; // "T.a" when the statement has more than one table
    LONG type = 0;
};

struct DqaSqlCondition
{
    String table; // empty when the statement has one table
    String column;
    LONG op = 'a';        // 'a' to 'j', see GetOperatorText
    String value;         // as reported or typed, without the apostrophes of a literal
    LONG type = 0;        // the column's type code, 0 when it is not in the catalogue
    BYTE connector = 255; // 255 none, 1 OR, 0 AND (in a flat list)

    // "T.a" or "a", as the dialogs show it.
    String GetColumnText() const;
};

struct DqaSqlOrder
{
    String table; // empty when the statement has one table
    String column;
    BYTE descending = 0;
    BYTE expression = 0; // column holds SQL text (a position or an expression), written as it is

    String GetColumnText() const;
};

struct DqaSqlTable
{
    String qualifier;
    String table;
    String alias; // empty, or an alias other than the table's name
};

using DqaSqlConditionList = std::vector<DqaSqlCondition>;
using DqaSqlOrderList = std::vector<DqaSqlOrder>;

class DqaSqlStatement : public DqdbStatement
{
public:
    DqaSqlStatement(const String& text, DqdbDatabase* connection);
    ~DqaSqlStatement() override;

    void Prepare(const String& text, DqdbDatabase* connection);

    static String GetOperatorText(LONG code);
    // A value as it goes into SQL for a column type; the numeric types take the number in the
    // given language's format (the application's when none).
    static String FormatValue(const String& value, LONG type, const International* international = nullptr);
    // A string literal: apostrophes around, inner ones doubled.
    static String QuoteLiteral(const String& value);
    // A well-formed SQL number: sign, digits, a point with digits, an exponent.
    static bool IsSqlNumber(const String& value);

    String QuoteName(const String& name) const;
    DqdbDatabase* GetConnection() const { return m_connection; }
    LONG GetColumnType(const String& name) const;
    // A catalogue name ("T.a" with more than one table, else "a") in its two parts.
    void SplitColumnName(const String& text, String& table, String& column) const;
    const std::vector<String>& GetAllColumnNames();
    const DqaSqlOrderList& GetSortOrder() const { return m_order; }
    const std::vector<String>& GetColumns() const { return m_columns; }
    const std::vector<String>& GetTables() const { return m_tableTexts; }
    const std::vector<DqaSqlTable>& GetTableRecords() const { return m_tables; }
    const std::vector<DqaSqlColumn>& GetCatalogue() const { return m_catalogue; }
    std::size_t GetConditionGroupCount() const { return m_groups.size(); }
    void FlattenConditions(DqaSqlConditionList& list) const;
    bool IsSimpleTable() const;

    String AppendColumnList() const;
    String AppendTableList() const;
    String AppendWhere() const;
    String AppendConditions(const DqaSqlConditionList& list) const;
    String AppendOrderBy(const DqaSqlOrderList& list) const;
    String AppendOrderBy() const { return AppendOrderBy(m_order); }

protected:
    void AddTable(const String& table, const String& qualifier, const String& alias) override;
    void AddColumn(const String& column) override;
    void AddExpressionColumn(const String& sql) override;
    void AddSortEntry(const String& column, const String& table, BYTE ascending) override;
    void AddSortExpression(const String& sql, BYTE ascending) override;
    void BeginConditionGroup() override;
    void AddCondition(const String& column, const String& table, LONG op, const String& value) override;

private:
    void ClearLists();
    void ReadCatalogue();
    String QualifiedName(const String& table, const String& column) const;

    DqdbDatabase* m_connection = nullptr;
    bool m_quoteNames = false;
    std::vector<DqaSqlTable> m_tables;
    std::vector<String> m_tableTexts;
    std::vector<String> m_columns;
    std::vector<bool> m_columnIsSql; // written as it is
    std::vector<DqaSqlColumn> m_catalogue;
    std::vector<String> m_allColumnNames;
    std::vector<DqaSqlConditionList> m_groups;
    DqaSqlOrderList m_order;
};
