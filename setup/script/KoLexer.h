// The setup script lexer: turns the bytes of a stream into tokens.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <cstddef>
#include <memory>
#include <string>

class LuStream;

// Token kinds. The keyword kinds other than End are the object-kind codes of the script objects.
enum class KoTokenKind : LONG
{
    None = 0,
    LexError = 1,
    EndOfInput = 2,
    Integer = 3,
    StringConst = 4,
    Identifier = 5,
    Comma = 6,
    Semicolon = 7,
    Equals = 8,
    LeftParen = 9,
    RightParen = 10,
    Module = 11,
    Directory = 12,
    File = 13,
    DataCarrier = 14,
    Folder = 15,
    FolderItem = 16,
    Profile = 17,
    ProfileItem = 18,
    Procedure = 19,
    RegistryItem = 20,
    RegistryArea = 21,
    End = 22,
    Os2Creator = 23,
    Os2Template = 24,
    Os2Class = 25,
    UnixHardLink = 26,
    Installation = 27
};

// True for the keywords that begin an object (every keyword but End).
bool IsObjectKeyword(KoTokenKind kind);
// The kind of the keyword with this name, or Identifier when the name is no keyword.
KoTokenKind FindKeyword(const char* name);

// Sub-codes of a LexError token.
enum : LONG
{
    KO_LEX_BAD_STRING_CHAR = 1, // a character not allowed inside a string or block
    KO_LEX_BAD_BEGIN = 2        // a character that cannot begin a token
};

struct KoToken
{
    KoTokenKind kind = KoTokenKind::None;
    // The sub-code of a LexError token; 0 for every other token.
    LONG value = 0;
    // The digits, the string or block contents, the name, the punctuation character; for a lexical
    // error the offending character, or the string text read before it.
    String text;
};

class KoLexer
{
public:
    explicit KoLexer(LuStream& stream);
    // Puts the stream back behind the last character scanned.
    ~KoLexer();

    KoLexer(const KoLexer&) = delete;
    KoLexer& operator=(const KoLexer&) = delete;

    // The token returned stays as it was through the next call (a later one may overwrite it),
    // so a caller can keep the previous token at hand without copying its text.
    const KoToken& NextToken();
    // Scans the first token when nothing has been scanned yet.
    const KoToken& CurrentToken() { return m_token->kind == KoTokenKind::None ? NextToken() : *m_token; }
    // The line on which the lexer stands after the last scanned token.
    LONG GetLine() const { return m_line; }

private:
    char ReadChar()
    {
        if (m_next == m_end && !Refill())
            return m_char = 0;
        return m_char = *m_next++;
    }
    // Reads the next window of the stream; false when it gave nothing more.
    bool Refill();

    // Each scan gives the token it set.
    // The token from the next character on (the first one when nothing was read yet).
    const KoToken& ScanFromNext();
    // The token from the character c (m_char) on, blanks first.
    const KoToken& ScanFrom(char c);
    const KoToken& ScanNumber();
    const KoToken& ScanName();
    // A name that reaches the window's end, collected across windows.
    const KoToken& ScanNameOnward();
    // The name of len characters just scanned: a keyword, a name met lately, or a new one.
    const KoToken& SetNameToken(const char* name, std::size_t len);
    // The token with the text of the same kind met lately, in the slots from First on, when its
    // text is that one; else a new text, which then takes that place.
    template <std::size_t First, std::size_t Slots>
    const KoToken& SetRecentToken(KoTokenKind kind, const char* text, std::size_t len);
    // SetRecentToken once the recent tokens are made (on the first shared text).
    template <std::size_t First, std::size_t Slots>
    const KoToken& FirstRecentToken(KoTokenKind kind, const char* text, std::size_t len);
    // The token with a new text, which takes the place of the older one of the set.
    const KoToken& NewRecentText(KoTokenKind kind, const char* text, std::size_t len, std::size_t set,
                                 unsigned long long key);
    // A quoted string (closed by ") or a brace block (closed by }).
    const KoToken& ScanString(bool block);
    void SetToken(KoTokenKind kind, LONG value);
    // The slot for a token of a new text.
    KoToken* FreshSlot();
    // Of the slots from first on, one for a number or a collected text of len characters.
    KoToken* ReusableSlot(std::size_t first, std::size_t len);
    // The current token's text becomes the len characters (no 0 among them).
    void PutText(const char* text, std::size_t len);
    // A number of len digits (1 or more) taken from the window.
    void SetNumberToken(const char* digits, std::size_t len);
    // The token with a text of len characters (1 or more, fewer than a String's limit).
    void SetTextToken(KoTokenKind kind, const char* text, std::size_t len);
    void Append(char c);
    template <class Test> void AppendRun(Test test);
    void SkipBlanks();
    // Halves the run of backslashes at the end of the text collected so far.
    void HalveBackslashRun();

    LuStream& m_stream;
    char m_char = 0;
    bool m_started = false;
    // The tokens whose texts are not shared: a text too long to share goes to one of two slots
    // of its own, a number to one of the four after those and a text collected in pieces to one
    // of the last four, whose buffers nobody else holds most often. None goes to the slot of the
    // token returned last, which stays as it was. A token of a shared text is the table's own
    // token of that text (below).
    static constexpr std::size_t kReusableSlots = 4;
    KoToken m_tokens[2 + 2 * kReusableSlots];
    KoToken* m_token = &m_tokens[0];
    // For the groups of number and collected-text slots, the one taken last in turn.
    BYTE m_turn[2] = {};
    LONG m_line = 1;
    // Text of the token being scanned; reused so that scanning allocates only the token's String.
    std::string m_scratch;
    // The stream is read a window at a time, with a 0 behind what was read; m_next is the
    // character after m_char.
    std::unique_ptr<char[]> m_window;
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    // The last window read left the stream in its error or end-of-file state.
    bool m_streamDone = false;
    // A character could not be read: the end of input.
    bool m_atEnd = false;
    // One token for each keyword and punctuation character, and for the names and the plain
    // quoted strings met lately (by a hash of their text, the later one taking the place),
    // returned for every token of its text, so that the tokens of one text share it: property
    // names, references, dates and common values repeat, identifiers of objects and file names
    // mostly do not. A recent token gives way only as the older of its pair, so never to the
    // next token: the one returned last is the newer of its pair.
    static constexpr std::size_t kNameSlots = 512;
    static constexpr std::size_t kStringSlots = 256;
    KoToken m_keywordTokens[17];
    KoToken m_punctuationTokens[5];
    std::unique_ptr<KoToken[]> m_recent;
    // By slot, the hash of the text above its length.
    std::unique_ptr<unsigned long long[]> m_recentKeys;
    // For each pair of slots of m_recent, the one met last.
    std::unique_ptr<BYTE[]> m_recentNewer;
};
