#include "gui/controls/format/DateField.h"

DateField::DateField(Window* parent, WinBits winBits)
    : FormattedField<DateFormatter>(WINDOW_DATEFIELD, parent, winBits), m_first(GetMin()), m_last(GetMax())
{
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
    SetText(GetInternational().GetTime(GetTime(), FALSE, FALSE));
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
