// A fresh stand-in root per test, with a chosen drive map, for the file system classes.
#pragma once

#include "os2/DosDisk.h"
#include "os2/DosFile.h"
#include "os2/Drives.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"

#include <fstream>
#include <string>

namespace fsystest
{
inline const char* kDrives = "[C]\npath=c\nfs=HPFS\nboot=1\nlabel=SYSTEM\n"
                             "[D]\npath=d\nfs=FAT\n"
                             "[E]\npath=e\nfs=CDFS\nremovable=1\nnotready=1\n"
                             "[N]\npath=n\nfs=NWFS\nremote=1\n";

struct Root
{
    explicit Root(const char* ini = kDrives)
    {
        os2::testing::UseDriveMap(ini);
        DosSetDefaultDisk(3);
    }
    std::string Host(const std::string& rel) const { return root.Path() + "/" + rel; }
    void Write(const std::string& rel, const std::string& data) const
    {
        std::ofstream(Host(rel), std::ios::binary) << data;
    }
    os2::testing::FreshRoot root;
};
} // namespace fsystest
