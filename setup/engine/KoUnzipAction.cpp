#include "setup/engine/KoFileActions.h"

#include "os2/DosPathInfo.h"
#include "os2/FileInfo.h"
#include "os2/Os2Errors.h"
#include "setup/engine/KoArchive.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/services/Os2Services.h"
#include "tools/fs/DirEntry.h"

namespace
{
bool Exists(const String& path)
{
    return KoPathExists(path);
}

bool IsDirectory(const String& path)
{
    FILESTATUS3 status;
    return DosQueryPathInfo(path.GetStr(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
           (status.attrFile & FILE_DIRECTORY) != 0;
}

// A pattern that matches the one name: the kit's wildcards in it stand for themselves.
String ExactPattern(const String& name)
{
    String pattern;
    for (USHORT i = 0; i < name.Len(); ++i)
    {
        const char c = name[i];
        if (c == '[' || c == '*' || c == '?')
        {
            pattern += '[';
            pattern += c;
            pattern += ']';
        }
        else
            pattern += c;
    }
    return pattern;
}

// The kit's result for a member the archive does not hold.
constexpr LONG NO_SUCH_MEMBER = 11;
} // namespace

KoUnzipAction::KoUnzipAction(KoEngine* engine, KoDataCarrier* carrier, const String& archiveName,
                             const String& sourceDir, const String& sourceName, const String& targetDir,
                             const String& targetName, KoFile* file)
    : KoFileAction(engine, KO_ACTION_UNZIP, carrier, sourceDir, sourceName, targetDir, targetName),
      m_archiveName(archiveName), m_file(file)
{
}

KoUnzipAction::~KoUnzipAction() = default;

bool KoUnzipAction::IsArchive() const
{
    return m_file && m_file->GetStyles().Has(KO_FILE_ARCHIVE);
}

BOOL KoUnzipAction::IsDone(KoEnvironment& env)
{
    if (!IsArchive())
        return KoFileAction::IsDone(env);
    return IsPresent(env);
}

BOOL KoUnzipAction::IsPresent(KoEnvironment& env)
{
    if (!IsArchive())
        return KoFileAction::IsPresent(env);
    // An archive whose members are not known yet has not been extracted.
    Container& contains = m_file->GetContains();
    if (contains.Count() == 0)
        return FALSE;
    const String dir = TargetDirPath(env);
    for (ULONG i = 0; i < contains.Count(); ++i)
        if (!Exists(KoJoinPath(dir, *static_cast<const String*>(contains.GetObject(i)))))
            return FALSE;
    return TRUE;
}

BOOL KoUnzipAction::Execute(KoEnvironment& env)
{
    const BOOL present = IsPresent(env);
    if ((GetStyles().Has(KO_FILE_DONT_OVERWRITE) && present) ||
        (GetStyles().Has(KO_FILE_OVERWRITE_ONLY) && !present))
        return TRUE;
    KoEngine& engine = *GetEngine();
    const String& archiveName = m_archiveName.Len() ? m_archiveName : GetSourceName();
    if (GetCarrier() && !engine.FindOnCarrier(env, archiveName, GetDiskNo(), CarrierName()))
        return FALSE;

    const String archivePath = GetCarrier()
                                   ? KoJoinPath(env.GetSourcePath(), GetSourceDir(), archiveName)
                                   : KoJoinPath(env.GetInstallDir(), GetTargetDir(), GetSourceName());
    const String targetDir = TargetDirPath(env);
    // The members go straight into the target directory; the first line tells whether it is
    // one.
    const BOOL reachable = IsDirectory(targetDir);
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, reachable);
    WriteText(log, "cd    ");
    WriteText(log, targetDir);
    engine.EndLogLine();
    if (!reachable)
    {
        KoEngine::WriteResult(log, FALSE);
        WriteText(log, "unzip ");
        WriteText(log, archivePath);
        WriteText(log, ", ");
        WriteText(log, targetDir);
        engine.EndLogLine();
        SetDone(FALSE);
        return FALSE;
    }

    // The file it replaces stays until its successor is complete and checked: a damaged
    // archive leaves the installed file, and recover can try again. A packed file's own archive
    // gives that one member and nothing else.
    const String target = TargetPath(env);
    const String pattern = m_archiveName.Len() ? KoJoinPath(GetSourceName(), String(kOs2AllMembers))
                           : IsArchive()       ? String(kOs2AllMembers)
                                               : ExactPattern(GetTargetName());
    KoArchive archive;
    archive.SetProgressHdl(engine.GetUnzipProgressLink());
    LONG result = archive.ExtractTo(archivePath, pattern, targetDir);
    bool listed = true;
    if (IsArchive())
    {
        // The names the script gives must be among those written, which join them.
        Container& contains = m_file->GetContains();
        for (ULONG i = 0; i < contains.Count() && listed; ++i)
            listed = archive.Wrote(*static_cast<const String*>(contains.GetObject(i)));
        listed = archive.AddWrittenNames(m_file) && listed && result == 0;
        if (result == 0 && !listed)
            result = NO_SUCH_MEMBER;
    }
    else if (result == 0 && !archive.Wrote(GetTargetName()))
        result = NO_SUCH_MEMBER;
    const BOOL ok = result == 0;

    KoEngine::WriteResult(log, ok);
    WriteText(log, "unzip ");
    WriteText(log, archivePath);
    WriteText(log, ", ");
    WriteText(log, targetDir);
    if (IsArchive())
    {
        WriteText(log, " reading subfilelist (");
        WriteText(log, m_archiveName.Len() == 0 ? String() : pattern);
        WriteText(log, ")= ");
        WriteText(log, listed ? "OK" : "ERR");
        Container& contains = m_file->GetContains();
        for (ULONG i = 0; i < contains.Count(); ++i)
            SetFileDateTime(KoJoinPath(targetDir, *static_cast<const String*>(contains.GetObject(i))),
                            i == 0);
    }
    else
        SetFileDateTime(target, TRUE);
    if (result != 0)
    {
        WriteText(log, " Error = ");
        WriteDecimal(log, result);
    }
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}
