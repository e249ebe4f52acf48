// Converts arbitrary bytes as an INF description (and, after the first zero byte, as the reg.inf
// beside it) and walks the model the way the installer does: every object's name, the module
// tree's selection and sizes, every directory's full path. Sanitizers catch any reference left
// to a destroyed object and any cycle of parents.
#include "os2/testing/FuzzRootSupport.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoInfConverter.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoScriptBuilder.h"
#include "tools/stream/LuFileStream.h"
#include "tools/stream/LuMemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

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

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzroot::FuzzRoot root;
    static const std::filesystem::path dir = std::filesystem::path(root.Path()) / "c" / "pkg";
    // A directory's identifier is its path, so the directories of one path take room and time
    // that grow with the square of its depth: inputs past 4,000 delimiters in all are left to
    // the unit tests of deep paths.
    if (std::count(data, data + size, '\\') + std::count(data, data + size, '/') > 4000)
        return 0;
    std::filesystem::create_directories(dir);
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t infSize = zero != nullptr ? size_t(zero - data) : size;
    Write(dir / "setup.inf", data, infSize);
    std::error_code ec;
    std::filesystem::remove(dir / "reg.inf", ec);
    if (zero != nullptr)
        Write(dir / "reg.inf", zero + 1, size - infSize - 1);

    char none = 0;
    LuMemoryStream unused(&none, 0, StreamRead);
    SilentBuilder builder(unused, KO_OS_OS2, 0);
    KoScript script;
    {
        LuFileStream stream(String("C:\\pkg\\setup.inf"), StreamRead | StreamNoCreate | StreamShareDenyNone);
        KoInfConverter converter(stream, &builder);
        converter.Convert(script);
    }
    KoHashTableIterator it(script.GetObjects());
    for (void* object = it.First(); object != nullptr; object = it.Next())
    {
        KoObject* item = static_cast<KoObject*>(object);
        item->GetName();
        if (item->IsA(&KoDirectory::CreateType))
            static_cast<KoDirectory*>(item)->IsWorkstationDir();
    }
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
