// The date, time and pattern fields: their formatter over a SpinField. The date and time
// fields step the part under the caret; the pattern field keeps SpinField's own steps.
#pragma once

#include "gui/controls/format/DateFormatter.h"
#include "gui/controls/format/FormattedField.h"
#include "gui/controls/format/PatternFormatter.h"
#include "gui/controls/format/TimeFormatter.h"

// Pairs the date, time and pattern formatters with FormattedField. The date and time classes add a
// first and a last value, which First and Last write into the field. These are separate from the
// formatter's minimum and maximum and merely start out from them, so setting one changes neither
// the range nor the text.
class DateField : public FormattedField<DateFormatter>
{
public:
    DateField(Window* parent, WinBits winBits = WB_BORDER);
    DateField(Window* parent, const ResId& id);

    void SetFirst(const Date& date) { m_first = date; }
    const Date& GetFirst() const { return m_first; }
    void SetLast(const Date& date) { m_last = date; }
    const Date& GetLast() const { return m_last; }

    LONG Up() override;
    LONG Down() override;
    LONG First() override;
    LONG Last() override;

private:
    Date m_first;
    Date m_last;
};

class TimeField : public FormattedField<TimeFormatter>
{
public:
    TimeField(Window* parent, WinBits winBits = WB_BORDER);
    TimeField(Window* parent, const ResId& id);

    void SetFirst(const Time& time) { m_first = time; }
    const Time& GetFirst() const { return m_first; }
    void SetLast(const Time& time) { m_last = time; }
    const Time& GetLast() const { return m_last; }

    LONG Up() override;
    LONG Down() override;
    LONG First() override;
    LONG Last() override;

private:
    // The formatter base is constructed before these members, which lets the constructor start
    // them from its range.
    Time m_first;
    Time m_last;
};

// Holds no first or last value, so its constructors have only the formatter's record to read
// before they reformat.
class PatternField : public FormattedField<PatternFormatter>
{
public:
    PatternField(Window* parent, WinBits winBits = WB_BORDER);
    PatternField(Window* parent, const ResId& id);
};
