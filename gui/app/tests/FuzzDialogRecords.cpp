// Message-box records come from resource modules and dialog templates are read from memory:
// both readers must stay inside the bytes whatever they hold.
#include "gui/app/MessBox.h"
#include "os2/pm/WinDialogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MessBoxRecord record;
    if (ParseMessBoxRecord(data, static_cast<ULONG>(size), record))
    {
        // Three texts with their NULs behind the 10 fixed bytes (the last may lack its pad).
        const std::size_t used = 10 + (record.title.Len() + 2u) / 2 * 2 + (record.text.Len() + 2u) / 2 * 2 +
                                 record.helpText.Len() + 1u;
        if (used > size)
            std::abort();
    }
    os2::pm::DlgTemplate tmpl;
    if (os2::pm::ReadDlgTemplate(data, size, tmpl))
        for (const os2::pm::DlgItem& item : tmpl.items)
            if (item.offCtlData + item.ctlDataLength > size)
                std::abort();
    return 0;
}
