// Writes the model of an arbitrary script that parsed cleanly and reads the text back: the text
// must parse cleanly too, and writing what was read back gives the same text again. The first
// byte picks the operating system, the language and the writer's mode.
#include "os2/testing/FuzzRootSupport.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "setup/script/KoScriptWriter.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
class SilentBuilder : public KoScriptBuilder
{
public:
    using KoScriptBuilder::KoScriptBuilder;
    void Error(LONG, const String&, const String&) override {}
};

bool Parse(const std::string& text, KoScript& script, LONG os, LONG language)
{
    std::vector<char> bytes(text.begin(), text.end());
    LuMemoryStream stream(bytes.data(), static_cast<ULONG>(bytes.size()), StreamRead);
    SilentBuilder builder(stream, os, language);
    return builder.Parse(script, 1);
}

std::string Write(KoScript& script, LONG mode)
{
    LuMemoryStream out(4096, 4096);
    KoScriptWriter writer(out);
    writer.WriteNew(script, mode, String("A:\\"), false);
    out.Flush();
    return std::string(out.GetData(), out.GetEndOfData());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzroot::FuzzRoot root;
    if (size == 0)
        return 0;
    const LONG os = 1 + data[0] % 4;
    const LONG language = (data[0] / 4) % 2 == 0 ? 0 : 49;
    const LONG mode = 1 + (data[0] / 8) % 3;
    KoScript original;
    if (!Parse(std::string(data + 1, data + size), original, os, language))
        return 0;
    const std::string text = Write(original, mode);
    KoScript again;
    if (!Parse(text, again, os, 0))
        std::abort();
    if (Write(again, mode) != text)
        std::abort();
    return 0;
}
