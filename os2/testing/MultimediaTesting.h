// A fake multimedia module "MDM" for tests: its mciSendCommand opens the sounds it is given,
// plays them on the virtual clock (a play with MCI_NOTIFY posts MM_MCINOTIFY when its time has
// passed) and records every command. Without it, DosLoadModule("MDM") fails as on a system
// without multimedia support.
#pragma once

#include "os2/Mci.h"

#include <map>
#include <string>
#include <vector>

namespace os2::testing
{
struct FakeMultimedia
{
    std::map<std::string, ULONG> sounds;    // element name -> length in ms; others fail to open
    ULONG openError = 5025;                 // answer to opening an unknown element
    ULONG rangeError = 5018;                // answer to a play or seek outside the sound
    std::map<USHORT, ULONG> errors;         // command message -> error it answers instead
    USHORT endCode = MCI_NOTIFY_SUCCESSFUL; // the notice of a play that ran to its end
    bool exportEntry = true;                // false: the module loads but has no mciSendCommand
};

struct MciCall
{
    USHORT device;
    USHORT message;
    ULONG flags;
    HWND callback;
    ULONG from, to;      // play: as passed; seek: to
    std::string element; // open
    ULONG item;          // set: time format; status: item
    USHORT user;
    ULONG answer;
};

void InstallFakeMultimedia(const FakeMultimedia& settings = {});
void RemoveFakeMultimedia();
std::vector<MciCall> MciCalls();
void ClearMciCalls();
// Devices open now.
ULONG OpenMciDevices();
} // namespace os2::testing
