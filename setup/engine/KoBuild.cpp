// Building the run list from a script: the Prepare operations, the module walks and the builders
// that turn each script object into its actions.
#include "setup/engine/KoAction.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/KoFileActions.h"
#include "setup/engine/KoItemActions.h"
#include "setup/engine/KoRefuseAction.h"
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoHashTable.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProcedure.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoUnixHardLink.h"
#include "setup/services/Os2Services.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
// The table of the objects that have yielded their actions in one Prepare.
std::unique_ptr<KoHashTable> NewVisitedTable()
{
    return std::make_unique<KoHashTable>(1017, false, 0.8, 2.0);
}

// True the first time a key is seen (the table grows before it is full, so a refused insertion
// means the key is there).
bool Visit(KoHashTable& visited, const String& key)
{
    // Only the presence of a key counts, so all entries share the address of this one marker. It
    // is static because the table keeps the pointer after this call returns.
    static int marker = 1;
    // Files, directories, profiles, items and the other kinds go into the same table, so an id
    // must be unique across kinds: a directory with the id of a File already seen would get no
    // action of its own.
    return visited.Insert(key, &marker);
}

// A null directory gives an empty path, so a File without a directory, or a directory without a
// parent, can be passed on unchecked.
String DirPath(const KoDirectory* dir)
{
    return dir ? dir->GetFullPath() : String();
}

// The entries of a list in order, read in one pass over a copy: a lookup by position walks the
// blocks, and the list's own current position is left where its owner keeps it.
std::vector<void*> Entries(const Container& list)
{
    // The entries are used after this copy is destroyed, so they have to be objects that outlive
    // it.
    Container copy(list);
    std::vector<void*> entries;
    entries.reserve(copy.Count());
    // The end is told by the number read and not by a null entry, so an empty list yields an empty
    // vector whatever First returns.
    for (void* entry = copy.First(); entries.size() < copy.Count(); entry = copy.Next())
        entries.push_back(entry);
    return entries;
}

// Both styles mean that the File has to be extracted when it does not come from the network. They
// part again later: a packed File yields one target, an archive the names in its Contains list.
bool IsPackedOrArchive(const KoFile& file)
{
    return file.GetStyles().Has(KO_FILE_PACKED) || file.GetStyles().Has(KO_FILE_ARCHIVE);
}

// The name a packed File is known by before extraction.
String PackedOrName(const KoFile& file)
{
    return file.GetPackedName().Len() ? file.GetPackedName() : file.GetFileName();
}

// The style on the File itself is enough; else its directory decides, and a File without a
// directory is then no workstation file.
bool IsWorkstationFile(const KoFile& file)
{
    return file.GetStyles().Has(KO_FILE_WORKSTATION) || (file.GetDir() && file.GetDir()->IsWorkstationDir());
}

void CopyFileValues(KoFileAction& action, const KoFile& file)
{
    action.SetFileValues(file.GetDate(), file.GetTime(), file.GetStyles(), file.GetUnixRights());
}

// The size a File's target must have to count as installed: the script's Size, when it gives
// one for the file as a whole (a joined File's Size is its first piece's).
void ExpectFileSize(KoFileAction& action, KoFile& file)
{
    // A Size of 0 means that none is known, and no size is expected then. With parts, the size
    // still lacks the pieces that BuildFilePartActions adds up, so it must not be expected of the
    // whole.
    if (file.GetSize() > 0 && file.GetParts().Count() == 0)
        action.SetExpectedSize(file.GetSize());
}

// A File whose targets would leave the directories they are declared in: the reason, and the
// name and the directory at fault. Checked are its directories, its names, the names it joins
// from and the names it holds.
struct Refusal
{
    // Null means that nothing is refused. Callers test this field alone and read dir and name for
    // the report when it is set.
    const char* reason = nullptr;
    String dir;
    String name;
};

// A directory's: the first one up its chain whose HostName climbs out.
Refusal RefusalOf(const KoDirectory* dir)
{
    // The report splits the fault in two: the path of the parent, which is empty at the top of the
    // chain, and the HostName that climbs out of it.
    if (const KoDirectory* bad = KoRefuseAction::ClimbingDir(dir))
        return {KoRefuseAction::kClimbs, DirPath(bad->GetParent()), bad->GetHostName()};
    return {};
}

// Builders stage this action in place of the object's own ones, so that a refused object touches
// nothing but still shows up in the run list under the given kind.
KoAction* NewRefusal(KoEngine* engine, LONG kind, const Refusal& refusal)
{
    return new KoRefuseAction(engine, kind, refusal.dir, refusal.name, refusal.reason);
}

Refusal RefusalOf(KoFile& file)
{
    // The first fault found ends the search, so a File is reported once even when several of its
    // names are bad. Either directory may be null.
    for (const KoDirectory* dir : {file.GetDir(), file.GetNetDir()})
        if (Refusal refusal = RefusalOf(dir); refusal.reason)
            return refusal;
    // The directory serves the report here and is not checked again; the name alone is judged.
    auto check = [](const KoDirectory* dir, const String& name) -> Refusal
    {
        const char* reason = KoRefuseAction::WhyRefusedName(name);
        return reason ? Refusal{reason, DirPath(dir), name} : Refusal{};
    };
    for (const String* name : {&file.GetFileName(), &file.GetPackedName()})
        if (Refusal refusal = check(file.GetDir(), *name); refusal.reason)
            return refusal;
    // Most Files have none of these lists: they are not copied then.
    if (file.GetContains().Count() > 0)
        for (void* entry : Entries(file.GetContains()))
            if (Refusal refusal = check(file.GetDir(), *static_cast<String*>(entry)); refusal.reason)
                return refusal;
    // Uninstall deletes hard links by name in the target directory, and install creates them
    // there, so their names need the same check as the File's own.
    if (file.GetHardLinks().Count() > 0)
        for (void* entry : Entries(file.GetHardLinks()))
            if (Refusal refusal = check(file.GetDir(), static_cast<KoUnixHardLink*>(entry)->GetLinkName());
                refusal.reason)
                return refusal;
    // A part can lie in a directory of its own, where it is copied, appended from and deleted, so
    // its directory is checked along with its name.
    if (file.GetParts().Count() > 0)
        for (void* entry : Entries(file.GetParts()))
        {
            KoFile& part = *static_cast<KoFile*>(entry);
            if (Refusal refusal = RefusalOf(part.GetDir()); refusal.reason)
                return refusal;
            if (Refusal refusal = check(part.GetDir(), part.GetFileName()); refusal.reason)
                return refusal;
        }
    return {};
}

