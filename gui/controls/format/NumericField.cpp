/*
 * Implements the spin field for amounts beyond a long, working in BigInts where LongSpinField
 * works in LONGs. Each spin action picks a value, writes it through Apply and then hands over to
 * the SpinField method of the same name.
 */
#include "gui/controls/format/NumericField.h"

LongCurrencyField::LongCurrencyField(Window* parent, WinBits winBits)
    : FormattedField<LongCurrencyFormatter>(WINDOW_LONGCURRENCYFIELD, parent, winBits), m_first(GetMin()),
      m_last(GetMax())
{
    Reformat();
}

void LongCurrencyField::Apply(const BigInt& value)
{
    ApplySpinValue(value);
    Modify();
}

LONG LongCurrencyField::Up()
{
    Apply(SteppedValue(m_spinStep, TRUE));
    return SpinField::Up();
}

LONG LongCurrencyField::Down()
{
    Apply(SteppedValue(m_spinStep, FALSE));
    return SpinField::Down();
}

LONG LongCurrencyField::First()
{
    Apply(m_first);
    return SpinField::First();
}

LONG LongCurrencyField::Last()
{
    Apply(m_last);
    return SpinField::Last();
}

LongCurrencyField::LongCurrencyField(Window* parent, const ResId& id)
    : FormattedField<LongCurrencyFormatter>(parent, ControlResId(id, WINDOW_LONGCURRENCYFIELD))
{
    FormatterRecord record(id, GetType(), FALSE);
    gfx::ResourceReader& reader = record.Reader();
    const BOOL whole = record.IsOpen() && ImplReadRecord(reader);
    // Taken after the record is read, so that its limits become the defaults; if it ended early
    // they stay and the field's own numbers are not read.
    m_first = GetMin();
    m_last = GetMax();
    // The field's numbers are 32-bit.
    auto read = [](gfx::ResourceReader& r, BigInt& v)
    {
        LONG number = 0;
        if (!ReadResLong(r, number))
            return FALSE;
        v = BigInt(number);
        return TRUE;
    };
    if (whole)
        ReadFieldValues<BigInt>(reader, {&m_first, &m_last, &m_spinStep}, read);
    Reformat();
}
