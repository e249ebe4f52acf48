// Work on FreeType faces shared out among a few plain threads, for the font catalogue. The
// threads run while the tools heap behind operator new may be unlocked (it is while a program
// has one thread of its own), so what they allocate comes from malloc: HostVector.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace os2::fonts
{
template <class T> struct MallocAllocator
{
    using value_type = T;
    MallocAllocator() = default;
    template <class U> MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        if (auto* p = static_cast<T*>(std::malloc(n * sizeof(T))))
            return p;
        std::abort();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    friend bool operator==(const MallocAllocator&, const MallocAllocator&) { return true; }
};
template <class T> using HostVector = std::vector<T, MallocAllocator<T>>;

using FaceTask = void (*)(void* context, std::size_t index, FT_Library library);

// Runs task(context, i, library) for each i below count, shared out among a few plain threads
// and this one, each with a FreeType library of its own, and returns the libraries; they hold
// whatever faces the tasks left open. Plain threads because a std::thread frees its state on
// its own thread through operator new's heap; the tasks themselves must use malloc only.
HostVector<FT_Library> RunOnThreads(std::size_t count, FaceTask task, void* context);

void DoneLibraries(const HostVector<FT_Library>& libraries);
} // namespace os2::fonts
