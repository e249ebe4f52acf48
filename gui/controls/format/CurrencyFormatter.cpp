/*
 * Converts between the field's text and a LONG amount in the currency form of its International.
 * Typed text is parsed into 64 bits and brought into the range before it is used as a LONG, and
 * amounts are written by GetCurr with the formatter's decimal digits. Reformat joins both
 * directions and leaves the current value matching the text it wrote.
 */
#include "gui/controls/format/CurrencyFormatter.h"

CurrencyFormatter::CurrencyFormatter() : NumericFormatter(FORMATTER_CURRENCY)
{
    SetDigitsRaw(GetInternational().GetCurrDigits());
}

CurrencyFormatter::~CurrencyFormatter() = default;

void CurrencyFormatter::SetUserValue(LONG value)
{
    const LONG clamped = Clamp(value, GetMin(), GetMax());
    StoreUserValue(clamped, GetInternational().GetCurr(clamped, GetDecimalDigits()));
}

LONG CurrencyFormatter::GetValue() const
{
    if (!GetField())
        return 0;
    std::int64_t value = 0;
    // Text that does not parse falls back to the current value, so a half-typed amount does not
    // read as 0.
    if (!TextToValue(GetField()->GetFormatText(), value, GetDecimalDigits(), GetInternational(), TRUE))
        return GetCurrentValue();
    return Clamp(value, GetMin(), GetMax());
}

BOOL CurrencyFormatter::ReformatCurrencyText(const String& text, LONG& value, String& out)
{
    std::int64_t parsed = 0;
    // Unreadable text still returns TRUE but leaves out empty; Reformat takes that as the sign to
    // restore the current value.
    if (!TextToValue(text, parsed, GetDecimalDigits(), GetInternational(), TRUE))
        return TRUE;
    value = Saturate(parsed);
    LONG clamped = 0;
    if (!CorrectValue(parsed, GetMin(), GetMax(), clamped))
        return FALSE;
    out = GetInternational().GetCurr(clamped, GetDecimalDigits());
    return TRUE;
}

void CurrencyFormatter::Reformat()
{
    FormatterEdit* field = GetField();
    if (!field)
        return;
    String text;
    LONG value = GetCurrentValue();
    const BOOL accepted = ReformatCurrencyText(field->GetFormatText(), value, text);
    SetCurrentValue(value);
    if (!accepted)
        return;
    if (!text.Len())
    {
        SetValue(GetCurrentValue());
        return;
    }
    field->SetFormatText(text);
    SetTextModified(FALSE);
    LONG shown = 0;
    // Read back from the new text, because value still holds the amount from before the correction
    // to the range.
    if (TextToLong(text, shown, GetDecimalDigits(), GetInternational(), TRUE))
        SetCurrentValue(shown);
}
