// Command-line driver of the ZIP kit, for benchmarks and manual checks:
//   unzipkit [-d DIR] [-l] [-x OPTIONS] ARCHIVE [PATTERN]
// extracts (options "qqo" unless -x gives others) into DIR (default: the current directory),
// or with -l lists the member names. Exits with the kit's result (capped at 255). Paths are
// host paths, reached through the stand-in's drive Z: (the host's "/").
#include "os2/DosDisk.h"
#include "os2/zip/Unzip.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr ULONG HOST_DRIVE = 26; // Z:

void PrintName(const char* name, void*)
{
    std::printf("%s\n", name);
}

int Usage()
{
    std::fprintf(stderr, "usage: unzipkit [-d DIR] [-l] [-x OPTIONS] ARCHIVE [PATTERN]\n");
    return 10;
}

std::string HostCurrentDirectory()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        if (buffer.size() >= (1u << 20))
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The stand-in's name of a host path.
std::string OnHostDrive(const std::string& path)
{
    return "Z:" + (path.empty() || path[0] != '/' ? HostCurrentDirectory() + "/" + path : path);
}
} // namespace

int main(int argc, char** argv)
{
    const char* directory = nullptr;
    const char* options = "qqo";
    bool list = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i)
    {
        if (std::strcmp(argv[i], "-l") == 0)
            list = true;
        else if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc)
            directory = argv[++i];
        else if (std::strcmp(argv[i], "-x") == 0 && i + 1 < argc)
            options = argv[++i];
        else
            return Usage();
    }
    if (i >= argc)
        return Usage();
    const std::string archive = OnHostDrive(argv[i]);
    const char* pattern = i + 1 < argc ? argv[i + 1] : "";
    const std::string target = OnHostDrive(directory ? directory : ".");
    APIRET made = DosSetDefaultDisk(HOST_DRIVE);
    if (made == 0)
        made = DosSetCurrentDir(target.c_str());
    if (made != 0)
    {
        std::fprintf(stderr, "unzipkit: %s: cannot be made current (%u)\n", target.c_str(), unsigned(made));
        return 2;
    }
    LONG rc = list ? UnzipList(archive.c_str(), pattern, PrintName, nullptr)
                   : Unzip(archive.c_str(), pattern, options, nullptr);
    if (rc != 0)
        std::fprintf(stderr, "unzipkit: result %d\n", int(rc));
    return rc > 255 ? 255 : int(rc);
}
