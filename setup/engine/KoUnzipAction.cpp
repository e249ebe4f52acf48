#include "setup/engine/KoFileActions.h"

#include "os2/DosDisk.h"
#include "os2/FileInfo.h"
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

// Removes a file even when it is read-only.
void Remove(const String& path)
{
    Os2ClearReadOnly(path);
    DirEntry(path).Kill();
}
// The extraction runs in the target directory. Afterwards the current drive and the target
// drive's current directory are as before: a directory that is current cannot be removed, and a
// later path without a drive (a font's) must not land on the target's drive.
class CurrentDirKeeper
{
public:
    explicit CurrentDirKeeper(const String& targetDir)
    {
        ULONG logical = 0;
        if (DosQueryCurrentDisk(&m_disk, &logical) != 0)
            return;
        m_drive = m_disk;
        if (targetDir.Len() >= 2 && targetDir[1] == ':')
        {
            const char letter = char(targetDir[0] & ~0x20);
            if (letter >= 'A' && letter <= 'Z')
                m_drive = ULONG(letter - 'A' + 1);
        }
        char dir[CCHMAXPATH] = {0};
        ULONG size = sizeof dir;
        m_kept = DosQueryCurrentDir(m_drive, reinterpret_cast<PBYTE>(dir), &size) == 0;
        m_dir = dir;
    }
    ~CurrentDirKeeper()
    {
        if (!m_kept)
            return;
        String path(char('A' + m_drive - 1));
        path += ":\\";
        path += m_dir.Len() && m_dir[0] == '\\' ? m_dir.Copy(1) : m_dir;
        DosSetCurrentDir(path.GetStr());
        DosSetDefaultDisk(m_disk);
    }
    CurrentDirKeeper(const CurrentDirKeeper&) = delete;
    CurrentDirKeeper& operator=(const CurrentDirKeeper&) = delete;

private:
    ULONG m_disk = 0;
    ULONG m_drive = 0;
    String m_dir;
    bool m_kept = false;
};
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
    if ((GetStyles().Has(KO_FILE_DONT_OVERWRITE) && done) ||
        (GetStyles().Has(KO_FILE_OVERWRITE_ONLY) && !done))
        return TRUE;
    KoEngine& engine = *GetEngine();
    const String& archiveName = m_archiveName.Len() ? m_archiveName : GetSourceName();
    if (GetCarrier() && !engine.FindOnCarrier(env, archiveName, GetDiskNo(), CarrierName()))
        return FALSE;

    const String archivePath = GetCarrier()
                                   ? KoJoinPath(env.GetSourcePath(), GetSourceDir(), archiveName)
                                   : KoJoinPath(env.GetInstallDir(), GetTargetDir(), GetSourceName());
    const String targetDir = TargetDirPath(env);
    const CurrentDirKeeper keeper(targetDir);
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
