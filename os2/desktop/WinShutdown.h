// System shutdown: the stand-in records the request and never acts on it.
#pragma once

#include "os2/Os2Types.h"

#include <vector>

BOOL WinShutdownSystem(HAB hab, HMQ hmq);

namespace os2
{
struct ShutdownRecord
{
    HAB hab;
    HMQ hmq;
};
std::vector<ShutdownRecord> ShutdownRequests();
void ResetShutdownRequests();
} // namespace os2
