#include "os2/ProfileWatch.h"

#include "os2/HostDirCache.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <linux/io_uring.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os2
{
namespace
{
// A status call of a kept file (measured about 1 us on a virtual machine) and what an inotify
// instance with watches adds to its process's exit (about 13 ms).
constexpr std::uint64_t kCheckNs = 1000;
constexpr std::uint64_t kWatchAfterNs = 13'000'000;
constexpr std::uint32_t kDirMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFileMask = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// A child shares its parent's instance: a read there would take the parent's notices.
std::atomic<bool> g_forked{false};

// The bell a thread set up: a thread made later, even one given the same thread id after its
// owner ended (whose poll the kernel then cancelled), has none.
std::uint64_t g_bells = 0;
thread_local std::uint64_t t_bell = 0;

void AfterFork()
{
    g_forked = true;
}
} // namespace

// An io_uring of one multishot poll of the inotify descriptor. Its completions are posted by work
// the kernel runs in the thread that submitted the poll before that thread next returns to its
// code, so that thread finds a notice queued before anything it learnt since. Another thread may
// run before the posting: it reads the notices itself.
struct ProfileWatch::Bell
{
    int fd = -1;
    std::uint64_t id = 0; // the owning thread's t_bell
    void* sq = nullptr;
    std::size_t sqSize = 0;
    void* cq = nullptr; // the same mapping as sq when the kernel gives one for both
    std::size_t cqSize = 0;
    io_uring_sqe* sqes = nullptr;
    std::size_t sqesSize = 0;
    unsigned *sqTail = nullptr, *sqMask = nullptr, *sqArray = nullptr, *sqFlags = nullptr;
    unsigned *cqHead = nullptr, *cqTail = nullptr, *cqMask = nullptr;
    io_uring_cqe* cqes = nullptr;

    ~Bell()
    {
        if (sqes)
            ::munmap(sqes, sqesSize);
        if (cq && cq != sq)
            ::munmap(cq, cqSize);
        if (sq)
            ::munmap(sq, sqSize);
        if (fd >= 0)
            ::close(fd);
    }

    bool Open()
    {
        io_uring_params p{};
        fd = static_cast<int>(::syscall(SYS_io_uring_setup, 2, &p));
        if (fd < 0)
            return false;
        sqSize = p.sq_off.array + p.sq_entries * sizeof(unsigned);
        cqSize = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
        const bool single = (p.features & IORING_FEAT_SINGLE_MMAP) != 0;
        if (single)
            sqSize = cqSize = std::max(sqSize, cqSize);
        sq = Map(sqSize, IORING_OFF_SQ_RING);
        cq = single ? sq : Map(cqSize, IORING_OFF_CQ_RING);
        sqesSize = p.sq_entries * sizeof(io_uring_sqe);
        void* entries = Map(sqesSize, IORING_OFF_SQES);
        if (!sq || !cq || !entries)
            return false;
        sqes = static_cast<io_uring_sqe*>(entries);
        char* s = static_cast<char*>(sq);
        char* c = static_cast<char*>(cq);
        sqTail = reinterpret_cast<unsigned*>(s + p.sq_off.tail);
        sqMask = reinterpret_cast<unsigned*>(s + p.sq_off.ring_mask);
        sqArray = reinterpret_cast<unsigned*>(s + p.sq_off.array);
        sqFlags = reinterpret_cast<unsigned*>(s + p.sq_off.flags);
        cqHead = reinterpret_cast<unsigned*>(c + p.cq_off.head);
        cqTail = reinterpret_cast<unsigned*>(c + p.cq_off.tail);
        cqMask = reinterpret_cast<unsigned*>(c + p.cq_off.ring_mask);
        cqes = reinterpret_cast<io_uring_cqe*>(c + p.cq_off.cqes);
        id = t_bell = ++g_bells;
        return true;
    }

    void* Map(std::size_t size, off_t what) const
    {
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, what);
        return at == MAP_FAILED ? nullptr : at;
    }

    // Submits the poll of `watched`; it stays until a completion without IORING_CQE_F_MORE.
    bool Arm(int watched)
    {
        const unsigned tail = *sqTail;
        const unsigned index = tail & *sqMask;
        io_uring_sqe& e = sqes[index];
        std::memset(&e, 0, sizeof e);
        e.opcode = IORING_OP_POLL_ADD;
        e.fd = watched;
        e.poll32_events = POLLIN;
        e.len = IORING_POLL_ADD_MULTI;
        sqArray[index] = index;
        __atomic_store_n(sqTail, tail + 1, __ATOMIC_RELEASE);
        return ::syscall(SYS_io_uring_enter, fd, 1, 0, 0, nullptr, 0) == 1;
    }

    bool Empty() const { return __atomic_load_n(cqTail, __ATOMIC_ACQUIRE) == *cqHead; }

    // Takes every completion; FALSE when the poll ended and must be armed again. Completions the
    // ring had no room for are fetched first, so that none is left behind the kernel's list.
    bool Take()
    {
        bool armed = true;
        for (;;)
        {
            const unsigned tail = __atomic_load_n(cqTail, __ATOMIC_ACQUIRE);
            for (unsigned head = *cqHead; head != tail; ++head)
                if (!(cqes[head & *cqMask].flags & IORING_CQE_F_MORE))
                    armed = false;
            __atomic_store_n(cqHead, tail, __ATOMIC_RELEASE);
            if (!(__atomic_load_n(sqFlags, __ATOMIC_ACQUIRE) & IORING_SQ_CQ_OVERFLOW))
                return armed;
            ::syscall(SYS_io_uring_enter, fd, 0, 0, IORING_ENTER_GETEVENTS, nullptr, 0);
        }
    }
};

