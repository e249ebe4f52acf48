/*
 * Turns typed lengths into whole numbers in the formatter's own unit, scaled by its decimal
 * digits, and writes them back with a unit word. ParseNumber and ParsedToBigInt read the text,
 * ConvertBig rescales it from the typed unit, and BigToValue narrows it to 64 bits before the
 * limits apply. Limits, base value and current value are held in m_unit, so ToOwn and FromOwn
 * convert for callers that name another unit. Set the unit before the limits and the base value,
 * because a later SetUnit leaves those numbers as they are.
 */
#include "gui/controls/format/MetricFormatter.h"

#include <cstdint>

#include "tools/text/StdString.h"

using tools::Std;
using tools::Str;

namespace
{
// T[target][source]: a value v in the source unit is v * T[t][s] / T[s][t] in the target.
// Index 0 is the hundredth of a millimetre, 1-10 the FieldUnits 1-10. Kilometre and twip hold
// their exact ratio 7200000000 : 127, which needs more than 32 bits.
constexpr std::int64_t kFactors[11][11] = {
    {1, 100, 1000, 100000, 100000000, 2540, 2540, 2540, 2540, 30480, 160934400},
    {1, 1, 10, 1000, 1000000, 2540, 2540, 2540, 2540, 30480, 160934400},
    {1, 1, 1, 100, 100000, 254, 254, 254, 254, 3048, 16093440},
    {1, 1, 1, 1, 1000, 254, 254, 254, 254, 3048, 16093440},
    {1, 1, 1, 1, 1, 127, 254, 254, 254, 3048, 16093440},
    {1440, 144000, 144000, 14400000, 7200000000, 1, 20, 240, 1440, 17280, 91238400},
    {72, 7200, 7200, 720000, 720000000, 1, 1, 12, 72, 864, 4561920},
    {6, 600, 600, 60000, 60000000, 1, 1, 1, 6, 72, 380160},
    {1, 100, 100, 10000, 10000000, 1, 1, 1, 1, 12, 63360},
    {1, 100, 100, 10000, 10000000, 1, 1, 1, 1, 1, 5280},
    {1, 100, 100, 10000, 10000000, 1, 1, 1, 1, 1, 1},
};

// A number beyond 32 bits is put together from two halves: 7200000000 is 1 * 2^32 + 2905032704.
// The factor 2^32 does not fit 32 bits itself, so the high half is multiplied by 2^16 twice before
// the low half is added.
BigInt Big(std::int64_t value)
{
    if (value >= INT32_MIN && value <= INT32_MAX)
        return BigInt(static_cast<LONG>(value));
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : value;
    BigInt big(static_cast<ULONG>(magnitude >> 32));
    big *= BigInt(static_cast<ULONG>(65536));
    big *= BigInt(static_cast<ULONG>(65536));
    big += BigInt(static_cast<ULONG>(magnitude & 0xFFFFFFFFu));
    return negative ? BigInt(static_cast<LONG>(0)) - big : big;
}

// Multiplies, then divides rounding half away from zero.
BigInt Scale(BigInt value, std::int64_t multiplier, std::int64_t divisor)
{
    if (multiplier != 1)
        value *= Big(multiplier);
    if (divisor != 1)
    {
        // Half the divisor is added away from zero before dividing: over 10, 25 becomes 30 / 10 =
        // 3 and -25 becomes -30 / 10 = -3.
        const BigInt half = Big(divisor / 2);
        value += value.IsNeg() ? BigInt(static_cast<LONG>(0)) - half : half;
        value /= Big(divisor);
    }
    return value;
}

LONG ToLongOrZero(const BigInt& value)
{
    return value.IsLong() ? static_cast<LONG>(value) : 0;
}

int TableIndex(FieldUnit unit)
{
    return unit == FUNIT_100TH_MM ? 0 : static_cast<int>(unit);
}

// A map unit as a FieldUnit and a shift of the decimal digits; false for the device units.
bool MapToField(MapUnit mapUnit, FieldUnit& unit, int& adjust)
{
    // Indexed by the map unit itself, so the rows must follow the order of the MapUnit values and
    // run up to MAP_TWIP. An adjust of -2 means that the map unit is a hundredth of the field
    // unit.
    static const struct
    {
        FieldUnit unit;
        int adjust;
    } kMap[] = {{FUNIT_MM, -2},   {FUNIT_MM, -1},   {FUNIT_MM, 0},   {FUNIT_CM, 0},    {FUNIT_INCH, -3},
                {FUNIT_INCH, -2}, {FUNIT_INCH, -1}, {FUNIT_INCH, 0}, {FUNIT_POINT, 0}, {FUNIT_TWIP, 0}};
    if (mapUnit > MAP_TWIP)
        return false;
    unit = kMap[mapUnit].unit;
    adjust = kMap[mapUnit].adjust;
    return true;
}

bool FieldConvertible(FieldUnit unit)
{
    return unit != FUNIT_NONE && unit != FUNIT_CUSTOM && unit != FUNIT_PERCENT;
}

std::int64_t TimesTen(std::int64_t value, int times)
{
    for (int i = 0; i < times; ++i)
        value *= 10;
    return value;
}

std::int64_t DivideByTen(std::int64_t value, int times)
{
    for (int i = 0; i < times; ++i)
        value = (value + 5) / 10;
    return value;
}

bool IsUnitChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '"' || c == '%';
}
} // namespace

