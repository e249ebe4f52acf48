// Change notices for the profiles a process keeps parsed: the file and its directory are watched
// with inotify, so that while no notice has come the kept parse is known current without a status
// call of the file: the thread that watches sees it in memory shared with the kernel (an io_uring
// poll of the notices, whose completion the kernel posts before that thread runs again), other
// threads with one non-blocking read. Every change made through the system's calls (written in
// place, truncated, its times or links changed, replaced, removed, a new name made beside it)
// queues a notice before the call that made it returns, in whichever process; a store into a
// shared mapping of the file makes none, and the profile writers never change a file that way.
// Files on file systems whose changes inotify may miss are never watched. A process that has used
// inotify pays some milliseconds at its exit, so nothing is watched until the status calls done
// without a watch have cost about as much. Not an interface of the system's own; called under the
// profile lock.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace os2
{
class ProfileWatch
{
public:
    static ProfileWatch& Get();

    // Watches the file at host path `path` and its directory from now on and returns the count
    // of notices seen so far: while Unchanged(count) holds, neither has changed since this call.
    // 0 when they are not watched (the caller checks the file itself every time).
    // `file` is the file's watch (-1 without one), for WrittenSince.
    std::uint64_t Watch(const std::string& path, int& file);
    // Whether a notice read after the count was taken says the watched file was written to: its
    // status may not show a write that kept its size within the times' resolution.
    bool WrittenSince(int file, std::uint64_t count) const;
    // Whether no notice has come since the count was taken (a count of 0 never holds).
    bool Unchanged(std::uint64_t count);
    // Drops the watches (the stand-in's root changed).
    void Reset();
    // Watches from the first check on, as a long run does (for tests of the watch).
    void WatchAtOnce();

private:
    ProfileWatch();
    void AfterForkIfForked();
    void Close();
    void Drain();
    // The bell: a completion ring in memory shared with the kernel that gets an entry whenever
    // notices are queued, so that the thread that set it up sees that none came without a call.
    bool RingBell();
    // Whether the bell says no notice has come since it was last emptied; empties it otherwise.
    bool BellQuiet();
    void StopBell();

    int m_fd = -1;
    bool m_failed = false;                            // no instance to be had (the per-user limit)
    std::uint64_t m_count = 1;                        // reads of queued notices, and resets
    std::uint64_t m_checkNs = 0;                      // what the checks without a watch have cost so far
    std::unordered_map<int, std::uint64_t> m_written; // file watch -> count of its last write
    struct Bell;
    Bell* m_bell = nullptr;
};
} // namespace os2