// The same for a profile: its directory and its name.
Refusal RefusalOf(const KoProfile& profile)
{
    // The directory is judged before the name: with both at fault, the report names the directory.
    if (Refusal refusal = RefusalOf(profile.GetDir()); refusal.reason)
        return refusal;
    if (const char* reason = KoRefuseAction::WhyRefusedName(profile.GetProfileName()))
        return {reason, DirPath(profile.GetDir()), profile.GetProfileName()};
    return {};
}

// The modules below the root in walk order: a module before its submodules, these in list order.
// Walked without recursion, so that no depth of the module tree runs out of stack.
template <class Visit> void WalkModules(KoModule* root, Visit visit)
{
    // A stack of modules still to visit. A null root leaves it empty, and nothing is visited.
    std::vector<KoModule*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty())
    {
        KoModule* module = pending.back();
        pending.pop_back();
        // The visitor runs before the submodules are read and pushed, so a module's flags are
        // already changed when its submodules get their turn.
        visit(*module);
        const std::vector<void*> subs = Entries(module->GetSubmodules());
        // Pushed last to first, so that the first submodule is popped next. With submodules A and
        // B under the root and A1 under A, the stack holds B, A, then B, A1, and the order is
        // root, A, A1, B.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            pending.push_back(static_cast<KoModule*>(*it));
    }
}
// Whether a folder item can be made: it needs its folder, and a program object its program.
bool IsMakeable(const KoFolderItem& item)
{
    // The install and uninstall builders skip items by this same condition. The three must agree,
    // else a folder's ItemCount would include items that get no action.
    return item.GetFolder() && (item.GetOs2Reference() || item.GetFile());
}

// Each folder's ItemCount becomes the number of items the installed modules have in it, so that
// the installed copy holds it whatever earlier copies said (one written after a recover of
// installed modules had none).
void RecountFolderItems(KoModule* root)
{
    std::unordered_map<KoFolder*, LONG> counts;
    WalkModules(root,
                [&](KoModule& m)
                {
                    for (void* entry : Entries(m.GetFolderItems()))
                    {
                        const auto& item = *static_cast<KoFolderItem*>(entry);
                        // Adding 0 for a module that is not installed still creates the folder's
                        // entry, so a folder whose items all belong to such modules is set to 0
                        // and does not keep an old count.
                        if (IsMakeable(item))
                            counts[item.GetFolder()] += m.IsInstalled() ? 1 : 0;
                    }
                });
    // AddItemCount takes a difference. A folder that says 5 while installed modules have 2 items
    // in it gets 2 - 5 = -3 and ends at 2. Folders without a makeable item are not in the map and
    // keep their count.
    for (const auto& [folder, count] : counts)
        folder->AddItemCount(count - folder->GetItemCount());
}

// Whether an installed module other than leaving still has an item in the folder.
bool OthersHaveItemsIn(const KoFolder& folder, const KoModule* leaving)
{
    // The search starts at the top of the tree, as the other items may be in any branch. With a
    // null module the root stays null, the walk visits nothing and the answer is false.
    const KoModule* root = leaving;
    while (root && root->GetParent())
        root = root->GetParent();
    bool found = false;
    // The cast is there because WalkModules takes a module it may change; this visitor only reads.
    WalkModules(const_cast<KoModule*>(root),
                [&](KoModule& m)
                {
                    // Modules that leave later in the same walk still count as installed. If A and
                    // B both leave and share a folder, A's turn finds B and keeps the folder; on
                    // B's turn A is already marked as not installed, and the folder can go.
                    if (found || &m == leaving || !m.IsInstalled())
                        return;
                    for (void* entry : Entries(m.GetFolderItems()))
                    {
                        const auto& item = *static_cast<KoFolderItem*>(entry);
                        found = found || (IsMakeable(item) && item.GetFolder() == &folder);
                    }
                });
    return found;
}
} // namespace

// Paths and support files

String KoEngine::GetFileTargetDir(const KoFile& file) const
{
    // On a machine of its own a font goes to the system's font directory, whatever directory the
    // script declares. A network installation keeps it with the other files.
    if (file.GetStyles().Has(KO_FILE_FONT) && (m_mode == KO_MODE_STANDALONE || m_mode == KO_MODE_WORKSTATION))
        return Os2GetFontDir();
    return GetDestDir(file);
}

// A null File gives a default support file, so optional ones such as folder icons can be passed
// without a test.
KoSupportFile KoEngine::SupportFileOf(const KoFile* file)
{
    KoSupportFile support;
    if (!file)
        return support;
    // What a workstation has itself is not shared; every other support file is marked as lying in
    // the shared part of the installation.
    support.shared = IsWorkstationFile(*file) ? FALSE : TRUE;
    support.dir = DirPath(file->GetDir());
    support.name = file->GetFileName();
    return support;
}

// Standalone and network modes take every File. A workstation takes its own files and also the
// fonts, which GetFileTargetDir sends to its font directory.
bool KoEngine::IsFileOfMode(const KoFile& file) const
{
    return m_mode != KO_MODE_WORKSTATION || IsWorkstationFile(file) || file.GetStyles().Has(KO_FILE_FONT);
}

