// The engine's SQL parser: one SELECT statement per text, recursive descent, giving a parse tree
// or, on a syntax error, a status record with state "42000" and the offset in its native code.
#pragma once

#include "dqa/host/engine/DqdbParseNode.h"
#include "dqa/host/engine/DqdbStatus.h"

#include <cstddef>

// Grammar rules. Ids of rules and keywords never meet, so one id tells a node.
enum DqdbRule : USHORT
{
    DQDB_RULE_NONE = 0,
    DQDB_RULE_SELECT_STATEMENT =
        1,                      // SELECT opt_all_distinct selection [from_clause] ... (selection is child 2)
    DQDB_RULE_OPT_ALL_DISTINCT, // empty, or ALL or DISTINCT
    DQDB_RULE_SCALAR_EXP_COMMALIST, // the select items, no commas
    DQDB_RULE_DERIVED_COLUMN,       // scalar_exp as_clause
    DQDB_RULE_AS_CLAUSE,            // [AS] name
    DQDB_RULE_ALL_COLUMNS,          // table . *
    DQDB_RULE_FROM_CLAUSE,          // FROM table_ref_commalist
    DQDB_RULE_TABLE_REF_COMMALIST,  // the table references, no commas
    DQDB_RULE_TABLE_REF,            // table_name table_alias
    DQDB_RULE_TABLE_NAME,           // name | qualifier . name
    DQDB_RULE_TABLE_ALIAS,          // name (an AS before it is not kept)
    DQDB_RULE_JOINED_TABLE,         // table_ref join_type JOIN table_ref [ON search_condition]
    DQDB_RULE_JOIN_TYPE,            // empty, INNER, LEFT [OUTER], CROSS
    DQDB_RULE_DERIVED_TABLE,        // subquery table_alias
    DQDB_RULE_SUBQUERY,             // ( select_statement )
    DQDB_RULE_WHERE_CLAUSE,         // WHERE search_condition
    DQDB_RULE_SEARCH_CONDITION,     // a AND b | a OR b | ( a ) | NOT a
    DQDB_RULE_COMPARISON_PREDICATE, // scalar_exp comparison scalar_exp
    DQDB_RULE_LIKE_PREDICATE,       // scalar_exp (LIKE | not_like) scalar_exp opt_escape
    DQDB_RULE_NOT_LIKE,             // NOT LIKE
    DQDB_RULE_OPT_ESCAPE,           // empty, or ESCAPE scalar_exp
    DQDB_RULE_TEST_FOR_NULL,        // scalar_exp IS [NOT] NULL
    DQDB_RULE_BETWEEN_PREDICATE,    // scalar_exp [NOT] BETWEEN scalar_exp AND scalar_exp
    DQDB_RULE_IN_PREDICATE,         // scalar_exp [NOT] IN ( value_commalist | select_statement )
    DQDB_RULE_VALUE_COMMALIST,      // the values, no commas
    DQDB_RULE_EXISTS_PREDICATE,     // EXISTS subquery
    DQDB_RULE_COLUMN_REF,           // name | table . name
    DQDB_RULE_SCALAR_EXP,           // a op b | - a | ( a )
    DQDB_RULE_SET_FCT,              // COUNT ( * ) | name ( [DISTINCT] scalar_exp )
    DQDB_RULE_FUNCTION_CALL,        // name ( [value_commalist] )
    DQDB_RULE_GROUP_BY_CLAUSE,      // GROUP BY value_commalist
    DQDB_RULE_HAVING_CLAUSE,        // HAVING search_condition
    DQDB_RULE_ORDER_BY_CLAUSE,      // ORDER BY ordering_spec_commalist
    DQDB_RULE_ORDERING_SPEC_COMMALIST,
    DQDB_RULE_ORDERING_SPEC, // scalar_exp opt_asc_desc (always two children)
    DQDB_RULE_OPT_ASC_DESC,  // empty rule node, or the ASC or DESC leaf in its place
    DQDB_RULE_LIMIT_CLAUSE,  // LIMIT scalar_exp [OFFSET scalar_exp]
    DQDB_RULE_COUNT
};

enum DqdbKeyword : USHORT
{
    DQDB_KW_NONE = 0,
    DQDB_KW_FIRST = 1000,
    DQDB_KW_ALL = DQDB_KW_FIRST,
    DQDB_KW_AND,
    DQDB_KW_AS,
    DQDB_KW_ASC,
    DQDB_KW_BETWEEN,
    DQDB_KW_BY,
    DQDB_KW_CROSS,
    DQDB_KW_DESC,
    DQDB_KW_DISTINCT,
    DQDB_KW_ESCAPE,
    DQDB_KW_EXISTS,
    DQDB_KW_FROM,
    DQDB_KW_GROUP,
    DQDB_KW_HAVING,
    DQDB_KW_IN,
    DQDB_KW_INNER,
    DQDB_KW_IS,
    DQDB_KW_JOIN,
    DQDB_KW_LEFT,
    DQDB_KW_LIKE,
    DQDB_KW_LIMIT,
    DQDB_KW_NOT,
    DQDB_KW_NULL,
    DQDB_KW_OFFSET,
    DQDB_KW_ON,
    DQDB_KW_OR,
    DQDB_KW_ORDER,
    DQDB_KW_OUTER,
    DQDB_KW_SELECT,
    DQDB_KW_WHERE,
    DQDB_KW_END
};

class DqdbParser
{
public:
    // A tree the caller deletes, or none with the error in the status.
    static DqdbParseTree* Parse(const String& text, DqdbStatus& status);
    static DqdbParseTree* Parse(const char* text, std::size_t len, DqdbStatus& status);

    // The id of a rule by its name ("select_statement"), 0 for none.
    static USHORT GetRuleId(const char* name);
    static const char* GetRuleName(USHORT id);
    // The id of a keyword ("AND", any case), 0 for a word that is none.
    static USHORT GetTokenId(const char* keyword);
};
