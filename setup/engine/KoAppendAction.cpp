#include "setup/engine/KoFileActions.h"

#include "os2/Os2Extensions.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "tools/error/ErrCode.h"
#include "tools/stream/LuFileStream.h"

KoAppendAction::KoAppendAction(KoEngine* engine, const String& partDir, const String& partName,
                               const String& joinedDir, const String& joinedName, KoFile* joinedFile,
                               LONG partNo)
    : KoAction(engine, KO_ACTION_APPEND), m_partDir(partDir), m_partName(partName), m_joinedDir(joinedDir),
      m_joinedName(joinedName), m_joinedFile(joinedFile), m_partNo(partNo)
{
}

KoAppendAction::~KoAppendAction() = default;

BOOL KoAppendAction::Execute(KoEnvironment& env)
{
    const String partPath = KoJoinPath(env.GetInstallDir(), m_partDir, m_partName);
    const String joinedPath = KoJoinPath(env.GetInstallDir(), m_joinedDir, m_joinedName);
    KoEngine& engine = *GetEngine();
    LuStream& log = engine.GetLog();
    auto line = [&](BOOL ok, const char* failure)
    {
        KoEngine::WriteResult(log, ok);
        WriteText(log, "append ");
        WriteText(log, partPath);
        WriteText(log, ", ");
        WriteText(log, joinedPath);
        if (failure)
            WriteText(log, failure);
    };

    LuFileStream part(partPath, StreamRead | StreamShareDenyNone);
    LuFileStream joined(joinedPath, StreamWrite | StreamShareDenyWrite);
    const char* openFailure = nullptr;
    if (!joined.IsOpen())
        openFailure = " Error(cannot open for writing)";
    else if (!joined.IsWritable())
        openFailure = " Error(file is write protected)";
    else if (!part.IsOpen())
        openFailure = " Error(cannot open for reading)";
    if (openFailure)
    {
        line(FALSE, openFailure);
        engine.EndLogLine();
        SetDone(FALSE);
        return FALSE;
    }

    // The part goes over handle to handle, between host files inside the kernel, with the
    // accounting of a read and a write (drive budgets, locks); neither stream has buffered data.
    joined.Flush();
    const ULONG before = joined.Seek(STREAM_SEEK_TO_END);
    const ULONG length = part.Seek(STREAM_SEEK_TO_END);
    part.Seek(0);
    ULONG read = 0, put = 0;
    const APIRET rc = ExtCopyFileData(part.GetFileHandle(), joined.GetFileHandle(), length, &read, &put);
    ErrCode readError = 0, writeError = 0;
    if (put < read) // the target's drive is full, or a write failed
        writeError = rc ? GetLuError(rc) : ERRCODE_NOTHING_WRITTEN;
    else if (read < length) // a read failed, or the part ended before its length
        readError = rc ? GetLuError(rc) : ERRCODE_GENERAL;
    const BOOL ok = readError == 0 && writeError == 0;
    if (!ok)
    {
        // A retry or a recover run appends the part again: take back what this one added.
        joined.ResetError();
        joined.SetStreamSize(before);
    }
    joined.Close();

    line(ok, nullptr);
    if (readError)
    {
        WriteText(log, " read error ");
        WriteDecimal(log, ULONG(readError));
    }
    else if (writeError)
    {
        WriteText(log, " write error ");
        WriteDecimal(log, ULONG(writeError));
    }
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}
