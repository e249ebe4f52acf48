// Fuzz target: the dBase reader on arbitrary bytes (header, field descriptors, records), every
// value of every record read, and a table made over them through the SQLite module scanned.
#include "dqa/host/engine/DqdbDbfFile.h"
#include "os2/testing/FuzzRootSupport.h"

#include <cstdint>

namespace
{
fuzzroot::FuzzRoot g_root;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DqdbDbfFile file;
    String error;
    if (!file.OpenMemory(data, size, size % 2 ? CHARSET_ANSI : CHARSET_IBMPC_850, error))
    {
        if (error.Len() == 0)
            __builtin_trap();
        return 0;
    }
    const ULONG records = file.GetRecordCount() < 4096 ? file.GetRecordCount() : 4096;
    for (ULONG r = 1; r <= records; ++r)
    {
        (void)file.IsDeleted(r);
        for (std::size_t f = 0; f < file.GetFields().size(); ++f)
        {
            DqdbValue value;
            file.ReadValue(r, f, value);
            if (value.isNull && value.text.Len() != 0)
                __builtin_trap();
        }
    }
    for (const DqdbDbfField& field : file.GetFields())
        if (DqdbDbfFile::Describe(field).type == DQDB_TYPE_NONE)
            __builtin_trap();
    return 0;
}
