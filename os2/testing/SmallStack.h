// Test support: runs work on a thread with a small stack, so that a walk that recursed once per
// level of a deep chain or tree fails at once instead of passing on the main thread's large one.
#pragma once

#include <pthread.h>

#include <functional>

namespace os2::testing
{
// Runs the work on a thread with a 128 KB stack: far too small for a walk that recursed once per
// level of a chain or tree thousands of levels deep, even with the smallest frames. False when
// no such thread could be started.
inline bool OnSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_t thread;
    auto run = [](void* arg) -> void*
    {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const bool started = pthread_attr_setstacksize(&attr, 128 * 1024) == 0 &&
                         pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)) == 0;
    if (started)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return started;
}
} // namespace os2::testing
