#include "setup/engine/KoFileActions.h"

#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "tools/fs/DirEntry.h"
#include "tools/fs/FileStat.h"

KoMkDirAction::KoMkDirAction(KoEngine* engine, const String& fullPath)
    : KoAction(engine, KO_ACTION_MKDIR), m_fullPath(fullPath)
{
}

KoMkDirAction::~KoMkDirAction() = default;

BOOL KoMkDirAction::IsDone(KoEnvironment& env)
{
    return FileStat(DirEntry(KoJoinPath(env.GetInstallDir(), m_fullPath))).IsKind(FSYS_KIND_DIR);
}

BOOL KoMkDirAction::Execute(KoEnvironment& env)
{
    const String path = KoJoinPath(env.GetInstallDir(), m_fullPath);
    const BOOL ok = DirEntry(path).MakeDir();
    KoEngine& engine = *GetEngine();
    KoEngine::WriteResult(engine.GetLog(), ok);
    WriteText(engine.GetLog(), "mkdir ");
    WriteText(engine.GetLog(), path);
    WriteText(engine.GetLog(), ok ? " OK" : " ERR");
    engine.EndLogLine();
    SetDone(ok);
    return ok;
}
