// The host program of the plug-in: a GUI-library application whose Main runs a script against
// libdqalib.so, with scripted answers to every box and dialog.
#include "dqa/host/app/HostScript.h"
#include "gui/app/Application.h"
#include "gui/app/main/AppMain.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
int g_exitCode = 0;

// The directory of this program, where the plug-in lies beside it.
std::string ProgramDirectory()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? std::size_t(n) : 0);
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

class DqaHostApp : public Application
{
public:
    void Main(int argc, char** argv) override
    {
        if (argc < 2)
        {
            std::fprintf(stderr, "usage: dqahost SCRIPT\n");
            g_exitCode = 2;
            return;
        }
        std::ifstream in(argv[1]);
        if (!in)
        {
            std::fprintf(stderr, "dqahost: cannot read %s\n", argv[1]);
            g_exitCode = 2;
            return;
        }
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        g_exitCode = RunHostScript(lines, ProgramDirectory() + "/libdqalib.so");
    }
};

DqaHostApp g_app;
} // namespace

int main(int argc, char** argv)
{
    LuProgramMain(argc, argv);
    std::fflush(stdout);
    return g_exitCode;
}
