// Parsing speed of the script parser on a generated script of 100,000 objects, alone and with
// the builder making the model, in MB/s. No outside tool reads this language: each is bounded by
// a plain loop over the same bytes that finds every statement's end (memchr for ';').
#include "os2/testing/BenchRatio.h"
#include "os2/testing/Os2Testing.h"
#include "setup/script/KoParser.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"

#include "tools/stream/LuMemoryStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Six properties per object: strings, an identifier, numbers, an indexed text and a mixed list,
// with the object kinds taken in turn.
std::string GenerateScript(int objects)
{
    // The kinds only vary the keyword: object 0 is a File, object 5 a DataCarrier, object 6 a File
    // again, and the six properties are the same for all of them.
    static const char* const kinds[] = {"File",       "Directory",   "Module",
                                        "FolderItem", "ProfileItem", "DataCarrier"};
    std::string text;
    // 200 bytes per object is only an estimate that saves regrowth; the string still grows when
    // the text turns out longer.
    text.reserve(std::size_t(objects) * 200);
    for (int i = 0; i < objects; ++i)
    {
        std::string n = std::to_string(i);
        text += kinds[i % 6];
        text += " obj" + n + "\r\n";
        text += "    Name = \"file" + n + ".dll\";\r\n";
        text += "    Dir = PD_OSDIR;\r\n";
        text += "    Size = " + std::to_string(1000 + i * 7) + ";\r\n";
        // For n = 7 the script holds "Datei \"7\"", so the lexer has to handle an escaped quote
        // inside the string and one right before its end.
        text += "    Description(49) = \"Datei \\\"" + n + "\\\"\";\r\n";
        // The list has three items, and the comma after the 3 must not count as a fourth. In the
        // script text each backslash of the path stands doubled.
        text += "    Styles = (PACKED, \"C:\\\\OS2\\\\DLL\", 3,);\r\n";
        text += "    Comment = {first line\r\n      second line};\r\n";
        text += "End\r\n\r\n";
    }
    return text;
}

// Counts the values handed over and builds nothing, so the time measured is that of the parser
// alone. An error sets the count to -1, which leaves the total short of the expected one even when
// more values follow.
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
        // Parsing uses up the stream, so each pass opens a new one at the first byte of the same
        // text.
        LuMemoryStream stream(script.data(), ULONG(script.size()), StreamRead);
        CountingParser parser(stream);
        bool ok = parser.ParseObjects();
        // Name, Dir, Size, Description and Comment give one value each and Styles gives three, 8
        // per object: 100,000 objects must give 800,000. A change to the properties in
        // GenerateScript has to change this 8 too.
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

// Counts the messages whose head does not contain "warning". The override does not call the base
// class, so a warning leaves no trace and does not stop the benchmark.
class QuietBuilder : public KoScriptBuilder
{
public:
    using KoScriptBuilder::KoScriptBuilder;
    long m_errors = 0;
    void Error(LONG, const String& head, const String&) override
    {
        if (head.Search("warning") == STRING_NOTFOUND)
            ++m_errors;
    }
};

