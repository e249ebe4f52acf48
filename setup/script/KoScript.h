// One setup script: owns every object, finds objects by identifier and links them into the
// module tree, the directory tree and the parts of split files as they are inserted.
#pragma once

#include "setup/script/KoHashTable.h"
#include "tools/Container.h"
#include "tools/String.h"

class KoInstallation;
class KoModule;
class KoObject;
class KoProfileItem;
class KoScriptBuilder;

class KoScript
{
public:
    KoScript();
    // Destroys every object of the table.
    ~KoScript();

    KoScript(const KoScript&) = delete;
    KoScript& operator=(const KoScript&) = delete;

    // Enters the object under its identifier and links it; reports go through the builder.
    // False, with the object not in the table, when its identifier is taken or it is a second
    // installation or INSTALL_INFO item; the object then still belongs to the caller.
    bool Insert(KoObject* object, KoScriptBuilder* builder);
    // Takes an object that is not in the table out of every module list it joined, so that the
    // caller can destroy it.
    void Unlink(const KoObject* object);
    // Identifiers are compared exactly.
    KoObject* Find(const String& id) const;
    // Files that no module lists and that are no part of another file go to the root module.
    void AdoptOrphanFiles();

    KoInstallation* GetInstallation() const { return m_installation; }
    KoProfileItem* GetInstallInfo() const { return m_installInfo; }
    KoModule* GetRootModule() const { return m_rootModule; }
    // Directories without parent, in order of insertion.
    Container& GetRootDirectories() { return m_rootDirectories; }
    KoHashTable& GetObjects() { return *m_objects; }

private:
    KoInstallation* m_installation = nullptr;
    KoProfileItem* m_installInfo = nullptr;
    KoModule* m_rootModule = nullptr;
    KoHashTable* m_objects;
    Container m_rootDirectories;
};
