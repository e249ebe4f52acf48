// Desktop folders of a setup script and the items (program objects and shadows) put into them.
#pragma once

#include "setup/script/KoObject.h"

// Only pointers to these classes are used here, so declarations are enough and the header stays
// free of their includes.
class KoFile;
class KoModule;
class KoOs2Class;
class KoOs2Creator;

// The folder keeps no list of its items. The link runs from KoFolderItem to its folder, and the
// folder holds just a count.
class KoFolder : public KoObject
{
public:
    KoFolder(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoFolder() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetInteger(const String& name, LONG value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // Gives the identifier rather than the Name; KoFolderItem's GetName builds on this answer.
    String GetName() override { return m_os2Id; }

    const String& GetFolderName() const { return m_name; }
    const String& GetOs2Id() const { return m_os2Id; }
    KoFile* GetOs2OpenIcon() const { return m_os2OpenIcon; }
    KoFile* GetOs2CloseIcon() const { return m_os2CloseIcon; }
    LONG GetItemCount() const { return m_itemCount; }
    // Items installed (positive) or removed (negative); the count never drops below 0.
    void AddItemCount(LONG delta);

private:
    String m_name;
    String m_os2Id;
    // Both icons stay null except on OS/2, where they are optional: CheckMandatory does not ask
    // for them.
    KoFile* m_os2OpenIcon = nullptr;
    KoFile* m_os2CloseIcon = nullptr;
    // Set by the script's ItemCount and then moved by AddItemCount.
    LONG m_itemCount = 0;
};

// Its pointers refer to other objects of the script and are not owned, so the destructor releases
// none of them.
class KoFolderItem : public KoObject
{
public:
    KoFolderItem(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoFolderItem() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // The folder's name, "//" and the item's Os2ID.
    String GetName() override;

    KoModule* GetModule() const { return m_module; }
    const String& GetItemName() const { return m_name; }
    KoFolder* GetFolder() const { return m_folder; }
    KoFile* GetFile() const { return m_file; }
    const String& GetOs2Id() const { return m_os2Id; }
    KoOs2Class* GetOs2Class() const { return m_os2Class; }
    KoOs2Creator* GetOs2Creator() const { return m_os2Creator; }
    const String& GetOs2Filters() const { return m_os2Filters; }
    // Set for a shadow of another item.
    KoFolderItem* GetOs2Reference() const { return m_os2Reference; }

private:
    KoModule* m_module = nullptr;
    String m_name;
    // May stay null, since CheckMandatory does not require it; GetName allows for that.
    KoFolder* m_folder = nullptr;
    KoFile* m_file = nullptr;
    String m_os2Id;
    KoOs2Class* m_os2Class = nullptr;
    KoOs2Creator* m_os2Creator = nullptr;
    String m_os2Filters;
    // When set, CheckMandatory treats m_file, m_os2Creator and m_os2Class as obsolete instead of
    // requiring a file and a class.
    KoFolderItem* m_os2Reference = nullptr;
};
