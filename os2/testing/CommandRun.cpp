/*
 * Reads the command's output through popen until the pipe ends, and then lets pclose wait for the
 * command and give its status.
 */
#include "os2/testing/CommandRun.h"

#include <sys/wait.h>

#include <cstdio>

namespace os2::testing
{
CommandRun RunCommand(const std::string& command)
{
    CommandRun r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        r.out += buf;
    const int rc = ::pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return r;
}
} // namespace os2::testing
