// A plain entry for the formatter cores, and Internationals with known separators.
#pragma once

#include <string>

#include "gui/controls/format/FormatterEdit.h"
#include "tools/intl/International.h"
#include "tools/text/StdString.h"

// Holds text, selection and focus as plain members, so a formatter core can be run without a
// window and a test can set or read its state directly.
class FakeEdit : public FormatterEdit
{
public:
    String GetFormatText() const override { return m_text; }
    void SetFormatText(const String& text) override
    {
        m_text = text;
        ++m_sets;
    }
    FormatSelection GetFormatSelection() const override { return m_selection; }
    // Both ends are cut to the text length: with "12" a selection up to 0xFFFF ends at 2.
    void SetFormatSelection(const FormatSelection& selection) override
    {
        const LONG len = m_text.Len();
        m_selection.min = selection.min > len ? len : selection.min;
        m_selection.max = selection.max > len ? len : selection.max;
    }
    BOOL HasFormatFocus() const override { return m_focus; }
    void SetFormatModifyFlag() override { m_modifyFlag = true; }

    std::string Text() const { return tools::Std(m_text); }
    // Stands for user input: unlike SetFormatText it leaves m_sets alone, so that counter shows
    // only what was written through the interface.
    void Type(const char* text) { m_text = text; }

    String m_text;
    FormatSelection m_selection;
    BOOL m_focus = FALSE;
    bool m_modifyFlag = false;
    int m_sets = 0;
};

// Decimal ',' and thousands '.', leading and trailing zeros on: the German number format.
inline International CommaIntl()
{
    International intl;
    intl.SetNumDecimalSep(',');
    intl.SetNumThousandSep('.');
    intl.EnableNumThousandSep(TRUE);
    intl.SetNumLeadingZero(TRUE);
    intl.SetNumTrailingZeros(TRUE);
    return intl;
}

// The mirror image of CommaIntl: the same switches with the two separators exchanged, as in
// 1,234.50.
inline International DotIntl()
{
    International intl;
    intl.SetNumDecimalSep('.');
    intl.SetNumThousandSep(',');
    intl.EnableNumThousandSep(TRUE);
    intl.SetNumLeadingZero(TRUE);
    intl.SetNumTrailingZeros(TRUE);
    return intl;
}
