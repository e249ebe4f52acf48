// The setup script parser: checks the grammar by recursive descent and reports what it recognises
// through virtual callbacks. It builds nothing itself; a derived class does.
//
//   script   = { object } end-of-input
//   object   = object-keyword identifier { property } End
//   property = identifier [ "(" integer ")" ] "=" value ";"
//   value    = integer | string | identifier | list
//   list     = "(" [ item { "," item } ] [ "," ] ")"      item = integer | string | identifier
#pragma once

#include "setup/script/KoLexer.h"

#include <memory>

class LuStream;

class KoParser
{
public:
    // What a syntax error expected, the code passed to SyntaxError.
    enum Expected : LONG
    {
        ExpectDeclarator = 0,
        ExpectEnd = 1,
        ExpectLeftParen = 2,
        ExpectRightParen = 3,
        ExpectIdentifier = 4,
        ExpectEquals = 5,
        ExpectValue = 6,
        ExpectListItem = 7,
        ExpectInteger = 8,
        ExpectSemicolon = 9
    };

    explicit KoParser(LuStream& stream);
    virtual ~KoParser();

    KoParser(const KoParser&) = delete;
    KoParser& operator=(const KoParser&) = delete;

    // Parses objects until the end of input: true when it ended cleanly, false after a syntax
    // error, which has been reported.
    bool ParseObjects();
    // Recovery after a syntax error: skips past the next End (or to the end of input).
    void SkipToEnd();
    LONG GetLine() const { return m_lexer->GetLine(); }
    bool IsSyntaxError() const { return m_syntaxError; }

    virtual void BeginObject(KoTokenKind kind, const String& id);
    virtual void EndObject();
    // Called before the "=" is tested; index 0 when the property has none.
    virtual void BeginProperty(const String& name, LONG index);
    virtual void SetInteger(LONG value);
    virtual void SetString(const String& value);
    virtual void SetIdentifier(const String& value);
    virtual void ListInteger(LONG value);
    virtual void ListString(const String& value);
    virtual void ListIdentifier(const String& value);
    // Every report. The default shows "line <n>: <head> <text>" in an error box.
    virtual void Error(LONG line, const String& head, const String& text);
    virtual void ResetError();

protected:
    // Reports the error for the token (a lexical one when the token is a LexError) and sets the
    // syntax-error flag.
    void SyntaxError(const KoToken& token, LONG expected);

private:
    bool ParseObject();
    bool ParseProperty();
    bool ParseList();
    const KoToken& Current() { return m_lexer->CurrentToken(); }
    const KoToken& Advance() { return m_lexer->NextToken(); }

    std::unique_ptr<KoLexer> m_lexer;
    bool m_syntaxError = false;
};
