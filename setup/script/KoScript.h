// One setup script: owns every object, finds objects by identifier and links them into the
// module tree, the directory tree and the parts of split files as they are inserted.
#pragma once

#include "setup/script/KoHashTable.h"
#include "tools/containers/Container.h"
#include "tools/text/String.h"

#include <vector>

class KoFile;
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
    // hashes: what Expect gave for the object's identifier, or null.
    bool Insert(KoObject* object, KoScriptBuilder* builder, const KoHashTable::KeyHashes* hashes = nullptr);
    // Takes an object that is not in the table out of every module list it joined, so that the
    // caller can destroy it.
    void Unlink(const KoObject* object);
    // Identifiers are compared exactly.
    KoObject* Find(const String& id) const;
    // Told the identifier of an object that is about to be built, the table readies the places
    // its Insert will take; the hashes given spare that Insert computing them.
    KoHashTable::KeyHashes Expect(const String& id) const { return m_objects->Prefetch(id); }
    // Files that no module lists and that are no part of another file go to the root module.
    void AdoptOrphanFiles();

    // Whole-script operations on installed scripts (KoScriptOps.cpp).
    // Every identifier but those of predefined objects gets the prefix (an object whose new
    // identifier would be taken keeps its own).
    void PrefixIds(const String& prefix);
    // byName maps MergeKey of another script's objects to them: the module's files with a
    // counterpart there are replaced by it, its other members with one are dropped; then the
    // same for every submodule.
    void RebindReferences(KoModule* module, KoHashTable& byName);
    // The other script's module tree becomes the last submodule of this root module, with this
    // script's members replaced or dropped where the other script has their counterparts; this
    // script's identifiers get the prefix "NS_". Both scripts must stay alive while the merged
    // tree is used. Nothing happens unless both scripts have a root module.
    void Merge(KoScript& other);
    // Keeps only the modules that are installed or lead to an installed one; no module stays
    // marked installed.
    void PruneModules();
    // The first archive member "setup_.exe" (any case) of a root-module file becomes "setup.exe".
    bool RenameSetupExe();
    // The kind of the object and its name: objects of two scripts are counterparts when their
    // keys are equal.
    static String MergeKey(KoObject& object);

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
    // The files entered by Insert and the number of objects it entered that are still in the
    // table: while that number is the table's count, these are all the files of the table, and
    // AdoptOrphanFiles walks the table only when one of them is an orphan.
    std::vector<KoFile*> m_files;
    ULONG m_entered = 0;
};
