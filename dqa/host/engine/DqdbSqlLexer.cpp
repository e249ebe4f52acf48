/*
 * Cuts SQL text into tokens one at a time, on request. Each call to Next skips blanks and
 * comments, picks the token kind from the first byte, and moves the read position past the token,
 * so the position is the only state carried from call to call. Unquoted words are looked up in the
 * sorted keyword table and become names if they are not found. Malformed input gives a BAD token
 * instead of an error, and that token still covers at least one byte, so a caller that reads on
 * reaches END.
 */
#include "dqa/host/engine/DqdbSqlLexer.h"

#include "dqa/host/engine/DqdbParser.h"

#include <cstring>

namespace
{
struct KeywordEntry
{
    const char* word;
    USHORT id;
};

// Sorted by word for the binary search.
const KeywordEntry kKeywords[] = {
    {"ALL", DQDB_KW_ALL},       {"AND", DQDB_KW_AND},         {"AS", DQDB_KW_AS},
    {"ASC", DQDB_KW_ASC},       {"BETWEEN", DQDB_KW_BETWEEN}, {"BY", DQDB_KW_BY},
    {"CROSS", DQDB_KW_CROSS},   {"DESC", DQDB_KW_DESC},       {"DISTINCT", DQDB_KW_DISTINCT},
    {"ESCAPE", DQDB_KW_ESCAPE}, {"EXISTS", DQDB_KW_EXISTS},   {"FROM", DQDB_KW_FROM},
    {"GROUP", DQDB_KW_GROUP},   {"HAVING", DQDB_KW_HAVING},   {"IN", DQDB_KW_IN},
    {"INNER", DQDB_KW_INNER},   {"IS", DQDB_KW_IS},           {"JOIN", DQDB_KW_JOIN},
    {"LEFT", DQDB_KW_LEFT},     {"LIKE", DQDB_KW_LIKE},       {"LIMIT", DQDB_KW_LIMIT},
    {"NOT", DQDB_KW_NOT},       {"NULL", DQDB_KW_NULL},       {"OFFSET", DQDB_KW_OFFSET},
    {"ON", DQDB_KW_ON},         {"OR", DQDB_KW_OR},           {"ORDER", DQDB_KW_ORDER},
    {"OUTER", DQDB_KW_OUTER},   {"SELECT", DQDB_KW_SELECT},   {"WHERE", DQDB_KW_WHERE},
};

bool IsNameStart(unsigned char c)
{
    // Every byte from 0x80 up counts as a letter, so a UTF-8 name stays in one piece without being
    // decoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Orders a table word against the text as strcmp would, with the text raised to upper case. The
// text has a length and no terminating zero, so the two ends are tested separately: "AS" against
// "asc" gives -1 inside the loop, "ASC" against "as" gives 1 after it.
int CompareWord(const char* word, const char* text, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i)
    {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (word[i] == 0)
            return -1;
        if (word[i] != c)
            return word[i] < c ? -1 : 1;
    }
    return word[len] == 0 ? 0 : 1;
}
} // namespace

