/*
 * Gathers actions in staging lists, strings them into one run list and executes that list in
 * order, with progress, disk changes and a log. The Add and Insert methods choose an action's list
 * and its place there; FlushActions then moves the lists over one after the other, and Execute
 * calls it before it runs anything. While an action runs it may call back into FindOnCarrier and
 * the progress handlers. They share m_cancelled with the run loop, which stops at the next action
 * once it is set. The engine owns its actions and deletes them through the run list.
 */
#include "setup/engine/KoEngine.h"

#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "setup/engine/KoAction.h"
#include "setup/engine/KoArchive.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/KoFileActions.h"
#include "setup/engine/KoItemActions.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "tools/fs/DirEntry.h"
#include "tools/fs/FileCopier.h"
#include "tools/intl/Date.h"
#include "tools/intl/International.h"
#include "tools/intl/Time.h"

#include <cstdint>

namespace
{
// Of an entry of the copy list, which holds only file actions with a carrier.
LONG DiskNoOf(const void* action)
{
    // The containers hold void pointers made from KoAction pointers, so the way back must go
    // through KoAction before the cast to the derived class.
    return static_cast<const KoFileAction*>(static_cast<const KoAction*>(action))->GetDiskNo();
}

bool Exists(const String& path)
{
    return KoPathExists(path);
}

void Append(Container& list, void* object)
{
    list.Insert(object, list.Count());
}
} // namespace

KoEngine::KoEngine()
    : m_runList(1024, 16, 16), m_dirList(1024, 16, 16), m_copyList(1024, 16, 16), m_appendList(1024, 16, 16),
      m_generalList(1024, 16, 16), m_lateList(1024, 16, 16), m_profileItemList(1024, 16, 16)
{
}

KoEngine::~KoEngine()
{
    // Staged actions have no other owner: without the flush those still in the staging lists would
    // not be deleted.
    FlushActions();
    for (void* action = m_runList.First(); action; action = m_runList.Next())
        delete static_cast<KoAction*>(action);
    m_runList.Clear();
}

String KoEngine::ExpandPath(const String& text, KoEnvironment& env)
{
    // The lengths must match as well, so a macro inside a longer text, such as "<workpath>" with a
    // subdirectory behind it, is returned unexpanded.
    auto is = [&text](const char* macro)
    { return text.Len() == String(macro).Len() && text.ICompare(macro) == 0; };
    if (is("<workpath>"))
        return env.GetInstallDir();
    if (is("<progpath>"))
        return m_mode == KO_MODE_WORKSTATION ? env.GetSourcePath() : env.GetInstallDir();
    return text;
}

LONG KoEngine::AskForDisk(KoEnvironment&, const String&, LONG, const String& carrierName)
{
    MessBox box(Application::GetAppWindow(), WB_YES_NO_CANCEL | WB_DEF_YES, String("Change Disk"),
                String("please insert:") + carrierName);
    switch (box.Execute())
    {
    case RET_YES:
        return KO_DISK_LOOK_AGAIN;
    case RET_NO:
        return KO_DISK_CANCEL;
    default: // Cancel, or the box closed
        return KO_DISK_SKIP;
    }
}

LONG KoEngine::OnActionFailed(KoEnvironment&)
{
    // Unless a derived engine overrides this, a failure is counted and the run carries on with the
    // next action.
    return KO_FAILED_GO_ON;
}

