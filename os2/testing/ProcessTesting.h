// Other processes for tests: a forked child running a body, and how it ended.
#pragma once

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace os2::testing
{
// Runs `body` in a forked child that ends with its return value as exit code.
template <typename Body> pid_t Spawn(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

// Waits for the child: its exit code, or 128 + the signal that ended it.
inline int ExitCode(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
// What writers killed at a random moment had reported done, and whether the kill ended them all.
struct KilledWorkers
{
    std::vector<std::vector<int>> reported; // per worker, in order
    bool allKilled = true;
};

// Starts `count` children each running `body(index, report)` until it returns (its exit code)
// or is killed; report(n) tells the parent that step n is done and returns whether it got
// there. After `microseconds` every child is killed with SIGKILL.
template <typename Body> KilledWorkers KillWhileWorking(int count, useconds_t microseconds, Body body)
{
    KilledWorkers out;
    std::vector<pid_t> pids;
    std::vector<int> reads;
    for (int w = 0; w < count; ++w)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            break;
        const int fd = fds[1];
        pids.push_back(Spawn(
            [&body, w, fd] {
                return body(w, [fd](int n)
                            { return ::write(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n); });
            }));
        ::close(fds[1]);
        reads.push_back(fds[0]);
    }
    out.allKilled = static_cast<int>(pids.size()) == count;
    ::usleep(microseconds);
    for (pid_t pid : pids)
        ::kill(pid, SIGKILL);
    out.reported.resize(pids.size());
    for (std::size_t w = 0; w < pids.size(); ++w)
    {
        out.allKilled = ExitCode(pids[w]) == 128 + SIGKILL && out.allKilled;
        int n;
        while (::read(reads[w], &n, sizeof n) == static_cast<ssize_t>(sizeof n))
            out.reported[w].push_back(n);
        ::close(reads[w]);
    }
    return out;
}
} // namespace os2::testing
