#include "setup/script/KoLexer.h"

#include "tools/stream/LuStream.h"

#include <algorithm>
#include <array>
#include <cstdint>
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
enum : BYTE
{
    kBlank = 1,
    kDigit = 2,
    kLetter = 4,
    kNameChar = 8
};

constexpr std::array<BYTE, 256> MakeClasses()
{
    std::array<BYTE, 256> classes{};
    for (int c = '\t'; c <= '\r'; ++c)
        classes[c] = kBlank;
    classes[' '] = kBlank;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kDigit | kNameChar;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = classes[c + ('a' - 'A')] = kLetter | kNameChar;
    classes['_'] = kNameChar;
    return classes;
}
constexpr std::array<BYTE, 256> kClasses = MakeClasses();

inline bool IsBlank(char c)
{
    return kClasses[static_cast<BYTE>(c)] & kBlank;
}
inline bool IsDigit(char c)
{
    return kClasses[static_cast<BYTE>(c)] & kDigit;
}
inline bool IsLetter(char c)
{
    return kClasses[static_cast<BYTE>(c)] & kLetter;
}
inline bool IsNameChar(char c)
{
    return kClasses[static_cast<BYTE>(c)] & kNameChar;
}

// The bytes at p as a number, read unaligned.
inline unsigned long long Load8(const char* p)
{
    unsigned long long word;
    std::memcpy(&word, p, 8);
    return word;
}

inline ULONG Load4(const char* p)
{
    ULONG word;
    std::memcpy(&word, p, 4);
    return word;
}

// The slot of a name among the names met lately: eight bytes at a time, the last (or only) few
// read as overlapping words, so that the hash of a name costs a multiplication per eight
// characters and no loop over its last ones.
inline ULONG NameHash(const char* name, std::size_t len)
{
    constexpr unsigned long long kMix = 0x9E3779B97F4A7C15ull;
    unsigned long long h = len * kMix;
    unsigned long long tail;
    if (len >= 8)
    {
        for (std::size_t i = 0; i + 8 < len; i += 8)
            h = (h ^ Load8(name + i)) * kMix;
        tail = Load8(name + len - 8);
    }
    else if (len >= 4)
        tail = Load4(name) | static_cast<unsigned long long>(Load4(name + len - 4)) << 32;
    else
        tail = static_cast<BYTE>(name[0]) | static_cast<ULONG>(static_cast<BYTE>(name[len / 2])) << 8 |
               static_cast<ULONG>(static_cast<BYTE>(name[len - 1])) << 16;
    h = (h ^ tail) * kMix;
    return static_cast<ULONG>(h >> 32);
}

// The len bytes (1 or more) at a and at b are the same: by words, the last ones overlapping,
// read within the len bytes only.
inline bool SameText(const char* a, const char* b, std::size_t len)
{
    if (len >= 8)
    {
        for (std::size_t i = 0; i + 8 < len; i += 8)
            if (Load8(a + i) != Load8(b + i))
                return false;
        return Load8(a + len - 8) == Load8(b + len - 8);
    }
    if (len >= 4)
        return Load4(a) == Load4(b) && Load4(a + len - 4) == Load4(b + len - 4);
    return a[0] == b[0] && a[len / 2] == b[len / 2] && a[len - 1] == b[len - 1];
}

// The punctuation characters in the order of the lexer's texts for them, and their kinds.
constexpr char kPunctuationChars[] = "(),;=";
constexpr KoTokenKind kPunctuationKinds[] = {KoTokenKind::LeftParen, KoTokenKind::RightParen,
                                             KoTokenKind::Comma, KoTokenKind::Semicolon, KoTokenKind::Equals};

// For each byte, 1 + its place in kPunctuationChars, or 0.
constexpr std::array<BYTE, 256> MakePunctuation()
{
    std::array<BYTE, 256> places{};
    for (int i = 0; i < 5; ++i)
        places[static_cast<BYTE>(kPunctuationChars[i])] = static_cast<BYTE>(i + 1);
    return places;
}
constexpr std::array<BYTE, 256> kPunctuation = MakePunctuation();

