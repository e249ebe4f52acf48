// Parsing speed of the script parser on a generated script of 100,000 objects.
#include "setup/script/KoParser.h"

#include "tools/stream/LuMemoryStream.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Six properties per object: strings, an identifier, numbers, an indexed text and a mixed list,
// with the object kinds taken in turn.
std::string GenerateScript(int objects)
{
    static const char* const kinds[] = {"File",       "Directory",   "Module",
                                        "FolderItem", "ProfileItem", "DataCarrier"};
    std::string text;
    text.reserve(std::size_t(objects) * 200);
    for (int i = 0; i < objects; ++i)
    {
        std::string n = std::to_string(i);
        text += kinds[i % 6];
        text += " obj" + n + "\r\n";
        text += "    Name = \"file" + n + ".dll\";\r\n";
        text += "    Dir = PD_OSDIR;\r\n";
        text += "    Size = " + std::to_string(1000 + i * 7) + ";\r\n";
        text += "    Description(49) = \"Datei \\\"" + n + "\\\"\";\r\n";
        text += "    Styles = (PACKED, \"C:\\\\OS2\\\\DLL\", 3,);\r\n";
        text += "    Comment = {first line\r\n      second line};\r\n";
        text += "End\r\n\r\n";
    }
    return text;
}

class CountingParser : public KoParser
{
public:
    using KoParser::KoParser;
    long m_values = 0;
    void SetInteger(LONG) override { ++m_values; }
    void SetString(const String&) override { ++m_values; }
    void SetIdentifier(const String&) override { ++m_values; }
    void ListInteger(LONG) override { ++m_values; }
    void ListString(const String&) override { ++m_values; }
    void ListIdentifier(const String&) override { ++m_values; }
    void Error(LONG, const String&, const String&) override { m_values = -1; }
};

void BM_ParseScript(benchmark::State& state)
{
    std::string script = GenerateScript(int(state.range(0)));
    for (auto _ : state)
    {
        LuMemoryStream stream(script.data(), ULONG(script.size()), StreamRead);
        CountingParser parser(stream);
        bool ok = parser.ParseObjects();
        if (!ok || parser.m_values != state.range(0) * 8)
        {
            state.SkipWithError("the generated script did not parse");
            break;
        }
        benchmark::DoNotOptimize(parser.m_values);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
    state.counters["objects"] = double(state.range(0));
}
BENCHMARK(BM_ParseScript)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
