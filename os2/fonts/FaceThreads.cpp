/*
 * Hands out task indexes to at most seven helper threads and the caller through one atomic
 * counter, and gathers their FreeType libraries under a lock. The shared Work lives on the
 * caller's stack, so the helpers are joined before it goes. DoneLibraries ends the libraries, and
 * with them any faces still open.
 */
#include "os2/fonts/FaceThreads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace os2::fonts
{
HostVector<FT_Library> RunOnThreads(std::size_t count, FaceTask task, void* context)
{
    struct Work
    {
        std::size_t count;
        FaceTask task;
        void* context;
        std::atomic<std::size_t> next{0};
        std::mutex lock;
        HostVector<FT_Library> libraries;

        static void* Run(void* self)
        {
            auto& work = *static_cast<Work*>(self);
            FT_Library library = nullptr;
            if (FT_Init_FreeType(&library) != 0)
                return nullptr;
            // Each increment yields a different index, so no task runs twice.
            for (std::size_t i = work.next++; i < work.count; i = work.next++)
                work.task(work.context, i, library);
            std::lock_guard<std::mutex> guard(work.lock);
            work.libraries.push_back(library);
            return nullptr;
        }
    } work;
    work.count = count;
    work.task = task;
    work.context = context;
    // A few threads: each more costs its start, and the tasks are a few dozen at most.
    const std::size_t threads =
        std::min<std::size_t>({count, 8, std::max(1U, std::thread::hardware_concurrency())});
    work.libraries.reserve(threads);
    std::array<pthread_t, 8> helpers{};
    std::size_t started = 0;
    // When a thread cannot be started, the ones already running and the caller share the work. A
    // threads value of 3 means two helpers.
    while (started + 1 < threads && ::pthread_create(&helpers[started], nullptr, Work::Run, &work) == 0)
        ++started;
    Work::Run(&work);
    for (std::size_t i = 0; i < started; ++i)
        ::pthread_join(helpers[i], nullptr);
    return std::move(work.libraries);
}

void DoneLibraries(const HostVector<FT_Library>& libraries)
{
    for (FT_Library library : libraries)
        FT_Done_FreeType(library);
}
} // namespace os2::fonts
