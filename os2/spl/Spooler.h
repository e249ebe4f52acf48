// The spooler's queue and device queries over the stand-in's queue file, <root>/spool/queues.ini:
//   [Queue LASERQ]              one section per queue, in enumeration order
//   Description=Laser on LPT1
//   Printers=PRN1;PRN2          the queue's printers
//   Driver=PSCRIPT.Apple LaserWriter
//   [Device PRN1]
//   Port=LPT1
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <string>

// Level 3 only. Without room for everything: NERR_BufTooSmall, the counts and the size needed.
SPLERR SplEnumQueue(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcReturned,
                    PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);
SPLERR SplQueryDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                      PULONG pcbNeeded);

namespace os2
{
// Host path of the queue file under the current root.
std::string SpoolerQueueFile();
// Test control: after `passing` more SplEnumQueue calls, the next one fails (ERROR_NOT_READY
// from the spooler, 21) with all outputs set to 0xFFFF.
void FailSplEnumQueueAfter(ULONG passing);
} // namespace os2
