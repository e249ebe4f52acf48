/*
 * Checks what DqdbStatement reports about a parsed SELECT. A recording subclass overrides the
 * report methods and turns each call into a line of text. The test parses first, then asks for
 * tables, columns, condition and order in turn, and compares the whole log, so the order of calls
 * counts as much as their content.
 */
#include "dqa/host/engine/DqdbStatement.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Writes what the statement reports, one line per call.
class Recorder : public DqdbStatement
{
public:
    std::string m_log;

protected:
    void AddTable(const String& table, const String& qualifier, const String& alias) override
    {
        Line("table", {table, qualifier, alias});
    }
    void AddColumn(const String& column) override { Line("column", {column}); }
    // Takes whatever is more than a bare column name: t.b arrives as "t"."b", and COUNT(*) AS n
    // keeps its alias.
    void AddExpressionColumn(const String& sql) override { Line("sql", {sql}); }
    void AddSortEntry(const String& column, const String& table, BYTE ascending) override
    {
        // Widened from BYTE so that the log shows the digit 1 or 0 and not a character with that
        // code. DESC gives 0.
        Line("sort", {column, table, String(static_cast<USHORT>(ascending))});
    }
    void AddSortExpression(const String& sql, BYTE ascending) override
    {
        Line("sortsql", {sql, String(static_cast<USHORT>(ascending))});
    }
    // Conditions within a group are joined by AND, the groups by OR. So a = 1 AND b LIKE 'x%' OR c
    // IS NOT NULL gives one group with a and b and a second with c.
    void BeginConditionGroup() override { Line("group", {}); }
    void AddCondition(const String& column, const String& table, LONG op, const String& value) override
    {
        // The operator code is a letter, as the expected logs show: a for =, b for <>, f for >=, g
        // for LIKE, j for NOT LIKE and i for IS NOT NULL.
        Line("cond", {column, table, String(static_cast<char>(op)), value});
    }

private:
    void Line(const char* what, std::initializer_list<String> parts)
    {
        m_log += what;
        for (const String& part : parts)
            m_log += std::string(" ") + part.GetStr();
        m_log += "\n";
    }
};

struct Case
{
    const char* sql;
    const char* log;
};

class StatementReport : public ::testing::TestWithParam<Case>
{
};

TEST_P(StatementReport, ReportsTheStatementsOwnParts)
{
    Recorder recorder;
    ASSERT_TRUE(recorder.Parse(String(GetParam().sql))) << recorder.GetStatus().message.GetStr();
    recorder.ReportTables();
    recorder.ReportColumns();
    recorder.ReportCondition();
    recorder.ReportOrder();
    EXPECT_EQ(recorder.m_log, GetParam().log) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementReport,
    ::testing::Values(
        Case{"SELECT a, t.b, COUNT(*) AS n, * FROM q.t x, \"u v\" WHERE a = 1 AND b LIKE 'x%' OR c IS NOT "
             "NULL "
             "ORDER BY t.a DESC, 2",
             "table t q x\ntable u v  \ncolumn a\nsql \"t\".\"b\"\nsql COUNT(*) AS n\ncolumn *\ngroup\ncond "
             "a  a 1\n"
             "cond b  g x%\ngroup\ncond c  i \nsort a t 0\nsortsql 2 1\n"},
        // A subquery's clauses are its own: only the statement's are reported.
        Case{"SELECT (SELECT d FROM u WHERE e = 2 ORDER BY d) AS x FROM t WHERE a = 1 ORDER BY b",
             "table t  \nsql (SELECT d FROM u WHERE e = 2 ORDER BY d) AS x\ngroup\ncond a  a 1\nsort b  1\n"},
        Case{"SELECT * FROM t WHERE a <> -5 AND (b = 'it''s' AND c NOT LIKE 'z') OR (d >= 1.5)",
             "table t  \ncolumn *\ngroup\ncond a  b -5\ncond b  a it's\ncond c  j z\ngroup\ncond d  f 1.5\n"},
        // Conditions that are no OR of ANDs of column-to-value tests report no group at all.
        Case{"SELECT * FROM t WHERE (a = 1 OR b = 2) AND c = 3", "table t  \ncolumn *\n"},
        Case{"SELECT * FROM t WHERE a = b", "table t  \ncolumn *\n"},
        Case{"SELECT * FROM t WHERE 1 = a OR a = 2", "table t  \ncolumn *\n"},
        Case{"SELECT * FROM t WHERE NOT a = 1", "table t  \ncolumn *\n"},
        Case{"SELECT * FROM t WHERE a IN (1, 2)", "table t  \ncolumn *\n"},
        // Joins and derived tables have no single name to report.
        Case{"SELECT t.* FROM t JOIN u ON t.a = u.d, (SELECT 1) s", "sql t.*\n"}));
} // namespace
