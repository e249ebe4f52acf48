#include "setup/engine/KoEnvironment.h"

#include "gui/app/Application.h"
#include "tools/fs/DirEntry.h"

#include "os2/DosPathInfo.h"
#include "os2/Os2Errors.h"

#include <cstring>

void KoEnvironment::SetSetupDirFromProgram()
{
    const String program = Application::GetAppFileName();
    if (program.Len() == 0)
        return;
    DirEntry entry(program);
    entry.ToAbs();
    m_setupDir = entry.GetPath().GetFull();
}

String KoJoinPath(const String& a, const String& b)
{
    // A path with a drive (the font directory, a system directory) stands on its own.
    if (a.Len() == 0 || (b.Len() >= 2 && b[1] == ':'))
        return b;
    if (b.Len() == 0)
        return a;
    const bool aEnds = a[a.Len() - 1] == '\\' || a[a.Len() - 1] == '/';
    const bool bStarts = b[0] == '\\' || b[0] == '/';
    if (aEnds && bStarts)
        return a + b.Copy(1);
    if (aEnds || bStarts)
        return a + b;
    return a + "\\" + b;
}

String KoJoinPath(const String& a, const String& b, const String& c)
{
    return KoJoinPath(KoJoinPath(a, b), c);
}

bool KoPathExists(const String& path)
{
    // Wildcards (which DirEntry counts ';' among) and the empty path take DirEntry's own rules.
    if (!path.Len() || std::strpbrk(path.GetStr(), "?*;"))
        return DirEntry(path).Exists() != FALSE;
    FILESTATUS3 fs;
    return DosQueryPathInfo(path.GetStr(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR;
}