MetricFormatter::MetricFormatter() : NumericFormatter(FORMATTER_METRIC) {}

MetricFormatter::~MetricFormatter() = default;

// The handler gets the formatter as its argument here, while MetricField overrides this to pass
// the field, so a handler has to know which of the two it is set on.
LONG MetricFormatter::CustomConvert()
{
    return m_customUnitHdl.Call(this);
}

BigInt MetricFormatter::ConvertBig(const BigInt& value, LONG baseValue, USHORT digits, FieldUnit inUnit,
                                   FieldUnit outUnit)
{
    // Comes first, so that a percentage typed into a formatter whose own unit is percent is kept
    // and not taken of the base.
    if (inUnit == outUnit)
        return value;
    // A percentage is taken of the base for a custom unit too. With two digits and a base of
    // 20000, 50% arrives as 5000 and gives 5000 * 20000 / 10000 = 10000, which is 100.00.
    if (inUnit == FUNIT_PERCENT)
    {
        if (baseValue <= 0 || value.IsNeg() || value.IsZero())
            return value;
        // 100 * 10^digits passes 32 bits from 8 digits on.
        std::int64_t divisor = 100;
        for (USHORT i = 0; i < digits && i < FORMAT_MAX_DIGITS; ++i)
            divisor *= 10;
        return Scale(value, baseValue, divisor);
    }
    // Text without a known unit word arrives as FUNIT_NONE and keeps its number, which is how a
    // bare number counts in the own unit. FUNIT_NONE must not get further, as its value 0 would
    // pass for the table's hundredths of a millimetre.
    if (!FieldConvertible(outUnit) || inUnit == FUNIT_NONE || inUnit == FUNIT_CUSTOM)
        return value;
    const int in = TableIndex(inUnit);
    const int out = TableIndex(outUnit);
    if (in < 0 || in > 10 || out < 0 || out > 10)
        return value;
    return Scale(value, kFactors[out][in], kFactors[in][out]);
}

LONG MetricFormatter::ConvertValue(LONG value, LONG baseValue, USHORT digits, FieldUnit inUnit,
                                   FieldUnit outUnit)
{
    return ToLongOrZero(ConvertBig(BigInt(value), baseValue, digits, inUnit, outUnit));
}

namespace
{
// A map-unit value into a field unit (toMap false) or back: the decimal shift of the map unit,
// then the table when the two units differ.
LONG ConvertMapValue(LONG value, USHORT digits, MapUnit mapUnit, FieldUnit fieldUnit, bool toMap)
{
    FieldUnit unit = FUNIT_NONE;
    int adjust = 0;
    if (!FieldConvertible(fieldUnit) || !MapToField(mapUnit, unit, adjust))
        return value;
    // The field's digits and the map unit's shift add up to one power of ten. With adjust -2 and
    // no digits n is -2: 1200 in the map unit is divided down to 12, and on the way back 12 is
    // multiplied up to 1200.
    const int n = static_cast<int>(digits > FORMAT_MAX_DIGITS ? FORMAT_MAX_DIGITS : digits) + adjust;
    const bool multiply = (n > 0) != toMap;
    const std::int64_t scaled =
        multiply ? TimesTen(value, n > 0 ? n : -n) : DivideByTen(value, n > 0 ? n : -n);
    BigInt result = Big(scaled);
    if (unit != fieldUnit)
        result = toMap ? MetricFormatter::ConvertBig(result, 0, digits, fieldUnit, unit)
                       : MetricFormatter::ConvertBig(result, 0, digits, unit, fieldUnit);
    return ToLongOrZero(result);
}
} // namespace

