// The entry text a formatter reads and writes. A formatted field or box is one; the formatter
// cores know nothing else of windows, so their rules can be tried on a plain object.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

// First and last+1 character; min may lie after max when selected backwards.
struct FormatSelection
{
    LONG min = 0;
    LONG max = 0;
};

// The selection end that stands for the end of any text.
inline constexpr LONG FORMAT_TEXT_END = 0x7FFFFFFF;

class FormatterEdit
{
public:
    virtual ~FormatterEdit() = default;
    virtual String GetFormatText() const = 0;
    virtual void SetFormatText(const String& text) = 0;
    virtual FormatSelection GetFormatSelection() const = 0;
    virtual void SetFormatSelection(const FormatSelection& selection) = 0;
    virtual BOOL HasFormatFocus() const = 0;
    // The edit's own modify flag, set when a spin step changed the text.
    virtual void SetFormatModifyFlag() {}
    // Pastes the clipboard over the selection, as the entry's own paste does.
    virtual void PasteFormatText() {}
};

// Sets the text; while the entry has the focus its selection stays where it was.
inline void SetTextKeepingSelection(FormatterEdit& edit, const String& text)
{
    if (!edit.HasFormatFocus())
    {
        edit.SetFormatText(text);
        return;
    }
    const FormatSelection selection = edit.GetFormatSelection();
    edit.SetFormatText(text);
    edit.SetFormatSelection(selection);
}

// A spin step's write: the selection is kept, and when it reached the end of the old text it
// reaches the end of the new one (a caret there stays a caret at the end).
template <class Write> void WriteForSpin(FormatterEdit& edit, Write write)
{
    FormatSelection selection = edit.GetFormatSelection();
    if (selection.min > selection.max)
        selection = {selection.max, selection.min};
    const bool atEnd = selection.max >= static_cast<LONG>(edit.GetFormatText().Len());
    write();
    if (atEnd)
    {
        if (selection.min == selection.max)
            selection.min = FORMAT_TEXT_END;
        selection.max = FORMAT_TEXT_END;
    }
    edit.SetFormatSelection(selection);
    edit.SetFormatModifyFlag();
}
