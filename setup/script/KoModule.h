// A module of a setup script: a node of the module tree that the user selects, with the lists
// of the files, procedures and other members installed with it.
#pragma once

#include "setup/script/KoObject.h"
#include "tools/containers/Container.h"

class KoFile;

// Selection and size types of Select and GetSize.
enum : LONG
{
    KO_SELECT_NONE = 0,      // this module only
    KO_SELECT_ALL = 1,       // this module only
    KO_SELECT_NONE_TREE = 2, // the same for every submodule from here on
    KO_SELECT_ALL_TREE = 3,
    KO_SELECT_DEFAULT = 4,
    KO_SELECT_MINIMAL = 5,
    KO_SELECT_INSTALLED = 6
};

class KoModule : public KoObject
{
public:
    KoModule(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoModule() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    String GetName() override { return m_name; }

    // Types 0 to 3 clear or set the selected flag; 4 takes Default, 5 Minimal (a module without
    // parent is selected by both), 6 Installed; any other type clears it. Types 0 and 1 touch
    // this module only, the others the whole subtree.
    void Select(LONG type);
    // Bytes of the module's files, and of its submodules', that the type counts: 0 all, 1 the
    // minimal, 2 the default installation, 3 what is selected and not installed, 4 what is
    // selected and installed. systemOnly keeps FONT files and files of system directories;
    // otherwise workstationOnly keeps WORKSTATION files and files of workstation directories.
    ULONG GetSize(LONG type, bool systemOnly, bool workstationOnly);
    // Any member except procedures and submodules.
    bool HasContent() const;

    KoModule* GetParent() const { return m_parent; }
    const String& GetDescription() const { return m_description; }
    const String& GetOnSelect() const { return m_onSelect; }
    const String& GetOnDeselect() const { return m_onDeselect; }
    bool IsMinimal() const { return m_minimal; }
    bool IsDefault() const { return m_default; }
    bool IsInstalled() const { return m_installed; }
    void SetInstalled(bool installed) { m_installed = installed; }
    bool IsSelected() const { return m_selected; }

    // The member lists point to objects of the script; the module owns none of them.
    Container& GetFiles() { return m_files; }
    Container& GetProcedures() { return m_procedures; }
    Container& GetSubmodules() { return m_submodules; }
    Container& GetProfiles() { return m_profiles; }
    Container& GetProfileItems() { return m_profileItems; }
    Container& GetRegistryItems() { return m_registryItems; }
    Container& GetRegistryAreas() { return m_registryAreas; }
    Container& GetFolderItems() { return m_folderItems; }
    Container& GetOs2Classes() { return m_os2Classes; }
    Container& GetOs2Templates() { return m_os2Templates; }

    // Members join from their own side (their ModuleID); each appends at the end.
    void AddSubmodule(KoModule* module) { Append(m_submodules, module); }
    void AddProfile(KoObject* profile) { Append(m_profiles, profile); }
    void AddProfileItem(KoObject* item) { Append(m_profileItems, item); }
    void AddRegistryItem(KoObject* item) { Append(m_registryItems, item); }
    void AddRegistryArea(KoObject* area) { Append(m_registryAreas, area); }
    void AddFolderItem(KoObject* item) { Append(m_folderItems, item); }
    void AddOs2Class(KoObject* os2Class) { Append(m_os2Classes, os2Class); }
    void AddOs2Template(KoObject* os2Template) { Append(m_os2Templates, os2Template); }
    // Takes every occurrence of the object out of every list (an object that is destroyed).
    void RemoveMember(const KoObject* object);

    // A member's ModuleID: a module (or NULL, none) becomes the member's module and the member
    // joins it through add; another object is refused with " is not a module".
    static bool Join(KoObject& member, KoModule*& field, KoObject* value, void (KoModule::*add)(KoObject*));

private:
    static void Append(Container& list, void* object) { list.Insert(object, list.Count()); }

    KoModule* m_parent = nullptr;
    String m_name;
    String m_description;
    String m_onSelect;
    String m_onDeselect;
    bool m_minimal = false;
    bool m_default = false;
    Container m_files;
    Container m_procedures;
    Container m_submodules;
    Container m_profiles;
    Container m_profileItems;
    Container m_registryItems;
    Container m_registryAreas;
    Container m_folderItems;
    Container m_os2Classes;
    Container m_os2Templates;
    bool m_installed = false;
    bool m_selected = false;
};