LONG MetricFormatter::ConvertValue(LONG value, USHORT digits, MapUnit inUnit, FieldUnit outUnit)
{
    return ConvertMapValue(value, digits, inUnit, outUnit, false);
}

LONG MetricFormatter::ConvertValue(LONG value, USHORT digits, FieldUnit inUnit, MapUnit outUnit)
{
    return ConvertMapValue(value, digits, outUnit, inUnit, true);
}

String MetricFormatter::ExtractUnitWord(const String& text)
{
    const std::string s = Std(text);
    std::string word;
    for (std::size_t i = s.size(); i-- > 0;)
    {
        if (IsUnitChar(s[i]))
            word.insert(word.begin(), s[i]);
        else if (!word.empty())
            break;
    }
    return Str(word);
}

FieldUnit MetricFormatter::TextToUnit(const String& text)
{
    static const struct
    {
        const char* word;
        FieldUnit unit;
    } kWords[] = {{"MM", FUNIT_MM},     {"CM", FUNIT_CM},      {"M", FUNIT_M},       {"KM", FUNIT_KM},
                  {"TWIP", FUNIT_TWIP}, {"TWIPS", FUNIT_TWIP}, {"PT", FUNIT_POINT},  {"PI", FUNIT_PICA},
                  {"\"", FUNIT_INCH},   {"IN", FUNIT_INCH},    {"'", FUNIT_FOOT},    {"FT", FUNIT_FOOT},
                  {"FOOT", FUNIT_FOOT}, {"FEET", FUNIT_FOOT},  {"MILE", FUNIT_MILE}, {"MILES", FUNIT_MILE},
                  {"%", FUNIT_PERCENT}};
    std::string word = Std(ExtractUnitWord(text));
    for (char& c : word)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const auto& entry : kWords)
        if (word == entry.word)
            return entry.unit;
    return FUNIT_NONE;
}

// Each word written here for a built-in unit is also in TextToUnit's table, so that shown text
// reads back in the same unit; a new unit needs an entry in both. Units without a word give an
// empty string.
String MetricFormatter::UnitText(FieldUnit unit, const String& customText)
{
    switch (unit)
    {
    case FUNIT_MM:
        return "mm";
    case FUNIT_CM:
        return "cm";
    case FUNIT_M:
        return "m";
    case FUNIT_KM:
        return "km";
    case FUNIT_TWIP:
        return "twips";
    case FUNIT_POINT:
        return "pt";
    case FUNIT_PICA:
        return "pi";
    case FUNIT_INCH:
        return "\"";
    case FUNIT_FOOT:
        return "'";
    case FUNIT_MILE:
        return "miles";
    case FUNIT_CUSTOM:
        return customText;
    default:
        return String();
    }
}

BOOL MetricFormatter::TextToMetricValue(const String& text, std::int64_t& value, LONG baseValue,
                                        USHORT digits, const International& international, FieldUnit unit)
{
    ParsedNumber parsed;
    if (!ParseNumber(text, digits, international, FALSE, parsed))
        return FALSE;
    // The text is already rounded to the digit count before it is converted. With two digits, "1
    // cm" read into millimetres is 100, then 100 * 10 = 1000, which is 10.00 mm.
    const BigInt typed = ParsedToBigInt(parsed);
    value = BigToValue(ConvertBig(typed, baseValue, digits, TextToUnit(text), unit));
    return TRUE;
}

String MetricFormatter::GetMetricText(LONG value) const
{
    String text = GetInternational().GetNum(value, GetDecimalDigits());
    text += UnitText(m_unit, m_customUnitText);
    return text;
}

LONG MetricFormatter::ToOwn(LONG value, FieldUnit unit) const
{
    return ConvertValue(value, m_baseValue, GetDecimalDigits(), Own(unit), m_unit);
}

LONG MetricFormatter::FromOwn(LONG value, FieldUnit unit) const
{
    return ConvertValue(value, m_baseValue, GetDecimalDigits(), m_unit, Own(unit));
}

void MetricFormatter::SetUnit(FieldUnit unit)
{
    // Hundredths of a millimetre are kept as millimetres with two more digits, added at each such
    // call. Text already in the field still carries its old unit word, so ReformatAll converts it:
    // "10 mm" becomes 1 in centimetres.
    if (unit == FUNIT_100TH_MM)
    {
        m_unit = FUNIT_MM;
        SetDigitsRaw(static_cast<USHORT>(GetDecimalDigits() + 2));
    }
    else
        m_unit = unit;
    ReformatAll();
}

