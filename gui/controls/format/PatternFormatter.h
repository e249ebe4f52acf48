// The pattern formatter: an entry text that follows an edit mask. Each mask position accepts
// one kind of character, or holds a literal shown from the literal mask.
#pragma once

#include "gui/controls/format/FormatterEdit.h"
#include "tools/text/String.h"

class ResId;
namespace gfx
{
class ResourceReader;
}

class KeyEvent;

class PatternFormatter
{
public:
    PatternFormatter();
    // The formatter record as the record's own fields.
    explicit PatternFormatter(const ResId& id);
    virtual ~PatternFormatter();
    PatternFormatter(const PatternFormatter&) = delete;
    PatternFormatter& operator=(const PatternFormatter&) = delete;

    virtual void Reformat();
    virtual void ReformatAll();

    void SetField(FormatterEdit* field) { m_field = field; }
    FormatterEdit* GetField() const { return m_field; }

    // The literal mask is cut or padded with blanks to the edit mask's length.
    void SetMask(const String& editMask, const String& literalMask);
    const String& GetEditMask() const { return m_editMask; }
    const String& GetLiteralMask() const { return m_literalMask; }
    void SetStrictFormat(unsigned char on);
    BOOL IsStrictFormat() const { return m_strictFormat; }

    void SetString(const String& text);
    String GetString() const;

    BOOL IsTextModified() const { return m_modified; }
    void SetTextModified(BOOL modified) { m_modified = modified; }

    // The mask key handling of a strict field: TRUE when the key was taken.
    BOOL PatternKeyInput(const KeyEvent& event);
    BOOL TakeKey(const KeyEvent& event) { return PatternKeyInput(event); }

    // A text put through the masks.
    String ReformatString(const String& text) const;
    BOOL ReformatEntryText(const String& text, String& out)
    {
        out = ReformatString(text);
        return TRUE;
    }
    static BOOL Accepts(char maskChar, char c);

protected:
    // Reads the formatter record; FALSE when it ends early.
    BOOL ImplReadRecord(gfx::ResourceReader& reader);

private:
    char Converted(char maskChar, char c) const;
    bool IsLiteral(LONG pos) const;
    void SetCaret(LONG pos);

    FormatterEdit* m_field = nullptr;
    String m_editMask;
    String m_literalMask;
    BOOL m_strictFormat = FALSE;
    BOOL m_modified = FALSE;
};
