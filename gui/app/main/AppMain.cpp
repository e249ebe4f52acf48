/*
 * Ties the application object to the library's shared LUDATA record and runs the program around
 * it. The Application constructor has to run first, since it publishes the record that the other
 * functions fetch with GetLUData. LuProgramMain then starts the presentation, stores the program
 * name, calls Main and shuts down in the reverse order of the start.
 */
#include "gui/app/main/AppMain.h"

#include "gui/app/Application.h"
#include "gui/app/LibInit.h"
#include "gui/app/MDI.h"
#include "os2/Os2Extensions.h"
#include "os2/pm/WinQueue.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
// The program's own record: the library only holds its address.
LUDATA g_luData;
Application* g_application = nullptr;
char g_programFileName[260] = {};
} // namespace

Application::Application()
{
    g_luData = LUDATA{};
    SetLUData(&g_luData);
    g_application = this;
    g_luData.application = this;
}

Application::~Application()
{
    if (g_application == this)
        g_application = nullptr;
    // The address is compared first, so a record that already belongs to another application
    // object is left as it is.
    if (GetLUData() && GetLUData()->application == this)
        GetLUData()->application = nullptr;
}

MDIApplication::MDIApplication()
{
    // The base constructor has already reset the record, so the flag set here survives.
    g_luData.mdiApp = 1;
}

BOOL InitPresentation()
{
    LUDATA* d = GetLUData();
    d->hab = WinInitialize(0);
    if (!d->hab)
        return FALSE;
    d->hmq = WinCreateMsgQueue(d->hab, 60);
    if (!d->hmq)
        return FALSE;
    return InitLU();
}

void RecordProgramFileName(const char* argv0)
{
    std::string host;
    if (argv0 && std::strchr(argv0, '/'))
    {
        char resolved[PATH_MAX];
        host = ::realpath(argv0, resolved) ? resolved : argv0;
        if (host[0] != '/')
        {
            char cwd[PATH_MAX];
            if (::getcwd(cwd, sizeof cwd))
                host = std::string(cwd) + "/" + host;
        }
    }
    else
    {
        char self[PATH_MAX];
        // readlink writes no terminating zero, so the string below is built from the returned
        // length.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        host = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(argv0 ? argv0 : "");
    }
    if (ExtHostPathToOs2(host.c_str(), g_programFileName, sizeof g_programFileName) != 0)
        g_programFileName[0] = 0;
    GetLUData()->programFileName = g_programFileName;
}

int LuProgramMain(int argc, char** argv)
{
    if (!InitPresentation())
        return 0;
    LUDATA* d = GetLUData();
    RecordProgramFileName(argc > 0 ? argv[0] : nullptr);
    d->inMain = 1;
    if (d->application)
        d->application->Main(argc, argv);
    d->inMain = 0;
    DeInitLU();
    WinDestroyMsgQueue(d->hmq);
    WinTerminate(d->hab);
    return 0;
}
