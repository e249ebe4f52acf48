#include "setup/engine/KoRefuseAction.h"

#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/script/KoDirectory.h"

namespace
{
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool HasDrive(const String& path)
{
    return path.Len() >= 2 && path[1] == ':';
}

// Whether a relative path, walked component by component, ever stands above where it starts.
bool Climbs(const String& path)
{
    LONG depth = 0;
    USHORT start = 0;
    for (USHORT i = 0; i <= path.Len(); ++i)
    {
        if (i < path.Len() && !IsSeparator(path[i]))
            continue;
        const USHORT length = USHORT(i - start);
        const bool dot = length >= 1 && path[start] == '.';
        if (length == 2 && dot && path[USHORT(start + 1)] == '.')
        {
            if (--depth < 0)
                return true;
        }
        else if (length > 0 && !(length == 1 && dot))
            ++depth;
        start = USHORT(i + 1);
    }
    return false;
}
} // namespace

const char* const KoRefuseAction::kClimbs = "climbs out of its directory";
const char* const KoRefuseAction::kDrive = "names a drive";

KoRefuseAction::KoRefuseAction(KoEngine* engine, LONG kind, const String& dir, const String& name,
                               const char* reason)
    : KoAction(engine, kind), m_dir(dir), m_name(name), m_reason(reason)
{
}

KoRefuseAction::~KoRefuseAction() = default;

BOOL KoRefuseAction::IsDone(KoEnvironment&)
{
    return FALSE;
}

BOOL KoRefuseAction::Execute(KoEnvironment& env)
{
    KoEngine& engine = *GetEngine();
    LuStream& log = engine.GetLog();
    KoEngine::WriteResult(log, FALSE);
    WriteText(log, "refused \"");
    WriteText(log, m_name);
    WriteText(log, "\" in ");
    WriteText(log, KoJoinPath(env.GetInstallDir(), m_dir));
    WriteText(log, ": ");
    WriteText(log, m_reason);
    engine.EndLogLine();
    return FALSE;
}

const char* KoRefuseAction::WhyRefusedName(const String& name)
{
    if (HasDrive(name))
        return kDrive;
    return Climbs(name) ? kClimbs : nullptr;
}

const KoDirectory* KoRefuseAction::ClimbingDir(const KoDirectory* dir)
{
    for (; dir != nullptr; dir = dir->GetParent())
    {
        const String& host = dir->GetHostName();
        if (dir->IsOwnSystemDir() || HasDrive(host) || (host.Len() && IsSeparator(host[0])))
            return nullptr;
        if (Climbs(host))
            return dir;
    }
    return nullptr;
}

String KoRefuseAction::Describe() const
{
    String row("KoRefuseAction ");
    row += GetKind();
    return row + ": " + m_dir + ", " + m_name + ", " + m_reason;
}
