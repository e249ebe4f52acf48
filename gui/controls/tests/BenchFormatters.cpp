// The formatter cores against the tools a user would reach for instead: TextToLong over
// 1,000,000 typed numbers against strtod with the same rounding to 2 decimals; 1,000,000 numbers
// and currency amounts written by International against snprintf; dates read by TextToDate
// against strptime; and where ICU is installed, the number and amount texts against ICU's
// number formatter, whose outputs for 10,000 values must equal ours for en-US and de-DE where
// the symbols agree (numbers in both, amounts in en-US). Prints the ratios.
// Run: build/release/bench/BenchFormatters
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "gui/controls/format/DateFormatter.h"
#include "gui/controls/format/NumericFormatter.h"
#include "os2/testing/BenchRatio.h"
#include "tools/text/StdString.h"

#if LU_BENCH_ICU
#include <unicode/unum.h>
#include <unicode/ustring.h>
#endif

namespace
{
// The number of values per pass, used both to build the inputs and to report the items processed,
// so the two always agree.
constexpr int kCount = 1000000;

// Fixed settings instead of the machine's own, chosen so that the texts have the same form as
// those of the C functions they are timed against.
International BenchIntl()
{
    International intl;
    intl.SetNumDecimalSep('.');
    intl.SetNumThousandSep(',');
    // snprintf's %.2f does not group digits, so grouping is off here; Intl turns it on for the
    // comparison with ICU.
    intl.EnableNumThousandSep(FALSE);
    intl.SetNumLeadingZero(TRUE);
    intl.SetNumTrailingZeros(TRUE);
    intl.SetCurrSymbol("$");
    intl.SetCurrPositiveFormat(0);
    // Puts the minus sign before the symbol, as in -$1.50, the form BM_SnprintfCurr writes.
    intl.SetCurrNegativeFormat(1);
    intl.SetCurrZeroChar('0');
    // Month, day and four-digit year with slashes match both DateTexts and the %m/%d/%Y given to
    // strptime.
    intl.SetDateFormat(MDY);
    intl.SetDateSep('/');
    intl.SetDateCentury(TRUE);
    return intl;
}

// Values spread over the long range, the same sequence for every benchmark.
std::vector<LONG> Values()
{
    std::vector<LONG> values(kCount);
    std::uint32_t x = 12345;
    for (LONG& v : values)
    {
        // A linear congruential step that relies on unsigned 32-bit wrap-around. The fixed seed
        // makes each run see the same numbers.
        x = x * 1103515245u + 12345u;
        // The shift drops the lowest bit so the value fits a positive LONG and the remainder
        // cannot be negative. Results lie from -50000000 to 49999999; the first x, 3554416254,
        // gives 1777208127, then 77208127, then 27208127.
        v = static_cast<LONG>(x >> 1) % 100000000 - 50000000;
    }
    return values;
}

// Writes every value with write(value), which gives the text's length.
template <class Write> void WriteAll(benchmark::State& state, Write write)
{
    // The inputs are built outside the timed loop, so only the writing is measured.
    const std::vector<LONG> values = Values();
    for (auto _ : state)
    {
        std::size_t length = 0;
        for (LONG v : values)
            length += write(v);
        // Uses the summed lengths, so the compiler cannot drop the calls as having no effect.
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

std::vector<std::string> NumberTexts()
{
    std::vector<std::string> texts;
    texts.reserve(kCount);
    char buffer[32];
    for (LONG v : Values())
    {
        // Three decimals make the readers round to two: 27208127 becomes 27208.127, read as
        // 2720813 hundredths. labs keeps the remainder from bringing a second minus sign, so
        // -1234567 gives -1234.567.
        std::snprintf(buffer, sizeof buffer, "%ld.%03ld", static_cast<long>(v / 1000),
                      static_cast<long>(std::labs(v % 1000)));
        texts.emplace_back(buffer);
    }
    return texts;
}

void BM_TextToLong(benchmark::State& state)
{
    const International intl = BenchIntl();
    const std::vector<std::string> texts = NumberTexts();
    // The texts become String objects before timing starts, so the conversion is not charged to
    // the parser.
    std::vector<String> typed;
    typed.reserve(texts.size());
    for (const std::string& t : texts)
        typed.push_back(tools::Str(t));
    for (auto _ : state)
    {
        // A million values of up to 5000000 hundredths can reach 5000000000000, more than 32 bits
        // hold.
        long long sum = 0;
        for (const String& t : typed)
        {
            LONG v = 0;
            NumericFormatter::TextToLong(t, v, 2, intl, FALSE);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TextToLong)->Unit(benchmark::kMillisecond);

void BM_Strtod(benchmark::State& state)
{
    const std::vector<std::string> texts = NumberTexts();
    for (auto _ : state)
    {
        long long sum = 0;
        // Scales to hundredths and rounds to the nearest whole number, halves away from zero, to
        // do the same work as TextToLong with 2 decimals.
        for (const std::string& t : texts)
            sum += std::llround(std::strtod(t.c_str(), nullptr) * 100.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond);

void BM_GetNum(benchmark::State& state)
{
    const International intl = BenchIntl();
    // The 2 makes the last two digits the fraction, so v counts hundredths; the snprintf version
    // divides by 100.0 for the same reason.
    WriteAll(state, [&](LONG v) { return static_cast<std::size_t>(intl.GetNum(v, 2).Len()); });
}
BENCHMARK(BM_GetNum)->Unit(benchmark::kMillisecond);

void BM_SnprintfNum(benchmark::State& state)
{
    char buffer[32];
    WriteAll(state, [&](LONG v)
             { return static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.2f", v / 100.0)); });
}
BENCHMARK(BM_SnprintfNum)->Unit(benchmark::kMillisecond);

void BM_GetCurr(benchmark::State& state)
{
    const International intl = BenchIntl();
    WriteAll(state, [&](LONG v) { return static_cast<std::size_t>(intl.GetCurr(v, 2).Len()); });
}
BENCHMARK(BM_GetCurr)->Unit(benchmark::kMillisecond);

void BM_SnprintfCurr(benchmark::State& state)
{
    char buffer[32];
    WriteAll(state,
             [&](LONG v)
             {
                 // The sign has to come before the symbol, so negative values get their own format
                 // and are negated: -150 is written as -$1.50. The range of Values leaves room for
                 // the negation.
                 return static_cast<std::size_t>(
                     v < 0 ? std::snprintf(buffer, sizeof buffer, "-$%.2f", -v / 100.0)
                           : std::snprintf(buffer, sizeof buffer, "$%.2f", v / 100.0));
             });
}
BENCHMARK(BM_SnprintfCurr)->Unit(benchmark::kMillisecond);

// A tenth of the number count; the date benchmarks must report kDates and not kCount, or their
// rates would be wrong.
constexpr int kDates = 100000;

std::vector<std::string> DateTexts()
{
    std::vector<std::string> texts;
    char buffer[32];
    for (int i = 0; i < kDates; ++i)
    {
        // Days stop at 28, so each text is a real date whatever its month, and years run from 1900
        // to 2099. For i = 100 this gives 5/17/2000.
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", i % 12 + 1, i % 28 + 1, 1900 + i % 200);
        texts.emplace_back(buffer);
    }
    return texts;
}

void BM_TextToDate(benchmark::State& state)
{
    const International intl = BenchIntl();
    std::vector<String> typed;
    for (const std::string& t : DateTexts())
        typed.push_back(tools::Str(t));
    for (auto _ : state)
    {
        // Serves only to keep the parsing from being optimised away; as an unsigned sum it may
        // wrap without harm.
        ULONG sum = 0;
        for (const String& t : typed)
        {
            Date d(0);
            DateFormatter::TextToDate(t, d, FALSE, intl);
            sum += d.GetDate();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDates);
}
BENCHMARK(BM_TextToDate)->Unit(benchmark::kMillisecond);

void BM_Strptime(benchmark::State& state)
{
    const std::vector<std::string> texts = DateTexts();
    for (auto _ : state)
    {
        long sum = 0;
        for (const std::string& t : texts)
        {
            // Cleared for each text, because strptime sets only the fields its format names.
            std::tm tm{};
            strptime(t.c_str(), "%m/%d/%Y", &tm);
            // tm_year counts from 1900 and tm_mon from 0, so this total is not comparable with the
            // one in BM_TextToDate; neither is checked.
            sum += tm.tm_year * 10000 + tm.tm_mon * 100 + tm.tm_mday;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDates);
}
BENCHMARK(BM_Strptime)->Unit(benchmark::kMillisecond);
#if LU_BENCH_ICU
// Opens an ICU formatter with exactly two decimals, or returns null when ICU reports a failure.
// The caller closes it with unum_close.
UNumberFormat* OpenIcu(const char* locale, UNumberFormatStyle style)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(style, nullptr, 0, locale, nullptr, &status);
    if (U_FAILURE(status))
        return nullptr;
    // The minimum pads whole amounts, so 100 hundredths become 1.00 and not 1; the maximum stops
    // further digits.
    unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, 2);
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, 2);
    return format;
}

std::string IcuText(UNumberFormat* format, LONG value)
{
    UChar buffer[64];
    // ICU functions do nothing when the status passed in already holds an error, so the single
    // check at the end covers both the formatting and the conversion. A failure gives an empty
    // text.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unum_formatDouble(format, value / 100.0, buffer, 64, nullptr, &status);
    char utf8[256];
    int32_t utf8Length = 0;
    u_strToUTF8(utf8, sizeof utf8, &utf8Length, buffer, length, &status);
    return U_SUCCESS(status) ? std::string(utf8, static_cast<std::size_t>(utf8Length)) : std::string();
}

// BenchIntl with grouping on. The German form swaps the two separators, so 123456789 hundredths
// read 1.234.567,89 and not 1,234,567.89.
International Intl(bool german)
{
    International intl = BenchIntl();
    intl.EnableNumThousandSep(TRUE);
    intl.SetNumDecimalSep(german ? ',' : '.');
    intl.SetNumThousandSep(german ? '.' : ',');
    return intl;
}

// The outputs for 10,000 values; false at the first that differs.
bool SameAsIcu()
{
    struct Check
    {
        const char* locale;
        UNumberFormatStyle style;
        bool german;
        bool currency;
    } const checks[] = {{"en_US", UNUM_DECIMAL, false, false},
                        {"de_DE", UNUM_DECIMAL, true, false},
                        {"en_US", UNUM_CURRENCY, false, true}};
    const std::vector<LONG> values = Values();
    for (const Check& c : checks)
    {
        UNumberFormat* format = OpenIcu(c.locale, c.style);
        // A locale that cannot be opened counts as a failed comparison, which ends the program
        // before any timing.
        if (!format)
            return false;
        const International intl = Intl(c.german);
        for (int i = 0; i < 10000; ++i)
        {
            const LONG v = values[static_cast<std::size_t>(i)];
            const std::string ours = tools::Std(c.currency ? intl.GetCurr(v, 2) : intl.GetNum(v, 2));
            if (ours != IcuText(format, v))
            {
                std::printf("differs from ICU (%s): %s / %s\n", c.locale, ours.c_str(),
                            IcuText(format, v).c_str());
                // The early return skips the close after the loop, so the formatter is released
                // here.
                unum_close(format);
                return false;
            }
        }
        unum_close(format);
    }
    return true;
}

// Times ICU's formatting alone: the formatter and buffer are reused for all values, and the UTF-16
// result is not converted to UTF-8.
void IcuBench(benchmark::State& state, UNumberFormatStyle style)
{
    UNumberFormat* format = OpenIcu("en_US", style);
    const std::vector<LONG> values = Values();
    UChar buffer[64];
    for (auto _ : state)
    {
        std::size_t length = 0;
        for (LONG v : values)
        {
            // Reset for each value, since an error left in it would turn the calls after it into
            // no-ops.
            UErrorCode status = U_ZERO_ERROR;
            length +=
                static_cast<std::size_t>(unum_formatDouble(format, v / 100.0, buffer, 64, nullptr, &status));
        }
        benchmark::DoNotOptimize(length);
    }
    unum_close(format);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_IcuNum(benchmark::State& state)
{
    IcuBench(state, UNUM_DECIMAL);
}
BENCHMARK(BM_IcuNum)->Unit(benchmark::kMillisecond);

void BM_IcuCurr(benchmark::State& state)
{
    IcuBench(state, UNUM_CURRENCY);
}
BENCHMARK(BM_IcuCurr)->Unit(benchmark::kMillisecond);

// The same texts as ICU's, grouped: the thousands separator on.
void BM_GetNumGrouped(benchmark::State& state)
{
    // Grouping is on to match BM_IcuNum, as ICU's decimal style groups digits for en_US.
    const International intl = Intl(false);
    WriteAll(state, [&](LONG v) { return static_cast<std::size_t>(intl.GetNum(v, 2).Len()); });
}
BENCHMARK(BM_GetNumGrouped)->Unit(benchmark::kMillisecond);

void BM_GetCurrGrouped(benchmark::State& state)
{
    const International intl = Intl(false);
    WriteAll(state, [&](LONG v) { return static_cast<std::size_t>(intl.GetCurr(v, 2).Len()); });
}
BENCHMARK(BM_GetCurrGrouped)->Unit(benchmark::kMillisecond);
#endif
} // namespace

int main(int argc, char** argv)
{
#if LU_BENCH_ICU
    // The texts are compared before anything is timed, so speed is reported only when both sides
    // produce the same output.
    if (!SameAsIcu())
        return 1;
    std::printf("ICU: equal texts for 10000 values (en-US and de-DE numbers, en-US amounts)\n");
#endif
    // Each row names our benchmark, the one it is measured against and a label. The names are
    // plain strings that must match the registered functions, so renaming a benchmark means
    // changing its row.
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"BM_TextToLong", "BM_Strtod", "strtod with the same rounding"},
                                    {"BM_GetNum", "BM_SnprintfNum", "snprintf"},
                                    {"BM_GetCurr", "BM_SnprintfCurr", "snprintf"},
                                    {"BM_TextToDate", "BM_Strptime", "strptime"},
                                    {"BM_GetNumGrouped", "BM_IcuNum", "ICU's number formatter"},
                                    {"BM_GetCurrGrouped", "BM_IcuCurr", "ICU's currency formatter"}});
}
