// The display's calls (os2/pm/Display.h) over the presenter module: it is loaded the first time a
// display is wanted and stays loaded; headless, nothing of it is loaded and every call answers as
// without a presenter.
#include "os2/pm/Display.h"

#include "os2/pm/PresenterModule.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace os2::pm
{
namespace
{
// Null until a load succeeds. It is never cleared afterwards and the module is not unloaded, so a
// pointer read from it stays valid without the mutex.
std::atomic<const PresenterCalls*> g_calls{nullptr};

bool Wanted()
{
    const char* display = std::getenv("DISPLAY");
    const char* mode = std::getenv("OS2_DISPLAY");
    // An empty DISPLAY counts as unset, and only the exact word "headless" turns the display off.
    return display && *display && !(mode && std::strcmp(mode, "headless") == 0);
}

// The module beside this library, else wherever the loader finds it.
const PresenterCalls* Load()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Checked under the lock, so a thread that waited finds the table the first one stored. A
    // failure stores nothing, and the next start tries again.
    if (const PresenterCalls* calls = g_calls.load())
        return calls;
    std::string path = PRESENTER_MODULE;
    Dl_info info{};
    // Looking up this function's own address gives the path of the library holding it; "/a/b.so"
    // yields the directory "/a/". Without a slash the bare module name stays.
    if (::dladdr(reinterpret_cast<void*>(&Load), &info) && info.dli_fname)
    {
        const std::string self = info.dli_fname;
        if (const std::size_t slash = self.rfind('/'); slash != std::string::npos)
            path = self.substr(0, slash + 1) + PRESENTER_MODULE;
    }
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        module = ::dlopen(PRESENTER_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    const auto entry = reinterpret_cast<PresenterEntry>(::dlsym(module, PRESENTER_ENTRY));
    const PresenterCalls* calls = entry ? entry() : nullptr;
    if (!calls)
    {
        ::dlclose(module);
        return nullptr;
    }
    g_calls.store(calls);
    return calls;
}

const PresenterCalls* Loaded()
{
    // Never loads anything, so calls made before a successful load answer as without a presenter.
    // The acquire pairs with the store in Load and makes the table's contents visible too.
    return g_calls.load(std::memory_order_acquire);
}
} // namespace

bool StartDisplay()
{
    if (!Wanted())
        return false;
    const PresenterCalls* calls = Load();
    return calls && calls->start();
}

void StopDisplay()
{
    // Only stops the presenter; the table stays, and a later StartDisplay can start it again.
    if (const PresenterCalls* calls = Loaded())
        calls->stop();
}

bool DisplayActive()
{
    const PresenterCalls* calls = Loaded();
    return calls && calls->active();
}

bool PollDisplay()
{
    const PresenterCalls* calls = Loaded();
    return calls && calls->poll();
}

bool PresentNow()
{
    const PresenterCalls* calls = Loaded();
    return calls && calls->presentNow();
}

ULONG PresentedPixel(LONG x, LONG y)
{
    const PresenterCalls* calls = Loaded();
    return calls ? calls->presentedPixel(x, y) : 0xFFFFFFFF;
}

bool SendXClick(LONG x, LONG y, int button)
{
    const PresenterCalls* calls = Loaded();
    return calls && calls->sendClick(x, y, button);
}

bool SendXKey(unsigned long keysym)
{
    const PresenterCalls* calls = Loaded();
    return calls && calls->sendKey(keysym);
}
} // namespace os2::pm
