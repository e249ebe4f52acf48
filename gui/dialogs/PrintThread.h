// The print thread of a queue printer (Printer and its back end share it).
#pragma once

#include "tools/Types.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

inline constexpr ULONG PRTYC_IDLETIME = 1;
inline constexpr ULONG PRTYC_REGULAR = 2;

// The print thread of a queue printer: woken for every page appended to its owner's queue and
// for an abort.
struct PrintThread
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    ULONG priorityClass = PRTYC_REGULAR;
    LONG priorityDelta = 0;
    // The user event that arms the release timer, while it is on its way.
    std::atomic<ULONG> armEvent{0};

    void Wake()
    {
        // Taking the mutex orders the change the waiter tests before its wake-up.
        {
            std::lock_guard lock(mutex);
        }
        wake.notify_all();
    }
};
