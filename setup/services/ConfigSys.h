// Editing config.sys: adding the program directory to the Libpath and Path settings after an
// installation (in config.sys itself after a backup, or in a copy for the user to apply) and
// removing it again on uninstall.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

// FALSE when the boot drive's root has no config.sys; otherwise TRUE, whatever the edits did.
// editCopy: config.sys is copied to config.set in `directory` and only the copy is edited;
// otherwise config.sys is first copied to config.set beside it and then edited itself. Either way
// nothing is edited unless that copy succeeded.
BOOL ModifyConfigSys(BOOL editCopy, const String& directory);
// FALSE when there is no config.sys; otherwise removes the directory from both settings, deletes
// config.set in `directory` and gives TRUE.
BOOL UndoConfigSys(const String& directory);

// The line editors. A line is a setting of `variable` ("Libpath", "Path") when the name's first
// occurrence, in any case, opens the line or follows a blank or a tab. The directory is an entry of
// such a line when it stands, in any case, between '=', ';' or a blank and ';', a blank or the
// line's end: D:\APP is not an entry of D:\APPS. The file is rewritten through a temporary sibling
// that takes its place by renaming, with CR LF line ends. FALSE when the file cannot be read or
// written; it is then unchanged.
BOOL ConfigSysAddToVariable(const String& file, const String& variable, const String& directory);
BOOL ConfigSysRemoveFromVariable(const String& file, const String& variable, const String& directory);
