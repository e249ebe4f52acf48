// The window manager's first anchor block starts the font catalogue's search for its installed
// faces, so that a program's first text finds it done.
#include "os2/fonts/FontCatalog.h"
#include "os2/pm/PmServices.h"

namespace
{
const bool g_service = os2::pm::RegisterService(
    {os2::pm::RANK_FONTS, &os2::fonts::FontCatalog::StartFaceSearch, nullptr, nullptr});
} // namespace
