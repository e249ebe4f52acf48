#include "setup/engine/KoFileActions.h"

#include "os2/DosFileOps.h"
#include "os2/Os2Errors.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/services/Os2Services.h"
#include "tools/error/ErrCode.h"
#include "tools/fs/DirEntry.h"
#include "tools/fs/FileCopier.h"
#include "tools/fs/FileStat.h"

namespace
{
// Removes a file even when it is read-only.
void Remove(const String& path)
{
    Os2ClearReadOnly(path);
    DirEntry(path).Kill();
}
} // namespace

KoCopyAction::KoCopyAction(KoEngine* engine, KoDataCarrier* carrier, const String& sourceDir,
                           const String& sourceName, const String& targetDir, const String& targetName)
    : KoFileAction(engine, KO_ACTION_COPY, carrier, sourceDir, sourceName, targetDir, targetName)
{
}

KoCopyAction::~KoCopyAction() = default;

String KoCopyAction::PartialName(const String& targetPath)
{
    // A name every file system takes (8.3 on FAT): the target's name up to its last dot, at most
    // eight characters, with the extension "~KO". Copies run one at a time, so targets that share
    // the stem never meet at their sibling.
    USHORT start = targetPath.Len();
    while (start > 0 && targetPath[USHORT(start - 1)] != '\\' && targetPath[USHORT(start - 1)] != '/' &&
           targetPath[USHORT(start - 1)] != ':')
        --start;
    USHORT end = targetPath.Len();
    while (end > start && targetPath[USHORT(end - 1)] != '.')
        --end;
    if (end == start)
        end = targetPath.Len();
    else
        --end;
    const USHORT stem = end - start > 8 ? 8 : USHORT(end - start);
    return targetPath.Copy(0, USHORT(start + stem)) + ".~KO";
}

BOOL KoCopyAction::IsDone(KoEnvironment& env)
{
    if (!KoFileAction::IsDone(env))
        return FALSE;
    if (!m_hasJoinedSize)
        return TRUE;
    // A run killed before the last join left a short file under the joined name.
    FileStat stat{DirEntry(TargetPath(env))};
    return stat.GetSize() == m_joinedSize ? TRUE : FALSE;
}

BOOL KoCopyAction::Execute(KoEnvironment& env)
{
    // KoFileAction::IsDone: the target exists.
    const String target = TargetPath(env);
    const bool present = KoPathExists(target);
    if ((GetStyles().Has(KO_FILE_DONT_OVERWRITE) && present) ||
        (GetStyles().Has(KO_FILE_OVERWRITE_ONLY) && !present))
        return TRUE;
    KoEngine& engine = *GetEngine();
    if (!engine.FindOnCarrier(env, GetSourceName(), GetDiskNo(), CarrierName()))
        return FALSE;

    const String source = KoJoinPath(env.GetSourcePath(), GetSourceDir(), GetSourceName());
    // The data goes to a sibling that takes the target's name only when it is complete: a run
    // ended half way leaves no torso that a recover run would take for the file, and a source
    // that fails to read leaves the file that was there.
    const String partial = PartialName(target);
    FileCopier copier{DirEntry(source), DirEntry(partial)};
    copier.SetProgressHdl(engine.GetCopyProgressLink());
    ErrCode result = copier.Execute();
    // A sibling a killed run left behind may be read-only, which the copier cannot replace: it
    // goes writable and the copy starts once more.
    if (result == ERRCODE_INVALID_PATH && copier.GetBytesCopied() == 0 && Os2ClearReadOnly(partial))
        result = copier.Execute();
    // A cancel stops the copier without an error of its own.
    if (result == 0 && engine.IsCancelled())
        result = ERRCODE_ABORT;
    // As DirEntry::MoveTo moves a file: never over one, any failure an invalid path. The old
    // file goes only now; a kill in between leaves the target missing, which recover copies.
    // The sibling takes its date before its name: a kill after the rename leaves nothing to do.
    if (result == 0)
        SetFileDateTime(partial, FALSE);
    if (result == 0 && present)
        Remove(target);
    if (result == 0 && DosMove(partial.GetStr(), target.GetStr()) != NO_ERROR)
        result = ERRCODE_INVALID_PATH;
    if (result != 0)
        DirEntry(partial).Kill();

    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, result == 0);
    WriteText(log, "copy  ");
    WriteText(log, source);
    WriteText(log, ", ");
    WriteText(log, target);
    if (result == 0)
        WriteFileDateTime();
    else
        SetFileDateTime(target, TRUE);
    WriteText(log, ", FSysError = ");
    WriteDecimal(log, ULONG(result));
    engine.EndLogLine();
    SetDone(result == 0);
    return result == 0;
}
