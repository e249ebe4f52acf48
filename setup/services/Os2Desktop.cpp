/*
 * Manages fonts, Workplace Shell classes and desktop objects through Presentation Manager calls.
 * Fonts are recorded in the user profile under one application name, which the query, install and
 * remove functions share. Object functions bring ids into bracketed form first, and new objects
 * are described by a setup string of KEY=value parts separated by semicolons. Functions returning
 * ULONG give 0 for success and otherwise the system's last error.
 */
#include "setup/services/Os2Services.h"

#include "gui/base/System.h"
#include "os2/Prf.h"
#include "os2/desktop/PublicFonts.h"
#include "os2/desktop/WinError.h"
#include "os2/desktop/Wps.h"

namespace
{
const char kFontApplication[] = "PM_Fonts";

// Scripts give object ids with their brackets, the system's own ones come without.
String Bracketed(const String& id)
{
    // The length test comes first: it keeps Len() - 1 from wrapping on an empty id and a lone <
    // from passing as bracketed.
    if (id.Len() >= 2 && id[0] == '<' && id[USHORT(id.Len() - 1)] == '>')
        return id;
    return String("<") + id + ">";
}

HOBJECT FindObject(const String& id)
{
    return WinQueryObject(Bracketed(id).GetStr());
}

ULONG ResultOf(BOOL ok)
{
    // The call being judged has just run as the argument, so the error read here is its own.
    return ok ? 0 : WinGetLastError(Sysdepen::GethAB());
}
} // namespace

BOOL Os2IsFontInstalled(const String& name, const String&)
{
    // Room for one character and a terminator is enough to tell a stored path from an empty or
    // absent entry.
    char value[2] = {0, 0};
    PrfQueryProfileString(HINI_USERPROFILE, kFontApplication, name.Upper().GetStr(), nullptr, value,
                          sizeof value);
    return value[0] != 0;
}

BOOL Os2InstallFont(const String& name, const String&)
{
    String directory = Os2GetFontDir();
    // The path is kept without its drive: C:\PSFONTS and Helv.ofm give \PSFONTS\Helv.ofm,
    // upper-cased for the profile.
    if (directory.Len() >= 2 && directory[1] == ':')
        directory.Erase(0, 2);
    const String path = directory + "\\" + name;
    if (!PrfWriteProfileString(HINI_USERPROFILE, kFontApplication, name.Upper().GetStr(),
                               path.Upper().GetStr()))
        return FALSE;
    return GpiLoadPublicFonts(Sysdepen::GethAB(), path.GetStr());
}

BOOL Os2RemoveFont(const String& name, const String&)
{
    // An empty value keeps the key but makes Os2IsFontInstalled answer FALSE; the font file is not
    // touched.
    return PrfWriteProfileString(HINI_USERPROFILE, kFontApplication, name.Upper().GetStr(), "");
}

ULONG Os2RegisterClass(const String& className, const String& dllPath)
{
    return ResultOf(WinRegisterObjectClass(className.GetStr(), dllPath.GetStr()));
}

ULONG Os2DeregisterClass(const String& className)
{
    return ResultOf(WinDeregisterObjectClass(className.GetStr()));
}

BOOL Os2ObjectExists(const String& id)
{
    return FindObject(id) != 0;
}

BOOL Os2DestroyObject(const String& id)
{
    const HOBJECT object = FindObject(id);
    return object && WinDestroyObject(object);
}

ULONG Os2SetObjectIcon(const String& id, const String& iconFile)
{
    const HOBJECT object = FindObject(id);
    if (!object)
        return WinGetLastError(Sysdepen::GethAB());
    return ResultOf(WinSetObjectData(object, (String("ICONFILE=") + iconFile).GetStr()));
}

BOOL Os2CreateFolder(const String& id, const String& title, const String& openIcon, const String& closedIcon)
{
    String setup;
    if (closedIcon.Len())
        setup += String("ICONFILE=") + closedIcon + ";";
    if (openIcon.Len())
        setup += String("ICONNFILE=1,") + openIcon + ";";
    setup += String("OBJECTID=") + Bracketed(id);
    // The OBJECTID lets CO_REPLACEIFEXISTS replace an existing folder with that id.
    return WinCreateObject("WPFolder", title.GetStr(), setup.GetStr(), "<WP_DESKTOP>", CO_REPLACEIFEXISTS) !=
           0;
}

BOOL Os2CreateProgramObject(const String& folderId, const String& id, const String& title,
                            const String& className, const String& type, const String& programPath,
                            const String& filters)
{
    // The optional parts bring their own leading semicolon, since EXENAME and OBJECTID always come
    // before them.
    String setup = String("EXENAME=") + programPath + ";OBJECTID=" + Bracketed(id);
    if (type.Len())
        setup += String(";ASSOCTYPE=") + type;
    if (filters.Len())
        setup += String(";ASSOCFILTER=") + filters;
    return WinCreateObject(className.GetStr(), title.GetStr(), setup.GetStr(), Bracketed(folderId).GetStr(),
                           CO_REPLACEIFEXISTS) != 0;
}

BOOL Os2CreateShadow(const String& folderId, const String& id, const String& title,
                     const String& referencedId)
{
    // SHADOWID names the object the shadow refers to, OBJECTID the shadow itself.
    const String setup = String("SHADOWID=") + Bracketed(referencedId) + ";OBJECTID=" + Bracketed(id);
    return WinCreateObject("WPShadow", title.GetStr(), setup.GetStr(), Bracketed(folderId).GetStr(),
                           CO_REPLACEIFEXISTS) != 0;
}
