// A fresh stand-in root for the service tests, with the machine values reset around each test.
#pragma once

#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"
#include "tools/text/StdString.h"
#include "tools/text/String.h"

#include <fstream>
#include <sstream>
#include <string>

namespace servicestest
{
// The members' order matters: the guard is built before the folder and goes after it, and both are
// in place before the constructor's body sets the drive map. Paths given to Host(), Write() and
// Read() are relative to the folder, so with the default map "c/file" is C:\file.
struct Root
{
    explicit Root(const char* drivesIni = "[C]\npath=c\nfs=HPFS\nboot=1\n[D]\npath=d\nfs=HPFS\n")
    {
        os2::testing::UseDriveMap(drivesIni);
    }
    std::string Host(const std::string& rel) const { return root.Path() + "/" + rel; }
    void Write(const std::string& rel, const std::string& data) const
    {
        std::ofstream(Host(rel), std::ios::binary) << data;
    }
    std::string Read(const std::string& rel) const
    {
        std::ifstream in(Host(rel), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    os2::testing::ResetGuard reset;
    os2::testing::FreshRoot root;
};
} // namespace servicestest
