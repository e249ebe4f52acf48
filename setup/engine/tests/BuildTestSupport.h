// Test support for building run lists: a script text read into the model, and the run list of an
// engine as one Describe row per action.
#pragma once

#include "setup/engine/KoAction.h"
#include "setup/engine/KoEngine.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/script/tests/KoScriptTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace enginetest
{
// Read on the stand-in root the caller set up; errors make ok false and are kept.
struct ParsedScript
{
    explicit ParsedScript(const std::string& text) : builder(text) { ok = builder.Parse(script, 1); }
    template <class T> T* Get(const char* id)
    {
        KoObject* object = script.Find(String(id));
        return object != nullptr && object->IsA(&T::CreateType) ? static_cast<T*>(object) : nullptr;
    }
    KoModule* Module(const char* id) { return Get<KoModule>(id); }

    KoScript script;
    kotest::RecordingBuilder builder;
    bool ok = false;
};

inline std::vector<std::string> Rows(KoEngine& engine)
{
    std::vector<std::string> rows;
    Container& list = engine.GetRunList();
    for (ULONG i = 0; i < list.Count(); ++i)
    {
        const auto* action = static_cast<const KoAction*>(list.GetObject(i));
        std::string row = action->Describe().GetStr();
        if (action->GetLink())
            row += " [linked]";
        rows.push_back(row);
    }
    return rows;
}

inline std::string Joined(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// Marks every module of the tree installed (as an installed script is read back) or selected.
inline void MarkTree(KoModule* module, bool installed, bool selected)
{
    if (!module)
        return;
    module->SetInstalled(installed);
    module->Select(selected ? KO_SELECT_ALL : KO_SELECT_NONE);
    Container& subs = module->GetSubmodules();
    for (ULONG i = 0; i < subs.Count(); ++i)
        MarkTree(static_cast<KoModule*>(subs.GetObject(i)), installed, selected);
}
} // namespace enginetest
