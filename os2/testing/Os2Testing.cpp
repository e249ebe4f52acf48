#include "os2/testing/Os2Testing.h"

#include "os2/Os2Root.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace os2::testing
{
FreshRoot::FreshRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/os2root-XXXXXX";
    if (char* made = ::mkdtemp(pattern.data()))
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
