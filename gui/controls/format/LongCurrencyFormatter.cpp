/*
 * Formats, parses and steps currency amounts that may be too large for a LONG. An amount is a
 * whole number of its smallest decimal unit, so with two digits 12345 stands for 123.45. The
 * field's text leads: GetValue parses it and falls back on m_curValue, while m_savedValue is what
 * IsValueModified compares against. The setters for limits and format end in Reformat, which
 * parses the text, clamps the amount and writes it back.
 */
#include "gui/controls/format/LongCurrencyFormatter.h"

#include <string>

#include "gui/controls/format/NumericFormatter.h"
#include "tools/text/StdString.h"

using tools::Std;
using tools::Str;

namespace
{
BigInt Zero()
{
    return BigInt(static_cast<LONG>(0));
}

BigInt BigDecimalScale(USHORT digits)
{
    BigInt scale(static_cast<LONG>(1));
    for (USHORT i = 0; i < digits; ++i)
        scale *= BigInt(static_cast<LONG>(10));
    return scale;
}

// Separators are placed by the count of digits still to come, so 1234567 gets them before the 2
// and the 5; the test for i > 0 keeps 123456 from starting with one.
std::string Grouped(const std::string& digits, const International& international)
{
    if (!international.IsNumThousandSep())
        return digits;
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += international.GetNumThousandSep();
        text += digits[i];
    }
    return text;
}
} // namespace

// A value beyond LONG is put together from two texts. With two digits, 123456789012 splits into
// 1234567890 and 12; GetCurr writes 112 as, say, $1.12, and the 1 is then replaced by the grouped
// integer part, giving $1,234,567,890.12. The sum of scale and fraction stays below twice the
// scale, which fits a LONG for up to nine digits.
String GetLongCurr(const International& international, const BigInt& value, USHORT digits)
{
    if (digits > FORMAT_MAX_DIGITS)
        digits = FORMAT_MAX_DIGITS;
    if (value.IsLong())
        return international.GetCurr(static_cast<LONG>(value), digits);
    const BigInt scale = BigDecimalScale(digits);
    const BigInt magnitude = value.IsNeg() ? Zero() - value : value;
    const BigInt integerPart = magnitude / scale;
    // The amount is written for 1 and the fraction: a lone 0 would lose the sign of an amount
    // without fraction, and without the leading zero no integer digit would be written at all.
    const LONG one = static_cast<LONG>(scale) + static_cast<LONG>(magnitude - integerPart * scale);
    const std::string amount = Std(international.GetCurr(value.IsNeg() ? -one : one, digits));

    // The number inside the amount text, as GetCurr writes it.
    std::string number = Std(international.GetNum(one, digits));
    // GetCurr can write an all-zero fraction with another character, so 1.00 has to become, for
    // instance, 1.-- before it can be found in the amount.
    const char zero = international.GetCurrZeroChar();
    if (zero != '0' && digits && number.size() >= digits &&
        number.find_first_not_of('0', number.size() - digits) == std::string::npos)
        number.replace(number.size() - digits, digits, digits, zero);
    const std::size_t at = amount.find(number);
    if (at == std::string::npos || number.empty() || number[0] != '1')
        return Str(amount);
    std::string full = Grouped(Std(static_cast<String>(integerPart)), international);
    // Drops the placeholder 1 and keeps the decimal separator and fraction.
    full += number.substr(1);
    std::string text = amount;
    text.replace(at, number.size(), full);
    return Str(text);
}

// The default maximum, 4611686014132420609, is past LONG and is therefore built as a product.
LongCurrencyFormatter::LongCurrencyFormatter()
    : m_max(BigInt(static_cast<LONG>(2147483647)) * BigInt(static_cast<LONG>(2147483647)))
{
    m_decimalDigits = m_international.GetCurrDigits();
}

LongCurrencyFormatter::~LongCurrencyFormatter() = default;

void LongCurrencyFormatter::ReformatAll()
{
    Reformat();
}

void LongCurrencyFormatter::SetMin(const BigInt& min)
{
    m_min = min;
    ReformatAll();
}

void LongCurrencyFormatter::SetMax(const BigInt& max)
{
    m_max = max;
    ReformatAll();
}

void LongCurrencyFormatter::SetStrictFormat(unsigned char strict)
{
    m_strictFormat = strict != 0;
    ReformatAll();
}

void LongCurrencyFormatter::SetDecimalDigits(USHORT digits)
{
    m_decimalDigits = digits > FORMAT_MAX_DIGITS ? FORMAT_MAX_DIGITS : digits;
    ReformatAll();
}

// The digit count is taken over from the International, so a count of one's own must be set after
// this call.
void LongCurrencyFormatter::SetInternational(const International& international)
{
    m_international = international;
    const USHORT digits = international.GetCurrDigits();
    m_decimalDigits = digits > FORMAT_MAX_DIGITS ? FORMAT_MAX_DIGITS : digits;
    ReformatAll();
}

