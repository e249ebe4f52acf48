// The currency formatter for amounts beyond a long: values, limits and steps are BigInts.
#pragma once

#include "gui/controls/format/FormatterEdit.h"
#include "tools/containers/BigInt.h"
#include "tools/containers/Link.h"
#include "tools/intl/International.h"

class ResId;
namespace gfx
{
class ResourceReader;
}

class KeyEvent;

// The currency text of a BigInt: amounts that fit a long as International::GetCurr writes
// them, longer ones with their integer part grouped the same way.
String GetLongCurr(const International& international, const BigInt& value, USHORT digits);

class LongCurrencyFormatter
{
public:
    LongCurrencyFormatter();
    // The formatter record as the record's own fields.
    explicit LongCurrencyFormatter(const ResId& id);
    virtual ~LongCurrencyFormatter();
    LongCurrencyFormatter(const LongCurrencyFormatter&) = delete;
    LongCurrencyFormatter& operator=(const LongCurrencyFormatter&) = delete;

    virtual void Reformat();
    virtual void ReformatAll();

    void SetField(FormatterEdit* field) { m_field = field; }
    FormatterEdit* GetField() const { return m_field; }

    void SetMin(const BigInt& min);
    const BigInt& GetMin() const { return m_min; }
    void SetMax(const BigInt& max);
    const BigInt& GetMax() const { return m_max; }
    void SetStrictFormat(unsigned char strict);
    BOOL IsStrictFormat() const { return m_strictFormat; }
    void SetDecimalDigits(USHORT digits);
    USHORT GetDecimalDigits() const { return m_decimalDigits; }
    void SetInternational(const International& international);
    const International& GetInternational() const { return m_international; }

    void SetValue(const BigInt& value);
    void SetUserValue(const BigInt& value);
    BigInt GetValue() const;
    BOOL IsValueModified() const;
    void SetEmptyValue();

    BigInt Normalize(const BigInt& value) const;
    BigInt Denormalize(const BigInt& value) const;

    void SetCorrectionHdl(const Link& link) { m_correctionHdl = link; }
    const BigInt& GetCorrectedValue() const { return m_correctedValue; }
    BOOL IsTextModified() const { return m_modified; }
    void SetTextModified(BOOL modified) { m_modified = modified; }

    static BOOL TextToBigInt(const String& text, BigInt& value, USHORT digits,
                             const International& international);
    BOOL ReformatLongCurrencyText(const String& text, BigInt& value, String& out);
    // Every key goes to the entry, whatever the strict setting.
    BOOL TakeKey(const KeyEvent&) const { return FALSE; }
    BigInt SteppedValue(const BigInt& step, BOOL up) const;
    void ApplySpinValue(const BigInt& value);
    BOOL ReformatEntryText(const String& text, String& out)
    {
        BigInt scratch;
        return ReformatLongCurrencyText(text, scratch, out) && out.Len() != 0;
    }

protected:
    // Reads the formatter record; FALSE when it ends early.
    BOOL ImplReadRecord(gfx::ResourceReader& reader);
    BigInt Clamp(const BigInt& value) const;
    const BigInt& GetCurrentValue() const { return m_curValue; }

private:
    FormatterEdit* m_field = nullptr;
    International m_international;
    BigInt m_savedValue;
    BigInt m_curValue;
    BigInt m_min;
    BigInt m_max;
    BigInt m_correctedValue;
    USHORT m_decimalDigits = 0;
    BOOL m_strictFormat = FALSE;
    BOOL m_modified = FALSE;
    BOOL m_empty = FALSE;
    Link m_correctionHdl;
};