BOOL KoEngine::FindOnCarrier(KoEnvironment& env, const String& fileName, LONG diskNo,
                             const String& carrierName)
{
    // In these cases GetSourceDir gives a real directory, while the checks below look for the bare
    // name in the source path, which fits only files in a carrier's root.
    if (m_fromNetwork || m_mode == KO_MODE_WORKSTATION)
        return TRUE;
    if (Exists(KoJoinPath(env.GetSourcePath(), fileName)))
        return TRUE;
    WriteText(m_log, "change disk: ");
    WriteDecimal(m_log, diskNo);
    EndLogLine();

    // A carrier directory numbered for one disk (...\DISK1) names the others by their numbers.
    const String& source = env.GetSourcePath();
    // Counts the digits at the end of the source path. For "A:\DISK1" and disk 2 that is one
    // digit; the path is cut to "A:\DISK" and becomes "A:\DISK2".
    USHORT digits = 0;
    while (digits < source.Len() && source[USHORT(source.Len() - 1 - digits)] >= '0' &&
           source[USHORT(source.Len() - 1 - digits)] <= '9')
        ++digits;
    if (digits > 0)
    {
        String numbered = source.Copy(0, USHORT(source.Len() - digits));
        numbered += diskNo;
        if (Exists(KoJoinPath(numbered, fileName)))
        {
            // The new source path stays in the environment, so later files of this disk are found
            // by the first check. A caller must therefore build its full source path after this
            // call, as KoCopyAction::Execute does.
            env.SetSourcePath(numbered);
            m_lastDisk = diskNo;
            return TRUE;
        }
    }

    String asked;
    for (;;)
    {
        // The first question passes an empty file name and each later one the real name, so an
        // override can tell a repeated question from the first.
        const LONG answer = AskForDisk(env, asked, diskNo, carrierName);
        asked = fileName;
        if (answer == KO_DISK_CANCEL)
        {
            // The line is flushed but not ended here; in a run, the line end that opens the log
            // footer closes it.
            WriteText(m_log, "*** canceled *** ");
            m_log.Flush();
            m_cancelled = TRUE;
            return FALSE;
        }
        if (answer == KO_DISK_SKIP)
        {
            WriteText(m_log, "missing: ");
            WriteText(m_log, fileName);
            EndLogLine();
            return FALSE;
        }
        if (Exists(KoJoinPath(env.GetSourcePath(), fileName)))
        {
            m_lastDisk = diskNo;
            return TRUE;
        }
    }
}

LONG KoEngine::GetPercent() const
{
    // The sum is taken in 64 bits so that two large totals cannot wrap to 0. With no bytes to
    // count, progress is the share of actions started, as set by Execute.
    if (std::uint64_t(m_copyTotal) + m_unzipTotal == 0)
        return static_cast<LONG>(m_indexPercent);
    const double t1 = m_copyTotal, d1 = m_copyDone, t2 = m_unzipTotal, d2 = m_unzipDone;
    // Copy and extraction each weigh in by their share of all bytes. The added 1.0 keeps every
    // divisor above zero when one total is 0. With 100 bytes to copy, 50 done and nothing to
    // extract, this is 100/101 * 50/101 * 100, cut to 49.
    const double s = t1 + t2 + 1.0;
    return static_cast<LONG>(((t1 / s) * (d1 / (t1 + 1.0)) + (t2 / s) * (d2 / (t2 + 1.0))) * 100.0);
}

BOOL KoEngine::OnCopyProgress(FileCopier* copier)
{
    const ULONG position = copier->GetBytesCopied();
    // The copier reports positions within one file, while m_copyDone sums over all files. A
    // position below the last one means that a new copy began: after 5000, a report of 2000 adds
    // the full 2000, and a following 3000 adds 1000.
    if (position < m_lastCopyPos)
        m_lastCopyPos = 0;
    m_copyDone += position - m_lastCopyPos;
    m_progressHdl.Call(this);
    Application::Reschedule();
    m_lastCopyPos = position;
    // FALSE makes the copier stop; KoCopyAction::Execute then turns the cancel into an error.
    return m_cancelled ? FALSE : TRUE;
}

BOOL KoEngine::OnUnzipProgress(KoArchive* archive)
{
    const ULONG position = static_cast<ULONG>(archive->GetPosition());
    if (position < m_lastUnzipPos)
        m_lastUnzipPos = 0;
    // Same sum as for copies, with a last position of its own, so the two kinds of progress do not
    // disturb each other.
    m_unzipDone += position - m_lastUnzipPos;
    m_progressHdl.Call(this);
    Application::Reschedule();
    m_lastUnzipPos = position;
    return TRUE;
}

void KoEngine::WriteResult(LuStream& stream, BOOL ok)
{
    WriteText(stream, ok ? "OK  " : "ERR ");
}

void KoEngine::EndLogLine()
{
    endl(m_log);
    m_log.Flush();
}

