/*
 * Walks the tokens of a setup script, checking the grammar and raising callbacks as it goes.
 * ParseObjects drives ParseObject, ParseProperty and ParseList, which share the lexer's current
 * token: each starts on its own first token and, when it succeeds, leaves the token after its last
 * one current. A failure is reported where it is found, sets m_syntaxError and returns false up
 * the chain; a caller can then use SkipToEnd and call ParseObjects again.
 */
#include "setup/script/KoParser.h"

#include "setup/script/KoErrorBox.h"

#include <optional>

namespace
{
const char* ExpectedText(LONG expected)
{
    switch (expected)
    {
    case KoParser::ExpectDeclarator:
        return "expected declarator; i.e. File ...";
    case KoParser::ExpectEnd:
        return "expected keyword <End>";
    case KoParser::ExpectLeftParen:
        return "expected '('";
    case KoParser::ExpectRightParen:
        return "expected ')'";
    case KoParser::ExpectIdentifier:
        return "expected identifier";
    case KoParser::ExpectEquals:
        return "expected '='";
    case KoParser::ExpectValue:
        return "expected constant string (i.e. \"foo\") or identifier (i.e. FOO) or integer or list";
    case KoParser::ExpectListItem:
        return "expected constant string (i.e. \"foo\") or identifier (i.e. FOO) or integer";
    case KoParser::ExpectInteger:
        return "expected integer (i.e. 49)";
    case KoParser::ExpectSemicolon:
        return "expected ';'";
    // The parameter is a plain LONG, so codes outside Expected can get here.
    default:
        return "unknown error";
    }
}

// The value of a number token: decimal, wrapping in 32 bits.
LONG IntegerValue(const KoToken& token)
{
    return static_cast<LONG>(token.text);
}
} // namespace

KoParser::KoParser(LuStream& stream) : m_lexer(std::make_unique<KoLexer>(stream)) {}

KoParser::~KoParser() = default;

// The callbacks do nothing by default, so a derived class overrides just those it needs, and the
// base class alone is a pure grammar check.
void KoParser::BeginObject(KoTokenKind, const String&) {}
void KoParser::EndObject() {}
void KoParser::BeginProperty(const String&, LONG) {}
void KoParser::SetInteger(LONG) {}
void KoParser::SetString(const String&) {}
void KoParser::SetIdentifier(const String&) {}
void KoParser::ListInteger(LONG) {}
void KoParser::ListString(const String&) {}
void KoParser::ListIdentifier(const String&) {}

void KoParser::Error(LONG line, const String& head, const String& text)
{
    String message("line ");
    message += String(line);
    message += ": ";
    message += head;
    message += " ";
    message += text;
    ShowScriptErrorBox(message);
}

void KoParser::ResetError()
{
    m_syntaxError = false;
}

void KoParser::SyntaxError(const KoToken& token, LONG expected)
{
    String head, text;
    // The lexer rejected the characters themselves, so what the grammar expected is of no use here
    // and the expected code is ignored.
    if (token.kind == KoTokenKind::LexError)
    {
        head = "lexical error, ";
        if (token.value == KO_LEX_BAD_STRING_CHAR)
            text = String("nonprintable character in string constant behind: '") + token.text + "'";
        else if (token.value == KO_LEX_BAD_BEGIN)
            text = String("character is not a legal begin of a lexem: '") + token.text + "'";
        else
            text = "unknown";
    }
    else
    {
        head = "syntax error at token ";
        text = String("'") + token.text + "' " + ExpectedText(expected);
    }
    // Set before Error is called, so an override of Error already sees IsSyntaxError() return
    // true. The flag stays set until ResetError; SkipToEnd does not touch it.
    m_syntaxError = true;
    Error(GetLine(), head, text);
}

bool KoParser::ParseObjects()
{
    // Nothing advances before this test, so the lexer must already offer the first token as the
    // current one.
    while (IsObjectKeyword(Current().kind))
        if (!ParseObject())
            return false;
    if (Current().kind != KoTokenKind::EndOfInput)
    {
        SyntaxError(Current(), ExpectDeclarator);
        return false;
    }
    Advance();
    return true;
}

