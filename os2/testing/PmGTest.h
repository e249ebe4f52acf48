// For GoogleTest programs: a driver whose stuck loops fail the running test with the dump.
#pragma once

#include "os2/testing/PmDriver.h"

#include <gtest/gtest.h>

namespace os2::testing
{
inline PmDriver::StuckHandler FailTestWhenStuck()
{
    return [](const std::string& dump) {
        ADD_FAILURE() << "message loop can never continue; windows:\n" << dump;
    };
}
} // namespace os2::testing
