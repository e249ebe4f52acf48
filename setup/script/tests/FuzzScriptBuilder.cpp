// Builds the model from arbitrary bytes and then walks it the way the installer does: names of
// every object, the module tree's selection and sizes. The first byte picks the operating system
// and the language; sanitizers catch any reference left to a destroyed object.
#include "os2/testing/FuzzRootSupport.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstdint>
#include <vector>

namespace
{
class SilentBuilder : public KoScriptBuilder
{
public:
    using KoScriptBuilder::KoScriptBuilder;
    void Error(LONG, const String&, const String&) override {}
};

void Walk(KoModule& module)
{
    module.HasContent();
    Container* lists[] = {&module.GetFiles(),        &module.GetProcedures(),    &module.GetProfiles(),
                          &module.GetProfileItems(), &module.GetRegistryItems(), &module.GetRegistryAreas(),
                          &module.GetFolderItems(),  &module.GetOs2Classes(),    &module.GetOs2Templates()};
    for (Container* list : lists)
        for (ULONG i = 0; i < list->Count(); ++i)
            static_cast<KoObject*>(list->GetObject(i))->GetName();
    for (ULONG i = 0; i < module.GetSubmodules().Count(); ++i)
        Walk(*static_cast<KoModule*>(module.GetSubmodules().GetObject(i)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzroot::FuzzRoot root;
    if (size == 0)
        return 0;
    const LONG os = 1 + data[0] % 4;
    const LONG language = (data[0] / 4) % 2 == 0 ? 0 : 49;
    std::vector<char> text(data + 1, data + size);
    LuMemoryStream stream(text.data(), static_cast<ULONG>(text.size()), StreamRead);
    KoScript script;
    {
        SilentBuilder builder(stream, os, language);
        builder.Parse(script, 3);
    }
    KoHashTableIterator it(script.GetObjects());
    for (void* object = it.First(); object != nullptr; object = it.Next())
        static_cast<KoObject*>(object)->GetName();
    if (KoModule* rootModule = script.GetRootModule())
    {
        Walk(*rootModule);
        for (LONG type = 0; type <= 6; ++type)
        {
            rootModule->Select(type);
            rootModule->GetSize(type % 5, type == 1, type == 2);
        }
    }
    return 0;
}
