// SELECT statements made from a seed: within the engine's grammar over the schema below, and
// broken ones no SQL dialect takes; the parser's tests and benchmarks share them.
//   t(a INTEGER, b TEXT, c REAL, "my col" TEXT), u(d INTEGER, e TEXT)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace enginetest
{
// Column() and Predicate() spell these names out again, so a change here needs the same change
// there. No column name occurs in both tables, which lets Column() leave out the table name even
// when both are in scope.
inline constexpr const char* kCorpusSchema = "CREATE TABLE t(a INTEGER, b TEXT, c REAL, \"my col\" TEXT);"
                                             "CREATE TABLE u(d INTEGER, e TEXT);";

// A generator of SELECT statements within the parser's grammar over a fixed schema, and of
// broken ones: the parser must accept and refuse them as SQLite does.
class SelectCorpus
{
public:
    explicit SelectCorpus(std::uint32_t seed) : m_state(seed) {}

    std::string Valid()
    {
        // Drawn first, because the select list is written before FROM and both must agree on the
        // tables and the alias.
        m_scope = Pick(4);
        std::string sql = "SELECT ";
        if (Pick(6) == 0)
            sql += Pick(2) ? "DISTINCT " : "ALL ";
        sql += SelectList();
        sql += " FROM " + From();
        if (Pick(3) != 0)
            sql += " WHERE " + Condition(0);
        if (Pick(6) == 0)
        {
            sql += " GROUP BY " + Column();
            if (Pick(2))
                sql += " HAVING COUNT(*) > " + std::to_string(Pick(5));
        }
        if (Pick(3) == 0)
        {
            sql += " ORDER BY " + Column() + (Pick(2) ? " DESC" : "");
            // Pick(1) is always 0, so the second entry is the number 1, the first select item,
            // which every list has.
            if (Pick(2))
                sql += ", " + std::to_string(1 + Pick(1)) + " ASC";
        }
        if (Pick(6) == 0)
            sql += " LIMIT " + std::to_string(Pick(50)) + (Pick(2) ? " OFFSET 3" : "");
        if (Pick(8) == 0)
            sql += Pick(2) ? ";" : " -- done";
        return sql;
    }

    // A statement broken in a way no SQL dialect takes.
    std::string Broken()
    {
        std::string sql = Valid();
        if (!sql.empty() && sql.back() == ';')
            sql.pop_back();
        // The optional tail has to go first: behind " -- done" an added piece would be part of the
        // comment, and the statement would stay valid.
        const std::size_t dash = sql.find(" --");
        if (dash != std::string::npos)
            sql.resize(dash);
        // Cases 1, 2 and 6 change the first match, which is the outer clause, since the select
        // list holds no subquery. The other cases add a piece at the end that cannot stand there.
        switch (Pick(9))
        {
        case 0:
            return sql + "; SELECT 1";
        case 1:
            return Replace(sql, "SELECT ", "SELECT , ");
        case 2:
            return Replace(sql, " FROM ", " FROM , ");
        case 3:
            return sql + " WHERE";
        case 4:
            return sql + " 'open";
        case 5:
            return sql + " ORDER BY";
        case 6:
            return Replace(sql, " FROM ", " FROM SELECT ");
        case 7:
            return sql + " )";
        default:
            return sql + " + ";
        }
    }

private:
    // Gives a number from 0 to n - 1; n must not be 0. The state wraps at 32 bits, and its low 8
    // bits are dropped because they repeat in short cycles. From seed 0 the first state is
    // 1013904223, shifted 3960563, so Pick(4) gives 3, a join.
    std::uint32_t Pick(std::uint32_t n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % n;
    }

    // Changes the first match only, and returns the text as it was when there is none.
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }

    // Scopes: 0 table t, 1 t with alias x, 2 t and u, 3 t joined with u.
    std::string From()
    {
        switch (m_scope)
        {
        case 0:
            return Pick(4) == 0 ? "main.t" : "t";
        case 1:
            return Pick(2) ? "t AS x" : "t x";
        case 2:
            return "t, u";
        default:
            return Pick(2) ? "t JOIN u ON t.a = u.d" : "t LEFT OUTER JOIN u ON u.d = t.a";
        }
    }

    // Gives a column that exists in the current scope. Once t has the alias x its own name no
    // longer resolves, so scope 1 uses "x." or no prefix; columns of u come only in scopes 2 and
    // 3.
    std::string Column()
    {
        static const char* const tColumns[] = {"a", "b", "c", "\"my col\""};
        static const char* const uColumns[] = {"d", "e"};
        const char* name = tColumns[Pick(4)];
        if (m_scope >= 2 && Pick(2))
            return std::string(Pick(2) ? "u." : "") + uColumns[Pick(2)];
        if (m_scope == 1 && Pick(2))
            return std::string("x.") + name;
        if (m_scope != 1 && Pick(3) == 0)
            return std::string("t.") + name;
        return name;
    }

    std::string Value()
    {
        switch (Pick(7))
        {
        case 0:
            return std::to_string(Pick(1000));
        case 1:
            return "-" + std::to_string(Pick(100)) + ".5";
        case 2:
            return "'it''s " + std::to_string(Pick(9)) + "'";
        case 3:
            return "1.5e3";
        case 4:
            return "?";
        case 5:
            return "NULL";
        default:
            return Column();
        }
    }

    // Cases 2 and 3 call back with a greater depth. Above 2 only a plain value is left, so the
    // recursion ends.
    std::string Expression(int depth)
    {
        switch (depth > 2 ? 0 : Pick(6))
        {
        case 0:
        case 1:
            return Value();
        case 2:
            return Expression(depth + 1) + (Pick(2) ? " + " : " * ") + Expression(depth + 1);
        case 3:
            return "(" + Expression(depth + 1) + ")";
        case 4:
            return std::string(Pick(2) ? "upper(" : "length(") + Column() + ")";
        default:
            return Column() + " || 'x'";
        }
    }

    std::string SelectList()
    {
        if (Pick(5) == 0)
            return "*";
        std::string list;
        const std::uint32_t n = 1 + Pick(3);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            if (i)
                list += ", ";
            switch (Pick(6))
            {
            case 0:
                list += "COUNT(*)";
                break;
            case 1:
                // The index keeps the aliases of one list apart: v0, v1, v2.
                list += Expression(1) + " AS v" + std::to_string(i);
                break;
            case 2:
                list += m_scope == 1 ? "x.*" : "t.*";
                break;
            default:
                list += Column();
                break;
            }
        }
        return list;
    }

    std::string Predicate(int depth)
    {
        switch (Pick(9))
        {
        case 0:
            return Column() + " LIKE 'a%'";
        case 1:
            return Column() + " NOT LIKE '%b' ESCAPE '!'";
        case 2:
            return Column() + (Pick(2) ? " IS NULL" : " IS NOT NULL");
        case 3:
            return Column() + (Pick(2) ? " BETWEEN 1 AND 5" : " NOT BETWEEN 'a' AND 'b'");
        case 4:
            return Column() + " IN (1, 2, 'x')";
        case 5:
            // The subquery names its own table, so it is valid in each scope, with or without u
            // outside.
            return Column() + " NOT IN (SELECT d FROM u WHERE e = 'q')";
        case 6:
            return "EXISTS (SELECT 1 FROM u)";
        default:
        {
            static const char* const ops[] = {" = ", " <> ", " != ", " < ", " <= ", " > ", " >= ", " == "};
            return Expression(depth + 1) + ops[Pick(8)] + Expression(depth + 1);
        }
        }
    }

    // Valid() starts it at depth 0. An AND or OR makes two branches and at depth 3 only a
    // predicate is left, so a condition holds at most 8. The two are joined without parentheses,
    // which leaves their precedence to the parser.
    std::string Condition(int depth)
    {
        switch (depth > 2 ? 0 : Pick(6))
        {
        case 0:
        case 1:
            return Predicate(depth);
        case 2:
            return Condition(depth + 1) + " AND " + Condition(depth + 1);
        case 3:
            return Condition(depth + 1) + " OR " + Condition(depth + 1);
        case 4:
            return "(" + Condition(depth + 1) + ")";
        default:
            return "NOT " + Predicate(depth);
        }
    }

    std::uint32_t m_state;
    // Set by Valid() before any clause is made; the clause makers only read it.
    std::uint32_t m_scope = 0;
};

// The corpus of the tests: every fifth statement broken.
inline std::vector<std::string> MakeSelectCorpus(std::uint32_t seed = 20261227, int count = 500)
{
    SelectCorpus corpus(seed);
    std::vector<std::string> out;
    // Indexes 4, 9, 14 and so on are broken: 100 of the default 500. One generator makes them all,
    // so a smaller count with the same seed gives the beginning of the same list.
    for (int i = 0; i < count; ++i)
        out.push_back(i % 5 == 4 ? corpus.Broken() : corpus.Valid());
    return out;
}
} // namespace enginetest
