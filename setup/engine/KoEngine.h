// The install engine: the ordered run list of actions, its execution with byte progress, disk
// change, retry and cancel, and setup.log. The installer derives its own engine and overrides the
// three hooks.
#pragma once

#include "setup/script/KoCharSetStream.h"
#include "setup/script/KoInstallation.h"
#include "tools/Types.h"
#include "tools/containers/Container.h"
#include "tools/containers/Link.h"
#include "tools/text/String.h"

#include <unordered_map>

class FileCopier;
class KoAction;
class KoArchive;
class KoDirectory;
class KoEnvironment;
class KoFile;
class KoFolder;
class KoFolderItem;
class KoHashTable;
class KoModule;
class KoProfileItemAction;
class KoScript;
struct KoSupportFile;

// Types of Prepare.
enum : LONG
{
    KO_PREPARE_INSTALL = 1,
    KO_PREPARE_UNINSTALL = 2,
    KO_PREPARE_MODIFY = 3
};

// Answers of AskForDisk.
enum : LONG
{
    KO_DISK_LOOK_AGAIN = 0,
    KO_DISK_CANCEL = 1,
    KO_DISK_SKIP = 2
};

// Answers of OnActionFailed.
enum : LONG
{
    KO_FAILED_GO_ON = 0,
    KO_FAILED_STOP = 1,
    KO_FAILED_RETRY = 2
};

// The disk number of an action without a data carrier.
inline constexpr LONG KO_NO_DISK = 9999;

class KoEngine
{
public:
    KoEngine();
    KoEngine(const KoEngine&) = delete;
    KoEngine& operator=(const KoEngine&) = delete;

    // Hooks, in this order.
    // The value of a path macro: "<workpath>" the installation directory, "<progpath>" the
    // source path in mode 3 and the installation directory otherwise (the whole text, case
    // ignored); any other text unchanged.
    virtual String ExpandPath(const String& text, KoEnvironment& env);
    // KO_DISK_LOOK_AGAIN, KO_DISK_CANCEL or KO_DISK_SKIP. The default asks in a message box over
    // the application window: Yes looks again, No cancels, Cancel (or closing it) skips.
    virtual LONG AskForDisk(KoEnvironment& env, const String& fileName, LONG diskNo,
                            const String& carrierName);
    // KO_FAILED_GO_ON, KO_FAILED_STOP or KO_FAILED_RETRY.
    virtual LONG OnActionFailed(KoEnvironment& env);
    // Flushes what is still staged, then deletes every action of the run list.
    virtual ~KoEngine();

    // Makes sure the source file is reachable, changing disks when needed; FALSE when it was
    // skipped or the installation cancelled (both logged).
    BOOL FindOnCarrier(KoEnvironment& env, const String& fileName, LONG diskNo, const String& carrierName);
    // Overall progress, 0 to 100.
    LONG GetPercent() const;

    // Byte progress of the file copier and of the archive extraction, as their Links.
    BOOL OnCopyProgress(FileCopier* copier);
    BOOL OnUnzipProgress(KoArchive* archive);
    Link GetCopyProgressLink() { return Link::Create<&KoEngine::OnCopyProgress>(this); }
    Link GetUnzipProgressLink() { return Link::Create<&KoEngine::OnUnzipProgress>(this); }

    // Building the run list from a script; each gives TRUE when its walks completed.
    // The selected modules that are not installed, in the given mode.
    BOOL PrepareInstall(KoScript& script, LONG mode, BOOL fromNet);
    // Every module and the script's root directories (deepest first); mode from the script.
    BOOL PrepareUninstall(KoScript& script);
    // Mode and source from the script: KO_PREPARE_INSTALL the install walk, KO_PREPARE_UNINSTALL
    // the uninstall walk, KO_PREPARE_MODIFY both (the selected installed modules are removed, the
    // selected new ones installed); any other type builds nothing and gives FALSE.
    BOOL Prepare(KoScript& script, LONG type);
    // Every installed module (and the selected new ones) again, skipping at run time what is there.
    BOOL PrepareRecover(KoScript& script);

    // The walks, a module before its submodules. Install: installed modules only when recovering,
    // the others when selected; each built module becomes installed and unselected. Uninstall:
    // the modules both installed and selected, which become neither.
    BOOL CollectInstallActions(KoModule* module, KoHashTable& visited, KoScript& script);
    BOOL CollectUninstallActions(KoModule* module, KoHashTable& visited, KoScript& script);
    void BuildModuleInstallActions(KoModule& module, KoHashTable& visited, KoScript& script);
    void BuildModuleUninstallActions(KoModule& module, KoHashTable& visited, KoScript& script);
    // A make-directory action for the directory (its parents come with it); none for a system
    // directory or one already visited.
    void BuildDirectoryActions(KoDirectory* dir, KoHashTable& visited);
    void BuildFileActions(KoFile& file, KoHashTable& visited);
    // The copies, joins and deletes of a File assembled from parts; gives its final action, whose
    // result stands for the whole group in recover.
    KoAction* BuildFilePartActions(KoFile& file);
    void BuildFileUninstallActions(KoFile& file, KoHashTable& visited);
    // Removal of the subdirectories (each with its own first), then of the directory itself.
    void BuildDirectoryRemoval(KoDirectory* dir, KoHashTable& visited);