USHORT DqdbSqlLexer::KeywordId(const char* word, std::size_t len)
{
    // The shortest keywords have 2 letters and the longest, DISTINCT, has 8. A longer word added
    // to the table is not found until this limit is raised.
    if (len < 2 || len > 8)
        return 0;
    std::size_t lo = 0, hi = sizeof kKeywords / sizeof kKeywords[0];
    while (lo < hi)
    {
        const std::size_t mid = (lo + hi) / 2;
        const int c = CompareWord(kKeywords[mid].word, word, len);
        if (c == 0)
            return kKeywords[mid].id;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

void DqdbSqlLexer::SkipBlanks()
{
    while (m_pos < m_len)
    {
        const char c = m_text[m_pos];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            ++m_pos;
        else if (c == '-' && m_pos + 1 < m_len && m_text[m_pos + 1] == '-')
        {
            // Stops on the newline itself, which the outer loop then skips as a blank.
            while (m_pos < m_len && m_text[m_pos] != '\n')
                ++m_pos;
        }
        else if (c == '/' && m_pos + 1 < m_len && m_text[m_pos + 1] == '*')
        {
            // An open comment runs to the end of the text, as SQLite reads it.
            const char* close = nullptr;
            for (std::size_t i = m_pos + 2; i + 1 < m_len; ++i)
                if (m_text[i] == '*' && m_text[i + 1] == '/')
                {
                    close = m_text + i;
                    break;
                }
            m_pos = close ? static_cast<std::size_t>(close - m_text) + 2 : m_len;
        }
        else
            break;
    }
}

void DqdbSqlLexer::Next(DqdbToken& token)
{
    SkipBlanks();
    token.keyword = 0;
    token.decoded = false;
    token.start = m_pos;
    token.len = 0;
    if (m_pos >= m_len)
    {
        token.kind = DqdbToken::END;
        return;
    }
    const char* p = m_text + m_pos;
    const std::size_t rest = m_len - m_pos;
    const unsigned char c = static_cast<unsigned char>(*p);
    // Moves m_pos but not p, which keeps pointing at the start of the token.
    auto take = [&](DqdbToken::Kind kind, std::size_t n)
    {
        token.kind = kind;
        token.len = n;
        m_pos += n;
    };
    if (IsNameStart(c))
    {
        std::size_t n = 1;
        while (n < rest && IsNameChar(static_cast<unsigned char>(p[n])))
            ++n;
        // Only unquoted words are looked up, so "select" in double quotes remains a NAME.
        token.keyword = KeywordId(p, n);
        take(token.keyword ? DqdbToken::KEYWORD : DqdbToken::NAME, n);
        return;
    }
    if (IsDigit(c) || (c == '.' && rest > 1 && IsDigit(static_cast<unsigned char>(p[1]))))
    {
        std::size_t n = 0;
        bool approx = false;
        if (c == '0' && rest > 2 && (p[1] == 'x' || p[1] == 'X'))
        {
            n = 2;
            // strchr also finds the terminating zero of its list, so the second test is what stops
            // the scan at a zero byte.
            while (n < rest && std::strchr("0123456789abcdefABCDEF", p[n]) && p[n])
                ++n;
            if (n == 2)
                return take(DqdbToken::BAD, n);
        }
        else
        {
            while (n < rest && IsDigit(static_cast<unsigned char>(p[n])))
                ++n;
            if (n < rest && p[n] == '.')
            {
                approx = true;
                ++n;
                while (n < rest && IsDigit(static_cast<unsigned char>(p[n])))
                    ++n;
            }
            if (n < rest && (p[n] == 'e' || p[n] == 'E'))
            {
                // A separate index looks past the sign for a digit: "1e+5" is one APPROX token of
                // length 4, while "1e+" is BAD with length 3.
                std::size_t e = n + 1;
                if (e < rest && (p[e] == '+' || p[e] == '-'))
                    ++e;
                if (e >= rest || !IsDigit(static_cast<unsigned char>(p[e])))
                    return take(DqdbToken::BAD, e);
                while (e < rest && IsDigit(static_cast<unsigned char>(p[e])))
                    ++e;
                n = e;
                approx = true;
            }
        }
        // "12abc" is no number and no name.
        if (n < rest && IsNameChar(static_cast<unsigned char>(p[n])))
            return take(DqdbToken::BAD, n + 1);
        return take(approx ? DqdbToken::APPROX : DqdbToken::INTEGER, n);
    }
    if (c == '\'' || c == '"' || c == '`' || c == '[')
    {
        const char close = c == '[' ? ']' : static_cast<char>(c);
        // The text is cleared only here, so for a token that is not decoded it may still hold the
        // value of an earlier one.
        token.text.clear();
        std::size_t n = 1;
        for (;;)
        {
            // Without a closing quote the BAD token takes all the remaining text.
            if (n >= rest)
                return take(DqdbToken::BAD, n);
            if (p[n] == close)
            {
                // A doubled quote stands for one: 'it''s' has length 7 and the value it's.
                // Brackets have no such escape, so the first ] ends the name.
                if (close != ']' && n + 1 < rest && p[n + 1] == close)
                {
                    token.text += close;
                    n += 2;
                    continue;
                }
                ++n;
                break;
            }
            token.text += p[n++];
        }
        token.decoded = true;
        return take(c == '\'' ? DqdbToken::STRING : DqdbToken::NAME, n);
    }
    // Zero at the end of the text, so no two-character operator can match there.
    const char d = rest > 1 ? p[1] : 0;
    switch (c)
    {
    case '=':
        return take(DqdbToken::COMPARISON, d == '=' ? 2 : 1);
    case '<':
        return take(DqdbToken::COMPARISON, d == '=' || d == '>' ? 2 : 1);
    case '>':
        return take(DqdbToken::COMPARISON, d == '=' ? 2 : 1);
    case '!':
        return d == '=' ? take(DqdbToken::COMPARISON, 2) : take(DqdbToken::BAD, 1);
    case '|':
        return d == '|' ? take(DqdbToken::OPERATOR, 2) : take(DqdbToken::BAD, 1);
    case '+':
    case '-':
    case '/':
    case '%':
        return take(DqdbToken::OPERATOR, 1);
    case '?':
        return take(DqdbToken::PARAMETER, 1);
    case '(':
    case ')':
    case ',':
    case '.':
    // The star is PUNCT even where it multiplies, so a test for OPERATOR alone misses it.
    case '*':
    case ';':
        return take(DqdbToken::PUNCT, 1);
    default:
        return take(DqdbToken::BAD, 1);
    }
}
