// Command-line driver of the ZIP kit, for benchmarks and manual checks:
//   unzipkit [-d DIR] [-l] [-x OPTIONS] ARCHIVE [PATTERN]
// extracts (options "qqo" unless -x gives others) into DIR (default: the current directory),
// or with -l lists the member names. Exits with the kit's result (capped at 255).
#include "os2/zip/Unzip.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
void PrintName(const char* name, void*)
{
    std::printf("%s\n", name);
}

int Usage()
{
    std::fprintf(stderr, "usage: unzipkit [-d DIR] [-l] [-x OPTIONS] ARCHIVE [PATTERN]\n");
    return 10;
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
    const char* archive = argv[i];
    const char* pattern = i + 1 < argc ? argv[i + 1] : "";
    if (directory && ::chdir(directory) != 0)
    {
        std::perror(directory);
        return 2;
    }
    LONG rc =
        list ? UnzipList(archive, pattern, PrintName, nullptr) : Unzip(archive, pattern, options, nullptr);
    if (rc != 0)
        std::fprintf(stderr, "unzipkit: result %d\n", int(rc));
    return rc > 255 ? 255 : int(rc);
}
