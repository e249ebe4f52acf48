// Runs of the host program as the host runs it: a temporary folder with a root and a home of
// its own, a script, and the program's output read back line by line.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

inline std::string ProgramDirectory()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, n > 0 ? std::size_t(n) : 0);
    return text.substr(0, text.rfind('/'));
}

// A temporary folder with a root and a home of the host's own, removed at the end.
class HostRun
{
public:
    HostRun()
    {
        char pattern[] = "/tmp/dqahostXXXXXX";
        m_dir = mkdtemp(pattern);
        ::mkdir((m_dir + "/root").c_str(), 0755);
        ::mkdir((m_dir + "/home").c_str(), 0755);
        ::mkdir((m_dir + "/data").c_str(), 0755);
    }
    ~HostRun() { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    const std::string& Dir() const { return m_dir; }
    // Runs the script; the program's output, with its exit status as a last line "exit N".
    // env: further variables, "NAME='value' ..." (an unattended run's script, say).
    std::string Run(const std::string& script, const std::string& env = std::string()) const
    {
        std::ofstream(m_dir + "/script.txt") << script;
        const std::string command = "cd '" + m_dir + "' && env -u OS2_ROOT -u DISPLAY " + env + " HOME='" +
                                    m_dir + "/home' OS2_ROOT='" + m_dir + "/root' '" + ProgramDirectory() +
                                    "/dqahost' script.txt 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[512];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        return output + "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n";
    }

    // The same with steps that drive the windows unattended whenever the program waits.
    std::string RunWithSteps(const std::string& script, const std::string& steps) const
    {
        std::ofstream(m_dir + "/steps.txt") << steps;
        return Run(script, "OS2_SCRIPT='" + m_dir + "/steps.txt'");
    }

private:
    std::string m_dir;
};

// The lines appear in the output in this order (others may lie between them).
inline void ExpectLines(const std::string& output, std::initializer_list<const char*> lines)
{
    std::size_t at = 0;
    for (const char* line : lines)
    {
        const std::size_t found = output.find(std::string(line) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << output;
        at = found + 1;
    }
}
