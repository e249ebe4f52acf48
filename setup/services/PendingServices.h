// What the system services need of parts of the GUI library that are not built yet: the anchor
// block and message queue, the processor and system version queries, the warning box with its
// texts, pointer resources, the library's icon and the program's file name. Each stands here,
// and only here, doing the least it honestly can until its library arrives and replaces it.
#pragma once

#include "os2/Os2Types.h"
#include "tools/text/String.h"

#include <vector>

class Window;

// The library's anchor block and message queue (Sysdepen::GethAB, Sysdepen::GethMQ): none exists
// before the window system, so 0; the stand-in's calls accept it.
HAB PendingAnchorBlock();
HMQ PendingMessageQueue();

// System::GetCPUType: the stand-in's processor type (2, 3 or 4 on real machines).
USHORT PendingCpuType();
// System::GetGUIVersion: major x 10 + minor of the system version.
USHORT PendingGuiVersion();

// WarningBox with an OK button and text `textId` of the installer's resource module: neither
// exists yet, so the request is only recorded, in order, for whoever looks.
void PendingSystemWarning(Window* parent, USHORT textId);
std::vector<USHORT> PendingSystemWarnings();
void ClearPendingSystemWarnings();

// The pointer resource `id` of the library's resource module, as icon data: there are no
// resource modules yet, so FALSE.
BOOL PendingLoadPointerResource(USHORT id, std::vector<BYTE>& data);

// Stands for the library's Icon (Sysdepen::SethIcon wraps a system icon handle into one).
struct PendingIcon
{
    HPOINTER handle = 0;
};
void PendingSetIconHandle(PendingIcon& icon, HPOINTER handle);

// The program's file name from the application object; empty until that exists.
String ApplicationProgramPath();
