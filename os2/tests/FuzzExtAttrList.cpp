// Extended-attribute lists from outside (an installer applies FEA2LIST blocks read from EA
// files) and sidecar stores as found on disk: arbitrary bytes as either, then reading back.
// First byte: 0 an FEA2LIST to set, 1 a GEA2LIST to query, 2 a sidecar store to read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "os2/DosFile.h"
#include "os2/DosPathInfo.h"
#include "os2/ExtAttr.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/FuzzRootSupport.h"

namespace
{
fuzzroot::FuzzRoot* g_root = nullptr;

// The temporary root goes when the run ends.
void DropRoot()
{
    delete g_root;
    g_root = nullptr;
}

fuzzroot::FuzzRoot& Root()
{
    if (!g_root)
    {
        g_root = new fuzzroot::FuzzRoot;
        os2::testing::UseDriveMap("[C]\npath=c\nboot=1\neas=sidecar\n");
        HFILE h;
        ULONG action;
        DosOpen("C:\\F.DAT", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
        DosClose(h);
        std::atexit(&DropRoot);
    }
    return *g_root;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Root();
    const uint8_t mode = data[0] % 3;
    // The caller of the list calls guarantees cbList bytes; the buffer holds exactly what came.
    std::vector<BYTE> list(data + 1, data + size);
    if (list.size() < 4)
        list.resize(4, 0);
    const ULONG cb = static_cast<ULONG>(list.size());
    std::memcpy(list.data(), &cb, 4);
    if (mode == 0)
    {
        EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(list.data()), 0};
        DosSetPathInfo("C:\\F.DAT", FIL_QUERYEASIZE, &op, sizeof op, 0);
    }
    else if (mode == 1)
    {
        alignas(4) static BYTE out[70000];
        auto* fea = reinterpret_cast<FEA2LIST*>(out);
        fea->cbList = sizeof out;
        EAOP2 op{reinterpret_cast<PGEA2LIST>(list.data()), fea, 0};
        DosQueryPathInfo("C:\\F.DAT", FIL_QUERYEASFROMLIST, &op, sizeof op);
    }
    else
    {
        const std::string store = Root().Path() + "/c/.os2ea";
        std::filesystem::create_directories(store);
        std::ofstream(store + "/F.DAT", std::ios::binary)
            .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    alignas(4) static BYTE names[70000];
    ULONG count = 0xFFFFFFFF;
    DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>("C:\\F.DAT"), 1, names, sizeof names, &count,
                     ENUMEA_LEVEL_NO_VALUE);
    FILESTATUS4 fs;
    DosQueryPathInfo("C:\\F.DAT", FIL_QUERYEASIZE, &fs, sizeof fs);
    return 0;
}