// A script the builder accepts: directories in a chain of ten, files in them, modules listing
// the files, profiles with their items.
std::string GenerateModel(int objects)
{
    // DISK1 and ROOT stand ahead of the objects that name them: each file has DISK1 as its
    // Carrier, and each generated module has ROOT as its parent.
    std::string text = "Installation INSTALLATION\r\n    Mode = STANDALONE;\r\nEnd\r\n\r\n"
                       "DataCarrier DISK1\r\n    Name = \"Disk 1\";\r\n    DiskNo = 1;\r\nEnd\r\n\r\n"
                       "Module ROOT\r\n    Name = \"Root\";\r\nEnd\r\n\r\n";
    // Each round writes five objects (directory, file, module, profile, profile item), so 100,000
    // gives 20,000 rounds, plus the three objects of the head.
    for (int i = 0; i < objects / 5; ++i)
    {
        const std::string n = std::to_string(i);
        text += "Directory D" + n + "\r\n";
        // Every tenth directory starts a new chain: D10 has no ParentID, D11 lies in D10, and so
        // on to D19 in D18. This keeps the depth at ten however large the script is.
        if (i % 10 != 0)
            text += "    ParentID = D" + std::to_string(i - 1) + ";\r\n";
        text += "    HostName = \"dir" + n + "\";\r\nEnd\r\n\r\n";
        text += "File F" + n + "\r\n    Name = \"file" + n + ".dll\";\r\n    Dir = D" + n +
                ";\r\n    Carrier = DISK1;\r\n    Size = " + std::to_string(1000 + i * 7) +
                ";\r\n    Date = \"05031999\";\r\n    Time = \"0930\";\r\n    Styles = (PACKED, "
                "ARCHIVE);\r\nEnd\r\n\r\n";
        text += "Module M" + n + "\r\n    ParentID = ROOT;\r\n    Name = \"Module " + n +
                "\";\r\n    Files = (F" + n + ");\r\nEnd\r\n\r\n";
        text += "Profile P" + n + "\r\n    ModuleID = M" + n + ";\r\n    Name = \"p" + n +
                ".ini\";\r\n    Dir = D" + n + ";\r\nEnd\r\n\r\n";
        text += "ProfileItem PI" + n + "\r\n    ModuleID = M" + n + ";\r\n    ProfileID = P" + n +
                ";\r\n    Section = \"S\";\r\n    Key = \"K" + n + "\";\r\n    Value = \"v\";\r\nEnd\r\n\r\n";
    }
    return text;
}

void BM_ParseAndBuild(benchmark::State& state)
{
    os2::testing::FreshRoot root;
    std::string script = GenerateModel(int(state.range(0)));
    for (auto _ : state)
    {
        // The model's destruction is not timed.
        auto model = std::make_unique<KoScript>();
        {
            // The inner block ends the builder and the stream before the timer is paused, so their
            // destruction is part of the time, unlike the model's.
            LuMemoryStream stream(script.data(), ULONG(script.size()), StreamRead);
            QuietBuilder builder(stream, KO_OS_OS2, 0);
            if (!builder.Parse(*model, 1) || builder.m_errors != 0)
            {
                state.SkipWithError("the generated script did not build");
                break;
            }
        }
        benchmark::DoNotOptimize(model->GetRootModule());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
    state.counters["objects"] = double(state.range(0));
}
BENCHMARK(BM_ParseAndBuild)->Arg(100000)->Unit(benchmark::kMillisecond);

// The generator is a template argument, so each instantiation is a plain function of the state
// that BENCHMARK can register.
template <std::string (*Generate)(int)> void ScanBytes(benchmark::State& state)
{
    const std::string script = Generate(int(state.range(0)));
    for (auto _ : state)
    {
        long ends = 0;
        // The step past each hit keeps memchr from finding the same semicolon again. After a hit
        // on the last byte the remaining length is 0, memchr returns null and the loop ends.
        for (const char *p = script.data(), *end = p + script.size();
             (p = static_cast<const char*>(std::memchr(p, ';', std::size_t(end - p)))) != nullptr; ++p)
            ++ends;
        benchmark::DoNotOptimize(ends);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
// The name given here and the argument make up "BM_ScanScript/100000", by which main pairs it. The
// argument has to equal that of BM_ParseScript, or the two would run over different numbers of
// bytes.
BENCHMARK(ScanBytes<GenerateScript>)->Name("BM_ScanScript")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanBytes<GenerateModel>)->Name("BM_ScanModel")->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_ParseScript/100000", "BM_ScanScript/100000", "memchr over the same bytes (no outside peer)"},
         {"BM_ParseAndBuild/100000", "BM_ScanModel/100000", "memchr over the same bytes (no outside peer)"}});
}
