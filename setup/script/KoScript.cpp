/*
 * Files the objects of one setup script in a hash table and hooks each, on insertion, into the
 * object it refers to: submodule to parent module, hard link to file, part to whole file,
 * subdirectory to parent. References must be set before Insert, which reads them once. The owner
 * count of files carries over between steps: a part raises its own on insertion, and
 * AdoptOrphanFiles, meant to run after the last object, hands the files still at zero to the root
 * module.
 */
#include "setup/script/KoScript.h"

#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoScriptBuilder.h"
#include "setup/script/KoUnixHardLink.h"

KoScript::KoScript() : m_objects(new KoHashTable(2117, false, 0.8, 2.0)), m_rootDirectories(16, 16, 16) {}

KoScript::~KoScript()
{
    // Deleting the table does not destroy the objects in it (PrefixIds relies on that when it
    // swaps tables), so they are destroyed first, while the table can still be walked.
    KoHashTableIterator it(*m_objects);
    for (void* object = it.First(); object != nullptr; object = it.Next())
        delete static_cast<KoObject*>(object);
    delete m_objects;
}

bool KoScript::Insert(KoObject* object, KoScriptBuilder* builder, const KoHashTable::KeyHashes* hashes)
{
    // The table comes before any linking, so that a taken identifier leaves no trace in the trees
    // or in m_files.
    if (object == nullptr || !m_objects->Insert(object->GetId(), object, hashes))
        return false;
    ++m_entered;
    if (object->IsA(&KoModule::CreateType))
    {
        KoModule* module = static_cast<KoModule*>(object);
        // A second module without parent is reported but stays in the table and belongs to the
        // script; it just joins no tree. The builder must not be null here.
        if (module->GetParent() != nullptr)
            module->GetParent()->AddSubmodule(module);
        else if (m_rootModule == nullptr)
            m_rootModule = module;
        else
            builder->ReportError("root module already defined");
        return true;
    }
    if (object->IsA(&KoUnixHardLink::CreateType))
    {
        KoUnixHardLink* link = static_cast<KoUnixHardLink*>(object);
        if (link->GetFile() != nullptr)
            link->GetFile()->AddHardLink(link);
        return true;
    }
    if (object->IsA(&KoFile::CreateType))
    {
        KoFile* file = static_cast<KoFile*>(object);
        m_files.push_back(file);
        if (file->GetPartOf() != nullptr)
        {
            file->GetPartOf()->AddPart(file);
            file->IncOwnerCount();
        }
    }
    else if (object->IsA(&KoInstallation::CreateType))
    {
        if (m_installation != nullptr)
        {
            builder->ReportError("installation object already defined");
            // Undoes the entry, count included, because the caller destroys an object for which it
            // gets false.
            m_objects->Remove(object->GetId());
            --m_entered;
            return false;
        }
        m_installation = static_cast<KoInstallation*>(object);
    }
    else if (object->IsA(&KoDirectory::CreateType))
    {
        KoDirectory* dir = static_cast<KoDirectory*>(object);
        if (dir->GetParent() != nullptr)
            dir->GetParent()->AddSubdirectory(dir);
        else
            m_rootDirectories.Insert(dir, m_rootDirectories.Count());
    }
    else if (object->IsA(&KoProfileItem::CreateType))
    {
        KoProfileItem* item = static_cast<KoProfileItem*>(object);
        if (item->IsInstallInfo())
        {
            if (m_installInfo != nullptr)
            {
                builder->ReportError("INSTALL_INFO already used");
                m_objects->Remove(object->GetId());
                --m_entered;
                return false;
            }
            m_installInfo = item;
        }
    }
    return true;
}

void KoScript::Unlink(const KoObject* object)
{
    // Nothing records which modules list an object, so each module in the table is asked.
    KoHashTableIterator it(*m_objects);
    for (void* entry = it.First(); entry != nullptr; entry = it.Next())
    {
        KoObject* candidate = static_cast<KoObject*>(entry);
        if (candidate != object && candidate->IsA(&KoModule::CreateType))
            static_cast<KoModule*>(candidate)->RemoveMember(object);
    }
}

KoObject* KoScript::Find(const String& id) const
{
    return static_cast<KoObject*>(m_objects->Find(id));
}

void KoScript::AdoptOrphanFiles()
{
    if (m_rootModule == nullptr)
        return;
    if (m_objects->GetCount() == m_entered)
    {
        bool orphans = false;
        // One orphan is enough to go on to the table walk: m_files is in insertion order, which
        // may differ from the order of adoption.
        for (KoFile* file : m_files)
            orphans = orphans || file->GetOwnerCount() == 0;
        if (!orphans)
            return;
    }
    // The orphans go to the root in the table's slot order.
    KoHashTableIterator it(*m_objects);
    for (void* entry = it.First(); entry != nullptr; entry = it.Next())
    {
        KoObject* object = static_cast<KoObject*>(entry);
        if (!object->IsA(&KoFile::CreateType))
            continue;
        KoFile* file = static_cast<KoFile*>(object);
        if (file->GetOwnerCount() != 0)
            continue;
        Container& files = m_rootModule->GetFiles();
        files.Insert(file, files.Count());
        // Counting the root as owner keeps a later call from adopting the file twice.
        file->IncOwnerCount();
    }
}
