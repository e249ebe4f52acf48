/*
 * Joins the directory part of the profile's path to the program's base name, splitting both at the
 * last delimiter.
 */
#include "tools/intl/ConfigDefaults.h"

#include "os2/FileInfo.h"
#include "os2/Prf.h"

namespace
{
// Position of the last backslash or colon, STRING_NOTFOUND when there is none.
USHORT LastDelimiter(const String& path)
{
    // Runs one above the index so that the unsigned counter can end at 0.
    for (USHORT i = path.Len(); i > 0; --i)
    {
        const char c = path[static_cast<USHORT>(i - 1)];
        if (c == '\\' || c == ':')
            return static_cast<USHORT>(i - 1);
    }
    return STRING_NOTFOUND;
}
} // namespace

String ConfigDefDirectory()
{
    char user[CCHMAXPATH];
    char system[CCHMAXPATH];
    PRFPROFILE names{sizeof user, user, sizeof system, system};
    if (!PrfQueryProfile(0, &names))
        return String();
    String profile(user[0] != 0 ? user : system);
    const USHORT cut = LastDelimiter(profile);
    return cut == STRING_NOTFOUND ? String() : profile.Copy(0, cut);
}

String ConfigDefaultFileName(const String& programPath)
{
    String name(programPath);
    // The length test keeps the subtraction from wrapping; C:\APP\DEMO.EXE becomes
    // C:\APP\DEMO.INI, then DEMO.INI below.
    name.Erase(name.Len() >= 3 ? static_cast<USHORT>(name.Len() - 3) : 0);
    name += "INI";
    const USHORT cut = LastDelimiter(name);
    if (cut != STRING_NOTFOUND)
        name.Erase(0, static_cast<USHORT>(cut + 1));
    String dir = ConfigDefDirectory();
    // C:\OS2.INI yields C: without its backslash, restored here; an empty directory must stay
    // empty, or the name would point to the root.
    if (dir.Len() != 0 && dir[static_cast<USHORT>(dir.Len() - 1)] != '\\')
        dir += '\\';
    return dir + name;
}
