#include "setup/engine/KoFileActions.h"

#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "tools/error/ErrCode.h"
#include "tools/stream/LuFileStream.h"

#include <algorithm>
#include <memory>
#include <new>

namespace
{
// The join moves the part in blocks of this size.
constexpr ULONG kJoinBlock = 64 * 1024;
} // namespace


KoAppendAction::KoAppendAction(KoEngine* engine, const String& partDir, const String& partName,
                               const String& joinedDir, const String& joinedName, KoFile* joinedFile, LONG partNo)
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

    const ULONG before = joined.Seek(STREAM_SEEK_TO_END);
    ULONG remaining = part.Seek(STREAM_SEEK_TO_END);
    part.Seek(0);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kJoinBlock]);
    if (!buffer)
        joined.SetError(ERRCODE_OUT_OF_MEMORY);
    while (remaining > 0 && !part.GetError() && !joined.GetError())
    {
        const ULONG want = std::min(remaining, kJoinBlock);
        const ULONG got = part.Read(buffer.get(), want);
        if (got < want && !part.GetError())
            part.SetError(ERRCODE_GENERAL); // the part ended before its length
        joined.Write(buffer.get(), got);
        remaining -= got;
    }
    joined.Flush();
    const ErrCode readError = part.GetError();
    const ErrCode writeError = readError ? 0 : joined.GetError();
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

