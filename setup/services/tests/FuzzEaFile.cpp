// EA files from an installation's carriers and the attributes they leave: arbitrary bytes as an EA
// file applied to a file, then every attribute reading of EaFile on it, and the value readings on
// the bytes themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "os2/DosFile.h"
#include "os2/DosFileOps.h"
#include "os2/testing/FuzzRootSupport.h"
#include "setup/services/EaFile.h"
#include "setup/services/EaRecords.h"
#include "setup/services/Os2Services.h"

namespace
{
fuzzroot::FuzzRoot* g_root = nullptr;

void DropRoot()
{
    delete g_root;
    g_root = nullptr;
}

void MakeTarget()
{
    HFILE h;
    ULONG action;
    if (DosOpen("C:\\T.DAT", &h, &action, 0, 0, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == 0)
        DosClose(h);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!g_root)
    {
        g_root = new fuzzroot::FuzzRoot;
        std::ofstream(g_root->Path() + "/drives.ini") << "[C]\npath=c\nboot=1\n";
        std::atexit(&DropRoot);
    }
    std::ofstream(g_root->Path() + "/c/EA.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    MakeTarget();
    Os2SetEAsFromFile("C:\\T.DAT", "C:\\EA.BIN");
    EaFile file = EaFile::Create("C:\\T.DAT");
    String text;
    file.GetType(text);
    file.GetLongName(text);
    file.GetComments(text);
    // The readings must hold on any value, whatever the file system lets through.
    ea::ReadAsciiValue(data, static_cast<ULONG>(size), text);
    ea::ReadTypeValue(data, static_cast<ULONG>(size), text);
    ea::ReadCommentsValue(data, static_cast<ULONG>(size), text);
    DosDelete("C:\\T.DAT");
    return 0;
}
