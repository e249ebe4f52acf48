/*
 * Reads typed numbers into scaled integers and writes them back within limits: with two digits,
 * 12.34 is held as 1234. ParseNumber splits the text into sign, digits and a rounding flag,
 * TextToValue makes a 64-bit number of them, and CorrectValue applies the limits and asks the
 * correction handler. GetValue reads the field's text; m_curValue is the fallback when that is
 * unreadable, and m_savedValue is what IsValueModified compares with. Setters for limits and
 * format end in ReformatAll, which brings the shown text into line.
 */
#include "gui/controls/format/NumericFormatter.h"

#include <limits>

#include "gui/app/KeyEvent.h"
#include "gui/controls/format/FormatterContext.h"
#include "tools/text/StdString.h"

using tools::Std;

namespace
{
constexpr std::int64_t kLongMin = std::numeric_limits<LONG>::min();
constexpr std::int64_t kLongMax = std::numeric_limits<LONG>::max();
// Beyond this the accumulated digits only say "out of range"; it keeps the sum from wrapping.
constexpr std::int64_t kSaturation = std::int64_t{1} << 62;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string StripBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string DigitsOnly(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (IsDigit(c))
            digits += c;
    return digits;
}

// Every negative format that writes its minus behind the amount, so that an amount shown in
// one of them reads back negative.
bool TrailingMinusFormat(USHORT format)
{
    return format == 3 || format == 6 || format == 7 || format == 10 || format == 12 || format == 13;
}

// Brackets count only around the whole text and a minus before the first digit counts in every
// format, but one behind the last digit counts only in the trailing formats. The text must not be
// empty, as size() - 1 would wrap; ParseNumber returns before that.
bool CurrencyNegative(const std::string& text, const International& international)
{
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        return true;
    for (char c : text)
    {
        if (IsDigit(c))
            break;
        if (c == '-')
            return true;
    }
    if (!TrailingMinusFormat(international.GetCurrNegativeFormat()))
        return false;
    for (std::size_t i = text.size() - 1; i >= 1; --i)
    {
        if (IsDigit(text[i]))
            break;
        if (text[i] == '-')
            return true;
    }
    return false;
}
} // namespace

LONG Saturate(std::int64_t value)
{
    return static_cast<LONG>(value > kLongMax ? kLongMax : value < kLongMin ? kLongMin : value);
}

LONG DecimalScale(USHORT digits)
{
    LONG scale = 1;
    for (USHORT i = 0; i < digits && i < FORMAT_MAX_DIGITS; ++i)
        scale *= 10;
    return scale;
}

NumericFormatter::NumericFormatter() : NumericFormatter(FORMATTER_NUMERIC) {}

NumericFormatter::NumericFormatter(USHORT kind) : m_international(FormatterAppInternational()), m_kind(kind)
{
}

NumericFormatter::~NumericFormatter() = default;

void NumericFormatter::ReformatAll()
{
    Reformat();
}

void NumericFormatter::SetMin(LONG min)
{
    m_min = min;
    ReformatAll();
}

void NumericFormatter::SetMax(LONG max)
{
    m_max = max;
    ReformatAll();
}

void NumericFormatter::SetStrictFormat(unsigned char strict)
{
    m_strictFormat = strict != 0;
    ReformatAll();
}

void NumericFormatter::SetDecimalDigits(USHORT digits)
{
    SetDigitsRaw(digits);
    ReformatAll();
}

void NumericFormatter::SetInternational(const International& international)
{
    m_international = international;
    // The digit count is replaced along with the settings, so a count of the caller's own has to
    // be set after this call.
    SetDigitsRaw(m_kind == FORMATTER_CURRENCY ? international.GetCurrDigits() : international.GetNumDigits());
    ReformatAll();
}

// SetUserValue is virtual, so a derived formatter writes its own kind of text here. The clamped
// result becomes the mark that later changes are measured against.
void NumericFormatter::SetValue(LONG value)
{
    SetUserValue(value);
    m_savedValue = m_curValue;
    m_empty = FALSE;
}

void NumericFormatter::SetUserValue(LONG value)
{
    const LONG clamped = Clamp(value, m_min, m_max);
    StoreUserValue(clamped, m_international.GetNum(clamped, m_decimalDigits));
}

void NumericFormatter::StoreUserValue(LONG value, const String& text)
{
    m_curValue = value;
    if (m_field)
        SetTextKeepingSelection(*m_field, text);
    m_modified = FALSE;
}

LONG NumericFormatter::GetValue() const
{
    if (!m_field)
        return 0;
    std::int64_t value = 0;
    if (!TextToValue(m_field->GetFormatText(), value, m_decimalDigits, m_international, FALSE))
        return m_curValue;
    return Clamp(value, m_min, m_max);
}

