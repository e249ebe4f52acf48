// Workplace Shell object services: desktop objects named by object ids ("<WP_DESKTOP>"), made from
// a class, a title, a setup string ("KEY=VALUE;...") and a location folder, and the registered
// object classes. Objects and classes persist in the stand-in's desktop store (DesktopStore.h);
// a folder is also a directory below the boot drive's \DESKTOP. Failures set the thread's PM
// error (WinError.h).
#pragma once

#include "os2/Os2Types.h"

using HOBJECT = LHANDLE;

// What WinCreateObject does when an object of the setup string's OBJECTID exists.
inline constexpr ULONG CO_FAILIFEXISTS = 0;
inline constexpr ULONG CO_REPLACEIFEXISTS = 1;
inline constexpr ULONG CO_UPDATEIFEXISTS = 2;

// pszLocation is the object id of a folder. The class must be one of the shell's own
// (WPObject, WPFolder, WPDesktop, WPProgram, WPShadow, WPDataFile) or a registered one.
HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                        ULONG ulFlags);
// Applies the setup string's settings to the object; each key replaces its earlier value.
BOOL WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString);
// A folder goes with everything in it, its directory too. The desktop itself stays.
BOOL WinDestroyObject(HOBJECT hObject);
// The object of an object id; 0 when there is none.
HOBJECT WinQueryObject(PCSZ pszObjectID);

// The module must exist (as named, or with ".DLL"). Registering a class again gives it the new
// module; the shell's own classes cannot be registered or deregistered.
BOOL WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName);
BOOL WinDeregisterObjectClass(PCSZ pszClassName);

// The registered classes as a chain of records, their texts in the same buffer. With a null
// buffer (or one too small: FALSE) *pulSize is set to the size needed.
struct OBJCLASS
{
    OBJCLASS* pNext;
    PSZ pszClassName;
    PSZ pszModName;
};
using POBJCLASS = OBJCLASS*;
BOOL WinEnumObjectClasses(POBJCLASS pObjClass, PULONG pulSize);