// For each first byte, bit n set when a keyword of n characters begins with it: most names are
// no keyword, and this tells at once.
constexpr std::array<ULONG, 256> MakeKeywordShapes()
{
    std::array<ULONG, 256> shapes{};
    for (const Keyword& k : kKeywords)
    {
        std::size_t len = 0;
        while (k.name[len])
            ++len;
        shapes[static_cast<BYTE>(k.name[0])] |= ULONG(1) << len;
    }
    return shapes;
}
constexpr std::array<ULONG, 256> kKeywordShapes = MakeKeywordShapes();

// The sorted table puts the keywords of one first byte together: for each first byte, the
// place of the first of them (the count is in the shapes).
constexpr std::array<BYTE, 256> MakeKeywordStarts()
{
    std::array<BYTE, 256> starts{};
    for (int i = kKeywordCount - 1; i >= 0; --i)
        starts[static_cast<BYTE>(kKeywords[i].name[0])] = static_cast<BYTE>(i);
    return starts;
}
constexpr std::array<BYTE, 256> kKeywordStarts = MakeKeywordStarts();

constexpr std::size_t TextLength(const char* text)
{
    std::size_t len = 0;
    while (text[len])
        ++len;
    return len;
}

constexpr std::array<BYTE, kKeywordCount> MakeKeywordLengths()
{
    std::array<BYTE, kKeywordCount> lengths{};
    for (int i = 0; i < kKeywordCount; ++i)
        lengths[i] = static_cast<BYTE>(TextLength(kKeywords[i].name));
    return lengths;
}
constexpr std::array<BYTE, kKeywordCount> kKeywordLengths = MakeKeywordLengths();

// The place of the keyword spelt by the name of len characters (not terminated), or -1: the
// one or few keywords of its first byte and length are compared whole.
int KeywordIndex(const char* name, std::size_t len)
{
    const BYTE first = static_cast<BYTE>(name[0]);
    if (len >= 32 || !((kKeywordShapes[first] >> len) & 1))
        return -1;
    for (int i = kKeywordStarts[first]; i < kKeywordCount && kKeywords[i].name[0] == name[0]; ++i)
        if (kKeywordLengths[i] == len && SameText(kKeywords[i].name, name, len))
            return i;
    return -1;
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
        m_keywordTokens[i] = KoToken{kKeywords[i].kind, 0, String(kKeywords[i].name)};
    for (int i = 0; i < 5; ++i)
        m_punctuationTokens[i] = KoToken{kPunctuationKinds[i], 0, String(kPunctuationChars[i])};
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
        m_window = std::make_unique<char[]>(kWindowSize + 1);
    const ULONG n = m_stream.Read(m_window.get(), kWindowSize);
    m_streamDone = m_stream.GetError() != 0 || m_stream.IsEof();
    m_next = m_window.get();
    m_end = m_next + (n < kWindowSize ? n : kWindowSize);
    // The runs stop at the 0 behind the window as at a 0 of the text: no test passes it, so
    // they test the end only when they stop.
    m_window[m_end - m_next] = 0;
    if (m_next == m_end)
    {
        m_atEnd = true;
        return false;
    }
    return true;
}

void KoLexer::Append(char c)
{
    // A 0 byte adds nothing, as appending character 0 to a String does.
    if (c != 0 && m_scratch.size() < kMaxTokenText)
        m_scratch.push_back(c);
}

// m_char and the characters after it that pass the test (which 0 never does), a window's
// stretch at a time; m_char is then the first character that fails.
template <class Test> inline void KoLexer::AppendRun(Test test)
{
    for (;;)
    {
        // m_char was read from the window, just before m_next.
        const char* start = m_next - 1;
        const char* p = m_next;
        while (test(*p))
            ++p;
        const std::size_t room = kMaxTokenText - std::min(m_scratch.size(), kMaxTokenText);
        m_scratch.append(start, std::min(static_cast<std::size_t>(p - start), room));
        if (p != m_end)
        {
            m_char = *p;
            m_next = p + 1;
            return;
        }
        m_next = m_end;
        if (!test(ReadChar()))
            return;
    }
}

