#include "setup/services/Os2Services.h"

#include "os2/DosSystem.h"
#include "setup/services/EaFile.h"
#include "setup/services/PendingServices.h"
#include "tools/intl/ConfigDefaults.h"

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

BOOL Os2SetTypeAndIcon(const String& path, const String& type, const String& iconFile)
{
    EaFile file = EaFile::Create(path);
    file.SetType(type);
    return file.SetFileIcon(iconFile);
}
