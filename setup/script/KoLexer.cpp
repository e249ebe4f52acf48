#include "setup/script/KoLexer.h"

#include "tools/stream/LuStream.h"

#include <cstring>

namespace
{
struct Keyword
{
    const char* name;
    KoTokenKind kind;
};

// Sorted by name in byte order for the search by halving.
constexpr Keyword kKeywords[] = {
    {"DataCarrier", KoTokenKind::DataCarrier},
    {"Directory", KoTokenKind::Directory},
    {"End", KoTokenKind::End},
    {"File", KoTokenKind::File},
    {"Folder", KoTokenKind::Folder},
    {"FolderItem", KoTokenKind::FolderItem},
    {"Installation", KoTokenKind::Installation},
    {"Module", KoTokenKind::Module},
    {"Os2Class", KoTokenKind::Os2Class},
    {"Os2Creator", KoTokenKind::Os2Creator},
    {"Os2Template", KoTokenKind::Os2Template},
    {"Procedure", KoTokenKind::Procedure},
    {"Profile", KoTokenKind::Profile},
    {"ProfileItem", KoTokenKind::ProfileItem},
    {"RegistryArea", KoTokenKind::RegistryArea},
    {"RegistryItem", KoTokenKind::RegistryItem},
    {"UnixHardLink", KoTokenKind::UnixHardLink},
};
constexpr int kKeywordCount = sizeof(kKeywords) / sizeof(kKeywords[0]);

constexpr int CompareBytes(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca != cb || ca == 0)
            return ca < cb ? -1 : (ca > cb ? 1 : 0);
    }
}

constexpr bool KeywordsSorted()
{
    for (int i = 1; i < kKeywordCount; ++i)
        if (CompareBytes(kKeywords[i - 1].name, kKeywords[i].name) >= 0)
            return false;
    return true;
}
static_assert(kKeywordCount == 17 && KeywordsSorted(), "the keyword search needs the names sorted");