void KoEngine::WriteLogHeader()
{
    // The log is continued, not replaced, so an empty line sets this run apart from the one
    // before.
    EndLogLine();
    WriteText(m_log, "Begin Installation -----------");
    EndLogLine();
    WriteText(m_log, "Mode     : ");
    switch (m_mode)
    {
    case KO_MODE_STANDALONE:
        WriteText(m_log, "Standalone");
        break;
    case KO_MODE_NETWORK:
        WriteText(m_log, "Network");
        break;
    case KO_MODE_WORKSTATION:
        WriteText(m_log, "Workstation");
        break;
    default:
        WriteText(m_log, "unknown");
        break;
    }
    if (m_recover)
        WriteText(m_log, " (Recover only)");
    EndLogLine();
    const International intl(0, 0);
    WriteText(m_log, "Date/Time: ");
    WriteText(m_log, intl.GetDate(Date()));
    WriteText(m_log, " ");
    WriteText(m_log, intl.GetTime(Time(), TRUE, FALSE));
    EndLogLine();
    EndLogLine();
}

void KoEngine::WriteLogFooter(ULONG errors)
{
    EndLogLine();
    WriteText(m_log, "Errors = ");
    WriteDecimal(m_log, errors);
    EndLogLine();
    m_log.Close();
}

BOOL KoEngine::Execute(KoEnvironment& env)
{
    // The directory must exist before the log can be opened in it.
    DirEntry(env.GetInstallDir()).MakeDir();
    m_log.Open(KoJoinPath(env.GetInstallDir(), String("setup.log")), StreamWrite);
    m_log.Seek(STREAM_SEEK_TO_END);
    FlushActions();
    WriteLogHeader();

    const ULONG count = m_runList.Count();
    // The whole list is checked before the first action runs, so nothing done in this run can make
    // a later action look finished. The index counts down to 0 inside the condition because ULONG
    // cannot go below it.
    if (m_recover)
        for (ULONG i = count; i-- > 0;)
        {
            auto* action = static_cast<KoAction*>(m_runList.GetObject(i));
            // A run killed between a copy and its EAs or the deletes of its join left the linked
            // action's own effect missing: it runs again.
            if (action->IsDoneChain(env) && (!action->GetLink() || action->IsEffectPresent(env)))
                action->SetEnabled(FALSE);
        }

    m_cancelled = FALSE;
    m_errors = 0;
    for (ULONG i = 0; i < count && !m_cancelled; ++i)
    {
        auto* action = static_cast<KoAction*>(m_runList.GetObject(i));
        m_currentAction = action;
        // Action 1 of 3, counted from 0, gives 33. The product is taken in 64 bits so it cannot
        // overflow, and an empty list never gets here to divide by 0.
        m_indexPercent = static_cast<ULONG>(std::uint64_t(i) * 100 / count);
        if (action->IsEnabled())
            for (;;)
            {
                m_actionHdl.Call(this);
                if (action->Execute(env))
                    break;
                // Counts failed attempts, not failed actions: a retry that fails again adds one
                // more.
                ++m_errors;
                // A cancelled run asks nothing more.
                if (m_cancelled)
                    break;
                const LONG answer = OnActionFailed(env);
                if (answer == KO_FAILED_STOP)
                    m_cancelled = TRUE;
                if (answer != KO_FAILED_RETRY)
                    break;
            }
        Application::Reschedule();
    }

    WriteLogFooter(m_errors);
    return m_errors == 0 ? TRUE : FALSE;
}

void KoEngine::AddDirAction(KoAction* action)
{
    Append(m_dirList, action);
}

void KoEngine::InsertFirstDirAction(KoAction* action)
{
    // Each call goes ahead of the ones before it, so directories added this way run in reverse
    // order of the calls.
    m_dirList.Insert(action, ULONG(0));
}

void KoEngine::AddCopyAction(KoAction* action)
{
    const auto* file = dynamic_cast<const KoFileAction*>(action);
    if (!file || !file->GetCarrier())
    {
        // Without a carrier there is no disk to sort by, and DiskNoOf relies on every entry of the
        // copy list being a file action.
        InsertFirstGeneralAction(action);
        return;
    }
    // Behind the last action of a disk number less than or equal to its own, so equal disks keep
    // their build order. Files mostly come in disk order: the end is tried first.
    const LONG diskNo = file->GetDiskNo();
    ULONG high = m_copyList.Count();
    if (high == 0 || DiskNoOf(m_copyList.GetObject(high - 1)) <= diskNo)
    {
        Append(m_copyList, action);
        return;
    }
    // Finds the first entry with a higher disk number. With disks 1, 1, 2, 3 and a new 1, mid 2
    // lowers high to 2, mid 1 raises low to 2, and the action goes in behind both entries of disk
    // 1.
    ULONG low = 0;
    while (low < high)
    {
        const ULONG mid = low + (high - low) / 2;
        if (DiskNoOf(m_copyList.GetObject(mid)) <= diskNo)
            low = mid + 1;
        else
            high = mid;
    }
    m_copyList.Insert(action, low);
}

