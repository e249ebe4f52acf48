// Typed texts for every formatter's text-to-value path. The first byte picks the formatter and
// its settings; whatever parses must write back to a text that reads as the same value. One
// choice reads the rest as a formatter's resource record instead.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/base/LuData.h"
#include "gui/base/ResMgr.h"
#include "gui/controls/format/CurrencyFormatter.h"
#include "gui/controls/format/DateFormatter.h"
#include "gui/controls/format/LongCurrencyFormatter.h"
#include "gui/controls/format/MetricFormatter.h"
#include "gui/controls/format/NumericFormatter.h"
#include "gui/controls/format/PatternFormatter.h"
#include "gui/controls/format/TimeFormatter.h"
#include "os2/testing/FuzzRootSupport.h"
#include "tools/text/StdString.h"

namespace
{
// The system's national settings come from the stand-in's profile: a root of the run's own.
fuzzroot::FuzzRoot g_root;

// Its address goes to SetLUData, so it has to exist as long as any code here runs. Being defined
// above g_setup, it is initialized before the constructor that fills it.
LUDATA g_luData;

// Installed as the resource exception hook; it does nothing and returns to its caller.
void Ignore(SHORT) {}

// The records are read through the library's resource manager.
struct Setup
{
    // Runs once during static initialization, before the first input. The hook is in place and the
    // data registered before CreateResMgrData is called.
    Setup()
    {
        g_luData = LUDATA{};
        g_luData.resExceptionHook = Ignore;
        SetLUData(&g_luData);
        g_luData.roots = CreateResMgrData();
    }
} g_setup;

// Aborts in every build, unlike assert, which NDEBUG removes; the abort is what makes the fuzzer
// keep the input.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// One byte sets everything, so the settings are not independent. Selector 7, for example, gives a
// decimal comma with '.' between thousands, thousands separators and leading zero on, positive
// format 3, negative format 7 and date format 7 % 3 = 1. The decimal and thousands separators
// differ for every selector.
International FuzzIntl(uint8_t selector)
{
    International intl;
    const bool comma = selector & 1;
    intl.SetNumDecimalSep(comma ? ',' : '.');
    intl.SetNumThousandSep(comma ? '.' : ',');
    intl.EnableNumThousandSep((selector & 2) != 0);
    intl.SetNumLeadingZero((selector & 4) != 0);
    intl.SetNumTrailingZeros(TRUE);
    intl.SetCurrSymbol("$");
    intl.SetCurrZeroChar('0');
    intl.SetCurrPositiveFormat(selector % 4);
    intl.SetCurrNegativeFormat(selector % 16);
    intl.SetDateFormat(static_cast<DateFormat>(selector % 3));
    intl.SetDateSep(comma ? '.' : '/');
    // The date round trip needs the full year in the text; two digits could be read back as
    // another century.
    intl.SetDateCentury(TRUE);
    intl.SetTimeSep(':');
    intl.SetTime100SecSep(comma ? ',' : '.');
    intl.SetTimeFormat(HOUR_24);
    intl.SetTimeAM("AM");
    intl.SetTimePM("PM");
    return intl;
}

// An edit field that only stores its text, with no window, no selection and no focus, so a
// formatter can be run without a user interface.
class Entry : public FormatterEdit
{
public:
    String GetFormatText() const override { return m_text; }
    void SetFormatText(const String& text) override { m_text = text; }
    FormatSelection GetFormatSelection() const override { return {}; }
    void SetFormatSelection(const FormatSelection&) override {}
    BOOL HasFormatFocus() const override { return FALSE; }
    String m_text;
};
} // namespace

// The bytes as the own fields of an embedded record, read by the formatter the selector picks.
void ReadRecord(const uint8_t* data, size_t size, uint8_t selector)
{
    // Eight bytes of header come before the fuzzed ones. The length must fit a USHORT; the caller
    // passes at most 1998 bytes, so it is 2006 at most.
    std::vector<BYTE> record(8 + size);
    const USHORT total = static_cast<USHORT>(record.size());
    const USHORT words[4] = {0, RSC_RESOURCE, total, total};
    for (int i = 0; i < 4; ++i)
    {
        // Low byte first: with 10 bytes of input the total is 18 and is stored as 0x12, 0x00.
        record[2 * i] = static_cast<BYTE>(words[i] & 0xFF);
        record[2 * i + 1] = static_cast<BYTE>(words[i] >> 8);
    }
    std::copy(data, data + size, record.begin() + 8);
    // The id is made from the vector's buffer, so record must neither grow nor go away while a
    // formatter is being built from it.
    const ResId id(record.data());
    switch (selector % 7)
    {
    case 0:
        Check(NumericFormatter(id).GetDecimalDigits() <= FORMAT_MAX_DIGITS);
        break;
    case 1:
        Check(MetricFormatter(id).GetDecimalDigits() <= FORMAT_MAX_DIGITS);
        break;
    case 2:
    {
        CurrencyFormatter f(id);
        // The currency formatter takes its digits from its international settings, capped at the
        // maximum, so the two are compared rather than only checked against the limit.
        Check(f.GetDecimalDigits() ==
              std::min<USHORT>(f.GetInternational().GetCurrDigits(), FORMAT_MAX_DIGITS));
        break;
    }
    case 3:
        Check(LongCurrencyFormatter(id).GetDecimalDigits() <= FORMAT_MAX_DIGITS);
        break;
    case 4:
    {
        PatternFormatter f(id);
        // The masks are read position by position, so whatever lengths the record holds, they must
        // come out equal.
        Check(f.GetLiteralMask().Len() == f.GetEditMask().Len());
        break;
    }
    case 5:
        // The braces matter: DateFormatter(id); would declare a new variable called id instead of
        // building a formatter from the record.
        DateFormatter{id};
        break;
    default:
        TimeFormatter{id};
        break;
    }
    // Every resource opened while reading must be closed again, even for a malformed record, or
    // the next input would start at a nested level.
    Check(Resource::GetResManager()->GetDepth() == 0);
}