bool KoEngine::IsProcedureOfMode(BYTE styles, BYTE direction) const
{
    // A procedure needs both bits, the direction and the mode: one with KO_PROC_INSTALL and
    // KO_PROC_NETWORK runs on a network install, but on neither a standalone install nor a network
    // uninstall.
    if (!(styles & direction))
        return false;
    switch (m_mode)
    {
    case KO_MODE_STANDALONE:
        return (styles & KO_PROC_STANDALONE) != 0;
    case KO_MODE_NETWORK:
        return (styles & KO_PROC_NETWORK) != 0;
    case KO_MODE_WORKSTATION:
        return (styles & KO_PROC_WORKSTATION) != 0;
    default:
        // In a mode other than these three no procedure runs.
        return false;
    }
}

// Prepare

class KoEngine::DirPathScope
{
public:
    // Scopes are counted so that they may nest: m_dirPaths is emptied when the outermost one ends,
    // on whatever way the operation is left. Its paths thus do not pass from one Prepare operation
    // to the next.
    explicit DirPathScope(KoEngine& engine) : m_engine(engine) { ++m_engine.m_dirPathScopes; }
    ~DirPathScope()
    {
        if (--m_engine.m_dirPathScopes == 0)
            m_engine.m_dirPaths.clear();
    }
    // A copy would lower the count on its end without having raised it, and the paths would be
    // cleared too early.
    DirPathScope(const DirPathScope&) = delete;
    DirPathScope& operator=(const DirPathScope&) = delete;

private:
    KoEngine& m_engine;
};

// Installs the selected modules that are not installed yet. The mode, source and recover settings
// must stand before the collecting, because the builders read them from the engine. The modules
// are marked as installed here, while the run list is built, and not when it runs.
BOOL KoEngine::PrepareInstall(KoScript& script, LONG mode, BOOL fromNet)
{
    const DirPathScope paths(*this);
    SetMode(mode);
    // A workstation takes its files from the network installation, so the mode overrides a FALSE
    // from the caller.
    SetFromNetwork(fromNet || mode == KO_MODE_WORKSTATION);
    SetRecover(FALSE);
    const auto visited = NewVisitedTable();
    const BOOL result = CollectInstallActions(script.GetRootModule(), *visited, script);
    FlushActions();
    return result;
}

// Removes the whole installation, whatever is selected. Without an installation record the engine
// keeps the mode it has.
BOOL KoEngine::PrepareUninstall(KoScript& script)
{
    const DirPathScope paths(*this);
    if (const KoInstallation* installation = script.GetInstallation())
        SetMode(installation->GetMode());
    const auto visited = NewVisitedTable();
    const std::vector<void*> roots = Entries(script.GetRootDirectories());
    // The directory trees are staged before the modules are walked, the last root first. The
    // removals asked for later by each File then find their directories visited and add nothing.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        BuildDirectoryRemoval(static_cast<KoDirectory*>(*it), *visited);
    // CollectUninstallActions takes selected modules only, so a full removal has to select the
    // tree first.
    if (script.GetRootModule())
        script.GetRootModule()->Select(KO_SELECT_ALL_TREE);
    const BOOL result = CollectUninstallActions(script.GetRootModule(), *visited, script);
    FlushActions();
    return result;
}

// Works on the selection the modules already have, with the mode and source recorded in the
// installation when there is one. An unknown type collects nothing and gives FALSE.
BOOL KoEngine::Prepare(KoScript& script, LONG type)
{
    const DirPathScope paths(*this);
    if (const KoInstallation* installation = script.GetInstallation())
    {
        SetMode(installation->GetMode());
        SetFromNetwork(installation->IsInstallFromNet());
    }
    BOOL result = FALSE;
    switch (type)
    {
    case KO_PREPARE_INSTALL:
    {
        const auto visited = NewVisitedTable();
        result = CollectInstallActions(script.GetRootModule(), *visited, script);
        break;
    }
    case KO_PREPARE_UNINSTALL:
    {
        const auto visited = NewVisitedTable();
        result = CollectUninstallActions(script.GetRootModule(), *visited, script);
        break;
    }
    case KO_PREPARE_MODIFY:
    {
        const auto removed = NewVisitedTable();
        // Removal comes first and clears the selection of what it removes. With A installed and
        // selected and B new and selected, A is removed and deselected, so the install walk below
        // passes over A and builds B.
        result = CollectUninstallActions(script.GetRootModule(), *removed, script);
        // Flushed between the two walks so that the actions of the removal are not mixed with
        // those the install stages next.
        FlushActions();
        // A table of its own: a directory or File that a removed module shared with a new one
        // has its rmdir or delete staged, and must get its mkdir or copy after them.
        if (result)
        {
            const auto installed = NewVisitedTable();
            result = CollectInstallActions(script.GetRootModule(), *installed, script);
        }
        break;
    }
    default:
        break;
    }
    FlushActions();
    return result;
}

// Builds the installed modules again with the recorded mode and source. A selected module that is
// not installed yet is built as well, since CollectInstallActions makes no exception for it.
BOOL KoEngine::PrepareRecover(KoScript& script)
{
    const DirPathScope paths(*this);
    if (const KoInstallation* installation = script.GetInstallation())
    {
        SetMode(installation->GetMode());
        SetFromNetwork(installation->IsInstallFromNet());
    }
    // This makes the install walk accept modules that are already installed, which it otherwise
    // skips.
    SetRecover(TRUE);
    const auto visited = NewVisitedTable();
    const BOOL result = CollectInstallActions(script.GetRootModule(), *visited, script);
    FlushActions();
    return result;
}

// Walks

