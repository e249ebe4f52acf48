// Base of a statement object: parses a SELECT text and reports its parts to the overrides.
// Conditions are reported when the WHERE part is an OR of ANDs of simple predicates (a column
// compared with a value, LIKE, NOT LIKE, IS [NOT] NULL): one group per OR'ed term. Any other
// WHERE part reports no group at all.
#pragma once

#include "dqa/host/engine/DqdbParseNode.h"
#include "dqa/host/engine/DqdbStatus.h"

// Operator codes of a reported condition: 'a' = ... 'j' NOT LIKE.
enum DqdbOperator : LONG
{
    DQDB_OP_EQUAL = 'a',
    DQDB_OP_NOT_EQUAL = 'b',
    DQDB_OP_LESS = 'c',
    DQDB_OP_LESS_EQUAL = 'd',
    DQDB_OP_GREATER = 'e',
    DQDB_OP_GREATER_EQUAL = 'f',
    DQDB_OP_LIKE = 'g',
    DQDB_OP_IS_NULL = 'h',
    DQDB_OP_IS_NOT_NULL = 'i',
    DQDB_OP_NOT_LIKE = 'j'
};

class DqdbStatement
{
public:
    DqdbStatement();
    virtual ~DqdbStatement();
    DqdbStatement(const DqdbStatement&) = delete;
    DqdbStatement& operator=(const DqdbStatement&) = delete;

    // Parses the text (any earlier result is dropped); true when it is one SELECT statement.
    bool Parse(const String& text);
    void Clear();
    bool IsParsed() const { return m_tree != nullptr; }
    const DqdbParseTree* GetParseTree() const { return m_tree; }
    const DqdbStatus& GetStatus() const { return m_status; }

    // Each reports through the overrides below; nothing without a parse.
    void ReportTables();    // AddTable per table of the FROM part
    void ReportColumns();   // AddColumn per select item ("*" once for a bare star)
    void ReportCondition(); // BeginConditionGroup / AddCondition, see above
    void ReportOrder();     // AddSortEntry per ORDER BY entry

    // The source text of a node of the parse tree, as written.
    String GetNodeText(const DqdbParseNode* node) const;

protected:
    virtual void AddTable(const String& table, const String& qualifier, const String& alias);
    // A select item that is a column name alone, without its quotes.
    virtual void AddColumn(const String& column);
    // Any other select item (a qualified column, "*" of a table, an expression, an item with an
    // alias), as SQL text to be written as it is; qualified columns come quoted ("T"."a").
    // By default it goes to AddColumn.
    virtual void AddExpressionColumn(const String& sql);
    virtual void AddSortEntry(const String& column, const String& table, BYTE ascending);
    // An ORDER BY entry that is no column (a position or an expression), as SQL text; by
    // default it goes to AddSortEntry with an empty table.
    virtual void AddSortExpression(const String& sql, BYTE ascending);
    virtual void AddGroupEntry(const String& column, const String& table);
    virtual void AddJoin(const String& left, const String& right);
    virtual void BeginConditionGroup();
    virtual void EndConditionGroup();
    virtual void AddCondition(const String& column, const String& table, LONG op, const String& value);

private:
    bool ReportGroup(const DqdbParseNode* term, bool dryRun);
    bool ReportPredicate(const DqdbParseNode* predicate, bool dryRun);

    DqdbParseTree* m_tree = nullptr;
    DqdbStatus m_status;
};
