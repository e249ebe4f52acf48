/*
 * Turns the text of a resource source into tokens and encodes values as record bytes. Each call of
 * Next() first drops blanks, commas and comments through Skip(), stamps the token with the current
 * line, then picks a reader by the first character. m_at and m_line are the shared state and move
 * only forward; at the end of the text Next() keeps returning an End token. A malformed token
 * leaves through Fail(), which throws a Failure carrying the line.
 */
#include "gui/tools/rc/Lexer.h"

#include <cctype>
#include <cstdio>

namespace lurc
{
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string bytes;
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    // fread gives a short count both at the end and on an error, so ferror must be asked while the
    // stream is still open.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return bytes;
}

Token Lexer::Next()
{
    Skip();
    Token t;
    t.line = m_line;
    if (m_at >= m_src.size())
        return t;
    const char c = m_src[m_at];
    if (c == '{' || c == '}' || c == '|')
    {
        ++m_at;
        t.kind = c == '{' ? Tok::Open : c == '}' ? Tok::Close : Tok::Bar;
        return t;
    }
    if (c == '"')
        return ReadText(t);
    if (c == '-' || (c >= '0' && c <= '9'))
        return ReadNumber(t);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
    {
        while (m_at < m_src.size() &&
               (std::isalnum(static_cast<unsigned char>(m_src[m_at])) || m_src[m_at] == '_'))
            t.text += m_src[m_at++];
        t.kind = Tok::Name;
        return t;
    }
    Fail(std::string("unexpected character '") + c + "'");
}

void Lexer::Fail(const std::string& what) const
{
    throw Failure{"line " + std::to_string(m_line) + ": " + what};
}

void Lexer::Skip()
{
    while (m_at < m_src.size())
    {
        const char c = m_src[m_at];
        if (c == '#')
            while (m_at < m_src.size() && m_src[m_at] != '\n')
                ++m_at;
        else if (c == '\n')
            ++m_line, ++m_at;
        else if (std::isspace(static_cast<unsigned char>(c)) || c == ',')
            ++m_at;
        else
            break;
    }
}

Token Lexer::ReadText(Token& t)
{
    ++m_at;
    while (true)
    {
        if (m_at >= m_src.size() || m_src[m_at] == '\n')
            Fail("text without its closing quote");
        char c = m_src[m_at++];
        if (c == '"')
            break;
        if (c == '\\')
        {
            if (m_at >= m_src.size())
                Fail("text without its closing quote");
            const char e = m_src[m_at++];
            if (e == 'n')
                c = '\n';
            else if (e == 't')
                c = '\t';
            else if (e == 'x')
            {
                if (m_at + 2 > m_src.size() || !std::isxdigit(static_cast<unsigned char>(m_src[m_at])) ||
                    !std::isxdigit(static_cast<unsigned char>(m_src[m_at + 1])))
                    Fail("\\x needs two hex digits");
                // Exactly two digits are taken: \x414 gives 'A' followed by the character 4.
                c = static_cast<char>(std::stoi(m_src.substr(m_at, 2), nullptr, 16));
                m_at += 2;
            }
            else
                c = e;
        }
        // Tested after the escapes, so \x00 is refused too; PutText ends a text with a NUL, and
        // one inside would end it early.
        if (c == '\0')
            Fail("a text cannot hold a NUL");
        t.text += c;
    }
    t.kind = Tok::Text;
    return t;
}

Token Lexer::ReadNumber(Token& t)
{
    const std::size_t start = m_at;
    if (m_src[m_at] == '-')
        ++m_at;
    // Letters are taken as well, so 0x1F stays one token and 12ab is refused below as a whole
    // instead of splitting in two.
    while (m_at < m_src.size() && std::isalnum(static_cast<unsigned char>(m_src[m_at])))
        ++m_at;
    const std::string text = m_src.substr(start, m_at - start);
    std::size_t used = 0;
    try
    {
        // Base 0 reads the prefix: 0x10 gives 16, 010 gives 8 and 10 gives 10. An overflow throws
        // and ends as a refusal.
        t.number = std::stoll(text, &used, 0);
    }
    catch (...)
    {
        used = 0;
    }
    if (used != text.size() || text == "-")
        Fail("not a number: " + text);
    t.kind = Tok::Number;
    return t;
}

void PutWord(Bytes& out, long long v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutLong(Bytes& out, long long v)
{
    const auto u = static_cast<std::uint32_t>(v);
    // 70000 is 0x11170 and comes out as 01 00 70 11.
    PutWord(out, u >> 16);
    PutWord(out, u & 0xFFFF);
}

void PutLong32(Bytes& out, std::uint32_t v)
{
    // 70000 comes out as 70 11 01 00.
    PutWord(out, v & 0xFFFF);
    PutWord(out, v >> 16);
}

void PutText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    // "ab" and its NUL make 3 bytes and get a fourth; "abc" makes 4 and gets none.
    if ((text.size() + 1) % 2)
        out.push_back(0);
}
} // namespace lurc