BOOL NumericFormatter::IsValueModified() const
{
    // After SetEmptyValue there is no number to compare with, so any text at all counts as a
    // change.
    if (m_empty)
        return m_field && m_field->GetFormatText().Len() != 0;
    return GetValue() != m_savedValue;
}

void NumericFormatter::SetEmptyValue()
{
    if (m_field)
        m_field->SetFormatText(String());
    m_empty = TRUE;
}

Fraction NumericFormatter::ConvertToFraction(LONG value) const
{
    return Fraction(value, DecimalScale(m_decimalDigits));
}

LONG NumericFormatter::ConvertToLong(const Fraction& fraction) const
{
    // Scales first and then cuts off the rest: 12.345 at two digits gives 1234. A denominator of 0
    // or below gives 0.
    const Fraction scaled = fraction * Fraction(DecimalScale(m_decimalDigits), 1);
    if (scaled.GetDenominator() <= 0)
        return 0;
    return scaled.GetNumerator() / scaled.GetDenominator();
}

LONG NumericFormatter::Normalize(LONG value) const
{
    // Multiplied in 64 bits, so that 30000000 at two digits reaches 3000000000 and is then held at
    // 2147483647 instead of wrapping.
    const std::int64_t product = static_cast<std::int64_t>(value) * DecimalScale(m_decimalDigits);
    return Saturate(product);
}

LONG NumericFormatter::Denormalize(LONG value) const
{
    const std::int64_t scale = DecimalScale(m_decimalDigits);
    return static_cast<LONG>((value + scale / 2) / scale);
}

LONG NumericFormatter::Clamp(std::int64_t value, LONG min, LONG max)
{
    if (value > max)
        return max;
    if (value < min)
        return min;
    return static_cast<LONG>(value);
}

// Compares the number before it is saturated, so that 3000000000 typed against a limit of
// 2147483647 still counts as corrected. The handler can read the corrected value only during the
// call, and its 0 refuses the correction. Without a handler the value is clamped silently.
BOOL NumericFormatter::CorrectValue(std::int64_t parsed, LONG min, LONG max, LONG& clamped)
{
    clamped = Clamp(parsed, min, max);
    if (m_correctionHdl.IsSet() && clamped != parsed)
    {
        m_correctedValue = clamped;
        const LONG accepted = m_correctionHdl.Call(this);
        m_correctedValue = 0;
        if (!accepted)
            return FALSE;
    }
    return TRUE;
}

// Under strict format TRUE goes to digits, the minus, the separators in use and the three key
// groups tested by code. Mod1 with a key of KEY_A's group gets FALSE before its character is
// looked at.
BOOL NumericFormatter::FilterNumericKey(const KeyEvent& event) const
{
    if (!m_strictFormat)
        return TRUE;
    const KeyCode& key = event.GetKeyCode();
    const USHORT group = key.GetCode() & 0x0F00;
    const char c = event.GetCharCode();
    if (key.IsMod1() && group == (KEY_A & 0x0F00))
        return FALSE;
    if (group == 0x0300 || group == 0x0400 || group == 0x0500)
        return TRUE;
    if (IsDigit(c) || c == '-' || c == m_international.GetNumDecimalSep())
        return TRUE;
    return m_international.IsNumThousandSep() && c == m_international.GetNumThousandSep();
}

BOOL NumericFormatter::ParseNumber(const String& text, USHORT digits, const International& international,
                                   BOOL currency, ParsedNumber& parsed)
{
    const std::string stripped = StripBlanks(Std(text));
    if (stripped.empty())
        return FALSE;
    const std::size_t sep = stripped.find(international.GetNumDecimalSep());
    const std::string integerPart = stripped.substr(0, sep);
    const std::string fractionPart = sep == std::string::npos ? std::string() : stripped.substr(sep + 1);

    parsed.negative = currency ? CurrencyNegative(stripped, international)
                               : !integerPart.empty() && integerPart.front() == '-';
    std::string integerDigits = DigitsOnly(integerPart);
    std::string fractionDigits = DigitsOnly(fractionPart);
    if (integerDigits.empty() && fractionDigits.empty())
        return FALSE;
    if (integerDigits.empty())
        integerDigits = "0";
    parsed.roundUp = false;
    // Extra decimals are cut, and only the first of them decides the rounding; missing ones are
    // filled with zeros. At two digits 1.005 gives 100 with roundUp set, and 1.5 gives 150. The
    // sign is applied separately, so halves go away from zero.
    if (fractionDigits.size() > digits)
    {
        parsed.roundUp = fractionDigits[digits] >= '5';
        fractionDigits.resize(digits);
    }
    else
        fractionDigits.append(digits - fractionDigits.size(), '0');
    parsed.digits = integerDigits + fractionDigits;
    return TRUE;
}