BOOL KoEngine::CollectInstallActions(KoModule* module, KoHashTable& visited, KoScript& script)
{
    WalkModules(module,
                [&](KoModule& m)
                {
                    // An installed module is built in a recover only, selected or not. One that is
                    // not installed is built when it is selected, recover or not.
                    if (m.IsInstalled() ? !m_recover : !m.IsSelected())
                        return;
                    // Must run before SetInstalled: the builder tells a new module from a
                    // recovered one by the flag, and so decides whether its folder items are to be
                    // counted.
                    BuildModuleInstallActions(m, visited, script);
                    m.SetInstalled(true);
                    m.Select(KO_SELECT_NONE);
                });
    // The recount reads the installed flags, so it has to follow the walk that sets them. Folder
    // items are not built in a network installation, which leaves the counts alone.
    if (m_mode == KO_MODE_STANDALONE || m_mode == KO_MODE_WORKSTATION)
        RecountFolderItems(module);
    return TRUE;
}

BOOL KoEngine::CollectUninstallActions(KoModule* module, KoHashTable& visited, KoScript& script)
{
    WalkModules(module,
                [&](KoModule& m)
                {
                    // A module needs to be both installed and selected; a selected one that is not
                    // installed is left for the install walk of a modify.
                    if (!m.IsInstalled() || !m.IsSelected())
                        return;
                    BuildModuleUninstallActions(m, visited, script);
                    // Cleared as soon as the module is built and not after the whole walk, because
                    // OthersHaveItemsIn must not find modules that have already left.
                    m.SetInstalled(false);
                    m.Select(KO_SELECT_NONE);
                });
    return TRUE;
}

// Install builders

void KoEngine::BuildModuleInstallActions(KoModule& module, KoHashTable& visited, KoScript& script)
{
    // Recover builds installed modules again; their folder items are counted already.
    const bool newModule = !module.IsInstalled();
    const bool local = m_mode == KO_MODE_STANDALONE || m_mode == KO_MODE_WORKSTATION;

    for (void* entry : Entries(module.GetFiles()))
        BuildFileActions(*static_cast<KoFile*>(entry), visited);

    for (void* entry : Entries(module.GetProfileItems()))
    {
        KoProfileItem& item = *static_cast<KoProfileItem*>(entry);
        KoProfile* profile = item.GetProfile();
        if (!profile)
            continue;
        // Standalone mode writes all profiles. In the other setup the work is split: the network
        // installation writes the network profiles, each workstation the rest.
        const bool wanted = m_mode == KO_MODE_STANDALONE ||
                            (m_mode == KO_MODE_NETWORK && profile->IsNetwork()) ||
                            (m_mode == KO_MODE_WORKSTATION && !profile->IsNetwork());
        // The mode is tested first, so an item that is not wanted is not marked as visited.
        if (!wanted || !Visit(visited, item.GetId()))
            continue;
        if (const Refusal refusal = RefusalOf(*profile); refusal.reason)
        {
            // The refusal is keyed by the profile and not by the item: three items of one refused
            // profile give one refusal, and the other two are passed over.
            if (Visit(visited, profile->GetId()))
                AddGeneralAction(NewRefusal(this, KO_ACTION_INSTALL_ITEM, refusal));
            continue;
        }
        // The profile may lie in a directory that no File of the selection uses, so it asks for
        // the directory itself.
        BuildDirectoryActions(profile->GetDir(), visited);
        AddProfileItemAction(new KoProfileItemAction(this, profile, item.GetSection(), item.GetKey(),
                                                     item.GetValue(), KO_PROFILE_SET, item.GetOrder()));
    }

    // Procedures are built in network mode too, so this loop stands before the return for modes
    // that are not local.
    for (void* entry : Entries(module.GetProcedures()))
    {
        KoProcedure& procedure = *static_cast<KoProcedure*>(entry);
        if (IsProcedureOfMode(procedure.GetStyles(), KO_PROC_INSTALL) && Visit(visited, procedure.GetId()))
            AddLateAction(new KoProcedureAction(this, procedure.GetProcName(), procedure.GetCode(), &script));
    }

    // Folders, registry values, classes and templates belong to the machine the program runs on. A
    // network installation ends here, and each workstation makes its own.
    if (!local)
        return;

    for (void* entry : Entries(module.GetFolderItems()))
        BuildFolderItemInstall(*static_cast<KoFolderItem*>(entry), visited, newModule);

    for (void* entry : Entries(module.GetRegistryItems()))
    {
        KoRegistryItem& item = *static_cast<KoRegistryItem*>(entry);
        // The last argument is the delete-all flag, which the uninstall builder fills from
        // IsDeleteAll; it is FALSE when a value is set.
        if (Visit(visited, item.GetId()))
            InsertFirstGeneralAction(new RegistryItemAction(this, item.GetRootKey(), item.GetKeyPath(),
                                                            item.GetValueName(), item.GetValue(),
                                                            item.IsHexValue(), KO_PROFILE_SET, FALSE));
    }

    for (void* entry : Entries(module.GetOs2Classes()))
    {
        KoOs2Class& os2Class = *static_cast<KoOs2Class*>(entry);
        // A class without its DLL cannot be registered.
        if (os2Class.GetDll() && Visit(visited, os2Class.GetId()))
            InsertFirstGeneralAction(new KoRegisterOs2ClassAction(this, os2Class.GetClassName(),
                                                                  SupportFileOf(os2Class.GetDll())));
    }

    for (void* entry : Entries(module.GetOs2Templates()))
    {
        KoOs2Template& os2Template = *static_cast<KoOs2Template*>(entry);
        // Templates are tracked by their template id, so two script objects with the same one give
        // a single action.
        if (os2Template.GetIcon() && Visit(visited, os2Template.GetTemplateId()))
            AddGeneralAction(new KoCreateOs2TemplateAction(this, os2Template.GetTemplateId(),
                                                           SupportFileOf(os2Template.GetIcon())));
    }
}