void KoEngine::AddProfileItemAction(KoProfileItemAction* action)
{
    // Behind the last entry of an Order less than or equal to its own.
    const LONG order = action->GetOrder();
    ULONG low = 0;
    ULONG high = m_profileItemList.Count();
    while (low < high)
    {
        const ULONG mid = low + (high - low) / 2;
        const auto* item =
            static_cast<KoProfileItemAction*>(static_cast<KoAction*>(m_profileItemList.GetObject(mid)));
        if (item->GetOrder() <= order)
            low = mid + 1;
        else
            high = mid;
    }
    // Stored as a KoAction pointer, since MoveAll passes the bare pointer on and the run list is
    // read back as KoAction.
    m_profileItemList.Insert(static_cast<KoAction*>(action), low);
}

String KoEngine::DirPathOf(const KoDirectory* dir) const
{
    if (!dir)
        return String();
    if (m_dirPathScopes == 0)
        return dir->GetFullPath();
    // While a scope is open the path is built at the first request only. Outside one the cache is
    // bypassed, because the directory tree may have changed since.
    const auto [it, added] = m_dirPaths.try_emplace(dir);
    if (added)
        it->second = dir->GetFullPath();
    return it->second;
}

String KoEngine::GetSourceDir(const KoFile& file) const
{
    // Same condition as the early return of FindOnCarrier: from a carrier, files are looked up by
    // name in its root.
    if (!m_fromNetwork && m_mode != KO_MODE_WORKSTATION)
        return String();
    return DirPathOf(file.GetNetDir() ? file.GetNetDir() : file.GetDir());
}

String KoEngine::GetDestDir(const KoFile& file) const
{
    if (m_mode == KO_MODE_NETWORK && file.GetNetDir())
        return DirPathOf(file.GetNetDir());
    return DirPathOf(file.GetDir());
}

String KoEngine::GetSourceName(const KoFile& file) const
{
    if (!m_fromNetwork && m_mode != KO_MODE_WORKSTATION && file.GetPackedName().Len())
        return file.GetPackedName();
    return file.GetFileName();
}

void KoEngine::AddAppendAction(KoAction* action)
{
    const auto* append = dynamic_cast<const KoAppendAction*>(action);
    if (append)
        for (ULONG pos = 0; pos < m_appendList.Count(); ++pos)
        {
            // Places a part before the first higher part of the same joined file: 2 goes between 1
            // and 3. Parts must run in ascending order, but entries of other files may stand
            // between them.
            const auto* other =
                dynamic_cast<const KoAppendAction*>(static_cast<KoAction*>(m_appendList.GetObject(pos)));
            if (other && other->GetJoinedFile() == append->GetJoinedFile() &&
                other->GetPartNo() > append->GetPartNo())
            {
                m_appendList.Insert(action, pos);
                return;
            }
        }
    Append(m_appendList, action);
}

void KoEngine::AddGeneralAction(KoAction* action)
{
    Append(m_generalList, action);
}

void KoEngine::InsertFirstGeneralAction(KoAction* action)
{
    // Runs before all general actions staged so far; of several, the one inserted last runs first.
    m_generalList.Insert(action, ULONG(0));
}

void KoEngine::AddLateAction(KoAction* action)
{
    Append(m_lateList, action);
}

void KoEngine::MoveAll(Container& from, Container& to)
{
    // The lists hold no null entries.
    for (void* action = from.First(); action; action = from.Next())
        Append(to, action);
    // Emptying the source list keeps a second flush from listing an action twice, which the
    // destructor would then delete twice.
    from.Clear();
}

void KoEngine::FlushActions()
{
    // The order matters: directories must exist before files are copied into them, and parts must
    // be copied before they are joined. A later flush adds behind what is already in the run list
    // and does not sort across flushes.
    MoveAll(m_dirList, m_runList);
    MoveAll(m_copyList, m_runList);
    MoveAll(m_appendList, m_runList);
    MoveAll(m_generalList, m_runList);
    MoveAll(m_lateList, m_runList);
    MoveAll(m_profileItemList, m_runList);
}
