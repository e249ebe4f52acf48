/*
 * Hands tests what the desktop store, the public font list and the shutdown list hold at the
 * moment of the call. The lookup by id searches a freshly loaded object list.
 */
#include "os2/testing/DesktopTesting.h"

#include <cctype>

namespace os2::testing
{
std::vector<os2::DesktopObject> DesktopObjects()
{
    return os2::LoadDesktop().objects;
}

std::vector<os2::DesktopClass> DesktopClasses()
{
    return os2::LoadDesktop().classes;
}

bool DesktopObjectById(const std::string& id, os2::DesktopObject& object)
{
    for (const os2::DesktopObject& o : DesktopObjects())
    {
        // Equal lengths are required first, which keeps o.id[i] in range below.
        bool same = o.id.size() == id.size();
        for (size_t i = 0; same && i < id.size(); ++i)
            same = std::toupper(static_cast<unsigned char>(o.id[i])) ==
                   std::toupper(static_cast<unsigned char>(id[i]));
        if (same)
        {
            object = o;
            return true;
        }
    }
    return false;
}

std::vector<os2::FontLoadRecord> FontLoads()
{
    return os2::PublicFontLoads();
}

std::vector<os2::ShutdownRecord> Shutdowns()
{
    return os2::ShutdownRequests();
}
} // namespace os2::testing