void MetricFormatter::SetCustomUnitText(const String& text)
{
    m_customUnitText = text;
    ReformatAll();
}

void MetricFormatter::SetValue(LONG value, FieldUnit unit)
{
    SetUserValue(value, unit);
    // IsValueModified compares with the saved value; SetUserValue alone leaves it, so a value set
    // that way can count as a change.
    SetSavedValue(GetCurrentValue());
    SetEmpty(FALSE);
}

void MetricFormatter::SetUserValue(LONG value, FieldUnit unit)
{
    const LONG clamped = Clamp(ToOwn(value, unit), GetMin(), GetMax());
    StoreUserValue(clamped, GetMetricText(clamped));
}

LONG MetricFormatter::GetValue(FieldUnit unit) const
{
    if (!GetField())
        return 0;
    std::int64_t value = 0;
    LONG own = GetCurrentValue();
    if (TextToMetricValue(GetField()->GetFormatText(), value, m_baseValue, GetDecimalDigits(),
                          GetInternational(), m_unit))
        own = Clamp(value, GetMin(), GetMax());
    else
        own = Clamp(own, GetMin(), GetMax());
    return FromOwn(own, unit);
}

void MetricFormatter::SetMin(LONG min, FieldUnit unit)
{
    SetMin(ToOwn(min, unit));
}

LONG MetricFormatter::GetMin(FieldUnit unit) const
{
    return FromOwn(GetMin(), unit);
}

void MetricFormatter::SetMax(LONG max, FieldUnit unit)
{
    SetMax(ToOwn(max, unit));
}

LONG MetricFormatter::GetMax(FieldUnit unit) const
{
    return FromOwn(GetMax(), unit);
}

void MetricFormatter::SetBaseValue(LONG value, FieldUnit unit)
{
    // Nothing is reformatted here: a percentage standing in the text is taken of the new base when
    // it is next read.
    m_baseValue = ToOwn(value, unit);
}

LONG MetricFormatter::GetBaseValue(FieldUnit unit) const
{
    return FromOwn(m_baseValue, unit);
}

LONG MetricFormatter::GetCorrectedValue(FieldUnit unit) const
{
    return FromOwn(GetCorrectedValue(), unit);
}

void MetricFormatter::Reformat()
{
    FormatterEdit* field = GetField();
    if (!field)
        return;
    const String typed = field->GetFormatText();
    // The word has to be taken before the text is rewritten with the formatter's own unit text, so
    // that the custom-unit handler can still ask for it.
    if (m_unit == FUNIT_CUSTOM)
        m_typedUnitWord = ExtractUnitWord(typed);
    std::int64_t parsed = 0;
    if (!TextToMetricValue(typed, parsed, m_baseValue, GetDecimalDigits(), GetInternational(), m_unit))
    {
        m_typedUnitWord = String();
        SetValue(GetCurrentValue(), FUNIT_NONE);
        return;
    }
    // Stored as typed, before the limits apply; if the correction handler refuses, this number and
    // the typed text both stay.
    SetCurrentValue(Saturate(parsed));
    LONG clamped = 0;
    if (!CorrectValue(parsed, GetMin(), GetMax(), clamped))
        return;
    field->SetFormatText(GetMetricText(clamped));
    SetTextModified(FALSE);
    // Runs once the clamped text is in the field and while the typed word is still kept; the
    // result is not used.
    if (m_unit == FUNIT_CUSTOM)
        CustomConvert();
    m_typedUnitWord = String();
}

BOOL MetricFormatter::ParseValueText(const String& text, LONG& value) const
{
    std::int64_t parsed = 0;
    if (!TextToMetricValue(text, parsed, m_baseValue, GetDecimalDigits(), GetInternational(), m_unit))
        return FALSE;
    value = Saturate(parsed);
    return TRUE;
}

// Works out the text without writing to the field or the current value, though the correction
// handler may be called. Unreadable text or a refusal gives FALSE and leaves out alone.
BOOL MetricFormatter::ReformatEntryText(const String& text, String& out)
{
    std::int64_t parsed = 0;
    if (!TextToMetricValue(text, parsed, m_baseValue, GetDecimalDigits(), GetInternational(), m_unit))
        return FALSE;
    LONG clamped = 0;
    if (!CorrectValue(parsed, GetMin(), GetMax(), clamped))
        return FALSE;
    out = GetMetricText(clamped);
    return TRUE;
}