// Blanks from m_char on, counting the lines they end; m_char is then the first other character.
inline void KoLexer::SkipBlanks()
{
    do
    {
        LONG lines = m_char == '\n' ? 1 : 0;
        const char* p = m_next;
        while (IsBlank(*p))
            lines += *p++ == '\n' ? 1 : 0;
        m_line += lines;
        if (p != m_end)
        {
            m_char = *p;
            m_next = p + 1;
            return;
        }
        m_next = m_end;
    } while (IsBlank(ReadChar()));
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

KoToken* KoLexer::FreshSlot()
{
    KoToken* first = &m_tokens[0];
    return m_token == first ? first + 1 : first;
}

KoToken* KoLexer::ReusableSlot(std::size_t first, std::size_t len)
{
    // Of the group, one whose text has the new length, so that its buffer may take the new text
    // when nobody else holds it; else the next in turn. A script's lines repeat a few shapes, so
    // a group of four mostly holds a text of each length that comes.
    KoToken* group = &m_tokens[first];
    for (std::size_t i = 0; i < kReusableSlots; ++i)
        if (group[i].text.Len() == len && &group[i] != m_token)
            return &group[i];
    BYTE& turn = m_turn[first == 2 ? 0 : 1];
    turn = static_cast<BYTE>((turn + 1) % kReusableSlots);
    if (&group[turn] == m_token)
        turn = static_cast<BYTE>((turn + 1) % kReusableSlots);
    return &group[turn];
}

void KoLexer::SetTextToken(KoTokenKind kind, const char* text, std::size_t len)
{
    m_token = FreshSlot();
    m_token->kind = kind;
    m_token->value = 0;
    // Shorter than a window, so within what a String holds; never empty.
    std::memcpy(m_token->text.AllocStrBuf(static_cast<USHORT>(len)), text, len);
}

void KoLexer::SetToken(KoTokenKind kind, LONG value)
{
    m_token = ReusableSlot(2 + kReusableSlots, m_scratch.size());
    m_token->kind = kind;
    m_token->value = value;
    // The collected text holds no 0 byte and no more than a String holds.
    PutText(m_scratch.data(), m_scratch.size());
}

const KoToken& KoLexer::NextToken()
{
    // m_token stays on the token returned last until the new one is set. The frequent cases
    // are told here and handed on as the function's last act, so that this part needs no frame
    // of its own: blanks inside the window, names, punctuation and strings. The scans that
    // collect a text clear what the last one collected.
    if (!m_started) [[unlikely]]
        return ScanFromNext();
    char c = m_char;
    if (IsBlank(c))
    {
        LONG lines = c == '\n' ? 1 : 0;
        const char* p = m_next;
        while (IsBlank(*p))
            lines += *p++ == '\n' ? 1 : 0;
        m_line += lines;
        if (p == m_end)
        {
            m_next = m_end;
            return ScanFromNext();
        }
        c = m_char = *p;
        m_next = p + 1;
    }
    if (IsLetter(c))
        return ScanName();
    const BYTE punctuation = kPunctuation[static_cast<BYTE>(c)];
    if (punctuation != 0 && m_next != m_end)
    {
        m_char = *m_next++;
        m_token = &m_punctuationTokens[punctuation - 1];
        return *m_token;
    }
    if (c == '"')
        return ScanString(false);
    return ScanFrom(c);
}

const KoToken& KoLexer::ScanFromNext()
{
    m_started = true;
    return ScanFrom(ReadChar());
}

const KoToken& KoLexer::ScanFrom(char c)
{
    m_scratch.clear();
    if (IsBlank(c))
    {
        SkipBlanks();
        c = m_char;
    }
    // At the end of input the character is 0, which begins no token, so the end is tested only
    // where the lexical errors are.
    const BYTE punctuation = kPunctuation[static_cast<BYTE>(c)];
    if (IsLetter(c))
        return ScanName();
    if (punctuation != 0)
    {
        ReadChar();
        m_token = &m_punctuationTokens[punctuation - 1];
    }
    else if (c == '"')
        return ScanString(false);
    else if (c == '{')
        return ScanString(true);
    else if (IsDigit(c))
        return ScanNumber();
    else if (m_atEnd)
        SetToken(KoTokenKind::EndOfInput, 0);
    else
    {
        ReadChar();
        Append(c);
        SetToken(KoTokenKind::LexError, KO_LEX_BAD_BEGIN);
    }
    return *m_token;
}

const KoToken& KoLexer::ScanNumber()
{
    // As a name: taken from the window when it ends there.
    const char* start = m_next - 1;
    const char* p = m_next;
    while (IsDigit(*p))
        ++p;
    if (p == m_end)
    {
        m_scratch.clear();
        AppendRun(IsDigit);
        SetToken(KoTokenKind::Integer, 0);
        return *m_token;
    }
    m_char = *p;
    m_next = p + 1;
    SetNumberToken(start, static_cast<std::size_t>(p - start));
    return *m_token;
}

void KoLexer::SetNumberToken(const char* digits, std::size_t len)
{
    m_token = ReusableSlot(2, len);
    m_token->kind = KoTokenKind::Integer;
    m_token->value = 0;
    PutText(digits, std::min(len, kMaxTokenText));
}

void KoLexer::PutText(const char* text, std::size_t len)
{
    String& own = m_token->text;
    // A buffer of the same length is written over once it is the token's alone.
    char* buffer =
        len != 0 && own.Len() == len ? own.GetCharStr() : own.AllocStrBuf(static_cast<USHORT>(len));
    std::memcpy(buffer, text, len);
}

const KoToken& KoLexer::ScanName()
{
    // A name that ends inside the window is taken from there; one that may go on in the next
    // window is collected. The rarer cases are handed on as the last act, so that a name met
    // lately needs no frame.
    const char* start = m_next - 1;
    const char* p = m_next;
    while (IsNameChar(*p))
        ++p;
    if (p == m_end)
        return ScanNameOnward();
    m_char = *p;
    m_next = p + 1;
    return SetNameToken(start, static_cast<std::size_t>(p - start));
}

const KoToken& KoLexer::ScanNameOnward()
{
    m_scratch.clear();
    AppendRun(IsNameChar);
    return SetNameToken(m_scratch.data(), m_scratch.size());
}

inline const KoToken& KoLexer::SetNameToken(const char* name, std::size_t len)
{
    const int keyword = KeywordIndex(name, len);
    if (keyword >= 0)
    {
        m_token = &m_keywordTokens[keyword];
        return *m_token;
    }
    return SetRecentToken<0, kNameSlots>(KoTokenKind::Identifier, name, len);
}

template <std::size_t First, std::size_t Slots>
inline const KoToken& KoLexer::SetRecentToken(KoTokenKind kind, const char* text, std::size_t len)
{
    static_assert(Slots % 2 == 0 && ((Slots / 2) & (Slots / 2 - 1)) == 0, "a set is picked by a mask");
    if (!m_recent) [[unlikely]]
        return FirstRecentToken<First, Slots>(kind, text, len);
    // Two texts to a hash, the one used last kept when a third comes: two frequent texts of
    // one hash do not keep taking each other's place. The hash and length kept beside them
    // spare reading a text that cannot be the one (a key is never 0: a text is never empty).
    const ULONG hash = NameHash(text, len);
    const unsigned long long key = static_cast<unsigned long long>(hash) << 32 | len;
    const std::size_t set = First / 2 + (hash & (Slots / 2 - 1));
    KoToken* ways = &m_recent[2 * set];
    const unsigned long long* keys = &m_recentKeys[2 * set];
    for (BYTE way = 0; way < 2; ++way)
        if (keys[way] == key && SameText(ways[way].text.GetStr(), text, len))
        {
            m_recentNewer[set] = way;
            m_token = &ways[way];
            return *m_token;
        }
    return NewRecentText(kind, text, len, set, key);
}

template <std::size_t First, std::size_t Slots>
const KoToken& KoLexer::FirstRecentToken(KoTokenKind kind, const char* text, std::size_t len)
{
    m_recent = std::make_unique<KoToken[]>(kNameSlots + kStringSlots);
    for (std::size_t i = 0; i < kNameSlots + kStringSlots; ++i)
        m_recent[i].kind = i < kNameSlots ? KoTokenKind::Identifier : KoTokenKind::StringConst;
    m_recentKeys = std::make_unique<unsigned long long[]>(kNameSlots + kStringSlots);
    m_recentNewer = std::make_unique<BYTE[]>((kNameSlots + kStringSlots) / 2);
    return SetRecentToken<First, Slots>(kind, text, len);
}

const KoToken& KoLexer::NewRecentText(KoTokenKind kind, const char* text, std::size_t len, std::size_t set,
                                      unsigned long long key)
{
    // What a String holds of a longer text; such a cut text is not shared.
    if (len > kMaxTokenText)
    {
        SetTextToken(kind, text, kMaxTokenText);
        return *m_token;
    }
    // The older of the pair takes the new text; the buffer it gives up is read ahead of its
    // release (it is seldom in the cache by now).
    const BYTE older = static_cast<BYTE>(1 - m_recentNewer[set]);
    KoToken& token = m_recent[2 * set + older];
    __builtin_prefetch(token.text.GetStr(), 1);
    std::memcpy(token.text.AllocStrBuf(static_cast<USHORT>(len)), text, len);
    m_recentKeys[2 * set + older] = key;
    m_recentNewer[set] = older;
    m_token = &token;
    return *m_token;
}

const KoToken& KoLexer::ScanString(bool block)
{
    m_scratch.clear();
    const char close = block ? '}' : '"';
    bool escaped = false;
    // The opening quote or brace is skipped.
    // Printable characters other than the closing one and the backslash stand for themselves.
    const auto plain = [close](char c)
    {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b != 0x7F && c != close && c != '\\';
    };
    // The plain run at the start, when the window holds what follows it: a text closed there is
    // taken from the window, else the run is collected and the scan goes on behind it.
    const char* start = m_next;
    const char* p = start;
    while (plain(*p))
        ++p;
    char c;
    if (p == m_end)
        c = ReadChar();
    else
    {
        m_next = p + 1;
        if (*p == close && p != start)
        {
            // The text is taken before the character after the closing one is read: on the
            // window's last byte, that read refills the window the text lies in.
            const KoToken& token = SetRecentToken<kNameSlots, kStringSlots>(
                KoTokenKind::StringConst, start, static_cast<std::size_t>(p - start));
            ReadChar();
            return token;
        }
        m_scratch.append(start, p);
        c = m_char = *p;
    }
    for (;; c = ReadChar())
    {
        if (!escaped && plain(c))
        {
            AppendRun(plain);
            c = m_char;
        }
        if (c == close && !escaped)
        {
            HalveBackslashRun();
            ReadChar();
            SetToken(KoTokenKind::StringConst, 0);
            return *m_token;
        }
        bool allowed = c == '\t' || (block && (c == '\n' || c == '\r'));
        if (!allowed && !String::IsPrintable(c, CHARSET_SYSTEM))
        {
            // The offending character stays unread: a line end still counts its line, and the
            // 0 of the end of input gives EndOfInput next.
            SetToken(KoTokenKind::LexError, KO_LEX_BAD_STRING_CHAR);
            return *m_token;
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