// Stages an item after the item it refers to and the folder it lies in. Calls itself for the
// referenced item, which may belong to another module or stand later in the list.
void KoEngine::BuildFolderItemInstall(KoFolderItem& item, KoHashTable& visited, bool newModule)
{
    KoFolder* folder = item.GetFolder();
    KoFolderItem* reference = item.GetOs2Reference();
    // Without its folder, or a program object without its program, the item cannot be made.
    if (!folder || (!reference && !item.GetFile()))
        return;
    // Marked before the reference is followed, which also ends a circle: if A refers to B and B to
    // A, the call for B comes back to A, finds it visited and returns.
    if (!Visit(visited, item.GetId()))
        return;
    if (reference)
    {
        // Whether the referenced item adds to its folder's count depends on its own module: if
        // that one is installed, the item is counted already. Without an owner the caller's answer
        // holds.
        const KoModule* owner = reference->GetModule();
        BuildFolderItemInstall(*reference, visited, owner ? !owner->IsInstalled() : newModule);
    }
    // The first item in a folder brings the action that makes it; later ones find it visited.
    // Predefined folders exist already and are not made.
    if (!folder->IsPredefined() && Visit(visited, folder->GetId()))
        InsertFirstGeneralAction(new KoMakeFolderAction(this, folder->GetFolderName(), folder->GetOs2Id(),
                                                        SupportFileOf(folder->GetOs2OpenIcon()),
                                                        SupportFileOf(folder->GetOs2CloseIcon())));
    // A shadow is described by its name, its folder and the id of the original. It gets no
    // program, class, creator or filters.
    if (reference)
        AddGeneralAction(new KoMakeFolderItemAction(this, folder->GetOs2Id(), item.GetItemName(),
                                                    KoSupportFile(), item.GetOs2Id(), String(), String(),
                                                    String(), reference->GetOs2Id()));
    else
        AddGeneralAction(new KoMakeFolderItemAction(
            this, folder->GetOs2Id(), item.GetItemName(), SupportFileOf(item.GetFile()), item.GetOs2Id(),
            item.GetOs2Class() ? item.GetOs2Class()->GetClassName() : String(),
            item.GetOs2Creator() ? item.GetOs2Creator()->GetCreatorName() : String(), item.GetOs2Filters(),
            String()));
    // A shadow counts as the removal counts it: else removing it would leave the count below the
    // items still in the folder, and the folder would be destroyed with them.
    if (newModule)
        folder->AddItemCount(1);
}

void KoEngine::BuildDirectoryActions(KoDirectory* dir, KoHashTable& visited)
{
    // A null or system directory gets no action, and neither does one already seen. The visit is
    // tested last, so a system directory is not marked.
    if (!dir || dir->IsSystemDir() || !Visit(visited, dir->GetId()))
        return;
    // The directory is marked by now, so a refused one is reported once however many Files lie in
    // it.
    if (const Refusal refusal = RefusalOf(dir); refusal.reason)
    {
        AddDirAction(NewRefusal(this, KO_ACTION_INSTALL_ITEM, refusal));
        return;
    }
    AddDirAction(new KoMkDirAction(this, DirPathOf(dir)));
}

