#include "os2/testing/Os2Testing.h"

#include "os2/Os2Root.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace os2::testing
{
FreshRoot::FreshRoot()
{
    // Inside a test program's own root when there is one, so that a root left behind by a
    // process that ended without unwinding (a death test's child, a killed fork) goes with it.
    const char* run = std::getenv("LU_TEST_OS2_ROOT");
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = run && *run && std::filesystem::is_directory(run)
                              ? std::string(run) + "/fresh-XXXXXX"
                              : std::string(tmp && *tmp ? tmp : "/tmp") + "/os2root-XXXXXX";
    // Never fall back to the environment's root: a test that cannot have a root of its own must
    // not run on someone else's.
    char* made = ::mkdtemp(pattern.data());
    if (!made)
    {
        std::perror("FreshRoot: cannot make a stand-in root");
        std::abort();
    }
    m_path = made;
    SetRootDir(m_path);
}

FreshRoot::~FreshRoot()
{
    SetRootDir(std::string());
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}
} // namespace os2::testing
