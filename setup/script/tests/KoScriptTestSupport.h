// Test support for the script model: a builder over a script text that records every report,
// warnings included, as "<line>: <head> <text>".
#pragma once

#include "os2/testing/Os2Testing.h"
#include "os2/testing/SmallStack.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "tools/containers/Container.h"
#include "tools/stream/LuMemoryStream.h"
#include "tools/text/StdString.h"

#include <functional>
#include <string>
#include <vector>

namespace kotest
{
using tools::Std;

// Constructed before the builder that reads it.
struct ScriptText
{
    explicit ScriptText(const std::string& text)
        : m_text(text), m_stream(m_text.data(), static_cast<ULONG>(m_text.size()), StreamRead)
    {
    }
    std::string m_text;
    LuMemoryStream m_stream;
};

class RecordingBuilder : private ScriptText, public KoScriptBuilder
{
public:
    explicit RecordingBuilder(const std::string& text, LONG os = KO_OS_OS2, LONG language = 0)
        : ScriptText(text), KoScriptBuilder(m_stream, os, language)
    {
    }
    void Error(LONG line, const String& head, const String& text) override
    {
        const std::string report = std::to_string(line) + ": " + Std(head) + " " + Std(text);
        (head.Search("warning") != STRING_NOTFOUND ? warnings : errors).push_back(report);
    }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// A script read by a recording builder, on a fresh stand-in root.
struct Loaded
{
    explicit Loaded(const std::string& text, LONG os = KO_OS_OS2, LONG language = 0, LONG maxRecoveries = 1)
        : builder(text, os, language)
    {
        ok = builder.Parse(script, maxRecoveries);
    }
    template <class T> T* Get(const char* id)
    {
        KoObject* object = script.Find(String(id));
        return object != nullptr && object->IsA(&T::CreateType) ? static_cast<T*>(object) : nullptr;
    }

    os2::testing::FreshRoot root;
    KoScript script;
    RecordingBuilder builder;
    bool ok = false;
};

using os2::testing::OnSmallStack;

// The identifiers of the objects in a list, in order.
inline std::vector<std::string> Ids(Container& list)
{
    std::vector<std::string> ids;
    for (ULONG i = 0; i < list.Count(); ++i)
        ids.push_back(Std(static_cast<KoObject*>(list.GetObject(i))->GetId()));
    return ids;
}
} // namespace kotest
