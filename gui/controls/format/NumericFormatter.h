// The numeric formatter: a fixed-point value (v stands for v / 10^digits) with limits, read from
// and written to an entry text in the national number format. The metric and currency
// formatters build on it and share its text-to-value routine.
#pragma once

#include <cstdint>
#include <string>

#include "gui/controls/format/FormatterEdit.h"
#include "tools/containers/BigInt.h"
#include "tools/containers/Fraction.h"
#include "tools/containers/Link.h"
#include "tools/intl/International.h"

class ResId;
namespace gfx
{
class ResourceReader;
}

class KeyEvent;

inline constexpr USHORT FORMATTER_NUMERIC = 1;
inline constexpr USHORT FORMATTER_METRIC = 2;
inline constexpr USHORT FORMATTER_CURRENCY = 3;
inline constexpr USHORT FORMATTER_LONGCURRENCY = 4;

// 10^9 is the largest power of ten a long holds, so values keep at most 9 implied decimals.
inline constexpr USHORT FORMAT_MAX_DIGITS = 9;

// A typed number split into its parts, before it is made a value.
struct ParsedNumber
{
    bool negative = false;
    std::string digits;   // integer and fraction digits joined, the fraction cut to its count
    bool roundUp = false; // the first digit cut off was 5 or more
};

// The long nearest to a 64-bit value.
LONG Saturate(std::int64_t value);
// 10^digits, digits at most FORMAT_MAX_DIGITS.
LONG DecimalScale(USHORT digits);

class NumericFormatter
{
public:
    NumericFormatter();
    explicit NumericFormatter(USHORT kind);
    // The formatter record as the record's own fields.
    explicit NumericFormatter(const ResId& id);
    virtual ~NumericFormatter();
    NumericFormatter(const NumericFormatter&) = delete;
    NumericFormatter& operator=(const NumericFormatter&) = delete;

    virtual void Reformat();
    virtual void ReformatAll();

    // The entry the formatter works on; bound once by its field or box (null: free-standing).
    void SetField(FormatterEdit* field) { m_field = field; }
    FormatterEdit* GetField() const { return m_field; }

    void SetMin(LONG min);
    LONG GetMin() const { return m_min; }
    void SetMax(LONG max);
    LONG GetMax() const { return m_max; }
    void SetStrictFormat(unsigned char strict);
    BOOL IsStrictFormat() const { return m_strictFormat; }
    // Counts above FORMAT_MAX_DIGITS are limited to it.
    void SetDecimalDigits(USHORT digits);
    USHORT GetDecimalDigits() const { return m_decimalDigits; }
    void SetInternational(const International& international);
    const International& GetInternational() const { return m_international; }

    void SetValue(LONG value);
    virtual void SetUserValue(LONG value);
    virtual LONG GetValue() const;
    BOOL IsValueModified() const;
    void SetEmptyValue();
    BOOL IsEmptyValue() const { return m_empty; }

    Fraction ConvertToFraction(LONG value) const;
    LONG ConvertToLong(const Fraction& fraction) const;
    // v * 10^digits, saturated at the long range.
    LONG Normalize(LONG value) const;
    // (v + 10^digits / 2) / 10^digits, truncated toward zero.
    LONG Denormalize(LONG value) const;

    void SetCorrectionHdl(const Link& link) { m_correctionHdl = link; }
    const Link& GetCorrectionHdl() const { return m_correctionHdl; }
    LONG GetCorrectedValue() const { return m_correctedValue; }

    BOOL IsTextModified() const { return m_modified; }
    void SetTextModified(BOOL modified) { m_modified = modified; }
    USHORT GetKind() const { return m_kind; }

    // The strict key filter: FALSE when the key is refused.
    BOOL FilterNumericKey(const KeyEvent& event) const;
    // TRUE when a field must drop the key; the metric and currency kinds take every key.
    virtual BOOL TakeKey(const KeyEvent& event) const { return !FilterNumericKey(event); }
    // A spin step: the value moved by step, wrapping at the limits; applied to the text only.
    LONG SteppedValue(LONG step, BOOL up) const;
    void ApplySpinValue(LONG value);
    // A box's entries: the text of a value, a text's value (not clamped), and an entry
    // reformatted within the limits (FALSE: keep the entry as it is).
    virtual String GetValueText(LONG value) const { return m_international.GetNum(value, m_decimalDigits); }
    virtual BOOL ParseValueText(const String& text, LONG& value) const
    {
        return TextToLong(text, value, m_decimalDigits, m_international, FALSE);
    }
    virtual BOOL ReformatEntryText(const String& text, String& out);

    // Splits a typed number (blanks around it, the first decimal separator, the signs; every
    // other non-digit dropped). FALSE when it holds no digit.
    static BOOL ParseNumber(const String& text, USHORT digits, const International& international,
                            BOOL currency, ParsedNumber& parsed);
    // The value of a typed number, rounded half away from zero to digits decimals. Digit strings
    // beyond the long range saturate at its limits instead of wrapping.
    static BOOL TextToLong(const String& text, LONG& value, USHORT digits, const International& international,
                           BOOL currency);
    // The parsed number as a BigInt, rounded; magnitudes beyond 38 digits are taken as 10^38,
    // which lies past every limit, rather than wrapping at 2^128.
    static BigInt ParsedToBigInt(const ParsedNumber& parsed);
    // A BigInt in 64 bits, saturated well inside them.
    static std::int64_t BigToValue(const BigInt& value);
    // The same in 64 bits (saturated there), so that a range check sees what was typed.
    static BOOL TextToValue(const String& text, std::int64_t& value, USHORT digits,
                            const International& international, BOOL currency);

    // Parses text, clamps it to [min, max] (asking the correction Link) and gives the number
    // text of the clamped value in out. FALSE when the Link refused; a text that does not parse
    // gives TRUE and out untouched. value receives the parsed value, unclamped.
    BOOL ReformatText(const String& text, LONG min, LONG max, USHORT digits, LONG& value,
                      const International& international, String& out);

protected:
    // Reads the formatter record; FALSE when it ends early.
    BOOL ImplReadRecord(gfx::ResourceReader& reader);
    // Clamps a parsed value and asks the correction Link when it had to; FALSE when refused.
    BOOL CorrectValue(std::int64_t parsed, LONG min, LONG max, LONG& clamped);
    static LONG Clamp(std::int64_t value, LONG min, LONG max);
    // Shows a value given already in the formatter's unit and within range.
    void StoreUserValue(LONG value, const String& text);
    void SetCurrentValue(LONG value) { m_curValue = value; }
    LONG GetCurrentValue() const { return m_curValue; }
    void SetSavedValue(LONG value) { m_savedValue = value; }
    void SetEmpty(BOOL empty) { m_empty = empty; }
    void SetDigitsRaw(USHORT digits)
    {
        m_decimalDigits = digits > FORMAT_MAX_DIGITS ? FORMAT_MAX_DIGITS : digits;
    }
    void SetMinRaw(LONG min) { m_min = min; }
    void SetMaxRaw(LONG max) { m_max = max; }

private:
    FormatterEdit* m_field = nullptr;
    International m_international;
    LONG m_savedValue = 0;
    LONG m_curValue = 0;
    LONG m_min = 0;
    LONG m_max = 0x7FFFFFFF;
    LONG m_correctedValue = 0;
    USHORT m_decimalDigits = 0;
    USHORT m_kind = FORMATTER_NUMERIC;
    BOOL m_strictFormat = FALSE;
    BOOL m_modified = FALSE;
    BOOL m_empty = FALSE;
    Link m_correctionHdl;
};
