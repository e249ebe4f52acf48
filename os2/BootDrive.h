// Where the boot drive lives on the host: the drive map answers (os2/Drives.h).
#pragma once

#include "os2/Drives.h"