bool KoParser::ParseObject()
{
    if (!IsObjectKeyword(Current().kind))
    {
        SyntaxError(Current(), ExpectDeclarator);
        return false;
    }
    // Copied because the next Advance moves the current token on to the identifier.
    KoTokenKind kind = Current().kind;
    if (Advance().kind != KoTokenKind::Identifier)
    {
        SyntaxError(Current(), ExpectIdentifier);
        return false;
    }
    // Called before any property is read. If a property or the End then fails, EndObject is not
    // called, so a derived class must cope with an object that was begun and never ended.
    BeginObject(kind, Current().text);
    Advance();
    // Any token that is not an identifier ends the properties, and the only one accepted there is
    // End.
    while (Current().kind == KoTokenKind::Identifier)
        if (!ParseProperty())
            return false;
    if (Current().kind != KoTokenKind::End)
    {
        SyntaxError(Current(), ExpectEnd);
        return false;
    }
    EndObject();
    Advance();
    return true;
}

bool KoParser::ParseProperty()
{
    if (Current().kind != KoTokenKind::Identifier)
    {
        SyntaxError(Current(), ExpectIdentifier);
        return false;
    }
    // The name's token stays valid through one more token; an index needs a copy of it.
    const String* name = &Current().text;
    std::optional<String> heldName;
    LONG index = 0;
    if (Advance().kind == KoTokenKind::LeftParen)
    {
        // With an index, three more Advance calls come before BeginProperty uses the name: to the
        // integer, to the ")" and to the token after it.
        name = &heldName.emplace(*name);
        if (Advance().kind != KoTokenKind::Integer)
        {
            SyntaxError(Current(), ExpectInteger);
            return false;
        }
        index = IntegerValue(Current());
        if (Advance().kind != KoTokenKind::RightParen)
        {
            SyntaxError(Current(), ExpectRightParen);
            return false;
        }
        Advance();
    }
    BeginProperty(*name, index);
    if (Current().kind != KoTokenKind::Equals)
    {
        SyntaxError(Current(), ExpectEquals);
        return false;
    }
    // The reference is to the lexer's token, so each callback below runs before the Advance that
    // moves past the value.
    const KoToken& value = Advance();
    switch (value.kind)
    {
    case KoTokenKind::Integer:
        SetInteger(IntegerValue(value));
        Advance();
        break;
    case KoTokenKind::StringConst:
        SetString(value.text);
        Advance();
        break;
    case KoTokenKind::Identifier:
        SetIdentifier(value.text);
        Advance();
        break;
    case KoTokenKind::LeftParen:
        if (!ParseList())
            return false;
        // ParseList has already moved past the closing parenthesis, so there is no Advance here as
        // in the other cases.
        break;
    default:
        SyntaxError(value, ExpectValue);
        return false;
    }
    if (Current().kind != KoTokenKind::Semicolon)
    {
        SyntaxError(Current(), ExpectSemicolon);
        return false;
    }
    Advance();
    return true;
}

bool KoParser::ParseList()
{
    if (Current().kind != KoTokenKind::LeftParen)
    {
        SyntaxError(Current(), ExpectLeftParen);
        return false;
    }
    for (;;)
    {
        // Steps over the "(" in the first round and over a comma in later ones. For (1, 2,) the
        // rounds see 1, then 2, then ")", which is how an empty list and a trailing comma are
        // accepted.
        const KoToken& item = Advance();
        switch (item.kind)
        {
        case KoTokenKind::Integer:
            ListInteger(IntegerValue(item));
            Advance();
            break;
        case KoTokenKind::StringConst:
            ListString(item.text);
            Advance();
            break;
        case KoTokenKind::Identifier:
            ListIdentifier(item.text);
            Advance();
            break;
        case KoTokenKind::RightParen:
            // Leaves the ")" current, so the test after the switch ends the list.
            break;
        default:
            SyntaxError(item, ExpectListItem);
            return false;
        }
        if (Current().kind == KoTokenKind::Comma)
            continue;
        if (Current().kind == KoTokenKind::RightParen)
        {
            Advance();
            return true;
        }
        // Reached when an item is followed by neither a comma nor ")", as in (1 2).
        SyntaxError(Current(), ExpectRightParen);
        return false;
    }
}

void KoParser::SkipToEnd()
{
    KoTokenKind kind;
    do
        kind = Advance().kind;
    while (kind != KoTokenKind::End && kind != KoTokenKind::EndOfInput);
    // Moves past the End, so that ParseObjects can resume with the keyword of the following
    // object.
    Advance();
}