BOOL NumericFormatter::TextToValue(const String& text, std::int64_t& value, USHORT digits,
                                   const International& international, BOOL currency)
{
    ParsedNumber parsed;
    if (!ParseNumber(text, digits, international, currency, parsed))
        return FALSE;
    std::int64_t magnitude = 0;
    for (char c : parsed.digits)
    {
        if (magnitude >= kSaturation / 10)
        {
            magnitude = kSaturation;
            break;
        }
        magnitude = magnitude * 10 + (c - '0');
    }
    if (parsed.roundUp)
        ++magnitude;
    value = parsed.negative ? -magnitude : magnitude;
    return TRUE;
}

BigInt NumericFormatter::ParsedToBigInt(const ParsedNumber& parsed)
{
    constexpr std::size_t kMaxDigits = 38;
    const std::size_t first = parsed.digits.find_first_not_of('0');
    std::string digits = first == std::string::npos ? std::string("0") : parsed.digits.substr(first);
    // Leading zeros are gone by now, so they do not count towards the 38 digits. A longer number
    // becomes 10^38 and is not rounded.
    const bool saturated = digits.size() > kMaxDigits;
    if (saturated)
        digits = "1" + std::string(kMaxDigits, '0');
    BigInt value(tools::Str((parsed.negative ? "-" : "") + digits));
    if (parsed.roundUp && !saturated)
        value += BigInt(static_cast<LONG>(parsed.negative ? -1 : 1));
    return value;
}

std::int64_t NumericFormatter::BigToValue(const BigInt& value)
{
    if (value.IsLong())
        return static_cast<LONG>(value);
    // Beyond a long only the sign still matters: 2^62 lies outside any LONG limits, so clamping
    // and correction see it as out of range.
    return value.IsNeg() ? -kSaturation : kSaturation;
}

BOOL NumericFormatter::TextToLong(const String& text, LONG& value, USHORT digits,
                                  const International& international, BOOL currency)
{
    std::int64_t wide = 0;
    if (!TextToValue(text, wide, digits, international, currency))
        return FALSE;
    value = Saturate(wide);
    return TRUE;
}

// TRUE with out untouched means that the text was unreadable, FALSE that the handler refused the
// correction, so callers check both. value takes the number as typed, before the limits, even on a
// refusal.
BOOL NumericFormatter::ReformatText(const String& text, LONG min, LONG max, USHORT digits, LONG& value,
                                    const International& international, String& out)
{
    std::int64_t parsed = 0;
    if (!TextToValue(text, parsed, digits, international, FALSE))
        return TRUE;
    value = Saturate(parsed);
    LONG clamped = 0;
    if (!CorrectValue(parsed, min, max, clamped))
        return FALSE;
    out = international.GetNum(clamped, digits);
    return TRUE;
}

void NumericFormatter::Reformat()
{
    if (!m_field)
        return;
    String text;
    if (!ReformatText(m_field->GetFormatText(), m_min, m_max, m_decimalDigits, m_curValue, m_international,
                      text))
        return;
    // Unreadable text has left the string empty, and the last current value is shown again. A
    // refusal has already returned above, with the typed text still standing.
    if (text.Len())
    {
        m_field->SetFormatText(text);
        m_modified = FALSE;
    }
    else
        SetValue(m_curValue);
}

// Passing a limit lands on the opposite one: between 0 and 10 with a step of 3, 9 goes up to 0 and
// 2 goes down to 10. The sum is taken in 64 bits so that it does not wrap near the ends of a long.
LONG NumericFormatter::SteppedValue(LONG step, BOOL up) const
{
    const std::int64_t value =
        static_cast<std::int64_t>(GetValue()) + (up ? step : -static_cast<std::int64_t>(step));
    if (up && value > m_max)
        return m_min;
    if (!up && value < m_min)
        return m_max;
    return static_cast<LONG>(value);
}

void NumericFormatter::ApplySpinValue(LONG value)
{
    if (!m_field)
        return;
    WriteForSpin(*m_field,
                 [&]
                 {
                     // SetUserValue overwrites the current value, so it is put back: spinning
                     // changes the shown text, and the current value follows at the next Reformat.
                     const LONG current = m_curValue;
                     SetUserValue(value);
                     m_curValue = current;
                 });
}

BOOL NumericFormatter::ReformatEntryText(const String& text, String& out)
{
    // scratch takes the place of m_curValue, so that working out an entry's text leaves the
    // current value unchanged.
    LONG scratch = 0;
    return ReformatText(text, m_min, m_max, m_decimalDigits, scratch, m_international, out) && out.Len() != 0;
}
