// The file dialog reads .TYPE values from files and the file dialog's own fields from resource
// records: both readers must stay inside the bytes whatever they hold. The first byte chooses
// the reader.
#include "gui/base/ResourceData.h"
#include "gui/dialogs/FileDialog.h"
#include "os2/pm/WinFileDlg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const BYTE* rest = data + 1;
    const std::size_t restSize = size - 1;
    if (data[0] & 1)
    {
        std::vector<std::string> types;
        if (os2::pm::ParseTypeEa(rest, restSize, types))
        {
            // Every text came out of the bytes behind its own 4-byte head.
            std::size_t used = 0;
            for (const std::string& t : types)
                used += 4 + t.size();
            if (used > restSize)
                std::abort();
        }
        else if (!types.empty())
            std::abort();
    }
    else
    {
        gfx::ResourceReader reader(rest, static_cast<ULONG>(restSize));
        FileDialogRecord record;
        if (ReadFileDialogRecord(reader, record))
        {
            std::size_t used = 2 + record.defaultExt.Len() + record.curFilter.Len();
            for (const auto& [name, type] : record.filters)
                used += name.Len() + type.Len() + 2;
            if (used > restSize || reader.Left() > restSize)
                std::abort();
        }
    }
    return 0;
}
