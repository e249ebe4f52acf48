// A fixture on an X server for the library's tests (os2/testing/X11GTest.h).
#pragma once

#include "os2/testing/X11GTest.h"

namespace apptest
{
using os2::testing::X11Test;
} // namespace apptest
