// The display as a service of the window manager (os2/pm/PmServices.h): opened with the first
// anchor block when the environment asks for it, closed with the last.
#include "os2/pm/Display.h"
#include "os2/pm/PmServices.h"

namespace
{
const bool g_service = os2::pm::RegisterService(
    {os2::pm::RANK_DISPLAY, [] { os2::pm::StartDisplay(); }, &os2::pm::StopDisplay, nullptr});
} // namespace
