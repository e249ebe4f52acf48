// The formatted boxes: a formatter core over a ComboBox whose list entries are written the
// way its entry text is, and are reformatted with it when a setting changes.
#pragma once

#include "gui/controls/ListBox.h"
#include "gui/controls/format/CurrencyFormatter.h"
#include "gui/controls/format/DateFormatter.h"
#include "gui/controls/format/FormattedField.h"
#include "gui/controls/format/FormatterRes.h"
#include "gui/controls/format/LongCurrencyFormatter.h"
#include "gui/controls/format/MetricFormatter.h"
#include "gui/controls/format/PatternFormatter.h"
#include "gui/controls/format/TimeFormatter.h"

// Joins a ComboBox and a formatter by inheritance: the formatter works on the entry text through
// m_entry, and the box's key, focus and modify events drive it. Typing marks the text as modified,
// and leaving the box reformats it if the mark is set. The derived boxes give access to the list
// by value. Entries are kept as text, so a value is formatted on the way in and for lookups, and
// parsed on the way out, always with the formatter's present settings.
inline constexpr SHORT WINDOW_PATTERNBOX = 359;
inline constexpr SHORT WINDOW_NUMERICBOX = 360;
inline constexpr SHORT WINDOW_METRICBOX = 361;
inline constexpr SHORT WINDOW_CURRENCYBOX = 362;
inline constexpr SHORT WINDOW_DATEBOX = 363;
inline constexpr SHORT WINDOW_TIMEBOX = 364;
inline constexpr SHORT WINDOW_LONGCURRENCYBOX = 376;

// Both bases are built before m_entry, so the formatter receives its field only in the constructor
// body. The first Reformat is left to the derived constructors, which run once any record has been
// read.
template <class Formatter> class FormattedBox : public ComboBox, public Formatter
{
public:
    // The type is the box's own; the ComboBox part is created as a combo box.
    FormattedBox(Window* parent, WinBits winBits) : ComboBox(parent, winBits), m_entry(*this)
    {
        Formatter::SetField(&m_entry);
    }
    // The ComboBox part reads its entries; the formatter record follows them.
    FormattedBox(Window* parent, const ResId& id, SHORT type)
        : ComboBox(parent, ControlResId(id, type)), m_entry(*this)
    {
        Formatter::SetField(&m_entry);
        FormatterRecord record(id, GetType(), TRUE);
        if (record.IsOpen())
            Formatter::ImplReadRecord(record.Reader());
    }
    // Members are destroyed before bases, so without this the formatter would still point to
    // m_entry after its end.
    ~FormattedBox() override { Formatter::SetField(nullptr); }

    void KeyInput(const KeyEvent& event) override
    {
        // A key the formatter takes goes no further; the others continue as normal input.
        if (!Formatter::TakeKey(event))
            Window::KeyInput(event);
    }
    void GetFocus() override
    {
        // Clears the mark on entry, so LoseFocus leaves text alone that was not changed during the
        // visit.
        Formatter::SetTextModified(FALSE);
        Control::GetFocus();
    }
    void LoseFocus() override
    {
        if (Formatter::IsTextModified())
        {
            Formatter::Reformat();
            // Names Edit's version because the override below would mark the text as modified
            // again right after Reformat.
            Edit::Modify();
        }
        Control::LoseFocus();
    }
    void Modify() override
    {
        // Set before the call, so code reached through Edit::Modify already finds the mark.
        Formatter::SetTextModified(TRUE);
        Edit::Modify();
    }
    // Every entry is reformatted in place (one that does not parse keeps its text), then the
    // entry text.
    void ReformatAll() override
    {
        // Display updates are held off while entries are removed and inserted one by one.
        SetUpdateMode(FALSE);
        const USHORT count = GetEntryCount();
        for (USHORT pos = 0; pos < count; ++pos)
        {
            String text;
            if (!Formatter::ReformatEntryText(GetEntry(pos), text))
                continue;
            // The new text goes in at the position just freed, so the count taken before the loop
            // stays right.
            RemoveEntry(pos);
            InsertEntry(text, pos);
        }
        Formatter::Reformat();
        SetUpdateMode(TRUE);
    }

private:
    // The formatter holds a pointer to this member from the constructor body until the destructor.
    FieldEdit m_entry;
};

