/*
 * Tells for one target file where it goes, whether it is already there, and which date it gets.
 * Names and carrier are fixed at construction; SetFileValues and SetExpectedSize come later, and
 * until then the date stays unset and existence alone counts as done. Target paths are joined from
 * the environment on every call, so a changed installation directory takes effect at once.
 */
#include "setup/engine/KoFileActions.h"

#include "os2/DosPathInfo.h"
#include "os2/Os2Errors.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/script/KoDataCarrier.h"
#include "setup/services/Os2Services.h"
#include "tools/fs/DirEntry.h"
#include "tools/intl/International.h"

namespace
{
bool Exists(const String& path)
{
    return KoPathExists(path);
}
} // namespace

KoFileAction::KoFileAction(KoEngine* engine, LONG kind, KoDataCarrier* carrier, const String& sourceDir,
                           const String& sourceName, const String& targetDir, const String& targetName)
    : KoAction(engine, kind), m_carrier(carrier), m_sourceDir(sourceDir), m_sourceName(sourceName),
      m_targetDir(targetDir), m_targetName(targetName)
{
}

KoFileAction::~KoFileAction() = default;

void KoFileAction::SetFileValues(const Date& date, const Time& time, const KoFileStyles& styles,
                                 LONG unixRights)
{
    m_date = date;
    m_time = time;
    m_styles = styles;
    m_unixRights = unixRights;
}

BOOL KoFileAction::IsPresent(KoEnvironment& env)
{
    return Exists(TargetPath(env)) ? TRUE : FALSE;
}

BOOL KoFileAction::IsDone(KoEnvironment& env)
{
    // IsPresent is virtual, so a derived class's own test of presence decides here too.
    if (!m_hasExpectedSize)
        return IsPresent(env);
    // One query yields both existence and size: with 1000 expected, a missing file or one of 999
    // bytes gives FALSE.
    FILESTATUS3 status;
    const String path = TargetPath(env);
    return DosQueryPathInfo(path.GetStr(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
                   status.cbFile == m_expectedSize
               ? TRUE
               : FALSE;
}

LONG KoFileAction::GetDiskNo() const
{
    return m_carrier ? m_carrier->GetDiskNo() : KO_NO_DISK;
}

String KoFileAction::CarrierName() const
{
    return m_carrier ? m_carrier->GetName() : String();
}

String KoFileAction::TargetPath(KoEnvironment& env) const
{
    return KoJoinPath(env.GetInstallDir(), m_targetDir, m_targetName);
}

String KoFileAction::TargetDirPath(KoEnvironment& env) const
{
    return KoJoinPath(env.GetInstallDir(), m_targetDir);
}

void KoFileAction::SetFileDateTime(const String& path, BOOL log)
{
    // Year 0 means no date was given: the file keeps its own, and nothing is logged.
    if (m_date.GetYear() == 0)
        return;
    if (log)
        WriteFileDateTime();
    Os2SetFileDateTime(path, m_date.GetDate(), m_time.GetTime());
}

void KoFileAction::WriteFileDateTime()
{
    if (m_date.GetYear() == 0)
        return;
    const International intl(0, 0);
    LuStream& stream = GetEngine()->GetLog();
    // Begins with a comma because it continues a log line the caller has started and must also
    // end.
    WriteText(stream, ", ");
    WriteText(stream, intl.GetDate(m_date));
    WriteText(stream, ", ");
    WriteText(stream, intl.GetTime(m_time, TRUE, FALSE));
}
