#include "setup/services/Os2Services.h"

#include "os2/DosSystem.h"
#include "tools/intl/ConfigDefaults.h"

namespace
{
// The program's path belongs to the application object, which does not exist yet; only the
// directory part of the configuration name is used here, and that does not depend on it.
String ApplicationProgramPath()
{
    return String();
}
} // namespace

String Os2GetBootDrive()
{
    ULONG drive = 0;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &drive, sizeof drive) != 0 || drive < 1 || drive > 26)
        return String();
    String root(static_cast<char>('A' + drive - 1));
    root += ":\\";
    return root;
}

String Os2GetSystemDir()
{
    return Os2GetBootDrive();
}

String Os2GetFontDir()
{
    return Os2GetSystemDir() + "psfonts";
}

String Os2GetOsDir()
{
    const String name = ConfigDefaultFileName(ApplicationProgramPath());
    // The first character is not searched.
    for (USHORT end = name.Len(); end > 1; --end)
        if (name[static_cast<USHORT>(end - 1)] == '\\')
            return name.Copy(0, end);
    return name;
}
