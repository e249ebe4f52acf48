// The whole-script operations of KoScript that the installer runs on installed scripts: prefixing
// the identifiers, merging a newer script into an installed one, pruning the module tree and
// renaming the self-update copy of the setup program.
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProcedure.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoScript.h"
#include "setup/script/KoUnixHardLink.h"

#include <vector>

namespace
{
const char* KindOf(const KoObject& object)
{
    struct Kind
    {
        TypeId type;
        const char* name;
    };
    static const Kind kinds[] = {
        {&KoDataCarrier::CreateType, "DataCarrier"},
        {&KoDirectory::CreateType, "Directory"},
        {&KoFile::CreateType, "File"},
        {&KoFolder::CreateType, "Folder"},
        {&KoFolderItem::CreateType, "FolderItem"},
        {&KoProfile::CreateType, "Profile"},
        {&KoProfileItem::CreateType, "ProfileItem"},
        {&KoProcedure::CreateType, "Procedure"},
        {&KoModule::CreateType, "Module"},
        {&KoRegistryItem::CreateType, "RegistryItem"},
        {&KoRegistryArea::CreateType, "RegistryArea"},
        {&KoOs2Class::CreateType, "Os2Class"},
        {&KoOs2Creator::CreateType, "Os2Creator"},
        {&KoOs2Template::CreateType, "Os2Template"},
        {&KoUnixHardLink::CreateType, "UnixHardLink"},
        {&KoInstallation::CreateType, "Installation"},
    };
    for (const Kind& kind : kinds)
        if (object.IsA(kind.type))
            return kind.name;
    return "Object";
}

// Drops, from last to first, every member that has a counterpart.
void DropCounterparts(Container& list, KoHashTable& byName)
{
    for (ULONG i = list.Count(); i-- > 0;)
        if (byName.Find(KoScript::MergeKey(*static_cast<KoObject*>(list.GetObject(i)))) != nullptr)
            list.Remove(i);
}

// Drops every submodule that has no submodule left and is not installed, deepest first, and
// clears the installed marks. Walks with a stack of its own: a script can nest modules deeper
// than the call stack reaches.
void Prune(KoModule& root)
{
    struct Frame
    {
        KoModule* module;
        ULONG next; // submodules not yet visited, counted down from the last
    };
    std::vector<Frame> stack{{&root, root.GetSubmodules().Count()}};
    bool childPopped = false;
    bool childRemovable = false;
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        Container& submodules = frame.module->GetSubmodules();
        if (childPopped && childRemovable)
            submodules.Remove(frame.next);
        childPopped = false;
        if (frame.next > 0)
        {
            --frame.next;
            KoModule* child = static_cast<KoModule*>(submodules.GetObject(frame.next));
            stack.push_back({child, child->GetSubmodules().Count()});
            continue;
        }
        childRemovable = submodules.Count() == 0 && !frame.module->IsInstalled();
        frame.module->SetInstalled(false);
        stack.pop_back();
        childPopped = true;
    }
}
} // namespace

String KoScript::MergeKey(KoObject& object)
{
    // No kind name holds a "/", so the key cannot be read as another kind's.
    return String(KindOf(object)) + "/" + object.GetName();
}

void KoScript::PrefixIds(const String& prefix)
{
    KoHashTable* renamed = new KoHashTable(m_objects->GetSize(), false, 0.8, 2.0);
    // Predefined objects first: they keep their identifiers whatever the prefix makes of others.
    KoHashTableIterator it(*m_objects);
    for (void* entry = it.First(); entry != nullptr; entry = it.Next())
    {
        KoObject* object = static_cast<KoObject*>(entry);
        if (object->IsPredefined())
            renamed->Insert(object->GetId(), object);
    }
    for (void* entry = it.First(); entry != nullptr; entry = it.Next())
    {
        KoObject* object = static_cast<KoObject*>(entry);
        if (object->IsPredefined())
            continue;
        const String id = prefix + object->GetId();
        if (renamed->Insert(id, object))
        {
            object->m_id = id;
            continue;
        }
        // The table owns its objects, so one whose new identifier is taken stays under its own,
        // or, should a prefixed one have taken that too, under a numbered one.
        if (renamed->Insert(object->GetId(), object))
            continue;
        for (ULONG n = 2;; ++n)
        {
            const String numbered = object->GetId() + "_" + String(static_cast<LONG>(n));
            if (renamed->Insert(numbered, object))
            {
                object->m_id = numbered;
                break;
            }
        }
    }
    delete m_objects;
    m_objects = renamed;
}

void KoScript::RebindReferences(KoModule* root, KoHashTable& byName)
{
    // A stack of its own, not recursion: modules can nest deeper than the call stack reaches.
    std::vector<KoModule*> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty())
    {
        KoModule* module = pending.back();
        pending.pop_back();
        Container& files = module->GetFiles();
        for (ULONG i = files.Count(); i-- > 0;)
        {
            KoFile* file = static_cast<KoFile*>(files.GetObject(i));
            // The key holds the kind, so a file is only ever replaced by a file.
            KoFile* counterpart = static_cast<KoFile*>(byName.Find(MergeKey(*file)));
            if (counterpart == nullptr || counterpart == file)
                continue;
            files.Remove(files.GetPos(file));
            file->DecOwnerCount();
            files.Insert(counterpart, files.Count());
            counterpart->IncOwnerCount();
        }
        DropCounterparts(module->GetProfiles(), byName);
        DropCounterparts(module->GetProfileItems(), byName);
        DropCounterparts(module->GetRegistryItems(), byName);
        DropCounterparts(module->GetRegistryAreas(), byName);
        DropCounterparts(module->GetOs2Classes(), byName);
        DropCounterparts(module->GetOs2Templates(), byName);
        Container& submodules = module->GetSubmodules();
        for (ULONG i = submodules.Count(); i-- > 0;)
            pending.push_back(static_cast<KoModule*>(submodules.GetObject(i)));
    }
}

void KoScript::Merge(KoScript& other)
{
    if (&other == this || m_rootModule == nullptr || other.m_rootModule == nullptr)
        return;
    PrefixIds(String("NS_"));
    KoHashTable byName(other.m_objects->GetSize(), false, 0.8, 2.0);
    KoHashTableIterator it(*other.m_objects);
    for (void* entry = it.First(); entry != nullptr; entry = it.Next())
        byName.Insert(MergeKey(*static_cast<KoObject*>(entry)), entry); // the first one stays
    RebindReferences(m_rootModule, byName);
    m_rootModule->AddSubmodule(other.m_rootModule);
    other.m_rootModule->SetId(String("ParentID"), m_rootModule);
}

void KoScript::PruneModules()
{
    if (m_rootModule != nullptr)
        Prune(*m_rootModule);
}

bool KoScript::RenameSetupExe()
{
    if (m_rootModule == nullptr)
        return false;
    Container& files = m_rootModule->GetFiles();
    for (ULONG i = 0; i < files.Count(); ++i)
    {
        KoFile* file = static_cast<KoFile*>(files.GetObject(i));
        Container& contains = file->GetContains();
        for (ULONG j = 0; j < contains.Count(); ++j)
        {
            String* name = static_cast<String*>(contains.GetObject(j));
            if (name->Len() != 10 || name->ICompare("setup_.exe") != 0)
                continue;
            contains.Remove(j);
            delete name;
            file->AddContains(String("setup.exe"));
            return true;
        }
    }
    return false;
}
