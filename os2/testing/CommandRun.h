// Runs a shell command for a test and keeps what it wrote: its standard output (and whatever
// the command sends there, such as its error output with 2>&1) and its exit status.
#pragma once

#include <string>

namespace os2::testing
{
struct CommandRun
{
    std::string out;
    int status = -1; // the exit status; -1 when it could not run or did not exit
};

CommandRun RunCommand(const std::string& command);
} // namespace os2::testing