// Chooses how the File reaches its target (joined from parts, linked, extracted or copied), then
// adds what depends on the target: font, creator, extended attributes, hard links and directories.
void KoEngine::BuildFileActions(KoFile& file, KoHashTable& visited)
{
    const KoFileStyles& styles = file.GetStyles();
    // A delete-only File matters to the uninstall builder alone, which does not test that style.
    // The visit comes last, so a File that another test rejects stays unmarked.
    if (styles.Has(KO_FILE_DELETE_ONLY) || !IsFileOfMode(file) || !Visit(visited, file.GetId()))
        return;
    if (const Refusal refusal = RefusalOf(file); refusal.reason)
    {
        AddGeneralAction(NewRefusal(this, KO_ACTION_INSTALL_ITEM, refusal));
        return;
    }
    const bool local = m_mode == KO_MODE_STANDALONE || m_mode == KO_MODE_WORKSTATION;
    // From the network a File is neither joined nor extracted, whatever its parts and styles say:
    // it is copied under its name, or an archive under the names it contains.
    const bool fromNet = m_fromNetwork || m_mode == KO_MODE_WORKSTATION;
    const String sourceDir = GetSourceDir(file);
    const String targetDir = GetFileTargetDir(file);
    const String sourceName = GetSourceName(file);

    // The action that produces the target, to which the creator and attribute actions are linked.
    // It stays null for a soft link and for an archive copied name by name.
    KoAction* main = nullptr;
    // Parts are tested before the packed style, because BuildFilePartActions does the extraction
    // of a packed File as well. A plain extraction would know nothing of the further pieces.
    if (!fromNet && file.GetParts().Count() > 0)
        main = BuildFilePartActions(file);
    else if (m_mode == KO_MODE_WORKSTATION && styles.Has(KO_FILE_UNIX_SOFTLINK))
        AddGeneralAction(
            new KoUnixLinkAction(this, targetDir, file.GetFileName(), KoJoinPath(sourceDir, sourceName)));
    else if (IsPackedOrArchive(file) && !fromNet)
    {
        // A File may have no carrier; the archive name is then left empty.
        KoDataCarrier* carrier = file.GetCarrier();
        auto* unzip = new KoUnzipAction(this, carrier, carrier ? carrier->GetArchive() : String(), sourceDir,
                                        PackedOrName(file), targetDir, file.GetFileName(), &file);
        CopyFileValues(*unzip, file);
        // The size of an archive covers all the files it holds, so it cannot be expected of one
        // target.
        if (!styles.Has(KO_FILE_ARCHIVE))
            ExpectFileSize(*unzip, file);
        AddCopyAction(unzip);
        AddUnzipTotal(file.GetSize());
        main = unzip;
    }
    else if (styles.Has(KO_FILE_ARCHIVE))
    {
        for (void* entry : Entries(file.GetContains()))
        {
            const String& name = *static_cast<String*>(entry);
            auto* copy = new KoCopyAction(this, file.GetCarrier(), sourceDir, name, targetDir, name);
            // Each file out of the archive gets the date, time, styles and rights of the archive's
            // own entry, the only ones the script gives.
            CopyFileValues(*copy, file);
            AddCopyAction(copy);
        }
        // Added once for the whole archive and not in the loop: with a Size of 300 and three names
        // the total grows by 300, not by 900.
        AddCopyTotal(file.GetSize());
    }
    else
    {
        auto* copy =
            new KoCopyAction(this, file.GetCarrier(), sourceDir, sourceName, targetDir, file.GetFileName());
        CopyFileValues(*copy, file);
        ExpectFileSize(*copy, file);
        AddCopyAction(copy);
        AddCopyTotal(file.GetSize());
        main = copy;
    }

    if (styles.Has(KO_FILE_FONT) && local)
    {
        // A font that is already installed is taken out first, so that the new file does not have
        // to replace one in use by the system.
        if (Os2IsFontInstalled(file.GetFileName(), file.GetFontName()))
            InsertFirstDirAction(new KoUninstallFontAction(this, file.GetFontName(), file.GetFileName()));
        AddGeneralAction(new KoInstallFontAction(this, file.GetFontName(), file.GetFileName()));
    }
    if (const KoOs2Creator* creator = file.GetOs2Creator())
    {
        auto* action =
            new KoSetOs2CreatorAction(this, targetDir, file.GetFileName(), DirPathOf(creator->GetIconDir()),
                                      creator->GetIcon(), creator->GetCreatorName());
        // Ties the action to the copy or extraction that brings the file it works on.
        action->SetLink(main);
        AddGeneralAction(action);
    }
    if (const KoFile* eaFile = file.GetOs2EAFile())
    {
        // The attribute file is looked up in its own destination directory, which need not be the
        // one of the File it belongs to.
        auto* action = new KoSetOs2EaAction(this, targetDir, file.GetFileName(), GetDestDir(*eaFile),
                                            eaFile->GetFileName());
        action->SetLink(main);
        AddGeneralAction(action);
    }
    for (void* entry : Entries(file.GetHardLinks()))
        AddGeneralAction(new KoUnixHardLinkAction(this, targetDir, file.GetFileName(),
                                                  static_cast<KoUnixHardLink*>(entry)->GetLinkName()));
    if (file.GetMacCreator().Len() && local)
        AddGeneralAction(
            new KoSetMacCreatorAction(this, targetDir, file.GetFileName(), file.GetMacCreator()));

    // Asked for even when the target is the font directory: the declared directory of a font is
    // made all the same.
    BuildDirectoryActions(file.GetDir(), visited);
    // Without a network directory this falls back on the File's own, which the call above has
    // already marked, so nothing is added twice.
    if (m_mode == KO_MODE_NETWORK)
        BuildDirectoryActions(file.GetNetDir() ? file.GetNetDir() : file.GetDir(), visited);
}

// Joins a File that is spread over pieces: the first is copied to the joined name, each further
// one is copied, appended and deleted. For a packed File the joined result is an archive, which is
// extracted and then deleted.
KoAction* KoEngine::BuildFilePartActions(KoFile& file)
{
    const bool packed = IsPackedOrArchive(file);
    const String targetDir = GetFileTargetDir(file);
    // A packed File is joined under its packed name, in the directory where the extracted file
    // will lie under its own name.
    const String joinedName = packed ? PackedOrName(file) : file.GetFileName();

    // The action whose result is the finished File: the extraction if it is packed, else the copy
    // of the first piece. All other actions made here are linked to it.
    KoAction* final = nullptr;
    if (packed)
    {
        // No carrier, archive or source directory is passed, as the archive to extract does not
        // exist on a carrier: it is joined first from the pieces.
        auto* unzip = new KoUnzipAction(this, nullptr, String(), String(), PackedOrName(file), targetDir,
                                        file.GetFileName(), &file);
        CopyFileValues(*unzip, file);
        AddCopyAction(unzip);
        final = unzip;
    }
    auto* piece = new KoCopyAction(this, file.GetCarrier(), GetSourceDir(file), GetSourceName(file),
                                   targetDir, joinedName);
    CopyFileValues(*piece, file);
    AddCopyAction(piece);
    if (final)
        piece->SetLink(final);
    else
        final = piece;
    if (packed)
    {
        // The joined archive is only a means here and is removed again. A File that is not packed
        // must not get this action, since its joined file is the result.
        auto* remove = new KoDeleteAction(this, targetDir, joinedName);
        remove->SetLink(final);
        AddGeneralAction(remove);
    }

    for (void* entry : Entries(file.GetParts()))
    {
        KoFile& part = *static_cast<KoFile*>(entry);
        // The piece goes to its own destination directory, which may differ from the target
        // directory; the append and the delete below have to use the same one.
        const String partDir = GetDestDir(part);
        auto* copy = new KoCopyAction(this, part.GetCarrier(), GetSourceDir(part), GetSourceName(part),
                                      partDir, part.GetFileName());
        CopyFileValues(*copy, part);
        copy->SetLink(final);
        AddCopyAction(copy);
        // The File takes over the sizes of its parts, which are then set to 0 so that building it
        // again adds nothing. With a first piece of 100 and parts of 40 and 30 the File's size
        // becomes 170, and stays 170 on a second build.
        file.SetSize(file.GetSize() + part.GetSize());
        part.SetSize(0);
        auto* append = new KoAppendAction(this, partDir, part.GetFileName(), targetDir, joinedName, &file,
                                          part.GetPart());
        append->SetLink(final);
        AddAppendAction(append);
        auto* remove = new KoDeleteAction(this, partDir, part.GetFileName());
        remove->SetLink(final);
        AddGeneralAction(remove);
    }
    // Without extraction the joined file is the result: only its whole size shows it complete.
    if (final == piece)
        piece->SetJoinedSize(file.GetSize());
    // The totals come after the loop, when the File's size includes all of its parts. A packed
    // File counts in full for both, since it is copied and then extracted.
    AddCopyTotal(file.GetSize());
    if (packed)
        AddUnzipTotal(file.GetSize());
    return final;
}

