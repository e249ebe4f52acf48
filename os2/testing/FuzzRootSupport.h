// A stand-in root for a fuzz target that goes away however the run ends. libFuzzer leaves
// through _Exit when it finds something (and a run may be killed), which skips every destructor;
// so a small child process waits for the fuzzer's end of a pipe to close and then removes the
// root. After fork the child only makes async-signal-safe calls and exec, since the fuzzer may
// already run threads.
#pragma once

#include "os2/testing/Os2Testing.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fuzzroot
{
class FuzzRoot
{
public:
    FuzzRoot()
    {
        int fds[2];
        if (m_root.Path().empty() || ::pipe2(fds, O_CLOEXEC) != 0)
            return;
        const char* path = m_root.Path().c_str();
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            ::close(fds[1]);
            struct sigaction ignore
            {
            };
            ignore.sa_handler = SIG_IGN;
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
                ::sigaction(sig, &ignore, nullptr);
            // Whoever waits for the fuzzer's output must not wait for this process too.
            const int null = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd <= 2; ++fd)
                ::dup2(null, fd);
            char c;
            ssize_t got;
            while ((got = ::read(fds[0], &c, 1)) > 0 || (got < 0 && errno == EINTR))
            {
            }
            ::execl("/bin/rm", "rm", "-rf", "--", path, static_cast<char*>(nullptr));
            ::_exit(1);
        }
        ::close(fds[0]);
        if (pid < 0)
            ::close(fds[1]);
        else
            m_pipe.fd = fds[1];
    }
    FuzzRoot(const FuzzRoot&) = delete;
    FuzzRoot& operator=(const FuzzRoot&) = delete;

    const std::string& Path() const { return m_root.Path(); }

private:
    // Declared first so that it closes last, once the root has gone the ordinary way.
    struct PipeEnd
    {
        int fd = -1;
        ~PipeEnd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } m_pipe;
    os2::testing::FreshRoot m_root;
};
} // namespace fuzzroot