BigInt LongCurrencyFormatter::Clamp(const BigInt& value) const
{
    if (value > m_max)
        return m_max;
    if (value < m_min)
        return m_min;
    return value;
}

// The clamped value becomes the saved one, so an amount cut to a limit does not count as modified.
void LongCurrencyFormatter::SetValue(const BigInt& value)
{
    SetUserValue(value);
    m_savedValue = m_curValue;
    m_empty = FALSE;
}

// Leaves m_savedValue alone, so IsValueModified can report the difference.
void LongCurrencyFormatter::SetUserValue(const BigInt& value)
{
    m_curValue = Clamp(value);
    if (m_field)
        SetTextKeepingSelection(*m_field, GetLongCurr(m_international, m_curValue, m_decimalDigits));
    m_modified = FALSE;
}

// Reads the text, so typing counts before any Reformat; without a field the result is 0.
BigInt LongCurrencyFormatter::GetValue() const
{
    if (!m_field)
        return Zero();
    BigInt value;
    if (!TextToBigInt(m_field->GetFormatText(), value, m_decimalDigits, m_international))
        return m_curValue;
    return Clamp(value);
}

BOOL LongCurrencyFormatter::IsValueModified() const
{
    if (m_empty)
        return m_field && m_field->GetFormatText().Len() != 0;
    return GetValue() != m_savedValue;
}

void LongCurrencyFormatter::SetEmptyValue()
{
    if (m_field)
        m_field->SetFormatText(String());
    m_empty = TRUE;
}

BigInt LongCurrencyFormatter::Normalize(const BigInt& value) const
{
    return value * BigDecimalScale(m_decimalDigits);
}

// Adding half the scale first rounds amounts from zero up to the nearest unit: with two digits
// 1250 gives 13 and 1249 gives 12.
BigInt LongCurrencyFormatter::Denormalize(const BigInt& value) const
{
    const BigInt scale = BigDecimalScale(m_decimalDigits);
    return (scale / BigInt(static_cast<LONG>(2)) + value) / scale;
}

BOOL LongCurrencyFormatter::TextToBigInt(const String& text, BigInt& value, USHORT digits,
                                         const International& international)
{
    ParsedNumber parsed;
    if (!NumericFormatter::ParseNumber(text, digits, international, TRUE, parsed))
        return FALSE;
    value = NumericFormatter::ParsedToBigInt(parsed);
    return TRUE;
}

// TRUE with an empty out means the text was no number; FALSE means the handler refused the
// correction. The handler finds the clamped amount in m_correctedValue only during the call.
BOOL LongCurrencyFormatter::ReformatLongCurrencyText(const String& text, BigInt& value, String& out)
{
    if (!TextToBigInt(text, value, m_decimalDigits, m_international))
        return TRUE;
    const BigInt clamped = Clamp(value);
    if (m_correctionHdl.IsSet() && clamped != value)
    {
        m_correctedValue = clamped;
        const LONG accepted = m_correctionHdl.Call(this);
        m_correctedValue = Zero();
        if (!accepted)
            return FALSE;
    }
    out = GetLongCurr(m_international, clamped, m_decimalDigits);
    return TRUE;
}

void LongCurrencyFormatter::Reformat()
{
    if (!m_field)
        return;
    String text;
    BigInt value = m_curValue;
    // After a refusal the text and m_modified stay as they are.
    if (!ReformatLongCurrencyText(m_field->GetFormatText(), value, text))
        return;
    if (!text.Len())
    {
        SetValue(m_curValue);
        return;
    }
    m_field->SetFormatText(text);
    m_modified = FALSE;
    // The new text is parsed again because value still holds the amount before clamping.
    BigInt shown;
    if (TextToBigInt(text, shown, m_decimalDigits, m_international))
        m_curValue = shown;
}

// Steps past a limit wrap to the other one: with limits 0 and 100 and a step of 30, 90 goes up to
// 0 and 10 goes down to 100.
BigInt LongCurrencyFormatter::SteppedValue(const BigInt& step, BOOL up) const
{
    const BigInt value = up ? GetValue() + step : GetValue() - step;
    if (up && value > m_max)
        return m_min;
    if (!up && value < m_min)
        return m_max;
    return value;
}

void LongCurrencyFormatter::ApplySpinValue(const BigInt& value)
{
    if (!m_field)
        return;
    WriteForSpin(*m_field,
                 [&]
                 {
                     // SetUserValue overwrites m_curValue, so it is put back: a spin step changes
                     // just the text, where GetValue finds it.
                     const BigInt current = m_curValue;
                     SetUserValue(value);
                     m_curValue = current;
                 });
}