// The place of the keyword in the table, or -1.
int KeywordIndex(const char* name)
{
    int low = 0, high = kKeywordCount - 1;
    while (low <= high)
    {
        int middle = (low + high) / 2;
        int cmp = CompareBytes(name, kKeywords[middle].name);
        if (cmp == 0)
            return middle;
        if (cmp < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

KoTokenKind LookupKeyword(const char* name)
{
    const int index = KeywordIndex(name);
    return index < 0 ? KoTokenKind::Identifier : kKeywords[index].kind;
}

// The standard character classes of the byte value; bytes 0x80-0xFF belong to none.
inline bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

// What a String can hold; the rest of a longer token is read but dropped.
constexpr std::size_t kMaxTokenText = 65530;
} // namespace

KoTokenKind FindKeyword(const char* name)
{
    return LookupKeyword(name);
}

bool IsObjectKeyword(KoTokenKind kind)
{
    LONG k = static_cast<LONG>(kind);
    return k >= static_cast<LONG>(KoTokenKind::Module) && k <= static_cast<LONG>(KoTokenKind::Installation) &&
           kind != KoTokenKind::End;
}

namespace
{
constexpr ULONG kWindowSize = 16384;
} // namespace

KoLexer::KoLexer(LuStream& stream) : m_stream(stream)
{
    for (int i = 0; i < kKeywordCount; ++i)
        m_keywordTexts[i] = String(kKeywords[i].name);
    const char punctuation[] = "(),;=";
    for (int i = 0; i < 5; ++i)
        m_punctuation[i] = String(punctuation[i]);
}

KoLexer::~KoLexer()
{
    if (m_next != m_end)
        m_stream.Seek(m_stream.Tell() - static_cast<ULONG>(m_end - m_next));
}

bool KoLexer::Refill()
{
    // A failed read is the end for good, as it was when every character was read alone.
    // A stream already in its error state gives nothing: each character read alone would have
    // been the end of input.
    if (m_streamDone || m_atEnd || m_stream.GetError() != 0)
    {
        m_atEnd = true;
        return false;
    }
    if (!m_window)
        m_window = std::make_unique<char[]>(kWindowSize);
    const ULONG n = m_stream.Read(m_window.get(), kWindowSize);
    m_streamDone = m_stream.GetError() != 0 || m_stream.IsEof();
    m_next = m_window.get();
    m_end = m_next + (n < kWindowSize ? n : kWindowSize);
    if (m_next == m_end)
    {
        m_atEnd = true;
        return false;
    }
    return true;
}

char KoLexer::PeekChar()
{
    if (!m_started)
    {
        m_started = true;
        ReadChar();
    }
    return m_char;
}

const KoToken& KoLexer::CurrentToken()
{
    if (m_token.kind == KoTokenKind::None)
        NextToken();
    return m_token;
}

void KoLexer::Append(char c)
{
    // A 0 byte adds nothing, as appending character 0 to a String does.
    if (c != 0 && m_scratch.size() < kMaxTokenText)
        m_scratch.push_back(c);
}

void KoLexer::HalveBackslashRun()
{
    // The backslashes before a closing character were written doubled, so that the last one
    // does not escape it; the run collected is always even.
    std::size_t run = 0;
    while (run < m_scratch.size() && m_scratch[m_scratch.size() - 1 - run] == '\\')
        ++run;
    m_scratch.resize(m_scratch.size() - run / 2);
}

void KoLexer::SetSharedToken(KoTokenKind kind, const String& text)
{
    m_token.kind = kind;
    m_token.value = 0;
    m_token.text = text;
}

void KoLexer::SetToken(KoTokenKind kind, LONG value)
{
    m_token.kind = kind;
    m_token.value = value;
    m_token.text = String(m_scratch.data(), static_cast<USHORT>(m_scratch.size()));
}

const KoToken& KoLexer::NextToken()
{
    m_scratch.clear();
    char c = PeekChar();
    while (IsBlank(c))
    {
        if (c == '\n')
            ++m_line;
        c = ReadChar();
    }

    if (m_atEnd)
        SetToken(KoTokenKind::EndOfInput, 0);
    else if (IsDigit(c))
        ScanNumber();
    else if (c == '"')
        ScanString(false);
    else if (c == '{')
        ScanString(true);
    else if (IsLetter(c))
        ScanName();
    else
    {
        KoTokenKind kind = KoTokenKind::LexError;
        int shared = -1;
        switch (c)
        {
        case '(':
            kind = KoTokenKind::LeftParen, shared = 0;
            break;
        case ')':
            kind = KoTokenKind::RightParen, shared = 1;
            break;
        case ',':
            kind = KoTokenKind::Comma, shared = 2;
            break;
        case ';':
            kind = KoTokenKind::Semicolon, shared = 3;
            break;
        case '=':
            kind = KoTokenKind::Equals, shared = 4;
            break;
        default:
            break;
        }
        ReadChar();
        if (shared >= 0)
            SetSharedToken(kind, m_punctuation[shared]);
        else
        {
            Append(c);
            SetToken(kind, KO_LEX_BAD_BEGIN);
        }
    }
    return m_token;
}

void KoLexer::ScanNumber()
{
    for (char c = m_char; IsDigit(c); c = ReadChar())
        Append(c);
    SetToken(KoTokenKind::Integer, 0);
}

void KoLexer::ScanName()
{
    for (char c = m_char; IsNameChar(c); c = ReadChar())
        Append(c);
    const int keyword = KeywordIndex(m_scratch.c_str());
    if (keyword >= 0)
        return SetSharedToken(kKeywords[keyword].kind, m_keywordTexts[keyword]);
    // FNV-1a over the text.
    ULONG hash = 2166136261u;
    for (char c : m_scratch)
        hash = (hash ^ static_cast<BYTE>(c)) * 16777619u;
    if (!m_names)
        m_names = std::make_unique<String[]>(kNameSlots);
    String& slot = m_names[hash % kNameSlots];
    if (slot.Len() == m_scratch.size() && std::memcmp(slot.GetStr(), m_scratch.data(), m_scratch.size()) == 0)
        return SetSharedToken(KoTokenKind::Identifier, slot);
    SetToken(KoTokenKind::Identifier, 0);
    // A name that had to be cut to the longest String is not shared.
    if (m_token.text.Len() == m_scratch.size())
        slot = m_token.text;
}

void KoLexer::ScanString(bool block)
{
    const char close = block ? '}' : '"';
    bool escaped = false;
    // The opening quote or brace is skipped.
    for (char c = ReadChar();; c = ReadChar())
    {
        if (c == close && !escaped)
        {
            HalveBackslashRun();
            ReadChar();
            SetToken(KoTokenKind::StringConst, 0);
            return;
        }
        bool allowed = c == '\t' || (block && (c == '\n' || c == '\r'));
        if (!allowed && !String::IsPrintable(c, CHARSET_SYSTEM))
        {
            // The offending character stays unread: a line end still counts its line, and the
            // 0 of the end of input gives EndOfInput next.
            SetToken(KoTokenKind::LexError, KO_LEX_BAD_STRING_CHAR);
            return;
        }
        if (c == '\n')
            ++m_line;
        if (escaped)
        {
            if (c != close)
                Append('\\');
            else
                HalveBackslashRun();
            Append(c);
            escaped = false;
        }
        else if (c == '\\')
            escaped = true;
        else if (c != '\r')
            Append(c);
    }
}
