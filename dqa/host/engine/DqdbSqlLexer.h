// The engine's SQL tokens: names, keywords, literals, operators and punctuation, with comments
// and blanks skipped. Internal to the parser and the single-statement check.
#pragma once

#include "dqa/host/engine/DqdbParseNode.h"

#include <cstddef>
#include <string>

struct DqdbToken
{
    enum Kind
    {
        END,
        NAME,
        KEYWORD,
        OPERATOR,
        COMPARISON,
        PARAMETER,
        STRING,
        INTEGER,
        APPROX,
        PUNCT,
        BAD // a character or an open quote or comment the language has no place for
    };
    Kind kind = END;
    USHORT keyword = 0;
    std::size_t start = 0;
    std::size_t len = 0;
    bool decoded = false; // text holds the value (quotes removed); else the source bytes are it
    std::string text;
};

class DqdbSqlLexer
{
public:
    DqdbSqlLexer(const char* text, std::size_t len) : m_text(text), m_len(len) {}
    // The next token; END at the end of the text.
    void Next(DqdbToken& token);
    std::size_t Offset() const { return m_pos; }

    static USHORT KeywordId(const char* word, std::size_t len);

private:
    void SkipBlanks();

    const char* m_text;
    std::size_t m_len;
    std::size_t m_pos = 0;
};
