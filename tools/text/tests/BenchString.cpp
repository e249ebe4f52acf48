// String against std::string on a text of nearly 64 KB (the 65530-character limit): appending,
// finding, comparing and converting between character sets. Each String benchmark has its
// std::string peer of the same stem; after the table the run prints the ratio of each pair,
// round by round with the sides interleaved.
#include "os2/testing/BenchRatio.h"
#include "tools/text/String.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace
{
constexpr USHORT kTextLen = STRING_MAXLEN;

// Mixed text with bytes from 0x80 on, so that conversion has work to do.
std::string MakeText()
{
    static const char words[] = "Lorem ipsum d\xF6lor sit am\xE9t, c\xF8nsectetur adipisc\xEFng \xE9lit. ";
    std::string s;
    while (s.size() < kTextLen)
        s += words;
    s.resize(kTextLen);
    return s;
}

const std::string& Text()
{
    static const std::string s = MakeText();
    return s;
}

const char kChunk[] = "0123456789abcdef";

void BM_AppendChunks_String(benchmark::State& state)
{
    for (auto _ : state)
    {
        String s;
        for (USHORT n = 0; n + 16 <= kTextLen; n += 16)
            s += kChunk;
        benchmark::DoNotOptimize(s.GetStr());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_AppendChunks_String);

void BM_AppendChunks_StdString(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (USHORT n = 0; n + 16 <= kTextLen; n += 16)
            s += kChunk;
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_AppendChunks_StdString);

void BM_AppendChars_String(benchmark::State& state)
{
    for (auto _ : state)
    {
        String s;
        for (USHORT n = 0; n < kTextLen; ++n)
            s += 'x';
        benchmark::DoNotOptimize(s.GetStr());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_AppendChars_String);

void BM_AppendChars_StdString(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (USHORT n = 0; n < kTextLen; ++n)
            s += 'x';
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_AppendChars_StdString);

// A pattern that first occurs at the very end, with many near misses on the way.
void BM_Find_String(benchmark::State& state)
{
    String s(Text().c_str());
    s.Replace(String("ipsum!"), kTextLen - 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Search("ipsum!"));
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_Find_String);

void BM_Find_StdString(benchmark::State& state)
{
    std::string s = Text();
    s.replace(kTextLen - 6, 6, "ipsum!");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.find("ipsum!"));
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_Find_StdString);

// Two equal texts in separate buffers but for the last character.
void BM_Compare_String(benchmark::State& state)
{
    const String a(Text().c_str());
    String b(Text().c_str());
    b[kTextLen - 1] = '!';
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_Compare_String);

void BM_Compare_StdString(benchmark::State& state)
{
    const std::string a = Text();
    std::string b = Text();
    b[kTextLen - 1] = '!';
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b));
    state.SetBytesProcessed(state.iterations() * kTextLen);
}
BENCHMARK(BM_Compare_StdString);

// ANSI to code page 850 and back, so that every round works on the same text.
void BM_Convert_String(benchmark::State& state)
{
    String s(Text().c_str());
    for (auto _ : state)
    {
        s.Convert(CHARSET_ANSI, CHARSET_IBMPC_850);
        s.Convert(CHARSET_IBMPC_850, CHARSET_ANSI);
        benchmark::DoNotOptimize(s.GetStr());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen * 2);
}
BENCHMARK(BM_Convert_String);

// The same conversion as a std::string user writes it: a byte table built once.
void BM_Convert_StdString(benchmark::State& state)
{
    std::array<char, 256> to850, toAnsi;
    for (int b = 0; b < 256; ++b)
    {
        String to(static_cast<char>(b));
        to.Convert(CHARSET_ANSI, CHARSET_IBMPC_850);
        to850[b] = b ? to.GetStr()[0] : 0;
        String back(static_cast<char>(b));
        back.Convert(CHARSET_IBMPC_850, CHARSET_ANSI);
        toAnsi[b] = b ? back.GetStr()[0] : 0;
    }
    std::string s = Text();
    for (auto _ : state)
    {
        std::transform(s.begin(), s.end(), s.begin(),
                       [&](char c) { return to850[static_cast<unsigned char>(c)]; });
        std::transform(s.begin(), s.end(), s.begin(),
                       [&](char c) { return toAnsi[static_cast<unsigned char>(c)]; });
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * kTextLen * 2);
}
BENCHMARK(BM_Convert_StdString);
} // namespace

int main(int argc, char** argv)
{
    std::vector<BenchPair> pairs;
    for (const char* stem : {"AppendChunks", "AppendChars", "Find", "Compare", "Convert"})
        pairs.push_back({std::string("BM_") + stem + "_String", std::string("BM_") + stem + "_StdString",
                         "std::string doing the same"});
    return RunBenchmarksWithRatios(argc, argv, std::move(pairs));
}
