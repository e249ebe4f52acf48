/*
 * Removes one file or one directory below the installation directory and writes the outcome to the
 * engine's log. Both Execute methods look first whether the path exists. Only then do they call
 * Kill, whose error code decides the result, the log line and the return value that
 * KoEngine::Execute counts as success or failure.
 */
#include "setup/engine/KoFileActions.h"

#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "tools/fs/DirEntry.h"

namespace
{
bool Exists(const String& path)
{
    return KoPathExists(path);
}
} // namespace

KoDeleteAction::KoDeleteAction(KoEngine* engine, const String& dir, const String& name)
    : KoAction(engine, KO_ACTION_DELETE), m_dir(dir), m_name(name)
{
}

KoDeleteAction::~KoDeleteAction() = default;

// The wanted effect is absence, hence the negation. In a recover run the engine asks this of an
// action that has a link before it disables it.
BOOL KoDeleteAction::IsEffectPresent(KoEnvironment& env)
{
    return !Exists(KoJoinPath(env.GetInstallDir(), m_dir, m_name));
}

BOOL KoDeleteAction::Execute(KoEnvironment& env)
{
    const String path = KoJoinPath(env.GetInstallDir(), m_dir, m_name);
    const bool present = Exists(path);
    // A missing file gives error 0 without a Kill, so a repeated delete logs OK with a note.
    const ErrCode error = present ? DirEntry(path).Kill() : 0;
    KoEngine& engine = *GetEngine();
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, error == 0);
    WriteText(log, "delete ");
    WriteText(log, path);
    if (error)
    {
        WriteText(log, " FSysError = ");
        WriteDecimal(log, ULONG(error));
    }
    if (!present)
        WriteText(log, " (file does not exist)");
    engine.EndLogLine();
    return error == 0;
}

KoRmDirAction::KoRmDirAction(KoEngine* engine, const String& fullPath)
    : KoAction(engine, KO_ACTION_RMDIR), m_fullPath(fullPath)
{
}

KoRmDirAction::~KoRmDirAction() = default;

BOOL KoRmDirAction::Execute(KoEnvironment& env)
{
    const String path = KoJoinPath(env.GetInstallDir(), m_fullPath);
    const bool present = Exists(path);
    // As for files, a directory already gone counts as removed.
    const ErrCode error = present ? DirEntry(path).Kill() : 0;
    KoEngine& engine = *GetEngine();
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, error == 0);
    WriteText(log, "rmdir ");
    WriteText(log, path);
    if (error)
    {
        WriteText(log, " FSysError = ");
        WriteDecimal(log, ULONG(error));
    }
    if (!present)
        WriteText(log, " (dir does not exists)");
    engine.EndLogLine();
    return error == 0;
}