// Uninstall builders

void KoEngine::BuildModuleUninstallActions(KoModule& module, KoHashTable& visited, KoScript& script)
{
    const bool local = m_mode == KO_MODE_STANDALONE || m_mode == KO_MODE_WORKSTATION;

    // Directories are not handled by a loop of their own: each File and profile asks for the
    // removal of its directory.
    for (void* entry : Entries(module.GetFiles()))
        BuildFileUninstallActions(*static_cast<KoFile*>(entry), visited);

    for (void* entry : Entries(module.GetProcedures()))
    {
        KoProcedure& procedure = *static_cast<KoProcedure*>(entry);
        if (IsProcedureOfMode(procedure.GetStyles(), KO_PROC_UNINSTALL) && Visit(visited, procedure.GetId()))
            AddLateAction(new KoProcedureAction(this, procedure.GetProcName(), procedure.GetCode(), &script));
    }

    // Must come before the loop over the profile items, which skips the items of every profile
    // marked here, refused ones included.
    for (void* entry : Entries(module.GetProfiles()))
    {
        KoProfile& profile = *static_cast<KoProfile*>(entry);
        // A network uninstall leaves the profiles that are not network ones; the local modes take
        // all.
        if ((m_mode == KO_MODE_NETWORK && !profile.IsNetwork()) || !Visit(visited, profile.GetId()))
            continue;
        if (const Refusal refusal = RefusalOf(profile); refusal.reason)
        {
            AddGeneralAction(NewRefusal(this, KO_ACTION_UNINSTALL_ITEM, refusal));
            continue;
        }
        AddGeneralAction(new KoDeleteAction(this, DirPathOf(profile.GetDir()), profile.GetProfileName()));
        BuildDirectoryRemoval(profile.GetDir(), visited);
    }

    for (void* entry : Entries(module.GetProfileItems()))
    {
        KoProfileItem& item = *static_cast<KoProfileItem*>(entry);
        KoProfile* profile = item.GetProfile();
        // The entries of a profile whose file is deleted go with it.
        if (!profile || visited.Find(profile->GetId()) ||
            (m_mode == KO_MODE_NETWORK && !profile->IsNetwork()))
            continue;
        if (const Refusal refusal = RefusalOf(*profile); refusal.reason)
        {
            // The profile was not marked when this item was tested, so the refusal is added now,
            // and the mark lets the check above skip its other items.
            if (Visit(visited, profile->GetId()))
                AddGeneralAction(NewRefusal(this, KO_ACTION_UNINSTALL_ITEM, refusal));
            continue;
        }
        if (Visit(visited, item.GetId()))
            AddProfileItemAction(new KoProfileItemAction(this, profile, item.GetSection(), item.GetKey(),
                                                         String(), KO_PROFILE_REMOVE, 0));
    }

    if (!local)
        return;

    for (void* entry : Entries(module.GetFolderItems()))
        BuildFolderItemUninstall(*static_cast<KoFolderItem*>(entry), visited);

    for (void* entry : Entries(module.GetRegistryItems()))
    {
        KoRegistryItem& item = *static_cast<KoRegistryItem*>(entry);
        // An item marked as not to be deleted stays in the registry. It is tested before the visit
        // and so is not marked either.
        if (!item.IsDontDelete() && Visit(visited, item.GetId()))
            InsertFirstGeneralAction(new RegistryItemAction(this, item.GetRootKey(), item.GetKeyPath(),
                                                            item.GetValueName(), item.GetValue(), FALSE,
                                                            KO_PROFILE_REMOVE, item.IsDeleteAll()));
    }

    for (void* entry : Entries(module.GetRegistryAreas()))
    {
        KoRegistryArea& area = *static_cast<KoRegistryArea*>(entry);
        if (Visit(visited, area.GetId()))
            InsertFirstDirAction(
                new KoUnregisterAreaAction(this, area.GetSubkey(), area.GetFromKey(), area.GetToKey()));
    }

    for (void* entry : Entries(module.GetOs2Classes()))
    {
        KoOs2Class& os2Class = *static_cast<KoOs2Class*>(entry);
        if (os2Class.GetDll() && Visit(visited, os2Class.GetId()))
            InsertFirstDirAction(new KoUnregisterOs2ClassAction(this, os2Class.GetClassName()));
    }

    for (void* entry : Entries(module.GetOs2Templates()))
    {
        KoOs2Template& os2Template = *static_cast<KoOs2Template*>(entry);
        if (os2Template.GetIcon() && Visit(visited, os2Template.GetTemplateId()))
            InsertFirstDirAction(new KoDeleteOs2TemplateAction(this, os2Template.GetTemplateId()));
    }
}

