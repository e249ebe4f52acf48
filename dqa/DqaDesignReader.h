// Reads the parse tree of a SELECT statement into the graphic design: its tables, select list,
// joins, up to three OR'ed criteria rows and the sort order. What the design cannot show is left
// out and its message id noted for the design window's error box.
#pragma once

#include "dqa/DqaDesignModel.h"

#include <vector>

class DqdbParseNode;
class DqdbParseTree;

enum DqaDesignMessage : USHORT
{
    DQA_DESIGN_NOT_SELECT = 15500, // a warning for a native statement, else an error
    DQA_DESIGN_JOINS_WITH_ROWS = 15501,
    DQA_DESIGN_TOO_MANY_ROWS = 15502,
    DQA_DESIGN_JOIN_FIELD = 15503,
    DQA_DESIGN_FIELD_NOT_FOUND = 15504,
    DQA_DESIGN_UNSUPPORTED = 15505
};

class DqaDesignReader
{
public:
    explicit DqaDesignReader(DqaDesignModel& model);

    // Fills the model from the tree (none: nothing to read), restores the layout records, clears
    // them and composes the last statement.
    void InitFromParseTree(const DqdbParseTree* tree, bool nativeSql);

    // The message ids in the order they came up.
    const std::vector<USHORT>& GetMessages() const { return m_messages; }
    bool WasNativeWarning() const { return m_nativeWarning; }

    int ReadSelectList(const DqdbParseNode* root);
    int ReadWhereClause(const DqdbParseNode* root);
    int ReadOrdering(const DqdbParseNode* root);

private:
    void ReadTableRefs(const DqdbParseNode* node, String& qualifier, String& table, String& alias);
    bool ReadSearchCondition(const DqdbParseNode* node, int& row);
    bool ReadPredicate(const DqdbParseNode* node, int row);
    bool LookUp(const String& table, const String& column, DqaTabDragInfo& info) const;
    bool FindFieldAnywhere(const String& name, DqaTabDragInfo& info) const;
    bool FindByAlias(const String& alias, std::size_t& window) const;
    std::size_t ColumnFor(const DqaTabDragInfo& info, bool needEmptyRow, int row);
    void SetCriterion(const DqaTabDragInfo& info, const String& value, int row, const String& op);
    void RestoreLayout();

    DqaDesignModel& m_model;
    std::vector<USHORT> m_messages;
    bool m_nativeWarning = false;
};
