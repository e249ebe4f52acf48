// The example program: a frame with a menu, a painted work area, a dialog and a message box.
// It writes what the person chose on standard output, one line each.
#include "examples/hello/HelloWindow.h"

#include "gui/app/Application.h"

#include <cstdio>

namespace
{
class HelloApp : public Application
{
public:
    void Main(int, char**) override
    {
        hello::HelloWindow window(
            [](const std::string& line)
            {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            });
        window.Show();
        Execute();
    }
};

HelloApp g_app;
} // namespace