void KoEngine::BuildFolderItemUninstall(KoFolderItem& item, KoHashTable& visited)
{
    KoFolder* folder = item.GetFolder();
    // The condition is that of IsMakeable: an item that was not made has nothing to delete and
    // must not lower the count. Unlike the install builder, this one does not follow the
    // reference; the original goes when its own module does.
    if (!folder || (!item.GetOs2Reference() && !item.GetFile()) || !Visit(visited, item.GetId()))
        return;
    InsertFirstDirAction(
        new KoDeleteFolderItemAction(this, folder->GetFolderName(), item.GetItemName(), item.GetOs2Id()));
    // Lowered before the test below. From 2 the first removal leaves 1 and the folder stays; the
    // second leaves 0 and it may go. A missing count of 0 becomes -1, and then the items of the
    // other installed modules decide.
    folder->AddItemCount(-1);
    // The count may be missing from an installed copy: the items of the modules that stay
    // keep their folder as well.
    if (folder->GetItemCount() >= 1 || folder->IsPredefined() ||
        OthersHaveItemsIn(*folder, item.GetModule()) || !Visit(visited, folder->GetId()))
        return;
    AddDirAction(new KoDeleteFolderAction(this, folder->GetFolderName(), folder->GetOs2Id()));
    // The icons are deleted together with the folder that shows them, so they are reached on this
    // path once no item keeps it. An icon that is also a File of a module is not deleted twice,
    // thanks to the visited table.
    if (folder->GetOs2OpenIcon())
        BuildFileUninstallActions(*folder->GetOs2OpenIcon(), visited);
    if (folder->GetOs2CloseIcon())
        BuildFileUninstallActions(*folder->GetOs2CloseIcon(), visited);
}

void KoEngine::BuildFileUninstallActions(KoFile& file, KoHashTable& visited)
{
    const KoFileStyles& styles = file.GetStyles();
    const bool local = m_mode == KO_MODE_STANDALONE || m_mode == KO_MODE_WORKSTATION;
    // The don't-delete style protects a File in the local modes; a network uninstall deletes it
    // all the same.
    if (!IsFileOfMode(file) || (local && styles.Has(KO_FILE_DONT_DELETE)) || !Visit(visited, file.GetId()))
        return;
    // Never a delete outside the installation, whatever a script or an edited copy says.
    if (const Refusal refusal = RefusalOf(file); refusal.reason)
    {
        AddGeneralAction(NewRefusal(this, KO_ACTION_UNINSTALL_ITEM, refusal));
        return;
    }
    const String targetDir = GetFileTargetDir(file);
    // In the local modes a font gets the action that uninstalls it in place of a plain delete. In
    // network mode it is an ordinary file and is deleted like the others.
    const bool font = styles.Has(KO_FILE_FONT) && local;
    if (styles.Has(KO_FILE_ARCHIVE))
    {
        // What was installed are the files out of the archive, so these names are deleted and not
        // the archive's own.
        for (void* entry : Entries(file.GetContains()))
            AddGeneralAction(new KoDeleteAction(this, targetDir, *static_cast<String*>(entry)));
    }
    else if (!font)
        AddGeneralAction(new KoDeleteAction(this, targetDir, file.GetFileName()));
    if (font)
        InsertFirstDirAction(new KoUninstallFontAction(this, file.GetFontName(), file.GetFileName()));
    for (void* entry : Entries(file.GetHardLinks()))
        AddGeneralAction(
            new KoDeleteAction(this, targetDir, static_cast<KoUnixHardLink*>(entry)->GetLinkName()));
    if (file.GetMacCreator().Len() && local)
        InsertFirstDirAction(
            new KoRemoveMacCreatorAction(this, targetDir, file.GetFileName(), file.GetMacCreator()));
    BuildDirectoryRemoval(file.GetDir(), visited);
    // Falls back like the install builder: without a network directory it is the one just handled,
    // and nothing more is staged.
    if (m_mode == KO_MODE_NETWORK)
        BuildDirectoryRemoval(file.GetNetDir() ? file.GetNetDir() : file.GetDir(), visited);
}

// Stages the removal of a directory and everything below it. For A with subdirectories B and C,
// and D below B, the order is D, B, C, A, as a directory can be removed only once it is empty.
void KoEngine::BuildDirectoryRemoval(KoDirectory* dir, KoHashTable& visited)
{
    // Post order without recursion: a directory after all of its subdirectories. A directory
    // already visited had its whole subtree staged before it.
    struct Frame
    {
        KoDirectory* dir;
        // The position of the next subdirectory to enter, kept here so that the frame goes on
        // where it left off.
        ULONG next;
    };
    std::vector<Frame> stack;
    if (dir && !visited.Find(dir->GetId()))
        stack.push_back({dir, 0});
    while (!stack.empty())
    {
        // The reference is good until the stack changes. That is why the loop starts over after a
        // push and reads the frame anew, and why the directory is copied out before the pop.
        Frame& top = stack.back();
        Container& subs = top.dir->GetSubdirectories();
        if (top.next < subs.Count())
        {
            // The position moves on before the push, which may move the frames in memory and leave
            // top dangling.
            KoDirectory* sub = static_cast<KoDirectory*>(subs.GetObject(top.next++));
            if (!visited.Find(sub->GetId()))
                stack.push_back({sub, 0});
            continue;
        }
        KoDirectory* done = top.dir;
        stack.pop_back();
        // Such a directory stays, but its subdirectories have had their turn already. It is not
        // marked, so a later call may walk it again and finds them visited.
        if (done->IsSystemDir() || (m_mode == KO_MODE_WORKSTATION && !done->IsWorkstationDir()))
            continue;
        if (!Visit(visited, done->GetId()))
            continue;
        // The check is made for each directory and not once for the tree, so a subdirectory that
        // climbs out is refused while its neighbours are still removed.
        if (const Refusal refusal = RefusalOf(done); refusal.reason)
            AddLateAction(NewRefusal(this, KO_ACTION_UNINSTALL_ITEM, refusal));
        else
            AddLateAction(new KoRmDirAction(this, done->GetFullPath()));
    }
}