// The boxes of the long-valued kinds: entries inserted, found and read as values.
template <class Formatter> class LongValueBox : public FormattedBox<Formatter>
{
public:
    LongValueBox(Window* parent, WinBits winBits) : FormattedBox<Formatter>(parent, winBits)
    {
        // Comes after the base constructor, so a box built from a resource shows its first text
        // with the record's settings.
        Formatter::Reformat();
    }
    LongValueBox(Window* parent, const ResId& id, SHORT type) : FormattedBox<Formatter>(parent, id, type)
    {
        Formatter::Reformat();
    }

    using Formatter::GetValue;
    void InsertValue(LONG value, USHORT pos = LISTBOX_APPEND)
    {
        this->InsertEntry(Formatter::GetValueText(value), pos);
    }
    // The entry is found by its text, so the value has to format to exactly what the list holds.
    // ReformatAll keeps the entries in step when a setting changes.
    void RemoveValue(LONG value) { this->RemoveEntry(Formatter::GetValueText(value)); }
    // Not clamped; 0 when the entry does not parse.
    LONG GetValue(USHORT pos) const
    {
        // A result of 0 therefore does not tell an unreadable entry from a stored zero.
        LONG value = 0;
        return Formatter::ParseValueText(this->GetEntry(pos), value) ? value : 0;
    }
    USHORT GetValuePos(LONG value) const { return this->GetEntryPos(Formatter::GetValueText(value)); }
};

class NumericBox : public LongValueBox<NumericFormatter>
{
public:
    NumericBox(Window* parent, WinBits winBits = WB_BORDER) : LongValueBox<NumericFormatter>(parent, winBits)
    {
    }
    NumericBox(Window* parent, const ResId& id)
        : LongValueBox<NumericFormatter>(parent, id, WINDOW_NUMERICBOX)
    {
    }
};

// The overloads with a unit would hide the inherited ones of the same name, so the using
// declarations bring those back.
class MetricBox : public LongValueBox<MetricFormatter>
{
public:
    MetricBox(Window* parent, WinBits winBits = WB_BORDER) : LongValueBox<MetricFormatter>(parent, winBits) {}
    MetricBox(Window* parent, const ResId& id) : LongValueBox<MetricFormatter>(parent, id, WINDOW_METRICBOX)
    {
    }
    using LongValueBox<MetricFormatter>::GetValue;
    using LongValueBox<MetricFormatter>::GetValuePos;
    using LongValueBox<MetricFormatter>::InsertValue;
    using LongValueBox<MetricFormatter>::RemoveValue;
    // Values in another unit, converted from and into the box's.
    void InsertValue(LONG value, FieldUnit unit, USHORT pos = LISTBOX_APPEND)
    {
        InsertValue(In(value, unit), pos);
    }
    void RemoveValue(LONG value, FieldUnit unit) { RemoveValue(In(value, unit)); }
    LONG GetValue(USHORT pos, FieldUnit unit) const
    {
        // Runs opposite to In: the entry is read in the box's unit and converted into the one
        // asked for.
        return ConvertValue(GetValue(pos), GetBaseValue(), GetDecimalDigits(), GetUnit(), Unit(unit));
    }
    USHORT GetValuePos(LONG value, FieldUnit unit) const { return GetValuePos(In(value, unit)); }
    // The Link receives the box itself, so a handler can read and set its values.
    LONG CustomConvert() override { return GetCustomUnitHdl().Call(this); }

private:
    // FUNIT_NONE stands for the box's own unit, so both sides of the conversion are then the same.
    FieldUnit Unit(FieldUnit unit) const { return unit == FUNIT_NONE ? GetUnit() : unit; }
    LONG In(LONG value, FieldUnit unit) const
    {
        return ConvertValue(value, GetBaseValue(), GetDecimalDigits(), Unit(unit), GetUnit());
    }
};

class CurrencyBox : public LongValueBox<CurrencyFormatter>
{
public:
    CurrencyBox(Window* parent, WinBits winBits = WB_BORDER)
        : LongValueBox<CurrencyFormatter>(parent, winBits)
    {
    }
    CurrencyBox(Window* parent, const ResId& id)
        : LongValueBox<CurrencyFormatter>(parent, id, WINDOW_CURRENCYBOX)
    {
    }
};

// Repeats the scheme of LongValueBox for BigInt amounts, which the LONG interface there cannot
// carry.
class LongCurrencyBox : public FormattedBox<LongCurrencyFormatter>
{
public:
    LongCurrencyBox(Window* parent, WinBits winBits = WB_BORDER)
        : FormattedBox<LongCurrencyFormatter>(parent, winBits)
    {
        Reformat();
    }
    LongCurrencyBox(Window* parent, const ResId& id)
        : FormattedBox<LongCurrencyFormatter>(parent, id, WINDOW_LONGCURRENCYBOX)
    {
        Reformat();
    }
    using LongCurrencyFormatter::GetValue;
    void InsertValue(const BigInt& value, USHORT pos = LISTBOX_APPEND) { InsertEntry(Text(value), pos); }
    void RemoveValue(const BigInt& value) { RemoveEntry(Text(value)); }
    BigInt GetValue(USHORT pos) const
    {
        BigInt value;
        // An entry that does not parse gives a fresh BigInt, not whatever the attempt left in
        // value.
        return TextToBigInt(GetEntry(pos), value, GetDecimalDigits(), GetInternational()) ? value : BigInt();
    }
    USHORT GetValuePos(const BigInt& value) const { return GetEntryPos(Text(value)); }

private:
    // Shared by insertion, removal and lookup, so one amount leads to the same text in all of
    // them.
    String Text(const BigInt& value) const
    {
        return GetLongCurr(GetInternational(), value, GetDecimalDigits());
    }
};

