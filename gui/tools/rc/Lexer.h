// The tokens of a resource source, and the byte encodings every record shares: little-endian
// words, 32-bit values as their high word first, texts ending in a NUL padded to a word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lurc
{
using Bytes = std::vector<std::uint8_t>;

// A refusal of the source: its line and what is wrong.
struct Failure
{
    std::string text;
};

enum class Tok
{
    Name,
    Number,
    Text,
    Open,
    Close,
    Bar, // '|' between the terms of a bit set
    End
};

struct Token
{
    Tok kind = Tok::End;
    std::string text;
    long long number = 0;
    int line = 0;
};

class Lexer
{
public:
    explicit Lexer(std::string source) : m_src(std::move(source)) {}

    Token Next();
    [[noreturn]] void Fail(const std::string& what) const;

private:
    void Skip();
    Token ReadText(Token& t);
    Token ReadNumber(Token& t);

    std::string m_src;
    std::size_t m_at = 0;
    int m_line = 1;
};

// A file's bytes; none when it cannot be opened or read (a directory, a read error).
std::optional<std::string> ReadWholeFile(const std::string& path);

void PutWord(Bytes& out, long long v);
// 32-bit values of a record: the high word first.
void PutLong(Bytes& out, long long v);
// Plain little-endian 32-bit values, for bitmap headers.
void PutLong32(Bytes& out, std::uint32_t v);
void PutText(Bytes& out, const std::string& text);
inline void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}
} // namespace lurc
