// A program made only of the program glue and an application object, for the tests of main.
#include "gui/app/Application.h"

#include <cstdio>
#include <cstring>

namespace
{
class GlueApp : public Application
{
public:
    void Main(int argc, char** argv) override
    {
        std::printf("inMain=%u argc=%d file=%s\n", static_cast<unsigned>(IsInMain()), argc,
                    GetAppFileName().GetStr());
        std::fflush(stdout);
        if (argc > 1 && std::strcmp(argv[1], "abort") == 0)
            Abort(String("stopped"));
    }
};

GlueApp g_app;
} // namespace