class DateBox : public FormattedBox<DateFormatter>
{
public:
    DateBox(Window* parent, WinBits winBits = WB_BORDER) : FormattedBox<DateFormatter>(parent, winBits)
    {
        // GetDate gives the current date when the entry text cannot be read, so the box starts
        // with a date; Reformat then limits it and writes it in the box's own form.
        SetText(GetInternational().GetDate(GetDate()));
        Reformat();
    }
    DateBox(Window* parent, const ResId& id) : FormattedBox<DateFormatter>(parent, id, WINDOW_DATEBOX)
    {
        SetText(GetInternational().GetDate(GetDate()));
        Reformat();
    }
    using DateFormatter::GetDate;
    void InsertDate(const Date& date, USHORT pos = LISTBOX_APPEND)
    {
        // Only insertion limits the date. With a maximum of 31 December 2030, inserting 1 January
        // 2031 stores the maximum, while RemoveDate and GetDatePos look for the date exactly as
        // given.
        const Date limited = date > GetMax() ? GetMax() : date < GetMin() ? GetMin() : date;
        InsertEntry(GetDateText(limited), pos);
    }
    void RemoveDate(const Date& date) { RemoveEntry(GetDateText(date)); }
    Date GetDate(USHORT pos) const
    {
        Date date(0);
        // Read in the box's present form and not limited; in the short form a two-digit year takes
        // today's century.
        return TextToDate(GetEntry(pos), date, IsLongFormat(), GetInternational()) ? date : Date(0);
    }
    USHORT GetDatePos(const Date& date) const { return GetEntryPos(GetDateText(date)); }
};

class TimeBox : public FormattedBox<TimeFormatter>
{
public:
    TimeBox(Window* parent, WinBits winBits = WB_BORDER) : FormattedBox<TimeFormatter>(parent, winBits)
    {
        SetText(GetStartText());
        Reformat();
    }
    TimeBox(Window* parent, const ResId& id) : FormattedBox<TimeFormatter>(parent, id, WINDOW_TIMEBOX)
    {
        SetText(GetStartText());
        Reformat();
    }
    using TimeFormatter::GetTime;
    void InsertTime(const Time& time, USHORT pos = LISTBOX_APPEND)
    {
        // As with dates, only insertion limits the time; removal and lookup use the one given.
        const Time limited = time > GetMax() ? GetMax() : time < GetMin() ? GetMin() : time;
        InsertEntry(EntryText(limited), pos);
    }
    void RemoveTime(const Time& time) { RemoveEntry(EntryText(time)); }
    Time GetTime(USHORT pos) const
    {
        Time time(0);
        return TextToTime(GetEntry(pos), time, GetFormat(), IsDuration(), GetInternational()) ? time
                                                                                              : Time(0);
    }
    USHORT GetTimePos(const Time& time) const { return GetEntryPos(EntryText(time)); }

private:
    // The time-of-day text, even for durations and the total-seconds form.
    String EntryText(const Time& time) const
    {
        // The first flag is set for every format but TIMEF_NONE, the second just for the two
        // formats named: TIMEF_100TH_SEC sets both, TIMEF_NONE neither.
        return GetInternational().GetTime(time, GetFormat() != TIMEF_NONE,
                                          GetFormat() == TIMEF_100TH_SEC || GetFormat() == TIMEF_SEC_CS);
    }
};

class PatternBox : public FormattedBox<PatternFormatter>
{
public:
    PatternBox(Window* parent, WinBits winBits = WB_BORDER) : FormattedBox<PatternFormatter>(parent, winBits)
    {
        Reformat();
    }
    PatternBox(Window* parent, const ResId& id)
        : FormattedBox<PatternFormatter>(parent, id, WINDOW_PATTERNBOX)
    {
        Reformat();
    }
    using PatternFormatter::GetString;
    void InsertString(const String& text, USHORT pos = LISTBOX_APPEND)
    {
        // Insertion, removal and lookup all pass through ReformatString, so the same string leads
        // to the same entry text in each.
        InsertEntry(ReformatString(text), pos);
    }
    void RemoveString(const String& text) { RemoveEntry(ReformatString(text)); }
    // The entry is put through the pattern again, so one added directly with InsertEntry also
    // comes out in its form.
    String GetString(USHORT pos) const { return ReformatString(GetEntry(pos)); }
    USHORT GetStringPos(const String& text) const { return GetEntryPos(ReformatString(text)); }
};
