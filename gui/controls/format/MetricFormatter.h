// The metric formatter: a length in a chosen unit, typed in any unit or as a percentage of a
// base value and shown with its unit word.
#pragma once

#include "gui/base/MapMode.h"
#include "gui/controls/format/NumericFormatter.h"
#include "tools/containers/BigInt.h"

class ResId;
namespace gfx
{
class ResourceReader;
}

enum FieldUnit : LONG
{
    FUNIT_NONE = 0,
    FUNIT_MM = 1,
    FUNIT_CM = 2,
    FUNIT_M = 3,
    FUNIT_KM = 4,
    FUNIT_TWIP = 5,
    FUNIT_POINT = 6,
    FUNIT_PICA = 7,
    FUNIT_INCH = 8,
    FUNIT_FOOT = 9,
    FUNIT_MILE = 10,
    FUNIT_CUSTOM = 11,
    FUNIT_PERCENT = 12,
    FUNIT_100TH_MM = 13
};

class MetricFormatter : public NumericFormatter
{
public:
    MetricFormatter();
    // The formatter record as the record's own fields.
    explicit MetricFormatter(const ResId& id);
    ~MetricFormatter() override;

    void Reformat() override;
    // Asks the custom-unit Link to convert what was typed in a custom unit; its result.
    virtual LONG CustomConvert();
    BOOL TakeKey(const KeyEvent&) const override { return FALSE; }
    String GetValueText(LONG value) const override { return GetMetricText(value); }
    BOOL ParseValueText(const String& text, LONG& value) const override;
    BOOL ReformatEntryText(const String& text, String& out) override;

    void SetUnit(FieldUnit unit);
    FieldUnit GetUnit() const { return m_unit; }
    void SetCustomUnitText(const String& text);
    const String& GetCustomUnitText() const { return m_customUnitText; }
    void SetCustomUnitHdl(const Link& link) { m_customUnitHdl = link; }
    const Link& GetCustomUnitHdl() const { return m_customUnitHdl; }
    const String& GetTypedUnitWord() const { return m_typedUnitWord; }

    // FUNIT_NONE stands for the formatter's own unit.
    using NumericFormatter::SetValue;
    void SetValue(LONG value, FieldUnit unit);
    void SetUserValue(LONG value) override { SetUserValue(value, FUNIT_NONE); }
    void SetUserValue(LONG value, FieldUnit unit);
    LONG GetValue() const override { return GetValue(FUNIT_NONE); }
    LONG GetValue(FieldUnit unit) const;
    using NumericFormatter::GetMax;
    using NumericFormatter::GetMin;
    using NumericFormatter::SetMax;
    using NumericFormatter::SetMin;
    void SetMin(LONG min, FieldUnit unit);
    LONG GetMin(FieldUnit unit) const;
    void SetMax(LONG max, FieldUnit unit);
    LONG GetMax(FieldUnit unit) const;
    void SetBaseValue(LONG value, FieldUnit unit = FUNIT_NONE);
    LONG GetBaseValue(FieldUnit unit = FUNIT_NONE) const;
    using NumericFormatter::GetCorrectedValue;
    LONG GetCorrectedValue(FieldUnit unit) const;

    // The number text with the unit word behind it.
    String GetMetricText(LONG value) const;
    // Reads a typed length into the unit (the typed unit word, or none for the unit itself).
    // Values beyond the long range saturate, as in TextToValue.
    static BOOL TextToMetricValue(const String& text, std::int64_t& value, LONG baseValue, USHORT digits,
                                  const International& international, FieldUnit unit);
    // The last run of letters, quotes and '%' in the text, trailing blanks and digits ignored.
    static String ExtractUnitWord(const String& text);
    static FieldUnit TextToUnit(const String& text);
    static String UnitText(FieldUnit unit, const String& customText);

    // Conversions between units; 0 when the result does not fit a long.
    static LONG ConvertValue(LONG value, LONG baseValue, USHORT digits, FieldUnit inUnit, FieldUnit outUnit);
    static LONG ConvertValue(LONG value, USHORT digits, MapUnit inUnit, FieldUnit outUnit);
    static LONG ConvertValue(LONG value, USHORT digits, FieldUnit inUnit, MapUnit outUnit);
    // The same arithmetic without the long limit.
    static BigInt ConvertBig(const BigInt& value, LONG baseValue, USHORT digits, FieldUnit inUnit,
                             FieldUnit outUnit);

protected:
    // Reads the formatter record; FALSE when it ends early.
    BOOL ImplReadRecord(gfx::ResourceReader& reader);

private:
    FieldUnit Own(FieldUnit unit) const { return unit == FUNIT_NONE ? m_unit : unit; }
    LONG ToOwn(LONG value, FieldUnit unit) const;
    LONG FromOwn(LONG value, FieldUnit unit) const;

    String m_customUnitText;
    String m_typedUnitWord;
    LONG m_baseValue = 0;
    FieldUnit m_unit = FUNIT_NONE;
    Link m_customUnitHdl;
};
