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
