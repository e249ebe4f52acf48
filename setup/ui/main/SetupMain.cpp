// The installer program: its one application object.
#include "setup/ui/SetupApp.h"

namespace
{
SetupApp g_app;
} // namespace
