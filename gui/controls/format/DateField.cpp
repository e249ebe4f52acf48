/*
 * Builds the date, time and pattern fields and binds the spin actions to their formatters. Each
 * date or time action first has the formatter change the text, then reports the change through
 * Modify, and last runs SpinField's own step. The resource constructors read one record front to
 * back, the formatter's settings before the first and last values, and only then reformat.
 */
#include "gui/controls/format/DateField.h"

#include "gui/controls/format/FormatterRes.h"

DateField::DateField(Window* parent, WinBits winBits)
    : FormattedField<DateFormatter>(WINDOW_DATEFIELD, parent, winBits), m_first(GetMin()), m_last(GetMax())
{
    SetText(GetInternational().GetDate(GetDate()));
    Reformat();
}

DateField::DateField(Window* parent, const ResId& id)
    : FormattedField<DateFormatter>(parent, ControlResId(id, WINDOW_DATEFIELD))
{
    FormatterRecord record(id, GetType(), FALSE);
    gfx::ResourceReader& reader = record.Reader();
    // The order of the test matters: a record that did not open is not read.
    const BOOL whole = record.IsOpen() && ImplReadRecord(reader);
    // Taken after the record is read, so a range it sets becomes the default. The stored first and
    // last values follow the formatter's part and are read only if that part was complete.
    m_first = GetMin();
    m_last = GetMax();
    if (whole)
        ReadFieldValues<Date>(reader, {&m_first, &m_last}, ReadResDate);
    SetText(GetInternational().GetDate(GetDate()));
    Reformat();
}

LONG DateField::Up()
{
    SpinDate(TRUE);
    Modify();
    return SpinField::Up();
}

LONG DateField::Down()
{
    SpinDate(FALSE);
    Modify();
    return SpinField::Down();
}

LONG DateField::First()
{
    // SetFirst does not check its date; the formatter limits it to its own range while writing.
    ApplyDate(m_first);
    Modify();
    return SpinField::First();
}

LONG DateField::Last()
{
    ApplyDate(m_last);
    Modify();
    return SpinField::Last();
}

TimeField::TimeField(Window* parent, WinBits winBits)
    : FormattedField<TimeFormatter>(WINDOW_TIMEFIELD, parent, winBits), m_first(GetMin()), m_last(GetMax())
{
    SetText(GetStartText());
    Reformat();
}

TimeField::TimeField(Window* parent, const ResId& id)
    : FormattedField<TimeFormatter>(parent, ControlResId(id, WINDOW_TIMEFIELD))
{
    FormatterRecord record(id, GetType(), FALSE);
    gfx::ResourceReader& reader = record.Reader();
    const BOOL whole = record.IsOpen() && ImplReadRecord(reader);
    m_first = GetMin();
    m_last = GetMax();
    if (whole)
        ReadFieldValues<Time>(reader, {&m_first, &m_last}, ReadResTime);
    SetText(GetStartText());
    Reformat();
}

LONG TimeField::Up()
{
    SpinTime(TRUE);
    Modify();
    return SpinField::Up();
}

LONG TimeField::Down()
{
    SpinTime(FALSE);
    Modify();
    return SpinField::Down();
}

LONG TimeField::First()
{
    ApplyTime(m_first);
    Modify();
    return SpinField::First();
}

LONG TimeField::Last()
{
    ApplyTime(m_last);
    Modify();
    return SpinField::Last();
}

PatternField::PatternField(Window* parent, WinBits winBits)
    : FormattedField<PatternFormatter>(WINDOW_PATTERNFIELD, parent, winBits)
{
    Reformat();
}

PatternField::PatternField(Window* parent, const ResId& id)
    : FormattedField<PatternFormatter>(parent, ControlResId(id, WINDOW_PATTERNFIELD))
{
    FormatterRecord record(id, GetType(), FALSE);
    // The result can be ignored, as this constructor reads nothing after the formatter's part.
    if (record.IsOpen())
        ImplReadRecord(record.Reader());
    Reformat();
}
