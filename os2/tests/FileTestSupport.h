// Helpers of the file-layer tests: a fresh root with a chosen drive map, and small file makers.
#pragma once

#include "os2/DosFile.h"
#include "os2/Os2Errors.h"
#include "os2/testing/Os2Testing.h"

#include <fstream>
#include <string>

namespace filetest
{
// A fresh root whose drives.ini holds `ini` (the defaults when empty). Extra drives with a
// relative path lie below the root.
struct Root
{
    explicit Root(const std::string& ini = std::string())
    {
        if (!ini.empty())
        {
            std::ofstream out(root.Path() + "/drives.ini");
            out << ini;
        }
    }
    std::string Host(const std::string& rel) const { return root.Path() + "/" + rel; }
    os2::testing::FreshRoot root;
};

inline const char* kTwoDrives = "[C]\npath=c\nfs=HPFS\nboot=1\nlabel=SYSTEM\nserial=12345678\n"
                                "[D]\npath=d\nfs=FAT\n"
                                "[Z]\npath=/\n";

inline APIRET MakeFile(const char* name, const std::string& data = std::string(), ULONG attr = FILE_NORMAL)
{
    HFILE h;
    ULONG action;
    APIRET rc = DosOpen(name, &h, &action, 0, attr, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    if (rc)
        return rc;
    ULONG written = 0;
    if (!data.empty())
        rc = DosWrite(h, data.data(), static_cast<ULONG>(data.size()), &written);
    DosClose(h);
    return rc;
}

inline std::string ReadFile(const char* name)
{
    HFILE h;
    ULONG action;
    if (DosOpen(name, &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr))
        return "<missing>";
    std::string out;
    char buf[256];
    ULONG got;
    while (DosRead(h, buf, sizeof buf, &got) == NO_ERROR && got)
        out.append(buf, got);
    DosClose(h);
    return out;
}
} // namespace filetest
