// The currency formatter: a numeric formatter whose text is an amount in the national currency
// format, with the International's currency digits.
#pragma once

#include "gui/controls/format/NumericFormatter.h"

class CurrencyFormatter : public NumericFormatter
{
public:
    CurrencyFormatter();
    // The formatter record as the record's own fields.
    explicit CurrencyFormatter(const ResId& id);
    ~CurrencyFormatter() override;

    void Reformat() override;
    void SetUserValue(LONG value) override;
    LONG GetValue() const override;
    BOOL TakeKey(const KeyEvent&) const override { return FALSE; }
    String GetValueText(LONG value) const override
    {
        return GetInternational().GetCurr(value, GetDecimalDigits());
    }
    BOOL ParseValueText(const String& text, LONG& value) const override
    {
        return TextToLong(text, value, GetDecimalDigits(), GetInternational(), TRUE);
    }
    BOOL ReformatEntryText(const String& text, String& out) override
    {
        LONG scratch = 0;
        return ReformatCurrencyText(text, scratch, out) && out.Len() != 0;
    }

    // As ReformatText, read in currency mode and written as an amount.
    BOOL ReformatCurrencyText(const String& text, LONG& value, String& out);

protected:
    // The record's digit field gives way to the International's currency digits.
    BOOL ImplReadRecord(gfx::ResourceReader& reader);
};