// Byte 0 picks the path and byte 1 the settings, so shorter inputs are turned away. Text that does
// not parse is a normal outcome; only a parsed value has to survive being written and read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 2000)
        return 0;
    const uint8_t selector = data[1];
    const String text = tools::Str(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    const International intl = FuzzIntl(selector);
    const USHORT digits = selector % 5;
    switch (data[0] % 8)
    {
    case 0:
    case 1:
    {
        // Not tied to the case label: first bytes 1 and 8 give currency (8 % 7 = 1), while 0 and 9
        // give a plain number.
        const BOOL currency = data[0] % 7 == 1;
        LONG value = 0;
        if (NumericFormatter::TextToLong(text, value, digits, intl, currency))
        {
            const String shown = currency ? intl.GetCurr(value, digits) : intl.GetNum(value, digits);
            LONG again = 0;
            Check(NumericFormatter::TextToLong(shown, again, digits, intl, currency));
            Check(again == value);
        }
        break;
    }
    case 2:
    {
        std::int64_t value = 0;
        const FieldUnit unit = static_cast<FieldUnit>(selector % 14);
        // Only the parse is run here; neither its result nor the value is checked.
        MetricFormatter::TextToMetricValue(text, value, 1000, digits, intl, unit);
        break;
    }
    case 3:
    {
        BigInt value;
        if (LongCurrencyFormatter::TextToBigInt(text, value, digits, intl))
        {
            BigInt again;
            Check(LongCurrencyFormatter::TextToBigInt(GetLongCurr(intl, value, digits), again, digits, intl));
            Check(again == value);
        }
        break;
    }
    case 4:
    {
        Date date(0);
        const BOOL longFormat = (selector & 8) != 0;
        if (DateFormatter::TextToDate(text, date, longFormat, intl))
        {
            Check(date.IsValid());
            Date again(0);
            // A long-format date is checked for validity only; the round trip is done for the
            // short format.
            if (!longFormat)
            {
                Check(DateFormatter::TextToDate(intl.GetDate(date), again, FALSE, intl));
                Check(again == date);
            }
        }
        break;
    }
    case 5:
    {
        Time time(0);
        const BOOL duration = (selector & 8) != 0;
        if (TimeFormatter::TextToTime(text, time, TIMEF_100TH_SEC, duration, intl))
        {
            Check(time <= TimeFormatter::MaxPackedTime());
            Check(duration || time.GetTime() >= 0);
            Entry entry;
            TimeFormatter f;
            f.SetField(&entry);
            f.SetInternational(intl);
            f.SetFormat(TIMEF_100TH_SEC);
            f.SetDuration(duration);
            // The limits go in before the time and are wide enough to hold it, so that they do not
            // alter the value under test.
            f.SetMin(Time(-0x7FFFFFFF));
            f.SetMax(TimeFormatter::MaxPackedTime());
            f.SetTime(time);
            // Only a duration has to come back unchanged. For a time of day the condition holds
            // whatever GetTime returns, so that case just exercises the calls.
            Check(f.GetTime() == time || !duration);
        }
        break;
    }
    case 7:
        ReadRecord(data + 2, size - 2, selector);
        break;
    default:
    {
        PatternFormatter f;
        const std::string all = tools::Std(text);
        // Both masks get the same length. Seven characters give masks of three each, and the last
        // character then appears only in the text to reformat.
        const std::size_t half = all.size() / 2;
        f.SetMask(tools::Str(all.substr(0, half)), tools::Str(all.substr(half, half)));
        // The reformatted text must fill the mask exactly. An empty mask is exempt; a text of one
        // character already gives one, since its half is 0.
        Check(f.ReformatString(tools::Str(all)).Len() == f.GetEditMask().Len() || f.GetEditMask().Len() == 0);
        break;
    }
    }
    return 0;
}