ProfileWatch& ProfileWatch::Get()
{
    static ProfileWatch watch;
    return watch;
}

ProfileWatch::ProfileWatch()
{
    ::pthread_atfork(nullptr, nullptr, &AfterFork);
}

void ProfileWatch::AfterForkIfForked()
{
    if (!g_forked.exchange(false))
        return;
    // The child's own checks count towards its own exit; its kept parses are checked again.
    Close();
    m_failed = false;
    m_checkNs = 0;
}

void ProfileWatch::Close()
{
    StopBell();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_written.clear();
    ++m_count;
}

bool ProfileWatch::RingBell()
{
    m_bell = new Bell;
    if (m_bell->Open() && m_bell->Arm(m_fd))
        return true;
    StopBell();
    return false;
}

void ProfileWatch::StopBell()
{
    delete m_bell;
    m_bell = nullptr;
}

bool ProfileWatch::BellQuiet()
{
    if (!m_bell || m_bell->id != t_bell)
        return false;
    if (m_bell->Empty())
        return true;
    if (!m_bell->Take() && !m_bell->Arm(m_fd))
        StopBell();
    return false;
}

std::uint64_t ProfileWatch::Watch(const std::string& path, int& file)
{
    AfterForkIfForked();
    file = -1;
    if (m_fd < 0)
    {
        if (m_failed || m_checkNs < kWatchAfterNs)
        {
            m_checkNs += kCheckNs;
            return 0;
        }
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0)
        {
            m_failed = true;
            return 0;
        }
        RingBell(); // without it every check reads the notices
    }
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    if (!ChangesAreSeen(dir) || ::inotify_add_watch(m_fd, dir.c_str(), kDirMask) < 0)
        return 0;
    file = ::inotify_add_watch(m_fd, path.c_str(), kFileMask);
    if (file < 0)
        return 0;
    Drain();
    return m_count;
}

bool ProfileWatch::WrittenSince(int file, std::uint64_t count) const
{
    const auto it = m_written.find(file);
    return it != m_written.end() && it->second > count;
}

bool ProfileWatch::Unchanged(std::uint64_t count)
{
    AfterForkIfForked();
    if (!count || m_fd < 0)
        return false;
    if (BellQuiet())
        return count == m_count;
    Drain();
    return count == m_count;
}

void ProfileWatch::Reset()
{
    AfterForkIfForked();
    Close();
}

void ProfileWatch::WatchAtOnce()
{
    m_checkNs = kWatchAfterNs;
}

// Any notice counts, whichever file or directory it names: the kept parses are then checked.
// Writes are noted by file, since a file's status may not show them.
void ProfileWatch::Drain()
{
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0)
        {
            ++m_count;
            for (ssize_t at = 0; at < n;)
            {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & IN_MODIFY)
                    m_written[e->wd] = m_count;
                else if (e->mask & IN_IGNORED)
                    m_written.erase(e->wd);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}
} // namespace os2
