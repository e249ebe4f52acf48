/*
 * Fits an entry text to an edit mask and a literal mask of equal length. ReformatString rebuilds a
 * whole text from the masks; Reformat writes its result to the field, and SetMask and
 * SetStrictFormat end there, so a changed setting shows at once. PatternKeyInput instead edits the
 * field's text in place, overwriting rather than inserting so that text and mask positions stay
 * aligned. Both decide through Accepts and Converted what may stand at a position.
 */
#include "gui/controls/format/PatternFormatter.h"

#include <string>

#include "gui/app/KeyCode.h"
#include "gui/app/KeyEvent.h"
#include "gui/controls/format/FormatterContext.h"
#include "tools/text/StdString.h"

using tools::Std;
using tools::Str;

namespace
{
bool IsLetter(char c)
{
    // Only the plain ASCII letters count, so a national letter is refused at an A or C position
    // and fits only at X or x.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Capital(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void EraseFirst(std::string& text, const std::string& part)
{
    const std::size_t at = text.find(part);
    if (at != std::string::npos)
        text.erase(at, part.size());
}
} // namespace

PatternFormatter::PatternFormatter() = default;

PatternFormatter::~PatternFormatter() = default;

void PatternFormatter::ReformatAll()
{
    Reformat();
}

void PatternFormatter::SetMask(const String& editMask, const String& literalMask)
{
    m_editMask = editMask;
    std::string literal = Std(literalMask);
    // Equal lengths let the other methods index the literal mask with any edit mask position: a
    // literal "-" under a mask of five becomes "-" and four blanks.
    literal.resize(m_editMask.Len(), ' ');
    m_literalMask = Str(literal);
    ReformatAll();
}

void PatternFormatter::SetStrictFormat(unsigned char on)
{
    m_strictFormat = on != 0;
    ReformatAll();
}

void PatternFormatter::SetString(const String& text)
{
    if (!m_field)
        return;
    m_field->SetFormatText(text);
    m_modified = FALSE;
}

String PatternFormatter::GetString() const
{
    return m_field ? ReformatString(m_field->GetFormatText()) : String();
}

void PatternFormatter::Reformat()
{
    if (!m_field)
        return;
    m_field->SetFormatText(ReformatString(m_field->GetFormatText()));
    m_modified = FALSE;
}

BOOL PatternFormatter::Accepts(char maskChar, char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    switch (maskChar)
    {
    case 'A':
    case 'a':
        return IsLetter(c);
    case 'C':
    case 'c':
        return IsLetter(c) || IsDigit(c);
    case 'N':
        return IsDigit(c);
    case 'X':
    case 'x':
        return u >= 32;
    default:
        return FALSE;
    }
}

char PatternFormatter::Converted(char maskChar, char c) const
{
    if (maskChar == 'A' || maskChar == 'C')
        return Capital(c);
    if (maskChar == 'X')
    {
        const String upper = FormatterAppInternational().Upper(String(c));
        return upper.Len() ? upper[0] : c;
    }
    return c;
}

bool PatternFormatter::IsLiteral(LONG pos) const
{
    return m_editMask[static_cast<USHORT>(pos)] == 'L';
}

String PatternFormatter::ReformatString(const String& text) const
{
    if (!m_editMask.Len())
        return text;
    const std::string mask = Std(m_editMask);
    const std::string literal = Std(m_literalMask);
    std::string result = literal;
    std::string work = Std(text);
    const std::size_t n = mask.size();
    // Each entry position takes the first remaining character it accepts, and characters passed
    // over stay for later positions: mask NNA turns "1a2" into "12A". Positions left when the text
    // runs out keep their literal mask character.
    for (std::size_t p = 0; p < n && !work.empty(); ++p)
    {
        if (mask[p] != 'L')
        {
            for (std::size_t i = 0; i < work.size(); ++i)
                if (Accepts(mask[p], work[i]))
                {
                    result[p] = Converted(mask[p], work[i]);
                    work.erase(i, 1);
                    break;
                }
            continue;
        }
        // A run of literals from here: each later entry position takes the run's text out of
        // the work copy once more, as does the last position when it is a literal.
        std::size_t count = 0;
        for (std::size_t q = p; q < n; ++q)
        {
            if (mask[q] == 'L')
            {
                ++count;
                if (q != n - 1)
                    continue;
            }
            // For "12.34" under NNLNN with "." as the literal, ".34" is left here. Without the
            // removal, an X position further on would take the typed literal as input.
            EraseFirst(work, literal.substr(p, count));
        }
    }
    return Str(result);
}

void PatternFormatter::SetCaret(LONG pos)
{
    m_field->SetFormatSelection({pos, pos});
}

BOOL PatternFormatter::PatternKeyInput(const KeyEvent& event)
{
    // FALSE leaves the key to the field's own handling; TRUE means it is used up, even if nothing
    // changed.
    if (!m_field || !m_editMask.Len() || !m_strictFormat)
        return FALSE;
    const KeyCode& key = event.GetKeyCode();
    const USHORT code = key.GetCode();
    if (key.IsMod2())
        return FALSE;
    const bool navigation = code == KEY_LEFT || code == KEY_RIGHT || code == KEY_HOME || code == KEY_END;
    if (navigation && (key.IsShift() || key.IsMod1()))
        return FALSE;

    const LONG n = m_editMask.Len();
    FormatSelection selection = m_field->GetFormatSelection();
    if (selection.min > selection.max)
        selection = {selection.max, selection.min};
    const LONG p = selection.min;
    const bool hasSelection = selection.min != selection.max;

    // Steps left over literals, but stops at 0 even if that is one; from the end it gives the last
    // position whatever the mask holds there.
    auto previous = [&](LONG from)
    {
        if (from >= n)
            return n - 1;
        LONG q = from - 1;
        while (q > 0 && IsLiteral(q))
            --q;
        return q;
    };
    auto next = [&](LONG from)
    {
        if (from >= n)
            return n;
        LONG q = from + 1;
        while (q < n && IsLiteral(q))
            ++q;
        return q;
    };
    // Puts the literal mask back over the selection instead of removing characters, which would
    // shift the rest of the text against the mask.
    auto blankSelection = [&](std::string& text)
    {
        for (LONG i = selection.min; i < selection.max && i < static_cast<LONG>(text.size()) && i < n; ++i)
            text[static_cast<std::size_t>(i)] = m_literalMask[static_cast<USHORT>(i)];
    };

    if (code == KEY_LEFT)
    {
        if (p > 0)
            SetCaret(previous(p));
        return TRUE;
    }
    if (code == KEY_RIGHT)
    {
        SetCaret(next(p));
        return TRUE;
    }
    if (code == KEY_HOME || code == KEY_END)
    {
        SetCaret(code == KEY_HOME ? 0 : n);
        return TRUE;
    }
    if (code == KEY_BACKSPACE || code == KEY_DELETE)
    {
        std::string text = Std(m_field->GetFormatText());
        if (hasSelection)
        {
            blankSelection(text);
            m_field->SetFormatText(Str(text));
            SetCaret(p);
        }
        else if (code == KEY_BACKSPACE && p > 0)
        {
            // In "12.34" under NNLNN, a caret at 3 skips the dot: position 1 is reset and the
            // caret lands there.
            const LONG to = previous(p);
            if (to < static_cast<LONG>(text.size()))
                text[static_cast<std::size_t>(to)] = m_literalMask[static_cast<USHORT>(to)];
            m_field->SetFormatText(Str(text));
            SetCaret(to);
        }
        return TRUE;
    }
    if (key.GetFunction() == KEYFUNC_PASTE)
    {
        m_field->PasteFormatText();
        m_field->SetFormatText(ReformatString(m_field->GetFormatText()));
        SetCaret(n);
        return TRUE;
    }
    const char c = event.GetCharCode();
    if (static_cast<unsigned char>(c) < 32)
        return FALSE;

    // A caret behind the mask writes to the last position. From a literal, the next entry position
    // to the right is used, or failing that the nearest to the left; a mask of nothing but
    // literals swallows the key.
    LONG target = p >= n ? n - 1 : p;
    if (IsLiteral(target))
    {
        LONG q = target + 1;
        while (q < n && IsLiteral(q))
            ++q;
        if (q >= n)
        {
            q = target - 1;
            while (q >= 0 && IsLiteral(q))
                --q;
        }
        if (q < 0)
            return TRUE;
        target = q;
    }
    const char maskChar = m_editMask[static_cast<USHORT>(target)];
    // A character the mask refuses is swallowed before the selection is blanked, so a wrong key
    // changes nothing.
    if (!Accepts(maskChar, c))
        return TRUE;
    std::string text = Std(m_field->GetFormatText());
    if (hasSelection)
        blankSelection(text);
    if (target < static_cast<LONG>(text.size()))
        text[static_cast<std::size_t>(target)] = Converted(maskChar, c);
    m_field->SetFormatText(Str(text));
    SetCaret(next(target));
    return TRUE;
}
