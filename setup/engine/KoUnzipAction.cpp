#include "setup/engine/KoFileActions.h"

#include "setup/engine/KoArchive.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/services/Os2Services.h"
#include "tools/fs/DirEntry.h"

namespace
{
bool Exists(const String& path)
{
    return DirEntry(path).Exists() != FALSE;
}

// Removes a file even when it is read-only.
void Remove(const String& path)
{
    Os2ClearReadOnly(path);
    DirEntry(path).Kill();
}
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
    const BOOL done = IsDone(env);
    if ((GetStyles().Has(KO_FILE_DONT_OVERWRITE) && done) || (GetStyles().Has(KO_FILE_OVERWRITE_ONLY) && !done))
        return TRUE;
    KoEngine& engine = *GetEngine();
    const String& archiveName = m_archiveName.Len() ? m_archiveName : GetSourceName();
    if (GetCarrier() && !engine.FindOnCarrier(env, archiveName, GetDiskNo(), CarrierName()))
        return FALSE;

    const String archivePath = GetCarrier() ? KoJoinPath(env.GetSourcePath(), GetSourceDir(), archiveName)
                                            : KoJoinPath(env.GetInstallDir(), GetTargetDir(), GetSourceName());
    const String targetDir = TargetDirPath(env);
    const BOOL current = DirEntry(targetDir).SetCWD();
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, current);
    WriteText(log, "cd    ");
    WriteText(log, targetDir);
    engine.EndLogLine();
    if (!current)
    {
        // Extracting now would write into whatever directory is current.
        KoEngine::WriteResult(log, FALSE);
        WriteText(log, "unzip ");
        WriteText(log, archivePath);
        WriteText(log, ", ");
        WriteText(log, targetDir);
        engine.EndLogLine();
        SetDone(FALSE);
        return FALSE;
    }

    const String target = TargetPath(env);
    if (!IsArchive() && Exists(target))
        Remove(target);
    const String pattern = m_archiveName.Len() == 0 ? String(kOs2AllMembers)
                                                    : KoJoinPath(GetSourceName(), String(kOs2AllMembers));
    KoArchive archive;
    archive.SetProgressHdl(engine.GetUnzipProgressLink());
    const LONG result = archive.Extract(archivePath, pattern);
    const BOOL ok = result == 0;

    KoEngine::WriteResult(log, ok);
    WriteText(log, "unzip ");
    WriteText(log, archivePath);
    WriteText(log, ", ");
    WriteText(log, targetDir);
    if (IsArchive())
    {
        const String listPattern = m_archiveName.Len() == 0 ? String() : pattern;
        const bool listed = archive.ListMembers(archivePath, m_file, listPattern);
        WriteText(log, " reading subfilelist (");
        WriteText(log, listPattern);
        WriteText(log, ")= ");
        WriteText(log, listed ? "OK" : "ERR");
        Container& contains = m_file->GetContains();
        for (ULONG i = 0; i < contains.Count(); ++i)
            SetFileDateTime(KoJoinPath(targetDir, *static_cast<const String*>(contains.GetObject(i))), i == 0);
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

