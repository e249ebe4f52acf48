// Feeds arbitrary bytes to the script parser with the builder's recovery loop, and checks that the
// callbacks keep to the grammar and that report lines stay within the text; and that the lexer
// reads the same tokens when blanks in front move the text to other places of its read windows.
#include "setup/script/KoLexer.h"
#include "setup/script/KoParser.h"

#include "tools/stream/LuMemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
class CheckingParser : public KoParser
{
public:
    CheckingParser(LuStream& stream, LONG lines) : KoParser(stream), m_lines(lines) {}

    void BeginObject(KoTokenKind kind, const String&) override
    {
        Check(!m_inObject && IsObjectKeyword(kind));
        m_inObject = true;
        m_inProperty = false;
    }
    void EndObject() override
    {
        Check(m_inObject);
        m_inObject = false;
    }
    void BeginProperty(const String& name, LONG) override
    {
        Check(m_inObject && name.Len() != 0);
        m_inProperty = true;
    }
    void SetInteger(LONG) override { Check(m_inProperty); }
    void SetString(const String&) override { Check(m_inProperty); }
    void SetIdentifier(const String& value) override { Check(m_inProperty && value.Len() != 0); }
    void ListInteger(LONG) override { Check(m_inProperty); }
    void ListString(const String&) override { Check(m_inProperty); }
    void ListIdentifier(const String& value) override { Check(m_inProperty && value.Len() != 0); }
    void Error(LONG line, const String& head, const String&) override
    {
        Check(line >= 1 && line <= m_lines && head.Len() != 0);
    }

    // A half-read object is finished by the driver, as the builder does.
    void FinishObject() { m_inObject = false; }

private:
    static void Check(bool ok)
    {
        if (!ok)
            std::abort();
    }

    LONG m_lines;
    bool m_inObject = false;
    bool m_inProperty = false;
};
struct Token
{
    KoTokenKind kind;
    LONG value;
    std::string text;
    LONG line;
    bool operator==(const Token&) const = default;
};

// Every token of the text behind pad blanks, up to the end of input.
std::vector<Token> Tokens(const std::vector<char>& text, std::size_t pad)
{
    std::vector<char> shifted(pad, ' ');
    shifted.insert(shifted.end(), text.begin(), text.end());
    LuMemoryStream stream(shifted.data(), ULONG(shifted.size()), StreamRead);
    KoLexer lexer(stream);
    std::vector<Token> tokens;
    for (;;)
    {
        const KoToken& t = lexer.NextToken();
        tokens.push_back({t.kind, t.value, std::string(t.text.GetStr(), t.text.Len()), lexer.GetLine()});
        if (t.kind == KoTokenKind::EndOfInput)
            return tokens;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> text(data, data + size);
    LONG lines = 1;
    for (char c : text)
        lines += c == '\n';
    LuMemoryStream stream(text.data(), ULONG(text.size()), StreamRead);
    CheckingParser parser(stream, lines);
    // Every recovery consumes at least one token, so the loop ends with the input.
    while (!parser.ParseObjects())
    {
        parser.SkipToEnd();
        parser.FinishObject();
        parser.ResetError();
    }
    // The lexer reads 16 KB windows; the shift takes each size of input to another place in them.
    constexpr std::size_t kWindow = 16384;
    if (Tokens(text, 0) != Tokens(text, 1 + size * 7919 % kWindow))
        std::abort();
    return 0;
}
