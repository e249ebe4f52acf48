// The numeric, metric, currency and long-currency fields: their formatter over a SpinField,
// with a spin step and the first and last values that Page Down and Page Up show.
#pragma once

#include "gui/controls/format/CurrencyFormatter.h"
#include "gui/controls/format/FormattedField.h"
#include "gui/controls/format/FormatterRes.h"
#include "gui/controls/format/LongCurrencyFormatter.h"
#include "gui/controls/format/MetricFormatter.h"

// Up and Down move by the step and wrap between the limits; First and Last show their values.
template <class Formatter> class LongSpinField : public FormattedField<Formatter>
{
public:
    LongSpinField(SHORT type, Window* parent, WinBits winBits)
        : FormattedField<Formatter>(type, parent, winBits)
    {
        // The limits serve as first and last until others are set. They are copied once, so a
        // later SetMin or SetMax does not move them.
        m_first = Formatter::GetMin();
        m_last = Formatter::GetMax();
        Formatter::Reformat();
    }
    // The formatter record, then the field's: first, last and spin step.
    LongSpinField(Window* parent, const ResId& id) : FormattedField<Formatter>(parent, id)
    {
        FormatterRecord record(id, this->GetType(), FALSE);
        gfx::ResourceReader& reader = record.Reader();
        // ImplReadRecord must run before ReadFieldValues, because the field's three numbers follow
        // the formatter's in the same reader. If it fails, the limits copied next stay as first
        // and last, and the step stays 1.
        const BOOL whole = record.IsOpen() && Formatter::ImplReadRecord(reader);
        m_first = Formatter::GetMin();
        m_last = Formatter::GetMax();
        if (whole)
            ReadFieldValues<LONG>(reader, {&m_first, &m_last, &m_spinStep},
                                  [](gfx::ResourceReader& r, LONG& v) { return ReadResLong(r, v); });
        Formatter::Reformat();
    }

    // First and last are stored unchecked; the numeric and metric formatters clamp them to the
    // limits when they are shown.
    void SetFirst(LONG first) { m_first = first; }
    LONG GetFirst() const { return m_first; }
    void SetLast(LONG last) { m_last = last; }
    LONG GetLast() const { return m_last; }
    void SetSpinStep(LONG step) { m_spinStep = step; }
    LONG GetSpinStep() const { return m_spinStep; }

    // The text is already changed when SpinField::Up runs, so the base class acts on the new
    // value. The other three actions keep the same order.
    LONG Up() override
    {
        Apply(Formatter::SteppedValue(m_spinStep, TRUE));
        return SpinField::Up();
    }
    LONG Down() override
    {
        Apply(Formatter::SteppedValue(m_spinStep, FALSE));
        return SpinField::Down();
    }
    LONG First() override
    {
        Apply(m_first);
        return SpinField::First();
    }
    LONG Last() override
    {
        Apply(m_last);
        return SpinField::Last();
    }

private:
    // In the numeric and metric formatters ApplySpinValue replaces the text but leaves the current
    // value alone. Modify comes after it, when the new text is in place, and needs this-> because
    // its base depends on the template parameter.
    void Apply(LONG value)
    {
        Formatter::ApplySpinValue(value);
        this->Modify();
    }

    // Counts in the last decimal place, like the values themselves: with two digits a step of 1
    // moves by 0.01.
    LONG m_spinStep = 1;
    LONG m_first = 0;
    LONG m_last = 0;
};

class NumericField : public LongSpinField<NumericFormatter>
{
public:
    NumericField(Window* parent, WinBits winBits = WB_BORDER)
        : LongSpinField<NumericFormatter>(WINDOW_NUMERICFIELD, parent, winBits)
    {
    }
    NumericField(Window* parent, const ResId& id)
        : LongSpinField<NumericFormatter>(parent, ControlResId(id, WINDOW_NUMERICFIELD))
    {
    }
};

// The overloads with a unit would hide the inherited ones of the same name, hence the using
// declarations. Both kinds work on the same stored numbers, which are in the field's own unit and
// are not converted when SetUnit changes it.
class MetricField : public LongSpinField<MetricFormatter>
{
public:
    MetricField(Window* parent, WinBits winBits = WB_BORDER)
        : LongSpinField<MetricFormatter>(WINDOW_METRICFIELD, parent, winBits)
    {
    }
    MetricField(Window* parent, const ResId& id)
        : LongSpinField<MetricFormatter>(parent, ControlResId(id, WINDOW_METRICFIELD))
    {
    }
    using LongSpinField<MetricFormatter>::GetFirst;
    using LongSpinField<MetricFormatter>::GetLast;
    using LongSpinField<MetricFormatter>::SetFirst;
    using LongSpinField<MetricFormatter>::SetLast;
    // FUNIT_NONE makes both units equal, so the number is stored unchanged. In a millimetre field,
    // 2 given in centimetres is stored as 2 * 10 = 20.
    void SetFirst(LONG first, FieldUnit unit)
    {
        SetFirst(ConvertValue(first, GetBaseValue(), GetDecimalDigits(),
                              unit == FUNIT_NONE ? GetUnit() : unit, GetUnit()));
    }
    // The result is rounded to the digit count, so a value need not survive the way out and back:
    // without decimals, 25 mm reads as 3 cm.
    LONG GetFirst(FieldUnit unit) const
    {
        return ConvertValue(GetFirst(), GetBaseValue(), GetDecimalDigits(), GetUnit(),
                            unit == FUNIT_NONE ? GetUnit() : unit);
    }
    void SetLast(LONG last, FieldUnit unit)
    {
        SetLast(ConvertValue(last, GetBaseValue(), GetDecimalDigits(), unit == FUNIT_NONE ? GetUnit() : unit,
                             GetUnit()));
    }
    LONG GetLast(FieldUnit unit) const
    {
        return ConvertValue(GetLast(), GetBaseValue(), GetDecimalDigits(), GetUnit(),
                            unit == FUNIT_NONE ? GetUnit() : unit);
    }
    // The custom-unit Link hears of the field.
    LONG CustomConvert() override { return GetCustomUnitHdl().Call(this); }
};

class CurrencyField : public LongSpinField<CurrencyFormatter>
{
public:
    CurrencyField(Window* parent, WinBits winBits = WB_BORDER)
        : LongSpinField<CurrencyFormatter>(WINDOW_CURRENCYFIELD, parent, winBits)
    {
    }
    CurrencyField(Window* parent, const ResId& id)
        : LongSpinField<CurrencyFormatter>(parent, ControlResId(id, WINDOW_CURRENCYFIELD))
    {
    }
};

// Has its own copy of LongSpinField's behaviour, since that template holds step, first and last as
// LONGs.
class LongCurrencyField : public FormattedField<LongCurrencyFormatter>
{
public:
    LongCurrencyField(Window* parent, WinBits winBits = WB_BORDER);
    LongCurrencyField(Window* parent, const ResId& id);

    void SetFirst(const BigInt& first) { m_first = first; }
    const BigInt& GetFirst() const { return m_first; }
    void SetLast(const BigInt& last) { m_last = last; }
    const BigInt& GetLast() const { return m_last; }
    void SetSpinStep(const BigInt& step) { m_spinStep = step; }
    const BigInt& GetSpinStep() const { return m_spinStep; }

    LONG Up() override;
    LONG Down() override;
    LONG First() override;
    LONG Last() override;

private:
    void Apply(const BigInt& value);

    BigInt m_spinStep{static_cast<LONG>(1)};
    BigInt m_first;
    BigInt m_last;
};
