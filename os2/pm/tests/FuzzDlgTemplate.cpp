// Dialog templates from arbitrary bytes: the reader must refuse or accept without reading
// outside them, and what it accepts must build and tear down cleanly.
#include "os2/pm/WinDialogs.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "os2/testing/FuzzRootSupport.h"

#include <cstring>
#include <vector>

namespace
{
fuzzroot::FuzzRoot g_root;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    os2::pm::DlgTemplate t;
    const bool ok = os2::pm::ReadDlgTemplate(data, size, t);
    if (!ok || t.items.size() > 64)
        return 0;
    // WinCreateDlg goes by the template's own size: hand it exactly that many bytes.
    const std::size_t cb = static_cast<std::size_t>(data[0] | (data[1] << 8));
    std::vector<BYTE> copy(data, data + cb);
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    const HWND dlg =
        WinCreateDlg(HWND_DESKTOP, 0, nullptr, reinterpret_cast<PDLGTEMPLATE>(copy.data()), nullptr);
    if (dlg)
        WinDestroyWindow(dlg);
    WinTerminate(hab);
    return 0;
}
