#include "os2/zip/ZipHostPaths.h"

#include <unistd.h>
#include <vector>

namespace os2::zip
{
std::string ZipHostPath(const std::string& name)
{
    return name;
}

std::string ZipTargetDirectory()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr)
    {
        if (buffer.size() >= 1 << 20)
            return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}
} // namespace os2::zip
