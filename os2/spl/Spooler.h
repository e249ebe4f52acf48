// The spooler's queue and device queries over the stand-in's queue file, <root>/spool/queues.ini:
//   [Queue LASERQ]              one section per queue, in enumeration order
//   Description=Laser on LPT1
//   Printers=PRN1;PRN2          the queue's printers
//   Driver=PSCRIPT.Apple LaserWriter
//   Form=Letter                 the default job properties (default A4, portrait)
//   Orientation=Landscape
//   Command=lp -d LASER         run with the PDF of every finished job appended (default none)
//   [Device PRN1]
//   Port=LPT1
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <string>

// Level 3 only. Without room for everything: NERR_BufTooSmall, the counts and the size needed.
SPLERR SplEnumQueue(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcReturned,
                    PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);
// Level 3 with the queue's default driver data (os2/spl/DriverData.h) packed behind the strings.
SPLERR SplQueryQueue(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                     PULONG pcbNeeded);
SPLERR SplQueryDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                      PULONG pcbNeeded);

namespace os2
{
// What the queue file says of one queue; false for a queue it does not name.
struct QueueSettings
{
    std::string description, driver, form, command;
    LONG orientation = 0;
};
bool QueryQueueSettings(const std::string& queue, QueueSettings& out);

// Host path of the queue file under the current root.
std::string SpoolerQueueFile();
// Test control: after `passing` more SplEnumQueue calls, the next one fails (ERROR_NOT_READY
// from the spooler, 21) with all outputs set to 0xFFFF.
void FailSplEnumQueueAfter(ULONG passing);
} // namespace os2
