// Test support for the INF converter: a description (and optionally its reg.inf) written into a
// package directory of a fresh stand-in root, converted by a recording builder.
#pragma once

#include "setup/script/KoCharSetStream.h"
#include "setup/script/KoInfConverter.h"
#include "setup/script/tests/KoScriptTestSupport.h"
#include "tools/stream/LuFileStream.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kotest
{
struct ConvertedInf
{
    // ansi reads through the installer's character-set stream, converting from ANSI.
    explicit ConvertedInf(const std::string& inf, const std::string* registry = nullptr, bool ansi = false)
    {
        const std::filesystem::path dir = std::filesystem::path(root.Path()) / "c" / "pkg";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "setup.inf", std::ios::binary) << inf;
        if (registry != nullptr)
            std::ofstream(dir / "reg.inf", std::ios::binary) << *registry;
        const String name("C:\\pkg\\setup.inf");
        const StreamMode mode = StreamRead | StreamNoCreate | StreamShareDenyNone;
        LuFileStream plain;
        KoCharSetStream converting;
        LuFileStream& stream = ansi ? converting : plain;
        if (ansi)
            converting.SetStreamCharSet(CHARSET_ANSI);
        stream.Open(name, mode);
        KoInfConverter converter(stream, &builder);
        ok = converter.Convert(script);
        streamFile = Std(stream.GetFileName());
    }
    template <class T> T* Get(const char* id)
    {
        KoObject* object = script.Find(String(id));
        return object != nullptr && object->IsA(&T::CreateType) ? static_cast<T*>(object) : nullptr;
    }

    os2::testing::FreshRoot root;
    KoScript script;
    RecordingBuilder builder{std::string()};
    bool ok = false;
    std::string streamFile;
};
} // namespace kotest
