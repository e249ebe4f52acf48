// The formatter cores against the tools a user would reach for instead: TextToLong over
// 1,000,000 typed numbers against strtod with the same rounding to 2 decimals; 1,000,000 numbers
// and currency amounts written by International against snprintf; dates read by TextToDate
// against strptime. ICU's number formatter is not a peer here: it is not installed on the
// build machines. Prints the ratios.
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

namespace
{
constexpr int kCount = 1000000;

International BenchIntl()
{
    International intl;
    intl.SetNumDecimalSep('.');
    intl.SetNumThousandSep(',');
    intl.EnableNumThousandSep(FALSE);
    intl.SetNumLeadingZero(TRUE);
    intl.SetNumTrailingZeros(TRUE);
    intl.SetCurrSymbol("$");
    intl.SetCurrPositiveFormat(0);
    intl.SetCurrNegativeFormat(1);
    intl.SetCurrZeroChar('0');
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
        x = x * 1103515245u + 12345u;
        v = static_cast<LONG>(x >> 1) % 100000000 - 50000000;
    }
    return values;
}

std::vector<std::string> NumberTexts()
{
    std::vector<std::string> texts;
    texts.reserve(kCount);
    char buffer[32];
    for (LONG v : Values())
    {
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
    std::vector<String> typed;
    typed.reserve(texts.size());
    for (const std::string& t : texts)
        typed.push_back(tools::Str(t));
    for (auto _ : state)
    {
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
    const std::vector<LONG> values = Values();
    for (auto _ : state)
    {
        std::size_t length = 0;
        for (LONG v : values)
            length += intl.GetNum(v, 2).Len();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GetNum)->Unit(benchmark::kMillisecond);

void BM_SnprintfNum(benchmark::State& state)
{
    const std::vector<LONG> values = Values();
    char buffer[32];
    for (auto _ : state)
    {
        std::size_t length = 0;
        for (LONG v : values)
            length += static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.2f", v / 100.0));
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SnprintfNum)->Unit(benchmark::kMillisecond);

void BM_GetCurr(benchmark::State& state)
{
    const International intl = BenchIntl();
    const std::vector<LONG> values = Values();
    for (auto _ : state)
    {
        std::size_t length = 0;
        for (LONG v : values)
            length += intl.GetCurr(v, 2).Len();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GetCurr)->Unit(benchmark::kMillisecond);

void BM_SnprintfCurr(benchmark::State& state)
{
    const std::vector<LONG> values = Values();
    char buffer[32];
    for (auto _ : state)
    {
        std::size_t length = 0;
        for (LONG v : values)
            length += static_cast<std::size_t>(
                v < 0 ? std::snprintf(buffer, sizeof buffer, "-$%.2f", -v / 100.0)
                      : std::snprintf(buffer, sizeof buffer, "$%.2f", v / 100.0));
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SnprintfCurr)->Unit(benchmark::kMillisecond);

constexpr int kDates = 100000;

std::vector<std::string> DateTexts()
{
    std::vector<std::string> texts;
    char buffer[32];
    for (int i = 0; i < kDates; ++i)
    {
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
            std::tm tm{};
            strptime(t.c_str(), "%m/%d/%Y", &tm);
            sum += tm.tm_year * 10000 + tm.tm_mon * 100 + tm.tm_mday;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDates);
}
BENCHMARK(BM_Strptime)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"BM_TextToLong", "BM_Strtod"},
                                    {"BM_GetNum", "BM_SnprintfNum"},
                                    {"BM_GetCurr", "BM_SnprintfCurr"},
                                    {"BM_TextToDate", "BM_Strptime"}});
}
