// The query file reader on arbitrary bytes: the compound file, then the "QRY" stream read into a
// query document (the pool's data, the column sets, the table attribute set, the SQL text and
// the layout records). The seed is a query file the host program saved ("SELECT * FROM items").
#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwStorage.h"
#include "os2/testing/FuzzRootSupport.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzroot::FuzzRoot root;
    static DqaQueryDocSh* document = []
    {
        FwApp::Get().SetScripted(TRUE);
        return new DqaQueryDocSh;
    }();
    std::vector<FwStorageEntry> streams;
    if (!FwStorage::Parse(data, size, streams))
    {
        // Bytes that are no compound file still go to the stream reader on their own.
        std::vector<char> bytes(data, data + size);
        LuMemoryStream stream(bytes.data(), static_cast<ULONG>(bytes.size()), StreamRead);
        document->LoadData(stream);
        return 0;
    }
    for (FwStorageEntry& entry : streams)
    {
        if (entry.name != "QRY")
            continue;
        entry.data.push_back(0);
        LuMemoryStream stream(reinterpret_cast<char*>(entry.data.data()),
                              static_cast<ULONG>(entry.data.size() - 1), StreamRead);
        document->LoadData(stream);
    }
    return 0;
}