    // Runs the run list; TRUE when no action failed.
    BOOL Execute(KoEnvironment& env);
    void WriteLogHeader();
    // Also closes the log.
    void WriteLogFooter(ULONG errors);

    // Staging: the lists become the run list, in this order, by FlushActions.
    void AddDirAction(KoAction* action);
    void InsertFirstDirAction(KoAction* action);
    // Kept sorted by disk number; an action without a carrier goes to the front of the general
    // list.
    void AddCopyAction(KoAction* action);
    // Kept sorted by joined file and part number.
    void AddAppendAction(KoAction* action);
    void AddGeneralAction(KoAction* action);
    void InsertFirstGeneralAction(KoAction* action);
    void AddLateAction(KoAction* action);
    // Kept sorted by Order; equal Orders keep their build order.
    void AddProfileItemAction(KoProfileItemAction* action);
    Container& GetProfileItemList() { return m_profileItemList; }
    void FlushActions();
    Container& GetRunList() { return m_runList; }

    // Where a File is read and written: from the network or in mode 3 the full path of its NetDir
    // (else Dir), otherwise empty (the carrier's root); the target in mode 2 is below NetDir (else
    // Dir), in every other mode below Dir.
    String GetSourceDir(const KoFile& file) const;
    String GetDestDir(const KoFile& file) const;
    // From the network or in mode 3 the Name, otherwise PackedName when set, else the Name.
    String GetSourceName(const KoFile& file) const;

    // "OK  " when ok, else "ERR ": the result column that opens most log lines.
    static void WriteResult(LuStream& stream, BOOL ok);

    KoCharSetStream& GetLog() { return m_log; }
    // Ends a log line and hands it to the file, so that a run killed later keeps it.
    void EndLogLine();
    LONG GetMode() const { return m_mode; }
    BOOL IsFromNetwork() const { return m_fromNetwork; }
    BOOL IsRecover() const { return m_recover; }
    LONG GetLastDisk() const { return m_lastDisk; }
    BOOL IsCancelled() const { return m_cancelled; }
    void SetCancelled() { m_cancelled = TRUE; }
    KoAction* GetCurrentAction() const { return m_currentAction; }
    ULONG GetErrorCount() const { return m_errors; }

    void SetProgressHdl(const Link& link) { m_progressHdl = link; }
    const Link& GetProgressHdl() const { return m_progressHdl; }
    void SetActionHdl(const Link& link) { m_actionHdl = link; }
    const Link& GetActionHdl() const { return m_actionHdl; }

    ULONG GetCopyTotal() const { return m_copyTotal; }
    ULONG GetCopyDone() const { return m_copyDone; }
    ULONG GetUnzipTotal() const { return m_unzipTotal; }
    ULONG GetUnzipDone() const { return m_unzipDone; }
    void AddCopyTotal(ULONG bytes) { m_copyTotal += bytes; }
    void AddUnzipTotal(ULONG bytes) { m_unzipTotal += bytes; }

protected:
    // Set by the Prepare operations.
    void SetMode(LONG mode) { m_mode = mode; }
    void SetFromNetwork(BOOL fromNetwork) { m_fromNetwork = fromNetwork ? TRUE : FALSE; }
    void SetRecover(BOOL recover) { m_recover = recover ? TRUE : FALSE; }

private:
    static void MoveAll(Container& from, Container& to);
    // The File's target directory: the font directory for a font in mode 1 or 3.
    String GetFileTargetDir(const KoFile& file) const;
    // A file is shared unless it is a WORKSTATION file or lies in a workstation directory.
    static KoSupportFile SupportFileOf(const KoFile* file);
    bool IsFileOfMode(const KoFile& file) const;
    bool IsProcedureOfMode(BYTE styles, BYTE direction) const;
    void BuildFolderItemInstall(KoFolderItem& item, KoHashTable& visited, bool newModule);
    void BuildFolderItemUninstall(KoFolderItem& item, KoHashTable& visited);
    // The full path of a directory of the script (empty for none). While a Prepare runs the
    // tree stays as it is, and every File asks for its directory's: each is made once.
    String DirPathOf(const KoDirectory* dir) const;
    class DirPathScope;

    LONG m_mode = 0;
    BYTE m_fromNetwork = FALSE;
    KoCharSetStream m_log;
    BYTE m_recover = FALSE;
    LONG m_lastDisk = 0;
    BYTE m_cancelled = FALSE;
    KoAction* m_currentAction = nullptr;
    Link m_progressHdl;
    Link m_actionHdl;
    ULONG m_copyTotal = 0;
    ULONG m_copyDone = 0;
    ULONG m_unzipTotal = 0;
    ULONG m_unzipDone = 0;
    ULONG m_indexPercent = 0;
    ULONG m_errors = 0;
    // Positions of the file being copied and extracted, as last reported.
    ULONG m_lastCopyPos = 0;
    ULONG m_lastUnzipPos = 0;
    mutable std::unordered_map<const KoDirectory*, String> m_dirPaths;
    int m_dirPathScopes = 0;
    Container m_runList;
    Container m_dirList;
    Container m_copyList;
    Container m_appendList;
    Container m_generalList;
    Container m_lateList;
    Container m_profileItemList;
};
